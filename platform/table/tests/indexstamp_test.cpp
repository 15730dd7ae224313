// The index file's stamp: keys that may lag behind the table are never
// trusted after a crash, and an index in step opens without a rebuild.
#include "platform/table/cdxfile.h"
#include "platform/table/dbserver.h"
#include "platform/table/sharedtable.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QDir>
#include <QFile>

using namespace table;
using namespace tabletest;

namespace {

class IndexStampTest : public VelkaroTest {
public:
    // Nine bookings with ascending accounts 101..109, tags EADatum and EAKTO.
    QString nineBookings()
    {
        const QString file = root + "M0EADB";
        EXPECT_TRUE(DBCREATE(file, bookingFields()));
        DBSERVER db(file);
        for (int i = 1; i <= 9; ++i) {
            db.APPEND();
            EXPECT_TRUE(db.FIELDPUT("KTO", QStringLiteral("1%1").arg(i, 2, 10, QLatin1Char('0'))));
            EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2024, 1, i)));
        }
        EXPECT_TRUE(db.CREATEORDER("EADatum", file, "DTOS(Datum)"));
        EXPECT_TRUE(db.CREATEORDER("EAKTO", file, "KTO+DTOS(Datum)"));
        db.CLOSE();
        return file;
    }

    std::unique_ptr<DBSERVER> open(const QString& file, const char* order = "EAKTO")
    {
        auto db = std::make_unique<DBSERVER>(file);
        EXPECT_TRUE(db->USED());
        EXPECT_TRUE(db->SETINDEX(file));
        db->SETORDER(QString::fromLatin1(order));
        return db;
    }

    static quint32 stampOf(const QString& cdx)
    {
        quint32 stamp = 0;
        EXPECT_TRUE(CdxFile::read(cdx, nullptr, nullptr, &stamp));
        return stamp;
    }

    // The files as a crash at this moment would leave them.
    QString snapshot(const QString& file)
    {
        static int n = 0;
        const QString dir = root + QStringLiteral("crash%1/").arg(++n);
        QDir().mkpath(dir);
        for (const char* ext : {".DBF", ".CDX"})
            EXPECT_TRUE(QFile::copy(file + ext, dir + "M0EADB" + ext));
        return dir + "M0EADB";
    }

    const std::vector<quint32> third_last{1, 2, 4, 5, 6, 7, 8, 9, 3};
};

TEST_F(IndexStampTest, CrashAfterAKeyChangeRebuildsTheIndex)
{
    const QString file = nineBookings();
    EXPECT_NE(stampOf(file + ".CDX"), SharedTable::UnsavedStamp);
    auto db = open(file);
    db->GOTO(3);
    ASSERT_TRUE(db->FIELDPUT("KTO", "950"));
    db->SKIP(0);
    // Nothing is written before the commit: a crash now costs no rebuild.
    EXPECT_NE(stampOf(file + ".CDX"), SharedTable::UnsavedStamp);

    // The commit is stopped after the record reached the table file and
    // before the index file was written. Record 3 is neither first, last
    // nor in the middle of the order, so the index file's own entries look
    // plausible: only the stamp tells.
    static IndexStampTest* self = nullptr;
    static QString source, crashed;
    self = this;
    source = file;
    crashed.clear();
    SharedTable::setTestHook([](SharedTable::HookPoint at) {
        if (at == SharedTable::HookPoint::RecordsWritten && crashed.isEmpty())
            crashed = self->snapshot(source);
    });
    ASSERT_TRUE(db->COMMIT());
    SharedTable::setTestHook(nullptr);
    ASSERT_FALSE(crashed.isEmpty());
    {
        auto again = open(crashed);
        EXPECT_TRUE(again->lastError().contains("neu aufgebaut")) << qPrintable(again->lastError());
        EXPECT_EQ(walk(*again), third_last);
    }
    EXPECT_NE(stampOf(crashed + ".CDX"), SharedTable::UnsavedStamp);
    EXPECT_TRUE(open(crashed)->lastError().isEmpty());

    // The whole commit leaves the index file in step and clean: a crash
    // now costs no rebuild, and neither does the close.
    EXPECT_NE(stampOf(file + ".CDX"), SharedTable::UnsavedStamp);
    {
        const QString after = snapshot(file);
        auto again = open(after);
        EXPECT_TRUE(again->lastError().isEmpty()) << qPrintable(again->lastError());
        EXPECT_EQ(walk(*again), third_last);
    }
    db.reset();
    EXPECT_NE(stampOf(file + ".CDX"), SharedTable::UnsavedStamp);
    auto clean = open(file);
    EXPECT_TRUE(clean->lastError().isEmpty()) << qPrintable(clean->lastError());
    EXPECT_EQ(walk(*clean), third_last);
}

TEST_F(IndexStampTest, ChangesOutsideTheKeysLeaveTheFileAsItWas)
{
    const QString file = nineBookings();
    const QByteArray before = fileBytes(file + ".CDX");
    auto db = open(file);
    db->GOTO(5);
    ASSERT_TRUE(db->FIELDPUT("Saldo", 12.5));
    ASSERT_TRUE(db->DELETE());
    ASSERT_TRUE(db->COMMIT());
    // The mark is taken back in place; the index file is not rewritten.
    EXPECT_EQ(fileBytes(file + ".CDX"), before);
    db.reset();
    EXPECT_TRUE(open(file)->lastError().isEmpty());
}

TEST_F(IndexStampTest, ClosingWithoutCommitWritesTheKeys)
{
    const QString file = nineBookings();
    {
        auto db = open(file);
        db->GOTO(3);
        ASSERT_TRUE(db->FIELDPUT("KTO", "950"));
    } // closed without COMMIT or a move
    auto again = open(file);
    EXPECT_TRUE(again->lastError().isEmpty()) << qPrintable(again->lastError());
    EXPECT_EQ(walk(*again), third_last);
    EXPECT_TRUE(again->SEEK("950"));
    EXPECT_EQ(again->RECNO(), 3u);
}

TEST_F(IndexStampTest, WritesWithoutTheIndexLoadedMakeItStale)
{
    const QString file = nineBookings();
    {
        DBSERVER plain(file); // the index file is not opened
        plain.GOTO(3);
        ASSERT_TRUE(plain.FIELDPUT("KTO", "950"));
        ASSERT_TRUE(plain.COMMIT());
    }
    EXPECT_EQ(stampOf(file + ".CDX"), SharedTable::UnsavedStamp);
    auto again = open(file);
    EXPECT_TRUE(again->lastError().contains("neu aufgebaut"));
    EXPECT_EQ(walk(*again), third_last);
}

TEST_F(IndexStampTest, TagsMovedToAnotherFileAreGuardedThere)
{
    const QString file = nineBookings();
    auto db = open(file);
    db->GOTO(1);
    ASSERT_TRUE(db->FIELDPUT("Saldo", 1.0));
    ASSERT_TRUE(db->CREATEORDER("EAKTO", root + "M0Other", "KTO+DTOS(Datum)"));
    ASSERT_TRUE(db->COMMIT());
    EXPECT_NE(stampOf(root + "M0Other.CDX"), SharedTable::UnsavedStamp);
    db->GOTO(3);
    ASSERT_TRUE(db->FIELDPUT("KTO", "950"));
    db->SKIP(0);
    // Seen once the record reached the table, before the index pages.
    static QString other;
    static quint32 stampInside = 0;
    other = root + "M0Other.CDX";
    SharedTable::setTestHook([](SharedTable::HookPoint at) {
        if (at == SharedTable::HookPoint::RecordsWritten)
            stampInside = stampOf(other);
    });
    ASSERT_TRUE(db->COMMIT());
    SharedTable::setTestHook(nullptr);
    EXPECT_EQ(stampInside, SharedTable::UnsavedStamp);
    EXPECT_NE(stampOf(other), SharedTable::UnsavedStamp);
    // The file left behind no longer follows the table.
    EXPECT_EQ(stampOf(file + ".CDX"), SharedTable::UnsavedStamp);
}

} // namespace
