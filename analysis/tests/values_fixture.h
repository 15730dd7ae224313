#pragma once
// A client with finance-account groups, accounts, currencies and bookings
// whose running balances are written as given, for the analysis values.
#include "core/tests/ledgerfixture.h"

#include "platform/rt/money.h"

inline Money betrag(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

class ValuesTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gcBasisWE = QStringLiteral("EUR");
        currency("EUR");
    }
    void currency(const char* we) { addRow(*goWaehrungDB, {{"WE", we}, {"Benennung", we}, {"MW", 1.0}, {"KursF", 1.0}}); }
    void group(const char* hg, const char* name) { addRow(*goFinHGDB, {{"HG", hg}, {"Benennung", name}}); }
    // A finance account "HUU" with its opening balances.
    void account(const QString& kto, const char* name, const char* opening = "0,00", const char* we = "EUR",
                 const QVariantMap& more = {})
    {
        QVariantMap row{{"HG", kto.left(1)},
                        {"UG", kto.mid(1, 2)},
                        {"Benennung", name},
                        {"WE", we},
                        {"Anf_Betrag", QVariant::fromValue(betrag(opening))},
                        {"Anf_BetrBW", QVariant::fromValue(betrag(opening))}};
        row.insert(more);
        addRow(*goFinUGDB, row);
    }
    // A booking that leaves the account at `saldo` (also in the base currency).
    void booking(const QString& kto, QDate date, const char* saldo, const char* we = "EUR", const QVariantMap& more = {})
    {
        QVariantMap row{{"KTO", kto},
                        {"Datum", date},
                        {"BA", "E"},
                        {"Betrag", 1.0},
                        {"Betrag_BW", 1.0},
                        {"WE", we},
                        {"BWE", "EUR"},
                        {"Saldo", QVariant::fromValue(betrag(saldo))},
                        {"Saldo_BW", QVariant::fromValue(betrag(saldo))}};
        row.insert(more);
        addRow(*goEADB, row);
    }
};
