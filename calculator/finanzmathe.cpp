/*
 * Solves a payment plan for its capital, payment, term or rate. A solve first refuses inputs it
 * can't answer, then takes a starting value from a closed formula or a stepwise search, rounds it
 * and passes the plan to reconcile. From there ABGLEICHWERTE reruns scheduleBalance, moving the
 * solved value until the balance in cents meets or crosses the wanted end value. The formulas thus
 * give just the start, and the schedule decides the result. A refusal travels as a message in
 * error, and the result's plan is filled in only on success.
 */
#include "calculator/finanzmathe.h"

#include "calculator/rechengrenze.h"
#include "platform/rt/numbers.h"

#include <cmath>
#include <map>

namespace calc {

QString textNegativ()
{
    return QStringLiteral("Die Vorgabe negativer Werte ist nicht zulässig!");
}

QString textEndkapitalZuKlein()
{
    return QStringLiteral("Der Vorgabewert für das Endkapital ist zu klein!");
}

QString textKapitalZuKlein(const QString& kapitalCaption)
{
    return QStringLiteral("Der Vorgabewert beim ") + kapitalCaption + QStringLiteral(" ist zu klein!");
}

QString textKeinErgebnis()
{
    return QStringLiteral("Die Berechnung führt mit diesen Werten zu keinem Ergebnis!");
}

QString textLaufzeit()
{
    return QStringLiteral("Die Laufzeit muss zwischen 0 und 100 Jahren liegen!");
}

QString textKeineBerechnung()
{
    return QStringLiteral("Mit diesen Werten ist keine Berechnung möglich!");
}

QString titleEingabefehler()
{
    return QStringLiteral("Eingabefehler");
}

bool negative(std::initializer_list<double> values)
{
    // NaN compares false and so passes here; the finite checks in reconcile are there for it.
    for (double v : values)
        if (v < 0)
            return true;
    return false;
}

double round2(double x)
{
    const double r = rt::Round(x, 2);
    // -0.0 equals 0.0 in the comparison, so -0.004 comes back as plain 0.
    return r == 0.0 ? 0.0 : r;
}

double round3(double x)
{
    const double r = rt::Round(x, 3);
    return r == 0.0 ? 0.0 : r;
}

// Splits the term into J whole years and the fraction f. A term of 0 runs no step in any timing,
// so K comes back unchanged and R has no effect.
double scheduleBalance(Zahlung zahlung, double K, double p, double n, double R)
{
    double S = K;
    const double J = std::trunc(n);
    const double f = n - J;
    switch (zahlung) {
    case Zahlung::Einmalig:
        for (double j = 1; j <= J; ++j) {
            const double I = round2((S * p) / 100);
            S = S + I;
            // The single payment falls on the last booking: here if the term ends on a whole year,
            // otherwise after the part year below.
            if (j == J && f == 0)
                S = S - R;
        }
        if (f > 0) {
            const double I = round2(((S * p) / 100) * f);
            S = S + I;
            S = S - R;
        }
        break;
    case Zahlung::Jaehrlich:
        for (double j = 1; j <= J; ++j) {
            const double I = round2((S * p) / 100);
            S = (S + I) - R;
        }
        if (f > 0) {
            // A part year takes its share of both interest and payment. K = 1000, p = 5, n = 1.5,
            // R = 100: 950 after the first year, then 23.75 interest and 50 payment leave 923.75.
            const double I = round2(((S * p) / 100) * f);
            S = (S + I) - R * f;
        }
        break;
    case Zahlung::Monatlich: {
        for (double j = 1; j <= J; ++j) {
            for (int m = 1; m <= 12; ++m) {
                const double I = (S * p) / 1200;
                S = (S + I) - R;
            }
        }
        if (f > 0) {
            const double M = std::trunc(f * 12);
            for (double m = 1; m <= M; ++m) {
                const double I = (S * p) / 1200;
                S = (S + I) - R;
            }
            // What is left after the whole months is counted in days of a 30-day month and a
            // 360-day year: f = 0.55 is 6.6 months, so 6 months and about 18 days.
            const double d = (f * 12 - M) * 30;
            if (d > 0) {
                const double I = ((S * p) / 36000) * d;
                S = (S + I) - (R / 30) * d;
            }
        }
        break;
    }
    case Zahlung::Keine:
        break;
    }
    return S;
}

// Subtracts the present value of the payments from K and compounds the difference over k periods.
// K = 1000, p = 10, n = 2, R = 100 leaves 1000, as the payment just covers the interest. Timings
// other than monthly are counted in years. Without interest f - 1 would be a zero divisor, hence
// the linear form.
double BERECHNERESTSCHULD(Zahlung zahlung, double K, double p, double n, double R)
{
    double k;
    double f;
    if (zahlung == Zahlung::Monatlich) {
        k = n * 12;
        f = (p / 12) / 100 + 1;
    } else {
        k = n;
        f = p / 100 + 1;
    }
    if (p > 0) {
        const double fk = std::pow(f, k);
        return (K - ((R * (fk - 1)) / (f - 1)) / fk) * fk;
    }
    return K - R * k;
}

namespace {

// A cent more capital never lowers the balance at the end, and a cent more
// payment never raises it (every step of a schedule keeps two balances in
// their order), so where the walk of one cent a pass would stop is found by
// doubling the stride and halving it again: the same value and balance, in
// some forty schedules where the walk runs one a cent (a start 20,000.00 off
// took more passes than the bound allows).
Abgleich reconcileInCents(QChar mode, Zahlung zahlung, Plan plan)
{
    Abgleich a;
    PassGuard guard;
    plan.K = round2(plan.K);
    const bool capital = mode == QLatin1Char('K');
    // Refers into plan, so writing moved at the end changes the plan that is returned. The
    // candidates are computed from the copy in start.
    double& moved = capital ? plan.K : plan.R;
    const double start = moved;
    // Cents from here on are exact: the walk's values are the nearest doubles to them.
    if (!(std::fabs(start) < 1e13)) {
        a.error = textKeinErgebnis();
        return a;
    }
    // +1: the balance starts too high, the capital falls and the payment rises.
    int dir = 0;
    const int rise = capital ? -1 : 1;
    // Balances by distance from the start in cents. Doubling and halving ask for the same distance
    // repeatedly; the map keeps each schedule to one run, and passes counts those runs. Distance 0
    // is the same value for either dir, so it may be cached before dir is set.
    std::map<qint64, double> balances;
    // The capital is rounded to cents on every pass; the payment is not.
    auto value = [&](qint64 i) {
        const double v = start + double(rise * dir * i) / 100;
        return capital ? round2(v) : v;
    };
    auto balance = [&](qint64 i) {
        const auto [at, fresh] = balances.try_emplace(i);
        if (fresh) {
            Plan p = plan;
            (capital ? p.K : p.R) = value(i);
            at->second = round2(scheduleBalance(zahlung, p.K, p.p, p.n, p.R));
            ++a.passes;
        }
        return at->second;
    };
    const double S0 = balance(0);
    // The balance is in cents but E is compared as given. An E with a fraction of a cent can't be
    // met exactly, so such a search ends by crossing it.
    if (S0 == plan.E) {
        a.plan = plan;
        a.S = S0;
        return a;
    }
    dir = S0 > plan.E ? 1 : -1;
    // Not on the side where the walk started: met or crossed.
    auto reached = [&](qint64 i) { return dir > 0 ? balance(i) <= plan.E : balance(i) >= plan.E; };
    qint64 before = 0, at = 1; // not reached at `before`, reached at `at` once found
    while (!reached(at)) {
        before = at;
        at *= 2;
        // Ends searches in which the moved value has no effect, such as a payment with a term of
        // 0, where the balance stays at K.
        if (at > (qint64(1) << 50) || guard.exceeded()) {
            a.error = textKeinErgebnis();
            return a;
        }
    }
    // Halves the gap while `before` stays unreached and `at` reached. If cent 5 is the first to
    // reach E, the strides 1, 2, 4, 8 leave 4 and 8; then 6 and 5 are tried, and the loop ends
    // with before = 4 and at = 5.
    while (at - before > 1) {
        const qint64 mid = before + (at - before) / 2;
        (reached(mid) ? at : before) = mid;
    }
    // A pass that meets the wanted value ends the walk there; one that
    // crosses it sends the value back a cent, and that pass ends it.
    const qint64 last = balance(at) == plan.E ? at : before;
    moved = value(last);
    a.plan = plan;
    a.S = balance(last);
    return a;
}

} // namespace

Abgleich ABGLEICHWERTE(QChar mode, Zahlung zahlung, Plan plan)
{
    if (mode == QLatin1Char('K') || mode == QLatin1Char('R'))
        return reconcileInCents(mode, zahlung, plan);
    Abgleich a;
    long above = 0;
    long below = 0;
    const bool periodic = zahlung == Zahlung::Monatlich || zahlung == Zahlung::Jaehrlich;
    const bool oneOff = zahlung == Zahlung::Einmalig;
    PassGuard guard;
    double S = 0;
    for (;;) {
        plan.K = round2(plan.K);
        S = round2(scheduleBalance(zahlung, plan.K, plan.p, plan.n, plan.R));
        ++a.passes;
        // Both counters are set once the balance has crossed E and the value was moved back a
        // step; this pass has given that value its own balance. A rate of 5.003 too high, 5.002
        // too high and 5.001 too low goes back to 5.002 and ends on the fourth pass.
        if (above > 0 && below > 0)
            break;
        int dir; // +1: balance too high, -1: too low
        if (S > plan.E) {
            ++above;
            dir = 1;
        } else if (S < plan.E) {
            ++below;
            dir = -1;
        } else {
            break;
        }
        if (mode == QLatin1Char('Z')) {
            plan.p = dir > 0 ? plan.p - 0.001 : plan.p + 0.001;
        } else if (mode == QLatin1Char('D')) {
            // The direction depends on the timing: a longer one-off term adds interest and raises
            // the balance, while in the periodic timings more payments are meant to bring it down.
            if (oneOff)
                plan.n = dir > 0 ? plan.n - 0.001 : plan.n + 0.001;
            else if (periodic)
                plan.n = dir > 0 ? plan.n + 0.001 : plan.n - 0.001;
            // A term outside the schedule's range has no schedule to meet.
            if (plan.n < 0 || plan.n > kMaxLaufzeit) {
                a.error = textLaufzeit();
                break;
            }
        }
        if (guard.exceeded()) {
            a.error = textKeinErgebnis();
            break;
        }
    }
    a.plan = plan;
    a.S = S;
    return a;
}

namespace {

constexpr auto refused = refusal<SolveResult>;

// Only a typed end value below 0 is refused.
bool typedNegative(const SolveInput& in, double E)
{
    return !in.endeErrechnet && E < 0;
}

bool finite(const Plan& p, double S)
{
    return std::isfinite(p.K) && std::isfinite(p.p) && std::isfinite(p.n) && std::isfinite(p.R)
        && std::isfinite(S);
}

// The common course after the formula: reconcile and answer.
SolveResult reconcile(QChar mode, Zahlung zahlung, const Plan& start, double startValue)
{
    SolveResult r;
    r.mode = mode;
    r.start = startValue;
    // Checked before and after the walk: a NaN balance is neither above nor below E, so the loop
    // in ABGLEICHWERTE would take it as met.
    if (!finite(start, 0) || !std::isfinite(start.E)) {
        r.error = textKeineBerechnung();
        return r;
    }
    const Abgleich a = ABGLEICHWERTE(mode, zahlung, start);
    r.passes = a.passes;
    if (!a.ok()) {
        r.error = a.error;
        return r;
    }
    if (!finite(a.plan, a.S)) {
        r.error = textKeineBerechnung();
        return r;
    }
    r.plan = a.plan;
    r.S = a.S;
    return r;
}

// TooLong means the term passed kMaxLaufzeit, NoResult that the guard stopped the search; the term
// solve answers them with different messages.
enum class SearchEnd { Found, TooLong, NoResult };

// The term search of the term solve over the present value PV(n).
template <class Pv>
SearchEnd searchLaufzeit(double K, double down, Pv pv, double& n)
{
    // Climbs in steps of 0.1 until the present value reaches K, then goes back in steps of `down`.
    // With the crossing near 7.23 and down = 0.005 it climbs to 7.3, drops to 7.299 and stops near
    // 7.229. This needs a present value that rises with the term. If the payments can't cover the
    // interest on K, it stays below K and the search ends as TooLong.
    SearchGuard guard;
    const double k = round2(K);
    n = 0.1;
    while (round2(pv(n)) < k) {
        if (guard.exceeded())
            return SearchEnd::NoResult;
        n = n + 0.1;
        if (n > kMaxLaufzeit)
            return SearchEnd::TooLong;
    }
    n = n - 0.001;
    while (round2(pv(n)) > k) {
        if (guard.exceeded())
            return SearchEnd::NoResult;
        n = n - down;
    }
    return SearchEnd::Found;
}

// The rate search of the rate solve over the present value PV(p).
template <class Pv>
bool searchZinssatz(double K, Pv pv, double& p)
{
    // Mirrors the term search: the present value falls as the rate rises, so the rate climbs while
    // the value is above K and then goes back in finer steps.
    SearchGuard guard;
    const double k = round2(K);
    p = 0.1;
    while (round2(pv(p)) > k) {
        if (guard.exceeded())
            return false;
        p = p + 0.1;
    }
    p = p - 0.0005;
    for (;;) {
        // Tested before pv is called again, because pv divides by the periodic rate, which is zero
        // at p = 0.
        if (p <= 0)
            break;
        if (!(round2(pv(p)) < k))
            break;
        if (guard.exceeded())
            return false;
        p = p - 0.0005;
    }
    return true;
}

} // namespace

SolveResult solveKapital(const SolveInput& in)
{
    const QChar mode = QLatin1Char('K');
    // The solved value's field is not read.
    const auto& [solved, p, n, R, E] = in.plan;
    const double q = p / 100 + 1;
    if (negative({p, n, R}) || typedNegative(in, E))
        return refused(mode, textNegativ());
    if (n > kMaxLaufzeit)
        return refused(mode, textLaufzeit());
    double K = 0;
    switch (in.zahlung) {
    case Zahlung::Einmalig:
        K = round2((R + E) / std::pow(q, n));
        break;
    case Zahlung::Jaehrlich: {
        const double qn = std::pow(q, n);
        const double B = E / qn;
        if (p > 0)
            K = ((R * (qn - 1)) / (q - 1)) / qn + B;
        else
            K = R * n + E;
        break;
    }
    case Zahlung::Monatlich: {
        // E is discounted by the yearly factor, while the schedule compounds monthly, so the start
        // is off whenever E and p are above 0. E = 10000, p = 12, n = 1 gives 8928.57 here against
        // about 8874.49 by months; the reconciliation closes that gap.
        const double B = E / std::pow(q, n);
        if (p > 0) {
            const double m = n * 12;
            const double qm = (p / 12) / 100 + 1;
            const double qmm = std::pow(qm, m);
            K = ((R * (qmm - 1)) / (qm - 1)) / qmm + B;
        } else if (n > 0) {
            K = (R * 12) * n + E;
        }
        break;
    }
    case Zahlung::Keine:
        break;
    }
    Plan start{round2(K), p, n, R, E};
    return reconcile(mode, in.zahlung, start, start.K);
}

SolveResult solveRate(const SolveInput& in)
{
    const QChar mode = QLatin1Char('R');
    const auto& [K, p, n, solved, givenE] = in.plan;
    double R = 0;
    double E = 0;
    // The preset sets the payment from the first year's repayment plus interest: K = 100000, p =
    // 4, T = 2 gives 6000 a year or 500 a month. The debt left after n years then becomes E, the
    // given E is ignored, and the formulas below work back from it.
    if (in.vorgabeTilgung) {
        const double T = in.tilgung;
        if (in.zahlung == Zahlung::Jaehrlich)
            R = (K / 100) * (T + p);
        else if (in.zahlung == Zahlung::Monatlich)
            R = ((K / 100) * (T + p)) / 12;
        E = BERECHNERESTSCHULD(in.zahlung, K, p, n, R);
    } else {
        E = givenE;
    }
    if (negative({K, p, n}) || (!in.vorgabeTilgung && typedNegative(in, E)))
        return refused(mode, textNegativ());
    if (n > kMaxLaufzeit)
        return refused(mode, textLaufzeit());
    const double q = p / 100 + 1;
    // E discounted to the start has to lie below K, or no payment above zero would fit: K = 1000,
    // E = 1100, p = 5, n = 1 gives 1047.62 and is refused. The negated form refuses NaN too.
    if (!(E / std::pow(q, n) < K))
        return refused(mode, textEndkapitalZuKlein());
    // The periodic formulas divide by zero at n = 0.
    if (n > 0) {
        switch (in.zahlung) {
        case Zahlung::Einmalig:
            R = K * std::pow(q, n) - E;
            break;
        case Zahlung::Jaehrlich: {
            const double qn = std::pow(q, n);
            const double B = E / qn;
            if (p > 0)
                R = (((K - B) * qn) * (q - 1)) / (qn - 1);
            else
                R = (K - E) / n;
            break;
        }
        case Zahlung::Monatlich: {
            const double m = n * 12;
            const double qm = (p / 12) / 100 + 1;
            const double qmm = std::pow(qm, m);
            const double B = E / qmm;
            if (p > 0)
                R = (((K - B) * qmm) * (qm - 1)) / (qmm - 1);
            else
                R = ((K - E) / 12) / n;
            break;
        }
        case Zahlung::Keine:
            break;
        }
    }
    Plan start{K, p, n, round2(R), E};
    return reconcile(mode, in.zahlung, start, start.R);
}

SolveResult solveLaufzeit(const SolveInput& in)
{
    const QChar mode = QLatin1Char('D');
    const auto& [K, p, solved, R, E] = in.plan;
    const double q = p / 100 + 1;
    if (negative({K, p, R}) || typedNegative(in, E))
        return refused(mode, textNegativ());
    // K has to exceed E by a small margin that grows with the rate: for E = 10000 and p = 5 the
    // least K is 10000.50.
    if (K < E * (p / 100000 + 1))
        return refused(mode, textKapitalZuKlein(in.kapitalCaption));
    double n = 0;
    // Without a payment n stays 0, and the reconciliation can succeed only if K already meets E.
    if (R > 0) {
        SearchEnd end = SearchEnd::Found;
        switch (in.zahlung) {
        case Zahlung::Einmalig:
            // ln(q) is 0 without interest, and K divides.
            if (K == 0 || p == 0)
                return refused(mode, textKeineBerechnung());
            n = std::log((R + E) / K) / std::log(q);
            break;
        case Zahlung::Jaehrlich:
            if (p > 0) {
                end = searchLaufzeit(K, 0.005, [&](double t) {
                    const double qn = std::pow(q, t);
                    return ((R * (qn - 1)) / (q - 1)) / qn + E / qn;
                }, n);
            } else {
                n = (K - E) / R;
            }
            break;
        case Zahlung::Monatlich:
            if (p > 0) {
                const double qm = (p / 12) / 100 + 1;
                end = searchLaufzeit(K, 0.001, [&](double t) {
                    const double m = t * 12;
                    const double qmm = std::pow(qm, m);
                    return ((R * (qmm - 1)) / (qm - 1)) / qmm + E / std::pow(p / 100 + 1, t);
                }, n);
            } else {
                n = ((K - E) / R) / 12;
            }
            break;
        case Zahlung::Keine:
            break;
        }
        if (end == SearchEnd::NoResult)
            return refused(mode, textKeinErgebnis());
        if (end == SearchEnd::TooLong)
            return refused(mode, textLaufzeit());
    }
    // Negated so that NaN is refused along with negative terms, which the logarithm gives when R +
    // E is below K.
    if (!(n >= 0 && n <= kMaxLaufzeit))
        return refused(mode, textLaufzeit());
    // Three decimals match the 0.001 step by which ABGLEICHWERTE moves the term.
    Plan start{K, p, round3(n), R, E};
    return reconcile(mode, in.zahlung, start, start.n);
}

SolveResult solveZinssatz(const SolveInput& in)
{
    const QChar mode = QLatin1Char('Z');
    const auto& [K, solved, n, R, E] = in.plan;
    if (negative({K, n, R}) || typedNegative(in, E))
        return refused(mode, textNegativ());
    if (n > kMaxLaufzeit)
        return refused(mode, textLaufzeit());
    // A rate above 0 exists only if K is less than everything paid back without interest: R = 100
    // a month over 10 years with E = 0 needs K below 12000. Keine leaves this false and is
    // refused.
    bool below = false;
    switch (in.zahlung) {
    case Zahlung::Einmalig:
        below = K < R + E;
        break;
    case Zahlung::Jaehrlich:
        below = K < R * n + E;
        break;
    case Zahlung::Monatlich:
        below = K < (R * n) * 12 + E;
        break;
    case Zahlung::Keine:
        break;
    }
    if (!below)
        return refused(mode, textEndkapitalZuKlein());
    double p = 0;
    switch (in.zahlung) {
    case Zahlung::Einmalig:
        // K and n divide.
        if (K == 0 || n == 0)
            return refused(mode, textKeineBerechnung());
        // K = 1000, R + E = 1102.50 and n = 2 give the root of 1.1025, 1.05, so 5 percent.
        p = 100 * (std::pow((R + E) / K, 1 / n) - 1);
        break;
    case Zahlung::Jaehrlich:
        if (n > 0) {
            const bool found = searchZinssatz(K, [&](double rate) {
                const double q = rate / 100 + 1;
                const double qn = std::pow(q, n);
                return ((R * (qn - 1)) / (q - 1)) / qn + E / qn;
            }, p);
            if (!found)
                return refused(mode, textKeinErgebnis());
        }
        break;
    case Zahlung::Monatlich:
        if (n > 0) {
            const double m = n * 12;
            // As in solveKapital, E is discounted yearly here, so the rate found is a start that
            // the monthly schedule still corrects.
            const bool found = searchZinssatz(K, [&](double rate) {
                const double qm = (rate / 12) / 100 + 1;
                const double qmm = std::pow(qm, m);
                return ((R * (qmm - 1)) / (qm - 1)) / qmm + E / std::pow(rate / 100 + 1, n);
            }, p);
            if (!found)
                return refused(mode, textKeinErgebnis());
        }
        break;
    case Zahlung::Keine:
        break;
    }
    Plan start{K, round3(p), n, R, E};
    return reconcile(mode, in.zahlung, start, start.p);
}

} // namespace calc
