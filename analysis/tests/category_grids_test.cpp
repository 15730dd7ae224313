/*
 * Checks how fillGrid turns the category tables into the grid for each period and list type: which
 * rows appear, where blank rows go, which account key belongs to a row and how amounts are
 * written. Most tests build a CategoryTables by hand, vary the GridChoices and compare the cell
 * texts. The choices alone pick the view, so one set of tables can be filled several ways without
 * computing it again. The last test computes its tables from stored bookings, closes the database
 * and then runs through the combinations of period and list type.
 */
#include "category_fixture.h"

#include "analysis/category/categorygrids.h"
#include "analysis/tests/tabletexts.h"
#include "core/monat.h"

using namespace analysis;
using namespace analysis::category;

namespace {

using analysistest::texts;


// The rolling year ends in September (NME 9), but jahr is "2024", so month grids start in January
// until a test sets "2023/24". The year range is 2023 to 2024. With nurHG the grid lists groups
// without their accounts, an empty kind means every kind, and nachkomma shows the decimals.
GridChoices choices(const QString& zeitraum, const QString& kind, bool nurHG, const QString& hg = {})
{
    GridChoices g;
    g.period.zeitraum = zeitraum;
    g.period.jahr = QStringLiteral("2024");
    g.period.abJahr = 2023;
    g.period.bisJahr = 2024;
    g.period.NJE = 2024;
    g.period.NME = 9;
    g.kind = kind;
    g.nurHG = nurHG;
    g.hg = hg;
    g.nachkomma = true;
    return g;
}

// `cell` counts from 1 like monthCell and the `rechts` ranges, while the rows of texts() are
// indexed from 0. A row that is too short gives an empty string instead of failing.
QStringList column(const Tabelle& t, int cell)
{
    QStringList out;
    for (const QStringList& row : texts(t))
        out << row.value(cell - 1);
    return out;
}

// A month table with two expense groups, one income group, a foreign kind and savings.
CategoryTable months()
{
    // A0302 books 50,00 and -50,00, so its sum is 0 although two months hold amounts. Expenses
    // come to 120,00 and income to 1.000,00, which makes the saving 880,00. The key of the saving
    // is "D " with a trailing blank. MonthRowsByGroupsOrAccounts inserts and edits rows by index,
    // so the order matters.
    return {r("A", "A0301", "Benzin", {{1, "100,00"}}),
            r("A", "A0302", "Steuer", {{2, "50,00"}, {3, "-50,00"}}),
            r("S", "A03", "Auto", {{1, "100,00"}, {2, "50,00"}, {3, "-50,00"}}),
            r("A", "A0501", "Strom", {{1, "20,00"}}),
            r("S", "A05", "Wohnen", {{1, "20,00"}}),
            r("G", "A", "Summe AUSGABEN", {{1, "120,00"}, {2, "50,00"}, {3, "-50,00"}}),
            r("E", "E0101", "Gehalt", {{1, "1.000,00"}}),
            r("S", "E01", "Lohn", {{1, "1.000,00"}}),
            r("G", "E", "Summe EINNAHMEN", {{1, "1.000,00"}}),
            r("G", "D ", "Summe SPARBETRAG", {{1, "880,00"}, {2, "-50,00"}, {3, "50,00"}})};
}

} // namespace

TEST(CategoryGrids, MonthCellsRunInTimeOrder)
{
    // Cell 1 holds the label, so the months fill cells 2 to 13, starting after the closing month.
    // With September as the last month, October is cell 2, January is three further on at cell 5
    // and September is cell 13. With December as the last month the order is the calendar's.
    EXPECT_EQ(monthCell(10, 9), 2);
    EXPECT_EQ(monthCell(9, 9), 13);
    EXPECT_EQ(monthCell(1, 9), 5);
    EXPECT_EQ(monthCell(1, 12), 2);
    EXPECT_EQ(monthCell(12, 12), 13);

    CategoryTables t;
    t.aErgebnis = {r("A", "A0101", "Benzin", {{10, "1,00"}, {9, "2,00"}}), r("S", "A01", "Auto", {{10, "1,00"}})};
    GridChoices g = choices("MC", "A", false);
    g.period.jahr = QStringLiteral("2023/24");
    Tabelle grid = fillGrid(t, g);
    // The 15 columns are the label, twelve months, the sum and the average. Index 12 is therefore
    // September as the last month, and index 13 is the sum 1,00 + 2,00.
    ASSERT_EQ(grid.spalten.size(), 15);
    EXPECT_EQ(grid.spalten[1].caption, MONATKURZNAME(10));
    EXPECT_EQ(texts(grid)[0][1], "1,00");
    EXPECT_EQ(texts(grid)[0][12], "2,00");
    EXPECT_EQ(texts(grid)[0][13], "3,00");

    g.period.jahr = QStringLiteral("2024");
    // The same table is filled again for the calendar year: September moves from index 12 to index
    // 9 although its slot in the row is unchanged.
    grid = fillGrid(t, g);
    EXPECT_EQ(grid.spalten[1].caption, MONATKURZNAME(1));
    EXPECT_EQ(texts(grid)[0][9], "2,00");
}

TEST(CategoryGrids, MonthRowsByGroupsOrAccounts)
{
    CategoryTables t;
    t.aErgebnis = months();
    t.aErgebnis.insert(9, r("G", "? ", "Summe Fehlbuchung", {{4, "3,00"}}));

    Tabelle grid = fillGrid(t, choices("MC", "", true));
    EXPECT_EQ(column(grid, 1), (QStringList{"Auto", "Wohnen", "Summe AUSGABEN", "", "Lohn", "Summe EINNAHMEN", "",
                                            "Summe Fehlbuchung", "", "Summe SPARBETRAG", ""}));
    // `konten` runs parallel to the rows: a group has its three-character key, a kind total its
    // letter and a blank row an empty string. Keys such as "? " keep their trailing blank.
    EXPECT_EQ(grid.konten, (QStringList{"A03", "A05", "A", "", "E01", "E", "", "? ", "", "D ", ""}));
    // One range, counted from 1: cell 2 is the first month and cell 15 the average.
    EXPECT_EQ(grid.rechts, (QList<std::pair<int, int>>{{2, 15}}));

    // A sum that cancels out exactly is not listed.
    grid = fillGrid(t, choices("MC", "A", false, "03"));
    EXPECT_EQ(column(grid, 1), (QStringList{"Benzin", "Summe Auto", ""}));
    EXPECT_EQ(grid.konten, (QStringList{"A0301", "A03", ""}));
    // The sum is set by hand as well, because r() adds up the values only when the row is built.
    // One cent is enough to bring the account back, which makes Benzin, Steuer, the group sum and
    // the blank row.
    t.aErgebnis[1].values[2] = eur("-49,99");
    t.aErgebnis[1].sum = eur("0,01");
    EXPECT_EQ(fillGrid(t, choices("MC", "A", false, "03")).daten.size(), 4);

    // Plan rows come from the plan table.
    t.aPlan = {r("A", "A0301", "Benzin", {{5, "7,00"}}), r("S", "A03", "Auto", {{5, "7,00"}})};
    GridChoices g = choices("MC", "A", false);
    g.listenart = QStringLiteral("P");
    grid = fillGrid(t, g);
    // May is cell 6 in a calendar year, since the label takes cell 1 and January cell 2.
    EXPECT_EQ(column(grid, 6), (QStringList{"7,00", "7,00", ""}));
}

TEST(CategoryGrids, PlanAgainstActualByMonths)
{
    CategoryTables t;
    t.aErgebnis = {r("A", "A0301", "Benzin", {{1, "80,00"}}), r("A", "A0302", "Steuer", {}),
                   r("S", "A03", "Auto", {{1, "80,00"}}), r("A", "A0501", "Strom", {}), r("S", "A05", "Wohnen", {}),
                   r("G", "A", "Summe AUSGABEN", {{1, "80,00"}})};
    t.aPlan = {r("A", "A0301", "Benzin", {{1, "100,00"}}), r("A", "A0302", "Steuer", {{2, "30,00"}}),
               r("S", "A03", "Auto", {{1, "100,00"}, {2, "30,00"}}), r("A", "A0501", "Strom", {{3, "5,00"}}),
               r("S", "A05", "Wohnen", {{3, "5,00"}}), r("G", "A", "Summe Ausgaben", {{1, "100,00"}, {2, "30,00"}})};
    // The difference is plan less actual: for Benzin in January 100,00 - 80,00 = 20,00. It needs
    // both tables complete, so it is computed after them.
    t.aDifferenz = BERECHNUNGMONATDIFF(t.aErgebnis, t.aPlan);
    GridChoices g = choices("MC", "A", false);
    g.listenart = QStringLiteral("V");

    Tabelle grid = fillGrid(t, g);
    // Each listed account, group or total takes four rows: actual, plan, difference and a blank.
    // Steuer, Strom and the group Wohnen have a plan but no actual amount, and in this view by
    // accounts they do not appear.
    EXPECT_EQ(column(grid, 1), (QStringList{"Benzin", "Planwert", "Differenz Plan-Istwert", "", "Summe Auto",
                                            "Planwert", "Differenz Plan-Istwert", "", "Summe AUSGABEN", "Planwert",
                                            "Differenz Plan-Istwert", ""}));
    // The key stands on the first row of a block; the plan, difference and blank rows have none.
    EXPECT_EQ(grid.konten.mid(0, 4), (QStringList{"A0301", "", "", ""}));
    EXPECT_EQ(column(grid, 2).mid(0, 3), (QStringList{"80,00", "100,00", "20,00"}));

    g.nurHG = true;
    grid = fillGrid(t, g);
    // In the view by groups Wohnen does appear, although it has only a plan. Auto takes rows 0 to
    // 3, so Wohnen starts at row 4 with the actual sum 0,00 in cell 14, and its planned 5,00
    // follows in row 5.
    EXPECT_EQ(column(grid, 1).mid(4, 1), QStringList{"Wohnen"});
    EXPECT_EQ(texts(grid)[4][14 - 1], "0,00");
    EXPECT_EQ(texts(grid)[5][14 - 1], "5,00");
}

TEST(CategoryGrids, OneYearSums)
{
    CategoryTables t;
    t.aErgebnis = months();
    Tabelle grid = fillGrid(t, choices("MB", "", true));
    // The word "Summe" of a total is split off into the first column and the rest of its name goes
    // into the second. Unlike in the month view, no blank row follows the saving.
    EXPECT_EQ(column(grid, 1), (QStringList{"", "", "Summe", "", "", "Summe", "", "Summe"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"Auto", "Wohnen", "AUSGABEN", "", "Lohn", "EINNAHMEN", "", "SPARBETRAG"}));
    // The saving has no key here, whereas the month grid gives it "D ".
    EXPECT_EQ(grid.konten, (QStringList{"A03", "A05", "A", "", "E01", "E", "", ""}));
    EXPECT_EQ(texts(grid).last()[3], "880,00");
    EXPECT_EQ(grid.spalten.size(), 4);

    // Without income a blank row keeps the income total's place.
    t.aErgebnis = months().mid(0, 6) << r("E", "E0101", "Gehalt", {}) << r("S", "E01", "Lohn", {})
                                     << r("G", "E", "Summe EINNAHMEN", {}) << r("G", "D ", "Summe SPARBETRAG", {});
    grid = fillGrid(t, choices("MB", "", true));
    EXPECT_EQ(column(grid, 2), (QStringList{"Auto", "Wohnen", "AUSGABEN", "", "", "SPARBETRAG"}));
    // The saving row of the table is 0 here, yet -120,00 is expected: the closing amount is worked
    // out from the totals as 0 - 120,00.
    EXPECT_EQ(texts(grid).last()[3], "-120,00");

    // Sub-accounts of one group.
    grid = fillGrid(t, choices("MB", "A", false, "05"));
    EXPECT_EQ(column(grid, 2), (QStringList{"Strom", "Wohnen", ""}));
    EXPECT_EQ(column(grid, 1), (QStringList{"", "Summe", ""}));
}

// Incomes of 600 and 500 million each fit their field; their sum, and a
// saving of minus 150 million, are shown and printed whole.
TEST(CategoryGrids, SumsBeyondNinePlacesShowWhole)
{
    CategoryTables t;
    t.aErgebnis = {r("A", "A0301", "Benzin", {{1, "150.000.000,00"}}), r("S", "A03", "Auto", {{1, "150.000.000,00"}}),
                   r("G", "A", "Summe AUSGABEN", {{1, "150.000.000,00"}}),
                   r("E", "E0101", "Gehalt", {{1, "600.000.000,00"}}), r("E", "E0102", "Bonus", {{2, "500.000.000,00"}}),
                   r("S", "E01", "Lohn", {{1, "600.000.000,00"}, {2, "500.000.000,00"}}),
                   r("G", "E", "Summe EINNAHMEN", {{1, "600.000.000,00"}, {2, "500.000.000,00"}}),
                   r("G", "D ", "Summe SPARBETRAG", {{1, "450.000.000,00"}, {2, "500.000.000,00"}})};
    Tabelle grid = fillGrid(t, choices("MB", "", true));
    ASSERT_EQ(column(grid, 2), (QStringList{"Auto", "AUSGABEN", "", "Lohn", "EINNAHMEN", "", "SPARBETRAG"}));
    // Lohn and the income total both show 600 + 500 = 1.100 million, ten places before the comma.
    // The saving is 1.100 - 150 = 950 million.
    EXPECT_EQ(column(grid, 4).mid(3), (QStringList{"1.100.000.000,00", "1.100.000.000,00", "", "950.000.000,00"}));

    // An expense without income: the saving is minus 150 million.
    t.aErgebnis = t.aErgebnis.mid(0, 3) << r("G", "D ", "Summe SPARBETRAG", {{1, "-150.000.000,00"}});
    GridChoices g = choices("MB", "", true);
    g.nachkomma = false;
    grid = fillGrid(t, g);
    // Without decimals the minus sign and all nine digits must still be there.
    EXPECT_EQ(texts(grid).last().value(3), "-150.000.000");
}

TEST(CategoryGrids, OneYearPlanAgainstActual)
{
    CategoryTables t;
    t.aErgebnis = {r("A", "A0301", "Benzin", {{1, "1.000,00"}}), r("S", "A03", "Auto", {{1, "1.000,00"}}),
                   r("A", "A0401", "Miete", {}), r("S", "A04", "Wohnen", {}),
                   r("G", "A", "Summe AUSGABEN", {{1, "1.000,00"}}), r("E", "E0101", "Gehalt", {{1, "3.000,00"}}),
                   r("S", "E01", "Lohn", {{1, "3.000,00"}}), r("G", "E", "Summe EINNAHMEN", {{1, "3.000,00"}}),
                   r("G", "D ", "Summe SPARBETRAG", {{1, "2.000,00"}})};
    t.aPlan = {r("A", "A0301", "Benzin", {{1, "1.200,00"}}), r("S", "A03", "Auto", {{1, "1.200,00"}}),
               r("A", "A0401", "Miete", {}), r("S", "A04", "Wohnen", {}),
               r("G", "A", "Summe Ausgaben", {{1, "1.200,00"}}), r("E", "E0101", "Gehalt", {{1, "2.500,00"}}),
               r("S", "E01", "Lohn", {{1, "2.500,00"}}), r("G", "E", "Summe Einnahmen", {{1, "2.500,00"}}),
               r("G", "D ", "Summe SPARBETRAG", {{1, "1.300,00"}})};
    GridChoices g = choices("MB", "", true);
    g.listenart = QStringLiteral("V");
    Tabelle grid = fillGrid(t, g);
    // Wohnen is 0 in both plan and actual and is left out. In the view by groups the totals keep
    // "Summe" in the name column.
    EXPECT_EQ(column(grid, 2), (QStringList{"Auto", "Summe AUSGABEN", "", "Lohn", "Summe EINNAHMEN", "", "SPARBETRAG"}));
    // The amounts run plan, actual, difference, so Auto shows 1.200,00 - 1.000,00 = 200,00. For
    // the saving, 1.300,00 - 2.000,00 gives -700,00.
    EXPECT_EQ(texts(grid)[0].mid(3), (QStringList{"1.200,00", "1.000,00", "200,00"}));
    EXPECT_EQ(texts(grid).last().mid(3), (QStringList{"1.300,00", "2.000,00", "-700,00"}));
    EXPECT_EQ(grid.spalten.size(), 6);

    g.nurHG = false;
    grid = fillGrid(t, g);
    // By accounts the group sums are labelled "Summe" and the kind totals "Gesamt", with a blank
    // row after each of them. The closing row becomes "Differenz", and it is the last row with no
    // blank after it.
    EXPECT_EQ(column(grid, 1), (QStringList{"", "Summe", "", "Gesamt", "", "", "Summe", "", "Gesamt", "", "Differenz"}));
    EXPECT_EQ(texts(grid).last().mid(1), (QStringList{"EINNAHMEN-AUSGABEN", "", "1.300,00", "2.000,00", "-700,00"}));
    g.hg = QStringLiteral("03");
    g.kind = QStringLiteral("A");
    // With one kind and one group chosen, neither the kind total nor the closing row is shown.
    EXPECT_EQ(column(fillGrid(t, g), 2), (QStringList{"Benzin", "Auto", ""}));

    // Without tables the closing row is left out.
    g.kind.clear();
    g.hg.clear();
    EXPECT_EQ(column(fillGrid(CategoryTables{}, g), 1), QStringList{""});
}

// The closing row is income less expenses, whichever kinds the client has.
TEST(CategoryGrids, PlanAgainstActualClosesWithIncomeLessExpenses)
{
    const CategoryTable expenses{r("A", "A0301", "Benzin", {{1, "1.000,00"}}), r("S", "A03", "Auto", {{1, "1.000,00"}}),
                                 r("G", "A", "Summe AUSGABEN", {{1, "1.000,00"}})};
    const CategoryTable plannedExpenses{r("A", "A0301", "Benzin", {{1, "1.200,00"}}),
                                        r("S", "A03", "Auto", {{1, "1.200,00"}}),
                                        r("G", "A", "Summe AUSGABEN", {{1, "1.200,00"}})};
    const CategoryTable income{r("E", "E0101", "Gehalt", {{1, "3.000,00"}}), r("S", "E01", "Lohn", {{1, "3.000,00"}}),
                               r("G", "E", "Summe EINNAHMEN", {{1, "3.000,00"}})};
    const CategoryTable plannedIncome{r("E", "E0101", "Gehalt", {{1, "2.500,00"}}),
                                      r("S", "E01", "Lohn", {{1, "2.500,00"}}),
                                      r("G", "E", "Summe EINNAHMEN", {{1, "2.500,00"}})};
    const CategoryTable savings{r("G", "D ", "Summe SPARBETRAG", {{1, "2.000,00"}})};
    const CategoryTable plannedSavings{r("G", "D ", "Summe SPARBETRAG", {{1, "1.300,00"}})};
    // Builds the expected closing row; the empty third cell is the key column, as the row has no
    // account.
    auto closing = [](const char* plan, const char* actual, const char* diff) {
        return QStringList{"Differenz", "EINNAHMEN-AUSGABEN", "", plan, actual, diff};
    };
    struct Case {
        const char* what;
        CategoryTable actual, plan;
        QStringList last;
    };
    // The two cases with a single kind have no saving row in their tables, so the closing amounts
    // must come from the totals, with the absent kind counted as 0. Expenses only gives 0 -
    // 1.200,00 and 0 - 1.000,00, and the difference is -1.200,00 + 1.000,00 = -200,00. With no
    // tables the last row is a blank one of six cells.
    const Case cases[] = {
        {"both kinds", expenses + income + savings, plannedExpenses + plannedIncome + plannedSavings,
         closing("1.300,00", "2.000,00", "-700,00")},
        {"expenses only", expenses, plannedExpenses, closing("-1.200,00", "-1.000,00", "-200,00")},
        {"income only", income, plannedIncome, closing("2.500,00", "3.000,00", "-500,00")},
        // Without tables the closing row is left out.
        {"no tables", {}, {}, QStringList(6)},
    };
    GridChoices g = choices("MB", "", false);
    g.listenart = QStringLiteral("V");
    for (const Case& c : cases) {
        CategoryTables t;
        t.aErgebnis = c.actual;
        t.aPlan = c.plan;
        const QList<QStringList> rows = texts(fillGrid(t, g));
        // Stops before last() is called on an empty list.
        ASSERT_FALSE(rows.isEmpty()) << c.what;
        EXPECT_EQ(rows.last(), c.last) << c.what;
    }
}

TEST(CategoryGrids, YearViews)
{
    CategoryTables t;
    t.aErgebnisJahr = {r("A", "A0101", "Benzin", {{1, "1,00"}, {5, "5,00"}}, kYears),
                       r("S", "A01", "Auto", {{1, "1,00"}, {5, "5,00"}}, kYears)};
    GridChoices g = choices("JC", "A", false);
    g.period.abJahr = 2018;
    g.period.bisJahr = 2022;
    Tabelle grid = fillGrid(t, g);
    QStringList captions;
    for (const Spalte& s : grid.spalten)
        captions << s.caption;
    EXPECT_EQ(captions, (QStringList{"Sachkonto", "2018", "2019", "2020", "2021", "2022", "Summe", "Mittel"}));
    // Slot 1 is abJahr, so slot 5 is 2022. The average 0,50 is 6,00 / 12 as r() stored it;
    // dividing by the five years shown would give 1,20.
    EXPECT_EQ(texts(grid)[0].mid(1), (QStringList{"1,00", "0,00", "0,00", "0,00", "5,00", "6,00", "0,50"}));

    g.period.abJahr = 2001;
    g.period.bisJahr = 2030;
    grid = fillGrid(t, g);
    // The range covers 30 years, but the grid stops at 20 year columns: 1 label + 20 years + sum +
    // average = 23. The sum then stands at index 21.
    EXPECT_EQ(grid.spalten.size(), 23);
    EXPECT_EQ(texts(grid)[0].size(), 23);
    EXPECT_EQ(texts(grid)[0][21], "6,00");
}

// Months of all years, "mit UG": one row per year and account, the year
// after the label, a blank row after the group; the rows are made when read
// and show the tables as they were at filling.
TEST(CategoryGrids, MonthsOfAllYears)
{
    CategoryTables t;
    // Index 0 stands for abJahr, here 2022. A year without bookings still has the same rows in the
    // same order. Leer is 0 in all three years and is left out, while Benzin keeps its empty 2023
    // because the other years have amounts.
    t.aErgebnisXJ[0] = {r("A", "A0101", "Benzin", {{1, "12,00"}}), r("A", "A0102", "Leer", {}),
                        r("S", "A01", "Auto", {{1, "12,00"}}), r("G", "A", "Summe AUSGABEN", {{1, "12,00"}})};
    t.aErgebnisXJ[1] = {r("A", "A0101", "Benzin", {}), r("A", "A0102", "Leer", {}), r("S", "A01", "Auto", {}),
                        r("G", "A", "Summe AUSGABEN", {})};
    t.aErgebnisXJ[2] = {r("A", "A0101", "Benzin", {{2, "6,00"}}), r("A", "A0102", "Leer", {}),
                        r("S", "A01", "Auto", {{2, "6,00"}}), r("G", "A", "Summe AUSGABEN", {{2, "6,00"}})};
    GridChoices g = choices("MJ", "A", false, "01");
    g.period.abJahr = 2022;
    g.period.bisJahr = 2024;
    const Tabelle grid = fillGrid(t, g);
    // Filling makes no row yet. Reading row 4, the 2023 row of the group sum after three Benzin
    // rows and the 2022 sum, makes just that one.
    EXPECT_EQ(grid.daten.madeCount(), 0);
    EXPECT_EQ(grid.daten.at(4).value(1).toString(), "2023");
    EXPECT_EQ(grid.daten.madeCount(), 1);
    // Clearing the source before the remaining rows are made shows that the grid keeps its own
    // data instead of referring to the tables.
    t = CategoryTables();

    // Ten zeros stand for March to December. A row is then label, year, two months, these ten, sum
    // and average: 16 cells. The averages are 12,00 / 12 = 1,00 and 6,00 / 12 = 0,50.
    const QStringList zero(10, QStringLiteral("0,00"));
    const QStringList y2022 = QStringList{"2022", "12,00", "0,00"} + zero + QStringList{"12,00", "1,00"};
    const QStringList y2023 = QStringList{"2023", "0,00", "0,00"} + zero + QStringList{"0,00", "0,00"};
    const QStringList y2024 = QStringList{"2024", "0,00", "6,00"} + zero + QStringList{"6,00", "0,50"};
    const QList<QStringList> expected{QStringList{"Benzin"} + y2022,      QStringList{""} + y2023,
                                      QStringList{""} + y2024,            QStringList{"Summe Auto"} + y2022,
                                      QStringList{""} + y2023,            QStringList{""} + y2024,
                                      QStringList(16)};
    const QList<QStringList> shown = texts(grid);
    ASSERT_EQ(shown.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(shown[i], expected[i]) << i;
    // Here the key is repeated on every year's row, unlike in the plan and actual blocks, where
    // only the first row has it.
    EXPECT_EQ(grid.konten, (QStringList{"A0101", "A0101", "A0101", "A01", "A01", "A01", ""}));
    EXPECT_EQ(grid.rechts, (QList<std::pair<int, int>>{{2, 16}}));
}

TEST(CategoryGrids, TwoYearSumsListEitherYear)
{
    CategoryTables t;
    t.aErgebnis = {r("A", "A0101", "Benzin", {{1, "10,00"}}), r("A", "A0102", "Neu", {}),
                   r("S", "A01", "Auto", {{1, "10,00"}}), r("G", "A", "Summe AUSGABEN", {{1, "10,00"}}),
                   r("E", "E0101", "Gehalt", {}), r("S", "E01", "Lohn", {}), r("G", "E", "Summe EINNAHMEN", {}),
                   r("G", "D ", "Summe SPARBETRAG", {{1, "-10,00"}})};
    t.aErgebnis2J = {r("A", "A0101", "Benzin", {{1, "20,00"}}), r("A", "A0102", "Neu", {{1, "5,00"}}),
                     r("S", "A01", "Auto", {{1, "25,00"}}), r("G", "A", "Summe AUSGABEN", {{1, "25,00"}}),
                     r("E", "E0101", "Gehalt", {{1, "100,00"}}), r("S", "E01", "Lohn", {{1, "100,00"}}),
                     r("G", "E", "Summe EINNAHMEN", {{1, "100,00"}}), r("G", "D ", "Summe SPARBETRAG", {{1, "75,00"}})};
    GridChoices g = choices("J2", "", false);
    Tabelle grid = fillGrid(t, g);
    // The first sum column is abJahr from aErgebnis, the second bisJahr from aErgebnis2J.
    EXPECT_EQ(grid.spalten[3].caption, "Summen 2023");
    EXPECT_EQ(grid.spalten[4].caption, "Summen 2024");
    EXPECT_EQ(column(grid, 2), (QStringList{"Benzin", "Neu", "Auto", "", "AUSGABEN", "", "Gehalt", "Lohn", "",
                                            "EINNAHMEN", "", "SPARBETRAG"}));
    // Neu has nothing in the first year and 5,00 in the second; one of the two is enough to list
    // it. The income rows appear for the same reason.
    EXPECT_EQ(texts(grid)[1].mid(3), (QStringList{"0,00", "5,00"}));
    EXPECT_EQ(texts(grid).last().mid(3), (QStringList{"-10,00", "75,00"}));
    EXPECT_EQ(grid.konten.last(), "");
    EXPECT_EQ(grid.rechts, (QList<std::pair<int, int>>{{4, 5}}));
}

TEST(CategoryGrids, PlanList)
{
    CategoryTables t;
    // A monthly plan entry: the yearly amount is twelve times the planned one, so 10,00 gives
    // 120,00.
    auto entry = [](const char* key, const char* name, const char* amount) {
        BudgetPlanRow row;
        row.name = name;
        row.key = key;
        row.beginn = QDate(2023, 1, 1);
        row.ende = QStringLiteral("unklar");
        row.haeufigkeit = QStringLiteral("monatlich");
        row.anzahl = QStringLiteral("12 x");
        row.planBetrag = eur(amount);
        row.betrag = eur(amount) * 12;
        row.autobuch = QStringLiteral("Nein");
        return row;
    };
    // The length of the key tells the levels apart: three characters for a group, one for a kind
    // and none for the closing difference.
    auto sum = [](const char* label, const char* name, const char* key, Money m) {
        BudgetPlanRow row;
        row.label = label;
        row.name = name;
        row.key = key;
        row.betrag = m;
        return row;
    };
    t.aBudgetPlan = {entry("A0101", "Benzin", "10,00"), sum("Summe", "Auto", "A01", eur("120,00")),
                     entry("A0201", "Miete", "500,00"), sum("Summe", "Wohnen", "A02", eur("6.000,00")),
                     sum("Summe", "AUSGABEN", "A", eur("6.120,00")), entry("E0101", "Gehalt", "3.000,00"),
                     sum("Summe", "Lohn", "E01", eur("36.000,00")), sum("Summe", "EINNAHMEN", "E", eur("36.000,00")),
                     sum("Differenz", "EINNAHMEN-AUSGABEN", "", eur("29.880,00"))};
    GridChoices g = choices("MB", "", true);
    g.listenart = QStringLiteral("P");
    Tabelle grid = fillGrid(t, g);
    EXPECT_EQ(column(grid, 1), (QStringList{"", "", "Summe", "", "", "Summe", "", "Differenz"}));
    EXPECT_EQ(column(grid, 4), (QStringList{"120,00", "6.000,00", "6.120,00", "", "36.000,00", "36.000,00", "",
                                            "29.880,00"}));
    // The plan list gives no account keys at all, not even empty ones for each row.
    EXPECT_TRUE(grid.konten.isEmpty());

    g.nurHG = false;
    g.kind = QStringLiteral("A");
    g.hg = QStringLiteral("02");
    grid = fillGrid(t, g);
    ASSERT_EQ(grid.daten.size(), 3);
    // The amounts are 500,00 per month and 12 x 500,00 = 6.000,00 for the year, in cells 8 and 9,
    // which are also the range in `rechts`.
    EXPECT_EQ(texts(grid)[0], (QStringList{"", "Miete", "A0201", "01.01.2023", "unklar", "monatlich", "12 x",
                                          "500,00", "6.000,00", "Nein", ""}));
    EXPECT_EQ(texts(grid)[1][0], "Summe");
    EXPECT_EQ(texts(grid)[2], QStringList(11));
    EXPECT_EQ(grid.spalten.size(), 11);
    EXPECT_EQ(grid.rechts, (QList<std::pair<int, int>>{{8, 9}}));
}

TEST_F(CategoryTest, FillersReadNoTable)
{
    chart({"A01 Auto", "E01 Lohn", "A0101 Benzin", "E0101 Gehalt"});
    book("A0101", {2024, 3, 1}, "-10,00");
    book("E0101", {2024, 3, 1}, "100,00");
    plan("A0101", {2024, 1, 1}, {}, "M1", "5,00");
    GridChoices g = choices("MC", "", true);
    g.period.abJahr = 2024;
    CategoryTables t;
    // The differences need the actual and plan tables before them. The second-year tables for J2
    // are not computed, so that view has to cope with empty ones.
    t.aErgebnis = BERECHNUNGMONATIST(g.period);
    t.aPlan = BERECHNUNGMONATPLAN(g.period);
    t.aDifferenz = BERECHNUNGMONATDIFF(t.aErgebnis, t.aPlan);
    t.aBudgetPlan = BERECHNUNGBUDGETPLAN(g.period);
    t.aErgebnisJahr = yearActual(g.period, {});
    t.aPlanJahr = yearPlan(g.period);
    t.aDifferenzJahr = BERECHNUNGJAHRDIFF(t.aErgebnisJahr, t.aPlanJahr);
    BERECHNUNGMONATISTXJ(g.period, t.aErgebnisXJ);
    BERECHNUNGMONATPLANXJ(g.period, t.aPlanXJ);
    CLOSEDBGLOBAL();

    // Runs 18 combinations with the database closed. Each must give rows as wide as its columns
    // and one key per row, except the plan list (MB with P), which has no keys.
    for (const char* z : {"MC", "M2", "MJ", "MB", "J2", "JC"})
        for (const char* l : {"I", "P", "V"}) {
            g.period.zeitraum = z;
            g.listenart = l;
            const Tabelle grid = fillGrid(t, g);
            EXPECT_FALSE(grid.daten.isEmpty()) << z << l;
            EXPECT_EQ(grid.konten.size(), l == QLatin1String("P") && z == QLatin1String("MB") ? 0 : grid.daten.size());
            for (const QStringList& row : texts(grid))
                EXPECT_EQ(row.size(), grid.spalten.size()) << z << l;
        }
    g.period.zeitraum = "MB";
    g.listenart = "I";
    // 100,00 income less 10,00 expenses; the booking is stored as -10,00 and counts as a positive
    // expense.
    EXPECT_EQ(texts(fillGrid(t, g)).last()[3], "90,00");
}
