/*
 * Computes account balances at given dates and turns them into tables. BERECHNUNGSALDODATUM walks
 * the accounts for one date and writes sum lines into the same list at each group change. The
 * month and year variants build a list of dates and leave the work to saldenZu, which keeps
 * accounts, group sums and the total apart. Both paths take a balance from the bookings and fall
 * back to the account's opening balance. They set the order of the shared global tables and move
 * their record pointers, so a caller must not rely on the position of those tables afterwards.
 */
#include "analysis/finance/saldo.h"

#include "core/ledger.h"
#include "core/monat.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

#include <algorithm>

namespace analysis::finance {

namespace {

const QString kFehler = QStringLiteral("Fehler");

// Field positions of the finance-account table, looked up once per pass.
struct KontoFelder {
    int hg, ug, benennung, we, anfBetrag, anfBetrBW, abgleich, sperrDatum;
    explicit KontoFelder(table::DBSERVER& s)
        : hg(s.FIELDPOS(fld::FinUG::HG)), ug(s.FIELDPOS(fld::FinUG::UG)),
          benennung(s.FIELDPOS(fld::FinUG::Benennung)), we(s.FIELDPOS(fld::FinUG::WE)),
          anfBetrag(s.FIELDPOS(fld::FinUG::Anf_Betrag)), anfBetrBW(s.FIELDPOS(fld::FinUG::Anf_BetrBW)),
          abgleich(s.FIELDPOS(fld::FinUG::Abgleich)), sperrDatum(s.FIELDPOS(fld::FinUG::SperrDatum))
    {
    }
};

QString text(table::DBSERVER& s, int pos) { return s.FIELDGET(pos).toString(); }

// A currency without a row in WKurs is reported; the computation goes on.
void pruefeWaehrung(const QString& we, const QString& kontoName)
{
    // The check runs per account, so two accounts in the same unknown currency give two warnings.
    if (!ledger::currencyRate(we))
        ui::Dialogs::instance().warning(nullptr, rt::AllTrim(kontoName) + QStringLiteral(" ohne Währungszuordnung"),
                                        kFehler);
}

QString gruppenName(const QString& hg)
{
    goFinHGDB->SETORDER(QStringLiteral("FinHG"));
    return goFinHGDB->SEEK(hg) ? goFinHGDB->FIELDGET(fld::FinHG::Benennung).toString() : QString();
}

// The running sums of one currency: gruppe goes back to 0 at the end of a group, gesamt runs on to
// the end of the walk.
struct WaehrungsSumme {
    QString we;
    Money gruppe;
    Money gesamt;
};

// The balances of every account at each of `stichtage`.
SaldoListen saldenZu(const QList<QDate>& stichtage)
{
    SaldoListen listen;
    // Set before the table check, so the caller gets a total row with one zero per date even when
    // the account or booking table is not open.
    listen.gesamt = {QStringLiteral("Gesamt Summe "), QString(), QList<Money>(stichtage.size())};
    if (!goFinUGDB || !goEADB)
        return listen;
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    // A new group is detected by comparing with the record before, which needs an order that keeps
    // the accounts of a group together.
    goFinUGDB->SETORDER(QStringLiteral("FinHGBen"));
    goFinHGDB->SETORDER(QStringLiteral("FinHG"));
    goWaehrungDB->SETORDER(QStringLiteral("WaehrungWE"));
    const KontoFelder f(*goFinUGDB);
    QString vorige;
    bool erstes = true;
    for (goFinUGDB->GOTOP(); !goFinUGDB->EoF(); goFinUGDB->SKIP()) {
        const QString hg = text(*goFinUGDB, f.hg);
        const QString konto = hg + text(*goFinUGDB, f.ug);
        const QString name = rt::Trim(text(*goFinUGDB, f.benennung));
        const Money anfangBW = goFinUGDB->fieldMoney(f.anfBetrBW);
        // erstes is needed because vorige starts out empty: a first group key that is empty too
        // would open no group, and gruppen.last() below would then be called on an empty list.
        if (erstes || hg != vorige) {
            // gruppenName moves goFinHGDB only, so the walk keeps its place.
            listen.gruppen << SaldoReihe{QStringLiteral("Summe ") + rt::Trim(gruppenName(hg)), hg,
                                         QList<Money>(stichtage.size())};
            vorige = hg;
            erstes = false;
        }
        pruefeWaehrung(text(*goFinUGDB, f.we), name);
        SaldoReihe reihe{name, konto, QList<Money>(stichtage.size())};
        for (int i = 0; i < stichtage.size(); ++i) {
            const auto gebucht = ledger::bookedBalanceAt(konto, stichtage.at(i), *goEADB);
            // Where no booked balance comes back for the date, the opening balance stands in, so
            // an account without bookings still counts in the sums.
            const Money saldo = gebucht ? gebucht->saldoBW : anfangBW;
            reihe.werte[i] = saldo;
            // All three levels add the same base-currency amount. That keeps the group sums and
            // the total in step with the account rows and lets accounts of different currencies be
            // added up.
            listen.gruppen.last().werte[i] += saldo;
            listen.gesamt.werte[i] += saldo;
        }
        listen.konten << reihe;
    }
    return listen;
}

// Account rows of `gruppe` and their sum row over `n` numbered balances.
Tabelle saldenTabelle(const SaldoListen& listen, const FinanzWahl& wahl, Spalten spalten, int n)
{
    Tabelle t;
    t.spalten = std::move(spalten);
    const QString picture = zahlPicture(wahl.nachkomma);
    QList<Money> summen(n);
    for (const SaldoReihe& r : listen.konten) {
        if (!r.konto.startsWith(wahl.gruppe))
            continue;
        QStringList zeile{r.name};
        for (int i = 0; i < n; ++i) {
            const Money m = i < r.werte.size() ? r.werte.at(i) : Money();
            zeile << zahlText(m, picture);
            // The sum row adds the amounts and not the printed figures, so without decimals it can
            // differ slightly from the sum of the rows as shown.
            summen[i] += m;
        }
        t.daten << textRow(zeile);
        t.konten << r.konto;
    }
    QStringList summe{QStringLiteral("Summe ") + wahl.gruppenText};
    for (const Money m : summen)
        summe << zahlText(m, picture);
    t.daten << textRow(summe);
    // konten runs parallel to daten, one key per row. The sum row carries the group key, which is
    // empty for all accounts.
    t.konten << wahl.gruppe;
    return t;
}

} // namespace

QList<SaldoDatumZeile> BERECHNUNGSALDODATUM(const FinanzWahl& wahl)
{
    QList<SaldoDatumZeile> liste;
    if (!goFinUGDB || !goEADB)
        return liste;
    goFinUGDB->SETORDER(QStringLiteral("FinHGBen"));
    goWaehrungDB->SETORDER(QStringLiteral("WaehrungWE"));
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    const QDate d = wahl.datum;
    const QString gruppe = wahl.gruppe;
    const KontoFelder f(*goFinUGDB);

    QList<WaehrungsSumme> summen; // in the order the currencies first occur
    Money gruppeBW;
    Money gesamtBW;
    bool mehrereWaehrungen = false;

    if (gruppe.isEmpty())
        goFinUGDB->GOTOP();
    else
        goFinUGDB->SEEK(gruppe);
    // An unknown group returns the empty list here, before a sum line could be made.
    if (!gruppe.isEmpty() && !goFinUGDB->FOUND())
        return liste;
    while (!goFinUGDB->EoF()) {
        const QString hg = text(*goFinUGDB, f.hg);
        // The order FinHGBen keeps a group together, so the first account of another group ends
        // the walk.
        if (!gruppe.isEmpty() && hg != gruppe)
            break;
        SaldoDatumZeile z;
        z.name = rt::Trim(text(*goFinUGDB, f.benennung));
        z.konto = hg + text(*goFinUGDB, f.ug);
        z.abgleich = goFinUGDB->FIELDGET(f.abgleich).toDate();
        z.sperrDatum = goFinUGDB->FIELDGET(f.sperrDatum).toDate();
        if (const auto gebucht = ledger::bookedBalanceAt(z.konto, d, *goEADB)) {
            z.saldo = gebucht->saldo;
            z.saldoBW = gebucht->saldoBW;
            z.datum = gebucht->datum;
            z.we = gebucht->we;
        } else {
            // Without a booked balance the opening balance is shown in the account's own currency,
            // and the chosen date takes the place of the booking date.
            z.saldo = goFinUGDB->fieldMoney(f.anfBetrag);
            z.saldoBW = goFinUGDB->fieldMoney(f.anfBetrBW);
            z.datum = d;
            z.we = text(*goFinUGDB, f.we);
        }
        pruefeWaehrung(z.we, z.name);
        // The test looks at the balance in the account's own currency. An account at 0 gets no row
        // and adds nothing to the sums, its base-currency amount included.
        if (z.saldo != Money()) {
            // Insertion may move the list in memory, so the iterator must be taken from the result
            // of insert and not reused from the search.
            auto it = std::find_if(summen.begin(), summen.end(), [&](const WaehrungsSumme& s) { return s.we == z.we; });
            if (it == summen.end())
                it = summen.insert(summen.end(), WaehrungsSumme{z.we, {}, {}});
            it->gruppe += z.saldo;
            it->gesamt += z.saldo;
            gruppeBW += z.saldoBW;
            gesamtBW += z.saldoBW;
            liste << z;
        }

        goFinUGDB->SKIP();
        // The group is closed by looking at the record that follows; hg still holds the key of the
        // finished group. The end of the table closes the last one.
        if (goFinUGDB->EoF() || text(*goFinUGDB, f.hg) != hg) {
            QString zeile = QStringLiteral("Summe ") + rt::Trim(gruppenName(hg));
            for (WaehrungsSumme& s : summen) {
                if (s.gruppe == Money())
                    continue;
                if (zeile == QLatin1String("und"))
                    mehrereWaehrungen = true;
                // The first line carries the base-currency sum of the whole group, the further
                // ones 0. With 100 EUR and 50 USD worth 45 EUR, the first line has 100 EUR and 145
                // in saldoBW, the line "und" has 50 USD and 0. The values are assigned by
                // position, so a field inserted into SaldoDatumZeile shifts them.
                liste << SaldoDatumZeile{zeile, s.gruppe, d, hg, s.we, {}, {}, gruppeBW};
                s.gruppe = Money();
                gruppeBW = Money();
                zeile = QStringLiteral("und");
            }
            // A group whose sums are all 0 leaves nothing for the next one.
            gruppeBW = Money();
        }
    }

    if (gruppe.isEmpty()) {
        const QString blank = QStringLiteral(" ");
        QString zeile = QStringLiteral("Summe Gesamt");
        for (const WaehrungsSumme& s : summen) {
            // A currency whose accounts cancel out gets no line, and the heading "Summe Gesamt"
            // passes to the next currency that has a sum.
            if (s.gesamt == Money())
                continue;
            liste << SaldoDatumZeile{zeile, s.gesamt, d, blank, s.we, {}, {}, gesamtBW};
            zeile = QStringLiteral("und");
        }
        if (mehrereWaehrungen)
            liste << SaldoDatumZeile{QStringLiteral("Summe Gesamt in ") + gcBasisWE, gesamtBW, d, blank, gcBasisWE,
                                     {}, {}, gesamtBW};
    }
    return liste;
}

SaldoListen BERECHNUNGSALDOMONAT(const FinanzWahl& wahl)
{
    QList<QDate> tage;
    // The position of a date becomes the position of its balance in werte: January at 0, December
    // at 11.
    for (int m = 1; m <= 12; ++m)
        tage << MONATEOF(QDate(wahl.jahr, m, 1));
    return saldenZu(tage);
}

SaldoListen BERECHNUNGSALDOJAHR(const FinanzWahl& wahl)
{
    QList<QDate> tage;
    // From 2001 to 2030 the dates stop at 2020. A reversed range gives no date, so the rows have
    // no values.
    for (int y = wahl.abJahr; y <= wahl.bisJahr && tage.size() < 20; ++y)
        tage << QDate(y, 12, 31);
    return saldenZu(tage);
}

Spalten FILLCOLUMNSALDO(bool nachkomma)
{
    const auto links = Ausrichtung::Links;
    // The order of the columns must match that of the cells built in FILL_BBDATENSALDODATUM.
    return {{QStringLiteral("Finanzkonto"), 25, links},
            {kKontoSpalte, 6, links},
            {QStringLiteral("per Datum"), 12, links, QStringLiteral("C"), 0, true},
            {QStringLiteral("Abgleich"), 12, links, QStringLiteral("C"), 0, true},
            {QStringLiteral("Saldo"), nachkomma ? 16 : 14, Ausrichtung::Rechts},
            {QStringLiteral("WE"), 5, links},
            {QStringLiteral("gesperrt ab"), 12, links, QStringLiteral("C"), 0, true}};
}

Tabelle FILL_BBDATENSALDODATUM(const QList<SaldoDatumZeile>& liste, const FinanzWahl& wahl)
{
    Tabelle t;
    t.spalten = FILLCOLUMNSALDO(wahl.nachkomma);
    const QString picture = zahlPicture(wahl.nachkomma);
    const auto datum = [](const QDate& d) { return d.isValid() ? rt::DTOC(d) : QString(); };
    for (int i = 0; i < liste.size(); ++i) {
        const SaldoDatumZeile& z = liste.at(i);
        const bool und = z.name.startsWith(QLatin1String("und"));
        t.daten << textRow({z.name, z.konto,         und ? QString() : datum(z.datum),
                               datum(z.abgleich), zahlText(z.saldo, picture), z.we,
                               datum(z.sperrDatum)});
        // The drill-down of this view reads the "Konto" cell.
        t.konten << z.konto;
        const bool summe = und || z.name.startsWith(QLatin1String("Summe"));
        // A blank row follows a whole block of sum lines: after "Summe" and "und" it comes below
        // "und", as the first of the two still has a continuation. The last row of the list gets
        // none.
        if (summe && i + 1 < liste.size() && !liste.at(i + 1).name.startsWith(QLatin1String("und"))) {
            t.daten << blankRow(t.spalten.size());
            t.konten << QString();
        }
    }
    // Columns are counted from 1 here; 5 is "Saldo".
    t.rechts = {{5, 5}};
    return t;
}

Tabelle FILL_BBDATENSALDOMONAT(const SaldoListen& listen, const FinanzWahl& wahl)
{
    Tabelle t = saldenTabelle(listen, wahl, FILLCOLUMNMONAT(wahl.nachkomma, 1, QStringLiteral("Finanzkonto"), false), 12);
    t.rechts = {{2, 25}};
    return t;
}

Tabelle FILL_BBDATENSALDOJAHR(const SaldoListen& listen, const FinanzWahl& wahl)
{
    // The same limit of 20 as in BERECHNUNGSALDOJAHR, so the table has as many value columns as
    // there are balances; a reversed range gives 0.
    const int n = std::clamp(wahl.bisJahr - wahl.abJahr + 1, 0, 20);
    Tabelle t = saldenTabelle(listen, wahl,
                              FILLCOLUMNJAHR(wahl.abJahr, wahl.bisJahr, wahl.nachkomma, QStringLiteral("Finanzkonto"), false),
                              n);
    t.rechts = {{2, 23}};
    return t;
}

} // namespace analysis::finance
