/*
 * Prints a booking list with an optional running sum over one field. The header records each
 * page's first record together with the sum reached so far, and from page two on prints that sum
 * as a carry-over. The body starts from the recorded sum, adds the rows of the page and closes
 * with a subtotal or the grand total. Cells from related tables may be replaced by texts for
 * transfers; the rest follow the base class.
 */
#include "reports/rptrecherche.h"

#include "reports/reportcells.h"

#include "data/fields.h"
#include "framework/globals.h"
#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"

namespace {

// Carry-over and sum lines.
void setSumFont(RPPRINTER* p)
{
    p->SETFONT(QStringLiteral("Arial"), 10, true, true, false);
}

} // namespace

Money RPTRECHERCHE::carriedSum(quint32 page) const
{
    // Pages count from 1 and the list from 0. A page not recorded gives a zero sum; in a page
    // entry, element 0 is the record and element 1 the sum in cents.
    if (page < 1 || page > quint32(aSeiten.size()))
        return {};
    return Money::fromCents(aSeiten.at(page - 1).value(1).toLongLong());
}

int RPTRECHERCHE::PRINTPAGEHEADER(RPPRINTER* p, bool draw)
{
    // The carried sum is kept as cents.
    recordPageStart({oServer ? oServer->RECNO() : 0u, qlonglong(nSumme.cents())});
    if (draw)
        p->TEXTOUT(0, 0, QStringLiteral(" "));
    DRAWLISTENKOPF(p, draw, QStringLiteral("Buchungsdaten"), cTitel);
    double r = p->PROW();
    if (nSummenFeld != 0 && nSeite > 1) {
        setSumFont(p);
        if (draw)
            p->DRAWTEXT(r, 0,
                        QStringLiteral(" Übertrag:   ")
                            + reportcells::amountText(carriedSum(nSeite).toDouble())
                            + QStringLiteral(" in ") + gcBasisWE + QStringLiteral(" von Seite: ")
                            + QString::number(nSeite - 1));
        r += rowHeight(p);
    }
    p->PROW(r);
    PRINTHEADERKOPFZEILE(p, draw);
    return -1;
}

QString RPTRECHERCHE::cellText(const OrderedColumn& column, bool* number)
{
    *number = false;
    if (column.source >= 1 && column.source <= 4 && column.source <= aRelationen.size()) {
        const QVariantList& keys = aRelationen.at(column.source - 1).keyFields;
        const QString v = keys.size() > 0 ? keyText(keys.at(0)) : QString();
        const QString z = keys.size() > 1 ? keyText(keys.at(1)) : QString();
        const QString w = keys.size() > 2 ? keyText(keys.at(2)) : QString();
        // An empty text means the keys name no transfer category, and the cell falls through to
        // the ordinary lookup below.
        if (column.source == 1)
            if (const QString t = reportcells::transferCategoryText(v, z); !t.isEmpty())
                return t;
        // The column belongs to relation 2, but for key "U" its text is sought in relation 3,
        // under a key built from the second and third key fields.
        if (column.source == 2 && v == QLatin1String("U")) {
            // The other finance account of the transfer.
            table::DBSERVER* accounts = relation(3);
            if (!accounts)
                return {};
            accounts->SEEK(reportcells::transferAccountKey(z, w));
            return reportcells::plainText(accounts->FIELDGET(fld::FinUG::Benennung), 0);
        }
    }
    const CellValue cell = cellValue(column);
    *number = reportcells::kindOf(cell.value) == reportcells::CellKind::Number;
    return reportcells::plainText(cell.value, cell.field);
}

int RPTRECHERCHE::PRINTPAGEBODY(RPPRINTER* p, bool draw)
{
    // Taken from the page record rather than carried on in nSumme, which may still hold the total
    // of an earlier pass. If page one reached 120.00 and this page adds 30.00, the sum line reads
    // 150.00.
    nSumme = carriedSum(nSeite);
    // Rows stop above the page number and leave room for the sum line.
    double end = pageFooterTop(p);
    if (nSummenFeld != 0) {
        // rowHeight depends on the font set, so the sum line is measured in its own font before
        // the body font is chosen.
        setSumFont(p);
        end -= rowHeight(p);
    }
    p->SETFONT(QStringLiteral("Arial"), m_points, false, false, false);
    const double h = rowHeight(p);
    const double w = p->AVGCHARWIDTH();
    int k = 0;
    while (oServer && !oServer->EoF() && p->PROW() + h <= end) {
        const double v = p->PROW();
        if (draw) {
            double x = 0;
            for (int j = 1; j <= aSpalten.size(); ++j) {
                const OrderedColumn& column = aSpalten.at(j - 1);
                bool number = false;
                const QString text = cellText(column, &number);
                const double c = column.width * w;
                drawBodyCell(p, v, x, x + c + w, h, x + w / 2, c, text, number ? 2 : 0, k, j);
                x += c + w;
                if (x > p->PRINTAREAWIDTH())
                    break;
            }
        }
        // Added outside the drawing branch, so the dry run reaches the same sums for the following
        // page headers to record.
        if (nSummenFeld != 0)
            nSumme += Money::fromDouble(oServer->FIELDGET(int(nSummenFeld)).toDouble());
        p->PROW(v + h);
        ++k;
        oServer->SKIP(1);
    }
    // Decided after the last SKIP: a page that takes the final record already shows the grand
    // total and returns -2.
    const bool atEnd = !oServer || oServer->EoF();
    if (nSummenFeld != 0) {
        setSumFont(p);
        if (draw)
            p->DRAWTEXT(p->PROW(), 0,
                        (atEnd ? QStringLiteral(" Gesamt") : QStringLiteral(" Zwischen"))
                            + QStringLiteral("summe:   ") + reportcells::amountText(nSumme.toDouble())
                            + QStringLiteral(" in ") + gcBasisWE);
    }
    return atEnd ? -2 : -1;
}
