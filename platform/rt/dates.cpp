#include "platform/rt/dates.h"
#include "platform/rt/settings.h"

namespace rt {

QString DTOS(const QDate& d)
{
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
    return QStringLiteral("%1.%2.%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

int expandYear(int yy)
{
    int epoch = settings().epoch;
    int century = epoch / 100 * 100;
    int y = century + yy;
    if (y < epoch)
        y += 100;
    return y;
}

QDate CTOD(const QString& s)
{
    const QStringList parts = s.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    bool ok1, ok2, ok3;
    QString ys = parts[2].trimmed();
    int d = parts[0].trimmed().toInt(&ok1);
    int m = parts[1].trimmed().toInt(&ok2);
    int y = ys.toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || ys.isEmpty())
        return {};
    if (ys.size() <= 2)
        y = expandYear(y);
    QDate r(y, m, d);
    return r.isValid() ? r : QDate();
}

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
    return d.isValid() ? QDate(d.year(), d.month(), d.daysInMonth()) : QDate();
}

QString monthName(int month)
{
    static const char* const names[] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                        "Juli", "August", "September", "Oktober", "November", "Dezember"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(names[month - 1]);
}

QString CMonth(const QDate& d) { return d.isValid() ? monthName(d.month()) : QString(); }

QString CDoW(const QDate& d)
{
    static const char* const names[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch",
                                        "Donnerstag", "Freitag", "Samstag"};
    int w = DOW(d);
    return w ? QString::fromUtf8(names[w - 1]) : QString();
}

} // namespace rt
