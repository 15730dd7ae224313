#pragma once
// The analysis window: finance, category and tax accounts, vehicle costs and
// the income-surplus statement; one tab each.
#include "framework/tabdw_standard.h"

class TABDW_ANALYSE : public TABDW_STANDARD {
    Q_OBJECT
public:
    explicit TABDW_ANALYSE(ShellHost* oWindow);
};

// The shell commands of the analyses (OPENANALYSE and its pages).
void registerAnalysisCommands();
