#pragma once
// The analysis window: finance, category and tax accounts, vehicle costs and
// the income-surplus statement; one tab each.
#include "framework/tabdw_standard.h"

class TABDW_ANALYSE : public TABDW_STANDARD {
    Q_OBJECT
public:
    explicit TABDW_ANALYSE(ShellHost* oWindow);

    // Year of the first and of the last booking, month of the last; fixed at
    // creation (the current year and month 0 without bookings).
    int NJA = 0;
    int NJE = 0;
    int NME = 0;

    // The shell's record navigation: off on " EÜ-Rechnung ", on elsewhere.
    void ACTIVATE();
};

// The pages of the window, by their tab symbols.
void registerAnalysisPages();
// The shell commands of the analyses (OPENANALYSE and its pages).
void registerAnalysisCommands();
