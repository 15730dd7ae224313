#pragma once
// Amount fields accept a small arithmetic expression ("12,50+3,80",
// "3*19,99"); the field shows the computed amount when it loses the focus.
// Shared with Talvero: includes nothing of Velkaro but platform/.
#include "platform/rt/money.h"

#include <QString>
#include <cstdint>
#include <optional>

class QLineEdit;

// Outcome of one evaluation.
struct AmountResult {
    enum class Kind {
        Empty,   // empty text or blanks only: nothing to do, no box
        Number,  // a value that fits an amount field
        Invalid, // malformed, not computable or too large for the field
    };
    Kind kind = Kind::Invalid;
    QString argument;       // the text as given (what Empty hands back)
    double value = 0.0;     // the unrounded result, nearest double (Number)
    std::int64_t cents = 0; // the result rounded once to cents, half away from zero

    bool isNumber() const { return kind == Kind::Number; }
    Money money() const { return Money::fromCents(cents); }
    // The text an amount field shows: two decimals, the run time's decimal
    // separator, no thousands separator, no leading blanks ("16,00").
    QString fieldText() const;
};

// Widest text an amount field shows (two decimals included).
inline constexpr int kAmountFieldWidth = 12;

// Evaluates without showing anything. The arithmetic is exact on the decimal
// input; the result is rounded only once, to cents.
AmountResult evaluateAmount(const QString& text);

// Pure form of the field protocol: the text the field gets, or nothing when
// the field is to stay as it is (empty input or an error).
std::optional<QString> amountFieldText(const QString& text);

// Evaluates `text`; on an error shows the box titled "Fehler" (no owner) and
// answers Invalid. Empty input is handed back unchanged without a box.
AmountResult BERECHNESUMME(const QString& text);

// The protocol of every amount field on losing the focus: evaluates the
// trimmed text and replaces it by the formatted amount; empty input and
// errors leave the text exactly as it was (after the box for an error).
AmountResult BERECHNESUMME(QLineEdit* edit);

// The text of the error box.
QString amountErrorText();
