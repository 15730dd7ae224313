// Expected figures come from the closed annuity formulas and a separate
// cent-by-cent simulation of the bank's schedule, not from this code.
#include "calculator/finanzmathe.h"

#include "platform/testing/testenv.h"
#include "qstringprint.h"

#include <chrono>
#include <cmath>

namespace {

using calc::Plan;
using calc::SolveInput;
using calc::SolveResult;
using calc::Zahlung;

class FinanzmatheTest : public VelkaroTest {};

SolveInput input(Zahlung z, double K, double p, double n, double R, double E)
{
    SolveInput in;
    in.zahlung = z;
    in.plan = Plan{K, p, n, R, E};
    in.kapitalCaption = QStringLiteral("Kredit");
    return in;
}

// A balance of zero is written without a sign.
void expectPlainZero(double v)
{
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(std::signbit(v));
}

TEST_F(FinanzmatheTest, RoundingIsHalfAwayFromZeroOnTheDecimalValue)
{
    // 1309.665 lies just below the half in binary; the bank rounds the decimal value.
    EXPECT_EQ(calc::round2(1309.665), 1309.67);
    EXPECT_EQ(calc::round2(-2.675), -2.68);
    EXPECT_EQ(calc::round3(9.9985), 9.999);
    expectPlainZero(calc::round2(-0.0008));
    expectPlainZero(calc::round2(-0.0));
    expectPlainZero(calc::round3(-0.0004));
}

TEST_F(FinanzmatheTest, ScheduleRoundsYearlyInterestAndLeavesMonthlyInterestUnrounded)
{
    // Yearly: 16026.56 at 4 %, 3600 a year over 5 years, interest per year in cents.
    EXPECT_NEAR(calc::scheduleBalance(Zahlung::Jaehrlich, 16026.56, 4, 5, 3600), -0.01, 1e-9);
    // Monthly: the same plan with 300 a month ends a fraction of a cent below 0.
    const double monthly = calc::scheduleBalance(Zahlung::Monatlich, 16289.72, 4, 5, 300);
    EXPECT_LT(monthly, 0.0);
    EXPECT_GT(monthly, -0.001);
    // One-off: 10000 at 4.5 % for 4 years, 11925.18 paid at the end.
    EXPECT_NEAR(calc::scheduleBalance(Zahlung::Einmalig, 10000, 4.5, 4, 11925.18), 0.0, 1e-9);
    // No timing: nothing happens to the capital.
    EXPECT_EQ(calc::scheduleBalance(Zahlung::Keine, 1234.5, 5, 3, 100), 1234.5);
    // Term 0: the capital stays, also monthly.
    EXPECT_EQ(calc::scheduleBalance(Zahlung::Monatlich, 500, 5, 0, 100), 500);
}

TEST_F(FinanzmatheTest, PartYearsEarnSimpleInterestAndPayTheirShare)
{
    // 1000 at 10 %, yearly 100, 1.5 years: year 1 gives 1000 + 100 - 100 = 1000,
    // the half year 1000 + 50 - 50 = 1000.
    EXPECT_NEAR(calc::scheduleBalance(Zahlung::Jaehrlich, 1000, 10, 1.5, 100), 1000.0, 1e-9);
    // One-off over half a year: 1000 + 50 interest - 1050 paid.
    EXPECT_NEAR(calc::scheduleBalance(Zahlung::Einmalig, 1000, 10, 0.5, 1050), 0.0, 1e-9);
    // Monthly 0.25 years without interest: 3 months, no day rest.
    EXPECT_NEAR(calc::scheduleBalance(Zahlung::Monatlich, 1000, 0, 0.25, 100), 700.0, 1e-9);
    // Monthly 1/24 year without interest: half a month as 15 days, half a payment.
    EXPECT_NEAR(calc::scheduleBalance(Zahlung::Monatlich, 1000, 0, 1.0 / 24, 100), 950.0, 1e-9);
}

TEST_F(FinanzmatheTest, RestValueInClosedForm)
{
    // 100000 at 4 %, 6000 a year for 10 years: 100000*1.04^10 - 6000*(1.04^10-1)/0.04.
    const double q10 = std::pow(1.04, 10);
    const double expected = 100000 * q10 - 6000 * (q10 - 1) / 0.04;
    EXPECT_NEAR(calc::BERECHNERESTSCHULD(Zahlung::Jaehrlich, 100000, 4, 10, 6000), expected, 1e-6);
    EXPECT_EQ(calc::round2(expected), 75987.79);
    // Without interest: K - R * periods.
    EXPECT_EQ(calc::BERECHNERESTSCHULD(Zahlung::Monatlich, 12000, 0, 1, 500), 6000);
    EXPECT_EQ(calc::BERECHNERESTSCHULD(Zahlung::Jaehrlich, 12000, 0, 2, 3000), 6000);
}

struct SolveCase {
    const char* name;
    char solve; // K R D Z
    Zahlung zahlung;
    Plan fields;
    double start;  // the solved value before the reconciliation
    double result; // after it
    double balance;
    long passes;   // 0: not checked; else the most schedules the reconciliation may run
};

SolveResult run(char solve, const SolveInput& in)
{
    switch (solve) {
    case 'K': return calc::solveKapital(in);
    case 'R': return calc::solveRate(in);
    case 'D': return calc::solveLaufzeit(in);
    default: return calc::solveZinssatz(in);
    }
}

double solved(char solve, const Plan& p)
{
    switch (solve) {
    case 'K': return p.K;
    case 'R': return p.R;
    case 'D': return p.n;
    default: return p.p;
    }
}

TEST_F(FinanzmatheTest, SolvesMeetTheRoundedSchedule)
{
    const SolveCase cases[] = {
        // Loan: closed annuity 10000*0.03*1.03^5/(1.03^5-1) = 2183.5457.
        {"loan yearly payment", 'R', Zahlung::Jaehrlich, {10000, 3, 5, 0, 0}, 2183.55, 2183.55, -0.03, 0},
        {"loan yearly term", 'D', Zahlung::Jaehrlich, {10000, 3, 0, 2183.55, 0}, 4.999, 4.999, 2.08, 0},
        {"loan yearly rate", 'Z', Zahlung::Jaehrlich, {10000, 0, 5, 2183.55, 0}, 3.0, 3.0, -0.03, 0},
        // Monthly annuity 12000 at 0.5 % a month over 36 months: 365.0632.
        {"loan monthly payment", 'R', Zahlung::Monatlich, {12000, 6, 3, 0, 0}, 365.06, 365.06, 0.13, 0},
        // 20000 at 5/12 % over 60 months: 377.4247.
        {"loan monthly payment 2", 'R', Zahlung::Monatlich, {20000, 5, 5, 0, 0}, 377.42, 377.42, 0.32, 0},
        // One-off: 10000 * 1.045^4 = 11925.186.
        {"loan one-off payment", 'R', Zahlung::Einmalig, {10000, 4.5, 4, 0, 0}, 11925.19, 11925.18, 0.0, 0},
        {"loan monthly 50000", 'R', Zahlung::Monatlich, {50000, 6, 10, 0, 0}, 555.10, 555.10, 0.41, 0},
        {"loan yearly 50000", 'R', Zahlung::Jaehrlich, {50000, 6, 10, 0, 0}, 6793.40, 6793.40, -0.01, 0},
        {"loan one-off 50000", 'R', Zahlung::Einmalig, {50000, 6, 10, 0, 0}, 89542.38, 89542.39, 0.0, 0},
        {"loan yearly term 50000", 'D', Zahlung::Jaehrlich, {50000, 6, 0, 6793.40, 0}, 9.999, 9.999, 6.40, 0},
        {"loan yearly rate 50000", 'Z', Zahlung::Jaehrlich, {50000, 0, 10, 6793.40, 0}, 6.0, 6.0, -0.01, 0},
        // Without interest the payment is (K - E) / periods.
        {"zero interest monthly", 'R', Zahlung::Monatlich, {12000, 0, 1, 0, 6000}, 500, 500, 6000, 0},
        {"zero interest yearly", 'R', Zahlung::Jaehrlich, {12000, 0, 2, 0, 6000}, 3000, 3000, 6000, 0},
        // Bank: present value 3600*(1-1.04^-5)/0.04 = 16026.5604.
        {"bank yearly capital", 'K', Zahlung::Jaehrlich, {0, 4, 5, 3600, 0}, 16026.56, 16026.56, -0.01, 0},
        // 300*(1-(1+0.04/12)^-60)/(0.04/12) = 16289.7207; the schedule ends at -0.0008.
        {"bank monthly capital", 'K', Zahlung::Monatlich, {0, 4, 5, 300, 0}, 16289.72, 16289.72, 0.0, 1},
        // The closed form discounts the end value yearly (5000/1.04^5), the
        // schedule monthly: 14.62 apart, 1462 cents to walk.
        // The walk of one cent a pass would run 1463 schedules; the capital
        // is found by halving strides instead, at the same cent.
        {"bank monthly capital with end value", 'K', Zahlung::Monatlich, {0, 4, 5, 300, 5000}, 20399.36, 20384.74,
         5000, 30},
        {"bank long walk", 'K', Zahlung::Monatlich, {0, 6, 10, 400, 30000}, 52781.22, 52518.37, 30000.01, 40},
        // Some 20,170 apart: two million cents, more than the bound on passes; once refused.
        {"bank far walk", 'K', Zahlung::Monatlich, {0, 6, 30, 0, 2500000}, 435275.33, 415104.82, 2500000, 50},
        {"bank far walk with payments", 'K', Zahlung::Monatlich, {0, 6, 30, 1000, 2500000}, 602066.94, 581896.44,
         2500000.03, 50},
        // No interest and no term: the capital starts at 0 and meets the end value.
        {"bank zero term", 'K', Zahlung::Monatlich, {0, 0, 0, 100, 1234.56}, 0, 1234.56, 1234.56, 40},
        {"bank zero term large", 'K', Zahlung::Monatlich, {0, 0, 0, 100, 50000}, 0, 50000, 50000, 50},
        // With yearly payments the zero-interest capital is R*n + E.
        {"bank zero term yearly", 'K', Zahlung::Jaehrlich, {0, 0, 0, 100, 1234.56}, 1234.56, 1234.56, 1234.56, 1},
        // Half a year pays half the payment and earns 25000.00: 1025000 / 0.5 = 2050000,
        // 24,695.08 below the closed form, more cents than the bound on passes; once refused.
        {"loan yearly half year", 'R', Zahlung::Jaehrlich, {1000000, 5, 0.5, 0, 0}, 2074695.08, 2050000, 0.0, 50},
        // Loan one-off term: (5000 + 100) / 5000.11 over ln 1.02 is 0.9995 years.
        {"loan one-off term", 'D', Zahlung::Einmalig, {5000.11, 2, 0, 100, 5000}, 0.999, 0.999, 5000.01, 0},
    };
    for (const SolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        const SolveResult r = run(c.solve, input(c.zahlung, c.fields.K, c.fields.p, c.fields.n, c.fields.R,
                                                 c.fields.E));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_NEAR(r.start, c.start, 1e-9);
        EXPECT_NEAR(solved(c.solve, r.plan), c.result, 1e-9);
        EXPECT_NEAR(r.S, c.balance, 1e-9);
        if (r.S == 0.0)
            expectPlainZero(r.S);
        if (c.passes) {
            EXPECT_LE(r.passes, c.passes);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
}

TEST_F(FinanzmatheTest, ReconciliationKeepsTheLastValueOnItsStartingSide)
{
    // Payment too low (balance above 0): it rises until the balance falls
    // below, and the last payment that still leaves a balance above 0 stays.
    calc::Abgleich a = calc::ABGLEICHWERTE(QLatin1Char('R'), Zahlung::Monatlich, Plan{12000, 6, 3, 364.00, 0});
    EXPECT_NEAR(a.plan.R, 365.06, 1e-9);
    EXPECT_NEAR(a.S, 0.13, 1e-9);
    // Too high: the lowest payment that leaves a balance below 0.
    a = calc::ABGLEICHWERTE(QLatin1Char('R'), Zahlung::Monatlich, Plan{12000, 6, 3, 366.00, 0});
    EXPECT_NEAR(a.plan.R, 365.07, 1e-9);
    EXPECT_LT(a.S, 0.0);
    // The capital too, from either side, and a hit ends it there; each of
    // these is some 9,000 cents from where it starts.
    struct CapitalCase {
        double start, wanted, capital, balance;
    };
    for (const CapitalCase& c : {CapitalCase{800, 2000, 888.88, 1999.98}, CapitalCase{1000, 2000, 888.89, 2000.01},
                                 CapitalCase{800, 2000.01, 888.89, 2000.01}}) {
        SCOPED_TRACE(c.start);
        a = calc::ABGLEICHWERTE(QLatin1Char('K'), Zahlung::Jaehrlich, Plan{c.start, 50, 2, 0, c.wanted});
        EXPECT_NEAR(a.plan.K, c.capital, 1e-9);
        EXPECT_NEAR(a.S, c.balance, 1e-9);
        EXPECT_LE(a.passes, 40);
    }
    // A hit on the first pass changes nothing but K, which goes to cents.
    a = calc::ABGLEICHWERTE(QLatin1Char('R'), Zahlung::Keine, Plan{100.004, 5, 1, 7, 100});
    EXPECT_EQ(a.passes, 1);
    EXPECT_EQ(a.plan.K, 100.0);
    EXPECT_EQ(a.plan.R, 7.0);
    // A target with more decimals than cents is never met: the loop ends after
    // the first change of direction (the preset example: 75987.79... aimed at).
    const double target = calc::BERECHNERESTSCHULD(Zahlung::Jaehrlich, 100000, 4, 10, 6000);
    a = calc::ABGLEICHWERTE(QLatin1Char('R'), Zahlung::Jaehrlich, Plan{100000, 4, 10, 6000, target});
    EXPECT_NEAR(a.plan.R, 6000.0, 1e-9);
    EXPECT_NEAR(a.S, 75987.78, 1e-9);
}

TEST_F(FinanzmatheTest, InitialRepaymentPresetGivesPaymentAndAimsAtItsRestValue)
{
    SolveInput in = input(Zahlung::Jaehrlich, 100000, 4, 10, 0, 0);
    in.vorgabeTilgung = true;
    in.tilgung = 2;
    SolveResult r = calc::solveRate(in);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r.plan.R, 6000.0, 1e-9);
    EXPECT_NEAR(r.S, 75987.78, 1e-9);
    // A preset so large that the rest value is negative is no error.
    in.tilgung = 20;
    in.plan.n = 10;
    r = calc::solveRate(in);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_LT(r.S, 0.0);
    // A typed negative rest value is.
    in.vorgabeTilgung = false;
    in.plan.E = -1;
    EXPECT_EQ(calc::solveRate(in).error, calc::textNegativ());
}

struct RefusalCase {
    const char* name;
    char solve;
    Zahlung zahlung;
    Plan fields;
    QString message;
};

TEST_F(FinanzmatheTest, RefusalsNameTheirReason)
{
    const RefusalCase cases[] = {
        {"negative rate", 'K', Zahlung::Monatlich, {0, -1, 5, 100, 0}, calc::textNegativ()},
        {"negative capital", 'R', Zahlung::Monatlich, {-1, 5, 5, 0, 0}, calc::textNegativ()},
        {"negative payment", 'D', Zahlung::Jaehrlich, {1000, 5, 0, -10, 0}, calc::textNegativ()},
        {"negative term", 'Z', Zahlung::Jaehrlich, {1000, 0, -2, 100, 0}, calc::textNegativ()},
        // The typed negative term keeps its own message before the range check.
        {"negative term, capital", 'K', Zahlung::Jaehrlich, {0, 5, -2, 100, 0}, calc::textNegativ()},
        {"term above 100", 'K', Zahlung::Jaehrlich, {0, 5, 101, 100, 0}, calc::textLaufzeit()},
        {"term above 100, payment", 'R', Zahlung::Jaehrlich, {1000, 5, 150, 0, 0}, calc::textLaufzeit()},
        // Rate solve with K equal to the total of payments and end value.
        {"rate total equal", 'Z', Zahlung::Jaehrlich, {5500, 0, 5, 1000, 500}, calc::textEndkapitalZuKlein()},
        {"rate total equal monthly", 'Z', Zahlung::Monatlich, {12500, 0, 1, 1000, 500},
         calc::textEndkapitalZuKlein()},
        {"rate without timing", 'Z', Zahlung::Keine, {1, 0, 5, 1000, 500}, calc::textEndkapitalZuKlein()},
        // Payment solve: E / q^n not below K.
        {"end value too high", 'R', Zahlung::Jaehrlich, {1000, 0, 5, 0, 1000}, calc::textEndkapitalZuKlein()},
        {"term capital too small", 'D', Zahlung::Einmalig, {5000.09, 2, 0, 100, 5000},
         QStringLiteral("Der Vorgabewert beim Kredit ist zu klein!")},
        {"term capital equal end value", 'D', Zahlung::Jaehrlich, {10000, 1, 0, 100, 10000},
         QStringLiteral("Der Vorgabewert beim Kredit ist zu klein!")},
        // Divisions by zero of the one-off closed forms.
        {"one-off term without interest", 'D', Zahlung::Einmalig, {1000, 0, 0, 100, 0}, calc::textKeineBerechnung()},
        {"one-off term without capital", 'D', Zahlung::Einmalig, {0, 5, 0, 100, 0}, calc::textKeineBerechnung()},
        {"one-off rate without capital", 'Z', Zahlung::Einmalig, {0, 0, 5, 100, 0}, calc::textKeineBerechnung()},
        {"one-off rate without term", 'Z', Zahlung::Einmalig, {50, 0, 0, 100, 0}, calc::textKeineBerechnung()},
        // One-off term formula giving a negative term (R + E below K).
        {"one-off negative term", 'D', Zahlung::Einmalig, {5000, 2, 0, 100, 0}, calc::textLaufzeit()},
        // Payments that never outgrow the interest: 400 < 5 % of 10000.
        {"term search without end", 'D', Zahlung::Jaehrlich, {10000, 5, 0, 400, 0}, calc::textLaufzeit()},
        {"term search without end monthly", 'D', Zahlung::Monatlich, {10000, 6, 0, 40, 0}, calc::textLaufzeit()},
        // Payment 0 in the term solve: the term walks until it leaves the range.
        {"term walk without payment", 'D', Zahlung::Jaehrlich, {1000, 5, 0, 0, 0}, calc::textLaufzeit()},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SolveInput in = input(c.zahlung, c.fields.K, c.fields.p, c.fields.n, c.fields.R, c.fields.E);
        const SolveResult r = run(c.solve, in);
        EXPECT_EQ(r.error, c.message);
    }
    // The check of the term solve uses the divisor 100000: a capital of
    // 10000.11 passes at 1 % with an end value of 10000, 10000.09 does not.
    SolveInput in = input(Zahlung::Jaehrlich, 10000.11, 1, 0, 100, 10000);
    EXPECT_NE(calc::solveLaufzeit(in).error, QStringLiteral("Der Vorgabewert beim Kredit ist zu klein!"));
    in.plan.K = 10000.09;
    in.kapitalCaption = QStringLiteral("Anfangskapital");
    EXPECT_EQ(calc::solveLaufzeit(in).error, QStringLiteral("Der Vorgabewert beim Anfangskapital ist zu klein!"));
}

TEST_F(FinanzmatheTest, PaymentSolveWithTermZeroStopsAtThePassBound)
{
    // The payment does not move the balance when the term is 0.
    const SolveResult r = calc::solveRate(input(Zahlung::Monatlich, 1000, 5, 0, 0, 0));
    EXPECT_EQ(r.error, calc::textKeinErgebnis());
}

// A clock that moves one second each time it is read.
class SteppingClock : public rt::FakeClock {
public:
    qint64 ticks() const override
    {
        ++reads;
        return reads * 1000;
    }
    mutable qint64 reads = 0;
};

TEST_F(FinanzmatheTest, SearchesStopAfterTenSecondsOfTheClock)
{
    SteppingClock stepping;
    rt::Clock::setInstance(&stepping);
    // Rate search with a small capital against large payments: many steps up.
    const SolveResult r = calc::solveZinssatz(input(Zahlung::Jaehrlich, 100, 0, 10, 1000, 0));
    rt::Clock::setInstance(&clock);
    EXPECT_EQ(r.error, calc::textKeinErgebnis());
    // One reading at the start, one before each repetition: the 12th is 11 seconds on.
    EXPECT_EQ(stepping.reads, 12);
    // The same search with the clock standing still finds its rate.
    const SolveResult still = calc::solveZinssatz(input(Zahlung::Jaehrlich, 9000, 0, 10, 1000, 0));
    ASSERT_TRUE(still.ok()) << still.error.toStdString();
    // 1000 a year for 10 years is worth 9000 at about 1.96 %.
    const double q = 1 + still.plan.p / 100;
    EXPECT_NEAR(1000 * (1 - std::pow(q, -10)) / (q - 1), 9000, 5);
}

} // namespace
