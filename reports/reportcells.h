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

// An amount with the picture "999,999,999.99", leading blanks removed; a sum
// or balance beyond the picture whole.
QString amountText(double value);

// The text a transfer ("U") or currency change-over ("W") shows in place of
// its category group: "Umbuchung vom" for the incoming half (its group
// begins with "E"), "Umbuchung zum" for the outgoing one, "Währungswechsel";
// empty for the other kinds.
QString transferCategoryText(const QString& ba, const QString& hg);
// The finance account (group + number) a transfer half names in its group
// and sub-group: the last character of `hg` followed by `ug`.
QString transferAccountKey(const QString& hg, const QString& ug);

} // namespace reportcells
