#pragma once
// Plan values of the category analysis: the budget plan expanded into months
// and years with the rows of the actual tables, and the budget plan list.
#include "analysis/category/categorytables.h"

#include <optional>

namespace analysis::category {

// The dates on which a budget entry falls inside [window start, window end]:
// stepped from `beginn`, an occurrence on `last` (the earlier of the plan's
// end and the window end) not counted. Nothing for a blank or unknown code,
// or a weekly or monthly code without a step of 1 to 9.
QList<QDate> planOccurrences(const QString& code, const QDate& beginn, const QDate& ende, const Period& window);

// The dates of planOccurrences counted per month, months in order and only
// those with dates; `lastDay` when the month's last day is one of them.
struct MonthOccurrences {
    int year = 0;
    int month = 0;
    int count = 0;
    bool lastDay = false;

    bool operator==(const MonthOccurrences&) const = default;
};
QList<MonthOccurrences> planMonths(const QString& code, const QDate& beginn, const QDate& ende, const Period& window);

// The month plan table of the period of the year item (divisor 12).
CategoryTable BERECHNUNGMONATPLAN(const CategoryChoices& c);
// The calendar year of "bis Jahr".
CategoryTable BERECHNUNGMONATPLAN2J(const CategoryChoices& c);
// Each year of the range into its slot (at most 20).
void BERECHNUNGMONATPLANXJ(const CategoryChoices& c, CategoryTableSlots& years);

// The yearly plan table from "ab Jahr" to "bis Jahr", counted per year.
CategoryTable yearPlan(const CategoryChoices& c);
// The same under the notice box.
CategoryTable BERECHNUNGJAHRPLAN(const CategoryChoices& c, QWidget* owner);

// A row of the budget plan list: an entry, a group sum ("Summe"), a kind
// total ("Summe", "AUSGABEN"/"EINNAHMEN") or the difference row.
struct BudgetPlanRow {
    QString label;       // "", "Summe" or "Differenz"
    QString name;
    QString key;
    QDate beginn;        // entries only
    QString ende;        // date text or "unklar"
    QString haeufigkeit; // text of the frequency code
    QString anzahl;      // "12 x"
    std::optional<Money> planBetrag; // entries only
    Money betrag;        // for the window, or the sum of the row
    QString autobuch;    // "Ja" or "Nein"
    QString bemerkung;

    bool operator==(const BudgetPlanRow&) const = default;
};
using BudgetPlan = QList<BudgetPlanRow>;

// The entries of the window of CB_JAHR with their group sums and totals.
BudgetPlan BERECHNUNGBUDGETPLAN(const CategoryChoices& c);

} // namespace analysis::category
