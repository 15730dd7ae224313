// An index file whose clean stamp says it is in step with its table after
// a refused write or a stopped commit: it must really be, or be built again.
#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/table/cdxfile.h"
#include "platform/table/dbserver.h"
#include "platform/table/fileops.h"
#include "platform/table/sharedtable.h"
#include "platform/testing/refusingdisk.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace table;
using namespace tabletest;

namespace {

// The disk as it is, but the first folder sync after an index file was
// renamed into place is refused (EIO), as a failing disk does.
class RefusingFolderSyncAfterIndexRename : public os::DiskIo {
public:
    RefusingFolderSyncAfterIndexRename() { os::setDiskIo(this); }
    ~RefusingFolderSyncAfterIndexRename() override { os::setDiskIo(nullptr); }
    int rename(const char* from, const char* to) override
    {
        const int r = DiskIo::rename(from, to);
        if (r == 0 && QByteArray(to).toUpper().endsWith(".CDX"))
            m_armed = true;
        return r;
    }
    int syncPath(const char* path, int flags) override
    {
        if (m_armed && (flags & O_DIRECTORY)) {
            m_armed = false;
            ++refused;
            errno = EIO;
            return -1;
        }
        return DiskIo::syncPath(path, flags);
    }
    int refused = 0;

private:
    bool m_armed = false;
};

class IndexStepTest : public VelkaroTest {
protected:
    // `records` bookings: the first with account 100, the last with 900,
    // all others with 500, so a change among the others leaves the first
    // and the last entry of an account order where they were.
    QString bookings(const QString& name, int records)
    {
        const QString file = root + name;
        QDir().mkpath(QFileInfo(file).path());
        const QString failed = writeBookingRows(file, records, [records](int n, auto set) {
            set("Datum", QDate(2020, 1, 1).addDays(n % 700));
            set("KTO", n == 1 ? "100" : n == records ? "900" : "500");
            set("Bemerkung", QStringLiteral("Buchung %1").arg(n));
        });
        EXPECT_EQ(failed, QString());
        return file;
    }

    // A table of 40 bookings in `folder` with the tag EAKTO both in its own
    // index file and in M0OTHER beside it; its path without extension.
    QString withOtherIndex(const QString& folder)
    {
        const QString file = bookings(folder + "/M0EADB", 40);
        DBSERVER db(file);
        for (const QString& index : {file, QFileInfo(file).path() + "/M0OTHER"}) {
            EXPECT_TRUE(db.CREATEORDER("EAKTO", index, "KTO+DTOS(Datum)"));
            EXPECT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
        }
        return file;
    }

    // Record numbers in account order as the records hold them now.
    static std::vector<quint32> accountOrder(DBSERVER& db)
    {
        std::vector<std::pair<QByteArray, quint32>> keys;
        for (quint32 r = 1; r <= db.LASTREC(); ++r) {
            db.GOTO(r);
            keys.push_back({(db.FIELDGET("KTO").toString() + db.FIELDGET("Datum").toDate().toString("yyyyMMdd"))
                                .toLatin1(),
                            r});
        }
        std::sort(keys.begin(), keys.end());
        std::vector<quint32> order;
        for (const auto& k : keys)
            order.push_back(k.second);
        return order;
    }

    // The table opened with `index` in account order: what the open said,
    // whether the order walks as the records stand, and whether account
    // 600 (which no record holds) is found.
    struct Reopened {
        QString said;
        bool inStep = false;
        bool found600 = false;
    };
    // Records 5 to 9 moved to account 600.
    static void changeFiveToNine(DBSERVER& db)
    {
        for (quint32 r = 5; r <= 9; ++r) {
            db.GOTO(r);
            ASSERT_TRUE(db.FIELDPUT("KTO", "600"));
        }
    }

    // A process that moves records 2 to 700 to account 600 through `index`
    // in one commit, killed once the index file got its clean stamp back
    // (before the commit's outcome): its wait status.
    static int killedAtTheCleanStamp(const QString& file, const QString& index)
    {
        const QByteArray cdxName = QFile::encodeName(QFileInfo(index + ".CDX").fileName()).toUpper();
        const pid_t pid = ::fork();
        if (pid == 0) {
            static QByteArray watched;
            watched = cdxName;
            struct StopAfterCleanStamp : os::DiskIo {
                ssize_t pwrite(int fd, const void* b, size_t n, off_t at) override
                {
                    const ssize_t r = DiskIo::pwrite(fd, b, n, at);
                    if (at == 8 && n == 4 && std::memcmp(b, "DRTY", 4) != 0
                        && QFile::encodeName(openFilePath(fd)).toUpper().endsWith(watched))
                        ::raise(SIGKILL);
                    return r;
                }
            };
            static StopAfterCleanStamp stopping;
            DBSERVER db(file);
            if (!db.SETINDEX(index))
                ::_exit(3);
            os::setDiskIo(&stopping);
            for (quint32 r = 2; r <= 700; ++r) {
                db.GOTO(r);
                if (!db.FIELDPUT("KTO", "600"))
                    ::_exit(4);
            }
            db.COMMIT();
            ::_exit(2); // not killed
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    // Whether any record holds account 600.
    static bool holds600(const QString& file)
    {
        DBSERVER db(file);
        for (quint32 n = 1; n <= db.LASTREC(); ++n) {
            db.GOTO(n);
            if (db.FIELDGET("KTO").toString().trimmed() == QStringLiteral("600"))
                return true;
        }
        return false;
    }

    static Reopened reopen(const QString& file, const QString& index)
    {
        Reopened r;
        DBSERVER db(file);
        EXPECT_TRUE(db.USED()) << qPrintable(db.lastError());
        EXPECT_TRUE(db.SETINDEX(index)) << qPrintable(db.lastError());
        EXPECT_TRUE(db.SETORDER(QStringLiteral("EAKTO")));
        r.said = db.lastError();
        const std::vector<quint32> walked = walk(db);
        const std::vector<quint32> want = accountOrder(db);
        EXPECT_TRUE(db.SETORDER(QStringLiteral("EAKTO")));
        r.inStep = walked == want;
        r.found600 = db.SEEK("600");
        return r;
    }
};

// An index file renamed into place whose folder sync is refused: in a
// commit (the commit is refused and taken back, and the cursor closes
// without it) or in a build of new tags (refused; a change committed
// after it). Whatever file is then in place must hold the records as
// they were committed, or be built again.
TEST_F(IndexStepTest, AnIndexFileRenamedIntoPlaceWhoseFolderSyncIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(DBSERVER&, const QString&)> work;
        bool committed; // the change to account 600 stands
    };
    const Case cases[] = {
        {"a commit writing the file whole",
         [&](DBSERVER& db, const QString& file) {
             // A new tag: the next commit writes the index file whole.
             ASSERT_TRUE(db.CREATEORDER("EABEM", file, "Bemerkung"));
             changeFiveToNine(db);
             RefusingFolderSyncAfterIndexRename disk;
             EXPECT_FALSE(db.COMMIT());
             EXPECT_EQ(disk.refused, 1);
         },
         false},
        {"a build of new tags, then a commit",
         [&](DBSERVER& db, const QString& file) {
             {
                 RefusingFolderSyncAfterIndexRename disk;
                 EXPECT_FALSE(db.createOrders(file, {{"EABEM", "Bemerkung"}}));
                 EXPECT_EQ(disk.refused, 1);
             }
             ASSERT_TRUE(db.SETORDER(QStringLiteral("EAKTO")));
             changeFiveToNine(db);
             EXPECT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
         },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = bookings(QStringLiteral("c%1/M0EADB").arg(++n), 40);
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.CREATEORDER("EAKTO", file, "KTO+DTOS(Datum)"));
        }
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(file));
            c.work(db, file);
        }
        const Reopened r = reopen(file, file);
        EXPECT_EQ(r.found600, c.committed) << qPrintable(r.said);
        EXPECT_TRUE(r.inStep) << qPrintable(r.said);
    }
}

// A process stopped inside a commit too large to name its outcome ahead,
// as its index file gets the clean stamp: whether the next open puts the
// table back or keeps the commit, the index loaded with it follows,
// whichever index file the table was used with.
TEST_F(IndexStepTest, AStopAtTheCleanStampLeavesTheIndexInStepWithTheTable)
{
    struct Case {
        const char* table; // below root, without extension
        const char* index;
    };
    for (const Case& c : {Case{"own/M0EADB", "own/M0EADB"}, Case{"other/M0EADB", "other/M0OTHER"}}) {
        SCOPED_TRACE(c.index);
        const QString file = bookings(QString::fromLatin1(c.table), 1200);
        const QString index = root + c.index;
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.CREATEORDER("EAKTO", index, "KTO+DTOS(Datum)"));
        }
        const int status = killedAtTheCleanStamp(file, index);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        const Reopened r = reopen(file, index);
        EXPECT_EQ(r.found600, holds600(file)) << qPrintable(r.said);
        EXPECT_TRUE(r.inStep) << qPrintable(r.said);
    }
}

// The same stop, and the open that puts the commit back cannot mark the
// index file (every write to it refused): the index loaded with the table
// is built in memory; the journal stays, so that the next open, with the
// disk well again, marks the file.
TEST_F(IndexStepTest, AnIndexTheOpenCannotMarkAfterAPutBackIsNotTrusted)
{
    const QString file = bookings("M0EADB", 1200);
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.CREATEORDER("EAKTO", file, "KTO+DTOS(Datum)"));
    }
    const int status = killedAtTheCleanStamp(file, file);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    struct RefusingIndexWrites : os::DiskIo {
        RefusingIndexWrites() { os::setDiskIo(this); }
        ~RefusingIndexWrites() override { os::setDiskIo(nullptr); }
        ssize_t pwrite(int fd, const void* b, size_t n, off_t at) override
        {
            if (openFilePath(fd).toUpper().contains(".CDX")) {
                errno = EIO;
                return -1;
            }
            return DiskIo::pwrite(fd, b, n, at);
        }
    };
    {
        const RefusingIndexWrites refusing;
        const Reopened r = reopen(file, file);
        EXPECT_FALSE(r.found600) << qPrintable(r.said);
        EXPECT_TRUE(r.inStep) << qPrintable(r.said);
    }
    EXPECT_TRUE(QFile::exists(DbfFile::journalPath(file + ".DBF")));
    const Reopened r = reopen(file, file);
    EXPECT_FALSE(r.found600) << qPrintable(r.said);
    EXPECT_TRUE(r.inStep) << qPrintable(r.said);
    EXPECT_FALSE(QFile::exists(DbfFile::journalPath(file + ".DBF")));
    EXPECT_FALSE(holds600(file)) << "the commit had no outcome: put back";
}

// The table's own index file made while another one was in use, then the
// other one taken again: a key changed then leaves the table's own file
// marked, so it is not trusted when the table is next opened with it.
TEST_F(IndexStepTest, TheTablesOwnIndexMadeBetweenUsesOfAnotherStaysGuarded)
{
    const QString file = bookings(QStringLiteral("M0EADB"), 40);
    const QString other = root + "M0OTHER";
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.CREATEORDER("EAKTO", other, "KTO+DTOS(Datum)"));
        db.GOTO(2);
        ASSERT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("mit dem anderen Index")));
        ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
        ASSERT_TRUE(db.CREATEORDER("EAKTO", file, "KTO+DTOS(Datum)"));
        ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
        ASSERT_TRUE(db.SETINDEX(other)) << qPrintable(db.lastError());
        changeFiveToNine(db);
        ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
    }
    for (const QString& index : {other, file}) {
        SCOPED_TRACE(qPrintable(index));
        const Reopened r = reopen(file, index);
        EXPECT_TRUE(r.found600) << qPrintable(r.said);
        EXPECT_TRUE(r.inStep) << qPrintable(r.said);
    }
}

// A table copied over another of as many records: the index file of the
// table replaced stays beside the copy and must not be taken for its own.
TEST_F(IndexStepTest, ATableCopiedOverAnotherOfAsManyRecordsGetsNoTrustOfTheOldIndex)
{
    const QString target = bookings(QStringLiteral("M0EADB"), 40);
    const QString source = bookings(QStringLiteral("src/M0EADB"), 40);
    for (const QString& file : {target, source}) {
        DBSERVER db(file);
        ASSERT_TRUE(db.CREATEORDER("EAKTO", file, "KTO+DTOS(Datum)"));
    }
    {
        DBSERVER db(source);
        ASSERT_TRUE(db.SETINDEX(source));
        changeFiveToNine(db);
        ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
    }
    ASSERT_TRUE(copyFile(source + ".DBF", target + ".DBF"));
    const Reopened r = reopen(target, target);
    EXPECT_TRUE(r.found600) << qPrintable(r.said);
    EXPECT_TRUE(r.inStep) << qPrintable(r.said);
}

// A commit's index pages wait for the close, or for another index file to
// be set, to be synced; where the disk refuses that sync, the file may not
// hold them, in this boot too (a refused write-back is dropped from the
// cache later). Its next load builds it again rather than trust them.
TEST_F(IndexStepTest, IndexPagesWhoseSyncWasRefusedAreNotTrustedAgain)
{
    enum class Left { AtTheClose, OwnForAnother, AnotherForOwn, OwnForANewOne };
    struct Case {
        const char* what;
        Left left;
    };
    const Case cases[] = {{"the close", Left::AtTheClose},
                          {"the table's own file left for another", Left::OwnForAnother},
                          {"another file left for the table's own", Left::AnotherForOwn},
                          {"the table's own file left for a new one built", Left::OwnForANewOne}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = withOtherIndex(QString::number(++n));
        const QString other = QFileInfo(file).path() + "/M0OTHER";
        for (const QString& index : {file, other}) {
            // In step and clean: the next load trusts it.
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(index));
        }
        const QString changed = c.left == Left::AnotherForOwn ? other : file;
        const QString next = c.left == Left::AnotherForOwn ? file : other;
        int refused = 0;
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(changed));
            changeFiveToNine(db);
            ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
            RefusingDisk disk({QFileInfo(changed).fileName() + ".CDX"});
            if (c.left == Left::AtTheClose)
                db.CLOSE();
            else if (c.left == Left::OwnForANewOne)
                ASSERT_TRUE(db.createOrders(QFileInfo(file).path() + "/M0NEU", {{"EABEM", "Bemerkung"}}))
                    << qPrintable(db.lastError());
            else
                ASSERT_TRUE(db.SETINDEX(next)) << qPrintable(db.lastError());
            refused = disk.refused();
        }
        ASSERT_GT(refused, 0);
        const Reopened r = reopen(file, changed);
        EXPECT_TRUE(r.said.contains("neu aufgebaut")) << qPrintable(r.said);
        EXPECT_TRUE(r.found600);
    }
}

// Syncs of M0OTHER.CDX after its first are refused: its unsaved mark goes
// through, the pages a commit writes after it do not.
int otherIndexSyncs = 0;
bool refuseOtherIndexPages(int fd)
{
    return !openFilePath(fd).endsWith("M0OTHER.CDX") || ++otherIndexSyncs <= 1;
}

// Pages of another index file whose sync the disk refused at a commit
// leave it marked; a later commit that changes no key, then a stop before
// the close, must not leave it trusted at the next open.
TEST_F(IndexStepTest, AnotherIndexFileWhosePagesCouldNotBeSyncedStaysMarkedThroughALaterCommit)
{
    struct Case {
        const char* what;
        bool changeRemark; // the later commit changes a field no key reads; else it has nothing to write
    };
    for (const Case& c : {Case{"a commit of nothing", false}, Case{"a commit of a field no key reads", true}}) {
        SCOPED_TRACE(c.what);
        const QString file = bookings(QStringLiteral("%1/M0EADB").arg(int(c.changeRemark)), 40);
        const QString other = QFileInfo(file).path() + "/M0OTHER";
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.CREATEORDER("EAKTO", other, "KTO+DTOS(Datum)"));
        }
        {
            // In step and clean: the next load trusts it.
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(other));
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            DBSERVER db(file); // stops without its close
            if (!db.SETINDEX(other))
                ::_exit(3);
            otherIndexSyncs = 0;
            os::setSyncHook(refuseOtherIndexPages);
            for (quint32 r = 5; r <= 9; ++r)
                if (!db.GOTO(r) || !db.FIELDPUT("KTO", "600"))
                    ::_exit(4);
            if (!db.COMMIT() || otherIndexSyncs < 2)
                ::_exit(5);
            if (c.changeRemark && (!db.GOTO(2) || !db.FIELDPUT("Bemerkung", QStringLiteral("neu"))))
                ::_exit(6);
            ::_exit(db.COMMIT() ? 0 : 7);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const Reopened r = reopen(file, other);
        EXPECT_TRUE(r.said.contains("neu aufgebaut")) << qPrintable(r.said);
        EXPECT_TRUE(r.found600);
        EXPECT_TRUE(r.inStep) << qPrintable(r.said);
    }
}

// Tags built or keys changed under one index file, another index file set
// before the commit or the close: what was built or changed under the first
// reaches it, so that it holds the tag and agrees with the records when it
// is set again.
TEST_F(IndexStepTest, WorkUnderOneIndexFileReachesItWhenAnotherIsSetBeforeItIsWritten)
{
    struct Case {
        const char* what;
        std::function<void(DBSERVER&, const QString& file, const QString& other)> work;
        bool checkOther; // the file checked afterwards: the other one, else the table's own
        const char* tag; // one the file must hold
    };
    const Case cases[] = {
        {"a tag built, then another file set",
         [](DBSERVER& db, const QString& file, const QString& other) {
             ASSERT_TRUE(db.CREATEORDER("EABEM", file, "Bemerkung")) << qPrintable(db.lastError());
             ASSERT_TRUE(db.SETINDEX(other)) << qPrintable(db.lastError());
         },
         false, "EABEM"},
        {"a tag built, then one built in another file",
         [](DBSERVER& db, const QString& file, const QString& other) {
             ASSERT_TRUE(db.CREATEORDER("EABEM", file, "Bemerkung")) << qPrintable(db.lastError());
             ASSERT_TRUE(db.CREATEORDER("EADAT", other, "DTOS(Datum)")) << qPrintable(db.lastError());
         },
         false, "EABEM"},
        {"keys changed, then the table's own file set and the change committed",
         [](DBSERVER& db, const QString& file, const QString& other) {
             ASSERT_TRUE(db.SETINDEX(other)) << qPrintable(db.lastError());
             changeFiveToNine(db);
             ASSERT_TRUE(db.SETINDEX(file)) << qPrintable(db.lastError());
             ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
         },
         true, "EAKTO"},
        {"keys changed while commits are held, then the table's own file set",
         [](DBSERVER& db, const QString& file, const QString& other) {
             ASSERT_TRUE(db.SETINDEX(other)) << qPrintable(db.lastError());
             db.holdCommits();
             changeFiveToNine(db);
             ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
             ASSERT_TRUE(db.SETINDEX(file)) << qPrintable(db.lastError());
             ASSERT_TRUE(db.releaseCommits()) << qPrintable(db.lastError());
         },
         true, "EAKTO"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = withOtherIndex(QStringLiteral("c%1").arg(++n));
        const QString other = QFileInfo(file).path() + "/M0OTHER";
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(file));
            c.work(db, file, other);
            EXPECT_TRUE(db.CLOSE()) << qPrintable(db.lastError());
        }
        const QString index = c.checkOther ? other : file;
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(index)) << qPrintable(db.lastError());
            EXPECT_TRUE(db.SETORDER(QString::fromLatin1(c.tag))) << qPrintable(db.lastError());
        }
        const Reopened r = reopen(file, index);
        EXPECT_EQ(r.found600, holds600(file)) << qPrintable(r.said);
        EXPECT_TRUE(r.inStep) << qPrintable(r.said);
    }
}

} // namespace
