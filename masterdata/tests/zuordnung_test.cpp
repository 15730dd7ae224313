/*
 * Runs the payee and remark services against shared global tables, checking stored rows, listed
 * rows and dialog texts. Tests put rows straight into the tables, fill the draft in svc.entwurf
 * and then call a button method. A list has to be filled before a record in it can be selected,
 * and changes and deletions act on that selection. The level in entwurf.ebene decides which rows
 * the lists show. Answers must be set before the button is pressed, and dialogs.clear() separates
 * one step's messages from the next. Payees keep their assignments in a table of their own, while
 * each remark row carries its own assignment.
 */
#include "stammfixture.h"

#include "masterdata/zuordnung.h"

namespace {

// Kind "A" and kind "E" share one payee table but have separate key sequences, so the same EAK can
// occur once in each. The service's wording follows the kind: "Empfänger" for A, "Absender" for E.
class EmpfangTest : public StammTest {
protected:
    std::uint32_t payee(const QString& ba, const QString& eak, const QString& name)
    {
        // Writes the row directly, bypassing the service's key allocation, duplicate check and
        // question. No assignment is created either, so such a payee shows at the kind level until
        // a test adds one. The result is the record number.
        return add(*goEmpfangDB, {{"BA", ba}, {"EAK", eak}, {"Benennung", name}});
    }
    // Selects the names row of record `rec` after a fill at the kind level.
    void choose(const QString& ba, std::uint32_t rec)
    {
        // The kind level is used because it also lists payees without an assignment; at the other
        // levels the record might be missing from the list and could not be selected.
        svc.entwurf.ba = ba;
        svc.entwurf.ebene = Ebene::BA;
        svc.FILL_BBDATEN();
        svc.SELECT_BBDATEN(rec);
        // ASSERT_EQ leaves only this helper, not the calling test, so after a failed selection the
        // test goes on with the wrong record.
        ASSERT_EQ(svc.datenSatz(), rec);
    }
    QString keyOf(std::uint32_t rec)
    {
        // Moves the current record of the shared table, so a caller must not rely on the earlier
        // position afterwards.
        goEmpfangDB->GOTO(rec);
        return text(*goEmpfangDB, "EAK");
    }
    EmpfangService svc;
};

// A new payee first takes over a deleted row of its kind together with that row's key, lowest key
// first. Once no deleted row is left, the key is one above the highest.
TEST_F(EmpfangTest, KeysReviveDeletedRowsOfTheKindElseCountOn)
{
    // Indexed from 1 so that the index matches the key: e[2] is the record with key 002.
    std::uint32_t e[7] = {};
    for (int i = 1; i <= 6; ++i)
        e[i] = payee("E", QString("00%1").arg(i), QString("Zahler %1").arg(i));
    // Deleted in the order 005, 002, so that the expected revival of 002 first shows that the key
    // decides and not the time of deletion.
    remove(*goEmpfangDB, e[5]);
    remove(*goEmpfangDB, e[2]);
    svc.entwurf.ba = "E";
    dialogs.defaultAnswer = true;

    svc.entwurf.benennung = "Arbeitgeber";
    svc.PB_NEU();
    EXPECT_EQ(svc.datenSatz(), e[2]);
    EXPECT_EQ(keyOf(e[2]), "002");
    goEmpfangDB->GOTO(e[2]);
    EXPECT_EQ(text(*goEmpfangDB, "Benennung"), "Arbeitgeber");
    EXPECT_EQ(questions(), QStringList{"Absender Arbeitgeber\r\nwirklich hinzufügen ?"});
    EXPECT_EQ(dialogs.shown.last().title, "Absender hinzufügen");

    svc.entwurf.benennung = "Rente";
    svc.PB_NEU();
    EXPECT_EQ(keyOf(e[5]), "005");
    // Both gaps are filled by now, so the third new payee has to append: the record count grows by
    // one and the key is 006 + 1 = 007.
    const auto last = goEmpfangDB->LASTREC();
    svc.entwurf.benennung = "Miete";
    svc.PB_NEU();
    EXPECT_EQ(goEmpfangDB->LASTREC(), last + 1);
    EXPECT_EQ(keyOf(svc.datenSatz()), "007");

    // Kind A has no rows yet, so its numbering starts at 001 although kind E has reached 007.
    svc.entwurf.ba = "A";
    svc.entwurf.benennung = "Bäcker";
    svc.PB_NEU();
    EXPECT_EQ(keyOf(svc.datenSatz()), "001");
    EXPECT_TRUE(warnings().isEmpty());
}

// The limit depends on the highest key, not on the number of rows: kind A holds just 001 and 999,
// yet 002 to 998 are not handed out because no deleted row carries them.
TEST_F(EmpfangTest, NoKeyAfter999EvenWithLowerKeysFree)
{
    payee("A", "001", "Erster");
    payee("A", "999", "Letzter");
    payee("E", "001", "Zahler");
    svc.entwurf.ba = "A";
    svc.entwurf.benennung = "Noch einer";
    dialogs.defaultAnswer = true;
    const auto last = goEmpfangDB->LASTREC();
    svc.PB_NEU();
    EXPECT_EQ(warnings(), QStringList{"Es können nur 999 Empfänger  erstellt werden\r\n\r\nHinzufügen ist nicht möglich!"});
    // The refusal must come before anything is written, so neither a payee nor an assignment row
    // may appear.
    EXPECT_EQ(goEmpfangDB->LASTREC(), last);
    EXPECT_EQ(goEmpZuordDB->LASTREC(), 0u);
}

// Every refusal of PB_NEU ends with the same closing line, and it comes before the confirmation
// question.
TEST_F(EmpfangTest, RefusalsOfNewCarryTheAddingLine)
{
    payee("E", "001", "Arbeitgeber");
    // The third character governs the right to edit master data here: with "111111" the input
    // checks are reached, with "110111" the permission message appears instead.
    gcErlaubnis = "111111";
    svc.entwurf.ba = "E";
    const QString tail = "\r\n\r\nHinzufügen ist nicht möglich!";
    const struct {
        QString name;
        QString message;
    } cases[] = {
        {"   ", "Es wurde kein Absender  erfasst."},
        {"   ohne Zuordnung", "Die Benennung ohne Zuordnung ist nicht zulässig!"},
        {"Arbeitgeber", "Der Absender Arbeitgeber existiert bereits!"},
    };
    // The leading blanks in "   ohne Zuordnung" check that the reserved name is recognised after
    // trimming. Clearing the dialogs on each pass keeps the previous case's warning out of the
    // comparison.
    for (const auto& c : cases) {
        dialogs.clear();
        svc.entwurf.benennung = c.name;
        svc.PB_NEU();
        EXPECT_EQ(warnings(), QStringList{c.message + tail}) << c.name.toStdString();
        EXPECT_TRUE(questions().isEmpty());
    }
    dialogs.clear();
    gcErlaubnis = "110111";
    svc.entwurf.benennung = "Neu";
    svc.PB_NEU();
    EXPECT_EQ(warnings(), QStringList{"Sie haben zum Erfassen der Stammdaten\r\nkeine Berechtigung" + tail});
    // The record count is still the single payee added at the start, so none of the four refused
    // attempts left a row behind.
    EXPECT_EQ(goEmpfangDB->LASTREC(), 1u);
}

// Bookings entered under a bare name, without a key, are linked when a payee of that name is
// created. Kind and full name must both match.
TEST_F(EmpfangTest, NewPayeeTakesOverTheBookingsOfItsNameAndGetsOneAssignment)
{
    const auto b1 = booking({{"BA", "A"}, {"EAName", "Gärtnerei Blum"}, {"Datum", QDate(2024, 1, 5)}});
    const auto b2 = booking({{"BA", "A"}, {"EAName", "Gärtnerei Blum"}, {"Datum", QDate(2024, 2, 5)}});
    const auto b3 = booking({{"BA", "A"}, {"EAName", "Gärtnerei Blum"}, {"Datum", QDate(2024, 3, 5)}});
    // Two near misses: the same name in the other kind, and a longer name that starts with the
    // searched one. The second would be caught if the match were only a prefix comparison.
    const auto other = booking({{"BA", "E"}, {"EAName", "Gärtnerei Blum"}});
    const auto longer = booking({{"BA", "A"}, {"EAName", "Gärtnerei Blumen"}});
    svc.entwurf.ba = "A";
    svc.entwurf.hg = "04";
    svc.entwurf.ug = "02";
    svc.entwurf.ebene = Ebene::UG; // the assignment follows the boxes, whatever the level
    svc.entwurf.benennung = "Gärtnerei Blum";
    dialogs.answers = {true};
    svc.PB_NEU();
    for (auto b : {b1, b2, b3}) {
        goEADB->GOTO(b);
        EXPECT_EQ(text(*goEADB, "EAK"), "001");
    }
    for (auto b : {other, longer}) {
        goEADB->GOTO(b);
        EXPECT_EQ(text(*goEADB, "EAK"), "");
    }
    EXPECT_EQ(rows(*goEmpZuordDB, {"BA", "EAK", "HG", "UG"}), QStringList{"A|001|04|02"});
    // Listed at the sub-account level, since it is assigned there.
    ASSERT_EQ(svc.aDaten.size(), 1);
    EXPECT_EQ(svc.aDaten[0].value(1).toString(), "001");
}

// Bookings, budget rows and goTerminEADB rows hold copies of the payee's name beside its key. A
// rename must rewrite the copies with the same kind and key, and a deletion must blank the key
// while keeping the name.
TEST_F(EmpfangTest, RenameAndDeleteCarryIntoTheCopiesOfTheirKeyOnly)
{
    // Key 003 in the same kind and key 004 in kind E are the controls: a filter on kind alone or
    // on key alone would alter one of them.
    payee("A", "003", "Metzger");
    const auto p4 = payee("A", "004", "Bäckerei Korn");
    payee("E", "004", "Bäckerei Korn");
    add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "004"}, {"HG", "01"}, {"UG", "01"}});
    add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "004"}, {"HG", "02"}, {"UG", "01"}});
    for (int i = 0; i < 3; ++i)
        booking({{"BA", "A"}, {"EAK", "004"}, {"EAName", "Bäckerei Korn"}, {"Datum", QDate(2024, 1, 1 + i)}});
    booking({{"BA", "A"}, {"EAK", "003"}, {"EAName", "Metzger"}});
    booking({{"BA", "E"}, {"EAK", "004"}, {"EAName", "Bäckerei Korn"}});
    add(*goBudgetDB, {{"BA", "A"}, {"EAK", "004"}, {"EAName", "Bäckerei Korn"}});
    add(*goBudgetDB, {{"BA", "E"}, {"EAK", "004"}, {"EAName", "Bäckerei Korn"}});
    add(*goTerminEADB, {{"BA", "A"}, {"EAK", "004"}, {"EAName", "Bäckerei Korn"}});
    add(*goTerminEADB, {{"BA", "A"}, {"EAK", "003"}, {"EAName", "Metzger"}});

    choose("A", p4);
    svc.entwurf.benennung = "Bäckerei Korn";
    svc.PB_ANDERS();
    EXPECT_EQ(warnings(), QStringList{"Es wurde keine Änderung erfasst!"});
    dialogs.clear();
    svc.entwurf.benennung = "Metzger";
    svc.PB_ANDERS();
    // The payee's name is padded to 20 characters in this message: "Metzger" has 7, so 13 blanks
    // follow before the line break.
    EXPECT_EQ(warnings(), QStringList{"Der Empfänger Metzger             \r\nwurde bereits erfasst!"});

    dialogs.clear();
    svc.entwurf.benennung = "Backhaus Korn";
    dialogs.answers = {true};
    svc.PB_ANDERS();
    EXPECT_EQ(questions(), QStringList{"Benennung des Empfängers wirklich ändern ?"});
    EXPECT_EQ(dialogs.shown.last().title, "Empfänger ändern");
    const QStringList f = {"BA", "EAK", "EAName"};
    EXPECT_EQ(rows(*goEADB, f), QStringList({"A|004|Backhaus Korn", "A|004|Backhaus Korn", "A|004|Backhaus Korn",
                                             "A|003|Metzger", "E|004|Bäckerei Korn"}));
    EXPECT_EQ(rows(*goBudgetDB, f), QStringList({"A|004|Backhaus Korn", "E|004|Bäckerei Korn"}));
    EXPECT_EQ(rows(*goTerminEADB, f), QStringList({"A|004|Backhaus Korn", "A|003|Metzger"}));

    dialogs.clear();
    choose("A", p4);
    dialogs.answers = {true};
    svc.PB_DELETE();
    EXPECT_EQ(questions(), QStringList{"Der Empfänger Backhaus Korn       \r\nwurde bereits verwendet\r\n"
                                       "soll er trotzdem gelöscht werden ?"});
    EXPECT_EQ(dialogs.shown.last().title, "Empfänger löschen");
    EXPECT_EQ(rows(*goEmpZuordDB, {"EAK"}), QStringList());
    // The old bookings stay readable through the name, but no longer refer to any payee.
    EXPECT_EQ(rows(*goEADB, f), QStringList({"A||Backhaus Korn", "A||Backhaus Korn", "A||Backhaus Korn",
                                             "A|003|Metzger", "E|004|Bäckerei Korn"}));
    EXPECT_EQ(rows(*goBudgetDB, f), QStringList({"A||Backhaus Korn", "E|004|Bäckerei Korn"}));
    EXPECT_EQ(rows(*goTerminEADB, f), QStringList({"A||Backhaus Korn", "A|003|Metzger"}));
    // Reads the raw field, because rows() shows the key without its padding. A cleared EAK is
    // three blanks, the full width of a key.
    goEADB->GOTO(1);
    EXPECT_EQ(goEADB->FIELDGET("EAK").toString(), "   ");

    // The next payee revives key 004 but owns none of the old copies.
    dialogs.clear();
    // Had the deletion left 004 in the old copies, this reuse of the key would attach them to the
    // new payee, and the rename below would overwrite "Backhaus Korn" in them.
    svc.entwurf.benennung = "Konditorei";
    dialogs.answers = {true};
    svc.PB_NEU();
    EXPECT_EQ(keyOf(p4), "004");
    choose("A", p4);
    svc.entwurf.benennung = "Konditorei Süß";
    dialogs.answers = {true};
    svc.PB_ANDERS();
    EXPECT_EQ(rows(*goEADB, f).filter("Konditorei"), QStringList());
    EXPECT_EQ(rows(*goBudgetDB, f).filter("Konditorei"), QStringList());
    EXPECT_EQ(rows(*goTerminEADB, f).filter("Konditorei"), QStringList());
}

// At the kind level payees are sorted by name and include those without an assignment. At the
// group and sub-account levels they need a matching assignment and come in key order, each once.
TEST_F(EmpfangTest, ListsAtTheThreeLevelsAndAssignments)
{
    add(*goHGDB, {{"BA", "A"}, {"HG", "01"}, {"Benennung", "Haushalt"}});
    add(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}});
    const auto p1 = payee("A", "001", "Zeitung");
    const auto p2 = payee("A", "002", "Apotheke");
    payee("A", "003", "Bank");
    payee("E", "001", "Arbeitgeber");
    // Payee 002 has three assignments in group 01, which must not make it appear three times at
    // the group level. Payee 003 has none and therefore shows at the kind level alone.
    add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "002"}, {"HG", "01"}, {"UG", "01"}});
    add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "002"}, {"HG", "01"}, {"UG", "02"}});
    add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "002"}, {"HG", "01"}, {"UG", "03"}});
    add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "001"}, {"HG", "01"}, {"UG", "02"}});
    add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "002"}, {"HG", "07"}, {"UG", "01"}});

    auto names = [&]() {
        QStringList out;
        for (const auto& r : svc.aDaten)
            out << r.value(1).toString() + "/" + rt::Trim(r.value(2).toString());
        return out;
    };
    svc.entwurf.ba = "A";
    svc.entwurf.hg = "01";
    svc.entwurf.ug = "02";
    svc.entwurf.ebene = Ebene::BA;
    svc.FILL_BBDATEN();
    EXPECT_EQ(names(), QStringList({"002/Apotheke", "003/Bank", "001/Zeitung"}));
    svc.entwurf.ebene = Ebene::HG;
    svc.FILL_BBDATEN();
    EXPECT_EQ(names(), QStringList({"001/Zeitung", "002/Apotheke"}));
    svc.entwurf.ebene = Ebene::UG;
    svc.FILL_BBDATEN();
    EXPECT_EQ(names(), QStringList({"001/Zeitung", "002/Apotheke"}));

    // Apotheke is the second row at the sub-account level but the first at the kind level, so the
    // selection has to be kept by record number and not by row position.
    svc.SELECT_BBDATEN(p2);
    svc.entwurf.ebene = Ebene::BA;
    svc.FILL_BBDATEN(); // keeps the selected payee
    EXPECT_EQ(svc.datenSatz(), p2);
    svc.FILL_BBZUORD();
    QStringList z;
    for (const auto& r : svc.aZuord)
        z << QStringList({r.value(1).toString(), r.value(2).toString(), rt::Trim(r.value(3).toString()),
                          rt::Trim(r.value(4).toString())})
                 .join("|");
    // Sub-accounts 02 and 03 and group 07 have no master row; their assignments are still listed,
    // with blank names.
    EXPECT_EQ(z, QStringList({"01|01|Haushalt|Lebensmittel", "01|02|Haushalt|", "01|03|Haushalt|", "07|01||"}));

    // The search text is compared with the start of the name, so "B" finds Bank, and an empty text
    // lands on the first row. datenWert counts columns from 1: column 3 is value(2), the name.
    svc.entwurf.benennung = "B";
    svc.PB_FIND();
    EXPECT_EQ(rt::Trim(svc.datenWert(3)), "Bank");
    svc.entwurf.benennung = "";
    svc.PB_FIND();
    EXPECT_EQ(rt::Trim(svc.datenWert(3)), "Apotheke");
    svc.entwurf.ebene = Ebene::HG;
    svc.FILL_BBDATEN();
    svc.entwurf.benennung = "Zei";
    svc.PB_FIND();
    EXPECT_EQ(svc.datenSatz(), p1);

    const ArrayDruck d = svc.FILEREPORT();
    EXPECT_EQ(d.title, "Empfänger/Lieferant");
    // The report takes the group's name from the draft's hgText, not from the group table, so the
    // caller must keep that text in step with hg.
    svc.entwurf.hgText = "Haushalt";
    EXPECT_EQ(svc.FILEREPORT().subtitle, "je Sachkonto HG Haushalt");
    EXPECT_EQ(d.columns.size(), 4);
}

// An assignment is one pair of group and sub-account, and a payee may hold each pair once.
// Changing one rewrites the selected row without a question, while adding needs a yes.
TEST_F(EmpfangTest, AssignmentButtons)
{
    const auto p = payee("E", "001", "Arbeitgeber");
    const auto z1 = add(*goEmpZuordDB, {{"BA", "E"}, {"EAK", "001"}, {"HG", "01"}, {"UG", "01"}});
    add(*goEmpZuordDB, {{"BA", "E"}, {"EAK", "001"}, {"HG", "01"}, {"UG", "02"}});
    choose("E", p);
    svc.FILL_BBZUORD();
    svc.SELECT_BBZUORD(z1);
    // Three refusals in turn: 01/01 is the selected row's own pair, 01/02 belongs to the second
    // row, and adding 01/02 again meets the same duplicate check.
    svc.entwurf.hg = "01";
    svc.entwurf.ug = "01";
    svc.PB_ANDERSZUORD();
    svc.entwurf.ug = "02";
    svc.PB_ANDERSZUORD();
    svc.PB_NEUZUORD();
    EXPECT_EQ(warnings(), QStringList({"Es erfolgte keine Änderung der Zuordnung!", "Die Zuordnung erfolgte bereits",
                                       "Die Zuordnung erfolgte bereits"}));
    dialogs.clear();
    svc.entwurf.ug = "05";
    svc.PB_ANDERSZUORD(); // no question
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(rows(*goEmpZuordDB, {"UG"}), QStringList({"05", "02"}));
    // The record number is unchanged, so the row was rewritten in place and stays selected.
    EXPECT_EQ(svc.zuordSatz(), z1);
    svc.entwurf.ug = "03";
    dialogs.answers = {true};
    svc.PB_NEUZUORD();
    EXPECT_EQ(rows(*goEmpZuordDB, {"UG"}), QStringList({"05", "02", "03"}));
    EXPECT_EQ(svc.zuordSatz(), 3u);
    // A payee may lose its last assignment.
    dialogs.defaultAnswer = true;
    // No new selection is made between the calls, so each deletion must leave a remaining
    // assignment selected for the next one.
    for (int i = 0; i < 3; ++i)
        svc.PB_DELETEZUORD();
    EXPECT_EQ(rows(*goEmpZuordDB, {"UG"}), QStringList());
    dialogs.clear();
    svc.PB_DELETEZUORD();
    EXPECT_EQ(warnings(), QStringList{"Es wurde keine Zuordnung ausgewählt!"});
}

// A remark has no key. Rows of goBemerkDB with the same kind and text together form one remark,
// and each of them stands for one assignment.
class BemerkungTest : public StammTest {
protected:
    std::uint32_t remark(const QString& ba, const QString& hg, const QString& ug, const QString& textValue)
    {
        return add(*goBemerkDB, {{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Benennung", textValue}});
    }
    BemerkungService svc;
};

// With no key to follow, a rename finds its targets by kind and complete old text. Bookings and
// budget rows are rewritten, but goTerminEADB keeps the old text, unlike after a payee's rename.
TEST_F(BemerkungTest, RenameReachesTheRemarkRowsBookingsAndBudgetOfItsKind)
{
    const auto r1 = remark("A", "01", "01", "Wochenmarkt");
    remark("A", "02", "03", "Wochenmarkt");
    remark("E", "01", "01", "Wochenmarkt");
    remark("A", "01", "01", "Bäcker");
    booking({{"BA", "A"}, {"Bemerkung", "Wochenmarkt"}, {"Datum", QDate(2024, 1, 1)}});
    booking({{"BA", "A"}, {"Bemerkung", "Wochenmarkt"}, {"Datum", QDate(2024, 2, 1)}});
    booking({{"BA", "E"}, {"Bemerkung", "Wochenmarkt"}});
    booking({{"BA", "A"}, {"Bemerkung", "Wochenmarkt am Dom"}});
    add(*goBudgetDB, {{"BA", "A"}, {"Bemerkung", "Wochenmarkt"}});
    add(*goTerminEADB, {{"BA", "A"}, {"Bemerkung", "Wochenmarkt"}});

    svc.entwurf.ba = "A";
    svc.FILL_BBDATEN();
    QStringList listed;
    for (const auto& r : svc.aDaten)
        listed << rt::Trim(r.value(1).toString());
    // The two Wochenmarkt rows of kind A appear as one entry, because the list shows texts and not
    // records.
    EXPECT_EQ(listed, QStringList({"Bäcker", "Wochenmarkt"}));
    svc.SELECT_BBDATEN(r1);
    ASSERT_EQ(svc.datenSatz(), r1);

    // Trailing blanks do not count as a change, since stored texts are padded. The three refused
    // inputs are the same text, a blank one and one that another remark of the kind already uses.
    svc.entwurf.benennung = "Wochenmarkt   ";
    svc.PB_ANDERS();
    svc.entwurf.benennung = "   ";
    svc.PB_ANDERS();
    svc.entwurf.benennung = "Bäcker";
    svc.PB_ANDERS();
    EXPECT_EQ(warnings(), QStringList({"Es wurde keine Änderung vorgenommen!", "Es wurde keine Bemerkung erfasst!",
                                       "Die Bemerkung Bäcker                  \r\nwurde bereits verwendet"}));
    EXPECT_TRUE(questions().isEmpty());

    dialogs.clear();
    svc.entwurf.benennung = "Markt";
    dialogs.answers = {true};
    svc.PB_ANDERS();
    EXPECT_EQ(questions(), QStringList{"Die Bemerkung Wochenmarkt             \r\nwurde bereits verwendet\r\n"
                                       "soll die Bemerkung trotzdem geändert werden ?"});
    EXPECT_EQ(dialogs.shown.last().title, "Bemerkung");
    EXPECT_EQ(rows(*goBemerkDB, {"BA", "HG", "Benennung"}),
              QStringList({"A|01|Markt", "A|02|Markt", "E|01|Wochenmarkt", "A|01|Bäcker"}));
    EXPECT_EQ(rows(*goEADB, {"BA", "Bemerkung"}),
              QStringList({"A|Markt", "A|Markt", "E|Wochenmarkt", "A|Wochenmarkt am Dom"}));
    EXPECT_EQ(rows(*goBudgetDB, {"Bemerkung"}), QStringList{"Markt"});
    EXPECT_EQ(rows(*goTerminEADB, {"Bemerkung"}), QStringList{"Wochenmarkt"});
    EXPECT_EQ(rt::Trim(svc.datenWert(2)), "Markt");
}

// A remark exists only through its rows, so removing its last assignment would remove the remark
// itself. That is why PB_DELETEZUORD refuses it and points to the deletion of the remark.
TEST_F(BemerkungTest, AddDeleteAndTheLastAssignmentAtTheSubAccountLevel)
{
    remark("A", "01", "01", "Tanken");
    svc.entwurf.ba = "A";
    svc.entwurf.hg = "01";
    svc.entwurf.ug = "02";
    svc.entwurf.ebene = Ebene::UG;
    // Tanken exists at 01/01 while the draft says 01/02. The refusal shows that a text may be
    // added once per kind, not once per sub-account.
    svc.entwurf.benennung = "Tanken";
    svc.PB_NEU();
    EXPECT_EQ(warnings(), QStringList{"Die Bemerkung Tanken                  \r\nwurde bereits erfasst!"});
    dialogs.clear();
    svc.entwurf.benennung = "Wochenmarkt";
    dialogs.answers = {true};
    svc.PB_NEU();
    EXPECT_EQ(questions(), QStringList{"Neue Bemerkung : Wochenmarkt             \r\nwirklich hinzufügen ?"});
    ASSERT_EQ(svc.aDaten.size(), 1);
    EXPECT_EQ(rt::Trim(svc.datenWert(2)), "Wochenmarkt");
    const auto own = svc.datenSatz();

    // Listed at 01/02 with one assignment: it cannot lose it here.
    svc.FILL_BBZUORD();
    ASSERT_EQ(svc.aZuord.size(), 1);
    dialogs.clear();
    svc.PB_DELETEZUORD();
    EXPECT_EQ(warnings(), QStringList{"Zum Löschen der letzten Zuordnung\r\n"
                                      "wählen Sie bitte das Löschen der Bemerkung aus!"});
    dialogs.clear();
    svc.PB_ANDERSZUORD();
    EXPECT_EQ(warnings(), QStringList{"Es erfolgte keine Änderung der Zuordnung!"});

    // A second assignment, then moving the first onto it is refused.
    dialogs.clear();
    svc.entwurf.ug = "03";
    dialogs.answers = {true};
    svc.PB_NEUZUORD();
    EXPECT_EQ(questions(), QStringList{"Neue Zuordnung für die Bemerkung: Wochenmarkt             \r\nwirklich hinzufügen ?"});
    svc.entwurf.ebene = Ebene::BA;
    svc.FILL_BBZUORD();
    ASSERT_EQ(svc.aZuord.size(), 2);
    // The selected row is 01/02 and the draft still holds 01/03, the pair just added, so the
    // change would produce two identical assignments.
    svc.SELECT_BBZUORD(own);
    svc.PB_ANDERSZUORD();
    EXPECT_EQ(warnings(), QStringList{"Die Zuordnung erfolgte bereits!"});

    // At the kind level both show, so one can go, then not the other.
    dialogs.clear();
    dialogs.defaultAnswer = true;
    svc.PB_DELETEZUORD();
    svc.PB_DELETEZUORD();
    // One question for two calls: the first removes the selected 01/02 row, the second is refused
    // before asking because only 01/03 is left.
    EXPECT_EQ(questions(), QStringList{"Zuordnung wirklich löschen?"});
    EXPECT_EQ(warnings().size(), 1);
    EXPECT_EQ(rows(*goBemerkDB, {"HG", "UG", "Benennung"}), QStringList({"01|01|Tanken", "01|03|Wochenmarkt"}));

    // Deleting the remark removes all its rows of the kind.
    remark("A", "05", "01", "Wochenmarkt");
    remark("E", "05", "01", "Wochenmarkt");
    dialogs.clear();
    // The rows above were added behind the service's back, so the list is refilled before
    // searching; PB_FIND then makes the remark the selected one.
    svc.FILL_BBDATEN();
    svc.entwurf.benennung = "Wochenmarkt";
    svc.PB_FIND();
    ASSERT_EQ(rt::Trim(svc.datenWert(2)), "Wochenmarkt");
    // No answer is queued here. The yes still comes from defaultAnswer set earlier, which clear()
    // must leave in place for this deletion to go through.
    svc.PB_DELETE();
    EXPECT_EQ(questions(), QStringList{"Die Bemerkung Wochenmarkt             \r\nwirklich löschen?"});
    EXPECT_EQ(rows(*goBemerkDB, {"BA", "Benennung"}), QStringList({"A|Tanken", "E|Wochenmarkt"}));
}

// Grouping by text must hold at each level, and the sub-account level has to compare group and
// sub-account together.
TEST_F(BemerkungTest, EachTextListedOnceAtItsLevel)
{
    remark("A", "01", "01", "Wochenmarkt");
    remark("A", "01", "02", "Wochenmarkt");
    remark("A", "01", "03", "Wochenmarkt");
    remark("A", "02", "02", "Tanken");
    remark("A", "03", "02", "Wochenmarkt");
    auto listed = [&] {
        QStringList out;
        for (const auto& r : svc.aDaten)
            out << rt::Trim(r.value(1).toString());
        return out;
    };
    svc.entwurf.ba = "A";
    svc.FILL_BBDATEN();
    EXPECT_EQ(listed(), QStringList({"Tanken", "Wochenmarkt"}));
    svc.entwurf.hg = "01";
    svc.entwurf.ug = "02";
    svc.entwurf.ebene = Ebene::HG;
    svc.FILL_BBDATEN();
    EXPECT_EQ(listed(), QStringList({"Wochenmarkt"}));
    svc.FILL_BBZUORD();
    // Wochenmarkt has four rows in kind A, but at the group level just the three of group 01 are
    // listed; 03/02 stays out.
    EXPECT_EQ(svc.aZuord.size(), 3);
    // Sub-account 02 exists in groups 01, 02 and 03. Comparing the sub-account alone would list
    // Tanken from 02/02 here as well.
    svc.entwurf.hg = "03"; // another group with the same sub-account number
    svc.entwurf.ebene = Ebene::UG;
    svc.FILL_BBDATEN();
    EXPECT_EQ(listed(), QStringList({"Wochenmarkt"}));
    svc.entwurf.hg = "02";
    svc.FILL_BBDATEN();
    EXPECT_EQ(listed(), QStringList({"Tanken"}));
    // Find beyond the last listed text leaves the list where it was.
    svc.entwurf.benennung = "Zzz";
    svc.PB_FIND();
    EXPECT_EQ(svc.datenZeile, 0);
}

// Kind "U" takes its account names from goFinHGDB and goFinUGDB, whose rows carry no kind and use
// a one-character group.
TEST_F(BemerkungTest, TransferRemarksShowFinanceAccounts)
{
    add(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Banken"}});
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"Benennung", "Giro"}});
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "02"}, {"Benennung", "Tagesgeld"}});
    svc.entwurf.ba = "U";
    svc.entwurf.hg = "1";
    svc.entwurf.ug = "02";
    svc.entwurf.ebene = Ebene::UG;
    svc.entwurf.benennung = "Sparrate";
    dialogs.answers = {true};
    svc.PB_NEU();
    ASSERT_EQ(svc.aDaten.size(), 1);
    svc.FILL_BBZUORD();
    ASSERT_EQ(svc.aZuord.size(), 1);
    EXPECT_EQ(rt::Trim(svc.aZuord[0].value(3).toString()), "Banken");
    EXPECT_EQ(rt::Trim(svc.aZuord[0].value(4).toString()), "Tagesgeld");
    // Yields the sub-accounts of one finance group as pairs whose second part is the number, so
    // the second entry carries "02".
    const auto konten = BemerkungService::FILL_BEMFINUG("1");
    ASSERT_EQ(konten.size(), 2);
    EXPECT_EQ(konten[1].second, "02");
}

// Each of the six writing buttons must check the right itself. List and selections are prepared
// first, so that the refusals cannot stem from a missing selection.
TEST_F(BemerkungTest, WithoutTheRightNothingIsWritten)
{
    const auto r = remark("A", "01", "01", "Tanken");
    // The second row keeps PB_DELETEZUORD from being refused for a different reason, the
    // protection of the last assignment.
    remark("A", "01", "02", "Tanken");
    svc.entwurf.ba = "A";
    svc.FILL_BBDATEN();
    svc.SELECT_BBDATEN(r);
    svc.FILL_BBZUORD();
    gcErlaubnis = "110111";
    // With every question answered yes and a draft that differs from the stored rows, a missing
    // permission check would show up as a changed table.
    dialogs.defaultAnswer = true;
    svc.entwurf.benennung = "Neu";
    svc.entwurf.hg = "02";
    svc.entwurf.ug = "01";
    svc.PB_NEU();
    svc.PB_ANDERS();
    svc.PB_DELETE();
    svc.PB_NEUZUORD();
    svc.PB_ANDERSZUORD();
    svc.PB_DELETEZUORD();
    // Six equal entries, one per button. The remark service's PB_NEU adds no closing line to this
    // message, unlike that of the payee service.
    EXPECT_EQ(warnings(), QStringList(6, "Sie haben zum Erfassen der Stammdaten\r\nkeine Berechtigung"));
    EXPECT_EQ(rows(*goBemerkDB, {"HG", "UG", "Benennung"}), QStringList({"01|01|Tanken", "01|02|Tanken"}));
}

} // namespace
