#include "clientfixture.h"

#include "framework/dlgprogress.h"
#include "platform/testing/refusingdisk.h"

namespace {

using table::FieldDef;
using table::FieldType;

QList<FieldDef> without(const char* stem, const QStringList& names)
{
    QList<FieldDef> fields;
    for (const FieldDef& f : data::tableDef(stem)->fields)
        if (!names.contains(f.name, Qt::CaseInsensitive))
            fields << f;
    table::layoutFields(fields);
    return fields;
}

QStringList fieldNames(table::DBSERVER& s)
{
    QStringList out;
    for (int i = 1; i <= s.FCOUNT(); ++i)
        out << s.FIELDNAME(i);
    return out;
}

const QStringList Converted = {"ZinsDB", "FSA", "UGDB", "EADB", "Termin", "Budget"};

} // namespace

class MigrationTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        open("M0"); // the sample client the fallback opens
        CLOSEDBGLOBAL();
        buildOldClient();
        dialogs.clear();
    }

    void table(const QString& stem, const QList<FieldDef>& fields, const QList<QVariantMap>& content)
    {
        ASSERT_TRUE(table::DBCREATE(clientFile("M1", stem), fields)) << table::lastTableError().toStdString();
        table::DBSERVER s(clientFile("M1", stem));
        for (QVariantMap r : content) {
            const bool deleted = r.take("_deleted").toBool();
            addRow(s, r);
            if (deleted)
                s.DELETE();
        }
        s.COMMIT();
    }

    // A client of the old program version, without index files.
    void buildOldClient()
    {
        QDir().mkpath(dataRoot + "Mandant_M1");
        const QDate d(2024, 1, 2);
        table("ZinsDB", without("ZinsDB", {"Zahlung", "LZBeginn"}),
              {{{"KTO", "101"}, {"ZinsArt", "H"}, {"ZinsWert", 1.5}, {"ZinsDatum", QDate(2024, 1, 1)}}});
        table("FSA", without("FSA", {"NVB"}),
              {{{"BLZ", "12345678"}, {"Betrag", 801}, {"Ab_Datum", QDate(2024, 1, 1)}}});
        QList<FieldDef> oldUg = data::tableDef("UGDB")->fields;
        oldUg << FieldDef{"KTO", FieldType::Character, 3, 0} << FieldDef{"STKZ", FieldType::Character, 3, 0}
              << FieldDef{"EAK", FieldType::Character, 3, 0} << FieldDef{"Betrag", FieldType::Numeric, 10, 2};
        table::layoutFields(oldUg);
        table("UGDB", oldUg,
              {{{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}, {"KTO", "101"},
                {"EAK", "001"}, {"Betrag", 50.0}},
               {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Getränke"}, {"Betrag", 10.0}},
               {{"BA", "A"}, {"HG", "01"}, {"UG", "03"}, {"Benennung", "Kantine"}, {"KTO", "101"}, {"Betrag", 5.0}},
               {{"BA", "A"}, {"HG", "02"}, {"UG", "01"}, {"Benennung", "Alt"}, {"_deleted", true}}});
        table("EADB", without("EADB", {"EAName"}),
              {{{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"KTO", "101"}, {"EAK", "001"}, {"Betrag", -12.5},
                {"Datum", d}, {"WE", "EUR"}, {"BWE", "EUR"}},
               {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"KTO", "101"}, {"EAK", "999"}, {"Betrag", -3.0},
                {"Datum", d.addDays(1)}, {"WE", "EUR"}, {"BWE", "EUR"}}});
        table("Termin", without("Termin", {"EAName"}),
              {{{"BA", "A"}, {"EAK", "001"}, {"Betrag", -4.0}, {"Datum", QDate(2024, 7, 1)}}});
        table("Budget", without("Budget", {"EAName"}),
              {{{"BA", "A"}, {"HG", "01"}, {"UG", "03"}, {"EAK", "001"}, {"PlanBetrag", 20.0},
                {"Beginn", QDate(2023, 1, 1)}}});
        table("FinUG", data::tableDef("FinUG")->fields,
              {{{"HG", "1"}, {"UG", "01"}, {"Benennung", "Girokonto"}, {"WE", "EUR"}, {"Anf_Betrag", 100.0}}});
        table("Empf", data::tableDef("Empf")->fields, {{{"BA", "A"}, {"EAK", "001"}, {"Benennung", "Bäcker"}}});
        table("EmpZu", data::tableDef("EmpZu")->fields,
              {{{"BA", "A"}, {"EAK", "001"}, {"HG", "01"}}, {{"BA", "A"}, {"HG", "01"}, {"UG", "01"}}});
        table("Bemerk", data::tableDef("Bemerk")->fields,
              {{{"BA", "U"}, {"Benennung", "Umbuchung"}},
               {{"BA", "A"}, {"Benennung", "Weg damit"}},
               {{"BA", "A"}, {"HG", "01"}, {"Benennung", "Wocheneinkauf"}},
               {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Wocheneinkauf"}}});
    }

    QString fallbackText() const
    {
        return "Bei der Aktualisierung der Dateien ist ein Fehler aufgetreten!\r\n\r\nDas Programm ist deshalb nur "
               "mit dem\r\nMustermandanten lauffähig!";
    }
    // Renames fail for the converted copy whose name holds `part`.
    static void failRenameOf(const QString& part)
    {
        data::migrationRename = [part](const QString& from, const QString& to) {
            return !from.contains(part) && table::renameFile(from, to);
        };
    }
    static void renameNormally()
    {
        data::migrationRename = [](const QString& f, const QString& t) { return table::renameFile(f, t); };
    }
    // With renames working again, opening M1 finishes its conversion: the
    // journal is whole and its balances recomputed.
    // M1 opened while the disk refuses to sync the journal whose path ends
    // in `refused`: the conversion stops with its message and the sample client.
    void openRefusedFallsBack(const char* refused)
    {
        dialogs.clear();
        {
            RefusingDisk disk({QString::fromLatin1(refused)});
            open("M1");
            EXPECT_GT(disk.refused(), 0);
        }
        EXPECT_EQ(gcMandant, "M0");
        ASSERT_EQ(dialogs.shown.size(), 2) << dialogs.texts().join("\n").toStdString();
        EXPECT_EQ(dialogs.shown[0].text, "Die Datei konnte nicht neu erstellt werden!");
        EXPECT_EQ(dialogs.shown[1].text, fallbackText());
    }
    void retryFinishes()
    {
        renameNormally();
        dialogs.clear();
        open("M1");
        EXPECT_EQ(gcMandant, "M1");
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join("\n").toStdString();
        EXPECT_EQ(liveRows(*goEADB, {"EAK", "EAName", "Saldo"}), QStringList({"001|Bäcker|87.5", "999||84.5"}));
        EXPECT_EQ(goBudgetDB->FIELDNAME(19), "EANAME");
    }
};

TEST_F(MigrationTest, OldClientIsConverted)
{
    clock.setToday(QDate(2024, 5, 4));
    open("M1");
    ASSERT_EQ(gcMandant, "M1");
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join("\n").toStdString();

    const QList<table::DBSERVER*> servers = {goZinsDB.get(), goFsaDB.get(), goUGDB.get(),
                                             goEADB.get(),   goTerminEADB.get(), goBudgetDB.get()};
    for (int i = 0; i < Converted.size(); ++i) {
        QStringList expected;
        for (const FieldDef& f : data::tableDef(Converted[i])->fields)
            expected << f.name.toUpper();
        EXPECT_EQ(fieldNames(*servers[i]), expected) << Converted[i].toStdString();
        EXPECT_TRUE(QFileInfo::exists(clientFile("M1", Converted[i] + "2835.DBF")));
        EXPECT_FALSE(QFileInfo::exists(clientFile("M1", "Neu" + Converted[i] + ".DBF")));
    }

    EXPECT_EQ(liveRows(*goZinsDB, {"KTO", "ZinsArt", "ZinsWert", "Zahlung"}), QStringList{"101|H|1.5|JE"});
    EXPECT_EQ(liveRows(*goFsaDB, {"BLZ", "NVB", "Betrag"}), QStringList{"12345678|F|801"});
    EXPECT_EQ(liveRows(*goUGDB, {"BA", "HG", "UG", "Benennung"}).mid(0, 3),
              QStringList({"A|01|01|Lebensmittel", "A|01|02|Getränke", "A|01|03|Kantine"}));
    // The old defaults became a budget row only where none existed; step 6
    // then filled the new fields of every budget row.
    EXPECT_EQ(liveRows(*goBudgetDB, {"BA", "HG", "UG", "Beginn", "KTO", "STK", "EAK", "PlanBetrag", "BuchBetrag", "ZP1",
                                 "ZP2", "ZP3", "EAName"}),
              QStringList({"A|01|03|20230101|||001|20|20|T|T|T|Bäcker", "A|01|01|20240504|101||001|50|50|T|T|T|Bäcker"}));
    EXPECT_EQ(liveRows(*goEADB, {"EAK", "EAName", "Saldo"}), QStringList({"001|Bäcker|87.5", "999||84.5"}));
    EXPECT_EQ(liveRows(*goTerminEADB, {"EAK", "EAName"}), QStringList{"001|Bäcker"});
    EXPECT_EQ(liveRows(*goEmpZuordDB, {"BA", "EAK", "HG", "UG"}),
              QStringList({"A|001|01|01", "A|001|01|02", "A|001|01|03"}));
    QStringList remarks = liveRows(*goBemerkDB, {"BA", "HG", "UG", "Benennung"});
    remarks.sort();
    EXPECT_EQ(remarks, QStringList({"A|01|01|Wocheneinkauf", "A|01|02|Wocheneinkauf", "A|01|03|Wocheneinkauf",
                                    "U|||Umbuchung"}));
    // The converted tables' index files serve seeks.
    ASSERT_TRUE(goEADB->SETORDER("BAEAName"));
    EXPECT_TRUE(goEADB->SEEK("ABäcker"));

    // A client of the current layout triggers nothing: no table is
    // replaced, no old copy touched.
    QMap<QString, std::pair<quint64, qint64>> before;
    for (const QString& s : Converted)
        before[s] = {stamp(clientFile("M1", s + ".DBF")).first, stamp(clientFile("M1", s + "2835.DBF")).second};
    open("M1");
    for (const QString& s : Converted)
        EXPECT_EQ(std::make_pair(stamp(clientFile("M1", s + ".DBF")).first,
                                 stamp(clientFile("M1", s + "2835.DBF")).second),
                  before[s])
            << s.toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// A table the conversion cannot read stops it with the file's name: it is
// never taken for an old layout and replaced by an empty table, nor for the
// current one and left out of a conversion that then counts as done.
TEST_F(MigrationTest, AnUnreadableTableStopsTheConversionAndStaysInPlace)
{
    struct Case {
        const char* damaged; // the table that cannot be read
        const char* step;    // the first table whose step stops
        QString told;        // the step's message
    };
    const QString notRead = "Die alte Datei\r\n\r\n%1\r\n\r\nkonnte nicht gelesen werden!";
    const QList<Case> cases = {
        {"ZinsDB", "ZinsDB", notRead.arg(clientFile("M1", "ZinsDB.DBF"))},
        {"UGDB", "UGDB", notRead.arg(clientFile("M1", "UGDB.DBF"))},
        // The payee names: without them the bookings would pass for converted.
        {"Empf", "EADB", "Die Datei konnte nicht neu erstellt werden!"},
    };
    for (const Case& c : cases) {
        const char* stem = c.damaged;
        SCOPED_TRACE(stem);
        CLOSEDBGLOBAL();
        QDir(dataRoot + "Mandant_M1").removeRecursively();
        buildOldClient();
        dialogs.clear();
        const QString file = clientFile("M1", QString::fromLatin1(stem) + ".DBF");
        overwrite(file, 8, QByteArray("\xff\xff", 2));
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray damaged = before.readAll();
        before.close();
        open("M1");

        EXPECT_EQ(gcMandant, "M0");
        ASSERT_EQ(dialogs.shown.size(), 2) << dialogs.texts().join("\n").toStdString();
        EXPECT_EQ(dialogs.shown[0].text, c.told);
        EXPECT_EQ(dialogs.shown[1].text, fallbackText());
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        EXPECT_EQ(before.readAll(), damaged);
        before.close();
        EXPECT_FALSE(QFileInfo::exists(clientFile("M1", QString::fromLatin1(c.step) + "2835.DBF")));
        // The budget keeps its old layout: the next open tries again.
        CLOSEDBGLOBAL();
        table::DBSERVER budget(clientFile("M1", "Budget"));
        EXPECT_FALSE(fieldNames(budget).contains("EANAME"));
    }
}

TEST_F(MigrationTest, FailedRenameFallsBackAndTheRetryFinishes)
{
    failRenameOf("NeuEADB");
    open("M1");
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    EXPECT_EQ(dialogs.shown[0].text, "Die neue Datei\r\n\r\n" + clientFile("M1", "NeuEADB.DBF")
                                         + "\r\n\r\nkonnte nicht umbenannt werden!");
    EXPECT_EQ(dialogs.shown[1].title, "A C H T U N G");
    EXPECT_EQ(dialogs.shown[1].text, fallbackText());
    EXPECT_EQ(gcMandant, "M0");
    EXPECT_EQ(ini->GETSTRING("Runtime", "Mandant"), "M0");
    EXPECT_EQ(goEADB->fileName(), clientFile("M0", "EADB.DBF"));
    EXPECT_FALSE(QFileInfo::exists(clientFile("M1", "EADB.DBF")));

    // Opening the client again finishes the conversion; its journal is whole.
    retryFinishes();
}

TEST_F(MigrationTest, RetryThatFinishesTheLastStepStillRecomputes)
{
    // The budget is converted last: when only its rename is left, the layout
    // test already passes, yet the rebuild and recompute are still owed.
    failRenameOf("NeuBudget");
    open("M1");
    EXPECT_EQ(gcMandant, "M0");
    retryFinishes();
}

// A conversion stopped (a power cut, a kill) after its last table took its
// place but before its balances were recomputed: its layouts look done,
// and the marker it set first makes the next open rebuild and recompute.
TEST_F(MigrationTest, AConversionStoppedBeforeItsRecomputeIsRecomputedAtTheNextOpen)
{
    const QString owed = clientFile("M1", "Update2835.offen");
    bool owedAtLastRename = false;
    data::migrationRename = [&](const QString& from, const QString& to) {
        if (from.contains("NeuBudget"))
            owedAtLastRename = QFileInfo::exists(owed);
        return table::renameFile(from, to);
    };
    open("M1");
    renameNormally();
    ASSERT_EQ(gcMandant, "M1");
    EXPECT_TRUE(owedAtLastRename);
    EXPECT_FALSE(QFileInfo::exists(owed));

    // The state such a stop leaves: balances not recomputed, the marker there.
    for (goEADB->GOTOP(); !goEADB->EoF(); goEADB->SKIP())
        ASSERT_TRUE(goEADB->FIELDPUT("Saldo", 0.0));
    ASSERT_TRUE(goEADB->COMMIT());
    CLOSEDBGLOBAL();
    QFile(owed).open(QIODevice::WriteOnly);
    // Esc while the indexes are built again: the bookings have no order to
    // recompute by, so nothing is written and the recompute stays owed.
    data::indexDialogHook = [](DLGPROGRESS& dlg) { dlg.ABBRUCH(true); };
    open("M1");
    data::indexDialogHook = {};
    EXPECT_TRUE(QFileInfo::exists(owed));
    EXPECT_TRUE(dialogs.texts().join("|").contains("Es wurde nichts neu berechnet.")) << dialogs.texts().join("|").toStdString();
    CLOSEDBGLOBAL();
    open("M1");
    EXPECT_EQ(liveRows(*goEADB, {"EAK", "EAName", "Saldo"}), QStringList({"001|Bäcker|87.5", "999||84.5"}));
    EXPECT_FALSE(QFileInfo::exists(owed));
}

// A conversion stopped after the categories took their place but before
// their group rows were expanded: the next run expands them although the
// categories' step finds nothing to do; without the marker it does not.
TEST_F(MigrationTest, GroupRowsAreExpandedWhenAnEarlierRunStoppedBeforeThem)
{
    for (const bool owed : {true, false}) {
        SCOPED_TRACE(owed);
        QDir(dataRoot + "Mandant_M1").removeRecursively();
        buildOldClient();
        // The categories as the stopped run left them: in the current layout.
        table("UGDB", data::tableDef("UGDB")->fields,
              {{{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}},
               {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Getränke"}},
               {{"BA", "A"}, {"HG", "01"}, {"UG", "03"}, {"Benennung", "Kantine"}}});
        if (owed)
            QFile(clientFile("M1", "Update2830.offen")).open(QIODevice::WriteOnly);
        open("M1");
        ASSERT_EQ(gcMandant, "M1");
        EXPECT_EQ(liveRows(*goEmpZuordDB, {"BA", "EAK", "HG", "UG"}),
                  owed ? QStringList({"A|001|01|01", "A|001|01|02", "A|001|01|03"})
                       : QStringList({"A|001|01|", "A||01|01"}));
        EXPECT_FALSE(QFileInfo::exists(clientFile("M1", "Update2830.offen")));
        CLOSEDBGLOBAL();
    }
}

TEST_F(MigrationTest, TableLeftOnlyAsItsOldCopyRefusesTheClient)
{
    failRenameOf("NeuEADB");
    open("M1");
    ASSERT_TRUE(QFile::remove(clientFile("M1", "NeuEADB.DBF")));
    renameNormally();
    dialogs.clear();
    ini->WRITESTRING("Runtime", "Mandant", "M1");

    open("M1");
    EXPECT_EQ(gcMandant, "M0");
    EXPECT_EQ(ini->GETSTRING("Runtime", "Mandant"), "M0");
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    EXPECT_EQ(dialogs.shown[1].text, fallbackText());
    // No empty journal was put in the old one's place.
    EXPECT_FALSE(QFileInfo::exists(clientFile("M1", "EADB.DBF")));
    EXPECT_TRUE(QFileInfo::exists(clientFile("M1", "EADB2835.DBF")));
}

TEST_F(MigrationTest, SampleClientOpenedInsteadFinishesItsOwnInterruptedConversion)
{
    // M1 is refused: its journal lies only as its old copy.
    failRenameOf("NeuEADB");
    open("M1");
    ASSERT_TRUE(QFile::remove(clientFile("M1", "NeuEADB.DBF")));
    renameNormally();
    CLOSEDBGLOBAL();

    // M0 was cut short between its renames: its journal lies only as the kept
    // old copy and the converted "Neu" copy, which holds one booking more.
    {
        table::DBSERVER journal(clientFile("M0", "EADB"));
        addRow(journal, {{"KTO", "101"}, {"Datum", QDate(2024, 3, 1)}, {"Betrag", -7.0}, {"WE", "EUR"}, {"BWE", "EUR"}});
        journal.COMMIT();
    }
    ASSERT_TRUE(QFile::copy(clientFile("M0", "EADB.DBF"), clientFile("M0", "NeuEADB.DBF")));
    ASSERT_TRUE(QFile::rename(clientFile("M0", "EADB.DBF"), clientFile("M0", "EADB2835.DBF")));
    {
        table::DBSERVER kept(clientFile("M0", "EADB2835"));
        kept.GOTOP();
        kept.DELETE(); // the old copy differs: it must not come back
        kept.COMMIT();
    }
    dialogs.clear();

    open("M1");
    EXPECT_EQ(gcMandant, "M0");
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialogs.texts().last(), fallbackText());
    EXPECT_EQ(goEADB->fileName(), clientFile("M0", "EADB.DBF"));
    EXPECT_FALSE(QFileInfo::exists(clientFile("M0", "NeuEADB.DBF")));
    goEADB->SETORDER(0);
    goEADB->GOTOP();
    ASSERT_FALSE(goEADB->EoF());
    EXPECT_FALSE(goEADB->DELETED());
    EXPECT_DOUBLE_EQ(goEADB->FIELDGET("Betrag").toDouble(), -7.0);
}

TEST_F(MigrationTest, ValueTheNewLayoutCannotHoldFailsTheStep)
{
    // An old interest rate wider than the new field: the copy must not go
    // on without it.
    QList<FieldDef> wide = without("ZinsDB", {"Zahlung", "LZBeginn"});
    wide[table::findField(wide, "ZinsWert")].width = 10;
    table::layoutFields(wide);
    table("ZinsDB", wide, {{{"KTO", "101"}, {"ZinsArt", "H"}, {"ZinsWert", 1234.5}}});

    open("M1");
    EXPECT_EQ(gcMandant, "M0");
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    EXPECT_EQ(dialogs.shown[0].text, "Die Datei konnte nicht neu erstellt werden!");
    EXPECT_EQ(dialogs.shown[1].text, fallbackText());
    EXPECT_FALSE(QFileInfo::exists(clientFile("M1", "ZinsDB2835.DBF")));
    table::DBSERVER old(clientFile("M1", "ZinsDB"));
    EXPECT_EQ(liveRows(old, {"KTO", "ZinsWert"}), QStringList{"101|1234.5"});
}

TEST_F(MigrationTest, CopyKeptByAnEarlierAttemptStays)
{
    QList<FieldDef> oldZins = without("ZinsDB", {"Zahlung", "LZBeginn"});
    ASSERT_TRUE(table::DBCREATE(clientFile("M1", "ZinsDB2835"), oldZins));
    {
        table::DBSERVER kept(clientFile("M1", "ZinsDB2835"));
        addRow(kept, {{"KTO", "999"}, {"ZinsArt", "S"}});
    }
    const QByteArray keptBytes = [&] {
        QFile f(clientFile("M1", "ZinsDB2835.DBF"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    open("M1");
    ASSERT_EQ(gcMandant, "M1");
    EXPECT_EQ(liveRows(*goZinsDB, {"KTO", "ZinsArt", "Zahlung"}), QStringList{"101|H|JE"});
    QFile f(clientFile("M1", "ZinsDB2835.DBF"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), keptBytes);
    EXPECT_FALSE(QFileInfo::exists(clientFile("M1", "NeuZinsDB.DBF")));
}

TEST_F(MigrationTest, ReplacedTableLeavesNoStaleIndex)
{
    // The old sub-groups with an index file and a deleted row in front: the
    // copy renumbers the rows, so the old index would point at wrong ones.
    QList<FieldDef> oldUg = data::tableDef("UGDB")->fields;
    oldUg << FieldDef{"KTO", FieldType::Character, 3, 0};
    table::layoutFields(oldUg);
    table("UGDB", oldUg,
          {{{"BA", "A"}, {"HG", "01"}, {"UG", "09"}, {"Benennung", "Alt"}, {"_deleted", true}},
           {{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}},
           {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Getränke"}}});
    {
        table::DBSERVER ug(clientFile("M1", "UGDB"));
        ASSERT_TRUE(ug.CREATEORDER("SaUG", clientFile("M1", "UGDB"), "BA+HG+UG"));
    }
    table("EmpZu", data::tableDef("EmpZu")->fields, {{{"BA", "A"}, {"EAK", "001"}, {"HG", "01"}}});
    bool indexBesideNewTable = true;
    data::migrationRename = [&](const QString& from, const QString& to) {
        if (from.contains("NeuUGDB"))
            indexBesideNewTable = QFileInfo::exists(clientFile("M1", "UGDB.CDX"));
        return table::renameFile(from, to);
    };

    open("M1");
    ASSERT_EQ(gcMandant, "M1");
    EXPECT_FALSE(indexBesideNewTable);
    EXPECT_EQ(liveRows(*goEmpZuordDB, {"BA", "EAK", "HG", "UG"}), QStringList({"A|001|01|01", "A|001|01|02"}));
    ASSERT_TRUE(goUGDB->SETORDER("SaUG"));
    ASSERT_TRUE(goUGDB->SEEK("A0102"));
    EXPECT_EQ(text(*goUGDB, "Benennung"), QString::fromUtf8("Getränke"));
}

// A commit the disk refuses while a step fills its new table, or the budget
// rows of the old categories, fails that step: the sequence stops with the
// step's message and the sample client, the step's tables stay as they
// were and no new one takes their place; the next open converts the client
// whole.
TEST_F(MigrationTest, ARefusedCommitFailsTheStepAndKeepsTheOldTables)
{
    struct Case {
        const char* refused; // a journal the disk refuses to sync: its table's commits fail
        QStringList kept;    // the step's tables (the first one its own), as they were
    };
    const QList<Case> cases = {
        {"M1NeuZinsDB.DBF-journal", {"ZinsDB"}},
        {"M1NeuUGDB.DBF-journal", {"UGDB", "Budget", "EmpZu", "Bemerk"}},
        {"/M1Budget.DBF-journal", {"UGDB", "Budget", "EmpZu", "Bemerk"}},
        {"M1NeuEADB.DBF-journal", {"EADB"}},
    };
    auto contents = [&](const QStringList& stems) {
        QList<QList<QVariantList>> out;
        for (const QString& stem : stems) {
            table::DBSERVER s(clientFile("M1", stem));
            out << fieldValues(s);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        CLOSEDBGLOBAL();
        QDir(dataRoot + "Mandant_M1").removeRecursively();
        buildOldClient();
        const auto before = contents(c.kept);
        ASSERT_NO_FATAL_FAILURE(openRefusedFallsBack(c.refused));
        EXPECT_FALSE(QFileInfo::exists(clientFile("M1", c.kept.first() + "2835.DBF")));
        CLOSEDBGLOBAL();
        EXPECT_EQ(contents(c.kept), before);

        retryFinishes();
        EXPECT_EQ(liveRows(*goBudgetDB, {"BA", "HG", "UG", "KTO", "PlanBetrag"}),
                  QStringList({"A|01|03||20", "A|01|01|101|50"}));
    }
}

// The group rows' expansion refused by the disk, in either table, or its
// categories that cannot be opened (their stopped commit cannot be put
// back): the sequence stops with the sample client, the expansion stays
// owed and nothing of it is kept; the next open expands them and finishes.
TEST_F(MigrationTest, ARefusedExpansionStaysOwedAndTheNextOpenDoesIt)
{
    for (const char* refused : {"/M1EmpZu.DBF-journal", "/M1Bemerk.DBF-journal", "/M1UGDB.DBF"}) {
        SCOPED_TRACE(refused);
        CLOSEDBGLOBAL();
        QDir(dataRoot + "Mandant_M1").removeRecursively();
        buildOldClient();
        QList<QVariantList> payees;
        {
            table::DBSERVER s(clientFile("M1", "EmpZu"));
            payees = fieldValues(s);
        }
        ASSERT_NO_FATAL_FAILURE(openRefusedFallsBack(refused));
        EXPECT_TRUE(QFileInfo::exists(clientFile("M1", "Update2830.offen")));
        CLOSEDBGLOBAL();
        if (QString::fromLatin1(refused).contains("EmpZu")) {
            table::DBSERVER s(clientFile("M1", "EmpZu"));
            EXPECT_EQ(fieldValues(s), payees);
        }

        retryFinishes();
        EXPECT_EQ(liveRows(*goEmpZuordDB, {"BA", "EAK", "HG", "UG"}),
                  QStringList({"A|001|01|01", "A|001|01|02", "A|001|01|03"}));
        QStringList remarks = liveRows(*goBemerkDB, {"BA", "HG", "UG", "Benennung"});
        remarks.sort();
        EXPECT_EQ(remarks, QStringList({"A|01|01|Wocheneinkauf", "A|01|02|Wocheneinkauf", "A|01|03|Wocheneinkauf",
                                        "U|||Umbuchung"}));
        EXPECT_FALSE(QFileInfo::exists(clientFile("M1", "Update2830.offen")));
    }
}

// A category whose old default does not fit its budget row stops the step;
// the budget rows made from the categories before it are not written by the
// close that follows.
TEST_F(MigrationTest, ADefaultThatDoesNotFitKeepsNoBudgetRow)
{
    QList<FieldDef> oldUg = data::tableDef("UGDB")->fields;
    oldUg << FieldDef{"KTO", FieldType::Character, 3, 0} << FieldDef{"STKZ", FieldType::Character, 3, 0}
          << FieldDef{"EAK", FieldType::Character, 3, 0} << FieldDef{"Betrag", FieldType::Numeric, 14, 2};
    table::layoutFields(oldUg);
    table("UGDB", oldUg,
          {{{"BA", "A"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}, {"KTO", "101"}, {"Betrag", 50.0}},
           {{"BA", "A"}, {"HG", "01"}, {"UG", "04"}, {"Benennung", "Urlaub"}, {"KTO", "101"}, {"Betrag", 123456789.0}}});
    auto budgetRows = [&] {
        table::DBSERVER budget(clientFile("M1", "Budget"));
        return liveRows(budget, {"BA", "HG", "UG", "KTO", "PlanBetrag"});
    };
    const QStringList before = budgetRows();
    ASSERT_EQ(before, QStringList({"A|01|03||20"}));
    open("M1");
    EXPECT_EQ(gcMandant, "M0");
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown[0].text, "Die Datei konnte nicht neu erstellt werden!");
    CLOSEDBGLOBAL();
    EXPECT_EQ(budgetRows(), before);
}
