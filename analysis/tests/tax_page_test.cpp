// The tax-account page: its two list types and their choosers, the printed
// title and subtitle, and the drill-down into the search window.
#include "values_fixture.h"

#include "analysis/tab_analysesteuer.h"
#include "analysis/tabdw_analyse.h"
#include "analysis/tests/analysiswindow.h"

#include "framework/cmbstandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tests/recordingshell.h"
#include "household/tests/printedpages.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using analysistest::choose;

namespace {

// The fixture sets up one finance account and a small tax chart, so each booking can be traced to
// one list. A tax number such as "201" is read as group 2 and sub-account 01 of the booking's
// kind, so "A" with "201" lands on VSt 19, while "E" with "201" would find no account here.
class TaxPageTest : public ValuesTest {
protected:
    void SetUp() override
    {
        ValuesTest::SetUp();
        // Message boxes go into the recorder, so the drill-down test can read the refusal text.
        // TearDown takes the recorder out again.
        ui::Dialogs::setInstance(&dialogs);
        registerAnalysisCommands();
        shell = std::make_unique<RecordingShell>();
        // The search's preset is recorded instead of opening the window.
        ShellHost::registerOperation(QStringLiteral("SELECTRECHERCHESTK"),
                                     [this](ShellHost&, const QVariantList& args) { searches << args; });
        group("1", "Girokonten");
        account("101", "Giro");
        // KA sorts the groups into the two list types: "E" for income tax, "M" for VAT. Only
        // Sonderausgaben is entered with "E".
        addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "E"}, {"Benennung", "Sonderausgaben"}});
        addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "2"}, {"KA", "M"}, {"Benennung", "Vorsteuer"}});
        addRow(*goSteuerHGDB, {{"BA", "E"}, {"HG", "1"}, {"KA", "M"}, {"Benennung", "Umsatz"}});
        addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Spenden"}});
        addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "2"}, {"UG", "01"}, {"Benennung", "VSt 19"}, {"StSatz", 19.0}});
        addRow(*goSteuerUGDB, {{"BA", "E"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "USt 19"}, {"StSatz", 19.0}});
        // The one booking of 2023. It gives the income tax list a "Summe Spenden" row once that
        // year is chosen.
        tax("A", "101", QDate(2023, 5, 2), "-50,00");
        tax("A", "201", QDate(2024, 2, 10), "-119,00");
        tax("E", "101", QDate(2024, 2, 20), "238,00");
    }
    void TearDown() override
    {
        // The shell goes first, while the recorder and the tables of the base fixture are still in
        // place.
        shell.reset();
        // The registered operation captures this fixture, so it must be gone before the fixture
        // is.
        ShellHost::unregisterOperation(QStringLiteral("SELECTRECHERCHESTK"));
        ui::Dialogs::setInstance(nullptr);
        ValuesTest::TearDown();
    }
    void tax(const char* ba, const char* stkz, QDate d, const char* amount)
    {
        // The map replaces the helper's BA and Betrag_BW, while Betrag keeps its default of 1. The
        // running balance is passed as 0,00.
        booking("101", d, "0,00", "EUR",
                {{"BA", ba}, {"STKZ", stkz}, {"Betrag_BW", QVariant::fromValue(betrag(amount))}});
    }
    // Sets `window` as a side effect, so a test may use that pointer only after this call. The
    // tests assert that the page was found before they go on.
    TAB_ANALYSESTEUER* open()
    {
        window = analysistest::openAnalysisWindow(*shell, QStringLiteral("OPENANALYSESTK"));
        return analysistest::pageOf<TAB_ANALYSESTEUER>(window, QStringLiteral("TAB_ANALYSESTEUER"));
    }
    // The first grid row whose first cell begins with `text`, 0 when none.
    static int rowOf(TAB_ANALYSESTEUER* p, const QString& text)
    {
        // ADATEN counts from 0, but the result counts from 1 as GOTO expects, which leaves 0 free
        // for "not found".
        for (int r = 0; r < p->ADATEN.size(); ++r)
            if (p->ADATEN[r].value(0).toString().startsWith(text))
                return r + 1;
        return 0;
    }

    std::unique_ptr<RecordingShell> shell;
    TABDW_ANALYSE* window = nullptr;
    // One entry per call of the search operation, holding the arguments it was given.
    QList<QVariantList> searches;
};

TEST_F(TaxPageTest, OpensOnIncomeTaxAndSwitchesToVat)
{
    TAB_ANALYSESTEUER* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(window->windowTitle(), "Analyse Steuerkonten");
    EXPECT_EQ(p->CB_LISTENART->currentText(), "ESt-Steuer");
    EXPECT_EQ(p->CB_KONTOHG->currentText(), "alle Steuerkonten");
    // The "alle" entry and Sonderausgaben; the two VAT groups are not offered here.
    EXPECT_EQ(p->CB_KONTOHG->count(), 2);
    EXPECT_EQ(p->CB_ZEITRAUM->currentText(), "für das Jahr");
    EXPECT_EQ(p->CB_JAHR->currentText(), "2024");
    EXPECT_TRUE(p->RB_AUSGABEN->isChecked());
    EXPECT_FALSE(p->CHB_NACHKOMMA->isChecked());
    EXPECT_EQ(p->CHB_NACHKOMMA->text(), "verdichtet");
    EXPECT_TRUE(p->RB_GRAPHIK->isHidden());
    // Taken before the year changes: the new year and the check box together may cost one
    // computation, so the box must work on the rows already there.
    const int computed = p->computations();

    choose(p, p->CB_JAHR, "2023");
    EXPECT_GT(rowOf(p, "Summe Spenden"), 0);
    p->CHB_NACHKOMMA->click();
    EXPECT_EQ(p->computations(), computed + 1);
    EXPECT_EQ(p->ASPALTEN.size(), 3);

    choose(p, p->CB_LISTENART, "MwSt");
    EXPECT_TRUE(p->RB_AUSGABEN->isHidden());
    EXPECT_TRUE(p->RB_EINNAHMEN->isHidden());
    EXPECT_TRUE(p->CHB_NACHKOMMA->isHidden());
    EXPECT_FALSE(p->CB_KONTOUG->isHidden());
    EXPECT_EQ(p->FT_KONTOHG->text(), "Steuerkonto Einnahmen");
    EXPECT_EQ(p->FT_KONTOUG->text(), "Steuerkonto Ausgaben");
    // Five general periods come first, then the twelve months, so January has index 5 and December
    // index 16.
    EXPECT_EQ(p->CB_ZEITRAUM->count(), 17);
    EXPECT_EQ(p->CB_ZEITRAUM->itemText(5), "Januar");
    EXPECT_EQ(p->CB_ZEITRAUM->itemData(16).toString(), "M12");
    EXPECT_EQ(p->CB_KONTOHG->itemText(0), "alle USt-Konten");
    EXPECT_EQ(p->CB_KONTOUG->itemText(0), "alle MwSt-Konten");
    EXPECT_EQ(p->CB_KONTOUG->itemText(1), "Vorsteuer");

    // Switching back must undo all of it: the months leave the period list and the radio buttons
    // return.
    choose(p, p->CB_LISTENART, "ESt");
    EXPECT_EQ(p->CB_ZEITRAUM->count(), 1);
    EXPECT_FALSE(p->RB_AUSGABEN->isHidden());
    EXPECT_TRUE(p->CB_KONTOUG->isHidden());
}

TEST_F(TaxPageTest, VatPrintAndDrillDown)
{
    TAB_ANALYSESTEUER* p = open();
    ASSERT_NE(p, nullptr);
    choose(p, p->CB_LISTENART, "MwSt");
    // The choice goes by the item's code; the subtitle shows its text, Februar.
    choose(p, p->CB_ZEITRAUM, "M02");
    EXPECT_EQ(p->reportTitle(), "MwSt-Steuer Ausgaben");
    EXPECT_EQ(p->reportSubtitle(), "alle USt-Konten Februar 2024");

    PrintedPages printed;
    // Must be in place before FILEREPORT, or the job would not reach the recorder.
    printed.install();
    p->FILEREPORT(true);
    ASSERT_EQ(printed.jobs, 1);
    EXPECT_FALSE(printed.landscape);
    EXPECT_TRUE(printed.texts().contains("alle USt-Konten Februar 2024"));

    // The group sum of expense group 2: the whole group of that year.
    const int sum = rowOf(p, "Summe Vorsteuer");
    // A result of 0 is no row, so the test stops before GOTO.
    ASSERT_GT(sum, 0);
    p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(sum));
    p->SELECTBUCHDAT();
    ASSERT_EQ(searches.size(), 1);
    // The third argument is empty because a group sum names no single account. The chosen month is
    // not handed on, only the year.
    EXPECT_EQ(searches[0], (QVariantList{"A", "2", "", "2024"}));

    // The amount payable has no account.
    dialogs.clear();
    p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(rowOf(p, "Betrag der Zahllast")));
    p->SELECTBUCHDAT();
    EXPECT_EQ(dialogs.texts(), QStringList{"Es wurde kein Konto ausgewählt!"});
    EXPECT_EQ(dialogs.shown.value(0).title, "Achtung");
    // Still the one search from above: a refused row must show the box and start nothing.
    EXPECT_EQ(searches.size(), 1);
}

} // namespace
