// Saving an analysis grid as a dBASE table: the target checks, the questions
// and the file written.
#include "analysis/gridexport.h"
#include "analysis/spalten.h"
#include "analysis/tab_analyse.h"
#include "analysis/tabdw_analyse.h"
#include "analysis/tests/analysiswindow.h"
#include "core/tests/ledgerfixture.h"
#include "framework/stdbbrowser.h"
#include "framework/tests/recordingshell.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/testing/foldersnapshot.h"


namespace {

// Exports the grid of a TAB_ANALYSE page to a dBASE file and reads the result back through
// table::DBSERVER. Each fixture test fills the grid, lets a recording dialog object answer the
// file and yes/no questions, then compares the messages shown with what is on disk. Where an
// export must be refused, digests taken before and after show that the old bytes survived. The
// last fixture test calls the writer directly, and the naming test needs no page at all. The page
// is built on a window of the shell, so the shell is created first and goes last.
class GridExportTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        ui::Dialogs::setInstance(&files);
        registerAnalysisCommands();
        shell = std::make_unique<RecordingShell>();
        page = std::make_unique<TAB_ANALYSE>(analysistest::openAnalysisWindow(*shell), QStringLiteral("TAB_TEST"));
        gcExportPfad = root + "export/";
        QDir().mkpath(gcExportPfad);
        const QList<BARRAYCOLUMN> columns{{"Finanzkonto", "C", 22, 0}, {"März", "C", 10, 0}, {"2015", "C", 10, 0},
                                          {"2015", "C", 10, 0}, {"per Datum", "C", 10, 0}};
        // Girokonto and Sparbuch are the rows expected in the file. The blank row drops out, and
        // so does the Summe row, which has a label but no value in a later column.
        const QList<QVariantList> rows{
            {"Girokonto", "1.234,50", "7", "8", QDate(2024, 6, 15)},
            {"", "", "", "", ""},
            {"Summe Konten der Familie Mustermann", "   ", "", "", ""},
            {"Sparbuch", "-20", "", "", ""},
        };
        page->BB_DATEN->USE(new BARRAYSERVER(columns, rows, page.get()));
    }
    void TearDown() override
    {
        page.reset();
        shell.reset();
        ui::Dialogs::setInstance(nullptr);
        LedgerTest::TearDown();
    }
    // Clears the earlier recordings, queues one file name and the yes/no answers, and returns the
    // texts shown. An empty file name stands for a file dialog that was cancelled.
    QStringList exportTo(const QString& file, std::deque<bool> answers = {})
    {
        files.clear();
        files.fileAnswers = {file};
        files.answers = std::move(answers);
        page->DBF_EXPORT(QStringLiteral("FK Ausgben Giro"));
        return files.texts();
    }

    ui::RecordingDialogs files;
    std::unique_ptr<RecordingShell> shell;
    std::unique_ptr<TAB_ANALYSE> page;
};

TEST_F(GridExportTest, WritesTheNonBlankRowsUnderValidFieldNames)
{
    // The mixed-case extension must pass as a dBASE target.
    const QString file = gcExportPfad + "Analyse.DbF";
    EXPECT_EQ(exportTo(file), QStringList{"Die Datei \r\n" + file + "\r\nwurde erstellt!"});
    EXPECT_EQ(files.proposed, QStringList{gcExportPfad + "FK Ausgben Giro.dbf"});

    table::DBSERVER out(file);
    ASSERT_TRUE(out.USED());
    QStringList names;
    for (int i = 1; i <= out.FCOUNT(); ++i)
        names << out.FIELDNAME(i);
    // Names are cut to ten characters, a space or umlaut becomes an underscore, a leading digit
    // gets an F, and the second 2015 becomes F20152.
    EXPECT_EQ(names, QStringList({"FINANZKONT", "M_RZ", "F2015", "F20152", "PER_DATUM"}));
    // The 35 characters are those of "Summe Konten der Familie Mustermann", so a row that is not
    // written still widens the declared 22.
    EXPECT_EQ(out.fields().at(0).width, 35); // its longest cell
    ASSERT_EQ(out.LASTREC(), 2u);
    const QList<QStringList> want{{"Girokonto", "1.234,50", "7", "8", ""}, {"Sparbuch", "-20", "", "", ""}};
    for (int r = 0; r < want.size(); ++r) {
        out.GOTO(std::uint32_t(r + 1));
        for (int i = 0; i < want[r].size(); ++i)
            EXPECT_EQ(out.FIELDGET(i + 1).toString().trimmed(), want[r][i]) << r << "/" << i;
    }
}

TEST_F(GridExportTest, RefusedTargetsLeaveEveryFileAsItWas)
{
    const QString existing = gcExportPfad + "alt.dbf";
    ASSERT_TRUE(table::DbfFile::create(existing, {{"X", table::FieldType::Character, 3}}, nullptr));
    const QString bookings = clientFile("M1", "EADB.DBF");
    // Flushes pending bookings first, so that a later write of them cannot change the digest.
    goEADB->COMMIT();
    const QByteArray before = fileDigest(existing), bookingsBefore = fileDigest(bookings);
    struct Case {
        QString file;
        std::deque<bool> answers;
        QString text;
    };
    // The bookings case queues a Yes but expects a single text: a table of the program is refused
    // without the overwrite question being asked.
    const QList<Case> cases{
        {gcExportPfad + "liste.txt", {}, "Die Datei " + gcExportPfad + "liste.txt\r\nkann noch nicht erstellt werden!"},
        {gcExportPfad + "liste.csv", {}, "Die Datei " + gcExportPfad + "liste.csv\r\nkonnte nicht erstellt werden!"},
        {existing, {false}, "Die Datei " + existing + "\r\nexistiert bereits!\r\nSoll diese Datei neu erstellt werden?"},
        {bookings, {true}, "Die Datei " + QFileInfo(bookings).fileName() + " gehört zu den Daten des Programms und kann nicht als Exportdatei verwendet werden!"},
        {QString(), {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QStringList shown = exportTo(c.file, c.answers);
        EXPECT_EQ(shown, c.text.isEmpty() ? QStringList{} : QStringList{c.text});
    }
    EXPECT_EQ(fileDigest(existing), before);
    EXPECT_EQ(fileDigest(bookings), bookingsBefore);
    EXPECT_FALSE(QFile::exists(gcExportPfad + "liste.txt"));
    EXPECT_FALSE(QFile::exists(gcExportPfad + "liste.csv"));

    // Yes replaces the file.
    exportTo(existing, {true});
    table::DBSERVER out(existing);
    EXPECT_EQ(out.LASTREC(), 2u);
}

// A value its field cannot hold refuses the export with the reason, and the
// file the user agreed to replace stays as it was.
TEST_F(GridExportTest, AValueTooWideIsToldAndTheOldFileStays)
{
    const QString existing = gcExportPfad + "alt.dbf";
    ASSERT_TRUE(table::DbfFile::create(existing, {{"X", table::FieldType::Character, 3}}, nullptr));
    const QByteArray before = fileDigest(existing);
    // 12345678.9 with two decimals is 12345678.90, eleven characters for a field of ten. The first
    // row fits, so the failure comes after a valid row.
    page->BB_DATEN->USE(new BARRAYSERVER({{"Konto", "C", 10, 0}, {"Betrag", "N", 10, 2}},
                                         {{"Giro", 12.5}, {"Depot", 12345678.9}}, page.get()));
    const QStringList shown = exportTo(existing, {true});
    // The first text is the overwrite question, the second the refusal.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith("Die Datei " + existing + "\r\nkonnte nicht erstellt werden!\r\n")) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains("passt nicht")) << shown[1].toStdString();
    EXPECT_EQ(fileDigest(existing), before);
    // Hidden files are listed too, so a leftover temporary file would fail the test.
    EXPECT_EQ(QDir(gcExportPfad).entryList(QDir::Files | QDir::Hidden), QStringList{"alt.dbf"});
}

TEST_F(GridExportTest, AmountCellsGoOutAsTheirTexts)
{
    const QString file = gcExportPfad + "betrag.dbf";
    const QList<QVariantList> rows{{"Miete", analysis::zahlWert(Money::fromCents(-123456789), true)},
                                   {"Strom", analysis::zahlWert(Money::fromCents(5000), false)}};
    QString error;
    ASSERT_TRUE(writeGridExport(file, {{"Sachkonto", "C", 22, 0}, {"Jan", "C", 10, 0}}, rows, &error)) << error.toStdString();
    table::DBSERVER out(file);
    ASSERT_TRUE(out.USED());
    // The column declares 10 but grows to the 13 characters of its longest text.
    EXPECT_EQ(out.fields().at(1).width, 13); // "-1.234.567,89"
    ASSERT_EQ(out.LASTREC(), 2u);
    out.GOTO(1);
    EXPECT_EQ(out.FIELDGET(2).toString().trimmed(), "-1.234.567,89");
    out.GOTO(2);
    EXPECT_EQ(out.FIELDGET(2).toString().trimmed(), "50");
}

TEST(GridExportNames, CaptionsBecomeDistinctFieldNames)
{
    // "Summe Ausgaben" is cut to SUMME_AUSG; its duplicate gives up the last letter for the 2 and
    // so stays within ten characters. An empty caption becomes FELD.
    EXPECT_EQ(exportFieldNames({"Finanzkonto", "gesperrt ab", "Jan", "März", "1990", "Summe Ausgaben", "Summe Ausgaben", ""}),
              QStringList({"FINANZKONT", "GESPERRT_A", "JAN", "M_RZ", "F1990", "SUMME_AUSG", "SUMME_AUS2", "FELD"}));
}

} // namespace
