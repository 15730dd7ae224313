/*
 * Turns the computed finance lists into chart rows without touching a table. FILL_DATA picks the
 * list that fits the list kind and the period, sets the chart type and hands the list to one of
 * the four DATA functions. The two bar functions drop sum lines and zeros and sort by size; the
 * two column functions keep calendar order and fall back to a zero series when no row matches. The
 * lists arrive as pointers that may be null, which leads to empty bars or to zero columns.
 */
#include "analysis/finance/graphik.h"

#include "core/monat.h"

#include <algorithm>
#include <cmath>

namespace analysis::finance {

namespace {

// Signs are ignored, so an overdraft of -500 stands before a balance of 300. Rows of equal size
// keep their list order.
void nachGroesse(QList<ChartRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ChartRow& a, const ChartRow& b) { return std::abs(a.value) > std::abs(b.value); });
}

ChartRow zeile(double value, const QString& label)
{
    ChartRow r;
    r.value = value;
    r.label = label;
    return r;
}

bool jaehrlich(const FinanzWahl& wahl) { return wahl.zeitraum.startsWith(QLatin1Char('J')); }

// The columns of one row: its years from `ab` (at most 20) or its months.
void spalten(QList<ChartRow>& rows, const QList<Money>& werte, const FinanzWahl& wahl, int ab, int bis)
{
    // A list shorter than the period yields 0 for the missing positions instead of a read past its
    // end.
    const auto wert = [&](int i) { return i < werte.size() ? werte.at(i).toDouble() : 0.0; };
    if (jaehrlich(wahl)) {
        // A range that ends before it starts gives no column. 2001 to 2030 gives 30, cut to 20, so
        // the last label is 2020.
        const int n = std::min(20, bis - ab + 1);
        for (int j = 0; j < n; ++j)
            rows << zeile(wert(j), QString::number(ab + j));
    } else {
        for (int m = 1; m <= 12; ++m)
            rows << zeile(wert(m - 1), MONATKURZNAME(m));
    }
}

// Zero columns for every booking year, or for the twelve months.
QList<ChartRow> nullReihe(const FinanzWahl& wahl, const Buchungsspanne& span)
{
    QList<ChartRow> rows;
    if (jaehrlich(wahl)) {
        for (int y = span.NJA; y <= span.NJE; ++y)
            rows << zeile(0, QString::number(y).rightJustified(10));
    } else {
        for (int m = 1; m <= 12; ++m)
            rows << zeile(0, MONATKURZNAME(m));
    }
    return rows;
}

} // namespace

QList<ChartRow> DATABARKSDATUM(const QList<SaldoDatumZeile>& liste, const QString& gruppe)
{
    QList<ChartRow> rows;
    for (const SaldoDatumZeile& z : liste) {
        // Sum lines stand in the same list as the accounts and are told apart by how their name
        // starts; charting them would show balances twice. An empty gruppe is a prefix of every
        // key and so lets the accounts of all groups through.
        if (z.name.startsWith(QLatin1String("Summe")) || z.name.startsWith(QLatin1String("gesamt")) ||
            z.name.startsWith(QLatin1String("und")) || !z.konto.startsWith(gruppe))
            continue;
        if (!z.saldoBW.isZero())
            rows << zeile(z.saldoBW.toDouble(), z.name);
    }
    nachGroesse(rows);
    return rows;
}

QList<ChartRow> DATABARZF(const QList<ZinsZeile>& liste)
{
    QList<ChartRow> rows;
    // Rows of kind EK are the accounts; bank sums (SK) and the grand total (SG) stay out.
    for (const ZinsZeile& z : liste)
        if (z.art.startsWith(QLatin1String("EK")) && !z.zinsen.isZero())
            rows << zeile(z.zinsen.toDouble(), z.name);
    nachGroesse(rows);
    return rows;
}

QList<ChartRow> DATACOLUMNSALDO(const QList<SaldoReihe>& reihen, const FinanzWahl& wahl, const Buchungsspanne& span)
{
    QList<ChartRow> rows;
    bool gefunden = false;
    for (const SaldoReihe& r : reihen)
        if (r.konto.startsWith(wahl.konto)) {
            spalten(rows, r.werte, wahl, wahl.abJahr, wahl.bisJahr);
            gefunden = true;
        }
    return gefunden ? rows : nullReihe(wahl, span);
}

QList<ChartRow> DATACOLUMN(const AeListe& liste, const FinanzWahl& wahl, const Buchungsspanne& span)
{
    const QString art = wahl.listenart.left(1);
    const bool alle = wahl.gruppe.isEmpty();
    const bool gruppe = !alle && wahl.konto.size() <= 1;
    // For list AK, group 4 and account 412 the prefix is A412, for the group alone A4, and without
    // a group just A.
    const QString prefix = alle ? art : gruppe ? art + wahl.gruppe : art + wahl.gruppe + wahl.konto.right(2);
    QList<ChartRow> rows;
    bool gefunden = false;
    for (const AeZeile& z : liste.zeilen) {
        if (!z.key.startsWith(prefix))
            continue;
        // The short prefixes also match the rows below them: A4 fits account A412 as well as the
        // subtotal A4. The type test keeps the one summary level asked for.
        if ((alle && z.typ != QLatin1String("G")) || (gruppe && z.typ != QLatin1String("S")))
            continue;
        // The years come from the list, not from wahl, so the labels fit the period the values
        // were computed for.
        spalten(rows, z.werte, wahl, liste.abJahr, liste.bisJahr);
        gefunden = true;
    }
    return gefunden ? rows : nullReihe(wahl, span);
}

ChartDaten FILL_DATA(const FinanzListen& listen, const FinanzWahl& wahl, const Buchungsspanne& span)
{
    ChartDaten d;
    const QString& art = wahl.listenart;
    if (art == QLatin1String("KS")) {
        if (wahl.zeitraum == QLatin1String("DB")) {
            d.typ = 1;
            if (listen.saldoDatum)
                d.zeilen = DATABARKSDATUM(*listen.saldoDatum, wahl.gruppe);
        } else if (wahl.zeitraum == QLatin1String("MC") || wahl.zeitraum == QLatin1String("JC")) {
            d.typ = 10;
            const SaldoListen* l = wahl.zeitraum == QLatin1String("MC") ? listen.saldoMonat : listen.saldoJahr;
            QList<SaldoReihe> reihen;
            if (l)
                reihen = wahl.gruppe.isEmpty() ? QList<SaldoReihe>{l->gesamt}
                         : wahl.konto.size() <= 1 ? l->gruppen
                                                  : l->konten;
            d.zeilen = DATACOLUMNSALDO(reihen, wahl, span);
        }
    } else if (art == QLatin1String("ZF")) {
        d.typ = 1;
        if (listen.zinsen)
            d.zeilen = DATABARZF(*listen.zinsen);
    } else if (art == QLatin1String("AK") || art == QLatin1String("EK")) {
        const AeListe* l = wahl.zeitraum == QLatin1String("MC") ? listen.aeMonat
                           : wahl.zeitraum == QLatin1String("JC") ? listen.aeJahr
                                                                  : nullptr;
        if (wahl.zeitraum == QLatin1String("MC") || wahl.zeitraum == QLatin1String("JC")) {
            d.typ = 10;
            d.spaltenModus = 1;
            // A missing list is passed on as an empty one, so the chart shows zero columns.
            d.zeilen = DATACOLUMN(l ? *l : AeListe{}, wahl, span);
        }
    }
    return d;
}

bool SETKONTOUG(bool graphik, const QString& listenart, const QString& zeitraum)
{
    if (listenart == QLatin1String("ZK"))
        return true;
    if (!graphik)
        return false;
    if (listenart == QLatin1String("AK") || listenart == QLatin1String("EK"))
        return true;
    if (listenart == QLatin1String("KS"))
        return zeitraum != QLatin1String("DB");
    return false;
}

} // namespace analysis::finance
