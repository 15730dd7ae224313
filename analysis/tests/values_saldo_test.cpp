/*
 * Checks account balances at a date, by month and by year, from the stored running balances up to
 * the grid. The balance at a date is the one left by the last booking up to that day, or else the
 * opening balance. The date list keeps currencies apart in its sums, while the month and year
 * lists hold one value per period with group sums and a grand total. The fill functions then
 * select the rows for the chosen group and add the closing line. An account with an unknown
 * currency is reported but still listed.
 */
#include "values_fixture.h"

#include "analysis/finance/saldo.h"
#include "analysis/tests/tabletexts.h"
#include "core/ledger.h"

using namespace analysis;
using analysistest::texts;
using namespace analysis::finance;

class SaldoTest : public ValuesTest {
protected:
    // An empty `gruppe` means all groups. The text goes into the closing line of the month and
    // year tables, as in "Summe alle Konten".
    FinanzWahl wahl(const QString& gruppe, const QString& text = QStringLiteral("alle Konten"))
    {
        FinanzWahl w;
        w.listenart = QStringLiteral("KS");
        w.gruppe = gruppe;
        w.gruppenText = text;
        w.datum = QDate(2024, 6, 30);
        w.jahr = 2024;
        w.abJahr = 2022;
        w.bisJahr = 2024;
        return w;
    }
    static QStringList names(const QList<SaldoDatumZeile>& l)
    {
        QStringList n;
        for (const auto& z : l)
            n << z.name;
        return n;
    }
    // Picks out the error boxes by title, so other messages do not disturb the counts. The
    // recorder is not cleared between computations, so the list keeps growing.
    QStringList fehler() const
    {
        QStringList t;
        for (const auto& s : dialogs.shown)
            if (s.title == "Fehler")
                t << s.text;
        return t;
    }
};

TEST_F(SaldoTest, StoredBalanceAtADate)
{
    account("205", "Giro", "300,00");
    booking("205", QDate(2024, 3, 5), "350,00");
    booking("205", QDate(2024, 4, 12), "400,00", "CHF");
    // Same day as the first booking but entered later, so its 320,00 replaces the 350,00. The
    // April booking entered in between does not change that.
    booking("205", QDate(2024, 3, 5), "320,00");
    // A neighbouring account, which must not affect the balance of 205.
    booking("206", QDate(2024, 3, 1), "5,00");

    struct Case {
        QDate at;
        const char* saldo;
        QDate datum; // empty: the opening balance
    };
    // The day itself counts: April 11 still gives the March balance, April 12 the new one. March 4
    // lies before the first booking and falls back to the opening balance of 300,00.
    for (const Case& c : {Case{QDate(2024, 3, 5), "320,00", QDate(2024, 3, 5)}, Case{QDate(2024, 3, 4), "300,00", {}},
                          Case{QDate(2024, 4, 11), "320,00", QDate(2024, 3, 5)},
                          Case{QDate(2024, 4, 12), "400,00", QDate(2024, 4, 12)}}) {
        const ledger::AccountBalance b = ledger::balanceAt("205", c.at, goEADB.get());
        EXPECT_EQ(b.saldo, betrag(c.saldo)) << c.at.toString().toStdString();
        EXPECT_EQ(b.datum, c.datum) << c.at.toString().toStdString();
        // The currency comes from the booking found, so an opening balance has none here.
        EXPECT_EQ(b.we, c.datum.isValid() ? (c.datum.month() == 4 ? "CHF" : "EUR") : "");
    }

    // In the date list the opening balance is dated with the chosen date.
    FinanzWahl w = wahl("2", "Bank");
    for (const Case& c : {Case{QDate(2024, 3, 5), "320,00", QDate(2024, 3, 5)},
                          Case{QDate(2024, 3, 4), "300,00", QDate(2024, 3, 4)},
                          Case{QDate(2024, 4, 11), "320,00", QDate(2024, 3, 5)}}) {
        w.datum = c.at;
        const QList<SaldoDatumZeile> l = BERECHNUNGSALDODATUM(w);
        ASSERT_FALSE(l.isEmpty());
        EXPECT_EQ(l.first().saldo, betrag(c.saldo));
        EXPECT_EQ(l.first().datum, c.datum);
        // Even the opening balance has a currency in the list, unlike in the direct lookup above.
        EXPECT_EQ(l.first().we, "EUR");
        EXPECT_EQ(texts(FILL_BBDATENSALDODATUM(l, w)).first().at(4), zahlText(betrag(c.saldo), zahlPicture(false)));
    }
}

TEST_F(SaldoTest, GroupSumsPerCurrency)
{
    currency("CHF");
    group("1", "Bank");
    group("2", "Depot");
    account("101", "A Euro", "1000,00");
    account("102", "B Franken", "200,00", "CHF");
    // Balance 0, so this account gets no row in the date list.
    account("103", "C leer", "0,00");
    account("201", "Aktien", "50,00");
    account("202", "Fonds", "-50,00");
    // Closed before the chosen date, yet listed, because it still has a balance.
    account("203", "Schweiz", "70,00", "CHF", {{"SperrDatum", QDate(2024, 1, 1)}, {"Abgleich", QDate(2023, 12, 31)}});

    const QList<SaldoDatumZeile> bank = BERECHNUNGSALDODATUM(wahl("1", "Bank"));
    // A group with two currencies gets two sum lines; the second is called "und".
    EXPECT_EQ(names(bank), (QStringList{"A Euro", "B Franken", "Summe Bank", "und"}));
    EXPECT_EQ(bank.at(2).saldo, betrag("1000,00"));
    EXPECT_EQ(bank.at(2).we, "EUR");
    EXPECT_EQ(bank.at(2).konto, "1");
    // The first sum line carries the base-currency sum of the whole group, 1000 and 200. The "und"
    // line has 0 there, so the amount is not counted twice.
    EXPECT_EQ(bank.at(2).saldoBW, betrag("1200,00"));
    EXPECT_EQ(bank.at(3).saldo, betrag("200,00"));
    EXPECT_EQ(bank.at(3).we, "CHF");
    EXPECT_EQ(bank.at(3).saldoBW, Money());

    const QList<SaldoDatumZeile> alle = BERECHNUNGSALDODATUM(wahl(""));
    EXPECT_EQ(names(alle), (QStringList{"A Euro", "B Franken", "Summe Bank", "und", "Aktien", "Fonds", "Schweiz",
                                        "Summe Depot", "Summe Gesamt", "und", "Summe Gesamt in EUR"}));
    // The EUR sum of Depot is 0: only its CHF line.
    EXPECT_EQ(alle.at(7).we, "CHF");
    EXPECT_EQ(alle.at(7).saldo, betrag("70,00"));
    EXPECT_EQ(alle.at(8).saldo, betrag("1000,00"));
    // The CHF total: 200 from Bank and 70 from Depot. With the 1000 in EUR that makes the 1270 of
    // the last line.
    EXPECT_EQ(alle.at(9).saldo, betrag("270,00"));
    EXPECT_EQ(alle.at(10).saldo, betrag("1270,00"));
    EXPECT_EQ(alle.at(6).sperrDatum, QDate(2024, 1, 1));

    const Tabelle t = FILL_BBDATENSALDODATUM(alle, wahl(""));
    QStringList ersteSpalte;
    for (const QStringList& r : texts(t))
        ersteSpalte << r.first();
    // The fill adds a blank row after each group and one before the total in EUR, so grid rows no
    // longer match list indexes.
    EXPECT_EQ(ersteSpalte, (QStringList{"A Euro", "B Franken", "Summe Bank", "und", "", "Aktien", "Fonds", "Schweiz",
                                        "Summe Depot", "", "Summe Gesamt", "und", "", "Summe Gesamt in EUR"}));
    // Without a booking the row is dated with the chosen day. The other two dates come from the
    // account.
    EXPECT_EQ(texts(t).at(7), (QStringList{"Schweiz", "203", "30.06.2024", "31.12.2023", "70", "CHF", "01.01.2024"}));
    EXPECT_EQ(texts(t).at(3), (QStringList{"und", "1", "", "", "200", "CHF", ""}));
    // Blank rows need an entry as well, so that a grid row and its account keep the same index.
    EXPECT_EQ(t.konten.size(), t.daten.size());
    EXPECT_EQ(t.spalten.at(4).width, 14);
    EXPECT_EQ(t.rechts, (QList<std::pair<int, int>>{{5, 5}}));
}

TEST_F(SaldoTest, SingleCurrencyGroupsGiveNoBaseTotal)
{
    currency("CHF");
    group("1", "Bank");
    group("2", "Depot");
    account("101", "Euro", "10,00");
    account("201", "Franken", "20,00", "CHF");

    const QList<SaldoDatumZeile> alle = BERECHNUNGSALDODATUM(wahl(""));
    // There are two currencies overall, but no group mixes them, so the line "Summe Gesamt in EUR"
    // is missing. In the test above Bank holds both and the line appears.
    EXPECT_EQ(names(alle), (QStringList{"Euro", "Summe Bank", "Franken", "Summe Depot", "Summe Gesamt", "und"}));
    // A group without accounts gives no rows at all, not a sum of 0.
    EXPECT_TRUE(BERECHNUNGSALDODATUM(wahl("3", "Leer")).isEmpty());
}

TEST_F(SaldoTest, MonthAndYearBalances)
{
    group("1", "Bank");
    group("2", "Depot");
    account("101", "Giro", "100,00");
    account("102", "Null", "0,00");
    account("201", "Alt", "5,00", "EUR", {{"SperrDatum", QDate(2023, 5, 1)}});
    booking("101", QDate(2024, 2, 29), "150,00");
    booking("101", QDate(2024, 3, 1), "175,00");
    // Entered last but dated first: the balances must follow the dates, not the order of entry.
    booking("101", QDate(2023, 12, 31), "120,00");
    booking("201", QDate(2025, 1, 1), "0,00");

    const SaldoListen m = BERECHNUNGSALDOMONAT(wahl(""));
    ASSERT_EQ(m.konten.size(), 3);
    // January carries over the 120,00 from the end of 2023. February 29 and March 1 each count in
    // their own month, and April repeats March.
    EXPECT_EQ(m.konten.at(0).werte.mid(0, 4),
              (QList<Money>{betrag("120,00"), betrag("150,00"), betrag("175,00"), betrag("175,00")}));
    EXPECT_EQ(m.konten.at(1).werte, QList<Money>(12));
    EXPECT_EQ(m.gruppen.size(), 2);
    EXPECT_EQ(m.gruppen.at(1).name, "Summe Depot");
    // The booking that brings the account to 0 is dated January 1, 2025, so December 2024 still
    // shows 5,00.
    EXPECT_EQ(m.gruppen.at(1).werte.at(11), betrag("5,00"));
    EXPECT_EQ(m.gesamt.name, "Gesamt Summe ");
    // February: 150 from Giro, 0 from Null and 5 from Alt.
    EXPECT_EQ(m.gesamt.werte.at(1), betrag("155,00"));

    // The closed account and the zero account are rows of the table.
    const Tabelle alle = FILL_BBDATENSALDOMONAT(m, wahl(""));
    // Three accounts and one closing line. With all groups chosen, the group sums stay out of the
    // grid.
    ASSERT_EQ(alle.daten.size(), 4);
    EXPECT_EQ(texts(alle).at(1), (QStringList{"Null", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(texts(alle).at(3).first(), "Summe alle Konten");
    EXPECT_EQ(texts(alle).at(3).at(2), "155");
    EXPECT_EQ(alle.konten, (QStringList{"101", "102", "201", ""}));
    EXPECT_EQ(alle.spalten.size(), 13);
    EXPECT_EQ(alle.spalten.at(1).caption, "Jan");
    EXPECT_EQ(alle.rechts, (QList<std::pair<int, int>>{{2, 25}}));

    FinanzWahl depot = wahl("2", "Depot");
    // Switches the texts to two decimals: "5,00" instead of "5".
    depot.nachkomma = true;
    const Tabelle d = FILL_BBDATENSALDOMONAT(m, depot);
    EXPECT_EQ(d.daten.size(), 2);
    EXPECT_EQ(texts(d).at(1).first(), "Summe Depot");
    EXPECT_EQ(texts(d).at(1).at(12), "5,00");
    // The closing line of a single group carries the group's number; for all accounts it is empty.
    EXPECT_EQ(d.konten.last(), "2");

    FinanzWahl jahre = wahl("");
    jahre.abJahr = 2022;
    jahre.bisJahr = 2025;
    const SaldoListen j = BERECHNUNGSALDOJAHR(jahre);
    // 2022 has no booking yet and shows the opening balance; 2025 carries on the 175,00 of 2024.
    EXPECT_EQ(j.konten.at(0).werte, (QList<Money>{betrag("100,00"), betrag("120,00"), betrag("175,00"),
                                                 betrag("175,00")}));
    EXPECT_EQ(j.konten.at(2).werte.last(), Money());
    const Tabelle jt = FILL_BBDATENSALDOJAHR(j, jahre);
    EXPECT_EQ(jt.spalten.size(), 5);
    EXPECT_EQ(jt.spalten.at(4).caption, "2025");
    // The last column drops to 175 because Alt has been at 0 since January 1, 2025. The year
    // before it was 175 and 5.
    EXPECT_EQ(texts(jt).last(), (QStringList{"Summe alle Konten", "105", "125", "180", "175"}));
    EXPECT_EQ(jt.rechts, (QList<std::pair<int, int>>{{2, 23}}));
}

TEST_F(SaldoTest, AccountWithoutCurrencyIsReportedOncePerComputation)
{
    group("1", "Bank");
    // "XYZ" is not in the currency table. The blanks around the name show how it is trimmed: on
    // both sides in the message, only at the end in the list.
    account("101", "  Kasse  ", "10,00", "XYZ");
    account("102", "Giro", "20,00");

    const QList<SaldoDatumZeile> l = BERECHNUNGSALDODATUM(wahl(""));
    EXPECT_EQ(fehler(), QStringList{"Kasse ohne Währungszuordnung"});
    // The balances are still listed, under a currency of their own.
    EXPECT_EQ(names(l), (QStringList{"  Kasse", "Giro", "Summe Bank", "und", "Summe Gesamt", "und",
                                     "Summe Gesamt in EUR"}));
    BERECHNUNGSALDOMONAT(wahl(""));
    // One more message, not twelve: the report comes once per computation, however many months are
    // worked out. The year list adds the third.
    EXPECT_EQ(fehler().size(), 2);
    BERECHNUNGSALDOJAHR(wahl(""));
    EXPECT_EQ(fehler().size(), 3);
}
