#include "platform/zip/ziparchive.h"
#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/testing/foldersnapshot.h"
#include "platform/testing/powercut.h"
#include "platform/testing/rawzip.h"
#include "platform/testing/stoppingdisk.h"
#include "platform/testing/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A staging folder in `folder` holding new "sub/A.DBF" and "B.DBF", synced:
// its name, and the two moves that put them in.
std::pair<QString, std::vector<ziparc::Replacement>> stageNewAAndB(const QString& folder)
{
    const std::optional<QString> staging = ziparc::makeStaging(folder);
    EXPECT_TRUE(staging.has_value());
    const QString stage = folder + staging.value_or(QString()) + QLatin1Char('/');
    writeFile(stage + QStringLiteral("sub/A.DBF"), "new a");
    writeFile(stage + QStringLiteral("B.DBF"), "new b");
    EXPECT_TRUE(os::syncTree(stage));
    return {staging.value_or(QString()),
            {{QStringLiteral("sub/A.DBF"), QStringLiteral("sub/A.DBF")}, {QStringLiteral("B.DBF"), QStringLiteral("B.DBF")}}};
}

} // namespace

class ZipTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        client = root + QStringLiteral("data/Mandant_M0/");
        writeFile(client + QStringLiteral("M0EADB.DBF"), "live bookings");
        writeFile(client + QStringLiteral("M0UGDB.DBF"), "live categories");
        writeFile(root + QStringLiteral("data/outside.txt"), "outside");
    }
    void TearDown() override
    {
        ziparc::setFreeSpaceOverride(-1);
        VelkaroTest::TearDown();
    }
    // The next open's finishing; `replaced` as its settling step saw them.
    bool finish(QStringList* replaced, QString* error)
    {
        return ziparc::finishInterruptedRestore(
            client, [&](const QString& folder, const QStringList& names) {
                EXPECT_EQ(folder, client);
                *replaced = names;
            }, error);
    }
    // An archive that restores both live tables and adds a third: the
    // files it names, as the client holds them before and after.
    const QStringList restoredNames{QStringLiteral("M0EADB.DBF"), QStringLiteral("M0UGDB.DBF"),
                                    QStringLiteral("X.DBF")};
    const QList<QByteArray> liveContents{"live bookings", "live categories", ""};
    const QList<QByteArray> restoredContents{"restored bookings", "restored categories", "new table"};
    void buildRestoreZip(const QString& path)
    {
        buildZip(path, {{"M0EADB.DBF", "restored bookings"}, {"M0UGDB.DBF", "restored categories"},
                        {"X.DBF", "new table"}});
    }
    // A power cut's image after the next open's finishing: the files of
    // `names` hold every old or every new content, the new ones once the
    // work returned; true for the new.
    static bool finishedOldOrNew(const powercut::Cut& cut, const QStringList& names, const QList<QByteArray>& before,
                                 const QList<QByteArray>& after)
    {
        QString error;
        EXPECT_TRUE(ziparc::finishInterruptedRestore(cut.image, {}, &error))
            << "step " << cut.step << ": " << error.toStdString();
        QList<QByteArray> now;
        for (const QString& name : names)
            now << readAll(cut.image + name);
        EXPECT_TRUE(now == before || now == after)
            << "step " << cut.step << " of " << cut.steps << ", seed " << cut.seed << ": " << now.join('|').toStdString();
        if (cut.last) {
            EXPECT_EQ(now, after);
        }
        return now == after;
    }
    QString client;
    const QStringList allowed{QStringLiteral("M0EADB.DBF"), QStringLiteral("M0UGDB.DBF"),
                              QStringLiteral("EVIL.DBF"), QStringLiteral("X.DBF")};
};

TEST_F(ZipTest, BadArchivesFailWholeAndChangeNothing)
{
    const QByteArray good(4000, 'g');
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
        QStringList names; // allowed list; empty: the fixture's
        int damageEntry = -1; // flip bytes in this entry's stored data
        const char* expect = "unzulässigen";
    };
    const std::vector<Case> cases = {
        {"tricky names with a damaged entry",
         {{"sub/M0EADB.DBF", good}, {"..\\..\\evil.DBF", "evil"}, {"/x.DBF", "x"}, {"M0UGDB.DBF", good}},
         {}, 3, "beschädigt"},
        {"name not on the list", {{"sub/M0EADB.DBF", good}, {"..\\..\\Nutzer.DBF", "u"}}, {}},
        {"absolute name not on the list", {{"M0EADB.DBF", good}, {"/etc/x.DBF", "x"}},
         {QStringLiteral("M0EADB.DBF")}},
        {"empty file name", {{"M0EADB.DBF", good}, {"a\\", "x"}}, {}},
        {"same file twice", {{"a/M0EADB.DBF", good}, {"b/m0eadb.dbf", good}}, {}, -1, "mehrfach"},
        {"symbolic link", {{"M0EADB.DBF", "/etc/passwd", 0120777u}}, {}},
        {"damaged first entry", {{"M0EADB.DBF", good}, {"M0UGDB.DBF", good}}, {}, 0, "beschädigt"},
    };
    const QStringList before = folderSnapshot(root + QStringLiteral("data"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString zipPath = root + QStringLiteral("bad.zip");
        buildZip(zipPath, c.entries);
        if (c.damageEntry >= 0) {
            QByteArray bytes = readAll(zipPath);
            const QByteArray& data = c.entries[size_t(c.damageEntry)].data;
            const qsizetype at = bytes.indexOf(data);
            ASSERT_GE(at, 0);
            bytes[at + 100] = 'X';
            writeFile(zipPath, bytes);
        }
        QStringList progressed;
        auto r = ziparc::extractSafely(zipPath, client, c.names.isEmpty() ? allowed : c.names,
                                       [&](int, int, const QString& n) { progressed << n; });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.expect))) << r.error.toStdString();
        EXPECT_TRUE(r.replaced.isEmpty());
        EXPECT_EQ(folderSnapshot(root + QStringLiteral("data")), before);
        EXPECT_FALSE(QFile::exists(root + QStringLiteral("evil.DBF")));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/x.DBF")));
    }
}

TEST_F(ZipTest, DamagedOrOversizedArchivesAreRefused)
{
    const QStringList before = folderSnapshot(root + QStringLiteral("data"));
    const QString zipPath = root + QStringLiteral("a.zip");

    // cut short: the directory at the end is gone
    buildZip(zipPath, {{"M0EADB.DBF", QByteArray(3000, 'a')}});
    QByteArray bytes = readAll(zipPath);
    writeFile(zipPath, bytes.left(bytes.size() / 2));
    auto r = ziparc::extractSafely(zipPath, client, allowed);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("beschädigt")));
    EXPECT_FALSE(ziparc::listEntries(zipPath).has_value());

    // not an archive at all
    writeFile(zipPath, "plain text");
    EXPECT_FALSE(ziparc::extractSafely(zipPath, client, allowed).ok);
    EXPECT_FALSE(ziparc::extractSafely(root + QStringLiteral("missing.zip"), client, allowed).ok);

    // unpacks to far more than the archive's size
    const QString src = root + QStringLiteral("zeros");
    writeFile(src, QByteArray(2 * 1024 * 1024, '\0'));
    ASSERT_TRUE(ziparc::writeArchive(zipPath, {{src, QStringLiteral("M0EADB.DBF")}}));
    r = ziparc::extractSafely(zipPath, client, allowed);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("groß")));

    // more than the free space
    buildZip(zipPath, {{"M0EADB.DBF", QByteArray(1000, 'a')}});
    ziparc::setFreeSpaceOverride(999);
    r = ziparc::extractSafely(zipPath, client, allowed);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Platz")));
    ziparc::setFreeSpaceOverride(-1);

    QStringList after = folderSnapshot(root + QStringLiteral("data"));
    after.removeIf([](const QString& s) { return !s.contains(QStringLiteral("Mandant_M0")); });
    QStringList beforeClient = before;
    beforeClient.removeIf([](const QString& s) { return !s.contains(QStringLiteral("Mandant_M0")); });
    EXPECT_EQ(after, beforeClient);
}

TEST_F(ZipTest, CleanArchiveReplacesOnlyItsFiles)
{
    // the live file in another letter case is the one replaced
    QFile::rename(client + QStringLiteral("M0EADB.DBF"), client + QStringLiteral("m0eadb.dbf"));
    const QString zipPath = root + QStringLiteral("clean.zip");
    buildZip(zipPath, {{"Daten/", ""}, {"Daten/M0EADB.DBF", "restored bookings"}, {"Daten\\M0BEMERK.DBF", "notes"}});
    QStringList progressed;
    auto r = ziparc::extractSafely(zipPath, client,
                                   {QStringLiteral("M0EADB.DBF"), QStringLiteral("M0Bemerk.DBF")},
                                   [&](int i, int n, const QString& name) {
                                       progressed << QStringLiteral("%1/%2 %3").arg(i).arg(n).arg(name);
                                   });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(progressed, (QStringList{QStringLiteral("1/2 M0EADB.DBF"), QStringLiteral("2/2 M0Bemerk.DBF")}));
    EXPECT_EQ(r.replaced, (QStringList{QStringLiteral("m0eadb.dbf"), QStringLiteral("M0Bemerk.DBF")}));
    EXPECT_EQ(readAll(client + QStringLiteral("m0eadb.dbf")), QByteArray("restored bookings"));
    EXPECT_EQ(readAll(client + QStringLiteral("M0Bemerk.DBF")), QByteArray("notes"));
    EXPECT_EQ(readAll(client + QStringLiteral("M0UGDB.DBF")), QByteArray("live categories"));
    // nothing left behind: no staging folder, no folder "Daten"
    EXPECT_EQ(QDir(client).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);

    auto entries = ziparc::listEntries(zipPath);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_TRUE((*entries)[0].isDirectory);
    EXPECT_EQ((*entries)[1].name, QStringLiteral("Daten/M0EADB.DBF"));
    EXPECT_EQ((*entries)[1].size, 17);
    EXPECT_EQ(ziparc::entryFileName(QStringLiteral("..\\..\\evil.DBF")), QStringLiteral("evil.DBF"));
    EXPECT_EQ(ziparc::entryFileName(QStringLiteral("/x.DBF")), QStringLiteral("x.DBF"));
}

// A restore stopped at any rename: the next open's finishing leaves every
// file of the archive in place, or (stopped before its marker was there)
// every old one; never some of each, and nothing beside them.
TEST_F(ZipTest, ARestoreStoppedWhileItReplacesFilesIsFinished)
{
    const QString zipPath = root + QStringLiteral("stop.zip");
    buildRestoreZip(zipPath);
    // The marker's rename, then two moves for each live file and one for the new.
    for (int stop = 1; stop <= 6; ++stop) {
        SCOPED_TRACE(stop);
        writeFile(client + QStringLiteral("M0EADB.DBF"), "live bookings");
        writeFile(client + QStringLiteral("M0UGDB.DBF"), "live categories");
        QFile::remove(client + QStringLiteral("X.DBF"));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            StoppingDisk disk(stop);
            os::setDiskIo(&disk);
            ziparc::extractSafely(zipPath, client, restoredNames);
            ::_exit(3); // never here: each stop lies inside the moves
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        QStringList replaced;
        QString error;
        ASSERT_TRUE(finish(&replaced, &error)) << error.toStdString();
        QList<QByteArray> now;
        for (const QString& name : restoredNames)
            now << readAll(client + name);
        EXPECT_EQ(now, stop == 1 ? liveContents : restoredContents);
        EXPECT_EQ(replaced, stop == 1 ? QStringList() : restoredNames);
        // Nothing but the tables: no marker, no staging folder.
        QStringList left = QDir(client).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        EXPECT_EQ(left, stop == 1 ? (QStringList{QStringLiteral("M0EADB.DBF"), QStringLiteral("M0UGDB.DBF")})
                                  : restoredNames);
    }
    // Nothing stopped: nothing left to finish.
    QStringList replaced;
    QString error;
    ASSERT_TRUE(finish(&replaced, &error));
    EXPECT_TRUE(replaced.isEmpty());
}

// A power cut anywhere in a restore: the folder as the next open's
// finishing leaves it holds every old file or every restored one, with
// nothing of the restore left beside them; once it returned, the restored.
TEST_F(ZipTest, APowerCutInARestoreLeavesTheOldFilesOrTheNew)
{
    const QString zipPath = root + QStringLiteral("cut.zip");
    buildRestoreZip(zipPath);
    int images = 0, restored = 0;
    const std::size_t steps = powercut::cutDuring(
        client, root + QStringLiteral("images/"),
        [&] { ASSERT_TRUE(ziparc::extractSafely(zipPath, client, restoredNames).ok); }, 1000, 4,
        [&](const powercut::Cut& cut) {
            ++images;
            restored += finishedOldOrNew(cut, restoredNames, liveContents, restoredContents);
            ASSERT_FALSE(HasFailure());
            QStringList left = QDir(cut.image).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& name : restoredNames)
                left.removeAll(name);
            ASSERT_TRUE(left.isEmpty()) << "step " << cut.step << ": " << left.join(' ').toStdString();
        });
    ASSERT_GT(steps, 0u);
    std::printf("restore: %zu steps, %d images, %d restored\n", steps, images, restored);
}

// A backup written over an older one: a power cut leaves the old archive
// or the new one whole, and once the writing returned, the new one.
TEST_F(ZipTest, APowerCutInWritingAnArchiveLeavesTheOldOrTheNew)
{
    const QString folder = root + QStringLiteral("backup/");
    QDir().mkpath(folder);
    const QString source = root + QStringLiteral("M0EADB.DBF");
    writeFile(source, "bookings of the first backup");
    const QString archive = folder + QStringLiteral("M0.Zip");
    ASSERT_TRUE(ziparc::writeArchive(archive, {{source, QStringLiteral("M0EADB.DBF")}}));
    const QByteArray old = readAll(archive);
    writeFile(source, QByteArray(20000, 'n'));
    QByteArray made;
    int images = 0, newer = 0;
    const std::size_t steps = powercut::cutDuring(
        folder, root + QStringLiteral("images/"),
        [&] {
            QString error;
            ASSERT_TRUE(ziparc::writeArchive(archive, {{source, QStringLiteral("M0EADB.DBF")}}, &error))
                << error.toStdString();
            made = readAll(archive);
        },
        1000, 4,
        [&](const powercut::Cut& cut) {
            ++images;
            const QByteArray now = readAll(cut.image + QStringLiteral("M0.Zip"));
            ASSERT_TRUE(now == old || now == made) << "step " << cut.step << " of " << cut.steps << ", seed "
                                                   << cut.seed << ": " << now.size() << " bytes";
            if (cut.last) {
                ASSERT_EQ(now, made) << "seed " << cut.seed;
            }
            newer += now == made;
        });
    ASSERT_NE(made, old);
    ASSERT_GT(steps, 0u);
    EXPECT_GT(newer, 0);
    std::printf("archive: %zu steps, %d images, %d with the new one\n", steps, images, newer);
}

// A disk that refuses to sync the new archive: the writing says so, the
// older archive stays as it was and nothing is left beside it.
TEST_F(ZipTest, AnArchiveTheDiskWillNotSyncIsReportedAndTheOldOneStays)
{
    const QString source = root + QStringLiteral("M0EADB.DBF");
    writeFile(source, "bookings");
    const QString archive = client + QStringLiteral("M0.Zip");
    writeFile(archive, "an older archive");
    const QStringList before = QDir(client).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    os::setSyncHook([](int) { return false; });
    QString error;
    const bool written = ziparc::writeArchive(archive, {{source, QStringLiteral("M0EADB.DBF")}}, &error);
    os::setSyncHook(nullptr);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(archive)) << error.toStdString();
    EXPECT_EQ(readAll(archive), QByteArray("an older archive"));
    EXPECT_EQ(QDir(client).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// A file the disk fails to read (here one whose reads always fail) fails
// the archive before anything is written: a cut table is never archived.
TEST_F(ZipTest, AFileThatFailsToReadFailsTheArchive)
{
    const QString archive = client + QStringLiteral("M0.Zip");
    QString error;
    EXPECT_FALSE(ziparc::writeArchive(archive, {{QStringLiteral("/proc/self/mem"), QStringLiteral("M0EADB.DBF")}}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/proc/self/mem"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(archive));
}

// The same for a replacement that reaches into sub-folders and takes files
// away there, in one of them only that: those folders' names are on the
// disk before the marker goes, or the finishing does it again.
TEST_F(ZipTest, APowerCutInAReplacementWithASubFolderLeavesTheOldFilesOrTheNew)
{
    writeFile(client + QStringLiteral("sub/A.DBF"), "old a");
    writeFile(client + QStringLiteral("sub/OLD.DBF"), "old");
    writeFile(client + QStringLiteral("gone/OLD.DBF"), "only taken away");
    const QStringList names{QStringLiteral("sub/A.DBF"), QStringLiteral("sub/OLD.DBF"), QStringLiteral("B.DBF"),
                            QStringLiteral("gone/OLD.DBF")};
    const QList<QByteArray> before{"old a", "old", "", "only taken away"};
    const QList<QByteArray> after{"new a", "", "new b", ""};
    int images = 0;
    const std::size_t steps = powercut::cutDuring(
        client, root + QStringLiteral("images/"),
        [&] {
            const auto [staging, moves] = stageNewAAndB(client);
            ASSERT_FALSE(staging.isEmpty());
            const ziparc::ReplaceResult r = ziparc::replaceStaged(
                client, staging, moves, {QStringLiteral("sub/OLD.DBF"), QStringLiteral("gone/OLD.DBF")});
            ASSERT_TRUE(r.ok) << r.failed.toStdString();
            QDir(client + staging).removeRecursively();
        },
        1000, 4,
        [&](const powercut::Cut& cut) {
            ++images;
            finishedOldOrNew(cut, names, before, after);
            ASSERT_FALSE(HasFailure());
        });
    ASSERT_GT(steps, 0u);
    std::printf("replacement with a sub-folder: %zu steps, %d images\n", steps, images);
}

// A disk that refuses to sync one folder (a failing disk) and passes all
// else to the disk below it.
class FolderRefusingDisk : public os::DiskIo {
public:
    FolderRefusingDisk(os::DiskIo& below, const QString& folder) : m_below(below), m_folder(QDir::cleanPath(folder)) {}
    ssize_t pwrite(int fd, const void* b, size_t n, off_t at) override { return m_below.pwrite(fd, b, n, at); }
    ssize_t pwritev(int fd, const iovec* p, int c, off_t at) override { return m_below.pwritev(fd, p, c, at); }
    int ftruncate(int fd, off_t length) override { return m_below.ftruncate(fd, length); }
    int syncData(int fd) override { return m_below.syncData(fd); }
    int syncPath(const char* path, int flags) override
    {
        if (QDir::cleanPath(QFile::decodeName(path)) == m_folder) {
            ++refused;
            errno = EIO;
            return -1;
        }
        return m_below.syncPath(path, flags);
    }
    int create(const char* path, int flags, mode_t mode) override { return m_below.create(path, flags, mode); }
    int makeTemporary(char* pattern, int flags) override { return m_below.makeTemporary(pattern, flags); }
    int makeFolder(const char* path, mode_t mode) override { return m_below.makeFolder(path, mode); }
    int rename(const char* from, const char* to) override { return m_below.rename(from, to); }
    int unlink(const char* path) override { return m_below.unlink(path); }
    int refused = 0;

private:
    os::DiskIo& m_below;
    QString m_folder;
};

// The disk refuses to sync a sub-folder's new names: the replacement is
// not told done, and a power cut after it still leaves the old files or
// the new, never the sub-folder old beside new ones.
TEST_F(ZipTest, ARefusedSyncOfTheNewNamesIsToldAndAPowerCutLeavesNoHalf)
{
    writeFile(client + QStringLiteral("sub/A.DBF"), "old a");
    const QStringList names{QStringLiteral("sub/A.DBF"), QStringLiteral("B.DBF")};
    const QList<QByteArray> before{"old a", ""};
    const QList<QByteArray> after{"new a", "new b"};
    bool told = true;
    int refused = 0;
    const std::size_t steps = powercut::cutDuring(
        client, root + QStringLiteral("images/"),
        [&] {
            const auto [staging, moves] = stageNewAAndB(client);
            ASSERT_FALSE(staging.isEmpty());
            os::DiskIo& recording = os::diskIo();
            FolderRefusingDisk disk(recording, client + QStringLiteral("sub"));
            os::setDiskIo(&disk);
            told = ziparc::replaceStaged(client, staging, moves, {}).ok;
            os::setDiskIo(&recording);
            refused = disk.refused;
            QDir(client + staging).removeRecursively();
        },
        1000, 4,
        [&](const powercut::Cut& cut) {
            finishedOldOrNew(cut, names, before, after);
            ASSERT_FALSE(HasFailure());
        });
    ASSERT_GT(steps, 0u);
    EXPECT_GE(refused, 1);
    EXPECT_FALSE(told);
}

// A marker that names no staging folder of a restore, or a move out of the
// folder, is refused, and no file is moved by it.
TEST_F(ZipTest, ADamagedRestoreMarkerIsRefused)
{
    writeFile(client + QStringLiteral(".ruecksicherung-x/M0UGDB.DBF"), "staged");
    for (const char* text : {"../elsewhere\nM0EADB.DBF\tM0EADB.DBF\n", ".ruecksicherung-x\nM0UGDB.DBF\t..\n",
                             ".ruecksicherung-x\nM0UGDB.DBF\n"}) {
        SCOPED_TRACE(text);
        writeFile(client + QStringLiteral(".ruecksicherung"), text);
        QStringList replaced;
        QString error;
        EXPECT_FALSE(finish(&replaced, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("beschädigt"))) << error.toStdString();
        EXPECT_EQ(readAll(client + QStringLiteral("M0EADB.DBF")), QByteArray("live bookings"));
        EXPECT_EQ(readAll(client + QStringLiteral(".ruecksicherung-x/M0UGDB.DBF")), QByteArray("staged"));
    }
}

// Copies kept before work on two files put them back when the work stops;
// once dropped, the work's files stay and nothing is left beside them.
TEST_F(ZipTest, KeptCopiesPutTheFilesBackUntilTheyAreDropped)
{
    const QStringList names{QStringLiteral("M0EADB.DBF"), QStringLiteral("M0UGDB.DBF")};
    QString error;
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done);
        const auto kept = ziparc::keepCopies(client, names, &error);
        ASSERT_TRUE(kept) << error.toStdString();
        writeFile(client + names[0], "converted bookings");
        writeFile(client + names[1], "converted categories");
        if (done) {
            ASSERT_TRUE(ziparc::dropCopies(client, *kept));
        }
        QStringList replaced;
        ASSERT_TRUE(finish(&replaced, &error)) << error.toStdString();
        EXPECT_EQ(replaced, done ? QStringList() : names);
        EXPECT_EQ(readAll(client + names[0]), done ? QByteArray("converted bookings") : QByteArray("live bookings"));
        EXPECT_EQ(readAll(client + names[1]), done ? QByteArray("converted categories") : QByteArray("live categories"));
        QStringList left = QDir(client).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        EXPECT_EQ(left, names);
    }
    // A file that cannot be copied keeps nothing: no marker, no copies.
    EXPECT_FALSE(ziparc::keepCopies(client, {QStringLiteral("missing.DBF")}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(client).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(ZipTest, WriterGivesSameBytesAndPythonReadsThem)
{
    const QString a = client + QStringLiteral("M0EADB.DBF");
    const QString b = client + QStringLiteral("M0UGDB.DBF");
    writeFile(a, QByteArray(5000, 'e') + "end");
    const QString one = root + QStringLiteral("one.zip");
    const QString two = root + QStringLiteral("two.zip");
    ASSERT_TRUE(ziparc::writeArchive(one, {{b, QStringLiteral("M0UGDB.DBF")}, {a, QStringLiteral("M0EADB.DBF")}}));
    QFile fa(a);
    ASSERT_TRUE(fa.open(QIODevice::ReadWrite));
    ASSERT_TRUE(fa.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime));
    fa.close();
    QFile::setPermissions(b, QFile::ReadOwner | QFile::WriteOwner);
    writeFile(two, "an older archive is replaced");
    ASSERT_TRUE(ziparc::writeArchive(two, {{b, QStringLiteral("M0UGDB.DBF")}, {a, QStringLiteral("M0EADB.DBF")}}));
    EXPECT_EQ(readAll(one), readAll(two));
    EXPECT_LT(readAll(one).size(), 1000); // deflated

    auto entries = ziparc::listEntries(two);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].name, QStringLiteral("M0UGDB.DBF"));
    EXPECT_EQ((*entries)[1].size, 5003);

    QString err;
    EXPECT_FALSE(ziparc::writeArchive(root + QStringLiteral("three.zip"),
                                      {{root + QStringLiteral("missing"), QStringLiteral("X")}}, &err));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("three.zip")));

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not found";
    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile\n"
                                    "z = zipfile.ZipFile(sys.argv[1])\n"
                                    "assert z.testzip() is None\n"
                                    "print(','.join(z.namelist()), len(z.read('M0EADB.DBF')))\n"),
                     two});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("M0UGDB.DBF,M0EADB.DBF 5003"));
}

TEST_F(ZipTest, ValidatorSeesEveryStagedFileAndCanRefuseTheWhole)
{
    const QStringList before = folderSnapshot(root + QStringLiteral("data"));
    const QString zipPath = root + QStringLiteral("checked.zip");
    buildZip(zipPath, {{"M0EADB.DBF", "good bookings"}, {"M0UGDB.DBF", "cut"}});
    QStringList looked;
    auto r = ziparc::extractSafely(zipPath, client, allowed, {}, 100,
                                   [&](const QString& staged, const QString& name) {
                                       looked << name;
                                       EXPECT_NE(staged, client + name); // not yet the live file
                                       return readAll(staged) == "cut" ? QStringLiteral("zu kurz: ") + name : QString();
                                   });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("zu kurz: M0UGDB.DBF"));
    EXPECT_EQ(looked, (QStringList{QStringLiteral("M0EADB.DBF"), QStringLiteral("M0UGDB.DBF")}));
    EXPECT_EQ(folderSnapshot(root + QStringLiteral("data")), before);
}
