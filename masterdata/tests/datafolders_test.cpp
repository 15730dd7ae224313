/*
 * Drives changes of the data, export and backup folders and of the backup days through
 * FolderSection::PB_SAVEORDNER, working on real files below the fixture's root. A typical test
 * fills a draft, queues the answers to the expected questions, saves, and then compares the path
 * globals, the INI entries, the dialogs shown, the folder locks and the files on disk.
 * FakeFolderServices stands in for the start-up's lock and login, so one process can play both the
 * running program and a rival holding a folder. A second fixture keeps a client and user page
 * alive across a move to check that its old rows do no harm. The path and user globals are shared
 * state, so tables are closed before a path global is switched by hand.
 */
#include "../../data/tests/clientfixture.h"
#include "platform/os/paths.h"

#include "data/usercrypt.h"
#include "framework/datafolderservices.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "masterdata/datafolders.h"
#include "masterdata/filestaging.h"
#include "masterdata/tab_mandantdaten.h"
#include "platform/testing/refusingdisk.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QPushButton>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using masterdata::FolderDraft;
using masterdata::FolderSection;

TEST(TokenTest, PiecesAsTheSeparatorCountsThem)
{
    // Pieces are counted from 1, not from 0.
    EXPECT_EQ(TOKEN(QStringLiteral("k1,k2,k3"), 1), QStringLiteral("k1"));
    EXPECT_EQ(TOKEN(QStringLiteral("k1,k2,k3"), 3), QStringLiteral("k3"));
    // Asking for a piece beyond the last gives an empty string, the same result as for an empty
    // text, so a caller cannot tell the two apart.
    EXPECT_EQ(TOKEN(QStringLiteral("k1,k2,k3"), 4), QString());
    EXPECT_EQ(TOKEN(QStringLiteral("k1--k2"), 2, QStringLiteral("--")), QStringLiteral("k2"));
    // "--" counts two characters, so "k1--k2" has three pieces; the third
    // drops one character more than there is a separator for.
    EXPECT_EQ(TOKEN(QStringLiteral("k1--k2"), 3, QStringLiteral("--")), QStringLiteral("2"));
    EXPECT_EQ(TOKEN(QStringLiteral("a/b/c"), 2, QStringLiteral("/")), QStringLiteral("b"));
    EXPECT_EQ(TOKEN(QString(), 1), QString());
}

namespace {

// The lock and login of the start-up, played with real file locks.
class FakeFolderServices : public DataFolderServices {
public:
    ~FakeFolderServices() override
    {
        unlock(held);
        unlock(second);
    }
    // Returns a descriptor that owns the lock, -1 if the file cannot be opened, or -2 if the lock
    // is taken. An flock belongs to the single open() and not to the process, so a second call on
    // the same folder meets the first one's lock even within this test program.
    static int lockFile(const QString& folder)
    {
        // O_CREAT makes the file but not its folder, so a missing folder ends in -1. The file
        // stays behind after unlocking; only the lock on it goes.
        const int fd = ::open(QFile::encodeName(os::withSlash(folder) + "Velkaro.lck").constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0)
            return -1;
        // LOCK_NB reports a taken lock at once. Without it, a probe of a folder the test itself
        // holds would wait for ever.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -2;
        }
        return fd;
    }
    // Closing the descriptor is what gives up the lock. The caller's variable is set to -1, so a
    // repeated call, such as the one in the destructor, does nothing.
    static void unlock(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // Whether anybody holds the folder's lock.
    static bool locked(const QString& folder)
    {
        // Probes by trying to take the lock, and gives it back if that worked. A folder that does
        // not exist yields -1 and counts as not locked, so the check also suits a new folder that
        // was never made. In an existing folder the probe itself may create Velkaro.lck.
        int fd = lockFile(folder);
        if (fd == -2)
            return true;
        unlock(fd);
        return false;
    }
    // Holds the new folder's lock beside the old one until the move is decided. The field is
    // overwritten here, so an earlier lock must have been adopted or released before the next
    // call.
    bool lockNewFolder(const QString& folder) override
    {
        second = lockFile(folder);
        return second >= 0;
    }
    // Gives up the old folder's lock and makes the new one the lock held. Clearing `second` passes
    // on the ownership: left as it was, the destructor would close the same descriptor number
    // twice.
    void adoptNewLock() override
    {
        unlock(held);
        held = second;
        second = -1;
    }
    void releaseNewLock() override { unlock(second); }
    bool login() override
    {
        // Counted before the outcome is known, so failed logins show up in the number too.
        ++logins;
        // An empty loginAs plays a failed or cancelled login and leaves the user globals
        // untouched. This is the default, so a test that wants a login to succeed has to name a
        // user.
        if (loginAs.isEmpty())
            return false;
        gcNutzerNr = loginAs;
        gcErlaubnis = QStringLiteral("100000");
        return true;
    }

    // -1 stands for no lock, here and in `second`.
    int held = -1;
    int second = -1;
    int logins = 0;
    QString loginAs;
};

// Maps the path of each readable file, relative to the folder, to the SHA-1 of its content, so two
// states of a folder can be compared as a whole. Empty folders leave no trace in the map, and
// neither does a file that cannot be opened.
QMap<QString, QByteArray> tree(const QString& folder)
{
    QMap<QString, QByteArray> out;
    // Without QDir::Hidden, files whose names start with a dot would be missed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            out[QDir(folder).relativeFilePath(f)] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    }
    return out;
}

// The files of a tree but the program's lock, which comes and goes with the program.
QMap<QString, QByteArray> withoutLock(QMap<QString, QByteArray> files)
{
    files.remove(QStringLiteral("Velkaro.lck"));
    return files;
}

} // namespace

// Common ground for the folder tests: the client in use lives in dataRoot, whose lock is held as a
// running program would hold it, and export and backup folders exist. Tests reach the code through
// `section` and see the lock and login side through `services`.
class FoldersTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        gcExportPfad = root + QStringLiteral("export/");
        gcSicherungPfad = root + QStringLiteral("sicherung/");
        QDir().mkpath(gcExportPfad);
        QDir().mkpath(gcSicherungPfad);
        gnTageSicherung = 30;
        signIn(QStringLiteral("00"));
        // The running program holds its own folder's lock, so tests can check that a move hands it
        // over and that a failed move keeps it.
        services.held = FakeFolderServices::lockFile(dataRoot);
        setDataFolderServices(&services);
        // Reset before and after a test, because the copy function can be replaced for the whole
        // program and must not carry over into the next one.
        masterdata::resetFileCopy();
    }
    void TearDown() override
    {
        // `services` is a member of this fixture, so the registered pointer has to be withdrawn
        // before the object goes.
        setDataFolderServices(nullptr);
        masterdata::resetFileCopy();
        ClientTest::TearDown();
    }
    // Starts from what the section itself fills in and changes only the data folder, so a save
    // with this draft tests the move and not the other fields.
    FolderDraft draft(const QString& daten) const
    {
        FolderDraft d = section.FILL_ORDNER();
        d.daten = daten;
        return d;
    }
    // Clients 0, 1 and 2, client 2 deleted, a training copy folder of 1; M1 open.
    void makeHousehold()
    {
        {
            MANDANTDB clients;
            addRow(clients, {{"ID", QStringLiteral("1")}, {"Benennung", QStringLiteral("Eins")}});
            addRow(clients, {{"ID", QStringLiteral("2")}, {"Benennung", QStringLiteral("Zwei")}});
        }
        // M1 comes last so that it is the client left open; the tests expect Mandant_M1 as the
        // current path.
        for (const char* code : {"M0", "M2", "K1", "M1"})
            open(QString::fromLatin1(code));
        MANDANTDB clients;
        // SEEK searches by the index in force, so the order has to be set first.
        clients.SETORDER(QStringLiteral("MandantID"));
        ASSERT_TRUE(clients.SEEK(QStringLiteral("2")));
        // Only the record in the client list is deleted here. The folder of M2 is not touched by
        // this method, which gives the move something it has to leave behind.
        clients.DELETE();
        clients.COMMIT();
    }
    QString iniValue(const char* key) const
    {
        return ini->GETSTRING(QStringLiteral("Runtime"), QString::fromLatin1(key));
    }
    // A move that failed: client 1 of the old folder open, and that folder
    // still the one entered and locked; `neu` neither.
    void expectTheOldFolderKept(const QString& neu)
    {
        EXPECT_EQ(gcDatenPfad, dataRoot);
        // The fixture's data folder is in use without being entered in the INI file, so the entry
        // has to stay empty. Finding even the old path there would mean that the failed move wrote
        // something.
        EXPECT_TRUE(iniValue("Daten").isEmpty());
        EXPECT_EQ(gcMandantPfad, dataRoot + QStringLiteral("Mandant_M1/"));
        EXPECT_TRUE(goEADB && goEADB->USED());
        EXPECT_TRUE(FakeFolderServices::locked(dataRoot));
        EXPECT_FALSE(FakeFolderServices::locked(neu));
    }

    FakeFolderServices services;
    FolderSection section;
};

TEST_F(FoldersTest, CreateDirectoryMakesEveryMissingLevel)
{
    // A folder that is already there counts as success.
    EXPECT_TRUE(CREATEDIRECTORY(dataRoot));
    EXPECT_TRUE(CREATEDIRECTORY(root + QStringLiteral("a/b/c/")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("a/b/c")).isDir());
    // A level that is a file cannot be made.
    QFile file(root + QStringLiteral("datei"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(CREATEDIRECTORY(root + QStringLiteral("datei/unter")));
}

TEST_F(FoldersTest, ZeroDaysKeepsTheFoldersOfTheSameClick)
{
    FolderDraft d = draft(dataRoot);
    d.exportPfad = root + QStringLiteral("export2");
    d.sicherung = root + QStringLiteral("sicherung2");
    // Both folders are made beforehand, so no question about creating them comes up and the
    // message about the days is the only dialog.
    QDir().mkpath(d.exportPfad);
    QDir().mkpath(d.sicherung);
    d.tage = QStringLiteral("0");
    section.PB_SAVEORDNER(d);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Die Anzahl der Tage wurde nicht erfasst!")});
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(gcExportPfad, root + QStringLiteral("export2/"));
    EXPECT_EQ(iniValue("Export"), root + QStringLiteral("export2/"));
    EXPECT_EQ(gcSicherungPfad, root + QStringLiteral("sicherung2/"));
    EXPECT_EQ(iniValue("Sicherung"), root + QStringLiteral("sicherung2/"));
    // 30 is the value from SetUp: the rejected 0 reaches neither the global nor the INI file,
    // while the folders saved in the same call stay changed.
    EXPECT_EQ(gnTageSicherung, 30);
    EXPECT_TRUE(iniValue("TageSicherung").isEmpty());

    dialogs.clear();
    d.tage = QStringLiteral("45");
    section.PB_SAVEORDNER(d);
    EXPECT_TRUE(dialogs.shown.isEmpty()); // a good save is silent
    EXPECT_EQ(gnTageSicherung, 45);
    EXPECT_EQ(iniValue("TageSicherung"), QStringLiteral("45"));
}

TEST_F(FoldersTest, AMissingExportFolderIsCreatedOrPutBack)
{
    FolderDraft d = draft(dataRoot);
    d.exportPfad = root + QStringLiteral("neu/export");
    dialogs.answers = {true};
    section.PB_SAVEORDNER(d);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Der erfasste Ordner : \r\n") + root
                                            + QStringLiteral("neu/export/\r\nexistiert nicht!\r\nSoll er neu angelegt werden ?"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("neu/export")).isDir());
    EXPECT_EQ(gcExportPfad, root + QStringLiteral("neu/export/"));

    dialogs.clear();
    d.exportPfad = root + QStringLiteral("anders");
    dialogs.answers = {false};
    section.PB_SAVEORDNER(d);
    // The draft is changed by the save itself: after the No, its field goes back to the export
    // folder in force, so the form would not go on showing a refused path.
    EXPECT_EQ(d.exportPfad, root + QStringLiteral("neu/export/"));
    EXPECT_EQ(gcExportPfad, root + QStringLiteral("neu/export/"));
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("anders")).exists());

    dialogs.clear();
    // A backup folder of blanks counts as none. The export folder in the same draft exists and
    // would be accepted, yet it is not taken over: this error stops the save before that point.
    d.sicherung = QStringLiteral("  ");
    d.exportPfad = root + QStringLiteral("export");
    section.PB_SAVEORDNER(d);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Es wurde kein Datenverzeichnis ausgewählt!")});
    EXPECT_EQ(gcExportPfad, root + QStringLiteral("neu/export/"));
}

TEST_F(FoldersTest, MovingToAnEmptyFolderCopiesTheClientsAndLeavesTheOldFolderAlone)
{
    makeHousehold();
    // Closed first so that the hashes are taken from files no open table is still working on; M1
    // is opened again for the move.
    CLOSEDBGLOBAL();
    const auto before = tree(dataRoot);
    open(QStringLiteral("M1"));
    const QString neu = root + QStringLiteral("neu/");
    dialogs.answers = {true};
    FolderDraft d = draft(root + QStringLiteral("neu"));
    section.PB_SAVEORDNER(d);

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der erfasste DatenOrdner : \r\n") + neu
                                           + QStringLiteral("\r\nexistiert nicht!\r\nSoll er für die Datenablage neu angelegt werden ?")});
    EXPECT_EQ(gcDatenPfad, neu);
    EXPECT_EQ(iniValue("Daten"), neu);
    EXPECT_EQ(gcMandantPfad, neu + QStringLiteral("Mandant_M1/"));
    ASSERT_TRUE(goEADB && goEADB->USED());
    EXPECT_EQ(gcMandantName, QStringLiteral("Eins"));
    // Covers the client and user tables with their index files, and tables from both client
    // folders that have to come along.
    for (const char* f : {"Mandant.DBF", "Mandant.CDX", "Nutzer.DBF", "Nutzer.CDX", "Mandant_M0/M0EADB.DBF",
                          "Mandant_M0/M0EADB.CDX", "Mandant_M1/M1WKurs.DBF", "Mandant_M1/M1AFAObj.CDX"})
        EXPECT_TRUE(os::fileExists(neu + QString::fromLatin1(f))) << f;
    // The training copy K1 and the deleted client 2 stay in the old folder.
    EXPECT_FALSE(QFileInfo(neu + QStringLiteral("Mandant_K1")).exists());
    EXPECT_FALSE(QFileInfo(neu + QStringLiteral("Mandant_M2")).exists());
    // Nothing of the staging: no copies' folder, no marker.
    EXPECT_EQ(QDir(neu).entryList({QStringLiteral(".ruecksicherung*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    EXPECT_TRUE(FakeFolderServices::locked(neu));
    EXPECT_FALSE(FakeFolderServices::locked(dataRoot));
    // The user table came along as a copy, so the user signed in stays and no new login is asked
    // for.
    EXPECT_EQ(services.logins, 0);
    CLOSEDBGLOBAL();
    EXPECT_EQ(withoutLock(tree(dataRoot)), withoutLock(before));
    // The copied files are the old ones.
    const auto moved = tree(neu);
    EXPECT_EQ(moved.value(QStringLiteral("Mandant_M0/M0EADB.DBF")), before.value(QStringLiteral("Mandant_M0/M0EADB.DBF")));
}

TEST_F(FoldersTest, TheSameFolderWrittenAnotherWayMovesNothing)
{
    open(QStringLiteral("M0"));
    // The folder x has to exist for the path x/../data to lead anywhere on disk.
    QDir().mkpath(root + QStringLiteral("x"));
    ASSERT_TRUE(QFile::link(dataRoot, root + QStringLiteral("verweis")));
    // Differs from the folder in use by upper and lower case only. On a disk that tells them
    // apart, an exact comparison would take it for a new, missing folder and ask whether to create
    // it, and the check for no dialogs would fail.
    const QString upper = root + QStringLiteral("DATA");
    for (const QString& same : {root + QStringLiteral("data"), root + QStringLiteral("data//"),
                                root + QStringLiteral("x/../data"), root + QStringLiteral("verweis/"), upper}) {
        SCOPED_TRACE(same.toStdString());
        dialogs.clear();
        FolderDraft d = draft(same);
        section.PB_SAVEORDNER(d);
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_EQ(gcDatenPfad, dataRoot);
        EXPECT_TRUE(iniValue("Daten").isEmpty());
        EXPECT_TRUE(goEADB && goEADB->USED());
    }
}

TEST_F(FoldersTest, ACopyFailureSwitchesNothing)
{
    makeHousehold();
    const QString neu = root + QStringLiteral("neu/");
    // Just one table of client 1 fails; other files are really copied. The move therefore has to
    // cope with a new folder that is partly filled, not with one where nothing worked.
    masterdata::fileCopy() = [](const QString& from, const QString& to) {
        return from.endsWith(QStringLiteral("M1FinUG.DBF")) ? false : table::copyFile(from, to);
    };
    dialogs.answers = {true};
    FolderDraft d = draft(neu);
    section.PB_SAVEORDNER(d);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Die Datei M1FinUG.DBF konnte nicht kopiert werden!\r\n"
                                                     "Der Datenordner wurde nicht gewechselt."));
    EXPECT_EQ(dialogs.shown.last().title, QStringLiteral("A C H T U N G"));
    expectTheOldFolderKept(neu);
    EXPECT_FALSE(os::fileExists(neu + QStringLiteral("Mandant.DBF")));
}

// A move with a training copy open is refused before anything is asked or
// copied: only the clients' own folders move, and the copy would be found
// empty in the new one.
TEST_F(FoldersTest, AMoveWithTheTrainingCopyOpenIsRefused)
{
    makeHousehold();
    open(QStringLiteral("K1"));
    const QString neu = root + QStringLiteral("neu/");
    dialogs.clear();
    // Enough Yes answers are ready for a move to go through, so the refusal cannot come from a
    // question answered No.
    dialogs.answers = {true, true};
    FolderDraft d = draft(neu);
    section.PB_SAVEORDNER(d);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der Wechsel des Datenordners\r\nist nur bei geöffneten "
                                                          "Orginaldaten eines Mandanten möglich!")});
    EXPECT_EQ(gcDatenPfad, dataRoot);
    EXPECT_EQ(gcMandant, QStringLiteral("K1"));
    EXPECT_TRUE(iniValue("Daten").isEmpty());
    // The folder has not even been created, which shows that the refusal comes before the first
    // step on disk.
    EXPECT_FALSE(QFileInfo::exists(neu));
}

// A client list that does not open would move no client's tables: the
// move stops, says why, and the old folder stays.
TEST_F(FoldersTest, AClientListThatDoesNotOpenSwitchesNothing)
{
    makeHousehold();
    CLOSEDBGLOBAL();
    {
        QFile f(dataRoot + QStringLiteral("Mandant.DBF"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Bytes 4 to 7 of a DBF header hold the record count, lowest byte first, so E8 03 00 00
        // reads as 0x03E8. The list now claims far more records than the file contains, and
        // opening it has to fail.
        f.seek(4);
        const char count[4] = {char(0xE8), 0x03, 0, 0}; // 1,000 records
        ASSERT_EQ(f.write(count, 4), 4);
    }
    const QString neu = root + QStringLiteral("neu/");
    dialogs.clear();
    dialogs.answers = {true};
    FolderDraft d = draft(neu);
    section.PB_SAVEORDNER(d);
    // Only warnings are looked at, because the question about creating the folder is among the
    // texts as well.
    const QStringList warned = dialogs.texts(ui::BoxKind::Warning);
    ASSERT_FALSE(warned.isEmpty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(warned.last().startsWith(QStringLiteral("Die Mandantendatei kann nicht gelesen werden!")));
    EXPECT_TRUE(warned.last().endsWith(QStringLiteral("Der Datenordner wurde nicht gewechselt.")));
    EXPECT_EQ(gcDatenPfad, dataRoot);
    EXPECT_TRUE(iniValue("Daten").isEmpty());
    EXPECT_FALSE(os::fileExists(neu + QStringLiteral("Mandant.DBF")));
}

// The new folder cannot be entered in the INI file: the next start would
// open the old one, so the move is undone and told.
TEST_F(FoldersTest, AnIniTheDiskWillNotWriteSwitchesNothing)
{
    makeHousehold();
    // The other folders are entered already: only the data folder is new.
    FolderDraft same = draft(dataRoot);
    section.PB_SAVEORDNER(same);
    const QString neu = root + QStringLiteral("neu/");
    dialogs.answers = {true};
    FolderDraft d = draft(neu);
    {
        // The refusal names the INI's write file only and the object lives just for this block, so
        // the tables can still be copied and the failure comes at the entry.
        RefusingDisk disk({QStringLiteral("Velkaro.INI.neu")});
        section.PB_SAVEORDNER(d);
    }
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Der Datenordner konnte nicht in ") + ini->FULLPATH()
                                          + QStringLiteral(" eingetragen werden!\r\n"
                                                           "Der Datenordner wurde nicht gewechselt."));
    expectTheOldFolderKept(neu);
}

TEST_F(FoldersTest, DataFoundThereNeedTheirOwnLogin)
{
    makeHousehold();
    // Another household in the new folder, with client M1's folder.
    const QString neu = root + QStringLiteral("anderer/");
    QDir().mkpath(neu);
    {
        // The second household is built by pointing gcDatenPfad at its folder for a while. Tables
        // are closed before each switch, so none of them stays open across two folders, and M1 of
        // the old folder is open again at the end.
        const QString saved = gcDatenPfad;
        CLOSEDBGLOBAL();
        gcDatenPfad = neu;
        MANDANTDB_NEU();
        NUTZERDB_NEU();
        {
            MANDANTDB clients;
            addRow(clients, {{"ID", QStringLiteral("1")}, {"Benennung", QStringLiteral("Fremd")}});
        }
        open(QStringLiteral("M1"));
        CLOSEDBGLOBAL();
        gcDatenPfad = saved;
        open(QStringLiteral("M1"));
    }
    const auto other = tree(neu);
    dialogs.clear();

    // A failed login goes back to the old folder.
    dialogs.answers = {true, false};
    FolderDraft d = draft(neu);
    section.PB_SAVEORDNER(d);
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Sollen die bereits vorhandenen Velkarodaten im Ordner : \r\n")
                                            + neu + QStringLiteral("\r\nübeschrieben werden?"));
    EXPECT_EQ(dialogs.shown.value(1).title, QStringLiteral("Achtung"));
    EXPECT_EQ(services.logins, 1);
    EXPECT_EQ(gcDatenPfad, dataRoot);
    // The user from SetUp is signed in again, or still, although the move had got as far as the
    // other folder's login.
    EXPECT_EQ(gcNutzerNr, QStringLiteral("00"));
    EXPECT_EQ(gcMandantName, QStringLiteral("Eins"));
    EXPECT_TRUE(FakeFolderServices::locked(dataRoot));
    EXPECT_FALSE(FakeFolderServices::locked(neu));
    EXPECT_TRUE(iniValue("Daten").isEmpty());

    // A good login switches to the data as found.
    dialogs.clear();
    services.loginAs = QStringLiteral("02");
    dialogs.answers = {true, false};
    section.PB_SAVEORDNER(d);
    EXPECT_EQ(gcDatenPfad, neu);
    // The client list found there is in use: client 1 is Fremd in this folder and Eins in the old
    // one.
    EXPECT_EQ(gcMandantName, QStringLiteral("Fremd"));
    EXPECT_EQ(gcNutzerNr, QStringLiteral("02"));
    EXPECT_EQ(gcErlaubnis, QStringLiteral("100000"));
    EXPECT_EQ(iniValue("Daten"), neu);
    CLOSEDBGLOBAL();
    // The snapshot was taken before both attempts, so neither the failed login nor the successful
    // one changed the tables found. The lock file is left out because locking and probing create
    // it.
    EXPECT_EQ(withoutLock(tree(neu)), withoutLock(other));
}

TEST_F(FoldersTest, AFolderAnotherProgramHoldsIsRefusedBeforeAnyCopy)
{
    open(QStringLiteral("M0"));
    const QString neu = root + QStringLiteral("belegt/");
    QDir().mkpath(neu);
    // This separate open() keeps its own lock, so the code under test meets it like one held by
    // another program.
    int other = FakeFolderServices::lockFile(neu);
    ASSERT_GE(other, 0);
    dialogs.answers = {true};
    FolderDraft d = draft(neu);
    section.PB_SAVEORDNER(d);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Der Ordner : \r\n") + neu
                                          + QStringLiteral("\r\nwird bereits von einem anderen laufenden Velkaro genutzt!"));
    EXPECT_EQ(gcDatenPfad, dataRoot);
    EXPECT_TRUE(goEADB && goEADB->USED());
    // The lock file just made is the only file listed, so no table was copied before the refusal.
    EXPECT_EQ(QDir(neu).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Velkaro.lck")});
    // The descriptor belongs to this test alone; the fixture knows only the locks in `services`.
    FakeFolderServices::unlock(other);
}

// The client and user page stays open while the data folder moves to data
// found there. Old folder: clients Eins and Zwei, users CHEF and ANNA; new
// folder: clients Fremd and Anders, users CHEF and PAUL, on the same records.
class FoldersPageTest : public FoldersTest {
protected:
    void SetUp() override
    {
        FoldersTest::SetUp();
        neu = root + QStringLiteral("anderer/");
        QDir().mkpath(neu);
        household(dataRoot, {QStringLiteral("Eins"), QStringLiteral("Zwei")}, QStringLiteral("ANNA"));
        household(neu, {QStringLiteral("Fremd"), QStringLiteral("Anders")}, QStringLiteral("PAUL"));
        open(QStringLiteral("M1"));
        dialogs.clear();
    }
    // Fills one folder with two clients and two users, working through gcDatenPfad, which is put
    // back at the end with all tables closed. The caller has to open a client again afterwards.
    void household(const QString& folder, const QStringList& clients, const QString& user)
    {
        CLOSEDBGLOBAL();
        const QString saved = gcDatenPfad;
        gcDatenPfad = folder;
        // The old folder has its client and user tables from the base fixture already; only
        // another folder needs new ones.
        if (folder != dataRoot) {
            ASSERT_TRUE(MANDANTDB_NEU());
            ASSERT_TRUE(NUTZERDB_NEU());
        }
        {
            MANDANTDB table;
            for (int i = 0; i < clients.size(); ++i)
                addRow(table, {{"ID", QString::number(i + 1)}, {"Benennung", clients[i]}});
        }
        {
            NUTZERDB table;
            // Counted up before use: CHEF becomes 01 and the other user 02 in both folders. ANNA
            // and PAUL therefore share a number, and the login as 01 in move() means CHEF.
            int nr = 0;
            for (const QString& name : {QStringLiteral("CHEF"), user})
                addRow(table, {{"Nr", data::encipher(QStringLiteral("0%1").arg(++nr))},
                               {"LoginName", data::encipher(name)},
                               {"PassWort", data::storedPassword(QString())},
                               {"Erlaubnis", data::encipher(QStringLiteral("111111"))}});
        }
        for (const char* code : {"M1", "M2"})
            open(QString::fromLatin1(code));
        CLOSEDBGLOBAL();
        gcDatenPfad = saved;
    }
    // Moves to the new folder, using its data; CHEF logs in there.
    void move()
    {
        services.loginAs = QStringLiteral("01");
        dialogs.answers = {true, false};
        FolderDraft d = draft(neu);
        section.PB_SAVEORDNER(d);
        ASSERT_EQ(gcDatenPfad, neu);
        // Has to follow the save, because the fake login writes 100000 into this global.
        gcErlaubnis = QStringLiteral("111111"); // CHEF's rights there
    }
    // Puts client and login names into one list, trimmed of the blanks that pad table fields, so a
    // test can ask for either kind with contains().
    static QStringList names(const TAB_MANDANTDATEN& p)
    {
        QStringList out;
        for (const auto& r : p.clients().rows())
            out << r.name.trimmed();
        for (const auto& r : p.users().rows())
            out << r.loginName.trimmed();
        return out;
    }
    // Returns the row's position counted from 0, or -1 if the name is not listed; gridTo() takes
    // the same count.
    static int clientRow(const TAB_MANDANTDATEN& p, const QString& name)
    {
        const auto& rows = p.clients().rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].name.trimmed() == name)
                return i;
        return -1;
    }
    static void gridTo(STDBBROWSER* grid, int row)
    {
        // Going to the top first makes `row` an absolute position, wherever the grid stood before.
        grid->GOTOP();
        grid->SKIP(row);
    }
    // The new folder's clients and users as they stand on the disk.
    QStringList newTables() const
    {
        // Opened by full path and not through gcDatenPfad, so the result describes the new folder
        // whichever one is in use.
        MANDANTDB clients(neu + QStringLiteral("Mandant.DBF"));
        NUTZERDB users(neu + QStringLiteral("Nutzer.DBF"));
        QStringList out = liveRows(clients, {QStringLiteral("ID"), QStringLiteral("Benennung")});
        for (const QString& r : liveRows(users, {QStringLiteral("Nr"), QStringLiteral("LoginName"), QStringLiteral("Erlaubnis")}))
            out << r;
        return out;
    }

    QString neu;
    // Declared in the fixture so that it outlives the pages the tests build on it.
    TABDW_STANDARD window{nullptr};
};

TEST_F(FoldersPageTest, ShownAgainThePageReadsTheTablesNowOpen)
{
    // Built while the old folder is in use, so its lists hold the old names until SHOW() reads
    // them again.
    TAB_MANDANTDATEN page(&window);
    const QStringList before = names(page);
    EXPECT_TRUE(before.contains(QStringLiteral("Eins")));
    EXPECT_TRUE(before.contains(QStringLiteral("ANNA")));
    move();
    page.SHOW();
    const QStringList after = names(page);
    for (const char* name : {"Fremd", "Anders", "CHEF", "PAUL"})
        EXPECT_TRUE(after.contains(QString::fromLatin1(name))) << name;
    for (const char* name : {"Eins", "Zwei", "ANNA"})
        EXPECT_FALSE(after.contains(QString::fromLatin1(name))) << name;
    // the open client of the new folder is the one shown
    EXPECT_EQ(page.SE_MANDANTNAME->text().trimmed(), QStringLiteral("Fremd"));
}

// A row picked before the move acts on no record of the new folder's tables
// that merely has its number: the list is read again and the user told.
TEST_F(FoldersPageTest, ARowPickedBeforeTheMoveTouchesNoOtherRecord)
{
    const QString clientsStale = QStringLiteral("Die Mandantenliste war nicht mehr aktuell und wurde neu eingelesen!\r\n"
                                                "Bitte den Mandanten erneut auswählen.");
    const QString usersStale = QStringLiteral("Die Nutzerliste war nicht mehr aktuell und wurde neu eingelesen!\r\n"
                                              "Bitte den Nutzer erneut auswählen.");
    // One button of the page: a name for the failure trace, the clicks, and the only message that
    // may follow.
    struct Case {
        const char* what;
        std::function<void(TAB_MANDANTDATEN&)> act;
        QString told;
    };
    const QList<Case> cases = {
        {"Nutzer ändern",
         [](TAB_MANDANTDATEN& p) {
             p.SE_LOGINNAME->setText(QStringLiteral("ANNA"));
             p.PB_ANDERSNUTZER_BUTTON->click();
         },
         usersStale},
        {"Nutzer löschen", [](TAB_MANDANTDATEN& p) { p.PB_DELETENUTZER_BUTTON->click(); }, usersStale},
        {"Mandant ändern",
         [](TAB_MANDANTDATEN& p) {
             p.SE_MANDANTNAME->setText(QStringLiteral("Zwei neu"));
             p.PB_ANDERSMANDANT_BUTTON->click();
         },
         clientsStale},
        {"Mandant löschen", [](TAB_MANDANTDATEN& p) { p.PB_DELETEMANDANT_BUTTON->click(); }, clientsStale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From the second case on, the previous move() has left the new folder in use. Going back
        // takes the same two answers as going there, and loginAs still names CHEF.
        if (gcDatenPfad != dataRoot) {
            // back to the old folder, its own data again
            dialogs.answers = {true, false};
            FolderDraft d = draft(dataRoot);
            section.PB_SAVEORDNER(d);
            ASSERT_EQ(gcDatenPfad, dataRoot);
            gcErlaubnis = QStringLiteral("111111");
        }
        TAB_MANDANTDATEN page(&window);
        // The old rows are picked before the move. Zwei has the same record number as Anders in
        // the new folder, and ANNA the same as PAUL, so acting by number alone would hit a
        // stranger's record.
        const int zwei = clientRow(page, QStringLiteral("Zwei"));
        ASSERT_GE(zwei, 0);
        gridTo(page.BB_MANDANT, zwei);
        gridTo(page.BB_NUTZER, 1);
        ASSERT_EQ(page.SE_LOGINNAME->text(), QStringLiteral("ANNA"));
        ASSERT_EQ(page.SE_MANDANTNAME->text().trimmed(), QStringLiteral("Zwei"));
        move();
        // Taken after the move and before the click, so a difference can only come from the
        // button.
        const QStringList tables = newTables();
        dialogs.clear();
        // Questions get a Yes, so a deletion that asks first is not stopped by the answer but has
        // to be stopped by the page.
        dialogs.defaultAnswer = true;
        c.act(page);
        dialogs.defaultAnswer = false;
        EXPECT_EQ(newTables(), tables);
        // Texts are joined, so an extra dialog fails the comparison and not just a wrong one.
        EXPECT_EQ(dialogs.texts().join(QStringLiteral(" | ")).toStdString(), c.told.toStdString());
        // Deleting the picked client must not remove the folder of the new household's client 2.
        EXPECT_TRUE(os::fileExists(neu + QStringLiteral("Mandant_M2/M2EADB.DBF")));
        // the list read again is the new folder's
        EXPECT_FALSE(names(page).contains(QString::fromLatin1(c.told == usersStale ? "ANNA" : "Zwei")));
    }
}
