// Running balances, voucher totals and automatic rows that would outgrow
// their fields: refused as a whole, before anything is written.
#include "bookingfixture.h"

#include "core/ledger.h"
#include "data/saldo_neurechnen.h"
#include "data/servers.h"
#include "household/autobuchung.h"
#include "platform/rt/dates.h"

using Status = BookingOutcome::Status;

namespace {
// The common end of the refusal messages. It holds UTF-8 bytes, so it has to be read with
// fromUtf8.
const char* kLimit = "das Feld fasst höchstens 999.999.999,99. Es wurde nichts gebucht.";
}

// The tests compare digests of the written tables before and after a refused posting, which also
// shows up a partial write that a check of single fields might miss.
class OverflowTest : public BookingTest {
protected:
    void SetUp() override
    {
        BookingTest::SetUp();
        // A currency of small units: 1000 of them are worth 37,50 EUR.
        currency("VND", 1000, 0.0375);
        // Starts at zero, so the balances in these tests are plain sums of the amounts booked, in
        // the account's own currency.
        account("501", "0,00", "VND");
    }
    // Puts bookings on one common voucher, so that their amounts add up there. Type and number
    // together form the key KA240010.
    BookingDraft onVoucher(BookingDraft d)
    {
        d.belegart = "KA";
        d.beleg = "240010";
        return d;
    }
    // Digests of the tables a posting writes.
    QList<QByteArray> files() const { return {digest("EADB"), digest("Beleg"), digest("EmpZuord")}; }
    // Leaves the voucher table standing on the voucher, which the check of "Pos" below relies on.
    // The order is set first because SEEK searches the active index.
    Money belegField(const char* name)
    {
        goBelegDB->SETORDER("Beleg");
        EXPECT_TRUE(goBelegDB->SEEK("KA240010"));
        return field(*goBelegDB, goBelegDB->RECNO(), name);
    }
};

TEST_F(OverflowTest, BalanceOrVoucherSumPastItsFieldIsRefusedAndNothingWritten)
{
    const quint32 first = post(onVoucher(income("600000000,00", "501"))).recno;
    ASSERT_NE(first, 0u) << shownTexts().join("|").toStdString();
    const QList<QByteArray> before = files();

    const BookingOutcome second = post(onVoucher(income("600000000,00", "501")));
    EXPECT_NE(second.status, Status::Posted);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(shownTexts().first(), QStringLiteral("Der Kontostand von 501 Konto 501 würde 1.200.000.000,00 "
                                                   "erreichen; ")
                                        + QString::fromUtf8(kLimit));
    EXPECT_EQ(files(), before);

    // The expense fits: the balances and the voucher are right.
    dialogs.shown.clear();
    // The local variable hides the fixture's method of the same name even inside its own
    // initialiser, hence this->.
    const BookingOutcome expense = post(onVoucher(this->expense("99999999,99", "501")));
    ASSERT_EQ(expense.status, Status::Posted) << shownTexts().join("|").toStdString();
    EXPECT_EQ(saldo(first), eur("600.000.000,00"));
    // 600.000.000,00 - 99.999.999,99 = 500.000.000,01. The voucher shows the same sum and two
    // items, so the refused income left no trace there.
    EXPECT_EQ(saldo(expense.recno), eur("500.000.000,01"));
    EXPECT_EQ(belegField("Zugang"), eur("600.000.000,00"));
    EXPECT_EQ(goBelegDB->FIELDGET("Pos").toInt(), 2);
    EXPECT_EQ(belegField("Abgang"), eur("99.999.999,99"));
    EXPECT_EQ(belegField("BelSumme"), eur("500.000.000,01"));
}

TEST_F(OverflowTest, EachWayOfWritingIsCheckedBeforeItWrites)
{
    // 501 holds 950.000.000,00 after two incomes; 102 has a small one.
    BookingDraft d = income("50000000,00", "501");
    d.datum = today.addDays(-3);
    const quint32 earlier = post(d).recno;
    const quint32 later = post(income("900000000,00", "501")).recno;
    const quint32 small = post(income("10,00", "102")).recno;
    ASSERT_TRUE(earlier && later && small) << shownTexts().join("|").toStdString();
    ASSERT_EQ(saldo(later), eur("950.000.000,00"));
    struct Case {
        const char* name;
        std::function<BookingOutcome()> run;
        const char* reached;
    };
    // The new amount alone would fit in each case; it is the balance of 950.000.000,00 that
    // overflows. Back-dating adds 100 million to it, the transfer and the moved booking add 60
    // million each, and raising the earlier booking from 50 to 200 million adds 150 million.
    const QList<Case> cases{
        {"back-dated income moves the later balance",
         [&] {
             BookingDraft d = income("100000000,00", "501");
             d.datum = today.addDays(-5);
             return post(d);
         },
         "1.050.000.000,00"},
        {"transfer into the full account", [&] { return post(transfer("102", "501", "100,00", "60000000,00")); },
         "1.010.000.000,00"},
        {"change of an earlier amount",
         [&] {
             BookingDraft d = income("200000000,00", "501");
             d.datum = today.addDays(-3);
             return change(d, earlier);
         },
         "1.100.000.000,00"},
        {"change that moves a booking into the full account",
         [&] { return change(income("60000000,00", "501"), small); }, "1.010.000.000,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        const QList<QByteArray> before = files();
        EXPECT_NE(c.run().status, Status::Posted);
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Der Kontostand von 501 Konto 501 würde ")
                                            + QString::fromLatin1(c.reached) + QStringLiteral(" erreichen; ")
                                            + QString::fromUtf8(kLimit)});
        EXPECT_EQ(files(), before);
        // Nothing is written by a refused case, so the next one starts from the same balance.
        EXPECT_EQ(saldo(later), eur("950.000.000,00"));
    }
}

TEST_F(OverflowTest, RecomputeThatWouldOverflowLeavesTheTableAsItWas)
{
    const quint32 a = booking("501", today.addDays(-2), "700000000,00", {{"BA", "E"}, {"WE", "VND"}});
    booking("501", today.addDays(-1), "600000000,00", {{"BA", "E"}, {"WE", "VND"}});
    // Committed before the digest is taken, so that it covers both rows.
    goEADB->COMMIT();
    const QByteArray before = digest("EADB");
    SALDO_NEURECHNEN();
    EXPECT_EQ(digest("EADB"), before);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(shownTexts().first(), QStringLiteral("Der Kontostand von 501 am ") + rt::DTOC(today.addDays(-1))
                                        + QStringLiteral(" würde 1.300.000.000,00 erreichen; das Feld fasst "
                                                         "höchstens 999.999.999,99. Es wurde nichts neu berechnet."));
    EXPECT_EQ(saldo(a), eur("999,00")); // the stale value stays
}

// A plan that does not fit is skipped and named, without failing the run: the result stays ok and
// the other plan still gets its row.
TEST_F(OverflowTest, AutomaticPlanWhoseRowDoesNotFitIsLeftOutAndNamed)
{
    clock.setToday(QDate(2022, 9, 10));
    booking("102", QDate(2022, 8, 1), "1,00", {{"BA", "E"}, {"HG", "09"}, {"UG", "09"}});
    auto plan = [](const char* kto, const char* remark) {
        addRow(*goBudgetDB, {{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"KTO", kto}, {"HK", "M1"}, {"Auto", true},
                             {"PlanBetrag", 1000.0}, {"Beginn", QDate(2022, 9, 1)}, {"Bemerkung", remark}});
    };
    plan("501", "Miete Hanoi");
    plan("101", "Miete Bonn");
    AutoBookingGenerator generator;
    const AutoBookingGenerator::Result r = generator.FILLAUTOEADB();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.rows, 1);
    // 1.000,00 EUR become 1000 * 1000 / 0,0375 = 26.666.666,67 in the account's currency. That is
    // far below the balance limit but too large for the amount field of an automatic row.
    EXPECT_EQ(r.leftOut, QStringList{"A 06/01 Miete Hanoi, Konto 501 Konto 501: -26.666.666,67 VND"});

    AUTOEADB rows;
    ASSERT_EQ(rows.LASTREC(), 1u);
    rows.GOTO(1);
    // The remaining row is the one of the plan on 101, booked negative because it is an expense.
    EXPECT_EQ(rows.FIELDGET("KTO").toString(), "101");
    EXPECT_EQ(Money::fromDouble(rows.FIELDGET("Betrag").toDouble()), eur("-1.000,00"));
}
