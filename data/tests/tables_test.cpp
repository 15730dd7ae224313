/*
 * Runs the table creators against real files in a test folder and reads the results back through
 * the server classes. The globals for client code, client folder, data folder and export folder
 * decide where both creators and servers work, so the fixture sets them first and tests switch
 * clients by changing them. Disk refusals, missing folders and waiting notices are produced on
 * purpose, to pin down what a creator answers, what it shows and what it leaves on disk. Two kinds
 * of answer matter: client creators also answer true for a table already there, the creators of
 * the common tables only when they made it.
 */
#include "data/creators.h"
#include "data/schema.h"
#include "data/servers.h"
#include "data/store.h"
#include "data/usercrypt.h"
#include "platform/rt/strings.h"
#include "platform/testing/refusingdisk.h"
#include "platform/testing/testenv.h"
#include "framework/globals.h"
#include "framework/hinweisbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {

// Records what a notice box shows while the program waits.
class NoticeClock : public rt::FakeClock {
public:
    QStringList seen;
    // Sums the sleep time of each visible box, so two boxes open at once would count twice.
    qint64 shownMs = 0;
    // Looks at the open windows at the moment of waiting, because the box is gone again by the
    // time the creator returns.
    void sleep(int ms) override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<HINWEISBOX*>(w); box && box->isVisible()) {
                // The label is found by its object name; without a child of that name this would
                // dereference null.
                seen << box->findChild<QLabel*>(QStringLiteral("FT_TEXTZEILE"))->text();
                shownMs += ms;
            }
        // The base class still has to see the sleep, since tests read the total from sleptMs().
        FakeClock::sleep(ms);
    }
};

// Tells whether a notice is still on screen after a creator has returned.
bool noticeVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<HINWEISBOX*>(w) && w->isVisible())
            return true;
    return false;
}

// Lists the names in table order; field positions count from 1, so the loop includes FCOUNT()
// itself.
QStringList fieldNames(table::DBSERVER& s)
{
    QStringList out;
    for (int i = 1; i <= s.FCOUNT(); ++i)
        out << s.FIELDNAME(i);
    return out;
}

// Gives the same empty result for an empty file and for one that cannot be opened, so a caller
// that must tell them apart checks for the file first.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Gives every test fresh globals and an open client M3 whose folder exists but holds no tables
// yet.
class DataStoreTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because dataRoot and root are used right below.
        VelkaroTest::SetUp();
        resetGlobals();
        gcDatenPfad = dataRoot;
        gcExportPfad = root + "export/";
        QDir().mkpath(gcExportPfad);
        openClient("M3");
    }
    void TearDown() override
    {
        // Undone in reverse order: the globals first, then the base environment.
        resetGlobals();
        VelkaroTest::TearDown();
    }
    // Switches the client by globals and folder alone; no table is created or opened. "K2" gives
    // the folder Mandant_K2/ below dataRoot. Servers constructed earlier keep their files.
    void openClient(const QString& code)
    {
        gcMandant = code;
        gcMandantPfad = dataRoot + "Mandant_" + code + "/";
        QDir().mkpath(gcMandantPfad);
    }
};

// Creates all client tables twice: the first round checks name, layout and seed rows, the second
// that existing files stay as they are.
TEST_F(DataStoreTest, ClientCreatorsMakeTheTwentyTables)
{
    const QList<std::pair<bool (*)(), const char*>> creators = {
        {EADB_NEU, "EADB"},     {BELEGDB_NEU, "Beleg"},   {TERMINEADB_NEU, "Termin"}, {FINHGDB_NEU, "FinHG"},
        {FINUGDB_NEU, "FinUG"}, {ZINSDB_NEU, "ZinsDB"},   {BANKDB_NEU, "BankDB"},     {FSADB_NEU, "FSA"},
        {WAEHRUNGDB_NEU, "WKurs"}, {HGDB_NEU, "HGDB"},    {UGDB_NEU, "UGDB"},         {BUDGETDB_NEU, "Budget"},
        {BEMERKDB_NEU, "Bemerk"}, {STEUERHGDB_NEU, "StHG"}, {STEUERUGDB_NEU, "StUG"}, {KFZDB_NEU, "KFZDB"},
        {EMPFANGDB_NEU, "Empf"}, {EMPZUORDDB_NEU, "EmpZu"}, {AFAOBJ_NEU, "AFAObj"},   {MEDB_NEU, "MEDB"}};
    // Field counts matched to the creators by position, so a creator added or moved above needs
    // the same change here. EADB comes first with 25, MEDB last with 1.
    const QList<int> counts = {25, 10, 18, 2, 10, 6, 5, 6, 8, 4, 4, 19, 4, 4, 7, 12, 3, 4, 13, 1};
    ASSERT_EQ(creators.size(), 20);
    QHash<QString, QByteArray> before;
    for (int i = 0; i < creators.size(); ++i) {
        const QString stem = creators[i].second;
        ASSERT_TRUE(creators[i].first()) << stem.toStdString();
        const QString file = dataRoot + "Mandant_M3/M3" + stem + ".DBF"; // exact spelling
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        // The server takes no path: it finds the file through the same globals the creator used.
        auto server = data::newServer(data::tableDef(stem)->serverClass);
        ASSERT_TRUE(server->USED());
        EXPECT_EQ(server->fileName(), file);
        EXPECT_EQ(server->FCOUNT(), counts[i]) << stem.toStdString();
        QStringList expected;
        // The schema spells names in mixed case while the server reports capitals, so the expected
        // names are raised before comparing.
        for (const auto& f : data::tableDef(stem)->fields)
            expected << f.name.toUpper();
        EXPECT_EQ(fieldNames(*server), expected);
        EXPECT_TRUE(server->orderNames().isEmpty()); // tags come from the index builder
        // Closed before the bytes are read, so the snapshot is of a file no server still holds
        // open.
        server->CLOSE();
        before[file] = fileBytes(file);
    }
    EXPECT_FALSE(QFileInfo::exists(dataRoot + "Mandant_M3/M3EADB.CDX"));

    WAEHRUNGDB wkurs;
    ASSERT_EQ(wkurs.LASTREC(), 2u);
    wkurs.GOTO(1);
    EXPECT_EQ(rt::Trim(wkurs.FIELDGET("WE").toString()), "EUR");
    EXPECT_EQ(rt::Trim(wkurs.FIELDGET("Benennung").toString()), "Euro");
    EXPECT_TRUE(wkurs.FIELDGET("BW").toBool());
    EXPECT_DOUBLE_EQ(wkurs.FIELDGET("KursF").toDouble(), 1.0);
    wkurs.GOTO(2);
    EXPECT_EQ(rt::Trim(wkurs.FIELDGET("WE").toString()), "CHF");
    EXPECT_EQ(rt::Trim(wkurs.FIELDGET("Benennung").toString()), "Schweizer Franken");
    EXPECT_FALSE(wkurs.FIELDGET("BW").toBool());
    EXPECT_FALSE(wkurs.FIELDGET("ZW").toBool());
    EXPECT_DOUBLE_EQ(wkurs.FIELDGET("KursB").toDouble(), 1.07);
    // The reciprocal of the rate above, kept to seven decimals: 1 / 1.07 = 0.93457943..., stored
    // as 0.9345794.
    EXPECT_DOUBLE_EQ(wkurs.FIELDGET("KursF").toDouble(), 0.9345794);
    // The seed row leaves its date blank, which reads back as a null date.
    EXPECT_TRUE(wkurs.FIELDGET("Datum").toDate().isNull());
    wkurs.CLOSE();
    MEDB me;
    ASSERT_EQ(me.LASTREC(), 2u);
    me.GOTO(1);
    EXPECT_EQ(rt::Trim(me.FIELDGET("ME").toString()), QString::fromUtf8("Stück"));
    me.GOTO(2);
    EXPECT_EQ(rt::Trim(me.FIELDGET("ME").toString()), "Liter");
    me.CLOSE();

    // A second round changes nothing.
    for (const auto& c : creators)
        EXPECT_TRUE(c.first());
    // Comparing whole files also catches a rewritten header or a second set of seed rows, not just
    // a changed row count.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(fileBytes(it.key()), it.value()) << it.key().toStdString();
}

// Seed rows belong to the creation of a table. One that exists with no rows may have been emptied
// by the user, so the creators answer true and leave it empty.
TEST_F(DataStoreTest, AnExistingEmptyTableIsNeverReseeded)
{
    // Made directly from the schema, which gives the right layout without the creator's seed rows.
    ASSERT_TRUE(table::DBCREATE(gcMandantPfad + "M3WKurs", data::tableDef("WKurs")->fields));
    ASSERT_TRUE(table::DBCREATE(gcMandantPfad + "M3MEDB", data::tableDef("MEDB")->fields));
    EXPECT_TRUE(WAEHRUNGDB_NEU());
    EXPECT_TRUE(MEDB_NEU());
    EXPECT_EQ(WAEHRUNGDB().LASTREC(), 0u);
    EXPECT_EQ(MEDB().LASTREC(), 0u);
}

// Seed rows or tags the disk refuses: the creator answers false and puts no
// table without them in place; the next call makes the table whole.
TEST_F(DataStoreTest, ARefusedCommitPutsNoTableInPlace)
{
    struct Case {
        // The file whose writes are refused. For the two seeded tables it is a working name ending
        // in _NEU, not the final one; AutoEA is refused under its own name.
        const char* refused;
        bool (*creator)();
        const char* stem;
        QStringList seeds; // the first field of each seed row
        QStringList tags;  // those the creator builds itself
    };
    const QList<Case> cases = {
        {"M3MEDB_NEU.DBF", MEDB_NEU, "MEDB", {"Stück", "Liter"}, {}},
        {"M3WKurs_NEU.DBF", WAEHRUNGDB_NEU, "WKurs", {"Euro", "Schweizer Franken"}, {}},
        {"M3AutoEA.DBF", AUTOEADB_NEU, "AutoEA", {}, {"EADATUM", "EABA"}},
    };
    // Each case runs twice, first with the disk refusing and then normally, to show that the
    // failed attempt leaves nothing that hinders the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const QString file = gcMandantPfad + "M3" + c.stem + ".DBF";
        {
            // The refusal lasts only for this block; the second call below needs a disk that
            // accepts writes again.
            RefusingDisk disk(RefusingDisk::table(QString::fromLatin1(c.refused)));
            EXPECT_FALSE(c.creator());
            // Proves that the false came from a refused write and not from some other failure,
            // such as a wrong file name in the case.
            EXPECT_GT(disk.refused(), 0);
        }
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(dialogs.shown.isEmpty()); // creators show nothing

        ASSERT_TRUE(c.creator());
        const auto made = data::newServer(data::tableDef(c.stem)->serverClass);
        ASSERT_TRUE(made && made->USED());
        QStringList seeds;
        // Record order, so the rows come in the order they were seeded whatever tags the table
        // has.
        made->SETORDER(0);
        for (made->GOTOP(); !made->EoF(); made->SKIP())
            seeds << rt::Trim(made->FIELDGET(1).toString());
        EXPECT_EQ(seeds, c.seeds);
        // Empty for the seeded tables, whose tags the creator does not build; AutoEA must have
        // both of its own again.
        EXPECT_EQ(made->orderNames(), c.tags);
    }
}

// The client table's seed row refused: told as a table not made, and the
// answer says so.
TEST_F(DataStoreTest, RefusedClientSeedRowIsTold)
{
    {
        RefusingDisk disk(RefusingDisk::table("/Mandant.DBF"));
        EXPECT_FALSE(MANDANTDB_NEU());
        // Without at least one refusal the false above would prove nothing about the seed row.
        EXPECT_GT(disk.refused(), 0);
    }
    // Unlike the client creators, this one reports its failure itself, and exactly once.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Dateifehler");
    EXPECT_EQ(dialogs.shown[0].text, "Die Datei Mandant.DBF konnte nicht erstellt werden !");
    EXPECT_EQ(MANDANTDB().LASTREC(), 0u);
}

// With the client folder absent, the creators answer false, whether the table has seed rows or
// not.
TEST_F(DataStoreTest, CreatorFailsWithoutClientFolder)
{
    gcMandantPfad = dataRoot + "Mandant_M9/"; // never made
    EXPECT_FALSE(EADB_NEU());
    EXPECT_FALSE(WAEHRUNGDB_NEU());
    EXPECT_TRUE(dialogs.shown.isEmpty()); // creators show nothing
}

// The first call makes the table, its index and one seed row behind a timed notice; the second
// finds the table and does nothing visible.
TEST_F(DataStoreTest, ClientTableFirstRun)
{
    NoticeClock noticeClock;
    // The notice waits through rt::Clock, so the replacement sees every sleep of the creator. The
    // object must outlive the calls that use it.
    rt::Clock::setInstance(&noticeClock);
    ASSERT_TRUE(MANDANTDB_NEU());
    EXPECT_FALSE(noticeVisible());
    // The notice stays up for three seconds; the upper bound leaves less than 100 ms for the last
    // step to overshoot.
    EXPECT_GE(noticeClock.shownMs, 3000);
    EXPECT_LT(noticeClock.shownMs, 3100);
    ASSERT_FALSE(noticeClock.seen.isEmpty());
    EXPECT_EQ(noticeClock.seen.first(), "Die Datei Mandant.DBF wird neu erstellt");
    EXPECT_TRUE(dialogs.shown.isEmpty());

    EXPECT_TRUE(QFileInfo::exists(dataRoot + "Mandant.DBF"));
    // Here the creator builds the index as well, which the client creators leave to the index
    // builder.
    EXPECT_TRUE(QFileInfo::exists(dataRoot + "Mandant.CDX"));
    MANDANTDB mandant;
    ASSERT_TRUE(mandant.USED());
    EXPECT_EQ(mandant.orderNames(), QStringList{"MANDANTID"});
    EXPECT_EQ(mandant.ORDERINFO(table::DBOI_EXPRESSION).toString(), "ID");
    ASSERT_EQ(mandant.LASTREC(), 1u);
    mandant.GOTOP();
    EXPECT_EQ(mandant.FIELDGET("ID").toString(), "0");
    EXPECT_EQ(rt::Trim(mandant.FIELDGET("Benennung").toString()), "Fam. Mustermann");
    // No order was chosen, so this also shows that the single tag is already in control after
    // opening.
    EXPECT_TRUE(mandant.SEEK("0"));
    mandant.CLOSE();

    // Called again: nothing shown, no wait.
    noticeClock.seen.clear();
    // sleptMs() counts from the start of the clock, so only the difference to this value shows
    // whether the second call waited.
    const qint64 slept = noticeClock.sleptMs();
    // False here means nothing was made, not that something failed; only the absent dialog tells
    // the two apart.
    EXPECT_FALSE(MANDANTDB_NEU());
    EXPECT_EQ(noticeClock.sleptMs(), slept);
    EXPECT_TRUE(noticeClock.seen.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Same course as the client table, but without a seed row: the user table starts empty, with its
// index in place.
TEST_F(DataStoreTest, UserTableFirstRun)
{
    NoticeClock noticeClock;
    rt::Clock::setInstance(&noticeClock);
    ASSERT_TRUE(NUTZERDB_NEU());
    EXPECT_GE(noticeClock.shownMs, 3000);
    ASSERT_FALSE(noticeClock.seen.isEmpty());
    EXPECT_EQ(noticeClock.seen.first(), "Die Datei Nutzer.DBF wird neu erstellt");
    NUTZERDB nutzer;
    ASSERT_TRUE(nutzer.USED());
    EXPECT_EQ(nutzer.LASTREC(), 0u);
    EXPECT_EQ(nutzer.orderNames(), QStringList{"NUTZERNR"});
    EXPECT_EQ(nutzer.ORDERINFO(table::DBOI_EXPRESSION).toString(), "Nr");
    nutzer.CLOSE();
    // The table is there now, so nothing is made and the answer is false.
    EXPECT_FALSE(NUTZERDB_NEU());
}

// The notice comes before the attempt's outcome is known, so a failed creation still shows it for
// the full time and then one error dialog.
TEST_F(DataStoreTest, CommonTableFailureShowsDateifehler)
{
    NoticeClock noticeClock;
    rt::Clock::setInstance(&noticeClock);
    gcDatenPfad = root + "fehlt/"; // the folder does not exist
    EXPECT_FALSE(MANDANTDB_NEU());
    EXPECT_GE(noticeClock.shownMs, 3000);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Dateifehler");
    EXPECT_EQ(dialogs.shown[0].text, "Die Datei Mandant.DBF konnte nicht erstellt werden !");
    // The notice must be closed on the failure path too, not only after a success.
    EXPECT_FALSE(noticeVisible());
}

// A server fixes its path when it is constructed; changing the client later affects only servers
// made afterwards.
TEST_F(DataStoreTest, ServersFollowTheGlobalsAtCreation)
{
    openClient("M2");
    ASSERT_TRUE(EADB_NEU());
    // Kept open across the switch to K2: it must go on naming the M2 file.
    EADB before;
    openClient("K2");
    ASSERT_TRUE(EADB_NEU());
    EADB after;
    EXPECT_EQ(after.fileName(), dataRoot + "Mandant_K2/K2EADB.DBF");
    EXPECT_EQ(before.fileName(), dataRoot + "Mandant_M2/M2EADB.DBF");

    // A migration names the new copy by the code alone: same folder.
    openClient("M2");
    // Only the code changes while gcMandantPfad stays at Mandant_M2, so the file becomes
    // Mandant_M2/M2NeuEADB.DBF, beside the table it is to replace.
    gcMandant = "M2Neu";
    ASSERT_TRUE(EADB_NEU());
    EXPECT_TRUE(QFileInfo::exists(dataRoot + "Mandant_M2/M2NeuEADB.DBF"));
    EXPECT_EQ(EADB().fileName(), dataRoot + "Mandant_M2/M2NeuEADB.DBF");

    // The common tables lie in the data folder.
    ASSERT_TRUE(table::DBCREATE(dataRoot + "Mandant", data::tableDef("Mandant")->fields));
    // Neither the code M2Neu nor the client folder enters the path of a common table.
    EXPECT_EQ(MANDANTDB().fileName(), dataRoot + "Mandant.DBF");
}

// A server opens the index file beside its table when there is one, and otherwise works in record
// order without complaint.
TEST_F(DataStoreTest, IndexOpenedWhenPresent)
{
    ASSERT_TRUE(FINHGDB_NEU());
    {
        // The block closes this server, so the tags seen by the second one come from the file and
        // not from shared memory.
        FINHGDB first; // no index file yet: record order
        ASSERT_TRUE(first.USED());
        EXPECT_TRUE(first.orderNames().isEmpty());
        // The tags are taken from the schema, with the table's own base path as the index file,
        // which is where the next server looks.
        for (const auto& tag : data::tableDef("FinHG")->tags)
            ASSERT_TRUE(first.CREATEORDER(tag.name, data::tableBase("FinHG"), tag.expression));
    }
    EXPECT_TRUE(QFileInfo::exists(gcMandantPfad + "M3FinHG.CDX"));
    FINHGDB second;
    EXPECT_EQ(second.orderNames(), QStringList({"FINHG", "FINBEN"}));

    // The export server never opens an index file; the category export
    // server opens nothing without a name.
    ASSERT_TRUE(BUCHDATEN_NEU());
    DBEXPORTBD exportServer;
    ASSERT_TRUE(exportServer.USED());
    EXPECT_EQ(exportServer.fileName(), root + "export/M3BuchDat.DBF");
    EXPECT_EQ(exportServer.FCOUNT(), 24);
    // Constructed without a name, it stays unused instead of falling back to a default file.
    DBEXPORTSK none;
    EXPECT_FALSE(none.USED());
    // The creator takes a bare name and puts the file into the export folder; the server needs the
    // full path.
    ASSERT_TRUE(SACHKONTOMONAT_NEU("M3Monat"));
    DBEXPORTSK named(gcExportPfad + "M3Monat");
    EXPECT_TRUE(named.USED());
    EXPECT_EQ(named.FCOUNT(), 16);
}

TEST_F(DataStoreTest, WorkAndExportTables)
{
    // The work table is an exception among the client's tables: its creator builds the tags too.
    ASSERT_TRUE(AUTOEADB_NEU());
    {
        AUTOEADB work;
        EXPECT_EQ(work.FCOUNT(), 14);
        EXPECT_EQ(work.orderNames(), QStringList({"EADATUM", "EABA"}));
        EXPECT_EQ(work.ORDERINFO(table::DBOI_EXPRESSION, "EABA").toString(), "BA+DToS(Datum)");
    }
    // An existing work table is kept, also without its index file.
    ASSERT_TRUE(QFile::remove(gcMandantPfad + "M3AutoEA.CDX"));
    EXPECT_TRUE(AUTOEADB_NEU());
    EXPECT_FALSE(QFileInfo::exists(gcMandantPfad + "M3AutoEA.CDX"));

    ASSERT_TRUE(SACHKONTOJAHR_NEU("M3Jahre", 2000, 2020));
    // A range of 21 years gives the same 16 fields as the monthly table.
    EXPECT_EQ(DBEXPORTSK(gcExportPfad + "M3Jahre").FCOUNT(), 16);
    // The first year lies after the last, so the creator refuses.
    EXPECT_FALSE(SACHKONTOJAHR_NEU("M3Falsch", 2021, 2020));

    ASSERT_TRUE(DBFDATEN_NEU());
    // This name has no client code in front, unlike the other tables in the client folder.
    EXPECT_TRUE(QFileInfo::exists(gcMandantPfad + "DBFDaten.DBF"));

    // The export folder is shared between clients, so the code in the file name keeps K1's export
    // apart from M3's.
    openClient("K1");
    ASSERT_TRUE(BUCHDATEN_NEU());
    EXPECT_TRUE(QFileInfo::exists(gcExportPfad + "K1BuchDat.DBF"));
}

// An export goes to exactly the chosen path, with ".DBF" added only where the name lacks it.
TEST_F(DataStoreTest, ChosenExportNeverReplacesAnotherFile)
{
    // A folder whose name holds ".DBF" beside a file the cut would have hit.
    const QString folder = root + "Export.DBF.alt/";
    QDir().mkpath(folder);
    // Cutting the path at its first ".DBF" would turn Export.DBF.alt/Liste.dbf into Export.DBF,
    // this very file; its content shows whether it was touched.
    QFile other(root + "Export.DBF");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("fremde Daten");
    other.close();

    ASSERT_TRUE(BUCHDATEXPORT_NEU(folder + "Liste.dbf"));
    EXPECT_EQ(fileBytes(root + "Export.DBF"), QByteArray("fremde Daten"));
    EXPECT_EQ(DBEXPORTSK(folder + "Liste.dbf").FCOUNT(), 24);
    // Exactly one file: the lower-case ending counts as an ending, so no Liste.dbf.DBF appears,
    // and no index either.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Liste.dbf"});

    ASSERT_TRUE(BUCHDATEXPORT_NEU(folder + "Ohne"));
    EXPECT_TRUE(QFileInfo::exists(folder + "Ohne.DBF"));
}

// Stores two users in enciphered form, looks at the raw file for readable text, then finds and
// reads both again through the index.
TEST_F(DataStoreTest, UserRowThroughTheStoredForms)
{
    NoticeClock quiet;
    rt::Clock::setInstance(&quiet);
    ASSERT_TRUE(NUTZERDB_NEU());
    {
        // Lives only in this block, so the rows are committed and the table closed before the raw
        // bytes are read.
        NUTZERDB nutzer;
        ASSERT_TRUE(nutzer.APPEND());
        EXPECT_TRUE(nutzer.FIELDPUT("LoginName", data::encipher("ANNA")));
        EXPECT_TRUE(nutzer.FIELDPUT("PassWort", data::storedPassword("GEHEIM")));
        // The number is stored enciphered and the index is built on that field, so every later
        // seek must encipher its key too.
        EXPECT_TRUE(nutzer.FIELDPUT("Nr", data::encipher("01")));
        EXPECT_TRUE(nutzer.FIELDPUT("Erlaubnis", data::encipher("101100")));
        ASSERT_TRUE(nutzer.APPEND());
        EXPECT_TRUE(nutzer.FIELDPUT("LoginName", data::encipher("BERND MEIER")));
        // An empty password is stored as a marker of its own, not as an empty field.
        EXPECT_TRUE(nutzer.FIELDPUT("PassWort", data::storedPassword("")));
        EXPECT_TRUE(nutzer.FIELDPUT("Nr", data::encipher("02")));
        EXPECT_TRUE(nutzer.FIELDPUT("Erlaubnis", data::encipher("111111")));
        ASSERT_TRUE(nutzer.COMMIT());
    }
    const QByteArray raw = fileBytes(dataRoot + "Nutzer.DBF");
    EXPECT_FALSE(raw.contains("GEHEIM"));
    EXPECT_FALSE(raw.contains("ANNA"));
    EXPECT_FALSE(raw.contains("101100"));

    NUTZERDB nutzer;
    ASSERT_TRUE(nutzer.SETORDER("NutzerNr"));
    // The second user is sought first, so a seek that merely stayed on the first row would be
    // noticed.
    ASSERT_TRUE(nutzer.SEEK(data::encipher("02")));
    EXPECT_EQ(data::decipher(nutzer.FIELDGET("LoginName").toString()), "BERND MEIER");
    EXPECT_EQ(data::Crypt(nutzer.FIELDGET("Nr").toString(), data::userKey()), "02"); // always two characters
    EXPECT_EQ(data::decipher(nutzer.FIELDGET("Erlaubnis").toString()), "111111");
    // Recognised although the field pads the twelve-character marker with blanks.
    EXPECT_TRUE(data::isNoPasswordMarker(nutzer.FIELDGET("PassWort").toString()));

    ASSERT_TRUE(nutzer.SEEK(data::encipher("01")));
    EXPECT_EQ(data::decipher(nutzer.FIELDGET("LoginName").toString()), "ANNA");
    EXPECT_EQ(data::decipher(nutzer.FIELDGET("Erlaubnis").toString()), "101100");
    // The login compares the enciphered name with the stored one without padding.
    EXPECT_EQ(rt::Trim(nutzer.FIELDGET("LoginName").toString()), data::encipher("ANNA"));
    const QString stored = nutzer.FIELDGET("PassWort").toString();
    EXPECT_FALSE(data::isNoPasswordMarker(stored));
    EXPECT_TRUE(data::verifyPassword("GEHEIM", stored));
    EXPECT_FALSE(data::verifyPassword("GEHEIMX", stored));
}
