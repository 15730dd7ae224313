#pragma once
// The household's side of the generated benchmark client: category groups
// and sub-accounts for every booking, 1,000 budget plans (a daily one begun
// in 1990 among them), company and household expense groups (the VAT
// groups are the shared client's), 2,000 bookings with a useful life with
// 200 inventory objects, and vehicles, one of them with a tenth of all
// bookings.
#include "tools/bench/benchclient.h"

#include <QString>

namespace householdclient {

// The vehicle that holds every tenth booking (HG + UG of its record).
inline const QString BigVehicle = QStringLiteral("3102");
// Inventory number of the object with 50 bookings, and the number it is
// renumbered to and back.
inline const QString BigObject = QStringLiteral("200010");
inline const QString SpareNumber = QStringLiteral("299990");
// The last year with bookings.
constexpr int LastYear = 2023;
constexpr int FirstYear = 2004;

// Makes `records` the open client's size (closed afterwards) and adds the
// household's tables once per size.
void use(int records);

// Runs the benchmarks of `argv` on the household client at recordCount()
// bookings, generated before any timing; the main() of a benchmark program.
int run(int argc, char** argv);

// Opens the client, calls `prepare` once and times `work` once per
// iteration with the plain read pass beside it (benchtiming::measure:
// "ms", "plain_ms" and "x_plain" as medians).
void measure(benchmark::State& state, const std::function<void()>& work,
             const std::function<void()>& prepare = {});

} // namespace householdclient
