/*
 * Builds the holiday rows of one year. Easter comes from integer arithmetic in ostersonntag;
 * FEIERTAGGESETZ adds fixed dates directly and most movable ones as day offsets from Easter.
 * Candidates pass through the local add, which appends a row only if its condition on country or
 * regional flag holds. Sorting comes last, so the order of the add calls matters just for equal
 * dates.
 */
#include "calculator/feiertage.h"

#include "platform/rt/clock.h"

#include <algorithm>

namespace calc {

// For 2024, x is 13 and m is 204; g is 10, so d = (204 - 110) mod 30 = 4 and e = 2521 mod 7 = 1.
// The result is 28 March plus 3 days, 31 March. d - e can be negative: 2008 gives -5, 23 March.
QDate ostersonntag(int Y)
{
    const int s = Y < 1600 ? 5 : (Y < 2000 ? 6 : 7);
    const int x = Y / 100 - s;
    int m;
    if (x > 13)
        m = x + 190;
    else if (x == 13)
        m = 204;
    else if (x < 11)
        m = 202;
    else
        m = 203;
    const int q = Y / 4;
    const int g = Y % 19;
    // The remainder of a negative number is taken as the positive one.
    auto mod = [](int a, int b) { return ((a % b) + b) % b; };
    int d = mod(m - 11 * g, 30);
    // In 1981 d comes out as 29 and is lowered to 28, which gives 19 April; 29 would give 26
    // April, a day past the latest possible Easter.
    if (d >= 28 && (m == 202 || m == 204 || m == 205))
        d = d - 1;
    const int e = mod(Y + q + d - x, 7);
    return QDate(Y, 3, 28).addDays(d - e);
}

QList<Feiertag> FEIERTAGGESETZ(std::optional<int> year, std::optional<QString> country,
                               std::optional<QString> regions)
{
    const int Y = year ? *year : rt::Today().year();
    QString land;
    QString flags;
    // Without a country the regions argument is ignored too, even if it was passed.
    if (!country) {
        land = QStringLiteral("D");
        flags = QStringLiteral("0000000");
    } else {
        land = *country;
        flags = regions ? *regions : QStringLiteral("0000000");
    }
    const bool D = land == QLatin1String("D");
    const bool A = land == QLatin1String("A");
    const QDate ostern = ostersonntag(Y);

    const QString gemeinsamFest = QStringLiteral("gemeinsam und ") + QStringLiteral("feststehend ");
    const QString gemeinsamBeweglich = QStringLiteral("gemeinsam und ") + QStringLiteral("beweglich ");
    const QString regionalFest = QStringLiteral("regional und ") + QStringLiteral("feststehend ");
    const QString regionalBeweglich = QStringLiteral("regional und ") + QStringLiteral("beweglich ");

    QList<Feiertag> rows;
    auto add = [&](bool when, const QString& name, const QDate& date, const QString& art) {
        if (when)
            rows.append({name, date, art});
    };
    add(true, QStringLiteral("Neujahrstag"), QDate(Y, 1, 1), gemeinsamFest);
    add(true, QStringLiteral("Tag der Arbeit"), QDate(Y, 5, 1), gemeinsamFest);
    add(D, QStringLiteral("Tag der Einheit"), QDate(Y, 10, 3), gemeinsamFest);
    add(A, QStringLiteral("Heilige Drei Könige"), QDate(Y, 1, 6), gemeinsamFest);
    add(A, QStringLiteral("Mariä Himmelfahrt"), QDate(Y, 8, 15), gemeinsamFest);
    add(A, QStringLiteral("Nationalfeiertag"), QDate(Y, 10, 26), gemeinsamFest);
    add(A, QStringLiteral("Allerheiligen"), QDate(Y, 11, 1), gemeinsamFest);
    add(A, QStringLiteral("Mariä Empfängnis"), QDate(Y, 12, 8), gemeinsamFest);
    add(true, QStringLiteral("1. Weihnachtstag"), QDate(Y, 12, 25), gemeinsamFest);
    add(true, QStringLiteral("2. Weihnachtstag"), QDate(Y, 12, 26), gemeinsamFest);
    add(D, QStringLiteral("Karfreitag"), ostern.addDays(-2), gemeinsamBeweglich);
    add(A, QStringLiteral("Fronleichnam"), ostern.addDays(60), gemeinsamBeweglich);
    add(true, QStringLiteral("Ostersonntag"), ostern, gemeinsamBeweglich);
    add(true, QStringLiteral("Ostermontag"), ostern.addDays(1), gemeinsamBeweglich);
    add(true, QStringLiteral("Christi Himmelfahrt"), ostern.addDays(39), gemeinsamBeweglich);
    add(true, QStringLiteral("Pfingstsonntag"), ostern.addDays(49), gemeinsamBeweglich);
    add(true, QStringLiteral("Pfingstmontag"), ostern.addDays(50), gemeinsamBeweglich);

    // k counts from 1; a string shorter than k leaves that holiday out.
    auto flag = [&](int k) { return k <= flags.size() && flags.at(k - 1) >= QLatin1Char('1'); };
    // Weekday of 25 December counted 1 for Sunday to 7 for Saturday, a Sunday as 8.
    const int w = QDate(Y, 12, 25).dayOfWeek() % 7 + 1;
    // The result is the Wednesday from 16 to 22 November. In 2024, 25 December is a Wednesday, so
    // w is 4 and the date 20 November. A Sunday, as in 2022, has to count as 8 for the 16th; 1
    // would give the 23rd, a week late.
    const int bussUndBettag = w == 1 ? 8 : w;
    add(flag(1), QStringLiteral("Heilige Drei Könige"), QDate(Y, 1, 6), regionalFest);
    add(flag(2), QStringLiteral("Fronleichnam"), ostern.addDays(60), regionalBeweglich);
    add(flag(3), QStringLiteral("Friedensfest"), QDate(Y, 8, 8), regionalFest);
    add(flag(4), QStringLiteral("Mariä Himmelfahrt"), QDate(Y, 8, 15), regionalFest);
    add(flag(5), QStringLiteral("Reformationstag"), QDate(Y, 10, 31), regionalFest);
    add(flag(6), QStringLiteral("Allerheiligen"), QDate(Y, 11, 1), regionalFest);
    add(flag(7), QStringLiteral("Buß- und Bettag"), QDate(Y, 11, 24).addDays(-bussUndBettag), regionalBeweglich);

    // Rows of one date keep the order of the add calls: in 2008 Tag der Arbeit stands before
    // Christi Himmelfahrt, both on 1 May.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Feiertag& a, const Feiertag& b) { return a.datum < b.datum; });
    return rows;
}

} // namespace calc
