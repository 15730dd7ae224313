/*
 * Builds the depreciation list of one account kind for one year and turns it into grid rows. A
 * walk goes through the main groups and their sub-groups, lists bookings and then inventory
 * objects, and carries the sums up from sub-group to main group to the whole list. Rows are
 * appended in walk order and reach their display order at the end through a text key, which also
 * places the sum rows. The walk moves the shared tables' record positions and needs their index
 * orders set before the first seek. Filtering and formatting work on the finished list alone,
 * without touching a table.
 */
#include "analysis/statement/afaliste.h"

#include "analysis/abbruch.h"
#include "analysis/statement/abschreibung.h"
#include "analysis/statement/steuersaetze.h"
#include "core/monat.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/dlgprogress.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"

#include <algorithm>

namespace {

const QString kA = QStringLiteral("A");

// Sums of a sub-group, a main group or the whole list: the cost of every
// listed purchase, and cost, depreciation and rest of those in their period.
struct Summen {
    double gesamt = 0;
    double kosten = 0;
    double abschreibung = 0;
    double rest = 0;

    // Leaves gesamt out, so a caller that passes sums upwards has to add that field itself.
    void addPeriode(const Summen& s)
    {
        kosten += s.kosten;
        abschreibung += s.abschreibung;
        rest += s.rest;
    }
};

// A purchase is in its depreciation period while the year its useful life
// ends is not before the chosen year.
bool inPeriode(const QDate& datum, int nd, int jahr) { return MONATADD(datum, nd * 12).year() >= jahr; }

// Held at the end of the year: bought by then, not disposed of by then.
bool gehalten(const QDate& datum, const QDate& ausBuchDat, int nd, int jahr)
{
    // A disposal in the chosen year already excludes the asset: sold on 31 December 2020, it is
    // missing from the list for 2020 but present in the one for 2019.
    return nd > 0 && datum.isValid() && datum.year() <= jahr && (!ausBuchDat.isValid() || ausBuchDat.year() > jahr);
}

// Holds the state of a single run: the row list, the progress count and the cancel flag are never
// reset, so each calculation needs a new object.
class Walk {
public:
    Walk(QWidget* owner, const AfaAuswahl& a) : m_owner(owner), m_auswahl(a), m_dlg(owner), m_saetze(SteuerSaetze::lesen())
    {
        const QDate heute = rt::Today();
        // Rows of a sub-group sort by purchase date, so a sum gets a date 100 days ahead to follow
        // them. At an equal key it still comes last, because it is created after them and the sort
        // is stable.
        m_summeTag = rt::DTOS(heute.addDays(100));
        m_gesamtTag = rt::DTOS(heute.addDays(101));
    }

    QList<AfaZeile> run();

private:
    void untergruppe(const QString& hg, const QString& ug, const QString& ugName, Summen& hgSummen);
    void buchungen(const QString& hg, const QString& ug, const QString& ugName, Summen& s);
    void objekte(const QString& hg, const QString& ug, Summen& s);
    // The returned reference points into m_liste and may dangle after the next append, so callers
    // finish filling a row before they ask for another.
    AfaZeile& neu(AfaZeile::Art art, const QString& sortKey)
    {
        AfaZeile z;
        z.art = art;
        z.ka = m_auswahl.ka;
        z.nr = int(m_liste.size()) + 1;
        z.sortKey = sortKey;
        m_liste << z;
        return m_liste.last();
    }
    // Adds to the sums only while the asset is in its period; later it yields zeros and the row
    // stays in the list. Adding to gesamt is left to the caller. Example: 1200 bought in April
    // 2020 for 3 years gives 300 in 2020, 400 in 2021 and in 2022, and 100 in 2023; from 2024 on
    // the result is zero.
    AfaJahr jahrWerte(const AfaAnlage& a, Summen& s)
    {
        if (!inPeriode(a.datum, a.nd, m_auswahl.jahr))
            return {};
        const AfaJahr j = ABSCHREIBJAHR1(a, m_auswahl.jahr);
        s.kosten += a.kosten;
        s.abschreibung += j.abschreibung;
        s.rest += j.buchwert;
        return j;
    }
    // Only notes the cancel. The booking and object loops run on to the end of their sub-group, so
    // its sums are complete when run() looks at the flag.
    void schritt()
    {
        if (!m_dlg.UPDATEBAR(m_n))
            m_abgebrochen = true;
    }

    QWidget* m_owner;
    AfaAuswahl m_auswahl;
    DLGPROGRESS m_dlg;
    SteuerSaetze m_saetze;
    QString m_summeTag, m_gesamtTag;
    QList<AfaZeile> m_liste;
    // Counts sub-groups, not records: the calls from the record loops pass the same number again
    // and serve to notice a cancel.
    qint64 m_n = 0;
    bool m_abgebrochen = false;
};

QList<AfaZeile> Walk::run()
{
    table::DBSERVER& hgDb = *goHGDB;
    table::DBSERVER& ugDb = *goUGDB;
    goEADB->SETORDER(QStringLiteral("EABAHGUG"));
    hgDb.SETORDER(QStringLiteral("SaBenennung"));
    ugDb.SETORDER(QStringLiteral("SaBenennung"));
    goAfaObj->SETORDER(QStringLiteral("HGUG"));

    m_dlg.CAPTION(QStringLiteral("Berechnung AFA ..."));
    m_dlg.CANCEL(true);
    // Counts the whole sub-group table, while the walk visits only those of the chosen kind, so
    // the bar may stop short of its end.
    m_dlg.COUNT(ugDb.COUNT());
    m_dlg.SHOW(3);
    m_dlg.UPDATETEXT(QStringLiteral("Bitte warten ..."));

    const int hBa = hgDb.FIELDPOS(fld::HGDB::BA), hHg = hgDb.FIELDPOS(fld::HGDB::HG),
              hKa = hgDb.FIELDPOS(fld::HGDB::KA), hName = hgDb.FIELDPOS(fld::HGDB::Benennung);
    const int uBa = ugDb.FIELDPOS(fld::UGDB::BA), uHg = ugDb.FIELDPOS(fld::UGDB::HG),
              uUg = ugDb.FIELDPOS(fld::UGDB::UG), uName = ugDb.FIELDPOS(fld::UGDB::Benennung);

    Summen gesamt;
    // Main groups that got a sum row; they decide whether a grand total is worth a row.
    int hgZeilen = 0;
    hgDb.SEEK(kA);
    while (!hgDb.EoF() && hgDb.FIELDGET(hBa).toString() == kA) {
        // Groups of both kinds are mixed in this order, so a foreign one is stepped over and does
        // not end the loop.
        if (rt::Trim(hgDb.FIELDGET(hKa).toString()) != m_auswahl.ka) {
            hgDb.SKIP();
            continue;
        }
        // Both group codes are passed on untrimmed, because they form the seek keys and are
        // compared with the stored bytes.
        const QString hg = hgDb.FIELDGET(hHg).toString();
        Summen hgSummen;
        ugDb.SEEK(kA + hg);
        while (!ugDb.EoF() && ugDb.FIELDGET(uBa).toString() == kA && ugDb.FIELDGET(uHg).toString() == hg) {
            ++m_n;
            schritt();
            untergruppe(hg, ugDb.FIELDGET(uUg).toString(), rt::Trim(ugDb.FIELDGET(uName).toString()), hgSummen);
            if (m_abgebrochen)
                break;
            ugDb.SKIP();
        }
        gesamt.gesamt += hgSummen.gesamt;
        gesamt.addPeriode(hgSummen);
        // Listed costs are all above 0, so a zero here means that the group has no listed purchase
        // of the chosen kind.
        if (hgSummen.gesamt > 0) {
            ++hgZeilen;
            // "99" in place of a sub-group code puts the sum behind all sub-groups whose code
            // sorts below it.
            AfaZeile& z = neu(AfaZeile::Art::SummeHG, hg + QStringLiteral("99") + m_summeTag);
            z.gesamtKosten = hgSummen.gesamt;
            z.name = rt::Trim(hgDb.FIELDGET(hName).toString());
            z.kosten = hgSummen.kosten;
            z.abschreibung = hgSummen.abschreibung;
            z.restwert = hgSummen.rest;
            z.konto = kA + hg;
        }
        // Checked after the sum row is written, so a cancelled group still shows the sum of the
        // sub-groups reached.
        if (m_abgebrochen)
            break;
        hgDb.SKIP();
    }
    // With a single main group the total would only repeat that group's sum.
    if (hgZeilen > 1) {
        AfaZeile& z = neu(AfaZeile::Art::Gesamt, QStringLiteral("99") + m_gesamtTag);
        z.gesamtKosten = gesamt.gesamt;
        z.name = QStringLiteral("per Ende ") + QString::number(m_auswahl.jahr).rightJustified(4, QLatin1Char('0'));
        z.kosten = gesamt.kosten;
        z.abschreibung = gesamt.abschreibung;
        z.restwert = gesamt.rest;
        z.konto = kA;
    }
    // The groups were walked by name, but the key starts with their codes, so the final order is
    // by code. Stability keeps rows of the same sub-group and date in creation order, bookings
    // before objects.
    std::stable_sort(m_liste.begin(), m_liste.end(),
                     [](const AfaZeile& a, const AfaZeile& b) { return a.sortKey < b.sortKey; });
    m_dlg.ENDDIALOG();
    if (m_abgebrochen)
        meldeBerechnungAbgebrochen(m_owner);
    return m_liste;
}

// Collects into its own sums first, since the sub-group row needs them separately before they are
// added to the main group.
void Walk::untergruppe(const QString& hg, const QString& ug, const QString& ugName, Summen& hgSummen)
{
    Summen s;
    buchungen(hg, ug, ugName, s);
    objekte(hg, ug, s);
    hgSummen.gesamt += s.gesamt;
    hgSummen.addPeriode(s);
    if (s.gesamt > 0) {
        AfaZeile& z = neu(AfaZeile::Art::SummeUG, hg + ug + m_summeTag);
        z.gesamtKosten = s.gesamt;
        z.name = ugName;
        z.kosten = s.kosten;
        z.abschreibung = s.abschreibung;
        z.restwert = s.rest;
        z.konto = kA + hg;
    }
}

void Walk::buchungen(const QString& hg, const QString& ug, const QString& ugName, Summen& s)
{
    table::DBSERVER& ea = *goEADB;
    const int fBa = ea.FIELDPOS(fld::EADB::BA), fHg = ea.FIELDPOS(fld::EADB::HG),
              fUg = ea.FIELDPOS(fld::EADB::UG), fDatum = ea.FIELDPOS(fld::EADB::Datum),
              fNd = ea.FIELDPOS(fld::EADB::ND), fAus = ea.FIELDPOS(fld::EADB::AusBuchDat),
              fStkz = ea.FIELDPOS(fld::EADB::STKZ), fBetrag = ea.FIELDPOS(fld::EADB::Betrag_BW),
              fInv = ea.FIELDPOS(fld::EADB::InvNr), fBem = ea.FIELDPOS(fld::EADB::Bemerkung);
    // The loop compares raw field bytes and ends at the first record of another sub-group, which
    // relies on the index keeping equal keys together.
    const QByteArray ba = kA.toLatin1(), hgB = hg.toLatin1(), ugB = ug.toLatin1();
    for (ea.SEEK(kA + hg + ug, true);
         !ea.EoF() && ea.fieldBytes(fBa) == ba && ea.fieldBytes(fHg) == hgB && ea.fieldBytes(fUg) == ugB; ea.SKIP()) {
        schritt();
        const int nd = ea.FIELDGET(fNd).toInt();
        if (nd <= 0)
            continue;
        const QDate datum = ea.FIELDGET(fDatum).toDate();
        const QDate aus = ea.FIELDGET(fAus).toDate();
        if (!gehalten(datum, aus, nd, m_auswahl.jahr))
            continue;
        // Bookings linked to an inventory object are listed as that object.
        if (!rt::Trim(ea.FIELDGET(fInv).toString()).isEmpty())
            continue;
        // Expenses are stored as negative amounts including VAT. At a rate of 19, -1190 becomes
        // -1190 / 119 * 100 = -1000 and, with the sign turned, a cost of 1000. Without a rate the
        // full amount counts.
        double kosten = ea.fieldMoney(fBetrag).toDouble();
        if (const auto satz = m_saetze.umsatzsteuerSatz(kA, ea.FIELDGET(fStkz).toString()))
            kosten = kosten / (100.0 + *satz) * 100.0;
        kosten = -kosten;
        // An amount booked as positive, such as a refund, ends up below 0 here and is not listed.
        if (kosten <= 0)
            continue;
        // Bookings are always depreciated linearly; the last two values only fill the struct, as
        // the linear branch reads neither the rate nor the switch year.
        const AfaAnlage a{datum, aus, kosten, nd, QStringLiteral("L"), 1.0, 2000};
        const AfaJahr j = jahrWerte(a, s);
        s.gesamt += kosten;

        AfaZeile& z = neu(AfaZeile::Art::Buchung, hg + ug + rt::DTOS(datum));
        const QString bem = rt::Trim(ea.FIELDGET(fBem).toString());
        z.name = bem.isEmpty() ? ugName : bem;
        z.datum = datum;
        z.nd = nd;
        z.kosten = kosten;
        z.abschreibung = j.abschreibung;
        z.restwert = j.buchwert;
        z.konto = kA + hg + ug;
        z.recno = ea.RECNO();
    }
}

void Walk::objekte(const QString& hg, const QString& ug, Summen& s)
{
    table::DBSERVER& o = *goAfaObj;
    const int fHg = o.FIELDPOS(fld::AFAObj::HG), fUg = o.FIELDPOS(fld::AFAObj::UG),
              fInv = o.FIELDPOS(fld::AFAObj::InvNr), fName = o.FIELDPOS(fld::AFAObj::Benennung),
              fDatum = o.FIELDPOS(fld::AFAObj::Datum), fBetrag = o.FIELDPOS(fld::AFAObj::Betrag_BW),
              fNd = o.FIELDPOS(fld::AFAObj::ND), fArt = o.FIELDPOS(fld::AFAObj::Art),
              fSatz = o.FIELDPOS(fld::AFAObj::AfaSatz), fW = o.FIELDPOS(fld::AFAObj::WJahr),
              fAus = o.FIELDPOS(fld::AFAObj::AusBuchDat), fKa = o.FIELDPOS(fld::AFAObj::KA);
    const QByteArray hgB = hg.toLatin1(), ugB = ug.toLatin1();
    // This key has no leading "A", unlike the one for the bookings.
    for (o.SEEK(hg + ug, true); !o.EoF() && o.fieldBytes(fHg) == hgB && o.fieldBytes(fUg) == ugB; o.SKIP()) {
        schritt();
        // The amount is used as stored: objects carry a positive cost, and no VAT is taken out.
        const AfaAnlage a{o.FIELDGET(fDatum).toDate(),
                          o.FIELDGET(fAus).toDate(),
                          o.fieldMoney(fBetrag).toDouble(),
                          o.FIELDGET(fNd).toInt(),
                          rt::Trim(o.FIELDGET(fArt).toString()),
                          o.FIELDGET(fSatz).toDouble(),
                          o.FIELDGET(fW).toInt()};
        if (!gehalten(a.datum, a.ausBuchDat, a.nd, m_auswahl.jahr) || a.kosten <= 0)
            continue;
        const QString ka = rt::Trim(o.FIELDGET(fKa).toString());
        // An object of the other kind keeps its own kind and stays out of
        // this kind's sums; the grid shows only rows of the chosen kind.
        Summen fremd;
        const bool eigen = ka == m_auswahl.ka;
        const AfaJahr j = jahrWerte(a, eigen ? s : fremd);
        if (eigen)
            s.gesamt += a.kosten;

        AfaZeile& z = neu(AfaZeile::Art::Objekt, hg + ug + rt::DTOS(a.datum));
        z.name = rt::Trim(o.FIELDGET(fName).toString());
        z.datum = a.datum;
        z.nd = a.nd;
        z.kosten = a.kosten;
        z.abschreibung = j.abschreibung;
        z.restwert = j.buchwert;
        z.konto = kA;
        // Replaces the chosen kind that neu() entered, so that the grid filter can drop objects of
        // the other kind.
        z.ka = ka;
        z.invNr = rt::Trim(o.FIELDGET(fInv).toString());
    }
}

} // namespace

QList<AfaZeile> BERECHNE_AFAJ1(QWidget* owner, const AfaAuswahl& auswahl)
{
    // All four tables must be open, since the walk dereferences them without a further check.
    if (!goEADB || !goHGDB || !goUGDB || !goAfaObj)
        return {};
    return Walk(owner, auswahl).run();
}

// The order of the columns must match the cells that FILLBBDATENAFA puts into each row.
analysis::Spalten FILLCOLUMNSAFA(const QString& jahrText, bool nachkomma)
{
    using analysis::Ausrichtung;
    const int w = nachkomma ? 13 : 11;
    return {
        {QStringLiteral("Inv.Nr."), 8},
        {QStringLiteral("Benennung"), 24},
        {QStringLiteral("Datum"), 8, Ausrichtung::Keine, QStringLiteral("D")},
        {QStringLiteral("ND"), 6, Ausrichtung::Keine, QStringLiteral("N")},
        {QStringLiteral("Buchwert"), w, Ausrichtung::Rechts},
        {QStringLiteral("Vorjahre"), w, Ausrichtung::Rechts},
        {QStringLiteral("Jahr") + jahrText, w, Ausrichtung::Rechts},
        {QStringLiteral("Restwert"), w, Ausrichtung::Rechts},
    };
}

QList<QVariantList> FILLBBDATENAFA(const QList<AfaZeile>& liste, const AfaAnzeige& anzeige)
{
    const bool abschreibung = anzeige.listenArt == QLatin1String("A");
    auto betrag = [&](double x) { return rt::pictureText(x, anzeige.picture); };
    QList<QVariantList> daten;
    for (const AfaZeile& z : liste) {
        if (z.ka != anzeige.ka)
            continue;
        const bool gesamt = z.art == AfaZeile::Art::Gesamt;
        // The depreciation list needs an amount in the year. The inventory list also keeps sums
        // whose purchases are all past their period: one such purchase of 500 gives kosten 0 but
        // gesamtKosten 500. The grand total is shown in either case.
        const bool gezeigt = gesamt || (abschreibung ? z.abschreibung > 0
                                                     : z.kosten > 0 || (z.istSumme() && z.gesamtKosten > 0));
        if (!gezeigt || (z.art == AfaZeile::Art::SummeUG && !anzeige.mitUG))
            continue;
        QString spalte1 = z.invNr;
        if (z.art == AfaZeile::Art::Buchung)
            spalte1 = QStringLiteral(".");
        else if (z.istSumme())
            spalte1 = QStringLiteral("Summe");
        // The earlier years are what remains of the cost after this year's amount and the rest:
        // 1200 - 400 - 500 = 300. Past the period both are 0, so the whole cost appears there.
        daten << QVariantList{spalte1,
                              z.name,
                              z.istSumme() ? QVariant(QString()) : QVariant(z.datum),
                              z.istSumme() ? QVariant(QString()) : QVariant(z.nd),
                              betrag(!abschreibung && z.istSumme() ? z.gesamtKosten : z.kosten),
                              betrag(z.kosten - z.abschreibung - z.restwert),
                              betrag(z.abschreibung),
                              betrag(z.restwert)};
        // An empty row sets off the next group; its eight cells must equal the number of columns.
        if (z.art == AfaZeile::Art::SummeUG || z.art == AfaZeile::Art::SummeHG)
            daten << QVariantList(8, QString());
    }
    return daten;
}
