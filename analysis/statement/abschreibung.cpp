#include "analysis/statement/abschreibung.h"

#include <algorithm>
#include <cmath>

namespace {

// Rests below half a cent are what binary arithmetic leaves of a value that
// is used up; they are no depreciation.
constexpr double kHalberCent = 0.005;

double ohneRest(double x) { return std::abs(x) < kHalberCent ? 0.0 : x; }

bool linear(const AfaAnlage& a) { return a.art == QLatin1String("L"); }

// Shares of the first and of the last year: before 2004 the half-year rule,
// from 2004 on by months, the acquisition month included.
struct Anteile {
    double erstes;
    double letztes;
};

Anteile anteile(const QDate& d)
{
    const int m = d.month();
    if (d.year() < 2004)
        return m <= 6 ? Anteile{1.0, 0.0} : Anteile{0.5, 0.5};
    return {(13 - m) / 12.0, (m - 1) / 12.0};
}

// The year that writes off what a declining asset has left: bought in the
// first half-year, the last full year of its life; else the year after.
int restJahr(const AfaAnlage& a)
{
    return a.datum.year() + a.nd - (a.datum.month() < 7 && a.nd >= 2 ? 1 : 0);
}

// A declining asset without a switch year (0) stays declining and writes its
// rest off in the rest year, as a switch in that year does; so does one whose
// switch year comes later.
int wechselJahr(const AfaAnlage& a)
{
    const int rest = restJahr(a);
    return a.wJahr > 0 && a.wJahr < rest ? a.wJahr : rest;
}

} // namespace

AfaJahr ABSCHREIBJAHR1(const AfaAnlage& a, int jahr)
{
    const int y0 = a.datum.year();
    const int n = jahr - y0;
    if (a.nd <= 0 || n < 0 || n > a.nd)
        return {};
    const Anteile s = anteile(a.datum);

    if (linear(a)) {
        const double jahresBetrag = a.kosten / a.nd;
        if (n == 0)
            return {jahresBetrag * s.erstes, a.kosten - jahresBetrag * s.erstes};
        if (n == a.nd)
            return {jahresBetrag * s.letztes, 0.0};
        return {jahresBetrag, a.kosten - jahresBetrag * s.erstes - jahresBetrag * n};
    }

    const double r = a.satz / 100.0;
    const double d1 = a.kosten * r * s.erstes;
    const double e1 = a.kosten - d1;
    if (n == 0)
        return {d1, e1};

    const int w = wechselJahr(a);
    if (jahr < w) {
        const double b = e1 * std::pow(1.0 - r, n - 1);
        return {b * r, b - b * r};
    }

    if (n < a.nd) {
        const int q = w - y0;
        const double v = e1 * std::pow(1.0 - r, q - 1);
        const double d = v / (a.nd - q);
        return {d, v - d * (jahr - w + 1)};
    }

    // The last year after the switch: the linear rest has used the value up
    // by the end of the year before, unless that year was still declining
    // (the switch year is the last year itself); then its end value goes.
    if (w <= jahr - 1)
        return {0.0, 0.0};
    return {std::max(ohneRest(ABSCHREIBJAHR1(a, jahr - 1).buchwert), 0.0), 0.0};
}

std::array<double, 12> ABSCHREIBMONATE(const AfaAnlage& a, int jahr)
{
    std::array<double, 12> monate{};
    const int y0 = a.datum.year();
    const int m = a.datum.month();
    if (a.nd <= 0 || jahr < y0 || jahr > y0 + a.nd)
        return monate;
    const double d = ABSCHREIBJAHR1(a, jahr).abschreibung;
    for (int i = 1; i <= 12; ++i) {
        if (jahr == y0)
            monate[i - 1] = i < m ? 0.0 : d / (13 - m);
        else if (jahr == y0 + a.nd)
            monate[i - 1] = i <= m ? d / m : 0.0;
        else
            monate[i - 1] = d / 12.0;
    }
    return monate;
}

QList<double> ABSCHREIBJAHRE(const AfaAnlage& a)
{
    QList<double> reihe;
    if (a.nd <= 0)
        return reihe;
    const int y0 = a.datum.year();
    const int m = a.datum.month();
    const int w = wechselJahr(a);
    // Linear goes by the useful life, as the amount of one year does: the
    // stored rate is rounded to one decimal (33.3 for three years).
    const double c = linear(a) || w == y0 ? a.kosten / a.nd : a.kosten * a.satz / 100.0;

    const double erstes = y0 < 2004 ? (m < 7 ? c : c / 2.0) : c * (13 - m) / 12.0;
    reihe << erstes;
    double rest = a.kosten - erstes;

    if (linear(a)) {
        // Only a positive amount uses the value up (a cost below 0 would
        // never end); the rest goes at once.
        while (c >= kHalberCent && rest > c) {
            reihe << c;
            rest -= c;
        }
    } else {
        const int letztesJahr = y0 + a.nd - 1;
        for (int j = y0 + 1; j <= std::min(w - 1, letztesJahr); ++j) {
            const double d = rest * a.satz / 100.0;
            reihe << d;
            rest -= d;
        }
        const int h = y0 + a.nd - w;
        if (h > 0) {
            const double d = rest / h;
            for (int j = std::max(w, y0 + 1); j <= letztesJahr; ++j) {
                reihe << d;
                rest -= d;
            }
        }
    }
    if (ohneRest(rest) > 0)
        reihe << rest;

    if (a.ausBuchDat.isValid()) {
        const qsizetype behalten = std::max(0, a.ausBuchDat.year() - y0);
        if (reihe.size() > behalten)
            reihe.resize(behalten);
    }
    return reihe;
}
