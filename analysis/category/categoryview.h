#pragma once
// What the category page keeps between computations and what it shows of it.
#include "analysis/category/categoryplan.h"

namespace analysis::category {

// The tables of the page, each replaced only by its own computation.
struct CategoryTables {
    CategoryTable aErgebnis, aPlan, aDifferenz;
    CategoryTable aErgebnis2J, aPlan2J;
    CategoryTableSlots aErgebnisXJ, aPlanXJ;
    CategoryTable aErgebnisJahr, aPlanJahr, aDifferenzJahr;
    BudgetPlan aBudgetPlan;
};

// The page's choices of what to show.
struct GridChoices {
    CategoryChoices period;
    QString listenart = QStringLiteral("I"); // "I", "P" or "V"
    QString kind;                            // "A", "E", or empty for both kinds
    bool nurHG = true;                       // "nur HG", else "mit UG"
    QString hg;                              // the chosen main group; empty for "alle"
    bool nachkomma = false;                  // "mit Nachkomma Stellen "
};

} // namespace analysis::category
