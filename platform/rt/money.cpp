/*
 * Turns text and doubles into whole cents, and cents back into text. Parsing works on the digits
 * alone without going through a double; fromDouble, multiplied and divided do use one and leave
 * the rounding to rt::roundScaled. Output starts from the integer: the toString family uses fixed
 * separators through rt::decimalText, while toGroupedText takes those of the run time's settings
 * through rt::groupedText.
 */
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"

#include <algorithm>
#include <cmath>

Money Money::fromDouble(double value)
{
    // Where roundScaled has no result, for a value not finite or too large, the amount becomes 0.
    auto c = rt::roundScaled(value, 2);
    return fromCents(c.value_or(0));
}

namespace {

// The first group of a number with thousands points: one to three digits,
// not beginning with 0 ("0.125" is no 125).
bool leadingGroup(const QString& group)
{
    return !group.isEmpty() && group.size() <= 3 && !group.startsWith(QLatin1Char('0'));
}

} // namespace

std::optional<Money> Money::parse(const QString& input)
{
    QString t = input.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool neg = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        neg = t[0] == QLatin1Char('-');
        t = t.mid(1).trimmed();
    }
    QString intPart, frac;
    int comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        if (t.indexOf(QLatin1Char(','), comma + 1) >= 0)
            return std::nullopt;
        intPart = t.left(comma);
        frac = t.mid(comma + 1);
        // points before the comma are thousands separators in groups of three
        if (intPart.contains(QLatin1Char('.'))) {
            const QStringList groups = intPart.split(QLatin1Char('.'));
            for (int i = 1; i < groups.size(); ++i)
                if (groups[i].size() != 3)
                    return std::nullopt;
            if (!leadingGroup(groups[0]))
                return std::nullopt;
            intPart = groups.join(QString());
        }
    } else {
        const QStringList groups = t.split(QLatin1Char('.'));
        // Without a comma, a single point is decimal unless exactly three characters follow it:
        // "12.5" is 1250 cents, "1.234" is 123400.
        if (groups.size() == 2 && groups[1].size() != 3) {
            intPart = groups[0];
            frac = groups[1];
        } else {
            for (int i = 1; i < groups.size(); ++i)
                if (groups[i].size() != 3)
                    return std::nullopt;
            if (groups.size() > 1 && !leadingGroup(groups[0]))
                return std::nullopt;
            intPart = groups.join(QString());
        }
    }
    if (intPart.isEmpty() && frac.isEmpty())
        return std::nullopt;
    // 16 integer digits and two decimals make at most 18 digits, so the sums below stay within 64
    // bits.
    if (frac.size() > 2 || intPart.size() > 16)
        return std::nullopt;
    for (QChar c : intPart + frac)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    std::int64_t v = 0;
    for (QChar c : intPart)
        v = v * 10 + (c.unicode() - '0');
    std::int64_t f = 0;
    // A missing place counts as 0: "12,5" gives f = 50 and v = 1250.
    for (int i = 0; i < 2; ++i)
        f = f * 10 + (i < frac.size() ? frac[i].unicode() - '0' : 0);
    v = v * 100 + f;
    return fromCents(neg ? -v : v);
}

static QString format(std::int64_t cents, QChar decimal, QChar thousands)
{
    return rt::decimalText(cents, 2, decimal, thousands);
}

QString Money::toString() const { return format(m_cents, QLatin1Char(','), QChar()); }
QString Money::toStringGrouped() const { return format(m_cents, QLatin1Char(','), QLatin1Char('.')); }
QString Money::toPlainString() const { return format(m_cents, QLatin1Char('.'), QChar()); }

QString Money::toGroupedText(int decimals, int intPlaces) const
{
    // Clamped here as well as in scaled, so that number and places agree: with 3 places passed on,
    // 1234 cents would read "1,234".
    decimals = std::clamp(decimals, 0, 2);
    return rt::groupedText(scaled(decimals), decimals, intPlaces);
}

std::int64_t Money::scaled(int decimals) const
{
    decimals = std::clamp(decimals, 0, 2);
    if (decimals == 2)
        return m_cents;
    const std::int64_t unit = decimals == 1 ? 10 : 100;
    const bool neg = m_cents < 0;
    // Adding 1 before the negation keeps the smallest 64-bit value from overflowing.
    const std::uint64_t a = neg ? std::uint64_t(-(m_cents + 1)) + 1 : std::uint64_t(m_cents);
    // Half a unit added to the magnitude rounds halves away from zero on both sides: 1250 cents at
    // 0 decimals give (1250 + 50) / 100 = 13, and -1250 give -13.
    const auto q = std::int64_t((a + std::uint64_t(unit / 2)) / std::uint64_t(unit));
    return neg ? -q : q;
}

Money Money::multiplied(double factor) const
{
    auto c = rt::roundScaled(double(m_cents) * factor, 0);
    return fromCents(c.value_or(0));
}

Money Money::divided(double divisor) const
{
    // A zero divisor leaves the amount unchanged.
    if (divisor == 0.0)
        return *this;
    auto c = rt::roundScaled(double(m_cents) / divisor, 0);
    return fromCents(c.value_or(0));
}
