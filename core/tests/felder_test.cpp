/*
 * Copies a record through a plain value list: GETALLFIELDS reads the current record, PUTALLFIELDS
 * writes the list into another record of the same table, across character, numeric, date and
 * logical fields.
 */
#include "core/felder.h"

#include "platform/table/dbserver.h"
#include "platform/testing/testenv.h"

namespace {

class RecordFieldsTest : public VelkaroTest {};

TEST_F(RecordFieldsTest, RecordCopiedToAnotherAndBack)
{
    QList<table::FieldDef> defs = {
        {QStringLiteral("BA"), table::FieldType::Character, 1, 0},
        {QStringLiteral("BETRAG"), table::FieldType::Numeric, 12, 2},
        {QStringLiteral("DATUM"), table::FieldType::Date, 8, 0},
        {QStringLiteral("AUTO"), table::FieldType::Logical, 1, 0},
    };
    table::layoutFields(defs);
    const QString file = path(QStringLiteral("Probe.DBF"));
    ASSERT_TRUE(table::DBCREATE(file, defs)) << table::lastTableError().toStdString();
    table::DBSERVER db(file);
    ASSERT_TRUE(db.USED());
    ASSERT_TRUE(db.APPEND());
    EXPECT_TRUE(db.FIELDPUT(1, QStringLiteral("A")));
    EXPECT_TRUE(db.FIELDPUT(2, 12.5));
    EXPECT_TRUE(db.FIELDPUT(3, QDate(2021, 3, 4)));
    EXPECT_TRUE(db.FIELDPUT(4, true));

    // The list counts from 0 while FIELDPUT and FIELDGET count from 1, so values[0] holds field 1.
    const QVariantList values = GETALLFIELDS(&db);
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0].toString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(values[1].toDouble(), 12.5);
    EXPECT_EQ(values[2].toDate(), QDate(2021, 3, 4));
    EXPECT_TRUE(values[3].toBool());

    // The new record 2 becomes the current one and is the target of the copy; RECNO below shows
    // that writing does not move the cursor.
    ASSERT_TRUE(db.APPEND());
    EXPECT_TRUE(PUTALLFIELDS(&db, values));
    EXPECT_EQ(db.RECNO(), 2u);
    EXPECT_EQ(GETALLFIELDS(&db), values);

    // Fewer elements change only the first fields.
    EXPECT_TRUE(PUTALLFIELDS(&db, {QStringLiteral("E")}));
    EXPECT_EQ(db.FIELDGET(1).toString(), QStringLiteral("E"));
    // Still 12.5 from the copy, so a short list does not blank the remaining fields.
    EXPECT_DOUBLE_EQ(db.FIELDGET(2).toDouble(), 12.5);
    db.CLOSE();
}

} // namespace
