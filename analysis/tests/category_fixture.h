#pragma once
// A client with category groups, sub-accounts, bookings and budget plans,
// written field by field, for the tests of the category analysis.
#include "data/tests/clientfixture.h"

#include "analysis/category/categorytables.h"
#include "platform/rt/money.h"

#include <initializer_list>
#include <utility>

inline Money eur(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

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

class CategoryTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        open(QStringLiteral("M1"));
    }
    void group(const char* ba, const char* hg, const char* name)
    {
        addRow(*goHGDB, {{"BA", ba}, {"HG", hg}, {"KA", "H"}, {"Benennung", QString::fromUtf8(name)}});
    }
    void sub(const char* ba, const char* hg, const char* ug, const char* name)
    {
        addRow(*goUGDB, {{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Benennung", QString::fromUtf8(name)}});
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
