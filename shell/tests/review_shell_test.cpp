// The shell's exit against a real client: the backup reminder reads the
// bookings server of the open client.
#include "../../data/tests/clientfixture.h"

#include "shell/stdshellwindow.h"

namespace {

class ShellClientTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        gnTageSicherung = 30;
        open(QStringLiteral("M1"));
        ASSERT_TRUE(goEADB && goEADB->USED());
    }
    void booking(QDate erfasst)
    {
        addRow(*goEADB, {{"KTO", "101"}, {"Datum", erfasst}, {"Betrag", 1.0}, {"ErfDatum", erfasst}});
    }
};

TEST_F(ShellClientTest, ExitReadsTheBookingsOfTheOpenClientAndLeavesThemInRecordOrderOnTheLast)
{
    // Record order decides: the earliest entry date is not the first record.
    booking(QDate(2024, 2, 1));
    booking(QDate(2024, 1, 1));
    booking(QDate(2024, 3, 5));
    booking(QDate(2024, 3, 3));
    ASSERT_TRUE(goEADB->SETORDER(QStringLiteral("EAKTO")));
    goEADB->GOTOP();

    STDSHELLWINDOW shell;
    dialogs.answers = {false, false};
    EXPECT_FALSE(shell.QUERYCLOSE());
    EXPECT_EQ(dialogs.texts(), QStringList({"Es erfolgte noch keine Datensicherung!\r\nSoll jetzt eine Datensicherung "
                                            "erfolgen?",
                                            "Möchten Sie die Anwendung wirklich beenden?"}));
    EXPECT_EQ(goEADB->ORDERINFO(table::DBOI_NAME).toString(), QString());
    EXPECT_EQ(goEADB->RECNO(), goEADB->LASTREC());

    // First to last record 30 days (the earliest and latest dates lie further
    // apart): no reminder, and the server is moved all the same.
    goEADB->GOTO(4);
    ASSERT_TRUE(goEADB->FIELDPUT(QStringLiteral("ErfDatum"), QDate(2024, 3, 2)));
    goEADB->COMMIT();
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    goEADB->GOTOP();
    dialogs.clear();
    dialogs.answers = {false};
    EXPECT_FALSE(shell.QUERYCLOSE());
    EXPECT_EQ(dialogs.texts(), QStringList({"Möchten Sie die Anwendung wirklich beenden?"}));
    EXPECT_EQ(goEADB->ORDERINFO(table::DBOI_NAME).toString(), QString());
    EXPECT_EQ(goEADB->RECNO(), goEADB->LASTREC());

    // With the client closed only the exit question comes.
    CLOSEDBGLOBAL();
    dialogs.clear();
    dialogs.answers = {false};
    EXPECT_FALSE(shell.QUERYCLOSE());
    EXPECT_EQ(dialogs.texts(), QStringList({"Möchten Sie die Anwendung wirklich beenden?"}));
}

} // namespace
