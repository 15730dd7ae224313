/*
 * Builds the page header for the bookings of one voucher. The title arrives as a bare voucher
 * number; the first header call keeps that number and puts the voucher type in front of it for
 * display. On page one a line composed by voucherLine follows, looked up under the number in the
 * global voucher, booking and payee tables, whose order and current record change in the process.
 * The row position passes through PROW, so the column headings come below whatever was placed
 * above them.
 */
#include "reports/rptbeleg.h"

#include "reports/reportcells.h"

#include "core/codetexte.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "platform/rt/money.h"
#include "platform/rt/strings.h"

QString RPTBELEG::voucherLine() const
{
    if (!goBelegDB || !goEADB || !goEmpfangDB)
        return {};
    goBelegDB->SETORDER(QStringLiteral("Beleg"));
    goBelegDB->SEEK(cBeleg);
    if (!goBelegDB->FOUND())
        return {};
    // The voucher's first booking by date.
    goEADB->SETORDER(QStringLiteral("Beleg"));
    goEADB->SEEK(cBeleg);
    const Money sum = Money::fromDouble(goBelegDB->FIELDGET(fld::Beleg::BelSumme).toDouble());
    const QString bookingWE = goEADB->FIELDGET(fld::EADB::WE).toString();
    // Numbers starting with KA show balances worked back from the booking. With Saldo 150, Betrag
    // 30 and a voucher sum of 50, the old balance is 120 and the new one 170, so the whole voucher
    // counts, not just this booking.
    if (rt::Left(cBeleg, 2) == QLatin1String("KA")) {
        const Money saldo = Money::fromDouble(goEADB->FIELDGET(fld::EADB::Saldo).toDouble());
        const Money betrag = Money::fromDouble(goEADB->FIELDGET(fld::EADB::Betrag).toDouble());
        const Money oldBalance = saldo - betrag;
        const Money newBalance = oldBalance + sum;
        return QStringLiteral("Kontostand Alt: ") + reportcells::amountText(oldBalance.toDouble())
            + QLatin1Char(' ') + bookingWE + QStringLiteral("    ")
            + QStringLiteral("Kontostand Neu: ") + reportcells::amountText(newBalance.toDouble())
            + QLatin1Char(' ') + bookingWE;
    }
    QString line = QStringLiteral("Belegsumme: ") + reportcells::amountText(sum.toDouble())
        + QLatin1Char(' ') + goBelegDB->FIELDGET(fld::Beleg::WE).toString();
    const QString ba = goEADB->FIELDGET(fld::EADB::BA).toString();
    if (ba == QLatin1String("A") || ba == QLatin1String("E")) {
        goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
        goEmpfangDB->SEEK(ba + goEADB->FIELDGET(fld::EADB::EAK).toString());
        line += (ba == QLatin1String("A") ? QStringLiteral("   Empfänger: ")
                                          : QStringLiteral("   Absender: "))
            + rt::Trim(goEmpfangDB->FIELDGET(fld::Empf::Benennung).toString());
    }
    return line;
}

int RPTBELEG::PRINTPAGEHEADER(RPPRINTER* p, bool draw)
{
    recordPageStart({nZeile});
    if (!m_titleDone) {
        // Must happen once, since headers also run in the dry run: on a second pass cTitel already
        // holds the composed title and would be taken for the number.
        m_titleDone = true;
        cBeleg = cTitel;
        const QString type = LESE_BELEGART(cBeleg);
        cTitel = type.isEmpty() ? QStringLiteral("Beleg: ") + cBeleg : type + QStringLiteral(": ") + cBeleg;
    }
    DRAWLISTENKOPF(p, draw, QStringLiteral("Belegdaten"), cTitel);
    double y = p->PROW();
    // Read and measured in the dry run too, so its page breaks are the printout's.
    if (nSeite == 1) {
        const QString line = voucherLine();
        // A null line takes no room, so the column headings move up by one row.
        if (!line.isNull()) {
            const double h = rowHeight(p);
            if (draw)
                p->DRAWTEXT(y, 0, line, h);
            y += h;
        }
    }
    p->PROW(y);
    PRINTHEADERKOPFZEILE(p, draw);
    return -1;
}
