// Figures from the closed forms (annuity due for savings, present values)
// and from a separate simulation of the three schedules.
#include "calculator/sparrechnung.h"
#include "calculator/zahlungsliste.h"

#include "platform/testing/testenv.h"
#include "qstringprint.h"

#include <cmath>

namespace {

using calc::ListenZeile;
using calc::Seite;
using calc::Zahlung;
using calc::Zahlungsliste;

class ZahlungslisteTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        calc::applyNumberSettings(QLocale(QLocale::German, QLocale::Germany));
    }
};

// The cell of a row under its column name, as the list shows it.
QString cell(Seite seite, const ListenZeile& z, const QString& column)
{
    for (const auto& [name, text] : calc::zellen(seite, z))
        if (name == column)
            return text;
    return QStringLiteral("<none>");
}

// Compares the named cells of one row with their texts.
void expectCells(Seite seite, const ListenZeile& z, std::initializer_list<std::pair<const char*, const char*>> cells)
{
    for (const auto& [column, text] : cells)
        EXPECT_EQ(cell(seite, z, column), text) << column;
}

calc::SparEingabe eingabe(Zahlung z, double A, double R, double p, double D, double K)
{
    calc::SparEingabe in;
    in.zahlung = z;
    in.A = A;
    in.R = R;
    in.p = p;
    in.D = D;
    in.K = K;
    return in;
}

QStringList names(const QList<calc::ListenSpalte>& columns)
{
    QStringList out;
    for (const auto& c : columns)
        out << c.name + QLatin1Char('/') + QString::number(c.width) + QLatin1Char('/') + c.caption
                + QLatin1Char('/') + QString::number(c.alignment);
    return out;
}

TEST_F(ZahlungslisteTest, ColumnsFollowPageAndTiming)
{
    EXPECT_EQ(names(calc::spaltenBankrente(Zahlung::Monatlich)),
              (QStringList{"MONAT/7/Monat/0", "JAHR/4/Jahr/0", "RATE/9/Monatsrate/1", "ZAHLBETRAG/10/ges. Zalbetrag/1",
                           "ZINSEN/7/Zinsen/1", "GZINSEN/9/ges. Zinsen/1", "ZINSESZINS/12/davon Zinseszins/1",
                           "RESTKAPITAL/9/Restkapital/1"}));
    EXPECT_EQ(names(calc::spaltenKredit(Zahlung::Monatlich)),
              (QStringList{"MONAT/7/Monat/0", "JAHR/4/Jahr/0", "RATE/8/Monatsrate/1", "TILGUNG/8/Tilgung/1",
                           "ZINSEN/8/Zinsen/1", "GZINSEN/9/ges. Zinsen/1", "ZAHLBETRAG/10/ges. Zalbetrag/1",
                           "RESTSCHULD/9/Restschuld/1"}));
    EXPECT_EQ(names(calc::spaltenKredit(Zahlung::Einmalig)),
              (QStringList{"JAHR/4/Jahr/0", "RATE/9/Einmalrate/1", "ZINSEN/8/Zinsen/1", "GZINSEN/9/ges. Zinsen/1",
                           "ZAHLBETRAG/10/ges. Zalbetrag/1", "RESTSCHULD/9/Restschuld/1"}));
    EXPECT_EQ(names(calc::spaltenSparen(Zahlung::Jaehrlich)),
              (QStringList{"JAHR/4/Jahr/0", "RATE/9/Jahresrate/1", "ZAHLBETRAG/10/ges. Zalbetrag/1",
                           "ZINSEN/7/Zinsen/1", "GZINSEN/9/ges. Zinsen/1", "ZINSESZINS/12/davon Zinseszins/1",
                           "KAPITAL/9/Endkapital/1"}));
    // No timing: neither month nor payment column.
    EXPECT_EQ(calc::spaltenSparen(Zahlung::Keine).first().name, QStringLiteral("JAHR"));
    EXPECT_EQ(calc::spaltenSparen(Zahlung::Keine)[1].name, QStringLiteral("ZAHLBETRAG"));
}

TEST_F(ZahlungslisteTest, BankYearlyRoundsEachYearsInterestOnItsDecimalValue)
{
    const Zahlungsliste l = calc::listeBankrente(Zahlung::Jaehrlich, 50000, 5, 10, 6000, false);
    ASSERT_EQ(l.zeilen.size(), 10);
    const ListenZeile& y1 = l.zeilen.first();
    EXPECT_EQ(cell(Seite::Bankrente, y1, "ZINSEN"), "2.500,00");
    EXPECT_EQ(cell(Seite::Bankrente, y1, "RESTKAPITAL"), "46.500,00");
    const ListenZeile& y10 = l.zeilen.last();
    // GZINSEN: 15977.37 if the year-7 interest 1309.665 were rounded on its binary value.
    expectCells(Seite::Bankrente, y10, {{"JAHR", "10"}, {"ZINSEN", "570,35"}, {"GZINSEN", "15.977,38"},
                                        {"ZINSESZINS", "770,35"}, {"RESTKAPITAL", "5.977,38"},
                                        {"ZAHLBETRAG", "60.000,00"}});
    EXPECT_EQ(calc::betragText(l.zinseszins), "798,87");
    EXPECT_EQ(cell(Seite::Bankrente, y10, "MONAT"), "<none>");

    const Zahlungsliste k = calc::listeBankrente(Zahlung::Jaehrlich, 16026.56, 4, 5, 3600, false);
    ASSERT_EQ(k.zeilen.size(), 5);
    expectCells(Seite::Bankrente, k.zeilen[0], {{"ZINSEN", "641,06"}, {"RESTKAPITAL", "13.067,62"}});
    expectCells(Seite::Bankrente, k.zeilen[4], {{"ZINSEN", "138,46"}, {"GZINSEN", "1.973,43"}, {"ZINSESZINS", "73,40"},
                                                {"RESTKAPITAL", "-0,01"}});
    EXPECT_EQ(calc::betragText(k.zinseszins), "78,94");
}

TEST_F(ZahlungslisteTest, BankMonthlyWithYearSumsAndOnlyYearValues)
{
    const Zahlungsliste l = calc::listeBankrente(Zahlung::Monatlich, 20000, 3, 2, 500, false);
    ASSERT_EQ(l.zeilen.size(), 26);
    expectCells(Seite::Bankrente, l.zeilen[0], {{"MONAT", "1"}, {"ZINSEN", "50,00"}, {"RESTKAPITAL", "19.550,00"}});
    const ListenZeile& s1 = l.zeilen[12];
    EXPECT_EQ(s1.monat, "Summe");
    expectCells(Seite::Bankrente, s1, {{"RATE", "6.000,00"}, {"ZINSEN", "525,13"}, {"ZINSESZINS", "1,31"},
                                       {"RESTKAPITAL", "14.525,13"}});
    const ListenZeile& s2 = l.zeilen.last();
    expectCells(Seite::Bankrente, s2, {{"GZINSEN", "883,73"}, {"ZINSESZINS", "2,21"}, {"RESTKAPITAL", "8.883,73"}});

    const Zahlungsliste years = calc::listeBankrente(Zahlung::Monatlich, 20000, 3, 2, 500, true);
    ASSERT_EQ(years.zeilen.size(), 2);
    EXPECT_EQ(calc::zellen(Seite::Bankrente, years.zeilen[0]), calc::zellen(Seite::Bankrente, s1));
    EXPECT_EQ(calc::zellen(Seite::Bankrente, years.zeilen[1]), calc::zellen(Seite::Bankrente, s2));

    // The worked example with a partial year of six months and 18 days.
    const Zahlungsliste part = calc::listeBankrente(Zahlung::Monatlich, 10000, 4, 1.55, 500, false);
    ASSERT_EQ(part.zeilen.size(), 21);
    EXPECT_EQ(cell(Seite::Bankrente, part.zeilen[12], "RESTKAPITAL"), "4.296,18");
    const ListenZeile& day = part.zeilen[19];
    EXPECT_EQ(day.monat, "7");
    EXPECT_EQ(day.jahr, 2);
    EXPECT_EQ(cell(Seite::Bankrente, day, "RATE"), "300,00");
    const ListenZeile& sum = part.zeilen[20];
    expectCells(Seite::Bankrente, sum, {{"RATE", "3.300,00"}, {"ZINSEN", "64,25"}, {"GZINSEN", "360,43"},
                                        {"ZINSESZINS", "1,20"}, {"RESTKAPITAL", "1.060,43"}});
}

TEST_F(ZahlungslisteTest, BankOneOffPaysAtTheEndOfThePartialYear)
{
    const Zahlungsliste l = calc::listeBankrente(Zahlung::Einmalig, 1000, 10, 1.5, 1150, false);
    ASSERT_EQ(l.zeilen.size(), 2);
    // Year 1: interest 100, nothing paid yet.
    expectCells(Seite::Bankrente, l.zeilen[0], {{"RATE", "0,00"}, {"RESTKAPITAL", "1.100,00"}});
    // Half a year: 55 interest, then the payment.
    expectCells(Seite::Bankrente, l.zeilen[1], {{"JAHR", "2"}, {"ZINSEN", "55,00"}, {"RATE", "1.150,00"},
                                                {"RESTKAPITAL", "5,00"}});
}

TEST_F(ZahlungslisteTest, LoanYearlyAndMonthly)
{
    const Zahlungsliste y = calc::listeKredit(Zahlung::Jaehrlich, 10000, 3, 5, 2183.55, false);
    ASSERT_EQ(y.zeilen.size(), 5);
    expectCells(Seite::Kredit, y.zeilen[0], {{"TILGUNG", "1.883,55"}, {"ZINSEN", "300,00"},
                                             {"RESTSCHULD", "8.116,45"}});
    expectCells(Seite::Kredit, y.zeilen[4], {{"TILGUNG", "2.119,95"}, {"ZINSEN", "63,60"}, {"GZINSEN", "917,72"},
                                             {"ZAHLBETRAG", "10.917,75"}, {"RESTSCHULD", "-0,03"}});
    EXPECT_EQ(calc::zahlText(y.ende, 2), "-0,03");
    EXPECT_EQ(calc::zahlText(y.tilgung, 2), "18,84");
    EXPECT_EQ(calc::zahlText(y.zinsen, 2), "917,72");

    const Zahlungsliste m = calc::listeKredit(Zahlung::Monatlich, 12000, 6, 3, 365.06, false);
    ASSERT_EQ(m.zeilen.size(), 39);
    const ListenZeile& s1 = m.zeilen[12];
    expectCells(Seite::Kredit, s1, {{"TILGUNG", "3.763,09"}, {"ZINSEN", "617,63"}, {"RESTSCHULD", "8.236,91"}});
    EXPECT_EQ(cell(Seite::Kredit, m.zeilen.last(), "RESTSCHULD"), "0,13");
    EXPECT_EQ(calc::zahlText(m.tilgung, 2), "30,51");

    // The worked example with half a year: 2000 paid, 89.88 interest.
    const Zahlungsliste half = calc::listeKredit(Zahlung::Jaehrlich, 10000, 6, 2.5, 4000, false);
    ASSERT_EQ(half.zeilen.size(), 3);
    expectCells(Seite::Kredit, half.zeilen[2], {{"RATE", "2.000,00"}, {"TILGUNG", "1.910,12"}, {"ZINSEN", "89,88"},
                                                {"RESTSCHULD", "1.085,88"}});
    EXPECT_EQ(calc::zahlText(half.tilgung, 2), "34,00");

    // A loan beyond the picture's eight places: its rest debt whole.
    const Zahlungsliste big = calc::listeKredit(Zahlung::Jaehrlich, 150000000, 5, 10, 20000000, false);
    ASSERT_EQ(big.zeilen.size(), 10);
    expectCells(Seite::Kredit, big.zeilen[0], {{"TILGUNG", "12.500.000,00"}, {"ZINSEN", "7.500.000,00"},
                                               {"RESTSCHULD", "137.500.000,00"}});
    expectCells(Seite::Kredit, big.zeilen[1], {{"TILGUNG", "13.125.000,00"}, {"RESTSCHULD", "124.375.000,00"}});
}

TEST_F(ZahlungslisteTest, LoanEdgeCases)
{
    // No loan: no division, the initial repayment is 0.
    const Zahlungsliste zero = calc::listeKredit(Zahlung::Monatlich, 0, 6, 1, 100, false);
    EXPECT_EQ(zero.zeilen.size(), 13);
    EXPECT_EQ(calc::zahlText(zero.tilgung, 2), "0,00");
    EXPECT_TRUE(std::isfinite(zero.ende));
    // One-off: the debt grows by the rounded interest until the payment.
    const Zahlungsliste once = calc::listeKredit(Zahlung::Einmalig, 10000, 4.5, 4, 11925.18, false);
    ASSERT_EQ(once.zeilen.size(), 4);
    EXPECT_EQ(cell(Seite::Kredit, once.zeilen[0], "RESTSCHULD"), "10.450,00");
    EXPECT_EQ(cell(Seite::Kredit, once.zeilen[0], "RATE"), "0,00");
    EXPECT_EQ(cell(Seite::Kredit, once.zeilen[3], "RESTSCHULD"), "0,00");
    EXPECT_EQ(once.tilgung, 0.0);
    // No timing: no rows, the rest debt is the loan.
    const Zahlungsliste none = calc::listeKredit(Zahlung::Keine, 5000, 6, 3, 100, false);
    EXPECT_TRUE(none.zeilen.isEmpty());
    EXPECT_EQ(none.ende, 5000.0);
    // A term outside 0 to 100 years builds nothing.
    EXPECT_FALSE(calc::listeKredit(Zahlung::Monatlich, 5000, 6, -1, 100, false).gueltig);
    EXPECT_FALSE(calc::listeBankrente(Zahlung::Monatlich, 5000, 6, 150, 100, false).gueltig);
    EXPECT_FALSE(calc::listeSparen(Zahlung::Monatlich, 5000, 6, 5, 100.5, false).gueltig);
    EXPECT_TRUE(calc::listeSparen(Zahlung::Monatlich, 5000, 6, 5, 100, false).gueltig);
    // A term below one year: the partial year is year 1.
    const Zahlungsliste short_ = calc::listeKredit(Zahlung::Monatlich, 1000, 6, 0.25, 100, false);
    ASSERT_EQ(short_.zeilen.size(), 4);
    EXPECT_EQ(short_.zeilen[0].jahr, 1);
    EXPECT_EQ(short_.zeilen[3].monat, "Summe");
}

TEST_F(ZahlungslisteTest, SavingsMonthlyWithADayRow)
{
    const Zahlungsliste l = calc::listeSparen(Zahlung::Monatlich, 500, 50, 3, 2.6, false);
    ASSERT_EQ(l.zeilen.size(), 35);
    const ListenZeile& s1 = l.zeilen[12];
    EXPECT_EQ(cell(Seite::Sparen, s1, "ZINSEN"), "24,75");
    EXPECT_EQ(cell(Seite::Sparen, s1, "KAPITAL"), "1.124,75");
    const ListenZeile& day = l.zeilen[33];
    EXPECT_EQ(day.monat, "8 (6 Tg)");
    EXPECT_EQ(cell(Seite::Sparen, day, "RATE"), "10,00");
    const ListenZeile& last = l.zeilen[34];
    EXPECT_EQ(last.monat, "Summe");
    expectCells(Seite::Sparen, last, {{"RATE", "360,00"}, {"ZINSEN", "35,51"}, {"GZINSEN", "103,75"},
                                      {"ZINSESZINS", "1,99"}, {"KAPITAL", "2.163,75"}});
    EXPECT_EQ(calc::betragText(l.ende), "2.163,75");

    // The page's defaults: 100 a month at 5 % for 10 years. Year-end value of
    // twelve monthly payments with simple interest: 100 * (12 + 6.5 * 0.05).
    const Zahlungsliste d = calc::listeSparen(Zahlung::Monatlich, 0, 100, 5, 10, false);
    EXPECT_EQ(d.zeilen.size(), 130);
    double closed = 0;
    for (int y = 0; y < 10; ++y)
        closed = closed * 1.05 + 100 * (12 + 6.5 * 0.05);
    EXPECT_NEAR(d.ende, closed, 1e-6);
    EXPECT_EQ(calc::betragText(d.ende), "15.502,25");
    EXPECT_EQ(calc::betragText(d.zinsen), "3.502,25");
    EXPECT_EQ(calc::betragText(d.zinseszins), "477,25");
    EXPECT_EQ(calc::listeSparen(Zahlung::Monatlich, 0, 100, 5, 10, true).zeilen.size(), 10);
}

TEST_F(ZahlungslisteTest, SavingsOneOffAndYearly)
{
    // Closed forms: one-off 2300 * 1.04^6, yearly annuity due 2000 * 1.04^6 + 300 * ((1.04^7 - 1) / 0.04 - 1).
    const Zahlungsliste once = calc::listeSparen(Zahlung::Einmalig, 2000, 300, 4, 6, false);
    EXPECT_NEAR(once.ende, 2300 * std::pow(1.04, 6), 1e-6);
    EXPECT_EQ(calc::betragText(once.ende), "2.910,23");
    EXPECT_EQ(calc::betragText(once.zinsen), "610,23");
    EXPECT_EQ(calc::betragText(once.zinseszins), "58,23");
    // The payment shows only in year 1.
    EXPECT_EQ(cell(Seite::Sparen, once.zeilen[0], "RATE"), "300,00");
    EXPECT_EQ(cell(Seite::Sparen, once.zeilen[1], "RATE"), "<none>");
    const Zahlungsliste yearly = calc::listeSparen(Zahlung::Jaehrlich, 2000, 300, 4, 6, false);
    EXPECT_NEAR(yearly.ende, 2000 * std::pow(1.04, 6) + 300 * ((std::pow(1.04, 7) - 1) / 0.04 - 1), 1e-6);
    EXPECT_EQ(calc::betragText(yearly.ende), "4.600,13");
    EXPECT_EQ(calc::betragText(yearly.zinsen), "800,13");
    EXPECT_EQ(calc::betragText(yearly.zinseszins), "68,13");
    // Term 0: no rows; one-off keeps A + R, the others A.
    EXPECT_EQ(calc::listeSparen(Zahlung::Einmalig, 1000, 100, 5, 0, false).ende, 1100.0);
    EXPECT_EQ(calc::listeSparen(Zahlung::Monatlich, 1000, 100, 5, 0, false).ende, 1000.0);
    EXPECT_TRUE(calc::listeSparen(Zahlung::Monatlich, 1000, 100, 5, 0, false).zeilen.isEmpty());
    // A one-off term under a year: the single row is year 1 and shows the payment.
    const Zahlungsliste part = calc::listeSparen(Zahlung::Einmalig, 0, 100, 5, 0.5, false);
    ASSERT_EQ(part.zeilen.size(), 1);
    EXPECT_EQ(cell(Seite::Sparen, part.zeilen[0], "RATE"), "100,00");
    // Ten million over 40 years at 6 % grow past the picture: the capital whole.
    const Zahlungsliste grown = calc::listeSparen(Zahlung::Einmalig, 10000000, 0, 6, 40, false);
    ASSERT_EQ(grown.zeilen.size(), 40);
    EXPECT_NEAR(grown.ende, 1e7 * std::pow(1.06, 40), 0.005);
    EXPECT_EQ(cell(Seite::Sparen, grown.zeilen.last(), "KAPITAL"), "102.857.179,37");
    EXPECT_EQ(calc::betragText(grown.ende), "102.857.179,37");
}

TEST_F(ZahlungslisteTest, SavingsSolvesReconcileAgainstTheList)
{
    calc::SparEingabe in = eingabe(Zahlung::Monatlich, 500, 0, 3, 2.6, 2200);
    calc::SparErgebnis r = calc::sparRate(in);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_NEAR(r.value, 51.12, 1e-9);
    EXPECT_TRUE(r.save);
    EXPECT_EQ(calc::betragText(calc::sparEndkapital(Zahlung::Monatlich, 500, 51.12, 3, 2.6)), "2.200,12");

    // The worked example: the closed form 111.14 steps down to 111.10.
    in = eingabe(Zahlung::Monatlich, 1000, 0, 5, 10.5, 20000);
    r = calc::sparRate(in);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r.start, 111.14, 1e-9);
    EXPECT_NEAR(r.value, 111.10, 1e-9);

    in = eingabe(Zahlung::Jaehrlich, 1000, 0, 4, 6, 4000);
    r = calc::sparRate(in);
    ASSERT_TRUE(r.ok());
    // Annuity due: (4000 - 1000 * 1.04^6) / ((1.04^7 - 1) / 0.04 - 1) = 396.43.
    EXPECT_NEAR(r.value, 396.43, 1e-9);

    in = eingabe(Zahlung::Jaehrlich, 1000, 300, 4, 0, 4000);
    r = calc::sparLaufzeit(in);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_NEAR(r.value, 7.481, 1e-9);
    EXPECT_EQ(calc::betragText(calc::sparEndkapital(Zahlung::Jaehrlich, 1000, 300, 4, 7.481)), "4.000,01");
}

// A start capital whose interest outgrows the payments makes the repeated
// substitution of the term swing away from its result: the term is then
// found by halving, and reconciled against the list as any other.
TEST_F(ZahlungslisteTest, SavingsTermSolveWhereTheSubstitutionSwingsAway)
{
    struct Case {
        Zahlung zahlung;
        double A, R, p, K;
    };
    const Case cases[] = {{Zahlung::Jaehrlich, 50000, 1200, 3, 80000},
                          {Zahlung::Jaehrlich, 20000, 600, 4, 40000},
                          {Zahlung::Monatlich, 20000, 50, 4, 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.A);
        const calc::SparErgebnis r = calc::sparLaufzeit(eingabe(c.zahlung, c.A, c.R, c.p, 0, c.K));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // No neighbour on the 0.001 grid of terms comes closer to the target.
        auto off = [&](double d) { return std::fabs(calc::sparEndkapital(c.zahlung, c.A, c.R, c.p, d) - c.K); };
        EXPECT_LE(off(r.value), off(r.value + 0.001));
        EXPECT_LE(off(r.value), off(r.value - 0.001));
        EXPECT_LT(off(r.value), 2.0);
    }
    // The first plan's list reaches 80.000 in 9,620 years.
    EXPECT_NEAR(calc::sparLaufzeit(eingabe(Zahlung::Jaehrlich, 50000, 1200, 3, 0, 80000)).value, 9.620, 1e-9);
    // Beyond 100 years it stays refused.
    EXPECT_EQ(calc::sparLaufzeit(eingabe(Zahlung::Jaehrlich, 50000, 10, 0.1, 0, 10000000)).error, calc::textKeineBerechnung());
}

TEST_F(ZahlungslisteTest, SavingsRateSolveFindsTheRateAndDoesNotSave)
{
    // Check against the list: the solved rate brings the end capital near the target.
    for (Zahlung z : {Zahlung::Jaehrlich, Zahlung::Monatlich, Zahlung::Einmalig}) {
        const calc::SparEingabe in =
            eingabe(z, 1000, z == Zahlung::Monatlich ? 50 : 600, 0, 8, z == Zahlung::Einmalig ? 2500 : 7000);
        const calc::SparErgebnis r = calc::sparZinssatz(in);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_FALSE(r.save);
        const double at = calc::sparEndkapital(z, in.A, in.R, r.value, in.D);
        const double up = calc::sparEndkapital(z, in.A, in.R, r.value + 0.001, in.D);
        const double down = calc::sparEndkapital(z, in.A, in.R, r.value - 0.001, in.D);
        // No neighbour on the 0.001 grid is closer to the target.
        EXPECT_LE(std::fabs(calc::round2(at) - in.K), std::fabs(calc::round2(up) - in.K) + 1e-9);
        EXPECT_LE(std::fabs(calc::round2(at) - in.K), std::fabs(calc::round2(down) - in.K) + 1e-9);
    }
    // Without payments the start capital alone reaches the target, as in
    // the one-off mode: 10.000 to 15.000 in 10 years at about 4,138 %.
    for (Zahlung z : {Zahlung::Jaehrlich, Zahlung::Monatlich, Zahlung::Einmalig}) {
        const calc::SparErgebnis r = calc::sparZinssatz(eingabe(z, 10000, 0, 0, 10, 15000));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_NEAR(r.value, 4.138, 5e-4);
        EXPECT_NEAR(calc::sparEndkapital(z, 10000, 0, r.value, 10), 15000, 0.005);
    }
    EXPECT_EQ(calc::sparZinssatz(eingabe(Zahlung::Jaehrlich, 0, 0, 0, 10, 15000)).error, calc::textKeineBerechnung());
    // Monthly with a term of 0: the rate is 0 without reconciliation.
    const calc::SparErgebnis zero = calc::sparZinssatz(eingabe(Zahlung::Monatlich, 100, 10, 0, 0, 500));
    ASSERT_TRUE(zero.ok());
    EXPECT_EQ(zero.value, 0.0);
}

TEST_F(ZahlungslisteTest, SavingsRefusals)
{
    // The end capital already reached by the start capital.
    EXPECT_EQ(calc::sparRate(eingabe(Zahlung::Monatlich, 1000, 0, 0, 5, 1000)).error, calc::textEndkapitalZuKlein());
    EXPECT_TRUE(calc::sparRate(eingabe(Zahlung::Monatlich, 1000, 0, 0, 5, 1000.5)).ok());
    EXPECT_EQ(calc::sparRate(eingabe(Zahlung::Monatlich, -1, 0, 0, 5, 1000)).error, calc::textNegativ());
    EXPECT_EQ(calc::sparLaufzeit(eingabe(Zahlung::Jaehrlich, 1000, 10, 5, 0, 999)).error,
              calc::textEndkapitalZuKlein());
    // The term check uses the divisor 100000: below A * q passes.
    EXPECT_TRUE(calc::sparLaufzeit(eingabe(Zahlung::Jaehrlich, 1000, 10, 5, 1, 1020)).error !=
                calc::textEndkapitalZuKlein());
    EXPECT_EQ(calc::sparZinssatz(eingabe(Zahlung::Keine, 0, 10, 0, 5, 1000)).error, calc::textEndkapitalZuKlein());
    EXPECT_EQ(calc::sparZinssatz(eingabe(Zahlung::Jaehrlich, 0, 100, 0, 5, 499)).error, calc::textEndkapitalZuKlein());
    // Terms outside 0 to 100 years.
    EXPECT_EQ(calc::sparRate(eingabe(Zahlung::Monatlich, 0, 0, 5, 150, 1000)).error, calc::textLaufzeit());
    EXPECT_EQ(calc::sparZinssatz(eingabe(Zahlung::Monatlich, 0, 10, 0, 101, 100000)).error, calc::textLaufzeit());
    EXPECT_EQ(calc::sparKapitalPruefung(eingabe(Zahlung::Monatlich, 0, 10, 5, -1, 0)), calc::textNegativ());
    EXPECT_EQ(calc::sparKapitalPruefung(eingabe(Zahlung::Monatlich, 0, 10, 5, 150, 0)), calc::textLaufzeit());
    // The term solve keeps a typed term where no formula applies; outside the range it is refused.
    EXPECT_EQ(calc::sparLaufzeit(eingabe(Zahlung::Monatlich, 100, 0, 5, -1, 1000)).error, calc::textLaufzeit());
    // Divisions the checks let through.
    EXPECT_EQ(calc::sparRate(eingabe(Zahlung::Jaehrlich, 0, 0, 5, 0, 1000)).error, calc::textKeineBerechnung());
    EXPECT_EQ(calc::sparRate(eingabe(Zahlung::Monatlich, 0, 0, 5, 0, 1000)).error, calc::textKeineBerechnung());
    EXPECT_EQ(calc::sparLaufzeit(eingabe(Zahlung::Einmalig, 0, 100, 5, 0, 0)).error, calc::textKeineBerechnung());
    // No timing: the payment is 0 and the term stays, both without reconciliation.
    const calc::SparErgebnis rate = calc::sparRate(eingabe(Zahlung::Keine, 0, 0, 5, 5, 1000));
    ASSERT_TRUE(rate.ok());
    EXPECT_EQ(rate.value, 0.0);
    const calc::SparErgebnis term = calc::sparLaufzeit(eingabe(Zahlung::Keine, 0, 10, 5, 7.25, 1000));
    ASSERT_TRUE(term.ok());
    EXPECT_EQ(term.value, 7.25);
    // A reconciliation that cannot move the capital stops at the pass bound.
    EXPECT_EQ(calc::sparRate(eingabe(Zahlung::Jaehrlich, 0, 0, 0, 0, 1000)).error, calc::textKeinErgebnis());
}

// A clock that moves one second each time it is read.
class SteppingClock : public rt::FakeClock {
public:
    qint64 ticks() const override { return ++reads * 1000; }
    mutable qint64 reads = 0;
};

TEST_F(ZahlungslisteTest, TermIterationStopsAfterTenSecondsAndGoesOn)
{
    // A start capital large against the payment: the fixed-point iteration
    // swings around its result for about fifty rounds.
    const calc::SparEingabe in = eingabe(Zahlung::Jaehrlich, 1000, 50, 4, 0, 3000);
    const calc::SparErgebnis still = calc::sparLaufzeit(in);
    ASSERT_TRUE(still.ok()) << still.error.toStdString();
    SteppingClock stepping;
    rt::Clock::setInstance(&stepping);
    const calc::SparErgebnis r = calc::sparLaufzeit(in);
    rt::Clock::setInstance(&clock);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Stopped after ten seconds, far from its own end...
    EXPECT_GT(std::fabs(r.start - still.start), 0.1);
    // ...and the reconciliation carries the value it reached to the same term.
    EXPECT_NEAR(r.value, still.value, 1e-9);
    const double capital = calc::sparEndkapital(Zahlung::Jaehrlich, 1000, 50, 4, r.value);
    EXPECT_NEAR(capital, 3000, 0.5);
}

} // namespace
