/*
 * Converts dates to and from the compact YYYYMMDD form and the German DD.MM.YYYY form, and takes
 * them apart into month, weekday and names. Reading German dates tries the fixed ten-character
 * form first and falls back to a slower parser for short or loosely spaced input. An invalid QDate
 * stands for the empty date throughout: text that cannot be read yields one, and the functions
 * taking a date answer it with blanks, 0, an empty string or another invalid date.
 */
#include "platform/rt/dates.h"
#include "platform/rt/settings.h"

#include <algorithm>
#include <limits>

namespace rt {

QString DTOS(const QDate& d)
{
    // Blanks of the same width, so the result is eight characters long for an empty date too.
    if (!d.isValid())
        return QString(8, QLatin1Char(' '));
    return QStringLiteral("%1%2%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QDate STOD(const QString& s)
{
    QString t = s.trimmed();
    // Checked after trimming, so the eight blanks DTOS writes for an empty date read back as an
    // invalid date.
    if (t.size() != 8)
        return {};
    bool ok1, ok2, ok3;
    int y = t.left(4).toInt(&ok1);
    int m = t.mid(4, 2).toInt(&ok2);
    int d = t.mid(6, 2).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return {};
    QDate r(y, m, d);
    return r.isValid() ? r : QDate();
}

QString DTOC(const QDate& d)
{
    if (!d.isValid())
        return QStringLiteral("  .  .    ");
    int day = 0, month = 0, year = 0;
    d.getDate(&year, &month, &day);
    // The digit-by-digit form below has room for exactly four year digits and no sign, so other
    // years take the general way.
    if (year < 1 || year > 9999)
        return QStringLiteral("%1.%2.%3")
            .arg(day, 2, 10, QLatin1Char('0'))
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(year, 4, 10, QLatin1Char('0'));
    // Written digit by digit: lists write a date per row, and arg() parses
    // its pattern three times over.
    const char16_t text[10] = {char16_t(u'0' + day / 10),        char16_t(u'0' + day % 10),
                               u'.',
                               char16_t(u'0' + month / 10),      char16_t(u'0' + month % 10),
                               u'.',
                               char16_t(u'0' + year / 1000),     char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10),  char16_t(u'0' + year % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// Places a two-digit year in the hundred years that start at the epoch. With an epoch of 1950 the
// century is 1900: 50 stays 1950, while 49 gives 1949, lies before the epoch and becomes 2049.
int expandYear(int yy)
{
    int epoch = settings().epoch;
    int century = epoch / 100 * 100;
    int y = century + yy;
    if (y < epoch)
        y += 100;
    return y;
}

namespace {

// A whole number of a date part: an optional sign and digits in the range of
// an int, as toInt reads it, without its locale machinery (charts parse a
// date per bar).
int datePart(QStringView t, bool* ok)
{
    *ok = false;
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    // Nothing left after the optional sign: an empty part or a lone sign is no number.
    if (i == t.size())
        return 0;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        v = v * 10 + (c - u'0');
        // Stops long before qint64 could overflow. The limit is one above the largest int, because
        // the smallest int has that magnitude; the same magnitude without a minus is rejected
        // after the loop.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return 0;
    *ok = true;
    return int(v);
}

// The form dates are written in, "DD.MM.YYYY", straight from its digits;
// false for any other form. The parts are not checked for a real date.
bool writtenParts(const QString& s, int& year, int& month, int& day)
{
    if (s.size() != 10)
        return false;
    const QChar* c = s.constData();
    if (c[2] != u'.' || c[5] != u'.')
        return false;
    unsigned v[10];
    for (int i = 0; i < 10; ++i)
        v[i] = unsigned(c[i].unicode()) - u'0'; // a non-digit wraps far above 9
    // Positions 2 and 5 hold the points and are left out; one maximum covers the eight digits.
    if (std::max({v[0], v[1], v[3], v[4], v[6], v[7], v[8], v[9]}) > 9)
        return false;
    year = int(((v[6] * 10 + v[7]) * 10 + v[8]) * 10 + v[9]);
    month = int(v[3] * 10 + v[4]);
    day = int(v[0] * 10 + v[1]);
    return true;
}

} // namespace

QDate CTOD(const QString& s)
{
    // A match here is final: "31.02.2024" has the written form but is no real date, and the parser
    // below would not accept it either.
    if (int y, m, d; writtenParts(s, y, m, d)) {
        const QDate r(y, m, d);
        return r.isValid() ? r : QDate();
    }
    // Day, month and year between exactly two points, each part trimmed.
    const QStringView t = QStringView(s).trimmed();
    const qsizetype first = t.indexOf(QLatin1Char('.'));
    const qsizetype second = first < 0 ? -1 : t.indexOf(QLatin1Char('.'), first + 1);
    if (second < 0 || t.indexOf(QLatin1Char('.'), second + 1) >= 0)
        return {};
    bool ok1, ok2, ok3;
    const QStringView ys = t.sliced(second + 1).trimmed();
    int d = datePart(t.first(first).trimmed(), &ok1);
    int m = datePart(t.sliced(first + 1, second - first - 1).trimmed(), &ok2);
    int y = datePart(ys, &ok3);
    if (!ok1 || !ok2 || !ok3 || ys.isEmpty())
        return {};
    // Goes by the length of the text, not by its value: "24" is expanded to a full year, "0024"
    // stays the year 24.
    if (ys.size() <= 2)
        y = expandYear(y);
    QDate r(y, m, d);
    return r.isValid() ? r : QDate();
}

// Gives the same month as Month(CTOD(s)), but builds no QDate for the usual written form; 0 when
// the text is no real date.
int monthOfText(const QString& s)
{
    if (int y, m, d; writtenParts(s, y, m, d))
        return QDate::isValid(y, m, d) ? m : 0;
    return Month(CTOD(s));
}

// Numbers the week from Sunday = 1 to Saturday = 7, with 0 for an invalid date. Qt's Sunday gives
// 7 % 7 + 1 = 1, its Monday 1 % 7 + 1 = 2.
int DOW(const QDate& d)
{
    if (!d.isValid())
        return 0;
    return d.dayOfWeek() % 7 + 1; // Qt: Monday=1..Sunday=7
}

int Day(const QDate& d) { return d.isValid() ? d.day() : 0; }
int Month(const QDate& d) { return d.isValid() ? d.month() : 0; }
int Year(const QDate& d) { return d.isValid() ? d.year() : 0; }

QDate BoM(const QDate& d)
{
    return d.isValid() ? QDate(d.year(), d.month(), 1) : QDate();
}

QDate EoM(const QDate& d)
{
    // daysInMonth() knows leap years: any day in February 2024 gives the 29th.
    return d.isValid() ? QDate(d.year(), d.month(), d.daysInMonth()) : QDate();
}

QString monthName(int month)
{
    static const char* const names[] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                        "Juli", "August", "September", "Oktober", "November", "Dezember"};
    if (month < 1 || month > 12)
        return {};
    // Decoded as UTF-8 because of the umlaut in "März".
    return QString::fromUtf8(names[month - 1]);
}

QString CMonth(const QDate& d) { return d.isValid() ? monthName(d.month()) : QString(); }

QString CDoW(const QDate& d)
{
    static const char* const names[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch",
                                        "Donnerstag", "Freitag", "Samstag"};
    // DOW's 0 for an invalid date must be caught before it is used as index - 1.
    int w = DOW(d);
    return w ? QString::fromUtf8(names[w - 1]) : QString();
}

} // namespace rt
