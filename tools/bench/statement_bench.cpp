// Speed of the depreciation list and the income-surplus statement on the
// household client: company and household groups, VAT groups, 2,000
// purchases with a useful life and 200 inventory objects among 200,000
// bookings, each computation under its progress dialog.
#include "tools/bench/householdclient.h"

#include "analysis/statement/afaliste.h"
#include "analysis/statement/guv.h"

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
BENCHMARK(BM_DepreciationListLastYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

GuvAuswahl statement(int company)
{
    GuvAuswahl a;
    a.ka = company ? QStringLiteral("F") : QStringLiteral("H");
    a.jahr = LastYear;
    a.abJahr = FirstYear;
    a.bisJahr = LastYear;
    return a;
}

void BM_StatementMonthsLastYear(benchmark::State& state)
{
    const GuvAuswahl a = statement(int(state.range(0)));
    qsizetype rows = 0;
    measure(state, [&] { rows = BERECHNE_GUVMONAT(nullptr, a).size(); });
    state.SetLabel(a.ka.toStdString());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_StatementMonthsLastYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StatementYears20(benchmark::State& state)
{
    const GuvAuswahl a = statement(int(state.range(0)));
    qsizetype rows = 0;
    measure(state, [&] { rows = BERECHNE_GUVJAHRE(nullptr, a).size(); });
    state.SetLabel(a.ka.toStdString());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_StatementYears20)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return householdclient::run(argc, argv); }
