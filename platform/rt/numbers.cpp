#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"
#include "platform/rt/storednumber.h"
#include "platform/rt/strings.h"

#include <QVarLengthArray>

#include <algorithm>
#include <locale.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <type_traits>

namespace rt {

namespace {

// strtod under the C locale: the program's locale is the user's (Qt sets
// it), and a German one reads "12.5" as 12.
double textToDouble(const char* text)
{
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return ::strtod_l(text, nullptr, c);
}

// Decimal digits of |x| with 15 significant digits: digits "d1d2..." and the
// power of ten of the first digit. 15 digits is what a double holds exactly,
// so the text is the value the user or the file meant.
struct DecimalForm {
    bool negative = false;
    std::string digits; // without leading zeros, at least one digit
    int exp10 = 0;      // value = 0.d1d2... * 10^(exp10)
};

DecimalForm decimalForm(double x)
{
    DecimalForm f;
    f.negative = std::signbit(x) && x != 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    // buf: "d.dddddddddddddde[+-]XX"
    const char* e = std::strchr(buf, 'e');
    int exp = std::atoi(e + 1);
    f.digits.push_back(buf[0]);
    for (const char* p = buf + 2; p < e; ++p)
        f.digits.push_back(*p);
    f.exp10 = exp + 1;
    // trim trailing zeros
    while (f.digits.size() > 1 && f.digits.back() == '0')
        f.digits.pop_back();
    if (f.digits == "0")
        f.exp10 = 1;
    return f;
}

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The rounding of the decimal text, without the text, where the scaled value
// lies clearly off a half: below 1e9 the 15-digit text and the double differ
// by less than the margin, so both round alike. Empty near a half.
std::optional<std::int64_t> roundScaledQuick(double x, int decimals)
{
    if (decimals < 0 || decimals >= int(std::size(kPow10)))
        return std::nullopt;
    const double y = std::fabs(x) * kPow10[decimals];
    if (!(y < 1e9))
        return std::nullopt;
    const double whole = std::floor(y);
    const double fraction = y - whole;
    if (std::fabs(fraction - 0.5) < 1e-5)
        return std::nullopt;
    const auto v = std::int64_t(whole) + (fraction > 0.5 ? 1 : 0);
    return x < 0 ? -v : v;
}

} // namespace

std::optional<std::int64_t> roundScaled(double x, int decimals)
{
    // Not finite: never quick, and the text way refuses it.
    if (const auto quick = roundScaledQuick(x, decimals))
        return quick;
    return roundScaledByText(x, decimals);
}

std::optional<std::int64_t> roundScaledByText(double x, int decimals)
{
    if (!std::isfinite(x))
        return std::nullopt;
    if (x == 0.0)
        return 0;
    DecimalForm f = decimalForm(x);
    // Integer part of value * 10^decimals is the first (exp10 + decimals) digits.
    int keep = f.exp10 + decimals;
    if (keep > 18)
        return std::nullopt;
    std::int64_t v = 0;
    for (int i = 0; i < keep; ++i) {
        int d = i < int(f.digits.size()) ? f.digits[i] - '0' : 0;
        v = v * 10 + d;
    }
    if (keep >= 0 && keep < int(f.digits.size()) && f.digits[keep] >= '5')
        ++v;
    if (keep < 0)
        v = 0;
    return f.negative ? -v : v;
}

double Round(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    if (decimals > 15)
        return x;
    auto scaled = roundScaled(x, decimals);
    if (!scaled) {
        // Too large for 64 bits: such a number has no fraction worth rounding.
        return decimals >= 0 ? x : std::round(x / std::pow(10.0, -decimals)) * std::pow(10.0, -decimals);
    }
    if (decimals >= 0 && decimals < int(std::size(kPow10)) && std::llabs(*scaled) < (1LL << 53))
        return double(*scaled) / kPow10[decimals]; // exact operands: one correctly rounded division
    if (decimals >= 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%lldE-%d", static_cast<long long>(*scaled), decimals);
        return textToDouble(buf);
    }
    return double(*scaled) * std::pow(10.0, -decimals);
}

QString fixedText(double x, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    auto scaled = roundScaled(x, decimals);
    if (!scaled) {
        return QString::number(x, 'f', decimals);
    }
    return decimalText(*scaled, decimals, QLatin1Char('.'), QChar());
}

QString decimalText(std::int64_t scaled, int decimals, QChar decimal, QChar thousands)
{
    decimals = std::clamp(decimals, 0, 18);
    const bool neg = scaled < 0;
    std::uint64_t a = neg ? std::uint64_t(-(scaled + 1)) + 1 : std::uint64_t(scaled);
    // 20 digits, 6 separators, a sign, a decimal separator and 18 places fit.
    char16_t buf[48];
    char16_t* const end = buf + sizeof buf / sizeof buf[0];
    char16_t* p = end;
    for (int i = 0; i < decimals; ++i) {
        *--p = char16_t(u'0' + a % 10);
        a /= 10;
    }
    if (decimals > 0)
        *--p = decimal.unicode();
    int n = 0;
    do {
        if (n > 0 && n % 3 == 0 && !thousands.isNull())
            *--p = thousands.unicode();
        *--p = char16_t(u'0' + a % 10);
        a /= 10;
        ++n;
    } while (a != 0);
    if (neg)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), qsizetype(end - p));
}

QString groupedText(std::int64_t scaled, int decimals, int intPlaces)
{
    // Within the picture's places or beyond them (pictureText's whole
    // number), the text is the grouped number itself.
    const auto& s = settings();
    return decimalText(scaled, std::clamp(decimals, 0, 18), s.decimalSep, s.thousandSep);
}

QString groupedText(double x, int decimals, int intPlaces)
{
    decimals = std::clamp(decimals, 0, 18);
    if (auto scaled = roundScaled(x, decimals))
        return groupedText(*scaled, decimals, intPlaces);
    QString picture;
    for (int i = intPlaces - 1; i >= 0; --i)
        picture += i > 0 && i % 3 == 0 ? QStringLiteral("9,") : QStringLiteral("9");
    if (decimals > 0)
        picture += QLatin1Char('.') + QString(decimals, QLatin1Char('9'));
    return pictureText(x, picture);
}

QVariant groupedValue(GroupedValue v)
{
    // Every such value is made here, so the text is known before it is asked for.
    static const bool converts = QMetaType::registerConverter<GroupedValue, QString>(&GroupedValue::text);
    Q_UNUSED(converts);
    return QVariant::fromValue(v);
}

QString Str(double x, int width, int decimals)
{
    QString t = fixedText(x, decimals);
    if (width < 0)
        return t;
    if (t.size() > width)
        return QString(width, QLatin1Char('*'));
    return t.rightJustified(width, QLatin1Char(' '));
}

namespace {

// Val over any run of characters whose codes below 128 are ASCII (UTF-16
// or Windows-1252): no character above 127 is part of a number.
template <typename Char>
double valOf(const Char* text, qsizetype n)
{
    auto code = [&](qsizetype i) { return unsigned(std::make_unsigned_t<Char>(text[i])); };
    auto isDigit = [](unsigned c) { return c >= '0' && c <= '9'; };
    qsizetype i = 0;
    while (i < n && (code(i) == ' ' || code(i) == '\t'))
        ++i;
    QVarLengthArray<char, 64> s;
    bool negative = false;
    if (i < n && (code(i) == '-' || code(i) == '+')) {
        negative = code(i) == '-';
        s.append(char(code(i)));
        ++i;
    }
    bool point = false;
    bool digit = false;
    // Under the decimal comma a point before it groups thousands: "1.234,5".
    auto commaFollows = [&](qsizetype from) {
        for (qsizetype j = from; j < n; ++j) {
            const unsigned d = code(j);
            if (d == ',')
                return true;
            if (d != '.' && !isDigit(d))
                return false;
        }
        return false;
    };
    // The digits as a whole number and the count of those after the point,
    // for the exact way below.
    std::uint64_t mantissa = 0;
    int significant = 0, decimals = 0;
    for (; i < n; ++i) {
        const unsigned c = code(i);
        if (isDigit(c)) {
            s.append(char(c));
            digit = true;
            if (mantissa != 0 || c != '0')
                ++significant;
            if (significant <= 15)
                mantissa = mantissa * 10 + (c - '0');
            if (point)
                ++decimals;
        } else if (c == '.' && !point && commaFollows(i + 1)) {
            continue;
        } else if ((c == '.' || c == ',') && !point) {
            s.append('.');
            point = true;
        } else {
            break;
        }
    }
    if (!digit)
        return 0.0;
    // Up to 15 digits and 22 decimals both the digits and the power of ten
    // are exact doubles, so their quotient is the correctly rounded value
    // strtod gives.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (significant <= 15 && decimals <= 22) {
        const double x = double(mantissa) / kPowers[decimals];
        return negative ? -x : x;
    }
    s.append('\0');
    return textToDouble(s.constData());
}

} // namespace

double Val(const QString& text)
{
    return valOf(text.utf16(), text.size());
}

double storedVal(QByteArrayView bytes)
{
    return valOf(bytes.data(), bytes.size());
}

double Integer(double x)
{
    return std::trunc(x);
}

static QString groupDigits(const QString& intDigits, QChar sep)
{
    QString out;
    int n = intDigits.size();
    for (int i = 0; i < n; ++i) {
        out += intDigits[i];
        int rest = n - 1 - i;
        if (rest > 0 && rest % 3 == 0)
            out += sep;
    }
    return out;
}

// x rounded to `decimals` places, split into sign, integer digits and fraction digits.
struct DecimalParts {
    bool negative = false;
    QString intDigits;
    QString frac;
};

static DecimalParts decimalParts(double x, int decimals)
{
    DecimalParts d;
    QString t = fixedText(x, decimals);
    d.negative = t.startsWith(QLatin1Char('-'));
    if (d.negative)
        t.remove(0, 1);
    d.intDigits = t.section(QLatin1Char('.'), 0, 0);
    if (t.contains(QLatin1Char('.')))
        d.frac = t.section(QLatin1Char('.'), 1);
    return d;
}

QString formatNumber(double x, int decimals, bool grouped)
{
    const auto& s = settings();
    const auto [neg, intPart, frac] = decimalParts(x, decimals);
    QString out = grouped ? groupDigits(intPart, s.thousandSep) : intPart;
    if (!frac.isEmpty())
        out += s.decimalSep + frac;
    // "-0,00" reads oddly; a value that rounds to zero has no sign.
    bool allZero = true;
    for (QChar c : intPart + frac)
        if (c != QLatin1Char('0'))
            allZero = false;
    return (neg && !allZero) ? QLatin1Char('-') + out : out;
}

// The digit places after the picture's decimal point.
static int pictureDecimals(const QString& picture)
{
    const int point = picture.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0)
        for (int i = point + 1; i < picture.size(); ++i)
            if (picture[i] == QLatin1Char('9') || picture[i] == QLatin1Char('#'))
                ++decimals;
    return decimals;
}

// The picture's text of x, empty when x does not fit it.
static std::optional<QString> pictured(double x, const QString& picture)
{
    const auto& s = settings();
    const int point = picture.indexOf(QLatin1Char('.'));
    const auto [neg, intDigits, frac] = decimalParts(x, pictureDecimals(picture));

    QString intPic = point >= 0 ? picture.left(point) : picture;
    // Fill the integer part of the picture from the right.
    QString out;
    int di = intDigits.size() - 1;
    bool signPlaced = !neg;
    for (int i = intPic.size() - 1; i >= 0; --i) {
        QChar p = intPic[i];
        if (p == QLatin1Char('9') || p == QLatin1Char('#')) {
            if (di >= 0) {
                out.prepend(intDigits[di--]);
            } else if (!signPlaced) {
                out.prepend(QLatin1Char('-'));
                signPlaced = true;
            } else {
                out.prepend(QLatin1Char(' '));
            }
        } else if (p == QLatin1Char(',')) {
            // A separator left of the leading digit is blank, or the sign's place.
            if (di >= 0) {
                out.prepend(s.thousandSep);
            } else if (!signPlaced) {
                out.prepend(QLatin1Char('-'));
                signPlaced = true;
            } else {
                out.prepend(QLatin1Char(' '));
            }
        } else {
            out.prepend(p);
        }
    }
    if (di >= 0 || !signPlaced)
        return std::nullopt;
    if (point >= 0) {
        out += s.decimalSep;
        int fi = 0;
        for (int i = point + 1; i < picture.size(); ++i) {
            QChar p = picture[i];
            if (p == QLatin1Char('9') || p == QLatin1Char('#'))
                out += fi < frac.size() ? frac[fi++] : QLatin1Char('0');
            else
                out += p;
        }
    }
    return out;
}

QString Transform(double x, const QString& picture)
{
    return pictured(x, picture).value_or(QString(picture.size(), QLatin1Char('*')));
}

QString pictureText(double x, const QString& picture)
{
    if (const auto text = pictured(x, picture))
        return LTrim(*text);
    if (!std::isfinite(x))
        return QString(picture.size(), QLatin1Char('*'));
    // Too wide for the picture: the number whole, as a picture wide enough
    // would write it.
    return formatNumber(x, pictureDecimals(picture), picture.contains(QLatin1Char(',')));
}

} // namespace rt
