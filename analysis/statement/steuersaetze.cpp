#include "analysis/statement/steuersaetze.h"

#include "data/opendbglobal.h"
#include "platform/rt/strings.h"

SteuerSaetze SteuerSaetze::lesen()
{
    SteuerSaetze s;
    if (goSteuerHGDB) {
        table::DBSERVER& hg = *goSteuerHGDB;
        const int fBa = hg.FIELDPOS(QStringLiteral("BA")), fHg = hg.FIELDPOS(QStringLiteral("HG")),
                  fKa = hg.FIELDPOS(QStringLiteral("KA"));
        for (hg.GOTOP(); !hg.EoF(); hg.SKIP())
            s.setzeGruppe(hg.FIELDGET(fBa).toString() + hg.FIELDGET(fHg).toString(),
                          rt::Trim(hg.FIELDGET(fKa).toString()));
    }
    if (goSteuerUGDB) {
        table::DBSERVER& ug = *goSteuerUGDB;
        const int fBa = ug.FIELDPOS(QStringLiteral("BA")), fHg = ug.FIELDPOS(QStringLiteral("HG")),
                  fUg = ug.FIELDPOS(QStringLiteral("UG")), fSatz = ug.FIELDPOS(QStringLiteral("StSatz"));
        for (ug.GOTOP(); !ug.EoF(); ug.SKIP())
            s.setzeSatz(ug.FIELDGET(fBa).toString() + ug.FIELDGET(fHg).toString() + ug.FIELDGET(fUg).toString(),
                        ug.FIELDGET(fSatz).toDouble());
    }
    return s;
}

std::optional<double> SteuerSaetze::umsatzsteuerSatz(const QString& ba, const QString& stkz) const
{
    const QString konto = rt::PadR(stkz, 3);
    if (m_gruppen.value(ba + konto.left(1)) != QLatin1String("M"))
        return std::nullopt;
    return m_saetze.value(ba + konto, 0.0);
}

Money SteuerSaetze::umsatzsteuer(Money brutto, double satz)
{
    return brutto.multiplied(satz / (100.0 + satz));
}
