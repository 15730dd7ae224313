/*
 * Solves a savings plan for the payment, the term or the interest rate. Each solve refuses
 * impossible input first, then derives a start value by formula, repeated substitution or halving,
 * depending on the payment mode. That value goes to fitted, which lets sparAbgleich move it in
 * small steps until the schedule's own end capital meets the wanted one. A refusal at any stage
 * travels back as an error text in the result, so callers must test ok() before using the value.
 */
#include "calculator/sparrechnung.h"

#include "calculator/rechengrenze.h"
#include "calculator/zahlungsliste.h"

#include <cmath>
#include <functional>
#include <optional>

namespace calc {

namespace {

constexpr auto refused = refusal<SparErgebnis>;

// The term at which `capital` (growing with the term) reaches K, found by
// halving 0 to 100 years. For plans whose repeated substitution swings away
// from its result (the start capital's interest larger than the payments);
// none when 100 years do not reach K.
std::optional<double> termByHalving(const std::function<double(double)>& capital, double K)
{
    double low = 0, high = 100;
    // Written as a negated >= so that a NaN capital also counts as not reached.
    if (!(capital(high) >= K))
        return std::nullopt;
    // The width limit ends the loop: 100 years shrink below 1e-9 after 37 halvings, so the count
    // of 100 is only a backstop.
    for (int i = 0; i < 100 && high - low > 1e-9; ++i) {
        const double mid = (low + high) / 2;
        (capital(mid) < K ? low : high) = mid;
    }
    // The upper end is returned because it moves only onto terms whose capital reaches K; the
    // lower end may fall just short.
    return high;
}

// Reconciles the start value in the mode's schedule; no mode: no reconciliation.
SparErgebnis fitted(QChar which, const SparEingabe& in, double R, double D, double p, double start)
{
    SparErgebnis r;
    r.mode = which;
    r.start = start;
    // Stepping from an infinite or NaN start could never get closer to the target, so it is
    // refused before the fit.
    if (!std::isfinite(start))
        return refused(which, textKeineBerechnung());
    if (which == QLatin1Char('D') && !laufzeitGueltig(start))
        return refused(which, textLaufzeit());
    if (in.zahlung == Zahlung::Keine) {
        r.value = start;
        return r;
    }
    // The function's R, D and p already contain the start value in the place named by `which`; the
    // other two are the plan's fixed inputs.
    const SparAbgleich a = sparAbgleich(in.zahlung, which, R, D, p, in.A, in.K);
    if (!a.error.isEmpty())
        return refused(which, a.error);
    if (!std::isfinite(a.value))
        return refused(which, textKeineBerechnung());
    r.value = a.value;
    return r;
}

} // namespace

SparAbgleich sparAbgleich(Zahlung zahlung, QChar which, double R, double D, double p, double A, double T)
{
    SparAbgleich a;
    double step = 0;
    bool first = true;
    double previous = 0;
    PassGuard guard;
    const bool yearly = zahlung == Zahlung::Jaehrlich;
    // One step of 0.001 means a whole cent for the payment, hence the factor 10, and 0.001 for the
    // term or the rate.
    auto apply = [&](double s) {
        if (which == QLatin1Char('R'))
            R = R + 10 * s;
        else if (which == QLatin1Char('D'))
            D = D + s;
        else if (which == QLatin1Char('Z'))
            p = p + s;
    };
    for (;;) {
        // The first pass applies a step of 0, so the start value itself is measured before
        // anything moves.
        apply(step);
        if (which == QLatin1Char('D') && !laufzeitGueltig(D)) {
            a.error = textLaufzeit();
            return a;
        }
        const double capital = round2(sparEndkapital(zahlung, A, R, p, D));
        ++a.passes;
        const double difference = T - capital;
        if (first) {
            previous = difference;
            first = false;
        }
        // Keeps stepping up while the capital is short and was not above the target before. With
        // differences of 0.03, 0.01 and -0.02, the third fails both direction tests because the
        // sign has changed, and the loop settles.
        if (difference > 0.005 && previous >= 0) {
            previous = difference;
            step = 0.001;
        } else if ((yearly ? difference <= -0.005 : difference < -0.005) && previous <= 0) {
            previous = difference;
            step = -0.001;
        } else {
            // After a crossing the closer value wins: going from 0.01 to -0.02 the last step is
            // taken back, while from 0.01 to 0.004 it stays. On a first pass both differences are
            // equal, so nothing is undone.
            if (std::fabs(difference) > std::fabs(previous))
                apply(-step);
            break;
        }
        // Running out of passes or time is an error and not an approximate answer; the value stays
        // 0.
        if (guard.exceeded()) {
            a.error = textKeinErgebnis();
            return a;
        }
    }
    a.value = which == QLatin1Char('R') ? R : (which == QLatin1Char('D') ? D : p);
    return a;
}

QString sparKapitalPruefung(const SparEingabe& in)
{
    if (negative({in.A, in.R, in.p, in.D}))
        return textNegativ();
    if (!laufzeitGueltig(in.D))
        return textLaufzeit();
    return {};
}

SparErgebnis sparRate(const SparEingabe& in)
{
    const QChar which = QLatin1Char('R');
    const double A = in.A, p = in.p, D = in.D, K = in.K;
    if (negative({A, p, D, K}))
        return refused(which, textNegativ());
    if (!laufzeitGueltig(D))
        return refused(which, textLaufzeit());
    const double q = 1 + p / 100;
    const double qD = std::pow(q, D);
    // The start capital alone must fall short of K. With A = 1000, 5 % and 2 years it grows to
    // 1102.50, so a K of 1100 leaves nothing to pay in and is refused.
    if (A * qD >= K)
        return refused(which, textEndkapitalZuKlein());
    double R = 0;
    switch (in.zahlung) {
    case Zahlung::Einmalig:
        R = K / qD - A;
        break;
    case Zahlung::Jaehrlich:
        if (p > 0) {
            // Without a term the divisor is 0.
            if (D == 0)
                return refused(which, textKeineBerechnung());
            // The divisor is what payments of 1 at the start of each year grow to. For 5 % and 2
            // years it is 3.1525 - 1 = 2.1525, which is 1.05 + 1.1025.
            R = (K - A * qD) / ((std::pow(q, D + 1) - 1) / (p / 100) - 1);
        } else if (D > 0) {
            R = (K - A) / D;
        }
        break;
    case Zahlung::Monatlich:
        if (p > 0) {
            if (D == 0)
                return refused(which, textKeineBerechnung());
            // Twelve payments earn simple interest within their year, for 12 + 11 + ... + 1 = 78
            // months in total. At 6 % the yearly sum is 12.39 payments, which then compounds over
            // the years.
            R = (K - A * qD) / ((12 + 78 * p / 1200) * (qD - 1) / (q - 1));
        } else if (D > 0) {
            R = (K - A) / 12 / D;
        }
        break;
    case Zahlung::Keine:
        break;
    }
    // Rounded before the fit, whose cent steps then keep the payment on whole cents.
    R = round2(R);
    return fitted(which, in, R, D, p, R);
}

SparErgebnis sparLaufzeit(const SparEingabe& in)
{
    const QChar which = QLatin1Char('D');
    const double A = in.A, R = in.R, p = in.p, K = in.K;
    if (negative({A, R, p, K}))
        return refused(which, textNegativ());
    // K must cover at least the start capital plus its interest for 0.001 years, the smallest term
    // step. With A = 10000 and 5 % that is 10000.50.
    if (K - A * (1 + p / 100000) < 0)
        return refused(which, textEndkapitalZuKlein());
    const double q = 1 + p / 100;
    double D = in.D;
    // The capital over the term, set where the repeated substitution swings
    // away from its result: the term is then found by halving.
    std::function<double(double)> capital;
    switch (in.zahlung) {
    case Zahlung::Einmalig:
        if (R + A > 0 && p > 0) {
            if (!(K / (R + A) > 0))
                return refused(which, textKeineBerechnung());
            // Doubling 1000 at 5 % gives ln 2 / ln 1.05, about 14.207 years. A K below the paid-in
            // sum gives a negative term, which fitted refuses.
            D = std::log(K / (R + A)) / std::log(q);
        }
        break;
    case Zahlung::Jaehrlich:
        if (R > 0 && p > 0) {
            SearchGuard guard;
            double n = 1;
            bool swings = false;
            for (;;) {
                // Takes the start capital's growth at the guessed term n and solves the payment
                // part for a new term, until two guesses agree to three decimals. With A = 0, R =
                // 1000, K = 2152.50 and 5 % the argument is 1.157625 and the term 2; a second
                // round confirms it.
                const double arg = (q - 1) * (K - A * std::pow(q, n)) / R + q;
                if ((swings = !(arg > 0)))
                    break;
                D = std::log(arg) / std::log(q) - 1;
                // The search goes on with the value reached when time runs out.
                if (round3(D) == round3(n) || guard.exceeded())
                    break;
                n = D;
            }
            if (swings)
                capital = [&](double d) { return A * std::pow(q, d) + R * (std::pow(q, d + 1) - q) / (q - 1); };
        } else if (R > 0) {
            D = (K - A) / R;
        }
        break;
    case Zahlung::Monatlich:
        if (R > 0 && p > 0) {
            SearchGuard guard;
            const double F = 12 + 78 * p / 1200;
            // The first guess lets the start capital grow for one year. If that already leaves no
            // logarithm to take, the loop is skipped and halving takes over.
            const double startArg = (q - 1) * (K - A * q) / (R * F) + 1;
            bool swings = !(startArg > 0);
            double n = swings ? 0 : std::log(startArg) / std::log(q);
            while (!swings) {
                const double arg = (q - 1) * (K - A * std::pow(q, n)) / (R * F) + 1;
                if ((swings = !(arg > 0)))
                    break;
                D = std::log(arg) / std::log(q);
                if (round3(D) == round3(n) || guard.exceeded())
                    break;
                n = D;
            }
            // F is captured by value because it goes out of scope before termByHalving calls the
            // function; the names captured by reference live until the solve returns.
            if (swings)
                capital = [&, F](double d) { return A * std::pow(q, d) + R * F * (std::pow(q, d) - 1) / (q - 1); };
        } else if (R > 0) {
            D = (K - A) / R / 12;
        }
        break;
    case Zahlung::Keine:
        break;
    }
    if (capital) {
        const auto term = termByHalving(capital, K);
        if (!term)
            return refused(which, textKeineBerechnung());
        D = *term;
    }
    if (!std::isfinite(D))
        return refused(which, textKeineBerechnung());
    // Brings the term onto the 0.001 grid on which the fit then moves it.
    D = round3(D);
    return fitted(which, in, R, D, p, D);
}

SparErgebnis sparZinssatz(const SparEingabe& in)
{
    const QChar which = QLatin1Char('Z');
    const double A = in.A, R = in.R, D = in.D, K = in.K;
    if (negative({A, R, D, K}))
        return refused(which, textNegativ());
    if (!laufzeitGueltig(D))
        return refused(which, textLaufzeit());
    // Even at 0 % the plan yields what is paid in, so K may not be lower. Monthly payments of 100
    // over 10 years on top of 1000 need at least 13000. Without a payment mode the answer is
    // always a refusal.
    bool reachable = false;
    switch (in.zahlung) {
    case Zahlung::Einmalig: reachable = K >= R + A; break;
    case Zahlung::Jaehrlich: reachable = K >= R * D + A; break;
    case Zahlung::Monatlich: reachable = K >= 12 * R * D + A; break;
    case Zahlung::Keine: break;
    }
    if (!reachable)
        return refused(which, textEndkapitalZuKlein());
    double p = 0;
    bool reconcile = true;
    switch (in.zahlung) {
    case Zahlung::Einmalig:
        if (D > 0 && R + A > 0)
            p = 100 * (std::pow(K / (R + A), 1 / D) - 1);
        break;
    case Zahlung::Jaehrlich:
        // Without payments the start capital alone grows: the rate follows
        // at once (the search's upper bound would divide by the payment).
        if (D > 0 && R == 0) {
            if (!(A > 0))
                return refused(which, textKeineBerechnung());
            p = 100 * (std::pow(K / A, 1 / D) - 1);
        } else if (D > 0) {
            double lo = 0;
            double hi = 100 * (std::pow((K / R) * D / 2, 1 / D) - 1);
            SearchGuard guard;
            const double k = round2(K);
            for (;;) {
                p = lo + (hi - lo) / 2;
                const double q = 1 + p / 100;
                const double Kp = R * ((std::pow(q, D + 1) - 1) / (p / 100) - 1) + A * std::pow(q, D);
                const double kp = round2(Kp);
                // Compared in cents, so the halving ends once both amounts round alike; otherwise
                // the guard stops it and the last p goes to the fit.
                if (kp > k)
                    hi = p;
                else if (kp < k)
                    lo = p;
                else
                    break;
                if (guard.exceeded())
                    break;
            }
        }
        break;
    case Zahlung::Monatlich:
        if (D > 0 && R == 0) {
            if (!(A > 0))
                return refused(which, textKeineBerechnung());
            p = 100 * (std::pow(K / A, 1 / D) - 1);
        } else if (D > 0) {
            double lo = 0;
            double hi = 100 * (std::pow((K / R) * D * 6, 1 / D) - 1);
            SearchGuard guard;
            for (;;) {
                p = lo + (hi - lo) / 2;
                const double q = 1 + p / 100;
                const double Kp = R * (12 + 78 * p / 1200) * (std::pow(q, D) - 1) / (q - 1) + A * std::pow(q, D);
                // The two sides are judged differently: for K = 1000.00 a capital of 1000.001 is
                // too high, while 999.996 passes because it rounds to 1000.00.
                if (round3(Kp) > round3(K))
                    hi = p;
                else if (round2(Kp) < round2(K))
                    lo = p;
                else
                    break;
                if (guard.exceeded())
                    break;
            }
        } else {
            // With a term of 0 the monthly plan skips the fit and returns a rate of 0.
            reconcile = false;
        }
        break;
    case Zahlung::Keine:
        break;
    }
    SparErgebnis r;
    if (reconcile) {
        r = fitted(which, in, R, D, p, p);
    } else {
        r.mode = which;
        r.start = p;
        r.value = p;
    }
    // Set after the fit, whose result would otherwise keep the default true; the page passes it on
    // to its list rebuild.
    r.save = false;
    return r;
}

} // namespace calc
