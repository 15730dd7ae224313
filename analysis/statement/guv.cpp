#include "analysis/statement/guv.h"

#include "analysis/abbruch.h"
#include "analysis/buchungenjekonto.h"
#include "analysis/category/categorytables.h"
#include "analysis/statement/abschreibung.h"
#include "analysis/statement/steuersaetze.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/dlgprogress.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/storeddate.h"
#include "platform/rt/money.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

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

// What the statement reads of a booking: the date as stored (see
// BuchungenJeKonto), the base-currency amount, the record number, and the
// stored useful life and tax account.
struct GuvBuchung {
    std::uint64_t datum = 0;
    qint64 cent = 0;
    std::uint32_t satz = 0;
    char nd[2];
    char stkz[3];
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
    // The bookings by sub-account, read when a sub-account first asks for
    // them, each taken in the order "EABAHGUG" (none without that index):
    // the amounts are summed as doubles, whose sum depends on the order.
    const bool mitIndex = ea.SETORDER(QStringLiteral("EABAHGUG"));
    const int fInv = ea.FIELDPOS(fld::EADB::InvNr), fAus = ea.FIELDPOS(fld::EADB::AusBuchDat);
    const table::FieldDef& fDatum = analysis::category::fieldDef(ea, fld::EADB::Datum);
    const table::FieldDef& fBetrag = analysis::category::fieldDef(ea, fld::EADB::Betrag_BW);
    const table::FieldDef& fNd = analysis::category::fieldDef(ea, fld::EADB::ND);
    const table::FieldDef& fStkz = analysis::category::fieldDef(ea, fld::EADB::STKZ);
    const int ndBreite = std::min<int>(fNd.width, sizeof GuvBuchung::nd);
    const int stkzBreite = std::min<int>(fStkz.width, sizeof GuvBuchung::stkz);
    // The sub-accounts the walk goes through (read before it): the pass
    // keeps only their bookings, the business leaves the household's out.
    QList<QByteArray> konten;
    std::optional<analysis::BuchungenJeKonto<GuvBuchung>> buchungen;
    auto buchungenVon = [&](QByteArrayView konto) {
        if (!buchungen)
            buchungen.emplace(
                ea, std::initializer_list<table::Field>{fld::EADB::BA, fld::EADB::HG, fld::EADB::UG}, &konten,
                [&](std::uint32_t satz, const char* p) {
                    GuvBuchung b{analysis::BuchungenJeKonto<GuvBuchung>::datumsSchluessel(p + fDatum.offset),
                                 table::decodeCents(fBetrag, p), satz, {}, {}};
                    std::memcpy(b.nd, p + fNd.offset, size_t(ndBreite));
                    std::memcpy(b.stkz, p + fStkz.offset, size_t(stkzBreite));
                    return b;
                },
                [&] { dlg.UPDATEBAR(j); });
        return buchungen->inIndexfolge(konto);
    };
    QByteArray satzBytes;
    // The VAT rate by kind and stored tax account, each looked up once.
    QHash<QString, QHash<quint32, std::optional<double>>> saetze;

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
        // What the seek looks for is the sub-account's stored bytes; the walk
        // compared the fields with the texts in Latin-1, so a character with
        // another byte there ("€") matched no booking.
        const std::optional<QByteArray> gespeichert = rt::toCp1252(kind + hg + ug);
        const std::vector<GuvBuchung>* gebucht =
            mitIndex && gespeichert && kind.toLatin1() + hg.toLatin1() + ug.toLatin1() == *gespeichert
                ? buchungenVon(*gespeichert)
                : nullptr;
        // Most bookings carry no tax account: their answer is looked up once.
        const std::optional<double> ohneSteuerkonto = steuer.umsatzsteuerSatz(kind, QString());
        QHash<quint32, std::optional<double>>& satzJeKonto = saetze[kind];
        auto satzVon = [&](QByteArrayView stkz) {
            quint32 k = 0;
            std::memcpy(&k, stkz.data(), size_t(stkz.size()));
            auto it = satzJeKonto.constFind(k);
            if (it == satzJeKonto.cend())
                it = satzJeKonto.insert(
                    k, steuer.umsatzsteuerSatz(kind, rt::fromCp1252(stkz.data(), int(stkz.size()))));
            return *it;
        };
        static const std::vector<GuvBuchung> keine;
        qsizetype gelesen = 0;
        for (const GuvBuchung& b : gebucht ? *gebucht : keine) {
            // The bar stands still within a sub-account: the call lets events
            // through every 50 ms, and a look at the clock costs more than a
            // booking.
            if (++gelesen % 64 == 0)
                dlg.UPDATEBAR(j);
            char d[8];
            qToBigEndian(b.datum, d);
            const QDate datum = rt::storedDate(QByteArrayView(d, fDatum.width));
            if (datum > achse.ende)
                break;
            // Only expenses are depreciated; elsewhere a useful life is no
            // reason to leave a booking out.
            const int nd = ausgabe ? QByteArrayView(b.nd, ndBreite).trimmed().toInt() : 0;
            if (datum < achse.anfang && nd == 0)
                continue;
            Money betrag = Money::fromCents(b.cent);
            const int slot = achse.slot(datum);
            const QByteArrayView stkz(b.stkz, stkzBreite);
            const auto satz = stkz.trimmed().isEmpty() ? ohneSteuerkonto : satzVon(stkz);
            if (satz) {
                const Money vat = SteuerSaetze::umsatzsteuer(betrag, *satz);
                betrag -= vat;
                if (slot >= 0)
                    ust[slot] += vat.toDouble();
            }
            if (nd == 0) {
                if (slot >= 0)
                    rows.last().werte[slot] += betrag.toDouble();
            } else if (ea.readRecordAt(b.satz, satzBytes)
                       && rt::Trim(ea.fieldIn(satzBytes, fInv).toString()).isEmpty()) {
                achse.afa({datum, ea.fieldIn(satzBytes, fAus).toDate(), -betrag.toDouble(), nd, QStringLiteral("L"),
                           100.0 / nd, 0},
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
    // Both walks read the accounts once.
    const analysis::category::CategoryAccountsHeld gehalten;
    analysis::category::CategoryWalk welche;
    welche.skipTransfers = true;
    welche.acceptGroup = walk.acceptGroup;
    welche.subAccount = [&](const analysis::category::CategorySubAccount& sub) {
        if (const std::optional<QByteArray> k = rt::toCp1252(sub.kind + sub.hg + sub.ug))
            konten << *k;
        return true;
    };
    analysis::category::walkCategoryAccounts(welche);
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
