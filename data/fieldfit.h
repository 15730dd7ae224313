#pragma once
// Whether an amount derived by the program (a running balance, a voucher
// total, a converted amount) fits the numeric field it goes into, asked
// before anything is written, and the refusal's text when it does not.
#include "platform/rt/money.h"
#include "platform/table/fields.h"

#include <QString>
#include <initializer_list>
#include <utility>

class QWidget;

namespace table {
class DBSERVER;
}

namespace data {

// The numeric field of a server's table; nullptr when it has none.
const table::FieldDef* numericField(const table::DBSERVER& server, table::Field field);
// Whether the table layer would store `value` in `field` (its width and
// decimals); a missing field holds nothing.
bool fitsField(const table::FieldDef* field, Money value);
// The largest amount the field holds (999.999.999,99 for twelve characters
// with two decimals).
Money largestAmount(const table::FieldDef& field);
// "<what> würde <value> erreichen; das Feld fasst höchstens <largest>."
QString tooLargeText(const QString& what, Money value, const table::FieldDef& field);

// Width of the character field `field` of table `stem` as the schema lays
// it out; 0 when there is no such field.
int charFieldWidth(const QString& stem, const QString& field);
// An edit or editable combo box that writes that field takes no more.
void limitToField(QWidget* control, const QString& stem, const QString& field);
// The refusal for the first of (field, text) wider than its character field
// of the server's table (trailing blanks do not count); empty when all fit.
QString firstTooLong(const table::DBSERVER& server, std::initializer_list<std::pair<table::Field, QString>> values);

} // namespace data
