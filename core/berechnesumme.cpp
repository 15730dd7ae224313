/*
 * Computes the amount typed into a field as an arithmetic expression. The text goes through a
 * recursive-descent parser that calculates while it reads, holding values as reduced 128-bit
 * fractions and falling back to double when these grow too large. The result is then rounded to
 * cents and checked against the field width. Errors inside the parser travel as a CalcAbort
 * exception, which evaluateAmount catches and turns into Invalid. The two BERECHNESUMME overloads
 * add the error box and the handling of the edit field.
 */
#include "core/berechnesumme.h"

#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

#include <QLineEdit>
#include <cmath>

namespace {

using i128 = __int128;

// Pasted text reaches the evaluator unfiltered; anything longer or deeper
// than a person types is refused instead of risking the stack.
constexpr int kMaxLength = 1000;
constexpr int kMaxDepth = 100;

// Numerators and denominators stay below this, so scaling by 100 for the
// rounding cannot overflow.
constexpr i128 pow10(int n)
{
    i128 v = 1;
    while (n-- > 0)
        v *= 10;
    return v;
}
constexpr i128 kLimit = pow10(36);

i128 abs128(i128 v) { return v < 0 ? -v : v; }

// Euclid's algorithm on absolute values. With one argument zero it yields the other, which is how
// fraction() reduces 0/100 to 0/1.
i128 gcd128(i128 a, i128 b)
{
    a = abs128(a);
    b = abs128(b);
    while (b != 0) {
        i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// A value of the expression: an exact fraction as long as it stays within
// bounds, else the nearest double (only for absurd inputs).
struct Value {
    bool exact = true;
    i128 num = 0;
    i128 den = 1; // always > 0 when exact
    double approx = 0.0;

    double toDouble() const
    {
        return exact ? double(static_cast<long double>(num) / static_cast<long double>(den)) : approx;
    }
    bool isZero() const { return exact ? num == 0 : approx == 0.0; }
};

Value inexact(double d)
{
    Value v;
    v.exact = false;
    v.approx = d;
    return v;
}

// Brings a fraction to its normal form: the sign in the numerator, lowest terms, both parts within
// kLimit. So 6/-4 becomes -3/2. Reducing comes before the limit test, so a fraction is given up
// for a double only if its reduced form is too large.
Value fraction(i128 num, i128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    i128 g = gcd128(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    if (abs128(num) > kLimit || den > kLimit)
        return inexact(double(static_cast<long double>(num) / static_cast<long double>(den)));
    Value v;
    v.num = num;
    v.den = den;
    return v;
}

struct CalcAbort {};

// Abandons the evaluation; BERECHNESUMME turns it into the error box.
[[noreturn]] void CALCERROR() { throw CalcAbort{}; }

// An infinite or undefined double ends the evaluation here, so it cannot reach the rounding.
Value checked(double d)
{
    if (!std::isfinite(d))
        CALCERROR();
    return inexact(d);
}

// Cross-multiplies the fractions: 12.50 + 3.80 is 25/2 + 19/5 = (125 + 38)/10 = 163/10. Two parts
// near 10^36 multiply to far more than 128 bits hold, so each step is checked, and an overflow
// leads to the double calculation below.
Value add(const Value& a, const Value& b, bool subtract)
{
    if (a.exact && b.exact) {
        i128 l, r, n, d;
        i128 bn = subtract ? -b.num : b.num;
        if (!__builtin_mul_overflow(a.num, b.den, &l) && !__builtin_mul_overflow(bn, a.den, &r)
            && !__builtin_add_overflow(l, r, &n) && !__builtin_mul_overflow(a.den, b.den, &d))
            return fraction(n, d);
    }
    return checked(subtract ? a.toDouble() - b.toDouble() : a.toDouble() + b.toDouble());
}

// Each numerator is reduced against the other denominator before multiplying: for 2/3 * 9/4, g1 is
// 2 and g2 is 3, which leaves 1*3 over 1*2.
Value multiply(const Value& a, const Value& b)
{
    if (a.exact && b.exact) {
        // Cross-reduce first so the products stay small.
        i128 g1 = gcd128(a.num, b.den), g2 = gcd128(b.num, a.den);
        if (g1 == 0)
            g1 = 1;
        if (g2 == 0)
            g2 = 1;
        i128 n, d;
        if (!__builtin_mul_overflow(a.num / g1, b.num / g2, &n)
            && !__builtin_mul_overflow(a.den / g2, b.den / g1, &d))
            return fraction(n, d);
    }
    return checked(a.toDouble() * b.toDouble());
}

Value divide(const Value& a, const Value& b)
{
    // Must come before the inversion, which would otherwise put a zero into the denominator.
    if (b.isZero())
        CALCERROR();
    if (b.exact) {
        Value inv = b;
        inv.num = b.den;
        inv.den = b.num;
        // The inverse of a negative number has its sign in the denominator; moving it up keeps den
        // above zero, as multiply() and roundToCents() expect.
        if (inv.den < 0) {
            inv.num = -inv.num;
            inv.den = -inv.den;
        }
        return multiply(a, inv);
    }
    return checked(a.toDouble() / b.toDouble());
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Accepts ASCII digits only, because number() gets the digit's value by subtracting '0';
// QChar::isDigit would also let in digits of other scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// expression := term { ("+" | "-") term }
// term       := factor { ("*" | "/") factor }
// factor     := [ "+" | "-" ] ( number | "(" expression ")" )
// number     := digits with at most one point (".5" and "5." allowed)
class Parser {
public:
    explicit Parser(const QString& text) : m_s(text) {}

    Value parse()
    {
        Value v = expression();
        skipBlanks();
        if (m_pos != m_s.size())
            CALCERROR(); // a closing bracket too many, two numbers in a row, an unknown character
        return v;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_s.size() && isBlank(m_s[m_pos]))
            ++m_pos;
    }
    // Consumes the character only on a match. Blanks before it are skipped either way, so the
    // callers can try one operator after the other.
    bool take(char c)
    {
        skipBlanks();
        if (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Combines from left to right, so 10-4-3 is (10-4)-3 = 3. Multiplication binds tighter because
    // term() has finished its products before a sum is formed.
    Value expression()
    {
        Value v = term();
        for (;;) {
            if (take('+'))
                v = add(v, term(), false);
            else if (take('-'))
                v = add(v, term(), true);
            else
                return v;
        }
    }

    Value term()
    {
        Value v = factor();
        for (;;) {
            if (take('*'))
                v = multiply(v, factor());
            else if (take('/'))
                v = divide(v, factor());
            else
                return v;
        }
    }

    // Takes one sign at most: 2*-3 gives -6, but in --3 the second minus reaches number(), which
    // finds no digit and aborts.
    Value factor()
    {
        bool negative = false;
        if (take('-'))
            negative = true;
        else
            take('+');
        Value v;
        if (take('(')) {
            // Counts the brackets open at the moment, not those in the whole text, since each open
            // one adds a round of recursion. An abort may leave the count raised, as the parser is
            // not used again after it.
            if (++m_depth > kMaxDepth)
                CALCERROR();
            v = expression();
            if (!take(')'))
                CALCERROR();
            --m_depth;
        } else {
            v = number();
        }
        if (negative) {
            if (v.exact)
                v.num = -v.num;
            else
                v.approx = -v.approx;
        }
        return v;
    }

    // Reads the literal as one integer over a power of ten: 19.990 loses its last zero and becomes
    // 1999/100. Blanks end a number, so "1 000" is two numbers in a row and parse() rejects it.
    Value number()
    {
        skipBlanks();
        const int start = m_pos;
        int point = -1;
        while (m_pos < m_s.size()) {
            QChar c = m_s[m_pos];
            if (c == QLatin1Char('.')) {
                if (point >= 0)
                    CALCERROR(); // a second point in one number
                point = m_pos;
            } else if (!isDigit(c)) {
                break;
            }
            ++m_pos;
        }
        const QString literal = m_s.mid(start, m_pos - start);
        int digits = literal.size() - (point >= 0 ? 1 : 0);
        if (digits == 0)
            CALCERROR(); // missing operand, empty brackets, a lone point

        // Trailing zeros of the fraction change nothing but the denominator.
        QString intPart = point >= 0 ? literal.left(point - start) : literal;
        QString fracPart = point >= 0 ? literal.mid(point - start + 1) : QString();
        while (fracPart.endsWith(QLatin1Char('0')))
            fracPart.chop(1);

        i128 num = 0, den = 1;
        bool fits = true;
        // num is at most 10^36 before each step, so multiplying by ten and adding a digit cannot
        // overflow before the test.
        for (QChar c : intPart + fracPart) {
            num = num * 10 + (c.unicode() - '0');
            if (num > kLimit) {
                fits = false;
                break;
            }
        }
        for (int i = 0; fits && i < fracPart.size(); ++i) {
            den *= 10;
            if (den > kLimit)
                fits = false;
        }
        if (fits)
            return fraction(num, den);
        // The added zero keeps a digit after the point even when the fraction is empty.
        return checked(QString(intPart + QLatin1Char('.') + fracPart + QLatin1Char('0')).toDouble());
    }

    // Only a reference: the text handed to the constructor must outlive the parser.
    const QString& m_s;
    int m_pos = 0;
    int m_depth = 0;
};

// Largest number of cents whose field text fits the field.
bool fitsField(std::int64_t cents)
{
    // With a one-character decimal separator, 999999999,99 fills the twelve places exactly; a
    // minus sign costs one digit before the separator.
    AmountResult r;
    r.cents = cents;
    return r.fieldText().size() <= kAmountFieldWidth;
}

std::optional<std::int64_t> roundToCents(const Value& v)
{
    if (!v.exact)
        return rt::roundScaled(v.approx, 2);
    // |num| <= 10^36, so num * 100 stays within 128 bits.
    i128 scaled = abs128(v.num) * 100;
    // Rounds on the absolute value and restores the sign at the end. 2.675 is 107/40: 10700 / 40
    // gives 267 with remainder 20, twice 20 reaches 40, so it becomes 268 cents, and -2.675
    // becomes -268.
    i128 q = scaled / v.den;
    i128 r = scaled % v.den;
    if (2 * r >= v.den)
        ++q; // half away from zero
    // Keeps the narrowing to 64 bits below from cutting off digits.
    if (q > pow10(17))
        return std::nullopt;
    std::int64_t cents = static_cast<std::int64_t>(q);
    return v.num < 0 ? -cents : cents;
}

} // namespace

QString AmountResult::fieldText() const
{
    // The sign is set aside because whole units and cents are printed separately: -5 cents has 0
    // whole units, and its minus would be lost.
    std::int64_t c = cents < 0 ? -cents : cents;
    QString text = QString::number(c / 100) + rt::settings().decimalSep
        + QStringLiteral("%1").arg(int(c % 100), 2, 10, QLatin1Char('0'));
    return cents < 0 ? QLatin1Char('-') + text : text;
}

QString amountErrorText()
{
    return QStringLiteral("Falsche Eingabe!\r\nKorrektes Beispiel: 3+2*4 + (18-3)/3");
}

AmountResult evaluateAmount(const QString& text)
{
    AmountResult result;
    result.argument = text;
    if (rt::Empty(text)) {
        result.kind = AmountResult::Kind::Empty;
        return result;
    }
    // Invalid is assumed from here on, so the early returns and a caught abort need not set it;
    // only a complete success changes it.
    result.kind = AmountResult::Kind::Invalid;
    if (text.size() > kMaxLength)
        return result;

    // Comma and point are both decimal separators; there is no thousands separator.
    QString expr = text;
    // "1.234,56" becomes "1.234.56" and fails on its second point, whereas "1.234" is read as a
    // little over one and gives 1,23.
    expr.replace(QLatin1Char(','), QLatin1Char('.'));
    try {
        Value v = Parser(expr).parse();
        auto cents = roundToCents(v);
        if (!cents || !fitsField(*cents))
            return result; // would show as asterisks
        result.kind = AmountResult::Kind::Number;
        result.value = v.toDouble();
        result.cents = *cents;
    } catch (const CalcAbort&) {
    }
    return result;
}

std::optional<QString> amountFieldText(const QString& text)
{
    AmountResult r = evaluateAmount(rt::AllTrim(text));
    if (!r.isNumber())
        return std::nullopt;
    return r.fieldText();
}

AmountResult BERECHNESUMME(const QString& text)
{
    AmountResult r = evaluateAmount(text);
    if (r.kind == AmountResult::Kind::Invalid)
        ui::Dialogs::instance().info(nullptr, amountErrorText(), QStringLiteral("Fehler"));
    return r;
}

AmountResult BERECHNESUMME(QLineEdit* edit)
{
    // Without a field there is nothing to read or write; the caller gets the result for empty
    // text, and no box appears.
    if (!edit)
        return evaluateAmount(QString());
    AmountResult r = BERECHNESUMME(rt::AllTrim(edit->text()));
    if (r.isNumber())
        edit->setText(r.fieldText());
    else if (r.kind == AmountResult::Kind::Invalid)
        ui::refocusAfterError(edit);
    return r;
}
