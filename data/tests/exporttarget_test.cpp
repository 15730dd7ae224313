// The export's check of its target: the program's own tables are refused,
// the export folder and other places are not.
#include "data/exporttarget.h"

#include "data/tests/clientfixture.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"

namespace {

class ExportTargetTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        open(QStringLiteral("M1"));
    }
};

TEST_F(ExportTargetTest, OwnTablesAreRecognisedWhereverTheyLie)
{
    QDir().mkpath(root + "elsewhere");
    const QString openElsewhere = root + "elsewhere/OFFEN.DBF";
    ASSERT_TRUE(table::DbfFile::create(openElsewhere, {{"NAME", table::FieldType::Character, 10}}, nullptr));
    table::DBSERVER server(openElsewhere);
    ASSERT_TRUE(server.USED());

    const QList<QPair<QString, bool>> cases{
        {clientFile("M1", "EADB.DBF"), true},
        {dataRoot + "mandant_m1/m1eadb.dbf", true},
        {clientFile("M1", "EADB.CDX"), true},
        {clientFile("M1", "Neu.dbf"), true},
        {dataRoot + "Mandant_M2/M2EADB.DBF", true},
        {dataRoot + "MANDANT.DBF", true},
        {dataRoot + "nutzer.dbf", true},
        {openElsewhere, true},
        {dataRoot + "ExportDat/FK Kontostand.dbf", false},
        {dataRoot + "Anderes.dbf", false},
        {root + "elsewhere/EADB.DBF", false},
        {QString(), false},
    };
    for (const auto& [path, own] : cases)
        EXPECT_EQ(data::isOwnTable(path), own) << path.toStdString();
}

} // namespace
