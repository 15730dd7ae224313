#pragma once
// Chart rows of the category analysis and the rules of its printout, built
// from the tables in memory: a repaint or a printout reads no table.
#include "analysis/category/categoryview.h"
#include "reports/chartdrawing.h"

namespace analysis::category {

struct ChartChoices {
    GridChoices view;
    QString hgText = QStringLiteral("alle"); // item text of CB_KONTOHG
    int jahrItems = 0;                       // item count of CB_JAHR
    int NJA = 0;                             // year of the first booking
};

// What the chart window draws and the printout prints.
struct CategoryChart {
    int type = 0;                // 11 columns, 5 bars of both kinds, 1 bars of one kind, 0 none
    QList<ChartRow> aGraphik;
    QList<double> aGraphik2;     // second series of a column chart
    bool zwei = false;           // two series
    bool column = false;         // DRAWCOLUMN mode 1, else DRAWBAR
    int mode = 1;
    QString rest;                // rest text of the bars in the window
};

// Column series over months or years: one kind's total or group, or both
// kinds' totals with expenses first.
CategoryChart DATACOLUMN(const CategoryTable& first, const CategoryTable* second, const ChartChoices& c);
// Bars of the groups of one kind or both, or of one group's accounts; an
// empty name becomes "Sonstiges" in the table itself.
CategoryChart DATABAR(CategoryTable& first, const CategoryTable* second, const ChartChoices& c);
// The chart the period and list type call for; type 0 draws nothing.
CategoryChart FILL_DATA(CategoryTables& t, const ChartChoices& c);

// ---- printing ----

struct PrintTexts {
    QString listenart; // item texts of the combos
    QString kontoHG;
    QString zeitraum;
    QString jahr, abJahr, bisJahr;
};

struct PrintRules {
    QString title;
    QString subtitle;
    bool landscape = false;
    bool secondSeries = false; // the chart printout gets aGraphik2
};

// Title, subtitle and page orientation of the printout; `chart` is the chart
// just built in the chart view, nullptr in the table view.
PrintRules printRules(const GridChoices& g, const PrintTexts& texts, const CategoryChart* chart);

} // namespace analysis::category
