#include "core/haeufigkeit.h"
#include "core/monat.h"

#include "platform/rt/dates.h"
#include "platform/testing/testenv.h"

namespace {

QDate d(const char* text) { return rt::CTOD(QString::fromLatin1(text)); }

class MonthTest : public VelkaroTest {};

struct Shift {
    const char* from;
    int n;
    const char* to;
};

TEST_F(MonthTest, ShiftByMonthsClampsTheDay)
{
    const Shift cases[] = {
        {"31.01.2021", 1, "28.02.2021"}, {"31.01.2024", 1, "29.02.2024"}, {"31.05.2021", 1, "30.06.2021"},
        {"31.03.2021", -1, "28.02.2021"}, {"15.01.2021", -1, "15.12.2020"}, {"15.01.2021", -12, "15.01.2020"},
        {"15.01.2021", -13, "15.12.2019"}, {"15.12.2020", 13, "15.01.2022"}, {"29.02.2024", 12, "28.02.2025"},
        {"31.01.2021", 2, "31.03.2021"}, {"10.07.2021", 0, "10.07.2021"}, {"31.12.2021", -10, "28.02.2021"},
    };
    for (const Shift& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.n));
        EXPECT_EQ(MONATADD(d(c.from), c.n), d(c.to));
        EXPECT_EQ(ADDMONTH(d(c.from), c.n), d(c.to));
    }
}

TEST_F(MonthTest, BothRoutesAgreeOnEveryDay)
{
    int mismatches = 0;
    for (QDate day(2019, 1, 1); day <= QDate(2025, 12, 31); day = day.addDays(1))
        for (int n = -30; n <= 30; ++n)
            if (MONATADD(day, n) != ADDMONTH(day, n) || !MONATADD(day, n).isValid()) {
                ADD_FAILURE() << day.toString(Qt::ISODate).toStdString() << " " << n;
                if (++mismatches > 5)
                    return;
            }
}

TEST_F(MonthTest, OmittedDateMeansToday)
{
    clock.setToday(QDate(2023, 2, 14));
    EXPECT_EQ(MONATBOM(), QDate(2023, 2, 1));
    EXPECT_EQ(MONATEOF(), QDate(2023, 2, 28));
    EXPECT_EQ(MONATADD(), QDate(2023, 3, 14));
    EXPECT_EQ(ADDMONTH(), QDate(2023, 3, 14));
    EXPECT_EQ(WEEK(), 7);
    EXPECT_EQ(WEEKDATE(10), QDate(2023, 3, 6));
    EXPECT_EQ(ZINSTAGE(QDate(2023, 1, 14)), 30);
    // An empty date stays empty.
    EXPECT_TRUE(MONATADD(QDate(), 3).isNull());
    EXPECT_TRUE(MONATEOF(QDate()).isNull());
    EXPECT_EQ(WEEK(QDate()), 0);
}

TEST_F(MonthTest, MonthEnds)
{
    for (int day = 1; day <= 29; ++day)
        EXPECT_EQ(MONATEOF(QDate(2024, 2, day)), QDate(2024, 2, 29));
    EXPECT_EQ(MONATEOF(QDate(2023, 12, 5)), QDate(2023, 12, 31));
    EXPECT_EQ(MONATEOF(QDate(2023, 4, 30)), QDate(2023, 4, 30));
    EXPECT_EQ(MONATBOM(QDate(2023, 4, 30)), QDate(2023, 4, 1));
}

TEST_F(MonthTest, ShortMonthNames)
{
    const QStringList expected = {"Jan", "Feb", "März", "April", "Mai", "Juni",
                                  "Juli", "Aug", "Sep", "Okt", "Nov", "Dez"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(MONATKURZNAME(m), expected[m - 1]);
    EXPECT_EQ(MONATKURZNAME(13), QString());
}

TEST_F(MonthTest, WeekNumbers)
{
    const struct {
        const char* date;
        int week;
    } cases[] = {
        {"07.01.2019", 2}, {"02.01.2019", 1}, {"06.01.2019", 1}, {"01.01.2019", 1},
        {"01.01.2021", 53}, {"03.01.2021", 53}, {"04.01.2021", 1}, {"31.12.2020", 53},
        {"31.12.2024", 53}, {"30.12.2024", 53}, {"29.12.2024", 52}, {"01.01.2024", 1},
        {"31.12.2023", 52}, {"31.12.2025", 53}, {"28.12.2026", 53},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WEEK(d(c.date)), c.week) << c.date;
}

TEST_F(MonthTest, WeekMatchesIsoExceptAtTheEndOfDecember)
{
    for (QDate day(2000, 1, 1); day <= QDate(2040, 12, 31); day = day.addDays(1)) {
        int isoYear = 0;
        const int iso = day.weekNumber(&isoYear);
        const int week = WEEK(day);
        if (isoYear > day.year()) {
            // The year's own count goes on instead of week 1.
            EXPECT_EQ(week, WEEK(QDate(day.year(), 12, 31))) << day.toString().toStdString();
            EXPECT_GE(week, 52);
        } else {
            ASSERT_EQ(week, iso) << day.toString(Qt::ISODate).toStdString();
        }
    }
    for (int y = 1990; y <= 2060; ++y) {
        const int last = WEEK(QDate(y, 12, 31));
        EXPECT_TRUE(last == 52 || last == 53) << y;
    }
}

TEST_F(MonthTest, DateOfAWeek)
{
    EXPECT_EQ(WEEKDATE(1, 2019), QDate(2019, 1, 3));
    EXPECT_EQ(WEEKDATE(10, 2019), QDate(2019, 3, 4));
    EXPECT_EQ(WEEKDATE(1, 2026), QDate(2026, 1, 1));
    for (int y = 2000; y <= 2040; ++y) {
        const QDate thursday = WEEKDATE(1, y);
        EXPECT_EQ(thursday.month(), 1);
        EXPECT_EQ(rt::DOW(thursday), 5);
        for (int w = 2; w <= 52; ++w) {
            const QDate monday = WEEKDATE(w, y);
            ASSERT_EQ(rt::DOW(monday), 2);
            ASSERT_EQ(WEEK(monday), w) << y << " " << w;
        }
    }
}

TEST_F(MonthTest, InterestDays)
{
    const struct {
        const char* a;
        const char* b;
        int days;
    } cases[] = {
        {"31.01.2021", "28.02.2021", 28}, {"28.02.2021", "31.03.2021", 32}, {"31.05.2021", "01.06.2021", 1},
        {"30.01.2021", "31.01.2021", 0},  {"15.03.2021", "15.03.2022", 360}, {"31.12.2020", "01.01.2021", 1},
        {"01.01.2021", "01.01.2021", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZINSTAGE(d(c.a), d(c.b)), c.days) << c.a << " " << c.b;
        EXPECT_EQ(ZINSTAGE(d(c.b), d(c.a)), c.days) << c.b << " " << c.a;
    }
}

struct Plan {
    const char* code;
    const char* from;
    const char* to;
    int count;
};

TEST_F(MonthTest, PlanCounts)
{
    const Plan cases[] = {
        {"T1", "01.01.2021", "31.12.2021", 365}, {"W1", "01.01.2021", "31.12.2021", 52},
        {"W2", "01.01.2021", "31.12.2021", 26},  {"M1", "01.01.2021", "31.12.2021", 12},
        {"M2", "01.01.2021", "31.12.2021", 6},   {"M3", "01.01.2021", "31.12.2021", 4},
        {"M4", "01.01.2021", "31.12.2021", 3},   {"M6", "01.01.2021", "31.12.2021", 2},
        {"J1", "01.01.2021", "31.12.2021", 1},   {"  ", "01.01.2021", "31.12.2021", 0},
        {"", "01.01.2021", "31.12.2021", 0},     {"X1", "01.01.2021", "31.12.2021", 0},
        {"M1", "01.01.2021", "01.12.2021", 11},  {"M1", "31.01.2021", "31.12.2021", 12},
        {"T1", "05.05.2021", "05.05.2021", 1},   {"W1", "05.05.2021", "05.05.2021", 0},
        {"M1", "05.05.2021", "05.05.2021", 0},   {"J1", "05.05.2021", "05.05.2021", 1},
        {"T1", "01.01.2024", "31.12.2024", 366}, {"T1", "02.01.2021", "01.01.2021", 0},
        // a day clipped by a short month carries on to the later steps
        {"M1", "31.01.2021", "28.03.2021", 2},   {"M1", "31.01.2021", "29.03.2021", 3},
        {"M2", "31.12.2023", "29.04.2024", 2},   {"M2", "31.12.2023", "30.04.2024", 3},
        {"W1", "01.01.2021", "08.01.2021", 1},   {"W1", "01.01.2021", "09.01.2021", 2},
        {"W2", "28.12.2020", "11.01.2021", 1},   {"W2", "28.12.2020", "12.01.2021", 2},
        // steps of zero never loop
        {"W0", "01.01.2021", "31.12.2021", 0},   {"M0", "01.01.2021", "31.12.2021", 0},
        {"Wx", "01.01.2021", "31.12.2021", 0},   {"M", "01.01.2021", "31.12.2021", 0},
    };
    for (const Plan& c : cases)
        EXPECT_EQ(ANZAHLPLAN(QString::fromLatin1(c.code), d(c.from), d(c.to)), c.count)
            << c.code << " " << c.from << " " << c.to;
    EXPECT_EQ(ANZAHLPLAN(QStringLiteral("M1"), QDate(), QDate(2021, 1, 1)), 0);
    EXPECT_EQ(ANZAHLPLAN(QStringLiteral("W1"), QDate(2021, 1, 1), QDate()), 0);
}

TEST_F(MonthTest, MonthCounts)
{
    EXPECT_EQ(ANZAHLMONAT(d("01.01.2021"), d("31.12.2021")), 12);
    EXPECT_EQ(ANZAHLMONAT(d("15.01.2021"), d("14.02.2021")), 1);
    EXPECT_EQ(ANZAHLMONAT(d("15.01.2021"), d("15.02.2021")), 2);
    EXPECT_EQ(ANZAHLMONAT(d("31.01.2021"), d("31.03.2021")), 3);
    EXPECT_EQ(ANZAHLMONAT(d("01.02.2021"), d("31.01.2021")), 0);
    EXPECT_EQ(ANZAHLMONAT(QDate(), d("31.01.2021")), 0);
}

TEST_F(MonthTest, FrequencyTexts)
{
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"T1", "täglich"}, {"W1", "wöchentlich"}, {"W2", "alle 2 Wochen"}, {"M1", "monatlich"},
        {"M2", "alle 2 Monate"}, {"M3", "alle 3 Monate"}, {"M4", "alle 4 Monate"}, {"M6", "halbjährlich"},
        {"J1", "jährlich"}, {"  ", "keine Angabe"}, {"", "keine Angabe"}, {"W3", "keine Angabe"},
        {"X1", "keine Angabe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LESE_HK(QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;
}

} // namespace
