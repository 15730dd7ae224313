/*
 * Translates the frequency codes of plans into texts and counts how often a plan falls due between
 * two dates. The first letter of a code chooses the way of counting and its last digit gives the
 * step.
 */
#include "core/haeufigkeit.h"

#include "core/monat.h"

#include <tuple>

const QList<FrequencyCode>& frequencyCodes()
{
    static const QList<FrequencyCode> codes = {
        {QStringLiteral("T1"), QStringLiteral("täglich")},
        {QStringLiteral("W1"), QStringLiteral("wöchentlich")},
        {QStringLiteral("W2"), QStringLiteral("alle 2 Wochen")},
        {QStringLiteral("M1"), QStringLiteral("monatlich")},
        {QStringLiteral("M2"), QStringLiteral("alle 2 Monate")},
        {QStringLiteral("M3"), QStringLiteral("alle 3 Monate")},
        {QStringLiteral("M4"), QStringLiteral("alle 4 Monate")},
        {QStringLiteral("M6"), QStringLiteral("halbjährlich")},
        {QStringLiteral("J1"), QStringLiteral("jährlich")},
    };
    return codes;
}

QString LESE_HK(const QString& code)
{
    // Compares only the beginning, so a code followed by blanks still finds its text.
    for (const FrequencyCode& f : frequencyCodes())
        if (code.startsWith(f.code))
            return f.text;
    return QStringLiteral("keine Angabe");
}

int ANZAHLPLAN(const QString& code, const QDate& a, const QDate& b)
{
    if (!a.isValid() || !b.isValid())
        return 0;
    // "W2" gives a step of 2. The digit must be the last character; a trailing blank would leave
    // the step at 0.
    int n = 0;
    if (!code.isEmpty() && code.back() >= QLatin1Char('0') && code.back() <= QLatin1Char('9'))
        n = code.back().unicode() - '0';

    if (code.startsWith(QLatin1String("T1")))
        return a <= b ? int(a.daysTo(b)) + 1 : 0;
    if (code.startsWith(QLatin1Char('W'))) {
        // A step of zero would never reach b.
        if (n == 0)
            return 0;
        // Rounds up to whole steps: for "W1", 14 days give (14 + 6) / 7 = 2 and 15 days give 3.
        const qint64 gap = a.daysTo(b);
        return gap > 0 ? int((gap + 7 * n - 1) / (7 * n)) : 0;
    }
    if (code.startsWith(QLatin1Char('M'))) {
        if (n == 0)
            return 0;
        // ADDMONTH step by step in plain numbers: a day clipped by a short
        // month carries on, as it does from one ADDMONTH to the next.
        int y = 0, m = 0, d = 0, by = 0, bm = 0, bd = 0;
        a.getDate(&y, &m, &d);
        b.getDate(&by, &bm, &bd);
        int count = 0;
        // The tuples compare year, month and day in turn. "M1" from 15 January to 15 April counts
        // 3, since April falls on b itself.
        for (; std::tie(y, m, d) < std::tie(by, bm, bd); stepMonths(y, m, d, n))
            ++count;
        return count;
    }
    if (code.startsWith(QLatin1String("J1")))
        return 1;
    return 0;
}

int ANZAHLMONAT(const QDate& a, const QDate& b)
{
    if (!a.isValid() || !b.isValid())
        return 0;
    // Unlike ANZAHLPLAN this includes b: 15 January to 15 April gives 4.
    int count = 0;
    for (QDate d = a; d.isValid() && d <= b; d = ADDMONTH(d, 1))
        ++count;
    return count;
}
