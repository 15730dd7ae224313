/*
 * Computes month bounds, shifts by whole months, week numbers and interest days purely from its
 * arguments, with no shared state. The functions taking a QDate answer an invalid one with an
 * empty date or 0 before any arithmetic. MONATADD jumps straight to the target month and takes its
 * length from MONATEOF, while __ADDMONTH walks there; WEEKDATE finds its weeks by asking WEEK.
 */
#include "core/monat.h"

#include "platform/rt/dates.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Weekdays as DOW counts them.
constexpr int kMonday = 2;
constexpr int kTuesday = 3;
constexpr int kThursday = 5;

bool valid(int y, int m, int d) { return QDate::isValid(y, m, d); }

} // namespace

QDate MONATBOM(const QDate& d)
{
    if (!d.isValid())
        return {};
    return QDate(d.year(), d.month(), 1);
}

QDate MONATEOF(const QDate& d)
{
    if (!d.isValid())
        return {};
    if (d.month() == 12)
        return QDate(d.year(), 12, 31);
    return QDate(d.year(), d.month() + 1, 1).addDays(-1);
}

QDate MONATADD(const QDate& d, int n)
{
    if (!d.isValid())
        return {};
    int t = d.day();
    int m = d.month();
    int y = d.year() + n / 12;
    // Division and remainder both round towards zero, so for a negative n only r months are left
    // to subtract. 15 January 2024 with n = -14 gives y 2023 and r 2; m becomes 13, y 2022 and
    // target 11: 15 November 2022.
    const int r = std::abs(n % 12);
    int target;
    if (n >= 0) {
        target = m + r;
        if (target > 12) {
            target -= 12;
            ++y;
        }
    } else {
        if (r >= m) {
            m += 12;
            --y;
        }
        target = m - r;
    }
    if (!valid(y, target, 1))
        return {};
    const int last = MONATEOF(QDate(y, target, 1)).day();
    if (last < t)
        t = last;
    return QDate(y, target, t);
}

QDate ADDMONTH(const QDate& d, int n)
{
    return __ADDMONTH(d, n);
}

QDate __ADDMONTH(const QDate& d, int n)
{
    if (!d.isValid())
        return {};
    const int t0 = d.day();
    int m = d.month();
    int y = d.year() + n / 12;
    int t = valid(y, m, t0) ? t0 : 28;
    int k = n % 12;
    while (k != 0) {
        const int step = k > 0 ? 1 : -1;
        m += step;
        if (m == 13) {
            m = 1;
            ++y;
        } else if (m == 0) {
            m = 12;
            --y;
        }
        // Each month starts again from the original day, so 31 January passes 28 February and
        // still reaches 31 March.
        if (t < t0)
            t = t0;
        while (t > 1 && !valid(y, m, t))
            --t;
        k -= step;
    }
    return valid(y, m, t) ? QDate(y, m, t) : QDate();
}

int monthLength(int y, int m)
{
    static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && QDate::isLeapYear(y) ? 29 : kLength[m - 1];
}

void stepMonths(int& y, int& m, int& d, int n)
{
    m += n;
    if (m > 12) {
        m -= 12;
        ++y;
    }
    d = std::min(d, monthLength(y, m));
}

QString MONATKURZNAME(int month)
{
    const QString name = rt::monthName(month);
    return name.size() > 5 ? name.left(3) : name;
}

int WEEK(const QDate& d)
{
    if (!d.isValid())
        return 0;
    const QDate jan1(d.year(), 1, 1);
    const int j = rt::DOW(jan1);
    QDate s = jan1;
    while (rt::DOW(s) != kMonday)
        s = s.addDays(1);
    // With 1 January on Tuesday to Thursday, week 1 began in December. From Friday to Sunday the
    // days before the first Monday take the previous year's last week: 1 January 2021 gets 53.
    const bool countsJan1 = j >= kTuesday && j <= kThursday;
    if (d < s) {
        if (countsJan1)
            return 1;
        const QDate prev(d.year() - 1, 12, 31);
        return prev.isValid() ? WEEK(prev) : 0;
    }
    if (countsJan1)
        s = s.addDays(-7);
    return int(s.daysTo(d) / 7) + 1;
}

QDate WEEKDATE(int w, int year)
{
    QDate m2(year, 1, 2);
    if (!m2.isValid())
        return {};
    // Week 2 begins between 5 and 11 January.
    for (int i = 0; i < 14 && WEEK(m2) != 2; ++i)
        m2 = m2.addDays(1);
    if (w > 1)
        return m2.addDays(qint64(w - 2) * 7);
    // Four days before the Monday of week 2 is a Thursday, which stays inside the year; the Monday
    // of week 1 may lie in December.
    return m2.addDays(-4);
}

int ZINSTAGE(const QDate& a, const QDate& b)
{
    if (!a.isValid() || !b.isValid())
        return 0;
    const QDate& from = a <= b ? a : b;
    const QDate& to = a <= b ? b : a;
    const int da = from.day() == 31 ? 30 : from.day();
    const int db = to.day() == 31 ? 30 : to.day();
    return 360 * (to.year() - from.year()) + 30 * (to.month() - from.month()) + (db - da);
}
