/*
 * Checks how repeating budget entries, each given by a code, a first date and an optional end
 * date, turn into dates, counts per month and table values. The first tests need no stored data:
 * they compare date lists with fixed values or with a slow reference walk. The later ones store
 * accounts and entries through the fixture and then compute tables, so everything a table should
 * show must be stored before the call. Many checks address rows by position, so an account added
 * to a test, or a changed group name, can shift the indexes used further down.
 */
#include "category_fixture.h"

#include "analysis/category/categoryplan.h"
#include "core/monat.h"

using namespace analysis::category;

namespace {

const Period y2023{{2023, 1, 1}, {2023, 12, 31}, false};

// Slot 0 is January. The year of a date is dropped, so dates from two years would be added up in
// the same slots; use it for windows within one calendar year.
QList<int> monthCounts(const QList<QDate>& dates)
{
    QList<int> out(12);
    for (const QDate& d : dates)
        ++out[d.month() - 1];
    return out;
}

// NJE 2024 and NME 9 make "2023/24" the window from October 2023 to September 2024.
CategoryChoices choices(const QString& jahr, int ab, int bis)
{
    CategoryChoices c;
    c.zeitraum = QStringLiteral("MB");
    c.jahr = jahr;
    c.abJahr = ab;
    c.bisJahr = bis;
    c.NJE = 2024;
    c.NME = 9;
    return c;
}

// Returns the first match, so entries that share key and beginn cannot be told apart here. The
// pointer refers into plan, which must outlive it; nullptr means that no such row is listed.
const BudgetPlanRow* entry(const BudgetPlan& plan, const QString& key, const QDate& beginn)
{
    for (const BudgetPlanRow& r : plan)
        if (r.key == key && r.beginn == beginn)
            return &r;
    return nullptr;
}

} // namespace

TEST(CategoryPlanExpansion, OccurrencesOfEachCode)
{
    // Weekly from a Friday before the window: the rhythm runs on from the first date.
    QList<QDate> w = planOccurrences("W1", {2022, 12, 30}, {}, y2023);
    // The first step from 30 December 2022 gives 6 January 2023, and 51 more weeks end on 29
    // December: 52 dates. January holds the 6th, 13th, 20th and 27th, December the 1st, 8th, 15th,
    // 22nd and 29th.
    ASSERT_EQ(w.size(), 52);
    EXPECT_EQ(w.first(), QDate(2023, 1, 6));
    EXPECT_EQ(monthCounts(w)[0], 4);
    EXPECT_EQ(monthCounts(w)[11], 5);

    // A clipped day carries on.
    const QList<QDate> m = planOccurrences("M1", {2023, 3, 31}, {}, y2023);
    // 31 March is clipped to 30 April, and the next step starts from that date, so May gives the
    // 30th and not the 31st. March to December are ten dates.
    ASSERT_EQ(m.size(), 10);
    EXPECT_EQ(m[1], QDate(2023, 4, 30));
    EXPECT_EQ(m[2], QDate(2023, 5, 30));
    EXPECT_EQ(m.last(), QDate(2023, 12, 30));
    EXPECT_EQ(planOccurrences("M1", {2023, 1, 31}, {}, y2023)[1], QDate(2023, 2, 28));

    EXPECT_EQ(planOccurrences("M3", {2021, 11, 15}, {}, y2023),
              (QList<QDate>{{2023, 2, 15}, {2023, 5, 15}, {2023, 8, 15}, {2023, 11, 15}}));

    // End dates are left out: T1 from 10 to 20 December gives the 10th to the 19th, and a daily
    // entry over all of 2023 gives 365 - 1 = 364. The J1 entry of 31 December 2019 meets the
    // window only on its last date and gives 0. An empty code, an unknown letter and a step of 0
    // must give an empty list; with a step of 0, a walk from 1990 would never reach the window.
    struct Case {
        const char* code;
        QDate beginn, ende;
        qsizetype count;
    };
    const Case cases[] = {
        {"T1", {2023, 12, 10}, {2023, 12, 20}, 10}, // not on the last date
        {"T1", {2020, 5, 5}, {}, 364},              // 31 December is the window's last date
        {"J1", {2020, 6, 15}, {}, 1},
        {"J1", {2019, 12, 31}, {}, 0},
        {"M1", {2023, 1, 15}, {2023, 6, 15}, 5},
        {"M1", {2024, 1, 1}, {}, 0},                // begins after the window
        {"M1", {2020, 1, 1}, {2022, 12, 31}, 0},    // ends before it
        {"", {2023, 1, 1}, {}, 0},
        {"X1", {2023, 1, 1}, {}, 0},
        {"W0", {1990, 1, 1}, {}, 0},
        {"M0", {1990, 1, 1}, {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planOccurrences(c.code, c.beginn, c.ende, y2023).size(), c.count) << c.code;

    // The rolling window puts October 2023 into the October element.
    const Period rolling = periodOf("2023/24", 2024, 9);
    const QList<QDate> r = planOccurrences("J1", {2015, 10, 3}, {}, rolling);
    EXPECT_EQ(r, QList<QDate>{QDate(2023, 10, 3)});
}

// The walk finds its first date in the window without stepping there; the
// dates must be those of stepping from the start with ADDMONTH or by days.
TEST(CategoryPlanExpansion, JumpGivesTheDatesOfStepping)
{
    // Reference walk. Each step starts from the previous result, so a day clipped once stays
    // clipped: 31 January 1990 with M1 goes to 28 February and then to 28 March. T and J ignore
    // the digit. Do not add W0 or M0 to the codes below: d would stand still before w.end and the
    // loop would not end.
    auto stepped = [](const QString& code, QDate d, const Period& w) {
        const int n = code.back().digitValue();
        QList<QDate> out;
        for (; d < w.end; d = code[0] == QLatin1Char('T') ? d.addDays(1)
                              : code[0] == QLatin1Char('W') ? d.addDays(7 * n)
                              : code[0] == QLatin1Char('J') ? ADDMONTH(d, 12)
                                                           : ADDMONTH(d, n))
            if (d >= w.start)
                out << d;
        return out;
    };
    const QStringList codes{"T1", "W1", "W2", "M1", "M2", "M3", "M4", "M6", "M9", "J1"};
    // Month ends, the 29th and 30th and a leap day are clipped at different points of the walk,
    // which is where a jump computed from the original day could differ from single steps.
    const QDate starts[] = {{1990, 1, 31}, {1990, 3, 31}, {1990, 8, 31}, {1990, 5, 30}, {1990, 1, 29},
                            {1990, 2, 28}, {1990, 6, 15}, {1992, 2, 29}};
    QList<Period> windows;
    for (int y = 1990; y <= 2024; y += 3)
        windows << Period{{y, 1, 1}, {y, 12, 31}, false};
    // These two windows cross a change of year, one from October to September, the other over
    // twenty calendar years.
    windows << periodOf("2023/24", 2024, 9) << Period{{1990, 1, 1}, {2009, 12, 31}, false};
    for (const QString& code : codes)
        for (const QDate& start : starts)
            for (const Period& w : windows)
                EXPECT_EQ(planOccurrences(code, start, {}, w), stepped(code, start, w))
                    << qPrintable(code) << " " << qPrintable(start.toString()) << " " << qPrintable(w.start.toString());
}

// The per-month counts must be the dates of planOccurrences grouped by month.
TEST(CategoryPlanExpansion, MonthCountsGroupTheDates)
{
    // Needs the dates in ascending order, because only the last group is compared. The year is
    // compared too, so that January 2004 and January 2005 stay apart in a long window. lastDay
    // turns true with the first date on a month's final day and then stays true.
    auto grouped = [](const QList<QDate>& dates) {
        QList<MonthOccurrences> out;
        for (const QDate& d : dates) {
            if (out.isEmpty() || out.last().year != d.year() || out.last().month != d.month())
                out.append({d.year(), d.month(), 0, false});
            ++out.last().count;
            out.last().lastDay = out.last().lastDay || d.day() == d.daysInMonth();
        }
        return out;
    };
    const QStringList codes{"T1", "W1", "W2", "W9", "M1", "M2", "M3", "M6", "J1", "W0", ""};
    const QDate starts[] = {{1990, 1, 31}, {1992, 2, 29}, {2003, 12, 31}, {2004, 1, 1}, {2010, 6, 30}, {2024, 1, 1}};
    // The null date stands for an open end. Some of the others lie before some starts, which must
    // give no months. For a daily entry from 1990 that ends on 31 January 2004, the window from
    // 2004 holds 1 to 30 January: count 30, lastDay false.
    const QDate endes[] = {{}, {2004, 1, 31}, {2008, 2, 29}, {2012, 12, 31}, {2013, 1, 1}, {2023, 12, 31}};
    // The last window spans two days, but its end is left out, so 31 December 2012 is the one date
    // it can hold.
    const QList<Period> windows{{{2004, 1, 1}, {2023, 12, 31}, false},
                                {{2008, 1, 1}, {2008, 12, 31}, false},
                                periodOf("2023/24", 2024, 9),
                                {{2012, 12, 31}, {2013, 1, 1}, false}};
    for (const QString& code : codes)
        for (const QDate& start : starts)
            for (const QDate& ende : endes)
                for (const Period& w : windows)
                    EXPECT_EQ(planMonths(code, start, ende, w), grouped(planOccurrences(code, start, ende, w)))
                        << qPrintable(code) << " " << qPrintable(start.toString()) << " "
                        << qPrintable(ende.toString()) << " " << qPrintable(w.start.toString());
}

TEST_F(CategoryTest, MonthPlanHasTheRowsOfTheActualTable)
{
    // Groups are ordered by name, so Auto (A01) comes before Haushalt (A02) although it is stored
    // later. Indexes 0 to 8 are A0101, A01, A0201, A02, the expense total, E0101, E01, the income
    // total and the difference.
    chart({"A02 Haushalt", "A01 Auto", "E01 Lohn", "U01 Umbuchung", "A0101 Benzin", "A0201 Essen", "E0101 Gehalt",
           "U0101 Sparen"});
    plan("A0101", {2022, 12, 30}, {}, "W1", "20,00");
    plan("A0201", {2023, 10, 1}, {}, "M1", "100,00");
    plan("A0201", {2023, 1, 1}, {}, "  ", "5.000,00");
    plan("E0101", {2023, 1, 1}, {}, "M1", "2.000,00");
    plan("U0101", {2023, 1, 1}, {}, "M1", "9.000,00");
    plan("A0999", {2023, 1, 1}, {}, "M1", "9.000,00"); // no such sub-account

    CategoryChoices c = choices("2023", 2023, 2023);
    const CategoryTable actual = BERECHNUNGMONATIST(c);
    const CategoryTable p = BERECHNUNGMONATPLAN(c);
    ASSERT_EQ(p.size(), actual.size());
    for (qsizetype i = 0; i < p.size(); ++i)
        EXPECT_EQ(p[i].key, actual[i].key);
    // 52 x 20,00 = 1.040,00, with four dates in January for 80,00. A0201 gets October to December,
    // 3 x 100,00; its entry with the blank code adds nothing. The entries on U0101 and A0999 reach
    // no total, so the difference is 24.000,00 - 1.340,00.
    EXPECT_EQ(p[0].sum, eur("1.040,00"));
    EXPECT_EQ(p[0].values[0], eur("80,00"));
    EXPECT_EQ(p[2].sum, eur("300,00"));
    EXPECT_EQ(p[4].name, "Summe Ausgaben");
    EXPECT_EQ(p[4].sum, eur("1.340,00"));
    EXPECT_EQ(p[7].name, "Summe Einnahmen");
    EXPECT_EQ(p[8].sum, eur("24.000,00") - eur("1.340,00"));
    EXPECT_DOUBLE_EQ(p[8].average, p[8].sum.toDouble() / 12);

    // The rolling window from October 2023 to September 2024, divided by 12.
    c.jahr = QStringLiteral("2023/24");
    const CategoryTable rolling = BERECHNUNGMONATPLAN(c);
    // Values are stored by calendar month, so October 2023 is at index 9 although it opens the
    // window. Twelve dates, from 1 October 2023 to 1 September 2024, give 1.200,00.
    EXPECT_EQ(rolling[2].values[9], eur("100,00"));
    EXPECT_EQ(rolling[2].sum, eur("1.200,00"));
    EXPECT_DOUBLE_EQ(rolling[2].average, 100.0);

    // Two years and all years use calendar years of their own.
    c.abJahr = 2023;
    c.bisJahr = 2024;
    // The second year is bisJahr, 2024, with twelve dates; 2023 would give 300,00. In the slots
    // below, 2023 is at 0 and 2024 at 1, and the slot after bisJahr stays empty.
    EXPECT_EQ(BERECHNUNGMONATPLAN2J(c)[2].sum, eur("1.200,00"));
    CategoryTableSlots columns;
    BERECHNUNGMONATPLANXJ(c, columns);
    EXPECT_EQ(columns[0], BERECHNUNGMONATPLAN(choices("2023", 2023, 2023)));
    EXPECT_EQ(columns[1][2].sum, eur("1.200,00"));
    EXPECT_TRUE(columns[2].isEmpty());
}

TEST_F(CategoryTest, PlanTablesFollowChangedEntriesAndAccounts)
{
    chart({"A01 Auto", "A0101 Benzin"});
    plan("A0101", {2023, 1, 1}, {}, "M1", "10,00");
    const CategoryChoices c = choices("2023", 2023, 2023);
    EXPECT_EQ(BERECHNUNGMONATPLAN(c)[0].sum, eur("120,00"));
    EXPECT_EQ(BERECHNUNGMONATPLAN(c)[0].name, "Benzin");

    // A computation after a change of the stored entry or name reads the change.
    ASSERT_TRUE(goBudgetDB->GOTO(1));
    ASSERT_TRUE(goBudgetDB->FIELDPUT(QStringLiteral("PlanBetrag"), QVariant::fromValue(eur("20,00"))));
    ASSERT_TRUE(goBudgetDB->COMMIT());
    ASSERT_TRUE(goUGDB->GOTO(1));
    ASSERT_TRUE(goUGDB->FIELDPUT(QStringLiteral("Benennung"), QStringLiteral("Diesel")));
    ASSERT_TRUE(goUGDB->COMMIT());
    const CategoryTable t = BERECHNUNGMONATPLAN(c);
    EXPECT_EQ(t[0].sum, eur("240,00"));
    EXPECT_EQ(t[0].name, "Diesel");
    EXPECT_EQ(BERECHNUNGBUDGETPLAN(c)[0].betrag, eur("240,00"));
}

TEST_F(CategoryTest, YearPlanCountsPerYear)
{
    group("A", "01", "Auto");
    group("E", "01", "Lohn");
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
    for (int i = 0; i < 7; ++i)
        sub("A", "01", QByteArray::number(10 + i).constData(), names[i]);
    sub("E", "01", "01", "Gehalt");
    plan("A0110", {2022, 12, 30}, {}, "W1", "20,00");
    plan("A0111", {2010, 5, 31}, {}, "M1", "1,00");
    plan("A0112", {2010, 3, 15}, {}, "W1", "1,00");
    plan("A0113", {2010, 3, 15}, {}, "T1", "1,00");
    plan("A0114", {2021, 11, 15}, {}, "M3", "1,00");
    plan("A0115", {2023, 12, 10}, {2023, 12, 20}, "T1", "1,00");
    plan("A0116", {2015, 6, 15}, {2024, 2, 1}, "J1", "1,00");
    plan("E0101", {2023, 1, 1}, {}, "  ", "1,00");

    CategoryChoices c = choices("2023", 2011, 2023);
    const CategoryTable t = yearPlan(c);
    ASSERT_EQ(t.size(), 13);
    // Index 12 is 2023, since the range starts in 2011. The year plan counts from the entry's day
    // in January: 48 weekly dates from 30 January to 25 December, and 50 from 15 January 2011,
    // with 31 December left out. Daily entries do include the last day: 15 January to 31 December
    // is 351. These counts differ from those of planOccurrences, so the two are not
    // interchangeable.
    EXPECT_EQ(t[0].values[12], eur("960,00"));     // 48 weeks from 30.01.2023
    EXPECT_EQ(t[1].values[0], eur("12,00"));       // 2011, from 31.01.
    EXPECT_EQ(t[2].values[0], eur("50,00"));       // 2011, from 15.01.
    EXPECT_EQ(t[3].values[0], eur("351,00"));
    EXPECT_EQ(t[4].values[12], eur("4,00"));       // February to November 2023
    // 10 to 20 December with both ends counted gives 11, where planOccurrences gives 10.
    EXPECT_EQ(t[5].values[12], eur("11,00"));
    // 15 June of 2015 to 2023 fills indexes 4 to 12, and 2014 at index 3 stays zero. The average
    // divides the 9,00 by all 13 years of the range, empty ones included.
    EXPECT_EQ(t[6].values.mid(4, 9), QList<Money>(9, eur("1,00")));
    EXPECT_EQ(t[6].values[3], Money());
    EXPECT_DOUBLE_EQ(t[6].average, 9.0 / 13);
    EXPECT_EQ(t[8].name, "Summe AUSGABEN");
    EXPECT_EQ(t[11].name, "Summe EINNAHMEN");
    EXPECT_EQ(t[11].sum, Money());

    // One year: the average is the sum; a range past 20 years writes 20 years only.
    c.abJahr = 2023;
    EXPECT_DOUBLE_EQ(yearPlan(c)[6].average, 1.0);
    c.abJahr = 2000;
    c.bisJahr = 2040;
    // 2000 to 2040 is cut to 2000 to 2019, so index 19 is 2019 and the average divides by 20, not
    // 41.
    const CategoryTable wide = yearPlan(c);
    EXPECT_EQ(wide[3].values.size(), kYears);
    EXPECT_EQ(wide[3].values[19], eur("351,00")); // 2019
    EXPECT_DOUBLE_EQ(wide[3].average, wide[3].sum.toDouble() / 20);
}

TEST_F(CategoryTest, BudgetPlanListsTheEntriesOfTheWindow)
{
    chart({"A01 Auto", "A02 Haushalt", "E01 Lohn", "U01 Umbuchung", "A0101 Benzin", "A0201 Essen", "E0101 Gehalt",
           "U0101 Sparen"});
    plan("A0101", {2022, 12, 30}, {}, "W1", "20,00", true, "Tanken");
    plan("A0101", {2023, 12, 10}, {2023, 12, 20}, "T1", "1,00");
    plan("A0101", {2020, 6, 15}, {}, "J1", "100,00");
    plan("A0101", {2020, 12, 31}, {}, "J1", "7,00");    // anniversary on the last day
    plan("A0101", {2023, 3, 1}, {}, "X1", "3,00");      // unknown code inside the window
    plan("A0101", {2022, 3, 1}, {}, "X1", "3,00");      // unknown code before it
    plan("A0101", {2023, 3, 1}, {}, "  ", "3,00");
    plan("A0101", {2023, 3, 1}, {}, "W0", "3,00");
    plan("E0101", {2023, 1, 1}, {2023, 6, 30}, "M1", "2.000,00");
    plan("U0101", {2023, 1, 1}, {}, "M1", "9.000,00");

    const BudgetPlan p = BERECHNUNGBUDGETPLAN(choices("2023", 2023, 2023));
    const BudgetPlanRow* weekly = entry(p, "A0101", {2022, 12, 30});
    ASSERT_NE(weekly, nullptr);
    EXPECT_EQ(weekly->anzahl, "52 x");
    EXPECT_EQ(weekly->betrag, eur("1.040,00"));
    EXPECT_EQ(weekly->ende, "unklar");
    EXPECT_EQ(weekly->haeufigkeit, "wöchentlich");
    EXPECT_EQ(weekly->autobuch, "Ja");
    EXPECT_EQ(weekly->bemerkung, "Tanken");
    EXPECT_EQ(weekly->planBetrag, eur("20,00"));
    EXPECT_EQ(entry(p, "A0101", {2023, 12, 10})->anzahl, "11 x");
    EXPECT_EQ(entry(p, "A0101", {2023, 12, 10})->ende, "20.12.2023");
    EXPECT_EQ(entry(p, "A0101", {2020, 6, 15})->anzahl, "1 x");
    // The row is listed although its count is 0, because the anniversary falls on the window's
    // last day.
    EXPECT_EQ(entry(p, "A0101", {2020, 12, 31})->anzahl, "0 x");
    EXPECT_EQ(entry(p, "A0101", {2023, 3, 1})->haeufigkeit, "keine Angabe");
    EXPECT_EQ(entry(p, "A0101", {2022, 3, 1}), nullptr);

    // Rows with a label are the totals. A01 adds up 52 x 20,00 + 11 x 1,00 + 1 x 100,00 =
    // 1.151,00; E01 has January to June, 6 x 2.000,00. A02 has no entry and gets no total, and the
    // transfer group U01 does not appear.
    QStringList labels;
    for (const BudgetPlanRow& r : p)
        if (!r.label.isEmpty())
            labels << r.label + "/" + r.name + "/" + r.key + "/" + r.betrag.toString();
    EXPECT_EQ(labels, (QStringList{"Summe/Auto/A01/1151,00", "Summe/AUSGABEN/A/1151,00", "Summe/Lohn/E01/12000,00",
                                   "Summe/EINNAHMEN/E/12000,00", "Differenz/EINNAHMEN-AUSGABEN//10849,00"}));
    // The unknown code inside the window and the W0 entry are listed with 0.
    EXPECT_EQ(p.size(), 6 + 5 + 1);
}

TEST_F(CategoryTest, BudgetPlanWithoutIncomeGroups)
{
    group("A", "01", "Auto");
    sub("A", "01", "01", "Benzin");
    plan("A0101", {2023, 1, 1}, {}, "M1", "10,00");
    const BudgetPlan p = BERECHNUNGBUDGETPLAN(choices("2023", 2023, 2023));
    // The income total appears with zero even though no income group exists, and the difference is
    // 0 - 12 x 10,00.
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[1].name, "Auto");
    EXPECT_EQ(p[2].name, "EINNAHMEN");
    EXPECT_EQ(p[2].betrag, Money());
    EXPECT_EQ(p[3].betrag, -eur("120,00"));
}
