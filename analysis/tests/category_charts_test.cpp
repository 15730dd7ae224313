/*
 * Checks how FILL_DATA turns category tables into chart rows, and how printRules derives titles
 * and page orientation from the same choices. Most tests take hand-built tables from tables() and
 * adjust the view from choices(), so expected values follow from the literals; the fixture test at
 * the end computes its tables from stored bookings. FILL_DATA also writes to the tables it is
 * given, replacing empty names, so a test that reuses its tables carries that change along.
 * printRules takes the finished chart, or nullptr for a printout without one.
 */
#include "category_fixture.h"

#include "analysis/category/categorycharts.h"
#include "core/monat.h"
#include "framework/globals.h"
#include "reports/chartwindow.h"
#include "platform/testing/collect.h"

using namespace analysis::category;

namespace {


// The defaults set the year to 2024, the year range to 2022 to 2023 and the last month of the
// rolling year to September (NME 9). A test that wants the rolling year sets jahr to "2023/24"
// afterwards.
ChartChoices choices(const char* zeitraum, const char* listenart, const char* kind)
{
    ChartChoices c;
    c.view.period.zeitraum = zeitraum;
    c.view.period.jahr = QStringLiteral("2024");
    c.view.period.abJahr = 2022;
    c.view.period.bisJahr = 2023;
    c.view.period.NJE = 2024;
    c.view.period.NME = 9;
    c.view.listenart = listenart;
    c.view.kind = kind;
    c.jahrItems = 4;
    c.NJA = 2021;
    return c;
}

QStringList labels(const QList<ChartRow>& rows) { return eachOf(rows, &ChartRow::label); }
QList<double> values(const QList<ChartRow>& rows) { return eachOf(rows, &ChartRow::value); }

// Accounts come before their group sum "S", and the kind total "G" closes each kind, expenses
// first. Expenses total 10 + 30 + 9 + 1 = 50 and income 100 + 5 = 105. Group A02 has an empty
// name, which BarsOfBothKinds needs. The tests address rows by index, so an inserted row shifts
// their targets.
CategoryTables tables()
{
    CategoryTables t;
    t.aErgebnis = {r("A", "A0101", "Benzin", {{1, "10,00"}, {9, "9,00"}, {10, "1,00"}}),
                   r("S", "A01", "Auto", {{1, "10,00"}, {9, "9,00"}, {10, "1,00"}}),
                   r("A", "A0201", "", {{3, "30,00"}}),
                   r("S", "A02", "", {{3, "30,00"}}),
                   r("G", "A", "Summe AUSGABEN", {{1, "10,00"}, {3, "30,00"}, {9, "9,00"}, {10, "1,00"}}),
                   r("E", "E0101", "Gehalt", {{1, "100,00"}}),
                   r("S", "E01", "Lohn", {{1, "100,00"}}),
                   r("E", "E0201", "Zins", {{3, "5,00"}}),
                   r("S", "E02", "Bank", {{3, "5,00"}}),
                   r("G", "E", "Summe EINNAHMEN", {{1, "100,00"}, {3, "5,00"}})};
    t.aPlan = t.aErgebnis;
    t.aPlan2J = t.aErgebnis;
    // Only the sums are doubled and the month values stay, so a second-year value of 200 for Lohn
    // must come from the sum.
    for (CategoryRow& row : t.aPlan2J)
        row.sum = row.sum * 2;
    return t;
}

} // namespace

TEST(CategoryCharts, TypeCodes)
{
    CategoryTables t = tables();
    struct Case {
        const char *zeitraum, *listenart, *kind;
        int type;
    };
    const Case cases[] = {
        {"MC", "I", "A", 11}, {"MB", "I", "", 5}, {"J2", "P", "E", 1}, {"MJ", "I", "A", 0},
        {"M2", "V", "A", 0},  {"MC", "V", "", 0}, {"JC", "I", "A", 11}, {"MB3", "I", "A", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FILL_DATA(t, choices(c.zeitraum, c.listenart, c.kind)).type, c.type) << c.zeitraum << c.listenart;
}

TEST(CategoryCharts, ColumnsRunInTimeOrder)
{
    CategoryTables t = tables();
    ChartChoices c = choices("MC", "I", "A");
    c.view.period.jahr = QStringLiteral("2023/24");
    // The rolling year starts in the month after NME, so October is column 0, January column 3 and
    // September column 11. The row's slots stay in calendar order: slot 10 with 1,00 has to land
    // in column 0.
    CategoryChart chart = FILL_DATA(t, c);
    ASSERT_EQ(chart.aGraphik.size(), 12);
    EXPECT_EQ(chart.aGraphik[0].label, MONATKURZNAME(10));
    EXPECT_EQ(chart.aGraphik[11].label, MONATKURZNAME(9));
    EXPECT_DOUBLE_EQ(chart.aGraphik[0].value, 1.0);
    EXPECT_DOUBLE_EQ(chart.aGraphik[3].value, 10.0); // January
    EXPECT_DOUBLE_EQ(chart.aGraphik[11].value, 9.0);
    EXPECT_FALSE(chart.zwei);
    EXPECT_TRUE(chart.column);

    // Both kinds: expenses first, income second.
    c.view.kind.clear();
    chart = FILL_DATA(t, c);
    EXPECT_TRUE(chart.zwei);
    EXPECT_DOUBLE_EQ(chart.aGraphik[5].value, 30.0);  // March
    EXPECT_DOUBLE_EQ(chart.aGraphik2[3], 100.0);      // January
    EXPECT_DOUBLE_EQ(chart.aGraphik2[5], 5.0);

    // Without an income total the missing side shows zeros.
    t.aErgebnis.resize(5);
    chart = FILL_DATA(t, c);
    EXPECT_EQ(chart.aGraphik2, QList<double>(12));
    EXPECT_DOUBLE_EQ(chart.aGraphik[5].value, 30.0);

    // A chosen group without a row gives twelve zero columns from January.
    c = choices("MC", "I", "A");
    c.view.hg = QStringLiteral("07");
    c.hgText = QStringLiteral("Urlaub");
    chart = FILL_DATA(t, c);
    EXPECT_EQ(values(chart.aGraphik), QList<double>(12));
    EXPECT_EQ(chart.aGraphik[0].label, MONATKURZNAME(1));
    c.view.hg = QStringLiteral("01");
    EXPECT_DOUBLE_EQ(FILL_DATA(t, c).aGraphik[8].value, 9.0);

    // Years of the range, or zero columns for the years of the year combo.
    c = choices("JC", "I", "A");
    t.aErgebnisJahr = {r("G", "A", "Summe AUSGABEN", {{2, "7,00"}}, kYears)};
    chart = FILL_DATA(t, c);
    EXPECT_EQ(labels(chart.aGraphik), (QStringList{"2022", "2023"}));
    EXPECT_EQ(values(chart.aGraphik), (QList<double>{0, 7}));
    c.view.kind = QStringLiteral("E");
    // The year table holds no income total, so the labels start at NJA, 2021, instead of at
    // abJahr.
    EXPECT_EQ(labels(FILL_DATA(t, c).aGraphik), (QStringList{"2021", "2022", "2023"}));
}

// Both kinds without an expense total: the income keeps its columns, the
// expenses are zeros under the same labels.
TEST(CategoryCharts, IncomeStaysWithoutAnExpenseTotal)
{
    CategoryTables t = tables();
    t.aErgebnis = {t.aErgebnis.last()}; // "Summe EINNAHMEN" only
    struct Case {
        const char* jahr;
        int january; // its column
        int firstMonth;
    };
    // January is column 0 in the calendar year and column 3 in the rolling year, with March two
    // columns further in both. The expense labels must follow the same first month although no
    // expense row is there to supply it.
    for (const Case& k : {Case{"2024", 0, 1}, Case{"2023/24", 3, 10}}) {
        SCOPED_TRACE(k.jahr);
        ChartChoices c = choices("MC", "I", "");
        c.view.period.jahr = QString::fromLatin1(k.jahr);
        const CategoryChart chart = FILL_DATA(t, c);
        ASSERT_EQ(chart.aGraphik2.size(), 12);
        EXPECT_DOUBLE_EQ(chart.aGraphik2[k.january], 100.0);
        EXPECT_DOUBLE_EQ(chart.aGraphik2[k.january + 2], 5.0); // March
        EXPECT_EQ(values(chart.aGraphik), QList<double>(12));
        EXPECT_EQ(chart.aGraphik[0].label, MONATKURZNAME(k.firstMonth));
    }
}

TEST(CategoryCharts, BarsOfBothKinds)
{
    CategoryTables t = tables();
    CategoryChart chart = FILL_DATA(t, choices("MB", "I", ""));
    // Income groups come first and expenses second, both by falling amount: 100 and 5, then 30 and
    // 20. The closing bar is 105 - 50 = 55.
    EXPECT_EQ(labels(chart.aGraphik), (QStringList{"Lohn", "Bank", "Sonstiges", "Auto", "EINNAHMEN-AUSGABEN"}));
    EXPECT_DOUBLE_EQ(chart.aGraphik.last().value, 105.0 - 30.0 - 20.0);
    EXPECT_EQ(chart.mode, 5);
    EXPECT_EQ(chart.rest, "Restliche Ausgaben");
    // The empty name stays replaced in the table, so the grid shows it too.
    EXPECT_EQ(t.aErgebnis[3].name, "Sonstiges");

    // One month of one kind; rows of 0 are left out.
    chart = FILL_DATA(t, choices("MB3", "I", "A"));
    EXPECT_EQ(labels(chart.aGraphik), QStringList{"Sonstiges"});
    EXPECT_EQ(chart.rest, "Restliche Konten");

    // Two years: each row carries the second year's value.
    chart = FILL_DATA(t, choices("J2", "P", "E"));
    ASSERT_EQ(chart.aGraphik.size(), 2);
    EXPECT_EQ(chart.aGraphik[0].value2, 200.0);
    EXPECT_TRUE(chart.zwei);

    // Expenses larger than income give a negative closing bar.
    t.aErgebnis[1].sum = eur("500,00");
    // Only the group row Auto was raised to 500,00; the total row still says 50,00. The expected
    // 530 = 500 + 30 therefore shows that the closing bar adds up the group rows.
    EXPECT_DOUBLE_EQ(FILL_DATA(t, choices("MB", "I", "")).aGraphik.last().value, 105.0 - 530.0);
}

TEST(CategoryCharts, ManyGroupsFillTheBarsAndTheRest)
{
    CategoryTables t;
    for (int i = 1; i <= 26; ++i)
        t.aErgebnis << r("S", QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                         QByteArray::number(i).constData(), {{1, QByteArray::number(i).append(",00").constData()}});
    // The amounts run from 1,00 to 26,00, so falling order puts "26" first. FILL_DATA passes on
    // all 26 rows; the bar for the rest appears only once they are drawn.
    const CategoryChart chart = FILL_DATA(t, choices("MB", "I", "E"));
    ASSERT_EQ(chart.aGraphik.size(), 26);
    EXPECT_EQ(chart.aGraphik[0].label, "26");

    goBrushHellgelb = QBrush(Qt::yellow);
    STD_GRAPHIKWIN win(nullptr);
    win.resize(800, 420);
    // A fixed width of 5 per character keeps the layout independent of the fonts on the machine.
    win.setTextWidth([](const QString& s) { return 5.0 * s.size(); });
    win.AWERTE = chart.aGraphik;
    win.DRAWBAR(chart.mode, chart.rest, chart.zwei, false);
    ASSERT_NE(win.drawing().findText("Restliche Konten"), nullptr);
    EXPECT_NE(win.drawing().findText("Summe"), nullptr);
    EXPECT_NE(win.drawing().findText("26"), nullptr);
    goBrushHellgelb = QBrush();
}

TEST(CategoryCharts, PrintRules)
{
    GridChoices g = choices("J2", "P", "E").view;
    // The first text has blanks at both ends, which must be gone before the word for the kind is
    // appended to the title.
    PrintTexts texts{" Planwerte ", "Lohn", "Summen zwei Jahre", "2024", "2022", "2023"};
    CategoryTables t = tables();
    ChartChoices c = choices("J2", "P", "E");
    c.hgText = QStringLiteral("Lohn");
    c.view.hg = QStringLiteral("01");
    CategoryChart chart = FILL_DATA(t, c);
    PrintRules p = printRules(g, texts, &chart);
    EXPECT_EQ(p.title, "Planwerte Einnahmen");
    EXPECT_EQ(p.subtitle, "Lohn für Summen zwei Jahre 2022 und 2023");
    EXPECT_TRUE(p.secondSeries);

    // Two series of bars: landscape below 16 rows.
    chart.aGraphik = QList<ChartRow>(12);
    EXPECT_TRUE(printRules(g, texts, &chart).landscape);
    chart.aGraphik = QList<ChartRow>(17);
    EXPECT_FALSE(printRules(g, texts, &chart).landscape);
    g.period.zeitraum = QStringLiteral("MB");
    g.listenart = QStringLiteral("I");
    // The chart still has the 17 rows that were upright under J2. With MB the page is landscape
    // and the second series is off, so the choices decide together with the chart.
    EXPECT_TRUE(printRules(g, texts, &chart).landscape);
    EXPECT_FALSE(printRules(g, texts, &chart).secondSeries);

    struct Case {
        const char *zeitraum, *listenart;
        bool nurHG, landscape;
    };
    // Without a chart the orientation depends on the view. The one-year sums and J2 stay upright,
    // while the months, the years and the plan list by accounts turn to landscape.
    const Case table[] = {{"MB", "I", true, false}, {"MB", "P", false, true}, {"JC", "I", true, true},
                          {"J2", "I", true, false}, {"MC", "V", true, true}};
    for (const Case& c : table) {
        g.period.zeitraum = c.zeitraum;
        g.listenart = c.listenart;
        g.nurHG = c.nurHG;
        EXPECT_EQ(printRules(g, texts, nullptr).landscape, c.landscape) << c.zeitraum << c.listenart;
    }

    // The months of the rolling year carry their year; other periods get the year of the year combo.
    g.kind.clear();
    g.period.zeitraum = QStringLiteral("MB3");
    texts = {"Istwerte", "alle", "März 2024", "2023/24", "2022", "2023"};
    p = printRules(g, texts, nullptr);
    EXPECT_EQ(p.title, "Istwerte Ausgaben und Einnahmen");
    // The period text already ends in its year, so none is added and the separating blank stays at
    // the end. "alle" is followed by "Konten", whereas the chosen group above stood alone.
    EXPECT_EQ(p.subtitle, "alle Konten für März 2024 ");
    texts.zeitraum = QStringLiteral("Monate alle Jahre");
    g.period.zeitraum = QStringLiteral("MJ");
    EXPECT_EQ(printRules(g, texts, nullptr).subtitle, "alle Konten für Monate alle Jahre 2022 bis 2023");
    texts.zeitraum = QStringLiteral("Monate eines Jahres");
    g.period.zeitraum = QStringLiteral("MC");
    EXPECT_EQ(printRules(g, texts, nullptr).subtitle, "alle Konten für Monate eines Jahres 2023/24");
}

// Chart rows and printout rules come from the tables in memory: with every
// server closed they are the same as with the client open.
TEST_F(CategoryTest, ChartsAndPrintRulesReadNoTable)
{
    chart({"A01 Auto", "A0101 Benzin", "E01 Lohn", "E0101 Gehalt"});
    book(QStringLiteral("A0101"), QDate(2023, 3, 4), "-40,00");
    book(QStringLiteral("A0101"), QDate(2024, 2, 9), "-25,50");
    book(QStringLiteral("E0101"), QDate(2024, 1, 31), "2.000,00");
    plan(QStringLiteral("A0101"), QDate(2023, 1, 1), QDate(), "M1", "30,00");

    const ChartChoices shown[] = {choices("MC", "I", "A"), choices("MC", "I", ""),  choices("MB", "I", ""),
                                  choices("MB2", "I", "A"), choices("J2", "P", "A"), choices("JC", "I", "E"),
                                  choices("MB", "V", "E")};
    CategoryTables t;
    const CategoryChoices& period = shown[0].view.period;
    t.aErgebnis = BERECHNUNGMONATIST(period);
    t.aPlan = BERECHNUNGMONATPLAN(period);
    // The difference is worked out from the two tables before it, so they have to be computed
    // first.
    t.aDifferenz = BERECHNUNGMONATDIFF(t.aErgebnis, t.aPlan);
    t.aPlan2J = BERECHNUNGMONATPLAN2J(period);
    t.aErgebnisJahr = yearActual(period, [](int) { return true; });
    ASSERT_FALSE(t.aErgebnis.isEmpty());
    const PrintTexts texts{"Istwerte", "alle", "Monate eines Jahres", "2024", "2022", "2023"};

    auto draw = [&] {
        QList<CategoryChart> charts;
        QList<PrintRules> rules;
        // FILL_DATA may change names in its tables, so each run works on a fresh copy and both
        // start from equal data.
        CategoryTables copy = t;
        for (const ChartChoices& c : shown) {
            charts << FILL_DATA(copy, c);
            // Each chart adds two rules: one with the chart at an even index, one without it at
            // the odd index after it. The pointer to the last chart is used within this statement,
            // before the next append can move the list's elements.
            rules << printRules(c.view, texts, &charts.last()) << printRules(c.view, texts, nullptr);
        }
        return std::pair{charts, rules};
    };
    const auto [open, openRules] = draw();

    CLOSEDBGLOBAL();
    // With these pointers null, equal results below cannot come from reading the tables again.
    ASSERT_EQ(goEADB, nullptr);
    ASSERT_EQ(goHGDB, nullptr);
    ASSERT_EQ(goBudgetDB, nullptr);
    const auto [closed, closedRules] = draw();

    ASSERT_EQ(closed.size(), open.size());
    for (qsizetype i = 0; i < open.size(); ++i) {
        EXPECT_EQ(closed[i].type, open[i].type) << i;
        EXPECT_EQ(closed[i].aGraphik, open[i].aGraphik) << i;
        EXPECT_EQ(closed[i].aGraphik2, open[i].aGraphik2) << i;
        EXPECT_EQ(closed[i].rest, open[i].rest) << i;
    }
    for (qsizetype i = 0; i < openRules.size(); ++i) {
        EXPECT_EQ(closedRules[i].title, openRules[i].title) << i;
        EXPECT_EQ(closedRules[i].subtitle, openRules[i].subtitle) << i;
        EXPECT_EQ(closedRules[i].landscape, openRules[i].landscape) << i;
        EXPECT_EQ(closedRules[i].secondSeries, openRules[i].secondSeries) << i;
    }
    // What was drawn came from the bookings: February's 25,50 and the wage.
    EXPECT_DOUBLE_EQ(closed[0].aGraphik[1].value, 25.5);
    // Chart 1 asks for both kinds, so the wage is in the second series, with January at index 0.
    EXPECT_DOUBLE_EQ(closed[1].aGraphik2[0], 2000.0);
    EXPECT_EQ(closedRules[0].title, "Istwerte Ausgaben");
}
