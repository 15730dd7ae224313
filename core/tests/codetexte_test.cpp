/*
 * Checks the small helpers that turn voucher and booking codes into German texts, split a path,
 * fill a combo box with a country's regions, scramble text, claim a program name and strip a list
 * view of its columns. The text and path tests run tables of inputs through one loop and print the
 * input when a case fails. The tests share no data; the fixture's root only serves to build the
 * name claimed in the program-name test.
 */
#include "core/codetexte.h"

#include "platform/testing/testenv.h"
#include "platform/ui/listview.h"

#include <QComboBox>

namespace {

class CodeTextTest : public VelkaroTest {};

TEST_F(CodeTextTest, VoucherTypeTexts)
{
    // Only the first two characters choose the text, so "KA2140001" gives "Kontoauszug" whatever
    // number follows. The match is exact: lower case, a leading blank, a single letter or an
    // unknown pair give an empty text.
    const struct {
        const char* input;
        const char* text;
    } cases[] = {
        {"KB", "Kassenbon"}, {"KA2140001", "Kontoauszug"}, {"ER", "Eingangsrechnung"},
        {"AR", "Ausgangsrechnung"}, {"EQ", "Eingangquittung"}, {"AQ", "Ausgangquittung"},
        {"SB210001", "Splittbuchung"}, {"EB", "Eigenbeleg"}, {"XY210001", ""}, {"", ""},
        {"K", ""}, {"ka210001", ""}, {" KA", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LESE_BELEGART(QString::fromUtf8(c.input)), QString::fromUtf8(c.text)) << c.input;
    // Equals the number of known codes in the table above; a new voucher type needs a case there
    // and a new count here.
    EXPECT_EQ(voucherTypes().size(), 8);
}

TEST_F(CodeTextTest, BookingKindTexts)
{
    EXPECT_EQ(LESE_BUCHART(QStringLiteral("A")), QStringLiteral("Ausgaben"));
    EXPECT_EQ(LESE_BUCHART(QStringLiteral("E")), QStringLiteral("Einnahmen"));
    EXPECT_EQ(LESE_BUCHART(QStringLiteral("U")), QStringLiteral("Umbuchungen"));
    // Unlike a voucher code, a booking kind is compared whole, so a trailing blank already makes
    // it unknown.
    EXPECT_EQ(LESE_BUCHART(QStringLiteral("A ")), QString());
    EXPECT_EQ(LESE_BUCHART(QStringLiteral("W")), QString());
    EXPECT_EQ(LESE_BUCHART(QString()), QString());
}

TEST_F(CodeTextTest, SplitPath)
{
    // The folder keeps its closing separator and the extension its dot. A dot inside a folder name
    // starts no extension, and an extension is cut to seven characters including the dot:
    // ".verylongext" becomes ".verylo".
    const struct {
        const char* path;
        const char* drive;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\Daten\\Sicherung\\Familie140131.ZIP", "C:", "\\Daten\\Sicherung\\", "Familie140131", ".ZIP"},
        {"/home/anna/Sicherung/Familie.zip", "", "/home/anna/Sicherung/", "Familie", ".zip"},
        {"Familie", "", "", "Familie", ""},
        {"D:", "D:", "", "", ""},
        {"a.b\\c", "", "a.b\\", "c", ""},
        {"x.verylongext", "", "", "x", ".verylo"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        // The outputs start with old text so that a part the path lacks must be emptied, not just
        // left untouched.
        QString drive = "old", dir = "old", name = "old", ext = "old";
        MYSPLITPATH(QString::fromUtf8(c.path), drive, dir, name, ext);
        EXPECT_EQ(drive, QString::fromUtf8(c.drive)) << c.path;
        EXPECT_EQ(dir, QString::fromUtf8(c.dir)) << c.path;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(ext, QString::fromUtf8(c.ext)) << c.path;
    }
    QString drive, dir, name, ext;
    // The folder part is 402 characters long and the name 400; both are cut to 255.
    MYSPLITPATH(QStringLiteral("/") + QString(400, 'd') + QStringLiteral("/") + QString(400, 'n'), drive, dir, name, ext);
    EXPECT_EQ(dir.size(), 255);
    EXPECT_EQ(name.size(), 255);
}

TEST_F(CodeTextTest, RegionsOfACountry)
{
    QComboBox combo;
    FILLCB_LAND2(&combo, QStringLiteral("A"));
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("gemeinsame Feiertage"));
    EXPECT_EQ(combo.currentData().toString(), QStringLiteral("0000000"));

    FILLCB_LAND2(&combo, QStringLiteral("D"));
    ASSERT_EQ(combo.count(), 16);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Baden-Württemberg"));
    EXPECT_EQ(combo.itemData(combo.findText(QStringLiteral("Bayern"))).toString(), QStringLiteral("11110100"));
    EXPECT_EQ(combo.itemData(combo.findText(QStringLiteral("Sachsen"))).toString(), QStringLiteral("01001010"));

    // Moves the selection off the first entry, so that index 0 afterwards proves the call resets
    // it. The count shows that nothing was appended to the former list.
    combo.setCurrentIndex(5);
    FILLCB_LAND2(&combo, QStringLiteral("F"));
    EXPECT_EQ(combo.count(), 16);
    EXPECT_EQ(combo.currentIndex(), 0);

    FILLCB_LAND2(&combo, QStringLiteral("CH"));
    ASSERT_EQ(combo.count(), 26);
    EXPECT_EQ(combo.itemText(25), QStringLiteral("Zürich"));
    EXPECT_EQ(combo.itemData(1).toString(), QStringLiteral("0000000"));
}

TEST_F(CodeTextTest, ScramblersAreInverse)
{
    const QString text = QStringLiteral("Geheim ÄÖÜß 123");
    for (const QString& key : {QStringLiteral("Schlüssel"), QString(), QStringLiteral("\xFF\xFF")}) {
        const QString scrambled = ASCADD(text, key);
        EXPECT_EQ(scrambled.size(), text.size());
        EXPECT_NE(scrambled, text);
        EXPECT_EQ(ASCSUB(scrambled, key), text);
    }
    // key used cyclically from its first character
    EXPECT_EQ(ASCADD(QStringLiteral("AAA"), QString(QChar(1)) + QChar(2)), QStringLiteral("BCB"));
    // codes wrap instead of failing
    const QString high(1, QChar(0xFFFF));
    // 65535 plus the 122 of "z" no longer fits the 16 bits of a QChar; the subtraction has to wrap
    // back the same way.
    EXPECT_EQ(ASCSUB(ASCADD(high, QStringLiteral("z")), QStringLiteral("z")), high);
    EXPECT_EQ(ASCADD(QString(), QStringLiteral("k")), QString());
}

TEST_F(CodeTextTest, AlreadyRunningOnSecondCall)
{
    const QString name = QStringLiteral("VelkaroTest/") + root;
    // The first call claims the name, which is why the same question is answered differently a
    // moment later. A longer name with the same beginning counts as another program.
    EXPECT_FALSE(ISALREADYRUNNING(name));
    EXPECT_TRUE(ISALREADYRUNNING(name));
    EXPECT_FALSE(ISALREADYRUNNING(name + QStringLiteral("-other")));
}

} // namespace

TEST_F(CodeTextTest, DeleteListViewColumns)
{
    LISTVIEW lv;
    EXPECT_EQ(DELETE_LVCOLUMN(&lv), &lv); // no columns: nothing changes
    EXPECT_EQ(lv.COLUMNCOUNT(), 0);
    lv.ADDCOLUMN(40, QStringLiteral("A"), QStringLiteral("Erste"));
    lv.ADDCOLUMN(50, QStringLiteral("B"), QStringLiteral("Zweite"), LVCFMT_RIGHT);
    lv.ADDCOLUMN(60, QStringLiteral("C"), QStringLiteral("Dritte"));
    auto* item = new LISTVIEWITEM;
    item->SETVALUE(QStringLiteral("x"), QStringLiteral("B"));
    lv.ADDITEM(item);
    // The helper hands back the list view it was given, whether or not there were columns to
    // delete.
    EXPECT_EQ(DELETE_LVCOLUMN(&lv), &lv);
    EXPECT_EQ(lv.COLUMNCOUNT(), 0);
    EXPECT_EQ(lv.columnCount(), 0);
    EXPECT_EQ(lv.ITEMCOUNT(), 1); // the items stay
}
