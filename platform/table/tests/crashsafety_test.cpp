// A process killed while it posts, a disk that refuses a write, a table
// opened and closed without a change, and index pages freed and taken
// again: what the files hold afterwards.
#include "platform/os/filesync.h"
#include "platform/rt/settings.h"
#include "platform/table/cdxfile.h"
#include "platform/table/cdxpage.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/sharedtable.h"
#include "platform/testing/holdingprocess.h"
#include "platform/testing/refusingdisk.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace table;
using namespace tabletest;

namespace {

// The fields of generated booking n.
QDate dateOf(int n) { return QDate(2020, 1, 1).addDays((n * 37) % 900); }
QString accountOf(int n) { return QString::number(100 + (n * 13) % 400); }
QString remarkOf(int n) { return QStringLiteral("Buchung %1").arg(n); }

void putBooking(DBSERVER& db, int n)
{
    EXPECT_TRUE(db.FIELDPUT("Datum", dateOf(n)));
    EXPECT_TRUE(db.FIELDPUT("BA", n % 3 ? "A" : "E"));
    EXPECT_TRUE(db.FIELDPUT("KTO", accountOf(n)));
    EXPECT_TRUE(db.FIELDPUT("Bemerkung", remarkOf(n)));
    EXPECT_TRUE(db.FIELDPUT("Betrag", QVariant::fromValue(Money::fromCents(n * 125))));
}

bool isBooking(DBSERVER& db, int n)
{
    return db.FIELDGET("Datum").toDate() == dateOf(n) && db.FIELDGET("KTO").toString().trimmed() == accountOf(n)
        && db.FIELDGET("Bemerkung").toString().trimmed() == remarkOf(n)
        && db.fieldMoney(db.FIELDPOS("Betrag")).cents() == n * 125;
}

// Where the hook kills the child: the n-th time it reaches the point.
SharedTable::HookPoint killAt = SharedTable::HookPoint::Appended;
int killCountdown = 0;

void killingHook(SharedTable::HookPoint at)
{
    if (at == killAt && --killCountdown == 0)
        ::raise(SIGKILL);
}

// Writes to the files counted; with a kill point, the write before it is
// cut short and the process killed at the next one.
std::size_t writesSeen = 0;
std::size_t killAtWrite = 0; // 0: only count

std::size_t cuttingHook(std::size_t bytes)
{
    ++writesSeen;
    if (killAtWrite != 0 && writesSeen >= killAtWrite)
        ::raise(SIGKILL);
    if (writesSeen + 1 == killAtWrite)
        return bytes > 8192 ? (bytes / 2) & ~std::size_t(4095) : bytes / 2;
    return bytes;
}

class CrashTest : public VelkaroTest {
protected:
    // `records` generated bookings with `tags` of the bookings table's tags.
    QString makeTable(const QString& name, int records, int tags = int(std::size(bookingTags)))
    {
        const QString file = root + name;
        const QString failed = writeBookingRows(file, records, [](int n, auto set) {
            set("Datum", dateOf(n));
            set("BA", n % 3 ? "A" : "E");
            set("KTO", accountOf(n));
            set("Bemerkung", remarkOf(n));
            set("Betrag", QVariant::fromValue(Money::fromCents(n * 125)));
        });
        EXPECT_EQ(failed, QString());
        DBSERVER db(file);
        for (int i = 0; i < tags; ++i)
            EXPECT_TRUE(db.CREATEORDER(QString::fromLatin1(bookingTags[i].first), file,
                                       QString::fromLatin1(bookingTags[i].second)));
        return file;
    }

    // Runs `body` in a child process that ends without any clean-up; its
    // wait status. `body` may write a line of text to `out`.
    static int inChild(const std::function<void(int out)>& body, QString* said = nullptr)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            body(pipeFds[1]);
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        QByteArray text;
        char buf[256];
        for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
            text.append(buf, int(n));
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (said)
            *said = QString::fromUtf8(text);
        return status;
    }

    static void say(int out, const QString& text)
    {
        const QByteArray b = text.toUtf8();
        (void)!::write(out, b.constData(), size_t(b.size()));
    }
};

// A commit leaves its index pages to the kernel until the close, and its
// journal says so. A process that stops before the close loses none of
// them in this boot: the next open trusts the index. After a power cut
// (another boot) the open builds it again and says so. The close syncs
// the index and leaves no journal behind.
TEST_F(CrashTest, IndexWritesNotSyncedAreBuiltAgainOnlyAfterAPowerCut)
{
    const QString file = makeTable("M9EADB", 300, 6);
    const QString journal = DbfFile::journalPath(file + ".DBF");
    for (const bool powerCut : {false, true}) {
        SCOPED_TRACE(powerCut);
        const int status = inChild([&](int) {
            DBSERVER db(file); // stops without its close
            db.SETINDEX(file);
            for (int n = 1; n <= 2; ++n) {
                db.APPEND();
                putBooking(db, db.LASTREC());
                db.COMMIT();
            }
            ::_exit(0);
        });
        ASSERT_TRUE(WIFEXITED(status)) << status;
        // The commits rest in the journal, which names the boot of the index writes.
        ASSERT_TRUE(fileBytes(journal).startsWith("VLKJRUHE"));
        if (powerCut)
            os::setBootId("after the cut");
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(file));
            EXPECT_EQ(db.lastError().contains("neu aufgebaut"), powerCut) << qPrintable(db.lastError());
            EXPECT_EQ(db.LASTREC(), powerCut ? 304u : 302u);
            db.GOTO(db.LASTREC());
            ASSERT_TRUE(db.FIELDPUT("Bemerkung", "geschlossen"));
            ASSERT_TRUE(db.COMMIT());
        }
        os::setBootId({});
        EXPECT_FALSE(QFile::exists(journal)); // the close synced the index
        EXPECT_EQ(tagsDisagree(file), QString());
    }
}

// Syncs of index files, by name or descriptor, counted; all go through.
class CountingIndexSyncs : public os::DiskIo {
public:
    CountingIndexSyncs() { os::setDiskIo(this); }
    ~CountingIndexSyncs() override { os::setDiskIo(nullptr); }
    int syncData(int fd) override
    {
        syncs += openFilePath(fd).toUpper().endsWith(".CDX");
        return DiskIo::syncData(fd);
    }
    int syncPath(const char* path, int flags) override
    {
        syncs += QByteArray(path).toUpper().endsWith(".CDX");
        return DiskIo::syncPath(path, flags);
    }
    int syncs = 0;
};

// A process stops after a commit, its index pages not synced; another
// opens and closes the table in the same boot, reading it only. A power
// cut then may take the stopped process's index writes with it: the open
// after it must not trust what the disk kept of the index.
TEST_F(CrashTest, IndexWritesOfAStoppedProcessStayGuardedThroughAnotherOpenUntilAPowerCut)
{
    const QString file = makeTable("M9EADB", 300, 0);
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.CREATEORDER("BEM", file, "Bemerkung"));
    }
    const QByteArray synced = fileBytes(file + ".CDX");
    QString said;
    const int status = inChild(
        [&](int out) {
            CountingIndexSyncs counting;
            DBSERVER db(file); // stops without its close
            db.SETINDEX(file);
            db.GOTO(150);
            const bool put = db.FIELDPUT("Bemerkung", "Buchung 150 neu");
            say(out, put && db.COMMIT() ? QString::number(counting.syncs) : QStringLiteral("refused"));
            ::_exit(0);
        },
        &said);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(said, QStringLiteral("0")) << "index syncs of the stopped process";
    ASSERT_NE(fileBytes(file + ".CDX"), synced);
    // The index file as the disk holds it: as last synced.
    QByteArray durable = synced;
    {
        CountingIndexSyncs counting;
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
            db.GOTO(150);
            EXPECT_EQ(db.FIELDGET("Bemerkung").toString().trimmed(), QStringLiteral("Buchung 150 neu"));
        }
        if (counting.syncs > 0)
            durable = fileBytes(file + ".CDX");
    }
    // The power cut.
    {
        QFile cdx(file + ".CDX");
        ASSERT_TRUE(cdx.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(cdx.write(durable), durable.size());
    }
    os::setBootId("after the cut");
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        ASSERT_TRUE(db.SETORDER(QStringLiteral("BEM")));
        db.GOTO(150);
        EXPECT_EQ(db.FIELDGET("Bemerkung").toString().trimmed(), QStringLiteral("Buchung 150 neu"));
        EXPECT_FALSE(db.SEEK(QStringLiteral("Buchung 150").leftJustified(24)) && db.RECNO() == 150)
            << qPrintable(db.lastError());
    }
    os::setBootId({});
    const QString disagree = tagsDisagree(file);
    EXPECT_TRUE(disagree.isEmpty()) << qPrintable(disagree);
}

// Appends with a commit each, killed inside an APPEND, between the record's
// bytes and the count, and after a whole commit.
TEST_F(CrashTest, KilledWhilePostingLeavesOnlyWholeCommittedBookings)
{
    struct Case {
        SharedTable::HookPoint at;
        int nth;
        int committed;     // bookings committed for certain
        bool mayHaveNext;  // the one being committed may be there, whole
        bool rebuilt;
    };
    const Case cases[] = {
        {SharedTable::HookPoint::Appended, 3, 2, false, false},
        // The journal holds the commit's new bytes by then: the open may finish it.
        {SharedTable::HookPoint::RecordsWritten, 3, 2, true, true},
        {SharedTable::HookPoint::Committed, 3, 3, false, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(round);
        const QString file = makeTable(QStringLiteral("M%1EADB").arg(round++), 300);
        const int status = inChild([&](int) {
            killAt = c.at;
            killCountdown = c.nth;
            SharedTable::setTestHook(killingHook);
            DBSERVER db(file);
            db.SETINDEX(file);
            for (int n = 301; n <= 310; ++n) {
                db.APPEND();
                putBooking(db, n);
                db.COMMIT();
            }
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        EXPECT_EQ(db.lastError().contains("neu aufgebaut"), c.rebuilt) << qPrintable(db.lastError());
        const quint32 count = db.LASTREC();
        EXPECT_TRUE(count == quint32(300 + c.committed) || (c.mayHaveNext && count == quint32(301 + c.committed)))
            << count;
        for (quint32 r = 1; r <= count; ++r) {
            db.GOTO(r);
            ASSERT_TRUE(isBooking(db, int(r))) << "record " << r; // none blank, none torn
        }
        db.CLOSE();
        EXPECT_EQ(tagsDisagree(file), QString());
    }
}

TEST_F(CrashTest, KilledBetweenAChangeAndItsCommitLeavesBothFilesAsTheyWere)
{
    const QString file = makeTable("M0EADB", 300);
    {
        DBSERVER db(file);
        db.SETINDEX(file);
        db.APPEND();
        putBooking(db, 301);
        ASSERT_TRUE(db.COMMIT());
    }
    const QByteArray dbf = fileBytes(file + ".DBF"), cdx = fileBytes(file + ".CDX");
    const int status = inChild([&](int) {
        DBSERVER db(file);
        db.SETINDEX(file);
        db.GOTO(5);
        EXPECT_TRUE(db.FIELDPUT("KTO", "999"));
        db.APPEND();
        putBooking(db, 302);
        db.SKIP(1);
        ::raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(fileBytes(file + ".DBF"), dbf);
    EXPECT_EQ(fileBytes(file + ".CDX"), cdx);
    DBSERVER db(file);
    ASSERT_TRUE(db.SETINDEX(file));
    EXPECT_EQ(db.lastError(), QString()); // no rebuild
    EXPECT_EQ(db.LASTREC(), 301u);
    db.GOTO(5);
    EXPECT_TRUE(isBooking(db, 5));
}

// Eight thousand held changes (of a key and an amount, or of the amount
// alone, whose journal keeps only that span of each record), or five
// thousand appends, in one commit killed at write after write, the write
// before each kill cut short: the reopened table is byte for byte as before
// or after the commit, never a mix, and its index agrees with it.
TEST_F(CrashTest, KilledInsideALargeCommitLeavesTheTableBeforeOrAfter)
{
    const QString base = makeTable("M0Base", 9000, 6);
    struct Case {
        const char* what;
        int changes, appends;
        bool amountsOnly;
    };
    const Case cases[] = {{"changes", 8000, 0, false}, {"amounts", 8000, 0, true}, {"appends", 0, 5000, false}};
    const QString file = root + "M0EADB";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto fresh = [&] {
            for (const char* ext : {".DBF", ".CDX", ".DBF-journal"})
                QFile::remove(file + ext);
            for (const char* ext : {".DBF", ".CDX"})
                ASSERT_TRUE(QFile::copy(base + ext, file + ext));
        };
        auto run = [&](std::size_t killAt, QString* said) {
            return inChild(
                [&](int out) {
                    DBSERVER db(file);
                    db.SETINDEX(file);
                    const int kto = db.FIELDPOS("KTO"), betrag = db.FIELDPOS("Betrag");
                    for (int n = 1; n <= c.changes; ++n) {
                        db.GOTO(quint32(n * 9000 / c.changes));
                        if ((!c.amountsOnly && !db.FIELDPUT(kto, accountOf(n + 7)))
                            || !db.putMoney(betrag, Money::fromCents(-n)))
                            return;
                    }
                    for (int n = 1; n <= c.appends; ++n) {
                        db.APPEND();
                        putBooking(db, 9000 + n);
                    }
                    writesSeen = 0;
                    killAtWrite = killAt;
                    setWriteHook(cuttingHook);
                    const bool ok = db.COMMIT();
                    setWriteHook(nullptr);
                    say(out, QStringLiteral("%1 %2").arg(writesSeen).arg(ok ? "ok" : qPrintable(db.lastError())));
                },
                said);
        };
        fresh();
        const QByteArray before = fileBytes(file + ".DBF");
        QString said;
        ASSERT_TRUE(WIFEXITED(run(0, &said)));
        ASSERT_EQ(said.section(' ', 1), "ok");
        const int writes = said.section(' ', 0, 0).toInt();
        const QByteArray after = fileBytes(file + ".DBF");
        ASSERT_NE(after, before);
        std::vector<int> points;
        for (int k = 1; k <= writes; k += k < 6 ? 1 : std::max(1, writes / 8))
            points.push_back(k);
        std::printf("%s: %d writes, killed at %zu of them\n", c.what, writes, points.size());
        points.push_back(writes);
        for (const int k : points) {
            SCOPED_TRACE(k);
            fresh();
            const int status = run(std::size_t(k), nullptr);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            DBSERVER db(file);
            ASSERT_TRUE(db.USED());
            const QByteArray now = fileBytes(file + ".DBF");
            EXPECT_TRUE(now == before || now == after) << now.size() << " bytes";
            EXPECT_FALSE(QFile::exists(file + ".DBF-journal"));
            ASSERT_TRUE(db.SETINDEX(file));
            db.CLOSE();
            EXPECT_EQ(tagsDisagree(file), QString());
        }
    }
}

// A journal of the layout before the changed spans (whole records), left by
// a process stopped under an earlier version, is still put back.
TEST_F(CrashTest, JournalOfTheEarlierLayoutIsPutBack)
{
    const QString file = makeTable("M0EADB", 20, 0) + ".DBF";
    const QByteArray before = fileBytes(file);
    int header = 0, length = 0;
    {
        DbfFile probe;
        ASSERT_TRUE(probe.open(file, false, false, nullptr));
        header = probe.headerLength();
        length = probe.recordLength();
    }
    auto le = [](quint64 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    const qint64 at = header + 2 * length; // record 3
    QByteArray journal = QByteArray("VLKJRNL1") + le(quint64(before.size()), 8) + le(20, 4) + le(quint64(length), 4);
    journal += le(quint64(at), 8) + le(quint64(length), 4) + le(~quint32(length), 4) + before.mid(at, length);
    {
        QFile j(DbfFile::journalPath(file));
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write(journal);
        QFile t(file);
        ASSERT_TRUE(t.open(QIODevice::ReadWrite));
        t.seek(at);
        t.write(QByteArray(length, 'x'));
        t.seek(before.size());
        t.write(QByteArray(3 * length, 'y')); // an append past the old end
    }
    ASSERT_NE(fileBytes(file), before);
    DbfFile dbf;
    ASSERT_TRUE(dbf.open(file, false, true, nullptr));
    EXPECT_TRUE(dbf.restoredAtOpen());
    dbf.endJournal();
    dbf.close();
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_FALSE(QFile::exists(DbfFile::journalPath(file)));
}

// A file-size limit on one large commit: refused, undone at once, and the
// same after the reopen.
TEST_F(CrashTest, RefusedLargeCommitLeavesTheTableAsBefore)
{
    const QString file = makeTable("M0EADB", 2000, 3);
    const QByteArray dbf = fileBytes(file + ".DBF");
    QString said;
    const int status = inChild(
        [&](int out) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{rlim_t(dbf.size() + 4096), rlim_t(dbf.size() + 4096)};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            DBSERVER db(file);
            db.SETINDEX(file);
            db.GOTO(7);
            EXPECT_TRUE(db.FIELDPUT("KTO", "998"));
            for (int n = 2001; n <= 7000; ++n) {
                db.APPEND();
                putBooking(db, n);
            }
            const bool ok = db.COMMIT();
            say(out, QStringLiteral("%1 %2 %3").arg(ok).arg(fileBytes(file + ".DBF") == dbf).arg(db.lastError()));
        },
        &said);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_TRUE(said.startsWith("0 1 ")) << qPrintable(said);
    EXPECT_TRUE(said.contains("kann nicht geschrieben werden")) << qPrintable(said);
    EXPECT_EQ(fileBytes(file + ".DBF"), dbf);
    EXPECT_FALSE(QFile::exists(file + ".DBF-journal"));
    DBSERVER db(file);
    ASSERT_TRUE(db.SETINDEX(file));
    EXPECT_EQ(db.LASTREC(), 2000u);
    db.GOTO(7);
    EXPECT_TRUE(isBooking(db, 7));
    db.CLOSE();
    EXPECT_EQ(tagsDisagree(file), QString());
}

TEST_F(CrashTest, KilledWhileTheIndexIsWrittenLeavesNoFileBehind)
{
    const QString file = makeTable("M0EADB", 3000, 3);
    const QByteArray dbf = fileBytes(file + ".DBF");
    const int status = inChild([&](int) {
        killAt = SharedTable::HookPoint::TagsWritten;
        killCountdown = 1;
        SharedTable::setTestHook(killingHook);
        DBSERVER db(file);
        QList<QPair<QString, QString>> tags;
        for (int i = 0; i < 3; ++i)
            tags.append({QString::fromLatin1(bookingTags[i].first), QString::fromLatin1(bookingTags[i].second)});
        db.createOrders(file, tags);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const QStringList pattern{QStringLiteral("M0EADB.CDX.*")};
    EXPECT_EQ(QDir(root).entryList(pattern, QDir::Files).size(), 1); // the file being written
    DBSERVER db(file);
    ASSERT_TRUE(db.USED());
    EXPECT_EQ(QDir(root).entryList(pattern, QDir::Files), QStringList());
    EXPECT_FALSE(QFile::exists(file + ".DBF-journal"));
    EXPECT_EQ(fileBytes(file + ".DBF"), dbf);
    ASSERT_TRUE(db.SETINDEX(file));
    db.CLOSE();
    EXPECT_EQ(tagsDisagree(file), QString());
}

// A large table's first tag has its index file written while it is built,
// with no journal yet: a process killed then leaves that file. The next
// open that has the table to itself removes it; one beside another
// process holding the table leaves it (that one may be writing it).
TEST_F(CrashTest, AnIndexFileOfAStoppedTagBuildGoesWithTheNextOpenAlone)
{
    const QString file = makeTable("M0EADB", 70000, 0);
    const QStringList pattern{QStringLiteral("M0EADB.CDX.*")};
    auto left = [&] { return QDir(root).entryList(pattern, QDir::Files).join(' ').toStdString(); };
    const int status = inChild([&](int) {
        DBSERVER db(file);
        db.CREATEORDER(QString::fromLatin1(bookingTags[0].first), file, QString::fromLatin1(bookingTags[0].second));
        ::raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(QDir(root).entryList(pattern, QDir::Files).size(), 1);
    ASSERT_FALSE(QFile::exists(file + ".DBF-journal"));
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
        EXPECT_EQ(db.LASTREC(), 70000u);
        EXPECT_EQ(left(), "");
    }
    // One written by a process that has the table open.
    FileHoldingProcess other;
    ASSERT_NO_FATAL_FAILURE(other.start(file + ".DBF"));
    ASSERT_TRUE(other.opened());
    QFile written(file + ".CDX.a1B2c3");
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
    }
    EXPECT_EQ(left(), "M0EADB.CDX.a1B2c3");
    other.release();
    DBSERVER db(file);
    ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
    EXPECT_EQ(left(), "");
}

// A file-size limit in a child process stands for a full disk.
TEST_F(CrashTest, RefusedWriteFailsTheCommitAndKeepsWhatWasCommitted)
{
    const QString file = makeTable("M0EADB", 500, 3);
    const qint64 size = QFileInfo(file + ".DBF").size();
    qint64 recordLength = 0;
    {
        DbfFile probe;
        ASSERT_TRUE(probe.open(file + ".DBF", false, false, nullptr));
        recordLength = probe.recordLength();
    }
    ASSERT_LT(QFileInfo(file + ".CDX").size(), size); // the table reaches the limit first
    QString said;
    const int status = inChild(
        [&](int out) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{rlim_t(size + 20 * recordLength + 7), rlim_t(size + 20 * recordLength + 7)};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            DBSERVER db(file);
            db.SETINDEX(file);
            for (int n = 501; n <= 600; ++n) {
                db.APPEND();
                putBooking(db, n);
                if (!db.COMMIT()) {
                    say(out, QStringLiteral("%1 %2").arg(n - 1).arg(db.lastError()));
                    return;
                }
            }
            say(out, "no refusal");
        },
        &said);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const int committed = said.section(' ', 0, 0).toInt();
    const QString message = said.section(' ', 1);
    EXPECT_EQ(committed, 520) << qPrintable(said); // the 21st does not fit
    EXPECT_TRUE(message.contains("kann nicht geschrieben werden")) << qPrintable(message);
    EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << qPrintable(message);
    std::printf("refused commit: %s\n", qPrintable(message));

    DBSERVER db(file);
    ASSERT_TRUE(db.SETINDEX(file));
    EXPECT_TRUE(db.lastError().contains("neu aufgebaut")) << qPrintable(db.lastError());
    ASSERT_EQ(db.LASTREC(), quint32(committed));
    for (quint32 r = 1; r <= db.LASTREC(); ++r) {
        db.GOTO(r);
        ASSERT_TRUE(isBooking(db, int(r))) << "record " << r;
    }
    db.CLOSE();
    EXPECT_EQ(tagsDisagree(file), QString());
}

// Index pages refused for room (a file-size limit in a child process) fail
// the commit; once there is room, the next commit writes the index, and an
// open finds it in step with the records.
TEST_F(CrashTest, IndexRefusedOnceIsWrittenByTheNextCommit)
{
    const QString file = makeTable("M0EADB", 3000);
    const qint64 dbf = QFileInfo(file + ".DBF").size(), cdx = QFileInfo(file + ".CDX").size();
    ASSERT_GT(cdx, dbf); // the index has to grow past the limit, the table never does
    QString said;
    const int status = inChild(
        [&](int out) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{rlim_t(cdx), RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            DBSERVER db(file);
            db.SETINDEX(file);
            for (int n = 1; n <= 3000; ++n) {
                db.GOTO(quint32(n));
                if (!db.FIELDPUT("KTO", accountOf(n + 7)) || !db.FIELDPUT("Bemerkung", remarkOf(n + 5000)))
                    return;
            }
            const bool first = db.COMMIT();
            const QString why = db.lastError();
            lim.rlim_cur = RLIM_INFINITY;
            ::setrlimit(RLIMIT_FSIZE, &lim);
            const bool second = db.COMMIT();
            db.CLOSE();
            say(out, QStringLiteral("%1 %2 %3").arg(first).arg(second).arg(why));
        },
        &said);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_TRUE(said.startsWith("0 1 ")) << qPrintable(said);
    EXPECT_TRUE(said.contains("Indexdatei")) << qPrintable(said);
    DBSERVER db(file);
    ASSERT_TRUE(db.SETINDEX(file));
    EXPECT_EQ(db.lastError(), QString());
    for (int n = 1; n <= 3000; n += 7) {
        db.GOTO(quint32(n));
        ASSERT_EQ(db.FIELDGET("Bemerkung").toString().trimmed(), remarkOf(n + 5000)) << n;
    }
    db.CLOSE();
    EXPECT_EQ(tagsDisagree(file), QString());
}

// A process killed in a commit may hold its lock a moment after it is
// gone: an open that finds the journal then waits for the lock to go and
// puts the table back (or finishes the commit from the journal), instead
// of reading the half-written records. So it
// does for a journal cut off as it began, too short to name itself.
TEST_F(CrashTest, OpenWaitsForALingeringLockAndPutsTheTableBack)
{
    const QString file = makeTable("M0EADB", 200, 1);
    const QByteArray dbfPath = QFile::encodeName(file + ".DBF");
    // Opens the table while another process holds it for 300 ms.
    auto openBesideHolder = [&](const std::function<void(DBSERVER&)>& check) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            const int fd = ::open(dbfPath.constData(), O_RDONLY);
            ::flock(fd, LOCK_SH);
            (void)!::write(ready[1], "x", 1);
            ::usleep(300000);
            ::_exit(0);
        }
        char signal = 0;
        ASSERT_EQ(::read(ready[0], &signal, 1), 1);
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
            check(db);
            db.CLOSE();
        }
        ::waitpid(holder, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
    };

    const int status = inChild([&](int) {
        killAt = SharedTable::HookPoint::RecordsWritten;
        killCountdown = 1;
        SharedTable::setTestHook(killingHook);
        DBSERVER db(file);
        for (int n = 1; n <= 50; ++n) {
            db.GOTO(quint32(n));
            EXPECT_TRUE(db.FIELDPUT("KTO", "999"));
        }
        // Killed before the new count is written: the commit is not whole.
        EXPECT_TRUE(db.APPEND());
        db.COMMIT();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_TRUE(QFile::exists(file + ".DBF-journal"));
    quint32 kept = 0;
    openBesideHolder([&](DBSERVER& db) {
        // Its journal holds the new bytes too: put back, or finished from them.
        kept = db.LASTREC();
        const bool finished = db.LASTREC() == 201u;
        EXPECT_TRUE(finished || db.LASTREC() == 200u) << db.LASTREC();
        for (int n = 1; n <= 50; ++n) {
            db.GOTO(quint32(n));
            if (finished)
                EXPECT_EQ(db.FIELDGET("KTO").toString().trimmed(), QStringLiteral("999")) << "record " << n;
            else
                EXPECT_TRUE(isBooking(db, n)) << "record " << n;
        }
    });
    EXPECT_FALSE(QFile::exists(file + ".DBF-journal"));

    for (const QByteArray& begun : {QByteArray(), QByteArray("VLK")}) {
        SCOPED_TRACE(begun.size());
        QFile journal(file + ".DBF-journal");
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(begun);
        journal.close();
        openBesideHolder([&](DBSERVER& db) {
            EXPECT_FALSE(QFile::exists(file + ".DBF-journal")) << "the open did not wait for the lock";
            EXPECT_EQ(db.LASTREC(), kept);
        });
    }
}

TEST_F(CrashTest, OpeningAndClosingWithoutAChangeWritesNothing)
{
    const QString file = makeTable("M0EADB", 2000);
    // Old enough that any write would show in the time.
    for (const char* ext : {".DBF", ".CDX"}) {
        QFile f(file + ext);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)), QFileDevice::FileModificationTime));
    }
    const QByteArray dbf = fileBytes(file + ".DBF"), cdx = fileBytes(file + ".CDX");
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        for (const auto& [name, expr] : bookingTags) {
            ASSERT_TRUE(db.SETORDER(QString::fromLatin1(name)));
            db.GOTOP();
            db.SKIP(5);
            db.GOBOTTOM();
            db.SEEK("2", true);
        }
        ASSERT_TRUE(db.COMMIT());
        DBSERVER second(file);
        second.GOTO(7);
        EXPECT_FALSE(second.FIELDGET("KTO").toString().isEmpty());
    }
    EXPECT_EQ(fileBytes(file + ".DBF"), dbf);
    EXPECT_EQ(fileBytes(file + ".CDX"), cdx);
    for (const char* ext : {".DBF", ".CDX"})
        EXPECT_EQ(QFileInfo(file + ext).lastModified(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7))) << ext;
}

// Another reader's walk of every tag: "<tag> <entries> <1 when sorted>" a
// line each; empty without perl's XBase::Index.
QString otherReaderWalks(const QString& cdx)
{
    QStringList tags;
    for (const auto& [name, expr] : bookingTags)
        tags << QString::fromLatin1(name).left(10).toUpper();
    return otherReader(QStringLiteral("my $f = shift; for my $tag (@ARGV) {"
                                      "my $t = XBase::Index->new($f, tag => $tag, type => 'C') or die;"
                                      "$t->prepare_select; my ($n, $prev) = (0, ''); my $sorted = 1;"
                                      "while (my @k = $t->fetch) { $n++; $sorted = 0 if $k[0] lt $prev; $prev = $k[0]; }"
                                      "print qq($tag $n $sorted\\n); }"),
                       QStringList{cdx} + tags, 300000);
}

TEST_F(CrashTest, PagesFreedByMovedDatesAreTakenAgain)
{
    const int records = 20000;
    const QString file = makeTable("M0EADB", records);
    const qint64 sizeBefore = QFileInfo(file + ".CDX").size();
    qint64 sizeAfterFirst = 0;
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        const int datum = db.FIELDPOS("Datum");
        for (int round = 1; round <= 10; ++round) {
            for (int years : {1, -1}) {
                for (quint32 r = 1001; r <= 3000; ++r) {
                    db.GOTO(r);
                    ASSERT_TRUE(db.FIELDPUT(datum, db.FIELDGET(datum).toDate().addYears(years)));
                }
                ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
            }
            // Without reuse every round trip would add what the first one
            // added. With it, every page a later move needs is a freed one
            // or one of the spare pages the file grew by.
            const qint64 size = QFileInfo(file + ".CDX").size();
            if (round == 1) {
                sizeAfterFirst = size;
                ASSERT_GT(size, sizeBefore);
            }
            EXPECT_EQ(size, sizeAfterFirst) << "round " << round;
            std::printf("round %d: index file %lld bytes\n", round, static_cast<long long>(size));
        }
        EXPECT_EQ(tagsDisagree(file), QString());
    }
    DBSERVER again(file);
    ASSERT_TRUE(again.SETINDEX(file));
    EXPECT_TRUE(again.lastError().isEmpty()) << qPrintable(again.lastError());
    for (quint32 r = 1; r <= quint32(records); r += 997) {
        again.GOTO(r);
        EXPECT_TRUE(isBooking(again, int(r))) << r;
    }
    again.CLOSE();
    EXPECT_EQ(tagsDisagree(file), QString());
    const QString walks = otherReaderWalks(file + ".CDX");
    if (walks.isEmpty())
        GTEST_SKIP() << "perl's XBase::Index absent";
    const QStringList lines = walks.split('\n');
    ASSERT_EQ(lines.size(), int(std::size(bookingTags))) << qPrintable(walks);
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith(QStringLiteral(" %1 1").arg(records))) << qPrintable(line);
}

} // namespace
