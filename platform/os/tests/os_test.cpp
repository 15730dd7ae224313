#include "platform/os/paths.h"
#include "platform/os/desktop.h"
#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/testing/powercut.h"
#include "platform/testing/testenv.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>

class OsTest : public VelkaroTest {};

TEST_F(OsTest, ResolverIgnoresLetterCase)
{
    QDir().mkpath(dataRoot + QStringLiteral("Mandant_M0"));
    QFile f(dataRoot + QStringLiteral("Mandant_M0/nutzer.dbf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(os::fileExists(dataRoot + QStringLiteral("MANDANT_M0/NUTZER.DBF")));
    EXPECT_TRUE(os::fileExists(dataRoot + QStringLiteral("mandant_m0/Nutzer.DBF")));
    EXPECT_EQ(os::resolve(dataRoot + QStringLiteral("MANDANT_M0/Nutzer.DBF")),
              dataRoot + QStringLiteral("Mandant_M0/nutzer.dbf"));
    // a missing file keeps its own spelling below the resolved folder
    EXPECT_EQ(os::resolve(dataRoot + QStringLiteral("MANDANT_M0/M0EADB.DBF")),
              dataRoot + QStringLiteral("Mandant_M0/M0EADB.DBF"));
    EXPECT_FALSE(os::fileExists(dataRoot + QStringLiteral("Mandant_M0/Mandant.DBF")));
    EXPECT_TRUE(os::dirExists(dataRoot + QStringLiteral("MANDANT_m0/")));
    EXPECT_FALSE(os::fileExists(dataRoot + QStringLiteral("MANDANT_m0/")));

    // Deeper, with two spellings of one name side by side.
    QDir().mkpath(dataRoot + QStringLiteral("Mandant_M0/Belege/2024"));
    for (const char* name : {"Mandant_M0/Belege/2024/Beleg.txt", "Mandant_M0/Belege/2024/BELEG.txt"}) {
        QFile b(dataRoot + QString::fromLatin1(name));
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"mandant_m0/BELEGE/2024/", "Mandant_M0/Belege/2024/"},
        {"Mandant_M0/belege/2024/Beleg.txt", "Mandant_M0/Belege/2024/Beleg.txt"}, // the exact one
        {"Mandant_M0/Belege/2024/beleg.TXT", "Mandant_M0/Belege/2024/BELEG.txt"}, // first in order
        {"MANDANT_M0/Neu/Datei.DBF", "Mandant_M0/Neu/Datei.DBF"},                // kept below the missing
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::resolve(dataRoot + QString::fromLatin1(c.asked)), dataRoot + QString::fromLatin1(c.found))
            << c.asked;
    EXPECT_TRUE(os::folderEntries(dataRoot + QStringLiteral("Mandant_M0/Belege/2024")).contains(QStringLiteral("BELEG.txt")));
    EXPECT_EQ(os::folderEntries(dataRoot + QStringLiteral("Mandant_M0/Belege")), QStringList{QStringLiteral("2024")});
    EXPECT_TRUE(os::folderEntries(dataRoot + QStringLiteral("fehlt")).isEmpty());
}

TEST_F(OsTest, FoldersEndWithSlashAndAreOverridable)
{
    EXPECT_EQ(os::documentsFolder(), documents);
    EXPECT_EQ(os::programFolder(), programDir);
    EXPECT_EQ(os::withSlash(QStringLiteral("  /a/b///  ")), QStringLiteral("/a/b/"));
    EXPECT_EQ(os::withSlash(QStringLiteral("   ")), QString());
    EXPECT_FALSE(os::isRemovableDrive(programDir));
    os::setRemovableOverride(1);
    EXPECT_TRUE(os::isRemovableDrive(programDir));
}

TEST_F(OsTest, PrivateFoldersAreTheOwnersAlone)
{
    QString p = root + QStringLiteral("x/y/");
    ASSERT_TRUE(os::makePrivatePath(p));
    auto perms = QFile::permissions(p);
    EXPECT_TRUE(perms & QFileDevice::WriteOwner);
    EXPECT_FALSE(perms & QFileDevice::ReadOther);
    EXPECT_FALSE(perms & QFileDevice::ReadGroup);
}

// Every level a folder is made with is named on the disk (its parent
// synced) before the call answers: a data folder or a training copy made
// there is still found after a power cut.
TEST_F(OsTest, FoldersMadeAreOnTheDisk)
{
    for (const bool privately : {false, true}) {
        const QString top = root + (privately ? QStringLiteral("p") : QStringLiteral("q"));
        powercut::RecordingDisk disk(root);
        os::setDiskIo(&disk);
        const bool made = privately ? os::makePrivatePath(top + QStringLiteral("/b/c")) : os::makePath(top + QStringLiteral("/b/c"));
        os::setDiskIo(nullptr);
        ASSERT_TRUE(made);
        for (const QString& level : {top, top + QStringLiteral("/b"), top + QStringLiteral("/b/c")}) {
            SCOPED_TRACE(level.toStdString());
            const auto madeAt = std::find_if(disk.ops.begin(), disk.ops.end(), [&](const powercut::Op& op) {
                return op.kind == powercut::Op::MakeFolder && op.path == level;
            });
            ASSERT_NE(madeAt, disk.ops.end());
            const QString parent = QFileInfo(level).path();
            EXPECT_NE(std::find_if(madeAt, disk.ops.end(),
                                   [&](const powercut::Op& op) {
                                       return op.kind == powercut::Op::SyncFolder && QDir::cleanPath(op.path) == parent;
                                   }),
                      disk.ops.end());
        }
    }
}

// A folder whose name its parent cannot sync is not told made: a power cut
// could take it with everything later kept in it.
TEST_F(OsTest, AFolderWhoseParentCannotBeSyncedIsNotToldMade)
{
    struct RefusingFolderSyncs : os::DiskIo {
        int syncPath(const char* path, int flags) override
        {
            if (flags & O_DIRECTORY) {
                errno = EIO;
                return -1;
            }
            return os::DiskIo::syncPath(path, flags);
        }
    } disk;
    for (const bool privately : {false, true}) {
        SCOPED_TRACE(privately);
        const QString folder = root + (privately ? QStringLiteral("p/b") : QStringLiteral("q/b"));
        os::setDiskIo(&disk);
        const bool made = privately ? os::makePrivatePath(folder) : os::makePath(folder);
        os::setDiskIo(nullptr);
        EXPECT_FALSE(made);
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
}

// The boot decides whether index writes a process left unsynced are still
// there. One that cannot be read is never taken for the boot of an earlier
// process: a power cut may lie between the two.
TEST_F(OsTest, ABootThatCannotBeReadIsNeverAnEarlierOne)
{
    QFile f(root + "boot_id");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n");
    f.close();
    EXPECT_EQ(os::bootIdFrom(root + "boot_id").toHex(), "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    // Nor is one that reads as either mark of the journal: no sync waits, any boot.
    for (const QByteArray& text : {QByteArray(), QByteArray("00000000-0000-0000-0000-000000000000"),
                                   QByteArray("ffffffff-ffff-ffff-ffff-ffffffffffff")}) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        for (const QString& path : {root + "boot_id", root + "gibt-es-nicht"}) {
            const QByteArray a = os::bootIdFrom(path), b = os::bootIdFrom(path);
            EXPECT_EQ(a.size(), 16);
            EXPECT_NE(a, QByteArray(16, '\0'));
            EXPECT_NE(a, QByteArray(16, '\xff'));
            EXPECT_NE(a, b) << qPrintable(path);
        }
    }
}

TEST_F(OsTest, TrackedProgramIsRunningUntilItEnds)
{
    os::Desktop real;
    const QString sh = real.findProgram({QStringLiteral("no-such-program-here"), QStringLiteral("sh")});
    ASSERT_FALSE(sh.isEmpty());
    EXPECT_TRUE(QFileInfo(sh).isAbsolute());
    EXPECT_FALSE(real.isRunning(QStringLiteral("calc")));
    ASSERT_TRUE(real.startTracked(QStringLiteral("calc"), sh, {QStringLiteral("-c"), QStringLiteral("sleep 1")}));
    EXPECT_TRUE(real.isRunning(QStringLiteral("calc")));
    EXPECT_FALSE(real.isRunning(QStringLiteral("editor")));
    QDeadlineTimer deadline(10000);
    while (real.isRunning(QStringLiteral("calc")) && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_FALSE(real.isRunning(QStringLiteral("calc")));
    EXPECT_FALSE(real.startTracked(QStringLiteral("x"), root + QStringLiteral("missing-program")));
    EXPECT_FALSE(real.isRunning(QStringLiteral("x")));
}

// Takes what QDesktopServices is asked to open, in place of the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// With xdg-open on the path but no program for PDF files, the manual is not
// handed on (xdg-open would fail out of sight): the caller says so.
TEST_F(OsTest, ADocumentNoProgramTakesIsNotHandedOn)
{
    OpenedUrls handed;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &handed, "open");
    const QString bin = root + QStringLiteral("bin/");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString marker = root + QStringLiteral("opened");
    auto script = [&](const QString& name, const QString& body) {
        QFile f(bin + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script(QStringLiteral("xdg-mime"), QStringLiteral("exit 0"));
    script(QStringLiteral("xdg-open"), QStringLiteral("touch '%1'").arg(marker));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const QString manual = root + QStringLiteral("Velkaro.pdf");
    QFile(manual).open(QIODevice::WriteOnly);
    const bool opened = os::Desktop().openDocument(manual);
    QThread::msleep(300);
    qputenv("PATH", path);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(handed.urls.isEmpty());
    EXPECT_FALSE(QFile::exists(marker));
}

#include "os_test.moc"
