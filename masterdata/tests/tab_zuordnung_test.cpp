// The payees and payers page and the remarks page.
#include "seitenfixture.h"

#include "data/fields.h"
#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "masterdata/tab_zuordnung.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Drives the payees page and the remarks page through their real widgets, on a small set of
// records that SetUp writes into the global tables. A test opens a page by operation and page
// name, then clicks buttons, picks grid rows or changes the booking kind, and reads back grids,
// labels, dialogs and tables. The two grids are linked: the row selected in BB_DATEN decides what
// BB_ZUORDNUNG lists. Dialog answers have to be queued before the click that asks the question.
// Both pages can also be handled through TAB_ZUORDNUNG, which the table-driven tests use.
class ZuordnungSeiteTest : public SeitenTest {
protected:
    void SetUp() override
    {
        SeitenTest::SetUp();
        add(*goHGDB, {{"BA", "A"}, {"HG", "01"}, {"KA", "H"}, {"Benennung", "Auto"}});
        add(*goHGDB, {{"BA", "A"}, {"HG", "02"}, {"KA", "H"}, {"Benennung", "Haushalt"}});
        add(*goHGDB, {{"BA", "E"}, {"HG", "01"}, {"KA", "H"}, {"Benennung", "Gehalt"}});
        add(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Tanken"}});
        add(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Werkstatt"}});
        add(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "03"}, {"Benennung", "Versicherung"}});
        add(*goUGDB, {{"BA", "A"}, {"HG", "02"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}});
        add(*goUGDB, {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lohn"}});
        // The numbers of kind A leave a gap between 001 and 007. A new payee is expected to get
        // 008, so numbering goes on from the highest and does not fill the gap.
        korn = add(*goEmpfangDB, {{"BA", "A"}, {"EAK", "001"}, {"Benennung", "Bäckerei Korn"}});
        nord = add(*goEmpfangDB, {{"BA", "A"}, {"EAK", "007"}, {"Benennung", "Autohaus Nord"}});
        arbeitgeber = add(*goEmpfangDB, {{"BA", "E"}, {"EAK", "001"}, {"Benennung", "Arbeitgeber"}});
        // Three assignments to the same group 01, so a list by group could show this payee three
        // times if it did not merge them.
        for (const char* ug : {"01", "02", "03"})
            add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "007"}, {"HG", "01"}, {"UG", ug}});
        add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "001"}, {"HG", "02"}, {"UG", "01"}});
        add(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Banken"}});
        add(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"Benennung", "Giro"}, {"WE", "EUR"}});
        // An account with a SperrDatum in the past; the remarks page is still expected to offer
        // it.
        add(*goFinUGDB, {{"HG", "1"}, {"UG", "02"}, {"Benennung", "Altkonto"}, {"WE", "EUR"},
                         {"SperrDatum", QDate(2020, 1, 1)}});
        // The same remark under two accounts: one row in the names grid, two rows in the
        // assignments grid.
        add(*goBemerkDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Quittung"}});
        add(*goBemerkDB, {{"BA", "A"}, {"HG", "02"}, {"UG", "01"}, {"Benennung", "Quittung"}});
        add(*goBemerkDB, {{"BA", "U"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Sparrate"}});
    }
    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Selects the names row that shows `name`, as a click would.
    static void pick(STDBBROWSER* grid, const char* name, int col)
    {
        // Grid rows count from 1, so the loop includes ROWCOUNT itself. Cells are compared
        // trimmed, so padding does not hide a match.
        for (int r = 1; r <= grid->ROWCOUNT(); ++r)
            if (grid->cellText(r, col).trimmed() == QString::fromUtf8(name)) {
                // Moving the grid's own server, not the database table, is what makes the page
                // react to the new row.
                grid->ARRAYSERVER()->GOTO(std::uint32_t(r));
                return;
            }
        // This failure does not stop the test; it goes on with whatever row was selected before.
        ADD_FAILURE() << "no row " << name;
    }

    // Record numbers in goEmpfangDB as add returned them, not grid rows; SELECT_BBDATEN and remove
    // take these.
    std::uint32_t korn = 0, nord = 0, arbeitgeber = 0;
};

TEST_F(ZuordnungSeiteTest, PayeePageFollowsTheBookingKind)
{
    auto* p = open<TAB_EMPFANG>("OPENSTAMMDATEMP", "TAB_EMPFANG");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w->GETCAPTION(), "Stammdaten Empfänger/Absender");
    EXPECT_EQ(p->GB_DATEN->title(), "Empfänger/Lieferant");
    EXPECT_EQ(p->FT_ZUORDNUNG->text(), "Zuordnung Konten der Buchungsart");
    EXPECT_TRUE(p->RB_BA->isChecked());
    // Sorted by name: Bäckerei Korn was added first but comes second.
    EXPECT_EQ(column(p->BB_DATEN, 3), QStringList({"Autohaus Nord", "Bäckerei Korn"}));
    EXPECT_EQ(p->BB_DATEN->COLUMNCOUNT(), 3); // "DBSatz" stays hidden

    // Leaves the default level first, so that the later check on RB_BA proves that a change of
    // kind switches back to it.
    p->RB_HG->click();
    choose(p->CB_BA, "E");
    EXPECT_EQ(p->GB_DATEN->title(), "Absender/Kunde");
    EXPECT_EQ(p->RB_BA->text(), "Absender/Kunde je Buchungsart");
    EXPECT_EQ(p->RB_HG->text(), "Absender/Kunde je Sackonten HG");
    EXPECT_EQ(p->RB_UG->text(), "Absender/Kunde je Sackonten UG");
    EXPECT_TRUE(p->RB_BA->isChecked());
    EXPECT_EQ(items(p->CB_SACHKONTOHG), QStringList({"Gehalt"}));
    EXPECT_EQ(column(p->BB_DATEN, 3), QStringList({"Arbeitgeber"}));
}

TEST_F(ZuordnungSeiteTest, SelectingAPayeeShowsItsAssignments)
{
    auto* p = open<TAB_EMPFANG>("OPENSTAMMDATEMP", "TAB_EMPFANG");
    ASSERT_NE(p, nullptr);
    // Autohaus Nord is the first row by name, so going to the other payee first makes the next
    // pick a real move.
    pick(p->BB_DATEN, "Bäckerei Korn", 3);
    pick(p->BB_DATEN, "Autohaus Nord", 3);
    EXPECT_EQ(p->SE_BENENNUNG->text(), "Autohaus Nord");
    EXPECT_EQ(p->GB_ZUORDNUNG->title(), "Zuordnung für: Autohaus Nord");
    // The label joins kind and number, "A" and "007".
    EXPECT_EQ(p->FT_EAKNR->text(), "A007");
    EXPECT_EQ(column(p->BB_ZUORDNUNG, 5), QStringList({"Tanken", "Werkstatt", "Versicherung"}));
    EXPECT_EQ(column(p->BB_ZUORDNUNG, 4), QStringList({"Auto", "Auto", "Auto"}));

    // Row 2 is the assignment to 01/02, and both account boxes have to follow it: the group box is
    // checked by its key, the other by its visible text.
    p->BB_ZUORDNUNG->ARRAYSERVER()->GOTO(2);
    EXPECT_EQ(form::valueOf(p->CB_SACHKONTOHG), "01");
    EXPECT_EQ(p->CB_SACHKONTOUG->currentText(), "Werkstatt");
    shot("empfang");

    // 0 or a record the list does not show leave the names grid alone.
    const auto row = p->BB_DATEN->ARRAYSERVER()->RECNO();
    p->SELECT_BBDATEN(0);
    p->SELECT_BBDATEN(9999);
    EXPECT_EQ(p->BB_DATEN->ARRAYSERVER()->RECNO(), row);
    // A record that is listed does move the grid, which shows that the two calls above were
    // ignored for their values.
    p->SELECT_BBDATEN(korn);
    EXPECT_EQ(p->SE_BENENNUNG->text(), "Bäckerei Korn");
    EXPECT_EQ(column(p->BB_ZUORDNUNG, 5), QStringList({"Lebensmittel"}));
}

TEST_F(ZuordnungSeiteTest, GroupLevelListsEachPayeeOnceAndPrintsTheLevel)
{
    auto* p = open<TAB_EMPFANG>("OPENSTAMMDATEMP", "TAB_EMPFANG");
    ASSERT_NE(p, nullptr);
    // The list by group depends on the group chosen in this box, so the expectations below hold
    // only while it shows Auto.
    ASSERT_EQ(p->CB_SACHKONTOHG->currentText(), "Auto");
    p->RB_HG->click();
    // Three assignments to group 01 give one row. Bäckerei Korn is linked to group 02 only and
    // drops out.
    EXPECT_EQ(column(p->BB_DATEN, 3), QStringList({"Autohaus Nord"}));
    EXPECT_EQ(p->FT_ZUORDNUNG->text(), "Zuordnung nur Hauptgruppe");
    const int filled = p->BB_DATEN->ROWCOUNT();
    p->RB_HG->click(); // the pressed button refills as well
    // A refill that added to the old rows instead of replacing them would give 2 here instead of
    // 1.
    EXPECT_EQ(p->BB_DATEN->ROWCOUNT(), filled);

    w->FILEREPORT(true);
    ASSERT_EQ(gedruckt.reports, 1);
    QStringList t;
    for (const QString& s : gedruckt.texts())
        t << s.trimmed();
    // "DBSatz" is hidden in the grid but is expected in the printed report.
    for (const char* s : {"Velkaro Empfänger/Lieferant", "je Sachkonto HG Auto", "DBSatz", "EAK", "Autohaus Nord"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(gedruckt.landscape);
}

TEST_F(ZuordnungSeiteTest, NewPayeeIsSelectedAndFindTakesTheFirstName)
{
    auto* p = open<TAB_EMPFANG>("OPENSTAMMDATEMP", "TAB_EMPFANG");
    ASSERT_NE(p, nullptr);
    p->SE_BENENNUNG->setText("Zeitungsladen");
    dialogs.answers = {true};
    p->control<QPushButton>("PB_NEU")->click();
    EXPECT_EQ(column(p->BB_DATEN, 3), QStringList({"Autohaus Nord", "Bäckerei Korn", "Zeitungsladen"}));
    // The new name sorts last, so the selection must be on row 3 and not stay on the first row.
    EXPECT_EQ(p->BB_DATEN->ARRAYSERVER()->RECNO(), 3u);
    EXPECT_EQ(p->FT_EAKNR->text(), "A008");
    // The test chooses no account itself, yet the new payee comes with exactly one assignment,
    // 01/01.
    EXPECT_EQ(column(p->BB_ZUORDNUNG, 5), QStringList({"Tanken"}));

    // With an empty search text the first name is taken, which moves the selection from row 3 back
    // to row 1.
    p->SE_BENENNUNG->clear();
    emit p->SE_BENENNUNG->returnPressed(); // Enter searches
    EXPECT_EQ(p->BB_DATEN->ARRAYSERVER()->RECNO(), 1u);
    EXPECT_EQ(p->SE_BENENNUNG->text(), "Autohaus Nord");
}

TEST_F(ZuordnungSeiteTest, RemarksOfTransfersUseFinanceAccounts)
{
    auto* p = open<TAB_BEMERKUNG>("OPENSTAMMDATBEM", "TAB_BEMERKUNG");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w->GETCAPTION(), "Stammdaten Bemerkung");
    EXPECT_FALSE(p->FT_EAKNR->isVisible());
    EXPECT_EQ(p->RB_HG->text(), "Bemerkung je Sackonten HG");
    EXPECT_EQ(column(p->BB_DATEN, 2), QStringList({"Quittung"}));
    EXPECT_EQ(column(p->BB_ZUORDNUNG, 5), QStringList({"Tanken", "Lebensmittel"}));

    // Kind U takes its accounts from goFinHGDB and goFinUGDB, where the group key has one
    // character, "1" instead of "01".
    choose(p->CB_BA, "U");
    EXPECT_EQ(p->FT_SACHKONTO->text(), "Finanzkonto");
    EXPECT_EQ(items(p->CB_SACHKONTOHG), QStringList({"Banken"}));
    EXPECT_EQ(items(p->CB_SACHKONTOUG), QStringList({"Giro", "Altkonto"}));
    EXPECT_EQ(column(p->BB_DATEN, 2), QStringList({"Sparrate"}));
    EXPECT_EQ(column(p->BB_ZUORDNUNG, 4), QStringList({"Banken"}));
    EXPECT_EQ(column(p->BB_ZUORDNUNG, 5), QStringList({"Giro"}));
    shot("bemerkung");

    // A new remark is listed and selected with its one assignment.
    form::selectValue(p->CB_SACHKONTOUG, "02");
    p->SE_BENENNUNG->setText("Auflösung");
    dialogs.answers = {true};
    p->control<QPushButton>("PB_NEU")->click();
    EXPECT_EQ(column(p->BB_DATEN, 2), QStringList({"Auflösung", "Sparrate"}));
    // "Auflösung" sorts before "Sparrate", so the new remark is row 1.
    EXPECT_EQ(p->BB_DATEN->ARRAYSERVER()->RECNO(), 1u);
    EXPECT_EQ(p->GB_ZUORDNUNG->title(), "Zuordnung für: Auflösung");
    EXPECT_EQ(column(p->BB_ZUORDNUNG, 5), QStringList({"Altkonto"}));
}

// A booking kind without names shows no assignments, and the assignment
// buttons leave the other kind's rows alone.
TEST_F(ZuordnungSeiteTest, AnEmptyNamesListHasNoAssignmentToChange)
{
    // This was the only payee of kind E, and SetUp adds no remark of that kind, so both pages have
    // an empty names list for E.
    remove(*goEmpfangDB, arbeitgeber);
    struct Case {
        const char* op;
        const char* page;
        const char* name;
        int col;
        const char* button;
        // The table that holds this page's assignments, and so the one a wrong click would change.
        table::DBSERVER* table;
    };
    const Case cases[] = {
        {"OPENSTAMMDATEMP", "TAB_EMPFANG", "Autohaus Nord", 3, "PB_ANDERSZUORD", goEmpZuordDB.get()},
        {"OPENSTAMMDATEMP", "TAB_EMPFANG", "Autohaus Nord", 3, "PB_DELETEZUORD", goEmpZuordDB.get()},
        {"OPENSTAMMDATBEM", "TAB_BEMERKUNG", "Quittung", 2, "PB_ANDERSZUORD", goBemerkDB.get()},
        {"OPENSTAMMDATBEM", "TAB_BEMERKUNG", "Quittung", 2, "PB_DELETEZUORD", goBemerkDB.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.button);
        auto* p = open<TAB_ZUORDNUNG>(c.op, c.page);
        ASSERT_NE(p, nullptr);
        choose(p->CB_BA, "A");
        pick(p->BB_DATEN, c.name, c.col);
        // Stands on the second assignment of kind A; both names have at least two. If that
        // position outlived the switch to E, the button would hit this record.
        p->BB_ZUORDNUNG->ARRAYSERVER()->GOTO(2);
        choose(p->CB_BA, "E");
        EXPECT_EQ(p->BB_DATEN->ROWCOUNT(), 0);
        EXPECT_EQ(p->BB_ZUORDNUNG->ROWCOUNT(), 0);

        const auto before = snapshot(*c.table);
        // A yes is waiting, so a question asked by mistake would be confirmed and the change would
        // show up in the table.
        dialogs.answers = {true};
        p->control<QPushButton>(c.button)->click();
        EXPECT_EQ(changes(*c.table, before, snapshot(*c.table)), QStringList());
    }
}

// A remark of the field's whole width, as a booking may carry it, shows
// whole and stays as it is when nothing was typed.
TEST_F(ZuordnungSeiteTest, AFullWidthRemarkIsShownWholeAndNotCutOnChange)
{
    const QString lang = QStringLiteral("Jahresabo Tageszeitung X");
    // The test means something only if the text fills all 24 characters.
    ASSERT_EQ(lang.size(), 24);
    add(*goBemerkDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", lang}});
    const auto gebucht = booking({{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"KTO", "101"}, {"Bemerkung", lang}});
    auto* p = open<TAB_BEMERKUNG>("OPENSTAMMDATBEM", "TAB_BEMERKUNG");
    ASSERT_NE(p, nullptr);
    pick(p->BB_DATEN, "Jahresabo Tageszeitung X", 2);
    EXPECT_EQ(p->SE_BENENNUNG->text(), lang);

    dialogs.clear();
    dialogs.answers = {true};
    // Nothing was typed, so the field must still equal the stored name. Had the field cut the
    // text, the two would differ and the button would see a change.
    p->control<QPushButton>("PB_ANDERS")->click();
    EXPECT_EQ(warnings(), QStringList({"Es wurde keine Änderung vorgenommen!"}));
    EXPECT_TRUE(questions().isEmpty());
    // The page may have moved the table, so the booking is fetched again by its record number.
    goEADB->GOTO(gebucht);
    EXPECT_EQ(goEADB->FIELDGET(fld::EADB::Bemerkung).toString().trimmed(), lang);
}

// A pasted name longer than the field is refused aloud, not cut; the
// remarks page takes the remark field's whole width.
TEST_F(ZuordnungSeiteTest, ANameTooLongForItsFieldIsRefusedWhenPasted)
{
    struct Case {
        const char* op;
        const char* page;
        const char* clip;
        int width; // 0: it fits
    };
    // "Stadtwerke" has 10 characters. The long clip adds 17 and makes 27, too long for 20 and for
    // 24; the short one adds 12 and makes 22, which fits only the remark field.
    const Case cases[] = {
        {"OPENSTAMMDATEMP", "TAB_EMPFANG", " Musterstadt GmbH", 20},
        {"OPENSTAMMDATBEM", "TAB_BEMERKUNG", " Musterstadt GmbH", 24},
        {"OPENSTAMMDATBEM", "TAB_BEMERKUNG", " Musterstadt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + c.clip);
        auto* p = open<TAB_ZUORDNUNG>(c.op, c.page);
        ASSERT_NE(p, nullptr);
        p->SE_BENENNUNG->setText(QStringLiteral("Stadtwerke"));
        // Puts the cursor at the end with nothing selected, so the paste appends instead of
        // replacing the text.
        p->SE_BENENNUNG->end(false);
        dialogs.clear();
        const QString clip = QString::fromLatin1(c.clip);
        QApplication::clipboard()->setText(clip);
        QTest::keySequence(p->SE_BENENNUNG, QKeySequence::Paste);
        if (c.width == 0) {
            EXPECT_EQ(p->SE_BENENNUNG->text(), QStringLiteral("Stadtwerke") + clip);
            EXPECT_TRUE(warnings().isEmpty());
            continue;
        }
        EXPECT_EQ(p->SE_BENENNUNG->text(), QStringLiteral("Stadtwerke"));
        // The message gives the length the whole text would have had, 27, not the length of the
        // pasted part.
        EXPECT_EQ(warnings(), QStringList({tooLongText(QStringLiteral("Benennung"), c.width, 10 + int(clip.size()))}));
    }
}

} // namespace
