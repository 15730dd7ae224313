// Speed of the category analysis on the household client: the actual
// tables (one year, the years side by side, every year's months) and the
// plan tables with the budget plan list, which read no booking.
#include "tools/bench/householdclient.h"

#include "analysis/category/categoryplan.h"

using namespace analysis::category;
using householdclient::FirstYear;
using householdclient::LastYear;
using householdclient::measure;

namespace {

// The page's choices for `zeitraum` over the whole booked range, the year
// box on the last year.
CategoryChoices choices(const char* zeitraum)
{
    CategoryChoices c;
    c.zeitraum = QString::fromLatin1(zeitraum);
    c.jahr = QString::number(LastYear);
    c.abJahr = FirstYear;
    c.bisJahr = LastYear;
    const QDate latest = latestBookingDate();
    c.NJE = latest.year();
    c.NME = latest.month();
    return c;
}

// One table for the choices of `zeitraum`, its rows counted.
template <class Compute>
void measureTable(benchmark::State& state, const char* zeitraum, Compute compute)
{
    CategoryChoices c;
    CategoryTable t;
    measure(state, [&] { t = compute(c); }, [&] { c = choices(zeitraum); });
    state.counters["rows"] = double(t.size());
}

// The tables of each of the 20 years of "Monate alle Jahre", the first one's rows counted.
template <class Compute>
void measureAllYears(benchmark::State& state, Compute compute)
{
    CategoryChoices c;
    auto years = std::make_unique<CategoryTableSlots>();
    measure(state, [&] { compute(c, *years); }, [&] { c = choices("MJ"); });
    state.counters["rows"] = double((*years)[0].size());
}

// "Monate eines Jahres": reads only the year's bookings.
void BM_MonthActualOneYear(benchmark::State& state)
{
    measureTable(state, "MC", [](const CategoryChoices& c) { return BERECHNUNGMONATIST(c); });
}
BENCHMARK(BM_MonthActualOneYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// "Summen alle Jahre" over 20 years under the progress dialog.
void BM_YearActual20Years(benchmark::State& state)
{
    measureTable(state, "JC", [](const CategoryChoices& c) { return BERECHNUNGJAHRIST(c, nullptr); });
}
BENCHMARK(BM_YearActual20Years)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// "Monate alle Jahre": the month table of each of the 20 years.
void BM_MonthActualAllYears(benchmark::State& state)
{
    measureAllYears(state, [](const CategoryChoices& c, CategoryTableSlots& years) { BERECHNUNGMONATISTXJ(c, years); });
}
BENCHMARK(BM_MonthActualAllYears)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The plan tables of 20 windows of "Monate alle Jahre", the daily plan
// begun in 1990 among the 1,000 plans.
void BM_MonthPlanAllYears(benchmark::State& state)
{
    measureAllYears(state,
                    [](const CategoryChoices& c, CategoryTableSlots& years) { BERECHNUNGMONATPLANXJ(c, years); });
}
BENCHMARK(BM_MonthPlanAllYears)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// Every plan computation of the page at once: the month, two-year,
// all-years and yearly plan tables and the budget plan list.
void BM_PlanTablesAll(benchmark::State& state)
{
    CategoryChoices c;
    auto years = std::make_unique<CategoryTableSlots>();
    qsizetype rows = 0;
    measure(
        state,
        [&] {
            rows = BERECHNUNGMONATPLAN(c).size();
            rows += BERECHNUNGMONATPLAN2J(c).size();
            BERECHNUNGMONATPLANXJ(c, *years);
            rows += BERECHNUNGJAHRPLAN(c, nullptr).size();
            rows += BERECHNUNGBUDGETPLAN(c).size();
        },
        [&] { c = choices("MJ"); });
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PlanTablesAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

} // namespace

int main(int argc, char** argv) { return householdclient::run(argc, argv); }
