// Speed of the analyses on the generated client (200,000 bookings over 20
// years on 50 finance accounts in two currencies; VELKARO_BENCH_RECORDS sets
// another count): the booking span and the analysis window's creation, the
// finance-account balances at a date, by months and by years, income and
// expenses by months and by years, the interest lists, and the income-tax
// and VAT lists. A computation is timed with the table its page shows.
// "One year" is the year with the most bookings. Each benchmark reports its
// time and "x_plain", its time over the read-only plain pass of the same
// repetitions (timing.h).
#include "tools/bench/benchclient.h"

#include "analysis/buchungsspanne.h"
#include "analysis/finance/einausgaben.h"
#include "analysis/finance/saldo.h"
#include "analysis/finance/zinsen.h"
#include "analysis/tabdw_analyse.h"
#include "analysis/tax/steuer.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "framework/tests/recordingshell.h"
#include "framework/workarea.h"
#include "platform/table/dbserver.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace benchclient;
using benchtiming::measure;
using analysis::finance::FinanzWahl;
using analysis::tax::SteuerWahl;

namespace {

int firstYear()
{
    return analysis::BUCHUNGSSPANNE().NJA;
}

int lastYear()
{
    return analysis::BUCHUNGSSPANNE().NJE;
}

double rows(const analysis::Tabelle& t)
{
    return double(t.daten.size());
}

// ---------------------------------------------------------------- window

void BM_BookingSpan(benchmark::State& state)
{
    measure(state, plainReadPass, [](int) { benchmark::DoNotOptimize(analysis::BUCHUNGSSPANNE()); });
}
BENCHMARK(BM_BookingSpan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The window opened by the shell's command; closing it after each run is
// not timed.
void BM_CreateWindow(benchmark::State& state)
{
    RecordingShell shell;
    shell.window.show();
    const ShellHost::Handler* open = ShellHost::registeredOperation(QStringLiteral("OPENANALYSE"));
    measure(
        state, plainReadPass,
        [&](int) {
            (*open)(shell, {});
            QApplication::processEvents();
        },
        {},
        [&](int) {
            if (auto* w = findWorkArea(shell, QStringLiteral("TABDW_ANALYSE")))
                w->FILECLOSE();
            QApplication::processEvents();
        });
}
BENCHMARK(BM_CreateWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The window alone: its first page is a bare stand-in, since each page is
// measured with its own benchmarks.
void BM_CreateWindowWithoutPage(benchmark::State& state)
{
    const QString page = QStringLiteral("TAB_ANALYSEFINKONTO");
    PageRegistry::registerPage(page, [](TABDW_STANDARD* owner) -> QWidget* { return new QWidget(owner); });
    BM_CreateWindow(state);
    PageRegistry::unregisterPage(page);
}
BENCHMARK(BM_CreateWindowWithoutPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// ---------------------------------------------------------------- balances

FinanzWahl finanzWahl(const QString& listenart, const QString& zeitraum)
{
    FinanzWahl w;
    w.listenart = listenart;
    w.zeitraum = zeitraum;
    w.gruppenText = QStringLiteral("alle Konten");
    w.datum = QDate(busiestYear(), 6, 30);
    w.jahr = busiestYear();
    w.abJahr = firstYear();
    w.bisJahr = lastYear();
    return w;
}

// A table computed in each run (the run's number given), its rows counted.
template <class Compute>
void measureRows(benchmark::State& state, Compute compute)
{
    double n = 0;
    measure(state, plainReadPass, [&](int run) { n = compute(run); });
    state.counters["rows"] = n;
}

void BM_BalanceAtDate(benchmark::State& state)
{
    const FinanzWahl w = finanzWahl(QStringLiteral("KS"), QStringLiteral("DB"));
    measureRows(state, [&](int run) {
        FinanzWahl d = w;
        d.datum = w.datum.addDays(run);
        return rows(analysis::finance::FILL_BBDATENSALDODATUM(analysis::finance::BERECHNUNGSALDODATUM(d), d));
    });
}
BENCHMARK(BM_BalanceAtDate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BalanceByMonths(benchmark::State& state)
{
    const FinanzWahl w = finanzWahl(QStringLiteral("KS"), QStringLiteral("MC"));
    measureRows(state, [&](int) {
        return rows(analysis::finance::FILL_BBDATENSALDOMONAT(analysis::finance::BERECHNUNGSALDOMONAT(w), w));
    });
}
BENCHMARK(BM_BalanceByMonths)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_BalanceByYears(benchmark::State& state)
{
    const FinanzWahl w = finanzWahl(QStringLiteral("KS"), QStringLiteral("JC"));
    measureRows(state, [&](int) {
        return rows(analysis::finance::FILL_BBDATENSALDOJAHR(analysis::finance::BERECHNUNGSALDOJAHR(w), w));
    });
}
BENCHMARK(BM_BalanceByYears)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// ---------------------------------------------------------------- income and expenses

void BM_IncomeExpensesByMonths(benchmark::State& state)
{
    const FinanzWahl w = finanzWahl(QStringLiteral("AK"), QStringLiteral("MC"));
    measureRows(state, [&](int) {
        const auto liste = analysis::finance::BERECHNUNGAEMONAT(w);
        return rows(analysis::finance::FILL_BBDATENAEMONAT(liste, w));
    });
}
BENCHMARK(BM_IncomeExpensesByMonths)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_IncomeExpensesByYears(benchmark::State& state)
{
    const FinanzWahl w = finanzWahl(QStringLiteral("AK"), QStringLiteral("JC"));
    measureRows(state, [&](int) {
        const auto liste = analysis::finance::BERECHNUNGAEJAHR(w);
        return rows(analysis::finance::FILL_BBDATENAEJAHR(liste, w));
    });
    state.counters["years"] = w.bisJahr - w.abJahr + 1;
}
BENCHMARK(BM_IncomeExpensesByYears)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// ---------------------------------------------------------------- interest

void BM_InterestAndExemption(benchmark::State& state)
{
    const FinanzWahl w = finanzWahl(QStringLiteral("ZF"), QStringLiteral("JB"));
    measureRows(state, [&](int) {
        return rows(analysis::finance::FILL_BBDATENZINSEN(analysis::finance::BERECHNUNGZINSEN(w), w));
    });
}
BENCHMARK(BM_InterestAndExemption)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// "Zinsen je Konto" of one account, a different one of the first group each run.
void BM_InterestPerAccount(benchmark::State& state)
{
    FinanzWahl w = finanzWahl(QStringLiteral("ZK"), QStringLiteral("JB"));
    measureRows(state, [&](int run) {
        const FinanceAccount& a = financeAccounts()[run % 12];
        w.konto = a.hg + a.ug;
        return rows(analysis::finance::FILL_BBDATENZINSKONTO(analysis::finance::BERECHNUNGZINSKONTO(w), w));
    });
}
BENCHMARK(BM_InterestPerAccount)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(24);

// ---------------------------------------------------------------- tax

SteuerWahl steuerWahl(const QString& art)
{
    SteuerWahl w;
    w.jahr = busiestYear();
    w.art = art;
    return w;
}

// The income-tax list of both sides, the detailed table of expenses.
void BM_IncomeTax(benchmark::State& state)
{
    const SteuerWahl w = steuerWahl(QStringLiteral("A"));
    measureRows(state, [&](int) { return rows(analysis::tax::FILL_BBDATENEST(analysis::tax::BERECHNUNGEST(w), w)); });
}
BENCHMARK(BM_IncomeTax)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The VAT statement of the whole year.
void BM_Vat(benchmark::State& state)
{
    const SteuerWahl w = steuerWahl({});
    measureRows(state, [&](int) {
        goSteuerUGDB->SETORDER(QStringLiteral("StUG"));
        return rows(analysis::tax::FILL_BBDATENMWST(analysis::tax::BERECHNUNGMWST(w)));
    });
}
BENCHMARK(BM_Vat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        openGeneratedClient(registerAnalysisCommands);
        benchmark::AddCustomContext("busiest_year", std::to_string(busiestYear()));
    });
}
