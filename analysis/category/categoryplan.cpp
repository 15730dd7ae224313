#include "analysis/category/categoryplan.h"

#include "core/haeufigkeit.h"
#include "core/monat.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/hinweisbox.h"
#include "platform/rt/storeddate.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <numeric>
#include <cstring>

namespace analysis::category {

namespace {

// How a frequency code steps from one occurrence to the next.
struct Step {
    int days = 0;
    int months = 0;
    bool valid() const { return days > 0 || months > 0; }
};

int stepDigit(const QString& code)
{
    const QChar c = code.isEmpty() ? QChar() : code.back();
    return c >= QLatin1Char('1') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

// Weekly and monthly codes step by their digit; one without a digit from 1
// to 9 has no step, so it counts nothing and never loops.
Step stepOf(const QString& code)
{
    if (code == QLatin1String("T1"))
        return {1, 0};
    if (code.startsWith(QLatin1Char('W')))
        return {7 * stepDigit(code), 0};
    if (code.startsWith(QLatin1Char('M')))
        return {0, stepDigit(code)};
    if (code.startsWith(QLatin1Char('J')))
        return {0, 12};
    return {};
}

// A date as plain numbers: a walk over many occurrences converts no Julian
// day numbers.
struct Day {
    int y = 0, m = 0, d = 0;
    auto operator<=>(const Day&) const = default;
    static Day of(const QDate& q)
    {
        Day x;
        q.getDate(&x.y, &x.m, &x.d);
        return x;
    }
    QDate date() const { return QDate(y, m, d); }
};

Day addMonths(Day x, int n)
{
    stepMonths(x.y, x.m, x.d, n);
    return x;
}

Day addDays(Day x, int n)
{
    x.d += n;
    for (int length = monthLength(x.y, x.m); x.d > length; length = monthLength(x.y, x.m)) {
        x.d -= length;
        if (++x.m > 12) {
            x.m = 1;
            ++x.y;
        }
    }
    return x;
}

Day next(const Day& x, const Step& s) { return s.days > 0 ? addDays(x, s.days) : addMonths(x, s.months); }

// The first occurrence not before `from`, stepped from `d`, found at once.
// A month step lands on month start + k·n; its day is the smallest of d's
// day and the lengths of the months landed on before, as stepping with
// ADDMONTH leaves it.
Day advance(const QDate& d, const Step& s, const QDate& from)
{
    if (d >= from)
        return Day::of(d);
    if (s.days > 0) {
        const qint64 gap = d.daysTo(from);
        return Day::of(d.addDays((gap + s.days - 1) / s.days * s.days));
    }
    const Day b = Day::of(d);
    const Day f = Day::of(from);
    const int n = s.months;
    const int start = b.y * 12 + b.m - 1;
    const int k = (f.y * 12 + f.m - 1 - start + n - 1) / n;
    // The months landed on repeat after `cycle` steps; once they held no
    // February, or the day is down to 28, no later month clips it further.
    const int cycle = 12 / std::gcd(n, 12);
    bool february = false;
    int day = b.d;
    for (int j = 1; j <= k && day > 28; ++j) {
        const int at = start + j * n;
        const int m = at % 12 + 1;
        day = std::min(day, monthLength(at / 12, m));
        february = february || m == 2;
        if (j >= cycle && !february)
            break;
    }
    const int at = start + k * n;
    const Day x{at / 12, at % 12 + 1, day};
    return x < f ? addMonths(x, n) : x;
}

// Calls `take`(day) for each date on which an entry falls inside the window:
// stepped from `beginn`, an occurrence on the last date not counted.
template <class Take>
void forEachOccurrence(const QString& code, const QDate& beginn, const QDate& ende, const Period& window, Take take)
{
    const Step step = stepOf(code);
    const QDate lastDate = ende.isValid() ? std::min(ende, window.end) : window.end;
    if (!step.valid() || !beginn.isValid() || beginn > window.end || lastDate < window.start)
        return;
    const Day last = Day::of(lastDate);
    for (Day d = advance(beginn, step, window.start); d < last; d = next(d, step))
        take(d);
}

// Calls `take`(year, month, count, lastDay) for each month, in order, in
// which forEachOccurrence would take dates: `count` of them, `lastDay` when
// the month's last day is one. A day or week step is counted per month
// instead of walked date by date.
template <class Take>
void forEachOccurrenceMonth(const Step& step, const QDate& beginn, const QDate& ende, const Period& window,
                            Take take)
{
    const QDate lastDate = ende.isValid() ? std::min(ende, window.end) : window.end;
    if (!step.valid() || !beginn.isValid() || beginn > window.end || lastDate < window.start)
        return;
    const Day last = Day::of(lastDate);
    Day d = advance(beginn, step, window.start);
    if (step.days == 0) {
        for (; d < last; d = next(d, step))
            take(d.y, d.m, 1, d.d == monthLength(d.y, d.m));
        return;
    }
    if (!(d < last))
        return;
    // Julian day numbers: the dates are first + k·s before `end`. `next`
    // is the first of them not counted yet, so a month costs one division.
    const qint64 s = step.days;
    const qint64 first = d.date().toJulianDay();
    const qint64 end = lastDate.toJulianDay();
    qint64 next = first;
    int y = d.y, m = d.m;
    for (qint64 monthStart = first - (d.d - 1); monthStart < end;) {
        const int length = monthLength(y, m);
        const qint64 monthEnd = monthStart + length - 1;
        const qint64 upTo = std::min(monthEnd, end - 1);
        if (next <= upTo) {
            const qint64 count = (upTo - next) / s + 1;
            const qint64 lastTaken = next + (count - 1) * s;
            take(y, m, int(count), monthEnd < end && lastTaken == monthEnd);
            next = lastTaken + s;
        }
        monthStart += length;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
}

// The budget entries of one category in order "BAHGUGBeg".
struct BudgetEntry {
    QDate beginn, ende;
    QString code;
    Step step; // of `code`
    Money betrag;
    bool autobuch = false;
    QString bemerkung;
};

// The budget entries by packed category key, each category's in order
// "BAHGUGBeg".
using BudgetEntries = QHash<std::uint64_t, QList<BudgetEntry>>;

BudgetEntries readBudget(const StoredRecords& records)
{
    table::DBSERVER& db = *goBudgetDB;
    auto def = [&](table::Field f) { return fieldDef(db, f); };
    namespace b = fld::Budget;
    const table::FieldDef ba = def(b::BA), hg = def(b::HG), ug = def(b::UG), beginn = def(b::Beginn),
                          ende = def(b::Ende), hk = def(b::HK), betrag = def(b::PlanBetrag), autobuch = def(b::Auto),
                          bemerkung = def(b::Bemerkung);
    auto stored = [](const char* r, const table::FieldDef& f) { return QByteArrayView(r + f.offset, f.width); };
    auto code = [](const char* r, const table::FieldDef& f) { return trimmedText(r, f, true); };
    ShortTexts codes;
    BudgetEntries out;
    std::uint64_t runKey = 0;
    QList<BudgetEntry>* run = nullptr;
    forEachRecord(records, [&](std::uint32_t, const char* r) {
        // The order keeps a category's entries together.
        const std::uint64_t key = packedKey(r + ba.offset, r + hg.offset, r + ug.offset);
        if (!run || key != runKey) {
            runKey = key;
            run = &out[key];
        }
        const QString hkCode = codes.of(r, hk, code);
        run->append(BudgetEntry{rt::storedDate(stored(r, beginn)), rt::storedDate(stored(r, ende)), hkCode,
                                stepOf(hkCode), Money::fromCents(table::decodeCents(betrag, r)),
                                table::decodeField(autobuch, r).toBool(), trimmedText(r, bemerkung)});
    });
    return out;
}

// The budget entries in order "BAHGUGBeg". Every plan table reads them all:
// while the stored entries are those of the last read, its entries serve
// instead of being converted again.
BudgetEntries currentBudget()
{
    static StoredRecords readFrom;
    static BudgetEntries last;
    static bool valid = false;
    goBudgetDB->SETORDER(QStringLiteral("BAHGUGBeg"));
    StoredRecords records = storedRecords(*goBudgetDB);
    if (!valid || !records.sameAs(readFrom)) {
        last = readBudget(records);
        readFrom = std::move(records);
        valid = true;
    }
    return last;
}

// The budget entries handed out by category: read once, and once for all
// the tables of one computation (CategoryAccountsHeld).
class BudgetWalk {
public:
    BudgetWalk()
    {
        static quint64 heldOf = 0;
        static BudgetEntries held;
        const quint64 generation = categoryHoldGeneration();
        if (generation != 0 && generation == heldOf) {
            m_entries = held;
            return;
        }
        m_entries = currentBudget();
        heldOf = generation;
        held = generation != 0 ? m_entries : BudgetEntries();
    }

    template <class Take>
    void run(const CategorySubAccount& sub, Take take) const
    {
        const auto found = m_entries.constFind(packedKey(sub.keyBytes));
        if (found != m_entries.cend())
            for (const BudgetEntry& e : *found)
                take(e);
    }

private:
    BudgetEntries m_entries;
};

CategoryTable monthPlan(const Period& window)
{
    BudgetWalk budget;
    TableShape shape;
    shape.expensesTotal = QStringLiteral("Summe Ausgaben");
    shape.incomeTotal = QStringLiteral("Summe Einnahmen");
    return buildCategoryTable(shape, [&](const CategorySubAccount& sub, QList<Money>& values) {
        budget.run(sub, [&](const BudgetEntry& e) {
            forEachOccurrenceMonth(e.step, e.beginn, e.ende, window,
                                   [&](int, int m, int count, bool) { values[m - 1] += e.betrag * count; });
        });
        return true;
    });
}

} // namespace

QList<QDate> planOccurrences(const QString& code, const QDate& beginn, const QDate& ende, const Period& window)
{
    QList<QDate> out;
    forEachOccurrence(code, beginn, ende, window, [&](const Day& d) { out << d.date(); });
    return out;
}

QList<MonthOccurrences> planMonths(const QString& code, const QDate& beginn, const QDate& ende, const Period& window)
{
    QList<MonthOccurrences> out;
    forEachOccurrenceMonth(stepOf(code), beginn, ende, window,
                           [&](int y, int m, int count, bool lastDay) { out.append({y, m, count, lastDay}); });
    return out;
}

CategoryTable BERECHNUNGMONATPLAN(const CategoryChoices& c)
{
    return monthPlan(periodOf(yearItem(c), c.NJE, c.NME));
}

CategoryTable BERECHNUNGMONATPLAN2J(const CategoryChoices& c)
{
    return monthPlan(periodOf(QString::number(c.bisJahr), c.NJE, c.NME));
}

void BERECHNUNGMONATPLANXJ(const CategoryChoices& c, CategoryTableSlots& years)
{
    const int a = c.abJahr;
    const int count = std::min(kYears, c.bisJahr - a + 1);
    if (count <= 0)
        return;
    // Each entry is read once and expanded into every year of the range,
    // the years' months side by side.
    BudgetWalk budget;
    TableShape shape;
    shape.width = count * kMonths;
    shape.expensesTotal = QStringLiteral("Summe Ausgaben");
    shape.incomeTotal = QStringLiteral("Summe Einnahmen");
    const Period range{QDate(a, 1, 1), QDate(a + count - 1, 12, 31), false};
    const CategoryTable wide = buildCategoryTable(shape, [&](const CategorySubAccount& sub, QList<Money>& values) {
        budget.run(sub, [&](const BudgetEntry& e) {
            // One walk over the whole range: a year's window ends before its
            // 31 December, so that day counts in no year.
            forEachOccurrenceMonth(e.step, e.beginn, e.ende, range, [&](int y, int m, int n, bool lastDay) {
                if (m == 12 && lastDay)
                    --n;
                values[(y - a) * kMonths + m - 1] += e.betrag * n;
            });
        });
        return true;
    });
    splitYears(wide, count, years);
}

CategoryTable yearPlan(const CategoryChoices& c)
{
    const int ab = c.abJahr;
    const int bis = c.bisJahr;
    BudgetWalk budget;
    TableShape shape;
    shape.width = kYears;
    shape.divisor = std::min(kYears, std::max(1, bis - ab + 1));
    // The first and last days of the years, made once for every entry.
    std::array<QDate, kYears> yearStart, yearEnd;
    for (int i = 0; i < kYears; ++i) {
        yearStart[size_t(i)] = QDate(ab + i, 1, 1);
        yearEnd[size_t(i)] = QDate(ab + i, 12, 31);
    }
    const QDate endOfBis(bis, 12, 31);
    return buildCategoryTable(shape, [&](const CategorySubAccount& sub, QList<Money>& values) {
        budget.run(sub, [&](const BudgetEntry& e) {
            if (e.code.isEmpty() || !e.beginn.isValid())
                return;
            const QDate lastOfPlan = e.ende.isValid() ? e.ende : endOfBis;
            const int n = stepDigit(e.code);
            // A monthly rhythm of more than one month runs on into later years.
            const bool rhythm = e.code.startsWith(QLatin1Char('M')) && n > 1;
            QDate stepped = e.beginn;
            // Years and day taken apart once: each is a conversion of the day number.
            int beginYear = 0, beginMonth = 0, beginDay = 0;
            e.beginn.getDate(&beginYear, &beginMonth, &beginDay);
            const int lastYear = lastOfPlan.year();
            int steppedYear = beginYear;
            const int to = std::min({bis, lastYear, ab + kYears - 1});
            for (int y = std::max(ab, beginYear); y <= to; ++y) {
                QDate first = e.beginn;
                if (y > beginYear) {
                    if (rhythm) {
                        if (stepped.isValid() && steppedYear < y) {
                            stepped = advance(stepped, Step{0, n}, yearStart[size_t(y - ab)]).date();
                            steppedYear = stepped.year();
                        }
                        first = stepped;
                    } else {
                        first = QDate(y, 1, beginDay);
                    }
                }
                const QDate last = lastYear > y ? yearEnd[size_t(y - ab)] : lastOfPlan;
                values[y - ab] += e.betrag * ANZAHLPLAN(e.code, first, last);
            }
        });
        return true;
    });
}

CategoryTable BERECHNUNGJAHRPLAN(const CategoryChoices& c, QWidget* owner)
{
    HINWEISBOX notice(owner);
    notice.SHOW();
    notice.TEXTZEILE(QStringLiteral("Berechnung Plan Jahreswerte ..."));
    CategoryTable t = yearPlan(c);
    notice.ENDHINWEIS();
    return t;
}

BudgetPlan BERECHNUNGBUDGETPLAN(const CategoryChoices& c)
{
    const Period window = periodOf(c.jahr, c.NJE, c.NME);
    BudgetWalk budget;
    BudgetPlan rows;
    Money expenses, income, groupSum;
    int listed = 0;
    const QString summe = QStringLiteral("Summe");

    CategoryWalk walk;
    walk.beginGroup = [&](const CategoryGroup&) {
        groupSum = Money();
        listed = 0;
    };
    walk.subAccount = [&](const CategorySubAccount& sub) {
        budget.run(sub, [&](const BudgetEntry& e) {
            QDate d = e.beginn;
            const QDate last = e.ende.isValid() ? e.ende : window.end;
            if (!d.isValid() || d > window.end || last < window.start || e.code.isEmpty())
                return;
            if (d < window.start) {
                if (!e.step.valid())
                    return;
                d = advance(d, e.step, window.start).date();
            }
            const QDate to = std::min(last, window.end);
            const int count = d < to ? ANZAHLPLAN(e.code, d, to) : 0;
            const Money amount = e.betrag * count;
            groupSum += amount;
            ++listed;
            rows.append({QString(), sub.name, sub.key(), e.beginn,
                         e.ende.isValid() ? rt::DTOC(e.ende) : QStringLiteral("unklar"), LESE_HK(e.code),
                         QString::number(count) + QStringLiteral(" x"), e.betrag, amount,
                         e.autobuch ? QStringLiteral("Ja") : QStringLiteral("Nein"), e.bemerkung});
        });
        return true;
    };
    walk.endGroup = [&](const CategoryGroup& g) {
        if (listed == 0)
            return;
        BudgetPlanRow row;
        row.label = summe;
        row.name = g.name;
        row.key = g.kind + g.hg;
        row.betrag = groupSum;
        rows.append(row);
        (g.kind == QLatin1String("A") ? expenses : income) += groupSum;
    };
    walk.endSection = [&](const QString& kind, const QString& nextKind) {
        if (kind == QLatin1String("A") && nextKind == QLatin1String("E")) {
            BudgetPlanRow row;
            row.label = summe;
            row.name = QStringLiteral("AUSGABEN");
            row.key = kind;
            row.betrag = expenses;
            rows.append(row);
        }
    };
    walkCategoryAccounts(walk);

    BudgetPlanRow total;
    total.label = summe;
    total.name = QStringLiteral("EINNAHMEN");
    total.key = QStringLiteral("E");
    total.betrag = income;
    rows.append(total);
    BudgetPlanRow diff;
    diff.label = QStringLiteral("Differenz");
    diff.name = QStringLiteral("EINNAHMEN-AUSGABEN");
    diff.betrag = income - expenses;
    rows.append(diff);
    return rows;
}

} // namespace analysis::category
