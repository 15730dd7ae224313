// Printing and export of the search lists.
#include "search/tests/searchfixture.h"

#include "data/servers.h"
#include "framework/dlgprogress.h"
#include "household/tests/entryformfixture.h"
#include "platform/os/diskio.h"
#include "platform/table/dbffile.h"
#include "platform/testing/foldersnapshot.h"
#include "platform/testing/powercut.h"
#include "platform/testing/refusingdisk.h"
#include "search/buchexport.h"
#include "search/recherchedruck.h"
#include "search/tab_recherche_konten.h"
#include "search/tab_recherche_text.h"

#include <QFile>

using namespace recherche;

// Checks the criteria line built from a page's report text, its kind number and the texts of its
// controls. The kind number is 0 for the account pages, 1 for payees and 2 for remarks.
TEST(SearchPrinting, CriteriaLines)
{
    struct Case {
        QString text;
        int kind;
        CriteriaTexts texts;
        QString line;
    };
    // The texts stand in the order kind symbol, kind name, group or entry, account, search text,
    // from, to. An account that is empty or "alle" is left out, and trailing blanks go before " /
    // " is added. The payee page's heading follows the kind symbol: A gives Empfänger, E gives
    // Absender. For remarks a search text takes the place of the combo's entry.
    const QList<Case> cases{
        {"Finanzkonto", 0, {"A", "Ausgaben", "Girokonten", "alle", "", "01.01.2024", "31.03.2024"},
         "Finanzkonto: Girokonten, Ausgaben vom: 01.01.2024 bis: 31.03.2024"},
        {"Finanzkonto", 0, {" ", "alle Buchungsarten", "Girokonten  ", "Sparbuch", "", "01.01.2024", "31.03.2024"},
         "Finanzkonto: Girokonten / Sparbuch, alle Buchungsarten vom: 01.01.2024 bis: 31.03.2024"},
        {"Finanzkonto", 0, {" ", "alle Buchungsarten", "alle", "", "", "01.01.2024", "31.03.2024"},
         "Finanzkonto: alle, alle Buchungsarten vom: 01.01.2024 bis: 31.03.2024"},
        {"Emp/Abs", 1, {"A", "Ausgaben", "Vermieter", "", "", "01.01.2024", "31.03.2024"},
         "Empfänger: Vermieter, Ausgaben vom: 01.01.2024 bis: 31.03.2024"},
        {"Emp/Abs", 1, {"E", "Einnahmen", "- alle Absender -", "", "", "01.01.2024", "31.03.2024"},
         "Absender: - alle Absender -, Einnahmen vom: 01.01.2024 bis: 31.03.2024"},
        {"Bemerkung", 2, {"A", "Ausgaben", "- alle -", "", "miete", "01.01.2024", "31.03.2024"},
         "Bemerkung: miete, Ausgaben vom: 01.01.2024 bis: 31.03.2024"},
        {"Bemerkung", 2, {"A", "Ausgaben", "Strom", "", "", "01.01.2024", "31.03.2024"},
         "Bemerkung: Strom, Ausgaben vom: 01.01.2024 bis: 31.03.2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(criteriaLine(c.text, c.kind, c.texts), c.line);
}

TEST(SearchPrinting, VoucherListLeavesOutTheBalance)
{
    // The row has ten cells, the fourth being the balance. Dropping it moves the currency and all
    // that follows one place to the left.
    const VoucherList v = voucherList({{"A", "01.05.2023", "-50,00", "1.000,00", "EUR", "Giro", "Wohnen", "Miete",
                                        "Mai", "Vermieter"}});
    ASSERT_EQ(v.columns.size(), 9);
    // The amount stands before the balance and so keeps its index.
    EXPECT_EQ(v.columns[2], QVariantList({"Betrag", 8, 2}));
    EXPECT_EQ(v.rows, QList<QStringList>({{"A", "01.05.2023", "-50,00", "EUR", "Giro", "Wohnen", "Miete", "Mai",
                                           "Vermieter"}}));
}

// Adds the export folder and one named row or more in each table the export looks names up in.
// Account 103 lies in group 1 (Girokonten), 207 in group 2 (Sparkonten).
class PrintExportTest : public SearchWindowTest {
protected:
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        // The path is a global, so it is pointed into the test's own folder before a page can
        // propose a file name from it. It ends in a slash because the tests append bare file
        // names.
        gcExportPfad = root + QStringLiteral("export/");
        QDir().mkpath(gcExportPfad);
        addRow(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Girokonten"}});
        addRow(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Sparkonten"}});
        account("103");
        account("207");
        addRow(*goHGDB, {{"BA", "E"}, {"HG", "01"}, {"Benennung", "Lohn/Gehalt"}});
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "07"}, {"Benennung", "Wohnen"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "07"}, {"UG", "01"}, {"Benennung", "Miete"}});
        addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "M"}, {"Benennung", "Vorsteuer"}});
        addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Vorsteuer 19%"}});
        addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "004"}, {"Benennung", "Vermieter"}});
    }
    // The export file's rows as "field=value" texts of the named fields.
    QStringList exported(const QString& file, const QStringList& fields)
    {
        // Reads the file back through a server of its own. Cells are trimmed and joined with "|",
        // so an empty field shows as nothing between two bars.
        table::DBSERVER out(file);
        QStringList rows;
        for (out.GOTOP(); !out.EoF(); out.SKIP()) {
            QStringList cells;
            for (const QString& f : fields)
                cells << rt::Trim(out.FIELDGET(f).toString());
            rows << cells.join('|');
        }
        return rows;
    }
};

TEST_F(PrintExportTest, PagesHandTheirListsToThePrinter)
{
    RecordingListPrinter printer;
    TABDW_RECHERCHE* w = command("SELECTRECHERCHEFK", {"A", "1", "", QDate(2024, 1, 1), QDate(2024, 3, 31)});
    auto* fin = page(w, "TAB_RECHERCHE_FINKONTO");
    // The argument becomes the request's preview flag. The four calls give requests 0 to 3:
    // finance with kind A, finance with all kinds, category, tax.
    fin->FILEREPORT(true);
    choose(fin, "CB_BA", " ");
    fin->FILEREPORT(false);
    command("SELECTRECHERCHESK", {"A", "07", "", QDate(2024, 1, 1), QDate(2024, 3, 31)});
    page(w, "TAB_RECHERCHE_SACHKONTO")->FILEREPORT(true);
    command("SELECTRECHERCHESTK", {"A", "1", "01", "2024"});
    page(w, "TAB_RECHERCHE_STEUERKONTO")->FILEREPORT(true);
    // The recorder is a local object, so it is taken out before it is destroyed and no later
    // report can reach it.
    JournalReportPrinter::setInstance(nullptr);

    ASSERT_EQ(printer.requests.size(), 4);
    const JournalReportRequest& f = printer.requests[0];
    EXPECT_EQ(f.title, "Finanzkonto: Girokonten, Ausgaben vom: 01.01.2024 bis: 31.03.2024");
    EXPECT_TRUE(f.landscape);
    EXPECT_EQ(f.columns.size(), 10);
    // With one kind chosen the request names a sum field; with all kinds, in the next request, it
    // is 0.
    EXPECT_EQ(f.sumField, 20u);
    // The request points to the page's own server, not a copy, so moving or re-scoping the page
    // afterwards also changes what this pointer shows.
    EXPECT_EQ(f.server, fin->server());
    EXPECT_EQ(printer.requests[1].sumField, 0u);
    EXPECT_FALSE(printer.requests[1].preview);

    const JournalReportRequest& c = printer.requests[2];
    EXPECT_FALSE(c.landscape);
    QStringList captions;
    for (const OrderedColumn& col : c.columns)
        captions << col.caption;
    EXPECT_EQ(captions, QStringList({"Datum", "Beleg", "Betrag", "WE", "Finanzkonto", "Sachkonto UG", "Bemerkung"}));

    const JournalReportRequest& t = printer.requests[3];
    EXPECT_FALSE(t.landscape);
    EXPECT_EQ(t.columns.size(), 6);
    ASSERT_EQ(t.relations.size(), 3);
    // The names of the tax accounts come through a relation into the open table. It is the third,
    // so the order of the relations matters to this check.
    EXPECT_EQ(t.relations[2].server, goSteuerUGDB.get());
    EXPECT_EQ(t.relations[2].keyFields, QVariantList({2, 13}));
}

TEST_F(PrintExportTest, ExportRowsCarryTheNames)
{
    // One booking for each way the export finds its names: the two halves of a transfer, a
    // currency change, an expense with every name known, and one whose account 09 and payee 777
    // are in no table.
    const quint32 out = booking("103", QDate(2024, 1, 2), "-10,00", {{"BA", "U"}, {"HG", "E2"}, {"UG", "07"}});
    booking("207", QDate(2024, 1, 2), "10,00", {{"BA", "U"}, {"HG", "A1"}, {"UG", "03"}});
    booking("103", QDate(2024, 1, 3), "0,00", {{"BA", "W"}, {"HG", "07"}, {"UG", "01"}});
    booking("103", QDate(2024, 1, 4), "-500,00",
            {{"HG", "07"}, {"UG", "01"}, {"EAK", "004"}, {"STKZ", "101"}, {"Bemerkung", "Januar"}});
    booking("103", QDate(2024, 1, 5), "-1,00", {{"HG", "07"}, {"UG", "09"}, {"EAK", "777"}});
    auto list = data::newServer(QStringLiteral("EADB"));
    list->SETORDER(QStringLiteral("EADatum"));
    list->GOTO(out);
    // No extension is given; the export adds ".DBF", as the read below shows.
    const QString file = gcExportPfad + QStringLiteral("Liste");
    const BookingExport::Result r = BookingExport(nullptr).run(*list, file);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.written, 5);
    // The export walks the whole list, then puts it back on the record it was called from, so a
    // page's current booking does not move.
    EXPECT_EQ(list->RECNO(), out);
    // E2 with 07 leads to account 207, A1 with 03 to 103. The currency change shows its fixed text
    // although its group 07 has a name. Tax key 101 splits into group 1 and account 01. Names that
    // are not found leave their field empty and the row is still written.
    EXPECT_EQ(exported(file + ".DBF", {"BA", "SacheHG", "SacheUG", "FinkontoHG", "FinkontoUG", "SteuerHG", "SteuerUG",
                                        "Emp_Abs"}),
              QStringList({"U|Umbuchung vom|Konto 207|Girokonten|Konto 103|||",
                           "U|Umbuchung zum|Konto 103|Sparkonten|Konto 207|||",
                           "W|Währungswechsel||Girokonten|Konto 103|||",
                           "A|Wohnen|Miete|Girokonten|Konto 103|Vorsteuer|Vorsteuer 19%|Vermieter",
                           "A|Wohnen||Girokonten|Konto 103|||"}));
}

// A name wider than its export field refuses the whole export: nothing
// is cut, no file created, an existing one left as it was.
TEST_F(PrintExportTest, ANameTooWideForItsFieldRefusesTheExport)
{
    // The key 207 is group and account together. The new name has 24 characters, four more than
    // SacheUG holds, and the transfer below brings it into that field as its other account.
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    ASSERT_TRUE(goFinUGDB->SEEK(QStringLiteral("207")));
    ASSERT_TRUE(goFinUGDB->FIELDPUT(QStringLiteral("Benennung"), QStringLiteral("Tagesgeld Sparkasse Nord")));
    ASSERT_TRUE(goFinUGDB->COMMIT());
    booking("103", QDate(2024, 1, 2), "-10,00", {{"BA", "U"}, {"HG", "E2"}, {"UG", "07"}});
    auto list = data::newServer(QStringLiteral("EADB"));
    list->SETORDER(QStringLiteral("EADatum"));
    const QString message = QStringLiteral("Der Text \"Tagesgeld Sparkasse Nord\" ist für das Feld \"SacheUG\" der "
                                           "Datei %1 zu lang:\nes fasst höchstens 20 Zeichen, der Text hat 24.\n"
                                           "Es wurde nichts exportiert!");

    const QString fresh = gcExportPfad + QStringLiteral("neu.dbf");
    BookingExport::Result r = BookingExport(nullptr).run(*list, fresh);
    // The message names the file without its folder.
    EXPECT_EQ(r.error, message.arg("neu.dbf"));
    EXPECT_EQ(r.written, 0);
    EXPECT_FALSE(QFile::exists(fresh));

    const QString old = gcExportPfad + QStringLiteral("alt.dbf");
    QString error;
    // The existing file has exactly the export's structure, so the name that is too long is the
    // only ground for refusal.
    ASSERT_TRUE(table::DbfFile::create(old, data::tableDef(QStringLiteral("BuchDat"))->fields, &error));
    const QByteArray before = fileDigest(old);
    r = BookingExport(nullptr).run(*list, old);
    EXPECT_EQ(r.error, message.arg("alt.dbf"));
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(fileDigest(old), before);
}

// A deleted booking the list's order still holds is no row of the export.
TEST_F(PrintExportTest, DeletedBookingsAreLeftOut)
{
    booking("103", QDate(2024, 1, 1), "-1,00", {{"Bemerkung", "eins"}});
    const quint32 gone = booking("103", QDate(2024, 1, 2), "-2,00", {{"Bemerkung", "zwei"}});
    booking("103", QDate(2024, 1, 3), "-3,00", {{"Bemerkung", "drei"}});
    ASSERT_TRUE(goEADB->GOTO(gone));
    ASSERT_TRUE(goEADB->DELETE());
    ASSERT_TRUE(goEADB->COMMIT());
    auto list = data::newServer(QStringLiteral("EADB"));
    list->SETORDER(QStringLiteral("EADatum"));
    const QString file = gcExportPfad + QStringLiteral("ohne.dbf");
    const BookingExport::Result r = BookingExport(nullptr).run(*list, file);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // The total counts the bookings that will be written, so the deleted one is missing from it
    // too.
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(exported(file, {"Bemerkung"}), QStringList({"eins", "drei"}));
}

// Only a half whose group begins with "A" goes "zum" the other account.
TEST_F(PrintExportTest, ATransferHalfWithoutGroupComesFromTheOtherAccount)
{
    // The amount is positive, but it is the group, here blank, that decides the wording.
    booking("103", QDate(2024, 1, 2), "10,00", {{"BA", "U"}, {"HG", "  "}, {"UG", "07"}});
    auto list = data::newServer(QStringLiteral("EADB"));
    list->SETORDER(QStringLiteral("EADatum"));
    const QString file = gcExportPfad + QStringLiteral("leer.dbf");
    const BookingExport::Result r = BookingExport(nullptr).run(*list, file);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(exported(file, {"SacheHG"}), QStringList({"Umbuchung vom"}));
}

TEST_F(PrintExportTest, ExportProposesTheNameAndAppends)
{
    booking("103", QDate(2024, 2, 1), "100,00", {{"BA", "E"}, {"HG", "01"}});
    // This recorder replaces the fixture's for the test, so that the proposed names and the
    // messages of the exports are its own. It is local, hence the switch back at the end.
    ui::RecordingDialogs chooser;
    ui::Dialogs::setInstance(&chooser);
    TABDW_RECHERCHE* w = command("SELECTRECHERCHESK", {"E", "01", "", QDate(2024, 1, 1), QDate(2024, 12, 31)});
    auto* cat = page(w, "TAB_RECHERCHE_SACHKONTO");
    // The name is made of the page, the kind and the group. The slash of "Lohn/Gehalt" becomes a
    // hyphen, as it would otherwise split the path.
    const QString file = gcExportPfad + QStringLiteral("SK Einnahmen Lohn-Gehalt.dbf");
    // The empty third answer is a cancelled file dialog.
    chooser.fileAnswers = {file, file, QString()};
    cat->PB_EXPORT();
    cat->PB_EXPORT();
    cat->PB_EXPORT(); // cancelled
    // The name is proposed three times, the cancelled call included, and stays the same though the
    // file exists after the first.
    EXPECT_EQ(chooser.proposed, QStringList(3, file));
    // One row for each of the two exports: the second was appended, and the cancelled one added
    // nothing.
    EXPECT_EQ(exported(file, {"BA"}), QStringList({"E", "E"}));

    // An empty list gives a file without records.
    ctl<QDateEdit>(cat, "DP_VONDAT")->setDate(QDate(2025, 1, 1));
    const QString empty = gcExportPfad + QStringLiteral("leer.dbf");
    chooser.fileAnswers = {empty};
    cat->PB_EXPORT();
    EXPECT_TRUE(QFile::exists(empty));
    EXPECT_TRUE(exported(empty, {"Betrag"}).isEmpty());
    // Neither the appending nor the empty list raised a message.
    EXPECT_TRUE(chooser.shown.isEmpty());
    ui::Dialogs::setInstance(&dialogs);
}

TEST_F(PrintExportTest, CancelAsksAndStopsOrGoesOn)
{
    for (int i = 1; i <= 10; ++i)
        booking("103", QDate(2024, 1, i), "-1,00");
    auto list = data::newServer(QStringLiteral("EADB"));
    list->SETORDER(QStringLiteral("EADatum"));
    // Runs the same ten bookings twice: a yes ends the export at the question, a no lets it run to
    // the end.
    for (const bool stop : {true, false}) {
        dialogs.clear();
        dialogs.answers = {stop};
        BookingExport run(nullptr);
        // The hook is called before each booking with the number written so far. It cancels at
        // exactly 2, so after a no the count moves on and the question is not asked again.
        run.beforeBooking = [](DLGPROGRESS& progress, int written) {
            if (written == 2)
                progress.PSHCANCEL();
        };
        const QString file = gcExportPfad + (stop ? QStringLiteral("ja.dbf") : QStringLiteral("nein.dbf"));
        const BookingExport::Result r = run.run(*list, file);
        // What was written before the yes stays in the file: two records, not none.
        EXPECT_EQ(r.written, stop ? 2 : 10);
        EXPECT_EQ(exported(file, {"Betrag"}).size(), stop ? 2 : 10);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].title, "Export");
        // The question gives the state at the moment of cancelling, so it is the same for both
        // answers.
        EXPECT_TRUE(dialogs.shown[0].text.endsWith("Es wurden erst 2 von 10 Datensätze exportiert!"));
    }
}

TEST_F(PrintExportTest, AnExportFileWithAnIndexKeepsItInStep)
{
    // The later booking is entered first. By date the first export writes eins, then drei, which
    // makes record order differ from the index order of the remarks.
    booking("103", QDate(2024, 1, 3), "-3,00", {{"Bemerkung", "drei"}});
    booking("207", QDate(2024, 1, 1), "-1,00", {{"Bemerkung", "eins"}});
    auto list = data::newServer(QStringLiteral("EADB"));
    list->SETORDER(QStringLiteral("EADatum"));
    const QString file = gcExportPfad + QStringLiteral("indiziert.dbf");
    const QString index = gcExportPfad + QStringLiteral("indiziert.CDX");
    ASSERT_EQ(BookingExport(nullptr).run(*list, file).written, 2);
    {
        // The block closes this server again before the export opens the same file to append.
        table::DBSERVER out(file);
        ASSERT_TRUE(out.CREATEORDER(QStringLiteral("Bem"), index, QStringLiteral("Bemerkung"))) << out.lastError().toStdString();
    }
    booking("103", QDate(2024, 1, 2), "-2,00", {{"Bemerkung", "zwei"}});
    // The export is given the table's name only. It has to find the index lying beside it under
    // the same base name by itself, or the new records would be missing from it.
    const BookingExport::Result r = BookingExport(nullptr).run(*list, file);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.written, 3);

    // The index learns of the appended records: in its order and found by key.
    table::DBSERVER out(file);
    ASSERT_TRUE(out.SETINDEX(index)) << out.lastError().toStdString();
    ASSERT_TRUE(out.SETORDER(QStringLiteral("Bem")));
    QStringList order;
    for (out.GOTOP(); !out.EoF(); out.SKIP())
        order << rt::Trim(out.FIELDGET(QStringLiteral("Bemerkung")).toString());
    // Two records of the first export and three of the second, merged by key. An index left behind
    // would list only drei and eins once each.
    EXPECT_EQ(order, QStringList({"drei", "drei", "eins", "eins", "zwei"}));
    EXPECT_TRUE(out.SEEK(QStringLiteral("zwei")));
    // The amount shows that the key leads to its own record and not merely to some entry.
    EXPECT_EQ(out.FIELDGET(QStringLiteral("Betrag")).toDouble(), -2.0);
}

// A target whose amount field has fewer places before the point than the
// export's is refused before anything is written, though it is as wide.
TEST_F(PrintExportTest, ATargetWithFewerWholePlacesIsRefusedWhole)
{
    booking("103", QDate(2024, 1, 2), "-10,00");
    // The small booking comes first by date and would fit the narrow field. A check made row by
    // row would have written it before meeting this one, so the refusal has to come from comparing
    // the fields.
    booking("103", QDate(2024, 1, 3), "12.345.678,90");
    const QString file = gcExportPfad + QStringLiteral("schmal.dbf");
    QList<table::FieldDef> fields = data::tableDef(QStringLiteral("BuchDat"))->fields;
    // More decimals at the same width take places away from the whole part.
    for (table::FieldDef& f : fields)
        if (f.name.compare(QLatin1String("Betrag"), Qt::CaseInsensitive) == 0)
            f.decimals = 4;
    QString error;
    ASSERT_TRUE(table::DbfFile::create(file, fields, &error)) << error.toStdString();
    const QByteArray before = fileDigest(file);
    auto list = data::newServer(QStringLiteral("EADB"));
    list->SETORDER(QStringLiteral("EADatum"));
    const BookingExport::Result r = BookingExport(nullptr).run(*list, file);
    EXPECT_TRUE(r.error.contains(QStringLiteral("anderer Art oder Länge"))) << r.error.toStdString();
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(fileDigest(file), before);
}

// An export the disk stops midway (its second block of records is
// refused) leaves the file as it was: told as failed, never half appended.
TEST_F(PrintExportTest, AnExportStoppedMidwayByTheDiskLeavesTheFileAsItWas)
{
    // Enough bookings for the records to need more than one write; the check of disk.writes below
    // proves that the second one was reached.
    for (int i = 0; i < 300; ++i)
        booking("103", QDate(2024, 1, 1).addDays(i % 300), "-1,00");
    auto list = data::newServer(QStringLiteral("EADB"));
    list->SETORDER(QStringLiteral("EADatum"));
    const QString file = gcExportPfad + QStringLiteral("teil.dbf");
    // The first export runs on the normal disk and gives the file the state it must return to.
    ASSERT_EQ(BookingExport(nullptr).run(*list, file).written, 300);
    const QByteArray before = fileDigest(file);

    // Refuses the second write of records into the export file.
    struct SecondBlockRefused : os::DiskIo {
        int writes = 0;
        ssize_t pwritev(int fd, const iovec* parts, int count, off_t offset) override
        {
            // The path is tested first, so writes to other files neither count nor fail. The
            // second write into the export file ends like a full disk, with -1 and ENOSPC; the
            // first has gone through by then.
            if (openFilePath(fd).endsWith(QStringLiteral("teil.dbf")) && ++writes == 2) {
                errno = ENOSPC;
                return -1;
            }
            return os::DiskIo::pwritev(fd, parts, count, offset);
        }
    } disk;
    // The disk layer is swapped for the whole process and refers to a local object. It is put back
    // right after the run, before the file is read and before disk is destroyed.
    os::setDiskIo(&disk);
    const BookingExport::Result r = BookingExport(nullptr).run(*list, file);
    os::setDiskIo(nullptr);
    // Exactly two: after the refusal the export sends no further block of records to the file.
    EXPECT_EQ(disk.writes, 2);
    EXPECT_TRUE(r.error.contains(QStringLiteral("ist fehlgeschlagen"))) << r.error.toStdString();
    EXPECT_EQ(fileDigest(file), before);
    // Beyond the equal digest, the file still opens as a table and gives its 300 records.
    EXPECT_EQ(exported(file, {"Betrag"}).size(), 300);
}

// Records appended to a file the user already has: a power cut at any
// moment leaves its old records or all of them, all once the export said
// it was done; a sync the disk refuses is told, and leaves the file as it was.
TEST_F(PrintExportTest, AnAppendingExportIsOnTheDiskBeforeItIsToldDone)
{
    booking("103", QDate(2024, 1, 1), "-1,00");
    booking("207", QDate(2024, 1, 2), "-2,00");
    auto list = data::newServer(QStringLiteral("EADB"));
    list->SETORDER(QStringLiteral("EADatum"));
    const QString file = gcExportPfad + QStringLiteral("alt.dbf");
    ASSERT_EQ(BookingExport(nullptr).run(*list, file).written, 2);
    const QByteArray digest = fileDigest(file);

    {
        // Lives in a block of its own, so that the runs further down are not refused as well.
        RefusingDisk disk({QStringLiteral("alt.dbf")});
        const BookingExport::Result r = BookingExport(nullptr).run(*list, file);
        EXPECT_TRUE(r.error.contains(QStringLiteral("ist fehlgeschlagen"))) << r.error.toStdString();
        // Without a refusal the test would prove nothing, so at least one is required.
        EXPECT_GE(disk.refused(), 1);
    }
    EXPECT_EQ(fileDigest(file), digest);

    // One of the two contents a cut may leave. The records are compared here, not the digest of
    // the whole file.
    const QByteArray before = powercut::tableRecords(file);
    int images = 0;
    powercut::cutDuring(
        gcExportPfad, root + QStringLiteral("images/"),
        [&] {
            const BookingExport::Result r = BookingExport(nullptr).run(*list, file);
            // In a lambda ASSERT_TRUE leaves only the lambda, not the test.
            ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        },
        1000, 6, [&](const powercut::Cut& cut) {
            ++images;
            // The live file gives the finished state, the image's copy what the cut left.
            const QByteArray after = powercut::tableRecords(file);
            const QByteArray now = powercut::tableRecords(cut.image + QStringLiteral("alt.dbf"));
            // Sizes of the records (or the word for no whole table) tell.
            const std::string told = "step " + std::to_string(cut.step) + " of " + std::to_string(cut.steps) + ", seed "
                                     + std::to_string(cut.seed) + ": " + std::to_string(now.size()) + " bytes "
                                     + now.left(12).toStdString() + " (before " + std::to_string(before.size())
                                     + ", after " + std::to_string(after.size()) + ")";
            EXPECT_TRUE(now == before || now == after) << told;
            // At the last cut the export has already reported success, so the old records alone
            // are no longer enough.
            if (cut.last) {
                EXPECT_TRUE(now == after) << told;
            }
        });
    // Without an image the checks in the callback would never have run and the test would pass
    // empty.
    EXPECT_GT(images, 0);
}

TEST_F(PrintExportTest, TheBookingsTableIsNoExportTarget)
{
    booking("103", QDate(2024, 1, 1), "-1,00");
    const QString bookings = clientFile("M1", "EADB.DBF");
    const QByteArray before = fileDigest(bookings);
    TABDW_RECHERCHE* w = command("OPENRECHERCHE");
    auto* fin = page(w, "TAB_RECHERCHE_FINKONTO");
    // The user picks the table the bookings themselves are kept in. Appending to it would turn the
    // export's rows into bookings, so the file must stay the same to the byte and one message must
    // name it.
    dialogs.fileAnswers = {bookings};
    fin->PB_EXPORT();
    EXPECT_EQ(fileDigest(bookings), before);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains("M1EADB.DBF"));
}
