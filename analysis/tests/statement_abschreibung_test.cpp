/*
 * Compares the depreciation of one asset, computed by the year, by the month and as a whole
 * series, with tabled amounts. Two helpers build linear and declining assets, and the tests pass
 * these to the three calculation functions. The results are also held against one another: the
 * months must add up to their year, and both the years and the series to the cost. Further tests
 * pin down the edges, such as the first-year share, disposal and rounded rates.
 */
#include "analysis/statement/abschreibung.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tables give amounts rounded to two decimals, so a computed value may lie up to half a cent
// away.
constexpr double kCent = 0.005;

// The rate in percent follows from the life: four years give 25. The empty second field leaves the
// asset without a disposal date.
AfaAnlage linear(double kosten, int nd, QDate datum)
{
    return {datum, {}, kosten, nd, QStringLiteral("L"), 100.0 / nd, 0};
}

// A wJahr of 0 stands for no switch year.
AfaAnlage degressiv(double kosten, int nd, QDate datum, double satz, int wJahr)
{
    return {datum, {}, kosten, nd, QStringLiteral("D"), satz, wJahr};
}

// Yearly amounts and book values have nd + 1 entries; the series can be shorter, because it drops
// a last year of 0.
struct Verlauf {
    const char* name;
    AfaAnlage anlage;
    std::vector<double> abschreibung; // from the acquisition year on
    std::vector<double> buchwert;
    std::vector<double> reihe;
};

TEST(DepreciationTest, YearsBookValuesAndSeries)
{
    // In the first row 2400 over four years is 600 a year or 50 a month, so August to December
    // take 250 and 350 remain for 2023. The declining row with a switch takes 30 % of the book
    // value, 3000, 2100 and 1470, then spreads the remaining 3430 over two years at 1715.
    const Verlauf faelle[] = {
        {"linear from August", linear(2400, 4, QDate(2019, 8, 20)), {250, 600, 600, 600, 350},
         {2150, 1550, 950, 350, 0}, {250, 600, 600, 600, 350}},
        {"linear before 2004, first half", linear(900, 3, QDate(2001, 5, 12)), {300, 300, 300, 0},
         {600, 300, 0, 0}, {300, 300, 300}},
        {"linear before 2004, second half", linear(1000, 5, QDate(2002, 9, 15)), {100, 200, 200, 200, 200, 100},
         {900, 700, 500, 300, 100, 0}, {100, 200, 200, 200, 200, 100}},
        {"linear from March", linear(1000, 5, QDate(2010, 3, 15)), {166.67, 200, 200, 200, 200, 33.33},
         {833.33, 633.33, 433.33, 233.33, 33.33, 0}, {166.67, 200, 200, 200, 200, 33.33}},
        {"linear in thirds ends after three rows", linear(1000, 3, QDate(2020, 1, 10)), {333.33, 333.33, 333.33, 0},
         {666.67, 333.33, 0, 0}, {333.33, 333.33, 333.33}},
        {"declining with switch", degressiv(10000, 5, QDate(2020, 1, 10), 30, 2023),
         {3000, 2100, 1470, 1715, 1715, 0}, {7000, 4900, 3430, 1715, 0, 0}, {3000, 2100, 1470, 1715, 1715}},
        {"declining 20 % from March", degressiv(1000, 5, QDate(2010, 3, 15), 20, 2012),
         {166.67, 166.67, 222.22, 222.22, 222.22, 0}, {833.33, 666.67, 444.44, 222.22, 0, 0},
         {166.67, 166.67, 222.22, 222.22, 222.22}},
        {"declining, switch in the last year", degressiv(10000, 3, QDate(2020, 8, 10), 30, 2023),
         {1250, 2625, 1837.5, 4287.5}, {8750, 6125, 4287.5, 0}, {1250, 2625, 1837.5, 4287.5}},
        // Without a switch year the asset stays declining; bought in the first
        // half-year its last full year takes the rest, else the year after.
        {"declining without switch, first half", degressiv(1000, 4, QDate(2025, 3, 15), 25, 0),
         {208.33, 197.92, 148.44, 445.31, 0}, {791.67, 593.75, 445.31, 0, 0}, {208.33, 197.92, 148.44, 445.31}},
        {"declining without switch, second half", degressiv(10000, 3, QDate(2020, 8, 10), 30, 0),
         {1250, 2625, 1837.5, 4287.5}, {8750, 6125, 4287.5, 0}, {1250, 2625, 1837.5, 4287.5}},
        {"declining without switch before 2004", degressiv(1000, 4, QDate(2002, 4, 10), 40, 0),
         {400, 240, 144, 216, 0}, {600, 360, 216, 0, 0}, {400, 240, 144, 216}},
        {"declining without switch, one year", degressiv(1200, 1, QDate(2010, 3, 1), 100, 0), {1000, 200},
         {200, 0}, {1000, 200}},
        // A switch after the last full year changes nothing: that year takes the rest.
        {"declining, switch after the last full year", degressiv(1000, 5, QDate(2010, 3, 15), 20, 2015),
         {166.67, 166.67, 133.33, 106.67, 426.67, 0}, {833.33, 666.67, 533.33, 426.67, 0, 0},
         {166.67, 166.67, 133.33, 106.67, 426.67}},
    };
    for (const Verlauf& f : faelle) {
        SCOPED_TRACE(f.name);
        const int y0 = f.anlage.datum.year();
        // A life that starts within a year reaches into one calendar year more than nd, hence the
        // extra entry.
        ASSERT_EQ(f.abschreibung.size(), size_t(f.anlage.nd + 1));
        double jahre = 0;
        for (size_t i = 0; i < f.abschreibung.size(); ++i) {
            SCOPED_TRACE(y0 + int(i));
            const AfaJahr j = ABSCHREIBJAHR1(f.anlage, y0 + int(i));
            jahre += j.abschreibung;
            EXPECT_GE(j.abschreibung, 0.0);
            EXPECT_NEAR(j.abschreibung, f.abschreibung[i], kCent);
            EXPECT_NEAR(j.buchwert, f.buchwert[i], kCent);
            double summe = 0;
            for (double monat : ABSCHREIBMONATE(f.anlage, y0 + int(i)))
                summe += monat;
            // Much tighter than a cent, since both sides are computed and neither comes from the
            // rounded table.
            EXPECT_NEAR(summe, j.abschreibung, 1e-9);
        }
        // The years use the cost up, in the monthly as in the yearly statement.
        EXPECT_NEAR(jahre, f.anlage.kosten, 1e-6);
        const QList<double> reihe = ABSCHREIBJAHRE(f.anlage);
        ASSERT_EQ(size_t(reihe.size()), f.reihe.size());
        double summe = 0;
        for (size_t i = 0; i < f.reihe.size(); ++i) {
            EXPECT_NEAR(reihe[qsizetype(i)], f.reihe[i], kCent) << i;
            summe += reihe[qsizetype(i)];
        }
        EXPECT_NEAR(summe, f.anlage.kosten, 1e-6);
    }
}

TEST(DepreciationTest, MonthsOfTheFirstAndTheLastYear)
{
    const AfaAnlage a = linear(2400, 4, QDate(2019, 8, 20));
    const auto erstes = ABSCHREIBMONATE(a, 2019);
    const auto letztes = ABSCHREIBMONATE(a, 2023);
    const auto mitte = ABSCHREIBMONATE(a, 2021);
    for (int i = 0; i < 12; ++i) {
        EXPECT_DOUBLE_EQ(erstes[i], i < 7 ? 0.0 : 50.0) << i;
        // The remaining 350 are spread over January to August, the month of purchase included: 350
        // / 8 = 43.75, although a month of the years before is 50.
        EXPECT_DOUBLE_EQ(letztes[i], i < 8 ? 43.75 : 0.0) << i;
        EXPECT_DOUBLE_EQ(mitte[i], 50.0) << i;
    }
    for (int jahr : {2018, 2024})
        for (double monat : ABSCHREIBMONATE(a, jahr))
            EXPECT_EQ(monat, 0.0) << jahr;
}

// Dates before 2004 go by half-years: 30 June gets the whole 300 and 1 July half of it. From 2004
// on the months count, so 1 July gets 6/12, which is the same 150.
TEST(DepreciationTest, FirstYearShareAtTheBoundaries)
{
    struct Fall {
        QDate datum;
        double anteil;
    } const faelle[] = {
        {QDate(2003, 6, 30), 1.0}, {QDate(2003, 7, 1), 0.5}, {QDate(2004, 7, 1), 0.5}, {QDate(2004, 1, 2), 1.0}};
    for (const Fall& f : faelle) {
        const AfaAnlage a = linear(1200, 4, f.datum);
        EXPECT_DOUBLE_EQ(ABSCHREIBJAHR1(a, f.datum.year()).abschreibung, 300 * f.anteil) << f.datum.toString().toStdString();
    }
    // Bought in January from 2004 on: nothing is left for the year after the life.
    EXPECT_EQ(ABSCHREIBJAHR1(linear(1200, 4, QDate(2004, 1, 2)), 2008).abschreibung, 0.0);
}

TEST(DepreciationTest, DisposalCutsTheSeries)
{
    AfaAnlage a = linear(2400, 4, QDate(2019, 8, 20));
    // Disposed of in the year of purchase: no year is left for the series.
    a.ausBuchDat = QDate(2019, 12, 1);
    EXPECT_TRUE(ABSCHREIBJAHRE(a).isEmpty());
    // The disposal year itself has no entry, so 2019 and 2020 remain.
    a.ausBuchDat = QDate(2021, 3, 1);
    EXPECT_EQ(ABSCHREIBJAHRE(a), (QList<double>{250, 600}));
    // A declining asset must be cut the same way, though its switch year 2022 lies after the
    // disposal.
    a.art = QStringLiteral("D");
    a.satz = 25;
    a.wJahr = 2022;
    EXPECT_EQ(ABSCHREIBJAHRE(a).size(), 2);
}

// The stored rate of a linear object is rounded (33.3 for three years) or may
// be 0; the series goes by the useful life like the amount of one year.
TEST(DepreciationTest, LinearSeriesGoesByTheUsefulLife)
{
    struct Fall {
        AfaAnlage anlage;
        double satz;
        std::vector<double> reihe;
    } const faelle[] = {
        {linear(1299, 3, QDate(2023, 3, 14)), 33.3, {360.83, 433, 433, 72.17}},
        {linear(500, 5, QDate(2020, 1, 1)), 0, {100, 100, 100, 100, 100}},
    };
    // Taken by value because the rate is overwritten. At 33.3 % a full year would be 432.57
    // instead of 1299 / 3 = 433, and a rate of 0 would give nothing.
    for (Fall f : faelle) {
        f.anlage.satz = f.satz;
        SCOPED_TRACE(f.satz);
        const QList<double> reihe = ABSCHREIBJAHRE(f.anlage);
        ASSERT_EQ(size_t(reihe.size()), f.reihe.size());
        for (size_t i = 0; i < f.reihe.size(); ++i) {
            EXPECT_NEAR(reihe[qsizetype(i)], f.reihe[i], kCent) << i;
            EXPECT_NEAR(reihe[qsizetype(i)], ABSCHREIBJAHR1(f.anlage, f.anlage.datum.year() + int(i)).abschreibung, 1e-9)
                << i;
        }
    }
}

} // namespace
