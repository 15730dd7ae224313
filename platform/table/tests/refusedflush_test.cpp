// Commits the disk refuses, commits held for work that must be stored
// whole, and indexes loaded or built while changes are held: what the
// cursors count and find, and what the files hold afterwards.
#include "platform/os/filesync.h"
#include "platform/table/dbserver.h"
#include "platform/testing/refusingdisk.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QFile>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using namespace table;
using namespace tabletest;

namespace {

// The next sync of any file fails; those after it go through.
int refusals = 0;
bool refuseOnce(int) { return refusals-- <= 0; }

// Wide records, so that a change of some thousand of them is more than
// the held records may take.
QList<FieldDef> wideFields()
{
    QList<FieldDef> f;
    for (int i = 1; i <= 16; ++i)
        f.append({QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')), FieldType::Character, 254, 0});
    return f;
}

// Records beyond the 64 MB of held records, at 4065 bytes each.
constexpr int Many = 16600;

class RefusedFlushTest : public VelkaroTest {
protected:
    void TearDown() override
    {
        os::setSyncHook(nullptr);
        VelkaroTest::TearDown();
    }

    QString table(int records)
    {
        const QString file = root + "WIDE";
        EXPECT_TRUE(DBCREATE(file, wideFields()));
        DBSERVER db(file);
        for (int n = 1; n <= records; ++n) {
            EXPECT_TRUE(db.APPEND());
            EXPECT_TRUE(db.FIELDPUT("F01", QStringLiteral("alt %1").arg(n)));
        }
        EXPECT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
        return file;
    }

    // A bookings table of `count` records, KTO 101 on, with the tag EAKTO
    // on KTO; its path without extension.
    QString bookings(int count)
    {
        const QString file = root + "M0EADB";
        EXPECT_TRUE(DBCREATE(file, bookingFields()));
        DBSERVER db(file);
        for (int n = 1; n <= count; ++n) {
            EXPECT_TRUE(db.APPEND());
            EXPECT_TRUE(db.FIELDPUT("KTO", QString::number(100 + n)));
        }
        EXPECT_TRUE(db.CREATEORDER("EAKTO", file, "KTO"));
        return file;
    }

    // Records 1 .. LASTREC whose F02 is "neu"; -1 when one cannot be read.
    static int changed(DBSERVER& db)
    {
        int n = 0;
        for (quint32 r = 1; r <= db.LASTREC(); ++r) {
            QByteArray rec;
            if (!db.readRecordAt(r, rec))
                return -1;
            n += db.fieldIn(rec, 2).toString().trimmed() == "neu";
        }
        return n;
    }
};

} // namespace

TEST_F(RefusedFlushTest, ACommitRetriedAfterARefusalStoresTheWholeChangeOrNone)
{
    struct Case {
        const char* what;
        int before;                                 // records of the table
        std::function<void(DBSERVER&)> change;      // the change, `Many` records of it
        quint32 whole;                              // LASTREC with the change stored
    };
    const Case cases[] = {
        {"every record changed", Many, [](DBSERVER& db) {
             for (quint32 r = 1; r <= quint32(Many); ++r) {
                 ASSERT_TRUE(db.GOTO(r));
                 ASSERT_TRUE(db.FIELDPUT("F02", "neu")) << r << qPrintable(db.lastError());
             }
         }, quint32(Many)},
        {"records appended", 10, [](DBSERVER& db) {
             for (int n = 1; n <= Many; ++n) {
                 ASSERT_TRUE(db.APPEND());
                 ASSERT_TRUE(db.FIELDPUT("F02", "neu")) << n << qPrintable(db.lastError());
             }
         }, quint32(10 + Many)},
    };
    // A change larger than the memory kept for held records is written to
    // the table before its commit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = table(c.before);
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.USED());
            c.change(db);
            refusals = 1;
            os::setSyncHook(refuseOnce);
            EXPECT_FALSE(db.COMMIT());
            os::setSyncHook(nullptr);
            // What the cursor holds now: every record it counts can be read,
            // and it holds all of the change or none of it.
            const int held = changed(db);
            EXPECT_TRUE(db.LASTREC() == quint32(c.before) || db.LASTREC() == c.whole) << db.LASTREC();
            EXPECT_TRUE(held == 0 || held == Many) << held;
            EXPECT_TRUE(db.COMMIT() || held == 0) << qPrintable(db.lastError());
        }
        DBSERVER db(file);
        const int stored = changed(db);
        EXPECT_TRUE(stored == 0 || stored == Many) << stored;
        EXPECT_TRUE(db.LASTREC() == quint32(c.before) || db.LASTREC() == c.whole) << db.LASTREC();
        db.CLOSE();
        QFile::remove(file + ".DBF");
    }
}

// Commits held for work that must reach the disk whole: an index loaded or
// built meanwhile by another cursor of the table writes none of it, and a
// discard then leaves nothing of it on the disk.
TEST_F(RefusedFlushTest, HeldCommitsStayHeldWhileAnotherCursorTakesAnIndex)
{
    struct Case {
        const char* what;
        std::function<bool(DBSERVER&, const QString&)> index;
    };
    const Case cases[] = {
        {"index loaded", [](DBSERVER& db, const QString& file) { return db.SETINDEX(file); }},
        {"index built", [](DBSERVER& db, const QString& file) {
             return db.createOrders(file + "X", {{"EAKTO2", "KTO"}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = bookings(20);
        {
            DBSERVER work(file);
            work.holdCommits();
            ASSERT_TRUE(work.APPEND());
            ASSERT_TRUE(work.FIELDPUT("KTO", "999"));
            ASSERT_TRUE(work.COMMIT());
            DBSERVER other(file);
            EXPECT_TRUE(c.index(other, file)) << qPrintable(other.lastError());
            work.discardChanges();
            work.releaseCommits();
            EXPECT_EQ(work.LASTREC(), 20u);
        }
        DBSERVER db(file);
        EXPECT_EQ(db.LASTREC(), 20u);
        db.CLOSE();
        for (const char* ext : {".DBF", ".CDX", "X.CDX"})
            QFile::remove(file + ext);
    }
}

// A key changed while no index of the table was loaded, the index loaded
// before the commit: the commit leaves an index on the disk that finds the
// record by its new key, not by its old one.
TEST_F(RefusedFlushTest, KeysChangedBeforeTheIndexIsLoadedReachIt)
{
    struct Case {
        const char* what;
        bool sameCursor;
    };
    const Case cases[] = {{"the same cursor loads it", true}, {"another cursor loads it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = bookings(20);
        {
            DBSERVER work(file);
            ASSERT_TRUE(work.GOTO(5));
            ASSERT_TRUE(work.FIELDPUT("KTO", "999"));
            DBSERVER other(file);
            DBSERVER& loads = c.sameCursor ? work : other;
            ASSERT_TRUE(loads.SETINDEX(file)) << qPrintable(loads.lastError());
            EXPECT_TRUE(loads.SEEK("999"));
            EXPECT_FALSE(loads.SEEK("105"));
            ASSERT_TRUE(work.COMMIT()) << qPrintable(work.lastError());
        }
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        EXPECT_TRUE(db.SEEK("999"));
        EXPECT_EQ(db.RECNO(), 5u);
        EXPECT_FALSE(db.SEEK("105")) << db.RECNO();
        db.CLOSE();
        for (const char* ext : {".DBF", ".CDX"})
            QFile::remove(file + ext);
    }
}

// A cursor that holds commits and is closed before it lets them go: the
// other cursors' commits reach the disk when they answer.
TEST_F(RefusedFlushTest, ACursorClosedWhileHoldingCommitsHoldsNoOtherCommit)
{
    const QString file = bookings(1);
    DBSERVER other(file);
    {
        DBSERVER holder(file);
        CommitGroup group(&holder);
        holder.CLOSE();
        EXPECT_FALSE(group.commit());
    }
    ASSERT_TRUE(other.GOTO(1));
    ASSERT_TRUE(other.FIELDPUT("KTO", "200"));
    ASSERT_TRUE(other.COMMIT());
    DbfFile disk;
    ASSERT_TRUE(disk.open(file + ".DBF", false, false, nullptr));
    QByteArray rec(disk.recordLength(), '\0');
    ASSERT_TRUE(disk.readRecord(1, rec.data()));
    const int kto = disk.fields()[table::findField(disk.fields(), "KTO")].offset;
    EXPECT_EQ(rec.mid(kto, 3), "200");
}

// The last cursor's close writes what the table holds: when the disk
// refuses it, the close says so and the table stays as its last commit
// left it; a close that stores answers true.
TEST_F(RefusedFlushTest, ACloseTheDiskRefusesAnswersFalseAndStoresNothing)
{
    const QString file = bookings(10);
    auto change = [&](DBSERVER& db) {
        for (quint32 r = 1; r <= 4; ++r) {
            ASSERT_TRUE(db.GOTO(r));
            ASSERT_TRUE(db.FIELDPUT("KTO", "900"));
        }
        ASSERT_TRUE(db.APPEND());
        ASSERT_TRUE(db.FIELDPUT("KTO", "900"));
    };
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        change(db);
        refusals = 1;
        os::setSyncHook(refuseOnce);
        EXPECT_FALSE(db.CLOSE());
        EXPECT_FALSE(db.lastError().isEmpty());
        os::setSyncHook(nullptr);
    }
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        EXPECT_EQ(db.LASTREC(), 10u);
        EXPECT_FALSE(db.SEEK("900"));
        ASSERT_TRUE(db.GOTO(1));
        EXPECT_EQ(db.FIELDGET("KTO").toString().trimmed(), "101");
        change(db);
        EXPECT_TRUE(db.CLOSE()) << qPrintable(db.lastError());
    }
    DBSERVER db(file);
    ASSERT_TRUE(db.SETINDEX(file));
    EXPECT_EQ(db.LASTREC(), 11u);
    int found = 0;
    for (bool at = db.SEEK("900"); at && !db.EoF() && db.FIELDGET("KTO").toString().trimmed() == "900"; db.SKIP())
        ++found;
    EXPECT_EQ(found, 5);
}

// A tag built waits for the next commit or close to be written: a close
// whose writing of it the disk refuses says so, and an open of another
// table on the same cursor passes that answer on instead of dropping it.
TEST_F(RefusedFlushTest, ACloseThatCannotWriteABuiltTagAnswersFalse)
{
    struct Case {
        const char* what;
        std::function<bool(DBSERVER&, const QString&)> close;
    };
    const Case cases[] = {
        {"CLOSE", [](DBSERVER& db, const QString&) { return db.CLOSE(); }},
        {"open of another table", [](DBSERVER& db, const QString& other) { return db.open(other); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = bookings(10);
        const QString other = root + "ANDERE";
        ASSERT_TRUE(DBCREATE(other, bookingFields()));
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.CREATEORDER("EAKTO2", file, "KTO"));
            refusals = 1;
            os::setSyncHook(refuseOnce);
            EXPECT_FALSE(c.close(db, other));
            EXPECT_FALSE(db.lastError().isEmpty());
            EXPECT_FALSE(db.USED()) << "the table that could not be closed whole is closed all the same";
            os::setSyncHook(nullptr);
        }
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(file)) << qPrintable(db.lastError());
            EXPECT_TRUE(db.SETORDER("EAKTO"));
            EXPECT_FALSE(db.SETORDER("EAKTO2"));
            ASSERT_TRUE(db.CREATEORDER("EAKTO2", file, "KTO"));
            EXPECT_TRUE(c.close(db, other)) << qPrintable(db.lastError());
        }
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        EXPECT_TRUE(db.SETORDER("EAKTO2"));
        EXPECT_TRUE(db.SEEK("105"));
        db.CLOSE();
        for (const QString& f : {file + ".DBF", file + ".CDX", other + ".DBF"})
            QFile::remove(f);
    }
}

namespace {
// Every descriptor taken from the point a commit's new index file is in
// place until given back: its pages cannot be read back.
std::vector<int> fillers;
void takeEveryDescriptor(SharedTable::HookPoint at)
{
    if (at != SharedTable::HookPoint::IndexReplaced || !fillers.empty())
        return;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
}
void giveDescriptorsBack()
{
    SharedTable::setTestHook(nullptr);
    for (int fd : fillers)
        ::close(fd);
    fillers.clear();
}
} // namespace

// A commit that writes its index file anew and cannot read it back is on
// the disk all the same: it answers true, the cursor finds the change, and
// the file is written again by the next commit or the close.
TEST_F(RefusedFlushTest, ACommitWhoseNewIndexFileCannotBeReadBackIsStored)
{
    struct Case {
        const char* what;
        bool commitAgain; // else closed right after
    };
    const Case cases[] = {{"another commit", true}, {"the close", false}};
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 512);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = bookings(10);
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(file));
            ASSERT_TRUE(db.CREATEORDER("EAKTO2", file, "KTO"));
            ASSERT_TRUE(db.GOTO(5));
            ASSERT_TRUE(db.FIELDPUT("KTO", "999"));
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
            SharedTable::setTestHook(takeEveryDescriptor);
            const bool stored = db.COMMIT();
            const bool readBack = fillers.empty();
            giveDescriptorsBack();
            ::setrlimit(RLIMIT_NOFILE, &old);
            ASSERT_FALSE(readBack) << "the hook never ran";
            EXPECT_TRUE(stored) << qPrintable(db.lastError());
            EXPECT_TRUE(db.SEEK("999"));
            EXPECT_EQ(db.RECNO(), 5u);
            EXPECT_FALSE(db.SEEK("105"));
            if (c.commitAgain) {
                ASSERT_TRUE(db.GOTO(6));
                ASSERT_TRUE(db.FIELDPUT("KTO", "998"));
                EXPECT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
            }
            EXPECT_TRUE(db.CLOSE()) << qPrintable(db.lastError());
        }
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        EXPECT_TRUE(db.lastError().isEmpty()) << "written again, in step: " << qPrintable(db.lastError());
        ASSERT_TRUE(db.SETORDER("EAKTO2"));
        EXPECT_TRUE(db.SEEK("999"));
        EXPECT_EQ(db.RECNO(), 5u);
        EXPECT_EQ(db.SEEK("998"), c.commitAgain);
        EXPECT_FALSE(db.SEEK("105"));
        db.CLOSE();
        for (const char* ext : {".DBF", ".CDX"})
            QFile::remove(file + ext);
    }
}

namespace {
// The disk as it is, except that once a new index file has taken its name
// and its folder is synced, no descriptor is left: the file is in place
// and cannot be read back. In use from its construction to its end.
class NoDescriptorsOnceIndexIsInPlace : public os::DiskIo {
public:
    NoDescriptorsOnceIndexIsInPlace()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        os::setDiskIo(this);
    }
    ~NoDescriptorsOnceIndexIsInPlace() override
    {
        os::setDiskIo(nullptr);
        ::setrlimit(RLIMIT_NOFILE, &m_old);
    }
    int rename(const char* from, const char* to) override
    {
        m_renamed = QByteArray(to).endsWith(".CDX");
        return DiskIo::rename(from, to);
    }
    int syncPath(const char* path, int flags) override
    {
        const int result = DiskIo::syncPath(path, flags);
        if (m_renamed && (flags & O_DIRECTORY) && !taken) {
            rlimit none = m_old;
            none.rlim_cur = 0; // the writer's own descriptor, closed next, is no help
            taken = ::setrlimit(RLIMIT_NOFILE, &none) == 0;
        }
        return result;
    }
    bool taken = false;

private:
    rlimit m_old{};
    bool m_renamed = false;
};

// Records reached through the tag, walked from top to bottom.
quint32 walked(DBSERVER& db, const char* tag)
{
    quint32 n = 0;
    if (db.SETORDER(tag))
        for (db.GOTOP(); !db.EoF(); db.SKIP())
            ++n;
    return n;
}
} // namespace

// Tags built together go into a new index file; one that cannot be read
// back once in place leaves no tag short of keys: not in the cursor, and
// not in the file the next commit or the close stores.
TEST_F(RefusedFlushTest, TagsBuiltIntoAFileThatCannotBeReadBackFindEveryRecord)
{
    struct Case {
        const char* what;
        bool keyChanged; // a key changed and committed before the close
    };
    const Case cases[] = {{"closed right after", false}, {"a key changed first", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = bookings(10);
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(file));
            bool built = false, taken = false;
            {
                NoDescriptorsOnceIndexIsInPlace disk;
                built = db.createOrders(file, {{"EAKTO2", "KTO"}}, {}, {});
                taken = disk.taken;
            }
            ASSERT_TRUE(taken) << "the index file was never put in place";
            // Answered either way, a tag the table has finds every record.
            if (built || db.SETORDER("EAKTO2")) {
                EXPECT_EQ(walked(db, "EAKTO2"), 10u) << (built ? "built" : "refused, but kept");
                EXPECT_TRUE(db.SEEK("107"));
            }
            if (c.keyChanged) {
                ASSERT_TRUE(db.GOTO(5));
                ASSERT_TRUE(db.FIELDPUT("KTO", "999"));
                EXPECT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
            }
            EXPECT_TRUE(db.CLOSE()) << qPrintable(db.lastError());
        }
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        if (db.SETORDER("EAKTO2")) {
            EXPECT_EQ(walked(db, "EAKTO2"), 10u) << "trusted as: " << qPrintable(db.lastError());
            EXPECT_TRUE(db.SEEK("107"));
        }
        EXPECT_EQ(walked(db, "EAKTO"), 10u);
        db.CLOSE();
        for (const char* ext : {".DBF", ".CDX"})
            QFile::remove(file + ext);
    }
}

// A tag built waits for the next commit or close to be written; another
// index file set on the cursor meanwhile does not make it go unnoticed:
// it is stored, or the close says it is not. So too while commits are
// held, the tag then built in memory only.
TEST_F(RefusedFlushTest, ATagBuiltBeforeAnotherIndexFileIsSetIsStoredOrTheCloseSaysSo)
{
    struct Case {
        const char* what;
        std::function<bool(DBSERVER&, const QString&)> setOther;
        bool held; // commits held from before the tag is built until after the other file is set
        bool newFile; // the tag built into a file not there yet, else into the table's own
    };
    const Case cases[] = {
        {"SETINDEX", [](DBSERVER& db, const QString& other) { return db.SETINDEX(other); }, false, false},
        {"a tag built there", [](DBSERVER& db, const QString& other) { return db.CREATEORDER("XK2", other, "KTO"); },
         false, false},
        {"SETINDEX, commits held", [](DBSERVER& db, const QString& other) { return db.SETINDEX(other); }, true, false},
        {"a tag built there, commits held",
         [](DBSERVER& db, const QString& other) { return db.CREATEORDER("XK2", other, "KTO"); }, true, false},
        {"SETINDEX, commits held, the tag in a new file",
         [](DBSERVER& db, const QString& other) { return db.SETINDEX(other); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = bookings(10);
        const QString other = root + "ANDERE";
        const QString builtIn = c.newFile ? root + "NEU" : file;
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.CREATEORDER("XK", other, "KTO"));
        }
        bool closed = false;
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(file));
            if (c.held)
                db.holdCommits();
            ASSERT_TRUE(db.CREATEORDER("EAKTO2", builtIn, "KTO"));
            ASSERT_TRUE(c.setOther(db, other)) << qPrintable(db.lastError());
            const bool released = !c.held || db.releaseCommits();
            closed = db.CLOSE() && released;
        }
        DBSERVER db(file);
        if (closed) {
            EXPECT_TRUE(db.SETINDEX(builtIn)) << "the close answered true";
            EXPECT_TRUE(db.SETORDER("EAKTO2")) << "the close answered true";
            EXPECT_EQ(walked(db, "EAKTO2"), 10u);
        }
        db.CLOSE();
        for (const QString& f : {file + ".DBF", file + ".CDX", other + ".CDX", builtIn + ".CDX"})
            QFile::remove(f);
    }
}

namespace {
// Syncs of the table file fail; the journal's go through.
bool refuseTableSyncs(int fd)
{
    return !openFilePath(fd).endsWith(".DBF");
}
} // namespace

// A commit whose table sync fails is put back; where the disk refuses the
// put-back's own sync as well, the cursor still counts only records it can
// read and finds each of them through its order.
TEST_F(RefusedFlushTest, APutBackTheDiskRefusesLeavesTheCursorInStep)
{
    const QString file = bookings(10);
    DBSERVER db(file);
    ASSERT_TRUE(db.SETINDEX(file));
    for (int n = 1; n <= 1000; ++n) {
        ASSERT_TRUE(db.APPEND());
        ASSERT_TRUE(db.FIELDPUT("KTO", "500"));
    }
    os::setSyncHook(refuseTableSyncs);
    EXPECT_FALSE(db.COMMIT());
    os::setSyncHook(nullptr);
    int found = 0;
    for (db.GOTOP(); !db.EoF(); db.SKIP())
        ++found;
    EXPECT_EQ(quint32(found), db.LASTREC());
    EXPECT_TRUE(db.SEEK("101"));
    // Tried again on a disk that takes it: stored, and found through the order.
    EXPECT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
    found = 0;
    for (db.GOTOP(); !db.EoF(); db.SKIP())
        ++found;
    EXPECT_EQ(quint32(found), db.LASTREC());
}

// A commit refused to one cursor, then another cursor changes a record and
// is the last to close: the refused commit stays refused, so the close
// stores none of what the table holds, and says so.
TEST_F(RefusedFlushTest, ALastCloseAfterAnotherCursorsRefusedCommitSaysItStoredNothing)
{
    const QString file = bookings(10);
    {
        DBSERVER a(file);
        {
            DBSERVER b(file);
            ASSERT_TRUE(b.GOTO(1));
            ASSERT_TRUE(b.FIELDPUT("KTO", "900"));
            refusals = 1;
            os::setSyncHook(refuseOnce);
            EXPECT_FALSE(b.COMMIT());
            os::setSyncHook(nullptr);
        }
        ASSERT_TRUE(a.GOTO(2));
        ASSERT_TRUE(a.FIELDPUT("KTO", "950"));
        EXPECT_FALSE(a.CLOSE());
        EXPECT_FALSE(a.lastError().isEmpty());
    }
    DBSERVER db(file);
    ASSERT_TRUE(db.GOTO(1));
    EXPECT_EQ(db.FIELDGET("KTO").toString().trimmed(), "101");
    ASSERT_TRUE(db.GOTO(2));
    EXPECT_EQ(db.FIELDGET("KTO").toString().trimmed(), "102");
}

// An index file erased while a cursor has it loaded: another cursor that
// asks for it by name is told it is not there.
TEST_F(RefusedFlushTest, AnIndexFileErasedWhileLoadedIsNotSetForAnotherCursor)
{
    const QString file = bookings(10);
    DBSERVER a(file);
    ASSERT_TRUE(a.SETINDEX(file));
    ASSERT_TRUE(QFile::remove(file + ".CDX"));
    DBSERVER b(file);
    EXPECT_FALSE(b.SETINDEX(file));
}
