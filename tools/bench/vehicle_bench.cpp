// Speed of the vehicle costs on the household client: the cost computation
// and the fuel statistics of the vehicle that holds 20,000 of the 200,000
// bookings (5,000 of them fill-ups).
#include "tools/bench/householdclient.h"

#include "analysis/tabdw_analyse.h"
#include "analysis/vehicle/kfzkosten.h"
#include "analysis/vehicle/tab_analysekfz.h"
#include "framework/cmbstandard.h"
#include "framework/tests/recordingshell.h"

#include <QRadioButton>
#include <memory>

using householdclient::BigVehicle;
using householdclient::measure;

namespace {

void BM_VehicleCostsAndFuel(benchmark::State& state)
{
    qsizetype fillUps = 0, costTypes = 0;
    measure(state, [&] {
        const KfzKosten k = BERECHNUNGKOST(nullptr, BigVehicle);
        costTypes = k.aWerte.size();
        fillUps = BERECHNUNGBENZIN(BigVehicle).size() - 1;
    });
    state.counters["fill_ups"] = double(fillUps);
    state.counters["cost_types"] = double(costTypes);
}
BENCHMARK(BM_VehicleCostsAndFuel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// A user's pick in a combo box, with the selection event that follows.
void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    if (i < 0)
        qFatal("no item %s", qPrintable(text));
    box->setCurrentIndex(i);
    emit box->activated(i);
}

struct VehiclePage {
    RecordingShell shell;
    TABDW_ANALYSE* window = nullptr;
    std::unique_ptr<TAB_ANALYSEKFZ> page;
    VehiclePage()
    {
        registerAnalysisCommands();
        (*ShellHost::registeredOperation(QStringLiteral("OPENANALYSE")))(shell, {});
        window = qobject_cast<TABDW_ANALYSE*>(findWorkArea(shell, QStringLiteral("TABDW_ANALYSE")));
        page = std::make_unique<TAB_ANALYSEKFZ>(window);
        page->SHOW();
    }
};

// Over to the big vehicle and back to a small one: two computations, the
// big one's cost overview among them.
void BM_VehiclePageChangeOfVehicle(benchmark::State& state)
{
    std::unique_ptr<VehiclePage> v;
    measure(
        state,
        [&] {
            choose(v->page->CB_KONTOHG, QStringLiteral("Kombi"));
            choose(v->page->CB_KONTOHG, QStringLiteral("Wagen 2"));
        },
        [&] {
            v = std::make_unique<VehiclePage>();
            choose(v->page->CB_KONTOHG, QStringLiteral("Wagen 2"));
        });
    v.reset();
    state.SetLabel("two changes");
}
BENCHMARK(BM_VehiclePageChangeOfVehicle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// One change an iteration on the big vehicle's fuel chart: the combo
// that `pick` names switches between `first` and `second` in turn.
// No table is read.
template <typename Pick>
void measureFuelChartChange(benchmark::State& state, Pick pick, const QString& first, const QString& second)
{
    std::unique_ptr<VehiclePage> v;
    bool toFirst = false;
    measure(
        state,
        [&] {
            toFirst = !toFirst;
            choose(pick(*v->page), toFirst ? first : second);
        },
        [&] {
            v = std::make_unique<VehiclePage>();
            choose(v->page->CB_KONTOHG, QStringLiteral("Kombi"));
            choose(v->page->CB_LISTENART, QStringLiteral("Benzinverbrauch"));
            v->page->RB_GRAPHIK->click();
        });
    v.reset();
    state.SetLabel("one change");
}

// The fuel chart as lines and as bars.
void BM_VehiclePageChartKind(benchmark::State& state)
{
    measureFuelChartChange(state, [](TAB_ANALYSEKFZ& p) { return p.CB_ZEITRAUM; }, QStringLiteral("Liniengraphik"),
                           QStringLiteral("Balkengraphik"));
}
BENCHMARK(BM_VehiclePageChartKind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// Two fuel series in turn, as columns.
void BM_VehiclePageSeries(benchmark::State& state)
{
    measureFuelChartChange(state, [](TAB_ANALYSEKFZ& p) { return p.CB_KONTOUG; },
                           QStringLiteral("Benzinpreis je Liter"), QStringLiteral("Benzinverbrauch (alle)"));
}
BENCHMARK(BM_VehiclePageSeries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

} // namespace

int main(int argc, char** argv) { return householdclient::run(argc, argv); }
