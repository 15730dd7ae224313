#pragma once
// A client with finance accounts and bookings written field by field, for
// the tests of the ledger functions.
#include "data/tests/clientfixture.h"

#include "framework/tests/noticewatcher.h"
#include "platform/os/filesync.h"
#include "platform/rt/money.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <functional>

inline Money eur(const char* text) { return *Money::parse(QString::fromUtf8(text)); }


class LedgerTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        open(QStringLiteral("M1"));
    }
    // Runs `save` while the disk refuses every commit and checks what a
    // refused save owes the user: it answers "not saved", tells why, and
    // leaves `tables` as they were, even after a following commit.
    void expectRefusedSaveKeepsNothing(const std::function<bool()>& save, const QList<table::DBSERVER*>& tables)
    {
        QList<QList<QVariantList>> before;
        for (table::DBSERVER* t : tables)
            before << fieldValues(*t);
        dialogs.clear();
        os::setSyncHook([](int) { return false; });
        const bool saved = save();
        os::setSyncHook(nullptr);
        EXPECT_FALSE(saved);
        const QString told = dialogs.texts().join(QLatin1Char('|'));
        EXPECT_TRUE(told.contains(QStringLiteral("Die Daten konnten nicht gespeichert werden"))) << told.toStdString();
        for (int i = 0; i < tables.size(); ++i) {
            EXPECT_TRUE(tables[i]->COMMIT()) << "table " << i;
            EXPECT_EQ(fieldValues(*tables[i]), before[i]) << "table " << i;
        }
    }
    // A finance account "HUU" with its opening balances.
    void account(const QString& kto, const char* opening = "0,00", const char* we = "EUR",
                 const char* openingBW = nullptr)
    {
        addRow(*goFinUGDB, {{"HG", kto.left(1)},
                            {"UG", kto.mid(1, 2)},
                            {"Benennung", QStringLiteral("Konto ") + kto},
                            {"WE", we},
                            {"Anf_Betrag", QVariant::fromValue(eur(opening))},
                            {"Anf_BetrBW", QVariant::fromValue(eur(openingBW ? openingBW : opening))}});
    }
    void currency(const char* we, double mw, double kursF, bool base = false)
    {
        addRow(*goWaehrungDB, {{"WE", we}, {"Benennung", we}, {"MW", mw}, {"KursF", kursF},
                               {"KursB", kursF == 0 ? 0.0 : 1.0 / kursF}, {"BW", base}});
    }
    // Appends a booking with stale balances; answers its record number.
    quint32 booking(const QString& kto, QDate date, const char* betrag, const QVariantMap& more = {})
    {
        QVariantMap row{{"KTO", kto},          {"Datum", date},
                        {"BA", "A"},           {"Betrag", QVariant::fromValue(eur(betrag))},
                        {"WE", "EUR"},         {"BWE", "EUR"},
                        {"Betrag_BW", QVariant::fromValue(eur(betrag))},
                        {"Saldo", 999.0},      {"Saldo_BW", 999.0}};
        row.insert(more);
        addRow(*goEADB, row);
        return goEADB->RECNO();
    }
    Money field(table::DBSERVER& s, quint32 recno, const char* name)
    {
        s.GOTO(recno);
        return Money::fromDouble(s.FIELDGET(QString::fromLatin1(name)).toDouble());
    }
    Money saldo(quint32 recno) { return field(*goEADB, recno, "Saldo"); }
    Money saldoBW(quint32 recno) { return field(*goEADB, recno, "Saldo_BW"); }
};
