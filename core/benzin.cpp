#include "core/benzin.h"

#include <cmath>

BenzinTabelle& BENZIN_INIT_ABV(BenzinTabelle& t, double km, double liter, double betrag)
{
    for (int r = 0; r < 4; ++r)
        t[r].fill(0.0);
    t[4][0] = km;
    t[4][1] = liter;
    t[4][2] = std::fabs(betrag);
    return t;
}

BenzinTabelle& BENZIN_FILL_ABV(BenzinTabelle& t, double km, double liter, double betrag)
{
    const double a = std::fabs(betrag);
    auto& km_ = t[0];
    auto& l = t[1];
    auto& eur = t[2];
    auto& v = t[3];

    km_[3] = km_[2];
    km_[2] = km_[1];
    km_[1] = km_[0];
    km_[0] = km;

    l[3] = l[2];
    l[2] = l[1];
    l[1] = liter;
    l[0] += liter;

    eur[0] += a;
    eur[1] = a;
    if (liter > 0)
        eur[2] = a / liter;
    if (l[0] > 0)
        eur[3] = eur[0] / l[0];

    // A start without an odometer reading measures nothing: the first
    // fill-up with one becomes the start, and the fuel bought up to it was
    // used before the distance counted from it.
    if (t[4][0] <= 0 && km > 0) {
        t[4][0] = km;
        t[4][1] = l[0];
        t[4][2] = eur[0];
    }

    // A cell whose distance is not positive keeps its value.
    double d = km - t[4][0];
    if (d > 0)
        v[0] = (l[0] - t[4][1]) * 100 / d;
    d = km - km_[1];
    if (d > 0 && km_[1] > 0)
        v[1] = l[1] * 100 / d;
    d = km - km_[2];
    if (d > 0 && km_[2] > 0)
        v[2] = (l[1] + l[2]) * 100 / d;
    d = km - km_[3];
    if (d > 0 && km_[3] > 0)
        v[3] = (l[1] + l[2] + l[3]) * 100 / d;
    return t;
}
