/*
 * Checks the master data services for vehicles, banks, currencies and units. A test fills the
 * service's entwurf, picks a record, queues the dialog answers and calls a PB_ method, then
 * compares table rows and exact dialog texts. The draft outlives each call, so later steps of a
 * test build on fields set earlier, and their order cannot be changed freely. Tables, rights and
 * the dialogs recorder are shared with the services through the StammTest fixture. Number reading,
 * the vehicle value and the form of a rate are plain functions and are tested without any client.
 */
#include "stammfixture.h"

#include "masterdata/bank.h"
#include "masterdata/kfz.h"
#include "masterdata/stammhelfer.h"
#include "masterdata/waehrung.h"
#include "platform/testing/refusingdisk.h"

namespace {

// Amounts group thousands with points; rates keep a point as their decimals.
TEST(FieldNumbers, AmountsAndRates)
{
    // The two readers part only where points could be grouping. "1.000" is 1000 as an amount but
    // 1.0 as a rate, and the rate reader stops "1.234.567" at the second point, giving 1.234. With
    // a comma present both take points as grouping, and "1.5" or "0.125" is no thousands group, so
    // both keep the decimals.
    const struct {
        const char* text;
        double amount, rate;
    } cases[] = {{"1.000", 1000, 1.0},          {"1.234.567", 1234567, 1.234},
                 {"5.000,50", 5000.5, 5000.5}, {"1.5", 1.5, 1.5},
                 {"0.125", 0.125, 0.125},       {" -3 ", -3, -3},
                 {"", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(md::readNumber(c.text), c.amount);
        EXPECT_DOUBLE_EQ(md::readRate(c.text), c.rate);
    }
}

// ---- vehicles ---------------------------------------------------------------

TEST(KfzZeitwert, FromPriceDatesAndDistance)
{
    // 24000 km in 730 days are 12000 a year, which gives f = 0.5. With d = 730 + 60 = 790 the
    // value is 18000 * (1 - 790 / (2190 + 790 * 0.5)) = 18000 * (1 - 790 / 2585), about 12499.03.
    const Zeitwert z = KfzService::zeitwert(18000.0, QDate(2021, 4, 1), QDate(2023, 4, 1), 24000);
    EXPECT_EQ(z.t, 730);
    EXPECT_EQ(z.e, 12000);
    EXPECT_DOUBLE_EQ(z.f, 0.5);
    EXPECT_EQ(z.restWert, "12499,03");
    EXPECT_EQ(z.kmEnde, "24000");

    // Same day: t is 1, d is 61; no distance: f is 0.5.
    const Zeitwert same = KfzService::zeitwert(10000.0, QDate(2024, 1, 1), QDate(2024, 1, 1), 0);
    EXPECT_EQ(same.t, 1);
    EXPECT_DOUBLE_EQ(same.f, 0.5);
    EXPECT_DOUBLE_EQ(same.wert, rt::Round(10000.0 * (1 - 61.0 / (2190.0 + 61 * 0.5)), 2));
    // A low yearly distance reaches the cap; an old car is worth 0, never less.
    EXPECT_DOUBLE_EQ(KfzService::zeitwert(1000.0, QDate(2020, 1, 1), QDate(2021, 1, 1), 1000).f, 0.55);
    // After 34 years d is far above 2190 + d * f, so the formula by itself would turn negative;
    // the result is held at 0.
    EXPECT_DOUBLE_EQ(KfzService::zeitwert(1000.0, QDate(1990, 1, 1), QDate(2024, 1, 1), 1).wert, 0.0);
    // The largest reading the field holds does not overflow.
    EXPECT_GT(KfzService::zeitwert(1000.0, QDate(2024, 1, 1), QDate(2024, 1, 2), 99999999).e, 0);
}

class KfzTest : public StammTest {
protected:
    // Group 03 with its two accounts, held by "Kombi"; the draft of a new
    // vehicle "Kleinwagen" on it, which gets a copy of the group.
    void kleinwagenOnAHeldGroup()
    {
        add(*goUGDB, {{"BA", "A"}, {"HG", "03"}, {"UG", "01"}, {"Benennung", "Tanken"}});
        add(*goUGDB, {{"BA", "A"}, {"HG", "03"}, {"UG", "02"}, {"Benennung", "Anschaffung"}});
        add(*goKfzDB, {{"Benennung", "Kombi"}, {"HG", "03"}, {"UG", "01"}, {"UG2", "02"}});
        svc.entwurf.benennung = "Kleinwagen";
        svc.entwurf.hg = "03";
        svc.entwurf.ug = "01";
        svc.entwurf.ug2 = "02";
        svc.entwurf.neuWert = "15000,00";
        svc.entwurf.zulDatum = QDate(2024, 2, 1);
    }
    KfzService svc;
};

TEST_F(KfzTest, ReadingFromTheLatestFuelBooking)
{
    booking({{"BA", "A"}, {"HG", "03"}, {"UG", "01"}, {"Bemerkung", "58000 km"}, {"Datum", QDate(2024, 3, 1)}});
    booking({{"BA", "A"}, {"HG", "03"}, {"UG", "01"}, {"Bemerkung", "61230 km"}, {"Datum", QDate(2024, 6, 1)}});
    // This booking is later and has a higher number, but it is on account 02. Only bookings of the
    // given group and account count, so the reading stays 61230.
    booking({{"BA", "A"}, {"HG", "03"}, {"UG", "02"}, {"Bemerkung", "99999"}, {"Datum", QDate(2024, 6, 10)}});
    const Zeitwert z = KfzService::BERECHNEZEITWERT(25000.0, QDate(2022, 6, 15), QDate(2024, 6, 15), 0, "03", "01");
    EXPECT_EQ(z.km, 61230);
    // 61230 km in 731 days is roughly 30,600 a year, well above the 12000 that give 0.5, so the
    // factor falls below it.
    EXPECT_LT(z.f, 0.5);
    EXPECT_EQ(z.restWert, "17284,57");
    // A reading in the field wins over the bookings.
    EXPECT_EQ(KfzService::BERECHNEZEITWERT(25000.0, QDate(2022, 6, 15), QDate(2024, 6, 15), 100, "03", "01").km, 100);
    // The latest fuel remark without a number gives 0.
    booking({{"BA", "A"}, {"HG", "03"}, {"UG", "01"}, {"Bemerkung", "voll getankt"}, {"Datum", QDate(2024, 7, 1)}});
    // There is no fallback to an older booking: the remark of July has no number, so the result is
    // 0 although June had 61230.
    EXPECT_EQ(KfzService::kmAusTankbuchungen("03", "01"), 0);
}

TEST_F(KfzTest, NewVehicleOnAHeldGroupGetsACopy)
{
    // Number 06 is left out on purpose. The copy has to take this first gap and not the number
    // after the highest one, 08. Only group 03 has KA "F", so finding "F" in the copy shows that
    // it was taken over from 03.
    for (const char* hg : {"01", "02", "03", "04", "05", "07"})
        add(*goHGDB, {{"BA", "A"}, {"HG", hg}, {"KA", QString(hg) == "03" ? "F" : "H"}, {"Benennung", QString("G") + hg}});
    kleinwagenOnAHeldGroup();
    // Sale date, price and reading are filled in while verkauft stays false. They have to be
    // ignored on saving, as the stored row below shows.
    svc.entwurf.verkDatum = QDate(2024, 6, 15);
    svc.entwurf.restWert = "999";
    svc.entwurf.kmEnde = "1234";
    dialogs.answers = {true};
    const auto rec = svc.PB_NEUKFZ();
    ASSERT_TRUE(rec);
    EXPECT_EQ(questions(), QStringList{"Neue KFZ-Daten für : Kleinwagen          \r\n"
                                       "mit einer Kopie von der Sachkonten Hauptgruppe\r\nwirklich hinzufügen ?"});
    EXPECT_EQ(dialogs.shown[0].title, "Neue KFZ Daten");
    goHGDB->SETORDER("SaHG");
    ASSERT_TRUE(goHGDB->SEEK("A06"));
    EXPECT_EQ(text(*goHGDB, "KA") + "|" + text(*goHGDB, "Benennung"), "F|Kleinwagen");
    // The accounts follow the group with their old numbers, which is why UG 01 and UG2 02 of the
    // vehicle stay valid in group 06.
    EXPECT_EQ(rows(*goUGDB, {"HG", "UG", "Benennung"}).filter(QRegularExpression("^06")),
              QStringList({"06|01|Tanken", "06|02|Anschaffung"}));
    goKfzDB->GOTO(*rec);
    // An unsold vehicle is stored without sale date, price or reading.
    EXPECT_EQ(rows(*goKfzDB, {"Benennung", "HG", "UG", "UG2", "NeuWert", "VerkDatum", "RestWert", "KmEnde"}).last(),
              "Kleinwagen|06|01|02|15000.00||0.00|0.00");
    EXPECT_EQ(svc.auswahl, *rec);

    // A group nobody holds is taken as it is.
    dialogs.clear();
    svc.entwurf.benennung = "Motorrad";
    svc.entwurf.hg = "07";
    dialogs.answers = {true};
    ASSERT_TRUE(svc.PB_NEUKFZ());
    EXPECT_EQ(questions(), QStringList{"Neue KFZ-Daten für : Motorrad            \r\nwirklich hinzufügen ?"});
    // Six groups from the start and one copy make seven; the second vehicle added none.
    EXPECT_EQ(rows(*goHGDB, {"HG"}).size(), 7);
}

// A vehicle whose save the disk refuses takes its copy of the group back
// with it: the next try makes one copy, with its accounts once.
TEST_F(KfzTest, ARefusedNewVehicleTakesItsCopiedGroupBack)
{
    add(*goHGDB, {{"BA", "A"}, {"HG", "03"}, {"KA", "F"}, {"Benennung", "G03"}});
    kleinwagenOnAHeldGroup();
    const QStringList groups = rows(*goHGDB, {"HG", "Benennung"}), accounts = rows(*goUGDB, {"HG", "UG"});
    {
        // Only the vehicle table is refused, so the group and account copies are written first and
        // the failure hits the last step. The block ends the refusal before the second try.
        RefusingDisk disk(RefusingDisk::table(QStringLiteral("KFZDB.DBF")));
        dialogs.answers = {true};
        EXPECT_FALSE(svc.PB_NEUKFZ());
        // Makes sure that the save failed because of the disk and not through an earlier refusal,
        // which would leave nothing to take back.
        EXPECT_GE(disk.refused(), 1);
    }
    EXPECT_EQ(rows(*goHGDB, {"HG", "Benennung"}), groups);
    EXPECT_EQ(rows(*goUGDB, {"HG", "UG"}), accounts);
    // The draft must point at group 03 again. If it kept the number of the withdrawn copy, the
    // next try would save the vehicle on a group that no longer exists.
    EXPECT_EQ(svc.entwurf.hg, "03");

    dialogs.answers = {true};
    ASSERT_TRUE(svc.PB_NEUKFZ());
    EXPECT_EQ(rows(*goHGDB, {"Benennung"}).count("Kleinwagen"), 1);
    // Only group 03 exists, so the copy gets the first free number, 01. Exactly two accounts there
    // mean that nothing of the failed try was left to be doubled.
    EXPECT_EQ(rows(*goUGDB, {"HG"}).count("01"), 2);
}

TEST_F(KfzTest, RefusalsOfNewAndChange)
{
    const auto kombi = add(*goKfzDB, {{"Benennung", "Kombi"}, {"HG", "03"}});
    add(*goHGDB, {{"BA", "A"}, {"HG", "04"}, {"Benennung", "Roller"}});
    add(*goKfzDB, {{"Benennung", "Bus"}, {"HG", "04"}});
    svc.entwurf.benennung = "Kombi";
    EXPECT_FALSE(svc.PB_NEUKFZ());
    svc.entwurf.benennung = "Neu";
    svc.entwurf.verkauft = true;
    svc.entwurf.zulDatum = QDate(2024, 5, 1);
    // Equal dates are refused when saving: the registration has to be before the sale, not on the
    // same day. The date pickers are more lenient and let equal dates pass.
    svc.entwurf.verkDatum = QDate(2024, 5, 1);
    EXPECT_FALSE(svc.PB_NEUKFZ());
    svc.entwurf.verkauft = false;
    svc.entwurf.benennung = "Roller";
    svc.entwurf.hg = "04"; // held by "Bus", and a group already bears the name
    EXPECT_FALSE(svc.PB_NEUKFZ());
    EXPECT_EQ(warnings(), QStringList({"Die Benennung Kombi               \r\nwurde bereits verwendet",
                                       "Das Datum der Zulassung muß vor dem Verkaufsdatum liegen!",
                                       "Die Benennung Roller              \r\n"
                                       "wude bereits für eine Sachkonten Hauptgruppe verwendet!"}));
    // All three refusals come before any question, so nobody confirms something that is then
    // turned down.
    EXPECT_TRUE(questions().isEmpty());

    dialogs.clear();
    svc.auswahl = kombi;
    svc.entwurf.benennung = "Bus";
    // "Bus" belongs to another vehicle, so the change is refused. Keeping the record's own name,
    // as done next, must not count as a duplicate.
    EXPECT_FALSE(svc.PB_ANDERSKFZ());
    EXPECT_EQ(warnings(), QStringList{"Die Bnennung Bus                 \r\nwurde bereits verwendet"});
    dialogs.clear();
    svc.entwurf.benennung = "Kombi";
    svc.entwurf.verkauft = true;
    svc.entwurf.zulDatum = QDate(2020, 1, 1);
    svc.entwurf.verkDatum = QDate(2024, 1, 1);
    svc.entwurf.restWert = "12.500";
    svc.entwurf.kmEnde = "123.456";
    EXPECT_TRUE(svc.PB_ANDERSKFZ()); // same name: nothing asked
    EXPECT_TRUE(dialogs.shown.isEmpty());
    goKfzDB->GOTO(kombi);
    EXPECT_EQ(goKfzDB->FIELDGET("VerkDatum").toDate(), QDate(2024, 1, 1));
    // The points group thousands, as the number settings write them.
    EXPECT_DOUBLE_EQ(goKfzDB->FIELDGET("RestWert").toDouble(), 12500.0);
    EXPECT_DOUBLE_EQ(goKfzDB->FIELDGET("KmEnde").toDouble(), 123456.0);
}

TEST_F(KfzTest, DatePickersAndDelete)
{
    svc.entwurf.zulDatum = QDate(2024, 5, 10);
    svc.entwurf.verkDatum = QDate(2024, 5, 1);
    // The flag tells which date was just changed, and that one gives way. True puts the
    // registration one day before the sale, May 1 to April 30; false puts the sale one day after
    // the registration, May 10 to May 11.
    svc.DATETIMESELECTIONCHANGED(true);
    EXPECT_EQ(svc.entwurf.zulDatum, QDate(2024, 4, 30));
    svc.entwurf.zulDatum = QDate(2024, 5, 10);
    svc.DATETIMESELECTIONCHANGED(false);
    EXPECT_EQ(svc.entwurf.verkDatum, QDate(2024, 5, 11));
    svc.entwurf.verkDatum = svc.entwurf.zulDatum; // equal dates pass
    svc.DATETIMESELECTIONCHANGED(false);
    // Two messages for three calls: the third one, with equal dates, stays silent.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    EXPECT_EQ(dialogs.shown[0].text, "Fehlerhafte Eingabe, das Datum der Zulassung muß vor dem Verafsdatum liegen!");

    dialogs.clear();
    const auto rec = add(*goKfzDB, {{"Benennung", "Alt"}, {"HG", "03"}});
    svc.FILL_BBDATEN();
    svc.auswahl = rec;
    svc.entwurf.benennung = "Alt";
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_DELETEKFZ());
    EXPECT_EQ(questions(), QStringList{"Möchten Sie die KFZ Daten Alt                 \r\nwirklich löschen?"});
    // The next vehicle reuses the record.
    svc.entwurf = {};
    svc.entwurf.benennung = "Neu";
    svc.entwurf.hg = "03";
    dialogs.answers = {true};
    // The deleted vehicle no longer holds group 03, and its record is filled again instead of a
    // new one being appended, so the same record number comes back.
    EXPECT_EQ(svc.PB_NEUKFZ(), rec);
}

// ---- banks ------------------------------------------------------------------

class BankTest : public StammTest {
protected:
    BankService svc;
};

TEST_F(BankTest, CodeChangeReachesAccountsAndDocuments)
{
    // One bank with an account and two documents, beside another bank whose account must not
    // change. The steps first try the refusals, then the change of code that has to carry all
    // dependent rows along.
    const auto bank = add(*goBankDB, {{"BLZ", "10020030"}, {"Bankname", "Stadtsparkasse"}});
    add(*goBankDB, {{"BLZ", "50010060"}, {"Bankname", "Postbank"}});
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"BLZ", "10020030"}});
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "02"}, {"BLZ", "50010060"}});
    add(*goFsaDB, {{"BLZ", "10020030"}, {"Ab_Datum", QDate(2023, 1, 1)}});
    add(*goFsaDB, {{"BLZ", "10020030"}, {"Ab_Datum", QDate(2024, 1, 1)}});
    svc.auswahl.bank = bank;

    // This code belongs to "Postbank". The next try uses a free code but changes the name as well,
    // and the two may not be changed in one go.
    svc.entwurf.blz = "50010060";
    svc.entwurf.bankname = "Stadtsparkasse";
    EXPECT_FALSE(svc.PB_ANDERSBANK());
    svc.entwurf.blz = "12345678";
    svc.entwurf.bankname = "Sparkasse";
    EXPECT_FALSE(svc.PB_ANDERSBANK());
    ASSERT_EQ(warnings().size(), 2);
    EXPECT_EQ(warnings()[0], "Die Bankleitzahl 50010060\r\nexistiert bereits!");
    EXPECT_TRUE(warnings()[1].startsWith("Die gleichzeitige Änderung der Bankleitzahl\r\n"));

    dialogs.clear();
    svc.entwurf.bankname = "Stadtsparkasse";
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_ANDERSBANK());
    EXPECT_EQ(questions(), QStringList{"Die alte Bankleitzahl 10020030\r\nwurde bereits verwendet\r\n"
                                       "soll die neue Bankleitzahl 12345678\r\nwirklich übernommen werden ?"});
    EXPECT_EQ(dialogs.shown[0].title, "Bankdaten ändern");
    // Only the rows with the old code are rewritten. The tables are linked by the code alone, so a
    // row left behind would belong to no bank.
    EXPECT_EQ(rows(*goFinUGDB, {"BLZ"}), QStringList({"12345678", "50010060"}));
    EXPECT_EQ(rows(*goFsaDB, {"BLZ"}), QStringList({"12345678", "12345678"}));

    dialogs.clear();
    // The account now holds the new code, so the bank is in use and the deletion is refused with a
    // single message and no question.
    EXPECT_FALSE(svc.PB_DELETEBANK());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Bank löschen");
    EXPECT_EQ(rows(*goBankDB, {"BLZ"}).size(), 2);
}

// Accounts without a bank ("ohne Zuordnung", Kasse) hold a blank code: a bank
// whose code was left empty neither owns them nor hands them on.
TEST_F(BankTest, ABlankCodeIsNoBankOfTheUnassignedAccounts)
{
    // Eight blanks are the empty form of the code. Two things share it here, a bank without a
    // number and the account "Kasse", and comparing codes alone would wrongly join them.
    const QString blank(8, ' ');
    const auto leer = add(*goBankDB, {{"BLZ", blank}, {"Bankname", "Ohne Nummer"}});
    const auto bank = add(*goBankDB, {{"BLZ", "10020030"}, {"Bankname", "Stadtsparkasse"}});
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"Benennung", "Kasse"}, {"BLZ", blank}});
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "02"}, {"Benennung", "Giro"}, {"BLZ", "10020030"}});
    add(*goFsaDB, {{"BLZ", blank}, {"Ab_Datum", QDate(2024, 1, 1)}});
    const QStringList konten{"Kasse|", "Giro|10020030"};

    // The code of the empty-code bank is filled in: its order goes along,
    // the unassigned accounts stay without a bank.
    svc.auswahl.bank = leer;
    svc.entwurf.blz = "20041133";
    svc.entwurf.bankname = "Ohne Nummer";
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_ANDERSBANK());
    // The plain question appears, not the one about a code already in use: the blank code of
    // "Kasse" does not count as use of this bank.
    EXPECT_EQ(questions(), QStringList{"Soll die Bankleitzahl geändert werden?"});
    EXPECT_EQ(rows(*goFinUGDB, {"Benennung", "BLZ"}), konten);
    EXPECT_EQ(rows(*goFsaDB, {"BLZ"}), QStringList{"20041133"});

    // A used bank's code is not emptied: its accounts would lose their bank.
    dialogs.clear();
    svc.auswahl.bank = bank;
    svc.entwurf.blz = "";
    svc.entwurf.bankname = "Stadtsparkasse";
    // The Yes is queued so that a question, if one came, would be agreed to; the code has to
    // survive through the refusal alone.
    dialogs.answers = {true};
    EXPECT_FALSE(svc.PB_ANDERSBANK());
    EXPECT_EQ(warnings(), QStringList{"Die Bankleitzahl 10020030\r\nwurde bereits verwendet\r\n"
                                      "und darf deshalb nicht entfernt werden!"});
    EXPECT_EQ(rows(*goFinUGDB, {"Benennung", "BLZ"}), konten);
    EXPECT_EQ(rows(*goBankDB, {"BLZ"}), QStringList({"20041133", "10020030"}));

    // An empty-code bank can be deleted beside unassigned accounts.
    dialogs.clear();
    svc.auswahl.bank = add(*goBankDB, {{"BLZ", blank}, {"Bankname", "Noch eine"}});
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_DELETEBANK());
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(rows(*goBankDB, {"BLZ"}), QStringList({"20041133", "10020030"}));
    EXPECT_EQ(rows(*goFinUGDB, {"Benennung", "BLZ"}), konten);
}

TEST_F(BankTest, NewBankDocumentsAndDelete)
{
    add(*goBankDB, {{"BLZ", "10020030"}, {"Bankname", "Stadtsparkasse"}});
    svc.entwurf.blz = "10020030";
    svc.entwurf.bankname = "Andere";
    EXPECT_FALSE(svc.PB_NEUBANK());
    EXPECT_EQ(warnings(), QStringList{"Die Bankleitzahl 10020030\r\nexistiert bereits!"});
    svc.entwurf.blz = "70020080";
    svc.entwurf.bankname = "  Volksbank";
    dialogs.defaultAnswer = true;
    const auto bank = svc.PB_NEUBANK();
    ASSERT_TRUE(bank);
    goBankDB->GOTO(*bank);
    EXPECT_EQ(text(*goBankDB, "Bankname"), "Volksbank");

    svc.auswahl.bank = *bank;
    // For this kind the amount is not taken over: 801,00 is in the field, but 0.00 is stored.
    svc.entwurf.belegart = "NVB";
    svc.entwurf.betrag = "801,00";
    svc.entwurf.abDatum = QDate(2024, 1, 1);
    svc.entwurf.bisDatum = QDate(2026, 12, 31);
    const auto nvb = svc.PB_NEUFREISTELL();
    ASSERT_TRUE(nvb);
    svc.entwurf.belegart = "FSA";
    // bisDatum still holds the date from the previous document. With befristet off it must not be
    // stored, so Bis_Datum stays empty; the amount 1000,50 is rounded up to 1001.
    svc.entwurf.befristet = false;
    svc.entwurf.betrag = "1000,50";
    const auto fsa = svc.PB_NEUFREISTELL();
    ASSERT_TRUE(fsa);
    EXPECT_EQ(rows(*goFsaDB, {"BLZ", "NVB", "Betrag", "Ab_Datum", "Bis_Datum"}),
              QStringList({"70020080|T|0.00|20240101|20261231", "70020080|F|1001.00|20240101|"}));
    svc.auswahl.fsa = *fsa;
    // An amount of nine digits is refused and the old value stays. "1.000" afterwards is read as
    // one thousand, not as 1.
    svc.entwurf.betrag = "123456789";
    EXPECT_FALSE(svc.PB_ANDERSFREISTELL());
    EXPECT_EQ(rows(*goFsaDB, {"Betrag"}).last(), "1001.00");
    svc.entwurf.betrag = "1.000";
    EXPECT_TRUE(svc.PB_ANDERSFREISTELL());
    EXPECT_EQ(rows(*goFsaDB, {"Betrag"}).last(), "1000.00");

    dialogs.clear();
    // Unlike accounts, documents do not keep a bank from being deleted; they are removed together
    // with it.
    EXPECT_TRUE(svc.PB_DELETEBANK());
    EXPECT_EQ(questions(), QStringList{"Die Bank Volksbank" + QString(18, ' ') + "\r\nwirklich löschen?"});
    EXPECT_EQ(rows(*goFsaDB, {"BLZ"}), QStringList());
    EXPECT_EQ(rows(*goBankDB, {"BLZ"}), QStringList{"10020030"});
}

// ---- currencies and units ---------------------------------------------------

class WaehrungTest : public StammTest {
protected:
    void SetUp() override
    {
        StammTest::SetUp();
        // The base currency has to be known to the service before the tests select a currency or
        // compare with it.
        svc.SETBASISWE();
    }
    WaehrungService svc;
};

TEST(WaehrungKurs, ShownForm)
{
    struct Case {
        double rate;
        const char* shown;
    };
    // Digits are cut, not rounded: 123.456789 gives "123,456". The shown text has seven characters
    // for rates above 1 and eight up to 1, the comma included, unless the integer part alone is
    // longer.
    for (const Case& c : {Case{1.0700000003, "1,07000"}, Case{0.934579439, "0,934579"}, Case{1, "1,000000"},
                          Case{123.456789, "123,456"}, Case{1234567.25, "1234567"},
                          // Integer digits are never cut, only decimals.
                          Case{25400000, "25400000"}, Case{12345678.9, "12345678"}})
        EXPECT_EQ(WaehrungService::kursText(c.rate), c.shown) << c.rate;
}

TEST_F(WaehrungTest, ALargeStoredRateSurvivesTheFields)
{
    // Saving goes through the field text, so a text cut to seven characters, "2540000", would
    // store a tenth of the rate.
    const auto x = add(*goWaehrungDB, {{"WE", "XAU"}, {"Benennung", "Gold"}, {"MW", 100}, {"KursF", 25400000}});
    svc.CELLSELECT_WE(x);
    EXPECT_EQ(svc.entwurf.kurs2, "25400000");
    dialogs.defaultAnswer = true;
    ASSERT_TRUE(svc.PB_ANDERSWE());
    goWaehrungDB->GOTO(x);
    EXPECT_DOUBLE_EQ(goWaehrungDB->FIELDGET("KursF").toDouble(), 25400000);
}

TEST_F(WaehrungTest, RatesShownCoupledAndStoredFromTheFieldTexts)
{
    // The two rates are coupled by MW: kurs1 = MW / kurs2, here 1 / 0.8 = 1.25. The record has
    // only KursF, and saving adds the matching KursB and today's date.
    const auto chf = add(*goWaehrungDB, {{"WE", "CHF"}, {"Benennung", "Franken"}, {"MW", 1}, {"KursF", 0.8}});
    svc.CELLSELECT_WE(chf);
    EXPECT_EQ(svc.entwurf.kurs1, "1,25000");
    EXPECT_EQ(svc.entwurf.kurs2, "0,800000");
    EXPECT_TRUE(svc.entwurf.kurseAktiv);
    dialogs.defaultAnswer = true;
    EXPECT_TRUE(svc.PB_ANDERSWE());
    EXPECT_TRUE(dialogs.shown.isEmpty()); // only rates: nothing asked
    goWaehrungDB->GOTO(chf);
    EXPECT_DOUBLE_EQ(goWaehrungDB->FIELDGET("KursB").toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(goWaehrungDB->FIELDGET("KursF").toDouble(), 0.8);
    EXPECT_EQ(goWaehrungDB->FIELDGET("Datum").toDate(), clock.today());

    // With MW at 10, a kurs1 of 4 gives 10 / 4 = 2.5 for the other field. A zero has no
    // counterpart, so "?" is shown and saving is refused.
    svc.LISTBOXSELECT_MW(10);
    svc.entwurf.kurs1 = "4";
    svc.EDITFOCUSCHANGE_KURS1();
    EXPECT_EQ(svc.entwurf.kurs2, "2,50000");
    svc.entwurf.kurs1 = "0";
    svc.EDITFOCUSCHANGE_KURS1();
    EXPECT_EQ(svc.entwurf.kurs2, "?");
    EXPECT_FALSE(svc.PB_ANDERSWE());
    EXPECT_EQ(warnings(), QStringList{"Kurswert fehlt"});

    // The held value survives a field that shows it cut.
    const auto x = add(*goWaehrungDB, {{"WE", "XXX"}, {"Benennung", "Test"}, {"MW", 1}, {"KursF", 0.934579439}});
    svc.CELLSELECT_WE(x);
    EXPECT_EQ(svc.entwurf.kurs2, "0,934579");
    // Leaving the field without an edit must not replace the held value by its shortened text. The
    // two results differ by about 5e-7, far more than the tolerance of 1e-12 below.
    svc.EDITFOCUSCHANGE_KURS2();
    EXPECT_EQ(svc.entwurf.kurs1, "1,07000");
    // KursF holds seven decimals: the held 0.9345794, not the shown 0.934579.
    EXPECT_NEAR(svc.nKurs1, 1.0 / 0.9345794, 1e-12);

    // A stored rate of 0 is never divided by.
    const auto null = add(*goWaehrungDB, {{"WE", "NUL"}, {"Benennung", "Null"}, {"MW", 1}, {"KursF", 0}});
    svc.CELLSELECT_WE(null);
    EXPECT_EQ(svc.entwurf.kurs1, "?");
}

TEST_F(WaehrungTest, AddChangeDeleteCurrencies)
{
    svc.entwurf.benennung = "Pfund";
    svc.entwurf.we = "GBP";
    svc.entwurf.kurs1 = "1,25";
    svc.entwurf.kurs2 = "0,8";
    // The right is checked first; only with all rights restored do the code and the question get
    // their turn.
    gcErlaubnis = "101001";
    EXPECT_FALSE(svc.PB_NEUWE());
    EXPECT_EQ(warnings(), QStringList{"Sie haben zur Datenrücksicherung\r\nkeine Berechtigung"});
    gcErlaubnis = "111111";
    dialogs.clear();
    svc.entwurf.we = "EUR";
    EXPECT_FALSE(svc.PB_NEUWE());
    EXPECT_EQ(warnings(), QStringList{"Das Kurzzeichen EUR\r\nwurde bereits verwendet"});
    svc.entwurf.we = "GBP";
    dialogs.answers = {true};
    ASSERT_TRUE(svc.PB_NEUWE());
    // After adding, the selection stands on the new record. Despite its name the variable holds
    // the record of GBP, which is used again below.
    const auto chf = svc.auswahlWE;
    goWaehrungDB->GOTO(chf);
    EXPECT_EQ(text(*goWaehrungDB, "WE") + "|" + QString::number(goWaehrungDB->FIELDGET("MW").toDouble()), "GBP|1");

    // The base currency keeps its code.
    dialogs.clear();
    goWaehrungDB->SETORDER("WaehrungWE");
    ASSERT_TRUE(goWaehrungDB->SEEK("EUR"));
    const auto eur = goWaehrungDB->RECNO();
    svc.CELLSELECT_WE(eur);
    // For the base currency the rate fields are switched off, and neither its code may be changed
    // nor the record deleted.
    EXPECT_FALSE(svc.entwurf.kurseAktiv);
    svc.entwurf.we = "EUX";
    EXPECT_FALSE(svc.PB_ANDERSWE());
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings()[0].endsWith("darf nicht mehr geändert werden!"));
    EXPECT_FALSE(svc.PB_DELETEWE());
    EXPECT_TRUE(warnings()[1].contains("ist die Basiswährung"));

    dialogs.clear();
    goWaehrungDB->GOTO(chf);
    // Marks the pound as the additional currency. This alone is enough to block deletion, with no
    // booking in it.
    EXPECT_TRUE(goWaehrungDB->FIELDPUT("ZW", true));
    goWaehrungDB->COMMIT();
    svc.auswahlWE = chf;
    EXPECT_FALSE(svc.PB_DELETEWE());
    EXPECT_EQ(warnings(), QStringList{"Die Währung Pfund               \r\nist die Zusatzährung\r\n"
                                      "und kann deshalb nicht gelöscht werden!"});
    dialogs.clear();
    // Here the block comes from a booking, in a currency that is neither base nor additional.
    const auto usd = add(*goWaehrungDB, {{"WE", "USD"}, {"Benennung", "Dollar"}, {"MW", 1}, {"KursF", 0.9}});
    booking({{"BA", "A"}, {"WE", "USD"}});
    svc.auswahlWE = usd;
    EXPECT_FALSE(svc.PB_DELETEWE());
    EXPECT_TRUE(warnings()[0].contains("wurde bereits verwendet"));
}

// Bookings find their currency by its code: a code they carry stays.
TEST_F(WaehrungTest, ACodeThatBookingsCarryIsNotChanged)
{
    struct Case {
        const char* we;
        bool booked;
        const char* after;
    };
    // The same change is tried with and without a booking: USD to USX is refused, CAD to CAX goes
    // through. So the booking is what decides, not the code itself.
    for (const Case& c : {Case{"USD", true, "USD"}, Case{"CAD", false, "CAX"}}) {
        SCOPED_TRACE(c.we);
        const auto rec = add(*goWaehrungDB, {{"WE", c.we}, {"Benennung", c.we}, {"MW", 1}, {"KursF", 0.9}});
        if (c.booked)
            booking({{"BA", "A"}, {"WE", c.we}});
        svc.CELLSELECT_WE(rec);
        svc.entwurf.we = QString::fromLatin1(c.we).left(2) + "X";
        dialogs.clear();
        dialogs.defaultAnswer = true;
        EXPECT_EQ(svc.PB_ANDERSWE(), !c.booked);
        const QStringList refusal{"Die Währung " + QString::fromLatin1(c.we) + QString(17, ' ') +
                                  "\r\nwurde bereits verwendet\r\nund das Kurzzeichen USX\r\n"
                                  "darf nicht mehr geändert werden!"};
        EXPECT_EQ(warnings(), c.booked ? refusal : QStringList());
        goWaehrungDB->GOTO(rec);
        EXPECT_EQ(text(*goWaehrungDB, "WE"), c.after);
    }
}

TEST_F(WaehrungTest, Units)
{
    // A new client holds "Stück" and "Liter".
    goMeDB->SETORDER("ME");
    ASSERT_TRUE(goMeDB->SEEK("Liter"));
    const auto liter = goMeDB->RECNO();
    add(*goMeDB, {{"ME", "kg"}});
    booking({{"BA", "A"}, {"ME", "Liter"}});
    booking({{"BA", "A"}, {"ME", "kg"}});
    booking({{"BA", "E"}, {"ME", "Liter"}});

    // After trimming, "ohne" is treated as if no unit had been entered, since it stands for having
    // none.
    svc.entwurf.me = "  ohne";
    EXPECT_FALSE(svc.PB_NEUME());
    svc.entwurf.me = "Liter";
    EXPECT_FALSE(svc.PB_NEUME());
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].title, "Mengeneinheit Neu");
    EXPECT_EQ(dialogs.shown[0].text, "Es wurde keine Mengeneinheit \r\nim Eingabefeld eingetragen");
    EXPECT_EQ(dialogs.shown[1].text, "Die Mengeneinheit Liter   \r\n wurde bereits gespeichert");
    dialogs.clear();
    // Leading blanks are removed and case counts: "liter" is accepted beside "Liter".
    svc.entwurf.me = "  liter";
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_NEUME());
    EXPECT_EQ(rows(*goMeDB, {"ME"}), QStringList({"Stück", "Liter", "kg", "liter"}));

    svc.auswahlME = liter;
    svc.entwurf.me = "Ltr";
    // The question has three answers. Cancel changes nothing, No renames the unit but leaves the
    // bookings, and Yes renames both.
    dialogs.cancelAnswers = {ui::Answer::Cancel};
    EXPECT_FALSE(svc.PB_ANDERSME());
    EXPECT_EQ(rows(*goMeDB, {"ME"})[1], "Liter");
    dialogs.cancelAnswers = {ui::Answer::No};
    EXPECT_TRUE(svc.PB_ANDERSME());
    EXPECT_EQ(rows(*goMeDB, {"ME"})[1], "Ltr");
    EXPECT_EQ(rows(*goEADB, {"ME"}), QStringList({"Liter", "kg", "Liter"}));
    svc.entwurf.me = "l";
    dialogs.cancelAnswers = {ui::Answer::Yes};
    EXPECT_TRUE(svc.PB_ANDERSME());
    EXPECT_EQ(rows(*goEADB, {"ME"}), QStringList({"Liter", "kg", "Liter"})); // the old name was "Ltr"
    EXPECT_EQ(dialogs.shown.last().title, "ME ändern");

    gcErlaubnis = "101001";
    dialogs.clear();
    // "Stück" exists already, yet only the missing right is reported, so the right is checked
    // before the name.
    svc.entwurf.me = "Stück";
    EXPECT_FALSE(svc.PB_NEUME());
    EXPECT_EQ(warnings(), QStringList{"Sie haben zur Datenrücksicherung\r\nkeine Berechtigung"});
}

TEST_F(WaehrungTest, UnitRenameYesRenamesTheBookings)
{
    goMeDB->SETORDER("ME");
    ASSERT_TRUE(goMeDB->SEEK("Liter"));
    const auto liter = goMeDB->RECNO();
    booking({{"BA", "A"}, {"ME", "Liter"}});
    // "Liter2" begins with the old name but must stay: bookings are matched by the whole unit.
    // Both kinds of booking, "A" and "E", are renamed.
    booking({{"BA", "A"}, {"ME", "Liter2"}});
    booking({{"BA", "E"}, {"ME", "Liter"}});
    svc.auswahlME = liter;
    svc.entwurf.me = "l";
    dialogs.cancelAnswers = {ui::Answer::Yes};
    EXPECT_TRUE(svc.PB_ANDERSME());
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::QuestionCancel);
    EXPECT_EQ(rows(*goEADB, {"ME"}), QStringList({"l", "Liter2", "l"}));
    EXPECT_EQ(rows(*goMeDB, {"ME"}), QStringList({"Stück", "l"}));
}

} // namespace
