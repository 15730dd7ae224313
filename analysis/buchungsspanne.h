#pragma once
// The year span of the recorded bookings: the analysis pages build their
// year lists and their month and year columns from it.
namespace table {
class DBSERVER;
}

namespace analysis {

struct Buchungsspanne {
    int NJA = 0; // year of the first booking
    int NJE = 0; // year of the last booking
    int NME = 0; // month (1 to 12) of the last booking; 0 without bookings
};

// Reads the first and the last booking in order EADatum of `eadb` (nullptr:
// goEADB), which is left on that order at its last record. Without bookings,
// or when the first has no date, both years are the current year.
Buchungsspanne BUCHUNGSSPANNE(table::DBSERVER* eadb = nullptr);

} // namespace analysis
