#pragma once
// Cell values of the list reports: what kind a value is and its text.
#include <QString>
#include <QVariant>

namespace table {
struct FieldDef;
}

namespace reportcells {

enum class CellKind { Number, Date, Text, Other };

// Numbers (any arithmetic type or Money), dates, texts; anything else Other.
CellKind kindOf(const QVariant& value);
double numberOf(const QVariant& value);

// A field value converted without a picture: numbers with the field's
// decimals and the decimal comma, no thousands separator; dates in the
// program's date format; character fields as stored; logicals ".T."/".F.".
QString plainText(const QVariant& value, int decimals);
// The same for a value read from `field`.
QString plainText(const QVariant& value, const table::FieldDef* field);

// An amount with the picture "999,999,999.99", leading blanks removed.
QString amountText(double value);

} // namespace reportcells
