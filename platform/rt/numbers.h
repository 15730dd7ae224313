#pragma once
// Number functions of the run time: rounding half away from zero on the
// decimal value a double stands for, STR-style fixed-width text, VAL and
// numeric pictures.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace rt {

// Rounds to `decimals` places, half away from zero, on the shortest decimal
// form of x (so 2.675 rounds to 2.68 although its binary value is below it).
double Round(double x, int decimals);

// x scaled by 10^decimals and rounded half away from zero, as an integer.
// Empty when the result does not fit 64 bits or x is not finite.
std::optional<std::int64_t> roundScaled(double x, int decimals);
// The same, always through the decimal text: the slow way the quick one must
// agree with.
std::optional<std::int64_t> roundScaledByText(double x, int decimals);

// Text of x with `decimals` places and a decimal point, right-aligned in
// `width` characters; asterisks when it does not fit (as the run time does).
QString Str(double x, int width = 10, int decimals = 0);
// The same without padding or asterisks.
QString fixedText(double x, int decimals);

// Leading numeric value of a text: blanks, sign, digits, one decimal
// separator ("." or ","; points before a comma group thousands, as in
// "1.234,5"); stops at the first other character; 0 when none.
double Val(const QString& text);

// Integer part (towards zero).
double Integer(double x);

// Formats a number through a numeric picture such as "999,999,999.99":
// "9"/"#" are digit places, "," the thousands separator and "." the decimal
// point of the picture; the output uses the run time's separators (by
// default "." for thousands and "," for decimals). Asterisks on overflow.
QString Transform(double x, const QString& picture);
// Transform without its leading blanks, for amounts shown or printed: a
// value too wide for the picture comes out whole, as a picture wide enough
// would write it (its decimals, grouped where the picture groups), never as
// asterisks.
QString pictureText(double x, const QString& picture);

// Text of `scaled`, a value times 10^decimals (decimals 0 to 18): `decimal`
// before its last `decimals` digits, `thousands` (unless null) between
// groups of three, "-" before a value below 0.
QString decimalText(std::int64_t scaled, int decimals, QChar decimal, QChar thousands);

// pictureText through a grouped picture of `intPlaces` digit places and
// `decimals` places ("999,999,999.99": 9 and 2), made directly from the
// value times 10^decimals: the same text at a fraction of the cost. It is
// the grouped number, within the picture's places or beyond them.
QString groupedText(std::int64_t scaled, int decimals, int intPlaces);
// The same for a double, rounded as Transform rounds.
QString groupedText(double x, int decimals, int intPlaces);

// A value for groupedText, kept as its number until its text is asked for:
// rows of many amounts hold these instead of their texts and make only the
// texts that are shown, printed or exported.
struct GroupedValue {
    std::int64_t scaled = 0; // the value times 10^decimals
    int decimals = 0;
    int intPlaces = 9;

    QString text() const { return groupedText(scaled, decimals, intPlaces); }
    bool operator==(const GroupedValue&) const = default;
};
// `v` as a value of a row; QVariant::toString() gives its text.
QVariant groupedValue(GroupedValue v);

// Formats with `decimals` places, the run time's decimal separator and,
// when `grouped`, its thousands separator. No padding.
QString formatNumber(double x, int decimals, bool grouped);

} // namespace rt

Q_DECLARE_METATYPE(rt::GroupedValue)
