/*
 * Checks that the index file reader and writer agree with the table's records, with each other and
 * with an independent reader. The reference side comes from the records themselves: a small DBF
 * reader feeds the key expressions, and the resulting entries are sorted and compared one by one
 * with what was read from an index. Synthetic tags stand in where a fixture is too small or too
 * regular, and their random numbers have fixed seeds, so a failure repeats. Raw bytes of written
 * files are also inspected and damaged, which ties those tests to the page layout. Tests that need
 * the foreign fixtures or perl's module skip themselves when these are absent.
 */
#include "platform/table/cdxfile.h"
#include "platform/table/keyexpr.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

using namespace table;

namespace {

// Just enough of a DBF reader to get fields and records of a fixture.
struct MiniDbf {
    QList<FieldDef> fields;
    QByteArray data;
    int headerLength = 0;
    int recordLength = 0;
    int count = 0;

    // Answers false only when the file cannot be opened. The header is taken at its word, so the
    // caller must pass a whole table file.
    bool load(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        data = f.readAll();
        const auto* u = reinterpret_cast<const uchar*>(data.constData());
        // Header numbers are little-endian. A header length of 834 is stored as the bytes 0x42
        // 0x03: 66 + 3 * 256.
        count = int(u[4] | u[5] << 8 | u[6] << 16 | u[7] << 24);
        headerLength = u[8] | u[9] << 8;
        recordLength = u[10] | u[11] << 8;
        // Field descriptors are 32 bytes each from offset 32 and end at a 0x0D byte. With an
        // 834-byte header p runs from 32 to 800, which makes 25 fields; the length check then
        // stops the loop, as 832 + 32 is past the header.
        for (int p = 32; p + 32 <= headerLength && u[p] != 0x0D; p += 32) {
            FieldDef fd;
            // The name takes up to 11 bytes and ends at the first zero byte, so the length is
            // bounded for a name without one.
            fd.name = QString::fromLatin1(data.constData() + p, int(qstrnlen(data.constData() + p, 11)));
            fd.type = FieldType(data[p + 11]);
            fd.width = u[p + 16];
            fd.decimals = u[p + 17];
            fields.append(fd);
        }
        // Runs after the last field is appended and before a key expression is compiled on the
        // list.
        layoutFields(fields);
        return true;
    }
    // Record numbers start at 1: with an 834-byte header and 183-byte records, record 2 begins at
    // 834 + 183 = 1017. The range 1 to count is the caller's duty, and the pointer is good only
    // while `data` is unchanged.
    const char* record(int recno) const { return data.constData() + headerLength + (recno - 1) * recordLength; }
};


// Every tag of a table built from its records, as the index orders them.
std::vector<CdxTag> buildTags(const MiniDbf& dbf, bool withEntries = true)
{
    std::vector<CdxTag> tags;
    for (const auto& [name, expr] : tabletest::bookingTags) {
        QString err;
        auto k = KeyExpression::compile(QString::fromLatin1(expr), dbf.fields, &err);
        // A function that returns a value cannot use ASSERT_TRUE, so the failure is noted here and
        // the empty result makes the size check in expectSameTags() fail too.
        EXPECT_TRUE(k) << err.toStdString();
        if (!k)
            return {};
        // The expression is the compiled one's text(), since that is what gets compared with the
        // text read from an index file.
        CdxTag t{QString::fromLatin1(name), k->text(), k->keyLength(), k->isNumeric()};
        if (withEntries) {
            // Each record gets an entry, with no look at its deletion flag.
            for (int r = 1; r <= dbf.count; ++r)
                t.entries.push_back({k->evaluate(dbf.record(r)), quint32(r)});
            // CdxFile::write() refuses entries out of order, and the comparison goes position by
            // position, so the order matters to both uses.
            sortEntries(t.entries);
        }
        tags.push_back(std::move(t));
    }
    return tags;
}

// The record numbers of the first `n` entries in index order, or of fewer when the tag is shorter.
std::vector<quint32> recnos(const CdxTag& t, size_t n)
{
    std::vector<quint32> out;
    for (size_t i = 0; i < n && i < t.entries.size(); ++i)
        out.push_back(t.entries[i].recno);
    return out;
}

// `want` may carry names as created; they are turned into their stored form before comparing. The
// ASSERTs leave only this helper, so the calling test goes on after a mismatch.
void expectSameTags(const std::vector<CdxTag>& got, const std::vector<CdxTag>& want)
{
    // Must stop here on a difference, since the loop indexes both lists by the same position.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name.toStdString());
        EXPECT_EQ(got[i].name, storedTagName(want[i].name));
        EXPECT_EQ(got[i].expression, want[i].expression);
        EXPECT_EQ(got[i].keyLength, want[i].keyLength);
        EXPECT_EQ(got[i].numeric, want[i].numeric);
        EXPECT_EQ(got[i].descending, want[i].descending);
        ASSERT_EQ(got[i].entries.size(), want[i].entries.size());
        for (size_t k = 0; k < want[i].entries.size(); ++k) {
            // ASSERT rather than EXPECT: one shifted entry would otherwise report thousands of
            // followers.
            ASSERT_EQ(got[i].entries[k].key, want[i].entries[k].key) << "entry " << k;
            ASSERT_EQ(got[i].entries[k].recno, want[i].entries[k].recno) << "entry " << k;
        }
    }
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    // Truncating matters where one path is reused: a shorter content must not keep the tail of the
    // longer one before it. The file is closed on return, so a read right after sees the bytes.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A large character tag and a numeric one with shuffled record numbers.
std::vector<CdxTag> largeTags(int count)
{
    QRandomGenerator rng(4711);
    CdxTag chr{QStringLiteral("BAEAKName"), QStringLiteral("BA+EAK+EAName+DTOS(Datum)"), 36, false};
    CdxTag num{QStringLiteral("Betrag"), QStringLiteral("Betrag"), 8, true};
    for (int i = 1; i <= count; ++i) {
        // At most 1 + 3 + 5 + 4 = 13 bytes before the padding to 28; the eight digits added next
        // make exactly 36. The letter follows the record number: record 1 gets E, 2 gets U, 3 gets
        // A.
        QByteArray k = QByteArray(1, "AEU"[i % 3]) + QByteArray::number(rng.bounded(1000)).rightJustified(3, '0')
            + QByteArray("Name ") + QByteArray::number(rng.bounded(5000));
        k = k.leftJustified(28, ' ') + QByteArray::number(20200101 + rng.bounded(1200));
        chr.entries.push_back({k.leftJustified(36, ' '), quint32(i)});
        // Values run from -1000.00 to 999.99, so the encoded keys must sort rightly across zero.
        num.entries.push_back({encodeNumericKey(double(rng.bounded(200000) - 100000) / 100.0), quint32(i)});
    }
    // Some duplicates that must stay in record order.
    for (int i = 0; i < 50; ++i)
        chr.entries.push_back({QByteArray(36, ' '), quint32(count + 1 + i)});
    // The 50 blank keys were added last but sort to the front, because a space is below the
    // letters. For a count of 40000 this tag has 40050 entries and begins with record 40001.
    sortEntries(chr.entries);
    sortEntries(num.entries);
    return {chr, num};
}

class CdxFileTest : public VelkaroTest {};

} // namespace

TEST_F(CdxFileTest, ReadsTheForeignBookingsIndex)
{
    const QString dir = fixturesFolder();
    if (dir.isEmpty() || !QFile::exists(dir + QStringLiteral("foreign-cdx/M0EADB.CDX")))
        GTEST_SKIP() << "foreign fixtures absent";
    MiniDbf dbf;
    ASSERT_TRUE(dbf.load(dir + QStringLiteral("foreign-cdx/M0EADB.DBF")));
    // Proves the small DBF reader on known numbers first, as its records serve as the reference
    // below.
    ASSERT_EQ(dbf.headerLength, 834);
    ASSERT_EQ(dbf.recordLength, 183);
    ASSERT_EQ(dbf.count, 6000);
    ASSERT_EQ(dbf.fields.size(), 25);

    QString err;
    auto tags = CdxFile::read(dir + QStringLiteral("foreign-cdx/M0EADB.CDX"), &err, &dbf.fields);
    ASSERT_TRUE(tags) << err.toStdString();
    const auto want = buildTags(dbf);
    expectSameTags(*tags, want);

    // `n` must be the stored, upper-case name of a tag that was read: the search result is used
    // without a check for a miss.
    auto byName = [&](const char* n) {
        return *std::find_if(tags->begin(), tags->end(), [&](const CdxTag& t) { return t.name == QLatin1String(n); });
    };
    // Fixed numbers, independent of buildTags(), so an error shared by both sides of the
    // comparison above would still show. Records 700, 1400 and so on to 5600 come in record order
    // before record 4 starts the next run.
    EXPECT_EQ(recnos(byName("EAKTO"), 12),
              (std::vector<quint32>{700, 1400, 2100, 2800, 3500, 4200, 4900, 5600, 4, 704, 1404, 2104}));
    EXPECT_EQ(recnos(byName("BETRAG"), 12),
              (std::vector<quint32>{2973, 5946, 1892, 4865, 811, 3784, 2703, 5676, 1622, 4595, 541, 3514}));
    EXPECT_EQ(byName("BABETRAG").expression, QStringLiteral("BA + STR(Betrag,12,2)"));

    // readTags() gives the definitions alone, in creation order: position 11 is the twelfth tag,
    // with its key length but no entries.
    auto names = CdxFile::readTags(dir + QStringLiteral("foreign-cdx/M0EADB.CDX"), &err);
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), std::size(tabletest::bookingTags));
    EXPECT_EQ(names->at(11).name, QStringLiteral("EABASTKZBM"));
    EXPECT_EQ(names->at(11).keyLength, 36);
    EXPECT_TRUE(names->at(11).entries.empty());
}

TEST_F(CdxFileTest, WritesWhatItReadsBack)
{
    const QString dir = fixturesFolder();
    if (dir.isEmpty() || !QFile::exists(dir + QStringLiteral("foreign-cdx/M0EADB.DBF")))
        GTEST_SKIP() << "foreign fixtures absent";
    MiniDbf dbf;
    ASSERT_TRUE(dbf.load(dir + QStringLiteral("foreign-cdx/M0EADB.DBF")));
    const auto tags = buildTags(dbf);
    QString err;
    const QString file = path(QStringLiteral("M0EADB.CDX"));
    ASSERT_TRUE(CdxFile::write(file, tags, &err, 0x1234ABCD)) << err.toStdString();
    quint32 stamp = 0;
    auto back = CdxFile::read(file, &err, &dbf.fields, &stamp);
    ASSERT_TRUE(back) << err.toStdString();
    expectSameTags(*back, tags);
    EXPECT_EQ(stamp, 0x1234ABCDu);
    EXPECT_EQ(back->at(0).name, QStringLiteral("EADATUM")); // first created, though not first by name

    // Writing what was read gives the same bytes.
    const QString again = path(QStringLiteral("again.cdx"));
    // The stamp is passed on because it is part of the file; leaving it out would make the bytes
    // differ. This write starts from the names as read back, the first one from the names as
    // given.
    ASSERT_TRUE(CdxFile::write(again, *back, &err, stamp)) << err.toStdString();
    EXPECT_EQ(readAll(again), readAll(file));
    EXPECT_EQ(readAll(file).size() % 512, 0);
}

TEST_F(CdxFileTest, LargeTagsMakeDeepTrees)
{
    auto tags = largeTags(40000);
    tags.push_back({QStringLiteral("Leer"), QStringLiteral("KTO"), 3, false}); // empty tag
    // Eleven letters, one more than a stored name holds, on a descending tag with a single entry.
    tags.push_back({QStringLiteral("SaBenennung"), QStringLiteral("BA+Benennung"), 41, false, true,
                    {{QByteArray(41, 'x'), 1}}});
    CdxTag units{QStringLiteral("ME"), QStringLiteral("ME"), 8, false}; // a lone 8-byte character field
    // Odd records get the one key and even ones the other, so long runs of equal keys span 1500
    // records each. The literal is split after \xFC because the following c is a hex digit and
    // would be taken into the escape.
    for (int i = 1; i <= 3000; ++i)
        units.entries.push_back({(i % 2 ? QByteArray("St\xFC" "ck") : QByteArray("kg")).leftJustified(8, ' '), quint32(i)});
    sortEntries(units.entries);
    tags.push_back(units);
    QString err;
    const QString file = path(QStringLiteral("big.cdx"));
    ASSERT_TRUE(CdxFile::write(file, tags, &err)) << err.toStdString();
    // Spells out the expected cut to ten characters. It has to follow the write, which must be
    // given the full name.
    tags[3].name = QStringLiteral("SABENENNUN");
    // Without fields the kind of each 8-byte tag follows from its tree.
    auto back = CdxFile::read(file, &err);
    ASSERT_TRUE(back) << err.toStdString();
    expectSameTags(*back, tags);
    EXPECT_TRUE(back->at(3).descending);
    EXPECT_TRUE(back->at(1).numeric);
    EXPECT_FALSE(back->at(4).numeric);

    // Now the kind of an 8-byte key can be told from its field: BETRAG is numeric, ME is
    // character. Both ways must give the same tags.
    QList<FieldDef> fields = {{QStringLiteral("BETRAG"), FieldType::Numeric, 12, 2},
                              {QStringLiteral("ME"), FieldType::Character, 8, 0}};
    layoutFields(fields);
    back = CdxFile::read(file, &err, &fields);
    ASSERT_TRUE(back) << err.toStdString();
    expectSameTags(*back, tags);

    // The 36-byte tag needs more than 12 record bits and several tree levels.
    const QByteArray bytes = readAll(file);
    const auto* u = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 header = 1024; // first created tag
    // The tag header starts with the offset of its root page, little-endian, whereas the page
    // pointers inside interior nodes are big-endian.
    const quint32 root = u[header] | u[header + 1] << 8 | u[header + 2] << 16 | u[header + 3] << 24;
    // Bit 0 of a page's first byte marks a root and bit 1 a leaf, so 1 is a root with pages below
    // it and 0 a plain interior node.
    EXPECT_EQ(u[root], 1) << "root is an interior node";
    // An interior page has a 12-byte head, then entries of key, 4-byte record number and 4-byte
    // page offset. The first child of a 36-byte key is thus at 12 + 36 + 4 = 52.
    const quint32 child = u[root + 12 + 36 + 4] << 24 | u[root + 12 + 36 + 5] << 16 | u[root + 12 + 36 + 6] << 8
        | u[root + 12 + 36 + 7];
    EXPECT_EQ(u[child], 0) << "a second interior level";
    quint32 node = child;
    // Follows the first child down to the leftmost leaf. The limit of 8 steps keeps a wrong
    // pointer from looping forever; the ASSERT after it tells whether a leaf was reached.
    for (int depth = 0; depth < 8 && !(u[node] & 2); ++depth)
        node = u[node + 12 + 36 + 4] << 24 | u[node + 12 + 36 + 5] << 16 | u[node + 12 + 36 + 6] << 8
            | u[node + 12 + 36 + 7];
    ASSERT_EQ(u[node] & 2, 2);
    // This leaf begins with the blank keys of records 40001 onwards, and such a number needs 16
    // bits.
    EXPECT_GT(u[node + 20], 12) << "record-number bits of a leaf";
}

TEST_F(CdxFileTest, RefusesBadTags)
{
    const std::vector<IndexEntry> unsorted = {{"B", 1}, {"A", 2}};
    const std::vector<IndexEntry> wrongLength = {{"AB", 1}};
    // Each case breaks one rule. The pair of equal names differs as written, but both become
    // SABENENNUN once put in upper case and cut to ten characters.
    const struct {
        const char* what;
        std::vector<CdxTag> tags;
    } cases[] = {
        {"unsorted", {{"T", "BA", 1, false, false, unsorted}}},
        {"key length", {{"T", "BA", 1, false, false, wrongLength}}},
        {"same stored name", {{"SaBenennung1", "BA", 1}, {"SABENENNUNG", "BA", 1}}},
        {"empty name", {{"", "BA", 1}}},
        {"blank in name", {{"A B", "BA", 1}}},
        {"empty expression", {{"T", "", 1}}},
        {"numeric width", {{"T", "Betrag", 4, true}}},
    };
    // One path for all cases: the file must still be absent after each refusal, so a partly
    // written one would be noticed.
    const QString file = path(QStringLiteral("t.cdx"));
    for (const auto& c : cases) {
        QString err;
        EXPECT_FALSE(CdxFile::write(file, c.tags, &err)) << c.what;
        EXPECT_FALSE(err.isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(file)) << c.what;
    }
    // A failed write leaves the previous file as it was.
    ASSERT_TRUE(CdxFile::write(file, {{"T", "BA", 1, false, false, {{"A", 1}}}}));
    const QByteArray before = readAll(file);
    EXPECT_FALSE(CdxFile::write(file, cases[0].tags));
    EXPECT_EQ(readAll(file), before);
}

TEST_F(CdxFileTest, DamagedFilesGiveErrors)
{
    auto tags = largeTags(3000);
    const QString good = path(QStringLiteral("good.cdx"));
    ASSERT_TRUE(CdxFile::write(good, tags));
    const QByteArray bytes = readAll(good);
    const QString bad = path(QStringLiteral("bad.cdx"));
    QString err;

    EXPECT_FALSE(CdxFile::read(path(QStringLiteral("missing.cdx")), &err));
    EXPECT_TRUE(err.contains(QStringLiteral("missing.cdx")));

    // Every truncation at a page boundary and some in between.
    for (qsizetype cut = 0; cut < bytes.size(); cut += (cut % 512 == 0 ? 100 : 412)) {
        // The cuts fall at 0, 100, 512, 612, 1024 and so on, up to the last page; losing even that
        // one must be refused.
        writeAll(bad, bytes.left(cut));
        // Cleared so that the message of an earlier cut cannot pass for this one's.
        err.clear();
        EXPECT_FALSE(CdxFile::read(bad, &err)) << "cut at " << cut;
        EXPECT_FALSE(err.isEmpty());
    }

    // A page pointing at itself and a root pointing past the end.
    QByteArray loop = bytes;
    const auto* u = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 root = u[1024] | u[1025] << 8 | u[1026] << 16 | u[1027] << 24;
    // The patch below overwrites a child pointer, which exists only in an interior page; 3000
    // entries are enough to give the root one.
    ASSERT_EQ(u[root], 1);
    // Writes the root's own offset, high byte first, over its first child pointer. `loop` gets its
    // own copy of the bytes at the first write, so `u` still sees the good file.
    for (int i = 0; i < 4; ++i)
        loop[root + 12 + 36 + 4 + i] = char((root >> (24 - 8 * i)) & 0xFF);
    writeAll(bad, loop);
    EXPECT_FALSE(CdxFile::read(bad, &err));
    QByteArray past = bytes;
    // The highest byte of the little-endian root offset: the root then lies at 0x7F000000 or
    // above, far past the end of the file.
    past[1024 + 3] = char(0x7F);
    writeAll(bad, past);
    EXPECT_FALSE(CdxFile::read(bad, &err));

    // Random byte flips: an error or a consistent result, never a crash.
    QRandomGenerator rng(99);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray b = bytes;
        const int flips = 1 + int(rng.bounded(8));
        for (int i = 0; i < flips; ++i)
            b[rng.bounded(int(b.size()))] = char(rng.bounded(256));
        writeAll(bad, b);
        err.clear();
        auto r = CdxFile::read(bad, &err);
        if (!r) {
            ++refused;
            EXPECT_FALSE(err.isEmpty());
            continue;
        }
        // An accepted file is not compared with the original, since a changed key byte can still
        // make a well-formed index. Only the key length is required to hold throughout.
        for (const auto& t : *r)
            for (const auto& e : t.entries)
                ASSERT_EQ(e.key.size(), t.keyLength);
    }
    // Guards the test itself: if no round were refused, the damage would not be reaching the
    // reader's checks.
    EXPECT_GT(refused, 0);
}

TEST_F(CdxFileTest, AnotherReaderListsOurTags)
{
    auto tags = largeTags(6000);
    // Created first, so it moves the 36-byte tag to position 1, the one used below.
    tags.insert(tags.begin(), {QStringLiteral("EADatum"), QStringLiteral("DTOS(Datum)"), 8, false, false,
                               {{"20240105", 2}, {"20240105", 7}, {"20240201", 1}}});
    const QString file = path(QStringLiteral("perl.cdx"));
    ASSERT_TRUE(CdxFile::write(file, tags));

    // Tag list, then the first keys of the 36-byte tag.
    const QString out =
        tabletest::otherReader(QStringLiteral("my $i = XBase::Index->new($ARGV[0], type => 'C') or die XBase::Index->errstr;"
                                              "print join(',', $i->tags), qq(\\n);"
                                              "my $t = XBase::Index->new($ARGV[0], tag => 'BAEAKNAME', type => 'C') or die;"
                                              "$t->prepare_select; for (1..3) { my @k = $t->fetch; print qq($k[0]|$k[1]\\n) }"
                                              "my $n = 3; $n++ while $t->fetch; print qq($n\\n);"),
                               {file}, 60000);
    if (out.isEmpty())
        GTEST_SKIP() << "perl's XBase::Index absent";
    const QStringList lines = out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5) << qPrintable(out);
    // The tag list comes in name order, although EADATUM was created first.
    EXPECT_EQ(lines[0], QStringLiteral("BAEAKNAME,BETRAG,EADATUM"));
    // The first entries are the blank keys of records 6001 to 6003, so after trimming the first
    // expected line is just |6001.
    for (int i = 0; i < 3; ++i) {
        const auto& e = tags[1].entries[i];
        EXPECT_EQ(lines[1 + i], QString::fromLatin1(e.key).trimmed() + QLatin1Char('|') + QString::number(e.recno));
    }
    // The script's counter starts at 3 for the keys already fetched and ends at 6000 + 50 = 6050.
    EXPECT_EQ(lines[4].toULongLong(), tags[1].entries.size()); // it walks every leaf
}
