#pragma once
// The bookings of one voucher: title block "Belegdaten" with the voucher's
// type and number, on the first page its balances or its sum and payee, then
// the rows of the array list.
#include "reports/rptarraydaten.h"

class RPTBELEG : public RPTARRAYDATEN {
public:
    // cTitel is the voucher number.
    using RPTARRAYDATEN::RPTARRAYDATEN;

    int PRINTPAGEHEADER(RPPRINTER* printer, bool draw) override;

    // The voucher number; set from the title by the first page header.
    QString cBeleg;

protected:
    QString fileTitle() const override
    {
        return QStringLiteral("Belegdaten ") + (cBeleg.isEmpty() ? cTitel : cBeleg);
    }

private:
    // The first page's line from the vouchers, bookings and payees tables;
    // empty when the voucher is not in the vouchers table.
    QString voucherLine() const;
    bool m_titleDone = false;
};
