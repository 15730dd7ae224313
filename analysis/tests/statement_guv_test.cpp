/*
 * Tests the income and expense statement, by the months of one year and over a range of years, on
 * bookings made in a test ledger. The fixture sets up groups and tax accounts; a test adds its
 * bookings, then calculates, and looks up rows of the resulting table by name. The rows run from
 * the expense accounts through depreciation and paid VAT to the expense total, then over the
 * income side to the profit. A separate test covers the rounding of the VAT share.
 */
#include "analysis/statement/guv.h"
#include "analysis/statement/steuersaetze.h"

#include "core/tests/ledgerfixture.h"
#include "analysis/tests/statement_abbruch.h"

namespace {

TEST(VatSplitTest, RoundsOnceHalfAwayFromZero)
{
    // The VAT is the part contained in a gross amount, 238 * 19 / 119 = 38, and keeps its sign. 5
    // * 19 / 119 is 0.798 and becomes 0.80.
    struct Fall {
        const char* betrag;
        double satz;
        const char* ust;
    } const faelle[] = {{"-238,00", 19, "-38,00"}, {"53,50", 7, "3,50"}, {"-5,00", 19, "-0,80"}, {"-10,00", 19, "-1,60"}};
    for (const Fall& f : faelle)
        EXPECT_EQ(SteuerSaetze::umsatzsteuer(eur(f.betrag), f.satz), eur(f.ust)) << f.betrag;
}

// An expense group "Büro" and an income group "Honorare" of business
// accounts, a household group, VAT accounts of 19 % and an income-tax group.
class StatementTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        clock.setToday(QDate(2024, 1, 15));
        gruppe("A", "10", "F", "Büro", "01", "Material");
        gruppe("A", "30", "H", "Haushalt", "01", "Essen");
        gruppe("E", "20", "F", "Honorare", "01", "Beratung");
        // A key such as 101 is HG 1 with UG 01. It exists once for expenses and once for income,
        // so BA is needed to tell the two apart.
        addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "M"}});
        addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"StSatz", 19.0}});
        addRow(*goSteuerHGDB, {{"BA", "E"}, {"HG", "1"}, {"KA", "M"}});
        addRow(*goSteuerUGDB, {{"BA", "E"}, {"HG", "1"}, {"UG", "01"}, {"StSatz", 19.0}});
        // The same rate of 19, but with KA E instead of M: bookings with key 201 must stay whole.
        addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "2"}, {"KA", "E"}});
        addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "2"}, {"UG", "01"}, {"StSatz", 19.0}});
    }
    void gruppe(const char* ba, const char* hg, const char* ka, const char* name, const char* ug, const char* ugName)
    {
        addRow(*goHGDB, {{"BA", ba}, {"HG", hg}, {"KA", ka}, {"Benennung", QString::fromUtf8(name)}});
        addRow(*goUGDB, {{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Benennung", QString::fromUtf8(ugName)}});
    }
    void buchung(const char* ba, const char* hgug, QDate datum, const char* betrag, QVariantMap more = {})
    {
        const QString k = QString::fromLatin1(hgug);
        more.insert({{"BA", ba}, {"HG", k.left(2)}, {"UG", k.mid(2)}});
        booking(QStringLiteral("101"), datum, betrag, more);
    }
    // Points into the table, so the result is valid only while that lives; a temporary table lasts
    // to the end of the full expression. Names are compared trimmed, and the first match wins.
    static const GuvZeile* zeile(const GuvTabelle& t, const QString& name)
    {
        for (const GuvZeile& z : t)
            if (rt::Trim(z.name) == name)
                return &z;
        return nullptr;
    }
    static QStringList namen(const GuvTabelle& t)
    {
        QStringList out;
        for (const GuvZeile& z : t)
            out << z.art + QLatin1Char('|') + rt::Trim(z.name);
        return out;
    }
    static double summe(const GuvTabelle& t, const char* name)
    {
        const GuvZeile* z = zeile(t, QString::fromUtf8(name));
        // A missing row gives -1, so that it can't pass for a row whose sum is 0.
        return z ? z->summe : -1.0;
    }
};

TEST_F(StatementTest, MonthlyStatementSplitsVat)
{
    buchung("A", "1001", QDate(2023, 3, 10), "-119,00", {{"STKZ", "101"}});
    buchung("E", "2001", QDate(2023, 4, 10), "595,00", {{"STKZ", "101"}});
    buchung("A", "1001", QDate(2023, 12, 31), "-50,00", {{"STKZ", "201"}}); // income tax: no split
    buchung("A", "3001", QDate(2023, 6, 1), "-70,00");                       // household
    const GuvTabelle t = BERECHNE_GUVMONAT(nullptr, {QStringLiteral("F"), 2023, 0, 0});
    // The household account is absent, while the depreciation row is there even with nothing to
    // depreciate.
    EXPECT_EQ(namen(t), (QStringList{"A|Material", "S|BÜRO", "S|Abschreibung", "S|gezahlte Vorsteuer",
                                     "G|Summe A U S G A B E N", "E|Beratung", "S|HONORARE",
                                     "S|erhaltene Umsatzsteuer", "G|Summe E I N N A H M E N",
                                     "G|GEWINN / VERLUST"}));
    const GuvZeile* material = zeile(t, QStringLiteral("Material"));
    ASSERT_TRUE(material);
    // Months count from 0: March holds 119 less 19 of VAT, and December the whole 50 booked with
    // key 201.
    EXPECT_DOUBLE_EQ(material->werte[2], 100.0);
    EXPECT_DOUBLE_EQ(material->werte[11], 50.0);
    EXPECT_DOUBLE_EQ(zeile(t, QStringLiteral("gezahlte Vorsteuer"))->werte[2], 19.0);
    EXPECT_DOUBLE_EQ(summe(t, "Abschreibung"), 0.0);
    // 100 + 50 and 19 of VAT; the result is then 595 - 169 = 426.
    EXPECT_DOUBLE_EQ(summe(t, "Summe A U S G A B E N"), 169.0);
    EXPECT_DOUBLE_EQ(summe(t, "Beratung"), 500.0);
    EXPECT_DOUBLE_EQ(summe(t, "erhaltene Umsatzsteuer"), 95.0);
    EXPECT_DOUBLE_EQ(summe(t, "Summe E I N N A H M E N"), 595.0);
    EXPECT_DOUBLE_EQ(summe(t, "GEWINN / VERLUST"), 426.0);
    EXPECT_DOUBLE_EQ(zeile(t, QStringLiteral("GEWINN / VERLUST"))->mittel, 426.0 / 12);
}

TEST_F(StatementTest, PurchasesAreDepreciated)
{
    // Net 2000 over four years is 500 a year; from May on, eight months give 333.33.
    buchung("A", "1001", QDate(2023, 5, 10), "-2380,00", {{"STKZ", "101"}, {"ND", 4}});
    // A booking with an inventory number isn't depreciated itself, and no object is stored for it
    // here. Its VAT still counts: 380 + 190 = 570 in May.
    buchung("A", "1001", QDate(2023, 5, 10), "-1190,00", {{"STKZ", "101"}, {"ND", 4}, {"InvNr", "000001"}});
    // Not depreciated outside the expenses: an income of its year.
    buchung("E", "2001", QDate(2023, 7, 1), "1000,00", {{"ND", 3}});
    // The last booking of 2024: the average below divides its 10 by eight months, although the
    // clock stands in January.
    buchung("E", "2001", QDate(2024, 8, 31), "10,00");

    const GuvTabelle m = BERECHNE_GUVMONAT(nullptr, {QStringLiteral("F"), 2023, 0, 0});
    // The cost of a purchase shows up as depreciation, not on its account.
    EXPECT_DOUBLE_EQ(summe(m, "Material"), 0.0);
    const GuvZeile* vst = zeile(m, QStringLiteral("gezahlte Vorsteuer"));
    EXPECT_DOUBLE_EQ(vst->werte[4], 570.0);
    const GuvZeile* afa = zeile(m, QStringLiteral("Abschreibung"));
    EXPECT_NEAR(afa->summe, 333.33, 0.005);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(afa->werte[i], i < 4 ? 0.0 : 41.67, 0.005) << i;
    EXPECT_DOUBLE_EQ(summe(m, "Beratung"), 1000.0);
    EXPECT_NEAR(summe(BERECHNE_GUVMONAT(nullptr, {QStringLiteral("F"), 2024, 0, 0}), "Abschreibung"), 500.0, 1e-9);
    EXPECT_DOUBLE_EQ(zeile(BERECHNE_GUVMONAT(nullptr, {QStringLiteral("F"), 2024, 0, 0}), "Beratung")->mittel, 10.0 / 8);

    // The range runs past the clock's 2024, and 2025 already gets its full 500.
    const GuvTabelle j = BERECHNE_GUVJAHRE(nullptr, {QStringLiteral("F"), 0, 2021, 2025});
    const GuvZeile* reihe = zeile(j, QStringLiteral("Abschreibung"));
    ASSERT_EQ(reihe->werte.size(), 5);
    const double erwartet[] = {0, 0, 333.33, 500, 500};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(reihe->werte[i], erwartet[i], 0.005) << i;
    EXPECT_NEAR(reihe->mittel, reihe->summe / 5, 1e-9);
    buchung("A", "1001", QDate(2005, 6, 1), "-120,00");
    const GuvTabelle lang = BERECHNE_GUVJAHRE(nullptr, {QStringLiteral("F"), 0, 2001, 2020});
    EXPECT_EQ(zeile(lang, QStringLiteral("Material"))->werte.size(), 20);
    // 120 / 12 = 10: for these twenty years the expected divisor is 12, not the number of columns.
    EXPECT_DOUBLE_EQ(zeile(lang, QStringLiteral("Material"))->mittel, 10.0);
}

TEST_F(StatementTest, InventoryObjectsOfTheKind)
{
    // The object alone is enough, no booking goes with it. Bought in January, it takes 300 a year
    // from 2023 to 2026.
    addRow(*goAfaObj, {{"HG", "30"}, {"UG", "01"}, {"InvNr", "000002"}, {"Datum", QDate(2023, 1, 10)},
                       {"Betrag_BW", 1200.0}, {"ND", 4}, {"Art", "L"}, {"AfaSatz", 25.0}, {"KA", "H"}});
    EXPECT_DOUBLE_EQ(summe(BERECHNE_GUVMONAT(nullptr, {QStringLiteral("H"), 2023, 0, 0}), "Abschreibung"), 300.0);
    EXPECT_DOUBLE_EQ(summe(BERECHNE_GUVMONAT(nullptr, {QStringLiteral("F"), 2023, 0, 0}), "Abschreibung"), 0.0);
    EXPECT_DOUBLE_EQ(summe(BERECHNE_GUVMONAT(nullptr, {QStringLiteral("H"), 2022, 0, 0}), "Abschreibung"), 0.0);
    // From 2024 on three years of the life are left, then zeros fill the range.
    const GuvTabelle jahre = BERECHNE_GUVJAHRE(nullptr, {QStringLiteral("H"), 0, 2024, 2030});
    const GuvZeile* reihe = zeile(jahre, QStringLiteral("Abschreibung"));
    ASSERT_NE(reihe, nullptr);
    EXPECT_EQ(reihe->werte, (QList<double>{300, 300, 300, 0, 0, 0, 0}));
}

// The object's stored rate is rounded (33.3 for three years); the yearly
// statement depreciates it like the monthly one all the same.
TEST_F(StatementTest, YearlyDepreciationOfAnObjectEqualsTheMonths)
{
    addRow(*goAfaObj, {{"HG", "30"}, {"UG", "01"}, {"InvNr", "000003"}, {"Datum", QDate(2023, 3, 14)},
                       {"Betrag_BW", 1299.0}, {"ND", 3}, {"Art", "L"}, {"AfaSatz", 33.3}, {"KA", "H"}});
    const GuvTabelle jahre = BERECHNE_GUVJAHRE(nullptr, {QStringLiteral("H"), 0, 2023, 2026});
    const GuvZeile* reihe = zeile(jahre, QStringLiteral("Abschreibung"));
    ASSERT_NE(reihe, nullptr);
    ASSERT_EQ(reihe->werte.size(), 4);
    // Year by year the two calculations must agree; the checks after the loop tie them to 10/12
    // and 2/12 of 433.
    for (int i = 0; i < 4; ++i) {
        const GuvTabelle monate = BERECHNE_GUVMONAT(nullptr, {QStringLiteral("H"), 2023 + i, 0, 0});
        EXPECT_NEAR(reihe->werte[i], summe(monate, "Abschreibung"), 1e-9) << 2023 + i;
    }
    EXPECT_NEAR(reihe->werte[0], 360.83, 0.005);
    EXPECT_NEAR(reihe->werte[3], 72.17, 0.005);
}

// A sub-account's amounts add up in date order, whatever order they were
// entered in: a sum of doubles depends on it.
TEST_F(StatementTest, AmountsAddUpInDateOrder)
{
    buchung("E", "2001", QDate(2023, 3, 3), "0,30");
    buchung("E", "2001", QDate(2023, 3, 2), "0,20");
    buchung("E", "2001", QDate(2023, 3, 1), "0,10");
    // Added from the left as the dates run; the reverse order ends in a slightly different double.
    const double inDatumsfolge = 0.1 + 0.2 + 0.3;
    // Proves that these amounts are sensitive to the order; otherwise the exact comparisons below
    // would show nothing.
    ASSERT_NE(inDatumsfolge, 0.3 + 0.2 + 0.1);
    EXPECT_EQ(zeile(BERECHNE_GUVMONAT(nullptr, {QStringLiteral("F"), 2023, 0, 0}), "Beratung")->werte[2],
              inDatumsfolge);
    EXPECT_EQ(zeile(BERECHNE_GUVJAHRE(nullptr, {QStringLiteral("F"), 0, 2023, 2023}), "Beratung")->werte[0],
              inDatumsfolge);
}

// Cancelled as soon as the bar shows: the expense section still closes.
TEST_F(StatementTest, CancelEndsWithTheExpenseTotal)
{
    buchung("A", "1001", QDate(2023, 3, 10), "-119,00", {{"STKZ", "101"}});
    const GuvTabelle t = [] {
        CancelOnShow cancel;
        return BERECHNE_GUVMONAT(nullptr, {QStringLiteral("F"), 2023, 0, 0});
    }();
    EXPECT_EQ(namen(t).last(), "G|Summe A U S G A B E N");
    // Net 100 and 19 of VAT: the total holds what was gathered, and no income row follows it.
    EXPECT_DOUBLE_EQ(summe(t, "Summe A U S G A B E N"), 119.0);
    EXPECT_EQ(dialogs.texts(), QStringList{"Die Berechnung wurde abgebrochen,\r\nDie Werte sind unvollständig!"});
}

} // namespace
