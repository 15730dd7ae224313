/*
 * Runs the program's start and end through APP: startUp() leads either to a visible shell window
 * or to a recorded failure, and finish() closes the client's tables and gives up the lock on the
 * data folder. The tests prepare tables and INI entries on disk, script the login, and replace
 * steps through startHooks() or registered shell operations. Afterwards they inspect the globals,
 * the recorded dialogs and the folders. Globals outlive an APP, so tests with several starts often
 * call resetGlobals() in between. The last two groups exercise the folder lock and the splash
 * screen.
 */
#include "startupsupport.h"

#include "platform/os/paths.h"
#include "data/store.h"
#include "platform/rt/settings.h"
#include "platform/table/dbserver.h"
#include "platform/table/sharedtable.h"
#include "platform/zip/ziparchive.h"
#include "shell/instancelock.h"
#include "shell/splashscreen.h"
#include "shell/stdshellwindow.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The warning on screen is the failure reason followed by this tail, while app.failure() holds the
// reason alone.
const QString kAbort = QStringLiteral("\r\n\r\nProgrammstart wird abgebrochen !");

class StartupTest : public StartTestBase {
protected:
    // Operations are registered on the class and not on a window, so one left behind would also
    // run during the starts of later tests.
    void TearDown() override
    {
        STDSHELLWINDOW::unregisterOperation("OPENHBUCH");
        STDSHELLWINDOW::unregisterOperation("OPENDBGLOBAL");
        StartTestBase::TearDown();
    }
    // Information boxes are left out, so a start that shows nothing but a notice still counts as
    // one without warnings.
    QStringList warnings() const
    {
        return dialogs.texts(ui::BoxKind::Warning);
    }
};

TEST_F(StartupTest, FirstStartWithEmptyHomeCreatesTablesAndOpensTheSampleClient)
{
    APP app;
    ASSERT_TRUE(app.startUp()) << qPrintable(app.failure());
    const QString data = documents + "Drumel/Velkaro/";
    EXPECT_EQ(gcDatenPfad, data);
    for (const char* f : {"Nutzer.DBF", "Nutzer.CDX", "Mandant.DBF", "Mandant.CDX"})
        EXPECT_TRUE(QFile::exists(data + f)) << f;
    // The INI file had no say here: the start chose the sample client for the newly made tables
    // and wrote its code back.
    EXPECT_EQ(readIni("Mandant"), "M0");
    EXPECT_EQ(gcMandant, "M0");
    EXPECT_TRUE(os::fileExists(data + "Mandant_M0/M0EADB.DBF"));
    EXPECT_EQ(gcMandantName, "Fam. Mustermann");
    EXPECT_TRUE(goNutzerDB && goMandantDB && goEADB);
    EXPECT_TRUE(dialogs.executed.isEmpty()); // no login dialog
    // An empty user table means no login: the start assigns user number 00 and the rights string
    // 111111.
    EXPECT_EQ(gcNutzerNr, "00");
    EXPECT_EQ(gcErlaubnis, "111111");
    // The run-time settings come first.
    EXPECT_TRUE(rt::settings().deleted);
    EXPECT_FALSE(rt::settings().exclusive);
    EXPECT_EQ(rt::settings().decimalSep, QLatin1Char(','));
    ASSERT_NE(app.shellWindow(), nullptr);
    EXPECT_TRUE(app.shellWindow()->isVisible());
    EXPECT_GE(clock.sleptMs(), SPLASHSCREEN::HoldMs);

    app.finish();
    EXPECT_EQ(closeCalls, 1);
    EXPECT_FALSE(goNutzerDB || goMandantDB || goEADB);
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(goBrushFokus.style(), Qt::NoBrush); // freed after a good run
    EXPECT_FALSE(QFile::exists(data + "Velkaro.lck")); // no trace of the run
}

// A work window with a server of its own on a client table: at the end
// the window closes, and the table with it, before the folder is let go.
TEST_F(StartupTest, TheWorkWindowsCloseBeforeTheDataFolderIsLetGo)
{
    // The server is a member, so the table stays open for as long as the window exists.
    struct TableWindow : QWidget {
        explicit TableWindow(QWidget* parent) : QWidget(parent) {}
        EADB bookings;
    };
    APP app;
    ASSERT_TRUE(app.startUp()) << qPrintable(app.failure());
    app.shellWindow()->REGISTERCHILD(new TableWindow(app.shellWindow()));
    const QString table = os::resolve(data::tableBase(QStringLiteral("EADB")) + QStringLiteral(".DBF"));
    ASSERT_TRUE(table::SharedTable::isOpen(table));
    // Starts as true, so the test also fails if the hook is never called.
    bool openAtTheLastClose = true;
    // The program's shared servers are closed first. If the table is still open after that, the
    // window's own server must be holding it, which means that the windows were not closed in
    // time.
    startHooks().closeDbGlobal = [&] {
        CLOSEDBGLOBAL();
        openAtTheLastClose = table::SharedTable::isOpen(table);
    };
    app.finish();
    EXPECT_FALSE(openAtTheLastClose);
    EXPECT_EQ(app.shellWindow()->ANZAHLCHILD(), 0);
}

TEST_F(StartupTest, SettingsAndCreatedFoldersAreTheUsersAlone)
{
    constexpr auto ownerRwx = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto mode = [](const QString& p) {
        // Only the owner's and the others' bits; Qt adds the user's own.
        return QFile::permissions(p) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    {
        // The inner scope destroys the first APP before the folder is examined and the second
        // start begins.
        APP app;
        ASSERT_TRUE(app.startUp()) << qPrintable(app.failure());
        app.finish();
    }
    const QString data = documents + "Drumel/Velkaro/";
    EXPECT_EQ(mode(iniPath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString& folder : {documents + "Drumel", data, data + "Mandant_M0"})
        EXPECT_EQ(mode(folder), ownerRwx) << qPrintable(folder);

    // Files and folders of an older, more open installation are tightened
    // when the program writes them.
    writeIni("WinWidth", ""); // an empty key gets its default written back at the start
    // The INI file gains read rights for the group and others. The folders go from 0700 to 0705,
    // so the second start has something to take back.
    QFile::setPermissions(iniPath(), QFile::permissions(iniPath()) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    for (const QString& folder : {documents + "Drumel", data + "Mandant_M0"})
        QFile::setPermissions(folder, ownerRwx | QFileDevice::ReadOther | QFileDevice::ExeOther);
    dialogs.clear();
    // The second start runs in the same process and must find its settings through the INI file,
    // not in globals left by the first.
    resetGlobals();
    APP again;
    ASSERT_TRUE(again.startUp()) << qPrintable(again.failure());
    again.finish();
    EXPECT_EQ(mode(iniPath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString& folder : {documents + "Drumel", data + "Mandant_M0"})
        EXPECT_EQ(mode(folder), ownerRwx) << qPrintable(folder);
}

TEST_F(StartupTest, OneCommonTableAloneEndsTheStart)
{
    struct Case {
        QString present;
        QString failure;
    };
    // The file names vary in case because a table counts as present however its name is written:
    // "mandant.dbf" is recognised as the client table, so the user table is the one reported
    // missing.
    const QList<Case> cases = {
        {"Mandant.DBF", "Die Nutzerdatei fehlt"}, {"MANDANT.DBF", "Die Nutzerdatei fehlt"},
        {"mandant.dbf", "Die Nutzerdatei fehlt"}, {"Nutzer.DBF", "Die Mandantendatei fehlt"},
        {"nutzer.DBF", "Die Mandantendatei fehlt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.present));
        // Each case gets an empty folder, and the close counter returns to zero, because the
        // checks below expect exactly one table file and one close call per case.
        QDir(dataRoot).removeRecursively();
        QDir().mkpath(dataRoot);
        dialogs.clear();
        closeCalls = 0;
        useDataRoot();
        if (c.present.startsWith("m", Qt::CaseInsensitive))
            makeClientTable();
        else
            makeUserTable();
        // The helpers create the table under its usual name, so a spelling such as "nutzer.DBF"
        // has to be produced by renaming it.
        const QString made = c.present.startsWith("m", Qt::CaseInsensitive) ? "Mandant.DBF" : "Nutzer.DBF";
        if (made != c.present) {
            ASSERT_TRUE(QFile::rename(dataRoot + made, dataRoot + c.present));
        }
        dialogs.clear();

        APP app;
        EXPECT_FALSE(app.startUp());
        EXPECT_EQ(app.failure(), c.failure);
        // Gone before the shell showed, ahead of the checks that failed.
        EXPECT_EQ(app.splash(), nullptr);
        app.finish();
        EXPECT_EQ(warnings(), QStringList{c.failure + kAbort});
        EXPECT_EQ(dialogs.shown.last().title, "A C H T U N G");
        EXPECT_EQ(closeCalls, 1);
        EXPECT_TRUE(dialogs.executed.isEmpty());
        // Nothing was created in its place.
        EXPECT_EQ(QDir(dataRoot).entryList({"*.DBF", "*.dbf"}, QDir::Files).size(), 1);
    }
}

TEST_F(StartupTest, LoginDecision)
{
    struct Case {
        QString what;
        QList<QStringList> users; // name, password, nr, rights, "deleted"
        bool dialog;
        QString nr;
        QString rights;
    };
    // The dialog is skipped in two situations: no user is left that is not deleted, or exactly one
    // is left and has no password. ANNA's password X therefore does not matter in the second case,
    // while two users without passwords still bring up the dialog.
    const QList<Case> cases = {
        {"no users", {}, false, "00", "111111"},
        {"all deleted", {{"HANS", "", "01", "100000", "deleted"}, {"ANNA", "X", "02", "100000", "deleted"}}, false,
         "00", "111111"},
        {"one without password", {{"HANS", "", "01", "101011"}}, false, "01", "101011"},
        {"one with password", {{"HANS", "GEHEIM", "01", "101011"}}, true, "", ""},
        {"two without password", {{"HANS", "", "01", "111111"}, {"ANNA", "", "02", "111111"}}, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.what));
        QDir(dataRoot).removeRecursively();
        QDir().mkpath(dataRoot);
        resetGlobals();
        useDataRoot();
        makeClientTable();
        makeUserTable();
        // The fifth entry marks a user as deleted by being there; its text is not looked at.
        for (const QStringList& u : c.users)
            addUser(u[0], u[1], u[2], u[3], u.size() > 4);
        dialogs.clear();
        dialogs.executed.clear();
        shownCaptions.clear();
        playLogin({}, true); // a shown dialog is cancelled

        APP app;
        const bool ok = app.startUp();
        EXPECT_EQ(shownCaptions, c.dialog ? QStringList{"Login - Dialog"} : QStringList{});
        // The scripted dialog is cancelled, so in this test needing a login and failing to start
        // are the same thing.
        EXPECT_EQ(ok, !c.dialog);
        EXPECT_EQ(gcNutzerNr, c.nr);
        if (!c.dialog) {
            EXPECT_EQ(gcErlaubnis, c.rights);
        }
        app.finish();
        EXPECT_FALSE(goNutzerDB); // closed after a failed start too
        if (c.dialog)
            EXPECT_EQ(warnings(), QStringList{"Der Login-Versuch ist fehlgeschlagen" + kAbort});
        else
            EXPECT_TRUE(warnings().isEmpty());
    }
}

TEST_F(StartupTest, FourWrongPasswordsEndTheStartTheRightOneAtTheFourthLogsIn)
{
    useDataRoot();
    makeClientTable();
    addUser("HANS", "GEHEIM", "01", "111100");
    // The first three wrong passwords each bring a numbered message. The fourth brings no message
    // of its own, just the final warning that ends the start.
    playLogin({{"HANS", "A"}, {"HANS", "B"}, {"HANS", "C"}, {"HANS", "D"}});
    {
        APP app;
        EXPECT_FALSE(app.startUp());
        app.finish();
    }
    EXPECT_EQ(dialogs.texts(), (QStringList{"1. Login - Versuch fehlgeschlagen !", "2. Login - Versuch fehlgeschlagen !",
                                            "3. Login - Versuch fehlgeschlagen !",
                                            "Der Login-Versuch ist fehlgeschlagen" + kAbort}));
    dialogs.clear();
    // The fourth attempt still counts if it is right. It is typed in small letters and matches the
    // stored HANS and GEHEIM, so case plays no part in name or password.
    playLogin({{"HANS", "A"}, {"HANS", "B"}, {"HANS", "C"}, {"hans", "geheim"}});
    APP app;
    EXPECT_TRUE(app.startUp());
    EXPECT_EQ(gcNutzerNr, "01");
    EXPECT_EQ(gcErlaubnis, "111100");
}

TEST_F(StartupTest, TrainingCopyIsAnnouncedBeforeTheClientOpens)
{
    useDataRoot();
    writeIni("Mandant", "k0");
    QStringList order;
    // The hook stands in for opening the client and copies the dialog texts shown up to that
    // moment. A notice that came after the opening would be missing from the list.
    startHooks().openDbGlobal = [&](STDSHELLWINDOW&) {
        order << "open:" + gcMandant;
        order << dialogs.texts();
    };
    APP app;
    ASSERT_TRUE(app.startUp()) << qPrintable(app.failure());
    // The first run wrote "M0"; an INI naming the copy is read in capitals.
    EXPECT_EQ(order, QStringList{"open:M0"});

    app.finish();
    // The first start replaced the entry with M0, so the copy's code has to be written again. This
    // time the tables exist and the code is followed.
    writeIni("Mandant", "k0");
    order.clear();
    dialogs.clear();
    APP again;
    ASSERT_TRUE(again.startUp());
    EXPECT_EQ(order, (QStringList{"open:K0", "Es wird die Kopie des Mandanten geöffnet!"}));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown[0].title, "A C H T U N G");
}

// The INI file's client code becomes part of a folder path: one that is no
// client code counts as none stored, and nothing outside the data folder
// is made, changed or filled with tables.
TEST_F(StartupTest, AnIniClientCodeThatIsNoCodeOpensTheSampleClient)
{
    useDataRoot();
    makeClientTable();
    makeUserTable();
    // Both codes begin like real ones, so checking the first letter would not be enough. Appended
    // to "Mandant_", the code "K1/../../x" would climb out of the data folder and end at an x
    // beside it, which is why root is examined below.
    for (const QString code : {"M/../..", "K1/../../x"}) {
        writeIni("Mandant", code);
        resetGlobals();
        APP app;
        ASSERT_TRUE(app.startUp()) << qPrintable(code + ": " + app.failure());
        EXPECT_EQ(gcMandant, "M0") << qPrintable(code);
        EXPECT_EQ(gcMandantPfad, dataRoot + "Mandant_M0/") << qPrintable(code);
        EXPECT_EQ(readIni("Mandant"), "M0") << qPrintable(code);
        app.finish();
        EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList()) << qPrintable(code);
        EXPECT_FALSE(QFile::exists(root + "x")) << qPrintable(code);
    }
}

// A data folder that is gone (a removed stick) is told; the default stands
// in for this run, and the INI file keeps the user's folder and client for
// the next start with the folder back.
TEST_F(StartupTest, AMissingDataFolderIsToldAndKeptInTheIniFile)
{
    const QString stick = root + "stick/Velkaro/";
    const QString standIn = documents + "Drumel/Velkaro/";
    writeIni("Daten", stick);
    writeIni("Mandant", "M2");
    QStringList opened;
    // Recording folder and client together shows which folder's client each of the three starts
    // opened.
    startHooks().openDbGlobal = [&](STDSHELLWINDOW&) { opened << gcDatenPfad + gcMandant; };
    {
        APP app;
        ASSERT_TRUE(app.startUp()) << qPrintable(app.failure());
        app.finish();
    }
    EXPECT_EQ(warnings(), QStringList{"Der Datenordner\r\n" + stick + "\r\nwurde nicht gefunden!\r\n\r\n"
                                      "Für diesen Programmstart wird der Ordner\r\n" + standIn + "\r\nverwendet."});
    EXPECT_EQ(dialogs.shown.value(0).title, "A C H T U N G");
    EXPECT_EQ(readIni("Daten"), stick);
    EXPECT_EQ(readIni("Mandant"), "M2");

    // Still missing, with the stand-in's tables there from the first start:
    // its own sample client opens, not one of the missing folder's codes.
    resetGlobals();
    dialogs.clear();
    {
        APP app;
        ASSERT_TRUE(app.startUp()) << qPrintable(app.failure());
        app.finish();
    }
    // The missing folder is reported at each start for as long as it is missing, not just the
    // first time.
    EXPECT_EQ(warnings().size(), 1);
    EXPECT_EQ(readIni("Mandant"), "M2");

    // The stick is back with the user's books.
    QDir().mkpath(stick);
    // The two functions that create the tables work in the folder named by gcDatenPfad, so it is
    // set by hand here. The reset that follows makes the start find the folder through the INI
    // file again.
    gcDatenPfad = stick;
    ASSERT_TRUE(MANDANTDB_NEU() && NUTZERDB_NEU());
    resetGlobals();
    dialogs.clear();
    APP again;
    ASSERT_TRUE(again.startUp()) << qPrintable(again.failure());
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(opened, (QStringList{standIn + "M0", standIn + "M0", stick + "M2"}));
}

TEST_F(StartupTest, AutoRunOpensTheHouseholdBookOnce)
{
    int opened = 0;
    STDSHELLWINDOW::registerOperation("OPENHBUCH", [&](STDSHELLWINDOW&, const QVariantList&) { ++opened; });
    struct Case {
        QString value;
        int expected;
    };
    // The value must be the whole word "ja" in any mix of capitals: "jA" opens the book once,
    // while "JAA" does not, so a comparison of the beginning alone would fail.
    for (const Case& c : QList<Case>{{"jA", 1}, {"JA", 1}, {"Ja", 1}, {"Nein", 0}, {"", 0}, {"JAA", 0}}) {
        SCOPED_TRACE(qPrintable(c.value));
        opened = 0;
        writeIni("AutoRun", c.value);
        APP app;
        ASSERT_TRUE(app.startUp()) << qPrintable(app.failure());
        EXPECT_EQ(opened, c.expected);
    }
}

TEST_F(StartupTest, TheShellsClientOpenIsUsedWhenItHasOne)
{
    int opened = 0;
    // Having an operation registered under this name is enough: the start calls it in place of the
    // default opening.
    STDSHELLWINDOW::registerOperation("OPENDBGLOBAL", [&](STDSHELLWINDOW&, const QVariantList&) { ++opened; });
    APP app;
    ASSERT_TRUE(app.startUp());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(gcMandantPfad.isEmpty()); // the stand-in did not run
}

TEST_F(StartupTest, AnEmptySampleClientIsInstalledBeforeTheFirstWindowOpens)
{
    // An archive of a sample client with one booking beside the program.
    gcDatenPfad = root + "scratch/";
    gcMandant = "M0";
    QDir().mkpath(gcDatenPfad);
    ASSERT_TRUE(MANDANTDB_NEU() && NUTZERDB_NEU());
    OPENDBGLOBAL();
    ASSERT_TRUE(goEADB && goEADB->APPEND());
    EXPECT_TRUE(goEADB->FIELDPUT("KTO", "101"));
    // Saving and closing come before packing, so that the archive holds the finished files with
    // the booking in them.
    goEADB->COMMIT();
    CLOSEDBGLOBAL();
    std::vector<ziparc::FileToAdd> files;
    // The second value is the bare file name, so the archive carries no folder and can be unpacked
    // into any client's folder.
    for (const QString& f : FILL_ARRAYDB(false))
        files.push_back({gcDatenPfad + "Mandant_M0/" + f, f});
    ASSERT_TRUE(ziparc::writeArchive(programDir + "MusterMandant.Zip", files));
    resetGlobals();

    // Empty means that the window never opened, and 0 that it opened without a booking or without
    // a table. Just 1 shows that the sample data was installed in time.
    std::optional<quint32> atFirstWindow;
    STDSHELLWINDOW::registerOperation("OPENHBUCH", [&](STDSHELLWINDOW&, const QVariantList&) {
        atFirstWindow = goEADB ? goEADB->LASTREC() : 0;
    });
    writeIni("AutoRun", "Ja");
    APP app;
    ASSERT_TRUE(app.startUp()) << qPrintable(app.failure());
    EXPECT_EQ(atFirstWindow, std::optional<quint32>(1));
    EXPECT_TRUE(os::fileExists(gcMandantPfad + "M0EADB.CDX"));
    EXPECT_FALSE(table::SetExclusive(false));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(StartupTest, AnUnreadableUserTableGrantsNothing)
{
    useDataRoot();
    makeClientTable();
    QFile f(dataRoot + "Nutzer.DBF");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These bytes are no valid table, so the file exists but cannot be opened. The start must not
    // confuse that with an empty user table, which would grant the rights 111111 without a login.
    f.write("kein dBASE");
    f.close();
    APP app;
    EXPECT_FALSE(app.startUp());
    EXPECT_NE(gcErlaubnis, "111111");
    EXPECT_EQ(app.failure(), "Die Nutzerdatei kann nicht geöffnet werden");
    EXPECT_EQ(app.splash(), nullptr); // gone before the shell showed, without an event loop
}

TEST_F(StartupTest, AnExceptionDuringTheStartIsLoggedAndEndsIt)
{
    // The exception must not leave startUp(): it comes back as false, its text goes into both the
    // warning and the log file, and finish() still makes its one call to close the client's
    // tables.
    startHooks().openDbGlobal = [](STDSHELLWINDOW&) { throw std::runtime_error("Indexdatei kaputt"); };
    APP app;
    EXPECT_FALSE(app.startUp());
    app.finish();
    EXPECT_EQ(warnings(), QStringList{"Indexdatei kaputt" + kAbort});
    QFile log(programDir + "FrmError.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Indexdatei kaputt"));
    EXPECT_EQ(closeCalls, 1);
}

TEST_F(StartupTest, AnExceptionWithoutTextStillEndsTheStart)
{
    // With no text in the exception the warning would consist of the tail alone, so a general
    // message takes its place.
    startHooks().openDbGlobal = [](STDSHELLWINDOW&) { throw std::runtime_error(""); };
    APP app;
    EXPECT_FALSE(app.startUp());
    app.finish();
    EXPECT_EQ(warnings(), QStringList{"Unbekannter Fehler beim Programmstart" + kAbort});
}

// --------------------------------------------------------------- one program per data folder

TEST_F(StartupTest, TwoLocksOnOneFolderExcludeEachOther)
{
    // Two locks exclude each other even within one process, while a lock on another folder is
    // independent. After a.release() the roles change, which shows that neither object is tied to
    // the folder.
    DataFolderLock a, b, other;
    EXPECT_TRUE(a.acquire(dataRoot));
    EXPECT_FALSE(b.acquire(dataRoot));
    EXPECT_TRUE(other.acquire(home));
    a.release();
    EXPECT_FALSE(QFile::exists(dataRoot + DataFolderLock::fileName())); // no trace once released
    EXPECT_TRUE(b.acquire(dataRoot));
    EXPECT_TRUE(QFile::exists(dataRoot + DataFolderLock::fileName()));
    EXPECT_FALSE(a.acquire(dataRoot));
}

TEST_F(StartupTest, ASecondProgramOnTheSameDataFolderIsRefused)
{
    useDataRoot();
    // The name is worked out before fork(), so the child gets by with plain system calls.
    const QByteArray lockFile = QFile::encodeName(dataRoot + DataFolderLock::fileName());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program: holds the lock until it is killed.
        const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT, 0600);
        // The child reports failure as well as success, so a lock it could not get shows up as '0'
        // instead of leaving the parent waiting.
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    // This blocks until the child has tried the lock, so the start below cannot overtake it. The
    // parent has closed its own writing end, so a child that died early makes read() return 0
    // instead of hanging.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(ok, '1');

    {
        APP app;
        EXPECT_FALSE(app.startUp());
        app.finish();
        EXPECT_EQ(warnings(),
                  QStringList{"Velkaro ist mit diesem Datenordner bereits geöffnet.\r\n\r\nProgrammstart wird abgebrochen !"});
        EXPECT_FALSE(QFile::exists(dataRoot + "Nutzer.DBF")); // it touched nothing
    }

    // The other program dies without cleaning up: its lock goes with it.
    ::kill(child, SIGKILL);
    // kill() merely sends the signal. waitpid() returns once the child has ended and its
    // descriptors are closed, so the next start cannot run into the old lock. The lock file stays
    // behind, and the start must succeed in spite of it.
    int status = 0;
    ::waitpid(child, &status, 0);
    dialogs.clear();
    APP app;
    EXPECT_TRUE(app.startUp()) << qPrintable(app.failure());
    EXPECT_TRUE(dataFolderLock().held());
    app.finish();
    EXPECT_FALSE(dataFolderLock().held());
    EXPECT_FALSE(QFile::exists(QFile::decodeName(lockFile)));
}

// --------------------------------------------------------------- splash

TEST_F(StartupTest, SplashHoldsOneSecondAndGoesAfterThree)
{
    auto* splash = new SPLASHSCREEN(qApp);
    // The splash screen deletes itself, and this pointer turns null when that happens, so the test
    // can ask without touching freed memory.
    QPointer<SPLASHSCREEN> alive(splash);
    // The test clock keeps adding up, so the hold is measured as a difference.
    const qint64 before = clock.sleptMs();
    splash->SHOW();
    EXPECT_EQ(clock.sleptMs() - before, 1000);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);

    clock.advance(1500); // 2.5 s after it appeared
    // Moving the test clock delivers no events, so the event loop also has to run for a moment in
    // real time before the splash can react.
    QTest::qWait(250);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(splash->isVisible());

    // 1000 + 1500 + 500 ms brings the clock to the three seconds after which the splash goes.
    clock.advance(500);
    QTest::qWait(250);
    // deleteLater() just posts an event, so pending deletions are carried out here before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_F(StartupTest, SplashStepsAsideForADialog)
{
    auto* splash = new SPLASHSCREEN(qApp);
    QPointer<SPLASHSCREEN> alive(splash);
    splash->SHOW();
    QDialog dialog;
    dialog.setWindowTitle("Login - Dialog");
    dialog.show();
    // The splash may be hidden or already deleted at this point. Testing the pointer first keeps
    // isVisible() from being called on a deleted object.
    EXPECT_FALSE(alive && splash->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

} // namespace
