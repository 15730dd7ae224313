/*
 * Checks the income tax list and the VAT statement from table rows to displayed text. Each test
 * enters tax groups, tax accounts and bookings, then a BERECHNUNG function turns them into typed
 * rows for the chosen year or period, and a FILL_BBDATEN function turns those rows into a Tabelle.
 * A booking finds its account through BA and STKZ, where STKZ is the group number followed by the
 * account number: "101" is group "1", account "01". The expected tables are compared as lines of
 * joined cells, so the row order and the blank separator rows count too.
 */
#include "values_fixture.h"

#include "analysis/tax/steuer.h"
#include "analysis/tests/tabletexts.h"

using namespace analysis;
using analysistest::texts;
using namespace analysis::tax;

class SteuerTest : public ValuesTest {
protected:
    // KA decides which calculation takes up the group: "E" groups appear in the income tax list,
    // "M" groups in the VAT statement.
    void stGruppe(const char* ba, const char* hg, const char* ka, const char* name)
    {
        addRow(*goSteuerHGDB, {{"BA", ba}, {"HG", hg}, {"KA", ka}, {"Benennung", name}});
    }
    // satz is the VAT rate in percent contained in the booked amounts. The VAT calculation treats
    // 0 as "the whole amount is tax".
    void stKonto(const char* ba, const char* hg, const char* ug, const char* name, double satz = 0)
    {
        addRow(*goSteuerUGDB, {{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Benennung", name}, {"StSatz", satz}});
    }
    // The ordinary amount is 0,00 and the figure under test goes into Betrag_BW, so a calculation
    // that read the wrong amount would show up as zeros. Expenses are entered with a minus sign.
    void buche(const char* ba, const char* stkz, QDate d, const char* amount, const char* bemerkung = "")
    {
        booking("101", d, "0,00", "EUR",
                {{"BA", ba}, {"STKZ", stkz}, {"Bemerkung", bemerkung},
                 {"Betrag_BW", QVariant::fromValue(betrag(amount))}});
    }
    // An empty art means both kinds and an empty gruppe means no limit to one group. Tests for
    // another year or period overwrite the fields afterwards.
    static SteuerWahl wahl(const char* art, const char* gruppe = "", bool verdichtet = false)
    {
        SteuerWahl w;
        w.jahr = 2023;
        w.art = art;
        w.gruppe = gruppe;
        w.verdichtet = verdichtet;
        return w;
    }
    // Joining with "|" keeps empty cells visible: "|||" is a blank row of four columns, "||" one
    // of three.
    static QStringList zeilen(const Tabelle& t)
    {
        QStringList l;
        for (const QStringList& r : texts(t))
            l << r.join("|");
        return l;
    }
};

TEST_F(SteuerTest, IncomeTaxDetailedAndCompressed)
{
    stGruppe("A", "1", "E", "Außergewöhnliche");
    stGruppe("A", "2", "E", "Sonderausgaben");
    stGruppe("A", "3", "M", "Vorsteuer");
    stGruppe("E", "1", "E", "Kapital");
    stKonto("A", "1", "01", "Krankheitskosten");
    stKonto("A", "1", "02", "Pflege");
    stKonto("A", "2", "01", "Spenden");
    stKonto("A", "3", "01", "VSt 19", 19);
    stKonto("E", "1", "01", "Zinsen");
    // Expenses are shown with the sign turned, and the 30,00 coming back lowers the sum: 250 + 80
    // - 30 = 300.
    buche("A", "101", QDate(2023, 2, 10), "-250,00", "Brille");
    buche("A", "101", QDate(2023, 3, 1), "-80,00");
    buche("A", "101", QDate(2023, 3, 15), "30,00", "Brille");
    // The days just outside 2023 must not count, while 31 December 2023 below still does.
    buche("A", "101", QDate(2022, 12, 31), "-1,00");
    buche("A", "101", QDate(2024, 1, 1), "-2,00");
    buche("A", "201", QDate(2023, 12, 31), "-50,00");
    // This account belongs to an "M" group, so the booking must leave no trace in the income tax
    // rows.
    buche("A", "301", QDate(2023, 5, 1), "-19,00");
    buche("E", "101", QDate(2023, 6, 1), "12,00");

    NoticeWatcher notices;
    // The calculation returns both kinds although "A" is chosen; the choice of kind and group
    // takes effect when the table is filled.
    const QList<EstZeile> l = BERECHNUNGEST(wahl("A"));
    EXPECT_EQ(notices.texts, QStringList{"Berechnung der Steuerwerte ..."});
    QStringList keys;
    for (const EstZeile& z : l)
        keys << z.typ + ":" + z.key;
    // Bookings come first, then the account sum (S), the group sum (SG) and the total of the kind
    // (G). S:A102 is there without any booking, but the filled table shows no line for it.
    EXPECT_EQ(keys, (QStringList{"A:A101", "A:A101", "A:A101", "S:A101", "S:A102", "SG:A1", "A:A201", "S:A201",
                                 "SG:A2", "G:A", "E:E101", "S:E101", "SG:E1", "G:E"}));
    // Index 9 is the row G:A: 300,00 + 50,00 from the two groups.
    EXPECT_EQ(l.at(9).betrag, betrag("350,00"));

    const Tabelle d = FILL_BBDATENEST(l, wahl("A"));
    EXPECT_EQ(zeilen(d), (QStringList{"Brille|10.02.2023|250,00|", "Krankheitskosten|01.03.2023|80,00|",
                                      "Summe Krankheitskosten||300,00|300,00", "|||", "Summe Außergewöhnliche|||300,00",
                                      "|||", "Spenden|31.12.2023|50,00|", "Summe Spenden||50,00|50,00", "|||",
                                      "Summe Sonderausgaben|||50,00", "|||", "Summe Ausgaben||350,00|"}));
    EXPECT_EQ(d.spalten.first().caption, "Steuerkonto Ausgaben");
    EXPECT_EQ(d.konten.first(), "A101");
    EXPECT_EQ(d.rechts, (QList<std::pair<int, int>>{{3, 3}, {4, 4}}));

    // Compressing drops the date column and merges bookings with the same remark: 250 - 30 = 220
    // for "Brille". A booking without a remark goes under the account's name.
    const Tabelle v = FILL_BBDATENEST(l, wahl("A", "1", true));
    EXPECT_EQ(zeilen(v), (QStringList{"Brille|220,00|", "Krankheitskosten|80,00|",
                                      "Summe Krankheitskosten|300,00|300,00", "||", "Summe Außergewöhnliche||300,00",
                                      "||"}));
    EXPECT_EQ(v.spalten.size(), 3);
    EXPECT_EQ(v.spalten.at(1).caption, "Betrag");

    // Neither kind pressed: both kinds, both totals.
    const Tabelle beide = FILL_BBDATENEST(l, wahl(""));
    EXPECT_EQ(beide.spalten.first().caption, "Steuerkonto Einnahmen");
    EXPECT_EQ(zeilen(beide).last(), "Summe Einnahmen||12,00|");
}

TEST_F(SteuerTest, VatQuarter)
{
    stGruppe("A", "1", "M", "Eingang");
    stGruppe("E", "1", "M", "Umsatz");
    stGruppe("E", "2", "M", "Ohne Satz");
    stKonto("A", "1", "01", "VSt 7", 7);
    stKonto("E", "1", "01", "USt 19", 19);
    stKonto("E", "2", "01", "Nur Steuer", 0);
    // The first two bookings lie on the edges of the third quarter and count, the one on 1 October
    // does not: 357,00 gross at 19 % is 300,00 net and 57,00 tax.
    buche("E", "101", QDate(2023, 7, 1), "238,00");
    buche("E", "101", QDate(2023, 9, 30), "119,00");
    buche("E", "101", QDate(2023, 10, 1), "1000,00");
    buche("A", "101", QDate(2023, 8, 1), "-107,00");

    SteuerWahl w = wahl("");
    w.zeitraum = "Q3";
    // gruppe selects the output group here. gruppeAusgaben holds nothing but blanks, which counts
    // as no choice, so the input group still appears.
    w.gruppe = "1";
    w.gruppeAusgaben = "   ";
    const QList<MwstZeile> l = BERECHNUNGMWST(w);
    const Tabelle t = FILL_BBDATENMWST(l);
    EXPECT_EQ(zeilen(t), (QStringList{"USt 19|357,00|300,00|57,00", "Summe Umsatz|357,00|300,00|57,00", "|||",
                                      "Summe Umsatzsteuer|357,00|300,00|57,00", "|||", "VSt 7|107,00|100,00|7,00",
                                      "Summe Eingang|107,00|100,00|7,00", "|||", "Summe Vorsteuer|107,00|100,00|7,00",
                                      "|||",
                                      "Umsatzsteuer - Vorsteuer|250,00|200,00|50,00", "|||",
                                      "Betrag der Zahllast|||50,00"}));
    EXPECT_EQ(t.konten.first(), "E101");
    EXPECT_EQ(t.rechts, (QList<std::pair<int, int>>{{2, 4}}));
}

TEST_F(SteuerTest, VatRateZeroRefundAndMonths)
{
    stGruppe("A", "1", "M", "Eingang");
    stGruppe("E", "1", "M", "Umsatz");
    stKonto("A", "1", "01", "VSt 19", 19);
    stKonto("E", "1", "01", "Nur Steuer", 0);
    // 2024 is a leap year, so 29 February belongs to M02 and the booking of 1 March does not.
    buche("E", "101", QDate(2024, 2, 29), "50,00");
    buche("E", "101", QDate(2024, 3, 1), "70,00");
    buche("A", "101", QDate(2024, 2, 1), "-119,00");

    SteuerWahl w = wahl("");
    w.jahr = 2024;
    w.zeitraum = "M02";
    EXPECT_EQ(zeitraumVon(2024, "M02").bis, QDate(2024, 2, 29));
    EXPECT_EQ(zeitraumVon(2023, "Q2").von, QDate(2023, 4, 1));
    EXPECT_EQ(zeitraumVon(2023, "Q2").bis, QDate(2023, 6, 30));
    EXPECT_EQ(zeitraumVon(2023, "J").bis, QDate(2023, 12, 31));
    const Tabelle t = FILL_BBDATENMWST(BERECHNUNGMWST(w));
    EXPECT_EQ(texts(t).first().join("|"), "Nur Steuer|50,00|0,00|50,00");
    // The tax column alone decides between payment and refund: 50 - 19 = 31 is payable although
    // the gross difference, 50 - 119, is negative. mid(10) skips the rows of both sides.
    EXPECT_EQ(zeilen(t).mid(10), (QStringList{"Umsatzsteuer - Vorsteuer|-69,00|-100,00|31,00", "|||",
                                             "Betrag der Zahllast|||31,00"}));

    w.zeitraum = "Q1";
    buche("A", "101", QDate(2024, 3, 2), "-1190,00");
    // The quarter takes in March as well: output tax 50 + 70 = 120, input tax 19 + 190 = 209. The
    // difference of -89 changes the label to a refund and is shown without its sign.
    const Tabelle e = FILL_BBDATENMWST(BERECHNUNGMWST(w));
    EXPECT_EQ(zeilen(e).last(), "Betrag der Erstattung|||89,00");
}

TEST_F(SteuerTest, VatWithoutAccountsOrInputSide)
{
    // With empty tables the separator rows and the closing lines remain, and just the tax column
    // carries a zero.
    Tabelle t = FILL_BBDATENMWST(BERECHNUNGMWST(wahl("")));
    EXPECT_EQ(zeilen(t), (QStringList{"|||", "|||", "Umsatzsteuer - Vorsteuer|||0,00", "|||",
                                      "Betrag der Zahllast|||0,00"}));

    // Output tax alone: the input side counts as zeros.
    stGruppe("E", "1", "M", "Umsatz");
    stKonto("E", "1", "01", "USt 19", 19);
    buche("E", "101", QDate(2023, 5, 1), "119,00");
    t = FILL_BBDATENMWST(BERECHNUNGMWST(wahl("")));
    EXPECT_EQ(zeilen(t).mid(zeilen(t).size() - 3),
              (QStringList{"Umsatzsteuer - Vorsteuer|119,00|100,00|19,00", "|||", "Betrag der Zahllast|||19,00"}));
}

TEST_F(SteuerTest, VatInputTaxWithoutOutputSideIsRefunded)
{
    stGruppe("A", "1", "M", "Eingang");
    stKonto("A", "1", "01", "VSt 19", 19);
    buche("A", "101", QDate(2023, 5, 1), "-238,00");
    // The leading blank row is what remains of the missing output side. The input side is
    // subtracted from zero, so the difference is negative and its tax of 38,00 becomes a refund.
    const Tabelle t = FILL_BBDATENMWST(BERECHNUNGMWST(wahl("")));
    EXPECT_EQ(zeilen(t), (QStringList{"|||", "VSt 19|238,00|200,00|38,00", "Summe Eingang|238,00|200,00|38,00",
                                      "|||", "Summe Vorsteuer|238,00|200,00|38,00", "|||",
                                      "Umsatzsteuer - Vorsteuer|-238,00|-200,00|-38,00", "|||",
                                      "Betrag der Erstattung|||38,00"}));
}
