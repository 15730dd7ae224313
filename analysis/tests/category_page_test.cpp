// The category page: its state after creation, the reaction to its controls,
// the three messages, what is recomputed and what only refilled, the
// drill-down into the search, the export name and the printouts.
#include "category_fixture.h"

#include "analysis/category/tab_analysesachkonto.h"
#include "analysis/tabdw_analyse.h"
#include "analysis/tests/analysiswindow.h"
#include "analysis/tests/comboboxes.h"

#include "framework/cmbstandard.h"
#include "framework/hinweisbox.h"
#include "framework/stdbbrowser.h"
#include "framework/tests/noticewatcher.h"
#include "framework/tests/recordingshell.h"
#include "platform/print/fakeprinterdevice.h"
#include "platform/print/qtprinterdevice.h"
#include "platform/rt/dates.h"
#include "search/tabdw_recherche.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace analysis;
using namespace analysis::category;

namespace {

using analysistest::items;

// What the reports drew, kept after their devices are gone.
struct Printed {
    // Texts add up over successive reports, while landscape keeps only the value of the device
    // destroyed last. Tests that print more than once therefore assign a fresh Printed before the
    // next report.
    QStringList texts;
    bool landscape = false;
    int reports = 0;
};

// Stands in for the printer. A report's device no longer exists when a test looks at the result,
// so the destructor copies what was drawn into a Printed that outlives it. The device does not own
// that Printed, which must still exist when the device is destroyed.
class KeepingDevice : public print::FakePrinterDevice {
public:
    KeepingDevice(print::PrintCallbacks* client, Printed* out) : FakePrinterDevice(client), m_out(out) {}
    ~KeepingDevice() override
    {
        for (const Page& p : pages)
            m_out->texts << p.texts();
        m_out->landscape = LANDSCAPE();
        // Counted at destruction, so a count of 1 also shows that the report has let go of its
        // device.
        ++m_out->reports;
    }

private:
    Printed* m_out;
};


const QString kCrLf = QStringLiteral("\r\n");

// Gives each test a shell, a small chart of accounts with bookings from 2015 to 2024, a recorder
// in place of the search preset and a printer that keeps its texts. Tests build the page directly
// with open(), or let the window make it with categoryTab(); only open() fills the member page
// that column() and selectRow() read.
class CategoryPageTest : public CategoryTest {
protected:
    void SetUp() override
    {
        CategoryTest::SetUp();
        // A fixed day keeps the expected years and dates independent of when the tests run.
        clock.setToday(QDate(2024, 10, 15));
        registerAnalysisCommands();
        // The handler has to be copied before the next statement registers the recorder under the
        // same name; TearDown puts the copy back. With no handler registered the copy stays empty,
        // and TearDown removes the operation instead.
        if (const ShellHost::Handler* h = ShellHost::registeredOperation(QStringLiteral("SELECTRECHERCHESK")))
            m_searchPreset = *h;
        ShellHost::registerOperation(QStringLiteral("SELECTRECHERCHESK"),
                                     [this](ShellHost&, const QVariantList& args) { presets << args; });
        // Both this factory and the recorder above capture the fixture by pointer, so TearDown has
        // to take them out of their global registries before the fixture is destroyed.
        print::setPrinterDeviceFactory([this](QWidget*, print::PrintCallbacks* client) {
            return std::make_unique<KeepingDevice>(client, &printed);
        });
        shell = std::make_unique<RecordingShell>();

        // The codes are built from a kind letter, a two-digit main group and a two-digit subgroup:
        // A0501 is kind A, group 05 Wohnen, subgroup 01 Miete. The drill-down tests expect these
        // same three parts as separate arguments.
        chart({"A01 Auto", "A05 Wohnen", "E01 Lohn", "A0101 Benzin", "A0501 Miete", "E0101 Gehalt"});
        book("A0101", {2015, 3, 1}, "-10,00");
        book("A0501", {2022, 5, 1}, "-500,00");
        book("A0501", {2023, 5, 1}, "-600,00");
        book("E0101", {2023, 5, 1}, "2.000,00");
        book("A0101", {2024, 2, 1}, "-40,00");
        book("A0501", {2024, 9, 10}, "-700,00");
        book("E0101", {2024, 9, 1}, "3.000,00");
        plan("A0501", {2024, 1, 1}, {}, "M1", "650,00");
    }
    void TearDown() override
    {
        // The page was built on a window opened in the shell, so it goes before the shell does.
        page.reset();
        shell.reset();
        print::setPrinterDeviceFactory({});
        if (m_searchPreset)
            ShellHost::registerOperation(QStringLiteral("SELECTRECHERCHESK"), m_searchPreset);
        else
            ShellHost::unregisterOperation(QStringLiteral("SELECTRECHERCHESK"));
        CategoryTest::TearDown();
    }

    TABDW_ANALYSE* openWindow()
    {
        return analysistest::openAnalysisWindow(*shell);
    }
    // The window with the booking span given.
    TABDW_ANALYSE* openWindow(int nja, int nje, int nme)
    {
        // Overwrites the span the window came with. It has to happen before a page is built,
        // because the tests expect the page's starting years to follow these three values.
        TABDW_ANALYSE* w = openWindow();
        w->NJA = nja;
        w->NJE = nje;
        w->NME = nme;
        return w;
    }
    // The category page the window makes for its tab.
    static TAB_ANALYSESACHKONTO* categoryTab(TABDW_ANALYSE* w)
    {
        w->SELECTTAB(QStringLiteral("TAB_ANALYSESACHKONTO"));
        // The cast yields null when the current page is of another type, so callers assert the
        // result before using it.
        return qobject_cast<TAB_ANALYSESACHKONTO*>(w->TABCONTROL()->CURRENTPAGE());
    }
    // The page on a window whose booking span is given.
    TAB_ANALYSESACHKONTO* open(int nja = 2015, int nje = 2024, int nme = 9)
    {
        // Every call opens another window and replaces the previous page, which lets a test run
        // several spans in one loop. Pointers returned by earlier calls are dangling afterwards.
        window = openWindow(nja, nje, nme);
        page = std::make_unique<TAB_ANALYSESACHKONTO>(window);
        return page.get();
    }

    // A user's choice in a combo box: by value, else by text.
    void choose(QComboBox* box, const QString& what)
    {
        const int i = analysistest::itemIndex(box, what);
        // A fatal assertion in a helper leaves only the helper. After an unknown choice the test
        // itself goes on, with the box unchanged.
        ASSERT_GE(i, 0) << what.toStdString();
        box->setCurrentIndex(i);
        // Qt sends activated only for user actions, not for setCurrentIndex, so it is emitted by
        // hand. It is also sent when the index stays the same, which is how choosing the year
        // already shown can be tested.
        emit box->activated(i);
    }
    // Cells count from 1, as in the grid, so cell 1 is the row label. A row with fewer cells gives
    // an empty string rather than an out-of-range access.
    QStringList column(int cell) const
    {
        QStringList out;
        for (const QStringList& row : analysis::rowTexts(page->ADATEN, page->ASPALTEN))
            out << row.value(cell - 1);
        return out;
    }
    // Puts the grid on the first row whose cell `cell` reads `text`.
    void selectRow(const QString& text, int cell = 1)
    {
        // The search takes the first match, so an empty text lands on the first row whose cell is
        // blank. Index i becomes record i + 1, because the array server counts records from 1.
        const int i = int(column(cell).indexOf(text));
        ASSERT_GE(i, 0) << text.toStdString();
        page->BB_DATEN->GOTOP();
        page->BB_DATEN->SKIP(i);
        ASSERT_EQ(page->BB_DATEN->ARRAYSERVER()->RECNO(), std::uint32_t(i + 1));
    }
    QStringList messages() const { return dialogs.texts(); }

    std::unique_ptr<RecordingShell> shell;
    TABDW_ANALYSE* window = nullptr;
    std::unique_ptr<TAB_ANALYSESACHKONTO> page;
    QList<QVariantList> presets;
    Printed printed;

private:
    ShellHost::Handler m_searchPreset;
};

// In the order of the combo box these have the codes MC, M2, MJ, MB, J2 and JC, which the tests
// pass to choose(). A code such as MB9 picks a single month instead, here September.
QStringList periodTexts()
{
    return {"Monate eines Jahres", "Monate zwei Jahre", "Monate alle Jahre",
            "Summen eines Jahres", "Summen zwei Jahre", "Summen alle Jahre"};
}

TEST_F(CategoryPageTest, CreationComputesTheMonthsOfTheLastYearAndSetsTheYearMemories)
{
    // Has to exist before the page is built, since the calculation notice appears during
    // construction.
    NoticeWatcher notices;
    TAB_ANALYSESACHKONTO* p = open();
    EXPECT_EQ(p->CB_LISTENART->currentText(), "Istwerte");
    EXPECT_EQ(items(p->CB_KONTOHG), QStringList{"alle"});
    EXPECT_EQ(items(p->CB_ZEITRAUM), periodTexts());
    EXPECT_EQ(p->CB_ZEITRAUM->currentText(), "Monate eines Jahres");
    EXPECT_TRUE(p->CB_ZEITRAUM->isEnabled());
    EXPECT_EQ(p->CB_JAHR->currentText(), "2024");
    EXPECT_TRUE(items(p->CB_JAHR).contains("2023/24"));
    EXPECT_TRUE(p->RB_EINAUSGABEN->isChecked());
    EXPECT_FALSE(p->RB_EINAUSGABEN->isHidden());
    EXPECT_TRUE(p->RB_HG->isChecked());
    EXPECT_TRUE(p->RB_TABELLE->isChecked());
    EXPECT_EQ(p->rechnungen().monat, 1);
    EXPECT_EQ(notices.texts, QStringList{"Berechnung Monatswerte..."});
    // With main groups selected each group gives one row, followed by the sum of the kind and a
    // blank row.
    EXPECT_EQ(column(1).mid(0, 4), (QStringList{"Auto", "Wohnen", "Summe AUSGABEN", ""}));
    EXPECT_TRUE(column(1).contains("Summe SPARBETRAG"));
    EXPECT_EQ(p->ASPALTEN.size(), 15);

    // The year memories each view starts with.
    const QList<std::tuple<const char*, int, int>> views{{"JC", 2015, 2024}, {"MJ", 2020, 2024},
                                                         {"M2", 2023, 2024}, {"J2", 2023, 2024}};
    // The memories are visible only through the range combos, so each view is selected in turn.
    // The order matters for the label check after the loop, which reads the caption left by the
    // last view, J2.
    for (const auto& [code, ab, bis] : views) {
        SCOPED_TRACE(code);
        choose(p->CB_ZEITRAUM, QString::fromLatin1(code));
        EXPECT_EQ(p->CB_ABJAHR->currentText().toInt(), ab);
        EXPECT_EQ(p->CB_BISJAHR->currentText().toInt(), bis);
        EXPECT_FALSE(p->CB_ABJAHR->isHidden());
        EXPECT_TRUE(p->CB_JAHR->isHidden());
    }
    EXPECT_EQ(p->FT_ABJAHR->text(), "Jahr1");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(CategoryPageTest, ShortSpansStartTheRangeViewsOnTheirFirstYear)
{
    const QList<std::tuple<int, int, int, int>> cases{
        // first, last booking year; "Monate alle Jahre" and "Monate zwei Jahre" start on
        {2024, 2024, 2024, 2024},
        {2019, 2024, 2019, 2023},
        {2018, 2024, 2020, 2023},
    };
    // Spans of one, six and seven booking years. The six years from 2019 are shown whole, while
    // the seven from 2018 are cut to the last five, starting in 2020. The two-year view starts one
    // year before the last, unless the span has only one year.
    for (const auto& [nja, nje, mjAb, m2Ab] : cases) {
        SCOPED_TRACE(nja);
        TAB_ANALYSESACHKONTO* p = open(nja, nje, 9);
        EXPECT_EQ(p->cAbJahrJC, QString::number(nja));
        EXPECT_EQ(p->cAbJahrMJ, QString::number(mjAb));
        EXPECT_EQ(p->cJahr1, QString::number(m2Ab));
        EXPECT_EQ(p->cJahr2, QString::number(nje));
    }
}

TEST_F(CategoryPageTest, RefusalsSetTheChoiceBack)
{
    TAB_ANALYSESACHKONTO* p = open();
    choose(p->CB_ZEITRAUM, "J2");
    const int months = p->rechnungen().monat;
    choose(p->CB_LISTENART, "V");
    EXPECT_EQ(messages(), QStringList{"Die Auswahl <Vergleich Ist-Plan>" + kCrLf
                                      + "ist bei der Auswahl <Summen zwei Jahre> nicht zulässig!"});
    EXPECT_EQ(dialogs.shown.last().title, "A C H T U N G");
    EXPECT_EQ(p->CB_LISTENART->currentText(), "Istwerte");
    // A refused list type must leave the calculated tables and the grid alone; the caption checked
    // next still belongs to the two-year sums.
    EXPECT_EQ(p->rechnungen().monat, months);
    EXPECT_EQ(p->ASPALTEN[3].caption, "Summen 2023");

    dialogs.clear();
    choose(p->CB_ZEITRAUM, "MC");
    choose(p->CB_LISTENART, "V");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(column(1).mid(1, 2), (QStringList{"Planwert", "Differenz Plan-Istwert"}));
    const int before = p->rechnungen().monat;
    choose(p->CB_ZEITRAUM, "MJ");
    EXPECT_EQ(messages(), QStringList{"Die Auswahl <Monate alle Jahre>" + kCrLf
                                      + "ist bei der Auswahl <Vergleich Ist-Plan> nicht zulässig!"});
    EXPECT_EQ(p->CB_ZEITRAUM->currentText(), "Monate eines Jahres");
    EXPECT_EQ(p->CZEITRAUM, "MC");
    // Unlike the refused list type, a refused period does cost one calculation, as the page
    // returns to the months of one year.
    EXPECT_EQ(p->rechnungen().monat, before + 1);
    EXPECT_FALSE(p->CB_JAHR->isHidden());
}

TEST_F(CategoryPageTest, ChartNoticesSwitchToTheTable)
{
    TAB_ANALYSESACHKONTO* p = open();
    p->RB_AUSGABEN->click();
    p->RB_GRAPHIK->click();
    ASSERT_TRUE(p->chartShown());
    EXPECT_TRUE(p->BB_DATEN->isHidden());
    EXPECT_TRUE(p->RB_HG->isHidden());

    // This view has no chart at all. The page reports it, checks the table button and disables the
    // chart button, so the user cannot get back to the chart while the view stays selected.
    choose(p->CB_ZEITRAUM, "MJ");
    const QString tail = kCrLf + "ist keine graphische Analyse möglich." + kCrLf + "Es wird in den Tabellenmodus umgeschaltet!";
    EXPECT_EQ(messages(), QStringList{"Für <Monate alle Jahre>" + tail});
    EXPECT_TRUE(p->RB_TABELLE->isChecked());
    EXPECT_FALSE(p->RB_GRAPHIK->isEnabled());
    EXPECT_FALSE(p->BB_DATEN->isHidden());

    // Enabled again by a list-type change, the chart goes back to the table at once.
    dialogs.clear();
    choose(p->CB_LISTENART, "P");
    EXPECT_TRUE(p->RB_GRAPHIK->isEnabled());
    p->RB_GRAPHIK->click();
    EXPECT_TRUE(p->RB_TABELLE->isChecked());
    EXPECT_FALSE(p->RB_GRAPHIK->isEnabled());
    EXPECT_TRUE(messages().isEmpty());

    // Both kinds over two years: the long form, also in the table.
    choose(p->CB_ZEITRAUM, "M2");
    // One kind over two years can be drawn, so the button is enabled here. Adding the second kind
    // takes the chart away again, and the message then names both the kinds and the period.
    EXPECT_TRUE(p->RB_GRAPHIK->isEnabled());
    p->RB_EINAUSGABEN->click();
    EXPECT_EQ(messages(), QStringList{"Für die <Ausgaben und Einnahmen> bei" + kCrLf + "<Monate zwei Jahre>" + tail});
    EXPECT_FALSE(p->RB_GRAPHIK->isEnabled());
}

TEST_F(CategoryPageTest, ChartViewListsTheMonthsOfTheRollingYear)
{
    TAB_ANALYSESACHKONTO* p = open();
    p->RB_EINNAHMEN->click();
    choose(p->CB_JAHR, "2023/24");
    p->RB_GRAPHIK->click();
    QStringList want;
    // The rolling year 2023/24 runs from October 2023 to September 2024, but the list follows the
    // calendar: months 1 to 9 get 2024, months 10 to 12 get 2023. September 2024 is thus the ninth
    // entry, ahead of October 2023.
    for (int m = 1; m <= 12; ++m)
        want << rt::monthName(m) + (m <= 9 ? " 2024" : " 2023");
    EXPECT_EQ(items(p->CB_ZEITRAUM), want + periodTexts());
    EXPECT_EQ(p->CB_ZEITRAUM->currentText(), "Monate eines Jahres");
    EXPECT_EQ(items(p->CB_KONTOHG), (QStringList{"alle", "Lohn"}));
    EXPECT_EQ(p->AWERTE.size(), 12);

    // A month keeps the months listed and computes the plan list only.
    const auto before = p->rechnungen();
    choose(p->CB_ZEITRAUM, "MB9");
    EXPECT_EQ(p->CB_ZEITRAUM->currentText(), "September 2024");
    // Twelve months plus the six periods: picking a month must not drop the other months from the
    // list.
    EXPECT_EQ(p->CB_ZEITRAUM->count(), 18);
    EXPECT_EQ(p->rechnungen().monat, before.monat);
    EXPECT_EQ(p->rechnungen().budgetplan, before.budgetplan + 1);
    EXPECT_EQ(column(2), (QStringList{"Lohn", "EINNAHMEN"}));
    ASSERT_EQ(p->AWERTE.size(), 1);
    // The only income booked in September 2024 is the 3.000,00 on E0101, so the chart has a single
    // value.
    EXPECT_EQ(p->AWERTE[0].value, 3000);

    // Both kinds rebuild the combo without months, on "Monate eines Jahres".
    p->RB_EINAUSGABEN->click();
    EXPECT_EQ(items(p->CB_ZEITRAUM), periodTexts());
    EXPECT_EQ(p->CB_ZEITRAUM->currentText(), "Monate eines Jahres");
    EXPECT_EQ(p->ASPALTEN.size(), 15);
    EXPECT_TRUE(p->RB_GRAPHIK->isEnabled());
}

TEST_F(CategoryPageTest, TheTableReplacesAMonthAndRefillsTheGrid)
{
    TAB_ANALYSESACHKONTO* p = open();
    p->RB_AUSGABEN->click();
    p->RB_GRAPHIK->click();
    // A single month can be chosen only in the chart view. Its list has 4 columns against the 15
    // of the month table, so the column count shows whether the grid was really rebuilt when the
    // table comes back.
    choose(p->CB_ZEITRAUM, "MB2");
    EXPECT_EQ(p->ASPALTEN.size(), 4);
    p->RB_TABELLE->click();
    EXPECT_EQ(p->CB_ZEITRAUM->currentText(), "Monate eines Jahres");
    EXPECT_EQ(p->ASPALTEN.size(), 15);
    EXPECT_EQ(items(p->CB_KONTOHG), QStringList{"alle"});
}

TEST_F(CategoryPageTest, OnlyYearAndRangeChangesRecompute)
{
    TAB_ANALYSESACHKONTO* p = open();
    // auto makes a copy of the counters, so later calculations do not change the values compared
    // against.
    const auto start = p->rechnungen();
    choose(p->CB_JAHR, "2024");
    EXPECT_EQ(p->rechnungen().monat, start.monat);

    // Kind, detail, decimals and list type refill the grid from the tables.
    p->RB_UG->click();
    EXPECT_TRUE(column(1).contains("Summe Wohnen"));
    p->CHB_NACHKOMMA->click();
    // Cell 1 is the label and cell 2 January, so cell 3 is February, where the 40,00 was booked on
    // A0101. Expenses are booked negative but shown without the sign.
    EXPECT_TRUE(column(3).contains("40,00"));
    EXPECT_EQ(p->ASPALTEN[1].width, 12);
    p->RB_AUSGABEN->click();
    choose(p->CB_LISTENART, "P");
    // Only A0501 has a plan, so Auto and its subgroup Benzin disappear from the plan list and
    // Miete comes first.
    EXPECT_EQ(column(1).mid(0, 2), (QStringList{"Miete", "Summe Wohnen"}));
    EXPECT_EQ(p->rechnungen().monat, start.monat);
    EXPECT_EQ(p->rechnungen().jahr, 0);

    choose(p->CB_ZEITRAUM, "JC");
    choose(p->CB_ZEITRAUM, "MC");
    choose(p->CB_ZEITRAUM, "JC");
    // Going to the months and back leaves the count at 1: the yearly tables are kept for as long
    // as their range is unchanged.
    EXPECT_EQ(p->rechnungen().jahr, 1);
    EXPECT_EQ(p->ASPALTEN.size(), 13);
    choose(p->CB_ABJAHR, "2020");
    EXPECT_EQ(p->rechnungen().jahr, 2);
    EXPECT_EQ(p->cAbJahrJC, "2020");
    // The column count is the number of years plus three: 2015 to 2024 gave 10 + 3 = 13, and 2020
    // to 2024 gives 5 + 3 = 8.
    EXPECT_EQ(p->ASPALTEN.size(), 8);

    // The one-year combo has no part in the all-years view, so changing it must not recompute the
    // yearly sums.
    choose(p->CB_JAHR, "2023");
    EXPECT_EQ(p->rechnungen().jahr, 2);
}

TEST_F(CategoryPageTest, OneYearSumsFollowTheYearShownAfterTheTwoYearView)
{
    TAB_ANALYSESACHKONTO* p = open();
    choose(p->CB_ZEITRAUM, "M2");
    choose(p->CB_ABJAHR, "2022");
    choose(p->CB_BISJAHR, "2023");
    EXPECT_EQ(p->cJahr1, "2022");
    // The first year chosen in the two-year view also becomes the starting year of the all-months
    // view.
    EXPECT_EQ(p->cAbJahrMJ, "2022");
    EXPECT_EQ(column(2).mid(0, 2), (QStringList{"2022", "2023"}));
    // The hidden year combo still holds 2024 although the tables now cover 2022 and 2023. The sums
    // that follow must come from 2024, not from the tables left by the two-year view.
    ASSERT_EQ(p->CB_JAHR->currentText(), "2024");

    choose(p->CB_ZEITRAUM, "MB");
    EXPECT_EQ(column(2).mid(0, 3), (QStringList{"Auto", "Wohnen", "AUSGABEN"}));
    EXPECT_EQ(column(4).mid(0, 3), (QStringList{"40", "700", "740"}));
    // Income less expenses of 2024: 3.000 - (40 + 700) = 2.260.
    EXPECT_EQ(column(4).last(), "2.260");

    // Back from the month tables of the year shown: the plan list alone.
    const auto before = p->rechnungen();
    choose(p->CB_ZEITRAUM, "MC");
    choose(p->CB_ZEITRAUM, "MB");
    EXPECT_EQ(p->rechnungen().monat, before.monat + 1);
    EXPECT_EQ(p->rechnungen().budgetplan, before.budgetplan + 1);
}

TEST_F(CategoryPageTest, MonthsOfAllYearsHoldTheSpanOfTheTwoYearViewToTwentyYears)
{
    // Years from Jahr1 to 2024; "Monate alle Jahre" shows at most 20 of them.
    const QList<std::tuple<int, int>> cases{{2005, 2024}, {2004, 2023}, {2000, 2019}};
    for (const auto& [jahr1, bis] : cases) {
        SCOPED_TRACE(jahr1);
        TAB_ANALYSESACHKONTO* p = open(jahr1, 2024, 9);
        choose(p->CB_ZEITRAUM, "M2");
        choose(p->CB_ABJAHR, QString::number(jahr1));
        choose(p->CB_BISJAHR, "2024");
        choose(p->CB_ZEITRAUM, "MJ");
        EXPECT_EQ(p->CB_ABJAHR->currentText().toInt(), jahr1);
        EXPECT_EQ(p->CB_BISJAHR->currentText().toInt(), bis);
        QStringList shown;
        // Each account has one row per year, so a year recurs down the column. Keeping only its
        // first appearance gives the years in display order, and blank separator rows are skipped.
        for (const QString& year : column(2))
            if (!year.isEmpty() && !shown.contains(year))
                shown << year;
        QStringList want;
        for (int y = jahr1; y <= bis; ++y)
            want << QString::number(y);
        EXPECT_EQ(shown, want);
    }
}

TEST_F(CategoryPageTest, DrillDownPresetsTheSearchWithTheRowAndThePeriod)
{
    TAB_ANALYSESACHKONTO* p = open();
    choose(p->CB_JAHR, "2023/24");
    p->RB_UG->click();
    selectRow("Miete");
    p->CELLDOUBLECLICK(p->BB_DATEN);
    selectRow("Summe Wohnen");
    p->CELLDOUBLECLICK(p->BB_DATEN);
    selectRow("Summe AUSGABEN");
    p->CELLDOUBLECLICK(p->BB_DATEN);
    const QDate von(2023, 10, 1), bis(2024, 9, 30);
    // The arguments are kind, main group, subgroup, first and last day. A group sum leaves the
    // subgroup empty and the sum of the kind leaves both empty, which widens the search
    // accordingly.
    EXPECT_EQ(presets, (QList<QVariantList>{{"A", "05", "01", von, bis},
                                            {"A", "05", "", von, bis},
                                            {"A", "", "", von, bis}}));

    // No account on the savings row or a blank row.
    presets.clear();
    for (const char* label : {"Summe SPARBETRAG", ""}) {
        selectRow(QString::fromUtf8(label));
        p->CELLDOUBLECLICK(p->BB_DATEN);
    }
    EXPECT_TRUE(presets.isEmpty());
    EXPECT_EQ(messages(), QStringList(2, "Es wurde kein Konto ausgewählt!"));
    EXPECT_EQ(dialogs.shown.last().title, "Achtung");
    EXPECT_EQ(dialogs.count(ui::BoxKind::Warning), 2);

    // The years of the range; nothing for the plan values.
    choose(p->CB_ZEITRAUM, "JC");
    choose(p->CB_ABJAHR, "2020");
    selectRow("Summe Auto");
    p->CELLDOUBLECLICK(p->BB_DATEN);
    EXPECT_EQ(presets, (QList<QVariantList>{{"A", "01", "", QDate(2020, 1, 1), QDate(2024, 12, 31)}}));
    choose(p->CB_LISTENART, "P");
    selectRow("Summe Wohnen");
    p->CELLDOUBLECLICK(p->BB_DATEN);
    // Still the one entry from the row before: a double click among the plan values starts no
    // search.
    EXPECT_EQ(presets.size(), 1);
}

// The views of two years and of all years search the years they show, not
// the year left in the hidden year combo.
TEST_F(CategoryPageTest, DrillDownInTheRangeViewsSearchesTheYearsShown)
{
    TAB_ANALYSESACHKONTO* p = open();
    // Puts the hidden combo on a year outside the 2022 to 2023 range chosen below, so that a
    // search built from it would give different dates.
    choose(p->CB_JAHR, "2024");
    for (const char* code : {"M2", "J2", "MJ"}) {
        SCOPED_TRACE(code);
        presets.clear();
        choose(p->CB_ZEITRAUM, QString::fromLatin1(code));
        choose(p->CB_ABJAHR, "2022");
        choose(p->CB_BISJAHR, "2023");
        // AKONTEN runs parallel to the grid rows, so the index of the account key plus one is the
        // record number. Looking up the key works alike in all three views, whatever their label
        // columns hold.
        const qsizetype row = p->AKONTEN.indexOf(QStringLiteral("A05"));
        ASSERT_GE(row, 0);
        p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(row + 1));
        p->CELLDOUBLECLICK(p->BB_DATEN);
        EXPECT_EQ(presets, (QList<QVariantList>{{"A", "05", "", QDate(2022, 1, 1), QDate(2023, 12, 31)}}));
    }
}

TEST_F(CategoryPageTest, DrillDownOpensTheSearchWindowOnTheAccount)
{
    // Has to come after SetUp, whose recorder would only collect the preset and leave the search
    // window without its account.
    registerSearchCommands();
    TAB_ANALYSESACHKONTO* p = open();
    p->RB_UG->click();
    selectRow("Miete");
    p->CELLDOUBLECLICK(p->BB_DATEN);
    QWidget* search = findWorkArea(*shell, QStringLiteral("TABDW_RECHERCHE"));
    ASSERT_TRUE(search);
    QWidget* accounts = search->findChild<QWidget*>(QStringLiteral("TAB_RECHERCHE_SACHKONTO"));
    ASSERT_TRUE(accounts);
    auto* hg = accounts->findChild<QComboBox*>(QStringLiteral("CB_HGRUPPE"));
    ASSERT_TRUE(hg);
    EXPECT_EQ(hg->currentText(), "Wohnen");
}

TEST_F(CategoryPageTest, ExportProposesItsNameFromTheChoices)
{
    group("A", "07", "Haus/Garten");
    TAB_ANALYSESACHKONTO* p = open();
    EXPECT_EQ(p->exportName(), "Istwerte Ein+Ausgaben alle SK für Monate eines Jahres");
    p->RB_AUSGABEN->click();
    p->RB_UG->click();
    choose(p->CB_LISTENART, "P");
    choose(p->CB_ZEITRAUM, "MB");
    choose(p->CB_KONTOHG, "05");
    EXPECT_EQ(p->exportName(), "Planwerte Ausgaben Wohnen SK für Summen eines Jahres");
    EXPECT_EQ(column(2).mid(0, 2), (QStringList{"Miete", "Wohnen"}));
    choose(p->CB_KONTOHG, "07");
    // The group is called Haus/Garten, but a slash would separate folders in a file name, so the
    // proposal carries an underscore.
    EXPECT_EQ(p->exportName(), "Planwerte Ausgaben Haus_Garten SK für Summen eines Jahres");

    p->RB_EINNAHMEN->click();
    choose(p->CB_LISTENART, "I");
    const QString file = QDir(dataRoot).filePath("lohn.dbf");
    // The answer to the file dialog has to be queued before the click, because the export asks for
    // the file while the click is still being handled.
    dialogs.fileAnswers.push_back(file);
    p->TAB_ANALYSE_FRM::PB_EXPORT->click();
    EXPECT_EQ(messages(), QStringList{"Die Datei " + kCrLf + file + kCrLf + "wurde erstellt!"});
}

TEST_F(CategoryPageTest, PrintsTheGridOrTheChartWithTitleAndSubtitle)
{
    TAB_ANALYSESACHKONTO* p = open();
    p->FILEREPORT(true);
    ASSERT_EQ(printed.reports, 1);
    EXPECT_TRUE(printed.texts.contains("Velkaro Istwerte Ausgaben und Einnahmen"));
    EXPECT_TRUE(printed.texts.contains("alle Konten für Monate eines Jahres 2024"));
    EXPECT_TRUE(printed.texts.contains("Summe SPARBETRAG"));
    EXPECT_TRUE(printed.landscape);

    choose(p->CB_ZEITRAUM, "MB");
    printed = {};
    p->FILEREPORT(true);
    EXPECT_FALSE(printed.landscape);
    EXPECT_TRUE(printed.texts.contains("SPARBETRAG"));

    // "Monate alle Jahre" makes its rows when they are read: the list prints them all.
    choose(p->CB_ZEITRAUM, "MJ");
    // Reading the rows makes them, so this has to be checked before anything walks the whole grid;
    // the report then has to bring the count up to the full size.
    EXPECT_LT(p->ADATEN.madeCount(), p->ADATEN.size());
    printed = {};
    p->FILEREPORT(true);
    EXPECT_EQ(p->ADATEN.madeCount(), p->ADATEN.size());
    EXPECT_TRUE(printed.texts.contains("Summe SPARBETRAG"));
    // One row per listed account stands for 2020, the first of five years.
    EXPECT_EQ(printed.texts.count("2020"), (p->AKONTEN.size() - p->AKONTEN.count(QString())) / 5);

    p->RB_AUSGABEN->click();
    p->RB_GRAPHIK->click();
    printed = {};
    p->FILEREPORT(true);
    ASSERT_EQ(printed.reports, 1);
    EXPECT_TRUE(printed.texts.contains("Velkaro Istwerte Ausgaben"));
    EXPECT_TRUE(printed.texts.contains("Wohnen"));
    EXPECT_TRUE(printed.landscape);
}

TEST_F(CategoryPageTest, TheWindowCreatesThePageForItsTab)
{
    TABDW_ANALYSE* w = openWindow(2015, 2024, 9);
    auto* p = categoryTab(w);
    ASSERT_TRUE(p);
    EXPECT_EQ(w->windowTitle(), "Analyse Sachkonten");
    EXPECT_EQ(p->CB_JAHR->currentText(), "2024");
}

// Pictures of the page and its printout for a look by eye.
TEST_F(CategoryPageTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("VELKARO_SCREENSHOT");
    // Runs only on request, since the pictures are meant for the eye and a normal run has no
    // folder to put them in.
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELKARO_SCREENSHOT to a folder to get the pictures";
    TAB_ANALYSESACHKONTO* p = open();
    p->resize(1100, 560);
    p->RB_UG->click();
    p->CHB_NACHKOMMA->click();
    p->show();
    // Lets pending layout and paint events run, so that the picture shows the finished page.
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->grab().save(QDir(folder).filePath("sachkonten-table.png")));
    p->RB_AUSGABEN->click();
    p->RB_GRAPHIK->click();
    choose(p->CB_ZEITRAUM, "MB");
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->grab().save(QDir(folder).filePath("sachkonten-chart.png")));

    const QString pdf = QDir(folder).filePath("sachkonten.pdf");
    // Replaces the keeping device for this test, so the report goes through Qt into a PDF. The
    // path is captured by value because the factory stays registered until TearDown, after the
    // local variable is gone.
    print::setPrinterDeviceFactory([pdf](QWidget* owner, print::PrintCallbacks* client) {
        return std::make_unique<print::QtPrinterDevice>(owner, client, pdf);
    });
    p->RB_TABELLE->click();
    p->RB_EINAUSGABEN->click();
    p->FILEREPORT(false);
    EXPECT_TRUE(QFile::exists(pdf));
}

} // namespace

// Uses the page that the window itself made, because ACTIVATE and SELECTTAB act on that one. The
// member page stays null here, so column() and selectRow() must not be called; the local row()
// reads the grid instead.
TEST_F(CategoryPageTest, APlanOrBookingMadeMeanwhileIsSeenWhenTheWindowComesBack)
{
    TABDW_ANALYSE* w = openWindow(2015, 2024, 9);
    auto* p = categoryTab(w);
    ASSERT_TRUE(p);
    p->RB_AUSGABEN->click();
    p->RB_UG->click();
    choose(p->CB_LISTENART, "V");
    // The row `below` rows under the one of the category (its plan row is the next).
    const auto row = [&](const QString& category, int below = 0) {
        const QList<QStringList> rows = analysis::rowTexts(p->ADATEN, p->ASPALTEN);
        for (int i = 0; i + below < rows.size(); ++i)
            if (rows[i].value(0) == category)
                return rows[i + below].join('|');
        return QString();
    };
    ASSERT_TRUE(row("Benzin", 1).startsWith("Planwert")) << row("Benzin", 1).toStdString();
    // Splitting into cells makes 55 match a whole cell only; a search in the joined text would
    // also find it inside 655.
    EXPECT_FALSE(row("Benzin", 1).split('|').contains("55"));
    const int before = p->rechnungen().monat;

    // Coming back without a change computes nothing.
    w->ACTIVATE();
    EXPECT_EQ(p->rechnungen().monat, before);

    // A plan saved in another window meanwhile.
    plan("A0101", {2024, 1, 1}, {}, "M1", "55,00"); // whole amounts show without decimals
    w->ACTIVATE();
    EXPECT_EQ(p->rechnungen().monat, before + 1);
    EXPECT_TRUE(row("Benzin", 1).split('|').contains("55")) << row("Benzin", 1).toStdString();

    // A booking posted meanwhile, seen when its tab is shown again.
    choose(p->CB_LISTENART, "I");
    // The booking of 33,33 below appears as 33, because decimals are off. Checking that no such
    // cell exists yet makes the later match meaningful.
    EXPECT_FALSE(row("Benzin").split('|').contains("33"));
    book("A0101", {2024, 8, 3}, "-33,33");
    // Leaving for another tab and coming back is the second way to notice changed data, next to
    // activating the window. It costs exactly one more calculation, hence before + 2.
    w->SELECTTAB(QStringLiteral("TAB_ANALYSEFINKONTO"));
    w->SELECTTAB(QStringLiteral("TAB_ANALYSESACHKONTO"));
    EXPECT_EQ(p->rechnungen().monat, before + 2);
    EXPECT_TRUE(row("Benzin").split('|').contains("33")) << row("Benzin").toStdString();
}
