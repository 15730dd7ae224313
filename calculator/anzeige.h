#pragma once
// How the calculator writes and reads its numbers: the display formats of
// the calculation fields, the amount picture of the payment lists, the
// term spelled out in words, the payment timing's words and captions.
// Numbers use the run time's separators, which the calculator takes from
// the user's locale at start (unlike Velkaro, which fixes German ones).
#include "calculator/finanzmathe.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace calc {

// The three calculation pages.
enum class Seite { Sparen, Bankrente, Kredit };

// The run time's decimal and thousands separators from the locale: a point
// and a comma where the locale gives none.
void applyNumberSettings(const QLocale& locale = QLocale::system());

// The picture of every amount in the payment lists and the printout.
inline const QString kBetragPicture = QStringLiteral("99,999,999.99");

// x(w, d): rounded to d decimals, the run time's decimal separator, no
// thousands separator, no leading blanks; a value that rounds to zero has no sign.
QString zahlText(double value, int decimals);

// The value rounded to two (three) decimals equals its integer part.
bool ganzInCent(double value);
bool ganzInTausendstel(double value);

// What ANZEIGEWERTE writes into the fields.
QString anzeigeBetrag(double value);   // capital, payment, rest value
QString anzeigeZinssatz(double value);
QString anzeigeLaufzeit(double value);
// What a field shows after the user has left it.
QString fokusBetrag(double value);
QString fokusZinssatz(double value);
QString fokusLaufzeit(double value);

// The five input fields of a calculation page.
enum class Feld { Kapital, Zinssatz, Laufzeit, Rate, Rest };

// A field's text when the user leaves it: the trimmed text evaluated as an
// arithmetic expression (comma or point as the decimal mark) and shown in
// the field's format. Nothing when the text is to stay: empty input, or a
// wrong expression, for which the evaluator has shown its box.
std::optional<QString> fokusText(Feld feld, const QString& text);

// An amount through the picture, leading blanks removed ("1.234,50"); an
// amount beyond the picture whole ("150.000.000,00").
QString betragText(double value);

// A field's or INI value's text as a number: the number at its start,
// either decimal separator; empty is 0.
double zahlAusText(const QString& text);

// The term in words for the tooltip: years, whole months, days of 30-day
// months, each cut; always ends with a blank ("2 Jahre 6 Monate ").
QString dauerText(double years);

// The INI word of a timing ("monatlich", "jährlich", "einmalig", empty).
QString zahlungsWort(Zahlung zahlung);
// The timing a stored word presses: empty or "monatlich" monthly; an
// unknown word none.
Zahlung zahlungAusWort(const QString& word);
// Caption of the payment button; empty for no timing (the caption stays).
QString rateCaption(Zahlung zahlung);
// The caption line of the payment list; empty for no timing (it stays).
QString zahlungsText(Seite seite, Zahlung zahlung);

// The INI section of a page.
QString iniSection(Seite seite);

} // namespace calc
