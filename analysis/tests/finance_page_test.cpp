// The finance-account page: list types and their choosers, the account
// chooser's closed accounts, the reconciliation, kept income/expense lists
// and redraws without computing.
#include "analysis/tab_analysefinkonto.h"
#include "analysis/tabdw_analyse.h"
#include "analysis/tests/analysiswindow.h"

#include "core/tests/ledgerfixture.h"
#include "framework/cmbstandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tests/recordingshell.h"
#include "household/tests/printedpages.h"
#include "platform/os/filesync.h"
#include "platform/print/qtprinterdevice.h"
#include "platform/rt/dates.h"
#include "platform/table/dbserver.h"

#include <QCheckBox>
#include <QDir>
#include <QMdiSubWindow>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

using analysistest::choose;
using analysistest::items;

// Drives the finance-account page as a user would, through its choosers, buttons and grid rows,
// against a small ledger with a fixed current day. Two account groups and three accounts are set
// up, one of them closed; a test adds its bookings, opens the page and picks a list type before
// the group, year or account that depends on it. Results are checked in the page's rows and
// columns, in the recorded dialogs, in the account table, and in exported or printed output. A
// computation counter tells a redraw from a new calculation. Grid rows count from 1, while the
// page's row lists count from 0.
class FinancePageTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        ui::Dialogs::setInstance(&dialogs);
        // Fixes the current day, which the opening date and the refusal of later reconciliation
        // dates depend on.
        clock.setToday(QDate(2024, 6, 15));
        // The one right the page needs: the master-data right, to reconcile.
        gcErlaubnis = QStringLiteral("001000");
        registerAnalysisCommands();
        shell = std::make_unique<RecordingShell>();
        addRow(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Girokonten"}});
        addRow(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Bargeld"}});
        account("101", "100,00");
        account("102", "0,00");
        account("201", "50,00");
        // The order's key is the group followed by the account, so "102" finds account 02 of group
        // 1. It is closed in the middle of 2022, which the chooser test relies on.
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        goFinUGDB->SEEK(QStringLiteral("102"));
        ASSERT_TRUE(goFinUGDB->FIELDPUT(QStringLiteral("SperrDatum"), QDate(2022, 5, 10)));
        goFinUGDB->COMMIT();
    }
    void TearDown() override
    {
        // The shell goes while the recorder is still installed, so a message shown during closing
        // would reach the recorder and not a real dialog.
        shell.reset();
        ui::Dialogs::setInstance(nullptr);
        LedgerTest::TearDown();
    }
    // An expense of account `kto` with its running balance.
    void expense(const char* kto, QDate date, const char* betrag, const char* saldo)
    {
        // The running balance is stored as given, not calculated, so the caller has to keep it in
        // step: opening balance 100,00 and expense -10,00 need 90,00.
        booking(QString::fromLatin1(kto), date, betrag,
                {{"HG", "06"}, {"UG", "01"}, {"Saldo", QVariant::fromValue(eur(saldo))},
                 {"Saldo_BW", QVariant::fromValue(eur(saldo))}});
    }
    // Also sets `window` for the tests that look at the title or take pictures. The tests add
    // their bookings before calling this, and check the result for null.
    TAB_ANALYSEFINKONTO* open()
    {
        window = analysistest::openAnalysisWindow(*shell);
        return analysistest::pageOf<TAB_ANALYSEFINKONTO>(window, QStringLiteral("TAB_ANALYSEFINKONTO"));
    }
    // The grid's row whose "Konto" cell holds `key`, 0 when none.
    static int rowOf(TAB_ANALYSEFINKONTO* p, const QString& key)
    {
        // The whole cell is compared, so "1" finds the group row and not account 101. The result
        // counts from 1, ready for GOTO and cellText; ADATEN needs one less.
        for (int r = 0; r < p->ADATEN.size(); ++r)
            if (p->ADATEN[r].value(1).toString().trimmed() == key)
                return r + 1;
        return 0;
    }
    // "Zinsen je Konto" of account 101 through 2023: 100,00 carried in at
    // 1,5 %, an expense on 1 March.
    TAB_ANALYSEFINKONTO* openInterestOf101()
    {
        expense("101", QDate(2023, 3, 1), "-10,50", "89,50");
        addRow(*goZinsDB, {{"KTO", "101"}, {"ZinsArt", "H"}, {"ZinsDatum", QDate(2020, 1, 1)}, {"ZinsWert", 1.5}});
        TAB_ANALYSEFINKONTO* p = open();
        if (p) {
            // The order matters: the list type sets which groups are offered, and the group fills
            // the account chooser, so the account comes last.
            choose(p, p->CB_LISTENART, "ZK");
            choose(p, p->CB_KONTOHG, "1");
            choose(p, p->CB_JAHR, "2023");
            choose(p, p->CB_KONTOUG, "101");
        }
        return p;
    }
    QDate abgleich(const char* kto)
    {
        // Reads the date from the account table, not from the page, and leaves the table in this
        // order on this record. An account never reconciled gives an invalid date.
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        goFinUGDB->SEEK(QString::fromLatin1(kto));
        return goFinUGDB->FIELDGET(QStringLiteral("Abgleich")).toDate();
    }

    std::unique_ptr<RecordingShell> shell;
    // Null until open() has run.
    TABDW_ANALYSE* window = nullptr;
};

TEST_F(FinancePageTest, OpensOnTodaysBalancesAndOffersTheYearsUpToTheNextOne)
{
    expense("101", QDate(2021, 3, 1), "-10,00", "90,00");
    expense("101", QDate(2023, 8, 1), "-10,00", "80,00");
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CB_LISTENART->currentText(), "Kontostand");
    EXPECT_EQ(p->CB_ZEITRAUM->currentText(), "per Datum");
    EXPECT_EQ(p->DP_DATUM->date(), QDate(2024, 6, 15));
    // The qualified name reaches the button of the base form; the page has a method of the same
    // name, which hides it.
    EXPECT_FALSE(p->TAB_ANALYSE_FRM::PB_ABGLEICH->isHidden());
    EXPECT_TRUE(p->CB_JAHR->isHidden());
    EXPECT_EQ(p->FT_JAHR->text(), "Datum");
    // Groups are sorted by name, so Bargeld with key 2 comes before Girokonten with key 1.
    EXPECT_EQ(window->windowTitle(), "Analyse Finanzkonten");
    // The first group by name: its account at its opening balance.
    EXPECT_EQ(p->CB_KONTOHG->currentText(), "Bargeld");
    EXPECT_GT(rowOf(p, "201"), 0);

    choose(p, p->CB_ZEITRAUM, "MC");
    EXPECT_FALSE(p->CB_JAHR->isHidden());
    EXPECT_TRUE(p->TAB_ANALYSE_FRM::PB_ABGLEICH->isHidden());
    // 2022 has no booking but is offered as part of the run, which goes one year past the last
    // booking in 2023. That last booking year is the one preselected, although the current day
    // lies in 2024.
    EXPECT_EQ(items(p->CB_JAHR), QStringList({"2021", "2022", "2023", "2024"}));
    EXPECT_EQ(p->CB_JAHR->currentText(), "2023");
}

TEST_F(FinancePageTest, ListTypesSetTheirChoosersAndPeriods)
{
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    struct Step {
        const char* type;
        const char* period; // chosen after the type, when given
        QStringList groups;
        QStringList periods;
        bool graphik;
    };
    // Each step starts from the state the step before left, so the order is part of the test: KS
    // and AK come twice, to show that their choices return after lists that offer fewer. The texts
    // are compared with their order.
    const QList<Step> steps{
        {"ZF", nullptr, {"alle Konten"}, {"für das Jahr"}, true},
        {"ZK", nullptr, {"Bargeld", "Girokonten"}, {"für das Jahr"}, false},
        {"KS", nullptr, {"Bargeld", "Girokonten", "alle Konten"}, {"per Datum", "Monate", "Jahre"}, true},
        {"AK", "JC", {"Bargeld", "Girokonten", "alle Konten"}, {"Monate", "Jahre"}, true},
        {"EK", nullptr, {"Bargeld", "Girokonten", "alle Konten"}, {"Monate", "Jahre"}, true},
        {"KS", nullptr, {"Bargeld", "Girokonten", "alle Konten"}, {"per Datum", "Monate", "Jahre"}, true},
        {"AK", nullptr, {"Bargeld", "Girokonten", "alle Konten"}, {"Monate", "Jahre"}, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.type);
        choose(p, p->CB_LISTENART, QString::fromLatin1(s.type));
        if (s.period)
            choose(p, p->CB_ZEITRAUM, QString::fromLatin1(s.period));
        EXPECT_EQ(items(p->CB_KONTOHG), s.groups);
        EXPECT_EQ(items(p->CB_ZEITRAUM), s.periods);
        EXPECT_EQ(p->RB_GRAPHIK->isEnabled(), s.graphik);
        // A list without a chart must leave the table as the chosen view.
        if (!s.graphik) {
            EXPECT_TRUE(p->RB_TABELLE->isChecked());
        }
    }
    // "Ausgben" with "Jahre" to "Einnahmen" keeps "Jahre"; "Kontostand" to "Ausgben" gives "Monate".
    choose(p, p->CB_ZEITRAUM, "JC");
    choose(p, p->CB_LISTENART, "EK");
    EXPECT_EQ(p->CB_ZEITRAUM->currentText(), "Jahre");
    EXPECT_FALSE(p->CB_ABJAHR->isHidden());
    choose(p, p->CB_LISTENART, "KS");
    choose(p, p->CB_LISTENART, "AK");
    EXPECT_EQ(p->CB_ZEITRAUM->currentText(), "Monate");
    EXPECT_FALSE(p->CB_JAHR->isHidden());
    EXPECT_EQ(p->FT_JAHR->text(), "Jahr");
}

TEST_F(FinancePageTest, ClosedAccountsAreOfferedOnlyBeforeTheirClosingYear)
{
    // The bookings of 2020 and 2023 put both 2021 and 2022 on offer in the year chooser.
    expense("101", QDate(2020, 3, 1), "-10,00", "90,00");
    expense("101", QDate(2023, 8, 1), "-10,00", "80,00");
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    choose(p, p->CB_LISTENART, "AK");
    choose(p, p->CB_KONTOHG, "1");
    // Account 102 was closed on 10 May 2022. It is offered for 2021 but not for 2022, though it
    // was open for part of that year. 2021 has to come first, so that the chooser still holds the
    // account when the year changes to 2022.
    const QList<QPair<const char*, bool>> cases{{"2021", true}, {"2022", false}};
    for (const auto& [year, offered] : cases) {
        SCOPED_TRACE(year);
        choose(p, p->CB_JAHR, QString::fromLatin1(year));
        // Taken between the year change and the group choice, because it is the group choice that
        // refills the account chooser, even when the same group is picked again.
        const bool before = p->CB_KONTOUG->findData(QStringLiteral("102")) >= 0;
        choose(p, p->CB_KONTOHG, "1");
        EXPECT_EQ(p->CB_KONTOUG->findData(QStringLiteral("102")) >= 0, offered);
        // The year change alone left the chooser as it was.
        if (QString::fromLatin1(year) == "2022") {
            EXPECT_TRUE(before);
        }
    }
}

TEST_F(FinancePageTest, ReconciliationWritesTheDateOfAnAccountOrAWholeGroup)
{
    expense("101", QDate(2024, 3, 1), "-10,00", "90,00");
    expense("102", QDate(2021, 3, 1), "-10,00", "-10,00");
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    choose(p, p->CB_KONTOHG, "1");
    // The rows are selected through this server below, so there is no point in going on without
    // it.
    ASSERT_NE(p->BB_DATEN->ARRAYSERVER(), nullptr);

    // A date after today.
    p->DP_DATUM->setDate(QDate(2024, 6, 16));
    dialogs.clear();
    p->PB_ABGLEICH();
    EXPECT_EQ(dialogs.texts(), QStringList{"Das Datum ist fehlerhaft"});
    EXPECT_EQ(dialogs.shown.value(0).title, "A C H T U N G");

    p->DP_DATUM->setDate(QDate(2024, 6, 15));
    // The group row of group 1: No writes nothing, Yes every account of the group.
    const int groupRow = rowOf(p, "1");
    ASSERT_GT(groupRow, 0);
    p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(groupRow));
    dialogs.clear();
    dialogs.answers = {false};
    p->PB_ABGLEICH();
    EXPECT_EQ(dialogs.texts(), QStringList{"Soll der Salden Abgleich zum 15.06.2024\r\nfür die Hauptgruppe Girokonten"
                                           "          \r\nwirklich erfolgen?"});
    EXPECT_EQ(dialogs.shown.value(0).title, "Saldenabgleich");
    // The key "1" of the row stands for the whole group, yet after a No not even its first account
    // has a date.
    EXPECT_FALSE(abgleich("101").isValid());

    dialogs.answers = {true};
    p->PB_ABGLEICH();
    EXPECT_EQ(abgleich("101"), QDate(2024, 6, 15));
    // Account 102 is closed but still belongs to group 1, so it gets the date too; 201 in the
    // other group does not.
    EXPECT_EQ(abgleich("102"), QDate(2024, 6, 15));
    EXPECT_FALSE(abgleich("201").isValid());
    // The grid is filled again with the new dates, and the selected row must survive that.
    EXPECT_EQ(p->BB_DATEN->ARRAYSERVER()->RECNO(), std::uint32_t(groupRow));
    const int accountRow = rowOf(p, "101");
    // Index 3 counts from 0 and is the reconciliation column, the fourth in the grid.
    EXPECT_EQ(p->ADATEN.value(accountRow - 1).value(3).toString().trimmed(), "15.06.2024");

    // An account moved back to an earlier date.
    p->SALDO_ABGLEICH(QStringLiteral("101"), QDate(2023, 12, 31));
    p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(rowOf(p, "101")));
    p->DP_DATUM->setDate(QDate(2023, 6, 30));
    dialogs.answers = {true};
    p->PB_ABGLEICH();
    EXPECT_EQ(abgleich("101"), QDate(2023, 6, 30));
    // Reconciling one account leaves the others of its group alone.
    EXPECT_EQ(abgleich("102"), QDate(2024, 6, 15));

    // The grand total of all accounts has no key.
    choose(p, p->CB_KONTOHG, "alle Konten");
    dialogs.clear();
    // The last row is the grand total.
    p->BB_DATEN->ARRAYSERVER()->GOBOTTOM();
    p->PB_ABGLEICH();
    EXPECT_EQ(dialogs.texts(), QStringList{"Es wurde kein Konto ausgewählt!"});
}

// Reconciling locks the bookings up to the date, so it needs the master-data
// right of the finance accounts, whatever other rights the user has.
TEST_F(FinancePageTest, ReconciliationNeedsTheMasterDataRight)
{
    expense("101", QDate(2024, 3, 1), "-10,00", "90,00");
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    choose(p, p->CB_KONTOHG, "1");
    ASSERT_NE(p->BB_DATEN->ARRAYSERVER(), nullptr);
    p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(rowOf(p, "1")));
    // Grants every right but the third, the one SetUp gives. The queued Yes means that a missing
    // check would show up as written dates.
    gcErlaubnis = QStringLiteral("110111");
    dialogs.clear();
    dialogs.answers = {true};
    p->PB_ABGLEICH();
    // Put back before the results are checked, as the string is global.
    gcErlaubnis = QStringLiteral("001000");
    EXPECT_EQ(dialogs.texts(), QStringList{"Sie haben zum Erfassen der Stammdaten\r\nkeine Berechtigung"});
    EXPECT_EQ(dialogs.shown.value(0).title, "A C H T U N G");
    EXPECT_FALSE(abgleich("101").isValid());
    EXPECT_FALSE(abgleich("102").isValid());
}

// A disk that refuses the commit: the group keeps its old dates, in the
// table and on the disk, and the refusal is told.
TEST_F(FinancePageTest, AReconciliationTheDiskRefusesKeepsNothing)
{
    expense("101", QDate(2024, 3, 1), "-10,00", "90,00");
    expense("102", QDate(2021, 3, 1), "-10,00", "-10,00");
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    // Makes each sync to disk report failure, so the commit inside the reconciliation cannot
    // succeed.
    os::setSyncHook([](int) { return false; });
    dialogs.clear();
    p->SALDO_ABGLEICH(QStringLiteral("1"), QDate(2024, 6, 15));
    // Taken out again so that the commit further down can reach the disk; otherwise it would prove
    // nothing about leftover changes.
    os::setSyncHook(nullptr);
    EXPECT_TRUE(dialogs.texts().value(0).startsWith("Die Daten konnten nicht gespeichert werden")) << dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(abgleich("101").isValid());
    EXPECT_FALSE(abgleich("102").isValid());
    // The next commit writes nothing of it either.
    ASSERT_TRUE(goFinUGDB->COMMIT());
    EXPECT_FALSE(abgleich("101").isValid());
    EXPECT_FALSE(abgleich("102").isValid());
}

// The date view shows its dates as the grid's dates; an export copies only
// text into its text fields, so those three columns stay empty in the file.
TEST_F(FinancePageTest, TheDateViewsExportLeavesItsDateColumnsEmpty)
{
    expense("101", QDate(2024, 3, 1), "-10,00", "90,00");
    expense("102", QDate(2021, 3, 1), "-10,00", "-10,00");
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    ASSERT_TRUE(goFinUGDB->SEEK(QStringLiteral("101")));
    // Gives account 101 a reconciliation date, so that the empty column in the file cannot come
    // from an empty cell in the grid.
    ASSERT_TRUE(goFinUGDB->FIELDPUT(QStringLiteral("Abgleich"), QDate(2024, 1, 31)));
    goFinUGDB->COMMIT();
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    choose(p, p->CB_KONTOHG, "1");
    const int row101 = rowOf(p, "101"), row102 = rowOf(p, "102");
    ASSERT_GT(row101, 0);
    ASSERT_GT(row102, 0);
    // cellText counts rows and columns from 1: column 3 is the last booking, 4 the reconciliation
    // and 7 the closing date.
    EXPECT_EQ(p->BB_DATEN->cellText(row101, 3), "01.03.2024"); // the last booking
    EXPECT_EQ(p->BB_DATEN->cellText(row101, 4), "31.01.2024");
    EXPECT_EQ(p->BB_DATEN->cellText(row102, 7), "10.05.2022");

    gcExportPfad = root + "export/";
    QDir().mkpath(gcExportPfad);
    const QString file = gcExportPfad + "Girokonten.dbf";
    dialogs.clear();
    dialogs.fileAnswers = {file};
    p->DBF_EXPORT(QStringLiteral("FK Kontostand Girokonten"));
    ASSERT_TRUE(dialogs.texts().value(0).endsWith("wurde erstellt!")) << dialogs.texts().join('|').toStdString();

    table::DBSERVER out(file);
    ASSERT_TRUE(out.USED());
    QStringList written;
    for (out.GOTOP(); !out.EoF(); out.SKIP()) {
        QStringList cells;
        for (int f = 1; f <= 7; ++f)
            cells << out.FIELDGET(f).toString().trimmed();
        written << cells.join('|');
    }
    out.CLOSE();
    // Matches 101 as the complete second field, so neither a group row nor an amount containing
    // these digits is picked up.
    const QStringList girokonto = written.filter(QRegularExpression("^[^|]*\\|101\\|"));
    ASSERT_EQ(girokonto.size(), 1) << written.join('\n').toStdString();
    const QStringList cells = girokonto.first().split('|');
    // After the split the fields count from 0, so 2, 3 and 6 are the grid's date columns 3, 4 and
    // 7.
    EXPECT_EQ(cells.value(2), "");
    EXPECT_EQ(cells.value(3), "");
    // The balance is held as text, so it arrives in the file just as the grid holds it.
    EXPECT_EQ(cells.value(4), p->ADATEN.value(row101 - 1).value(4).toString().trimmed());
    EXPECT_EQ(cells.value(5), "EUR");
    EXPECT_EQ(cells.value(6), "");
    const QStringList closed = written.filter(QRegularExpression("^[^|]*\\|102\\|"));
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.first().split('|').value(6), "");
}

// The interest per account holds date, days and rate as values: the grid
// shows them as texts, an export fills its typed fields with them.
TEST_F(FinancePageTest, TheInterestPerAccountExportsItsDatesDaysAndRates)
{
    TAB_ANALYSEFINKONTO* p = openInterestOf101();
    ASSERT_NE(p, nullptr);
    // The days count each month as 30: January and February give 60, although the calendar has 59
    // in 2023. The rate is shown with three decimals.
    EXPECT_EQ((QStringList{p->BB_DATEN->cellText(1, 1), p->BB_DATEN->cellText(1, 4), p->BB_DATEN->cellText(1, 5)}),
              (QStringList{"01.01.2023", "60", "1,500"}));

    gcExportPfad = root + "export/";
    QDir().mkpath(gcExportPfad);
    const QString file = gcExportPfad + "Zinsen.dbf";
    dialogs.clear();
    dialogs.fileAnswers = {file};
    p->PB_EXPORT();
    ASSERT_TRUE(dialogs.texts().value(0).endsWith("wurde erstellt!")) << dialogs.texts().join('|').toStdString();
    table::DBSERVER out(file);
    ASSERT_TRUE(out.USED());
    QStringList written;
    for (out.GOTOP(); !out.EoF(); out.SKIP())
        written << rt::DTOC(out.FIELDGET(QStringLiteral("DATUM")).toDate()) + '|'
                       + out.FIELDGET(QStringLiteral("ZINSTAGE")).toString() + '|'
                       + out.FIELDGET(QStringLiteral("ZINS")).toString();
    out.CLOSE();
    // The second span runs from the expense on 1 March to the end of the year, ten months of 30
    // days, so the two add up to 360. The rate leaves as the number 1.5, not as the grid's text.
    EXPECT_EQ(written, (QStringList{"01.01.2023|60|1.5", "01.03.2023|300|1.5"}));
}

TEST_F(FinancePageTest, IncomeAndExpensesFollowTheYearChosenMeanwhile)
{
    expense("101", QDate(2022, 2, 1), "-22,00", "78,00");
    expense("101", QDate(2023, 2, 1), "-33,00", "45,00");
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    choose(p, p->CB_KONTOHG, "1");
    choose(p, p->CB_LISTENART, "AK");
    choose(p, p->CB_JAHR, "2023");
    // Looks for a cell that equals the amount as a whole. Decimals are off and expenses appear
    // without their sign, so -33,00 is found as "33".
    auto shows = [&](const char* amount) {
        for (const QStringList& row : analysis::rowTexts(p->ADATEN, p->ASPALTEN))
            if (row.contains(QString::fromLatin1(amount)))
                return true;
        return false;
    };
    EXPECT_TRUE(shows("33"));
    // The year is changed while another list is showing. On the return to the expenses, the list
    // kept for 2023 must not be shown for 2022.
    choose(p, p->CB_LISTENART, "KS");
    choose(p, p->CB_ZEITRAUM, "MC");
    choose(p, p->CB_JAHR, "2022");
    choose(p, p->CB_LISTENART, "AK");
    EXPECT_TRUE(shows("22"));
    EXPECT_FALSE(shows("33"));

    // A group change reuses the list.
    const int before = p->computations();
    choose(p, p->CB_KONTOHG, "1");
    EXPECT_EQ(p->computations(), before);
}

TEST_F(FinancePageTest, DecimalsAndRepaintsComputeNothing)
{
    expense("101", QDate(2024, 3, 1), "-10,50", "89,50");
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    const int before = p->computations();
    // The box starts unticked, so this click turns the decimals on, as the picture with .99
    // confirms.
    p->CHB_NACHKOMMA->click();
    EXPECT_EQ(p->computations(), before);
    EXPECT_EQ(p->CZAHLPICTURE, "999,999,999.99");
    p->RB_GRAPHIK->click();
    EXPECT_TRUE(p->chartShown());
    EXPECT_TRUE(p->BB_DATEN->isHidden());
    // Qt paints nothing for a hidden widget, so without this the two repaints would test nothing.
    shell->window.show();
    p->repaint();
    p->repaint();
    EXPECT_EQ(p->computations(), before);
    // The chart's values are still held, so the unchanged counter does not come from an empty
    // chart.
    EXPECT_FALSE(p->AWERTE.isEmpty());
}

// The interest per account keeps its spans: the box only reformats them.
TEST_F(FinancePageTest, TheDecimalsBoxReformatsTheInterestPerAccount)
{
    TAB_ANALYSEFINKONTO* p = openInterestOf101();
    ASSERT_NE(p, nullptr);
    const int before = p->computations();
    struct Case {
        bool ticked;
        const char* saldo;
        int width;
    };
    // The first click ticks the box and the second unticks it, so the cases must stay in this
    // order. The same balance goes from "100,00" in a width of 14 to "100" in a width of 12.
    for (const Case& c : {Case{true, "100,00", 14}, Case{false, "100", 12}}) {
        p->CHB_NACHKOMMA->click();
        ASSERT_EQ(p->CHB_NACHKOMMA->isChecked(), c.ticked);
        EXPECT_EQ(p->ADATEN.value(0).value(1).toString(), c.saldo);
        EXPECT_EQ(p->ASPALTEN.value(1).width, c.width);
        EXPECT_EQ(p->ASPALTEN.value(5).width, c.width);
    }
    EXPECT_EQ(p->computations(), before);
}

TEST_F(FinancePageTest, PrintsEachViewAndDrillsDownIntoTheSearch)
{
    // Stands in for the booking search: each call adds its arguments to the list, so the tests
    // below can count the searches and compare them.
    QList<QVariantList> searches;
    ShellHost::registerOperation(QStringLiteral("SELECTRECHERCHEFK"),
                                 [&searches](ShellHost&, const QVariantList& args) { searches << args; });
    expense("101", QDate(2023, 2, 1), "-10,00", "90,00");
    expense("101", QDate(2024, 3, 1), "-10,00", "80,00");
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    choose(p, p->CB_KONTOHG, "1");
    PrintedPages printed;
    printed.install();

    // The date view: portrait; an account row from the first booking on.
    EXPECT_EQ(p->reportSubtitle(), "Girokonten per Datum 15.06.2024");
    p->FILEREPORT(true);
    EXPECT_FALSE(printed.landscape);
    EXPECT_TRUE(printed.texts().contains("Girokonten per Datum 15.06.2024"));
    p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(rowOf(p, "101")));
    p->SELECTBUCHDAT();
    ASSERT_EQ(searches.size(), 1);
    // The key "101" is split into group "1" and account "01". The span begins at the account's
    // first booking and ends at the date chosen on the page; the first argument is empty for
    // balances.
    EXPECT_EQ(searches[0], (QVariantList{"", "1", "01", QDate(2023, 2, 1), QDate(2024, 6, 15)}));

    // The expenses by year: the account's key from the row keys, the range's dates.
    choose(p, p->CB_LISTENART, "AK");
    choose(p, p->CB_ZEITRAUM, "JC");
    choose(p, p->CB_ABJAHR, "2023");
    choose(p, p->CB_BISJAHR, "2024");
    // Row keys of the expense list carry the letter A before the account key. indexOf counts from
    // 0 and gives -1 when nothing is found, so adding 1 yields a grid row, or 0 for none.
    const int row = int(p->AKONTEN.indexOf(QStringLiteral("A101"))) + 1;
    ASSERT_GT(row, 0);
    p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(row));
    p->SELECTBUCHDAT();
    ASSERT_EQ(searches.size(), 2);
    // The chosen years 2023 and 2024 become the first day of the one and the last day of the
    // other.
    EXPECT_EQ(searches[1], (QVariantList{"A", "1", "01", QDate(2023, 1, 1), QDate(2024, 12, 31)}));
    // A blank row warns and searches nothing.
    p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(p->AKONTEN.indexOf(QString()) + 1));
    dialogs.clear();
    p->SELECTBUCHDAT();
    EXPECT_EQ(dialogs.texts(), QStringList{"Es wurde kein Konto ausgewählt!"});
    EXPECT_EQ(searches.size(), 2);

    choose(p, p->CB_ZEITRAUM, "MC");
    EXPECT_EQ(p->reportTitle(), "Finanzkonten Ausgben");
    p->FILEREPORT(false);
    EXPECT_TRUE(printed.landscape);
    // The chart view stays chosen when the list type changes to one that has a chart, so the next
    // report prints the chart.
    p->RB_GRAPHIK->click();
    choose(p, p->CB_LISTENART, "KS");
    p->FILEREPORT(true);
    EXPECT_TRUE(printed.landscape);
    // The date view, the monthly expenses and the chart; the searches in between printed nothing.
    EXPECT_EQ(printed.jobs, 3);

    // The interest lists have nothing to search.
    choose(p, p->CB_LISTENART, "ZF");
    dialogs.clear();
    p->SELECTBUCHDAT();
    // Unlike the blank row above, these lists do not even warn.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(searches.size(), 2);
    // The operation refers to the local list of searches, so it has to go before that list does.
    ShellHost::unregisterOperation(QStringLiteral("SELECTRECHERCHEFK"));
}

} // namespace

namespace {

// Writes pictures of the finance page when VELKARO_SCREENSHOT names a folder.
TEST_F(FinancePageTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("VELKARO_SCREENSHOT");
    // An ordinary run has no folder set and skips the test before any window is shown.
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELKARO_SCREENSHOT to a folder to get the pictures";
    expense("101", QDate(2024, 1, 10), "-10,00", "90,00");
    expense("101", QDate(2024, 3, 10), "-25,00", "65,00");
    expense("201", QDate(2024, 2, 10), "-5,00", "45,00");
    TAB_ANALYSEFINKONTO* p = open();
    ASSERT_NE(p, nullptr);
    shell->window.resize(1100, 640);
    shell->window.show();
    window->frame()->showMaximized();
    choose(p, p->CB_KONTOHG, "alle Konten");
    // Lets the pending layout and paint events run, so that the picture shows the page after the
    // last choice.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath("finanzkonten-datum.png")));
    choose(p, p->CB_LISTENART, "AK");
    choose(p, p->CB_JAHR, "2024");
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath("finanzkonten-ausgaben.png")));
    p->RB_GRAPHIK->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath("finanzkonten-graphik.png")));

    // The order fits the state of the page: the chart is still chosen for the first file, and the
    // click at the end of the pass switches to the table for the second.
    for (const char* name : {"finanzkonten-graphik.pdf", "finanzkonten-ausgaben.pdf"}) {
        const QString pdf = QDir(folder).filePath(QString::fromLatin1(name));
        // Replaces the printer by one that writes to a file. The path is captured by value,
        // because the factory can outlive this pass of the loop.
        print::setPrinterDeviceFactory([pdf](QWidget* owner, print::PrintCallbacks* client) {
            return std::make_unique<print::QtPrinterDevice>(owner, client, pdf);
        });
        p->FILEREPORT(false);
        EXPECT_TRUE(QFile::exists(pdf));
        p->RB_TABELLE->click();
    }
}

} // namespace
