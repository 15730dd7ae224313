/*
 * Computes the income-tax list and the VAT statement from the tax accounts and their bookings, and
 * lays both out as tables. Each computation walks the accounts by kind and group, looks up the
 * group for its tax kind, and sums the bookings of each account found by key and date. The result
 * is a flat list in which detail rows are followed by their totals; the fill functions filter and
 * format it without touching the tables. Keys grow from kind to group to account, so a prefix
 * selects a whole branch. The computations set the order and move the record position of the
 * shared servers.
 */
#include "analysis/tax/steuer.h"

#include "core/monat.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/hinweisbox.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"

#include <cstring>

namespace analysis::tax {

namespace {

const QString kPicture = QStringLiteral("999,999,999.99");

QString betrag(Money m) { return zahlText(m, kPicture); }

// Field positions, looked up once before the walk instead of by name at each record.
struct KontoFelder {
    int ba, hg, ug, benennung, satz;
    explicit KontoFelder(table::DBSERVER& s)
        : ba(s.FIELDPOS(fld::StUG::BA)), hg(s.FIELDPOS(fld::StUG::HG)),
          ug(s.FIELDPOS(fld::StUG::UG)), benennung(s.FIELDPOS(fld::StUG::Benennung)),
          satz(s.FIELDPOS(fld::StUG::StSatz))
    {
    }
};

struct BuchungsFelder {
    int ba, stkz, datum, bemerkung, betragBW;
    explicit BuchungsFelder(table::DBSERVER& s)
        : ba(s.FIELDPOS(fld::EADB::BA)), stkz(s.FIELDPOS(fld::EADB::STKZ)),
          datum(s.FIELDPOS(fld::EADB::Datum)), bemerkung(s.FIELDPOS(fld::EADB::Bemerkung)),
          betragBW(s.FIELDPOS(fld::EADB::Betrag_BW))
    {
    }
};

// Returns the field untrimmed, because key parts are joined by position and must keep their width.
// Callers trim names and remarks themselves.
QString text(table::DBSERVER& s, int pos) { return s.FIELDGET(pos).toString(); }

// Name and tax kind of the group kind + hg.
struct Gruppe {
    QString name;
    QString ka;
};
// An unknown group returns an empty tax kind, which is neither "E" nor "M", so both computations
// pass over its accounts. The lookup moves only goSteuerHGDB, not the account walk of the caller.
Gruppe gruppe(const QString& kind, const QString& hg)
{
    goSteuerHGDB->SETORDER(QStringLiteral("StHG"));
    if (!goSteuerHGDB->SEEK(kind + hg))
        return {};
    return {rt::Trim(goSteuerHGDB->FIELDGET(fld::StHG::Benennung).toString()),
            goSteuerHGDB->FIELDGET(fld::StHG::KA).toString()};
}

// Walks the bookings of tax account kind + stkz from `von` to `bis`.
template <typename Fn>
void buchungen(const BuchungsFelder& f, const QString& kind, const QString& stkz, const Zeitraum& z, Fn fn)
{
    // The caller must have set the order EABASTKZ, since both the seek and the end of the loop
    // rely on kind, account and date being sorted in that sequence.
    table::DBSERVER& ea = *goEADB;
    const QByteArray ba = kind.toLatin1();
    const QByteArray kz = stkz.toLatin1();
    const QByteArray bis = rt::DTOS(z.bis).toLatin1();
    // The key ends in the first day. If no booking falls on it, the walk must start at the next
    // later one, hence the second argument.
    ea.SEEK(kind + stkz + rt::DTOS(z.von), true);
    for (; !ea.EoF() && ea.fieldBytes(f.ba) == ba && ea.fieldBytes(f.stkz) == kz; ea.SKIP()) {
        // Dates are compared as year-month-day digits, which sort like the dates: "20240401" is
        // greater than "20240331" and ends a walk through March. As the dates ascend, no later
        // booking of the account can fall within the period.
        const QByteArrayView d = ea.fieldBytes(f.datum);
        if (d.size() != bis.size() || std::memcmp(d.data(), bis.data(), size_t(bis.size())) > 0)
            break;
        fn(ea);
    }
}

// A blank filter admits every group; otherwise the group must match exactly, blanks included.
bool filterLaesst(const QString& filter, const QString& hg)
{
    return rt::AllTrim(filter).isEmpty() || filter == hg;
}

} // namespace

Zeitraum zeitraumVon(int jahr, const QString& code)
{
    // For "Q2" the months are 3 * 2 - 2 = 4 and 3 * 2 = 6, so the period runs from 1 April to the
    // end of June.
    for (int q = 1; q <= 4; ++q)
        if (code.startsWith(QStringLiteral("Q%1").arg(q)))
            return {QDate(jahr, 3 * q - 2, 1), MONATEOF(QDate(jahr, 3 * q, 1))};
    if (code.startsWith(QLatin1Char('M'))) {
        // Keeps the month valid: "M00" or an unreadable number becomes January, "M15" December.
        const int m = std::clamp(code.mid(1, 2).toInt(), 1, 12);
        return {QDate(jahr, m, 1), MONATEOF(QDate(jahr, m, 1))};
    }
    // "J" and any unknown code mean the whole year.
    return {QDate(jahr, 1, 1), QDate(jahr, 12, 31)};
}

namespace {

// Shows the notice of a tax computation; false, the notice ended, when the
// tax tables or the journal are not open.
bool beginTaxComputation(HINWEISBOX& box)
{
    box.SHOW();
    box.TEXTZEILE(QStringLiteral("Berechnung der Steuerwerte ..."));
    if (goSteuerUGDB && goSteuerHGDB && goEADB)
        return true;
    box.ENDHINWEIS();
    return false;
}

} // namespace

// Reads only the year from the choices and lists both kinds with all their income-tax groups;
// kind, group and compression are applied in FILL_BBDATENEST(). The rows come as bookings, account
// sum "S", group sum "SG" and, after all groups of a kind, its total "G".
QList<EstZeile> BERECHNUNGEST(const SteuerWahl& wahl, QWidget* owner)
{
    HINWEISBOX box(owner);
    QList<EstZeile> liste;
    if (!beginTaxComputation(box))
        return liste;
    const Zeitraum jahr{QDate(wahl.jahr, 1, 1), QDate(wahl.jahr, 12, 31)};
    table::DBSERVER& st = *goSteuerUGDB;
    goEADB->SETORDER(QStringLiteral("EABASTKZ"));
    goSteuerHGDB->SETORDER(QStringLiteral("StHG"));
    st.SETORDER(QStringLiteral("StUG"));
    const KontoFelder k(st);
    const BuchungsFelder f(*goEADB);
    st.GOTOP();
    // The three nested loops share one record position, and only the innermost skips. Each level
    // repeats the conditions of the outer ones, so that a group with the same code under the next
    // kind is not drawn in.
    while (!st.EoF()) {
        const QString kind = text(st, k.ba);
        Money kindSumme;
        while (!st.EoF() && text(st, k.ba) == kind) {
            const QString hg = text(st, k.hg);
            const Gruppe g = gruppe(kind, hg);
            const bool est = g.ka == QLatin1String("E");
            Money gruppenSumme;
            for (; !st.EoF() && text(st, k.ba) == kind && text(st, k.hg) == hg; st.SKIP()) {
                // Accounts of other tax kinds are still stepped over here, otherwise the walk
                // would not advance.
                if (!est)
                    continue;
                const QString stkz = hg + text(st, k.ug);
                const QString key = kind + stkz;
                const QString name = rt::Trim(text(st, k.benennung));
                Money kontoSumme;
                buchungen(f, kind, stkz, jahr, [&](table::DBSERVER& ea) {
                    Money m = ea.fieldMoney(f.betragBW);
                    // Turns the sign of expenses: a booking of -50.00 is listed as 50.00, and one
                    // of +20.00 as -20.00.
                    if (kind == QLatin1String("A"))
                        m = -m;
                    const QString bemerkung = rt::Trim(text(ea, f.bemerkung));
                    liste << EstZeile{kind, key, bemerkung.isEmpty() ? name : bemerkung, m,
                                      ea.FIELDGET(f.datum).toDate()};
                    kontoSumme += m;
                });
                gruppenSumme += kontoSumme;
                // Written even for an account without bookings; the table leaves out its zero sum.
                liste << EstZeile{QStringLiteral("S"), key, QStringLiteral("Summe ") + name, kontoSumme, {}};
            }
            if (est) {
                liste << EstZeile{QStringLiteral("SG"), kind + hg, QStringLiteral("Summe ") + g.name, gruppenSumme, {}};
                kindSumme += gruppenSumme;
            }
        }
        liste << EstZeile{QStringLiteral("G"), kind,
                          kind == QLatin1String("A") ? QStringLiteral("Summe Ausgaben") : QStringLiteral("Summe Einnahmen"),
                          kindSumme, {}};
    }
    box.ENDHINWEIS();
    return liste;
}

// The columns must agree with the cell indexes in FILL_BBDATENEST(): compressed rows have no date,
// so amount and sum move from cells 2 and 3 to 1 and 2.
Spalten FILLCOLUMNEST(const SteuerWahl& wahl)
{
    const Spalte erste{wahl.art == QLatin1String("A") ? QStringLiteral("Steuerkonto Ausgaben")
                                                      : QStringLiteral("Steuerkonto Einnahmen"),
                       30};
    const auto rechts = Ausrichtung::Rechts;
    if (wahl.verdichtet)
        return {erste, {QStringLiteral("Betrag"), 12, rechts}, {QStringLiteral("Summe"), 12, rechts}};
    return {erste, {QStringLiteral("Datum"), 12}, {QStringLiteral("Betrag"), 12, rechts},
            {QStringLiteral("Summe"), 12, rechts}};
}

Tabelle FILL_BBDATENEST(const QList<EstZeile>& liste, const SteuerWahl& wahl)
{
    Tabelle t;
    t.spalten = FILLCOLUMNEST(wahl);
    const bool verdichtet = wahl.verdichtet;
    // Kind "A" and group "1" give "A1", which keeps the group's accounts and its sum but drops the
    // kind total, whose key is just "A". Without a group the prefix "A" keeps that total as well.
    const QString filter = wahl.art + wahl.gruppe;
    QList<bool> offen(liste.size(), true); // not yet summed into an earlier row
    for (int i = 0; i < liste.size(); ++i) {
        const EstZeile& r = liste.at(i);
        // Only amounts above zero open a row, and a row already merged into an earlier one is
        // passed over.
        if (!r.key.startsWith(filter) || !(r.betrag > Money()) || !offen.at(i))
            continue;
        QStringList z(t.spalten.size());
        z[0] = r.text.isEmpty() ? QStringLiteral("Sonstiges") : r.text;
        const bool summe = r.typ == QLatin1String("S") || r.typ == QLatin1String("SG");
        // A group sum fills only the sum column; an account sum appears in both the amount and the
        // sum column.
        if (r.typ != QLatin1String("SG")) {
            if (verdichtet) {
                Money m;
                // Merges this row with the later ones of the same account and text: two "Porto"
                // bookings of 50.00 and 30.00 become one row of 80.00.
                for (int j = i; j < liste.size(); ++j)
                    if (liste.at(j).key == r.key && liste.at(j).text == r.text) {
                        m += liste.at(j).betrag;
                        offen[j] = false;
                    }
                z[1] = betrag(m);
            } else {
                z[2] = betrag(r.betrag);
            }
        }
        if (summe)
            z[verdichtet ? 2 : 3] = betrag(r.betrag);
        else if (!verdichtet)
            z[1] = r.datum.isValid() ? rt::DTOC(r.datum) : QString();
        t.daten << textRow(z);
        // Each row needs an entry in `konten`, blank ones too, or the keys would no longer match
        // the grid rows.
        t.konten << r.key;
        if (summe) {
            t.daten << blankRow(t.spalten.size());
            t.konten << QString();
        }
    }
    // These columns count from 1, so column 2 is cell z[1].
    t.rechts = verdichtet ? QList<std::pair<int, int>>{{2, 2}, {3, 3}} : QList<std::pair<int, int>>{{3, 3}, {4, 4}};
    return t;
}

// Lists each VAT account with its gross and net amount, then a sum "S" per group and a total "G"
// per kind. Period and group filters act here, so another choice needs a new computation.
QList<MwstZeile> BERECHNUNGMWST(const SteuerWahl& wahl, QWidget* owner)
{
    HINWEISBOX box(owner);
    QList<MwstZeile> liste;
    if (!beginTaxComputation(box))
        return liste;
    const Zeitraum z = zeitraumVon(wahl.jahr, wahl.zeitraum);
    goEADB->SETORDER(QStringLiteral("EABASTKZ"));
    goSteuerHGDB->SETORDER(QStringLiteral("StHG"));
    table::DBSERVER& st = *goSteuerUGDB; // in the order it stands in
    const KontoFelder k(st);
    const BuchungsFelder f(*goEADB);
    QList<double> netto; // unrounded, parallel to `liste`
    // Sums the rows from `von` up to but not including `bis` into a total row; an empty type takes
    // them all. The total needs its own entry in `netto` beforehand. The lambda appends nothing to
    // `liste`, so the reference `ziel` stays valid.
    const auto summiere = [&](MwstZeile& ziel, int zielIndex, int von, int bis, const QString& typ) {
        double n = 0;
        for (int i = von; i < bis; ++i)
            if (typ.isEmpty() || liste.at(i).typ == typ) {
                ziel.brutto += liste.at(i).brutto;
                n += netto.at(i);
            }
        netto[zielIndex] = n;
    };
    st.GOTOP();
    while (!st.EoF()) {
        const QString kind = text(st, k.ba);
        const int ersteDerArt = liste.size();
        const QString filter = kind == QLatin1String("A") ? wahl.gruppeAusgaben : wahl.gruppe;
        while (!st.EoF() && text(st, k.ba) == kind) {
            const QString hg = text(st, k.hg);
            const Gruppe g = gruppe(kind, hg);
            const bool mwst = g.ka == QLatin1String("M") && filterLaesst(filter, hg);
            const int ersteDerGruppe = liste.size();
            for (; !st.EoF() && text(st, k.ba) == kind && text(st, k.hg) == hg; st.SKIP()) {
                if (!mwst)
                    continue;
                const QString stkz = hg + text(st, k.ug);
                // A rate of 19 gives the factor 1.19: 119.00 gross is 100.00 net, leaving 19.00
                // tax. At rate 0 the net stays 0, so the whole gross later stands in the tax
                // column.
                const double faktor = 1 + st.FIELDGET(k.satz).toDouble() / 100;
                Money brutto;
                double n = 0;
                buchungen(f, kind, stkz, z, [&](table::DBSERVER& ea) {
                    const Money m = ea.fieldMoney(f.betragBW);
                    brutto += m;
                    if (faktor != 1)
                        n += m.toDouble() / faktor;
                });
                if (kind == QLatin1String("A")) {
                    brutto = -brutto;
                    n = -n;
                }
                liste << MwstZeile{kind, kind + stkz, rt::Trim(text(st, k.benennung)), brutto, g.ka, {}};
                netto << n;
            }
            if (mwst) {
                liste << MwstZeile{QStringLiteral("S"), kind + hg, QStringLiteral("Summe ") + g.name, {}, g.ka, {}};
                netto << 0;
                summiere(liste.last(), liste.size() - 1, ersteDerGruppe, liste.size() - 1, {});
            }
        }
        liste << MwstZeile{QStringLiteral("G"), kind,
                           kind == QLatin1String("A") ? QStringLiteral("Summe Vorsteuer")
                                                      : QStringLiteral("Summe Umsatzsteuer"),
                           {}, QStringLiteral("M"), {}};
        netto << 0;
        // Adds only the group sums. With accounts of 100.00 and 50.00 and their sum of 150.00,
        // taking all rows would give 300.00.
        summiere(liste.last(), liste.size() - 1, ersteDerArt, liste.size() - 1, QStringLiteral("S"));
    }
    // Net amounts become cents once, when complete.
    for (int i = 0; i < liste.size(); ++i)
        liste[i].netto = Money::fromDouble(netto.at(i));
    box.ENDHINWEIS();
    return liste;
}

Spalten FILLCOLUMNMWST()
{
    const auto rechts = Ausrichtung::Rechts;
    return {{QStringLiteral("MwSt-Konto"), 30},
            {QStringLiteral("Brutto Betrag"), 12, rechts},
            {QStringLiteral("Netto Betrag"), 12, rechts},
            {QStringLiteral("MwSt Betrag"), 12, rechts}};
}

// Shows income before expenses whatever the order of the list, then the difference of the two
// totals and the amount to pay or to get back.
Tabelle FILL_BBDATENMWST(const QList<MwstZeile>& liste)
{
    Tabelle t;
    t.spalten = FILLCOLUMNMWST();
    const auto leer = [&] {
        t.daten << blankRow(4);
        t.konten << QString();
    };
    // These point into `liste`, which is not changed here, and stay null for a kind without a
    // total.
    const MwstZeile* summe[2] = {nullptr, nullptr}; // output, input
    const QString arten[2] = {QStringLiteral("E"), QStringLiteral("A")};
    for (int p = 0; p < 2; ++p) {
        for (const MwstZeile& r : liste) {
            if (!r.key.startsWith(arten[p]) || !r.steuerArt.startsWith(QLatin1Char('M')))
                continue;
            // The tax is the difference of the two rounded amounts, so each row adds up to the
            // cent.
            t.daten << textRow({r.text.isEmpty() ? QStringLiteral("Sonstiges") : r.text, betrag(r.brutto),
                                   betrag(r.netto), betrag(r.brutto - r.netto)});
            t.konten << r.key;
            if (r.typ == QLatin1String("S"))
                leer();
            if (r.typ == QLatin1String("G"))
                summe[p] = &r;
        }
        leer();
    }
    QStringList differenz{QStringLiteral("Umsatzsteuer - Vorsteuer"), QString(), QString(), QString()};
    Money steuer;
    if (summe[0] || summe[1]) {
        // A side without tax accounts counts as zeros: input tax alone is a refund.
        const Money brutto = (summe[0] ? summe[0]->brutto : Money()) - (summe[1] ? summe[1]->brutto : Money());
        const Money netto = (summe[0] ? summe[0]->netto : Money()) - (summe[1] ? summe[1]->netto : Money());
        differenz[1] = betrag(brutto);
        differenz[2] = betrag(netto);
        // Output of 119.00 gross and 100.00 net against input of 59.50 and 50.00 leaves 59.50 and
        // 50.00, hence 9.50 to pay.
        steuer = brutto - netto;
    }
    differenz[3] = betrag(steuer);
    t.daten << textRow(differenz);
    t.konten << QString();
    leer();
    // A refund is shown as a positive amount under its own label; exactly zero counts as an amount
    // to pay.
    const bool erstattung = steuer < Money();
    t.daten << textRow({erstattung ? QStringLiteral("Betrag der Erstattung") : QStringLiteral("Betrag der Zahllast"),
                           QString(), QString(), betrag(erstattung ? -steuer : steuer)});
    t.konten << QString();
    t.rechts = {{2, 4}};
    return t;
}

} // namespace analysis::tax
