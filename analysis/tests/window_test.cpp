// The analysis window and the common analysis page: year lists, year-range
// rules, table view, font zoom, the chart value display and the shell's
// navigation items on activation.
#include "analysis/tab_analyse.h"
#include "analysis/tabdw_analyse.h"
#include "analysis/tests/comboboxes.h"

#include "core/tests/ledgerfixture.h"
#include "framework/cmbstandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tests/recordingshell.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

using analysistest::items;

// Opens the analysis window through the registered shell commands, as the program does, and builds
// common pages on it. The shell holds the windows, while a page made by page() belongs to the test
// that asked for it.
class AnalyseTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        registerAnalysisCommands();
        shell = std::make_unique<RecordingShell>();
        account("101");
    }
    // The shell goes first, so that its windows are gone before the base class takes the ledger
    // down.
    void TearDown() override
    {
        shell.reset();
        LedgerTest::TearDown();
    }
    // Runs a registered shell command and returns the analysis window found afterwards, or null if
    // the command is unknown or no such window is open. A second call can return the same window,
    // since an open one is used again.
    TABDW_ANALYSE* command(const char* op)
    {
        const ShellHost::Handler* h = ShellHost::registeredOperation(QString::fromLatin1(op));
        if (!h)
            return nullptr;
        (*h)(*shell, {});
        return qobject_cast<TABDW_ANALYSE*>(findWorkArea(*shell, QStringLiteral("TABDW_ANALYSE")));
    }
    // A page on a window whose span is given.
    std::unique_ptr<TAB_ANALYSE> page(int nja, int nje, int nme, const char* cls = "TAB_TEST")
    {
        // The span is set before the page is made, because the page fills its year lists from it
        // on creation. The class name passed on decides about details of the set-up, such as the
        // preset kinds of the category page.
        window = command("OPENANALYSE");
        window->NJA = nja;
        window->NJE = nje;
        window->NME = nme;
        return std::make_unique<TAB_ANALYSE>(window, QString::fromLatin1(cls));
    }
    // Both ends are included, as in the year lists of the page.
    static QStringList years(int from, int to)
    {
        QStringList out;
        for (int y = from; y <= to; ++y)
            out << QString::number(y);
        return out;
    }
    // A year that is not in the list gives index -1, which clears the selection, so year() then
    // reads 0 and the comparison fails.
    static void choose(QComboBox* box, int year) { box->setCurrentIndex(box->findText(QString::number(year))); }
    static int year(const QComboBox* box) { return box->currentText().toInt(); }

    std::unique_ptr<RecordingShell> shell;
    TABDW_ANALYSE* window = nullptr;
};

// With data from 2000 to 2024 the range opens on 2005 to 2024, twenty years with both ends
// counted, though the lists offer all the years.
TEST_F(AnalyseTest, YearRangeListsStartOnTwentyYearsAndKeepTheirDistance)
{
    auto p = page(2000, 2024, 5);
    EXPECT_EQ(items(p->CB_ABJAHR), years(2000, 2024));
    EXPECT_EQ(items(p->CB_BISJAHR), years(2000, 2024));
    EXPECT_EQ(year(p->CB_ABJAHR), 2005);
    EXPECT_EQ(year(p->CB_BISJAHR), 2024);

    p->CB_ZEITRAUM->addItem(QStringLiteral("Jahre"), QStringLiteral("JC"));
    p->CB_ZEITRAUM->addItem(QStringLiteral("zwei Jahre"), QStringLiteral("J2"));
    struct Case {
        const char* period;
        bool toYearChanged;
        int ab, bis;       // before the change, the changed one already chosen
        int wantAb, wantBis;
    };
    // For JC the range may hold twenty years at most, so 2001 to 2024 becomes 2005 to 2024 or 2001
    // to 2020, depending on the end that was changed. Ends in the wrong order are set one year
    // apart, unless the list ends there: 2000 and 2024 then stand for both. Equal years are pulled
    // apart after a change of the end year but stay after a change of the start year. J2 compares
    // two free years and is left alone.
    const QList<Case> cases{
        {"JC", true, 2005, 2003, 2002, 2003},
        {"JC", true, 2005, 2000, 2000, 2000},
        {"JC", true, 2010, 2010, 2009, 2010},
        {"JC", true, 2001, 2024, 2005, 2024},
        {"J2", true, 2001, 2024, 2001, 2024},
        {"JC", false, 2024, 2010, 2024, 2024},
        {"JC", false, 2015, 2010, 2015, 2016},
        {"JC", false, 2010, 2010, 2010, 2010},
        {"JC", false, 2001, 2024, 2001, 2020},
        {"J2", false, 2001, 2024, 2001, 2024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3-%4").arg(c.period).arg(c.toYearChanged).arg(c.ab).arg(c.bis).toStdString());
        p->CB_ZEITRAUM->setCurrentIndex(p->CB_ZEITRAUM->findData(QString::fromLatin1(c.period)));
        choose(p->CB_ABJAHR, c.ab);
        choose(p->CB_BISJAHR, c.bis);
        // Each method is named after the list it adjusts, so a change of the end year calls the
        // one for the start year, and the reverse.
        if (c.toYearChanged)
            p->SETCB_ABJAHR();
        else
            p->SETCB_BISJAHR();
        EXPECT_EQ(year(p->CB_ABJAHR), c.wantAb);
        EXPECT_EQ(year(p->CB_BISJAHR), c.wantBis);
    }
}

// The item "2023/24" needs three things at once: the caller asks for it, the last year is the
// current one, and its last month lies before December. Each of the other cases misses one of
// them. The selection is the last full year in the list, even with the rolling item present.
TEST_F(AnalyseTest, YearListAddsTheRollingItemOnlyInAnUnfinishedCurrentYear)
{
    clock.setToday(QDate(2024, 10, 2));
    struct Case {
        int nje, nme;
        bool rolling;
        QStringList want;
        const char* selected;
    };
    const QList<Case> cases{
        {2024, 9, true, {"2021", "2022", "2023", "2023/24", "2024"}, "2024"},
        {2024, 12, true, {"2021", "2022", "2023", "2024"}, "2024"},
        {2023, 9, true, {"2021", "2022", "2023"}, "2023"},
        {2024, 9, false, {"2021", "2022", "2023", "2024"}, "2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2 %3").arg(c.nme).arg(c.nje).arg(c.rolling).toStdString());
        // Each round sets the span on the window anew and builds a fresh page, so no list carries
        // over from the case before.
        auto p = page(2021, c.nje, c.nme);
        p->FILLCBJAHR(2021, c.nje, c.rolling);
        EXPECT_EQ(items(p->CB_JAHR), c.want);
        EXPECT_EQ(p->CB_JAHR->currentText(), QString::fromLatin1(c.selected));
    }
}

TEST_F(AnalyseTest, SetUpPressesTableAndMainGroupsAndTheCategoryPageBothKinds)
{
    for (const char* cls : {"TAB_ANALYSEFINKONTO", "TAB_ANALYSESACHKONTO"}) {
        SCOPED_TRACE(cls);
        auto p = page(2020, 2024, 3, cls);
        EXPECT_TRUE(p->RB_TABELLE->isChecked());
        EXPECT_TRUE(p->RB_HG->isChecked());
        // An empty value means that neither kind is pressed, which is the state on pages other
        // than the category page.
        EXPECT_EQ(p->RBG_EA_VALUE(), QString::fromLatin1(cls) == "TAB_ANALYSESACHKONTO" ? "RB_EinAusgaben" : "");
        EXPECT_FALSE(p->chartShown());
        EXPECT_FALSE(p->CB_ZEITRAUM->isEnabled());
        EXPECT_TRUE(p->FT_HINWEIS->isHidden());
        // Counts the direct children of the page, so adding or removing a control means changing
        // this number as well.
        EXPECT_EQ(p->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 30);
    }
}

// The captions follow the chosen period, but just when a range is shown. The third case relies on
// the second: it picks JC for a single year and expects the captions that J2 left behind, so the
// order of the cases matters.
TEST_F(AnalyseTest, YearControlsSwitchBetweenOneYearAndARange)
{
    auto p = page(2020, 2024, 3);
    p->CB_ZEITRAUM->addItem(QStringLiteral("Jahre"), QStringLiteral("JC"));
    p->CB_ZEITRAUM->addItem(QStringLiteral("zwei Jahre"), QStringLiteral("J2"));
    // Shown first, so that the check below proves that SETJAHRESWERTE hides it.
    p->DP_DATUM->show();
    const QList<std::tuple<const char*, bool, const char*, const char*>> cases{
        {"JC", true, "ab Jahr", "bis Jahr"},
        {"J2", true, "Jahr1", "Jahr2"},
        {"JC", false, "Jahr1", "Jahr2"}, // captions stay as they were
    };
    for (const auto& [code, range, abText, bisText] : cases) {
        SCOPED_TRACE(code);
        p->CB_ZEITRAUM->setCurrentIndex(p->CB_ZEITRAUM->findData(QString::fromLatin1(code)));
        p->SETJAHRESWERTE(range);
        EXPECT_TRUE(p->DP_DATUM->isHidden());
        EXPECT_EQ(p->CB_JAHR->isHidden(), range);
        EXPECT_EQ(p->FT_JAHR->isHidden(), range);
        EXPECT_EQ(p->CB_ABJAHR->isHidden(), !range);
        EXPECT_EQ(p->CB_BISJAHR->isHidden(), !range);
        EXPECT_EQ(p->FT_ABJAHR->text(), QString::fromLatin1(abText));
        EXPECT_EQ(p->FT_BISJAHR->text(), QString::fromLatin1(bisText));
    }
}

// SETTABELLE must reach the same state from the chart and from the table.
TEST_F(AnalyseTest, ForcedTableLeavesTheChartAndDisablesGraphik)
{
    for (bool chart : {true, false}) {
        SCOPED_TRACE(chart);
        auto p = page(2020, 2024, 3);
        // Puts the page into the chart state by hand: the button, the flag and the hidden grid are
        // three separate things, and each is checked again after the call.
        if (chart) {
            p->RB_GRAPHIK->click();
            p->setChartShown(true);
            p->BB_DATEN->hide();
        }
        p->SETTABELLE();
        EXPECT_TRUE(p->RB_TABELLE->isChecked());
        EXPECT_FALSE(p->RB_GRAPHIK->isEnabled());
        EXPECT_FALSE(p->chartShown());
        EXPECT_FALSE(p->BB_DATEN->isHidden());
    }
}

TEST_F(AnalyseTest, ZoomGivesEveryControlButTheConstantGridTheNewFont)
{
    // With this flag set, the grid keeps the constant size of 10 while the other controls follow
    // the window. Both globals are set before the page is made, as its grid has the constant size
    // from the start.
    glFontBrowser = true;
    gnFontKonstant = 10;
    auto p = page(2020, 2024, 3);
    EXPECT_EQ(p->BB_DATEN->FONT().pointSizeF(), 10);
    // The new size is put on the window and reaches the page when ZOOMFONT is called.
    window->NEFONT = 11;
    p->ZOOMFONT();
    EXPECT_EQ(p->NFONTGROESSE, 11);
    EXPECT_EQ(p->OFONT.pointSizeF(), 11);
    EXPECT_EQ(p->BB_DATEN->FONT().pointSizeF(), 10);
    for (QWidget* w : p->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The grid keeps its own size on purpose, and group boxes are left out of the comparison.
        if (w == p->BB_DATEN || qobject_cast<QGroupBox*>(w))
            continue;
        EXPECT_EQ(w->font().pointSizeF(), 11) << w->objectName().toStdString();
    }

    glFontBrowser = false;
    auto q = page(2020, 2024, 3);
    // With the flag off, the grid takes its size from the window like the other controls.
    window->NEFONT = 10;
    q->ZOOMFONT();
    EXPECT_EQ(q->BB_DATEN->FONT().pointSizeF(), 10);
}

// The wait is 700 ms, checked to the millisecond on the test clock. Columns are numbered from 1,
// so a point in the second box gives NWERTNR 2 and the second row of AWERTE.
TEST_F(AnalyseTest, ClickedColumnShowsItsValueAfterTheWait)
{
    auto p = page(2020, 2024, 3);
    p->AWERTE = {{120.5, QStringLiteral("Jan")}, {-30, QStringLiteral("Feb")}};
    // Three boxes: the last was drawn without a data row of its own.
    p->ABOXEN = {QRectF(10, 10, 20, 100), QRectF(40, 10, 20, 100), QRectF(70, 10, 20, 100)};
    // x = 50 lies in the second box (40 to 60), 35 in the gap before it, and 80 in the third box
    // (70 to 90), which has no row.
    const QPointF column2(50, 50), between(35, 50), beyond(80, 50);

    p->SHOWREFERENCE(column2);
    clock.advance(699);
    EXPECT_EQ(p->FT_HINWEIS->text(), "");
    clock.advance(1);
    EXPECT_EQ(p->FT_HINWEIS->text(), "der Wert vom : Feb beträgt : -30,00");
    EXPECT_EQ(p->NWERTNR, 2);

    p->SHOWREFERENCE(column2);
    // The column is on display already, so a second click on it must not start another wait.
    EXPECT_EQ(clock.pendingTimers(), 0);

    p->SHOWREFERENCE(beyond);
    clock.advance(1000);
    // A box without a data row leaves the text as it was, instead of reading past the end of
    // AWERTE.
    EXPECT_EQ(p->FT_HINWEIS->text(), "der Wert vom : Feb beträgt : -30,00");

    p->SHOWREFERENCE(between);
    EXPECT_EQ(p->FT_HINWEIS->text(), "");
    // A point outside the columns counts as number 4, one more than the three boxes. The repeated
    // click below finds that number unchanged and therefore leaves the "x" alone.
    EXPECT_EQ(p->NWERTNR, 4);
    p->FT_HINWEIS->setText(QStringLiteral("x"));
    p->SHOWREFERENCE(between);
    EXPECT_EQ(p->FT_HINWEIS->text(), "x");

    // A click elsewhere before the wait is over: the first column is not shown.
    p->SHOWREFERENCE(QPointF(20, 50));
    p->SHOWREFERENCE(between);
    clock.advance(1000);
    EXPECT_EQ(p->FT_HINWEIS->text(), "x");
}

// The statement page gets the list view items, the other two get the browse items. The helper goes
// through the tabs and compares the commands the shell has logged.
TEST_F(AnalyseTest, ActivationSetsTheShellsNavigationByTab)
{
    TABDW_ANALYSE* w = command("OPENANALYSE");
    ASSERT_NE(w, nullptr);
    const QList<QPair<const char*, const char*>> cases{
        {"TAB_ANALYSEEÜRECHNUNG", "CHILDMENULISTVIEW"},
        {"TAB_ANALYSEFINKONTO", "CHILDMENUBROWSE"},
        {"TAB_ANALYSEKFZ", "CHILDMENUBROWSE"},
    };
    expectCommandsByTab(*shell, w, cases, "TAB_ANALYSEEÜRECHNUNG", "CHILDMENULISTVIEW");
    // A tab switch inside the active window leaves the items alone.
    shell->log.clear();
    w->SELECTTAB(QStringLiteral("TAB_ANALYSEFINKONTO"));
    w->SELECTTAB(QStringLiteral("TAB_ANALYSEEÜRECHNUNG"));
    EXPECT_FALSE(shell->log.contains("CHILDMENULISTVIEW"));
}

// The bookings are entered out of date order, with the latest first. The expected span of 2009 to
// March 2016 thus comes from the dates and not from the first and last record.
TEST_F(AnalyseTest, SpanIsReadAtCreationAndKeptWhileTheWindowLives)
{
    booking("101", QDate(2016, 3, 9), "1,00");
    booking("101", QDate(2009, 7, 1), "1,00");
    booking("101", QDate(2012, 1, 5), "1,00");
    // A page made by the first selection sees the span already.
    int seenNja = 0;
    // Stands in for the real page and notes the first year at the moment it is made. A window that
    // read the span after its first tab selection would leave a wrong year here.
    PageRegistry::registerPage(QStringLiteral("TAB_ANALYSEFINKONTO"), [&seenNja](TABDW_STANDARD* owner) {
        seenNja = qobject_cast<TABDW_ANALYSE*>(owner)->NJA;
        return new QWidget;
    });
    TABDW_ANALYSE* w = command("OPENANALYSE");
    // Removed as soon as the window is open, because the factory refers to a local variable of
    // this test.
    PageRegistry::unregisterPage(QStringLiteral("TAB_ANALYSEFINKONTO"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seenNja, 2009);
    EXPECT_EQ(std::tuple(w->NJA, w->NJE, w->NME), std::tuple(2009, 2016, 3));

    // A later booking from 2019 does not widen the span of the open window. The second command
    // finds this window again and merely selects its own tab.
    booking("101", QDate(2019, 11, 2), "1,00");
    EXPECT_EQ(command("OPENANALYSESTK"), w);
    EXPECT_EQ(w->TABCONTROL()->SELECTEDTAB(), "TAB_ANALYSESTEUER");
    EXPECT_EQ(std::tuple(w->NJA, w->NJE, w->NME), std::tuple(2009, 2016, 3));
}

// The last booked month is March 2016. The rolling year 2015/16 therefore starts after it, in
// April, and ends with March, twelve months behind the name column.
TEST_F(AnalyseTest, ColumnBuildersFollowTheDecimalsAndTheRollingYear)
{
    clock.setToday(QDate(2016, 5, 1));
    auto p = page(2012, 2016, 3);
    p->FILLCBJAHR(2012, 2016, true);
    p->FILLCOLUMNMONAT();
    EXPECT_EQ(p->ASPALTEN.at(1).caption, "Jan");
    p->CB_JAHR->setCurrentIndex(p->CB_JAHR->findText(QStringLiteral("2015/16")));
    p->FILLCOLUMNMONAT(QStringLiteral("Finanzkonto"), false);
    ASSERT_EQ(p->ASPALTEN.size(), 13);
    EXPECT_EQ(p->ASPALTEN.at(0).caption, "Finanzkonto");
    EXPECT_EQ(p->ASPALTEN.at(1).caption, "April");
    EXPECT_EQ(p->ASPALTEN.at(12).caption, QStringLiteral("März"));

    p->CHB_NACHKOMMA->setChecked(true);
    // Twenty-seven years are asked for, but the year columns stop after twenty: column 1 is 1990
    // and column 20 is 2009. With the name in front and two wider columns at the end, that makes
    // 23.
    p->FILLCOLUMNJAHR(1990, 2016);
    ASSERT_EQ(p->ASPALTEN.size(), 23);
    EXPECT_EQ(p->ASPALTEN.at(20).caption, "2009");
    EXPECT_EQ(p->ASPALTEN.at(20).width, 12);
    EXPECT_EQ(p->ASPALTEN.at(21).width, 13);
    // The builders return the page itself, and each call replaces the columns of the one before.
    EXPECT_EQ(p->FILLCOLUMNJEJAHR().ASPALTEN.at(3).width, 17);
    EXPECT_EQ(p->FILLCOLUMNMONAT2J().ASPALTEN.at(1).caption, "Jahr");
    EXPECT_EQ(p->FILLCOLUMNJAHR2J(2001, 2010).ASPALTEN.size(), 5);
}

// The shading goes by how the text of the first column begins. "Summe SPARBETRAG" gets the first
// shade and "Differenz" the second, while "  Summe" with its leading blanks keeps the normal
// background.
TEST_F(AnalyseTest, TableGoesToTheGridAndTotalAndDifferenceRowsAreColoured)
{
    auto p = page(2020, 2024, 3);
    analysis::Tabelle t;
    t.spalten = analysis::FILLCOLUMNJAHR2J(2023, 2024, false, QStringLiteral("Konto"), false);
    t.daten = {{"Giro", "1", "2"}, {"Summe SPARBETRAG", "3", "4"}, {"  Summe", "5", "6"}, {"Differenz", "7", "8"}};
    // Runs parallel to the rows: one account number for each, empty for rows that are not an
    // account.
    t.konten = {"101", "", "", ""};
    p->showTabelle(t);
    EXPECT_EQ(p->ADATEN, t.daten);
    EXPECT_EQ(p->AKONTEN, t.konten);
    ASSERT_EQ(p->BB_DATEN->COLUMNCOUNT(), 3);
    EXPECT_EQ(p->BB_DATEN->cellText(2, 1), "Summe SPARBETRAG");
    EXPECT_EQ(p->BB_DATEN->GETCOLUMN(2)->ALIGNMENT(), BALIGN_RIGHT);
    EXPECT_EQ(p->BB_DATEN->GETCOLUMN(1)->ALIGNMENT(), BALIGN_LEFT);

    // Colouring reads the rows in the grid, so it comes after showTabelle.
    p->COLORSUMMENZEILE();
    p->COLORDIFFERENZZEILE();
    // Rows are counted from 1 as in the grid, but the model counts from 0. Column index 1 is the
    // first amount, so the shade is checked beyond the label.
    const auto background = [&](int row) {
        return p->BB_DATEN->model()->index(row - 1, 1).data(Qt::BackgroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(background(2), TAB_ANALYSE::rowShade(1));
    EXPECT_EQ(background(4), TAB_ANALYSE::rowShade(2));
    EXPECT_NE(background(1), TAB_ANALYSE::rowShade(1));
    EXPECT_NE(background(3), TAB_ANALYSE::rowShade(1));
}

} // namespace

namespace {

// Writes a picture of the analysis window when VELKARO_SCREENSHOT names a folder.
TEST_F(AnalyseTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("VELKARO_SCREENSHOT");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELKARO_SCREENSHOT to a folder to get the pictures";
    auto p = page(2000, 2024, 5);
    p->resize(1000, 520);
    p->AWERTE = {{120.5, QStringLiteral("Jan")}, {-30, QStringLiteral("Feb")}, {80, QStringLiteral("März")}};
    // The common page has no data source of its own, so the rows, the chart state and the drawing
    // are set by hand before the page is shown.
    p->RB_GRAPHIK->click();
    p->setChartShown(true);
    p->BB_DATEN->hide();
    p->DRAWCOLUMN(1, false, true);
    p->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->grab().save(QDir(folder).filePath("analyse-chart.png")));
    // Goes back from the chart to the table on the same page, so that the second picture shows the
    // year range controls over the visible grid.
    p->SETTABELLE();
    p->CB_ZEITRAUM->addItem(QStringLiteral("Jahre"), QStringLiteral("JC"));
    p->SETJAHRESWERTE(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->grab().save(QDir(folder).filePath("analyse-table.png")));
}

} // namespace
