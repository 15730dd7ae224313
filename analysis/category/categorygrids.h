#pragma once
// The grid fillers of the category analysis: from the result tables and the
// page's choices to the columns, the rows of display texts and the key of
// each row. They read no table server; the page only binds the result.
#include "analysis/category/categoryview.h"
#include "analysis/spalten.h"

namespace analysis::category {

// Grid cell of month m (1 to 12, 1-based cell) in a one-year month grid:
// in time order from the month after `lastMonth` on, where `lastMonth` is
// NME for the rolling item and 12 otherwise.
int monthCell(int m, int lastMonth);

// Months of one year, actual ("I") or plan ("P").
Tabelle FILL_BBDATENMONAT(const CategoryTables& t, const GridChoices& g);
// Plan against actual by months: four rows per account.
Tabelle FILL_BBDATENMONAT2(const CategoryTables& t, const GridChoices& g);
// Months of two years: two rows per account.
Tabelle FILL_BBDATENMONAT2J(const CategoryTables& t, const GridChoices& g);
// Months of all years of the range: one row per year and account.
Tabelle FILL_BBDATENMONATXJ(const CategoryTables& t, const GridChoices& g);
// Sums of all years, actual or plan.
Tabelle FILL_BBDATENJAHR(const CategoryTables& t, const GridChoices& g);
// Sums of all years, plan against actual.
Tabelle FILL_BBDATENJAHR2(const CategoryTables& t, const GridChoices& g);
// Sums of two years side by side.
Tabelle FILL_BBDATENJAHR2J(const CategoryTables& t, const GridChoices& g);
// Sums of one year: actual, and plan against actual by groups or accounts.
Tabelle FILL_BBDATENIST(const CategoryTables& t, const GridChoices& g);
Tabelle FILL_BBDATENVERGLEICHHG(const CategoryTables& t, const GridChoices& g);
Tabelle FILL_BBDATENVERGLEICHUG(const CategoryTables& t, const GridChoices& g);
// The budget plan list; its key list stays empty.
Tabelle FILL_BBDATENPLAN(const CategoryTables& t, const GridChoices& g);

// The filler the period and list type call for ("MB" with "P": the plan list).
Tabelle fillGrid(const CategoryTables& t, const GridChoices& g);

} // namespace analysis::category
