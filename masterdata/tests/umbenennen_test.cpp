// Renames and deletes that reach into the bookings, on a client with a book
// of bookings: every booking meant is changed in exactly one field, nothing
// else is touched.
#include "stammfixture.h"

#include "data/tests/clientpowercut.h"

#include "framework/storefields.h"
#include "masterdata/bank.h"
#include "masterdata/finanzkonto.h"
#include "masterdata/konten.h"
#include "masterdata/waehrung.h"
#include "masterdata/zuordnung.h"
#include "platform/testing/refusingdisk.h"

#include <QFileInfo>

namespace {

// Runs the master data services without their pages, on 120 bookings plus matching budget rows and
// scheduled bookings, and checks how far each rename or delete reaches. The usual path is to find
// the records meant, take snapshots, fill the service's draft and selection, queue the dialog
// answer, call the button method and compare snapshots. The comparison lists each changed cell as
// record and field, so a record missed and a record wrongly touched both fail. The last two tests
// break a change halfway, by a refusing disk or a power cut, and expect all of it or nothing.
class UmbenennenTest : public StammTest {
protected:
    void SetUp() override
    {
        StammTest::SetUp();
        // 120 bookings over two kinds, four payees per kind, three remarks and
        // three units, dated over a year so the keys run in date order.
        const QStringList remarks = {"Wochenmarkt", "Wochenmarkt am Dom", "Tanken"};
        // "Liter2" starts with "Liter", as "Wochenmarkt am Dom" starts with "Wochenmarkt", so a
        // rename that compared only the beginning would catch too many bookings.
        const QStringList units = {"Liter", "Liter2", "kg"};
        for (int i = 0; i < 120; ++i) {
            // Every third booking is of kind E: 40 of E and 80 of A. The unit follows the same
            // remainder, so each unit has 40 bookings, and "Liter" occurs only in kind E.
            const QString ba = i % 3 == 0 ? "E" : "A";
            // Cycles through 001 to 004 independently of the kind, so the same number occurs in
            // both kinds and only kind and number together name a payee.
            const QString eak = QString("00%1").arg(1 + i % 4);
            booking({{"BA", ba},
                     {"HG", "01"},
                     {"UG", "01"},
                     {"KTO", "101"},
                     {"EAK", eak},
                     {"EAName", QString("Name %1%2").arg(ba, eak)},
                     {"Bemerkung", remarks[i % 3 == 1 ? 0 : (i / 3) % 3]},
                     {"ME", units[i % 3]},
                     {"Betrag", -1.0 - i},
                     {"Datum", QDate(2023, 1, 1).addDays(i * 3)}});
            // Counts the bookings of payee A002 while they are made. In each run of 12 values of
            // i, 1 and 5 qualify while 9 falls to kind E, which gives 2 times 10, or 20.
            if (ba == "A" && eak == "002")
                ++a002;
        }
        // Kind A is written first, so budget rows and scheduled bookings 1 to 4 belong to A001 to
        // A004 and 5 to 8 to kind E. The tests rely on this when they expect cells such as
        // "2:EANAME".
        for (const QString ba : {"A", "E"})
            for (int k = 1; k <= 4; ++k) {
                const QString eak = QString("00%1").arg(k);
                add(*goEmpfangDB, {{"BA", ba}, {"EAK", eak}, {"Benennung", QString("Name %1%2").arg(ba, eak)}});
                add(*goBudgetDB, {{"BA", ba}, {"EAK", eak}, {"EAName", QString("Name %1%2").arg(ba, eak)},
                                  {"Bemerkung", "Wochenmarkt"}});
                add(*goTerminEADB, {{"BA", ba}, {"EAK", eak}, {"EAName", QString("Name %1%2").arg(ba, eak)},
                                    {"Bemerkung", "Wochenmarkt"}});
            }
    }
    // Records of goEADB whose fields match.
    QList<std::uint32_t> where(const std::function<bool()>& match)
    {
        QList<std::uint32_t> out;
        // Goes by record number, so the result is ascending, the order in which the changed cells
        // are compared. It moves goEADB, because `match` reads the current record.
        for (std::uint32_t r = 1; r <= goEADB->LASTREC(); ++r) {
            goEADB->GOTO(r);
            if (match())
                out << r;
        }
        return out;
    }
    // Builds the expected result in the form that `changes` reports: records 2 and 6 with field
    // EAK give "2:EAK" and "6:EAK".
    static QStringList cells(const QList<std::uint32_t>& recs, const QString& fieldName)
    {
        QStringList out;
        for (auto r : recs)
            out << QStringLiteral("%1:%2").arg(r).arg(fieldName);
        return out;
    }
    // Payee `key` (kind and number) selected on the page of its kind.
    static void selectPayee(EmpfangService& svc, const QString& key)
    {
        svc.entwurf.ba = key.left(1);
        // The list is filled for the kind before a record is selected in it.
        svc.FILL_BBDATEN();
        // Set after the fill, so the seek by kind and number does not depend on the order the
        // service left behind.
        goEmpfangDB->SETORDER("BAEAK");
        // A failed assertion leaves only this helper; the calling test would go on without a
        // selected payee.
        ASSERT_TRUE(goEmpfangDB->SEEK(key));
        svc.SELECT_BBDATEN(goEmpfangDB->RECNO());
    }
    int a002 = 0;
};

TEST_F(UmbenennenTest, PayeeRenameAndDelete)
{
    const auto meant = where([] { return text(*goEADB, "BA") == "A" && text(*goEADB, "EAK") == "002"; });
    ASSERT_EQ(meant.size(), a002);
    // Fixes the number itself, so that a change to the data in SetUp cannot quietly leave the test
    // with few or no bookings.
    ASSERT_EQ(meant.size(), 20);
    const auto before = snapshot(*goEADB);
    const auto budgetBefore = snapshot(*goBudgetDB);
    const auto terminBefore = snapshot(*goTerminEADB);

    EmpfangService svc;
    selectPayee(svc, "A002");
    svc.entwurf.benennung = "Bäckerei Korn";
    dialogs.answers = {true};
    svc.PB_ANDERS();
    const auto afterRename = snapshot(*goEADB);
    EXPECT_EQ(changes(*goEADB, before, afterRename), cells(meant, "EANAME"));
    // Records and fields count from 1 but the snapshot lists from 0, so record 2 is found at index
    // 1.
    for (auto r : meant)
        EXPECT_EQ(rt::Trim(afterRename[int(r) - 1][goEADB->FIELDPOS("EAName") - 1]), "Bäckerei Korn");
    EXPECT_EQ(changes(*goBudgetDB, budgetBefore, snapshot(*goBudgetDB)), QStringList{"2:EANAME"});
    EXPECT_EQ(changes(*goTerminEADB, terminBefore, snapshot(*goTerminEADB)), QStringList{"2:EANAME"});

    dialogs.answers = {true};
    svc.PB_DELETE();
    // Compared with the state after the rename: a delete clears the number in the bookings but
    // leaves the payee's name in them.
    EXPECT_EQ(changes(*goEADB, afterRename, snapshot(*goEADB)), cells(meant, "EAK"));
    EXPECT_TRUE(where([] { return text(*goEADB, "BA") == "A" && text(*goEADB, "EAK") == "002"; }).isEmpty());
    // Compared with the state before the rename, so EANAME still shows from that step and only EAK
    // comes from the delete.
    EXPECT_EQ(changes(*goBudgetDB, budgetBefore, snapshot(*goBudgetDB)), QStringList({"2:EAK", "2:EANAME"}));
}

TEST_F(UmbenennenTest, RemarkRenameReachesItsKindOnly)
{
    // The same remark in both kinds; only the record of kind A, the first one, is renamed.
    add(*goBemerkDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Wochenmarkt"}});
    add(*goBemerkDB, {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Wochenmarkt"}});
    // 54 bookings match: the 40 with i % 3 == 1, and 14 of those with i % 3 == 2. The longer
    // "Wochenmarkt am Dom" is not among them.
    const auto meant = where([] { return text(*goEADB, "BA") == "A" && text(*goEADB, "Bemerkung") == "Wochenmarkt"; });
    ASSERT_GT(meant.size(), 10);
    const auto before = snapshot(*goEADB);
    const auto budgetBefore = snapshot(*goBudgetDB);
    const auto terminBefore = snapshot(*goTerminEADB);

    BemerkungService svc;
    svc.entwurf.ba = "A";
    svc.FILL_BBDATEN();
    svc.SELECT_BBDATEN(1);
    svc.entwurf.benennung = "Markt";
    dialogs.answers = {true};
    svc.PB_ANDERS();
    EXPECT_EQ(changes(*goEADB, before, snapshot(*goEADB)), cells(meant, "BEMERKUNG"));
    // All eight budget rows carry this remark, but only the four of kind A may change.
    EXPECT_EQ(changes(*goBudgetDB, budgetBefore, snapshot(*goBudgetDB)),
              QStringList({"1:BEMERKUNG", "2:BEMERKUNG", "3:BEMERKUNG", "4:BEMERKUNG"}));
    // The scheduled bookings hold the same remark and are expected to keep it.
    EXPECT_TRUE(changes(*goTerminEADB, terminBefore, snapshot(*goTerminEADB)).isEmpty());
    EXPECT_EQ(rows(*goBemerkDB, {"BA", "Benennung"}), QStringList({"A|Markt", "E|Wochenmarkt"}));
}

TEST_F(UmbenennenTest, UnitRenameReachesEveryBookingWithTheOldNameOnly)
{
    // The field comes back padded to its width of 8, so comparing with the padded text keeps
    // "Liter2" out.
    const auto meant = where([] { return goEADB->FIELDGET("ME").toString() == "Liter   "; });
    ASSERT_EQ(meant.size(), 40);
    const auto before = snapshot(*goEADB);
    WaehrungService svc;
    goMeDB->SETORDER("ME");
    ASSERT_TRUE(goMeDB->SEEK("Liter"));
    svc.auswahlME = goMeDB->RECNO();
    svc.entwurf.me = "l";
    // This question is answered from its own queue, cancelAnswers, not from answers as in the
    // other tests.
    dialogs.cancelAnswers = {ui::Answer::Yes};
    ASSERT_TRUE(svc.PB_ANDERSME());
    EXPECT_EQ(changes(*goEADB, before, snapshot(*goEADB)), cells(meant, "ME"));
}

TEST_F(UmbenennenTest, BankCodeReachesAccountsAndDocumentsOnly)
{
    const auto bank = add(*goBankDB, {{"BLZ", "10020030"}, {"Bankname", "Stadtsparkasse"}});
    // Accounts 1, 3 and 5 get the bank code that will change, 2 and 4 a foreign one that must
    // stay.
    for (int i = 1; i <= 5; ++i)
        add(*goFinUGDB, {{"HG", "1"}, {"UG", QString("0%1").arg(i)}, {"BLZ", i % 2 ? "10020030" : "50010060"}});
    // The first three documents carry the old code, the fourth another one.
    for (int i = 0; i < 4; ++i)
        add(*goFsaDB, {{"BLZ", i < 3 ? "10020030" : "50010060"}, {"Ab_Datum", QDate(2020 + i, 1, 1)}});
    const auto fin = snapshot(*goFinUGDB);
    const auto fsa = snapshot(*goFsaDB);
    const auto eadb = snapshot(*goEADB);
    BankService svc;
    // The selection is set directly by record number, so the draft is filled by hand, with the
    // unchanged name included.
    svc.auswahl.bank = bank;
    svc.entwurf.blz = "10020031";
    svc.entwurf.bankname = "Stadtsparkasse";
    dialogs.answers = {true};
    ASSERT_TRUE(svc.PB_ANDERSBANK());
    EXPECT_EQ(changes(*goFinUGDB, fin, snapshot(*goFinUGDB)), QStringList({"1:BLZ", "3:BLZ", "5:BLZ"}));
    EXPECT_EQ(changes(*goFsaDB, fsa, snapshot(*goFsaDB)), QStringList({"1:BLZ", "2:BLZ", "3:BLZ"}));
    EXPECT_TRUE(changes(*goEADB, eadb, snapshot(*goEADB)).isEmpty());
}

// A bank whose new address the table cannot hold is refused before its
// accounts and exemption orders take the new code.
TEST_F(UmbenennenTest, ABankCodeChangeWithAnUnstorableAddressMovesNothing)
{
    const auto bank = add(*goBankDB, {{"BLZ", "10020030"}, {"Bankname", "Stadtsparkasse"}});
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"BLZ", "10020030"}});
    add(*goFsaDB, {{"BLZ", "10020030"}, {"Ab_Datum", QDate(2020, 1, 1)}});
    const auto banks = snapshot(*goBankDB);
    const auto fin = snapshot(*goFinUGDB);
    const auto fsa = snapshot(*goFsaDB);
    BankService svc;
    svc.auswahl.bank = bank;
    svc.entwurf.blz = "10020031";
    svc.entwurf.bankname = "Stadtsparkasse";
    // The Polish letters are the ones the table cannot store; code and name alone would pass, as
    // the test before shows.
    svc.entwurf.anschrift = QString::fromUtf8("ul. Łódzka 5");
    dialogs.answers = {true};
    EXPECT_FALSE(svc.PB_ANDERSBANK());
    EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(
                                   "Der Text ul. Łódzka 5 enthält ein Zeichen, das nicht gespeichert werden kann!")});
    // The bank record must keep its old code too, or its accounts would no longer match it.
    EXPECT_TRUE(changes(*goBankDB, banks, snapshot(*goBankDB)).isEmpty());
    EXPECT_TRUE(changes(*goFinUGDB, fin, snapshot(*goFinUGDB)).isEmpty());
    EXPECT_TRUE(changes(*goFsaDB, fsa, snapshot(*goFsaDB)).isEmpty());
}

// A change over several tables goes in one commit: whichever of its tables
// the disk refuses, the user is told and no table keeps any of it; done
// again, the whole change is made.
TEST_F(UmbenennenTest, AChangeRefusedAtAnyOfItsTablesKeepsNothing)
{
    const auto bank = add(*goBankDB, {{"BLZ", "10020030"}, {"Bankname", "Stadtsparkasse"}});
    add(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"BLZ", "10020030"}});
    add(*goFsaDB, {{"BLZ", "10020030"}, {"Ab_Datum", QDate(2020, 1, 1)}});
    // A second bank for the delete case, so that it does not depend on the bank whose code is
    // changed earlier.
    const auto spare = add(*goBankDB, {{"BLZ", "70020080"}, {"Bankname", "Volksbank"}});
    add(*goFsaDB, {{"BLZ", "70020080"}, {"Ab_Datum", QDate(2021, 1, 1)}});
    const auto hobby = add(*goHGDB, {{"BA", "A"}, {"HG", "07"}, {"Benennung", "Hobby"}});
    add(*goUGDB, {{"BA", "A"}, {"HG", "07"}, {"UG", "01"}, {"Benennung", "Bücher"}});
    add(*goUGDB, {{"BA", "A"}, {"HG", "07"}, {"UG", "02"}, {"Benennung", "Musik"}});
    const auto werbung = add(*goSteuerHGDB, {{"BA", "A"}, {"HG", "8"}, {"KA", "E"}, {"Benennung", "Werbung"}});
    add(*goSteuerUGDB, {{"BA", "A"}, {"HG", "8"}, {"UG", "01"}, {"Benennung", "Fahrten"}});
    const auto depot = add(*goFinHGDB, {{"HG", "3"}, {"Benennung", "Depot"}});
    add(*goFinUGDB, {{"HG", "3"}, {"UG", "01"}, {"Benennung", "Aktien"}});
    add(*goFinUGDB, {{"HG", "3"}, {"UG", "02"}, {"Benennung", "Fonds"}});
    // Gives payee A003 an assignment; without it the delete would have nothing to write in
    // goEmpZuordDB and the disk could not refuse it there.
    add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "003"}, {"HG", "01"}, {"UG", "01"}});
    // The budget rows from SetUp all say "Wochenmarkt", so this one is needed for the remark
    // rename to reach goBudgetDB.
    add(*goBudgetDB, {{"BA", "E"}, {"EAK", "001"}, {"EAName", "Name E001"}, {"Bemerkung", "Tanken"}});

    // Looks the record up anew on each call and gives 0 when there is none, which the delete case
    // uses as its proof.
    auto payee = [](const char* ba, const char* eak) {
        goEmpfangDB->SETORDER("BAEAK");
        return goEmpfangDB->SEEK(QString(ba) + eak) ? goEmpfangDB->RECNO() : 0u;
    };
    // The row of record `rec` selected on a page of kind `ba`, as a click does; the question confirmed.
    auto selectRow = [&](auto& svc, const char* ba, std::uint32_t rec) {
        svc.entwurf.ba = ba;
        svc.FILL_BBDATEN();
        svc.SELECT_BBDATEN(rec);
        dialogs.answers = {true};
    };
    // Each run makes a new service and selects again, so a repeat after a refusal starts like a
    // fresh visit to the page, with nothing left in the draft.
    auto renamePayee = [&] {
        EmpfangService svc;
        selectRow(svc, "A", payee("A", "002"));
        svc.entwurf.benennung = "Bäckerei Korn";
        svc.PB_ANDERS();
    };
    // Takes 003, not the renamed 002, so the two payee cases do not disturb each other.
    auto deletePayee = [&] {
        EmpfangService svc;
        selectRow(svc, "A", payee("A", "003"));
        svc.PB_DELETE();
    };
    // 13 bookings of kind E carry "Tanken", so the rename has work in goEADB as well.
    const auto tanken = add(*goBemerkDB, {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Tanken"}});
    auto renameRemark = [&] {
        BemerkungService svc;
        selectRow(svc, "E", tanken);
        svc.entwurf.benennung = "Markt";
        svc.PB_ANDERS();
    };
    auto moveBank = [&] {
        BankService svc;
        svc.auswahl.bank = bank;
        svc.entwurf.blz = "10020031";
        svc.entwurf.bankname = "Stadtsparkasse";
        dialogs.answers = {true};
        svc.PB_ANDERSBANK();
    };
    auto deleteBank = [&] {
        BankService svc;
        svc.auswahl.bank = spare;
        dialogs.answers = {true};
        svc.PB_DELETEBANK();
    };
    // The group `hg` deleted through `svc` (categories, tax or finance accounts), confirmed.
    auto deleteGroupWith = [&](auto& svc, std::uint32_t hg) {
        svc.auswahl.hg = hg;
        dialogs.answers = {true};
        svc.PB_DELETEHG();
    };
    auto deleteGroup = [&] {
        SachkontoService svc;
        deleteGroupWith(svc, hobby);
    };
    auto deleteTaxGroup = [&] {
        SteuerkontoService svc;
        deleteGroupWith(svc, werbung);
    };
    auto deleteFinanceGroup = [&] {
        FinanzkontoService svc;
        deleteGroupWith(svc, depot);
    };
    auto copyGroup = [&] {
        SachkontoService svc;
        svc.entwurf.ba = "A";
        svc.auswahl.hg = hobby;
        svc.entwurf.benennungHG = "Freizeit";
        dialogs.answers = {true};
        svc.PB_KOPIEHG();
    };
    // Counts the records whose whole field equals `value`; a longer text that only contains it
    // does not count.
    auto count = [](table::DBSERVER& server, const char* f, const QString& value) {
        return int(rows(server, {QString::fromLatin1(f)}).count(value));
    };
    struct Case {
        const char* what;
        QList<table::DBSERVER*> tables; // every table the change writes
        std::function<void()> run;
        // Checks the result once the change has gone through undisturbed.
        std::function<void()> finished;
    };
    // The cases share one set of data and each one's final run stays in it, so order matters: the
    // group is copied before it is deleted.
    const Case cases[] = {
        {"payee renamed", {goEADB.get(), goBudgetDB.get(), goTerminEADB.get(), goEmpfangDB.get()}, renamePayee,
         [&] {
             // Number 002 exists in both kinds; the record of kind A was added first, so it is the
             // first match.
             EXPECT_EQ(rows(*goEmpfangDB, {"EAK", "Benennung"}).filter("002|").first(), "002|Bäckerei Korn");
             EXPECT_EQ(count(*goEADB, "EAName", "Bäckerei Korn"), a002);
             EXPECT_EQ(count(*goBudgetDB, "EAName", "Bäckerei Korn"), 1);
             EXPECT_EQ(count(*goTerminEADB, "EAName", "Bäckerei Korn"), 1);
         }},
        {"payee deleted",
         {goEADB.get(), goBudgetDB.get(), goTerminEADB.get(), goEmpZuordDB.get(), goEmpfangDB.get()}, deletePayee,
         [&] {
             EXPECT_EQ(payee("A", "003"), 0u);
             for (table::DBSERVER* s : {static_cast<table::DBSERVER*>(goEADB.get()),
                                        static_cast<table::DBSERVER*>(goBudgetDB.get()),
                                        static_cast<table::DBSERVER*>(goTerminEADB.get()),
                                        static_cast<table::DBSERVER*>(goEmpZuordDB.get())})
                 EXPECT_EQ(rows(*s, {"BA", "EAK"}).count("A|003"), 0) << s->fileName().toStdString();
         }},
        {"remark renamed", {goBudgetDB.get(), goEADB.get(), goBemerkDB.get()}, renameRemark,
         [&] {
             EXPECT_EQ(rows(*goBemerkDB, {"BA", "Benennung"}).filter("E|").first(), "E|Markt");
             EXPECT_EQ(rows(*goEADB, {"BA", "Bemerkung"}).count("E|Tanken"), 0);
             EXPECT_EQ(rows(*goBudgetDB, {"BA", "Bemerkung"}).count("E|Markt"), 1);
         }},
        {"bank code changed", {goFsaDB.get(), goFinUGDB.get(), goBankDB.get()}, moveBank,
         [&] {
             EXPECT_EQ(count(*goBankDB, "BLZ", "10020031"), 1);
             EXPECT_EQ(count(*goFinUGDB, "BLZ", "10020030"), 0);
             EXPECT_EQ(count(*goFsaDB, "BLZ", "10020030"), 0);
         }},
        {"bank deleted", {goFsaDB.get(), goBankDB.get()}, deleteBank,
         [&] {
             EXPECT_EQ(count(*goBankDB, "BLZ", "70020080"), 0);
             EXPECT_EQ(count(*goFsaDB, "BLZ", "70020080"), 0);
         }},
        {"group copied", {goHGDB.get(), goUGDB.get()}, copyGroup,
         [&] {
             EXPECT_EQ(rows(*goHGDB, {"BA", "Benennung"}).count("A|Freizeit"), 1);
             // One "Bücher" in the old group and one in its copy.
             EXPECT_EQ(rows(*goUGDB, {"Benennung"}).count("Bücher"), 2);
         }},
        {"group deleted", {goUGDB.get(), goHGDB.get()}, deleteGroup,
         [&] {
             EXPECT_EQ(count(*goHGDB, "HG", "07"), 0);
             EXPECT_EQ(count(*goUGDB, "HG", "07"), 0);
         }},
        {"tax group deleted", {goSteuerUGDB.get(), goSteuerHGDB.get()}, deleteTaxGroup,
         [&] {
             EXPECT_EQ(count(*goSteuerHGDB, "HG", "8"), 0);
             EXPECT_EQ(count(*goSteuerUGDB, "HG", "8"), 0);
         }},
        {"finance group deleted", {goFinUGDB.get(), goFinHGDB.get()}, deleteFinanceGroup,
         [&] {
             EXPECT_EQ(count(*goFinHGDB, "HG", "3"), 0);
             EXPECT_EQ(count(*goFinUGDB, "HG", "3"), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto snapshots = [&] {
            QList<QList<QStringList>> all;
            for (table::DBSERVER* t : c.tables)
                all << snapshot(*t);
            return all;
        };
        // Taken once for all refusals of a case: each of them has to bring the tables back to
        // exactly this state, so it stays valid for the next.
        const auto before = snapshots();
        // Each table takes its turn as the one refused, so the failure falls on early and late
        // writes of the same change.
        for (table::DBSERVER* refusing : c.tables) {
            const QString file = QFileInfo(refusing->fileName()).fileName();
            SCOPED_TRACE(file.toStdString());
            dialogs.clear();
            {
                // The disk refuses only within this block; the snapshots below and the final run
                // need it working again.
                RefusingDisk disk(RefusingDisk::table(file));
                c.run();
                // Proves that the change really tried to write this table. Otherwise a change that
                // never got there would pass as cleanly undone.
                EXPECT_GE(disk.refused(), 1);
            }
            // Exactly one warning, and it must be the one for the table that was refused.
            EXPECT_EQ(dialogs.texts(ui::BoxKind::Warning), QStringList{refusalText(*refusing)});
            // All tables of the change are compared, not just the refused one, since the others
            // may have been written first.
            const auto now = snapshots();
            for (int i = 0; i < c.tables.size(); ++i)
                EXPECT_EQ(changes(*c.tables[i], before[i], now[i]), QStringList())
                    << c.tables[i]->fileName().toStdString();
        }
        // The same change again with nothing refused: an earlier refusal must not leave anything
        // behind that blocks it.
        c.run();
        c.finished();
    }
}

// A payee deleted while the power goes: the client opened after the cut
// has the payee with its bookings, budget rows, scheduled bookings and links
// as they were, or all of them changed.
TEST_F(UmbenennenTest, APowerCutWhileDeletingAPayee)
{
    // Adds a link for A002, so that the links too have something to change when the payee goes.
    add(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "002"}, {"HG", "01"}, {"UG", "01"}});
    clientcut::expectAllOrNothing(dataRoot, root + "images/", {"EADB", "Budget", "Termin", "EmpZu", "Empf"}, [&] {
        EmpfangService svc;
        selectPayee(svc, "A002");
        dialogs.answers = {true};
        svc.PB_DELETE();
        // Makes sure the delete really took place when it ran to its end; a delete that did
        // nothing would otherwise look like a state left as it was.
        ASSERT_FALSE(goEmpfangDB->SEEK("A002"));
    });
}

} // namespace
