/*
 * Tests the maintenance of finance accounts: groups, their accounts, interest terms, the transfer
 * categories that go with them, and the printed plan. A test fills the tables, puts the typed
 * values into svc.entwurf and the selected record numbers into svc.auswahl, sets the replies in
 * dialogs.answers and calls a PB_ method. It then compares the messages shown and the rows left in
 * the tables. The tables, svc and dialogs live through the whole test, so a draft value stays in
 * force until it is overwritten, and dialogs.clear() separates the messages of one step from the
 * next.
 */
#include "stammfixture.h"

#include "data/creators.h"
#include "masterdata/finanzkonto.h"
#include "platform/testing/refusingdisk.h"

namespace {

class FinanzkontoTest : public StammTest {
protected:
    // Writes the group row directly, past the service, so no first account and no transfer
    // categories come with it. The returned record number is what svc.auswahl.hg expects.
    std::uint32_t group(const QString& hg, const QString& name)
    {
        return add(*goFinHGDB, {{"HG", hg}, {"Benennung", name}});
    }
    // Leaves bank code, account number, amounts and dates unset. Account numbers elsewhere, as in
    // KTO, are hg and ug joined: "1" and "02" give 102.
    std::uint32_t account(const QString& hg, const QString& ug, const QString& name, const QString& we = "EUR")
    {
        return add(*goFinUGDB, {{"HG", hg}, {"UG", ug}, {"Benennung", name}, {"WE", we}});
    }
    FinanzkontoService svc;
};

// With 1, 2 and 5 in use the new group gets 3, the lowest free number. Both the group and its
// first account go into deleted rows instead of appended ones.
TEST_F(FinanzkontoTest, NewGroupTakesTheDeletedRowAndGetsItsAccountAndTransferCategories)
{
    group("1", "Banken");
    group("2", "Bargeld");
    const auto rec3 = group("3", "Alt");
    group("5", "Depot");
    remove(*goFinHGDB, rec3);
    // A deleted account full of old values must not leak into the new one.
    const auto oldAcc = add(*goFinUGDB, {{"HG", "3"}, {"UG", "07"}, {"Benennung", "Altkonto"}, {"BLZ", "10020030"},
                                         {"KontoNr", "4711"}, {"WE", "CHF"}, {"Anf_Betrag", 12.5},
                                         {"Anf_BetrBW", 10.0}, {"SperrDatum", QDate(2020, 1, 1)},
                                         {"Abgleich", QDate(2020, 2, 1)}});
    remove(*goFinUGDB, oldAcc);
    // The record counts are kept from before the call: if they are unchanged afterwards, no row
    // was appended to either table.
    const auto lastHG = goFinHGDB->LASTREC();
    const auto lastUG = goFinUGDB->LASTREC();

    svc.entwurf.benennungHG = "Bausparen";
    // First the question is answered with no: nothing may be written, neither the group nor its
    // categories.
    dialogs.answers = {false};
    EXPECT_FALSE(svc.PB_NEUHG());
    // The name is shown padded to 20 characters, here 9 letters and 11 blanks, so the expected
    // texts need the exact number of blanks.
    EXPECT_EQ(questions(), QStringList{"Neue Hauptgruppe : Bausparen           \r\nwirklich hinzufügen ?"});
    EXPECT_EQ(dialogs.shown[0].title, "Finanzkonten Hauptgruppe hinzufügen");
    EXPECT_EQ(rows(*goFinHGDB, {"HG"}), QStringList({"1", "2", "5"}));
    EXPECT_EQ(rows(*goHGDB, {"BA", "HG"}).filter("A3").size(), 0);

    dialogs.answers = {true};
    const auto rec = svc.PB_NEUHG();
    ASSERT_TRUE(rec);
    // The same record number as the deleted group proves that its row was taken over.
    EXPECT_EQ(*rec, rec3);
    EXPECT_EQ(goFinHGDB->LASTREC(), lastHG);
    EXPECT_EQ(goFinUGDB->LASTREC(), lastUG);
    EXPECT_EQ(rows(*goFinHGDB, {"HG", "Benennung"}), QStringList({"1|Banken", "2|Bargeld", "3|Bausparen", "5|Depot"}));
    // The reused row held 07, CHF, 12.5, a bank code and two dates. Each of these must be
    // overwritten, giving account 01 named Sonstiges in EUR with zero amounts and empty dates.
    EXPECT_EQ(rows(*goFinUGDB, {"HG", "UG", "Benennung", "BLZ", "KontoNr", "WE", "Anf_Betrag", "Anf_BetrBW",
                                "SperrDatum", "Abgleich"}),
              QStringList({"3|01|Sonstiges|||EUR|0.00|0.00||"}));
    // The pattern picks type U rows whose group is one character followed by 3, here A3 and E3,
    // and leaves out the transfer categories of other groups.
    EXPECT_EQ(rows(*goHGDB, {"BA", "HG", "Benennung"}).filter(QRegularExpression("^U\\|.3\\|")),
              QStringList({"U|A3|zum Finanzkonto", "U|E3|vom Finanzkonto"}));
    EXPECT_EQ(rows(*goUGDB, {"BA", "HG", "UG", "Benennung"}).filter(QRegularExpression("^U\\|.3\\|")),
              QStringList({"U|A3|01|Sonstiges", "U|E3|01|Sonstiges"}));
}

// A new group whose transfer categories the disk refuses is taken back
// whole: the next try makes it with its account and categories.
TEST_F(FinanzkontoTest, ANewGroupWhoseCategoriesAreRefusedIsTakenBack)
{
    group("1", "Banken");
    // Four tables take part in making a group, so all four are recorded and compared after the
    // failed try.
    const QStringList groups = rows(*goFinHGDB, {"HG"}), accounts = rows(*goFinUGDB, {"HG", "UG"}),
                      categories = rows(*goHGDB, {"BA", "HG"}), subs = rows(*goUGDB, {"BA", "HG", "UG"});
    svc.entwurf.benennungHG = "Bausparen";
    {
        // Only writes to UGDB.DBF are refused, so the other three tables could keep their new rows
        // if nothing took them back. The block ends the refusal before the second try.
        RefusingDisk disk(RefusingDisk::table(QStringLiteral("UGDB.DBF")));
        dialogs.answers = {true};
        EXPECT_FALSE(svc.PB_NEUHG());
        // Shows that a write was really refused; otherwise the call could have failed for some
        // other reason and the test would prove nothing.
        EXPECT_GE(disk.refused(), 1);
    }
    EXPECT_EQ(rows(*goFinHGDB, {"HG"}), groups);
    EXPECT_EQ(rows(*goFinUGDB, {"HG", "UG"}), accounts);
    EXPECT_EQ(rows(*goHGDB, {"BA", "HG"}), categories);
    EXPECT_EQ(rows(*goUGDB, {"BA", "HG", "UG"}), subs);

    dialogs.answers = {true};
    ASSERT_TRUE(svc.PB_NEUHG());
    // The failed try has not used up a number: the group still becomes 2.
    EXPECT_EQ(rows(*goFinHGDB, {"HG", "Benennung"}), QStringList({"1|Banken", "2|Bausparen"}));
    EXPECT_EQ(rows(*goUGDB, {"BA", "HG", "UG"}).filter(QRegularExpression("^U\\|.2\\|")),
              QStringList({"U|A2|01", "U|E2|01"}));
}

TEST_F(FinanzkontoTest, GroupNumbersAndNames)
{
    // A group number is a single digit from 1 to 9, so nine groups leave no number free.
    for (int i = 1; i <= 9; ++i)
        group(QString::number(i), QString("Gruppe %1").arg(i));
    svc.entwurf.benennungHG = "Neu";
    EXPECT_FALSE(svc.PB_NEUHG());
    EXPECT_EQ(warnings(), QStringList{"Hinzufügen nicht möglich\r\nEs können nur 9 Hauptgruppen erstellt werden"});

    dialogs.clear();
    // SEEK looks up the key of the active order, so the order by group number must be set before
    // seeking "4".
    goFinHGDB->SETORDER("FinHG");
    goFinHGDB->SEEK("4");
    remove(*goFinHGDB, goFinHGDB->RECNO());
    // Number 4 is free now, so this refusal can only come from the name.
    svc.entwurf.benennungHG = "Gruppe 1";
    EXPECT_FALSE(svc.PB_NEUHG());
    EXPECT_EQ(warnings(), QStringList{"Die Benennung Gruppe 1            \r\nwurde bereits verwendet"});
    dialogs.clear();
    svc.entwurf.benennungHG = "gruppe 1"; // letter case counts
    dialogs.answers = {true};
    ASSERT_TRUE(svc.PB_NEUHG());
    // The order is set again because PB_NEUHG works on the same global table and may have left
    // another one active.
    goFinHGDB->SETORDER("FinHG");
    ASSERT_TRUE(goFinHGDB->SEEK("4"));
    EXPECT_EQ(text(*goFinHGDB, "Benennung"), "gruppe 1");
}

TEST_F(FinanzkontoTest, NewAccountNumberNameAndBaseAmount)
{
    const auto g1 = group("1", "Banken");
    const auto g2 = group("2", "Sparen");
    account("1", "01", "Giro");
    account("1", "02", "Kasse");
    // The numbers 01, 02 and 04 leave a gap, and the new account must get 03 instead of 05.
    account("1", "04", "Depot");
    account("2", "01", "Sonstiges");
    // KursF is the value of MW units in the base currency: 5000 HUF / 100 * 0.62 = 31.00, the
    // Anf_BetrBW expected below.
    add(*goWaehrungDB, {{"WE", "HUF"}, {"Benennung", "Forint"}, {"MW", 100}, {"KursF", 0.62}});
    add(*goWaehrungDB, {{"WE", "NUL"}, {"Benennung", "Ohne Einheit"}, {"MW", 0}, {"KursF", 2}});

    svc.auswahl.hg = g1;
    // This name has 22 characters. The service keeps the first 20 and the field pads them to 24,
    // so the final 1 is lost.
    svc.entwurf.benennungUG = "Tagesgeld Direktbank 1";
    svc.entwurf.waehrung = "HUF";
    svc.entwurf.betrag = "5.000,00";
    svc.entwurf.bank = "10020030";
    svc.entwurf.kontoNr = "123456";
    dialogs.answers = {true};
    const auto rec = svc.PB_NEUUG();
    ASSERT_TRUE(rec);
    goFinUGDB->GOTO(*rec);
    EXPECT_EQ(text(*goFinUGDB, "UG"), "03");
    EXPECT_EQ(goFinUGDB->FIELDGET("Benennung").toString(), "Tagesgeld Direktbank    ");
    EXPECT_DOUBLE_EQ(goFinUGDB->FIELDGET("Anf_Betrag").toDouble(), 5000.0);
    EXPECT_DOUBLE_EQ(goFinUGDB->FIELDGET("Anf_BetrBW").toDouble(), 31.0);
    EXPECT_EQ(text(*goFinUGDB, "BLZ"), "10020030");
    // No block was chosen in the draft, so the date stays empty; the second account below sets
    // gesperrt and has its date stored.
    EXPECT_FALSE(goFinUGDB->FIELDGET("SperrDatum").toDate().isValid());
    // An account in group 1 also becomes a subcategory of both transfer groups, A1 and E1, under
    // its own number and name.
    EXPECT_EQ(rows(*goUGDB, {"BA", "HG", "UG", "Benennung"}).filter("|03|"),
              QStringList({"U|A1|03|Tagesgeld Direktbank", "U|E1|03|Tagesgeld Direktbank"}));

    dialogs.clear();
    // Differs from the first name only at character 22. Cut to 20 characters the two are equal, so
    // it counts as a duplicate.
    svc.entwurf.benennungUG = "Tagesgeld Direktbank 2";
    EXPECT_FALSE(svc.PB_NEUUG());
    EXPECT_EQ(warnings(), QStringList{"Die Benennung Tagesgeld Direktbank\r\nwurde bereits verwendet"});

    dialogs.clear();
    svc.auswahl.hg = g2;
    svc.entwurf.waehrung = "NUL"; // a unit amount of 0 divides by 1
    svc.entwurf.betrag = "25.000"; // points group thousands
    svc.entwurf.gesperrt = true;
    svc.entwurf.sperrDatum = QDate(2025, 1, 31);
    dialogs.answers = {true};
    const auto rec2 = svc.PB_NEUUG();
    ASSERT_TRUE(rec2);
    goFinUGDB->GOTO(*rec2);
    // Group 2 already had account 01, so the new one is 02, and the joined number reads 202.
    EXPECT_EQ(text(*goFinUGDB, "HG") + text(*goFinUGDB, "UG"), "202");
    EXPECT_DOUBLE_EQ(goFinUGDB->FIELDGET("Anf_Betrag").toDouble(), 25000.0);
    // With MW 0 taken as 1 the sum is 25000 / 1 * 2 = 50000.
    EXPECT_DOUBLE_EQ(goFinUGDB->FIELDGET("Anf_BetrBW").toDouble(), 50000.0);
    EXPECT_EQ(goFinUGDB->FIELDGET("SperrDatum").toDate(), QDate(2025, 1, 31));
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(FinanzkontoTest, AccountLimitAndAnOpeningBalanceTooLarge)
{
    const auto g = group("1", "Banken");
    // The number is padded to two digits with zeros, so 1 becomes 01 and the loop fills 01 to 99.
    for (int i = 1; i <= 99; ++i)
        account("1", QString("%1").arg(i, 2, 10, QChar('0')), QString("Konto %1").arg(i));
    svc.auswahl.hg = g;
    svc.entwurf.benennungUG = "Noch eins";
    EXPECT_FALSE(svc.PB_NEUUG());
    EXPECT_EQ(warnings(), QStringList{"Hinzufügen nicht möglich\r\nEs können nur 99 Untergruppen erstellt werden"});

    const auto g2 = group("2", "Sparen");
    const auto last = goFinUGDB->LASTREC();
    // The cases need a group with free numbers: in group 1 the limit of 99 would refuse them
    // before the amount is looked at.
    svc.auswahl.hg = g2;
    // "USD" has no rate row: its base amount would be stored as 0.
    struct Case {
        QString waehrung, betrag, warning;
    };
    // The first amount has 11 digits and is refused for its size, the second for its currency.
    // Each must give its own single warning.
    for (const Case& c : {Case{"EUR", "12345678901", "Der Anfangssaldo 12345678901\r\nist zu groß!"},
                          Case{"USD", "1000,00", "Für die Währung USD wurde kein Kurs gefunden!"}}) {
        SCOPED_TRACE(c.waehrung.toStdString());
        dialogs.clear();
        svc.entwurf.waehrung = c.waehrung;
        svc.entwurf.betrag = c.betrag;
        EXPECT_FALSE(svc.PB_NEUUG());
        EXPECT_EQ(warnings(), QStringList{c.warning});
        EXPECT_EQ(goFinUGDB->LASTREC(), last);
        // Amount and rate are checked before the user is asked, so a refused draft never reaches
        // the question.
        EXPECT_TRUE(questions().isEmpty());
    }
}

TEST_F(FinanzkontoTest, DeleteGuardsAndRename)
{
    const auto g1 = group("1", "Banken");
    const auto g2 = group("2", "Sparen");
    const auto g5 = group("5", "Depot");
    account("1", "01", "Giro");
    account("1", "02", "Kasse");
    account("2", "01", "Bausparen");
    account("2", "03", "Festgeld");
    const auto a501 = account("5", "01", "Wertpapiere");
    // KTO 203 is group 2, account 03. One booked account is enough to protect the whole group,
    // even though 201 has no booking.
    booking({{"BA", "A"}, {"KTO", "203"}, {"Betrag", -10.0}});

    svc.auswahl.hg = g2;
    EXPECT_FALSE(svc.PB_DELETEHG());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Finanzkonten Hauptgruppe löschen");
    EXPECT_EQ(dialogs.shown[0].text, "Die Hauptgruppe Sparen              \r\nwurde bereits verwendet\r\n"
                                     "und darf deshalb nicht gelöscht werden !");
    // Both accounts are still there: the check covers the whole group before the first account is
    // deleted.
    EXPECT_EQ(rows(*goFinUGDB, {"HG"}).count("2"), 2);

    dialogs.clear();
    svc.auswahl.hg = g5;
    // Account 501 has no booking; it is refused because group 5 would be left without an account.
    svc.auswahl.ug = a501;
    EXPECT_FALSE(svc.PB_DELETEUG());
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings()[0].contains("\r\nist das einzige Finanzkonto einer Hauptgruppe,\r\n"));
    EXPECT_EQ(dialogs.shown[0].title, "Finanzkonten Untergruppe löschen");

    dialogs.clear();
    svc.auswahl.hg = g1;
    // The unchanged name gets a warning of its own, different from the one below for a name that
    // belongs to another group.
    svc.entwurf.benennungHG = "Banken";
    EXPECT_FALSE(svc.PB_ANDERSHG());
    EXPECT_EQ(warnings(), QStringList{"Es erfolgte keine Änderung der Benennung!"});
    dialogs.clear();
    svc.entwurf.benennungHG = "Depot";
    EXPECT_FALSE(svc.PB_ANDERSHG());
    EXPECT_EQ(warnings(), QStringList{"Die Benennung Depot               \r\nexistiert bereits!"});

    // A booked group asks the longer question, then takes its new name.
    dialogs.clear();
    svc.auswahl.hg = g2;
    svc.entwurf.benennungHG = "Sparkonten";
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_ANDERSHG());
    EXPECT_EQ(questions(), QStringList{"Die Hauptgruppe Sparen              \r\nwurde bereits verwendet\r\n\r\n"
                                       "Benennung der Hauptgruppe wirklich ändern ?"});
    goFinHGDB->GOTO(g2);
    EXPECT_EQ(text(*goFinHGDB, "Benennung"), "Sparkonten");

    // An unbooked group goes with all its accounts after one question; the
    // delete loop seeks the group again after each delete and ends.
    dialogs.clear();
    svc.auswahl.hg = g1;
    // After a no the group must still be there; the same call is answered with yes further down.
    dialogs.answers = {false};
    EXPECT_FALSE(svc.PB_DELETEHG());
    EXPECT_EQ(rows(*goFinHGDB, {"HG"}).count("1"), 1);
    // Its transfer categories and interest terms stay.
    FinanzkontoService::FINKONTOHGNEU("1");
    add(*goZinsDB, {{"KTO", "101"}, {"ZinsWert", 1.5}});
    const auto hgdb = rows(*goHGDB, {"BA", "HG"});
    const auto ugdb = rows(*goUGDB, {"BA", "HG", "UG"});
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_DELETEHG());
    EXPECT_EQ(rows(*goFinHGDB, {"HG"}), QStringList({"2", "5"}));
    EXPECT_EQ(rows(*goFinUGDB, {"HG", "UG"}), QStringList({"2|01", "2|03", "5|01"}));
    EXPECT_EQ(rows(*goHGDB, {"BA", "HG"}), hgdb);
    EXPECT_EQ(rows(*goUGDB, {"BA", "HG", "UG"}), ugdb);
    // The term of 101 outlives its account. It is cleared when a new account takes the number, as
    // ANewAccountStartsWithoutTheTermsOfADeletedOne shows.
    EXPECT_EQ(rows(*goZinsDB, {"KTO"}), QStringList{"101"});
}

TEST_F(FinanzkontoTest, AccountDeleteRefusedWhenBookedElseAsked)
{
    const auto g = group("1", "Banken");
    account("1", "01", "Giro");
    const auto a2 = account("1", "02", "Kasse");
    const auto a3 = account("1", "03", "Depot");
    // An income booking protects the account just as the expense booking does in the test above.
    booking({{"BA", "E"}, {"KTO", "102"}, {"Betrag", 5.0}});
    svc.auswahl.hg = g;
    svc.auswahl.ug = a2;
    EXPECT_FALSE(svc.PB_DELETEUG());
    EXPECT_EQ(warnings(), QStringList{"Die Untergruppe Kasse                   \r\nwurde bereits verwendet\r\n"
                                      "und darf deshalb nicht gelöscht werden !"});
    dialogs.clear();
    svc.auswahl.ug = a3;
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_DELETEUG());
    EXPECT_EQ(questions(), QStringList{"Die Untergruppe Depot                   \r\nwirklich löschen?"});
    // Only the unbooked 03 is gone; the refused 02 is still in place.
    EXPECT_EQ(rows(*goFinUGDB, {"UG"}), QStringList({"01", "02"}));
}

// A scheduled or automatic booking or a budget plan on an account, or with
// it as a transfer's other side, keeps the account and its group: the next
// new account would get the number and take them over.
TEST_F(FinanzkontoTest, AccountsThatBookingsToComeNameAreNotDeleted)
{
    const auto g = group("1", "Banken");
    group("2", "Sparen");
    account("1", "01", "Giro");
    const auto a2 = account("1", "02", "Kasse");
    account("2", "01", "Bausparen");
    // The table of automatic bookings must be created before the AUTOEADB object below can be used
    // on it.
    ASSERT_TRUE(AUTOEADB_NEU());
    AUTOEADB autoEA;
    struct Case {
        const char* was;
        table::DBSERVER* server;
        QVariantMap row;
    };
    // Each row names account 102 in one of two ways. Either KTO is 102 itself, or the row is a
    // transfer from 201 whose HG and UG give the other side: A1 and 02 in a scheduled booking, but
    // 1 and 02, without the letter, in a budget plan.
    const Case cases[] = {
        {"Termin", goTerminEADB.get(), {{"BA", "A"}, {"HG", "03"}, {"UG", "01"}, {"KTO", "102"}}},
        {"Termin transfer", goTerminEADB.get(), {{"BA", "U"}, {"HG", "A1"}, {"UG", "02"}, {"KTO", "201"}}},
        {"Budget", goBudgetDB.get(), {{"BA", "E"}, {"HG", "02"}, {"UG", "01"}, {"KTO", "102"}}},
        {"Budget transfer", goBudgetDB.get(), {{"BA", "U"}, {"HG", "1"}, {"UG", "02"}, {"KTO", "201"}}},
        {"AutoEA", &autoEA, {{"BA", "A"}, {"HG", "03"}, {"UG", "01"}, {"KTO", "102"}}},
    };
    svc.auswahl.hg = g;
    svc.auswahl.ug = a2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.was);
        dialogs.clear();
        // The row is the only thing that can cause the refusals, as account 102 has no ordinary
        // booking.
        const auto rec = add(*c.server, c.row);
        EXPECT_FALSE(svc.PB_DELETEUG());
        EXPECT_FALSE(svc.PB_DELETEHG());
        EXPECT_EQ(warnings(), QStringList({"Die Untergruppe Kasse                   \r\nwurde bereits verwendet\r\n"
                                           "und darf deshalb nicht gelöscht werden !",
                                           "Die Hauptgruppe Banken              \r\nwurde bereits verwendet\r\n"
                                           "und darf deshalb nicht gelöscht werden !"}));
        // Without this the row would also block the next cases, and a table that is not checked
        // would go unnoticed.
        remove(*c.server, rec);
    }
    EXPECT_EQ(rows(*goFinUGDB, {"HG", "UG"}), QStringList({"1|01", "1|02", "2|01"}));
    dialogs.answers = {true};
    // With all the rows removed the same account can be deleted, which shows that the refusals
    // came from them.
    EXPECT_TRUE(svc.PB_DELETEUG());
}

// A deleted account's interest terms are no terms of the next account that
// gets its number, made alone or as a new group's first.
TEST_F(FinanzkontoTest, ANewAccountStartsWithoutTheTermsOfADeletedOne)
{
    const auto g = group("1", "Banken");
    account("1", "01", "Giro");
    const auto a2 = account("1", "02", "Festgeld");
    add(*goZinsDB, {{"KTO", "102"}, {"ZinsArt", "H"}, {"ZinsWert", 3.5}, {"ZinsDatum", QDate(2024, 1, 1)}});
    // The term of 101 is the control: it must survive the new account 102 and may go only when 101
    // itself is made anew.
    add(*goZinsDB, {{"KTO", "101"}, {"ZinsArt", "H"}, {"ZinsWert", 0.5}, {"ZinsDatum", QDate(2024, 1, 1)}});
    svc.auswahl.hg = g;
    svc.auswahl.ug = a2;
    dialogs.answers = {true};
    ASSERT_TRUE(svc.PB_DELETEUG());
    svc.entwurf.benennungUG = "Kreditkarte";
    svc.entwurf.waehrung = "EUR";
    dialogs.answers = {true};
    const auto rec = svc.PB_NEUUG();
    ASSERT_TRUE(rec);
    goFinUGDB->GOTO(*rec);
    // The new account gets the freed number 02, so a leftover term for KTO 102 would apply to it.
    EXPECT_EQ(text(*goFinUGDB, "UG"), "02");
    EXPECT_EQ(rows(*goZinsDB, {"KTO"}), QStringList{"101"});

    dialogs.answers = {true};
    ASSERT_TRUE(svc.PB_DELETEHG());
    svc.entwurf.benennungHG = "Sparen";
    dialogs.answers = {true};
    ASSERT_TRUE(svc.PB_NEUHG());
    // Deleting group 1 frees its number. The new group becomes 1 and its first account 101, so the
    // old term of 101 has to be gone as well.
    EXPECT_EQ(rows(*goFinUGDB, {"HG", "UG"}), QStringList{"1|01"});
    EXPECT_TRUE(rows(*goZinsDB, {"KTO"}).isEmpty());
}

TEST_F(FinanzkontoTest, TransferCategoriesFollowTheAccountName)
{
    group("1", "Banken");
    // At 25 characters the name is longer than the 24 the field holds, and the categories made
    // next start from this long name.
    const auto a = account("1", "01", "Ein sehr langer Kontoname");
    FinanzkontoService::FINKONTOHGNEU("1");
    goFinUGDB->GOTO(a);
    EXPECT_TRUE(goFinUGDB->FIELDPUT("Benennung", "Girokonto"));
    // The new name must be in the row before FINKONTOUG runs: that call gets only the two numbers,
    // so the name has to come from the table.
    goFinUGDB->COMMIT();
    FinanzkontoService::FINKONTOUG("1", "01");
    EXPECT_EQ(rows(*goUGDB, {"BA", "HG", "UG", "Benennung"}).filter(QRegularExpression("^U\\|.1\\|")),
              QStringList({"U|A1|01|Girokonto", "U|E1|01|Girokonto"}));
}

TEST_F(FinanzkontoTest, InterestTerms)
{
    const auto g = group("1", "Banken");
    const auto a = account("1", "01", "Giro");
    svc.auswahl.hg = g;
    svc.entwurf.zinsWert = "2,5";
    svc.entwurf.zinsDatum = QDate(2024, 1, 1);
    svc.entwurf.lzBeginn = QDate(2023, 5, 1);
    svc.entwurf.zahlung = "Q";

    // No account selected: nothing appended.
    EXPECT_FALSE(svc.PB_NEUZINS());
    EXPECT_EQ(warnings(), QStringList{"Kein Konto ausgewählt!"});
    // The refused call must not leave an empty row behind either.
    EXPECT_EQ(goZinsDB->LASTREC(), 0u);

    dialogs.clear();
    svc.auswahl.ug = a;
    const auto r1 = svc.PB_NEUZINS();
    ASSERT_TRUE(r1);
    svc.entwurf.zahlung = "JU";
    svc.entwurf.haben = false;
    svc.entwurf.zinsWert = "";
    const auto r2 = svc.PB_NEUZINS();
    ASSERT_TRUE(r2);
    // Both drafts have the same lzBeginn, yet only the term paid JU stores it; with Q the field
    // stays empty. An empty rate is stored as 0, and haben decides between H and S.
    EXPECT_EQ(rows(*goZinsDB, {"KTO", "ZinsArt", "ZinsWert", "ZinsDatum", "Zahlung", "LZBeginn"}),
              QStringList({"101|H|2.50|20240101|Q|", "101|S|0.00|20240101|JU|20230501"}));

    // "Ändern" keeps the term's account, whatever account is selected.
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "02"}, {"Benennung", "Kasse"}});
    // After the append the table stands on the new account 102, so RECNO() selects it. The term
    // edited next belongs to 101 and must stay there.
    svc.auswahl.ug = goFinUGDB->RECNO();
    svc.auswahl.zins = *r1;
    // The largest rate the field takes: three digits before the comma and three after it.
    svc.entwurf.zinsWert = "999,999";
    svc.entwurf.zahlung = "M";
    EXPECT_TRUE(svc.PB_ANDERSZINS());
    goZinsDB->GOTO(*r1);
    EXPECT_EQ(text(*goZinsDB, "KTO"), "101");
    EXPECT_DOUBLE_EQ(goZinsDB->FIELDGET("ZinsWert").toDouble(), 999.999);
    // A rate keeps a typed point as its decimal point, as the other rates do.
    svc.entwurf.zinsWert = "1.085";
    EXPECT_TRUE(svc.PB_ANDERSZINS());
    goZinsDB->GOTO(*r1);
    EXPECT_DOUBLE_EQ(goZinsDB->FIELDGET("ZinsWert").toDouble(), 1.085);
    // Puts back a known value, so the check after the refusals can tell that nothing was written.
    svc.entwurf.zinsWert = "999,999";
    EXPECT_TRUE(svc.PB_ANDERSZINS());

    // A rate the field cannot hold is refused before anything is written.
    svc.entwurf.zinsWert = "1000";
    EXPECT_FALSE(svc.PB_ANDERSZINS());
    EXPECT_FALSE(svc.PB_NEUZINS());
    // One warning from changing and one from adding; the record count below shows that no third
    // term was appended.
    EXPECT_EQ(warnings().size(), 2);
    EXPECT_EQ(goZinsDB->LASTREC(), 2u);
    EXPECT_DOUBLE_EQ(goZinsDB->FIELDGET("ZinsWert").toDouble(), 999.999);

    dialogs.clear();
    svc.auswahl.zins = *r2;
    EXPECT_TRUE(svc.PB_DELETEZINS());
    // Unlike groups and accounts, a term is deleted without a question.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(rows(*goZinsDB, {"Zahlung"}), QStringList({"M"}));
    // An account number of blanks counts as none, so SAVEZINS refuses it even when it is called
    // directly with a valid record.
    EXPECT_FALSE(svc.SAVEZINS(*r1, "   "));
    EXPECT_EQ(warnings(), QStringList{"Kein Konto ausgewählt!"});
}

TEST_F(FinanzkontoTest, PrintRowsFollowTheSortFieldsAscending)
{
    // Sorted by name, group 2 comes before group 1, and the accounts of group 1 are added in
    // reverse. Record order or number order would therefore give a different list.
    group("1", "Zahlungsmittel");
    group("2", "Anlagen");
    account("1", "02", "Bargeld");
    account("1", "01", "Giro");
    add(*goFinUGDB, {{"HG", "2"}, {"UG", "01"}, {"Benennung", "Depot"}, {"BLZ", "10020030"}, {"KontoNr", "99"},
                     {"WE", "EUR"}, {"Abgleich", QDate(2024, 6, 30)}});
    // The grid may show its order descending; printing ignores that.
    goFinHGDB->SETORDER("FinBen");
    goFinHGDB->ORDERDESCEND(true);

    const KontenplanDruck d = FinanzkontoService::FILEREPORT("Benennung", "UG");
    EXPECT_EQ(d.title, "Finanzkonten");
    EXPECT_FALSE(d.landscape);
    QStringList heads;
    for (const auto& c : d.columns)
        heads << QString("%1/%2").arg(c.heading).arg(c.width);
    EXPECT_EQ(heads, QStringList({"Hauptgruppe/15", "Untergruppe/15", "Konto/5", "BLZ/8", "Konto-Nr./9", "WE/4",
                                  "Abgleich/7", "Gesperrt/8"}));
    QStringList got;
    for (const auto& r : d.rows)
        got << r.mid(0, 7).join("|");
    // Anlagen comes first despite its number 2. A group name stands only in the first row of its
    // group, so Bargeld starts with an empty cell, and an empty date shows as dots between blanks.
    EXPECT_EQ(got, QStringList({"Anlagen|Depot|201|10020030|99|EUR|30.06.2024", "Zahlungsmittel|Giro|101|||EUR|  .  .    ",
                                "|Bargeld|102|||EUR|  .  .    "}));
}

TEST_F(FinanzkontoTest, WithoutTheRightEveryButtonRefusesAndWritesNothing)
{
    const auto g = group("1", "Banken");
    const auto a1 = account("1", "01", "Giro");
    account("1", "02", "Kasse");
    const auto z = add(*goZinsDB, {{"KTO", "101"}, {"ZinsWert", 1.0}});
    gcErlaubnis = "110111";
    // Group, account and term are all selected and the names filled in, so no button can refuse
    // for lack of input.
    svc.auswahl = {g, a1, z};
    svc.entwurf.benennungHG = "Neu";
    svc.entwurf.benennungUG = "Neu";
    svc.entwurf.waehrung = "EUR";
    // Any question would be answered with yes. A button that skipped the check of the right would
    // then go on and write, and the final comparison would show it.
    dialogs.defaultAnswer = true;
    const auto before = rows(*goFinHGDB, {"HG", "Benennung"}) + rows(*goFinUGDB, {"HG", "UG", "Benennung"}) +
                        rows(*goZinsDB, {"KTO", "ZinsWert"});
    EXPECT_FALSE(svc.PB_NEUHG());
    EXPECT_FALSE(svc.PB_ANDERSHG());
    EXPECT_FALSE(svc.PB_DELETEHG());
    EXPECT_FALSE(svc.PB_NEUUG());
    EXPECT_FALSE(svc.PB_ANDERSUG().gespeichert);
    EXPECT_FALSE(svc.PB_DELETEUG());
    EXPECT_FALSE(svc.PB_NEUZINS());
    EXPECT_FALSE(svc.PB_ANDERSZINS());
    EXPECT_FALSE(svc.PB_DELETEZINS());
    const QString refusal = "Sie haben zum Erfassen der Stammdaten\r\nkeine Berechtigung";
    // Nine calls give nine equal warnings: each button refuses once and stops before its other
    // checks can add a message.
    EXPECT_EQ(warnings(), QStringList(9, refusal));
    for (const auto& s : dialogs.shown)
        EXPECT_EQ(s.title, "A C H T U N G");
    EXPECT_EQ(rows(*goFinHGDB, {"HG", "Benennung"}) + rows(*goFinUGDB, {"HG", "UG", "Benennung"}) +
                  rows(*goZinsDB, {"KTO", "ZinsWert"}),
              before);
}

} // namespace
