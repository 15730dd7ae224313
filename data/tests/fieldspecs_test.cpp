/*
 * Checks the field specifications in two ways. One table-driven test builds each listed
 * specification and compares its stored label, type, length, decimals and picture with fixed
 * values. The other tests attach a specification to a line edit or an editable combo box, send key
 * clicks and compare the text that stays, so they cover both the stored values and their effect on
 * typing.
 */
#include "data/fieldspecs.h"
#include "platform/testing/testenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

class FieldSpecsTest : public VelkaroTest {};

TEST_F(FieldSpecsTest, EachClassFixesItsValues)
{
    struct Row {
        std::function<std::shared_ptr<FIELDSPEC>()> make;
        const char* label;
        const char* type;
        int length;
        int decimals;
        QString picture;
    };
    // The expected label is not always the class name: FS_C3 carries "WE" and FS_N12_2 carries
    // "FS_12_2". Renaming either label to match its class fails this test.
    const Row rows[] = {
        {[] { return std::make_shared<FS_C3>(); }, "WE", "C", 3, 0, QStringLiteral("XXX")},
        {[] { return std::make_shared<FS_D8>(); }, "FS_D8", "D", 8, 0, QStringLiteral("@D")},
        {[] { return std::make_shared<FS_N12_2>(); }, "FS_12_2", "N", 12, 2, QString()},
        {[] { return std::make_shared<FS_N5_2>(); }, "FS_N5_2", "N", 5, 2, QString()},
        {[] { return std::make_shared<FS_N2>(); }, "FS_N2", "N", 2, 0, QString()},
        {[] { return std::make_shared<FS_C24>(); }, "FS_C24", "C", 24, 0, QString(24, QLatin1Char('X'))},
        {[] { return std::make_shared<FS_C27>(); }, "FS_C27", "C", 27, 0, QString(27, QLatin1Char('X'))},
        {[] { return std::make_shared<FS_C20>(); }, "FS_C20", "C", 20, 0, QString(20, QLatin1Char('X'))},
        {[] { return std::make_shared<FS_N6_0>(); }, "FS_N6_0", "N", 6, 0, QStringLiteral("999999")},
    };
    for (const Row& r : rows) {
        auto fs = r.make();
        SCOPED_TRACE(r.label);
        EXPECT_EQ(fs->label().name, QString::fromLatin1(r.label));
        EXPECT_TRUE(fs->label().caption.isEmpty());
        EXPECT_TRUE(fs->label().description.isEmpty());
        EXPECT_EQ(fs->type(), QString::fromLatin1(r.type));
        EXPECT_EQ(fs->length(), r.length);
        EXPECT_EQ(fs->decimals(), r.decimals);
        EXPECT_EQ(fs->picture(), r.picture);
    }
}

TEST_F(FieldSpecsTest, CharacterSpecificationsCapTheLengthAndAdmitAnyCharacter)
{
    struct Row {
        std::function<std::shared_ptr<const FIELDSPEC>()> make;
        int cap;
    };
    const Row rows[] = {
        {ui::makeFieldSpec<FS_C20>, 20},
        {ui::makeFieldSpec<FS_C24>, 24},
        {ui::makeFieldSpec<FS_C27>, 27},
    };
    // Letters, digits, blanks and signs mixed, longer than any cap.
    const QString typed = QStringLiteral("Sparkasse 12-34 Koeln/Ost, Filiale Nord 99");
    // The typed text has 42 characters, so even the cap of 27 cuts it. With 20 the edit keeps
    // "Sparkasse 12-34 Koel", blanks and hyphen included.
    for (const Row& r : rows) {
        QLineEdit edit;
        ui::applyFieldSpec(&edit, r.make());
        QTest::keyClicks(&edit, typed);
        EXPECT_EQ(edit.text(), typed.left(r.cap));
        // Stops the test on a null specification, which the next line would dereference.
        ASSERT_NE(ui::fieldSpecOf(&edit), nullptr);
        EXPECT_EQ(ui::fieldSpecOf(&edit)->length(), r.cap);
    }
}

TEST_F(FieldSpecsTest, C27TakesTwentySevenCharactersAndNoTwentyEighth)
{
    QLineEdit edit;
    ui::applyFieldSpec(&edit, ui::makeFieldSpec<FS_C27>());
    QTest::keyClicks(&edit, QString(27, QLatin1Char('a')));
    EXPECT_EQ(edit.text().size(), 27);
    // The edit is already full, so this key must neither be appended nor replace a character.
    QTest::keyClick(&edit, Qt::Key_B);
    EXPECT_EQ(edit.text(), QString(27, QLatin1Char('a')));
}

TEST_F(FieldSpecsTest, EditableComboTakesTheSpecificationOfItsEditPart)
{
    QComboBox combo;
    combo.setEditable(true);
    // The specification is given to the combo, yet the keys go to its inner edit: of 30 characters
    // 24 stay.
    ui::applyFieldSpec(&combo, ui::makeFieldSpec<FS_C24>());
    QTest::keyClicks(combo.lineEdit(), QString(30, QLatin1Char('x')));
    EXPECT_EQ(combo.currentText().size(), 24);
}

TEST_F(FieldSpecsTest, NumericSixDigitsOnly)
{
    QLineEdit edit;
    ui::applyFieldSpec(&edit, ui::makeFieldSpec<FS_N6_0>());
    // The x is dropped without using up a place, so 12 and 3456 fill the six digits and 789 is
    // refused.
    QTest::keyClicks(&edit, QStringLiteral("12x3456789"));
    EXPECT_EQ(edit.text(), QStringLiteral("123456"));
}
