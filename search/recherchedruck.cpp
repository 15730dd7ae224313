/*
 * Puts together what the search pages print, without printing anything itself. Four report
 * functions choose columns, relations, orientation and sum field for a page and pass them through
 * one helper that fills a BookingListReport; the criteria line they take as title is made
 * separately from the shown texts. A column's relation number and the order of the relation list
 * belong together, so the two must be changed together. The voucher list is independent of this
 * and only turns finished text rows into printable ones.
 */
#include "search/recherchedruck.h"

#include "data/opendbglobal.h"
#include "platform/rt/strings.h"

namespace recherche {

namespace {

// Compared with trimmed texts in exact case; a text written any other way counts as the name of an
// account.
const QString kAlle = QStringLiteral("alle");

// Relation 0 is the booking itself, a higher number counts the relation list from 1. So field 3
// with relation 0 is the voucher number, while field 3 with relation 3 is the finance account's
// name.
OrderedColumn col(int field, const char* caption, double width, int relation = 0)
{
    return {field, QString::fromUtf8(caption), width, relation};
}

// A sum field of 0 stands for a list without a sum.
BookingListReport report(const QString& line, QList<OrderedColumn> columns, bool landscape, quint32 sum,
                         QList<RelatedTable> relations)
{
    BookingListReport r;
    r.title = line;
    r.relations = std::move(relations);
    r.columns = std::move(columns);
    r.landscape = landscape;
    r.sumField = sum;
    r.fromCurrent = false;
    return r;
}

// Category group, sub-group and finance account by the booking's fields.
QList<RelatedTable> standardRelations()
{
    return bookingListRelations(12);
}

// Category group, sub-group and tax account.
QList<RelatedTable> taxRelations()
{
    QList<RelatedTable> r = bookingListRelations(12);
    if (goSteuerUGDB)
        goSteuerUGDB->SETORDER(QStringLiteral("StUG"));
    // Entry 2 is the third relation, the finance account in the standard list. Replacing it makes
    // columns with relation 3 show the tax account, and the list must hold at least three entries.
    r[2] = {goSteuerUGDB.get(), {2, 13}};
    return r;
}

// The sum runs over this field, whereas the Betrag column shows field 9.
constexpr quint32 kSumBW = 20;

} // namespace

// Kind 0 gives, for the text "Sachkonto", the group "Haus" and the sub-group "Strom", a line
// starting with "Sachkonto: Haus / Strom, ".
QString criteriaLine(const QString& text, int kind, const CriteriaTexts& c)
{
    const QString t = text + QStringLiteral(": ");
    const QString g = rt::Trim(c.group);
    QString line;
    if (kind == 1) {
        // The page's text is not used for payees; each kind value other than "A" is labelled as
        // sender.
        line = (c.kindValue == QLatin1String("A") ? QStringLiteral("Empfänger: ") : QStringLiteral("Absender: ")) + g;
    } else if (kind == 2) {
        // The typed search text goes before the chosen remark, which is used when the search field
        // is blank.
        const QString s = rt::Trim(c.search);
        line = t + (s.isEmpty() ? g : s);
    } else {
        const QString u = rt::Trim(c.sub);
        // One "alle" in either place drops the second name, so "alle" as group hides whatever the
        // sub-group shows.
        line = g != kAlle && u != kAlle ? t + g + QStringLiteral(" / ") + u : t + g;
    }
    return line + QStringLiteral(", ") + rt::Trim(c.kindText) + QStringLiteral(" vom: ") + rt::Trim(c.from)
           + QStringLiteral(" bis: ") + rt::Trim(c.to);
}

// The widths add up to 104, as in the other two landscape lists; the portrait lists stay at 71 or
// less.
BookingListReport standardReport(const QString& line)
{
    return report(line,
                  {col(1, "Datum", 7), col(3, "Beleg", 7), col(9, "Betrag", 9), col(11, "WE", 3),
                   col(3, "Finanzkonto", 18, 3), col(4, "Sachkonto HG", 18, 1), col(4, "Sachkonto UG", 18, 2),
                   col(6, "Bemerkung", 24)},
                  true, kSumBW, standardRelations());
}

BookingListReport financeReport(const QString& line, const QString& kindValue)
{
    // Other kinds pass 0 below and get no sum, though the amounts and balances are still listed.
    const bool sum = kindValue == QLatin1String("A") || kindValue == QLatin1String("E");
    return report(line,
                  {col(2, "BA", 2), col(1, "Datum", 7), col(3, "Beleg", 7), col(9, "Betrag", 9), col(10, "Saldo", 10),
                   col(11, "WE", 3), col(3, "Finanzkonto", 16, 3), col(4, "Sachkonto HG", 16, 1),
                   col(4, "Sachkonto UG", 16, 2), col(6, "Bemerkung", 18)},
                  true, sum ? kSumBW : 0, standardRelations());
}

BookingListReport categoryReport(const QString& line, const QString& groupText, const QString& subText)
{
    const QList<OrderedColumn> lead{col(1, "Datum", 7), col(3, "Beleg", 7), col(9, "Betrag", 9), col(11, "WE", 3)};
    // The group is tested first: with "alle" there the sub-group text plays no part.
    if (rt::Trim(groupText) == kAlle)
        return report(line,
                      lead + QList<OrderedColumn>{col(3, "Finanzkonto", 18, 3), col(4, "Sachkonto HG", 18, 1),
                                                  col(4, "Sachkonto UG", 18, 2), col(6, "Bemerkung", 24)},
                      true, kSumBW, standardRelations());
    // With one group chosen its name would be the same on each row, so that column goes and the
    // rest fits portrait.
    if (rt::Trim(subText) == kAlle)
        return report(line,
                      lead + QList<OrderedColumn>{col(3, "Finanzkonto", 14, 3), col(4, "Sachkonto UG", 14, 2),
                                                  col(6, "Bemerkung", 16)},
                      false, kSumBW, standardRelations());
    return report(line, lead + QList<OrderedColumn>{col(3, "Finanzkonto", 18, 3), col(6, "Bemerkung", 24)}, false,
                  kSumBW, standardRelations());
}

BookingListReport taxReport(const QString& line, const QString& subText)
{
    const QList<OrderedColumn> lead{col(1, "Datum", 7), col(3, "Beleg", 7), col(9, "Betrag", 9), col(11, "WE", 3),
                                    col(4, "Sachkonto UG", 15, 2)};
    // Relation 3 is the tax account here, not the finance account. The column is needed only while
    // the list can mix several tax accounts.
    if (rt::Trim(subText) == kAlle)
        return report(line, lead + QList<OrderedColumn>{col(6, "Bemerkung", 15), col(4, "Steuerkonto", 15, 3)}, false,
                      kSumBW, taxRelations());
    return report(line, lead + QList<OrderedColumn>{col(6, "Bemerkung", 20)}, false, kSumBW, taxRelations());
}

// Expects rows of ten cells as voucherDetails builds them; without the fourth one, nine are left
// for the nine columns below.
VoucherList voucherList(const QList<QStringList>& bookings)
{
    VoucherList v;
    const QList<std::pair<const char*, int>> columns{{"BA", 4},           {"Datum", 8},        {"Betrag", 8},
                                                     {"WE", 5},           {"Finanzkonto UG", 14}, {"Sachkonto HG", 14},
                                                     {"Sachkonto UG", 14}, {"Bemerkung", 15},   {"Empfänger/Absender", 16}};
    for (const auto& [caption, width] : columns)
        v.columns.append(QVariantList{QString::fromUtf8(caption), width, QString::fromUtf8(caption) == QLatin1String("Betrag") ? 2 : 0});
    // Each row is taken as a copy, so the caller's bookings keep their balance.
    for (QStringList row : bookings) {
        // A row of three cells or fewer has no fourth to remove and passes unchanged.
        if (row.size() > 3)
            row.removeAt(3); // the balance is not printed
        v.rows.append(row);
    }
    return v;
}

} // namespace recherche
