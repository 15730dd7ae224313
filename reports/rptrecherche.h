#pragma once
// Lists of bookings: the household book's journal, scheduled and automatic
// bookings and the search pages' hits. Transfers and currency change-overs
// get their own texts; with a sum field every page ends with a subtotal (the
// last with the total) and every further page begins with the carry-over.
//
// The related servers by source: 1 category groups (key BA + HG), 2 category
// sub-accounts (BA + HG + UG), 3 finance accounts (KTO) or tax sub-accounts,
// 4 free (payees for the automatic bookings).
#include "reports/rptdbforderdat.h"

class RPTRECHERCHE : public RPTDBFORDERDAT {
public:
    using RPTDBFORDERDAT::RPTDBFORDERDAT;

    int PRINTPAGEHEADER(RPPRINTER* printer, bool draw) override;
    int PRINTPAGEBODY(RPPRINTER* printer, bool draw) override;

protected:
    QString fileTitle() const override { return QStringLiteral("Buchungsdaten"); }
    // Transfers and currency change-overs with their own texts.
    QString cellText(const OrderedColumn& column, bool* number) override;

private:
    // The sum carried into page n (from its page-start entry); 0 without one.
    Money carriedSum(quint32 page) const;
};
