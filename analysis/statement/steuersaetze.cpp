/*
 * Copies two tax tables into hashes under keys strung together without separators, so a VAT lookup
 * must build its key from the same parts at the same widths.
 */
#include "analysis/statement/steuersaetze.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "platform/rt/strings.h"

SteuerSaetze SteuerSaetze::lesen()
{
    SteuerSaetze s;
    // Without an open group table m_gruppen stays empty here and lookups end in nullopt.
    if (goSteuerHGDB) {
        table::DBSERVER& hg = *goSteuerHGDB;
        const int fBa = hg.FIELDPOS(fld::StHG::BA), fHg = hg.FIELDPOS(fld::StHG::HG),
                  fKa = hg.FIELDPOS(fld::StHG::KA);
        for (hg.GOTOP(); !hg.EoF(); hg.SKIP())
            s.setzeGruppe(hg.FIELDGET(fBa).toString() + hg.FIELDGET(fHg).toString(),
                          rt::Trim(hg.FIELDGET(fKa).toString()));
    }
    if (goSteuerUGDB) {
        table::DBSERVER& ug = *goSteuerUGDB;
        const int fBa = ug.FIELDPOS(fld::StUG::BA), fHg = ug.FIELDPOS(fld::StUG::HG),
                  fUg = ug.FIELDPOS(fld::StUG::UG), fSatz = ug.FIELDPOS(fld::StUG::StSatz);
        for (ug.GOTOP(); !ug.EoF(); ug.SKIP())
            s.setzeSatz(ug.FIELDGET(fBa).toString() + ug.FIELDGET(fHg).toString() + ug.FIELDGET(fUg).toString(),
                        ug.FIELDGET(fSatz).toDouble());
    }
    return s;
}

std::optional<double> SteuerSaetze::umsatzsteuerSatz(const QString& ba, const QString& stkz) const
{
    // Padding brings a short or empty `stkz` to three characters: the group first, the account
    // after it.
    const QString konto = rt::PadR(stkz, 3);
    if (m_gruppen.value(ba + konto.left(1)) != QLatin1String("M"))
        return std::nullopt;
    return m_saetze.value(ba + konto, 0.0);
}

Money SteuerSaetze::umsatzsteuer(Money brutto, double satz)
{
    // At 19 percent, 119.00 gross gives 119 * 19 / 119 = 19.00.
    return brutto.multiplied(satz / (100.0 + satz));
}
