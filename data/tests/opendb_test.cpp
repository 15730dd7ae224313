/*
 * Runs the global open and close of a client's tables against real files and checks what is left
 * in the globals, on disk, in the ini and in the recorded dialogs. OPENDBGLOBAL takes the client
 * code from gcMandant and fills the shared table servers; CLOSEDBGLOBAL empties them again, which
 * the tests do before they damage or delete a client's files. The later tests use the opened
 * servers to check how the base currency is found or seeded and how transfer categories are
 * derived from the finance account groups. Where a disk refuses a write, they check that memory
 * keeps no trace of it either.
 */
#include "clientfixture.h"

#include "data/umbuchtext.h"
#include "framework/errorlog.h"
#include "platform/table/sharedtable.h"
#include "platform/testing/refusingdisk.h"

#include <QDirIterator>

namespace {

// Counts the files directly in the folder, subfolders left out. Each comparison yields a bool that
// adds 0 or 1, so "a.dbf" and "B.DBF" both count for "DBF". A folder that does not exist gives 0.
int filesWithSuffix(const QString& folder, const QString& suffix)
{
    int n = 0;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
        n += fi.suffix().compare(suffix, Qt::CaseInsensitive) == 0;
    return n;
}

} // namespace

// With no client code set, the open falls back to M0 and has to create its files itself. The 22
// servers split into 20 tables in the client folder plus Mandant and Nutzer, which lie in the data
// root.
TEST_F(ClientTest, FreshDataRootOpensTheSampleClient)
{
    QStringList opened;
    data::globalOpenedHook = [&](const QString& g) { opened << g; };
    gcMandant.clear();
    OPENDBGLOBAL();

    EXPECT_EQ(gcMandant, "M0");
    EXPECT_EQ(gcMandantPfad, dataRoot + "Mandant_M0/");
    EXPECT_EQ(filesWithSuffix(gcMandantPfad, "DBF"), 20);
    EXPECT_EQ(filesWithSuffix(gcMandantPfad, "CDX"), 20);
    EXPECT_TRUE(QFileInfo::exists(dataRoot + "Mandant.CDX"));
    EXPECT_TRUE(QFileInfo::exists(dataRoot + "Nutzer.CDX"));
    EXPECT_EQ(gcMandantName, "Fam. Mustermann");
    EXPECT_EQ(gcBasisWE, "EUR");
    EXPECT_EQ(ini->GETSTRING("Runtime", "Version"), "2.8-3.7.1");
    // The list comparison covers the sequence too, so moving a table within the open breaks this
    // check even if all 22 still open.
    EXPECT_EQ(opened, QStringList({"goMandantDB", "goWaehrungDB", "goNutzerDB", "goEADB", "goBelegDB",
                                   "goTerminEADB", "goHGDB", "goUGDB", "goFinHGDB", "goFinUGDB", "goZinsDB",
                                   "goSteuerHGDB", "goSteuerUGDB", "goEmpfangDB", "goEmpZuordDB", "goKfzDB",
                                   "goBemerkDB", "goBankDB", "goFsaDB", "goBudgetDB", "goMeDB", "goAfaObj"}));
    // These are borrowed pointers; the globals own the servers. They are good only up to the
    // CLOSEDBGLOBAL below, which destroys them.
    const QList<table::DBSERVER*> all = {goMandantDB.get(), goWaehrungDB.get(), goNutzerDB.get(), goEADB.get(),
                                         goBelegDB.get(),   goTerminEADB.get(), goHGDB.get(),     goUGDB.get(),
                                         goFinHGDB.get(),   goFinUGDB.get(),    goZinsDB.get(),   goSteuerHGDB.get(),
                                         goSteuerUGDB.get(), goEmpfangDB.get(), goEmpZuordDB.get(), goKfzDB.get(),
                                         goBemerkDB.get(),  goBankDB.get(),     goFsaDB.get(),    goBudgetDB.get(),
                                         goMeDB.get(),      goAfaObj.get()};
    for (table::DBSERVER* s : all) {
        // Ends the test at a missing server, as the next lines would dereference null.
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->USED());
        EXPECT_FALSE(s->orderNames().isEmpty()) << s->NAME().toStdString();
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // After the close the globals are null, not just holding closed servers, and the shared tables
    // beneath them must be released as well.
    CLOSEDBGLOBAL();
    EXPECT_FALSE(goEADB);
    EXPECT_FALSE(goNutzerDB);
    // Nor any table the open read before its servers (the index check).
    for (const QFileInfo& fi : QDir(gcMandantPfad).entryInfoList({"*.DBF"}, QDir::Files))
        EXPECT_FALSE(table::SharedTable::isOpen(fi.filePath())) << fi.fileName().toStdString();
    EXPECT_FALSE(table::SharedTable::isOpen(dataRoot + "Nutzer.DBF"));
    CLOSEDBGLOBAL(); // nothing left to close
    EXPECT_FALSE(goMandantDB);
}

// A table that does not open (here its header counts more records than
// the file holds) is told and logged, not passed over: the user would see
// an empty client and lose nothing but trust.
TEST_F(ClientTest, ATableThatDoesNotOpenIsToldAndLogged)
{
    // The first open creates M1's files; closing then frees them so the header can be changed on
    // disk.
    open(QStringLiteral("M1"));
    CLOSEDBGLOBAL();
    const QString bemerk = clientFile(QStringLiteral("M1"), QStringLiteral("Bemerk.DBF"));
    {
        QFile f(bemerk);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // A DBF header keeps its record count at bytes 4 to 7, lowest byte first: 0xE8 + 0x03 *
        // 256 = 232 + 768 = 1000. The inner block closes the file, so the bytes are written out
        // before the next open.
        f.seek(4);
        const char count[4] = {char(0xE8), 0x03, 0, 0}; // 1,000 records
        ASSERT_EQ(f.write(count, 4), 4);
    }
    dialogs.clear();
    open(QStringLiteral("M1"));

    // The failed table still gets its server object, which merely reports that it is not in use.
    // Code working with these globals must therefore check USED() as well as the pointer.
    ASSERT_TRUE(goBemerkDB);
    EXPECT_FALSE(goBemerkDB->USED());
    EXPECT_TRUE(goEADB && goEADB->USED());
    ASSERT_EQ(dialogs.count(ui::BoxKind::Error), 1) << dialogs.texts().join(" | ").toStdString();
    const QString told = dialogs.texts(ui::BoxKind::Error).first();
    EXPECT_TRUE(told.contains(QStringLiteral("M1Bemerk.DBF"))) << told.toStdString();
    QFile log(errorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("M1Bemerk.DBF")));

    // A client whose tables all open says nothing.
    dialogs.clear();
    open(QStringLiteral("M0"));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

// A budget table that cannot be read is told like any table that does not
// open: it shows no old layout, so no conversion starts and the client stays.
TEST_F(ClientTest, AnUnreadableBudgetTableStartsNoConversion)
{
    open(QStringLiteral("M1"));
    CLOSEDBGLOBAL();
    // Set beforehand so that the check below can show the open kept M1 as the remembered client.
    ini->WRITESTRING("Runtime", "Mandant", "M1");
    // Bytes 8 and 9 of a DBF header hold the header's length. 0xFFFF claims 65535 bytes, so the
    // field layout cannot be read from it.
    overwrite(clientFile(QStringLiteral("M1"), QStringLiteral("Budget.DBF")), 8, QByteArray("\xff\xff", 2));
    dialogs.clear();
    open(QStringLiteral("M1"));

    EXPECT_EQ(gcMandant, "M1");
    EXPECT_EQ(ini->GETSTRING("Runtime", "Mandant"), "M1");
    EXPECT_FALSE(QFileInfo::exists(clientFile(QStringLiteral("M1"), QStringLiteral("Update2835.offen"))));
    // Counts messages of every kind, so a second notice about the same table would fail here too.
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("M1Budget.DBF"))) << dialogs.texts()[0].toStdString();
}

// An index file that cannot be read is built anew at the open, which says
// so; the next open finds it whole.
TEST_F(ClientTest, AnUnreadableIndexFileIsRebuiltAndTold)
{
    open(QStringLiteral("M1"));
    // Gives the rebuilt index a key to hold; SEEK("101") below then proves it was filled from the
    // table and not merely created empty.
    addRow(*goEADB, {{"KTO", "101"}, {"Datum", QDate(2024, 1, 2)}});
    CLOSEDBGLOBAL();
    overwrite(clientFile(QStringLiteral("M1"), QStringLiteral("EADB.CDX")), 0, QByteArray(1024, 'x'));
    dialogs.clear();
    open(QStringLiteral("M1"));

    ASSERT_TRUE(goEADB->SETORDER("EAKTO")) << goEADB->lastError().toStdString();
    EXPECT_TRUE(goEADB->SEEK("101"));
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("M1EADB.CDX war beschädigt und wurde neu aufgebaut")))
        << dialogs.texts()[0].toStdString();
    dialogs.clear();
    open(QStringLiteral("M1"));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

// The cases build on each other and must stay in this order: the first creates M0's indexes, the
// second needs them in place, and the last needs those the fourth made for M1.
TEST_F(ClientTest, VersionRuleRebuildsOnlyTheSampleClient)
{
    struct Case {
        const char* code;
        const char* version;
        // Index files whose stamp changes during the open. 22 are the client's 20 plus the two in
        // the data root; M1's first open makes only its own 20, since the root ones already exist.
        int built;
    };
    // Second row: M0 with the current version builds nothing; an old
    // version rebuilds all 22; another client never rebuilds for it.
    const Case cases[] = {{"M0", nullptr, 22}, {"M0", "2.8-3.7.1", 0}, {"M0", "2.8-3.6", 22},
                          {"M1", "2.8-3.6", 20}, {"M1", "2.8-3.6", 0}};
    for (const Case& c : cases) {
        // A null version leaves the ini untouched, so the first case runs on a data root without a
        // version set by the test.
        if (c.version)
            ini->WRITESTRING("Runtime", "Version", c.version);
        const auto before = indexStamps(c.code);
        open(c.code);
        EXPECT_EQ(changed(before, indexStamps(c.code)).size(), c.built)
            << c.code << " " << (c.version ? c.version : "-");
    }
    EXPECT_EQ(ini->GETSTRING("Runtime", "Version"), "2.8-3.6"); // M1 leaves it
}

TEST_F(ClientTest, UserTableIsClosedBeforeAForcedRebuild)
{
    open("M0");
    CLOSEDBGLOBAL();
    // At start-up only the user table's server is open.
    goNutzerDB = std::make_unique<NUTZERDB>();
    // The row goes in before the stamp is taken, so the changed stamp below comes from the open
    // and not from this write.
    addRow(*goNutzerDB, {{"LoginName", "Anna"}, {"Nr", "01"}});
    const auto before = stamp(dataRoot + "Nutzer.CDX");
    // Differs from the version the first open stored, which forces the rebuild for M0.
    ini->WRITESTRING("Runtime", "Version", "alt");
    gcMandant = "M0";
    OPENDBGLOBAL();

    // The new stamp shows the index was rebuilt although its table was open at the start. The row
    // must outlive that and be found through the new index.
    EXPECT_NE(stamp(dataRoot + "Nutzer.CDX"), before);
    ASSERT_TRUE(goNutzerDB && goNutzerDB->USED());
    ASSERT_TRUE(goNutzerDB->SETORDER("NutzerNr"));
    EXPECT_TRUE(goNutzerDB->SEEK("01"));
    EXPECT_EQ(text(*goNutzerDB, "LoginName"), "Anna");
}

// An empty table gets one Euro row, marked as base and dated today. Once there are rows, none is
// added: the one with BW set decides, and without such a row the result is a single blank, not an
// empty string.
TEST_F(ClientTest, BaseCurrency)
{
    const QList<table::FieldDef> fields = data::tableDef("WKurs")->fields;
    struct Case {
        QList<QVariantMap> rows;
        QString expected;
        quint32 rowsAfter;
    };
    const QList<Case> cases = {
        {{}, "EUR", 1},
        {{{{"WE", "USD"}, {"BW", false}}, {{"WE", "CHF"}, {"BW", false}}}, " ", 2},
        {{{{"WE", "USD"}, {"BW", false}}, {{"WE", "CHF"}, {"BW", true}}}, "CHF", 2},
    };
    // Fixes the date the seeded Euro row is checked against.
    clock.setToday(QDate(2024, 3, 9));
    for (const Case& c : cases) {
        // The previous case still has M5's tables open; they are closed before the folder is
        // removed.
        CLOSEDBGLOBAL();
        QDir(dataRoot + "Mandant_M5").removeRecursively();
        QDir().mkpath(dataRoot + "Mandant_M5");
        ASSERT_TRUE(table::DBCREATE(clientFile("M5", "WKurs"), fields));
        {
            // Lives in its own block so that the table is closed again before the open below.
            table::DBSERVER w(clientFile("M5", "WKurs"));
            for (const QVariantMap& r : c.rows)
                addRow(w, r);
        }
        open("M5");
        EXPECT_EQ(gcBasisWE, c.expected);
        EXPECT_EQ(GET_BASISWAEHRUNG(), c.expected);
        ASSERT_EQ(goWaehrungDB->LASTREC(), c.rowsAfter);
        if (c.rows.isEmpty()) {
            goWaehrungDB->GOTO(1);
            EXPECT_EQ(text(*goWaehrungDB, "Benennung"), "Euro");
            EXPECT_DOUBLE_EQ(goWaehrungDB->FIELDGET("KursF").toDouble(), 1.0);
            EXPECT_TRUE(goWaehrungDB->FIELDGET("BW").toBool());
            EXPECT_EQ(goWaehrungDB->FIELDGET("Datum").toDate(), QDate(2024, 3, 9));
        }
    }
}

// K2 opens its own folder but takes its name from the client row with ID 2, with the surrounding
// blanks trimmed.
TEST_F(ClientTest, TrainingCopyUsesItsOwnFolderAndTheClientName)
{
    {
        MANDANTDB m;
        addRow(m, {{"ID", "2"}, {"Benennung", "  Familie Berg "}});
    }
    open("K2");
    EXPECT_EQ(gcMandantPfad, dataRoot + "Mandant_K2/");
    EXPECT_EQ(goEADB->fileName(), clientFile("K2", "EADB.DBF"));
    EXPECT_EQ(gcMandantName, "Familie Berg");
    open("M7"); // no client row: no name
    EXPECT_EQ(gcMandantName, "");
}

class TransferCategoryTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        makeClient();
    }
    // Client M1 anew with two finance account groups.
    void makeClient()
    {
        // Also serves tests that need a fresh client midway, so open tables are closed before
        // their folder goes.
        CLOSEDBGLOBAL();
        QDir(dataRoot + "Mandant_M1").removeRecursively();
        open("M1");
        addRow(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Banken"}});
        addRow(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Bargeld"}});
        addRow(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"Benennung", "Girokonto"}});
        // Entered between the two accounts of group 1 on purpose: the categories must come out by
        // group, not in the order of entry.
        addRow(*goFinUGDB, {{"HG", "2"}, {"UG", "01"}, {"Benennung", "Geldbörse"}});
        addRow(*goFinUGDB, {{"HG", "1"}, {"UG", "02"}, {"Benennung", "Tagesgeld"}});
    }
    // The groups and categories of the two finance account groups.
    void expectMade()
    {
        const QStringList hg = liveRows(*goHGDB, {"BA", "HG", "Benennung"});
        const QStringList ug = liveRows(*goUGDB, {"BA", "HG", "UG", "Benennung"});
        // Each finance group N yields a pair, AN and EN, and each account below it a category in
        // both: 2 groups give 4 rows, 3 accounts give 6.
        EXPECT_EQ(hg, QStringList({"U|A1|zum Finanzkonto", "U|E1|vom Finanzkonto", "U|A2|zum Finanzkonto",
                                   "U|E2|vom Finanzkonto"}));
        EXPECT_EQ(ug, QStringList({"U|A1|01|Girokonto", "U|E1|01|Girokonto", "U|A1|02|Tagesgeld",
                                   "U|E1|02|Tagesgeld", "U|A2|01|Geldbörse", "U|E2|01|Geldbörse"}));
    }
};

TEST_F(TransferCategoryTest, TransferCategories)
{
    UPDATE_UMBUCHTEXT();
    expectMade();

    // With "UA1" present nothing is touched, not even a renamed category.
    goUGDB->GOTO(1);
    EXPECT_TRUE(goUGDB->FIELDPUT("Benennung", "Mein Giro"));
    goUGDB->COMMIT();
    UPDATE_UMBUCHTEXT();
    EXPECT_EQ(goHGDB->LASTREC(), 4u);
    EXPECT_EQ(goUGDB->LASTREC(), 6u);
    goUGDB->GOTO(1);
    EXPECT_EQ(text(*goUGDB, "Benennung"), "Mein Giro");
}

// Without finance group 1 the marker "UA1" never comes into being, so each run writes the
// categories again and overwrites a renamed one. Rows are reused, not added: two groups stay at 4
// rows and the one account at 2.
TEST_F(ClientTest, TransferCategoriesWithoutGroupOneAreRewrittenEveryTime)
{
    open("M1");
    addRow(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Bargeld"}});
    addRow(*goFinHGDB, {{"HG", "3"}, {"Benennung", "Depots"}});
    addRow(*goFinUGDB, {{"HG", "3"}, {"UG", "01"}, {"Benennung", "Wertpapierdepot Nord X"}}); // 22 characters
    UPDATE_UMBUCHTEXT();
    goUGDB->SETORDER("SaUG");
    // The key is BA, HG and UG run together: "U" + "E3" + "01".
    ASSERT_TRUE(goUGDB->SEEK("UE301"));
    EXPECT_EQ(text(*goUGDB, "Benennung"), "Wertpapierdepot Nord"); // cut to 20
    EXPECT_TRUE(goUGDB->FIELDPUT("Benennung", "Anders"));
    goUGDB->COMMIT();
    UPDATE_UMBUCHTEXT();
    ASSERT_TRUE(goUGDB->SEEK("UE301"));
    EXPECT_EQ(text(*goUGDB, "Benennung"), "Wertpapierdepot Nord");
    EXPECT_EQ(goHGDB->LASTREC(), 4u);
    EXPECT_EQ(goUGDB->LASTREC(), 2u);
}

// A commit the disk refuses is told and keeps no group, in memory either,
// for a later commit: without the marker "UA1" the next open makes them all.
TEST_F(TransferCategoryTest, ARefusedCommitLeavesThemToTheNextOpen)
{
    // Refuses each of the two tables in turn, since a failure in either one must leave the groups
    // unchanged.
    for (const char* refused : {"M1UGDB.DBF", "M1HGDB.DBF"}) {
        SCOPED_TRACE(refused);
        // The previous round ended with all categories made; its "UA1" would keep this round from
        // writing anything.
        makeClient();
        const QList<QVariantList> groups = fieldValues(*goHGDB);
        dialogs.clear();
        {
            RefusingDisk disk(RefusingDisk::table(QString::fromLatin1(refused)));
            UPDATE_UMBUCHTEXT();
        }
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].text.startsWith("Die Daten konnten nicht gespeichert werden:"))
            << dialogs.shown[0].text.toStdString();
        // The disk accepts writes again here. A group still pending in memory would now reach the
        // file and show in the comparison below.
        EXPECT_TRUE(goHGDB->COMMIT());
        EXPECT_TRUE(goUGDB->COMMIT());
        EXPECT_EQ(fieldValues(*goHGDB), groups);

        UPDATE_UMBUCHTEXT();
        expectMade();
    }
}

// The Euro row the disk refuses is told and kept nowhere: the base currency
// stays unset, the next look seeds it.
TEST_F(ClientTest, ARefusedBaseCurrencyRowIsKeptNowhere)
{
    open("M1");
    // The open has already seeded the Euro row, so the table is swapped for an empty one. The
    // server must let go of the file first, and the old index goes too because it describes the
    // replaced table.
    goWaehrungDB->CLOSE();
    goWaehrungDB.reset();
    ASSERT_TRUE(table::DBCREATE(clientFile("M1", "WKurs"), data::tableDef("WKurs")->fields));
    table::eraseFile(clientFile("M1", "WKurs.CDX"));
    goWaehrungDB = std::make_unique<WAEHRUNGDB>();
    {
        RefusingDisk disk(RefusingDisk::table("M1WKurs.DBF"));
        EXPECT_EQ(GET_BASISWAEHRUNG(), " ");
    }
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("Die Daten konnten nicht gespeichert werden:"));
    // With the disk writable again, this commit would store a leftover Euro row; the count of 0
    // shows there was none.
    EXPECT_TRUE(goWaehrungDB->COMMIT());
    EXPECT_EQ(goWaehrungDB->LASTREC(), 0u);
    EXPECT_EQ(GET_BASISWAEHRUNG(), "EUR");
    EXPECT_EQ(goWaehrungDB->LASTREC(), 1u);
}
