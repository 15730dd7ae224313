#pragma once
// Chart rows of the finance-account lists. Nothing here reads a table, so
// the page may rebuild them on every repaint.
#include "analysis/buchungsspanne.h"
#include "analysis/finance/einausgaben.h"
#include "analysis/finance/finanzwahl.h"
#include "analysis/finance/saldo.h"
#include "analysis/finance/zinsliste.h"
#include "reports/chartdrawing.h"

#include <QList>

namespace analysis::finance {

// Bars of the account balances at a date whose key begins with `gruppe`,
// largest absolute value first, zeros left out.
QList<ChartRow> DATABARKSDATUM(const QList<SaldoDatumZeile>& liste, const QString& gruppe);
// Bars of the accounts' interest, likewise.
QList<ChartRow> DATABARZF(const QList<ZinsZeile>& liste);
// Columns of the month or year balances of the rows whose key begins with
// `wahl.konto`; a zero series when none does.
QList<ChartRow> DATACOLUMNSALDO(const QList<SaldoReihe>& reihen, const FinanzWahl& wahl, const Buchungsspanne& span);
// Columns of the income or expenses chosen by `wahl`.
QList<ChartRow> DATACOLUMN(const AeListe& liste, const FinanzWahl& wahl, const Buchungsspanne& span);

// The lists a chart is drawn from.
struct FinanzListen {
    const QList<SaldoDatumZeile>* saldoDatum = nullptr;
    const SaldoListen* saldoMonat = nullptr;
    const SaldoListen* saldoJahr = nullptr;
    const AeListe* aeMonat = nullptr;
    const AeListe* aeJahr = nullptr;
    const QList<ZinsZeile>* zinsen = nullptr;
};

// What to draw: type 1 bars (DRAWBAR mode 1, rest label "Restliche Konten"),
// 10 columns (DRAWCOLUMN in `spaltenModus`: 0 balances, 1 with the sum
// column), 0 nothing.
struct ChartDaten {
    int typ = 0;
    int spaltenModus = 0;
    QList<ChartRow> zeilen;
};
ChartDaten FILL_DATA(const FinanzListen& listen, const FinanzWahl& wahl, const Buchungsspanne& span);

// Whether the account chooser is shown in this view.
bool SETKONTOUG(bool graphik, const QString& listenart, const QString& zeitraum);

} // namespace analysis::finance
