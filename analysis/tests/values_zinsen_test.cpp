/*
 * Checks the interest calculation from a single balance span up to the displayed lists.
 * ZINSENJEBUCHUNG1 splits a span at changes of the terms, ZINSENJEKTO gives the result of an
 * account's year, and the two BERECHNUNG functions produce the rows for the per-account list and
 * the bank list, which the FILL functions turn into text. The amount of a booking is the account's
 * balance from that day on, not a movement. The expected figures use months of 30 days and a year
 * of 360.
 */
#include "values_fixture.h"

#include "analysis/finance/zinsen.h"
#include "analysis/tests/tabletexts.h"
#include "core/monat.h"

using namespace analysis;
using analysistest::texts;
using namespace analysis::finance;

class ZinsTest : public ValuesTest {
protected:
    // Terms apply from the day ab until the next entry. "H" terms serve positive balances and "S"
    // terms negative ones; wert is in percent a year.
    void zins(const char* kto, const char* art, QDate ab, double wert, const char* zahlung = "JE", QDate lz = {})
    {
        addRow(*goZinsDB, {{"KTO", kto}, {"ZinsArt", art}, {"ZinsDatum", ab}, {"ZinsWert", wert},
                           {"Zahlung", zahlung}, {"LZBeginn", lz}});
    }
    void bank(const char* blz, const char* name) { addRow(*goBankDB, {{"BLZ", blz}, {"Bankname", name}}); }
    // Enters a bank's exemption order, valid from ab. With nvb set the bank list shows "NV-Besch."
    // instead of the amount.
    void order(const char* blz, QDate ab, double betrag, bool nvb = false, QDate erteilt = {})
    {
        addRow(*goFsaDB, {{"BLZ", blz}, {"Ab_Datum", ab}, {"Betrag", betrag}, {"NVB", nvb}, {"Ert_Datum", erteilt}});
    }
    FinanzWahl wahl(int jahr, const char* konto = "")
    {
        FinanzWahl w;
        w.listenart = "ZF";
        w.zeitraum = "JB";
        w.jahr = jahr;
        w.konto = konto;
        return w;
    }
    // The calculation and the filling each take the choice, so both get one with the same year and
    // account.
    Tabelle zinsKonto(int jahr, const char* konto)
    {
        return FILL_BBDATENZINSKONTO(BERECHNUNGZINSKONTO(wahl(jahr, konto)), wahl(jahr, konto));
    }
};

TEST_F(ZinsTest, CarriedBalanceEarnsAYear)
{
    group("3", "Spar");
    account("301", "Tagesgeld", "100,00", "EUR", {{"BLZ", "10010010"}});
    booking("301", QDate(2022, 11, 15), "6000,00");
    zins("301", "H", QDate(2020, 1, 1), 1.5);

    // The balance booked in November 2022 is carried into 2023 and replaces the opening balance
    // passed in: 6000 * 1.5 % = 90 for the full year.
    const ZinsJahr j = ZINSENJEKTO("301", betrag("100,00"), 2023);
    EXPECT_DOUBLE_EQ(j.zinsen, 90);
    EXPECT_DOUBLE_EQ(j.gewichtet, 6000);
    EXPECT_DOUBLE_EQ(j.satz, 1.5);
    EXPECT_EQ(j.saldo, betrag("6000,00"));
    EXPECT_EQ(j.saldoDatum, QDate(2022, 11, 15));
    EXPECT_EQ(j.zahlung, "JE");

    const Tabelle zk = zinsKonto(2023, "301");
    ASSERT_EQ(zk.daten.size(), 2);
    // The row starts on 1 January, not on the booking date, because the interest is counted within
    // the year alone.
    EXPECT_EQ(texts(zk).at(0), (QStringList{"01.01.2023", "6.000", "EUR", "360", "1,500", "90", "EUR"}));
    EXPECT_EQ(texts(zk).at(1), (QStringList{"Summe", "", "", "360", "", "90", "EUR"}));
    // A second run for the same display gives the same rows.
    EXPECT_EQ(zinsKonto(2023, "301").daten, zk.daten);
    EXPECT_EQ(zk.rechts, (QList<std::pair<int, int>>{{2, 2}, {6, 6}}));

    // Without any booking the opening balance runs, undated.
    const ZinsJahr leer = ZINSENJEKTO("302", betrag("100,00"), 2023);
    EXPECT_EQ(leer.saldo, betrag("100,00"));
    EXPECT_FALSE(leer.saldoDatum.isValid());
    EXPECT_DOUBLE_EQ(leer.zinsen, 0);
}

// The per-account list rounds the unrounded interest once, to the shown
// decimals; the bank list rounds to cents first, so it shows 25.
TEST_F(ZinsTest, PerAccountInterestIsRoundedOnce)
{
    group("3", "Spar");
    account("301", "Tagesgeld", "0,00");
    // 1633 * 1.5 % = 24.495, which gives 24 without decimals and 24,50 with two. Rounded to cents
    // first it is 24.50, and that becomes 25.
    booking("301", QDate(2022, 11, 15), "1633,00");
    zins("301", "H", QDate(2020, 1, 1), 1.5);
    for (const auto& [nachkomma, zinsen] : {std::pair{false, "24"}, std::pair{true, "24,50"}}) {
        SCOPED_TRACE(nachkomma);
        FinanzWahl w = wahl(2023, "301");
        w.nachkomma = nachkomma;
        const QList<QStringList> zk = texts(FILL_BBDATENZINSKONTO(BERECHNUNGZINSKONTO(w), w));
        ASSERT_EQ(zk.size(), 2);
        EXPECT_EQ(zk.at(0).at(5), zinsen);
        EXPECT_EQ(zk.at(1).at(5), zinsen);
    }
    EXPECT_EQ(texts(FILL_BBDATENZINSEN(BERECHNUNGZINSEN(wahl(2023)), wahl(2023))).first().at(4), "25");
}

TEST_F(ZinsTest, BalanceTurningNegativeSwitchesToDebitTerms)
{
    group("1", "Giro");
    account("101", "Giro", "0,00");
    booking("101", QDate(2022, 5, 1), "1000,00");
    booking("101", QDate(2023, 7, 1), "200,00");
    booking("101", QDate(2023, 7, 1), "-500,00"); // one boundary: the last of the day counts
    booking("101", QDate(2024, 1, 1), "-600,00"); // closes the year, earns nothing
    booking("101", QDate(2024, 1, 2), "-900,00");
    zins("101", "H", QDate(2020, 1, 1), 2);
    zins("101", "S", QDate(2020, 1, 1), 10);

    // 1000 at 2 % for 180 days earns 10, then -500 at 10 % for 180 days costs 25, together -15.
    // The reported balance, date and rate come from the booking on 1 January 2024, which still
    // closes the year; the one on 2 January is left out.
    const ZinsJahr j = ZINSENJEKTO("101", Money(), 2023);
    EXPECT_NEAR(j.zinsen, -15, 1e-9);
    EXPECT_EQ(j.saldo, betrag("-600,00"));
    EXPECT_EQ(j.saldoDatum, QDate(2024, 1, 1));
    EXPECT_DOUBLE_EQ(j.satz, 10);

    const Tabelle zk = zinsKonto(2023, "101");
    QStringList erste;
    for (const QStringList& r : texts(zk))
        erste << r.first() + "/" + r.at(3) + "/" + r.at(5);
    // The closing balance has its own row with 0 days and 0 interest, so the days still add up to
    // 360.
    EXPECT_EQ(erste, (QStringList{"01.01.2023/180/10", "01.07.2023/180/-25", "01.01.2024/0/0", "Summe/360/-15"}));

    // The account row shows neither balance date nor lock date.
    const QList<ZinsZeile> l = BERECHNUNGZINSEN(wahl(2023));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l.first().art, "EK101");
    EXPECT_EQ(l.first().zinsen, betrag("-15,00"));
    const Tabelle t = FILL_BBDATENZINSEN(l, wahl(2023));
    EXPECT_EQ(texts(t).first().at(2), "");
    EXPECT_EQ(texts(t).first().at(6), "");
    EXPECT_EQ(texts(t).first().at(4), "-15");
}

TEST_F(ZinsTest, RateChangesSplitTheSpan)
{
    account("401", "Fest", "1000,00");
    zins("401", "H", QDate(2020, 1, 1), 1, "Q");
    zins("401", "H", QDate(2023, 4, 1), 2, "M");
    zins("401", "H", QDate(2024, 1, 1), 3, "JU", QDate(2023, 12, 31));
    // Another account's terms inside the same year; at 50 % they would be plain to see if they
    // were mixed into account 401.
    zins("402", "H", QDate(2023, 2, 1), 50);

    QList<ZinsTeil> teile;
    const ZinsSpanne s = ZINSENJEBUCHUNG1("401", 1000, QDate(2023, 1, 1), QDate(2024, 1, 1), &teile);
    ASSERT_EQ(teile.size(), 3);
    EXPECT_EQ(teile.at(0).tage, 90);
    EXPECT_EQ(teile.at(1).tage, 270);
    EXPECT_EQ(teile.at(2).tage, 0); // the change of 1 January of the next year
    // 1000 for 90 days at 1 % is 2.50 and for 270 days at 2 % is 15, together 17.50.
    EXPECT_DOUBLE_EQ(s.zinsen, 1000 * 90 / 360.0 * 0.01 + 1000 * 270 / 360.0 * 0.02);
    // satz is a fraction here, not a percentage. Rate, payment and term start come from the last
    // terms reached, even though these cover 0 days.
    EXPECT_DOUBLE_EQ(s.satz, 0.03);
    EXPECT_EQ(s.zahlung, "JU");
    EXPECT_EQ(s.lzBeginn, QDate(2023, 12, 31));

    // Starting on the day of a change takes that change's rate.
    const ZinsSpanne ab = ZINSENJEBUCHUNG1("401", 1000, QDate(2023, 4, 1), QDate(2023, 5, 1));
    EXPECT_DOUBLE_EQ(ab.zinsen, 1000 * 30 / 360.0 * 0.02);
    // No terms: 0 % and "JE".
    const ZinsSpanne ohne = ZINSENJEBUCHUNG1("401", -5, QDate(2023, 1, 1), QDate(2024, 1, 1));
    EXPECT_EQ(ohne.zinsen, 0);
    EXPECT_EQ(ohne.zahlung, "JE");
    EXPECT_DOUBLE_EQ(ohne.gewichtet, -5);

    // "JU" shows the day after the term start when the balance dates from
    // before the year.
    const QList<ZinsZeile> l = BERECHNUNGZINSEN(wahl(2023));
    const Tabelle t = FILL_BBDATENZINSEN(l, wahl(2023));
    EXPECT_EQ(texts(t).first().first(), "Fest");
    // The term start of 31 December 2023 plus one day falls on 1 January, shown as day and short
    // month name.
    EXPECT_EQ(texts(t).first().at(5), "1." + MONATKURZNAME(1));
    EXPECT_EQ(texts(t).first().at(3), "    3,00%");
}

TEST_F(ZinsTest, BanksAndExemptionOrders)
{
    bank("10010010", "Postbank");
    bank("20020020", "Sparkasse");
    bank("30030030", "Volksbank");
    account("101", "Giro", "1000,00", "EUR", {{"BLZ", "10010010"}});
    account("102", "Tagesgeld", "3000,00", "EUR", {{"BLZ", "10010010"}, {"SperrDatum", QDate(2024, 3, 1)}});
    account("201", "Spar", "500,00", "EUR", {{"BLZ", "20020020"}});
    zins("101", "H", QDate(2020, 1, 1), 1);
    zins("102", "H", QDate(2020, 1, 1), 2);
    // Of this bank's two orders the one from 2019 applies in 2024; the one for 2025 is not yet
    // valid and must add nothing.
    order("10010010", QDate(2019, 1, 1), 500, false, QDate(2018, 12, 1));
    order("10010010", QDate(2025, 1, 1), 800);
    order("20020020", QDate(2020, 1, 1), 100, true);
    order("30030030", QDate(2024, 1, 1), 300, false, QDate(2023, 11, 2));

    const QList<ZinsZeile> l = BERECHNUNGZINSEN(wahl(2024));
    QStringList arten;
    for (const ZinsZeile& z : l)
        arten << z.art.trimmed() + "|" + z.name;
    // Account 201 has no terms and gets no row, yet its bank does, as it has an order. A bank with
    // an order but no account is listed by name, without "Summe" and without its code in art.
    EXPECT_EQ(arten, (QStringList{"EK101|Giro", "EK102|Tagesgeld", "SK10010010|Summe Postbank", "SK20020020|Summe Sparkasse",
                                  "SK|Volksbank", "SG|Summe Gesamt"}));
    const ZinsZeile& post = l.at(2);
    // 1000 at 1 % and 3000 at 2 % give 10 + 60 = 70. The rate below is weighted by balance, 70 /
    // 4000 = 1.75 %, not the plain mean of 1.5 %.
    EXPECT_EQ(post.zinsen, betrag("70,00"));
    EXPECT_EQ(post.saldo, betrag("4000,00"));
    EXPECT_EQ(post.freistellung, betrag("500,00"));
    EXPECT_NEAR(post.zinssatz, 70.0 / 4000 * 100, 1e-9);
    EXPECT_EQ(l.at(3).freistellungText, "NV-Besch.");
    // 500 + 100 + 300: the order shown as "NV-Besch." still counts with its amount in the grand
    // total.
    EXPECT_EQ(l.at(5).freistellung, betrag("900,00"));
    EXPECT_EQ(l.at(5).zinsen, betrag("70,00"));

    const Tabelle t = FILL_BBDATENZINSEN(l, wahl(2024));
    // Columns are counted from one in this name: the eighth is r.at(7), the exemption column.
    QStringList spalte8;
    for (const QStringList& r : texts(t))
        spalte8 << r.at(0) + "|" + r.at(2) + "|" + r.at(7);
    EXPECT_EQ(spalte8, (QStringList{"Giro||", "Tagesgeld||", "Summe Postbank|Mittelwert|500,00", "||",
                                    "Summe Sparkasse|Mittelwert|NV-Besch.", "||", "Volksbank|Mittelwert|300", "||",
                                    "Summe Gesamt|Mittelwert|900"}));
    EXPECT_EQ(texts(t).at(1).at(6), "01.03.2024");
    EXPECT_EQ(texts(t).at(2).at(8), "01.12.2018");
    // Payment "JE" is shown as the end of the year.
    EXPECT_EQ(texts(t).at(0).at(5), "31.Dez");
    EXPECT_EQ(t.rechts, (QList<std::pair<int, int>>{{2, 2}, {5, 5}, {8, 8}}));
}

TEST_F(ZinsTest, AYearWithoutInterestOrOrders)
{
    account("101", "Giro", "1000,00");
    const QList<ZinsZeile> l = BERECHNUNGZINSEN(wahl(2024));
    // Without terms or orders there is no account or bank row, but the grand total is still
    // produced, and its rate is 0.
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l.first().name, "Summe Gesamt");
    EXPECT_EQ(l.first().zinsen, Money());
    EXPECT_EQ(l.first().freistellung, Money());
    EXPECT_EQ(l.first().zinssatz, 0);
}
