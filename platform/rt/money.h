#pragma once
// An amount of money as a whole number of cents. Sums of Money cannot drift.
#include <QString>
#include <QMetaType>
#include <compare>
#include <cstdint>
#include <optional>

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(std::int64_t cents) { Money m; m.m_cents = cents; return m; }
    // Rounds to cents, half away from zero (a value read from a numeric field).
    static Money fromDouble(double value);
    // German input: "1.234,50", "-0,01", "12,5", "12"; also "1234.50" with a
    // single decimal point. Empty when the text is not an amount or has more
    // than two decimals.
    static std::optional<Money> parse(const QString& text);

    constexpr std::int64_t cents() const { return m_cents; }
    double toDouble() const { return double(m_cents) / 100.0; }
    constexpr bool isZero() const { return m_cents == 0; }
    constexpr bool isNegative() const { return m_cents < 0; }
    Money abs() const { return fromCents(m_cents < 0 ? -m_cents : m_cents); }

    QString toString() const;         // "1234,50", "-0,01"
    QString toStringGrouped() const;  // "1.234,50"
    QString toPlainString() const;    // "1234.50" (decimal point, as in files and keys)
    // rt::pictureText of the amount through a grouped picture of `intPlaces`
    // digit places and `decimals` places (0 to 2), rounded half away from
    // zero: "-1.234,57", "0", "1.234.567.890,00" beyond the picture. Made
    // from the cents directly.
    QString toGroupedText(int decimals, int intPlaces = 9) const;
    // The amount times 10^decimals (0 to 2), rounded half away from zero:
    // the number toGroupedText writes.
    std::int64_t scaled(int decimals) const;

    // amount × factor, rounded to cents once, half away from zero
    Money multiplied(double factor) const;
    Money divided(double divisor) const;

    constexpr Money operator-() const { return fromCents(-m_cents); }
    constexpr Money operator+(Money o) const { return fromCents(m_cents + o.m_cents); }
    constexpr Money operator-(Money o) const { return fromCents(m_cents - o.m_cents); }
    constexpr Money operator*(std::int64_t n) const { return fromCents(m_cents * n); }
    Money& operator+=(Money o) { m_cents += o.m_cents; return *this; }
    Money& operator-=(Money o) { m_cents -= o.m_cents; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t m_cents = 0;
};

Q_DECLARE_METATYPE(Money)
