#pragma once
// A client with category groups, sub-accounts, bookings and budget plans,
// written field by field, for the tests of the category analysis.
#include "core/tests/ledgerfixture.h"

#include "analysis/category/categorytables.h"
#include "platform/rt/money.h"

#include <initializer_list>
#include <utility>

// A table row as the computations give it; `values` are (slot 1-based, amount) pairs.
inline analysis::category::CategoryRow r(const char* kind, const char* key, const char* name,
                                         std::initializer_list<std::pair<int, const char*>> values,
                                         int width = analysis::category::kMonths)
{
    analysis::category::CategoryRow row{kind, key, QString::fromUtf8(name), 0, {}, QList<Money>(width)};
    for (const auto& [slot, amount] : values)
        row.values[slot - 1] += eur(amount);
    for (Money m : row.values)
        row.sum += m;
    row.average = row.sum.toDouble() / 12;
    return row;
}

class CategoryTest : public LedgerTest {
protected:
    void group(const QString& ba, const QString& hg, const QString& name)
    {
        addRow(*goHGDB, {{"BA", ba}, {"HG", hg}, {"KA", "H"}, {"Benennung", name}});
    }
    void sub(const QString& ba, const QString& hg, const QString& ug, const QString& name)
    {
        addRow(*goUGDB, {{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Benennung", name}});
    }
    // Groups ("A01 Auto") and sub-accounts ("A0101 Benzin") by key and name, written in this order.
    void chart(std::initializer_list<const char*> entries)
    {
        for (const char* entry : entries) {
            const QString e = QString::fromUtf8(entry);
            if (e.at(3) == QLatin1Char(' '))
                group(e.left(1), e.mid(1, 2), e.mid(4));
            else
                sub(e.left(1), e.mid(1, 2), e.mid(3, 2), e.mid(6));
        }
    }
    // `key` is BA+HG+UG; the amount is signed as stored.
    void book(const QString& key, QDate date, const char* amount)
    {
        addRow(*goEADB, {{"BA", key.left(1)},
                         {"HG", key.mid(1, 2)},
                         {"UG", key.mid(3, 2)},
                         {"KTO", "101"},
                         {"Datum", date},
                         {"Betrag", QVariant::fromValue(eur(amount))},
                         {"Betrag_BW", QVariant::fromValue(eur(amount))}});
    }
    void plan(const QString& key, QDate beginn, QDate ende, const char* hk, const char* amount,
              bool autobuch = false, const char* bemerkung = "")
    {
        addRow(*goBudgetDB, {{"BA", key.left(1)},
                             {"HG", key.mid(1, 2)},
                             {"UG", key.mid(3, 2)},
                             {"Beginn", beginn},
                             {"Ende", ende},
                             {"HK", hk},
                             {"PlanBetrag", QVariant::fromValue(eur(amount))},
                             {"Auto", autobuch},
                             {"Bemerkung", QString::fromUtf8(bemerkung)}});
    }
};
