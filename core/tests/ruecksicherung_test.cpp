#include "data/tests/clientfixture.h"

#include "core/ruecksicherung.h"
#include "data/clientarchive.h"
#include "data/store.h"
#include "platform/testing/foldersnapshot.h"
#include "platform/testing/rawzip.h"
#include "platform/testing/refusingdisk.h"
#include "platform/zip/ziparchive.h"

class RuecksicherungTest : public ClientTest {
protected:
    // An archive `name` holding the client M1's bookings table as it is now.
    QString archiveOfBookings(const QString& name)
    {
        const QString saved = root + QStringLiteral("saved/M1EADB.DBF");
        QDir().mkpath(root + QStringLiteral("saved"));
        QFile::remove(saved);
        EXPECT_TRUE(QFile::copy(clientFile(QStringLiteral("M1"), QStringLiteral("EADB.DBF")), saved));
        const QString archive = root + name;
        EXPECT_TRUE(ziparc::writeArchive(archive, {{saved, QStringLiteral("M1EADB.DBF")}}));
        return archive;
    }
    // M1 opened finishes the restore: its one booking on account 203 found
    // through an index built anew, no marker left.
    void expectRestoredOnOpen()
    {
        open(QStringLiteral("M1"));
        ASSERT_EQ(gcMandant, QStringLiteral("M1"));
        ASSERT_TRUE(goEADB);
        EXPECT_EQ(goEADB->LASTREC(), 1u);
        ASSERT_TRUE(goEADB->SETORDER(QStringLiteral("EAKTO")));
        EXPECT_TRUE(goEADB->SEEK(QStringLiteral("203")));
        CLOSEDBGLOBAL();
        EXPECT_TRUE(QDir(dataRoot + QStringLiteral("Mandant_M1"))
                        .entryList({QStringLiteral(".ruecksicherung*")}, QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
    }
    // The client M1 empty again, its tables open.
    void emptyClientOpen()
    {
        QDir(dataRoot + QStringLiteral("Mandant_M1")).removeRecursively();
        open(QStringLiteral("M1"));
        ASSERT_EQ(goEADB->LASTREC(), 0u);
        dialogs.clear();
    }
};

TEST_F(RuecksicherungTest, ABadArchiveChangesNoFileOfTheClient)
{
    open(QStringLiteral("M1"));
    addRow(*goEADB, {{"KTO", "101"}, {"BA", "A"}, {"Datum", QDate(2024, 3, 1)}});
    const QString folder = dataRoot + QStringLiteral("Mandant_M1");
    QFile live(clientFile(QStringLiteral("M1"), QStringLiteral("EADB.DBF")));
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    const QByteArray table = live.readAll();
    live.close();

    const QString archive = root + QStringLiteral("bad.zip");
    const QByteArray damaged(3000, 'u');
    buildZip(archive, {{"Daten/M1EADB.DBF", table}, {"..\\..\\x.DBF", "x"}, {"M1UGDB.DBF", damaged}});
    QFile zip(archive);
    ASSERT_TRUE(zip.open(QIODevice::ReadWrite));
    QByteArray bytes = zip.readAll();
    const qsizetype at = bytes.indexOf(damaged);
    ASSERT_GE(at, 0);
    bytes[at + 100] = 'X';
    zip.seek(0);
    zip.write(bytes);
    zip.close();

    CLOSEDBGLOBAL();
    const QStringList before = folderSnapshot(folder);
    open(QStringLiteral("M1"));
    dialogs.clear();

    EXPECT_FALSE(RUECKSICHERUNG(archive));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Warning);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Rücksicherung"));
    EXPECT_EQ(dialogs.shown[0].text, archive + QStringLiteral(" 3"));
    EXPECT_FALSE(dialogs.shown[1].text.isEmpty());
    // the client is open again, on its own files
    ASSERT_TRUE(goEADB);
    EXPECT_EQ(goEADB->LASTREC(), 1u);
    CLOSEDBGLOBAL();
    EXPECT_EQ(folderSnapshot(folder), before);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("x.DBF")));
    EXPECT_FALSE(QFile::exists(dataRoot + QStringLiteral("x.DBF")));
}

TEST_F(RuecksicherungTest, ACleanArchiveReplacesTheTableAndItsIndex)
{
    open(QStringLiteral("M1"));
    addRow(*goEADB, {{"KTO", "203"}, {"BA", "E"}, {"Datum", QDate(2024, 5, 2)}});
    CLOSEDBGLOBAL();
    const QString archive = archiveOfBookings(QStringLiteral("clean.zip"));
    ASSERT_NO_FATAL_FAILURE(emptyClientOpen());

    EXPECT_TRUE(RUECKSICHERUNG(archive));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Rücksicherung"));
    EXPECT_EQ(dialogs.shown[0].text, archive + QStringLiteral(" 1"));
    ASSERT_TRUE(goEADB);
    EXPECT_EQ(goEADB->LASTREC(), 1u);
    // the index of the empty table was not kept: the booking is found
    ASSERT_TRUE(goEADB->SETORDER(QStringLiteral("EAKTO")));
    EXPECT_TRUE(goEADB->SEEK(QStringLiteral("203")));
    EXPECT_FALSE(QDir(dataRoot + QStringLiteral("Mandant_M1")).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size() > 0);
}

// A restore stopped after its marker and before its moves (a power cut, a
// kill): the client's next open puts the archive's table in place, with its
// index built anew, before any table is opened or made.
TEST_F(RuecksicherungTest, ARestoreStoppedHalfwayIsFinishedWhenTheClientOpens)
{
    open(QStringLiteral("M1"));
    addRow(*goEADB, {{"KTO", "203"}, {"BA", "E"}, {"Datum", QDate(2024, 5, 2)}});
    CLOSEDBGLOBAL();
    const QString saved = root + QStringLiteral("saved.DBF");
    ASSERT_TRUE(QFile::copy(clientFile(QStringLiteral("M1"), QStringLiteral("EADB.DBF")), saved));

    // The client empty again; then the restore's staged table and its marker.
    const QString folder = dataRoot + QStringLiteral("Mandant_M1/");
    QDir(folder).removeRecursively();
    open(QStringLiteral("M1"));
    ASSERT_EQ(goEADB->LASTREC(), 0u);
    CLOSEDBGLOBAL();
    const QString live = QFileInfo(clientFile(QStringLiteral("M1"), QStringLiteral("EADB.DBF"))).fileName();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral(".ruecksicherung-abc123")));
    ASSERT_TRUE(QFile::copy(saved, folder + QStringLiteral(".ruecksicherung-abc123/") + live));
    QFile marker(folder + QStringLiteral(".ruecksicherung"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write(QStringLiteral(".ruecksicherung-abc123\n%1\t%1\n").arg(live).toUtf8());
    marker.close();

    // the index of the empty table was not kept: the booking is found
    expectRestoredOnOpen();
}

// A restore stopped (a kill, a power cut) once its moves are done, before
// its caller drops the old index files or builds them anew: the next open
// must not trust the index of the replaced table. Its first and last keys
// still match the restored table, the one between them does not.
TEST_F(RuecksicherungTest, ARestoreStoppedRightAfterItsMovesKeepsNoOldIndex)
{
    open(QStringLiteral("M1"));
    addRow(*goEADB, {{"KTO", "101"}, {"BA", "A"}, {"Datum", QDate(2024, 3, 1)}});
    addRow(*goEADB, {{"KTO", "203"}, {"BA", "A"}, {"Datum", QDate(2024, 5, 2)}});
    addRow(*goEADB, {{"KTO", "305"}, {"BA", "A"}, {"Datum", QDate(2024, 6, 1)}});
    CLOSEDBGLOBAL();
    const QString archive = archiveOfBookings(QStringLiteral("backup.zip"));

    // After the backup the middle booking moves to another account.
    open(QStringLiteral("M1"));
    ASSERT_TRUE(goEADB->GOTO(2));
    ASSERT_TRUE(goEADB->FIELDPUT(QStringLiteral("KTO"), QStringLiteral("250")));
    ASSERT_TRUE(goEADB->COMMIT());
    CLOSEDBGLOBAL();

    // The restore as its callers run it, stopped as soon as it returned.
    ASSERT_TRUE(data::restoreClientTables(archive, nullptr).ok);

    open(QStringLiteral("M1"));
    ASSERT_TRUE(goEADB);
    ASSERT_EQ(goEADB->LASTREC(), 3u);
    ASSERT_TRUE(goEADB->SETORDER(QStringLiteral("EAKTO")));
    EXPECT_TRUE(goEADB->SEEK(QStringLiteral("203")));
    EXPECT_EQ(goEADB->RECNO(), 2u);
    EXPECT_FALSE(goEADB->SEEK(QStringLiteral("250")));
}

// The disk will not let the restore's marker go once every table is in
// place: the restore is not told done, no box is left empty, and the next
// open, the disk well again, finishes it with the restored table.
TEST_F(RuecksicherungTest, AMarkerTheDiskKeepsIsToldAndFinishedAtTheNextOpen)
{
    open(QStringLiteral("M1"));
    addRow(*goEADB, {{"KTO", "203"}, {"BA", "E"}, {"Datum", QDate(2024, 5, 2)}});
    CLOSEDBGLOBAL();
    const QString archive = archiveOfBookings(QStringLiteral("kept.zip"));
    ASSERT_NO_FATAL_FAILURE(emptyClientOpen());

    {
        RefusingDisk disk({});
        disk.refuseRemovalOf({QStringLiteral("/.ruecksicherung")});
        EXPECT_FALSE(RUECKSICHERUNG(archive));
    }
    for (const QString& text : dialogs.texts())
        EXPECT_FALSE(text.trimmed().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(dialogs.texts().filter(QStringLiteral("kann nicht geschrieben werden")).isEmpty())
        << dialogs.texts().join(" | ").toStdString();

    CLOSEDBGLOBAL();
    expectRestoredOnOpen();
}
