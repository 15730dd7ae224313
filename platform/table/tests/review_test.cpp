// Behaviours the other parts of the program rely on that the cursor tests
// do not reach on their own.
#include "platform/rt/settings.h"
#include "platform/table/dbserver.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

using namespace table;
using namespace tabletest;

namespace {

// Builds small bookings tables on disk, reopens them through DBSERVER and checks which record the
// cursor stands on. Each test gets its files from bookings(), attaches the index with SETINDEX,
// then moves or seeks. All rows share one date, so the account alone decides the EAKTO order.
class ReviewTest : public VelkaroTest {
protected:
    // Bookings with these accounts, record by record, and tag EAKTO.
    QString bookings(const QString& name, const QStringList& accounts, bool indexed = true)
    {
        const QString file = root + name;
        EXPECT_TRUE(DBCREATE(file, bookingFields()));
        DBSERVER db(file);
        for (const QString& kto : accounts) {
            db.APPEND();
            EXPECT_TRUE(db.FIELDPUT("KTO", kto));
            EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2024, 1, 1)));
        }
        if (indexed) {
            EXPECT_TRUE(db.CREATEORDER("EAKTO", file, "KTO+DTOS(Datum)"));
        }
        return file;
    }
};

TEST_F(ReviewTest, AppendDbPutsTheRecordsIntoEveryOrder)
{
    const QString target = bookings("M0EADB", {"300", "100"});
    const QString source = bookings("M0Import", {"200", "050", "400"}, false);
    {
        // The inner block closes the source before APPENDDB reads it by path.
        DBSERVER src(source);
        src.GOTO(3);
        src.DELETE();
    }
    DBSERVER db(target);
    ASSERT_TRUE(db.SETINDEX(target));
    ASSERT_TRUE(db.APPENDDB(source));
    EXPECT_EQ(db.LASTREC(), 4u);
    // Account 400 is deleted in the source and stays out; 200 and 050 become records 3 and 4, so
    // key order 050, 100, 200, 300 gives 4, 2, 3, 1.
    EXPECT_EQ(walk(db), (std::vector<quint32>{4, 2, 3, 1}));
    EXPECT_TRUE(db.SEEK("050"));
    EXPECT_EQ(db.RECNO(), 4u);
}

TEST_F(ReviewTest, DeletedSettingSwitchedWhileStandingOnAHiddenRecord)
{
    const QString file = bookings("M0EADB", {"100", "200", "300", "400"});
    DBSERVER db(file);
    ASSERT_TRUE(db.SETINDEX(file));
    db.GOTO(2);
    db.DELETE();
    db.GOTO(3);
    db.DELETE();
    // With the setting off, SEEK can land on deleted record 3.
    rt::settings().deleted = false;
    ASSERT_TRUE(db.SEEK("300"));
    rt::settings().deleted = true;
    // From a hidden record the walk goes on to the next visible ones.
    db.SKIP(1);
    EXPECT_EQ(db.RECNO(), 4u);
    db.SKIP(-1);
    EXPECT_EQ(db.RECNO(), 1u);
    EXPECT_FALSE(db.SEEK("200"));
    // No visible key starts with 2, so the seek reports false yet rests on the next visible one,
    // 400, not at the end.
    EXPECT_FALSE(db.SEEK("2", true));
    EXPECT_EQ(db.RECNO(), 4u);
    EXPECT_FALSE(db.EoF());
    // COUNT still includes the two deleted records.
    EXPECT_EQ(db.COUNT(), 4u);
}

TEST_F(ReviewTest, RelationChildGoesToItsEndWithTheParent)
{
    const QString parent = bookings("M0EADB", {"100", "200"});
    const QString child = bookings("M0Other", {"200", "100"});
    DBSERVER p(parent), c(child);
    ASSERT_TRUE(p.SETINDEX(parent));
    ASSERT_TRUE(c.SETINDEX(child));
    ASSERT_TRUE(p.SETRELATION(&c, {"KTO", "Datum"}));
    p.RECNO(2);
    // The child holds the accounts in reverse, so parent record 2 (200) must find child record 1
    // by key, not by number.
    EXPECT_EQ(c.RECNO(), 1u);
    p.SKIP(1);
    EXPECT_TRUE(p.EoF());
    EXPECT_TRUE(c.EoF());
    EXPECT_EQ(p.FIELDNAME(25), "ID");
    // Field positions count from 1; past the 25th the name is empty.
    EXPECT_EQ(p.FIELDNAME(26), "");
}

} // namespace
