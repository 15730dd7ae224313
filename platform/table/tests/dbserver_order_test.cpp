/*
 * Checks how a DBSERVER cursor moves, seeks and filters when an index order controls it, and how
 * the orders keep up with changes to the table. Most tests build a small table through the
 * fixture, close it so that rows and tags reach the disk, open it again with its index file, and
 * compare the record numbers met on a walk with a list worked out by hand. Cursors on one file
 * meet each other's new keys and records before a commit. The deleted setting in rt::settings() is
 * shared state that decides whether deleted records show, so tests that switch it set it back
 * before later steps rely on it.
 */
#include "platform/rt/money.h"
#include "platform/rt/settings.h"
#include "platform/table/cdxfile.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/keyexpr.h"
#include "platform/testing/testenv.h"
#include "platform/testing/unknownfields.h"
#include "tabletestdata.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>

using namespace table;
using namespace tabletest;

namespace {

// The two leading members have no default, so a row can be written as account and date alone;
// voucher and BA matter only to the tests whose key expressions use them.
struct Booking {
    QString kto;
    QDate datum;
    QString beleg = {};
    QString ba = QStringLiteral("A");
};

// Keeps building and opening apart: the helpers that fill a table return only its path without
// extension, and a test picks how to open it, which lets it alter the files on disk in between.
class OrderTest : public VelkaroTest {
protected:
    // Appends the rows in list order, so row n becomes record n and the expected walks can be read
    // off the list. The tags are made after the rows and all go into the index file of the same
    // name. The checks are EXPECT because a gtest ASSERT cannot be used in a function that returns
    // a value.
    QString bookings(const QList<Booking>& rows, const QList<QPair<QString, QString>>& tags)
    {
        const QString file = root + "M0EADB";
        EXPECT_TRUE(DBCREATE(file, bookingFields()));
        DBSERVER db(file);
        for (const Booking& b : rows) {
            db.APPEND();
            EXPECT_TRUE(db.FIELDPUT("KTO", b.kto));
            EXPECT_TRUE(db.FIELDPUT("Datum", b.datum));
            EXPECT_TRUE(db.FIELDPUT("Beleg", b.beleg));
            EXPECT_TRUE(db.FIELDPUT("BA", b.ba));
        }
        for (const auto& t : tags)
            EXPECT_TRUE(db.CREATEORDER(t.first, file, t.second)) << qPrintable(db.lastError());
        // Closing here matters: callers open the files again, or read and damage them directly,
        // and need everything on disk by then.
        db.CLOSE();
        return file;
    }

    // Records 1 and 3 are equal in KTO and date, so their keys tie in all three tags and only the
    // record number can separate them. EADatum is created first, which makes it the controlling
    // order after the index is opened.
    QString fourBookings()
    {
        return bookings({{"101", QDate(2024, 1, 5)}, {"201", QDate(2024, 1, 3)},
                         {"101", QDate(2024, 1, 5)}, {"101", QDate(2024, 2, 1)}},
                        {{"EADatum", "DTOS(Datum)"}, {"EAKTO", "KTO+DTOS(Datum)"}, {"EABA", "BA+DTOS(Datum)"}});
    }

    // Server opened as the table servers do: table, then its index file.
    std::unique_ptr<DBSERVER> open(const QString& file)
    {
        auto db = std::make_unique<DBSERVER>(file);
        EXPECT_TRUE(db->USED());
        // The result is not checked here, because a rebuilt index is also a valid outcome for some
        // tests; they look at lastError() instead.
        db->SETINDEX(file);
        return db;
    }
};

TEST_F(OrderTest, KeyOrderAscendingAndDescending)
{
    auto db = open(fourBookings());
    // No order has been chosen yet: opening the index file puts its first tag in control.
    EXPECT_EQ(db->ORDERINFO(DBOI_NAME).toString().toUpper(), "EADATUM");
    ASSERT_TRUE(db->SETORDER("eakto"));
    // The keys are 10120240105 for records 1 and 3, 10120240201 for 4 and 20120240103 for 2. Tied
    // keys come in record number order.
    EXPECT_EQ(walk(*db), (std::vector<quint32>{1, 3, 4, 2}));
    EXPECT_FALSE(db->ORDERINFO(DBOI_ISDESC).toBool());
    // The call answers false although the order is descending afterwards, so its result must not
    // be read as the new direction.
    EXPECT_FALSE(db->ORDERDESCEND(true));
    EXPECT_TRUE(db->ORDERINFO(DBOI_ISDESC).toBool());
    // Descending is the exact reverse of the ascending walk, ties included: 3 now comes before 1.
    EXPECT_EQ(walk(*db), (std::vector<quint32>{2, 4, 3, 1}));
    db->ORDERDESCEND(false);

    struct Seek { QString key; bool soft; bool found; quint32 recno; };
    // A key shorter than the index key matches as a prefix, and the first match wins: 101202401
    // stops at record 1, 10120240201 at record 4. An empty key matches the first entry. A miss
    // goes to the end, record 5 of 4, unless the seek is soft: then 15 stops at the next higher
    // key, 201 in record 2, and still reports not found. 9 has nothing above it, so even a soft
    // seek ends at the end of file.
    const Seek seeks[] = {
        {"1", false, true, 1},   {"3", false, false, 5},  {"101202401", false, true, 1},
        {"10120240201", false, true, 4}, {"", false, true, 1}, {"15", true, false, 2},
        {"9", true, false, 5},
    };
    for (const Seek& s : seeks) {
        EXPECT_EQ(db->SEEK(s.key, s.soft), s.found) << qPrintable(s.key);
        EXPECT_EQ(db->FOUND(), s.found) << qPrintable(s.key);
        EXPECT_EQ(db->RECNO(), s.recno) << qPrintable(s.key);
        EXPECT_EQ(db->EoF(), s.recno == 5) << qPrintable(s.key);
    }
    db->SEEK("3");
    // Behind the last record the fields read as blanks of the field's full width. A step back from
    // there lands on the last entry of the order, record 2, not on the record with the highest
    // number.
    EXPECT_EQ(db->FIELDGET("KTO").toString(), "   ");
    db->SKIP(-1);
    EXPECT_EQ(db->RECNO(), 2u);
    db->GOTOP();
    db->SKIP(-1);
    // Stepping back from the first entry sets BOF but leaves the cursor on that entry.
    EXPECT_TRUE(db->BOF());
    EXPECT_EQ(db->RECNO(), 1u);
    // The third argument asks for the last match instead of the first: of 1, 3 and 4, which all
    // begin with 101, it is 4.
    EXPECT_TRUE(db->SEEK("101", false, true));
    EXPECT_EQ(db->RECNO(), 4u);

    // Order 0 switches back to record number order while the tags stay available.
    ASSERT_TRUE(db->SETORDER(0));
    EXPECT_EQ(walk(*db), (std::vector<quint32>{1, 2, 3, 4}));
    EXPECT_FALSE(db->SETORDER("NoSuchTag"));
    // Without a controlling order there is no key to search, so a seek fails even for a value that
    // exists.
    EXPECT_FALSE(db->SEEK("1"));
}

TEST_F(OrderTest, SoftSeekOnVouchers)
{
    auto db = open(bookings({{"101", QDate(2016, 1, 1), "KB160001"}, {"101", QDate(2016, 2, 1), "KB160002"},
                             {"101", QDate(2017, 1, 1), "KB170001"}},
                            {{"BELEG", "BELEG+DTOS(Datum)"}}));
    ASSERT_TRUE(db->SETORDER("Beleg"));
    // KB17 is a prefix of the third key, so the cursor stops there, and one step back must reach
    // the last voucher of the year before.
    db->SEEK("KB17", true);
    EXPECT_EQ(db->FIELDGET("Beleg").toString(), "KB170001");
    db->SKIP(-1);
    EXPECT_EQ(db->FIELDGET("Beleg").toString(), "KB160002");
    // Nothing sorts at or after KB18, so the soft seek runs to the end, from where a step back
    // gives the highest voucher.
    EXPECT_FALSE(db->SEEK("KB18", true));
    EXPECT_TRUE(db->EoF());
    db->SKIP(-1);
    EXPECT_EQ(db->FIELDGET("Beleg").toString(), "KB170001");
    // KB165 falls between KB160002 and KB170001. The soft seek stops at the higher one and reports
    // false because the prefix does not match.
    EXPECT_FALSE(db->SEEK("KB165", true));
    EXPECT_EQ(db->FIELDGET("Beleg").toString(), "KB170001");
}

// With the direction reversed, the first match for a group prefix is the row with the latest start
// date. The years are appended out of order, 2022, 2024, 2023, so that record order cannot give
// the right answer by chance.
TEST_F(OrderTest, DescendingSeekFindsTheLatestBudgetRow)
{
    const QString file = root + "M0Budget";
    ASSERT_TRUE(DBCREATE(file, budgetFields()));
    {
        DBSERVER db(file);
        const int years[] = {2022, 2024, 2023};
        for (int y : years) {
            db.APPEND();
            EXPECT_TRUE(db.FIELDPUT("BA", "A"));
            EXPECT_TRUE(db.FIELDPUT("HG", "01"));
            EXPECT_TRUE(db.FIELDPUT("UG", "01"));
            EXPECT_TRUE(db.FIELDPUT("Beginn", QDate(y, 3, 1)));
        }
        db.APPEND();
        EXPECT_TRUE(db.FIELDPUT("BA", "A"));
        EXPECT_TRUE(db.FIELDPUT("HG", "01"));
        EXPECT_TRUE(db.FIELDPUT("UG", "02"));
        EXPECT_TRUE(db.FIELDPUT("Beginn", QDate(2025, 1, 1)));
        ASSERT_TRUE(db.CREATEORDER("BAHGUGBeg", file, "BA+HG+UG+DToS(Beginn)"));
    }
    auto db = open(file);
    ASSERT_TRUE(db->SETORDER("BaHGUGBeg"));
    db->ORDERDESCEND(true);
    // Descending, the entries run A0102 2025, A0101 2024, A0101 2023, A0101 2022. The prefix A0101
    // therefore stops at 2024, and the next step goes to 2023.
    ASSERT_TRUE(db->SEEK("A0101"));
    EXPECT_EQ(db->FIELDGET("Beginn").toDate(), QDate(2024, 3, 1));
    db->SKIP(1);
    EXPECT_EQ(db->FIELDGET("Beginn").toDate(), QDate(2023, 3, 1));
    // A soft seek follows the direction too: it looks for the next lower key. Below A0100 there is
    // none, hence the end of file; below A0103 the nearest is A0102, record 4.
    EXPECT_FALSE(db->SEEK("A0100", true));
    EXPECT_TRUE(db->EoF());
    EXPECT_FALSE(db->SEEK("A0103", true));
    EXPECT_EQ(db->RECNO(), 4u);
}

// Numeric keys must sort by value, negatives first, which a plain comparison of their digits would
// get wrong.
TEST_F(OrderTest, NumericKeysSeekByValue)
{
    const QString file = root + "M0EADB";
    ASSERT_TRUE(DBCREATE(file, bookingFields()));
    DBSERVER db(file);
    for (double x : {12.5, -300.0, 0.0, -12.5, 1000.0}) {
        db.APPEND();
        EXPECT_TRUE(db.FIELDPUT("Betrag", x));
    }
    ASSERT_TRUE(db.CREATEORDER("BETRAG", file, "Betrag"));
    // No SETORDER is needed: the tag just created is already in control. The values run -300,
    // -12.5, 0, 12.5, 1000.
    EXPECT_EQ(walk(db), (std::vector<quint32>{2, 4, 3, 1, 5}));
    struct Seek { QVariant key; bool soft; bool found; quint32 recno; };
    // The key may be a double, a Money or a numeral in text; all are compared as numbers. A miss
    // on 5.0 goes to record 6, behind the five rows, while the soft seek stops at 12.5 in record
    // 1. Empty text is not taken as zero, which would be record 3, but matches the first entry.
    const Seek seeks[] = {
        {-12.5, false, true, 4}, {QVariant::fromValue(Money::fromCents(1250)), false, true, 1},
        {"1000", false, true, 5}, {5.0, false, false, 6}, {5.0, true, false, 1}, {"", false, true, 2},
    };
    for (const Seek& s : seeks) {
        EXPECT_EQ(db.SEEK(s.key, s.soft), s.found) << qPrintable(s.key.toString());
        EXPECT_EQ(db.RECNO(), s.recno) << qPrintable(s.key.toString());
    }
}

TEST_F(OrderTest, ScopesLimitTheOrder)
{
    auto db = open(bookings({{"101", QDate(2024, 1, 5), "", "A"}, {"101", QDate(2024, 1, 3), "", "E"},
                             {"102", QDate(2024, 1, 1), "", "A"}, {"101", QDate(2024, 1, 2), "", "U"}},
                            {{"EABA", "BA+DTOS(Datum)"}}));
    // Limits compare by prefix like a seek. With A as the bottom limit, A20240105 is still inside
    // although it is longer and sorts after the bare A.
    db->ORDERSCOPE(TOPSCOPE, "A");
    db->ORDERSCOPE(BOTTOMSCOPE, "A");
    EXPECT_EQ(walk(*db), (std::vector<quint32>{3, 1}));
    db->GOBOTTOM();
    EXPECT_EQ(db->RECNO(), 1u);
    // Turning the direction keeps both limits, so the same two records come in reverse.
    db->ORDERDESCEND(true);
    EXPECT_EQ(walk(*db), (std::vector<quint32>{1, 3}));
    db->ORDERDESCEND(false);
    // An entry with this key exists in record 2, but a seek does not reach outside the scope.
    EXPECT_FALSE(db->SEEK("E"));
    EXPECT_TRUE(db->EoF());
    struct Scope { QVariant top, bottom; std::vector<quint32> walk; };
    // Both limits are set anew for each case, so no case depends on the one before. An invalid
    // variant and empty text both lift a limit; with E as top and no bottom, the walk runs from E
    // to U, records 2 and 4.
    const Scope scopes[] = {
        {"A", "E", {3, 1, 2}}, {"E", {}, {2, 4}}, {{}, "A", {3, 1}}, {{}, {}, {3, 1, 2, 4}}, {"", "", {3, 1, 2, 4}},
    };
    for (const Scope& s : scopes) {
        db->ORDERSCOPE(TOPSCOPE, s.top);
        db->ORDERSCOPE(BOTTOMSCOPE, s.bottom);
        EXPECT_EQ(walk(*db), s.walk) << qPrintable(s.top.toString()) << qPrintable(s.bottom.toString());
    }
}

TEST_F(OrderTest, ReopenKeepsTagsAndTheirCreationOrder)
{
    const QString file = root + "M0UGDB";
    ASSERT_TRUE(DBCREATE(file, {{"BA", FieldType::Character, 1, 0}, {"HG", FieldType::Character, 2, 0},
                                {"UG", FieldType::Character, 2, 0}, {"Benennung", FieldType::Character, 20, 0}}));
    const QStringList names = {"SaUG", "SaBenennung"};
    {
        DBSERVER db(file);
        const char* rows[][4] = {{"A", "01", "02", "Zeitung"}, {"A", "01", "01", "Miete"}, {"E", "01", "01", "Lohn"}};
        for (auto& r : rows) {
            db.APPEND();
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(db.FIELDPUT(i + 1, r[i]));
        }
        ASSERT_TRUE(db.CREATEORDER("SaUG", file, "BA+HG+UG"));
        ASSERT_TRUE(db.CREATEORDER("SaBenennung", file, "BA+HG+Benennung"));
    }
    auto tags = CdxFile::readTags(file + ".CDX");
    ASSERT_TRUE(tags.has_value());
    ASSERT_EQ(tags->size(), 2u);
    // The index file keeps ten characters of a tag name, in capitals, so the eleven letters of
    // SaBenennung lose the last one. The expressions are stored as they were given.
    EXPECT_EQ(storedTagName((*tags)[1].name), "SABENENNUN");
    EXPECT_EQ((*tags)[0].expression, "BA+HG+UG");
    EXPECT_EQ((*tags)[1].expression, "BA+HG+Benennung");

    auto db = open(file);
    EXPECT_EQ(db->orderNames().size(), 2);
    EXPECT_EQ(db->ORDERINFO(DBOI_NUMBER).toInt(), 1);
    EXPECT_EQ(walk(*db), (std::vector<quint32>{2, 1, 3}));
    ASSERT_TRUE(db->SETORDER("sabenennung"));
    EXPECT_EQ(db->ORDERINFO(DBOI_NUMBER).toInt(), 2);
    // Both tags give the same walk here: within A, Miete in record 2 sorts before Zeitung in
    // record 1, just as UG 01 sorts before 02. The order number is what shows that the tag has
    // changed.
    EXPECT_EQ(walk(*db), (std::vector<quint32>{2, 1, 3}));
    // A longer name is accepted because its first ten characters agree with the stored tag name.
    // Names that differ only after the tenth character therefore cannot be told apart.
    ASSERT_TRUE(db->SETORDER("SABENENNUNG_LONGER"));
    ASSERT_TRUE(db->SETORDER(1));
    EXPECT_EQ(db->ORDERINFO(DBOI_EXPRESSION).toString(), "BA+HG+UG");
}

TEST_F(OrderTest, EvaluationCallbackRunsPerRecordAndMayStop)
{
    const QString file = fourBookings();
    DBSERVER db(file);
    db.SETINDEX(file);
    int calls = 0;
    // The callback answers with a running number, and a nonzero number means carry on just as true
    // does. Four records give four calls, so the branch for every tenth call is not reached.
    db.SETORDERCONDITION([&]() -> QVariant { ++calls; return calls % 10 == 0 ? QVariant(true) : QVariant(calls); });
    EXPECT_TRUE(db.CREATEORDER("EAWE", file, "WE+DTOS(Datum)"));
    EXPECT_EQ(calls, 4);
    calls = 0;
    // Answers true, true, false: the build is stopped at the third record. A stopped build must
    // leave no half-filled tag behind, neither in the open table nor in the file.
    db.SETORDERCONDITION([&]() -> QVariant { return ++calls < 3; });
    EXPECT_FALSE(db.CREATEORDER("EAID", file, "ID+DTOS(ErfDatum)"));
    EXPECT_FALSE(db.SETORDER("EAID"));
    db.CLOSE();
    auto tags = CdxFile::readTags(file + ".CDX");
    ASSERT_TRUE(tags.has_value());
    QStringList stored;
    for (const auto& t : *tags)
        stored << storedTagName(t.name);
    EXPECT_EQ(stored, (QStringList{"EADATUM", "EAKTO", "EABA", "EAWE"}));
}

TEST_F(OrderTest, KeyChangeMovesTheRecordForEveryCursor)
{
    const QString file = fourBookings();
    auto a = open(file);
    auto b = open(file);
    a->SETORDER("EAKTO");
    b->SETORDER("EAKTO");
    // Seek, rewrite the key, seek again: every 101 becomes 301.
    int rewritten = 0;
    // Each rewrite takes the record out from under the key 101, so the next seek finds the
    // following one and the loop ends when none is left. If the old key stayed in the order, the
    // loop would not end by itself; the bound of 10 catches that.
    while (a->SEEK("101")) {
        EXPECT_TRUE(a->FIELDPUT("KTO", "301"));
        ++rewritten;
        ASSERT_LT(rewritten, 10);
    }
    EXPECT_EQ(rewritten, 3);
    EXPECT_TRUE(b->SEEK("301"));
    // Cursor b was opened before the changes and still sees them. In EAKTO the 201 of record 2 now
    // comes first; by date it is first as well, with 3 January.
    EXPECT_EQ(walk(*b), (std::vector<quint32>{2, 1, 3, 4}));
    b->SETORDER("EADatum");
    EXPECT_EQ(walk(*b), (std::vector<quint32>{2, 1, 3, 4}));
    // Deleted records stay in the index and are only hidden.
    a->GOTO(2);
    a->DELETE();
    EXPECT_EQ(walk(*b), (std::vector<quint32>{1, 3, 4}));
    rt::settings().deleted = false;
    EXPECT_EQ(walk(*b), (std::vector<quint32>{2, 1, 3, 4}));
    rt::settings().deleted = true;
    b->SETORDER("EAKTO");
    // With deleted records hidden, a seek passes over the entry of record 2 although it is still
    // in the order.
    EXPECT_FALSE(b->SEEK("201"));
    // An appended record appears in the orders of another cursor.
    a->APPEND();
    EXPECT_TRUE(a->FIELDPUT("KTO", "001"));
    EXPECT_TRUE(b->SEEK("001"));
    EXPECT_EQ(b->RECNO(), 5u);
}

// A tag created in this session lives in memory until it is written; a key
// added before a cursor's place there must not leave that cursor's next
// step on the record it stands on.
TEST_F(OrderTest, SkipInAFreshTagAfterAnotherCursorAddsAKeyBeforeIt)
{
    QList<Booking> rows;
    for (int i = 0; i < 6; ++i)
        rows.append({QString::number(200 + i * 10), QDate(2024, 1, 5)});
    // The empty tag list is deliberate: the tag has to be created below by a cursor that stays
    // open, not read from an index file.
    const QString file = bookings(rows, {});
    DBSERVER a(file);
    ASSERT_TRUE(a.CREATEORDER("EAKTO", file, "KTO"));
    DBSERVER b(file);
    ASSERT_TRUE(b.SETORDER("EAKTO"));
    ASSERT_TRUE(b.SEEK("220"));
    // Cursor b stands on 220. The new keys fall far before it, directly before it and after the
    // last one, 250, so the place of b must hold whether or not entries ahead of it shift.
    for (const char* kto : {"100", "215", "300"}) {
        SCOPED_TRACE(kto);
        a.APPEND();
        ASSERT_TRUE(a.FIELDPUT("KTO", kto));
        a.SKIP(0);
        const QString before = b.FIELDGET("KTO").toString();
        b.SKIP();
        // The next key must be strictly greater. Equality would mean that b had stepped onto its
        // own record again.
        EXPECT_GT(b.FIELDGET("KTO").toString(), before);
        b.SKIP(-1);
        EXPECT_EQ(b.FIELDGET("KTO").toString(), before);
    }
}

TEST_F(OrderTest, RelationFollowsTheParent)
{
    const QString names = root + "M0FinUG";
    ASSERT_TRUE(DBCREATE(names, {{"HG", FieldType::Character, 1, 0}, {"UG", FieldType::Character, 2, 0},
                                 {"Benennung", FieldType::Character, 24, 0}}));
    {
        DBSERVER fin(names);
        const char* rows[][3] = {{"1", "01", "Giro"}, {"2", "01", "Kasse"}};
        for (auto& r : rows) {
            fin.APPEND();
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(fin.FIELDPUT(i + 1, r[i]));
        }
        // HG is one character and UG two, so the joined key has the three characters of KTO and a
        // booking's 101 finds HG 1, UG 01.
        fin.CREATEORDER("FinHGUG", names, "HG+UG");
    }
    auto eadb = open(fourBookings());
    auto fin = open(names);
    ASSERT_TRUE(eadb->SETRELATION(fin.get(), {"KTO"}));
    eadb->GOTO(2);
    EXPECT_EQ(fin->FIELDGET("Benennung").toString().trimmed(), "Kasse");
    eadb->GOTO(1);
    EXPECT_EQ(fin->FIELDGET("Benennung").toString().trimmed(), "Giro");
    EXPECT_TRUE(eadb->FIELDPUT("KTO", "999"));
    // A step of zero after the change makes the relation look again with the new value. No row has
    // the key 999, so the child goes to its end of file instead of keeping the former row.
    eadb->SKIP(0);
    EXPECT_TRUE(fin->EoF());
    // Must exist before the faulty call, as it collects the field names reported while it lives.
    const UnknownFields unknown;
    EXPECT_FALSE(eadb->SETRELATION(fin.get(), {"NoField"}));
    EXPECT_EQ(unknown.seen(), QStringList{"M0EADB.NoField"});
}

TEST_F(OrderTest, MissingOrDamagedIndex)
{
    const QString file = fourBookings();
    // An index whose entries disagree with the table is rebuilt, not trusted.
    {
        // Appends below the DBSERVER level, so the table gets a fifth record of which the index
        // file knows nothing.
        DbfFile raw;
        ASSERT_TRUE(raw.open(file + ".DBF", false, true, nullptr));
        QByteArray rec = raw.blankRecord();
        // Byte 0 of a record is the deletion flag, so the first field, the date, begins at 1. The
        // early date makes record 5 first in EADatum after the rebuild.
        rec.replace(1, 8, "20200101");
        ASSERT_TRUE(raw.appendRecord(rec.constData()));
    }
    {
        auto db = open(file);
        // The rebuild counts as a success, yet it leaves a message in lastError(); an empty text
        // elsewhere in these tests thus also means that the index was accepted as it was.
        EXPECT_TRUE(db->lastError().contains("neu aufgebaut"));
        EXPECT_EQ(walk(*db), (std::vector<quint32>{5, 2, 1, 3, 4}));
    }
    // Garbage: a clear error, record order still works, the tags can be built again.
    {
        QFile f(file + ".CDX");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(1536, '\x5A'));
    }
    {
        DBSERVER db(file);
        EXPECT_FALSE(db.SETINDEX(file));
        EXPECT_FALSE(db.lastError().isEmpty());
        EXPECT_EQ(walk(db), (std::vector<quint32>{1, 2, 3, 4, 5}));
        QFile::remove(file + ".CDX");
        // A missing index file is also answered with false. CREATEORDER then starts a new one,
        // which holds only the tag made here; the former three are gone.
        EXPECT_FALSE(db.SETINDEX(file));
        EXPECT_TRUE(db.CREATEORDER("EAKTO", file, "KTO+DTOS(Datum)"));
        EXPECT_EQ(walk(db), (std::vector<quint32>{5, 1, 3, 4, 2}));
    }
    auto db = open(file);
    EXPECT_EQ(db->orderNames(), QStringList{"EAKTO"});
    EXPECT_EQ(db->ORDERINFO(DBOI_NAME).toString(), "EAKTO");
}

TEST_F(OrderTest, ReadsTheIndexAnotherEngineWrote)
{
    const QString fixtures = fixturesFolder();
    if (fixtures.isEmpty())
        GTEST_SKIP() << "no fixtures folder";
    for (const char* ext : {".DBF", ".CDX"})
        ASSERT_TRUE(QFile::copy(fixtures + "foreign-cdx/M0EADB" + ext, root + "M0EADB" + ext));
    // QFile::copy carries over the permissions of the source, and the test writes to its copies
    // later, so both are made writable.
    QFile::setPermissions(root + "M0EADB.DBF", QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(root + "M0EADB.CDX", QFile::ReadOwner | QFile::WriteOwner);
    auto db = open(root + "M0EADB");
    EXPECT_TRUE(db->lastError().isEmpty()) << qPrintable(db->lastError());
    ASSERT_EQ(db->orderNames().size(), 26);
    EXPECT_EQ(db->orderNames().first(), "EADATUM");
    EXPECT_EQ(db->ORDERINFO(DBOI_NUMBER).toInt(), 1);
    db->GOTO(7);
    EXPECT_EQ(db->FIELDGET("Bemerkung").toString().trimmed(), QStringLiteral("Gemüse 7.00"));
    // Deleted records have to count here, as the expected lists and the total of 6000 include
    // them. With the setting back on, 120 fewer are met.
    rt::settings().deleted = false;
    struct Start { const char* tag; std::vector<quint32> first; };
    const Start starts[] = {
        {"EAKTO", {700, 1400, 2100, 2800, 3500, 4200, 4900, 5600, 4, 704, 1404, 2104}},
        {"Betrag", {2973, 5946, 1892, 4865, 811, 3784, 2703, 5676, 1622, 4595, 541, 3514}},
    };
    for (const Start& s : starts) {
        ASSERT_TRUE(db->SETORDER(s.tag));
        std::vector<quint32> seen = walk(*db);
        EXPECT_EQ(seen.size(), 6000u);
        seen.resize(s.first.size());
        EXPECT_EQ(seen, s.first) << s.tag;
    }
    rt::settings().deleted = true;
    EXPECT_EQ(walk(*db).size(), 5880u);
    // A change goes into the orders and the index file is written back.
    db->GOTO(4);
    // The value 000 sorts before the other accounts, so record 4 has to be first in EAKTO once the
    // file is opened afresh. The server is released first, so that the check reads what was
    // written and not what was held in memory.
    EXPECT_TRUE(db->FIELDPUT("KTO", "000"));
    db->COMMIT();
    db.reset();
    auto again = open(root + "M0EADB");
    EXPECT_TRUE(again->lastError().isEmpty()) << qPrintable(again->lastError());
    again->SETORDER("EAKTO");
    again->GOTOP();
    EXPECT_EQ(again->RECNO(), 4u);
}

// Every tag's walk equals the records sorted by their evaluated keys, then by
// record number, after random appends, key changes, deletes and recalls
// through two cursors, and again after reopening.
TEST_F(OrderTest, PropertyOrdersMatchSortedKeys)
{
    const QString file = root + "M0EADB";
    ASSERT_TRUE(DBCREATE(file, bookingFields()));
    const QList<QPair<QString, QString>> tagDefs = {
        {"EAKTO", "KTO+DTOS(Datum)"}, {"BETRAG", "Betrag"}, {"BABETRAG", "BA + STR(Betrag,12,2)"},
        {"EAKTOHG", "Left(KTO,1)+DTOS(Datum)"}, {"EAND", "Str(ND,2,0)+DTOS(Datum)"},
    };
    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    QRandomGenerator rng(20240105);
    // The ranges are narrow on purpose: twelve accounts from 100 to 402, forty dates and a blank
    // date about one time in five, so equal keys are frequent. Amounts run from -100.00 to 100.00
    // to cover both signs.
    auto randomise = [&](DBSERVER& db) {
        EXPECT_TRUE(db.FIELDPUT("KTO", QString::number(100 + rng.bounded(4) * 100 + rng.bounded(3))));
        EXPECT_TRUE(db.FIELDPUT("Datum", rng.bounded(5) == 0 ? QDate() : QDate(2024, 1, 1).addDays(rng.bounded(40))));
        EXPECT_TRUE(db.FIELDPUT("Betrag", (double(rng.bounded(20001)) - 10000.0) / 100.0));
        EXPECT_TRUE(db.FIELDPUT("BA", QString(QChar("AEUW"[rng.bounded(4)]))));
        EXPECT_TRUE(db.FIELDPUT("ND", int(rng.bounded(12))));
    };
    {
        DBSERVER db(file);
        for (int i = 0; i < 40; ++i) {
            db.APPEND();
            randomise(db);
        }
        for (const auto& t : tagDefs)
            ASSERT_TRUE(db.CREATEORDER(t.first, file, t.second));
    }
    // Works out the expected order without the index: it encodes each record from the cursor's own
    // field values, which includes changes not yet committed, evaluates the tag's expression on it
    // and sorts. It moves the cursor and leaves the last tag in control, so callers must not count
    // on either afterwards.
    auto check = [&](DBSERVER& db, const char* when) {
        const bool hidden = rt::settings().deleted;
        rt::settings().deleted = false;
        for (const auto& t : tagDefs) {
            auto expr = KeyExpression::compile(t.second, db.fields());
            ASSERT_TRUE(expr.has_value());
            std::vector<std::pair<QByteArray, quint32>> expected;
            for (quint32 r = 1; r <= db.LASTREC(); ++r) {
                db.GOTO(r);
                QByteArray rec(db.fields().last().offset + db.fields().last().width, ' ');
                DBSERVER& src = db;
                for (int f = 1; f <= src.FCOUNT(); ++f)
                    encodeField(src.fields()[f - 1], src.FIELDGET(f), rec.data(), nullptr);
                expected.push_back({expr->evaluate(rec.constData()), r});
            }
            std::sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) {
                int c = compareKeys(x.first, y.first);
                // Equal keys fall back to the record number; without this the expected order of
                // ties would be undefined.
                return c != 0 ? c < 0 : x.second < y.second;
            });
            std::vector<quint32> want;
            for (const auto& e : expected)
                want.push_back(e.second);
            ASSERT_TRUE(db.SETORDER(t.first));
            EXPECT_EQ(walk(db), want) << when << " " << qPrintable(t.first);
            db.ORDERDESCEND(true);
            std::reverse(want.begin(), want.end());
            EXPECT_EQ(walk(db), want) << when << " descending " << qPrintable(t.first);
            db.ORDERDESCEND(false);
        }
        rt::settings().deleted = hidden;
    };
    {
        auto a = open(file);
        auto b = open(file);
        check(*a, "after build");
        for (int round = 0; round < 200; ++round) {
            DBSERVER& db = rng.bounded(2) ? *a : *b;
            // Picks 0 to 5, where 0 is record order, so changes are also made while no tag
            // controls the cursor and must reach the tags all the same.
            db.SETORDER(int(rng.bounded(tagDefs.size() + 1)));
            switch (rng.bounded(5)) {
            case 0:
                db.APPEND();
                randomise(db);
                break;
            case 1:
            case 2:
                db.GOTO(1 + rng.bounded(db.LASTREC()));
                randomise(db);
                if (rng.bounded(2))
                    db.SKIP(int(rng.bounded(5)) - 2);
                break;
            case 3:
                db.GOTO(1 + rng.bounded(db.LASTREC()));
                db.DELETE();
                break;
            default:
                db.GOTO(1 + rng.bounded(db.LASTREC()));
                db.RECALL();
                break;
            }
            // True in rounds 49, 99, 149 and 199. Either cursor may be checked, since both must
            // show the changes of the other.
            if (round % 50 == 49)
                check(rng.bounded(2) ? *a : *b, "while changing");
        }
        a->COMMIT();
    }
    auto db = open(file);
    EXPECT_TRUE(db->lastError().isEmpty()) << qPrintable(db->lastError());
    check(*db, "after reopening");
}

} // namespace

TEST_F(OrderTest, FirstRecordOfAnEmptyIndexedTable)
{
    // A table whose tags were made while it was empty gets its first rows.
    auto db = open(bookings({}, {{"EAKTO", "KTO+DTOS(Datum)"}}));
    db->APPEND();
    EXPECT_TRUE(db->FIELDPUT("KTO", QStringLiteral("201")));
    EXPECT_TRUE(db->FIELDPUT("Datum", QDate(2024, 1, 3)));
    db->COMMIT();
    db->APPEND();
    EXPECT_TRUE(db->FIELDPUT("KTO", QStringLiteral("101")));
    db->COMMIT();
    ASSERT_TRUE(db->SETORDER("EAKTO"));
    // The second row has no date, but its account 101 alone puts it before 201.
    EXPECT_EQ(walk(*db), (std::vector<quint32>{2, 1}));
    EXPECT_TRUE(db->SEEK("201"));
    EXPECT_EQ(db->RECNO(), 1u);
}
