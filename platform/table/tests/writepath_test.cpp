// Writes of several amounts at once: the same bytes as one field at a time,
// the tags whose keys read them kept in step, the others left alone.
#include "platform/rt/money.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QRandomGenerator>
#include <algorithm>
#include <map>

using namespace table;
using namespace tabletest;

namespace {

class WritePathTest : public VelkaroTest {
protected:
    // Bookings with every tag of the bookings table.
    QString bookings(int count)
    {
        const QString file = root + "M0EADB";
        EXPECT_TRUE(DBCREATE(file, bookingFields()));
        DBSERVER db(file);
        QRandomGenerator rng(11);
        for (int n = 1; n <= count; ++n) {
            db.APPEND();
            EXPECT_TRUE(db.FIELDPUT("KTO", QString::number(101 + n % 3)));
            EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2024, 1, 1).addDays(int(rng.bounded(300)))));
            EXPECT_TRUE(db.FIELDPUT("BA", n % 4 ? "A" : "E"));
            EXPECT_TRUE(db.FIELDPUT("WE", "EUR"));
            EXPECT_TRUE(db.FIELDPUT("Betrag", QVariant::fromValue(Money::fromCents(qint64(rng.bounded(200000)) - 100000))));
        }
        QList<QPair<QString, QString>> tags;
        for (const auto& [name, expression] : bookingTags)
            tags.append({QString::fromLatin1(name), QString::fromLatin1(expression)});
        EXPECT_TRUE(db.createOrders(file, tags)) << qPrintable(db.lastError());
        db.CLOSE();
        return file;
    }

    // Record numbers by amount, equal amounts by record number.
    static std::vector<quint32> byAmount(const std::map<quint32, qint64>& amounts)
    {
        std::vector<quint32> out;
        for (const auto& [recno, cents] : amounts)
            out.push_back(recno);
        std::stable_sort(out.begin(), out.end(), [&](quint32 a, quint32 b) { return amounts.at(a) < amounts.at(b); });
        return out;
    }

    // Record numbers in the order of `tag`.
    static std::vector<quint32> walk(DBSERVER& db, const QString& tag)
    {
        std::vector<quint32> out;
        EXPECT_TRUE(db.SETORDER(tag));
        for (db.GOTOP(); !db.EoF(); db.SKIP())
            out.push_back(db.RECNO());
        return out;
    }
};

TEST_F(WritePathTest, SeveralAmountsAtOnceStoreWhatFieldByFieldStores)
{
    const QString file = bookings(1);
    DBSERVER db(file);
    const int betrag = db.FIELDPOS("Betrag"), saldo = db.FIELDPOS("Saldo"), nd = db.FIELDPOS("ND");
    const qint64 cases[] = {0, 1, -1, 5, -99, 100, 123456, -123456, 9999999999LL, -9999999999LL};
    for (qint64 cents : cases) {
        SCOPED_TRACE(cents);
        ASSERT_TRUE(db.FIELDPUT(betrag, QVariant::fromValue(Money::fromCents(cents))));
        QByteArray one;
        ASSERT_TRUE(db.readRecordAt(1, one));
        ASSERT_TRUE(db.putMoney({{betrag, Money::fromCents(cents)}, {saldo, Money::fromCents(-cents)}}));
        QByteArray both;
        ASSERT_TRUE(db.readRecordAt(1, both));
        const FieldDef& f = db.fields()[betrag - 1];
        EXPECT_EQ(both.mid(f.offset, f.width), one.mid(f.offset, f.width));
        EXPECT_EQ(db.fieldMoney(betrag).cents(), cents);
        EXPECT_EQ(db.fieldMoney(saldo).cents(), -cents);
        EXPECT_EQ(db.fieldBytes(betrag).toByteArray(), one.mid(f.offset, f.width));
    }
    // Cents into a field without decimals round as the double detour does.
    ASSERT_TRUE(db.putMoney(nd, Money::fromCents(750)));
    EXPECT_EQ(db.FIELDGET(nd).toDouble(), 8.0);
    // Too wide for its field: refused, and the record keeps both amounts.
    const QByteArray before = db.fieldBytes(saldo).toByteArray();
    EXPECT_FALSE(db.putMoney({{saldo, Money::fromCents(7)}, {betrag, Money::fromCents(100000000000000LL)}}));
    EXPECT_FALSE(db.lastError().isEmpty());
    EXPECT_EQ(db.fieldBytes(saldo).toByteArray(), before);
    EXPECT_FALSE(db.putMoney({{99, Money::fromCents(1)}}));
}

TEST_F(WritePathTest, AmountsWrittenOverAPassKeepTheTagsInStep)
{
    const QString file = bookings(3000);
    std::map<quint32, qint64> amounts;
    {
        DBSERVER db(file);
        db.SETINDEX(file);
        // Both orders in use (checked against their records) before the pass.
        EXPECT_EQ(walk(db, "BETRAG").size(), 3000u);
        const std::vector<quint32> byAccount = walk(db, "EAKTO");
        const int betrag = db.FIELDPOS("Betrag"), saldo = db.FIELDPOS("Saldo"), saldoBW = db.FIELDPOS("Saldo_BW");
        // A pass in account order: balances everywhere (no key reads them),
        // a new amount (two tags read it) on every seventh record.
        qint64 sum = 0;
        int n = 0;
        for (db.GOTOP(); !db.EoF(); db.SKIP(), ++n) {
            const quint32 recno = db.RECNO();
            qint64 cents = db.fieldMoney(betrag).cents();
            if (n % 7 == 0)
                cents = 50000 - n;
            sum += cents;
            amounts[recno] = cents;
            ASSERT_TRUE(db.putMoney({{saldo, Money::fromCents(sum)}, {betrag, Money::fromCents(cents)},
                                     {saldoBW, Money::fromCents(sum)}}));
        }
        ASSERT_EQ(n, 3000);
        // The account order did not change; the amount order follows the
        // amounts, before the commit and after it.
        EXPECT_EQ(walk(db, "EAKTO"), byAccount);
        EXPECT_EQ(walk(db, "BETRAG"), byAmount(amounts));
        ASSERT_TRUE(db.COMMIT());
        EXPECT_EQ(walk(db, "BETRAG"), byAmount(amounts));
    }
    // Reopened: the index file on disk agrees with the records.
    DBSERVER db(file);
    db.SETINDEX(file);
    EXPECT_EQ(walk(db, "BETRAG"), byAmount(amounts));
    for (db.GOTOP(); !db.EoF(); db.SKIP())
        ASSERT_EQ(db.fieldMoney(db.FIELDPOS("Betrag")).cents(), amounts[db.RECNO()]) << db.RECNO();
    // Every tag holds each record once.
    for (const auto& [name, expression] : bookingTags)
        EXPECT_EQ(walk(db, QString::fromLatin1(name)).size(), 3000u) << name;
}

} // namespace

// Records read a block at a time past the mapping: the bytes readRecordAt
// gives, changes held in memory and appended records included.
TEST_F(WritePathTest, RecordsReadByBlocksMatchRecordByRecord)
{
    const QString file = bookings(3000);
    DBSERVER db(file);
    db.SETINDEX(file);
    const int betrag = db.FIELDPOS("Betrag");
    // Held, not yet written: a changed record and an appended one.
    db.GOTO(501);
    ASSERT_TRUE(db.putMoney(betrag, Money::fromCents(4242)));
    db.APPEND();
    ASSERT_TRUE(db.FIELDPUT("KTO", QStringLiteral("999")));
    ASSERT_EQ(db.LASTREC(), 3001u);

    std::vector<std::uint32_t> wanted{1, 2, 500, 501, 502};
    for (std::uint32_t r = 503; r < 3000; r += 7)
        wanted.push_back(r);
    wanted.insert(wanted.end(), {2999, 3000, 3001});
    std::vector<std::uint32_t> seen;
    ASSERT_TRUE(db.readRecordsAt(wanted, [&](std::uint32_t recno, const char* bytes) {
        QByteArray one;
        ASSERT_TRUE(db.readRecordAt(recno, one));
        EXPECT_EQ(QByteArray(bytes, one.size()), one) << recno;
        seen.push_back(recno);
    }));
    EXPECT_EQ(seen, wanted);
    QByteArray held;
    ASSERT_TRUE(db.readRecordAt(501, held));
    EXPECT_DOUBLE_EQ(db.fieldIn(held, betrag).toDouble(), 42.42);

    // A whole range the same way.
    std::uint32_t next = 1;
    ASSERT_TRUE(db.readRecordsAt(1, db.LASTREC(), [&](std::uint32_t recno, const char* bytes) {
        QByteArray one;
        ASSERT_TRUE(db.readRecordAt(recno, one));
        EXPECT_EQ(QByteArray(bytes, one.size()), one) << recno;
        EXPECT_EQ(recno, next++);
    }));
    EXPECT_EQ(next, 3002u);
    EXPECT_TRUE(db.readRecordsAt(5, 4, [](std::uint32_t, const char*) { ADD_FAILURE(); }));
    EXPECT_FALSE(db.readRecordsAt(2990, 3002, [](std::uint32_t, const char*) {}));

    EXPECT_TRUE(db.readRecordsAt({}, [](std::uint32_t, const char*) {}));
    EXPECT_FALSE(db.readRecordsAt({3002}, [](std::uint32_t, const char*) {}));
    EXPECT_FALSE(db.readRecordsAt({0}, [](std::uint32_t, const char*) {}));
}

// Commits held by a group reach the file only when the group commits, all
// at once, through whichever cursor they were made; the holds nest.
TEST_F(WritePathTest, CommitsHeldByAGroupReachTheFileAtItsEnd)
{
    const QString file = bookings(20);
    const QByteArray before = fileBytes(file + ".DBF");
    DBSERVER a(file), b(file);
    ASSERT_TRUE(a.SETINDEX(file));
    {
        CommitGroup outer(&a);
        {
            CommitGroup inner(&b);
            ASSERT_TRUE(a.APPEND());
            ASSERT_TRUE(a.FIELDPUT("KTO", "301"));
            ASSERT_TRUE(a.COMMIT());
            ASSERT_TRUE(b.GOTO(3));
            ASSERT_TRUE(b.FIELDPUT("Bemerkung", QStringLiteral("gehalten")));
            ASSERT_TRUE(b.COMMIT());
            ASSERT_TRUE(inner.commit());
        }
        EXPECT_EQ(fileBytes(file + ".DBF"), before) << "written before the outer group ended";
        EXPECT_EQ(a.LASTREC(), 21u);
        ASSERT_TRUE(outer.commit());
        EXPECT_NE(fileBytes(file + ".DBF"), before);
    }
    a.CLOSE();
    b.CLOSE();
    DBSERVER c(file);
    ASSERT_TRUE(c.SETINDEX(file));
    EXPECT_EQ(c.LASTREC(), 21u);
    ASSERT_TRUE(c.GOTO(3));
    EXPECT_EQ(c.FIELDGET("Bemerkung").toString().trimmed(), "gehalten");
    c.CLOSE();
    EXPECT_EQ(tagsDisagree(file), QString());
}
