#pragma once
// The fuel consumption table of the vehicle cost analysis: 5 rows x 4
// columns (odometer readings, litres, amounts, litres per 100 km, start),
// kept by the full-tank method. Indices are 0-based: t[0][0] is row 1,
// column 1.
#include <array>

using BenzinTabelle = std::array<std::array<double, 4>, 5>;

// Starts the table with the first fuel booking: rows 1 to 4 zero, row 5
// the starting reading, litres and amount (absolute).
BenzinTabelle& BENZIN_INIT_ABV(BenzinTabelle& t, double km, double liter, double betrag);
// Adds one fill-up and updates every derived value. While the start has no
// odometer reading, the first fill-up with one becomes the start.
BenzinTabelle& BENZIN_FILL_ABV(BenzinTabelle& t, double km, double liter, double betrag);
