#include "clientfixture.h"

#include "data/saldo_neurechnen.h"
#include "platform/rt/money.h"

#include "platform/table/dbffile.h"
#include "platform/testing/refusingdisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <tuple>

namespace {

Money money(table::DBSERVER& s, const char* field)
{
    return Money::fromDouble(s.FIELDGET(QString::fromLatin1(field)).toDouble());
}
Money eur(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Kills the process at the n-th write to a table or index file (0: never).
std::size_t killAtWrite = 0;
std::size_t writesSeen = 0;
std::size_t killingWrite(std::size_t bytes)
{
    if (++writesSeen == killAtWrite)
        ::raise(SIGKILL);
    return bytes;
}

const char* const kKillData = "VELKARO_KILL_DATA";
const char* const kKillAt = "VELKARO_KILL_AT";

} // namespace

class SaldoTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        open("M1");
    }
    void account(const char* hg, const char* ug, double opening, const char* we = "EUR")
    {
        addRow(*goFinUGDB, {{"HG", hg}, {"UG", ug}, {"Benennung", "Konto"}, {"WE", we}, {"Anf_Betrag", opening}});
    }
    // Appends a booking; answers its record number.
    quint32 booking(const char* kto, QDate date, double betrag, const char* we = "EUR", double betragBW = 0)
    {
        addRow(*goEADB, {{"KTO", kto}, {"Datum", date}, {"Betrag", betrag}, {"WE", we}, {"BWE", "EUR"},
                         {"Betrag_BW", betragBW}, {"Saldo", 999.0}, {"Saldo_BW", 999.0}});
        return goEADB->RECNO();
    }
    void at(quint32 recno) { ASSERT_TRUE(goEADB->GOTO(recno)); }
};

TEST_F(SaldoTest, RunningBalancesPerAccountInDateOrder)
{
    account("1", "01", 100.0);
    account("2", "01", 0.0);
    const quint32 rec1 = booking("101", QDate(2024, 1, 5), -30.0);
    const quint32 rec2 = booking("201", QDate(2024, 1, 3), 10.0);
    const quint32 rec3 = booking("101", QDate(2024, 1, 5), 50.0);
    const quint32 rec4 = booking("101", QDate(2024, 2, 1), -20.0);

    SALDO_NEURECHNEN();

    const QList<std::pair<quint32, const char*>> expected = {
        {rec1, "70,00"}, {rec3, "120,00"}, {rec4, "100,00"}, {rec2, "10,00"}};
    for (const auto& [rec, saldo] : expected) {
        at(rec);
        EXPECT_EQ(money(*goEADB, "Saldo"), eur(saldo)) << rec;
        EXPECT_EQ(money(*goEADB, "Betrag_BW"), money(*goEADB, "Betrag")) << rec;
        EXPECT_EQ(money(*goEADB, "Saldo_BW"), eur(saldo)) << rec;
    }
    EXPECT_EQ(goEADB->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "EAKTO");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(SaldoTest, ForeignCurrencyAndOneGroup)
{
    account("1", "01", 100.0);
    account("2", "01", 200.0, "CHF");
    const quint32 euro = booking("101", QDate(2024, 1, 5), -30.0);
    const quint32 chf = booking("201", QDate(2024, 1, 3), 100.0, "CHF");

    SALDO_NEURECHNEN(QStringLiteral("2"));

    at(chf);
    EXPECT_EQ(money(*goEADB, "Betrag_BW"), eur("93,46"));
    EXPECT_EQ(money(*goEADB, "Saldo"), eur("300,00"));
    EXPECT_EQ(money(*goEADB, "Saldo_BW"), eur("280,37"));
    ASSERT_TRUE(goFinUGDB->SEEK("201"));
    EXPECT_EQ(money(*goFinUGDB, "Anf_BetrBW"), eur("186,92"));
    at(euro); // group 1 untouched
    EXPECT_EQ(money(*goEADB, "Saldo"), eur("999,00"));
    EXPECT_EQ(money(*goEADB, "Saldo_BW"), eur("999,00"));
    ASSERT_TRUE(goFinUGDB->SEEK("101"));
    EXPECT_EQ(money(*goFinUGDB, "Anf_BetrBW"), Money());
}

// The bookings and the accounts' opening balances are stored together or
// not at all, whichever table the disk refuses, and the box says so.
TEST_F(SaldoTest, ARefusedCommitKeepsBothTablesAsTheyWere)
{
    account("2", "01", 200.0, "CHF");
    booking("201", QDate(2024, 1, 3), 100.0, "CHF");
    const QList<QVariantList> bookings = fieldValues(*goEADB), accounts = fieldValues(*goFinUGDB);
    struct Case {
        const char* refused;
        bool removal; // the copies' marker cannot be removed
    };
    // A table refused also as the copy kept of it, or only itself.
    const Case cases[] = {{"M1FinUG.DBF", false},
                          {"Mandant_M1/M1FinUG.DBF", false},
                          {"Mandant_M1/M1EADB.DBF", false},
                          {".ruecksicherung", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        dialogs.clear();
        {
            RefusingDisk disk(c.removal ? QStringList() : RefusingDisk::table(QString::fromLatin1(c.refused)));
            if (c.removal)
                disk.refuseRemovalOf({QString::fromLatin1(c.refused)});
            EXPECT_FALSE(SALDO_NEURECHNEN());
        }
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].endsWith("Es wurde nichts neu berechnet.")) << dialogs.texts()[0].toStdString();
        open("M1");
        EXPECT_EQ(fieldValues(*goEADB), bookings);
        EXPECT_EQ(fieldValues(*goFinUGDB), accounts);
    }
}

TEST_F(SaldoTest, CurrencyChangesWithinAnAccount)
{
    // Base currency first, then CHF, back to EUR: looked up at each change.
    account("1", "01", 10.0);
    const quint32 a = booking("101", QDate(2024, 1, 1), 10.0);
    const quint32 b = booking("101", QDate(2024, 1, 2), 100.0, "CHF");
    const quint32 c = booking("101", QDate(2024, 1, 3), 5.0);
    SALDO_NEURECHNEN("alle");
    at(a);
    EXPECT_EQ(money(*goEADB, "Saldo_BW"), eur("20,00"));
    at(b);
    EXPECT_EQ(money(*goEADB, "Betrag_BW"), eur("93,46"));
    EXPECT_EQ(money(*goEADB, "Saldo_BW"), eur("112,15")); // 120 x 0,9345794
    at(c);
    EXPECT_EQ(money(*goEADB, "Betrag_BW"), eur("5,00"));
    EXPECT_EQ(money(*goEADB, "Saldo_BW"), eur("125,00"));
    ASSERT_TRUE(goFinUGDB->SEEK("101"));
    EXPECT_EQ(money(*goFinUGDB, "Anf_BetrBW"), Money()); // base currency first: left as it was
}

TEST_F(SaldoTest, CurrencyWithoutRateOrWithoutUnits)
{
    addRow(*goWaehrungDB, {{"WE", "JPY"}, {"MW", 0.0}, {"KursF", 0.5}, {"BW", false}});
    account("1", "01", 0.0, "USD");
    account("1", "02", 0.0, "JPY");
    const quint32 usd1 = booking("101", QDate(2024, 1, 1), 10.0, "USD", 7.0);
    const quint32 usd2 = booking("101", QDate(2024, 1, 2), 20.0, "USD", 8.0);
    const quint32 yen = booking("102", QDate(2024, 1, 2), 40.0, "JPY");

    SALDO_NEURECHNEN();

    at(usd2);
    EXPECT_EQ(money(*goEADB, "Saldo"), eur("30,00"));
    EXPECT_EQ(money(*goEADB, "Betrag_BW"), eur("8,00")); // kept
    at(usd1);
    EXPECT_EQ(money(*goEADB, "Betrag_BW"), eur("7,00"));
    at(yen); // MW 0 counts as 1
    EXPECT_EQ(money(*goEADB, "Betrag_BW"), eur("20,00"));
    EXPECT_EQ(dialogs.texts(), QStringList{"Für die Währung USD wurde kein Kurs gefunden!\r\n"
                                           "Die Beträge in Basiswährung wurden nicht neu berechnet."});
}

TEST_F(SaldoTest, NothingToDo)
{
    SALDO_NEURECHNEN();
    EXPECT_EQ(goEADB->LASTREC(), 0u);
    account("1", "01", 5.0);
    booking("101", QDate(2024, 1, 1), 1.0);
    SALDO_NEURECHNEN("3"); // no booking in group 3
    goEADB->GOTO(1);
    EXPECT_EQ(money(*goEADB, "Saldo"), eur("999,00"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Without the index of the accounts or of the bookings (its file lost) the
// walk has no order to go by: it says so and writes nothing.
TEST_F(SaldoTest, AMissingOrderComputesNothing)
{
    account("1", "01", 100.0);
    booking("101", QDate(2024, 1, 5), -30.0);
    booking("101", QDate(2024, 1, 3), 10.0);
    const QList<QVariantList> before = fieldValues(*goEADB);
    // The bookings first: the accounts keep their index for that case.
    const std::pair<const char*, const char*> cases[] = {{"EADB", "EAKTO"}, {"FinUG", "FinHGUG"}};
    for (const auto& [stem, tag] : cases) {
        SCOPED_TRACE(stem);
        dialogs.clear();
        if (QLatin1String(stem) == QLatin1String("EADB")) {
            goEADB.reset();
            ASSERT_TRUE(QFile::remove(clientFile("M1", "EADB.CDX")));
            goEADB = std::make_unique<EADB>();
        } else {
            goFinUGDB.reset();
            ASSERT_TRUE(QFile::remove(clientFile("M1", "FinUG.CDX")));
            goFinUGDB = std::make_unique<FINUGDB>();
        }
        EXPECT_FALSE(SALDO_NEURECHNEN());
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].contains(QLatin1String(tag))) << dialogs.texts()[0].toStdString();
        EXPECT_TRUE(dialogs.texts()[0].endsWith("Es wurde nichts neu berechnet.")) << dialogs.texts()[0].toStdString();
        EXPECT_EQ(fieldValues(*goEADB), before);
    }
}

TEST_F(SaldoTest, BookingWithoutCurrencyCodeKeepsItsBaseAmounts)
{
    // An empty code has no rate; it must not take the first row's.
    account("1", "01", 50.0, "");
    const quint32 rec = booking("101", QDate(2024, 1, 1), 10.0, "", 7.0);
    SALDO_NEURECHNEN();
    at(rec);
    EXPECT_EQ(money(*goEADB, "Saldo"), eur("60,00"));
    EXPECT_EQ(money(*goEADB, "Betrag_BW"), eur("7,00"));
    ASSERT_TRUE(goFinUGDB->SEEK("101"));
    EXPECT_EQ(money(*goFinUGDB, "Anf_BetrBW"), Money());
    EXPECT_EQ(dialogs.texts(), QStringList{"Für die Währung  wurde kein Kurs gefunden!\r\n"
                                           "Die Beträge in Basiswährung wurden nicht neu berechnet."});
}

TEST_F(SaldoTest, BaseAmountsRoundExactHalvesAwayFromZero)
{
    // 0,45 x 0,7 = 0,315 and 0,90 x 0,35 = 0,315 exactly, though both
    // binary products lie just below the half.
    addRow(*goWaehrungDB, {{"WE", "AAA"}, {"MW", 1.0}, {"KursF", 0.7}, {"BW", false}});
    addRow(*goWaehrungDB, {{"WE", "BBB"}, {"MW", 1.0}, {"KursF", 0.35}, {"BW", false}});
    account("1", "01", 0.0, "AAA");
    account("1", "02", 0.0, "BBB");
    const quint32 a = booking("101", QDate(2024, 1, 1), 0.45, "AAA");
    const quint32 b = booking("102", QDate(2024, 1, 1), -0.90, "BBB");
    SALDO_NEURECHNEN();
    at(a);
    EXPECT_EQ(money(*goEADB, "Betrag_BW"), eur("0,32"));
    EXPECT_EQ(money(*goEADB, "Saldo_BW"), eur("0,32"));
    at(b);
    EXPECT_EQ(money(*goEADB, "Betrag_BW"), eur("-0,32"));
}

TEST_F(SaldoTest, GeneratedBooksMatchSumsOfCentsPerAccountInDateOrder)
{
    // 0,35 has no exact binary form: the base amounts must still round the
    // exact decimal product, half away from zero.
    addRow(*goWaehrungDB, {{"WE", "XYZ"}, {"MW", 1.0}, {"KursF", 0.35}, {"BW", false}});
    auto inBase = [](std::int64_t cents) {
        const std::int64_t a = (cents < 0 ? -cents : cents) * 35;
        const std::int64_t q = a / 100 + (a % 100 >= 50 ? 1 : 0);
        return cents < 0 ? -q : q;
    };
    struct Account {
        const char *hg, *ug, *kto, *we;
        std::int64_t opening; // cents
    };
    const Account accounts[] = {{"1", "01", "101", "EUR", 10000},
                                {"1", "02", "102", "EUR", -2550},
                                {"2", "01", "201", "XYZ", 777},
                                {"3", "05", "305", "EUR", 0}};
    for (const Account& a : accounts)
        account(a.hg, a.ug, double(a.opening) / 100.0, a.we);
    struct Row {
        int account;
        QDate date;
        std::int64_t cents;
        quint32 recno;
    };
    std::vector<Row> rows;
    QRandomGenerator rng(4711);
    goEADB->SUSPENDNOTIFICATION();
    for (int i = 0; i < 3000; ++i) {
        Row r;
        r.account = int(rng.bounded(4));
        r.date = QDate(2023, 1, 1).addDays(rng.bounded(400)); // many equal dates
        r.cents = std::int64_t(rng.bounded(2000001)) - 1000000;
        const Account& a = accounts[r.account];
        r.recno = booking(a.kto, r.date, double(r.cents) / 100.0, a.we);
        rows.push_back(r);
    }
    goEADB->RESETNOTIFICATION();
    ASSERT_TRUE(goEADB->COMMIT());

    SALDO_NEURECHNEN();

    // Per account in date order, equal dates by record number: the running
    // sum of cents from the opening balance.
    std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
        return std::tie(x.account, x.date, x.recno) < std::tie(y.account, y.date, y.recno);
    });
    std::int64_t balance = 0;
    int last = -1;
    for (const Row& r : rows) {
        const Account& a = accounts[r.account];
        if (r.account != last)
            balance = a.opening;
        last = r.account;
        balance += r.cents;
        at(r.recno);
        ASSERT_EQ(money(*goEADB, "Saldo").cents(), balance) << a.kto << " " << r.recno;
        if (QByteArray(a.we) == "EUR") {
            ASSERT_EQ(money(*goEADB, "Betrag_BW").cents(), r.cents) << r.recno;
            ASSERT_EQ(money(*goEADB, "Saldo_BW").cents(), balance) << r.recno;
        } else {
            ASSERT_EQ(money(*goEADB, "Betrag_BW").cents(), inBase(r.cents)) << r.recno;
            ASSERT_EQ(money(*goEADB, "Saldo_BW").cents(), inBase(balance)) << r.recno;
        }
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << qPrintable(dialogs.texts().join('\n'));
}

TEST_F(SaldoTest, WritesEachFieldWhoseValueChanges)
{
    // One account per set of stale fields (bit 0 Saldo, 1 Betrag_BW, 2
    // Saldo_BW): whichever of them are stale, all three end right.
    for (int stale = 0; stale < 8; ++stale) {
        SCOPED_TRACE(stale);
        const QByteArray ug = QByteArray::number(stale + 1).rightJustified(2, '0');
        account("1", ug.constData(), 5.0);
        addRow(*goEADB, {{"KTO", QByteArray("1" + ug)},
                         {"Datum", QDate(2024, 1, 1)},
                         {"Betrag", 10.0},
                         {"WE", "EUR"},
                         {"BWE", "EUR"},
                         {"Saldo", stale & 1 ? 999.0 : 15.0},
                         {"Betrag_BW", stale & 2 ? 999.0 : 10.0},
                         {"Saldo_BW", stale & 4 ? 999.0 : 15.0}});
    }
    SALDO_NEURECHNEN();
    for (quint32 rec = 1; rec <= 8; ++rec) {
        at(rec);
        EXPECT_EQ(money(*goEADB, "Saldo"), eur("15,00")) << rec;
        EXPECT_EQ(money(*goEADB, "Betrag_BW"), eur("10,00")) << rec;
        EXPECT_EQ(money(*goEADB, "Saldo_BW"), eur("15,00")) << rec;
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(SaldoTest, DeletedBookingsCountUnlessHidden)
{
    // A deleted booking between two of its account and after another
    // account's: passed over while the run time hides deleted records,
    // counted like any other while it shows them. Each case has a group
    // of its own.
    struct Case {
        bool hide;
        const char *hg, *first, *deleted, *last;
    };
    const Case cases[] = {{true, "1", "110,00", "999,00", "140,00"}, {false, "2", "110,00", "130,00", "160,00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hide);
        const bool before = table::SetDeleted(c.hide);
        account(c.hg, "01", 100.0);
        account(c.hg, "02", 0.0);
        const QByteArray kto = c.hg + QByteArray("01"), other = c.hg + QByteArray("02");
        const quint32 first = booking(kto.constData(), QDate(2024, 1, 1), 10.0);
        const quint32 last = booking(kto.constData(), QDate(2024, 1, 3), 30.0);
        const quint32 deleted = booking(kto.constData(), QDate(2024, 1, 2), 20.0);
        const quint32 next = booking(other.constData(), QDate(2024, 1, 1), 1.0);
        at(deleted);
        ASSERT_TRUE(goEADB->DELETE());
        ASSERT_TRUE(goEADB->COMMIT());

        SALDO_NEURECHNEN();

        for (const auto& [rec, saldo] : {std::pair{first, c.first}, std::pair{deleted, c.deleted},
                                         std::pair{last, c.last}, std::pair{next, "1,00"}}) {
            at(rec);
            EXPECT_EQ(money(*goEADB, "Saldo"), eur(saldo)) << rec;
            EXPECT_EQ(money(*goEADB, "Saldo_BW"), eur(saldo)) << rec;
        }
        table::SetDeleted(before);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Run only as the child of the test below, in a process of its own (a fork of
// a process with Qt's threads can deadlock).
TEST_F(SaldoTest, DISABLED_RecomputeKilledAtAWrite)
{
    if (!qEnvironmentVariableIsSet(kKillData))
        GTEST_SKIP();
    gcDatenPfad = qEnvironmentVariable(kKillData);
    open("M1");
    killAtWrite = qEnvironmentVariable(kKillAt).toULong();
    table::setWriteHook(killingWrite);
    SALDO_NEURECHNEN();
    std::printf("writes=%zu\n", writesSeen);
    std::fflush(stdout);
    ::_exit(0);
}

TEST_F(SaldoTest, KilledWhileWritingItsResultsLeavesEveryBalanceAsItWas)
{
    account("1", "01", 100.0);
    account("2", "01", -5.0);
    table::DBSERVER& ea = *goEADB;
    goEADB->SUSPENDNOTIFICATION();
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(ea.APPEND());
        ASSERT_TRUE(ea.FIELDPUT("KTO", i % 3 ? "101" : "201"));
        ASSERT_TRUE(ea.FIELDPUT("Datum", QDate(2023, 1, 1).addDays(i % 365)));
        ASSERT_TRUE(ea.FIELDPUT("Betrag", double(i % 977) - 400.25));
        ASSERT_TRUE(ea.FIELDPUT("WE", "EUR"));
        ASSERT_TRUE(ea.FIELDPUT("BWE", "EUR"));
        ASSERT_TRUE(ea.FIELDPUT("Saldo", 999.0));
        ASSERT_TRUE(ea.FIELDPUT("Saldo_BW", 999.0));
    }
    goEADB->RESETNOTIFICATION();
    ASSERT_TRUE(goEADB->COMMIT());
    CLOSEDBGLOBAL();
    // Runs the recompute in a child on `folder`, killed at write `at` (0: left to finish).
    auto runChild = [](const QString& folder, std::size_t at) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKillData), folder);
        env.insert(QString::fromLatin1(kKillAt), QString::number(at));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=SaldoTest.DISABLED_RecomputeKilledAtAWrite")});
        EXPECT_TRUE(child.waitForFinished(120000));
        return std::make_pair(QString::fromLocal8Bit(child.readAllStandardOutput()), child.exitStatus());
    };
    // A run to the end on a copy counts the writes, so the kills fall at the start and in the middle.
    const QString copy = dataRoot + QStringLiteral("copy/");
    for (const QString& sub : {QString(), QStringLiteral("Mandant_M1/")}) {
        ASSERT_TRUE(QDir().mkpath(copy + sub));
        for (const QString& name : QDir(dataRoot + sub).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dataRoot + sub + name, copy + sub + name));
    }
    const auto [counted, finished] = runChild(copy, 0);
    ASSERT_EQ(finished, QProcess::NormalExit);
    const qsizetype mark = counted.indexOf(QStringLiteral("writes="));
    ASSERT_GE(mark, 0) << counted.toStdString();
    const std::size_t writes = counted.mid(mark + 7).section(QLatin1Char('\n'), 0, 0).toULong();
    ASSERT_GE(writes, 4u);
    for (const std::size_t at : {std::size_t(1), writes / 3, writes / 2, writes * 2 / 3}) {
        SCOPED_TRACE(at);
        const auto [out, status] = runChild(dataRoot, at);
        // Killed in the middle of its writes, not finished nor skipped.
        ASSERT_EQ(status, QProcess::CrashExit) << out.toStdString();
        open("M1");
        const int saldo = goEADB->FIELDPOS("Saldo"), saldoBW = goEADB->FIELDPOS("Saldo_BW");
        ASSERT_EQ(goEADB->LASTREC(), 20000u);
        for (quint32 r = 1; r <= 20000; ++r) {
            ASSERT_TRUE(goEADB->GOTO(r));
            ASSERT_EQ(goEADB->fieldMoney(saldo).cents(), 99900) << r;
            ASSERT_EQ(goEADB->fieldMoney(saldoBW).cents(), 99900) << r;
        }
        CLOSEDBGLOBAL();
    }
    // Left to finish, it writes: the first booking of 201 on its opening of -5,00.
    open("M1");
    SALDO_NEURECHNEN();
    at(1);
    EXPECT_EQ(money(*goEADB, "Saldo"), eur("-405.25"));
}
