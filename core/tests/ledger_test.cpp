/*
 * Checks the stored figures behind the bookings: running balances, totals per voucher, remembered
 * payee and remark assignments, currency conversion, the key conventions of transfers and the
 * reuse of deleted rows. The ledger tests enter accounts and bookings first, then call the
 * recalculation themselves, because entering a booking does not update balances or totals. They
 * read the results back from the tables. Global servers have one cursor and one active order each,
 * so a row must be made current before its fields are read or changed. The conversion and
 * convention tests need no tables.
 */
#include "ledgerfixture.h"

#include "core/ledger.h"
#include "core/recordreuse.h"
#include "data/baseamount.h"

#include <stdexcept>

using ledger::AccountBalance;

// ---- running balance ----

class RunningBalanceTest : public LedgerTest {};

TEST_F(RunningBalanceTest, EarlierBookingRecomputesTheWholeAccountOnly)
{
    account("102", "250,00");
    account("101", "0,00");
    const quint32 rec1 = booking("102", QDate(2024, 2, 10), "-40,00");
    const quint32 other = booking("101", QDate(2024, 2, 15), "7,00");
    const quint32 rec2 = booking("102", QDate(2024, 2, 20), "100,00");
    // Entered last but dated first, so each later booking of account 102 has to move.
    const quint32 rec3 = booking("102", QDate(2024, 2, 1), "-15,00");

    // Has to exist before the call in order to collect the notice shown during it.
    NoticeWatcher notices;
    EXPECT_TRUE(SALDO_BERECHNE(rec3));

    // The chain follows the dates from the opening balance: 250 - 15 = 235, then 235 - 40 = 195,
    // then 195 + 100 = 295.
    EXPECT_EQ(saldo(rec3), eur("235,00"));
    EXPECT_EQ(saldo(rec1), eur("195,00"));
    EXPECT_EQ(saldo(rec2), eur("295,00"));
    // Account 101 would show 7,00 after a recalculation; 999,00 is the figure it had before, so
    // other accounts are not touched.
    EXPECT_EQ(saldo(other), eur("999,00"));
    EXPECT_EQ(saldoBW(other), eur("999,00"));
    EXPECT_EQ(notices.texts, QStringList{"Saldo wird neu berechnet ..."});

    // Left in EAKTO on the booking it was called for.
    EXPECT_EQ(goEADB->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "EAKTO");
    EXPECT_TRUE(SALDO_BERECHNE(rec3));
    EXPECT_EQ(goEADB->RECNO(), rec3);

    // A booking on a day that has bookings comes after them.
    const quint32 rec4 = booking("102", QDate(2024, 2, 20), "-5,00");
    EXPECT_TRUE(SALDO_BERECHNE(rec4));
    // 295 - 5 = 290, while rec2 of the same day keeps its 295.
    EXPECT_EQ(saldo(rec4), eur("290,00"));
    EXPECT_EQ(saldo(rec2), eur("295,00"));
}

TEST_F(RunningBalanceTest, BaseAmountChainMovesAlone)
{
    account("102", "250,00");
    const quint32 rec1 = booking("102", QDate(2024, 2, 10), "-40,00");
    const quint32 rec2 = booking("102", QDate(2024, 2, 20), "100,00");
    const quint32 rec3 = booking("102", QDate(2024, 2, 1), "-15,00");
    const quint32 rec4 = booking("102", QDate(2024, 2, 20), "-5,00");
    EXPECT_TRUE(SALDO_BERECHNE(rec3));
    ASSERT_EQ(saldoBW(rec4), eur("290,00"));

    goEADB->GOTO(rec1);
    // Changes the base amount only, from -40,00 to -36,00, and leaves Betrag alone.
    EXPECT_TRUE(goEADB->FIELDPUT("Betrag_BW", QVariant::fromValue(eur("-36,00"))));
    goEADB->COMMIT();
    EXPECT_TRUE(SALDO_BERECHNE(rec1));

    // rec3 lies before the change and keeps 235. From rec1 on, the base balance rises by 4: 195
    // becomes 199, 295 becomes 299, 290 becomes 294. The Saldo chain, checked below, stays as it
    // was.
    EXPECT_EQ(saldoBW(rec3), eur("235,00"));
    EXPECT_EQ(saldoBW(rec1), eur("199,00"));
    EXPECT_EQ(saldoBW(rec2), eur("299,00"));
    EXPECT_EQ(saldoBW(rec4), eur("294,00"));
    for (auto [rec, s] : {std::pair{rec3, "235,00"}, {rec1, "195,00"}, {rec2, "295,00"}, {rec4, "290,00"}})
        EXPECT_EQ(saldo(rec), eur(s)) << rec;
}

TEST_F(RunningBalanceTest, CentsDoNotDriftAndUnknownAccountsStartAtZero)
{
    account("103", "0,00");
    booking("103", QDate(2024, 3, 1), "4,35");
    const quint32 last = booking("103", QDate(2024, 3, 2), "-0,35");
    const quint32 first = booking("103", QDate(2024, 2, 1), "0,10");
    // With the first amount set to zero the chain is 0 + 4,35 - 0,35. In binary floating point
    // that difference comes out just below 4, so exact equality with 4.0 holds only if the sums
    // are kept in whole cents.
    goEADB->GOTO(first);
    EXPECT_TRUE(goEADB->FIELDPUT("Betrag", QVariant::fromValue(eur("0,00"))));
    EXPECT_TRUE(goEADB->FIELDPUT("Betrag_BW", QVariant::fromValue(eur("0,00"))));
    EXPECT_TRUE(SALDO_BERECHNE(first));
    // Read back through a server of its own: the stored text is 4.00.
    EADB reader;
    reader.GOTO(last);
    EXPECT_EQ(reader.FIELDGET("Saldo").toDouble(), 4.0);
    EXPECT_EQ(reader.FIELDGET("Saldo_BW").toDouble(), 4.0);

    // There is no account 999, so no opening balance exists and the chain starts at zero.
    const quint32 orphan = booking("999", QDate(2024, 1, 1), "12,00");
    EXPECT_TRUE(SALDO_BERECHNE(orphan));
    EXPECT_EQ(saldo(orphan), eur("12,00"));
    EXPECT_EQ(saldoBW(orphan), eur("12,00"));
}

TEST_F(RunningBalanceTest, BalanceAtADate)
{
    // The two opening balances differ by 50. The bookings carry equal amounts in both chains, so
    // the gap remains in each expected pair below.
    account("102", "250,00", "EUR", "200,00");
    const quint32 a = booking("102", QDate(2024, 2, 10), "-40,00");
    booking("102", QDate(2024, 2, 20), "100,00");
    booking("103", QDate(2024, 2, 5), "1,00");
    EXPECT_TRUE(SALDO_BERECHNE(a));

    struct Case {
        QDate date;
        const char* saldo;
        const char* saldoBW;
    };
    // A date includes the bookings of that day: the 9th still gives the opening balance, the 10th
    // already 250 - 40 = 210. Days without bookings keep the last balance. A null date means no
    // limit and gives the latest balance, 310.
    for (const Case& c : {Case{QDate(2024, 2, 9), "250,00", "200,00"}, Case{QDate(2024, 2, 10), "210,00", "160,00"},
                          Case{QDate(2024, 2, 19), "210,00", "160,00"}, Case{QDate(2024, 3, 1), "310,00", "260,00"},
                          Case{QDate(), "310,00", "260,00"}}) {
        const AccountBalance b = ledger::balanceAt("102", c.date);
        EXPECT_EQ(b.saldo, eur(c.saldo)) << c.date.toString().toStdString();
        EXPECT_EQ(b.saldoBW, eur(c.saldoBW)) << c.date.toString().toStdString();
    }
    // An unknown account yields zero, not an error.
    EXPECT_EQ(ledger::balanceAt("404", QDate(2024, 3, 1)).saldo, Money());
    // Through a given server, here the global one.
    EXPECT_EQ(ledger::balanceAt("102", QDate(2024, 2, 15), goEADB.get()).saldo, eur("210,00"));
}

// ---- voucher totals ----

class VoucherTotalsTest : public LedgerTest {
protected:
    // Pads to the full eight characters, so that KB16000 cannot match KB160001 as a mere
    // beginning. On success the row found stays current, and sum() reads from it.
    bool row(const QString& beleg)
    {
        goBelegDB->SETORDER("Beleg");
        return goBelegDB->SEEK(rt::PadR(beleg, 8));
    }
    // Reads the current row, so row() has to succeed first. Going through Money makes the
    // comparison exact to the cent.
    Money sum(const char* f) { return Money::fromDouble(goBelegDB->FIELDGET(f).toDouble()); }
};

TEST_F(VoucherTotalsTest, IncomeAndExpenseOnOneVoucher)
{
    account("101", "0,00");
    account("102", "0,00");
    const quint32 in = booking("102", QDate(2016, 3, 2), "40,00", {{"BA", "E"}, {"Beleg", "EB160030"}, {"EAK", "007"}});
    const quint32 out = booking("101", QDate(2016, 3, 5), "-25,00", {{"Beleg", "EB160030"}, {"EAK", "003"}});
    booking("101", QDate(2016, 3, 6), "-1,00", {{"Beleg", "EB160031"}});
    // The balances must be up to date before the totals are built, because the voucher row takes
    // over the Saldo of one of its bookings.
    EXPECT_TRUE(SALDO_BERECHNE(in));
    EXPECT_TRUE(SALDO_BERECHNE(out));

    EXPECT_TRUE(BELEGDATEN("EB160030"));
    ASSERT_TRUE(row("EB160030"));
    // Two bookings; EB160031 is a voucher of its own.
    EXPECT_EQ(goBelegDB->FIELDGET("Pos").toInt(), 2);
    EXPECT_EQ(sum("Zugang"), eur("40,00"));
    // Expenses are totalled as a positive figure, and BelSumme is the difference: 40 - 25 = 15.
    EXPECT_EQ(sum("Abgang"), eur("25,00"));
    EXPECT_EQ(sum("BelSumme"), eur("15,00"));
    // Date, account, payee and balance come from the latest booking, here the expense of 5 March.
    EXPECT_EQ(goBelegDB->FIELDGET("Datum").toDate(), QDate(2016, 3, 5));
    EXPECT_EQ(goBelegDB->FIELDGET("KTO").toString(), "101");
    EXPECT_EQ(goBelegDB->FIELDGET("EAK").toString(), "003");
    EXPECT_EQ(sum("Saldo"), eur("-25,00"));

    // Recomputed again: the same row, no second one.
    EXPECT_TRUE(BELEGDATEN("EB160030"));
    EXPECT_EQ(goBelegDB->LASTREC(), 1u);
}

TEST_F(VoucherTotalsTest, TransferInTwoCurrencies)
{
    account("102", "0,00");
    account("301", "0,00", "CHF");
    // Both halves of the transfer carry the same voucher number, so both go into one row.
    booking("102", QDate(2024, 5, 2), "-100,00", {{"BA", "U"}, {"HG", "A3"}, {"UG", "01"}, {"Beleg", "KA240001"}});
    booking("301", QDate(2024, 5, 2), "93,50",
            {{"BA", "U"}, {"HG", "E1"}, {"UG", "02"}, {"Beleg", "KA240001"}, {"WE", "CHF"}});
    EXPECT_TRUE(BELEGDATEN("KA240001"));
    ASSERT_TRUE(row("KA240001"));
    EXPECT_EQ(sum("Zugang"), eur("93,50"));
    EXPECT_EQ(sum("Abgang"), eur("100,00"));
    // The figures are netted as they are, 93,50 - 100,00 = -6,50, with no rate applied between EUR
    // and CHF.
    EXPECT_EQ(sum("BelSumme"), eur("-6,50"));
    // Both bookings have the same date, and the currency is that of the one entered second.
    EXPECT_EQ(goBelegDB->FIELDGET("WE").toString(), "CHF");
}

TEST_F(VoucherTotalsTest, FreedRowIsReusedAndNumbersCompareOverEightCharacters)
{
    account("101", "0,00");
    const quint32 b = booking("101", QDate(2016, 1, 4), "-10,00", {{"Beleg", "KB160001"}});
    booking("101", QDate(2016, 1, 5), "-3,00", {{"Beleg", "KB16000"}});
    EXPECT_TRUE(BELEGDATEN("KB160001"));
    EXPECT_TRUE(BELEGDATEN("KB16000"));
    ASSERT_TRUE(row("KB16000"));
    EXPECT_EQ(sum("Abgang"), eur("3,00")); // not mixed with KB160001
    // Row 1 belongs to KB160001, row 2 to KB16000.
    ASSERT_EQ(goBelegDB->LASTREC(), 2u);

    // The voucher's only booking moves to another voucher.
    goEADB->GOTO(b);
    EXPECT_TRUE(goEADB->FIELDPUT("Beleg", "KB160002"));
    goEADB->COMMIT();
    // The old number goes first: with no bookings left, its row is freed, and the next call can
    // take it. In the opposite order nothing would be free yet and a third row would be appended.
    EXPECT_TRUE(BELEGDATEN("KB160001"));
    EXPECT_TRUE(BELEGDATEN("KB160002"));

    EXPECT_FALSE(row("KB160001"));
    ASSERT_TRUE(row("KB160002"));
    EXPECT_EQ(goBelegDB->RECNO(), 1u); // took the freed row
    EXPECT_EQ(goBelegDB->LASTREC(), 2u);
    EXPECT_EQ(sum("Abgang"), eur("10,00"));

    // A freed row keeps its last data with zero sums.
    goEADB->GOTO(b);
    // Takes the voucher number off the booking, which leaves KB160002 without any.
    EXPECT_TRUE(goEADB->FIELDPUT("Beleg", ""));
    goEADB->COMMIT();
    EXPECT_TRUE(BELEGDATEN("KB160002"));
    // The freed row can no longer be found by its number, so it is addressed by record number.
    goBelegDB->GOTO(1);
    EXPECT_EQ(goBelegDB->FIELDGET("Beleg").toString(), QString(8, ' '));
    EXPECT_EQ(goBelegDB->FIELDGET("Pos").toInt(), 0);
    EXPECT_EQ(sum("Abgang"), Money());
    EXPECT_EQ(sum("BelSumme"), Money());
    EXPECT_EQ(goBelegDB->FIELDGET("KTO").toString(), "101");
    EXPECT_EQ(goBelegDB->FIELDGET("Datum").toDate(), QDate(2016, 1, 4));

    // A voucher without bookings and without a row writes nothing.
    EXPECT_TRUE(BELEGDATEN("XX999999"));
    EXPECT_EQ(goBelegDB->LASTREC(), 2u);
}

TEST_F(VoucherTotalsTest, MoreThanNineHundredNinetyNineBookings)
{
    account("101", "0,00");
    // The count stops at 999, but the sum still includes each booking: 1001 x 0,01 = 10,01.
    for (int i = 0; i < 1001; ++i)
        booking("101", QDate(2016, 1, 1), "-0,01", {{"Beleg", "KB160009"}});
    EXPECT_TRUE(BELEGDATEN("KB160009"));
    ASSERT_TRUE(row("KB160009"));
    EXPECT_EQ(goBelegDB->FIELDGET("Pos").toInt(), 999);
    EXPECT_EQ(sum("Abgang"), eur("10,01"));
}

// ---- payee and remark assignments ----

class AssignmentTest : public LedgerTest {
protected:
    // Counts the rows that are visible, whereas LASTREC also includes deleted ones. SETORDER(0)
    // walks in record order; the walk changes both the order and the cursor of the server passed
    // in.
    int live(table::DBSERVER& s)
    {
        int n = 0;
        s.SETORDER(0);
        for (s.GOTOP(); !s.EoF(); s.SKIP())
            ++n;
        return n;
    }
    void remark(const char* ba, const char* hg, const char* ug, const QString& text, bool deleted = false)
    {
        addRow(*goBemerkDB, {{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Benennung", text}});
        if (deleted) {
            goBemerkDB->DELETE();
            goBemerkDB->COMMIT();
        }
    }
};

TEST_F(AssignmentTest, PayeeAssignedOncePerCategory)
{
    EMPABSZUORD("001", "A", "05", "01");
    // Repeating the same assignment must not add a second row.
    EMPABSZUORD("001", "A", "05", "01");
    EXPECT_EQ(goEmpZuordDB->LASTREC(), 1u);
    goEmpZuordDB->GOTO(1);
    EXPECT_EQ(goEmpZuordDB->FIELDGET("EAK").toString() + goEmpZuordDB->FIELDGET("BA").toString()
                  + goEmpZuordDB->FIELDGET("HG").toString() + goEmpZuordDB->FIELDGET("UG").toString(),
              "001A0501");
    // Without a payee key there is nothing to assign, so the call is ignored.
    EMPABSZUORD("   ", "A", "05", "01");
    EMPABSZUORD("001", "", "05", "01");
    EXPECT_EQ(goEmpZuordDB->LASTREC(), 1u);
    // A different UG is a different category and gets a row of its own.
    EMPABSZUORD("001", "A", "05", "02");
    EXPECT_EQ(goEmpZuordDB->LASTREC(), 2u);
}

TEST_F(AssignmentTest, RemarksOnlyWhenKnownForTheKind)
{
    remark("A", "05", "01", "Tanken");
    // Rows 2 and 3 are deleted and can be reused: "auch alt" in row 3 sorts before "zuletzt" in
    // row 2.
    remark("A", "07", "01", "zuletzt", true);
    remark("A", "07", "02", "auch alt", true);
    const int before = live(*goBemerkDB);

    // This function asks nothing. It only spreads a remark already known for the same BA to a
    // further category, so each of the next three calls leaves the table as it is.
    BEMERKUNGZUORD("E", "01", "01", "Tanken"); // known only for expenses
    BEMERKUNGZUORD("A", "05", "01", "frei getippt");
    BEMERKUNGZUORD("A", "05", "01", "Tanken"); // already there
    EXPECT_EQ(live(*goBemerkDB), before);
    EXPECT_EQ(goBemerkDB->LASTREC(), 3u);

    BEMERKUNGZUORD("A", "06", "03", "Tanken");
    EXPECT_EQ(goBemerkDB->LASTREC(), 3u); // reused the deleted row first by name, not by number
    goBemerkDB->GOTO(3);
    EXPECT_FALSE(goBemerkDB->DELETED());
    EXPECT_EQ(text(*goBemerkDB, "Benennung"), "Tanken");
    EXPECT_EQ(goBemerkDB->FIELDGET("HG").toString() + goBemerkDB->FIELDGET("UG").toString(), "0603");
    goBemerkDB->GOTO(2);
    EXPECT_TRUE(goBemerkDB->DELETED());

    // Without deleted rows the table grows.
    BEMERKUNGZUORD("A", "06", "04", "Tanken");
    BEMERKUNGZUORD("A", "06", "05", "Tanken");
    // 06/04 takes row 2, the last deleted one, so only 06/05 is appended: 3 + 1 = 4.
    EXPECT_EQ(goBemerkDB->LASTREC(), 4u);
}

TEST_F(AssignmentTest, LongRemarksCountByTheirFirstTwentyFourCharacters)
{
    const QString thirty = QStringLiteral("Wartung und Inspektion Auto 12");
    // Guards the test data: the text has to be longer than the 24 characters that are stored.
    ASSERT_GT(thirty.size(), 24);
    remark("A", "05", "01", thirty.left(24));
    // Counts as known because its first 24 characters match the stored remark; it is cut to that
    // length when written.
    BEMERKUNGZUORD("A", "05", "02", thirty);
    ASSERT_EQ(goBemerkDB->LASTREC(), 2u);
    goBemerkDB->GOTO(2);
    EXPECT_EQ(goBemerkDB->FIELDGET("Benennung").toString(), thirty.left(24));
    BEMERKUNGZUORD("A", "05", "02", thirty.left(24) + QStringLiteral("anders"));
    // The text differs only after the 24th character, so it is taken as already there.
    EXPECT_EQ(goBemerkDB->LASTREC(), 2u);
}

// ---- conventions and the base amount ----

TEST(BaseAmountTest, RoundsOnceOnTheExactDecimals)
{
    using data::CurrencyRate;
    // Each expected value is betrag x kursF / mw x baseMw, with the rate of the base currency
    // fixed at 1. For example, 200,00 x 0.5 / 100 x 1 = 1,00.
    struct Case {
        const char* betrag;
        double baseMw, kursF, mw;
        const char* expected;
    };
    // Halves are rounded away from zero on both sides: 1,45 x 0.5 = 0.725 gives 0,73, and the
    // negative amount gives -0,73. A result below half a cent becomes 0,00.
    const Case cases[] = {
        {"-19,99", 1, 1.085, 1, "-21,69"},
        {"1,45", 1, 0.5, 1, "0,73"},
        {"-1,45", 1, 0.5, 1, "-0,73"},
        {"1,10", 1, 1.15, 1, "1,27"}, // 1.265 exactly; binary floating point gives 1,26
        {"500,00", 100, 1, 100, "500,00"},
        {"200,00", 1, 0.5, 100, "1,00"},
        {"200,00", 0.5, 0.5, 0, "100,00"}, // MW below one counts as one
        {"-0,01", 1, 0.4999999, 1, "0,00"},
        {"9999999,99", 1, 1.0850001, 1, "10850000,99"},
    };
    for (const Case& c : cases) {
        const Money result = data::baseAmount(eur(c.betrag), CurrencyRate::fromFields(c.baseMw, 1),
                                              CurrencyRate::fromFields(c.mw, c.kursF));
        EXPECT_EQ(result, eur(c.expected)) << c.betrag << " x " << c.kursF;
    }
}

TEST(BaseAmountTest, InverseGivesTheAccountAmount)
{
    using data::CurrencyRate;
    const CurrencyRate base = CurrencyRate::fromFields(1, 1);
    // The inverse divides by the rate and multiplies by the unit: 40 / 0.8 = 50, and -1 / 0.5 x
    // 100 = -200.
    EXPECT_EQ(data::amountFromBase(eur("40,00"), base, CurrencyRate::fromFields(1, 0.8)), eur("50,00"));
    EXPECT_EQ(data::amountFromBase(eur("-1,00"), base, CurrencyRate::fromFields(100, 0.5)), eur("-200,00"));
    EXPECT_EQ(data::amountFromBase(eur("10,00"), base, CurrencyRate::fromFields(1, 3)), eur("3,33"));
    // A rate of zero cannot be divided by, so there is no result at all instead of a zero amount.
    EXPECT_FALSE(data::amountFromBase(eur("10,00"), base, CurrencyRate::fromFields(1, 0)).has_value());
}

TEST(BaseAmountTest, ConversionBetweenTwoCurrenciesRoundsOnce)
{
    using data::CurrencyRate;
    const CurrencyRate usd = CurrencyRate::fromFields(1, 0.9);
    // 100,05 x 0.9 = 90.045, and divided by 1.1666667 this gives 77.181, so 77,18. Rounding the
    // base amount to 90,05 on the way would lead to 77,19.
    EXPECT_EQ(data::convertAmount(eur("100,05"), usd, CurrencyRate::fromFields(1, 1.1666667)), eur("77,18"));
    EXPECT_EQ(data::convertAmount(eur("-2,00"), usd, CurrencyRate::fromFields(100, 0.5)), eur("-360,00"));
    // 400 x 0.25 / 100 = 1 in the base currency, then 1 / 0.9 = 1,11.
    EXPECT_EQ(data::convertAmount(eur("400,00"), CurrencyRate::fromFields(100, 0.25), usd), eur("1,11"));
    EXPECT_FALSE(data::convertAmount(eur("10,00"), usd, CurrencyRate::fromFields(1, 0)).has_value());
}

TEST_F(RunningBalanceTest, BaseAmountFromTheCurrencyTable)
{
    currency("USD", 1, 1.15);
    currency("HUF", 100, 0.25);
    // The same calculation as above, but with unit and rate looked up by currency code: 1,10 x
    // 1.15 = 1.265 becomes 1,27.
    EXPECT_EQ(ledger::baseAmountOf(eur("1,10"), "USD"), eur("1,27"));
    EXPECT_EQ(ledger::baseAmountOf(eur("400,00"), "HUF"), eur("1,00"));
    EXPECT_EQ(ledger::baseAmountOf(eur("7,00"), "EUR"), eur("7,00"));
    // An unknown code gives no result, so a caller cannot mistake it for an amount of zero.
    EXPECT_FALSE(ledger::baseAmountOf(eur("7,00"), "XYZ").has_value());
    EXPECT_FALSE(ledger::baseAmountOf(eur("7,00"), "").has_value());
}

TEST(ConventionsTest, TransferHalvesAndCounterAccounts)
{
    using ledger::BookingKey;
    const QDate d(2024, 5, 1);
    // Partners are given in a fixed order, the "A" half first and the "E" half second. Both need
    // BA "U" and the same date; the digits after the letters may differ.
    EXPECT_TRUE(ledger::areTransferPartners({"U", "A3", d}, {"U", "E1", d}));
    EXPECT_FALSE(ledger::areTransferPartners({"U", "A3", d}, {"U", "E1", d.addDays(1)}));
    EXPECT_FALSE(ledger::areTransferPartners({"W", "A3", d}, {"W", "E1", d}));  // a change-over pair
    EXPECT_FALSE(ledger::areTransferPartners({"U", "E3", d}, {"U", "A1", d}));
    EXPECT_FALSE(ledger::areTransferPartners({"U", "A3", d}, {"A", "E1", d}));

    // Plain expenses are outgoing whatever their HG. For transfers the letter in HG decides.
    EXPECT_TRUE(ledger::isOutgoing("A", "05"));
    EXPECT_TRUE(ledger::isOutgoing("U", "A1"));
    EXPECT_FALSE(ledger::isOutgoing("U", "E1"));
    EXPECT_FALSE(ledger::isOutgoing("W", "A1")); // change-overs count as incoming
    EXPECT_FALSE(ledger::isOutgoing("E", "A1"));

    // The account number is the digit of HG followed by UG: "A3" and "01" give 301. The two
    // functions below split it again, with the flag choosing "A" for outgoing and "E" for
    // incoming.
    EXPECT_EQ(ledger::counterAccount("A3", "01"), "301");
    EXPECT_EQ(ledger::transferHG(true, "301"), "A3");
    EXPECT_EQ(ledger::transferHG(false, "102"), "E1");
    EXPECT_EQ(ledger::transferUG("102"), "02");
}

// ---- free rows ----

class RecordReuseTest : public LedgerTest {};

TEST_F(RecordReuseTest, DeletedRowsStayHiddenFromEveryOtherCursor)
{
    account("101");
    for (int i = 0; i < 4; ++i)
        addRow(*goTerminEADB, {{"KTO", "101"}, {"BA", "A"}, {"Datum", QDate(2024, 7, 1 + i)}});
    goTerminEADB->GOTO(2);
    goTerminEADB->DELETE();
    goTerminEADB->COMMIT();

    // Two further cursors on the same table. Both must keep hiding row 2 while one of them walks
    // over deleted rows.
    TERMINEADB walker;
    TERMINEADB other;
    auto visibleRows = [](table::DBSERVER& s) {
        QList<quint32> out;
        s.SETORDER(0);
        for (s.GOTOP(); !s.EoF(); s.SKIP())
            out << s.RECNO();
        return out;
    };
    const QList<quint32> hidden{1, 3, 4};
    QList<quint32> seen;
    // Only the walker may see deleted rows, and only during the walk. The visible rows of the
    // other cursors are checked at each step, and the exception at row 2 tests that the walker
    // hides deleted rows again even when the walk is cut short.
    EXPECT_THROW(walkWithDeleted(walker,
                                 [&] {
                                     seen << walker.RECNO();
                                     EXPECT_EQ(visibleRows(other), hidden);
                                     EXPECT_EQ(visibleRows(*goTerminEADB), hidden);
                                     if (walker.DELETED())
                                         throw std::runtime_error("inside the walk");
                                     // Returning true lets the walk go on to the next row.
                                     return true;
                                 }),
                 std::runtime_error);
    // Row 2 is reached although it is deleted, and the exception thrown there ends the walk before
    // rows 3 and 4.
    EXPECT_EQ(seen, (QList<quint32>{1, 2}));
    EXPECT_EQ(visibleRows(other), hidden);
    EXPECT_EQ(visibleRows(*goTerminEADB), hidden);
    EXPECT_EQ(visibleRows(walker), hidden);
    // The walker hides row 2 again, yet the search for a free row still finds it.
    EXPECT_EQ(firstDeletedRecord(walker), 2u);
}

TEST_F(RecordReuseTest, SingleRowsAndPairs)
{
    for (int i = 0; i < 6; ++i)
        addRow(*goTerminEADB, {{"KTO", "101"}, {"Datum", QDate(2024, 7, 1 + i)}});
    auto remove = [&](quint32 r) {
        goTerminEADB->GOTO(r);
        goTerminEADB->DELETE();
        goTerminEADB->COMMIT();
    };
    remove(2);
    remove(5);
    // A pair needs two adjacent rows, so 7 and 8 are appended. The first number is returned and
    // its row is left current.
    EXPECT_EQ(recallOrAppendPair(*goTerminEADB), 7u); // 2 and 5 are not neighbours
    EXPECT_EQ(goTerminEADB->LASTREC(), 8u);
    EXPECT_EQ(goTerminEADB->RECNO(), 7u);

    // Now 2 and 3 are both free and adjacent, so they are recalled together and the table does not
    // grow.
    remove(3);
    EXPECT_EQ(recallOrAppendPair(*goTerminEADB), 2u);
    EXPECT_EQ(goTerminEADB->LASTREC(), 8u);
    goTerminEADB->GOTO(3);
    EXPECT_FALSE(goTerminEADB->DELETED());
    goTerminEADB->GOTO(2);
    EXPECT_FALSE(goTerminEADB->DELETED());

    // Row 5 was of no use for a pair but serves as a single row. After that nothing is free, and
    // row 9 is appended.
    EXPECT_EQ(recallOrAppend(*goTerminEADB), 5u);
    EXPECT_EQ(recallOrAppend(*goTerminEADB), 9u);
    EXPECT_EQ(firstDeletedRecord(*goTerminEADB), 0u);
}
