// Power cuts at every step of the balance recompute and of a new client's
// creation, each reopened as the program opens a client after the cut.
#include "clientpowercut.h"

#include "data/saldo_neurechnen.h"
#include "framework/storefields.h"
#include "platform/rt/money.h"

#include <QDir>
#include <QDirIterator>

namespace {

// The files below a client folder by name, without what a table's open
// keeps beside it.
QStringList filesOf(const QString& folder)
{
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (!name.endsWith(QLatin1String("-journal")))
            out << name;
    return out;
}

} // namespace

TEST_F(ClientTest, PowerCutInTheBalanceRecompute)
{
    open("M1");
    for (const char* ug : {"01", "02", "03"})
        addRow(*goFinUGDB, {{"HG", "1"}, {"UG", ug}, {"Benennung", "Konto"}, {"WE", "EUR"}, {"Anf_Betrag", 50.0}});
    addRow(*goFinUGDB, {{"HG", "2"}, {"UG", "01"}, {"Benennung", "Konto"}, {"WE", "CHF"}, {"Anf_Betrag", 20.0}});
    const char* accounts[] = {"101", "102", "103", "201"};
    // Stale balances throughout, so that the recompute writes every booking.
    for (int n = 0; n < 240; ++n) {
        ASSERT_TRUE(goEADB->APPEND());
        const char* kto = accounts[n % 4];
        const bool chf = kto[0] == '2';
        ASSERT_TRUE(storeFields(*goEADB, {{"KTO", kto},
                                          {"Datum", QDate(2023, 1, 1).addDays((n * 37) % 500)},
                                          {"BA", n % 3 ? "A" : "E"},
                                          {"Betrag", (n % 3 ? -1.0 : 1.0) * (n + 1) * 1.25},
                                          {"WE", chf ? "CHF" : "EUR"},
                                          {"BWE", "EUR"},
                                          {"Saldo", 999.0},
                                          {"Saldo_BW", 999.0}}));
    }
    goEADB->COMMIT();

    // The bookings and the accounts' opening balances are found together
    // as before or as after, never one of them changed alone.
    auto records = [](const QString& folder) {
        return std::make_pair(powercut::tableRecords(folder + "Mandant_M1/M1EADB.DBF"),
                              powercut::tableRecords(folder + "Mandant_M1/M1FinUG.DBF"));
    };
    const auto before = records(dataRoot);
    std::pair<QByteArray, QByteArray> after;
    int images = 0, old = 0;
    const std::size_t steps = powercut::cutDuring(
        dataRoot, root + "images/",
        [&] {
            SALDO_NEURECHNEN();
            after = records(dataRoot);
        },
        400, 3, [&](const powercut::Cut& cut) {
            ++images;
            clientcut::reopen(cut, "M1");
            const auto now = records(cut.image);
            EXPECT_TRUE(now == after || (!cut.last && now == before))
                << "step " << cut.step << " of " << cut.steps << ", seed " << cut.seed;
            old += now == before;
            clientcut::expectIndexesInStepAndNothingLeft(cut);
        });
    ASSERT_FALSE(HasFailure());
    // Both tables change, and cuts found both ends.
    EXPECT_NE(before.first, after.first);
    EXPECT_NE(before.second, after.second);
    EXPECT_GT(old, 0);
    EXPECT_LT(old, images);
    std::printf("recompute: %zu steps, %d images\n", steps, images);
}

TEST_F(ClientTest, PowerCutInAClientsCreation)
{
    const QString live = dataRoot + "Mandant_M2/";
    std::map<QString, QByteArray> made; // each table's records once the client is whole
    int images = 0;
    const std::size_t steps = powercut::cutDuring(
        dataRoot, root + "images/",
        [&] {
            open("M2");
            CLOSEDBGLOBAL();
            for (const QString& name : filesOf(live))
                if (name.endsWith(".DBF"))
                    made[name] = powercut::tableRecords(live + name);
        },
        // Each image builds most of a client again: every sync would take minutes.
        120, 2, [&](const powercut::Cut& cut) {
            ++images;
            clientcut::reopen(cut, "M2");
            if (HasFatalFailure())
                return;
            // A client whose creation was cut off is completed by its next
            // open: every table and index file as the whole creation made it.
            const QString folder = cut.image + "Mandant_M2/";
            EXPECT_EQ(filesOf(folder), filesOf(live)) << "step " << cut.step << ", seed " << cut.seed;
            for (const auto& [name, records] : made)
                EXPECT_EQ(powercut::tableRecords(folder + name), records)
                    << qPrintable(name) << ": step " << cut.step << " of " << cut.steps << ", seed " << cut.seed;
            clientcut::expectIndexesInStepAndNothingLeft(cut);
        },
        false);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(made.size(), 15u);
    std::printf("client creation: %zu steps, %d images\n", steps, images);
}
