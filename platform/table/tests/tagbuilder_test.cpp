// Every tag of a table built at once (one pass over the records, each tree
// written from its sorted entries) against the same tags built one by one.
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace table;
using namespace tabletest;

namespace {

class TagBuilderTest : public VelkaroTest {
protected:
    // `records` bookings written straight into a new table: equal keys,
    // blank dates and fields, negative amounts.
    QString makeTable(const QString& name, int records)
    {
        const QString file = root + name;
        const QString failed = writeBookingRows(file, records, [](int n, auto set) {
            if (n % 11)
                set("Datum", QDate(2021, 1, 1).addDays((n * 7) % 800));
            set("BA", n % 3 ? "A" : "E");
            set("KTO", QString::number(100 + (n * 13) % 90));
            if (n % 5)
                set("EAName", QStringLiteral("Empfänger %1").arg(n % 40));
            set("Betrag", QVariant::fromValue(Money::fromCents((n % 17 - 8) * 1234)));
            set("ND", n % 4);
        });
        EXPECT_EQ(failed, QString());
        return file;
    }

    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every tag of the file in strict index order, each record once, with
    // the key its record gives.
    void expectSound(const QString& file, int records)
    {
        QString error;
        DbfFile dbf;
        ASSERT_TRUE(dbf.open(file + ".DBF", false, false, &error)) << qPrintable(error);
        const auto tags = CdxFile::read(file + ".CDX", &error, &dbf.fields());
        ASSERT_TRUE(tags) << qPrintable(error);
        for (const CdxTag& t : *tags) {
            SCOPED_TRACE(qPrintable(t.name));
            ASSERT_EQ(int(t.entries.size()), records);
            const auto expr = KeyExpression::compile(t.expression, dbf.fields(), &error);
            ASSERT_TRUE(expr) << qPrintable(error);
            std::vector<bool> seen(std::size_t(records) + 1, false);
            QByteArray record(dbf.recordLength(), '\0'), key(expr->keyLength(), '\0');
            for (std::size_t i = 0; i < t.entries.size(); ++i) {
                const IndexEntry& e = t.entries[i];
                if (i > 0) {
                    ASSERT_TRUE(entryLess(t.entries[i - 1], e)) << i;
                }
                ASSERT_TRUE(e.recno >= 1 && int(e.recno) <= records && !seen[e.recno]) << e.recno;
                seen[e.recno] = true;
                ASSERT_TRUE(dbf.readRecord(e.recno, record.data()));
                expr->evaluateInto(record.constData(), key.data());
                ASSERT_EQ(e.key, key) << e.recno;
            }
        }
    }

    static QStringList leftovers(const QString& file)
    {
        const QFileInfo fi(file);
        return QDir(fi.path()).entryList({fi.fileName() + ".CDX.*"}, QDir::Files | QDir::Hidden);
    }

    static QList<QPair<QString, QString>> allTags()
    {
        QList<QPair<QString, QString>> out;
        for (const auto& [name, expression] : bookingTags)
            out.append({QString::fromLatin1(name), QString::fromLatin1(expression)});
        return out;
    }
};

TEST_F(TagBuilderTest, AllTagsAtOnceWriteTheFileThatOneByOneWrites)
{
    const int tagCount = int(std::size(bookingTags));
    // 70,000: one by one, each tag's keys are made in parts side by side,
    // each range of them sorted on its own, and the file written meanwhile.
    for (int records : {0, 1, 6000, 70000}) {
        SCOPED_TRACE(records);
        const QString one = makeTable(QStringLiteral("ONE%1").arg(records), records);
        const QString all = makeTable(QStringLiteral("ALL%1").arg(records), records);
        {
            DBSERVER db(one);
            // The callback on the last tag only: the others are built without one.
            int oneCalls = 0;
            const auto tags = allTags();
            for (const auto& [name, expression] : tags) {
                if (name == tags.last().first)
                    db.SETORDERCONDITION([&] { return QVariant(++oneCalls); });
                ASSERT_TRUE(db.CREATEORDER(name, one, expression)) << qPrintable(db.lastError());
            }
            EXPECT_EQ(oneCalls, records);
        } // the close writes the file
        {
            DBSERVER db(all);
            // Progress comes in blocks of records, each adding to the sum,
            // which ends at the records times the tags.
            int calls = 0;
            qint64 told = 0;
            bool eachRises = true;
            const BuildProgress progress = [&](std::uint32_t block) {
                ++calls;
                eachRises = eachRises && block > 0;
                told += block;
                return true;
            };
            ASSERT_TRUE(db.createOrders(all, allTags(), {}, progress)) << qPrintable(db.lastError());
            EXPECT_EQ(told, qint64(records) * tagCount);
            EXPECT_TRUE(eachRises);
            EXPECT_EQ(calls > 0, records > 0);
            EXPECT_LE(calls, records * tagCount / 1000 + tagCount); // blocks, not single records
            EXPECT_EQ(db.ORDERINFO(DBOI_NAME).toString(), QStringLiteral("EAWE"));
            EXPECT_EQ(db.orderNames().size(), tagCount);
            // Written at once, before any commit or close.
            EXPECT_EQ(bytes(all + ".CDX"), bytes(one + ".CDX"));
            if (records > 0) {
                ASSERT_TRUE(db.SETORDER("EAKTO"));
                db.GOTOP();
                QString last;
                int seen = 0;
                for (; !db.EoF(); db.SKIP()) {
                    const QString key = db.FIELDGET("KTO").toString()
                                        + db.FIELDGET("Datum").toDate().toString(QStringLiteral("yyyyMMdd"));
                    EXPECT_LE(last, key);
                    last = key;
                    ++seen;
                }
                EXPECT_EQ(seen, records);
            }
        }
        ASSERT_FALSE(bytes(one + ".CDX").isEmpty());
        EXPECT_EQ(bytes(all + ".CDX"), bytes(one + ".CDX"));
        expectSound(one, records);
        EXPECT_TRUE(leftovers(one).isEmpty()) << qPrintable(leftovers(one).join(' '));
    }
}

// Tags created one by one on a large table have their file written while
// they are built; a change before the write, a tag replaced or a write in
// between must still give the file of the tags as they are then.
TEST_F(TagBuilderTest, TheFileWrittenMeanwhileHoldsTheTagsAsTheyAreWhenItIsWritten)
{
    const int records = 70000;
    const QList<QPair<QString, QString>> three = {
        {"EAKTO", "KTO+DTOS(Datum)"}, {"BAEAName", "BA+EAName+DTOS(Datum)"}, {"BETRAG", "Betrag"}};
    enum class Step { None, Append, ChangeKey, Replace, CommitBetween };
    for (const Step step : {Step::None, Step::Append, Step::ChangeKey, Step::Replace, Step::CommitBetween}) {
        SCOPED_TRACE(int(step));
        const QString name = QStringLiteral("MEAN%1").arg(int(step));
        const QString one = makeTable(name, records);
        const QString all = makeTable(name + "A", records);
        QList<QPair<QString, QString>> final = three;
        int count = records;
        {
            DBSERVER db(one);
            for (const auto& [tag, expression] : three) {
                ASSERT_TRUE(db.CREATEORDER(tag, one, expression)) << qPrintable(db.lastError());
                if (step == Step::CommitBetween && tag == three.first().first) {
                    ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
                }
            }
            switch (step) {
            case Step::Append:
                ASSERT_TRUE(db.APPEND());
                ASSERT_TRUE(db.FIELDPUT("KTO", "100"));
                ASSERT_TRUE(db.FIELDPUT("BA", "E"));
                ++count;
                break;
            case Step::ChangeKey:
                db.GOTO(500);
                ASSERT_TRUE(db.FIELDPUT("Betrag", 0.01));
                break;
            case Step::Replace:
                ASSERT_TRUE(db.CREATEORDER("EAKTO", one, "KTO+BA"));
                final[0].second = "KTO+BA";
                break;
            default:
                break;
            }
        }
        EXPECT_TRUE(leftovers(one).isEmpty()) << qPrintable(leftovers(one).join(' '));
        expectSound(one, count);
        // The same table and tags built at once give the same file.
        {
            DBSERVER db(all);
            if (step == Step::Append) {
                ASSERT_TRUE(db.APPEND());
                ASSERT_TRUE(db.FIELDPUT("KTO", "100"));
                ASSERT_TRUE(db.FIELDPUT("BA", "E"));
            } else if (step == Step::ChangeKey) {
                db.GOTO(500);
                ASSERT_TRUE(db.FIELDPUT("Betrag", 0.01));
            }
            ASSERT_TRUE(db.createOrders(all, final)) << qPrintable(db.lastError());
        }
        EXPECT_EQ(bytes(all + ".CDX"), bytes(one + ".CDX"));
    }
}

TEST_F(TagBuilderTest, AStoppedBuildLeavesTheTagsAndTheFileAsTheyWere)
{
    const QString file = makeTable(QStringLiteral("STOP"), 3000);
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.CREATEORDER("EAKTO", file, "KTO+DTOS(Datum)"));
    }
    const QByteArray before = bytes(file + ".CDX");
    ASSERT_FALSE(before.isEmpty());
    // The new EAKTO takes the old one's place: keepGoing is asked before
    // each of the 26 tags of the file and once before the file replaces
    // the old one.
    struct Case {
        int evalStop;      // the callback's call that answers false, 0: none
        int keepGoingStop; // likewise for keepGoing
    };
    // The evaluation callback is asked once per block of records: two
    // blocks of each tag here.
    for (const Case c : {Case{1, 0}, Case{40, 0}, Case{0, 1}, Case{0, 14}, Case{0, 27}}) {
        SCOPED_TRACE(testing::Message() << c.evalStop << " " << c.keepGoingStop);
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        int calls = 0, asked = 0;
        db.SETORDERCONDITION([&] { return ++calls == c.evalStop ? QVariant(false) : QVariant(calls); });
        EXPECT_FALSE(db.createOrders(file, allTags(), [&] { return ++asked != c.keepGoingStop; }));
        EXPECT_TRUE(db.lastError().contains("abgebrochen")) << qPrintable(db.lastError());
        if (c.evalStop)
            EXPECT_EQ(calls, c.evalStop);
        else
            EXPECT_EQ(asked, c.keepGoingStop);
        EXPECT_EQ(db.orderNames(), QStringList{"EAKTO"});
        db.CLOSE();
        EXPECT_EQ(bytes(file + ".CDX"), before);
    }
}

TEST_F(TagBuilderTest, ATagOfAnExistingNameKeepsItsPlace)
{
    const QString file = makeTable(QStringLiteral("PLACE"), 500);
    {
        DBSERVER db(file);
        for (const char* tag : {"EADatum", "EAKTO", "BETRAG"})
            ASSERT_TRUE(db.CREATEORDER(tag, file, tag == QLatin1String("EAKTO") ? "KTO+DTOS(Datum)"
                                                  : tag == QLatin1String("BETRAG") ? "Betrag"
                                                                                   : "DTOS(Datum)"));
    }
    {
        DBSERVER db(file);
        ASSERT_TRUE(db.SETINDEX(file));
        ASSERT_TRUE(db.createOrders(file, {{"EAKTO", "KTO+BA"}, {"EABA", "BA+DTOS(Datum)"}}));
    }
    DBSERVER db(file);
    ASSERT_TRUE(db.SETINDEX(file));
    EXPECT_TRUE(db.lastError().isEmpty()) << qPrintable(db.lastError());
    EXPECT_EQ(db.orderNames(), (QStringList{"EADATUM", "EAKTO", "BETRAG", "EABA"}));
    EXPECT_EQ(db.ORDERINFO(DBOI_EXPRESSION, "EAKTO").toString(), QStringLiteral("KTO+BA"));
    ASSERT_TRUE(db.SETORDER("BETRAG"));
    EXPECT_EQ(db.ORDERINFO(DBOI_KEYCOUNT).toInt(), 500);
    ASSERT_TRUE(db.SETORDER("EAKTO"));
    EXPECT_TRUE(db.SEEK("113A"));
    EXPECT_EQ(db.FIELDGET("KTO").toString(), QStringLiteral("113"));
    EXPECT_EQ(db.FIELDGET("BA").toString(), QStringLiteral("A"));
    EXPECT_FALSE(db.SEEK("113E")); // record 1, 91, 181 ... all book "A"
}

} // namespace
