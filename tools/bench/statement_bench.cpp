// Speed of the depreciation list and the income-surplus statement on the
// household client: company and household groups, VAT groups, 2,000
// purchases with a useful life and 200 inventory objects among 200,000
// bookings, each computation under its progress dialog.
#include "tools/bench/householdclient.h"

#include "analysis/statement/afaliste.h"
#include "analysis/statement/guv.h"
#include "analysis/statement/tab_analyseeuerechnung.h"
#include "analysis/tabdw_analyse.h"
#include "framework/tests/recordingshell.h"

#include <QCheckBox>
#include <QRadioButton>
#include <memory>

using householdclient::FirstYear;
using householdclient::LastYear;
using householdclient::measure;

namespace {

// The depreciation list of the last year for the household ("H") and the
// company ("F").
void BM_DepreciationListLastYear(benchmark::State& state)
{
    const QString ka = state.range(0) ? QStringLiteral("F") : QStringLiteral("H");
    qsizetype rows = 0;
    measure(state, [&] { rows = BERECHNE_AFAJ1(nullptr, AfaAuswahl{LastYear, ka}).size(); });
    state.SetLabel(ka.toStdString());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_DepreciationListLastYear)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

GuvAuswahl statement(int company)
{
    GuvAuswahl a;
    a.ka = company ? QStringLiteral("F") : QStringLiteral("H");
    a.jahr = LastYear;
    a.abJahr = FirstYear;
    a.bisJahr = LastYear;
    return a;
}

// One statement of the kind of the benchmark's argument (0 household, 1
// company), its rows counted.
template <class Compute>
void measureStatement(benchmark::State& state, Compute compute)
{
    const GuvAuswahl a = statement(int(state.range(0)));
    qsizetype rows = 0;
    measure(state, [&] { rows = compute(a).size(); });
    state.SetLabel(a.ka.toStdString());
    state.counters["rows"] = double(rows);
}

void BM_StatementMonthsLastYear(benchmark::State& state)
{
    measureStatement(state, [](const GuvAuswahl& a) { return BERECHNE_GUVMONAT(nullptr, a); });
}
BENCHMARK(BM_StatementMonthsLastYear)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_StatementYears20(benchmark::State& state)
{
    measureStatement(state, [](const GuvAuswahl& a) { return BERECHNE_GUVJAHRE(nullptr, a); });
}
BENCHMARK(BM_StatementYears20)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The analysis window the statement page lives in.
struct AnalysisWindow {
    RecordingShell shell;
    TABDW_ANALYSE* window = nullptr;
    AnalysisWindow()
    {
        registerAnalysisCommands();
        (*ShellHost::registeredOperation(QStringLiteral("OPENANALYSE")))(shell, {});
        window = qobject_cast<TABDW_ANALYSE*>(findWorkArea(shell, QStringLiteral("TABDW_ANALYSE")));
    }
};

// The page's first show: the one-year statement of the last year computed and filled.
void BM_StatementPageFirstShow(benchmark::State& state)
{
    std::unique_ptr<AnalysisWindow> w;
    qsizetype rows = 0;
    measure(
        state,
        [&] {
            TAB_ANALYSEEÜRECHNUNG page(w->window);
            page.SHOW();
            rows = page.ADATEN.size();
        },
        [&] { w = std::make_unique<AnalysisWindow>(); });
    w.reset();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_StatementPageFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// Decimals on and off, "mit UG", "nur HG": each refills the grid from the computed statement.
void BM_StatementPageRefill(benchmark::State& state)
{
    std::unique_ptr<AnalysisWindow> w;
    std::unique_ptr<TAB_ANALYSEEÜRECHNUNG> page;
    measure(
        state,
        [&] {
            for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{page->CHB_NACHKOMMA, page->RB_UG,
                                                                               page->RB_HG, page->CHB_NACHKOMMA})
                b->click();
        },
        [&] {
            w = std::make_unique<AnalysisWindow>();
            page = std::make_unique<TAB_ANALYSEEÜRECHNUNG>(w->window);
            page->SHOW();
        });
    page.reset();
    w.reset();
    state.SetLabel("four changes");
}
BENCHMARK(BM_StatementPageRefill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

} // namespace

int main(int argc, char** argv) { return householdclient::run(argc, argv); }
