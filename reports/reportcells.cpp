/*
 * Sorts a cell value into number, date, text or other and converts it to the text a list prints.
 * kindOf makes that choice and plainText follows it, so a type newly accepted there also changes
 * how its values are printed. The transfer functions at the end work on code strings alone.
 */
#include "reports/reportcells.h"

#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/numerictype.h"
#include "platform/table/fields.h"

#include <QDate>

namespace reportcells {

CellKind kindOf(const QVariant& value)
{
    if (!value.isValid())
        return CellKind::Other;
    if (value.metaType() == QMetaType::fromType<Money>())
        return CellKind::Number;
    // A number kept for its text: shown as that text.
    if (value.metaType() == QMetaType::fromType<rt::GroupedValue>())
        return CellKind::Text;
    if (rt::isNumber(value))
        return CellKind::Number;
    // Counts these integer types as numbers even where rt::isNumber does not accept them.
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return CellKind::Number;
    case QMetaType::QDate:
        return CellKind::Date;
    case QMetaType::QString:
        return CellKind::Text;
    default:
        return CellKind::Other;
    }
}

double numberOf(const QVariant& value)
{
    // Money is unpacked by its own method. Other values go through QVariant, which yields 0 for
    // one it cannot convert.
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toDouble();
    return value.toDouble();
}

QString plainText(const QVariant& value, int decimals)
{
    switch (kindOf(value)) {
    case CellKind::Number:
        // Negative decimals are treated as 0.
        return rt::formatNumber(numberOf(value), std::max(decimals, 0), false);
    case CellKind::Date:
        return rt::DTOC(value.toDate());
    case CellKind::Text:
        return value.toString();
    case CellKind::Other:
        // Logicals have the kind Other and are picked out here; an invalid value falls through to
        // the empty text.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
        break;
    }
    return {};
}

QString plainText(const QVariant& value, const table::FieldDef* field)
{
    // Without a field, numbers are shown with no decimals.
    return plainText(value, field ? field->decimals : 0);
}

QString amountText(double value)
{
    return rt::pictureText(value, QStringLiteral("999,999,999.99"));
}

QString transferCategoryText(const QString& ba, const QString& hg)
{
    if (ba == QLatin1String("U"))
        return hg.startsWith(QLatin1Char('E')) ? QStringLiteral("Umbuchung vom") : QStringLiteral("Umbuchung zum");
    if (ba == QLatin1String("W"))
        return QStringLiteral("Währungswechsel");
    return {};
}

QString transferAccountKey(const QString& hg, const QString& ug)
{
    // "E1" and "200" give "1200"; an empty hg leaves just ug.
    return hg.right(1) + ug;
}

} // namespace reportcells
