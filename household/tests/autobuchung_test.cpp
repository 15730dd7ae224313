/*
 * Tests how automatic budget plans become rows of due bookings. Each test stores plans and perhaps
 * journal bookings, then calls rebuild(), which runs the generator and reads the AUTOEADB table
 * back as a list of rows. The cases fix which due dates arise between the plan's begin and today,
 * which journal bookings cover them, and how amounts, currencies and transfers are written. Dates
 * depend on the clock set in SetUp, so a test with another today must set it before rebuilding.
 */
#include "core/tests/ledgerfixture.h"

#include "core/ledger.h"
#include "data/baseamount.h"
#include "data/servers.h"
#include "household/autobuchung.h"
#include "platform/testing/collect.h"

namespace {

struct Row {
    QDate datum;
    QString ba, hg, ug, kto, we;
    Money betrag;
};

} // namespace

class AutoBookingTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Today ends the range of due dates, so the expected lists in the tests hold for this day
        // unless a test sets another.
        clock.setToday(QDate(2022, 9, 10));
        account("101");
        account("102");
        account("205");
        account("301", "0,00", "CHF");
        goWaehrungDB->SETORDER("WaehrungWE");
        ASSERT_TRUE(goWaehrungDB->SEEK("CHF"));
        // At 0.8 a plan amount of 40,00 in base currency becomes 50,00 CHF, as 40 / 0.8 = 50.
        EXPECT_TRUE(goWaehrungDB->FIELDPUT("KursF", 0.8));
        goWaehrungDB->COMMIT();
        // The last journal booking lies in 2022: rows from 01.01.2021 on.
        booking("102", QDate(2022, 8, 1), "1,00", {{"BA", "E"}, {"HG", "09"}, {"UG", "09"}});
    }
    // An automatic expense plan of 30,00 on 101, category A/06/01.
    void plan(const char* hk, QDate beginn, const QVariantMap& more = {})
    {
        QVariantMap row{{"BA", "A"},     {"HG", "06"},   {"UG", "01"},          {"KTO", "101"},
                        {"HK", hk},      {"Auto", true}, {"PlanBetrag", 30.0}, {"Beginn", beginn},
                        {"Bemerkung", "Miete"}};
        // Inserting a map replaces entries of the same key, so `more` can override any default
        // above, such as the account or the amount.
        row.insert(more);
        addRow(*goBudgetDB, row);
    }
    // A journal expense of the plan's category.
    quint32 paid(QDate d, const char* betragBW = "-30,00", const QVariantMap& more = {})
    {
        // betragBW sets the base amount alone; the booking's own amount stays -30,00 unless the
        // caller overrides it through `more`.
        QVariantMap m{{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"Betrag_BW", QVariant::fromValue(eur(betragBW))},
                      {"Bemerkung", "Miete"}};
        m.insert(more);
        return booking("101", d, "-30,00", m);
    }
    QList<Row> rebuild()
    {
        // Every call generates the table anew from the plans and the journal as they stand, so a
        // test may change either and call it again.
        const AutoBookingGenerator::Result r = generator.FILLAUTOEADB();
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        QList<Row> out;
        AUTOEADB table;
        for (quint32 i = 1; i <= table.LASTREC(); ++i) {
            table.GOTO(i);
            // Deleted records still count in LASTREC and must be skipped, or the comparison with
            // the generator's own row count would fail.
            if (table.DELETED())
                continue;
            out << Row{table.FIELDGET("Datum").toDate(),         text(table, "BA"), text(table, "HG"),
                       text(table, "UG"),                        text(table, "KTO"), text(table, "WE"),
                       Money::fromDouble(table.FIELDGET("Betrag").toDouble())};
        }
        EXPECT_EQ(r.rows, out.size());
        return out;
    }
    static QList<QDate> dates(const QList<Row>& rows) { return eachOf(rows, &Row::datum); }
    AutoBookingGenerator generator;
};

TEST_F(AutoBookingTest, MonthlyDueDatesAndTheMatchingBooking)
{
    // Every two months from 20.03. gives 20.03., 20.05. and 20.07.; 20.09. lies after today,
    // 10.09.
    plan("M2", QDate(2022, 3, 20));
    QList<Row> rows = rebuild();
    EXPECT_EQ(dates(rows), (QList<QDate>{QDate(2022, 3, 20), QDate(2022, 5, 20), QDate(2022, 7, 20)}));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].betrag, eur("-30,00"));
    EXPECT_EQ(rows[0].ba + rows[0].hg + rows[0].ug + rows[0].kto + rows[0].we, "A0601101EUR");

    // The booking of 01.07. settles the dates before it, but lies 19 days ahead of 20.07. and so
    // leaves that one open.
    const quint32 b = paid(QDate(2022, 7, 1));
    EXPECT_EQ(dates(rebuild()), QList<QDate>{QDate(2022, 7, 20)});

    // Within 15 days before the due date the booking covers it as well.
    goEADB->GOTO(b);
    // Now the booking is 8 days ahead of 20.07., and the next date, 20.09., is not yet reached.
    EXPECT_TRUE(goEADB->FIELDPUT("Datum", QDate(2022, 7, 12)));
    goEADB->COMMIT();
    EXPECT_TRUE(rebuild().isEmpty());
}

TEST_F(AutoBookingTest, StepsOfTheCodes)
{
    struct Case {
        const char* hk;
        QDate beginn;
        QDate ende;
        int count;
        QDate first, last;
    };
    // "M6" from 31.08.2021 gives 31.08., 28.02. and 31.08.2022. "M1" from 2019 starts at the
    // cut-off 01.01.2021, which leaves 12 dates in 2021 and 8 in 2022. The "T1" plan includes its
    // end date, hence 5 rows.
    const Case cases[] = {
        {"M6", QDate(2021, 8, 31), {}, 3, QDate(2021, 8, 31), QDate(2022, 8, 31)},
        {"M1", QDate(2019, 6, 15), {}, 20, QDate(2021, 1, 15), QDate(2022, 8, 15)},
        {"T1", QDate(2022, 9, 1), QDate(2022, 9, 5), 5, QDate(2022, 9, 1), QDate(2022, 9, 5)},
        {"J1", QDate(2019, 3, 1), {}, 2, QDate(2021, 3, 1), QDate(2022, 3, 1)},
        {"M1", QDate(2022, 1, 31), {}, 8, QDate(2022, 1, 31), QDate(2022, 8, 31)},
        {"W1", QDate(2022, 10, 3), {}, 0, {}, {}}, // begins after today
    };
    for (const Case& c : cases) {
        // Plans of the case before are deleted, so the rows found belong to the new plan alone.
        goBudgetDB->SETORDER(0);
        for (goBudgetDB->GOTOP(); !goBudgetDB->EoF(); goBudgetDB->SKIP())
            goBudgetDB->DELETE();
        // A case without an end passes a null date, which leaves the plan open-ended.
        plan(c.hk, c.beginn, {{"Ende", c.ende}});
        const QList<QDate> got = dates(rebuild());
        ASSERT_EQ(got.size(), c.count) << c.hk;
        // first() and last() must not be called on an empty list.
        if (c.count) {
            EXPECT_EQ(got.first(), c.first) << c.hk;
            EXPECT_EQ(got.last(), c.last) << c.hk;
        }
    }
    // The clamped day of February stays with the base of 31 January.
    goBudgetDB->SETORDER(0);
    for (goBudgetDB->GOTOP(); !goBudgetDB->EoF(); goBudgetDB->SKIP())
        goBudgetDB->DELETE();
    plan("M1", QDate(2022, 1, 31));
    const QList<QDate> month = dates(rebuild());
    ASSERT_GE(month.size(), 3);
    // February is clamped to 28, yet March returns to 31: each date is counted from the begin and
    // not from the date before it.
    EXPECT_EQ(month[1], QDate(2022, 2, 28));
    EXPECT_EQ(month[2], QDate(2022, 3, 31));
}

// After a booking the due dates still come from the plan's begin: a day
// clamped in a short month does not stay for the months after it.
TEST_F(AutoBookingTest, MonthlyDueDatesAfterABookingKeepThePlansDay)
{
    struct Case {
        const char* hk;
        QDate beginn, booked, today;
        QList<QDate> rows;
    };
    // In each case the first due date is booked, so the list starts with the second. With today
    // 29.03. the date 31.03. is still to come, while 31.12. in the "M3" case is today itself and
    // counts. The yearly plan from 29.02.2024 falls on 28.02. until the leap year 2028.
    const Case cases[] = {
        {"M1", QDate(2023, 1, 31), QDate(2023, 1, 31), QDate(2023, 5, 10),
         {QDate(2023, 2, 28), QDate(2023, 3, 31), QDate(2023, 4, 30)}},
        {"M1", QDate(2023, 1, 31), QDate(2023, 1, 31), QDate(2023, 3, 29), {QDate(2023, 2, 28)}},
        {"M3", QDate(2022, 3, 31), QDate(2022, 3, 31), QDate(2022, 12, 31),
         {QDate(2022, 6, 30), QDate(2022, 9, 30), QDate(2022, 12, 31)}},
        {"J1", QDate(2024, 2, 29), QDate(2024, 2, 29), QDate(2028, 3, 10),
         {QDate(2025, 2, 28), QDate(2026, 2, 28), QDate(2027, 2, 28), QDate(2028, 2, 29)}},
    };
    for (const Case& c : cases) {
        goBudgetDB->SETORDER(0);
        for (goBudgetDB->GOTOP(); !goBudgetDB->EoF(); goBudgetDB->SKIP())
            goBudgetDB->DELETE();
        clock.setToday(c.today);
        plan(c.hk, c.beginn);
        const quint32 b = paid(c.booked);
        EXPECT_EQ(dates(rebuild()), c.rows) << c.hk << " from " << c.beginn.toString(Qt::ISODate).toStdString()
                                            << " today " << c.today.toString(Qt::ISODate).toStdString();
        goEADB->GOTO(b);
        // Left in the journal, this booking could cover due dates of the next case, which uses the
        // same category and account.
        goEADB->DELETE();
        ASSERT_TRUE(goEADB->COMMIT());
    }
}

TEST_F(AutoBookingTest, WeeklyPlanWithAnEarlyBooking)
{
    clock.setToday(QDate(2022, 5, 30));
    plan("W2", QDate(2022, 3, 7));
    // The plan falls on 07.03., 21.03., 04.04., 18.04. and so on. A booking on 02.04. is two days
    // early for 04.04. and covers it, so the list starts at 18.04. and runs up to today, 30.05.
    paid(QDate(2022, 4, 2));
    EXPECT_EQ(dates(rebuild()),
              (QList<QDate>{QDate(2022, 4, 18), QDate(2022, 5, 2), QDate(2022, 5, 16), QDate(2022, 5, 30)}));
}

TEST_F(AutoBookingTest, TransferPlanWritesBothHalves)
{
    // HG and UG of a transfer plan name the other account, here 205, and KTO the account that
    // receives the money.
    plan("M1", QDate(2022, 8, 1), {{"BA", "U"}, {"HG", "2"}, {"UG", "05"}, {"KTO", "101"}, {"PlanBetrag", 75.0}});
    const QList<Row> rows = rebuild();
    ASSERT_EQ(rows.size(), 4); // 01.08. and 01.09.
    // The text reads U, A1, 01, 205: account 205 gives 75,00 to 101. The second row, U, E2, 05,
    // 101, is the same transfer seen from the receiving account.
    EXPECT_EQ(rows[0].ba + rows[0].hg + rows[0].ug + rows[0].kto, "UA101205");
    EXPECT_EQ(rows[0].betrag, eur("-75,00"));
    EXPECT_EQ(rows[1].ba + rows[1].hg + rows[1].ug + rows[1].kto, "UE205101");
    EXPECT_EQ(rows[1].betrag, eur("75,00"));
    EXPECT_EQ(rows[1].datum, rows[0].datum);
    EXPECT_EQ(rows[2].datum, QDate(2022, 9, 1));
}

TEST_F(AutoBookingTest, TransfersToAnotherAccountNeverCoverAPlan)
{
    plan("M1", QDate(2022, 6, 1),
         {{"BA", "U"}, {"HG", "2"}, {"UG", "05"}, {"KTO", "102"}, {"PlanBetrag", 75.0}, {"ZP1", true}});
    // Posts the receiving half of a transfer from 205 to the given account; "E2" and "05" name the
    // giving side.
    auto incoming = [&](const char* kto, QDate d, const char* bw) {
        booking(kto, d, bw, {{"BA", "U"}, {"HG", "E2"}, {"UG", "05"}, {"Betrag_BW", QVariant::fromValue(eur(bw))}});
    };
    // The first two bookings have the right amount but go to 101 instead of 102; the third goes to
    // 102 with 50,00 instead of 75,00.
    incoming("101", QDate(2022, 9, 1), "75,00");
    incoming("101", QDate(2022, 8, 1), "75,00");
    incoming("102", QDate(2022, 7, 1), "50,00");
    EXPECT_EQ(dates(rebuild()).size(), 8); // four due dates from 01.06., two rows each

    // A transfer of the plan's amount to its own account does count.
    incoming("102", QDate(2022, 8, 2), "75,00");
    // The booking of 02.08. settles the dates up to 01.08.; 01.09. is 30 days later and stays
    // open, with one row for each half of the transfer.
    EXPECT_EQ(dates(rebuild()), (QList<QDate>{QDate(2022, 9, 1), QDate(2022, 9, 1)}));
}

TEST_F(AutoBookingTest, PlanAmountsAreBaseCurrency)
{
    plan("M1", QDate(2022, 9, 1), {{"KTO", "301"}, {"PlanBetrag", 40.0}, {"ZP1", true}});
    QList<Row> rows = rebuild();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].betrag, eur("-50,00"));
    EXPECT_EQ(rows[0].we, "CHF");

    // A booking of -50,00 CHF worth -40,00 covers the due date.
    booking("301", QDate(2022, 9, 1), "-50,00",
            {{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"WE", "CHF"}, {"Betrag_BW", QVariant::fromValue(eur("-40,00"))},
             {"Bemerkung", "anders"}});
    // The remark "anders" differs from the plan's "Miete", which does not matter as long as ZP2 is
    // not set.
    EXPECT_TRUE(rebuild().isEmpty());

    // With ZP2 the remark must match too.
    goBudgetDB->GOTO(1);
    EXPECT_TRUE(goBudgetDB->FIELDPUT("ZP2", true));
    goBudgetDB->COMMIT();
    // With the remark compared, the same booking no longer covers the date and the row comes back.
    EXPECT_EQ(rebuild().size(), 1);
}

// At a rate where the row's amount does not convert back to the plan's
// exactly, the row booked as it stands still covers its due date.
TEST_F(AutoBookingTest, ARowBookedAsItStandsCoversThePlanInAnotherCurrency)
{
    goWaehrungDB->SETORDER("WaehrungWE");
    ASSERT_TRUE(goWaehrungDB->SEEK("CHF"));
    EXPECT_TRUE(goWaehrungDB->FIELDPUT("KursF", 1.17));
    goWaehrungDB->COMMIT();
    plan("M1", QDate(2022, 9, 1), {{"KTO", "301"}, {"PlanBetrag", 50.0}, {"ZP1", true}});
    const QList<Row> rows = rebuild();
    ASSERT_EQ(rows.size(), 1);
    // 50,00 / 1.17 is 42,735, rounded to 42,74. Converted back, 42,74 * 1.17 is 50,0058 and so
    // 50,01, which is why comparing base amounts alone would miss this booking.
    EXPECT_EQ(rows[0].betrag, eur("-42,74"));
    // Its base amount, as a posting computes it: a cent off the plan's.
    const Money base = data::baseAmount(rows[0].betrag, ledger::baseCurrencyRate(), *ledger::currencyRate("CHF"));
    EXPECT_EQ(base, eur("-50,01"));
    booking("301", QDate(2022, 9, 1), "-42,74",
            {{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"WE", "CHF"}, {"Betrag_BW", QVariant::fromValue(base)}});
    EXPECT_TRUE(rebuild().isEmpty());

    // Another amount in that currency still does not.
    goEADB->GOTO(goEADB->LASTREC());
    // The base amount stays at -50,01, so neither the row's amount nor the plan's base amount
    // matches any more.
    EXPECT_TRUE(goEADB->putMoney(goEADB->FIELDPOS("Betrag"), eur("-42,73")));
    goEADB->COMMIT();
    EXPECT_EQ(rebuild().size(), 1);
}

// The plan's texts reach its row whole, a unit of more than six
// characters too.
TEST_F(AutoBookingTest, ThePlansTextsReachTheRowWhole)
{
    struct Copied {
        const char* planField;
        const char* rowField;
        const char* value;
    };
    // Field names are given for both tables because they differ for the tax account: STK in the
    // plan, STKZ in the row. "Flasche" has seven characters and would show a cut at six.
    const Copied copied[] = {
        {"Menge", "Menge", "6"},         {"ME", "ME", "Flasche"},
        {"STK", "STKZ", "401"},          {"EAK", "EAK", "007"},
        {"EAName", "EAName", "Getränkemarkt Nord"}, {"Bemerkung", "Bemerkung", "Mineralwasser für Juli"},
    };
    QVariantMap texts;
    for (const Copied& c : copied)
        texts.insert(c.planField, c.value);
    plan("M1", QDate(2022, 9, 1), texts);
    ASSERT_EQ(rebuild().size(), 1);
    AUTOEADB table;
    // A freshly built table with a single row has it at record 1.
    table.GOTO(1);
    for (const Copied& c : copied)
        EXPECT_EQ(text(table, c.rowField), c.value) << c.rowField;
}

TEST_F(AutoBookingTest, PlansThatYieldNothing)
{
    // All four plans began in January, so an empty result comes from the plan itself: a code
    // without a number, automatic booking switched off, no code at all, and a step of zero, which
    // would never move on.
    plan("WX", QDate(2022, 1, 3));
    plan("M1", QDate(2022, 1, 3), {{"Auto", false}});
    plan("", QDate(2022, 1, 3));
    plan("M0", QDate(2022, 1, 3));
    EXPECT_TRUE(rebuild().isEmpty());
}

TEST_F(AutoBookingTest, OldRowsNeverSurviveAFailedRebuild)
{
    plan("M1", QDate(2022, 8, 1));
    ASSERT_EQ(rebuild().size(), 2);
    {
        // The second open server makes the rebuild fail. Seen through it, the two rows of the
        // earlier run must be gone, so that a failed rebuild offers no outdated bookings.
        AUTOEADB holder; // keeps the file from being erased
        ASSERT_TRUE(holder.USED());
        const AutoBookingGenerator::Result r = generator.FILLAUTOEADB();
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        holder.SETORDER(0);
        holder.GOTOP();
        EXPECT_TRUE(holder.EoF());
    }
    {
        // Opened afresh after the holder is closed, the table must still be empty; this rules out
        // that the rows had vanished merely from the holder's view.
        AUTOEADB after;
        after.GOTOP();
        EXPECT_TRUE(after.EoF());
    }
    // With the file free again the next run succeeds and brings back both rows, 01.08. and 01.09.
    EXPECT_EQ(rebuild().size(), 2);
}
