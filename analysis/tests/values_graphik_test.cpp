/*
 * Checks how finished finance lists become chart rows, without a ledger: the lists are built by
 * hand and handed over as pointers in FinanzListen. FILL_DATA chooses the list by list type and
 * period, then returns a chart type and the rows. Bar charts take account rows only and sort them
 * by size, while column charts follow one total, group or account through the months or years.
 * Where no row matches, the columns are zeros. The last test covers when the account chooser is
 * shown.
 */
#include "analysis/finance/graphik.h"
#include "platform/testing/collect.h"

#include <gtest/gtest.h>

using namespace analysis;
using namespace analysis::finance;

namespace {

Money m(double v) { return Money::fromDouble(v); }

// Sets value and label only; the other fields keep their defaults.
ChartRow bar(double value, const char* label)
{
    ChartRow r;
    r.value = value;
    r.label = label;
    return r;
}

ZinsZeile zinsZeile(const char* name, double zinsen, const char* art)
{
    ZinsZeile z;
    z.name = name;
    z.zinsen = m(zinsen);
    z.art = art;
    return z;
}

// Reduces the rows to their labels, for tests where the values do not matter.
QStringList labels(const QList<ChartRow>& rows) { return eachOf(rows, &ChartRow::label); }

// The range 2001 to 2024 is 24 years on purpose, more than the 20 columns a year chart can hold.
FinanzWahl wahl(const char* art, const char* zeitraum, const char* gruppe = "", const char* konto = "")
{
    FinanzWahl w;
    w.listenart = art;
    w.zeitraum = zeitraum;
    w.gruppe = gruppe;
    w.konto = konto;
    w.jahr = 2024;
    w.abJahr = 2001;
    w.bisJahr = 2024;
    return w;
}

// The booking years 2020 to 2023 set the length of the zero series for years, whatever range the
// choice asks for.
const Buchungsspanne kSpan{2020, 2023, 5};

} // namespace

TEST(GraphikTest, DateBarsSkipSumsAndZerosLargestFirst)
{
    // Account rows have a three-digit number, sum rows a group digit or a blank. The 0.004 of
    // "Leer" is not zero as entered, yet it is too small to get a bar.
    const QList<SaldoDatumZeile> l{{"Giro", {}, {}, "101", "EUR", {}, {}, m(300)},
                                   {"Kredit", {}, {}, "102", "EUR", {}, {}, m(-500)},
                                   {"Leer", {}, {}, "103", "EUR", {}, {}, m(0.004)},
                                   {"Summe Bank", {}, {}, "1", "EUR", {}, {}, m(-200)},
                                   {"und", {}, {}, "1", "CHF", {}, {}, m(7)},
                                   {"Depot", {}, {}, "201", "EUR", {}, {}, m(40)},
                                   {"Summe Gesamt", {}, {}, " ", "EUR", {}, {}, m(-160)}};
    const QList<ChartRow> alle = DATABARKSDATUM(l, "");
    // The order goes by size without the sign, so -500 comes before 300.
    EXPECT_EQ(alle, (QList<ChartRow>{bar(-500, "Kredit"), bar(300, "Giro"), bar(40, "Depot")}));
    // The group is matched by the first digit of the account, so "2" finds 201.
    EXPECT_EQ(labels(DATABARKSDATUM(l, "2")), QStringList{"Depot"});

    FinanzListen listen;
    // Only the list this chart reads is set. It is a pointer, so the list must outlive the call.
    listen.saldoDatum = &l;
    const ChartDaten d = FILL_DATA(listen, wahl("KS", "DB"), kSpan);
    EXPECT_EQ(d.typ, 1);
    EXPECT_EQ(d.zeilen, alle);
}

TEST(GraphikTest, InterestBarsTakeTheAccountRows)
{
    const QList<ZinsZeile> l{zinsZeile("Spar", 12.5, "EK301"), zinsZeile("Null", 0, "EK302"),
                             zinsZeile("Dispo", -30, "EK101"), zinsZeile("Summe Bank", -17.5, "SK1234"),
                             zinsZeile("Summe Gesamt", -17.5, "SG")};
    // Rows whose art begins with "EK" are accounts. Those with "SK" and "SG" are sums and drop
    // out, as does the account with no interest.
    EXPECT_EQ(DATABARZF(l), (QList<ChartRow>{bar(-30, "Dispo"), bar(12.5, "Spar")}));
    FinanzListen listen;
    listen.zinsen = &l;
    EXPECT_EQ(FILL_DATA(listen, wahl("ZF", "JB"), kSpan).typ, 1);
    // "Zinsen je Konto" has no chart.
    const ChartDaten zk = FILL_DATA(listen, wahl("ZK", "JB"), kSpan);
    // Type 0 with no rows stands for "no chart", unlike a chart of zeros.
    EXPECT_EQ(zk.typ, 0);
    EXPECT_TRUE(zk.zeilen.isEmpty());
}

TEST(GraphikTest, BalanceColumnsByVariant)
{
    SaldoListen monate;
    monate.konten = {{"Giro", "101", QList<Money>(12, m(1))}, {"Depot", "201", QList<Money>(12, m(2))}};
    monate.gruppen = {{"Summe Bank", "1", QList<Money>(12, m(10))}, {"Summe Depot", "2", QList<Money>(12, m(20))}};
    monate.gesamt = {"Gesamt Summe ", "", QList<Money>(12, m(30))};
    // Only December differs, with three decimals, to show that chart values are rounded to two:
    // 31.456 becomes 31.46.
    monate.gesamt.werte[11] = m(31.456);
    FinanzListen listen;
    listen.saldoMonat = &monate;

    struct Case {
        const char* gruppe;
        const char* konto;
        double wert;
    };
    // Nothing chosen takes the grand total, a `konto` equal to the group takes the group sum, and
    // a full number takes the account. The values 30, 20 and 1 tell the three sources apart.
    for (const Case& c : {Case{"", "", 30}, Case{"2", "2", 20}, Case{"1", "101", 1}}) {
        const ChartDaten d = FILL_DATA(listen, wahl("KS", "MC", c.gruppe, c.konto), kSpan);
        EXPECT_EQ(d.typ, 10);
        EXPECT_EQ(d.spaltenModus, 0);
        ASSERT_EQ(d.zeilen.size(), 12);
        EXPECT_EQ(d.zeilen.first().value, c.wert) << c.konto;
        EXPECT_EQ(d.zeilen.first().label, "Jan");
    }
    EXPECT_EQ(FILL_DATA(listen, wahl("KS", "MC"), kSpan).zeilen.last().value, 31.46);

    // No matching row: twelve zero months.
    const ChartDaten leer = FILL_DATA(listen, wahl("KS", "MC", "1", "109"), kSpan);
    EXPECT_EQ(labels(leer.zeilen), (QStringList{"Jan", "Feb", "März", "April", "Mai", "Juni", "Juli", "Aug", "Sep",
                                                "Okt", "Nov", "Dez"}));
    for (const ChartRow& r : leer.zeilen)
        EXPECT_EQ(r.value, 0);

    // Years: at most 20 columns; the zero series runs over the booking years.
    SaldoListen jahre;
    jahre.gesamt = {"Gesamt Summe ", "", QList<Money>(20, m(5))};
    listen.saldoJahr = &jahre;
    const ChartDaten j = FILL_DATA(listen, wahl("KS", "JC"), kSpan);
    // The chosen range ends in 2024, but the columns stop after 20 years, at 2020.
    ASSERT_EQ(j.zeilen.size(), 20);
    EXPECT_EQ(j.zeilen.first().label, "2001");
    EXPECT_EQ(j.zeilen.last().label, "2020");
    const ChartDaten jl = FILL_DATA(listen, wahl("KS", "JC", "3", "3"), kSpan);
    // Group 3 does not exist, so zeros are drawn over the booking years. These labels are padded
    // with six blanks, unlike those of a real series.
    EXPECT_EQ(labels(jl.zeilen), (QStringList{"      2020", "      2021", "      2022", "      2023"}));
}

TEST(GraphikTest, IncomeAndExpenseColumns)
{
    AeListe l;
    l.abJahr = 2022;
    l.bisJahr = 2024;
    // The key doubles as the name, and the three yearly values rise by 1 from `v`, so the first
    // column identifies the row.
    const auto zeile = [](const char* typ, const char* key, double v) {
        return AeZeile{typ, key, key, 0, {}, {m(v), m(v + 1), m(v + 2)}};
    };
    l.zeilen = {zeile("A", "A101", 1), zeile("A", "A102", 4), zeile("S", "A1", 5), zeile("G", "A", 5),
                zeile("E", "E101", 7), zeile("S", "E1", 7), zeile("G", "E", 7)};
    FinanzListen listen;
    listen.aeJahr = &l;

    struct Case {
        const char* art;
        const char* gruppe;
        const char* konto;
        double erster;
    };
    // The key is looked up with the letter of the kind in front: account 101 under "EK" must find
    // E101 with 7, not A101 with 1.
    for (const Case& c : {Case{"AK", "", "", 5}, Case{"AK", "1", "1", 5}, Case{"AK", "1", "102", 4},
                          Case{"EK", "", "", 7}, Case{"EK", "1", "101", 7}}) {
        const ChartDaten d = FILL_DATA(listen, wahl(c.art, "JC", c.gruppe, c.konto), kSpan);
        EXPECT_EQ(d.typ, 10);
        EXPECT_EQ(d.spaltenModus, 1);
        ASSERT_EQ(d.zeilen.size(), 3) << c.art << c.konto;
        EXPECT_EQ(d.zeilen.first().value, c.erster) << c.art << c.konto;
        // The years come from the list itself, 2022 to 2024, not from the choice, which starts in
        // 2001.
        EXPECT_EQ(labels(d.zeilen), (QStringList{"2022", "2023", "2024"}));
    }
    // There is no income subtotal for group 2, so the four booking years appear instead of the
    // list's three.
    EXPECT_EQ(FILL_DATA(listen, wahl("EK", "JC", "2", "2"), kSpan).zeilen.size(), 4); // zero series
}

TEST(GraphikTest, AccountChooserByView)
{
    struct Case {
        bool graphik;
        const char* art;
        const char* zeitraum;
        bool shown;
    };
    // In the table view only "ZK" shows the chooser. In the chart view the column charts (MC, JC)
    // show it, since they follow a single series, and the bar charts (DB, JB) hide it, since they
    // show many accounts side by side.
    for (const Case& c : {Case{false, "ZK", "JB", true}, Case{false, "KS", "MC", false}, Case{false, "AK", "MC", false},
                          Case{true, "AK", "JC", true}, Case{true, "EK", "MC", true}, Case{true, "KS", "MC", true},
                          Case{true, "KS", "DB", false}, Case{true, "ZF", "JB", false}})
        EXPECT_EQ(SETKONTOUG(c.graphik, c.art, c.zeitraum), c.shown) << c.art << c.zeitraum << c.graphik;
}
