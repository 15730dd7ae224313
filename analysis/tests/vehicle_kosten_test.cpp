/*
 * Checks the cost grid, the key figures and the fuel log of one vehicle against amounts worked out
 * by hand. A test first books expenses and edits the vehicle record, then calls BERECHNUNGKOST or
 * BERECHNUNGBENZIN with a four-character key made of group and sub-account, such as "0501". The
 * cost result passes through FILL_BBDATENKOST into rows of display text, which the tests mostly
 * find by their label, while the fuel log arrives as rows of numbers that end in a summary row.
 * Both results are plain values, so bookings and record changes must be in place before the call.
 */
#include "analysis/vehicle/kfzkosten.h"

#include "core/tests/ledgerfixture.h"
#include "masterdata/kfz.h"

namespace {

// Vehicle "05"/"01" with purchase sub-account "09", a second vehicle "07"/"01".
class VehicleCostTest : public LedgerTest {
protected:
    // Today is fixed at 1 July 2024, because the value of a vehicle without a sale date is
    // reckoned up to today. The sub-account names are entered for group 05 and turn up as labels
    // in the cost grid: bookings on 0502 make the row "Steuer".
    void SetUp() override
    {
        LedgerTest::SetUp();
        clock.setToday(QDate(2024, 7, 1));
        for (const auto& [ug, name] : QList<QPair<const char*, const char*>>{
                 {"01", "Tanken"}, {"02", "Steuer"}, {"03", "Versicherung"}, {"09", "Kauf"}})
            addRow(*goUGDB, {{"BA", "A"}, {"HG", "05"}, {"UG", ug}, {"Benennung", name}});
        fahrzeug("05", {});
        fahrzeug("07", {});
    }
    void fahrzeug(const char* hg, QVariantMap more)
    {
        // Inserting a map replaces the values of keys that are there already, so the four fields
        // set here win over the same fields in the caller's map.
        more.insert({{"HG", hg}, {"UG", "01"}, {"UG2", "09"}, {"Benennung", "Auto"}});
        addRow(*goKfzDB, more);
    }
    // Edits the vehicle whose group and sub-account form the key. SEEK searches by the active
    // order, so KFZHGUG has to be set first. A failing ASSERT leaves this helper but not the
    // calling test, which then goes on with the record as it was.
    void aendern(const char* key, const QVariantMap& values)
    {
        goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
        ASSERT_TRUE(goKfzDB->SEEK(QString::fromLatin1(key)));
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(goKfzDB->FIELDPUT(it.key(), it.value()));
        goKfzDB->COMMIT();
    }
    // Books on account 101. The four characters of hgug are split into group and sub-account,
    // "0501" giving "05" and "01". For a fill-up, menge holds the litres and bem the odometer
    // reading, both as free text just as a user would type them.
    void buchung(const char* ba, const char* hgug, QDate datum, const char* betrag, const char* menge = "",
                 const char* bem = "")
    {
        const QString k = QString::fromLatin1(hgug);
        booking(QStringLiteral("101"), datum, betrag,
                {{"BA", ba}, {"HG", k.left(2)}, {"UG", k.mid(2)}, {"Menge", menge}, {"Bemerkung", bem}});
    }
    // Four fill-ups that add up to 185 litres and 334,80 EUR over 2150 km (10000 to 12150). The
    // third carries the units "l" and "km" in its texts, so the tests also cover reading a number
    // that has a unit behind it.
    void tankungen()
    {
        buchung("A", "0501", QDate(2024, 5, 2), "-90,00", "50", "10000");
        buchung("A", "0501", QDate(2024, 5, 16), "-79,80", "42", "10700");
        buchung("A", "0501", QDate(2024, 5, 30), "-81,00", "45 l", "11400 km");
        buchung("A", "0501", QDate(2024, 6, 20), "-84,00", "48", "12150");
        // Never fill-ups: an income of the group and the next group's fuel.
        buchung("E", "0501", QDate(2024, 6, 1), "500,00", "99", "99999");
        buchung("A", "0601", QDate(2024, 6, 2), "-70,00", "30", "50000");
    }
    static QList<QVariantList> zeilen(const KfzKosten& k) { return FILL_BBDATENKOST(k); }
    // Finds the first row with this label, with the padding of the label ignored. A label that is
    // not there gives an empty list, so a comparison through texte() fails and prints the
    // difference.
    static QVariantList zeile(const QList<QVariantList>& d, const QString& erste)
    {
        for (const QVariantList& r : d)
            if (rt::Trim(r[0].toString()) == erste)
                return r;
        return {};
    }
    // Trims each field for comparison. The expected " - ? -" keeps its leading blank, so just the
    // padding at the end is removed.
    static QStringList texte(const QVariantList& r)
    {
        QStringList out;
        for (const QVariant& v : r)
            out << rt::Trim(v.toString());
        return out;
    }
};

// Two years lie between registration and sale. In the first case the model leaves 20.847,75 of
// 30.000, a loss of 9.152,25, which is 381,34 for each of 24 months and 4.576,13 for each year. A
// residual value replaces the model: 30.000 - 8.000 = 22.000. Where the costs of 10.000 lie below
// the value, the loss is 0,00 and not negative.
TEST_F(VehicleCostTest, TimeValueAndValueLoss)
{
    struct Fall {
        const char* name;
        double neuWert;
        double restWert;
        double unBuchWert;
        const char* zeitwert;
        QStringList verlustZeile;
    } const faelle[] = {
        {"model", 30000, 0, 30000, "20.848", {"Wertverlust", "9.152,25", "EUR", "381,34", "4.576,13", " - ? -"}},
        {"residual value", 30000, 8000, 30000, "8.000",
         {"Wertverlust", "22.000,00", "EUR", "916,67", "11.000,00", " - ? -"}},
        // 13.898,4992 rounds to whole units once, not through 13.898,50.
        {"model rounded once", 20000, 0, 10000, "13.898", {"Wertverlust", "0,00", "EUR", "0,00", "0,00", " - ? -"}},
        {"value above the costs", 30000, 0, 10000, "20.848",
         {"Wertverlust", "0,00", "EUR", "0,00", "0,00", " - ? -"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        aendern("0501", {{"NeuWert", f.neuWert}, {"UnBuchWert", f.unBuchWert}, {"RestWert", f.restWert},
                         {"ZulDatum", QDate(2022, 1, 1)}, {"VerkDatum", QDate(2024, 1, 1)}, {"KmEnde", 20000}});
        const KfzKosten k = BERECHNUNGKOST(nullptr, QStringLiteral("0501"));
        // The key figure shows whole units and names the sale date as its day, not today's.
        EXPECT_EQ(texte({k.aKennzahlen[13].label, k.aKennzahlen[13].wert, k.aKennzahlen[13].einheit}),
                  (QStringList{"Verkaufswert des KFZ", f.zeitwert, "EUR per 01.01.2024"}));
        EXPECT_EQ(texte(zeile(zeilen(k), QStringLiteral("Wertverlust"))), f.verlustZeile);
    }
    // The record still holds the last case, so the new price is 30.000 again. The Money value
    // keeps the cents that the key figure 20.848 has rounded away.
    const KfzKosten k = BERECHNUNGKOST(nullptr, QStringLiteral("0501"));
    EXPECT_EQ(k.zeitwert, *Money::parse(QStringLiteral("20847,75")));
}

// Registered today, tomorrow or on no date: at least a day of use, as on the
// vehicles page, rather than the whole price lost.
TEST_F(VehicleCostTest, TimeValueCountsAtLeastOneDay)
{
    struct Fall {
        const char* name;
        QDate zulassung;
        const char* jeJahr;
    } const faelle[] = {
        {"yesterday", QDate(2024, 6, 30), "200.541,95"},
        {"today", QDate(2024, 7, 1), " - ? -"},
        {"tomorrow", QDate(2024, 7, 2), " - ? -"},
        {"no date", QDate(), " - ? -"},
    };
    // The price paid comes from this booking on the purchase sub-account, as the record has no
    // UnBuchWert here. The loss is therefore 20.000 - 19.450,57 = 549,43.
    buchung("A", "0509", QDate(2024, 6, 30), "-20000,00");
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // One day of use scales the loss to a year: 549,43 * 365 = 200.541,95. For the other three
        // dates the value still counts one day, but no elapsed day is left to divide by, so the
        // yearly figure stays " - ? -".
        aendern("0501", {{"NeuWert", 20000.0}, {"ZulDatum", f.zulassung}});
        const KfzKosten k = BERECHNUNGKOST(nullptr, QStringLiteral("0501"));
        EXPECT_EQ(k.aKennzahlen[13].wert, "19.451");
        // The page of the vehicles and this analysis must agree, so the expected value comes from
        // KfzService itself and not from a second constant.
        EXPECT_EQ(k.zeitwert, Money::fromDouble(KfzService::zeitwert(20000, f.zulassung, rt::Today(), 0).wert));
        const QStringList verlust = texte(zeile(zeilen(k), QStringLiteral("Wertverlust")));
        EXPECT_EQ(verlust[1], "549,43");
        EXPECT_EQ(verlust[4], f.jeJahr);
    }
}

// Four rows and a summary: the income and the booking of group 06 leave no trace. The averages use
// the last two, three, four or all fill-ups, and days count both ends. For the fourth row the
// three-fill-up average is (700 + 750) km / 36 days = 40,28. The litres of the first fill-up in a
// window are left out, since they were burnt before it: (42 + 45 + 48) / 2150 km gives 6,279 per
// 100 km.
TEST_F(VehicleCostTest, FuelLogRowsAndSummary)
{
    tankungen();
    const QList<QVariantList> log = BERECHNUNGBENZIN(QStringLiteral("0501"));
    ASSERT_EQ(log.size(), 5);
    const QList<double> vierte{48, 84, 1.75, 12150, 750, 22, 34.09, 40.28, 43.00, 43.00, 6.40, 6.41, 6.279, 6.279};
    const QList<double> summe{185, 334.80, 1.81, 0, 2150, 12, 0, 0, 0, 43.00, 0, 0, 0, 6.279};
    EXPECT_EQ(log[3][0].toString(), "20.06.2024");
    EXPECT_EQ(log[4][0].toString(), "Summe/Mittel");
    for (int i = 0; i < vierte.size(); ++i) {
        // The lists leave out the date, so entry i stands in element i + 1. The failure message
        // prints i + 2, the column counted from 1.
        EXPECT_NEAR(log[3][i + 1].toDouble(), vierte[i], 0.005) << i + 2;
        // A 0 in the expected summary stands for an empty field, which must come back as an empty
        // text and not as the number 0.
        if (summe[i] != 0)
            EXPECT_NEAR(log[4][i + 1].toDouble(), summe[i], 0.005) << i + 2;
        else
            EXPECT_EQ(log[4][i + 1].toString(), QString()) << i + 2;
    }
    // The second row has no window of three yet, the first none at all.
    EXPECT_EQ(log[1][8].toDouble(), 0.0);
    // From 2 to 16 May are 15 days with both ends counted.
    EXPECT_NEAR(log[1][7].toDouble(), 700.0 / 15, 1e-9);
    for (int i = 5; i < 15; ++i)
        EXPECT_EQ(log[0][i].toDouble(), 0.0) << i;
    // The calculation moves through the shared bookings table, so the order it leaves active is
    // part of what later code sees.
    EXPECT_EQ(goEADB->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "EADATUM");

    const KfzKosten k = BERECHNUNGKOST(nullptr, QStringLiteral("0501"));
    // One entry, because fuel is the only sub-account of the vehicle with bookings. Its sum is
    // positive although the expenses are booked as negative amounts.
    ASSERT_EQ(k.aWerte.size(), 1);
    EXPECT_EQ(k.aWerte[0].summe, *Money::parse(QStringLiteral("334,80")));
    EXPECT_EQ(k.aKennzahlen[5].wert, "2150");
    EXPECT_EQ(texte({k.aKennzahlen[10].wert, k.aKennzahlen[10].einheit}), (QStringList{"1,81", "EUR je Ltr"}));
    EXPECT_EQ(k.aKennzahlen[9].einheit, "Ltr  je 100 Km");
}

// A last reading that is missing, lower than the first or equal to it gives no distance. The
// figures then show 0 Km, and instead of litres per 100 km the plain 40,00 litres, which are the
// fill-ups after the first one.
TEST_F(VehicleCostTest, NoDistanceWithoutAHigherLastReading)
{
    struct Fall {
        const char* letzterStand;
    } const faelle[] = {{""}, {"9500"}, {"10000"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.letzterStand);
        // Remembers where the bookings of this case begin, so that they can be removed at the end
        // of the round.
        const quint32 vorher = goEADB->LASTREC();
        buchung("A", "0501", QDate(2024, 5, 2), "-90,00", "50", "10000");
        buchung("A", "0501", QDate(2024, 6, 20), "-70,00", "40", f.letzterStand);
        buchung("A", "0502", QDate(2024, 6, 20), "-100,00");
        const KfzKosten k = BERECHNUNGKOST(nullptr, QStringLiteral("0501"));
        QStringList strecke;
        for (int i = 5; i <= 9; ++i)
            strecke << rt::Trim(k.aKennzahlen[i].wert) + QLatin1Char(' ') + k.aKennzahlen[i].einheit;
        EXPECT_EQ(strecke, (QStringList{"0 Km", "0 Km", "0,00 Km", "90,0 Ltr", "40,00 Ltr verbraucht"}));
        EXPECT_EQ(texte(zeile(zeilen(k), QStringLiteral("Steuer"))).last(), " - ? -");
        // Without this clean-up the readings of one case would count in the next, and the equal or
        // lower last reading would no longer be the last of just two fill-ups.
        for (quint32 r = vorher + 1; r <= goEADB->LASTREC(); ++r) {
            goEADB->GOTO(r);
            goEADB->DELETE();
        }
    }
}

// A first fill-up without a reading: the distance and consumption count from
// the first one with a reading.
TEST_F(VehicleCostTest, DistanceStartsAtTheFirstReading)
{
    buchung("A", "0501", QDate(2024, 5, 2), "-90,00", "50", "");
    buchung("A", "0501", QDate(2024, 5, 16), "-80,00", "40", "45000");
    buchung("A", "0501", QDate(2024, 5, 30), "-80,00", "40", "45500");
    const QList<QVariantList> log = BERECHNUNGBENZIN(QStringLiteral("0501"));
    ASSERT_EQ(log.size(), 4);
    // Strecke, km/Tag-2x, km/Tag-alle and Ltr/100-alle of the rows and the summary.
    const int spalten[] = {5, 7, 10, 14};
    // The row with the first reading has no distance yet. The next covers 500 km in 15 days with
    // 40 litres, so 8 litres per 100 km. The summary repeats the overall figures and has none for
    // the two-fill-up window.
    const double erwartet[][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {500, 500.0 / 15, 500.0 / 15, 8}, {500, 0, 500.0 / 15, 8}};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(log[r][spalten[i]].toDouble(), erwartet[r][i], 1e-9) << spalten[i];
    }

    const KfzKosten k = BERECHNUNGKOST(nullptr, QStringLiteral("0501"));
    QStringList kennzahlen;
    for (int i : {1, 2, 5, 9})
        kennzahlen << rt::Trim(k.aKennzahlen[i].wert) + QLatin1Char(' ') + k.aKennzahlen[i].einheit;
    EXPECT_EQ(kennzahlen, (QStringList{"40,0 Ltr am 16.05.2024", "45000 Km", "500 Km", "8,00 Ltr  je 100 Km"}));
    // The costs still include the fill-up without a reading: 90 + 80 + 80 = 250 EUR over 500 km is
    // 50,00 per 100 km.
    EXPECT_EQ(zeile(zeilen(k), QStringLiteral("Tanken"))[5].toString(), "50,00");
}

// The value loss spreads over the distance since purchase, only when there is one.
TEST_F(VehicleCostTest, ValueLossPerHundredKilometres)
{
    struct Fall {
        int kmAnfang;
        const char* verlust100;
        const char* gesamt100;
    } const faelle[] = {{0, "1.000,00", "1.018,00"}, {2000, " - ? -", "18,00"}, {60000, " - ? -", "18,00"}};
    buchung("A", "0509", QDate(2024, 5, 2), "-20000,00");
    buchung("A", "0501", QDate(2024, 5, 2), "-90,00", "50", "1000");
    buchung("A", "0501", QDate(2024, 6, 2), "-90,00", "50", "2000");
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.kmAnfang);
        aendern("0501", {{"KmAnfang", f.kmAnfang}});
        const QList<QVariantList> d = zeilen(BERECHNUNGKOST(nullptr, QStringLiteral("0501")));
        EXPECT_EQ(zeile(d, QStringLiteral("Wertverlust"))[5].toString(), f.verlust100);
        EXPECT_EQ(zeile(d, QStringLiteral("Gesamt Summe"))[5].toString(), f.gesamt100);
    }
}

// The bookings lie 90 days apart but touch four calendar months, so 100,00 becomes 25,00 a month
// and 300,00 a year.
TEST_F(VehicleCostTest, MonthsPerYearAndPerHundredKilometres)
{
    buchung("A", "0502", QDate(2024, 1, 31), "-100,00");
    buchung("A", "0503", QDate(2024, 4, 30), "-300,00");
    buchung("A", "0509", QDate(2024, 2, 15), "-5000,00"); // purchase: no cost row
    const QList<QVariantList> d = zeilen(BERECHNUNGKOST(nullptr, QStringLiteral("0501")));
    EXPECT_EQ(texte(d[0]), (QStringList{"Steuer", "100,00", "EUR", "25,00", "300,00", " - ? -"}));
    EXPECT_EQ(texte(d[1]), (QStringList{"Versicherung", "300,00", "EUR", "75,00", "900,00", " - ? -"}));
    // The line of dashes in third place proves that the purchase made no cost row of its own.
    EXPECT_EQ(d[2][0].toString(), QString(43, QLatin1Char('-')));
    EXPECT_EQ(texte(zeile(d, QStringLiteral("Summe der Kosten"))),
              (QStringList{"Summe der Kosten", "400,00", "EUR", "100,00", "1.200,00", " - ? -"}));
    EXPECT_EQ(zeile(d, QStringLiteral("Zeitraum Buchungen"))[2].toString(), "31.01.2024 bis 30.04.2024");
    EXPECT_EQ(zeile(d, QStringLiteral("Anschaffungskosten"))[1].toString(), "5.000");

    // With fill-ups the per-100-km figures appear.
    tankungen();
    // 334,80 EUR over 2150 km is 15,57 per 100 km, and all costs of 734,80 EUR make 34,18.
    const QList<QVariantList> e = zeilen(BERECHNUNGKOST(nullptr, QStringLiteral("0501")));
    EXPECT_EQ(zeile(e, QStringLiteral("Tanken"))[5].toString(), "15,57");
    EXPECT_EQ(zeile(e, QStringLiteral("Summe der Kosten"))[5].toString(), "34,18");
}

// The period has no length in days, yet it must divide by one month: 180,00 a month and twelve
// times that a year.
TEST_F(VehicleCostTest, OneDayOfBookingsIsOneMonth)
{
    buchung("A", "0502", QDate(2024, 3, 5), "-120,00");
    buchung("A", "0503", QDate(2024, 3, 5), "-60,00");
    const QVariantList r = zeile(zeilen(BERECHNUNGKOST(nullptr, QStringLiteral("0501"))), "Summe der Kosten");
    EXPECT_EQ(texte(r).mid(1, 5), (QStringList{"180,00", "EUR", "180,00", "2.160,00", " - ? -"}));
}

// Costs of one month that fit their fields, a year of them beyond the
// picture: shown whole.
TEST_F(VehicleCostTest, SumsBeyondThePictureShowWhole)
{
    buchung("A", "0502", QDate(2024, 3, 5), "-90000000,00");
    buchung("A", "0503", QDate(2024, 3, 5), "-90000000,00");
    const QVariantList r = zeile(zeilen(BERECHNUNGKOST(nullptr, QStringLiteral("0501"))), "Summe der Kosten");
    EXPECT_EQ(texte(r).mid(1, 4), (QStringList{"180.000.000,00", "EUR", "180.000.000,00", "2.160.000.000,00"}));
}

TEST_F(VehicleCostTest, WithoutFillUpsAfterAnotherVehicle)
{
    tankungen();
    aendern("0701", {{"ZulDatum", QDate(2024, 7, 1)}});
    buchung("A", "0702", QDate(2024, 3, 5), "-120,00");
    // Run for its after-effects alone: nothing of the fill-ups of the first vehicle may show in
    // the figures of the second.
    BERECHNUNGKOST(nullptr, QStringLiteral("0501"));
    const KfzKosten k = BERECHNUNGKOST(nullptr, QStringLiteral("0701"));
    EXPECT_EQ(k.aKennzahlen[1].einheit, "Ltr am 01.07.2024");
    EXPECT_EQ(k.aKennzahlen[3].einheit, "Ltr am 01.07.2024");
    // With neither distance nor litres the consumption falls back to 0,00 litres, and the price
    // per litre stays blank because there is no quantity to divide by.
    EXPECT_EQ(texte({k.aKennzahlen[9].wert, k.aKennzahlen[9].einheit}), (QStringList{"0,00", "Ltr verbraucht"}));
    EXPECT_EQ(texte({k.aKennzahlen[10].wert, k.aKennzahlen[10].einheit}), (QStringList{"", ""}));
    const QList<QVariantList> d = zeilen(k);
    // Registered today: no days of use to divide the loss by.
    EXPECT_EQ(texte(zeile(d, QStringLiteral("Wertverlust"))).mid(3), (QStringList{" - ? -", " - ? -", " - ? -"}));
    EXPECT_EQ(texte(zeile(d, QStringLiteral("Gesamt Summe"))),
              (QStringList{"Gesamt Summe", "120,00", "", "120,00", "1.440,00", " - ? -"}));
    EXPECT_EQ(BERECHNUNGBENZIN(QStringLiteral("0701")).size(), 1);
}

// An empty key must select nothing, rather than match the booking of some vehicle.
TEST_F(VehicleCostTest, NoVehicleFindsNoBookings)
{
    buchung("A", "0502", QDate(2024, 3, 5), "-120,00");
    const KfzKosten k = BERECHNUNGKOST(nullptr, QString());
    EXPECT_TRUE(k.aWerte.isEmpty());
    EXPECT_FALSE(k.dErsteBuchung.isValid());
    const QList<QVariantList> log = BERECHNUNGBENZIN(QString());
    ASSERT_EQ(log.size(), 1);
    // With no fill-ups the day field of the summary is 1 and not 0.
    EXPECT_EQ(log[0][6].toDouble(), 1.0);
}

} // namespace
