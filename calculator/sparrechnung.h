#pragma once
// The savings page's solves: the payment, the term or the interest rate
// that lets a savings plan reach a wanted end capital, first in closed form
// or by a search over whole years, then fitted to the savings list's own
// end capital in cents.
#include "calculator/finanzmathe.h"

#include <QChar>
#include <QString>

namespace calc {

struct SparEingabe {
    Zahlung zahlung = Zahlung::Keine;
    double A = 0; // start capital (SE_RESTSCHULD)
    double R = 0; // payment
    double p = 0; // rate
    double D = 0; // term (the term solve keeps it where no formula applies)
    double K = 0; // wanted end capital (SE_KAPITAL)
};

struct SparErgebnis : Loesung {
    double value = 0; // the reconciled value
    bool save = true; // the list is rebuilt with saving (not after the rate solve)
};

// The check of the capital button (the list itself is the calculation).
QString sparKapitalPruefung(const SparEingabe& in);

SparErgebnis sparRate(const SparEingabe& in);
SparErgebnis sparLaufzeit(const SparEingabe& in);
SparErgebnis sparZinssatz(const SparEingabe& in);

struct SparAbgleich {
    double value = 0;
    long passes = 0;
    QString error; // the pass bound was reached
};

// ABGLEICHWERTEEINMALIG, ABGLEICHWERTEJAHR, ABGLEICHWERTEMONAT: moves the
// named value by 0.01 (payment) or 0.001 (term, rate) until the end capital
// in cents is within half a cent of T or has crossed it; keeps the closer
// of the last two values.
SparAbgleich sparAbgleich(Zahlung zahlung, QChar which, double R, double D, double p, double A, double T);

} // namespace calc
