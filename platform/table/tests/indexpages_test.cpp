// Index trees changed page by page: splits over many pages and levels,
// emptied leaves, files other readers still read after many small commits,
// crashes before a commit, and damaged pages.
#include "platform/rt/settings.h"
#include "platform/table/cdxbytes.h"
#include "platform/table/cdxfile.h"
#include "platform/table/cdxpage.h"
#include "platform/table/dbserver.h"
#include "platform/table/indexorder.h"
#include "platform/table/sharedtable.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cstring>
#include <functional>
#include <set>
#include <string>

using namespace table;
using namespace tabletest;

namespace {

constexpr int KeyLen = 36;

// An entry as the orders hold it: key bytes, then the record number big-endian.
std::string entryOf(const QByteArray& key, quint32 recno)
{
    std::string e(key.constData(), size_t(key.size()));
    for (int i = 3; i >= 0; --i)
        e.push_back(char(recno >> (8 * i)));
    return e;
}

QByteArray keyOf(const std::string& e)
{
    return QByteArray(e.data(), KeyLen);
}

quint32 recnoOf(const std::string& e)
{
    quint32 r = 0;
    for (int i = 0; i < 4; ++i)
        r = (r << 8) | quint8(e[size_t(KeyLen + i)]);
    return r;
}

// Every tag of a file and the sorted keys of the table's records agree.
void expectTagsMatchRecords(const QString& file)
{
    auto table = SharedTable::acquire(file + ".DBF", false, false, nullptr);
    ASSERT_TRUE(table);
    QString err;
    auto tags = CdxFile::read(file + ".CDX", &err, &table->fields());
    ASSERT_TRUE(tags) << qPrintable(err);
    for (const auto& t : *tags) {
        auto expr = KeyExpression::compile(t.expression, table->fields());
        ASSERT_TRUE(expr);
        std::vector<IndexEntry> want;
        QByteArray rec;
        for (quint32 r = 1; r <= table->recordCount(); ++r) {
            ASSERT_TRUE(table->readRecord(r, rec));
            want.push_back({expr->evaluate(rec.constData()), r});
        }
        sortEntries(want);
        ASSERT_EQ(t.entries.size(), want.size()) << qPrintable(t.name);
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_TRUE(t.entries[i].key == want[i].key && t.entries[i].recno == want[i].recno)
                << qPrintable(t.name) << " entry " << i;
    }
}

class IndexPagesTest : public VelkaroTest {
protected:
    QRandomGenerator rng{20240611};

    // Keys with long shared prefixes, many duplicates and blank tails.
    QByteArray randomKey()
    {
        QByteArray k = QByteArray("A") + QByteArray::number(rng.bounded(40)).rightJustified(3, '0')
            + QByteArray(int(rng.bounded(20)), char('a' + rng.bounded(3)))
            + QByteArray::number(20000101 + rng.bounded(300));
        return k.leftJustified(KeyLen, ' ', true);
    }

    // `count` random bookings appended.
    void appendBookings(DBSERVER& db, int count)
    {
        for (int i = 0; i < count; ++i) {
            db.APPEND();
            EXPECT_TRUE(db.FIELDPUT("KTO", QString::number(100 + rng.bounded(400))));
            EXPECT_TRUE(db.FIELDPUT("BA", QString(QChar("AEUW"[rng.bounded(4)]))));
            EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("Notiz %1").arg(rng.bounded(100000))));
            EXPECT_TRUE(db.FIELDPUT("EAName", QStringLiteral("Empfänger %1").arg(rng.bounded(5000))));
            EXPECT_TRUE(db.FIELDPUT("Betrag", double(rng.bounded(1000000)) / 100));
            EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2000, 1, 1).addDays(rng.bounded(9000))));
        }
    }
    // A bookings table of `count` random bookings with every tag; its path without extension.
    QString taggedBookings(int count)
    {
        const QString file = root + "M0EADB";
        EXPECT_TRUE(DBCREATE(file, bookingFields()));
        DBSERVER db(file);
        appendBookings(db, count);
        for (const auto& [name, expression] : bookingTags)
            EXPECT_TRUE(db.CREATEORDER(QString::fromLatin1(name), file, QString::fromLatin1(expression)));
        return file;
    }

    // `entries` written whole as the one tag of `file`.
    static void writeTree(const QString& file, const std::set<std::string>& entries)
    {
        std::vector<IndexEntry> start;
        for (const auto& e : entries)
            start.push_back({keyOf(e), recnoOf(e)});
        ASSERT_TRUE(CdxFile::write(file, {{"T", "KEY", KeyLen, false, false, start, {}}}));
    }
    // `count` random entries (record numbers up to 70,000) written whole as
    // the one tag of `file`; `want` holds them.
    void writeRandomTree(const QString& file, std::set<std::string>& want, std::size_t count)
    {
        while (want.size() < count)
            want.insert(entryOf(randomKey(), 1 + rng.bounded(70000u)));
        writeTree(file, want);
    }

    // One change of the order, the same in `want`: a new random entry with a
    // record number up to `maxRecno`, or (when not `grow`) the removal of a
    // random one. False when the order refused it.
    bool randomChange(IndexOrder& order, std::set<std::string>& want, bool grow, quint32 maxRecno)
    {
        if (grow || want.empty()) {
            std::string e = entryOf(randomKey(), 1 + rng.bounded(maxRecno));
            return !want.insert(e).second || order.insert(keyOf(e), recnoOf(e));
        }
        auto it = want.begin();
        std::advance(it, rng.bounded(quint32(want.size())));
        const bool removed = order.remove(keyOf(*it), recnoOf(*it));
        want.erase(it);
        return removed;
    }

    // One tag of `entries` written whole; the order over its pages.
    IndexOrder openTag(const QString& file, std::shared_ptr<CdxPageFile>* pages = nullptr)
    {
        auto f = std::make_shared<CdxPageFile>();
        EXPECT_TRUE(f->open(file, true, nullptr));
        auto heads = f->readTags(nullptr, nullptr);
        EXPECT_TRUE(heads && heads->size() == 1);
        if (pages)
            *pages = f;
        return IndexOrder::paged(f, heads->front().header, heads->front().root, KeyLen, ' ');
    }

    static std::vector<std::string> walkOrder(const IndexOrder& o, bool backwards = false)
    {
        std::vector<std::string> out;
        for (auto p = backwards ? o.last() : o.first(); p.valid() && out.size() < 1000000;
             p = backwards ? o.prev(p) : o.next(p))
            out.emplace_back(o.entry(p), size_t(KeyLen + 4));
        if (backwards)
            std::reverse(out.begin(), out.end());
        return out;
    }

    // Levels of the tree: from the root down its first children.
    static int depth(const QString& file)
    {
        CdxPageFile f;
        f.open(file, false, nullptr);
        auto heads = f.readTags(nullptr, nullptr);
        quint32 off = heads->front().root;
        char page[CdxPageSize];
        for (int levels = 1; levels < 40; ++levels) {
            if (!f.read(off, page))
                return -1;
            if (quint8(page[0]) & 2)
                return levels;
            const auto* c = reinterpret_cast<const uchar*>(page + 12 + KeyLen + 4);
            off = quint32(c[0]) << 24 | quint32(c[1]) << 16 | quint32(c[2]) << 8 | c[3];
        }
        return -1;
    }

    // The tree's pages and the free list's pages of a one-tag file: each
    // page once, no free page in the tree. Answers the free pages' count,
    // -1 when they overlap or the list loops.
    static int freePagesBesideTree(const QString& file)
    {
        CdxPageFile f;
        f.open(file, false, nullptr);
        auto heads = f.readTags(nullptr, nullptr);
        std::set<quint32> tree;
        std::vector<quint32> todo{heads->front().root};
        char page[CdxPageSize];
        while (!todo.empty()) {
            const quint32 off = todo.back();
            todo.pop_back();
            if (!tree.insert(off).second || !f.read(off, page))
                return -1;
            if (quint8(page[0]) & 2)
                continue;
            const int n = quint8(page[2]) | quint8(page[3]) << 8;
            for (int i = 0; i < n; ++i) {
                const auto* c = reinterpret_cast<const uchar*>(page + 12 + i * (KeyLen + 8) + KeyLen + 4);
                todo.push_back(quint32(c[0]) << 24 | quint32(c[1]) << 16 | quint32(c[2]) << 8 | c[3]);
            }
        }
        std::set<quint32> free;
        char head[4];
        f.read(4, head, 4);
        quint32 off = quint32(quint8(head[0])) | quint32(quint8(head[1])) << 8 | quint32(quint8(head[2])) << 16
            | quint32(quint8(head[3])) << 24;
        while (off != 0 && off != CdxNoPage) {
            if (tree.count(off) || !free.insert(off).second || !f.read(off, page))
                return -1;
            off = quint32(quint8(page[0])) | quint32(quint8(page[1])) << 8 | quint32(quint8(page[2])) << 16
                | quint32(quint8(page[3])) << 24;
        }
        return int(free.size());
    }

    // Leaves of a one-tag file whose bytes differ from the whole encoding of
    // their entries (pages written from their first change on must not); -1
    // when a page cannot be read.
    static int leavesUnlikeTheirEncoding(const QString& file)
    {
        CdxPageFile f;
        f.open(file, false, nullptr);
        auto heads = f.readTags(nullptr, nullptr);
        std::vector<quint32> todo{heads->front().root};
        std::vector<char> entries;
        char page[CdxPageSize], again[CdxPageSize];
        int unlike = 0;
        while (!todo.empty()) {
            const quint32 off = todo.back();
            todo.pop_back();
            if (!f.read(off, page))
                return -1;
            const int n = quint8(page[2]) | quint8(page[3]) << 8;
            if (quint8(page[0]) & 2) {
                int count = 0;
                if (!decodeLeaf(page, KeyLen, ' ', entries, &count)
                    || !encodeLeaf(entries.data(), count, KeyLen, ' ', table::cdx::get16(page), table::cdx::get32(page + 4),
                                   table::cdx::get32(page + 8), again))
                    return -1;
                unlike += std::memcmp(page, again, CdxPageSize) != 0;
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const auto* c = reinterpret_cast<const uchar*>(page + 12 + i * (KeyLen + 8) + KeyLen + 4);
                todo.push_back(quint32(c[0]) << 24 | quint32(c[1]) << 16 | quint32(c[2]) << 8 | c[3]);
            }
        }
        return unlike;
    }

    // Another reader's walk of one tag: "<entries> <1 when sorted>"; empty without perl's XBase::Index.
    static QString otherReaderWalk(const QString& cdx, const char* tag)
    {
        return otherReader(QStringLiteral("my $t = XBase::Index->new($ARGV[0], tag => $ARGV[1], type => 'C') or die;"
                                          "$t->prepare_select; my ($n, $prev) = (0, ''); my $sorted = 1;"
                                          "while (my @k = $t->fetch) { $n++; $sorted = 0 if $k[0] lt $prev; $prev = $k[0]; }"
                                          "print qq($n $sorted\\n);"),
                           {cdx, QString::fromLatin1(tag)}, 60000);
    }

    // A bookings table of `count` rows over `accounts` accounts and `days` days, with its tag EAKTO.
    static void writeBookings(const QString& file, int count, int accounts, int days)
    {
        ASSERT_TRUE(DBCREATE(file, bookingFields()));
        DBSERVER db(file);
        for (int i = 0; i < count; ++i) {
            db.APPEND();
            EXPECT_TRUE(db.FIELDPUT("KTO", QString::number(100 + i % accounts)));
            EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2020, 1, 1).addDays(i % days)));
        }
        ASSERT_TRUE(db.CREATEORDER("EAKTO", file, "KTO+DTOS(Datum)"));
    }
    void expectFileHolds(const QString& file, const std::set<std::string>& want, const char* when)
    {
        QString err;
        auto read = CdxFile::read(file, &err);
        ASSERT_TRUE(read) << when << " " << qPrintable(err);
        std::vector<std::string> got;
        for (const auto& e : read->front().entries)
            got.push_back(entryOf(e.key, e.recno));
        EXPECT_EQ(got, std::vector<std::string>(want.begin(), want.end())) << when;
    }
};

TEST_F(IndexPagesTest, RandomChangesSplitAndEmptyPagesOnEveryLevel)
{
    const QString file = path("tree.cdx");
    std::set<std::string> want;
    writeRandomTree(file, want, 3000); // wide record numbers as well
    if (HasFatalFailure())
        return;
    const int startDepth = depth(file);
    qint64 peakSize = 0;

    auto order = openTag(file);
    for (int round = 0; round < 24; ++round) {
        // Phases: grow, shrink hard, empty the whole tree and fill it again.
        const bool empty = round == 16;
        const int ops = empty ? int(want.size()) : 400;
        for (int i = 0; i < ops; ++i) {
            const bool grow = !empty && (round < 10 ? rng.bounded(10) < 8 : round < 16 ? rng.bounded(10) < 2 : true);
            ASSERT_TRUE(randomChange(order, want, grow, round < 5 ? 4000u : 16777215u));
        }
        EXPECT_FALSE(order.failed()) << qPrintable(order.error());
        EXPECT_EQ(walkOrder(order), std::vector<std::string>(want.begin(), want.end())) << "round " << round;
        EXPECT_EQ(order.size(), want.size());
        ASSERT_TRUE(order.flush(nullptr));
        expectFileHolds(file, want, "after flush");
        EXPECT_EQ(leavesUnlikeTheirEncoding(file), 0) << "round " << round;
        // Read again from the file alone: walks both ways and searches.
        auto again = openTag(file);
        ASSERT_EQ(walkOrder(again), std::vector<std::string>(want.begin(), want.end())) << "round " << round;
        EXPECT_EQ(walkOrder(again, true), std::vector<std::string>(want.begin(), want.end()));
        for (int probe = 0; probe < 30; ++probe) {
            const QByteArray k = randomKey().left(int(4 + rng.bounded(30)));
            auto lb = want.lower_bound(std::string(k.constData(), size_t(k.size())));
            auto p = again.lowerBound(k.constData(), int(k.size()));
            ASSERT_EQ(p.valid(), lb != want.end());
            if (p.valid()) {
                EXPECT_EQ(std::string(again.entry(p), size_t(KeyLen + 4)), *lb);
            }
        }
        if (round == 9) {
            EXPECT_GT(depth(file), startDepth); // the root grew
        }
        if (round == 16) {
            EXPECT_FALSE(again.first().valid());
        }
        // Emptied pages wait in the free list, apart from the tree, and the
        // tree grows again into them across the reopens.
        const int free = freePagesBesideTree(file);
        EXPECT_GE(free, 0) << "round " << round;
        if (round == 16) {
            EXPECT_GT(free, 50);
        }
        const qint64 size = QFileInfo(file).size();
        if (round <= 16)
            peakSize = std::max(peakSize, size);
        else
            EXPECT_LE(size, peakSize) << "round " << round;
        order = std::move(again);
    }
    EXPECT_GE(depth(file), 3);
}

// Sorted batches go into a tree a leaf at a time: spread over every leaf,
// crowded into one leaf (many pieces, a new level), past the last entry as
// appends are, in front of the first, and into an empty tree. The tree
// holds exactly the entries and reads back the same from the file alone.
TEST_F(IndexPagesTest, SortedBatchesGoInALeafAtATime)
{
    struct Case {
        const char* what;
        std::size_t start; // entries written whole first
        int added;
        std::function<std::string(int)> entry; // the i-th new entry
    };
    auto spread = [&](int) { return entryOf(randomKey(), 1 + rng.bounded(70000u)); };
    auto crowded = [&](int i) { return entryOf(QByteArray("A017b").leftJustified(KeyLen, ' '), quint32(80000 + i)); };
    auto appended = [&](int i) { return entryOf(QByteArray("Z").leftJustified(KeyLen, ' '), quint32(90000 + i)); };
    auto inFront = [&](int i) {
        return entryOf(QByteArray("0") + QByteArray::number(i).rightJustified(5, '0').leftJustified(KeyLen - 1, ' '),
                       quint32(i + 1));
    };
    const Case cases[] = {
        {"spread", 4000, 3000, spread},     {"crowded", 4000, 2500, crowded}, {"appended", 4000, 1000, appended},
        {"in front", 4000, 800, inFront}, {"empty tree", 0, 1500, spread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("batch%1.cdx").arg(&c - cases));
        std::set<std::string> want;
        writeRandomTree(file, want, c.start);
        if (HasFatalFailure())
            return;
        std::set<std::string> batch;
        while (batch.size() < std::size_t(c.added)) {
            const std::string e = c.entry(int(batch.size()));
            if (!want.count(e))
                batch.insert(e);
        }
        std::vector<char> flat;
        for (const std::string& e : batch)
            flat.insert(flat.end(), e.begin(), e.end());
        want.insert(batch.begin(), batch.end());
        auto order = openTag(file);
        ASSERT_TRUE(order.insertSorted(flat.data(), batch.size()));
        EXPECT_FALSE(order.failed()) << qPrintable(order.error());
        EXPECT_EQ(order.size(), want.size());
        EXPECT_EQ(walkOrder(order), std::vector<std::string>(want.begin(), want.end()));
        ASSERT_TRUE(order.flush(nullptr));
        expectFileHolds(file, want, "after flush");
        EXPECT_EQ(leavesUnlikeTheirEncoding(file), 0);
        EXPECT_GE(freePagesBesideTree(file), 0);
        auto again = openTag(file);
        ASSERT_EQ(walkOrder(again), std::vector<std::string>(want.begin(), want.end()));
        EXPECT_EQ(walkOrder(again, true), std::vector<std::string>(want.begin(), want.end()));
        for (const std::string& e : batch) {
            const auto p = again.find(keyOf(e), recnoOf(e));
            ASSERT_TRUE(p.valid()) << "entry " << recnoOf(e);
        }
    }
}

// The tags of one file take in their batches side by side, new pages
// stood in for, and take the file's pages afterwards, one tag after
// another: the file ends as when each took its pages at once, whichever
// tag ran first.
TEST_F(IndexPagesTest, PagesTakenAfterInsertsSideBySideAreThoseTakenAtOnce)
{
    const QString file = taggedBookings(6000);
    const QString atOnce = file + ".CDX", later = path("later.cdx");
    ASSERT_TRUE(QFile::copy(atOnce, later));
    const qint64 before = QFileInfo(atOnce).size();
    auto insertAll = [&](const QString& cdx, bool deferred) {
        auto pages = std::make_shared<CdxPageFile>();
        ASSERT_TRUE(pages->open(cdx, true, nullptr));
        const auto heads = pages->readTags(nullptr, nullptr);
        ASSERT_TRUE(heads && heads->size() > 2);
        std::vector<IndexOrder> orders;
        std::vector<std::vector<char>> batches;
        QRandomGenerator keys(7);
        for (const auto& h : *heads) {
            orders.push_back(IndexOrder::paged(pages, h.header, h.root, h.keyLength, ' '));
            std::set<std::string> batch; // spread over the tag, so its leaves split
            for (quint32 r = 6001; r <= 7500; ++r) {
                std::string e(std::size_t(h.keyLength), ' ');
                for (char& c : e)
                    c = char('A' + keys.bounded(26));
                e += std::string{char(r >> 24), char(r >> 16), char(r >> 8), char(r)};
                batch.insert(e);
            }
            batches.emplace_back();
            for (const std::string& e : batch)
                batches.back().insert(batches.back().end(), e.begin(), e.end());
        }
        for (std::size_t k = 0; k < orders.size(); ++k) {
            const std::size_t t = deferred ? orders.size() - 1 - k : k;
            if (deferred)
                orders[t].deferPages();
            ASSERT_TRUE(orders[t].insertSorted(batches[t].data(), 1500));
        }
        for (IndexOrder& o : orders) {
            if (deferred)
                o.takeDeferredPages();
            ASSERT_TRUE(o.flush(nullptr));
            EXPECT_EQ(o.size(), 7500u);
        }
    };
    insertAll(atOnce, false);
    insertAll(later, true);
    EXPECT_GT(QFileInfo(atOnce).size(), before); // new pages were taken
    EXPECT_TRUE(fileBytes(later) == fileBytes(atOnce)) << "pages taken later differ";
}

// Pages read in file order come from a window read at once; a write
// through the file must show in the next read of a page inside it, and
// writers side by side keep each other's pages. Leaves a change alone
// needed are dropped once written and read again later.
TEST_F(IndexPagesTest, ReadsAfterWritesSeeTheNewPages)
{
    const QString file = path("tree.cdx");
    std::set<std::string> want;
    writeRandomTree(file, want, 3000);
    if (HasFatalFailure())
        return;

    {
        CdxPageFile f;
        ASSERT_TRUE(f.open(file, true, nullptr));
        const quint32 first = 2048; // past the directory and the tag header
        const quint64 pages = (quint64(QFileInfo(file).size()) - first) / CdxPageSize;
        ASSERT_GT(pages, 12u);
        char page[CdxPageSize], again[CdxPageSize], mine[CdxPageSize];
        ASSERT_TRUE(f.read(first, page));
        ASSERT_TRUE(f.read(first + CdxPageSize, page)); // in file order: the window is read
        for (int step = 2; step < 6; ++step) {
            const quint32 at = first + quint32(step) * CdxPageSize;
            std::memset(mine, 'a' + step, sizeof mine);
            ASSERT_TRUE(f.write(at, mine));
            ASSERT_TRUE(f.read(at, again));
            EXPECT_EQ(0, std::memcmp(again, mine, sizeof mine)) << "page " << step;
        }
        // A piece smaller than a page inside the window, read in file order.
        ASSERT_TRUE(f.write(first + 6 * CdxPageSize + 100, "XYZ", 3));
        ASSERT_TRUE(f.read(first + 5 * CdxPageSize, again));
        ASSERT_TRUE(f.read(first + 6 * CdxPageSize, again));
        EXPECT_EQ(QByteArray(again + 100, 3), QByteArray("XYZ"));

        // Writers side by side: one carries the pages between its pieces
        // along from the file, except a page another writer is about to
        // write (pending), which it would otherwise put back as it was.
        const quint32 p1 = first + 8 * CdxPageSize, p2 = p1 + CdxPageSize, p3 = p2 + CdxPageSize;
        auto filled = [](char c) { return std::vector<char>(CdxPageSize, c); };
        auto holds = [&](quint32 off, char c) {
            return f.read(off, again) && std::vector<char>(again, again + CdxPageSize) == filled(c);
        };
        f.markPending(p2);
        {
            CdxPageFile::Writer a(f), b(f);
            ASSERT_TRUE(a.put(p1, filled('a').data()));
            ASSERT_TRUE(a.put(p3, filled('A').data()));
            ASSERT_TRUE(b.put(p2, filled('b').data()));
            ASSERT_TRUE(b.finish());
            ASSERT_TRUE(a.finish());
        }
        f.clearPending();
        EXPECT_TRUE(holds(p1, 'a'));
        EXPECT_TRUE(holds(p2, 'b'));
        EXPECT_TRUE(holds(p3, 'A'));
        // Nothing pending: the page between is carried along as the file holds it.
        CdxPageFile::Writer c(f);
        ASSERT_TRUE(c.put(p1, filled('c').data()));
        ASSERT_TRUE(c.put(p3, filled('C').data()));
        ASSERT_TRUE(c.finish());
        EXPECT_TRUE(holds(p1, 'c'));
        EXPECT_TRUE(holds(p2, 'b'));
        EXPECT_TRUE(holds(p3, 'C'));
    }

    writeTree(file, want); // over the scribbled pages
    if (HasFatalFailure())
        return;
    auto order = openTag(file);
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 150; ++i) {
            ASSERT_TRUE(randomChange(order, want, round % 2 == 0, 70000u));
        }
        ASSERT_TRUE(order.flush(nullptr));
        // The written leaves are gone from memory: the walks read them again.
        EXPECT_EQ(walkOrder(order), std::vector<std::string>(want.begin(), want.end())) << "round " << round;
        EXPECT_EQ(walkOrder(order, true), std::vector<std::string>(want.begin(), want.end())) << "round " << round;
        EXPECT_FALSE(order.failed()) << qPrintable(order.error());
        expectFileHolds(file, want, "after flush");
    }
}

TEST_F(IndexPagesTest, ManySmallCommitsStayReadableByOtherReaders)
{
    const QString file = root + "M0EADB";
    ASSERT_TRUE(DBCREATE(file, bookingFields()));
    {
        DBSERVER db(file);
        for (int i = 0; i < 1500; ++i) {
            db.APPEND();
            EXPECT_TRUE(db.FIELDPUT("KTO", QString::number(100 + rng.bounded(400))));
            EXPECT_TRUE(db.FIELDPUT("EAName", QStringLiteral("Empfänger %1").arg(rng.bounded(50))));
            EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2020, 1, 1).addDays(rng.bounded(900))));
        }
        ASSERT_TRUE(db.CREATEORDER("EAKTO", file, "KTO+DTOS(Datum)"));
        ASSERT_TRUE(db.CREATEORDER("BAEAKName", file, "BA+EAK+EAName+DTOS(Datum)"));
    }
    auto db = std::make_unique<DBSERVER>(file);
    ASSERT_TRUE(db->SETINDEX(file));
    for (int commit = 0; commit < 120; ++commit) {
        if (commit % 3 == 0) {
            db->APPEND();
            EXPECT_TRUE(db->FIELDPUT("Datum", QDate(2022, 1, 1).addDays(commit)));
        } else {
            db->GOTO(1 + rng.bounded(db->LASTREC()));
        }
        EXPECT_TRUE(db->FIELDPUT("KTO", QString::number(100 + rng.bounded(400))));
        EXPECT_TRUE(db->FIELDPUT("EAName", QStringLiteral("Änderung %1").arg(rng.bounded(2000))));
        ASSERT_TRUE(db->COMMIT());
    }
    // Read while the table is still open: every page written at the commits.
    ASSERT_NO_FATAL_FAILURE(expectTagsMatchRecords(file));
    const quint32 count = db->LASTREC();
    db.reset();
    EXPECT_NE(SharedTable::UnsavedStamp, [&] {
        quint32 s = 0;
        CdxFile::read(file + ".CDX", nullptr, nullptr, &s);
        return s;
    }());

    const QString other = otherReaderWalk(file + ".CDX", "EAKTO");
    if (other.isEmpty())
        GTEST_SKIP() << "perl's XBase::Index absent";
    EXPECT_EQ(other, QStringLiteral("%1 1").arg(count));
}

TEST_F(IndexPagesTest, CrashInsideACommitRebuildsTheIndexOneAfterItDoesNot)
{
    const QString file = root + "M0EADB";
    ASSERT_NO_FATAL_FAILURE(writeBookings(file, 2000, 300, 700));
    static QString source, inside;
    source = file;
    inside.clear();
    auto snapshot = [](const QString& from, const QString& dir) {
        QDir().mkpath(dir);
        for (const char* ext : {".DBF", ".CDX"})
            EXPECT_TRUE(QFile::copy(from + ext, dir + "M0EADB" + ext));
        return dir + "M0EADB";
    };
    static QString insideDir;
    insideDir = root + "inside/";
    DBSERVER db(file);
    ASSERT_TRUE(db.SETINDEX(file));
    for (quint32 r : {5u, 700u, 1999u}) {
        db.GOTO(r);
        EXPECT_TRUE(db.FIELDPUT("KTO", "000"));
    }
    db.SKIP(0);
    // Stopped after the records reached the table, before the index pages.
    SharedTable::setTestHook([](SharedTable::HookPoint at) {
        if (at != SharedTable::HookPoint::RecordsWritten || !inside.isEmpty())
            return;
        QDir().mkpath(insideDir);
        for (const char* ext : {".DBF", ".CDX"})
            QFile::copy(source + ext, insideDir + "M0EADB" + ext);
        inside = insideDir + "M0EADB";
    });
    ASSERT_TRUE(db.COMMIT());
    SharedTable::setTestHook(nullptr);
    ASSERT_FALSE(inside.isEmpty());
    const QString after = snapshot(file, root + "after/");
    for (const QString& crashed : {inside, after}) {
        DBSERVER again(crashed);
        ASSERT_TRUE(again.SETINDEX(crashed));
        if (crashed == inside)
            EXPECT_TRUE(again.lastError().contains("neu aufgebaut")) << qPrintable(again.lastError());
        else
            EXPECT_TRUE(again.lastError().isEmpty()) << qPrintable(again.lastError());
        const auto seen = walk(again);
        ASSERT_EQ(seen.size(), 2000u);
        EXPECT_EQ(std::vector<quint32>(seen.begin(), seen.begin() + 3), (std::vector<quint32>{5, 1999, 700}));
    }
}

TEST_F(IndexPagesTest, DamagedPagesGiveErrorsNotCrashes)
{
    const QString good = path("good.cdx");
    std::vector<IndexEntry> entries;
    for (quint32 r = 1; r <= 4000; ++r)
        entries.push_back({randomKey(), r});
    sortEntries(entries);
    ASSERT_TRUE(CdxFile::write(good, {{"T", "KEY", KeyLen, false, false, entries, {}}}));
    const QByteArray bytes = fileBytes(good);
    int failures = 0;
    for (int round = 0; round < 60; ++round) {
        QByteArray bad = bytes;
        // Garble a few bytes of the tree pages (the headers stay readable).
        for (int i = 0; i < 1 + int(rng.bounded(6)); ++i) {
            const int at = 2048 + int(rng.bounded(quint32(bad.size() - 3072)));
            bad[at] = char(rng.bounded(256));
            if (rng.bounded(3) == 0)
                bad[at - at % CdxPageSize + int(rng.bounded(24))] = char(rng.bounded(256)); // page header
        }
        const QString file = path(QStringLiteral("bad%1.cdx").arg(round));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
        f.close();
        auto order = openTag(file);
        const auto forward = walkOrder(order);
        EXPECT_LE(forward.size(), entries.size() + 200);
        walkOrder(order, true);
        for (int i = 0; i < 20; ++i) {
            const QByteArray k = randomKey();
            order.lowerBound(k.constData(), KeyLen);
            order.insert(k, 5000 + quint32(i));
            order.remove(entries[rng.bounded(quint32(entries.size()))].key, 1);
        }
        order.size();
        if (order.failed()) {
            ++failures;
            EXPECT_TRUE(order.error().contains("beschädigt"));
            EXPECT_FALSE(order.insert(randomKey(), 1));
        } else {
            order.flush(nullptr);
        }
    }
    EXPECT_GT(failures, 10);
}

} // namespace

namespace {

// Through the cursor: a damaged leaf deep in a tree that looks fine at open.
TEST_F(IndexPagesTest, CursorReportsADamagedLeafAndRebuildsTheTag)
{
    const QString file = root + "M0EADB";
    ASSERT_NO_FATAL_FAILURE(writeBookings(file, 3000, 500, 900));
    std::vector<quint32> want;
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        want = walk(db);
        ASSERT_EQ(want.size(), 3000u);
    }
    // Garble the header of a leaf in the middle of the tree.
    QByteArray bytes = fileBytes(file + ".CDX");
    int leaves = 0;
    for (int off = 2048; off + CdxPageSize <= bytes.size(); off += CdxPageSize) {
        if (bytes[off] == 2 && ++leaves == 40) {
            bytes[off + 23] = char(0x7F); // bytes per entry
            break;
        }
    }
    ASSERT_EQ(leaves, 40);
    QFile f(file + ".CDX");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    DBSERVER db(file);
    ASSERT_TRUE(db.SETINDEX(file));
    EXPECT_TRUE(db.lastError().isEmpty()); // the first and last keys are fine
    const auto cut = walk(db);
    EXPECT_LT(cut.size(), want.size());
    EXPECT_TRUE(db.lastError().contains("beschädigt")) << qPrintable(db.lastError());
    EXPECT_EQ(walk(db), want); // built again from the records
    db.CLOSE();
    QString err;
    ASSERT_TRUE(CdxFile::read(file + ".CDX", &err)) << qPrintable(err);
}

} // namespace

namespace {

// Large builds sort in parts: the result is the plain sort, ties in the
// first sixteen bytes included.
TEST_F(IndexPagesTest, LargeBuildSortsLikeAPlainSort)
{
    constexpr int Width = KeyLen + 4;
    std::vector<std::string> want;
    std::vector<char> flat;
    for (quint32 r = 1; r <= 90000; ++r) {
        QByteArray k = rng.bounded(3) ? randomKey() : QByteArray("A0101101").leftJustified(KeyLen, char('a' + rng.bounded(4)));
        if (rng.bounded(5) == 0)
            k[20] = char(0xE4); // bytes above 127 compare unsigned
        const std::string e = entryOf(k, 1 + rng.bounded(200000u));
        want.push_back(e);
        flat.insert(flat.end(), e.begin(), e.end());
    }
    std::sort(want.begin(), want.end());
    MemoryOrder order(KeyLen);
    order.assign(std::move(flat));
    std::vector<std::string> got;
    order.forEach([&](const char* e, quint32) { got.emplace_back(e, size_t(Width)); });
    EXPECT_EQ(got, want);
}

} // namespace

namespace {


// Our changed leaves inside a tree another engine wrote.
TEST_F(IndexPagesTest, ForeignIndexChangedPageByPage)
{
    const QString fixtures = fixturesFolder();
    if (fixtures.isEmpty())
        GTEST_SKIP() << "no fixtures folder";
    for (const char* ext : {".DBF", ".CDX"}) {
        ASSERT_TRUE(QFile::copy(fixtures + "foreign-cdx/M0EADB" + ext, root + "M0EADB" + ext));
        QFile::setPermissions(root + "M0EADB" + ext, QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString file = root + "M0EADB";
    const qint64 sizeBefore = QFileInfo(file + ".CDX").size();
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        for (int i = 0; i < 60; ++i) {
            db.GOTO(1 + rng.bounded(6000u));
            EXPECT_TRUE(db.FIELDPUT("KTO", QString::number(100 + rng.bounded(900))));
            EXPECT_TRUE(db.FIELDPUT("Betrag", double(rng.bounded(100000)) / 100.0));
            EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("Änderung %1").arg(i)));
            if (i % 10 == 9) {
                ASSERT_TRUE(db.COMMIT());
            }
        }
        for (int i = 0; i < 20; ++i) {
            db.APPEND();
            EXPECT_TRUE(db.FIELDPUT("KTO", QString::number(100 + rng.bounded(900))));
            EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2024, 2, 1 + i)));
        }
    }
    // Changed in place: the file grew by new pages only, not rewritten whole.
    EXPECT_LT(QFileInfo(file + ".CDX").size(), sizeBefore + 200 * CdxPageSize);
    expectTagsMatchRecords(file);
    DBSERVER again(file);
    ASSERT_TRUE(again.SETINDEX(file));
    EXPECT_TRUE(again.lastError().isEmpty()) << qPrintable(again.lastError());
    again.SETORDER("EAKTO");
    rt::settings().deleted = false;
    EXPECT_EQ(walk(again).size(), 6020u);
    rt::settings().deleted = true;
    const QString other = otherReaderWalk(file + ".CDX", "EAKTO");
    if (!other.isEmpty()) {
        EXPECT_EQ(other, QStringLiteral("6020 1"));
    }
}

} // namespace

// A leaf as the codec lays it out, byte by byte: what the word-wise encoder
// must give for keys of every length, pad and shape.
TEST_F(IndexPagesTest, LeafEncoderGivesTheBytesOfThePlainLayout)
{
    auto plain = [](const std::vector<char>& entries, int count, int kl, char pad, char* p) {
        const int w = kl + 4, dupBits = table::cdx::bitsFor(quint64(kl));
        quint32 maxRec = 0;
        for (int i = 0; i < count; ++i)
            maxRec = std::max(maxRec, table::cdx::get32be(entries.data() + i * w + kl));
        const int n = table::cdx::leafEntryBytes(maxRec, dupBits), recBits = 8 * n - 2 * dupBits;
        std::memset(p, 0, CdxPageSize);
        table::cdx::putLeafHeader(p, 2, count, CdxNoPage, CdxNoPage, n, dupBits);
        int keyPos = CdxPageSize, prevTrail = 0;
        for (int i = 0; i < count; ++i) {
            const char* e = entries.data() + i * w;
            int trail = 0, dup = 0;
            while (trail < kl && e[kl - 1 - trail] == pad)
                ++trail;
            while (i > 0 && dup < kl - std::max(trail, prevTrail) && e[dup] == e[dup - w])
                ++dup;
            keyPos -= kl - dup - trail;
            std::memcpy(p + keyPos, e + dup, size_t(kl - dup - trail));
            const quint64 v = quint64(table::cdx::get32be(e + kl)) | quint64(dup) << recBits
                | quint64(trail) << (recBits + dupBits);
            for (int k = 0; k < n; ++k)
                p[table::cdx::LeafHeader + i * n + k] = char(v >> (8 * k));
            prevTrail = trail;
        }
        table::cdx::put16(p + 12, quint16(keyPos - table::cdx::LeafHeader - count * n));
    };
    for (const int kl : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 36}) {
        for (const char pad : {' ', '\0'}) {
            // Sorted keys drawn from few letters (long shared runs) with pad tails.
            std::set<std::string> keys;
            for (int draw = 0; draw < 2000 && keys.size() < 400; ++draw) {
                std::string k(size_t(rng.bounded(kl + 1)), 'a');
                for (char& c : k)
                    c = char('a' + rng.bounded(3));
                k.resize(size_t(kl), pad);
                keys.insert(k + std::string(4, '\0'));
            }
            std::vector<char> entries;
            quint32 recno = 1;
            for (std::string e : keys) {
                recno += 1 + rng.bounded(5000u);
                for (int i = 0; i < 4; ++i)
                    e[size_t(kl + i)] = char(recno >> (8 * (3 - i)));
                entries.insert(entries.end(), e.begin(), e.end());
            }
            // As many entries as fit, from one upwards.
            for (int count = 1; count <= int(keys.size()); count += 1 + count / 4) {
                char want[CdxPageSize], got[CdxPageSize];
                std::memset(got, 0x5A, sizeof got);
                if (leafBytes(entries.data(), count, kl, pad) > CdxPageSize) {
                    EXPECT_FALSE(encodeLeaf(entries.data(), count, kl, pad, 2, CdxNoPage, CdxNoPage, got));
                    break;
                }
                plain(entries, count, kl, pad, want);
                ASSERT_TRUE(encodeLeaf(entries.data(), count, kl, pad, 2, CdxNoPage, CdxNoPage, got));
                ASSERT_EQ(0, std::memcmp(want, got, CdxPageSize)) << "key length " << kl << " count " << count;
                // And back: the decoder gives the entries again, whatever the
                // buffer held before.
                std::vector<char> back(std::size_t(count + 3) * std::size_t(kl + 4), '\x5A');
                int decoded = -1;
                ASSERT_TRUE(decodeLeaf(got, kl, pad, back, &decoded)) << "key length " << kl << " count " << count;
                ASSERT_EQ(decoded, count);
                ASSERT_EQ(back.size(), std::size_t(count) * std::size_t(kl + 4));
                ASSERT_EQ(0, std::memcmp(back.data(), entries.data(), back.size()))
                    << "key length " << kl << " count " << count;
            }
        }
    }
}

// The decoder counts the key bytes a leaf stores when the page holds its
// keys as our encoder does (the count a change then goes on from), and
// only then: a page of another writer that stores a pad byte or a shared
// byte anew gives no count.
TEST_F(IndexPagesTest, DecoderCountsTheKeyBytesOfPagesInOurLayoutOnly)
{
    constexpr int kl = 6;
    const std::vector<std::string> keys = {"ab    ", "abc   ", "abd   ", "b     ", "bbbbbb"};
    std::string entries;
    quint32 maxRecno = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const quint32 recno = quint32(7 + 300 * ((i * 3) % 5));
        maxRecno = std::max(maxRecno, recno);
        entries += keys[i];
        for (int b = 3; b >= 0; --b)
            entries.push_back(char(recno >> (8 * b)));
    }
    const int count = int(keys.size());
    char page[CdxPageSize];
    ASSERT_TRUE(encodeLeaf(entries.data(), count, kl, ' ', 2, CdxNoPage, CdxNoPage, page));
    // Entry i of the page rewritten with `dup` shared and `trail` pad bytes,
    // its stored bytes taken from the key: as another writer may lay it out.
    auto relaid = [&](int i, int dup, int trail) {
        std::vector<char> p(page, page + CdxPageSize);
        const int n = quint8(p[23]), recBits = quint8(p[20]), dupBits = quint8(p[21]);
        int keyPos = CdxPageSize;
        for (int k = 0; k < count; ++k) {
            quint64 v = 0;
            for (int b = n - 1; b >= 0; --b)
                v = (v << 8) | quint8(p[std::size_t(table::cdx::LeafHeader + k * n + b)]);
            int d = int((v >> recBits) & ((1u << dupBits) - 1)), t = int((v >> (recBits + dupBits)) & ((1u << dupBits) - 1));
            if (k == i) {
                d = dup;
                t = trail;
                v = (v & ((quint64(1) << recBits) - 1)) | quint64(d) << recBits | quint64(t) << (recBits + dupBits);
                for (int b = 0; b < n; ++b)
                    p[std::size_t(table::cdx::LeafHeader + k * n + b)] = char(v >> (8 * b));
            }
            keyPos -= kl - d - t;
            std::memcpy(p.data() + keyPos, keys[std::size_t(k)].data() + d, std::size_t(kl - d - t));
        }
        return p;
    };
    struct Case {
        const char* what;
        int entry, dup, trail;
        bool ours;
    };
    const Case cases[] = {
        {"as our encoder lays it out", -1, 0, 0, true},
        {"a pad byte stored", 1, 2, 2, false},      // "abc   ": 3 pad bytes, 2 of them trailing
        {"a shared byte stored", 2, 1, 3, false},   // "abd   " shares "ab" with "abc   "
        {"the first one's pad byte stored", 0, 0, 3, false}, // "ab    ": 4 pad bytes
        {"shared and pad bytes as ours", 4, 1, 0, true},  // "bbbbbb" shares "b" up to the pad of "b     "
    };
    for (const Case& c : cases) {
        const std::vector<char> p = c.entry < 0 ? std::vector<char>(page, page + CdxPageSize)
                                                : relaid(c.entry, c.dup, c.trail);
        std::vector<char> out;
        int n = 0, stored = -2;
        quint32 max = 0;
        ASSERT_TRUE(decodeLeaf(p.data(), kl, ' ', out, &n, &stored, &max)) << c.what;
        ASSERT_EQ(n, count) << c.what;
        EXPECT_EQ(0, std::memcmp(out.data(), entries.data(), entries.size())) << c.what;
        EXPECT_EQ(max, maxRecno) << c.what;
        quint32 ignored = 0;
        EXPECT_EQ(stored, c.ours ? leafStoredBytes(entries.data(), count, kl, ' ', &ignored) : -1) << c.what;
    }
}

// A changed leaf is encoded from its first changed entry on, the entries in
// front taken from the page as the file holds it, and up to its last changed
// entry, those behind but the first taken from there too: the page must come
// out as the whole encoding of its entries, or the whole encoding is used.
TEST_F(IndexPagesTest, LeafEncodedFromItsFirstChangeEqualsTheWholeEncoding)
{
    struct Change {
        const char* what;
        int at; // first changed entry, -1: the last one, -2: past the last
        int removed, added;
        quint32 recno; // of the entries added
        bool oldIsLeaf;
    };
    const Change changes[] = {
        {"insert at the start", 0, 0, 1, 9, true},
        {"insert in the middle", 7, 0, 1, 9, true},
        {"insert at the end", -2, 0, 1, 9, true},
        {"remove the first", 0, 1, 0, 0, true},
        {"remove in the middle", 7, 1, 0, 0, true},
        {"remove the last", -1, 1, 0, 0, true},
        {"replace in the middle", 7, 1, 1, 9, true},
        {"several in the middle", 5, 3, 4, 9, true},
        {"links only", -2, 0, 0, 0, true},
        {"wider record numbers", 7, 0, 1, 0x00FFFFFF, true},
        {"narrower record numbers", -1, 1, 0, 0, true}, // the last one holds the widest
        {"old page no leaf", 7, 0, 1, 9, false},
        {"too full for the page", 3, 0, 200, 9, true},
    };
    for (const int kl : {3, 5, 12, 36}) {
        for (const char pad : {' ', '\0'}) {
            auto makeEntry = [&](quint32 recno) {
                std::string k(size_t(rng.bounded(kl + 1)), 'a');
                for (char& c : k)
                    c = char('a' + rng.bounded(3));
                k.resize(size_t(kl), pad);
                for (int i = 3; i >= 0; --i)
                    k.push_back(char(recno >> (8 * i)));
                return k;
            };
            std::vector<std::string> base;
            std::set<std::string> keys;
            const std::size_t baseCount = kl >= 36 ? 8 : 20;
            while (base.size() < baseCount) {
                std::string e = makeEntry(0);
                if (keys.insert(e.substr(0, size_t(kl))).second)
                    base.push_back(e);
            }
            std::sort(base.begin(), base.end());
            for (std::size_t i = 0; i < base.size(); ++i)
                for (int b = 0; b < 4; ++b)
                    base[i][size_t(kl + b)] = char(quint32(100 + i * 37 + (i + 1 == base.size() ? 70000 : 0)) >> (8 * (3 - b)));
            auto flat = [&](const std::vector<std::string>& list) {
                std::string out;
                for (const auto& e : list)
                    out += e;
                return out;
            };
            const std::string before = flat(base);
            char old[CdxPageSize];
            ASSERT_TRUE(encodeLeaf(before.data(), int(base.size()), kl, pad, 2, 1024, 2048, old));
            for (const Change& c : changes) {
                std::vector<std::string> after = base;
                const int at = c.at == -1 ? int(base.size()) - 1 : c.at == -2 ? int(base.size()) : c.at;
                after.erase(after.begin() + at, after.begin() + at + c.removed);
                for (int i = 0; i < c.added; ++i)
                    after.insert(after.begin() + at + i, makeEntry(c.recno + quint32(i)));
                const std::string entries = flat(after);
                const int count = int(after.size());
                char oldPage[CdxPageSize];
                std::memcpy(oldPage, old, CdxPageSize);
                if (!c.oldIsLeaf)
                    table::cdx::put16(oldPage, 0);
                char whole[CdxPageSize], part[CdxPageSize];
                std::memset(whole, 0x5A, sizeof whole);
                std::memset(part, 0xA5, sizeof part);
                const bool fits = encodeLeaf(entries.data(), count, kl, pad, 2, 1024, 4096, whole);
                EXPECT_EQ(fits, std::string(c.what) != "too full for the page") << c.what << ", key length " << kl;
                // The entries behind the change, but the first of them; the
                // largest record number read by the encoder or told.
                const int tail = std::max(0, count - (at + c.added) - 1);
                quint32 maxRecno = 0;
                for (const auto& e : after)
                    maxRecno = std::max(maxRecno, table::cdx::get32be(e.data() + kl));
                for (const auto& [head, behind] : {std::pair{at, 0}, std::pair{0, tail}, std::pair{at, tail}}) {
                    for (const quint32 told : {quint32(0), maxRecno}) {
                        std::memset(part, 0xA5, sizeof part);
                        ASSERT_EQ(fits, encodeLeaf(entries.data(), count, kl, pad, 2, 1024, 4096, part, oldPage,
                                                   head, behind, told))
                            << c.what << ", key length " << kl << ", " << head << " in front, " << behind
                            << " behind";
                        if (fits) {
                            EXPECT_EQ(0, std::memcmp(whole, part, CdxPageSize))
                                << c.what << ", key length " << kl << ", " << head << " in front, " << behind
                                << " behind, largest record number told " << told;
                        }
                    }
                }
            }
        }
    }
}

// A batch of appends without a commit reaching more leaves than one slice of
// staged writes holds, encoded on several threads: the closed file agrees
// with the records and carries the clean stamp.
TEST_F(IndexPagesTest, LargeBatchOfAppendsWrittenAtCloseMatchesTheRecords)
{
    const QString file = taggedBookings(6000);
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        appendBookings(db, 1500);
        ASSERT_TRUE(db.CLOSE());
    }
    expectTagsMatchRecords(file);
    quint32 stamp = 0;
    ASSERT_TRUE(CdxFile::read(file + ".CDX", nullptr, nullptr, &stamp));
    EXPECT_EQ(7500u, stamp);
}

// Pages of a closed order are kept for the next order of the file. One
// reader's pages go stale while another handle changes the file, and are
// given back after those of the writer: the next order still reads the
// file as written.
TEST_F(IndexPagesTest, PagesKeptAfterACloseNeverHideALaterWrite)
{
    const QString file = path("tree.cdx");
    std::set<std::string> want;
    writeRandomTree(file, want, 3000);
    if (HasFatalFailure())
        return;
    const std::vector<std::string> before(want.begin(), want.end());
    {
        auto reader = openTag(file);
        ASSERT_EQ(walkOrder(reader), before);
        {
            auto writer = openTag(file);
            ASSERT_EQ(walkOrder(writer), before); // takes nothing: the reader holds every page
            for (int i = 0; i < 400; ++i)
                ASSERT_TRUE(randomChange(writer, want, i % 3 != 0, 70000u));
            ASSERT_TRUE(writer.flush(nullptr));
        }
    }
    const std::string added = entryOf(randomKey(), 70001);
    for (int round = 0; round < 3; ++round) {
        auto again = openTag(file);
        EXPECT_EQ(walkOrder(again), std::vector<std::string>(want.begin(), want.end())) << "round " << round;
        EXPECT_EQ(walkOrder(again, true), std::vector<std::string>(want.begin(), want.end())) << "round " << round;
        for (const auto& e : {*want.begin(), *want.rbegin(), *std::next(want.begin(), std::ptrdiff_t(want.size() / 2))})
            EXPECT_TRUE(again.find(keyOf(e), recnoOf(e)).valid()) << "round " << round;
        EXPECT_FALSE(again.failed()) << qPrintable(again.error());
        if (round == 0) {
            // Written by an order that found its pages kept.
            ASSERT_TRUE(again.insert(keyOf(added), recnoOf(added)));
            want.insert(added);
            ASSERT_TRUE(again.flush(nullptr));
        }
    }
    expectFileHolds(file, want, "at the end");
}

// Pages kept from a closed order and not reached yet count against no
// later order's cache: walks over more leaves than it holds, reopen after
// reopen, hold no more pages than the first did, and read the tag whole.
TEST_F(IndexPagesTest, ReopenedOrdersWalkingLargeTagsHoldNoMorePagesThanTheFirst)
{
    const QString file = path("tree.cdx");
    std::set<std::string> want;
    writeRandomTree(file, want, 160000);
    if (HasFatalFailure())
        return;
    const std::vector<std::string> all(want.begin(), want.end());
    std::size_t held = 0, leaves = 0;
    for (int round = 0; round < 4; ++round) {
        auto order = openTag(file);
        std::set<qint64> seen;
        for (auto p = order.first(); p.valid(); p = order.next(p))
            seen.insert(p.node);
        EXPECT_EQ(walkOrder(order, round % 2 == 1), all) << "round " << round;
        if (round == 0) {
            held = order.cachedPages();
            leaves = seen.size();
            ASSERT_LT(held, leaves); // the walk outgrew the cache
        }
        EXPECT_LE(order.cachedPages(), held) << "round " << round;
        EXPECT_FALSE(order.failed()) << qPrintable(order.error());
    }
}

// The same through tables: a booking changed and one added through a
// second open after a first one read the tag; the third open seeks both.
TEST_F(IndexPagesTest, ReopenedTableSeeksKeysWrittenSinceTheLastOpen)
{
    const QString file = root + "M0EADB";
    ASSERT_NO_FATAL_FAILURE(writeBookings(file, 3000, 300, 700));
    auto walkCount = [](DBSERVER& db) {
        std::uint32_t n = 0;
        QString prev;
        for (db.GOTOP(); !db.EoF() && n < 100000; db.SKIP(), ++n) {
            const QString key = db.FIELDGET("KTO").toString() + db.FIELDGET("Datum").toDate().toString("yyyyMMdd");
            EXPECT_LE(prev.toStdString(), key.toStdString()) << "after " << n;
            prev = key;
        }
        return n;
    };
    for (int round = 0; round < 3; ++round) {
        const QString changed = QStringLiteral("9%1").arg(round, 2, 10, QLatin1Char('0'));
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(file));
            ASSERT_TRUE(db.SETORDER("EAKTO"));
            EXPECT_EQ(walkCount(db), db.LASTREC()); // every page read
        }
        std::uint32_t moved = 0, added = 0;
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(file));
            ASSERT_TRUE(db.SETORDER("EAKTO"));
            moved = 1 + rng.bounded(db.LASTREC());
            ASSERT_TRUE(db.GOTO(moved));
            ASSERT_TRUE(db.FIELDPUT("KTO", changed));
            ASSERT_TRUE(db.COMMIT());
            db.APPEND();
            ASSERT_TRUE(db.FIELDPUT("KTO", changed));
            ASSERT_TRUE(db.FIELDPUT("Datum", QDate(2030, 1, 1)));
            ASSERT_TRUE(db.COMMIT());
            added = db.RECNO();
        }
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        ASSERT_TRUE(db.SETORDER("EAKTO"));
        db.SEEK(changed, true);
        ASSERT_TRUE(db.FOUND()) << "round " << round;
        EXPECT_EQ(db.RECNO(), moved) << "round " << round;
        db.SKIP();
        EXPECT_EQ(db.RECNO(), added) << "round " << round;
        EXPECT_EQ(walkCount(db), db.LASTREC()) << "round " << round;
    }
}
