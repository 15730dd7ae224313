/*
 * Checks values against the width of the table fields that are to hold them, and words the message
 * when one does not fit. Amounts are tested in whole cents against a numeric field, texts against
 * a character field. The widths come from an open server's field list or, for input controls, from
 * the schema.
 */
#include "data/fieldfit.h"

#include "data/schema.h"
#include "framework/slestandard.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"

#include <QComboBox>

#include <QByteArray>

namespace data {

// Null for a missing or non-numeric field, which fitsField answers with false.
const table::FieldDef* numericField(const table::DBSERVER& server, table::Field field)
{
    const int i = table::findField(server.fields(), field);
    if (i < 0 || server.fields()[i].type != table::FieldType::Numeric)
        return nullptr;
    return &server.fields()[i];
}

bool fitsField(const table::FieldDef* field, Money value)
{
    if (!field)
        return false;
    // An amount with a digit to spare fits with any sign and rounding; a
    // pass over every booking asks mostly such.
    const int digits = field->width - field->decimals - (field->decimals > 0 ? 1 : 0);
    // The loop starts at 1, so spare has one digit less than the field. Width 12 with 2 decimals
    // leaves 9 digits: spare is 100000000, and amounts below 99999999.00 pass at once. With a
    // single digit the range is empty and the encoder always decides.
    std::int64_t spare = 1;
    for (int i = 1; i < digits && i < 16; ++i)
        spare *= 10;
    const std::int64_t cents = value.cents();
    if (cents > -(spare - 1) * 100 && cents < (spare - 1) * 100)
        return true;
    // Near the limit the encoder the table writes with decides, into a
    // record of its own.
    QByteArray record(field->offset + field->width, ' ');
    QString error;
    return table::encodeCents(*field, value.cents(), record.data(), &error);
}

Money largestAmount(const table::FieldDef& field)
{
    // Money has only cents, so decimals beyond two add nothing. Width 12 with 2 decimals gives
    // 999999999.99; width 5 without decimals has step 100 and gives 99999.00.
    const int decimals = qBound(0, field.decimals, 2);
    const int digits = field.width - field.decimals - (field.decimals > 0 ? 1 : 0);
    std::int64_t whole = 1;
    for (int i = 0; i < digits && i < 16; ++i)
        whole *= 10;
    std::int64_t step = 1;
    for (int i = decimals; i < 2; ++i)
        step *= 10;
    return Money::fromCents(whole * 100 - step);
}

QString tooLargeText(const QString& what, Money value, const table::FieldDef& field)
{
    return what + QStringLiteral(" würde ") + value.toStringGrouped()
           + QStringLiteral(" erreichen; das Feld fasst höchstens ") + largestAmount(field).toStringGrouped()
           + QLatin1Char('.');
}

// Returns 0 for an unknown table, an unknown field or one that is not of character type.
int charFieldWidth(const QString& stem, const QString& field)
{
    const TableDef* def = tableDef(stem);
    if (!def)
        return 0;
    const int i = table::findField(def->fields, field);
    return i >= 0 && def->fields[i].type == table::FieldType::Character ? def->fields[i].width : 0;
}

void limitToField(QWidget* control, const QString& stem, const QString& field)
{
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        edit = combo->lineEdit();
    limitToFieldWidth(edit, charFieldWidth(stem, field), field);
}

QString firstTooLong(const table::DBSERVER& server, std::initializer_list<std::pair<table::Field, QString>> values)
{
    for (const auto& [name, text] : values) {
        const int i = table::findField(server.fields(), name);
        if (i < 0 || server.fields()[i].type != table::FieldType::Character)
            continue;
        const int width = server.fields()[i].width;
        // Trailing blanks beyond the width do not count: at width 3, "EUR" with two blanks shrinks
        // to 3 and passes, while "EURO" stays at 4 and is reported.
        int length = int(text.size());
        while (length > width && text.at(length - 1) == QLatin1Char(' '))
            --length;
        if (length > width)
            return tooLongText(name, width, length);
    }
    return {};
}

} // namespace data
