// The journal beside a table: put back only onto the table and state it
// belongs to, refused when cut or damaged where that matters, kept from
// commit to commit, and a commit whose journal cannot be retired fails.
#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/testing/powercut.h"
#include "platform/testing/refusingdisk.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace table;
using namespace tabletest;

namespace {

QList<FieldDef> smallFields()
{
    return {{"NR", FieldType::Numeric, 8, 0}, {"TEXT", FieldType::Character, 40, 0}};
}

void putRecord(DbfFile& f, QByteArray& rec, int nr, const QString& text)
{
    rec = f.blankRecord();
    ASSERT_TRUE(encodeField(f.fields()[0], nr, rec.data(), nullptr));
    ASSERT_TRUE(encodeField(f.fields()[1], text, rec.data(), nullptr));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A commit stopped in two steps: the table before it, after its first
// step (records changed) and after its second (more changed, `appends`
// appended, the count written), and the journal as each step left it.
struct Stopped {
    QByteArray before, afterFirst, afterSecond;
    QByteArray journal;      // whole, after the second step
    qint64 firstSeal = 0;    // journal bytes the first write waited for
    qint64 firstSealEnd = 0; // journal bytes the first step's writes waited for
};

class JournalTest : public VelkaroTest {
protected:
    QString makeTable(const QString& name, int records)
    {
        const QString file = root + name + ".DBF";
        QString error;
        EXPECT_TRUE(DbfFile::create(file, smallFields(), &error)) << qPrintable(error);
        DbfFile f;
        EXPECT_TRUE(f.open(file, true, true, &error)) << qPrintable(error);
        QByteArray rec;
        for (int n = 1; n <= records; ++n) {
            putRecord(f, rec, n, QStringLiteral("Satz %1").arg(n));
            EXPECT_TRUE(f.appendRecord(rec.constData()));
        }
        EXPECT_TRUE(f.commit());
        return file;
    }

    Stopped stopCommit(const QString& file, int appends)
    {
        Stopped s;
        s.before = fileBytes(file);
        DbfFile f;
        QString error;
        EXPECT_TRUE(f.open(file, false, true, &error)) << qPrintable(error);
        EXPECT_TRUE(f.beginJournal(&error)) << qPrintable(error);
        const std::uint32_t count = f.recordCount();
        f.expectRecords(count + std::uint32_t(appends));
        QByteArray rec;
        for (std::uint32_t r = 2; r <= count; r += 5) {
            putRecord(f, rec, int(r), QStringLiteral("erster Schritt %1").arg(r));
            EXPECT_TRUE(f.writeRecord(r, rec.constData()));
            if (r == 2)
                s.firstSeal = QFileInfo(DbfFile::journalPath(file)).size();
        }
        s.afterFirst = fileBytes(file);
        s.firstSealEnd = QFileInfo(DbfFile::journalPath(file)).size();
        for (std::uint32_t r = 3; r <= count; r += 4) {
            putRecord(f, rec, int(r), QStringLiteral("zweiter Schritt %1").arg(r));
            EXPECT_TRUE(f.writeRecord(r, rec.constData()));
        }
        for (int k = 1; k <= appends; ++k) {
            putRecord(f, rec, int(count) + k, QStringLiteral("angehängt %1").arg(k));
            EXPECT_TRUE(f.writeRecords(f.recordCount() + 1, 1, rec.constData()));
        }
        EXPECT_TRUE(f.commit());
        s.afterSecond = fileBytes(file);
        s.journal = fileBytes(DbfFile::journalPath(file));
        f.close(); // stopped: the journal stays
        EXPECT_NE(s.before, s.afterFirst);
        EXPECT_NE(s.afterFirst, s.afterSecond);
        return s;
    }

    // Opens `file` (read through first with `mapped`, so that the mapping
    // serves it), then under a journal every `step`-th record from `first`
    // on changed to `text` and its number, `appends` records appended, the
    // commit and its outcome written. The table and the journal as it
    // leaves them; the journal is never retired.
    static void commitWithOutcome(const QString& file, bool mapped, int first, int step, const QString& text,
                                  int appends, QByteArray* table, QByteArray* journal)
    {
        DbfFile f;
        QString error;
        ASSERT_TRUE(f.open(file, false, true, &error)) << qPrintable(error);
        const int count = int(f.recordCount());
        QByteArray rec(f.recordLength(), '\0');
        for (int r = 1; mapped && r <= count; ++r)
            ASSERT_TRUE(f.readRecord(std::uint32_t(r), rec.data()));
        if (mapped) {
            ASSERT_NE(f.mappedRecord(std::uint32_t(count)), nullptr);
        }
        ASSERT_TRUE(f.beginJournal(&error)) << qPrintable(error);
        f.expectRecords(std::uint32_t(count + appends));
        for (int r = first; r <= count; r += step) {
            putRecord(f, rec, r, text.arg(r));
            ASSERT_TRUE(f.writeRecord(std::uint32_t(r), rec.constData()));
        }
        for (int k = 1; k <= appends; ++k) {
            putRecord(f, rec, count + k, QStringLiteral("angehängt %1").arg(k));
            ASSERT_TRUE(f.writeRecords(f.recordCount() + 1, 1, rec.constData()));
        }
        ASSERT_TRUE(f.commit());
        ASSERT_TRUE(f.writeOutcome());
        ASSERT_TRUE(f.syncOutcome());
        *table = fileBytes(file);
        *journal = fileBytes(DbfFile::journalPath(file));
        f.close(); // never retired: the journal stays
    }

    // The commit of a change and an append whose journal the disk refuses to retire.
    void retireRefused(const char* name, bool writesFirst);

    // Opens for writing; the error when refused.
    static QString openSays(const QString& file, bool* restored = nullptr)
    {
        DbfFile f;
        QString error;
        if (!f.open(file, false, true, &error))
            return error;
        if (restored)
            *restored = f.restoredAtOpen();
        EXPECT_TRUE(f.endJournal());
        return {};
    }
};

// The state of the table and how much of the journal reached the disk when
// the power went: the open puts the table back as it was before the commit
// wherever the table was touched, and removes the journal.
TEST_F(JournalTest, AJournalCutWhereAStopCutsItLeavesTheTableAsBefore)
{
    const QString file = makeTable("CUT", 60);
    const Stopped s = stopCommit(file, 3);
    const QString journal = DbfFile::journalPath(file);
    struct Case {
        const char* what;
        QByteArray table;
        qint64 from, to; // journal lengths tried
        bool restored;
    };
    const Case cases[] = {
        {"never synced, table untouched", s.before, 0, s.firstSeal - 1, false},
        {"first step on the table, second step's entries cut", s.afterFirst, s.firstSealEnd, s.journal.size(), true},
        {"whole commit on the table", s.afterSecond, s.journal.size(), s.journal.size(), true},
    };
    for (const Case& c : cases) {
        const qint64 step = std::max<qint64>(1, (c.to - c.from) / 23);
        for (qint64 len = c.from; len <= c.to; len += step) {
            writeFile(file, c.table);
            writeFile(journal, s.journal.left(len));
            bool restored = false;
            ASSERT_EQ(openSays(file, &restored), QString()) << c.what << " at " << len;
            EXPECT_EQ(restored, c.restored) << c.what << " at " << len;
            EXPECT_EQ(fileBytes(file), s.before) << c.what << " at " << len;
            EXPECT_FALSE(QFile::exists(journal)) << c.what << " at " << len;
        }
    }
}

// Damage a stop cannot make: the journal is refused, named in the message,
// and both files stay exactly as they are.
TEST_F(JournalTest, ADamagedJournalIsRefusedAndLeftAlone)
{
    const QString file = makeTable("FLIP", 60);
    const Stopped s = stopCommit(file, 3);
    const QString journal = DbfFile::journalPath(file);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    auto flipped = [&](qint64 at) {
        QByteArray b = s.journal;
        b[at] = char(b[at] ^ 0x10);
        return b;
    };
    const Case cases[] = {
        {"magic", flipped(3)},
        {"old record count in the head", flipped(24)},
        {"old bytes of the header", flipped(120 + 32 + 5)}, // entries after the head (64) and outcome (56)
        {"the check of its outcome", flipped(64 + 50)},
        {"old bytes of a record of the first step", flipped(s.firstSealEnd - 60)},
        {"seal of the first step", flipped(s.firstSealEnd - 4)},
        {"old bytes of a record of the second step", flipped(s.firstSealEnd + 40)},
        {"cut before its first seal, the table grown", s.journal.left(s.firstSeal - 1)},
        {"cut in its last seal, the table changed past the one before", s.journal.chopped(1)},
    };
    for (const Case& c : cases) {
        writeFile(file, s.afterSecond);
        writeFile(journal, c.bytes);
        const QString said = openSays(file);
        EXPECT_TRUE(said.contains(QStringLiteral("Das Journal %1").arg(journal))) << c.what << ": " << qPrintable(said);
        EXPECT_TRUE(said.contains("beschädigt")) << c.what << ": " << qPrintable(said);
        EXPECT_EQ(fileBytes(file), s.afterSecond) << c.what;
        EXPECT_EQ(fileBytes(journal), c.bytes) << c.what;
    }
}

// A journal beside a table it was not written for: another table of the
// same layout, one of another layout, and an older state of the same table.
TEST_F(JournalTest, AJournalOfAnotherTableOrStateIsNeverPutBack)
{
    const QString other = makeTable("OTHER", 40);
    const Stopped foreign = stopCommit(other, 2);
    const QString same = makeTable("SAME", 70);
    DBCREATE(root + "WIDE", bookingFields());
    const QString wide = root + "WIDE.DBF";
    // As long a record and as many as the other table had, other fields.
    const QString twin = root + "TWIN.DBF";
    {
        QString error;
        ASSERT_TRUE(DbfFile::create(twin, {{"KEY", FieldType::Character, 8, 0}, {"NAME", FieldType::Character, 40, 0}},
                                    &error))
            << qPrintable(error);
        DbfFile f;
        ASSERT_TRUE(f.open(twin, true, true, &error)) << qPrintable(error);
        // The other table's record length, from its header as it was.
        ASSERT_EQ(f.recordLength(), quint8(foreign.before[10]) | quint8(foreign.before[11]) << 8);
        const QByteArray rec = f.blankRecord();
        for (int n = 1; n <= 40; ++n)
            ASSERT_TRUE(f.appendRecord(rec.constData()));
        ASSERT_TRUE(f.commit());
    }

    const QString file = makeTable("OLDER", 50);
    const Stopped older = stopCommit(file, 2);
    // The commit is done after all, and another one follows.
    writeFile(file, older.afterSecond);
    QFile::remove(DbfFile::journalPath(file));
    {
        DbfFile f;
        ASSERT_TRUE(f.open(file, false, true, nullptr));
        ASSERT_TRUE(f.beginJournal(nullptr));
        QByteArray rec;
        for (int k = 0; k < 3; ++k) {
            putRecord(f, rec, 900 + k, QStringLiteral("später"));
            ASSERT_TRUE(f.appendRecord(rec.constData()));
        }
        ASSERT_TRUE(f.endJournal());
    }
    struct Case {
        const char* what;
        QString table;
    };
    for (const Case& c : {Case{"same layout, other table", same}, Case{"other layout", wide},
                          Case{"other fields, as long a record", twin}, Case{"older state of the same table", file}}) {
        const QByteArray table = fileBytes(c.table);
        const QByteArray journal = c.table == file ? older.journal : foreign.journal;
        writeFile(DbfFile::journalPath(c.table), journal);
        const QString said = openSays(c.table);
        EXPECT_EQ(said, QStringLiteral("Das Journal %1 gehört nicht zur Tabelle %2 und wird nicht eingespielt")
                            .arg(DbfFile::journalPath(c.table), c.table))
            << c.what;
        EXPECT_EQ(fileBytes(c.table), table) << c.what;
        EXPECT_EQ(fileBytes(DbfFile::journalPath(c.table)), journal) << c.what;
    }
}

// A commit that went through, its outcome synced, its retirement lost with
// the power: the open keeps a table that holds the outcome (the index is
// built again), and puts back one that does not. Entries overwritten by
// the next commit's journal behind a whole outcome are no reason to undo it.
TEST_F(JournalTest, AnOutcomeTheTableHoldsKeepsTheCommit)
{
    const QString file = makeTable("DONE", 60);
    const QString journal = DbfFile::journalPath(file);
    const QByteArray before = fileBytes(file);
    QByteArray after, finished;
    commitWithOutcome(file, false, 2, 7, QStringLiteral("geändert %1"), 3, &after, &finished);
    ASSERT_FALSE(HasFatalFailure());
    qsizetype changed = 32;
    while (before[changed] == after[changed])
        ++changed;
    QByteArray lost = after; // one record's write did not reach the disk
    lost.replace(changed, 10, before.mid(changed, 10));
    QByteArray clobbered = finished; // the next commit's entries over its own
    clobbered[200] = char(clobbered[200] ^ 0x55);
    struct Case {
        const char* what;
        QByteArray table, journal;
        QByteArray expected; // empty: refused, both left as they are
    };
    const Case cases[] = {
        {"the table holds the outcome", after, finished, after},
        {"a write lost", lost, finished, before},
        {"every write lost", before, finished, before},
        {"its outcome's check damaged", after, [&] {
             QByteArray b = finished;
             b[64 + 50] = char(b[64 + 50] ^ 0x10);
             return b;
         }(), {}},
        {"entries overwritten, the table holds the outcome", after, clobbered, after},
        // Not what one cut leaves (the next commit begins after this one's
        // writes are synced): with its entries gone, nothing is put back.
        {"entries overwritten, a write lost", lost, clobbered, lost},
    };
    for (const Case& c : cases) {
        writeFile(file, c.table);
        writeFile(journal, c.journal);
        bool restored = false;
        const QString said = openSays(file, &restored);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(said.contains(QStringLiteral("beschädigt"))) << c.what << ": " << qPrintable(said);
            EXPECT_EQ(fileBytes(file), c.table) << c.what;
            EXPECT_EQ(fileBytes(journal), c.journal) << c.what;
            continue;
        }
        EXPECT_TRUE(said.isEmpty()) << c.what << ": " << qPrintable(said);
        EXPECT_TRUE(restored) << c.what; // the index follows the table anew
        EXPECT_EQ(fileBytes(file), c.expected) << c.what;
        EXPECT_FALSE(QFile::exists(journal)) << c.what;
    }
}

// A table read often enough to be mapped: the outcome of a commit over
// it, hashed where the mapping shows the writes, is the one an open finds
// in the file, so the open keeps the commit; one record's write lost, it
// puts the table back.
TEST_F(JournalTest, AnOutcomeOfAMappedTableKeepsTheCommit)
{
    const int records = 700;
    const QString file = makeTable("MAPPED", records);
    const QString journal = DbfFile::journalPath(file);
    const QByteArray before = fileBytes(file);
    QByteArray after, finished;
    commitWithOutcome(file, true, 3, 11, QStringLiteral("neu %1"), 2, &after, &finished);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(after, before);
    const qsizetype last = before.size() - 2; // in the last record changed, before the end mark
    qsizetype changed = last;
    while (before[changed] == after[changed])
        --changed;
    QByteArray lost = after;
    lost[changed] = before[changed];
    struct Case {
        const char* what;
        QByteArray table, expected;
    };
    const Case cases[] = {
        {"the table holds the outcome", after, after},
        {"the last change lost", lost, before},
    };
    for (const Case& c : cases) {
        writeFile(file, c.table);
        writeFile(journal, finished);
        EXPECT_TRUE(openSays(file).isEmpty()) << c.what;
        EXPECT_EQ(fileBytes(file), c.expected) << c.what;
        EXPECT_FALSE(QFile::exists(journal)) << c.what;
    }
}

// A commit whose writes are known before the first names its outcome and
// its new bytes with the journal's first sync and needs no sync of it
// afterwards. An open keeps a table that holds that outcome whole and
// finishes one that does not from the new bytes; a cut in that first
// sync, which may keep the outcome and lose the entries, leaves the
// untouched table as it is. A commit that writes other than it planned
// writes its outcome after all.
TEST_F(JournalTest, AnOutcomeNamedAheadKeepsOnlyAWholeTable)
{
    const QString file = makeTable("AHEAD", 40);
    const QString journal = DbfFile::journalPath(file);
    const QByteArray before = fileBytes(file);
    QByteArray after, ahead;
    for (const bool asPlanned : {true, false}) {
        writeFile(file, before);
        DbfFile f;
        QString error;
        ASSERT_TRUE(f.open(file, false, true, &error)) << qPrintable(error);
        ASSERT_TRUE(f.beginJournal(&error)) << qPrintable(error);
        QByteArray planned, written, appended;
        putRecord(f, planned, 7, QStringLiteral("geändert"));
        putRecord(f, written, 7, asPlanned ? QStringLiteral("geändert") : QStringLiteral("anders"));
        putRecord(f, appended, 41, QStringLiteral("angehängt"));
        const auto at = [&](int r) { return std::uint64_t(f.headerLength()) + std::uint64_t(r - 1) * f.recordLength(); };
        std::uint32_t from = 0, to = 0;
        ASSERT_TRUE(f.keepRecords(7, 1, [&](std::uint32_t) { return written.constData(); }, &from, &to));
        f.expectRecords(41);
        f.planOutcome({{at(7), planned}, {at(41), appended}}, 41);
        ASSERT_TRUE(f.syncJournal());
        if (asPlanned)
            ahead = fileBytes(journal);
        ASSERT_TRUE(f.writeRecords(7, 1, written.constData(), true));
        ASSERT_TRUE(f.writeRecords(41, 1, appended.constData()));
        ASSERT_TRUE(f.commit());
        ASSERT_TRUE(f.writeOutcome());
        EXPECT_EQ(f.outcomeWritten(), !asPlanned);
        ASSERT_TRUE(f.syncOutcome());
        const QByteArray table = fileBytes(file), outcome = fileBytes(journal);
        if (asPlanned)
            after = table;
        f.close(); // never retired: the journal stays
        writeFile(journal, outcome);
        bool restored = false;
        EXPECT_TRUE(openSays(file, &restored).isEmpty());
        EXPECT_TRUE(restored);
        EXPECT_EQ(fileBytes(file), table) << "as planned: " << asPlanned;
    }
    // Record 7 changed, the appended record and the new count lost.
    QByteArray lost = after.left(before.size());
    lost.replace(0, 32, before.left(32));
    lost[lost.size() - 1] = before[before.size() - 1];
    // The head with its outcome kept, the entries after it lost.
    QByteArray entriesLost = ahead.left(120) + QByteArray(ahead.size() - 120, '\0');
    struct Case {
        const char* what;
        QByteArray table, journal;
    };
    const Case cases[] = {
        {"the table holds the outcome", after, ahead},
        {"the appended record and the count lost", lost, ahead},
        {"every write lost", before, ahead},
        {"the first sync cut, its head kept", before, entriesLost},
    };
    for (const Case& c : cases) {
        writeFile(file, c.table);
        writeFile(journal, c.journal);
        bool restored = false;
        const QString said = openSays(file, &restored);
        EXPECT_TRUE(said.isEmpty()) << c.what << ": " << qPrintable(said);
        // Its new bytes were synced with the outcome: a table that does not
        // hold them all is finished from the journal.
        EXPECT_EQ(fileBytes(file), c.journal == ahead ? after : before) << c.what;
        EXPECT_FALSE(QFile::exists(journal)) << c.what;
    }
    // The entries lost, but the table counts a record neither state has:
    // no cut makes that, and neither state is taken for it.
    QByteArray counted = before;
    counted[4] = char(41);
    writeFile(file, counted);
    writeFile(journal, entriesLost);
    const QString said = openSays(file);
    EXPECT_TRUE(said.contains(journal) && said.contains("beschädigt")) << qPrintable(said);
    EXPECT_EQ(fileBytes(file), counted);
    EXPECT_EQ(fileBytes(journal), entriesLost);
}

// One journal file serves commit after commit (no commit creates or removes
// a file), each resting in it until the table is synced, and it goes with
// the close.
TEST_F(JournalTest, TheJournalFileIsKeptBetweenCommitsAndGoesAtTheClose)
{
    const QString file = makeTable("KEEP", 10);
    const QString journal = DbfFile::journalPath(file);
    DBSERVER db(file.chopped(4));
    ASSERT_TRUE(db.USED());
    ino_t inode = 0;
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(db.APPEND());
        ASSERT_TRUE(db.FIELDPUT("NR", 100 + n));
        ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(journal).constData(), &st), 0);
        if (n == 0)
            inode = st.st_ino;
        EXPECT_EQ(st.st_ino, inode);
        EXPECT_EQ(fileBytes(journal).left(8), QByteArray("VLKJRUHE")); // the commit rests in it
    }
    db.CLOSE();
    EXPECT_FALSE(QFile::exists(journal));
    DBSERVER again(file.chopped(4));
    EXPECT_EQ(again.LASTREC(), 15u);
}

// Commits that rest in the journal (its sync made them whole, the table's
// waits): an open after a power cut that lost the table's writes finishes
// them from the journal; after a stop that kept them it leaves the table
// and keeps trusting its index. A journal cut in its last commit finishes
// the ones before. Never onto another table or a later state of the same
// one, and not where a commit in the middle is damaged.
TEST_F(JournalTest, CommitsRestingInTheJournalAreFinishedOnlyOnTheirOwnTable)
{
    const QString file = makeTable("REST", 20);
    const QString journal = DbfFile::journalPath(file);
    std::vector<QByteArray> states{fileBytes(file)}; // before, and after each commit
    QByteArray resting;
    {
        DBSERVER db(file.chopped(4));
        for (int n = 1; n <= 3; ++n) {
            db.GOTO(quint32(n));
            ASSERT_TRUE(db.FIELDPUT("TEXT", QStringLiteral("geändert %1").arg(n)));
            ASSERT_TRUE(db.APPEND());
            ASSERT_TRUE(db.FIELDPUT("NR", 20 + n));
            ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
            states.push_back(fileBytes(file));
        }
        resting = fileBytes(journal);
        ASSERT_TRUE(resting.startsWith("VLKJRUHE"));
        db.CLOSE();
    }
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_EQ(fileBytes(file), states[3]);
    // Where each commit's part of the journal begins.
    std::vector<qsizetype> parts{0};
    for (qsizetype at = resting.indexOf("VLKJRNL4"); at > 0; at = resting.indexOf("VLKJRNL4", at + 8))
        parts.push_back(at);
    ASSERT_EQ(parts.size(), 3u);
    QByteArray lostAfterFirst = states[1];
    lostAfterFirst.replace(0, 32, states[0].left(32)); // the count of the first commit lost, its record kept
    struct Case {
        const char* what;
        QByteArray table, journal, expected;
        bool restored;
    };
    const Case cases[] = {
        {"every table write lost", states[0], resting, states[3], true},
        {"only the first commit's count lost", lostAfterFirst, resting, states[3], true},
        {"every table write kept", states[3], resting, states[3], false},
        {"the last commit cut in its sync", states[0], resting.left(parts[2] + 200), states[2], true},
    };
    for (const Case& c : cases) {
        writeFile(file, c.table);
        writeFile(journal, c.journal);
        bool restored = false;
        EXPECT_EQ(openSays(file, &restored), QString()) << c.what;
        EXPECT_EQ(restored, c.restored) << c.what;
        EXPECT_EQ(fileBytes(file), c.expected) << c.what;
        EXPECT_FALSE(QFile::exists(journal)) << c.what;
    }

    // Changes only (the table's length stays): the third commit's head and
    // outcome reached the disk, its entries did not; the two before it are
    // finished all the same.
    {
        const QString edits = makeTable("RESTEDIT", 20);
        std::vector<QByteArray> editStates{fileBytes(edits)};
        QByteArray editJournal;
        {
            DBSERVER db(edits.chopped(4));
            for (int n = 1; n <= 3; ++n) {
                db.GOTO(quint32(n + 1));
                ASSERT_TRUE(db.FIELDPUT("TEXT", QStringLiteral("neu %1").arg(n)));
                ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
                editStates.push_back(fileBytes(edits));
            }
            editJournal = fileBytes(DbfFile::journalPath(edits));
        }
        const qsizetype third = editJournal.indexOf("VLKJRNL4", editJournal.indexOf("VLKJRNL4") + 8);
        ASSERT_GT(third, 0);
        editJournal.replace(third + 120, 200, QByteArray(200, '\0'));
        writeFile(edits, editStates[0]);
        writeFile(DbfFile::journalPath(edits), editJournal);
        EXPECT_EQ(openSays(edits), QString());
        EXPECT_EQ(fileBytes(edits), editStates[2]);
    }

    // Refused, and both files left as they are.
    const QString other = makeTable("RESTOTHER", 40);
    QByteArray flipped = resting;
    flipped[parts[1] + 150] = char(flipped[parts[1] + 150] ^ 0x10);
    {
        // A later state of the same table: two more commits since.
        writeFile(file, states[3]);
        DBSERVER db(file.chopped(4));
        for (int n = 0; n < 2; ++n) {
            ASSERT_TRUE(db.APPEND());
            ASSERT_TRUE(db.FIELDPUT("NR", 30 + n));
            ASSERT_TRUE(db.COMMIT());
        }
    }
    const QByteArray later = fileBytes(file);
    struct Refused {
        const char* what;
        QString table;
        QByteArray tableBytes, journal;
        const char* says;
    };
    const Refused refused[] = {
        {"a later state of the same table", file, later, resting, "gehört nicht"},
        {"another table of the same layout", other, fileBytes(other), resting, "gehört nicht"},
        {"the second of three commits damaged", file, states[0], flipped, "beschädigt"},
    };
    for (const Refused& c : refused) {
        writeFile(c.table, c.tableBytes);
        writeFile(DbfFile::journalPath(c.table), c.journal);
        const QString said = openSays(c.table);
        EXPECT_TRUE(said.contains(c.says) && said.contains(DbfFile::journalPath(c.table)))
            << c.what << ": " << qPrintable(said);
        EXPECT_EQ(fileBytes(c.table), c.tableBytes) << c.what;
        EXPECT_EQ(fileBytes(DbfFile::journalPath(c.table)), c.journal) << c.what;
        QFile::remove(DbfFile::journalPath(c.table));
    }
}

// A commit that could not rest in its journal (the disk refused the mark)
// has its table synced before it answers; one that writes a record its
// plan did not name takes the plan's outcome back first, so that an open
// after a power cut puts it back rather than finishing half of it.
// A disk that refuses to write some marks over a journal's magic (zeros:
// its retirement; "VLKJRUHE": a commit put to rest in it). With
// `writesFirst`, it reports the failure after the mark went to the file.
// It counts the syncs of table files.
class RefusingJournalMarks : public os::DiskIo {
public:
    explicit RefusingJournalMarks(QList<QByteArray> marks, bool writesFirst = false)
        : m_marks(std::move(marks)), m_writesFirst(writesFirst)
    {
    }
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override
    {
        if (offset == 0 && size >= 8 && m_marks.contains(QByteArray(static_cast<const char*>(buffer), 8))
            && openFilePath(fd).endsWith("-journal")) {
            if (m_writesFirst)
                os::DiskIo::pwrite(fd, buffer, size, offset);
            errno = EIO;
            return -1;
        }
        return os::DiskIo::pwrite(fd, buffer, size, offset);
    }
    int syncData(int fd) override
    {
        if (openFilePath(fd).endsWith(".DBF"))
            ++tableSyncs;
        return os::DiskIo::syncData(fd);
    }
    int tableSyncs = 0;

private:
    QList<QByteArray> m_marks;
    bool m_writesFirst;
};

// Retired, or the commit put to rest in it.
const QList<QByteArray> RetirementMarks{QByteArray(8, '\0'), QByteArray("VLKJRUHE")};

TEST_F(JournalTest, ACommitThatCannotRestOrLeavesItsPlanIsNeverFinishedFromIt)
{
    const QString file = makeTable("NOREST", 20);
    {
        DBSERVER db(file.chopped(4));
        RefusingJournalMarks refusing({QByteArray("VLKJRUHE")});
        os::setDiskIo(&refusing);
        db.GOTO(3);
        ASSERT_TRUE(db.FIELDPUT("TEXT", "gesichert"));
        EXPECT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
        os::setDiskIo(nullptr);
        EXPECT_GE(refusing.tableSyncs, 1);
    }

    const QByteArray before = fileBytes(file);
    const QString journal = DbfFile::journalPath(file);
    QByteArray written;
    {
        DbfFile f;
        QString error;
        ASSERT_TRUE(f.open(file, false, true, &error)) << qPrintable(error);
        ASSERT_TRUE(f.beginJournal(&error)) << qPrintable(error);
        QByteArray seven, eight;
        putRecord(f, seven, 7, QStringLiteral("geplant"));
        putRecord(f, eight, 8, QStringLiteral("nicht geplant"));
        const auto at = [&](int r) { return std::uint64_t(f.headerLength()) + std::uint64_t(r - 1) * f.recordLength(); };
        std::uint32_t from = 0, to = 0;
        ASSERT_TRUE(f.keepRecords(7, 2, [&](std::uint32_t r) { return r == 7 ? seven.constData() : eight.constData(); },
                                  &from, &to));
        f.expectRecords(20);
        f.planOutcome({{at(7), seven}}, 20);
        ASSERT_TRUE(f.syncJournal());
        ASSERT_TRUE(f.writeRecords(7, 1, seven.constData(), true));
        ASSERT_TRUE(f.writeRecords(8, 1, eight.constData(), true));
        ASSERT_TRUE(f.commit());
        written = fileBytes(journal);
        f.close(); // stopped before its outcome: the journal stays
    }
    // Every table write lost with the power.
    writeFile(file, before);
    writeFile(journal, written);
    EXPECT_EQ(openSays(file), QString());
    EXPECT_EQ(fileBytes(file), before);
}

// Commits resting in the journal when the table's sync fails: no later
// sync of that open is trusted for them (the kernel may take the lost
// pages for written), so the journal stays at the close, and the next
// open writes them into the table again.
TEST_F(JournalTest, RestingCommitsOutliveAFailedSyncOfTheirTable)
{
    const QString file = makeTable("SYNCFAIL", 20);
    const QString journal = DbfFile::journalPath(file);
    const QByteArray before = fileBytes(file);
    QByteArray after;
    {
        DBSERVER db(file.chopped(4));
        db.GOTO(2);
        ASSERT_TRUE(db.FIELDPUT("TEXT", "ruht im Journal"));
        ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
        after = fileBytes(file);
        // Once: the syncs after it would go through.
        RefusingDisk refusing({QStringLiteral("SYNCFAIL.DBF")});
        refusing.refuseOnly(1);
        // Too large to rest: it syncs the table first, which fails.
        for (int n = 0; n < 1500; ++n) {
            ASSERT_TRUE(db.APPEND());
            ASSERT_TRUE(db.FIELDPUT("NR", 100 + n));
        }
        EXPECT_FALSE(db.COMMIT());
        EXPECT_EQ(refusing.refused(), 1);
        db.CLOSE();
    }
    ASSERT_TRUE(QFile::exists(journal));
    // The resting commit's writes never reached the disk.
    writeFile(file, before);
    EXPECT_EQ(openSays(file), QString());
    EXPECT_EQ(fileBytes(file), after);
    EXPECT_FALSE(QFile::exists(journal));
}

// A table closed while another writer's commit runs in the journal leaves
// that journal as it is (it syncs its own resting commits only).
TEST_F(JournalTest, AClosedTableLeavesAnotherWritersJournalAlone)
{
    const QString file = makeTable("TWO", 20);
    const QString journal = DbfFile::journalPath(file);
    DbfFile a, b;
    QString error;
    ASSERT_TRUE(a.open(file, false, true, &error)) << qPrintable(error);
    ASSERT_TRUE(b.open(file, false, true, &error)) << qPrintable(error);
    QByteArray rec;
    putRecord(a, rec, 3, QStringLiteral("von A"));
    const std::uint64_t at3 = std::uint64_t(a.headerLength()) + 2 * std::uint64_t(a.recordLength());
    ASSERT_TRUE(a.beginJournal(&error)) << qPrintable(error);
    std::uint32_t from = 0, to = 0;
    ASSERT_TRUE(a.keepRecords(3, 1, [&](std::uint32_t) { return rec.constData(); }, &from, &to));
    a.expectRecords(20);
    a.planOutcome({{at3, rec}}, 20);
    ASSERT_TRUE(a.writeRecords(3, 1, rec.constData(), true));
    ASSERT_TRUE(a.commit());
    ASSERT_TRUE(a.writeOutcome());
    ASSERT_TRUE(a.outcomeHeldAhead());
    ASSERT_TRUE(a.endJournal());
    ASSERT_TRUE(fileBytes(journal).startsWith("VLKJRUHE"));

    ASSERT_TRUE(b.beginJournal(&error)) << qPrintable(error);
    putRecord(b, rec, 5, QStringLiteral("von B"));
    ASSERT_TRUE(b.writeRecord(5, rec.constData()));
    ASSERT_TRUE(fileBytes(journal).startsWith("VLKJRNL4"));
    a.close();
    EXPECT_TRUE(fileBytes(journal).startsWith("VLKJRNL4")); // B's commit still runs under it
    ASSERT_TRUE(b.commit());
    ASSERT_TRUE(b.writeOutcome());
    ASSERT_TRUE(b.sync() && b.syncOutcome());
    ASSERT_TRUE(b.endJournal());
    b.close();
    DBSERVER db(file.chopped(4));
    db.GOTO(3);
    EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("von A"));
    db.GOTO(5);
    EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("von B"));
}

// A journal that cannot be retired fails the commit: the table is put back,
// the close writes nothing of it, and no later open or commit undoes what
// was committed before. Also when the refused retirement reached the file.
TEST_F(JournalTest, ACommitWhoseJournalCannotBeRetiredFailsAndStaysUndone)
{
    for (const bool writesFirst : {false, true}) {
        SCOPED_TRACE(writesFirst ? "refused after writing" : "refused");
        retireRefused(writesFirst ? "RETIRED" : "RETIRE", writesFirst);
    }
}

void JournalTest::retireRefused(const char* name, bool writesFirst)
{
    const QString file = makeTable(name, 20);
    {
        DBSERVER db(file.chopped(4));
        db.GOTO(4);
        ASSERT_TRUE(db.FIELDPUT("TEXT", "vorher gespeichert"));
        ASSERT_TRUE(db.COMMIT());
        const QByteArray committed = fileBytes(file);
        RefusingJournalMarks refusing(RetirementMarks, writesFirst);
        os::setDiskIo(&refusing);
        db.GOTO(5);
        ASSERT_TRUE(db.FIELDPUT("TEXT", "nicht gespeichert"));
        ASSERT_TRUE(db.APPEND());
        ASSERT_TRUE(db.FIELDPUT("NR", 21));
        EXPECT_FALSE(db.COMMIT());
        EXPECT_TRUE(db.lastError().contains(DbfFile::journalPath(file))) << qPrintable(db.lastError());
        os::setDiskIo(nullptr);
        EXPECT_EQ(fileBytes(file), committed);
        db.CLOSE();
        EXPECT_EQ(fileBytes(file), committed);
    }
    DBSERVER db(file.chopped(4));
    ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
    EXPECT_EQ(db.LASTREC(), 20u);
    db.GOTO(4);
    EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("vorher gespeichert"));
    db.GOTO(5);
    EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("Satz 5"));
    // The next commit goes through and keeps both.
    db.GOTO(6);
    ASSERT_TRUE(db.FIELDPUT("TEXT", "danach"));
    ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
    db.CLOSE();
    DBSERVER last(file.chopped(4));
    last.GOTO(4);
    EXPECT_EQ(last.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("vorher gespeichert"));
    last.GOTO(6);
    EXPECT_EQ(last.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("danach"));
    last.CLOSE();
    EXPECT_FALSE(QFile::exists(DbfFile::journalPath(file)));
}

// A roll-back that puts the table back but cannot retire its journal
// leaves it for the next start of one: that start puts it back again and
// counts the records the table holds then, not those the refused commit
// had appended, so the next append follows the last committed record.
TEST_F(JournalTest, AJournalARollBackLeftIsPutBackByTheNextCommit)
{
    const QString file = makeTable("LEFT", 20);
    const QByteArray committed = fileBytes(file);
    DbfFile f;
    QString error;
    ASSERT_TRUE(f.open(file, false, true, &error)) << qPrintable(error);
    QByteArray rec;
    {
        RefusingJournalMarks refusing(RetirementMarks);
        os::setDiskIo(&refusing);
        ASSERT_TRUE(f.beginJournal(&error)) << qPrintable(error);
        f.expectRecords(22);
        for (int nr : {21, 22}) {
            putRecord(f, rec, nr, QStringLiteral("nicht gespeichert"));
            ASSERT_TRUE(f.writeRecords(f.recordCount() + 1, 1, rec.constData()));
        }
        ASSERT_TRUE(f.commit());
        EXPECT_EQ(f.recordCount(), 22u);
        EXPECT_FALSE(f.endJournal());
        EXPECT_FALSE(f.rollBack());
        os::setDiskIo(nullptr);
    }
    EXPECT_EQ(fileBytes(file), committed);
    ASSERT_TRUE(QFile::exists(DbfFile::journalPath(file)));
    ASSERT_TRUE(f.beginJournal(&error)) << qPrintable(error);
    EXPECT_EQ(f.recordCount(), 20u);
    f.expectRecords(21);
    putRecord(f, rec, 99, QStringLiteral("gespeichert"));
    ASSERT_TRUE(f.writeRecords(f.recordCount() + 1, 1, rec.constData()));
    ASSERT_TRUE(f.commit());
    ASSERT_TRUE(f.writeOutcome());
    ASSERT_TRUE(f.sync() && f.syncOutcome());
    ASSERT_TRUE(f.endJournal());
    f.close();

    DBSERVER db(file.chopped(4));
    ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
    EXPECT_EQ(db.LASTREC(), 21u);
    db.GOTO(20);
    EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("Satz 20"));
    db.GOTO(21);
    EXPECT_EQ(db.FIELDGET("NR").toInt(), 99);
    EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("gespeichert"));
    db.CLOSE();
    EXPECT_EQ(fileBytes(file).size(), committed.size() + f.recordLength());
}

} // namespace

namespace {

// A pass that discards what it changed leaves the table, and its index,
// as the last commit left them.
TEST_F(JournalTest, DiscardedChangesLeaveTheTableAsCommitted)
{
    const QString file = makeTable("DISCARD", 3000);
    const QString base = file.chopped(4);
    {
        DBSERVER db(base);
        ASSERT_TRUE(db.CREATEORDER("TEXT", base, "TEXT"));
        ASSERT_TRUE(db.COMMIT());
    }
    const QByteArray before = fileBytes(file);
    DBSERVER db(base);
    ASSERT_TRUE(db.SETINDEX(base));
    // With nothing held a discard changes nothing, not even the orders.
    const quint64 unchanged = db.changeSerial();
    db.discardChanges();
    EXPECT_EQ(db.changeSerial(), unchanged);
    for (quint32 r = 1; r <= 3000; ++r) {
        db.GOTO(r);
        ASSERT_TRUE(db.FIELDPUT("TEXT", QStringLiteral("geändert %1 ").arg(r) + QString(30, QLatin1Char('x'))));
    }
    for (const char* text : {"angehängt", "zzz angehängt"}) {
        ASSERT_TRUE(db.APPEND());
        ASSERT_TRUE(db.FIELDPUT("TEXT", text));
    }
    // Another cursor on an appended record is past the end once it is dropped.
    DBSERVER other(base);
    ASSERT_TRUE(other.SETINDEX(base));
    ASSERT_TRUE(other.GOTO(3002));
    db.discardChanges();
    EXPECT_EQ(db.LASTREC(), 3000u);
    EXPECT_TRUE(other.EoF());
    EXPECT_EQ(other.RECNO(), 3001u);
    EXPECT_EQ(other.FIELDGET("TEXT").toString().trimmed(), QString());
    EXPECT_FALSE(other.FIELDPUT("TEXT", "nicht da"));
    ASSERT_TRUE(other.SKIP(-1));
    EXPECT_EQ(other.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("Satz 999"));
    other.CLOSE();
    db.GOTO(7);
    EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("Satz 7"));
    EXPECT_TRUE(db.SEEK("Satz 12"));
    EXPECT_EQ(db.RECNO(), 12u);
    ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
    db.CLOSE();
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(tagsDisagree(base), QString());
}

} // namespace

namespace {

// A commit the open kept (its outcome on the disk, its retirement lost),
// while the open could not end its journal at once: the journal is ended
// before the next commit, or that commit is refused; never replayed as a
// stopped commit's, which would undo the kept one.
TEST_F(JournalTest, ACommitTheOpenKeptIsNeverUndoneByItsJournalLater)
{
    struct Case {
        const char* name;
        bool index;          // an index beside the table, whose stamp the open cannot write once
        bool refusedLater;   // the journal cannot be removed before the next commit either
    };
    const Case cases[] = {
        {"KEPTJRN", false, false},
        {"KEPTCDX", true, false},
        {"KEPTSTAY", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeTable(c.name, 20);
        const QString base = file.chopped(4);
        const QString journal = DbfFile::journalPath(file);
        if (c.index) {
            DBSERVER db(base);
            ASSERT_TRUE(db.CREATEORDER("TEXT", base, "TEXT"));
            ASSERT_TRUE(db.COMMIT());
        }
        QByteArray table, kept;
        commitWithOutcome(file, false, 3, 100, QStringLiteral("gebucht %1"), 0, &table, &kept);
        ASSERT_FALSE(HasFatalFailure());
        {
            auto refusing = std::make_unique<RefusingDisk>(QStringList{c.index ? base + ".CDX" : QStringLiteral("-")});
            if (c.index)
                refusing->refuseOnly(1);
            else
                refusing->refuseRemovalOf({journal});
            DBSERVER db(base);
            ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
            ASSERT_TRUE(QFile::exists(journal));
            if (!c.refusedLater)
                refusing.reset();
            db.GOTO(3);
            EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("gebucht 3"));
            db.GOTO(5);
            ASSERT_TRUE(db.FIELDPUT("TEXT", "danach"));
            EXPECT_EQ(db.COMMIT(), !c.refusedLater) << qPrintable(db.lastError());
            if (c.refusedLater) {
                EXPECT_TRUE(db.lastError().contains(journal)) << qPrintable(db.lastError());
            }
            db.GOTO(3);
            EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("gebucht 3"));
            db.CLOSE();
        }
        DBSERVER db(base);
        ASSERT_TRUE(db.USED()) << qPrintable(db.lastError());
        db.GOTO(3);
        EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QStringLiteral("gebucht 3"));
        db.GOTO(5);
        EXPECT_EQ(db.FIELDGET("TEXT").toString().trimmed(), QString(c.refusedLater ? "Satz 5" : "danach"));
        db.CLOSE();
    }
}

// An open that cannot open the journal it finds (here: no descriptor
// left) refuses the table and leaves the journal; the next open puts the
// table back from it.
TEST_F(JournalTest, AJournalTheOpenCannotOpenIsNeverRemoved)
{
    const QString file = makeTable("NOFD", 30);
    const QString journal = DbfFile::journalPath(file);
    const Stopped s = stopCommit(file, 2);
    ASSERT_TRUE(QFile::exists(journal));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
    ::close(fillers.back()); // one left: the table's
    fillers.pop_back();
    DbfFile f;
    QString error;
    const bool opened = f.open(file, true, true, &error);
    for (int fd : fillers)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    f.close();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(error.contains(journal)) << qPrintable(error);
    EXPECT_TRUE(QFile::exists(journal));
    EXPECT_EQ(fileBytes(file), s.afterSecond);
    EXPECT_EQ(openSays(file), QString());
    EXPECT_EQ(fileBytes(file), s.before);
}

// A roll-back whose journal cannot take back on the disk the outcome it
// named ahead is not reported done: an open after a power cut may still
// keep that commit. The table is put back all the same.
TEST_F(JournalTest, ARollBackThatCannotTakeItsOutcomeBackFails)
{
    const QString file = makeTable("TAKEBACK", 20);
    const QByteArray before = fileBytes(file);
    DbfFile f;
    QString error;
    ASSERT_TRUE(f.open(file, false, true, &error)) << qPrintable(error);
    ASSERT_TRUE(f.beginJournal(&error)) << qPrintable(error);
    QByteArray seven;
    putRecord(f, seven, 7, QStringLiteral("abgewiesen"));
    const std::uint64_t at7 = std::uint64_t(f.headerLength()) + 6 * std::uint64_t(f.recordLength());
    std::uint32_t from = 0, to = 0;
    ASSERT_TRUE(f.keepRecords(7, 1, [&](std::uint32_t) { return seven.constData(); }, &from, &to));
    f.expectRecords(20);
    f.planOutcome({{at7, seven}}, 20);
    ASSERT_TRUE(f.writeRecords(7, 1, seven.constData(), true));
    ASSERT_TRUE(f.commit());
    {
        RefusingDisk refusing({QStringLiteral("TAKEBACK.DBF-journal")});
        refusing.refuseOnly(1);
        EXPECT_FALSE(f.rollBack());
        EXPECT_EQ(refusing.refused(), 1);
    }
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(f.recordCount(), 20u);
    f.close();
    EXPECT_EQ(openSays(file), QString());
    EXPECT_EQ(fileBytes(file), before);
}

// A resting part whose outcome ends 31 bytes past its last entry, inside
// where the next entry's head would be: read no further than its end, it
// is a part cut before it was whole, which the table never saw.
TEST_F(JournalTest, AnOutcomeEndingInsideAnEntryHeadIsAPartCutShort)
{
    const QString file = makeTable("SHORTHEAD", 20);
    const QString journal = DbfFile::journalPath(file);
    QByteArray resting, table;
    {
        DBSERVER db(file.chopped(4));
        db.GOTO(2);
        ASSERT_TRUE(db.FIELDPUT("TEXT", "ruht"));
        ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
        resting = fileBytes(journal);
        table = fileBytes(file);
        db.CLOSE();
    }
    ASSERT_TRUE(resting.startsWith("VLKJRUHE"));
    // The outcome follows the part's head (64 bytes): its end at 24, its check at 48.
    constexpr int Outcome = 64;
    std::uint64_t end = 0;
    std::memcpy(&end, resting.constData() + Outcome + 24, 8);
    QByteArray damaged = resting.left(qsizetype(end)) + QByteArray(31, '\x01') + QByteArray(512, '\0');
    const std::uint64_t newEnd = end + 31;
    std::memcpy(damaged.data() + Outcome + 24, &newEnd, 8);
    const std::uint64_t check = DbfFile::outcomeCheck(damaged.constData() + Outcome);
    std::memcpy(damaged.data() + Outcome + 48, &check, 8);
    writeFile(file, table);
    writeFile(journal, damaged);
    EXPECT_EQ(openSays(file), QString());
    EXPECT_EQ(fileBytes(file), table);
    EXPECT_FALSE(QFile::exists(journal));
}

// One commit of record `recno` through `f`, planned (it may rest in the
// journal) or not, written to its end as a table's commit is.
void commitOne(DbfFile& f, std::uint32_t recno, const QString& text, bool planned)
{
    QString error;
    ASSERT_TRUE(f.beginJournal(&error)) << qPrintable(error);
    QByteArray rec;
    putRecord(f, rec, int(recno), text);
    const std::uint64_t at = std::uint64_t(f.headerLength()) + std::uint64_t(recno - 1) * f.recordLength();
    std::uint32_t from = 0, to = 0;
    ASSERT_TRUE(f.keepRecords(recno, 1, [&](std::uint32_t) { return rec.constData(); }, &from, &to));
    f.expectRecords(f.recordCount());
    if (planned)
        f.planOutcome({{at, rec}}, f.recordCount());
    ASSERT_TRUE(f.writeRecords(recno, 1, rec.constData(), true));
    ASSERT_TRUE(f.commit());
    ASSERT_TRUE(f.writeOutcome());
    if (!f.outcomeHeldAhead()) {
        ASSERT_TRUE(f.sync());
        ASSERT_TRUE(f.syncOutcome());
    }
    ASSERT_TRUE(f.endJournal());
}

// Two handles of one table taking turns, their commits resting in the one
// journal, one closed while the other goes on: no cut loses a commit.
TEST_F(JournalTest, TwoHandlesRestingInOneJournal)
{
    QDir().mkpath(root + "two");
    const QString file = makeTable("two/T", 20);
    const std::size_t steps = powercut::cutDuring(
        root + "two/", root + "img/",
        [&] {
            DbfFile a, b;
            QString error;
            ASSERT_TRUE(a.open(file, false, true, &error)) << qPrintable(error);
            ASSERT_TRUE(b.open(file, false, true, &error)) << qPrintable(error);
            commitOne(a, 3, "A1", true);
            commitOne(a, 4, "A2", true);
            commitOne(b, 5, "B1", true);
            commitOne(a, 6, "A3", true);
            commitOne(b, 9, "B2", true);
            a.close();
            commitOne(b, 7, "B3", true);
            commitOne(b, 8, "B4", false);
            commitOne(b, 10, "B5", true);
            b.close();
        },
        400, 4, [&](const powercut::Cut& cut) {
            const QString copy = cut.image + "T.DBF";
            {
                DbfFile f;
                QString error;
                ASSERT_TRUE(f.open(copy, false, true, &error)) << cut.step << ": " << qPrintable(error);
                if (f.restoredAtOpen()) {
                    ASSERT_TRUE(f.endJournal());
                }
                f.close();
            }
            ASSERT_TRUE(cut.holdsBeforeOrAfter("T.DBF", powercut::tableRecords(copy)))
                << "step " << cut.step << " of " << cut.steps << ", seed " << cut.seed;
        });
    EXPECT_GT(steps, 0u);
}

} // namespace
