/*
 * Runs the services for category accounts and tax accounts against rows the tests put into the
 * tables themselves. A test fills `entwurf` (what the user typed) and `auswahl` (record numbers of
 * the selected rows), queues answers to the questions to come, and calls a PB_ method. It then
 * compares the tables and the boxes shown. Groups and their accounts are separate tables joined by
 * the texts BA and HG, so a group and its accounts have to be added with the same values. Boxes
 * pile up over several calls until `dialogs.clear()`.
 */
#include "stammfixture.h"

#include "data/creators.h"
#include "masterdata/konten.h"

namespace {

// Category groups go into goHGDB and their sub-accounts into goUGDB. Both helpers return the
// record number, which is what `auswahl.hg` and `auswahl.ug` expect, not the two-digit number in
// HG or UG.
class SachkontoTest : public StammTest {
protected:
    // Adds the group row alone: unlike a group made by PB_NEUHG it has no sub-account until sub()
    // adds one. Kind "H" unless the test passes another.
    std::uint32_t group(const QString& ba, const QString& hg, const QString& name, const QString& ka = "H")
    {
        return add(*goHGDB, {{"BA", ba}, {"HG", hg}, {"KA", ka}, {"Benennung", name}});
    }
    std::uint32_t sub(const QString& ba, const QString& hg, const QString& ug, const QString& name)
    {
        // Nothing checks that the group exists; the row belongs to whichever group has the same BA
        // and HG.
        return add(*goUGDB, {{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Benennung", name}});
    }
    SachkontoService svc;
};

// Numbers are given per BA: with 01, 02, 03 and 05 taken in "A" the new group becomes 04, while
// "E", still empty, starts at 01.
TEST_F(SachkontoTest, NewGroupFillsTheFirstGapWithKindHAndSonstiges)
{
    group("A", "01", "Haushalt");
    group("A", "02", "Auto");
    group("A", "03", "Wohnen");
    group("A", "05", "Urlaub");
    group("U", "A1", "zum Finanzkonto");
    svc.entwurf.ba = "A";
    svc.entwurf.benennungHG = "Freizeit";
    svc.entwurf.art2 = true; // "Firma" selected: a new group is still "H"
    // One queued answer for the one question PB_NEUHG asks. A refused call asks nothing and needs
    // none.
    dialogs.answers = {true};
    const auto rec = svc.PB_NEUHG();
    ASSERT_TRUE(rec);
    EXPECT_EQ(questions(), QStringList{"Neue Hauptgruppe : Freizeit            \r\nwirklich hinzufügen ?"});
    EXPECT_EQ(dialogs.shown[0].title, "Sachkonten Hauptgruppe hinzufügen");
    // text() reads the record the table stands on, so the table has to be moved to the returned
    // record first.
    goHGDB->GOTO(*rec);
    EXPECT_EQ(text(*goHGDB, "HG") + text(*goHGDB, "KA"), "04H");
    // The new group brings its first sub-account 01 "Sonstiges" with it, so it does not start out
    // empty.
    EXPECT_EQ(rows(*goUGDB, {"BA", "HG", "UG", "Benennung"}), QStringList{"A|04|01|Sonstiges"});

    svc.entwurf.ba = "E";
    svc.entwurf.benennungHG = "Gehalt";
    dialogs.answers = {true};
    const auto e = svc.PB_NEUHG();
    ASSERT_TRUE(e);
    goHGDB->GOTO(*e);
    EXPECT_EQ(text(*goHGDB, "HG"), "01");

    // Drops the boxes of the two calls above, so that the comparison below sees the refusal alone.
    dialogs.clear();
    svc.entwurf.ba = "A";
    // "Wohnen" is already group 03 of "A". The name is refused before a question is asked, and the
    // box pads it with blanks to 20 characters.
    svc.entwurf.benennungHG = "Wohnen";
    EXPECT_FALSE(svc.PB_NEUHG());
    EXPECT_EQ(warnings(), QStringList{"Die Benennung Wohnen              \r\n"
                                      "wurde bereits für eine Sachkonten Hauptgruppe verwendet!"});
}

TEST_F(SachkontoTest, NinetyNineGroupsAtMostAndDeletedRowsReused)
{
    // Numbers are padded to two digits, "01" to "99". The rows go into an empty table, so record i
    // holds group i; the record numbers 1 and 7 used below rest on that.
    for (int i = 1; i <= 99; ++i)
        group("A", QString("%1").arg(i, 2, 10, QChar('0')), QString("G%1").arg(i));
    svc.entwurf.ba = "A";
    svc.entwurf.benennungHG = "Zuviel";
    EXPECT_FALSE(svc.PB_NEUHG());
    svc.auswahl.hg = 1;
    // A copy needs a free number as much as a new group does, so it meets the same limit with its
    // own text.
    EXPECT_FALSE(svc.PB_KOPIEHG());
    EXPECT_EQ(warnings(), QStringList({"Hinzufügen nicht möglich\r\nEs können nur 99 Hauptgruppen erstellt werden",
                                       "Kopie nicht möglich\r\nEs können nur 99 Hauptgruppen erstellt werden"}));
    // A deleted row of kind "U" is reused too, and keeps none of its values.
    const auto u = group("U", "A9", "zum Finanzkonto", "X");
    remove(*goHGDB, u);
    remove(*goHGDB, 7);
    // Taken after the removals: a deleted row still counts in LASTREC, and an unchanged value
    // afterwards proves that no row was appended.
    const auto last = goHGDB->LASTREC();
    dialogs.answers = {true};
    const auto rec = svc.PB_NEUHG();
    ASSERT_TRUE(rec);
    EXPECT_EQ(goHGDB->LASTREC(), last);
    goHGDB->GOTO(*rec);
    // Removing record 7 freed number 07, the single gap in "A". Had the former "U" row kept its
    // values, BA or KA would show "U" or "X" here.
    EXPECT_EQ(text(*goHGDB, "BA") + text(*goHGDB, "HG") + text(*goHGDB, "KA"), "A07H");
}

// A copy takes the next free group number and the draft's name, and carries over the sub-accounts
// of the selected group under their old UG numbers.
TEST_F(SachkontoTest, CopyOfAGroup)
{
    group("A", "01", "Haushalt");
    const auto g2 = group("A", "02", "Betrieb", "F");
    group("A", "03", "Auto");
    group("A", "04", "Wohnen");
    sub("A", "02", "05", "Werkzeug");
    sub("A", "02", "01", "Material");
    sub("A", "02", "02", "Miete");
    // Same HG and UG as an account of the copied group but another BA: it must not turn up in the
    // copy, so the copy has to match on BA as well.
    sub("E", "02", "01", "Fremd");
    svc.entwurf.ba = "A";
    svc.auswahl.hg = g2;
    // "Auto" is the name of group 03, so the copy is refused although the selected group itself is
    // called "Betrieb".
    svc.entwurf.benennungHG = "Auto";
    EXPECT_FALSE(svc.PB_KOPIEHG());
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings()[0].contains("wude bereits für eine Sachkonten Hauptgruppe verwendet!"));

    dialogs.clear();
    svc.entwurf.benennungHG = "Garten";
    dialogs.answers = {true};
    const auto rec = svc.PB_KOPIEHG();
    ASSERT_TRUE(rec);
    EXPECT_EQ(dialogs.shown[0].title, "Neue Sachkonten Hauptgruppe");
    EXPECT_EQ(questions(), QStringList{"Es wird eine neue Hauptgruppe\r\nmit der Benennung: Garten              \r\n"
                                       "als Kopie der ausgewählten\r\nHauptgruppe: Betrieb             \r\nerstellt.\r\n\r\n"
                                       "Möchten Sie diese Funktion jetzt ausführen?"});
    goHGDB->GOTO(*rec);
    // 01 to 04 are taken, which gives 05. The kind is "H" although the group copied from has "F":
    // a copy does not inherit it.
    EXPECT_EQ(text(*goHGDB, "HG") + text(*goHGDB, "KA") + text(*goHGDB, "Benennung"), "05HGarten");
    // The filter keeps the rows of the new group. UG 05 stays 05 and is not moved up to 03.
    EXPECT_EQ(rows(*goUGDB, {"BA", "HG", "UG", "Benennung"}).filter(QRegularExpression("^A\\|05\\|")),
              QStringList({"A|05|01|Material", "A|05|02|Miete", "A|05|05|Werkzeug"}));
}

// Three reasons keep a row: a booking on it, a vehicle that uses it, and being the last
// sub-account of its group. Deleting a group takes its sub-accounts along.
TEST_F(SachkontoTest, DeleteGuards)
{
    const auto a1 = group("A", "01", "Haushalt");
    sub("A", "01", "01", "Lebensmittel");
    const auto e3 = group("E", "03", "Nebenjob");
    sub("E", "03", "01", "Sonstiges");
    const auto a5 = group("A", "05", "Hobby");
    const auto only = sub("A", "05", "01", "Sonstiges");
    booking({{"BA", "A"}, {"HG", "01"}, {"UG", "01"}});
    // The vehicle row names no BA, just HG and UG. Here it locks group 03 of "E"; in
    // CategoriesInUseAreNotDeleted the same kind of row locks 03 of "A".
    add(*goKfzDB, {{"Benennung", "Golf"}, {"HG", "03"}, {"UG", "01"}});

    svc.auswahl.hg = a1;
    EXPECT_FALSE(svc.PB_DELETEHG());
    svc.auswahl.hg = e3;
    EXPECT_FALSE(svc.PB_DELETEHG());
    EXPECT_EQ(warnings(), QStringList({"Die Hauptgruppe Haushalt            \r\nwurde bereits verwendet\r\n"
                                       "und darf deshalb nicht gelöscht werden!",
                                       "Die Hauptgruppe Nebenjob            \r\nwurde bereits verwendet\r\n"
                                       "und darf deshalb nicht gelöscht werden!"}));
    dialogs.clear();
    // This account has no booking, so the refusal comes from its being the one account left in
    // group 05 of "A".
    svc.auswahl.ug = only;
    EXPECT_FALSE(svc.PB_DELETEUG());
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings()[0].contains("ist das einzige Sachkonto einer Hauptgruppe,"));

    dialogs.clear();
    sub("A", "05", "02", "Modellbau");
    svc.auswahl.hg = a5;
    // Answering no has to leave the group and both its sub-accounts in place.
    dialogs.answers = {false};
    EXPECT_FALSE(svc.PB_DELETEHG());
    EXPECT_EQ(rows(*goUGDB, {"HG"}).count("05"), 2);
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_DELETEHG());
    // The sub-accounts have to go with the group: one left behind would fall to the next group
    // that gets number 05.
    EXPECT_EQ(rows(*goUGDB, {"HG"}).count("05"), 0);
    EXPECT_EQ(rows(*goHGDB, {"HG"}), QStringList({"01", "03"}));
}

// A vehicle, an inventory object or a booking to come on a category keeps
// it and its group: the next new one would get the number and take them over.
TEST_F(SachkontoTest, CategoriesInUseAreNotDeleted)
{
    const auto g = group("A", "03", "Auto");
    sub("A", "03", "01", "Sonstiges");
    const auto u = sub("A", "03", "02", "Tanken");
    // Has to succeed before autoEA is built on the next line, hence ASSERT and not EXPECT.
    ASSERT_TRUE(AUTOEADB_NEU());
    AUTOEADB autoEA;
    // One table that can refer to a category. `server` is borrowed: the tables live on outside the
    // case list, autoEA as a local of this test.
    struct Case {
        const char* was;
        table::DBSERVER* server;
        QVariantMap row;
    };
    // The rows of vehicles and inventory objects carry no BA, the others do. In "KFZDB UG2" the UG
    // is 01, so UG2 alone refers to account 02.
    const Case cases[] = {
        {"KFZDB UG", goKfzDB.get(), {{"Benennung", "Golf"}, {"HG", "03"}, {"UG", "02"}}},
        {"KFZDB UG2", goKfzDB.get(), {{"Benennung", "Golf"}, {"HG", "03"}, {"UG", "01"}, {"UG2", "02"}}},
        {"AFAObj", goAfaObj.get(), {{"InvNr", "000001"}, {"HG", "03"}, {"UG", "02"}}},
        {"Termin", goTerminEADB.get(), {{"BA", "A"}, {"HG", "03"}, {"UG", "02"}, {"KTO", "101"}}},
        {"Budget", goBudgetDB.get(), {{"BA", "A"}, {"HG", "03"}, {"UG", "02"}, {"KTO", "101"}}},
        {"AutoEA", &autoEA, {{"BA", "A"}, {"HG", "03"}, {"UG", "02"}, {"KTO", "101"}}},
    };
    svc.auswahl.hg = g;
    svc.auswahl.ug = u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.was);
        dialogs.clear();
        const auto rec = add(*c.server, c.row);
        EXPECT_FALSE(svc.PB_DELETEUG());
        EXPECT_FALSE(svc.PB_DELETEHG());
        // The sub-account is tried before the group, and the two boxes are compared in that order.
        EXPECT_EQ(warnings(), QStringList({"Die Untergruppe Tanken              \r\nwurde bereits verwendet\r\n"
                                           "und darf deshalb nicht gelöscht werden !",
                                           "Die Hauptgruppe Auto                \r\nwurde bereits verwendet\r\n"
                                           "und darf deshalb nicht gelöscht werden!"}));
        // Takes the reference away again, so each round tests its own table and the delete after
        // the loop finds nothing left in use.
        remove(*c.server, rec);
    }
    EXPECT_EQ(rows(*goUGDB, {"HG", "UG"}), QStringList({"03|01", "03|02"}));
    // Account 01 remains in the group, so the rule about the last sub-account does not stop this
    // delete.
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_DELETEUG());
}

// Being booked does not forbid a new name or kind; it makes the question say so. A name already
// held by another row is refused without a question.
TEST_F(SachkontoTest, ChangeOfGroupAndSubAccount)
{
    const auto g = group("A", "01", "Haushalt");
    group("A", "02", "Auto");
    const auto u1 = sub("A", "01", "01", "Lebensmittel");
    sub("A", "01", "02", "Getränke");
    booking({{"BA", "A"}, {"HG", "01"}, {"UG", "01"}});
    svc.auswahl = {g, u1};
    svc.entwurf.ba = "A";
    svc.entwurf.benennungHG = "Haushalt";
    EXPECT_FALSE(svc.PB_ANDERSHG()); // nothing changed: nothing asked
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // `art2` stands for kind "F", so this changes "H" to "F" with the name as it was. The group's
    // own unchanged name must not count as a duplicate.
    svc.entwurf.art2 = true;
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_ANDERSHG());
    EXPECT_EQ(questions(), QStringList{"Die Hauptgruppe Haushalt            \r\nwurde bereits verwendet\r\n\r\n"
                                       "Benennung bzw. Kontenart der Hauptgruppe wirklich ändern ?"});
    goHGDB->GOTO(g);
    EXPECT_EQ(text(*goHGDB, "KA"), "F");
    dialogs.clear();
    svc.entwurf.benennungHG = "Auto";
    EXPECT_FALSE(svc.PB_ANDERSHG());
    EXPECT_EQ(warnings(), QStringList{"Die Benennung Auto                \r\nwurde bereits verwendet"});

    dialogs.clear();
    // The group draft still holds the refused "Auto". PB_ANDERSUG looks at the sub-account's name
    // and is not held up by it.
    svc.entwurf.benennungUG = "Getränke";
    EXPECT_FALSE(svc.PB_ANDERSUG());
    EXPECT_EQ(warnings(), QStringList{"Die Benennung Getränke            \r\nwurde bereits verwendet"});
    dialogs.clear();
    svc.entwurf.benennungUG = "Essen";
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_ANDERSUG());
    EXPECT_EQ(questions(), QStringList{"Das Sachkonto Lebensmittel        \r\nwurde bereits verwendet\r\n\r\n"
                                       "Benennung der Untergruppe wirklich ändern ?"});
    EXPECT_EQ(rows(*goUGDB, {"Benennung"}), QStringList({"Essen", "Getränke"}));
}

// The report takes the BA and the orders of groups and sub-accounts, and reads the tables itself.
TEST_F(SachkontoTest, PrintRows)
{
    group("A", "01", "Wohnen");
    group("A", "02", "Auto", "F");
    group("E", "01", "Gehalt");
    sub("A", "01", "02", "Strom");
    sub("A", "01", "01", "Miete");
    sub("A", "02", "01", "Tanken");
    // Leaves the group table in a descending order. The report still has to give "Auto" before
    // "Wohnen", so it must set order and direction itself.
    goHGDB->SETORDER("SaBenennung");
    goHGDB->ORDERDESCEND(true);
    const auto d = SachkontoService::FILEREPORT("A", "Benennung", "UG");
    EXPECT_EQ(d.title, "Sachkonten Ausgaben");
    QStringList heads;
    for (const auto& c : d.columns)
        heads << QString("%1/%2").arg(c.heading).arg(c.width);
    EXPECT_EQ(heads, QStringList({"Hauptgruppe/14", "Kontenart/7", "Untergruppe/14", "Konto/5"}));
    QStringList got;
    for (const auto& r : d.rows)
        got << r.join("|");
    // Group name and kind appear on the group's first line and are blank on the next ones. Konto
    // is BA, HG and UG joined: "A" + "02" + "01" gives "A0201".
    EXPECT_EQ(got, QStringList({"Auto|Firma|Tanken|A0201", "Wohnen|Haushalt|Miete|A0101", "||Strom|A0102"}));
}

// The tax side has one-digit group numbers, the kinds "E" (income tax) and "M" (VAT), and a rate
// on each account.
class SteuerkontoTest : public StammTest {
protected:
    // The kind comes before the name here, the other way round from group() in SachkontoTest; both
    // are strings, so a swap compiles.
    std::uint32_t group(const QString& ba, const QString& hg, const QString& ka, const QString& name)
    {
        return add(*goSteuerHGDB, {{"BA", ba}, {"HG", hg}, {"KA", ka}, {"Benennung", name}});
    }
    std::uint32_t account(const QString& ba, const QString& hg, const QString& ug, const QString& name, double satz)
    {
        return add(*goSteuerUGDB, {{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Benennung", name}, {"StSatz", satz}});
    }
    SteuerkontoService svc;
};

TEST_F(SteuerkontoTest, NewGroupAndAccountOnClearedRows)
{
    group("A", "1", "E", "Werbungskosten");
    group("A", "2", "M", "Vorsteuer");
    // An account with a rate, a form and a line, deleted before the test proper. If its row is
    // taken again, 16, "Anlage N" and 42 must not come back.
    const auto old = account("A", "9", "07", "Alt", 16);
    goSteuerUGDB->GOTO(old);
    EXPECT_TRUE(goSteuerUGDB->FIELDPUT("Formular", "Anlage N"));
    EXPECT_TRUE(goSteuerUGDB->FIELDPUT("Zeile", "42"));
    goSteuerUGDB->COMMIT();
    remove(*goSteuerUGDB, old);
    svc.entwurf.ba = "A";
    svc.entwurf.benennungHG = "Umsatzsteuer";
    svc.entwurf.art2 = true;
    // Answers yes to any question without a queued answer.
    dialogs.defaultAnswer = true;
    const auto g = svc.PB_NEUHG();
    ASSERT_TRUE(g);
    EXPECT_EQ(rows(*goSteuerHGDB, {"HG", "KA", "Benennung"}).last(), "3|M|Umsatzsteuer");
    EXPECT_EQ(rows(*goSteuerUGDB, {"BA", "HG", "UG", "Benennung", "StSatz", "Formular", "Zeile"}),
              QStringList{"A|3|01|Sonstiges|0.00||"});

    svc.auswahl.hg = *g;
    // "Sonstiges" was created together with the group just now, so the name is already taken
    // inside it.
    svc.entwurf.benennungUG = "Sonstiges";
    EXPECT_FALSE(svc.PB_NEUUG());
    EXPECT_EQ(warnings(), QStringList{"Die Benennung Sonstiges               \r\nwurde bereits verwendet"});
    svc.entwurf.benennungUG = "Regelsatz";
    svc.entwurf.stSatz = "19";
    const auto u = svc.PB_NEUUG();
    ASSERT_TRUE(u);
    goSteuerUGDB->GOTO(*u);
    EXPECT_EQ(text(*goSteuerUGDB, "UG"), "02");
    EXPECT_DOUBLE_EQ(goSteuerUGDB->FIELDGET("StSatz").toDouble(), 19.0);

    // With 1 to 3 above this fills the nine one-digit numbers, so the next group finds none free.
    for (int i = 4; i <= 9; ++i)
        group("A", QString::number(i), "E", QString("G%1").arg(i));
    dialogs.clear();
    svc.entwurf.benennungHG = "Zehnte";
    EXPECT_FALSE(svc.PB_NEUHG());
    EXPECT_EQ(warnings(), QStringList{"Hinzufügen nicht möglich\r\nEs können nur 9 Hauptgruppen erstellt werden"});
}

// Once booked, a group keeps its kind and an account its rate, since the bookings were made with
// them. Names may still change after a question.
TEST_F(SteuerkontoTest, BookedGroupsAndAccountsAreLocked)
{
    const auto g = group("E", "1", "M", "Umsatzsteuer");
    const auto a7 = account("E", "1", "01", "Ermäßigt", 7);
    const auto est = group("E", "2", "E", "Einkünfte");
    const auto estAcc = account("E", "2", "01", "Zinsen", 25);
    // STKZ joins group and account: "1" + "01". With BA "E" this books account a7 and through it
    // group g; group 2 stays unbooked.
    booking({{"BA", "E"}, {"STKZ", "101"}});

    svc.auswahl = {g, a7};
    svc.entwurf.ba = "E";
    svc.entwurf.benennungHG = "Umsatzsteuer";
    svc.entwurf.art2 = false; // ESt: the kind of a booked group stays
    EXPECT_FALSE(svc.PB_ANDERSHG());
    EXPECT_EQ(warnings(), QStringList{"Die Kontenart kann nicht mehr geändert werden!"});
    dialogs.clear();
    svc.entwurf.art2 = true;
    svc.entwurf.benennungHG = "USt";
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_ANDERSHG());
    EXPECT_EQ(questions(), QStringList{"Die Hauptgruppe Umsatzsteuer            \r\nwurde bereits verwendet\r\n\r\n"
                                       "Hauptgruppe trotzdem ändern?"});

    dialogs.clear();
    svc.entwurf.benennungUG = "Ermäßigt 7";
    svc.entwurf.stSatz = "16";
    EXPECT_FALSE(svc.PB_ANDERSUG());
    EXPECT_EQ(warnings(), QStringList{"Da dieses Steuerkonto bereits bebucht wurde,\r\n"
                                      "darf der Steuersatz nicht mehr geändert werden.\r\n\r\n"
                                      "Legen Sie für diesen Steuersatz ein neues Steuerkonto an !"});
    dialogs.clear();
    // The text "7" equals the stored 7.00, so the rate counts as unchanged and the rename goes
    // through.
    svc.entwurf.stSatz = "7";
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_ANDERSUG());
    goSteuerUGDB->GOTO(a7);
    EXPECT_EQ(text(*goSteuerUGDB, "Benennung"), "Ermäßigt 7");
    EXPECT_DOUBLE_EQ(goSteuerUGDB->FIELDGET("StSatz").toDouble(), 7.0);

    // An income-tax account ends with 0.00.
    svc.auswahl = {est, estAcc};
    svc.entwurf.art2 = false;
    svc.entwurf.stSatz = "25";
    svc.entwurf.benennungUG = "Zinsen";
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_ANDERSUG());
    goSteuerUGDB->GOTO(estAcc);
    EXPECT_DOUBLE_EQ(goSteuerUGDB->FIELDGET("StSatz").toDouble(), 0.0);

    dialogs.clear();
    svc.auswahl.hg = g;
    EXPECT_FALSE(svc.PB_DELETEHG());
    svc.auswahl.ug = estAcc;
    EXPECT_FALSE(svc.PB_DELETEUG());
    ASSERT_EQ(warnings().size(), 2);
    EXPECT_TRUE(warnings()[0].endsWith("und darf deshalb nicht gelöscht werden!"));
    EXPECT_TRUE(warnings()[1].contains("ist das einzige Steuerkonto einer Hauptgruppe,"));
    // `auswahl.hg` still points to group 1, which has a single account. The delete passes now
    // because the accounts are counted in the group of the selected account.
    account("E", "2", "02", "Dividenden", 0);
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_DELETEUG());
    EXPECT_EQ(questions().last(), "Die Untergruppe Zinsen                  \r\nwiklich löschen?");
}

// The kind button stays as the user left it when an account is selected (a
// refused kind change leaves it pressed): the rate written follows the kind
// stored for the account's group.
TEST_F(SteuerkontoTest, TheRateFollowsTheGroupsStoredKindNotTheKindButton)
{
    struct Case {
        const char* hg;
        const char* ka;
        bool art2; // the button pressed
        double stored, written;
    };
    // Group 1 keeps 19 with the wrong button pressed, group 2 loses its 25 because its stored kind
    // is "E", and group 3 has kind and button in agreement.
    for (const Case& c : {Case{"1", "M", false, 19, 19}, Case{"2", "E", true, 25, 0}, Case{"3", "M", true, 7, 7}}) {
        SCOPED_TRACE(c.hg);
        const auto g = group("E", c.hg, c.ka, QString("Gruppe ") + c.hg);
        const auto a = account("E", c.hg, "01", "Konto", c.stored);
        booking({{"BA", "E"}, {"STKZ", QString(c.hg) + "01"}});
        svc.auswahl = {g, a};
        svc.entwurf.ba = "E";
        svc.entwurf.art2 = c.art2;
        // The draft repeats the stored rate. A different one would be refused, as the account is
        // booked, and the case would not reach the rule it tests.
        svc.entwurf.stSatz = rt::formatNumber(c.stored, 2, false);
        svc.entwurf.benennungUG = "Umbenannt";
        dialogs.answers = {true};
        EXPECT_TRUE(svc.PB_ANDERSUG());
        goSteuerUGDB->GOTO(a);
        EXPECT_EQ(text(*goSteuerUGDB, "Benennung"), "Umbenannt");
        EXPECT_DOUBLE_EQ(goSteuerUGDB->FIELDGET("StSatz").toDouble(), c.written);
    }
}

TEST_F(SteuerkontoTest, PrintRows)
{
    group("E", "1", "E", "Einkünfte");
    group("E", "2", "M", "Umsatzsteuer");
    group("A", "1", "M", "Vorsteuer");
    account("E", "1", "01", "Zinsen", 0);
    account("E", "2", "02", "Regel", 19);
    account("E", "2", "01", "Ermäßigt", 7);
    const auto d = SteuerkontoService::FILEREPORT("E", "HG", "UG");
    EXPECT_EQ(d.title, "Steuerkonten Einnahmen");
    QStringList got;
    for (const auto& r : d.rows)
        got << r.join("|");
    // Accounts come in UG order though 02 was added first. The rate has a decimal comma and is
    // padded to five characters.
    EXPECT_EQ(got, QStringList({"Einkünfte|Est-Konto|Zinsen|E101| 0,00", "Umsatzsteuer|MwSt-Konto|Ermäßigt|E201| 7,00",
                                "||Regel|E202|19,00"}));
    EXPECT_EQ(d.columns.last().align, 1);
}

TEST_F(SteuerkontoTest, WithoutTheRightNothingIsWritten)
{
    const auto g = group("A", "1", "M", "Vorsteuer");
    const auto a = account("A", "1", "01", "Voll", 19);
    account("A", "1", "02", "Halb", 7);
    gcErlaubnis = "110111";
    // A yes is ready for any question, so a refusal below cannot come from an answer of no.
    dialogs.defaultAnswer = true;
    svc.auswahl = {g, a};
    svc.entwurf.benennungHG = "X";
    svc.entwurf.benennungUG = "Y";
    EXPECT_FALSE(svc.PB_NEUHG());
    EXPECT_FALSE(svc.PB_ANDERSHG());
    EXPECT_FALSE(svc.PB_DELETEHG());
    EXPECT_FALSE(svc.PB_NEUUG());
    EXPECT_FALSE(svc.PB_ANDERSUG());
    EXPECT_FALSE(svc.PB_DELETEUG());
    // Exactly six boxes for six calls: the right is checked ahead of any other refusal, such as a
    // missing draft or a booked account.
    EXPECT_EQ(warnings(), QStringList(6, "Sie haben zum Erfassen der Stammdaten\r\nkeine Berechtigung"));
    EXPECT_EQ(rows(*goSteuerUGDB, {"Benennung"}), QStringList({"Voll", "Halb"}));
}

} // namespace
