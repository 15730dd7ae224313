/*
 * Checks the depreciation and inventory lists of one year, from purchases and inventory objects in
 * the ledger tables to the text of the grid cells. The fixture stores a fixed set of bookings
 * under a set clock; BERECHNE_AFAJ1 turns them into rows with sums, and FILLBBDATENAFA turns those
 * into cells, which texte joins into one string per row. The tests vary the account kind, the list
 * kind and the date, and cancel one run.
 */
#include "analysis/statement/afaliste.h"

#include "core/tests/ledgerfixture.h"
#include "analysis/tests/statement_abbruch.h"

namespace {

// Business groups "Büro" (10) and "Fahrzeug" (20), a household group (30),
// a 19 % VAT account and purchases of every sort.
class AfaListTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Later than 2024, the year under test, so that its purchases lie in the past.
        clock.setToday(QDate(2025, 3, 1));
        gruppe("10", "F", "Büro", {{"01", "Möbel"}, {"02", "Technik"}});
        gruppe("20", "F", "Fahrzeug", {{"01", "Anschaffung"}});
        gruppe("30", "H", "Haushalt", {{"01", "Küche"}});
        addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "M"}});
        addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"StSatz", 19.0}});

        // 595 is 119 % of 500: the VAT key 101, HG 1 with UG 01, takes the 19 % out. 100 a year
        // from July 2022 makes 150 for the earlier years and leaves 250 after 2024.
        kauf("1001", QDate(2022, 7, 1), "-595,00", 5, {{"STKZ", "101"}, {"Bemerkung", "Schreibtisch"}});
        kauf("1001", QDate(2019, 3, 15), "-300,00", 3);                          // period ended
        // Disposed of within 2024, which keeps it out of the lists for that year.
        kauf("1002", QDate(2021, 2, 1), "-1000,00", 4, {{"AusBuchDat", QDate(2024, 5, 10)}});
        kauf("1002", QDate(2021, 2, 1), "-800,00", 4, {{"InvNr", "000007"}});  // listed as its object
        kauf("1002", QDate(2023, 2, 1), "-90,00", 0);                            // no useful life
        kauf("1001", QDate(2025, 1, 2), "-400,00", 5);                           // after the year
        kauf("2001", QDate(2023, 10, 10), "-1200,00", 6);
        kauf("3001", QDate(2024, 4, 1), "-600,00", 3);
        // 800 over four years is 200 a year; eleven months of 2021 and two whole years make the
        // 583,33 of earlier years.
        objekt("10", "02", "000007", "Laptop", QDate(2021, 2, 1), 800, "F");
        // A household object under a business group; neither the business nor the household list
        // shows it.
        objekt("10", "02", "000008", "Fernseher", QDate(2022, 1, 1), 1000, "H");
    }
    void gruppe(const char* hg, const char* ka, const char* name, QList<QPair<const char*, const char*>> ugs)
    {
        addRow(*goHGDB, {{"BA", "A"}, {"HG", hg}, {"KA", ka}, {"Benennung", QString::fromUtf8(name)}});
        for (const auto& [ug, ugName] : ugs)
            addRow(*goUGDB, {{"BA", "A"}, {"HG", hg}, {"UG", ug}, {"Benennung", QString::fromUtf8(ugName)}});
    }
    void kauf(const char* hgug, QDate datum, const char* betrag, int nd, QVariantMap more = {})
    {
        const QString k = QString::fromLatin1(hgug);
        // These three keys replace entries of the same name in more.
        more.insert({{"HG", k.left(2)}, {"UG", k.mid(2)}, {"ND", nd}});
        booking(QStringLiteral("101"), datum, betrag, more);
    }
    void objekt(const char* hg, const char* ug, const char* inv, const char* name, QDate datum, double betrag,
                const char* ka)
    {
        addRow(*goAfaObj, {{"HG", hg}, {"UG", ug}, {"InvNr", inv}, {"Benennung", name}, {"Datum", datum},
                           {"Betrag_BW", betrag}, {"ND", 4}, {"Art", "L"}, {"AfaSatz", 25.0}, {"KA", ka}});
    }
    // Columns 1, 2 and 5 to 8 of every grid row, blank rows as "".
    static QStringList texte(const QList<QVariantList>& daten)
    {
        QStringList out;
        for (const QVariantList& r : daten) {
            QStringList z;
            // Left out are the purchase date and the useful life, cells 2 and 3, which one test
            // checks by themselves.
            for (int i : {0, 1, 4, 5, 6, 7})
                z << r[i].toString();
            // A row without a name is a separator; it becomes an empty string instead of a run of
            // bars.
            out << (r[1].toString().isEmpty() ? QString() : z.join(QLatin1Char('|')));
        }
        return out;
    }
    QList<QVariantList> grid(const QList<AfaZeile>& liste, const char* art, bool mitUG = true, const char* ka = "F")
    {
        return FILLBBDATENAFA(liste, {art, ka, mitUG, QStringLiteral("999,999,999.99")});
    }
};

TEST_F(AfaListTest, DepreciationAndInventoryListsOfBusinessAccounts)
{
    // One calculation serves both list kinds; the choice between them falls when the grid is
    // filled.
    const QList<AfaZeile> liste = BERECHNE_AFAJ1(nullptr, {2024, QStringLiteral("F")});
    EXPECT_EQ(texte(grid(liste, "A")),
              (QStringList{
                  ".|Schreibtisch|500,00|150,00|100,00|250,00",
                  "Summe|Möbel|500,00|150,00|100,00|250,00", "",
                  "000007|Laptop|800,00|583,33|200,00|16,67",
                  "Summe|Technik|800,00|583,33|200,00|16,67", "",
                  "Summe|Büro|1.300,00|733,33|300,00|266,67", "",
                  ".|Anschaffung|1.200,00|50,00|200,00|950,00",
                  "Summe|Anschaffung|1.200,00|50,00|200,00|950,00", "",
                  "Summe|Fahrzeug|1.200,00|50,00|200,00|950,00", "",
                  "Summe|per Ende 2024|2.500,00|783,33|500,00|1.216,67",
              }));
    // The inventory list adds the purchase whose period has ended, with its
    // whole cost as earlier years; the sums' book value counts it.
    const QStringList inventar = texte(grid(liste, "I", false));
    // Without sub-group sums the two sub-groups run on, so the first five rows are the whole of
    // Büro with its separator.
    EXPECT_EQ(inventar.mid(0, 5), (QStringList{".|Möbel|300,00|300,00|0,00|0,00",
                                               ".|Schreibtisch|500,00|150,00|100,00|250,00",
                                               "000007|Laptop|800,00|583,33|200,00|16,67",
                                               "Summe|Büro|1.600,00|733,33|300,00|266,67", ""}));
    EXPECT_EQ(inventar.last(), "Summe|per Ende 2024|2.800,00|783,33|500,00|1.216,67");
    EXPECT_FALSE(inventar.join(QString()).contains(QStringLiteral("Fernseher")));

    const QList<QVariantList> zeilen = grid(liste, "A");
    EXPECT_EQ(zeilen[0][2].toDate(), QDate(2022, 7, 1));
    EXPECT_EQ(zeilen[0][3].toInt(), 5);
    EXPECT_EQ(analysis::rptColumns(FILLCOLUMNSAFA(QStringLiteral("2024"), false))[6],
              (QVariantList{QStringLiteral("Jahr2024"), QStringLiteral("C"), 11, 0, QVariant(), 2}));
}

// A grand total beyond the picture is shown whole.
TEST_F(AfaListTest, SumsBeyondThePictureShowWhole)
{
    AfaZeile gesamt;
    gesamt.art = AfaZeile::Art::Gesamt;
    gesamt.name = QStringLiteral("per Ende 2024");
    gesamt.ka = QStringLiteral("F");
    gesamt.kosten = gesamt.gesamtKosten = 1200000000;
    gesamt.abschreibung = 300000000;
    gesamt.restwert = 800000000;
    // No field for earlier years is set, yet that cell must show 100 million: 1,200 million less
    // this year's 300 and the remaining 800. The picture has room for nine digits before the
    // decimals, and the cost needs ten.
    EXPECT_EQ(texte(grid({gesamt}, "A")),
              QStringList{"Summe|per Ende 2024|1.200.000.000,00|100.000.000,00|300.000.000,00|800.000.000,00"});
}

TEST_F(AfaListTest, HouseholdListHasOneMainGroupAndNoGrandTotal)
{
    // 600 over three years is 200 a year, of which nine months of 2024 take 150.
    const QList<AfaZeile> liste = BERECHNE_AFAJ1(nullptr, {2024, QStringLiteral("H")});
    EXPECT_EQ(texte(grid(liste, "A", true, "H")),
              (QStringList{".|Küche|600,00|0,00|150,00|450,00", "Summe|Küche|600,00|0,00|150,00|450,00", "",
                           "Summe|Haushalt|600,00|0,00|150,00|450,00", ""}));
}

TEST_F(AfaListTest, PurchasesAfterTodayPlusHundredDaysSortAfterTheirSum)
{
    // A hundred days from here end on 10 April, so the fixture's purchase of 1 April stays above
    // the sum and the one of 20 November goes below it.
    clock.setToday(QDate(2024, 1, 1));
    kauf("3001", QDate(2024, 11, 20), "-300,00", 3);
    const QStringList zeilen = texte(grid(BERECHNE_AFAJ1(nullptr, {2024, QStringLiteral("H")}), "I", true, "H"));
    // The sum counts the purchase listed below it too: two months at 100 a year add 16,67 to the
    // 150.
    EXPECT_EQ(zeilen.indexOf(QStringLiteral("Summe|Küche|900,00|0,00|166,67|733,33")), 1);
    EXPECT_EQ(zeilen[2], QString());
    EXPECT_TRUE(zeilen[3].startsWith(QStringLiteral(".|Küche|300,00")));
}

// Cancelled as soon as the bar shows: the first group by name stays, with
// its sums, and the box says the values are incomplete.
TEST_F(AfaListTest, CancelKeepsTheFirstSubGroup)
{
    const QList<AfaZeile> liste = [] {
        CancelOnShow cancel;
        return BERECHNE_AFAJ1(nullptr, {2024, QStringLiteral("F")});
    }();
    // Möbel is complete with both purchases; Technik, the second main group and the grand total
    // are missing.
    EXPECT_EQ(texte(grid(liste, "I")),
              (QStringList{".|Möbel|300,00|300,00|0,00|0,00", ".|Schreibtisch|500,00|150,00|100,00|250,00",
                           "Summe|Möbel|800,00|150,00|100,00|250,00", "", "Summe|Büro|800,00|150,00|100,00|250,00",
                           ""}));
    EXPECT_EQ(dialogs.texts(), QStringList{"Die Berechnung wurde abgebrochen,\r\nDie Werte sind unvollständig!"});
}

} // namespace
