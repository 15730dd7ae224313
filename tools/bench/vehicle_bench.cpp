// Speed of the vehicle costs on the household client: the cost computation
// and the fuel statistics of the vehicle that holds 20,000 of the 200,000
// bookings (5,000 of them fill-ups).
#include "tools/bench/householdclient.h"

#include "analysis/vehicle/kfzkosten.h"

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
BENCHMARK(BM_VehicleCostsAndFuel)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) { return householdclient::run(argc, argv); }
