#pragma once
// The arithmetic of the bank-annuity and loan pages: the schedules as the
// bank books them (yearly interest rounded to cents, monthly interest not),
// the reconciliation that fits a solved value to the schedule rounded to
// cents, and the four solves. Pure functions over double, no widgets; the
// page reads its fields, calls a solve, and shows, saves and lists what it
// answers.
//
// Every formula keeps the order of operations of the original program, and
// the target is built without fused multiply-add, so results match it to
// the cent.
#include <QChar>
#include <QString>
#include <QtGlobal>

#include <initializer_list>

namespace calc {

// The pressed payment timing.
enum class Zahlung { Keine, Monatlich, Jaehrlich, Einmalig };

// The five values of one plan.
struct Plan {
    double K = 0; // capital at the start: the loan, the bank's start capital
    double p = 0; // interest rate, percent a year
    double n = 0; // term in years, fractions allowed
    double R = 0; // payment per month or year, or the single payment at the end
    double E = 0; // value wanted at the end: rest debt, end capital
};

// Bounds of the loops that the original left open.
inline constexpr long kMaxPasses = 2000000;      // reconciliation passes
inline constexpr long kMaxSearchSteps = 100000;  // steps of a term or rate search
inline constexpr qint64 kTimeLimitMs = 10000;    // 10 seconds of the clock seam
inline constexpr double kMaxLaufzeit = 100.0;    // years

// Messages of a refused solve (shown under "Eingabefehler").
QString textNegativ();
QString textEndkapitalZuKlein();
QString textKapitalZuKlein(const QString& kapitalCaption);
QString textKeinErgebnis();
QString textLaufzeit();
QString textKeineBerechnung();
QString titleEingabefehler();
// Whether any of the given inputs is below zero (refused with textNegativ()).
bool negative(std::initializer_list<double> values);

// Half away from zero on the decimal value; a result of zero has no sign.
double round2(double x);
double round3(double x);

// Balance after the schedule of the timing, starting from K; the interest
// of whole and part years rounded to cents in yearly and one-off mode,
// nothing rounded in monthly mode. Not rounded at the end.
double scheduleBalance(Zahlung zahlung, double K, double p, double n, double R);

// Value left after n years for the payment R, in closed form, unrounded.
double BERECHNERESTSCHULD(Zahlung zahlung, double K, double p, double n, double R);

struct Abgleich {
    Plan plan;        // the values after the last move; K in cents, E as given
    double S = 0;     // balance of the last pass, in cents
    long passes = 0;  // schedules run
    QString error;    // a bound was reached; empty otherwise
    bool ok() const { return error.isEmpty(); }
};

// Moves the value named by mode ('K', 'Z', 'D', 'R') in fixed steps until the
// schedule's balance in cents meets plan.E or has crossed it; the result is
// the last value on the side where it started, with its own balance.
Abgleich ABGLEICHWERTE(QChar mode, Zahlung zahlung, Plan plan);

struct SolveInput {
    Zahlung zahlung = Zahlung::Keine;
    Plan plan;                   // the fields; the solved value is not read
    bool vorgabeTilgung = false; // the loan page's initial-repayment preset is ticked
    double tilgung = 0;          // the initial repayment in percent (preset)
    // E is the balance the page itself showed or saved, not a typed value:
    // below 0 it is a result (a remainder of cents, an overpaid debt), no input to refuse.
    bool endeErrechnet = false;
    QString kapitalCaption;      // caption of the capital button, for the term solve's message
};

// What every solve of the calculator answers, or its refusal.
struct Loesung {
    QString error;    // the refusal; empty when solved
    QChar mode;       // the value solved for: 'K', 'R', 'D' or 'Z'
    double start = 0; // the solved value before the reconciliation
    bool ok() const { return error.isEmpty(); }
};

// A solve of `mode` refused with `text`.
template <class Ergebnis>
Ergebnis refusal(QChar mode, const QString& text)
{
    Ergebnis r;
    r.mode = mode;
    r.error = text;
    return r;
}

struct SolveResult : Loesung {
    Plan plan;        // the reconciled values; E the value aimed at
    double S = 0;     // the balance the reconciliation reached
    long passes = 0;
};

SolveResult solveKapital(const SolveInput& in);
SolveResult solveRate(const SolveInput& in);
SolveResult solveLaufzeit(const SolveInput& in);
SolveResult solveZinssatz(const SolveInput& in);

} // namespace calc
