#pragma once
// What the search pages print: the criteria line and, per page, the column
// list, relations, orientation and sum of the booking list, and the voucher
// list of the voucher page.
#include "household/bookingrows.h"

#include <QStringList>
#include <QVariantList>

namespace recherche {

// The shown texts a criteria line is made of.
struct CriteriaTexts {
    QString kindValue; // value of the kind combo
    QString kindText;
    QString group;     // shown text of the first criterion
    QString sub;       // shown text of the second one
    QString search;    // the free-text field
    QString from;      // the pickers' texts
    QString to;
};
// The criteria line of a list: `text` is the page's name, `kind` 0 for the
// account pages, 1 for payees, 2 for remarks.
QString criteriaLine(const QString& text, int kind, const CriteriaTexts& c);

// The payee and remark pages' list (landscape, summed).
BookingListReport standardReport(const QString& line);
// Summed only for kind "A" or "E".
BookingListReport financeReport(const QString& line, const QString& kindValue);
// By the shown group and sub-group: both names in landscape with "alle",
// fewer columns in portrait below.
BookingListReport categoryReport(const QString& line, const QString& groupText, const QString& subText);
BookingListReport taxReport(const QString& line, const QString& subText);

// The voucher page's printed list: columns {caption, width, alignment} and
// the rows without the balance.
struct VoucherList {
    QList<QVariantList> columns;
    QList<QStringList> rows;
};
VoucherList voucherList(const QList<QStringList>& bookings);

} // namespace recherche
