// Power cuts in the middle of a commit (platform/testing/powercut.h): the
// image of what the disk may hold after the power went is opened as a
// program started after the cut opens it, and must hold each table exactly
// as before or after the commit under way, its index in step or rebuilt
// with a word, and no journal or temporary file once closed.
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/fileops.h"
#include "platform/table/groupjournal.h"
#include "platform/testing/powercut.h"
#include "platform/testing/refusingdisk.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <set>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace table;
using namespace tabletest;

namespace {

constexpr int Tags = 3;

class PowerCutTest : public VelkaroTest {
protected:
    // The records of a table file, in order.
    static QByteArray recordsOf(const QString& dbf) { return powercut::tableRecords(dbf); }

    QString makeBookings(const QString& folder, int records, const QString& name = "BUCH")
    {
        QDir().mkpath(folder);
        const QString file = folder + name;
        EXPECT_TRUE(DBCREATE(file, bookingFields()));
        DBSERVER db(file);
        for (int n = 1; n <= records; ++n) {
            EXPECT_TRUE(db.APPEND());
            putBooking(db, n);
        }
        EXPECT_TRUE(db.COMMIT());
        for (int i = 0; i < Tags; ++i)
            EXPECT_TRUE(db.CREATEORDER(QString::fromLatin1(bookingTags[i].first), file,
                                       QString::fromLatin1(bookingTags[i].second)));
        return file;
    }

    // The image's bookings table opened with its index, as a program started
    // after the cut opens it; the records then, and what the open said.
    static QByteArray reopen(const powercut::Cut& cut, QString* said = nullptr)
    {
        const QString copy = cut.image + "BUCH";
        {
            DBSERVER db(copy);
            EXPECT_TRUE(db.USED()) << "step " << cut.step << ", seed " << cut.seed << ": "
                                   << qPrintable(db.lastError());
            EXPECT_TRUE(db.USED() && db.SETINDEX(copy)) << qPrintable(db.lastError());
            if (said)
                *said = db.lastError();
        }
        EXPECT_EQ(tagsDisagree(copy), QString()) << "step " << cut.step;
        return recordsOf(copy + ".DBF");
    }

    // The image's bookings as before or after the commit under way, and no
    // journal or file being written left once closed.
    static void holdsBookingsWhole(const powercut::Cut& cut)
    {
        ASSERT_TRUE(cut.holdsBeforeOrAfter("BUCH.DBF", reopen(cut)))
            << "step " << cut.step << " of " << cut.steps << ", seed " << cut.seed;
        ASSERT_FALSE(::testing::Test::HasFailure());
        const QStringList left = powercut::leftovers(cut.image);
        ASSERT_TRUE(left.isEmpty()) << cut.step << ": " << qPrintable(left.join(' '));
    }

    // `work` on 300 bookings with their index, under cuts at `cuts` points
    // and every sync, `seeds` outcomes each, every image checked with
    // holdsBookingsWhole: the steps recorded and the images made.
    std::pair<std::size_t, int> cutBookings(const std::function<void(DBSERVER&, const QString&)>& work, int cuts,
                                            int seeds)
    {
        const QString folder = root + "live/";
        const QString file = makeBookings(folder, 300);
        int images = 0;
        const std::size_t steps = powercut::cutDuring(
            folder, root,
            [&] {
                DBSERVER db(file);
                ASSERT_TRUE(db.SETINDEX(file));
                work(db, file);
            },
            cuts, seeds, [&](const powercut::Cut& cut) {
                ++images;
                holdsBookingsWhole(cut);
            });
        return {steps, images};
    }

    void commitsOverSeveralTables(bool heldElsewhere);

    static void putBooking(DBSERVER& db, int n)
    {
        EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2020, 1, 1).addDays((n * 37) % 900)));
        EXPECT_TRUE(db.FIELDPUT("BA", n % 3 ? "A" : "E"));
        EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("Buchung %1").arg(n)));
        EXPECT_TRUE(db.FIELDPUT("Betrag", QVariant::fromValue(Money::fromCents(n * 125))));
    }

    // Runs `work` (which commits once) on a bookings table of `records`,
    // then cuts the power at `cuts` steps of it (every step when there
    // are fewer), `seeds` outcomes each, and checks every image.
    void cutDuring(const char* what, int records, const std::function<void(DBSERVER&, const QString&)>& work,
                   int cuts = 1000,
                   int seeds = 4)
    {
        const QString folder = root + "live/";
        const QString file = makeBookings(folder, records);
        const QByteArray before = recordsOf(file + ".DBF");
        QByteArray after;
        int images = 0, rebuilt = 0, afterState = 0;
        std::size_t returned = 0; // steps on the disk's way when COMMIT returned
        const std::size_t steps = powercut::cutDuring(
            folder, root, [&] {
                {
                    DBSERVER db(file);
                    ASSERT_TRUE(db.SETINDEX(file));
                    work(db, file);
                    ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
                    returned = powercut::recordedSteps();
                }
                after = recordsOf(file + ".DBF");
            },
            cuts, seeds, [&](const powercut::Cut& cut) {
                ++images;
                const std::size_t step = cut.step, steps = cut.steps;
                QString said;
                const QByteArray now = reopen(cut, &said);
                ASSERT_FALSE(HasFailure()) << what;
                ASSERT_TRUE(now == before || now == after)
                    << what << ": step " << step << " of " << steps << ", seed " << cut.seed << ": "
                    << (now.size() == before.size() ? "same length, other bytes" : "other length");
                // Once the commit returned, only its result may be there.
                if (cut.last || cut.step >= returned) {
                    ASSERT_EQ(now, after) << what << ": step " << step << " of " << steps << " (returned at "
                                          << returned << "), seed " << cut.seed;
                }
                afterState += now == after;
                if (!said.isEmpty()) {
                    EXPECT_TRUE(said.contains("neu aufgebaut")) << qPrintable(said);
                    ++rebuilt;
                }
                const QStringList left = powercut::leftovers(cut.image);
                ASSERT_TRUE(left.isEmpty()) << what << " step " << step << ": " << qPrintable(left.join(' '));
            });
        if (HasFatalFailure())
            return;
        ASSERT_NE(before, after) << what;
        ASSERT_GT(steps, 0u);
        std::printf("%s: %zu steps, %d images, %d after the commit, %d with the index rebuilt\n", what, steps, images,
                    afterState, rebuilt);
        QDir(folder).removeRecursively();
    }
};

TEST_F(PowerCutTest, APostingAndItsBalance)
{
    cutDuring("posting", 300, [](DBSERVER& db, const QString&) {
        db.GOTO(120);
        EXPECT_TRUE(db.FIELDPUT("Saldo", QVariant::fromValue(Money::fromCents(4711))));
        EXPECT_TRUE(db.APPEND());
        PowerCutTest::putBooking(db, 301);
    });
}

TEST_F(PowerCutTest, AChange)
{
    cutDuring("change", 300, [](DBSERVER& db, const QString&) {
        db.GOTO(17);
        EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("geändert")));
        EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2019, 3, 4)));
    });
}

TEST_F(PowerCutTest, ACommitOf5000Appends)
{
    cutDuring(
        "5000 appends", 200,
        [](DBSERVER& db, const QString&) {
            for (int n = 201; n <= 5200; ++n) {
                EXPECT_TRUE(db.APPEND());
                PowerCutTest::putBooking(db, n);
            }
        },
        30, 2);
}

TEST_F(PowerCutTest, ACommitOf8000Changes)
{
    cutDuring(
        "8000 changes", 8000,
        [](DBSERVER& db, const QString&) {
            for (quint32 r = 1; r <= 8000; ++r) {
                db.GOTO(r);
                EXPECT_TRUE(db.FIELDPUT("Betrag", QVariant::fromValue(Money::fromCents(qint64(r) * 3))));
                if (r % 5 == 0) {
                    EXPECT_TRUE(db.FIELDPUT("BA", "U"));
                }
            }
        },
        60, 3);
}

// Two commits in one session, on a journal the first leaves behind: a cut
// in the second can keep the outcome it names ahead but lose its head,
// which shares the sector with the first commit's synced head.
TEST_F(PowerCutTest, TwoCommitsInOneSession)
{
    const auto [steps, images] = cutBookings(
        [](DBSERVER& db, const QString&) {
            for (int round = 0; round < 2; ++round) {
                ASSERT_TRUE(db.APPEND());
                putBooking(db, 301 + round);
                for (quint32 r = 10; r <= 200; r += 19) {
                    db.GOTO(r + quint32(round));
                    ASSERT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("Runde %1").arg(round)));
                }
                ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
            }
        },
        1000, 4);
    ASSERT_GT(steps, 0u);
    std::printf("two commits: %zu steps, %d images\n", steps, images);
}

// Commits large enough that the journal fills after a dozen of them: each
// rests in it until the table is synced, which happens when the journal is
// full, and the next one starts it again. A cut anywhere loses no commit
// that was reported, also while the table is synced or the journal begun
// again.
TEST_F(PowerCutTest, CommitsFillingTheJournalAndStartingItAgain)
{
    std::set<QByteArray> begun; // the salts the journal began with
    const auto [steps, images] = cutBookings(
        [&](DBSERVER& db, const QString& file) {
            for (int round = 0; round < 30; ++round) {
                for (quint32 r = 1 + quint32(round % 3); r <= 300; r += 3) {
                    db.GOTO(r);
                    ASSERT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("Runde %1").arg(round)));
                }
                ASSERT_TRUE(db.APPEND());
                putBooking(db, 301 + round);
                ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
                begun.insert(fileBytes(file + ".DBF-journal").mid(8, 8));
            }
        },
        100, 3);
    ASSERT_GT(steps, 0u);
    EXPECT_GE(begun.size(), 2u); // it filled and began again
    std::printf("commits filling the journal: %zu steps, %d images\n", steps, images);
}

// Small commits resting in the journal, a large one that syncs the table
// and retires them, then a small one that begins the journal again: no cut
// brings back a retired commit's part beside the new one.
TEST_F(PowerCutTest, ALargeCommitAfterRestingOnesAndASmallOneAfterIt)
{
    const auto [steps, images] = cutBookings(
        [](DBSERVER& db, const QString&) {
            auto remark = [&](int round) {
                db.GOTO(2);
                ASSERT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("Stand %1").arg(round)));
                ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
            };
            for (int round = 1; round <= 3; ++round)
                remark(round);
            for (int n = 301; n <= 700; ++n) {
                ASSERT_TRUE(db.APPEND());
                putBooking(db, n);
            }
            ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
            ASSERT_TRUE(db.APPEND());
            putBooking(db, 701);
            remark(4);
        },
        1000, 6);
    ASSERT_GT(steps, 0u);
    std::printf("resting, large, small: %zu steps, %d images\n", steps, images);
}

// A program stopped in a commit left its journal beside a table it had
// changed: the next open puts the table back. A cut while it does so
// leaves the table as the journal put it back, or the journal to do it
// again; never the stopped commit's bytes without their journal.
TEST_F(PowerCutTest, AnOpenPuttingBackAStoppedCommit)
{
    const QString folder = root + "live/";
    const QString file = makeBookings(folder, 300);
    const QByteArray before = recordsOf(file + ".DBF");
    {
        DbfFile f;
        QString error;
        ASSERT_TRUE(f.open(file + ".DBF", false, true, &error)) << qPrintable(error);
        ASSERT_TRUE(f.beginJournal(&error)) << qPrintable(error);
        f.expectRecords(305);
        const int remark = findField(f.fields(), QStringLiteral("Bemerkung"));
        ASSERT_GE(remark, 0);
        QByteArray rec(f.recordLength(), '\0');
        for (std::uint32_t r = 7; r <= 300; r += 11) {
            ASSERT_TRUE(f.readRecord(r, rec.data()));
            ASSERT_TRUE(encodeField(f.fields()[remark], QStringLiteral("angehalten %1").arg(r), rec.data(), nullptr));
            ASSERT_TRUE(f.writeRecord(r, rec.constData()));
        }
        for (std::uint32_t r = 301; r <= 305; ++r)
            ASSERT_TRUE(f.writeRecords(r, 1, rec.constData()));
        ASSERT_TRUE(f.commit());
        f.close(); // stopped: the journal stays
    }
    ASSERT_NE(recordsOf(file + ".DBF"), before);
    ASSERT_TRUE(QFile::exists(DbfFile::journalPath(file + ".DBF")));
    int images = 0;
    const std::size_t steps = powercut::cutDuring(
        folder, root,
        [&] {
            DBSERVER db(file);
            ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
            ASSERT_TRUE(db.SETINDEX(file)) << qPrintable(db.lastError());
        },
        1000, 4, [&](const powercut::Cut& cut) {
            ++images;
            ASSERT_EQ(reopen(cut), before) << "step " << cut.step << " of " << cut.steps << ", seed " << cut.seed;
            ASSERT_FALSE(HasFailure());
            const QStringList left = powercut::leftovers(cut.image);
            ASSERT_TRUE(left.isEmpty()) << cut.step << ": " << qPrintable(left.join(' '));
        });
    ASSERT_GT(steps, 0u);
    std::printf("open putting back: %zu steps, %d images\n", steps, images);
}

// Over the recording disk: refuses the first sync of the table file (the
// first one whose name ends so, after `passing` of them went through), as
// a failing disk does, and passes everything else on.
class RefusingTableSyncOnce : public os::DiskIo {
public:
    explicit RefusingTableSyncOnce(os::DiskIo& inner, const QString& table = ".DBF", int passing = 0)
        : m_inner(inner), m_table(table), m_passing(passing)
    {
    }
    ssize_t pwrite(int fd, const void* b, size_t n, off_t at) override { return m_inner.pwrite(fd, b, n, at); }
    ssize_t pwritev(int fd, const iovec* p, int n, off_t at) override { return m_inner.pwritev(fd, p, n, at); }
    int ftruncate(int fd, off_t length) override { return m_inner.ftruncate(fd, length); }
    int syncData(int fd) override
    {
        if (!m_refused && openFilePath(fd).endsWith(m_table) && m_passing-- <= 0) {
            m_refused = true;
            outcome = powercut::tableRecords(openFilePath(fd));
            const QDir folder = QFileInfo(openFilePath(fd)).dir();
            for (const QString& name : folder.entryList({"*.DBF"}, QDir::Files))
                besides[name] = powercut::tableRecords(folder.filePath(name));
            errno = EIO;
            return -1;
        }
        return m_inner.syncData(fd);
    }
    int syncPath(const char* path, int flags) override { return m_inner.syncPath(path, flags); }
    int create(const char* path, int flags, mode_t mode) override { return m_inner.create(path, flags, mode); }
    int makeTemporary(char* pattern, int flags) override { return m_inner.makeTemporary(pattern, flags); }
    int makeFolder(const char* path, mode_t mode) override { return m_inner.makeFolder(path, mode); }
    int rename(const char* from, const char* to) override { return m_inner.rename(from, to); }
    int unlink(const char* path) override { return m_inner.unlink(path); }
    bool refused() const { return m_refused; }
    // The records the commit had written when its sync was refused, and
    // those of every table beside it then, by file name.
    QByteArray outcome;
    std::map<QString, QByteArray> besides;

private:
    os::DiskIo& m_inner;
    QString m_table;
    int m_passing;
    bool m_refused = false;
};

// A commit whose table the disk refuses to sync, after every write of it
// went through, is refused and rolled back. A cut before COMMIT answers may
// find it whole; one after the answer never brings it back. (A commit too
// large to keep its new bytes in the journal: a small one syncs the journal
// alone and leaves the table's sync to later.)
TEST_F(PowerCutTest, ARefusedCommitStaysRefusedThroughACutInItsRollBack)
{
    const QString folder = root + "live/";
    const QString file = makeBookings(folder, 300);
    const QByteArray before = recordsOf(file + ".DBF");
    int images = 0, whole = 0;
    std::size_t refusedAt = 0;
    QByteArray outcome;
    const std::size_t steps = powercut::cutDuring(
        folder, root,
        [&] {
            os::DiskIo& recording = os::diskIo();
            RefusingTableSyncOnce refusing(recording);
            os::setDiskIo(&refusing);
            {
                DBSERVER db(file);
                ASSERT_TRUE(db.SETINDEX(file));
                db.GOTO(120);
                EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("abgelehnt")));
                for (int n = 301; n <= 700; ++n) {
                    EXPECT_TRUE(db.APPEND());
                    PowerCutTest::putBooking(db, n);
                }
                EXPECT_FALSE(db.COMMIT());
                EXPECT_TRUE(refusing.refused());
                // Told to the caller only now, after the roll-back.
                refusedAt = powercut::recordedSteps();
            }
            outcome = refusing.outcome;
            os::setDiskIo(&recording);
            EXPECT_EQ(recordsOf(file + ".DBF"), before);
        },
        1000, 4, [&](const powercut::Cut& cut) {
            ++images;
            const QByteArray now = reopen(cut);
            ASSERT_FALSE(HasFailure());
            if (cut.step < refusedAt && now == outcome)
                ++whole;
            else
                ASSERT_EQ(now, before) << "step " << cut.step << " of " << cut.steps << " (refused at "
                                       << refusedAt << "), seed " << cut.seed;
        });
    ASSERT_GT(steps, refusedAt);
    ASSERT_NE(outcome, before);
    std::printf("refused commit: %zu steps, refused at %zu, %d images, %d with it whole\n", steps, refusedAt,
                images, whole);
}

// A table made and filled at once: the records its first COMMIT reported
// must not go with a folder entry the disk never got.
TEST_F(PowerCutTest, AFirstCommitIntoATableJustCreated)
{
    const QString folder = root + "live/";
    QDir().mkpath(folder);
    const QString file = folder + "NEU";
    QByteArray filled;
    std::size_t returned = 0;
    int images = 0, missing = 0;
    const std::size_t steps = powercut::cutDuring(
        folder, root,
        [&] {
            ASSERT_TRUE(DBCREATE(file, bookingFields()));
            DBSERVER db(file);
            for (int n = 1; n <= 3; ++n) {
                ASSERT_TRUE(db.APPEND());
                putBooking(db, n);
            }
            ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
            returned = powercut::recordedSteps();
            filled = recordsOf(file + ".DBF");
        },
        1000, 4, [&](const powercut::Cut& cut) {
            ++images;
            // Opened first, as the next program opens it: a journal there is dealt with.
            const bool there = QFileInfo::exists(cut.image + "NEU.DBF");
            if (there) {
                DBSERVER db(cut.image + "NEU");
                ASSERT_TRUE(db.USED()) << "step " << cut.step << ": " << qPrintable(db.lastError());
            }
            const QByteArray now = recordsOf(cut.image + "NEU.DBF");
            // A missing table is made again by the next program, which
            // clears what a creation cut short left.
            if (!there) {
                ASSERT_TRUE(DBCREATE(cut.image + "NEU", bookingFields()));
            }
            if (cut.last || cut.step >= returned) {
                ASSERT_EQ(now, filled) << "step " << cut.step << " of " << cut.steps << " (returned at " << returned
                                       << "), seed " << cut.seed;
            } else {
                // No table yet, the empty one, or the records whole.
                missing += now == "absent";
                ASSERT_TRUE(now == "absent" || now.isEmpty() || now == filled)
                    << "step " << cut.step << ", seed " << cut.seed;
            }
            const QStringList left = powercut::leftovers(cut.image);
            ASSERT_TRUE(left.isEmpty()) << cut.step << ": " << qPrintable(left.join(' '));
        });
    ASSERT_FALSE(filled.isEmpty());
    ASSERT_GE(steps, returned);
    EXPECT_GT(missing, 0); // the cuts reach back before the table was there
    std::printf("a first commit: %zu steps, %d images\n", steps, images);
}

// A table copied over another (a new client takes its account plan from
// an older one): the old table or the whole copy, the copy once it returned.
TEST_F(PowerCutTest, ATableCopiedOverAnother)
{
    const QString folder = root + "live/";
    const QString target = makeBookings(folder, 40);
    const QString source = makeBookings(root + "source/", 700);
    const QByteArray old = recordsOf(target + ".DBF"), copied = recordsOf(source + ".DBF");
    ASSERT_NE(old, copied);
    int images = 0, after = 0;
    const std::size_t steps = powercut::cutDuring(
        folder, root + "images/", [&] { ASSERT_TRUE(copyFile(source + ".DBF", target + ".DBF")); }, 1000, 4,
        [&](const powercut::Cut& cut) {
            ++images;
            const QByteArray now = recordsOf(cut.image + "BUCH.DBF");
            ASSERT_TRUE(now == old || now == copied) << "step " << cut.step << " of " << cut.steps << ", seed "
                                                     << cut.seed << ": " << now.size() << " bytes";
            if (cut.last) {
                ASSERT_EQ(now, copied) << "seed " << cut.seed;
            }
            after += now == copied;
        });
    ASSERT_GT(steps, 0u);
    EXPECT_GT(after, 0);
    std::printf("a copy: %zu steps, %d images, %d with the copy\n", steps, images, after);
}

TEST_F(PowerCutTest, AnIndexRewrite)
{
    cutDuring(
        "index rewrite", 2000,
        [](DBSERVER& db, const QString& file) {
            db.GOTO(5);
            EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("vor dem neuen Index")));
            EXPECT_TRUE(db.CREATEORDER(QString::fromLatin1(bookingTags[Tags].first), file,
                                       QString::fromLatin1(bookingTags[Tags].second)));
        },
        80, 3);
}

// Commits resting over closes and reopens, an index built between them,
// a refused one between them: no cut loses a reported commit.
TEST_F(PowerCutTest, RestingCommitsAcrossReopensAndAnIndexBuild)
{
    const auto [steps, images] = cutBookings(
        [](DBSERVER& first, const QString& file) {
            first.CLOSE();
            for (int session = 0; session < 3; ++session) {
                DBSERVER db(file);
                ASSERT_TRUE(db.SETINDEX(file));
                for (int round = 0; round < 2; ++round) {
                    db.GOTO(quint32(2 + session));
                    ASSERT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("S%1 R%2").arg(session).arg(round)));
                    ASSERT_TRUE(db.APPEND());
                    putBooking(db, 400 + session * 2 + round);
                    ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
                }
                if (session == 1) {
                    ASSERT_TRUE(db.CREATEORDER("XBEM", file, "Bemerkung"));
                    db.GOTO(7);
                    ASSERT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("nach dem Index")));
                    ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
                }
                db.CLOSE();
            }
        },
        400, 4);
    ASSERT_GT(steps, 0u);
    std::printf("resting across reopens: %zu steps, %d images\n", steps, images);
}

// A change committed through an index file other than the table's own,
// the power cut before the close synced that file's pages: the open after
// the cut has the table as committed (or as before), and the other index
// file loaded with it follows the table or is built again.
TEST_F(PowerCutTest, AChangeThroughAnotherIndexFile)
{
    const QString folder = root + "live/";
    const QString file = makeBookings(folder, 300);
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.CREATEORDER("BEM", folder + "ANDERE", "Bemerkung"));
    }
    int images = 0;
    const std::size_t steps = powercut::cutDuring(
        folder, root,
        [&] {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(folder + "ANDERE")) << qPrintable(db.lastError());
            db.GOTO(150);
            ASSERT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("Buchung 150 neu")));
            ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
        },
        1000, 4, [&](const powercut::Cut& cut) {
            ++images;
            const QString copy = cut.image + "BUCH";
            bool holdsOld = false, foundOld = false;
            QString said;
            {
                DBSERVER db(copy);
                ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
                ASSERT_TRUE(db.SETINDEX(cut.image + "ANDERE")) << qPrintable(db.lastError());
                said = db.lastError();
                ASSERT_TRUE(db.SETORDER(QStringLiteral("BEM")));
                db.GOTO(150);
                holdsOld = db.FIELDGET("Bemerkung").toString().trimmed() == QStringLiteral("Buchung 150");
                foundOld = db.SEEK(QStringLiteral("Buchung 150").leftJustified(24)) && db.RECNO() == 150;
            }
            ASSERT_EQ(foundOld, holdsOld) << "step " << cut.step << " of " << cut.steps << ", seed " << cut.seed
                                          << ": " << qPrintable(said);
            const QString disagree = tagsDisagree(copy, cut.image + "ANDERE");
            ASSERT_TRUE(disagree.isEmpty())
                << "step " << cut.step << " of " << cut.steps << ", seed " << cut.seed << ": " << qPrintable(disagree);
        });
    ASSERT_GT(steps, 0u);
    std::printf("a change through another index file: %zu steps, %d images\n", steps, images);
}

// Commits over several tables, each with its index, one after another in
// one session, after a commit of two of them that rests in its journal:
// the first over three tables, the second over two refused at the second
// table's journal (after the first table's holds its new bytes and
// outcome on the disk), the third over two made. A cut anywhere finds the
// tables all as before the commit under way or all as after it, and after
// it answered only its outcome (when refused: as before), also where the
// disk kept its writes in order up to the cut, as after a kill. The tables
// are opened after the cut in changing order, each closed before the next
// opens (a marker must outlive the first table put back); once all are
// closed, no journal or marker is left.
TEST_F(PowerCutTest, CommitsOverSeveralTables)
{
    // Also where another process holds the first table's marker: each
    // commit then uses a marker of its own.
    for (const bool heldElsewhere : {false, true})
        commitsOverSeveralTables(heldElsewhere);
}

void PowerCutTest::commitsOverSeveralTables(bool heldElsewhere)
{
    SCOPED_TRACE(heldElsewhere ? "marker held elsewhere" : "marker kept");
    const QString folder = root + "live/";
    // The first commit also writes a third table: the marker kept for the
    // next ones was longer once.
    const QStringList names = {"BUCH", "BELEG", "ZUSATZTABELLE"};
    const QString a = makeBookings(folder, 300), b = makeBookings(folder, 200, names[1]),
                  c = makeBookings(folder, 100, names[2]);
    int holder = -1;
    if (heldElsewhere) {
        holder = ::open(QFile::encodeName(folder + "BUCH.DBF-groupjournal").constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_TRUE(holder >= 0 && ::flock(holder, LOCK_EX | LOCK_NB) == 0);
    }
    const auto all = [&names](const QString& dir) {
        QList<QByteArray> out;
        for (const QString& name : names)
            out << recordsOf(dir + name + ".DBF");
        return out;
    };
    // The states between the commits over several tables, and the step each returned at.
    std::vector<QList<QByteArray>> states;
    std::vector<std::size_t> returned;
    int images = 0;
    const std::size_t steps = powercut::cutDuring(
        folder, root,
        [&] {
            os::DiskIo& recording = os::diskIo();
            RefusingTableSyncOnce refusing(recording, "BELEG.DBF-journal");
            {
                DBSERVER da(a), db(b), dc(c);
                ASSERT_TRUE(da.SETINDEX(a) && db.SETINDEX(b) && dc.SETINDEX(c));
                for (DBSERVER* d : {&da, &db}) {
                    d->GOTO(3);
                    EXPECT_TRUE(d->FIELDPUT("Bemerkung", QStringLiteral("vorher")));
                    EXPECT_TRUE(d->COMMIT());
                }
                returned.push_back(powercut::recordedSteps());
                states.push_back(all(folder));
                for (int round = 0; round < 3; ++round) {
                    const bool refuse = round == 1;
                    if (refuse)
                        os::setDiskIo(&refusing);
                    CommitTogether together({&da, &db, round == 0 ? &dc : nullptr});
                    da.GOTO(120 + quint32(round));
                    EXPECT_TRUE(da.FIELDPUT("Saldo", QVariant::fromValue(Money::fromCents(4711 + round))));
                    EXPECT_TRUE(da.APPEND());
                    putBooking(da, 301 + round);
                    EXPECT_TRUE(da.COMMIT()); // held: goes with the others
                    db.GOTO(7 + quint32(round));
                    EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("Beleg %1").arg(round)));
                    EXPECT_TRUE(db.APPEND());
                    putBooking(db, 201 + round);
                    if (round == 0) {
                        dc.GOTO(9);
                        EXPECT_TRUE(dc.FIELDPUT("Bemerkung", QStringLiteral("dazu")));
                    }
                    EXPECT_EQ(together.commit(), !refuse) << qPrintable(db.lastError());
                    EXPECT_EQ(together.refused(), refuse ? &db : nullptr);
                    if (refuse) {
                        EXPECT_TRUE(refusing.refused());
                        EXPECT_TRUE(db.lastError().contains("BELEG")) << qPrintable(db.lastError());
                        together.discard();
                        os::setDiskIo(&recording);
                    }
                    returned.push_back(powercut::recordedSteps());
                    states.push_back(all(folder));
                }
            }
            os::setDiskIo(&recording);
        },
        200, 3, [&](const powercut::Cut& cut) {
            ++images;
            // Opened one at a time, each closed before the next opens, in
            // an order that changes from image to image.
            QList<QByteArray> now = {{}, {}, {}};
            for (qsizetype i = 0; i < names.size(); ++i) {
                const qsizetype k = (i + qsizetype(cut.step + cut.seed)) % names.size();
                const QString copy = cut.image + names[k];
                {
                    DBSERVER d(copy);
                    ASSERT_TRUE(d.USED() && d.SETINDEX(copy))
                        << "step " << cut.step << " of " << cut.steps << ", seed " << cut.seed << ": "
                        << qPrintable(d.lastError());
                }
                EXPECT_EQ(tagsDisagree(copy), QString()) << "step " << cut.step;
                now[k] = recordsOf(copy + ".DBF");
            }
            ASSERT_FALSE(HasFailure());
            const QStringList left = powercut::leftovers(cut.image);
            ASSERT_TRUE(left.isEmpty()) << cut.step << ": " << qPrintable(left.join(' '));
            if (cut.step < returned.front()) {
                for (qsizetype k = 0; k < names.size(); ++k)
                    ASSERT_TRUE(cut.holdsBeforeOrAfter(names[k] + ".DBF", now[k])) << qPrintable(names[k]);
                return;
            }
            // The commit under way: the first that had not returned.
            std::size_t r = 1;
            while (r < returned.size() && cut.step >= returned[r])
                ++r;
            const bool settled = r == returned.size() || cut.last;
            const auto& was = states[r - 1];
            QStringList found;
            for (qsizetype k = 0; k < names.size(); ++k)
                found << names[k] + (now[k] == was[k] ? " before" : " other");
            ASSERT_TRUE(now == (settled ? states.back() : was) || (!settled && now == states[r]))
                << "step " << cut.step << " of " << cut.steps << ", commit " << r << ", seed " << cut.seed << ": "
                << qPrintable(found.join(", "));
        });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(states.size(), 4u);
    EXPECT_NE(states[1], states[0]);
    EXPECT_EQ(states[2], states[1]); // refused
    EXPECT_NE(states[3], states[2]);
    if (holder >= 0)
        ::close(holder);
    std::printf("commits over several tables%s: %zu steps, %d images\n",
                heldElsewhere ? " (marker held elsewhere)" : "", steps, images);
    QDir(folder).removeRecursively();
}

// Over the recording disk, one of the ways a commit over BUCH and BELEG
// may meet: the disk refuses the second sync of BUCH's marker (its
// retirement, synced where a table's part is too large to be held whole
// in its journal) once; or the first (it names the tables); another process opening a table beside `table`
// settles the markers there just as the first one is made, before its
// maker locks it; the disk refuses to write the start of BELEG's journal
// where a commit's end marks it (shorter than a part's head); or it
// refuses the first sync of BELEG's journal, and then two of BUCH's (as
// BUCH is put back: its journal's, its table's).
class MeddlingDisk : public RefusingTableSyncOnce {
public:
    enum Way { MarkerRetirementRefused, MarkerRefused, MarkerSettledAsMade, JournalEndRefused, PutBackRefused };
    MeddlingDisk(os::DiskIo& inner, Way way, const QString& table)
        : RefusingTableSyncOnce(inner,
                                way == MarkerRetirementRefused || way == MarkerRefused ? "BUCH.DBF-groupjournal"
                                : way == PutBackRefused                              ? "BELEG.DBF-journal"
                                                                                     : "no file ends so",
                                way == MarkerRetirementRefused ? 1 : 0),
          m_way(way), m_table(table)
    {
    }
    int syncData(int fd) override
    {
        const QString path = openFilePath(fd);
        if (m_way == PutBackRefused && refused() && m_putBackRefused < 2
            && (path.endsWith("BUCH.DBF") || path.endsWith("BUCH.DBF-journal"))) {
            ++m_putBackRefused;
            errno = EIO;
            return -1;
        }
        return RefusingTableSyncOnce::syncData(fd);
    }
    ssize_t pwrite(int fd, const void* b, size_t n, off_t at) override
    {
        if (m_way == JournalEndRefused && n < 64 && at == 0 && openFilePath(fd).endsWith("BELEG.DBF-journal")) {
            ++writesRefused;
            errno = EIO;
            return -1;
        }
        return RefusingTableSyncOnce::pwrite(fd, b, n, at);
    }
    int create(const char* path, int flags, mode_t mode) override
    {
        const int fd = RefusingTableSyncOnce::create(path, flags, mode);
        if (fd >= 0 && m_way == MarkerSettledAsMade && !m_settled
            && QFile::decodeName(path).contains("-groupjournal")) {
            m_settled = true;
            groupjournal::settle(m_table);
        }
        return fd;
    }
    int writesRefused = 0;

private:
    Way m_way;
    QString m_table;
    bool m_settled = false;
    int m_putBackRefused = 0;
};

// A commit over two tables meeting each way above (refused where the
// marker's retirement is), then one more over them on a sound disk. A cut
// anywhere finds both tables as the last answer left them or both as the
// commit under way leaves them, and once it answered, as it answered.
TEST_F(PowerCutTest, ACommitOverTwoTablesMeetingAFaultAndOneAfterIt)
{
    using Way = MeddlingDisk::Way;
    for (const Way way : {Way::MarkerRetirementRefused, Way::MarkerRefused, Way::MarkerSettledAsMade,
                          Way::JournalEndRefused, Way::PutBackRefused}) {
        SCOPED_TRACE(int(way));
        const bool refused = way != Way::MarkerSettledAsMade && way != Way::JournalEndRefused;
        using State = std::pair<QByteArray, QByteArray>;
        const auto change = [&](DBSERVER& da, DBSERVER& db, int round) {
            da.GOTO(120 + quint32(round));
            EXPECT_TRUE(da.FIELDPUT("Bemerkung", QStringLiteral("zusammen %1").arg(round)));
            EXPECT_TRUE(da.APPEND());
            putBooking(da, 301 + round);
            if (round == 0 && way == Way::MarkerRetirementRefused) {
                for (int n = 302; n < 702; ++n) {
                    EXPECT_TRUE(da.APPEND());
                    putBooking(da, n);
                }
            }
            db.GOTO(7 + quint32(round));
            EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("zusammen %1").arg(round)));
        };
        // The first commit made on a sound disk: where BELEG's journal
        // sync is refused, the disk may have kept it, and a cut before the
        // answer may find the commit made from the journals.
        State made;
        {
            const QString sound = root + "sound/";
            const QString a = makeBookings(sound, 300), b = makeBookings(sound, 200, "BELEG");
            {
                DBSERVER da(a), db(b);
                CommitTogether together({&da, &db});
                change(da, db, 0);
                EXPECT_TRUE(together.commit());
            }
            made = {recordsOf(a + ".DBF"), recordsOf(b + ".DBF")};
            QDir(sound).removeRecursively();
        }
        const QString folder = root + "live/";
        const QString a = makeBookings(folder, 300), b = makeBookings(folder, 200, "BELEG");
        const auto state = [&] { return State{recordsOf(a + ".DBF"), recordsOf(b + ".DBF")}; };
        // Before; what the first commit may leave and what it answered;
        // what the second leaves.
        std::vector<State> states = {state()};
        std::vector<std::size_t> returned;
        int images = 0;
        powercut::cutDuring(
            folder, root,
            [&] {
                os::DiskIo& recording = os::diskIo();
                MeddlingDisk meddling(recording, way, a + ".DBF");
                {
                    DBSERVER da(a), db(b);
                    ASSERT_TRUE(da.SETINDEX(a) && db.SETINDEX(b));
                    for (int round = 0; round < 2; ++round) {
                        CommitTogether together({&da, &db});
                        change(da, db, round);
                        if (round == 0)
                            os::setDiskIo(&meddling);
                        EXPECT_EQ(together.commit(), round == 1 || !refused) << qPrintable(db.lastError());
                        os::setDiskIo(&recording);
                        returned.push_back(powercut::recordedSteps());
                        if (round == 0 && refused) {
                            together.discard();
                            EXPECT_TRUE(meddling.refused());
                            states.push_back(way == Way::MarkerRefused    ? states[0]
                                             : way == Way::PutBackRefused ? made
                                                                          : State{meddling.besides["BUCH.DBF"],
                                                                                  meddling.besides["BELEG.DBF"]});
                        } else {
                            states.push_back(state());
                        }
                        if (round == 0)
                            states.push_back(state());
                    }
                }
                EXPECT_TRUE(way != Way::JournalEndRefused || meddling.writesRefused > 0);
            },
            300, 3, [&](const powercut::Cut& cut) {
                ++images;
                State now;
                for (const QString& name : {QStringLiteral("BUCH"), QStringLiteral("BELEG")}) {
                    const QString copy = cut.image + name;
                    {
                        DBSERVER d(copy);
                        ASSERT_TRUE(d.USED() && d.SETINDEX(copy)) << "step " << cut.step << ": "
                                                                   << qPrintable(d.lastError());
                    }
                    (name == "BUCH" ? now.first : now.second) = recordsOf(copy + ".DBF");
                }
                const std::size_t under = cut.step < returned[0] ? 0 : cut.step < returned[1] ? 1 : 2;
                const State& answered = states[under == 0 ? 0 : under == 1 ? 2 : 3];
                const State& made = states[under == 0 ? 1 : 3];
                ASSERT_TRUE(now == made || (!cut.last && now == answered))
                    << "step " << cut.step << " of " << cut.steps << " (answered at " << returned[0] << ", "
                    << returned[1] << "), seed " << cut.seed << ": BUCH "
                    << (now.first == answered.first ? "as answered" : now.first == made.first ? "made" : "other")
                    << ", BELEG "
                    << (now.second == answered.second ? "as answered" : now.second == made.second ? "made" : "other");
                const QStringList left = powercut::leftovers(cut.image);
                ASSERT_TRUE(left.isEmpty()) << cut.step << ": " << qPrintable(left.join(' '));
            });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(states.size(), 4u);
        EXPECT_EQ(states[1] == states[0], way == Way::MarkerRefused);
        EXPECT_EQ(states[2], refused ? states[0] : states[1]);
        EXPECT_NE(states[3], states[2]);
        std::printf("commit over two tables meeting fault %d and one after it: %d images\n", int(way), images);
        QDir(folder).removeRecursively();
    }
}

} // namespace
