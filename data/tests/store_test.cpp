/*
 * Checks how the current client code and folders turn into file names: the list of a client's
 * tables and indexes, the default path behind a table stem, and the name a chosen export file
 * gets. The first two tests steer the code through shared globals, so they reset them before
 * setting their own and again at the end.
 */
#include "data/store.h"

#include "framework/globals.h"

#include <gtest/gtest.h>

TEST(ClientFiles, FillArrayOrder)
{
    resetGlobals();
    gcMandant = "M3";
    const QStringList stems = {"AFAObj", "BankDB", "Beleg", "Bemerk", "Budget", "EADB", "Empf",
                               "EmpZu",  "FinHG",  "FinUG", "FSA",    "HGDB",   "KFZDB", "MEDB",
                               "StHG",   "StUG",   "Termin", "UGDB",  "WKurs",  "ZinsDB"};
    QStringList dbf, cdx;
    for (const QString& s : stems) {
        dbf << "M3" + s + ".DBF";
        cdx << "M3" + s + ".CDX";
    }
    EXPECT_EQ(FILL_ARRAYDB(), dbf);
    // With true, the index names follow as one block after all the tables, not table by table.
    EXPECT_EQ(FILL_ARRAYDB(true), dbf + cdx);
    // A training copy lists its client's own files.
    gcMandant = "K3";
    const QStringList withIndex = FILL_ARRAYDB(true);
    // Twenty tables, then twenty indexes, so entry 20 is the first CDX. K3 still yields names
    // beginning with M3.
    ASSERT_EQ(withIndex.size(), 40);
    EXPECT_EQ(withIndex[20], "M3AFAObj.CDX");
    EXPECT_EQ(withIndex.last(), "M3ZinsDB.CDX");
    resetGlobals();
}

TEST(ClientFiles, DefaultFileNamesFollowTheGlobals)
{
    resetGlobals();
    gcDatenPfad = "/d/";
    gcMandant = "K2";
    gcMandantPfad = "/d/Mandant_K2/";
    gcExportPfad = "/x/";
    EXPECT_EQ(data::tableBase("EADB"), "/d/Mandant_K2/K2EADB");
    EXPECT_EQ(data::tableBase("WKurs"), "/d/Mandant_K2/K2WKurs");
    EXPECT_EQ(data::tableBase("Mandant"), "/d/Mandant");
    EXPECT_EQ(data::tableBase("Nutzer"), "/d/Nutzer");
    EXPECT_EQ(data::tableBase("BuchDat"), "/x/K2BuchDat");
    // The one client-folder table here whose name carries no client code.
    EXPECT_EQ(data::tableBase("DBFDaten"), "/d/Mandant_K2/DBFDaten");
    EXPECT_EQ(data::tableBase("AutoEA"), "/d/Mandant_K2/K2AutoEA");
    // A stem without a default place answers empty.
    EXPECT_TRUE(data::tableBase("SachKontoMonat").isEmpty());
    resetGlobals();
}

TEST(ClientFiles, ChosenExportName)
{
    struct Case { const char* chosen; const char* file; };
    const Case cases[] = {
        {"/x/Liste.dbf", "/x/Liste.dbf"},
        {"/x/Liste.Dbf", "/x/Liste.Dbf"},
        {"/x/Liste", "/x/Liste.DBF"},
        {"/x/Alt.DBF/Liste", "/x/Alt.DBF/Liste.DBF"},       // a folder name is never cut
        {"/x/Alt.dbf.d/Liste.DBF", "/x/Alt.dbf.d/Liste.DBF"},
        {"/x/Liste.DBF.txt", "/x/Liste.DBF.txt"},           // the file chosen, not Liste.DBF
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::chosenExportFile(c.chosen), QString(c.file)) << c.chosen;
}
