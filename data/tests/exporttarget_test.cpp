#include "data/tests/clientfixture.h"

#include "data/exporttarget.h"

TEST_F(ClientTest, ExportTargetsThatAreTheProgramsTablesAreRefused)
{
    open(QStringLiteral("M1"));
    gcExportPfad = root + QStringLiteral("export/");
    QDir().mkpath(gcExportPfad);
    QDir().mkpath(dataRoot + QStringLiteral("Mandant_M2"));
    QDir().mkpath(root + QStringLiteral("elsewhere"));
    // A table opened from outside the data folder is the program's while it is open.
    ASSERT_TRUE(table::DBCREATE(root + QStringLiteral("elsewhere/Offen.DBF"), {{QStringLiteral("A"), table::FieldType::Character, 1, 0}}));
    table::DBSERVER opened(root + QStringLiteral("elsewhere/Offen.DBF"));
    ASSERT_TRUE(opened.USED());
    const QList<std::pair<QString, bool>> cases{
        {clientFile("M1", "EADB.DBF"), true},
        {clientFile("M1", "eadb"), true},
        {clientFile("M1", "EADB.CDX"), true},
        {dataRoot + QStringLiteral("mandant_m2/M2Beleg.dbf"), true},
        {dataRoot + QStringLiteral("Mandant.DBF"), true},
        {dataRoot + QStringLiteral("NUTZER"), true},
        {dataRoot + QStringLiteral("Liste.DBF"), false},
        {gcExportPfad + QStringLiteral("M1EADB.DBF"), false},
        {root + QStringLiteral("elsewhere/Offen.dbf"), true},
        {root + QStringLiteral("elsewhere/Neu.DBF"), false},
    };
    for (const auto& [file, own] : cases)
        EXPECT_EQ(data::isProgramTable(file), own) << file.toStdString();
    // An export folder the options set to a client's folder or to the data
    // folder itself makes none of their tables a target.
    for (const QString& folder : {dataRoot + QStringLiteral("Mandant_M2/"), dataRoot}) {
        gcExportPfad = folder;
        EXPECT_TRUE(data::isProgramTable(dataRoot + QStringLiteral("Mandant_M2/M2EADB.dbf")));
        EXPECT_TRUE(data::isProgramTable(dataRoot + QStringLiteral("Nutzer.DBF")));
    }
    EXPECT_TRUE(data::programTableText(clientFile("M1", "EADB")).contains("M1EADB.DBF"));
}
