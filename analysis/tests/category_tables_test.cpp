/*
 * Checks the tables of booked amounts per month and per year: row order, totals, averages,
 * cancelling, and the difference between plan and actual. Accounts and bookings are stored through
 * the fixture first, and a table computed afterwards reads them. Several tests change one set of
 * choices step by step, so a check depends on the assignments above it. The date of the latest
 * booking can decide what an average is divided by, so a booking added to a test may change
 * averages expected elsewhere in the same test.
 */
#include "category_fixture.h"

#include "analysis/category/categoryplan.h"
#include "data/opendbglobal.h"
#include "framework/dlgprogress.h"
#include "platform/rt/strings.h"
#include "platform/testing/collect.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

using namespace analysis::category;

namespace {

QStringList keys(const CategoryTable& t) { return eachOf(t, &CategoryRow::key); }

// A missing key records a failure but does not end the test; the caller goes on with a shared
// empty row. The result refers into t, so t must outlive it and must not be reassigned while the
// row is in use.
const CategoryRow& row(const CategoryTable& t, const QString& key)
{
    for (const CategoryRow& r : t)
        if (r.key == key)
            return r;
    static const CategoryRow none;
    ADD_FAILURE() << "no row " << key.toStdString();
    return none;
}

// Both ends of the range are set to y, so a test that needs several years has to move abJahr or
// bisJahr itself.
CategoryChoices year(int y, int nje = 2024, int nme = 12)
{
    CategoryChoices c;
    c.zeitraum = QStringLiteral("MC");
    c.jahr = QString::number(y);
    c.abJahr = c.bisJahr = y;
    c.NJE = nje;
    c.NME = nme;
    return c;
}

} // namespace

TEST(CategoryDivisors, MonthsAndYears)
{
    // Only complete months count: 30 September gives 9, 29 September gives 8. 3 January completes
    // no month but still gives 1, which keeps the divisor above zero. A year before that of the
    // latest date, or a null date, gives 12.
    struct Case {
        int year;
        QDate latest;
        int months;
    };
    const Case cases[] = {
        {2024, {2024, 9, 30}, 9}, {2024, {2024, 9, 29}, 8}, {2024, {2024, 1, 3}, 1},
        {2024, {2024, 12, 31}, 12}, {2023, {2024, 9, 30}, 12}, {2024, {}, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nMonate(c.year, c.latest), c.months) << c.latest.toString().toStdString();

    EXPECT_DOUBLE_EQ(yearDivisor(2019, 2021, {2024, 1, 1}), 3);
    // Here a month that has begun counts in full, unlike in nMonate: 2010 to 2014 are 5 years, and
    // 10 May adds 5/12. 20 June alone gives 6/12. 2000 to 2030 would be 31 years but is limited to
    // 20, and a null date gives 0.
    EXPECT_DOUBLE_EQ(yearDivisor(2010, 2015, {2015, 5, 10}), 5 + 5 / 12.0);
    EXPECT_DOUBLE_EQ(yearDivisor(2024, 2024, {2024, 6, 20}), 0.5);
    EXPECT_DOUBLE_EQ(yearDivisor(2000, 2030, {2040, 1, 1}), 20);
    EXPECT_DOUBLE_EQ(yearDivisor(2024, 2024, {}), 0);
}

TEST_F(CategoryTest, RowsComeByKindAndNameWithTheirTotals)
{
    // A04 Zoo has no sub-accounts.
    chart({"A01 Versicherung", "A02 Haushalt", "A03 Auto", "A04 Zoo", "E01 Lohn", " 01 Kaputt", "U01 Umbuchung",
           "A0101 Haftpflicht", "A0202 Lebensmittel", "A0201 Drogerie", "A0301 Benzin", "E0101 Gehalt",
           " 0101 Irgendwas", "U0101 Sparbuch"});
    book("A0202", {2023, 3, 4}, "-50,00");
    book("A0202", {2023, 3, 20}, "20,00");
    book("A0301", {2023, 3, 1}, "-2.470,00");
    book("E0101", {2023, 3, 31}, "3.000,00");
    book(" 0101", {2023, 3, 2}, "7,00");
    book("U0101", {2023, 3, 2}, "-100,00");
    book("W0101", {2023, 3, 2}, "-100,00");
    book("A0301", {2022, 12, 31}, "-1,00"); // outside the year
    book("A0301", {2024, 1, 1}, "-1,00");

    const CategoryTable t = BERECHNUNGMONATIST(year(2023));
    // The blank kind comes first and closes with "? ", followed by expenses, income and the
    // savings row. Within a kind the groups go by name, not by number: Auto (A03), Haushalt (A02),
    // Versicherung (A01), Zoo (A04), each after its sub-accounts. The transfer group U01 has no
    // rows.
    EXPECT_EQ(keys(t), (QStringList{" 0101", " 01", "? ", "A0301", "A03", "A0201", "A0202", "A02", "A0101", "A01",
                                    "A04", "A", "E0101", "E01", "E", "D "}));
    EXPECT_EQ(row(t, "? ").name, "Summe Fehlbuchung");
    EXPECT_EQ(row(t, "A").name, "Summe AUSGABEN");
    EXPECT_EQ(row(t, "E").name, "Summe EINNAHMEN");
    EXPECT_EQ(row(t, "D ").name, "Summe SPARBETRAG");
    EXPECT_EQ(row(t, "A02").name, "Haushalt");
    EXPECT_EQ(row(t, "A0202").kind, "A");
    EXPECT_EQ(row(t, "A02").kind, "S");
    EXPECT_EQ(row(t, "A04").kind, "S");
    EXPECT_EQ(row(t, "A04").sum, Money());
    EXPECT_EQ(row(t, "A0201").values, QList<Money>(12));

    // Expenses turn positive, a refund lowers them; other kinds keep their sign.
    EXPECT_EQ(row(t, "A0202").values[2], eur("30,00"));
    EXPECT_EQ(row(t, "A02").sum, eur("30,00"));
    EXPECT_EQ(row(t, "? ").values[2], eur("7,00"));
    EXPECT_EQ(row(t, "A").values[2], eur("2.500,00"));
    EXPECT_EQ(row(t, "A").sum, eur("2.500,00"));
    EXPECT_EQ(row(t, "D ").values[2], eur("500,00"));
    EXPECT_DOUBLE_EQ(row(t, "D ").average, 500.0 / 12);

    // The year of the latest booking divides by its complete months.
    const CategoryTable y2024 = BERECHNUNGMONATIST(year(2024));
    // The latest booking is on 1 January 2024, which completes no month, so 1,00 is divided by the
    // minimum of 1.
    EXPECT_DOUBLE_EQ(row(y2024, "A0301").average, 1.0);
}

TEST_F(CategoryTest, HeldAccountsAreReadOnceAndReplayed)
{
    chart({"A02 Haushalt", "A01 Auto", "U01 Umbuchung", "E01 Lohn", "A0201 Essen", "A0101 Benzin", "E0101 Gehalt",
           "U0101 Sparen"});
    book("A0101", {2023, 3, 1}, "-40,00");
    book("E0101", {2023, 3, 31}, "3.000,00");
    const CategoryTable outside = BERECHNUNGMONATIST(year(2023));

    CategoryTable inside, again;
    QStringList seen;
    {
        // The object needs a name to live until the end of the block. Leaving the block releases
        // the accounts, which the last check of this test relies on to see A0102.
        const CategoryAccountsHeld accounts;
        inside = BERECHNUNGMONATIST(year(2023));
        sub("A", "01", "02", "Reifen"); // not seen while the accounts are held
        again = BERECHNUNGMONATIST(year(2023));
        // The group's own record stands under the callback.
        CategoryWalk walk;
        walk.skipTransfers = true;
        // FIELDGET reads the current record of goHGDB, so this also checks that a replay positions
        // the database and does not just hand out held values. Returning false skips the
        // sub-accounts of the group: 02Haushalt is recorded below, A0201 is not.
        walk.acceptGroup = [&](const CategoryGroup& g) {
            seen << g.hg + rt::Trim(goHGDB->FIELDGET(QStringLiteral("Benennung")).toString());
            return g.name != QLatin1String("Haushalt");
        };
        walk.subAccount = [&](const CategorySubAccount& s) {
            seen << s.key();
            return true;
        };
        EXPECT_TRUE(walkCategoryAccounts(walk));
    }
    EXPECT_EQ(inside, outside);
    EXPECT_EQ(again, outside);
    EXPECT_EQ(seen, (QStringList{"01Auto", "A0101", "02Haushalt", "01Lohn", "E0101"}));
    EXPECT_TRUE(keys(BERECHNUNGMONATIST(year(2023))).contains("A0102"));
}

TEST_F(CategoryTest, OneKindHasNoSavingsRow)
{
    group("E", "01", "Lohn");
    sub("E", "01", "01", "Gehalt");
    book("E0101", {2023, 5, 31}, "100,00");
    // With income as the only kind there is nothing to subtract, so no "D " row follows. The
    // booking of 31 May completes its month, which gives the divisor 5.
    const CategoryTable t = BERECHNUNGMONATIST(year(2023, 2023, 5));
    EXPECT_EQ(keys(t), (QStringList{"E0101", "E01", "E"}));
    EXPECT_DOUBLE_EQ(t[0].average, 100.0 / 5);
}

TEST_F(CategoryTest, RollingYearFillsCalendarMonths)
{
    group("A", "01", "Auto");
    sub("A", "01", "01", "Benzin");
    // Each amount is a power of two, so a sum shows which bookings it contains: 14 = 2 + 4 + 8
    // leaves out 30 September 2023 and 1 October 2024. The booking on the period's last day
    // counts, whereas plan dates on that day do not.
    const char* amounts[] = {"-1,00", "-2,00", "-4,00", "-8,00", "-16,00"};
    const QDate dates[] = {{2023, 9, 30}, {2023, 10, 1}, {2024, 1, 15}, {2024, 9, 30}, {2024, 10, 1}};
    for (int i = 0; i < 5; ++i)
        book("A0101", dates[i], amounts[i]);

    CategoryChoices c = year(2024, 2024, 9);
    c.jahr = QStringLiteral("2023/24");
    const Period p = periodOf(c.jahr, c.NJE, c.NME);
    EXPECT_EQ(p.start, QDate(2023, 10, 1));
    EXPECT_EQ(p.end, QDate(2024, 9, 30));

    const CategoryRow r = BERECHNUNGMONATIST(c)[0];
    EXPECT_EQ(r.values[9], eur("2,00"));  // October 2023
    EXPECT_EQ(r.values[0], eur("4,00"));  // January 2024
    EXPECT_EQ(r.values[8], eur("8,00"));  // September 2024
    EXPECT_EQ(r.sum, eur("14,00"));
    EXPECT_DOUBLE_EQ(r.average, 14.0 / 12);

    // "Monate zwei Jahre" reads "ab Jahr" for the first and "bis Jahr" for the second year.
    c.zeitraum = QStringLiteral("M2");
    c.abJahr = 2023;
    c.bisJahr = 2024;
    // jahr still holds "2023/24" but is not used for "M2". 2023 gives 1 + 2 = 3, and 2024 gives 4
    // + 8 + 16 = 28. The latest booking, 1 October 2024, leaves nine complete months to divide by.
    EXPECT_EQ(BERECHNUNGMONATIST(c)[0].sum, eur("3,00"));
    const CategoryRow second = BERECHNUNGMONATIST2J(c)[0];
    EXPECT_EQ(second.sum, eur("28,00"));
    EXPECT_DOUBLE_EQ(second.average, 28.0 / 9);
}

TEST_F(CategoryTest, AllYearsRewriteOnlyTheirSlots)
{
    group("A", "01", "Auto");
    sub("A", "01", "01", "Benzin");
    // The amount of each year is the year itself, so a slot filled from the wrong year shows by
    // its value.
    for (int y = 2001; y <= 2020; ++y)
        book("A0101", {y, 6, 1}, QByteArray::number(-y).append(",00").constData());

    CategoryChoices c = year(2020);
    c.zeitraum = QStringLiteral("MJ");
    c.abJahr = 2001;
    CategoryTableSlots columns;
    BERECHNUNGMONATISTXJ(c, columns);
    for (int i = 0; i < kYears; ++i) {
        ASSERT_EQ(columns[size_t(i)].size(), 3);
        EXPECT_EQ(columns[size_t(i)][0].values[5], Money::fromCents(100 * (2001 + i))) << i;
        EXPECT_DOUBLE_EQ(columns[size_t(i)][0].average, (2001 + i) / 12.0);
    }
    const CategoryTableSlots before = columns;
    c.abJahr = 2011;
    c.bisJahr = 2014;
    BERECHNUNGMONATISTXJ(c, columns);
    // The second range puts 2011 to 2014 into slots 0 to 3, so slot 3 changes from 2004 to 2014.
    // Slots 4 and up keep the years from 2005 on that the first call wrote.
    for (int i = 0; i < kYears; ++i)
        EXPECT_EQ(columns[size_t(i)][0].sum == before[size_t(i)][0].sum, i >= 4) << i;
    EXPECT_EQ(columns[3][0].sum, eur("2.014,00"));
}

// All years come from one walk over the range: each slot equals the
// table of its year computed alone, for actual and plan values.
TEST_F(CategoryTest, AllYearsEqualTheTablesOfSingleYears)
{
    chart({"A01 Auto", "A0101 Benzin", "A0102 Steuer", "A02 Haushalt", "E01 Lohn", "E0101 Gehalt"});
    // This booking and the next lie on either side of a change of year, so a walk that switched
    // slots a day early or late would alter two tables.
    book("A0101", {2021, 12, 31}, "-10,00");
    book("A0101", {2022, 1, 1}, "-20,00");
    book("A0101", {2022, 6, 15}, "-5,50");
    book("A0101", {2023, 3, 3}, "-7,00");
    book("A0102", {2022, 2, 2}, "-1,00");
    book("E0101", {2022, 1, 31}, "100,00");
    book("E0101", {2023, 12, 31}, "50,00");
    plan("A0101", {2021, 11, 15}, {}, "M1", "30,00");
    plan("E0101", {2022, 1, 1}, {2022, 6, 30}, "W2", "10,00");
    plan("A0102", {2020, 2, 29}, {}, "J1", "5,00");
    // A daily plan reaches every 31 December; a clipped month day carries on from long before the range.
    plan("E0101", {2021, 12, 28}, {}, "T1", "1,00");
    plan("A0102", {1990, 1, 31}, {}, "M3", "2,00");

    CategoryChoices c = year(2023);
    c.zeitraum = QStringLiteral("MJ");
    c.abJahr = 2021;
    // From here on the local name plan hides the fixture's function of that name, so all entries
    // must be stored above this line.
    CategoryTableSlots actual, plan;
    BERECHNUNGMONATISTXJ(c, actual);
    BERECHNUNGMONATPLANXJ(c, plan);
    // 31 December 2021 and 2022 lie inside the range, yet each is the last date of its own year's
    // window, which planOccurrences leaves out. The daily entry shows whether the slots treat
    // these days as the single-year tables do.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(actual[size_t(i)], BERECHNUNGMONATIST(year(2021 + i))) << 2021 + i;
        EXPECT_EQ(plan[size_t(i)], BERECHNUNGMONATPLAN(year(2021 + i))) << 2021 + i;
    }
    // Slot 1 is 2022 and row 0 is A0101. Slot 2 of the plan is 2023, with 12 x 30,00.
    EXPECT_EQ(actual[1][0].values[0], eur("20,00"));
    EXPECT_EQ(plan[2][0].sum, eur("360,00"));
    EXPECT_TRUE(actual[3].isEmpty());
}

TEST_F(CategoryTest, YearlyValuesAndCancel)
{
    chart({"A01 Auto", "E01 Lohn", "A0101 Benzin", "A0102 Steuer", "E0101 Gehalt", "E0102 Zulage"});
    book("A0101", {2018, 12, 31}, "-999,00");
    book("A0101", {2019, 3, 1}, "-600,00");
    book("A0101", {2021, 3, 1}, "-900,00");
    book("A0101", {2022, 1, 1}, "-5,00");
    book("A0101", {2024, 6, 20}, "-1,00");
    book("A0102", {2020, 1, 1}, "-100,00");
    book("E0101", {2020, 1, 1}, "1.000,00");
    book("E0102", {2020, 1, 1}, "50,00");

    CategoryChoices c = year(2021);
    c.zeitraum = QStringLiteral("JC");
    c.abJahr = 2019;
    QList<int> reported;
    // Starts as true so that the check below proves the flag is also written when nothing is
    // cancelled.
    bool cancelled = true;
    // The callback receives a running number of the sub-accounts that continues from expenses to
    // income; returning true lets the computation go on.
    CategoryTable t = yearActual(c, [&](int n) { reported << n; return true; }, &cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(reported, (QList<int>{1, 2, 3, 4}));
    const CategoryRow& benzin = row(t, "A0101");
    // Index 0 is 2019. The bookings of 2018 and 2022 lie outside the range, so index 3 stays
    // empty. The sum is divided by three full years, including 2020 without a booking on this
    // account: 1.500,00 / 3 = 500.
    EXPECT_EQ(benzin.values.mid(0, 4), (QList<Money>{eur("600,00"), {}, eur("900,00"), {}}));
    EXPECT_EQ(benzin.sum, eur("1.500,00"));
    EXPECT_DOUBLE_EQ(benzin.average, 500.0);
    EXPECT_EQ(row(t, "D ").values[1], eur("950,00"));

    c.abJahr = c.bisJahr = 2024;
    // An empty callback is accepted, and the flag may be left out. The latest booking is in June,
    // so the divisor is 6/12 and 1,00 becomes an average of 2.
    t = yearActual(c, {});
    EXPECT_DOUBLE_EQ(row(t, "A0101").average, 2.0);

    // A cancel at the first income account keeps the expense part whole.
    c.abJahr = 2019;
    c.bisJahr = 2021;
    // The callback refuses at number 3, E0101, but that account is still computed: savings are
    // 1.000,00 - 1.600,00 = -600,00. E0102 with its 50,00 is not reached, while the totals of its
    // group and kind are still written.
    t = yearActual(c, [](int n) { return n < 3; }, &cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(keys(t), (QStringList{"A0101", "A0102", "A01", "A", "E0101", "E01", "E", "D "}));
    EXPECT_EQ(row(t, "A").sum, eur("1.600,00"));
    EXPECT_EQ(row(t, "D ").sum, eur("-600,00"));

    // A cancel in the expense part ends with the expense total.
    t = yearActual(c, [](int n) { return n < 1; });
    // The refused first account keeps its row and its totals; neither income rows nor a savings
    // row follow.
    EXPECT_EQ(keys(t), (QStringList{"A0101", "A01", "A"}));
}

TEST_F(CategoryTest, CancelledYearlyComputationSaysSo)
{
    group("A", "01", "Auto");
    for (const char* ug : {"01", "02", "03", "04", "05"})
        sub("A", "01", ug, "Konto");
    CategoryChoices c = year(2021);
    c.zeitraum = QStringLiteral("JC");

    // The run without a cancel comes first as a baseline: five sub-accounts, the group and the
    // expense total make 7 rows, and no message appears.
    CategoryTable t = BERECHNUNGJAHRIST(c, nullptr);
    EXPECT_EQ(t.size(), 7);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // The timer has to be queued before the call, which does not return until the computation
    // ends. It fires once events are processed during that call, while the progress dialog is
    // open. Hidden dialogs of the same class are skipped.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<DLGPROGRESS*>(w))
                if (d->isVisible()) {
                    EXPECT_EQ(d->windowTitle(), "Berechnung Ist Jahreswerte...");
                    d->findChild<QPushButton*>(QStringLiteral("PSHCANCEL"))->click();
                }
    });
    t = BERECHNUNGJAHRIST(c, nullptr);
    // How many accounts are finished when the click arrives is not fixed, so the check asks for
    // fewer than 7 rows and not for an exact number.
    EXPECT_LT(t.size(), 7);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "A C H T U N G");
    EXPECT_EQ(dialogs.shown[0].text, "Die Berechnung wurde abgebrochen,\r\nDie Werte sind unvollständig!");
}

TEST(CategoryDifferences, PlanMinusActualByRow)
{
    // Builds a row from its amounts, using the key as the name as well. The average is the sum
    // divided by 12 although the rows carry only two values.
    auto r = [](const char* kind, const char* key, std::initializer_list<const char*> v) {
        CategoryRow row{kind, key, key, 0, {}, {}};
        for (const char* x : v) {
            row.values << eur(x);
            row.sum += eur(x);
        }
        row.average = row.sum.toDouble() / 12;
        return row;
    };
    const CategoryTable actual{r("E", "E0101", {"1.800,00", "0"}), r("A", "A0101", {"150,00", "10,00"}),
                               r("A", "A0102", {"40,00", "0"})};
    const CategoryTable plan{r("E", "E0101", {"1.500,00", "0"}), r("A", "A0101", {"200,00", "0"}),
                             r("A", "A0102", {"0", "0"})};
    // Actual comes first in the call, but the result is plan minus actual, with the same sign rule
    // for both kinds. Income gives 1.500,00 - 1.800,00 = -300,00; A0101 gives 50,00 and -10,00, so
    // its sum is 40,00.
    CategoryTable d = BERECHNUNGMONATDIFF(actual, plan);
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d[0].values[0], eur("-300,00"));
    EXPECT_EQ(d[1].values[0], eur("50,00"));
    EXPECT_EQ(d[1].sum, eur("40,00"));
    EXPECT_DOUBLE_EQ(d[1].average, plan[1].average - actual[1].average);
    EXPECT_EQ(d[2].values[0], -eur("40,00"));
    EXPECT_EQ(d[2].key, "A0102");

    // Actual has two rows here and plan three; the plan row without a partner gets no row in the
    // result.
    d = BERECHNUNGJAHRDIFF(actual.mid(0, 2), plan);
    EXPECT_EQ(d.size(), 2);
}
