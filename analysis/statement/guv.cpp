#include "analysis/statement/guv.h"

#include "analysis/abbruch.h"
#include "analysis/category/categorytables.h"
#include "analysis/statement/abschreibung.h"
#include "analysis/statement/steuersaetze.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/dlgprogress.h"
#include "platform/rt/storeddate.h"
#include "platform/rt/money.h"
#include "platform/rt/strings.h"

#include <algorithm>
#include <functional>

namespace {

const QString kA = QStringLiteral("A");
const QString kS = QStringLiteral("S");
const QString kG = QStringLiteral("G");

// How one statement places amounts: the number of value slots, the first and
// the last day read, the slot of a date (-1: outside) and the depreciation of
// an asset.
struct Zeitachse {
    int anzahl = 12;
    double divisor = 12;
    QDate anfang;
    QDate ende;
    QString caption;
    std::function<int(const QDate&)> slot;
    // Adds an asset's depreciation to the slots.
    std::function<void(const AfaAnlage&, QList<double>&)> afa;
    std::function<bool(const AfaAnlage&)> objektZaehlt;
};

void schliessen(GuvZeile& z, double divisor)
{
    z.summe = 0;
    for (double w : z.werte)
        z.summe += w;
    z.mittel = z.summe / divisor;
}

// The inventory objects of the kind: read once, each depreciated as the
// axis says.
void objekte(const GuvAuswahl& auswahl, const Zeitachse& achse, QList<double>& afa)
{
    table::DBSERVER& o = *goAfaObj;
    o.SETORDER(QStringLiteral("InvNr"));
    const int fKa = o.FIELDPOS(fld::AFAObj::KA), fDatum = o.FIELDPOS(fld::AFAObj::Datum),
              fAus = o.FIELDPOS(fld::AFAObj::AusBuchDat), fNd = o.FIELDPOS(fld::AFAObj::ND),
              fBetrag = o.FIELDPOS(fld::AFAObj::Betrag_BW), fArt = o.FIELDPOS(fld::AFAObj::Art),
              fSatz = o.FIELDPOS(fld::AFAObj::AfaSatz), fW = o.FIELDPOS(fld::AFAObj::WJahr);
    for (o.GOTOP(); !o.EoF(); o.SKIP()) {
        if (rt::Trim(o.FIELDGET(fKa).toString()) != auswahl.ka)
            continue;
        const AfaAnlage a{o.FIELDGET(fDatum).toDate(),          o.FIELDGET(fAus).toDate(),
                          o.fieldMoney(fBetrag).toDouble(),     o.FIELDGET(fNd).toInt(),
                          rt::Trim(o.FIELDGET(fArt).toString()), o.FIELDGET(fSatz).toDouble(),
                          o.FIELDGET(fW).toInt()};
        if (a.nd > 0 && a.datum.isValid() && achse.objektZaehlt(a))
            achse.afa(a, afa);
    }
}

GuvTabelle berechne(QWidget* owner, const GuvAuswahl& auswahl, const Zeitachse& achse)
{
    GuvTabelle rows;
    const QList<double> nullen(achse.anzahl, 0.0);
    const SteuerSaetze steuer = SteuerSaetze::lesen();
    QList<double> afa = nullen;
    QList<double> ust = nullen;
    qsizetype sektionAnfang = 0, gruppeAnfang = 0, ausgaben = -1, einnahmen = -1;
    int j = 0;
    bool abgebrochen = false;

    DLGPROGRESS dlg(owner);
    dlg.CAPTION(achse.caption);
    dlg.CANCEL(true);
    dlg.COUNT(goUGDB->COUNT());
    dlg.SHOW(3);
    dlg.UPDATETEXT(QStringLiteral("Bitte warten ..."));

    table::DBSERVER& ea = *goEADB;
    ea.SETORDER(QStringLiteral("EABAHGUG"));
    const int fDatum = ea.FIELDPOS(fld::EADB::Datum), fBetrag = ea.FIELDPOS(fld::EADB::Betrag_BW),
              fStkz = ea.FIELDPOS(fld::EADB::STKZ), fNd = ea.FIELDPOS(fld::EADB::ND),
              fInv = ea.FIELDPOS(fld::EADB::InvNr), fAus = ea.FIELDPOS(fld::EADB::AusBuchDat),
              fBa = ea.FIELDPOS(fld::EADB::BA), fHg = ea.FIELDPOS(fld::EADB::HG),
              fUg = ea.FIELDPOS(fld::EADB::UG);

    auto neu = [&](const QString& art, const QString& key, const QString& name) -> GuvZeile& {
        rows << GuvZeile{art, key, name, 0, 0, nullen, auswahl.ka};
        return rows.last();
    };
    auto summeAb = [&](GuvZeile& z, qsizetype von, bool nurS) {
        for (qsizetype i = von; i < rows.size() - 1; ++i)
            if (!nurS || rows[i].art == kS)
                for (int s = 0; s < achse.anzahl; ++s)
                    z.werte[s] += rows[i].werte[s];
        schliessen(z, achse.divisor);
    };

    auto unterkonto = [&](const QString& kind, const QString& hg, const QString& ug, const QString& name) {
        ++j;
        if (!dlg.UPDATEBAR(j))
            abgebrochen = true;
        neu(kind, kind + hg + ug, name);
        const bool ausgabe = kind == kA;
        const QByteArray kBa = kind.toLatin1(), kHg = hg.toLatin1(), kUg = ug.toLatin1();
        // Most bookings carry no tax account: their answer is looked up once.
        const std::optional<double> ohneSteuerkonto = steuer.umsatzsteuerSatz(kind, QString());
        for (ea.SEEK(kind + hg + ug, true); !ea.EoF(); ea.SKIP()) {
            if (ea.fieldBytes(fBa) != kBa || ea.fieldBytes(fHg) != kHg || ea.fieldBytes(fUg) != kUg)
                break;
            dlg.UPDATEBAR(j);
            const QDate datum = rt::storedDate(ea.fieldBytes(fDatum));
            if (datum > achse.ende)
                break;
            // Only expenses are depreciated; elsewhere a useful life is no
            // reason to leave a booking out.
            const int nd = ausgabe ? ea.fieldBytes(fNd).trimmed().toInt() : 0;
            if (datum < achse.anfang && nd == 0)
                continue;
            Money betrag = ea.fieldMoney(fBetrag);
            const int slot = achse.slot(datum);
            const QByteArrayView stkz = ea.fieldBytes(fStkz);
            const auto satz = stkz.trimmed().isEmpty() ? ohneSteuerkonto
                                                       : steuer.umsatzsteuerSatz(kind, ea.FIELDGET(fStkz).toString());
            if (satz) {
                const Money vat = SteuerSaetze::umsatzsteuer(betrag, *satz);
                betrag -= vat;
                if (slot >= 0)
                    ust[slot] += vat.toDouble();
            }
            if (nd == 0) {
                if (slot >= 0)
                    rows.last().werte[slot] += betrag.toDouble();
            } else if (rt::Trim(ea.FIELDGET(fInv).toString()).isEmpty()) {
                achse.afa({datum, ea.FIELDGET(fAus).toDate(), -betrag.toDouble(), nd, QStringLiteral("L"), 100.0 / nd, 0},
                          afa);
            }
        }
        GuvZeile& zeile = rows.last();
        if (ausgabe)
            for (double& w : zeile.werte)
                w = -w;
        schliessen(zeile, achse.divisor);
    };
    auto abschluss = [&](const QString& kind) {
        const bool ausgabe = kind == kA;
        if (ausgabe) {
            objekte(auswahl, achse, afa);
            GuvZeile& z = neu(kS, kA, QStringLiteral("Abschreibung"));
            z.werte = afa;
            schliessen(z, achse.divisor);
            for (double& w : ust)
                w = -w;
        }
        GuvZeile& v =
            neu(kS, kind, ausgabe ? QStringLiteral("gezahlte Vorsteuer") : QStringLiteral("erhaltene Umsatzsteuer"));
        v.werte = ust;
        schliessen(v, achse.divisor);
        GuvZeile& t = neu(kG, kind,
                          QStringLiteral("Summe ") + (ausgabe ? QStringLiteral("A U S G A B E N")
                                                              : QStringLiteral("E I N N A H M E N")));
        summeAb(t, sektionAnfang, true);
        (ausgabe ? ausgaben : einnahmen) = rows.size() - 1;
    };

    // Groups by kind, then by name; each kind but transfers is a section.
    analysis::category::CategoryWalk walk;
    walk.skipTransfers = true;
    walk.acceptGroup = [&](const analysis::category::CategoryGroup&) {
        return rt::Trim(goHGDB->FIELDGET(fld::HGDB::KA).toString()) == auswahl.ka;
    };
    walk.beginSection = [&](const QString&) {
        sektionAnfang = rows.size();
        ust = nullen;
    };
    walk.beginGroup = [&](const analysis::category::CategoryGroup&) { gruppeAnfang = rows.size(); };
    walk.subAccount = [&](const analysis::category::CategorySubAccount& sub) {
        unterkonto(sub.kind, sub.hg, sub.ug, sub.name);
        return !abgebrochen;
    };
    walk.endGroup = [&](const analysis::category::CategoryGroup& g) {
        GuvZeile& z = neu(kS, g.kind + g.hg, rt::Upper(g.name));
        summeAb(z, gruppeAnfang, false);
    };
    walk.endSection = [&](const QString& kind, const QString&) { abschluss(kind); };
    analysis::category::walkCategoryAccounts(walk);

    if (!rows.isEmpty() && ausgaben >= 0 && einnahmen >= 0) {
        const GuvZeile aus = rows[ausgaben], ein = rows[einnahmen];
        GuvZeile& z = neu(kG, QStringLiteral("D "), QStringLiteral("GEWINN / VERLUST"));
        for (int s = 0; s < achse.anzahl; ++s)
            z.werte[s] = ein.werte[s] - aus.werte[s];
        schliessen(z, achse.divisor);
    }
    dlg.ENDDIALOG();
    if (abgebrochen)
        meldeBerechnungAbgebrochen(owner);
    return rows;
}

} // namespace

GuvTabelle BERECHNE_GUVMONAT(QWidget* owner, const GuvAuswahl& auswahl)
{
    const int n = auswahl.jahr;
    Zeitachse achse;
    achse.anzahl = 12;
    achse.divisor = analysis::category::nMonate(n, analysis::category::latestBookingDate());
    achse.anfang = QDate(n, 1, 1);
    achse.ende = QDate(n, 12, 31);
    achse.caption = QStringLiteral("Berechnung Monatswerte...");
    achse.slot = [n](const QDate& d) { return d.year() == n ? d.month() - 1 : -1; };
    achse.afa = [n](const AfaAnlage& a, QList<double>& werte) {
        if (a.ausBuchDat.isValid() && a.ausBuchDat.year() <= n)
            return;
        const auto monate = ABSCHREIBMONATE(a, n);
        for (int m = 0; m < 12; ++m)
            werte[m] += monate[m];
    };
    achse.objektZaehlt = [n](const AfaAnlage& a) { return a.datum.year() <= n; };
    return berechne(owner, auswahl, achse);
}

GuvTabelle BERECHNE_GUVJAHRE(QWidget* owner, const GuvAuswahl& auswahl)
{
    const int ab = auswahl.abJahr;
    const int bis = std::min(auswahl.bisJahr, ab + kGuvJahre - 1);
    Zeitachse achse;
    achse.anzahl = std::max(1, bis - ab + 1);
    achse.divisor = std::min(12, achse.anzahl);
    achse.anfang = QDate(ab, 1, 1);
    achse.ende = QDate(bis, 12, 31);
    achse.caption = QStringLiteral("Berechnung Jahreswerte...");
    const int anzahl = achse.anzahl;
    achse.slot = [ab, anzahl](const QDate& d) {
        const int i = d.year() - ab;
        return i >= 0 && i < anzahl ? i : -1;
    };
    // The series runs from the acquisition year; years outside the range
    // are dropped.
    achse.afa = [ab, anzahl](const AfaAnlage& a, QList<double>& werte) {
        const QList<double> reihe = ABSCHREIBJAHRE(a);
        for (qsizetype i = 0; i < reihe.size(); ++i) {
            const qsizetype slot = a.datum.year() + i - ab;
            if (slot >= 0 && slot < anzahl)
                werte[slot] += reihe[i];
        }
    };
    achse.objektZaehlt = [](const AfaAnlage&) { return true; };
    return berechne(owner, auswahl, achse);
}
