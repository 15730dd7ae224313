/*
 * Reads only the two ends of the table in date order instead of scanning it.
 */
#include "analysis/buchungsspanne.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "platform/rt/clock.h"

#include <QDate>

namespace analysis {

Buchungsspanne BUCHUNGSSPANNE(table::DBSERVER* eadb)
{
    if (!eadb)
        eadb = goEADB.get();
    Buchungsspanne s;
    if (eadb && eadb->USED()) {
        eadb->SETORDER(QStringLiteral("EADatum"));
        const int datum = eadb->FIELDPOS(fld::EADB::Datum);
        if (eadb->GOTOP() && !eadb->EoF())
            s.NJA = eadb->FIELDGET(datum).toDate().year();
        if (eadb->GOBOTTOM() && !eadb->EoF()) {
            const QDate last = eadb->FIELDGET(datum).toDate();
            s.NJE = last.year();
            s.NME = last.month();
        }
    }
    // QDate gives year 0 for an invalid date, so an undated first booking ends here too; NME keeps
    // what the last record gave.
    if (s.NJA == 0)
        s.NJA = s.NJE = rt::Today().year();
    return s;
}

} // namespace analysis
