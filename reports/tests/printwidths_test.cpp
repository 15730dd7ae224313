// Printed columns hold their values and captions whole: each list report
// class printed to PDF with the longest values its fields hold, read back as
// text; the rule that fits columns to the page; the PDF file proposed.
#include "reports/rptbeleg.h"
#include "reports/rptbarray.h"
#include "reports/rptdbfdaten.h"
#include "reports/rptlistview.h"
#include "reports/rptrecherche.h"

#include "../../data/tests/clientfixture.h"
#include "listreport_support.h"

#include "platform/os/paths.h"
#include "platform/ui/listview.h"

#include <QFontMetrics>
#include <QStandardPaths>

using namespace listreport;

using PrintWidthsTest = PdfReportFixture<ClientTest>;

// The booking is written through goEADB, while the report reads the table through its own object,
// bookings. Several values are longer than the column width asked for: Bemerkung brings 24
// characters for a column of 18, Betrag 12 for 9, Finanzkonto 24 for 16. The widths given
// therefore cannot be used as they stand if the texts are to come back whole.
TEST_F(PrintWidthsTest, BookingListOfTheWidestPage)
{
    open("M1");
    gcBasisWE = QStringLiteral("EUR");
    // The booking below reaches these names by key: BA A with HG 01, the same with UG 02, and KTO
    // 101, which is the finance row's HG 1 followed by UG 01. Keys that do not match would lose a
    // name and fail the test for a reason other than width.
    addRow(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"Benennung", "Girokonto Volksbank Nord"}, {"WE", "EUR"}});
    addRow(*goHGDB, {{"BA", "A"}, {"HG", "01"}, {"Benennung", "Wohnungsmiete Haupts"}});
    addRow(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Nebenkostenabrechnun"}});
    orderAccountTables();
    EADB bookings;
    ASSERT_TRUE(bookings.USED());
    // Field widths: Beleg 8, Bemerkung 24, Betrag and Saldo N(12,2), WE 3.
    addRow(*goEADB, {{"Datum", QDate(2024, 12, 28)}, {"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"KTO", "101"},
                     {"Betrag", 999999999.99}, {"Betrag_BW", -1.0}, {"Saldo", -99999999.99}, {"WE", "EUR"},
                     {"Bemerkung", "Wartungsvertrag Gastherm"}, {"Beleg", "KB230030"}});
    bookings.SETORDER(QStringLiteral("EADatum"));
    // Each relation pairs a table with the positions of the booking fields that form its key. The
    // last number of a column below picks the relation, counted from 1, and 0 means the booking
    // table itself: {4, "Sachkonto UG", 16, 2} takes field 4 of goUGDB.
    const QList<RelatedTable> relations{
        {goHGDB.get(), {2, 4}}, {goUGDB.get(), {2, 4, 5}}, {goFinUGDB.get(), {12}}};
    // The search pages' widest list: the finance account page's ten columns.
    const QList<OrderedColumn> columns = {
        {2, "BA", 2, 0},           {1, "Datum", 7, 0},        {3, "Beleg", 7, 0},
        {9, "Betrag", 9, 0},       {10, "Saldo", 10, 0},      {11, "WE", 3, 0},
        {3, "Finanzkonto", 16, 3}, {4, "Sachkonto HG", 16, 1}, {4, "Sachkonto UG", 16, 2},
        {6, "Bemerkung", 18, 0},
    };
    // The true after the columns selects landscape; the portrait list of the next test passes
    // false there.
    RPTRECHERCHE report(nullptr, true, &bookings, relations,
                        QStringLiteral("Finanzkonto: Girokonto, Ausgaben vom: 01.01.2024 bis: 31.12.2024"),
                        columns, true, 20, false);
    report.run();
    expectWhole(printed(QStringLiteral("buchungen")),
                {"28.12.2024", "KB230030", "999999999,99", "-99999999,99", "EUR", "Girokonto Volksbank Nord",
                 "Wohnungsmiete Haupts", "Nebenkostenabrechnun", "Wartungsvertrag Gastherm", "Datum", "Beleg", "Betrag", "Saldo", "WE",
                 "Finanzkonto", "Sachkonto HG", "Sachkonto UG", "Bemerkung"});
}

// A portrait list under the longest criteria line a search page makes: two
// full category names and the period.
TEST_F(PrintWidthsTest, ALongCriteriaLineStaysOnThePage)
{
    // The criteria line has 113 characters while the three columns ask for 46 together, so room
    // made for the columns does not help it. The relations stay empty because the columns read
    // fields of bookings itself.
    open("M1");
    EADB bookings;
    ASSERT_TRUE(bookings.USED());
    addRow(*goEADB, {{"Datum", QDate(2024, 12, 28)}, {"BA", "A"}, {"KTO", "101"}, {"Betrag", -12.5},
                     {"Bemerkung", "Miete"}});
    const QString criteria = QStringLiteral("Konten: Wohnungsmiete Hauptsachx / Nebenkostenabrechnungx, "
                                            "Ausgaben und Einnahmen vom: 01.01.2024 bis: 31.12.2024");
    RPTRECHERCHE report(nullptr, true, &bookings, {}, criteria,
                        {{1, "Datum", 10, 0}, {9, "Betrag", 12, 0}, {6, "Bemerkung", 24, 0}}, false, 20, false);
    report.run();
    expectWhole(printed(QStringLiteral("kriterien")), {criteria});
}

// The cells arrive as finished texts, so there is no field to take a width from. The amount has 14
// characters for a column of 8, and the caption Empfänger/Absender has 18 for a column of 16: a
// caption can call for more room just as a value can.
TEST_F(PrintWidthsTest, VoucherListOfTexts)
{
    // The voucher page's columns: {caption, width, alignment}.
    const QList<QVariantList> columns{{"BA", 4, 0},           {"Datum", 8, 0},        {"Betrag", 8, 2},
                                      {"WE", 5, 0},           {"Finanzkonto UG", 14, 0}, {"Sachkonto HG", 14, 0},
                                      {"Sachkonto UG", 14, 0}, {"Bemerkung", 15, 0},   {"Empfänger/Absender", 16, 0}};
    const QStringList row{"Ausgaben", "28.12.2024", "999.999.999,99", "EUR", "Girokonto Volksbank Nord",
                          "Wohnungsmiete Haupts", "Nebenkostenabrechnun", "Wartungsvertrag Gastherm",
                          "Stadtwerke Musterstadt"};
    RPTBELEG report(nullptr, true, columns, {row}, QStringLiteral("KB230030"), true);
    report.run();
    QStringList captions;
    // Taking the captions from the column list keeps the expectation in step when a column is
    // renamed or added.
    for (const QVariantList& c : columns)
        captions << c.value(0).toString();
    expectWhole(printed(QStringLiteral("beleg")), row + captions);
}

TEST_F(PrintWidthsTest, AnalysisGridOfFifteenColumns)
{
    // A month grid: account, twelve months, sum and average, two decimals.
    QList<QVariantList> columns{{"Sachkonto", "C", 20, 0, ""}};
    QVariantList row{QStringLiteral("Wohnungsmiete Haupts")};
    QStringList expected{"Wohnungsmiete Haupts", "Sachkonto"};
    // With the account at position 0 of the row, the months take 1 to 12, Summe 13 and
    // Durchschnitt 14. The assignment to row[13] further down depends on this order.
    const QStringList months{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                             "August", "September", "Oktober", "November", "Dezember", "Summe", "Durchschnitt"};
    for (const QString& m : months) {
        // The width of 12 is too small for 999.999.999,99, which has 14 characters with its
        // separators.
        columns.append({m, "N", 12, 2, ""});
        row.append(999999999.99);
        expected << m;
    }
    // The sum of twelve such months lies beyond the picture: printed whole.
    row[13] = 11999999999.88;
    // Twelve times 999999999.99 is 11999999999.88, and with separators that makes 17 characters in
    // a column given 12.
    expected << "999.999.999,99" << "11.999.999.999,88";
    RPTBARRAY report(nullptr, true, columns, {row}, QStringLiteral("Vergleich Ist-Plan"), QStringLiteral("2024"),
                     true, true);
    report.run();
    expectWhole(printed(QStringLiteral("analyse")), expected);
    // 15 columns of amounts: the rule's smaller font, then smaller still to fit.
    EXPECT_LE(report.nFont, quint32(RPTBARRAY::fontSizeFor(15, true)));
}

// The 32 characters of Benennung go into a column of 20. AFASatz asks for one decimal, so 100.0 is
// expected as 100,0; the amount appears without thousands separators, unlike in the analysis grid.
TEST_F(PrintWidthsTest, InventoryListOfTheTable)
{
    open("M1");
    addRow(*goAfaObj, {{"InvNr", "WM0830"}, {"Datum", QDate(2024, 3, 14)}, {"Benennung", "Waschmaschine Miele Frontlader W"},
                       {"Betrag_BW", 999999999.99}, {"BWE", "EUR"}, {"ND", 10}, {"Art", "L"}, {"AfaSatz", 100.0}});
    // The report gets the shared table object itself, so its record position is set to the first
    // row before it is handed over.
    goAfaObj->GOTOP();
    // The inventory page's columns: {position, caption, width, decimals}.
    const QList<QVariantList> columns{{1, "InvNr", 8, 0}, {2, "Datum", 10, 0}, {5, "Benennung", 20, 0},
                                      {6, "Betrag", 12, 2}, {7, "WE", 4, 0},   {8, "ND", 4, 0},
                                      {9, "Art", 4, 0},     {10, "AFASatz", 8, 1}};
    RPTDBFDATEN report(nullptr, true, goAfaObj.get(), QStringLiteral("Inventarobjekte"), columns);
    report.run();
    expectWhole(printed(QStringLiteral("inventar")),
                {"WM0830", "14.03.2024", "Waschmaschine Miele Frontlader W", "999999999,99", "EUR", "100,0",
                 "InvNr", "Datum", "Benennung", "Betrag", "AFASatz"});
}

// The report takes its columns from an on-screen list whose widths are pixels, hence the
// conversion from characters with the list's own font. The longest value has 14 characters and the
// caption Ges. Zahlbetrag 15, against 9 average characters given.
TEST_F(PrintWidthsTest, CalculatorPaymentList)
{
    LISTVIEW list;
    // The lower bound of 1 keeps the columns from getting width 0 if the font reports no average
    // width.
    const int unit = std::max(1, QFontMetrics(list.font()).averageCharWidth());
    const QStringList captions{"Datum", "Monatsrate", "Zinsen", "Tilgung", "Restschuld", "Ges. Zahlbetrag"};
    for (const QString& c : captions)
        list.ADDCOLUMN((c == "Datum" ? 8 : 9) * unit, c, c, c == "Datum" ? LVCFMT_CENTER : LVCFMT_RIGHT);
    auto* item = new LISTVIEWITEM;
    const QStringList values{"31.12.2049", "9.999.999,99", "8.888.888,88", "7.777.777,77", "99.999.999,99",
                             "999.999.999,99"};
    // SETTEXT addresses a cell by the column's name; ADDCOLUMN above received the caption as that
    // name too.
    for (int j = 0; j < captions.size(); ++j)
        item->SETTEXT(values.at(j), captions.at(j));
    list.ADDITEM(item);
    RPTLISTVIEW report(nullptr, true, {}, &list, QStringLiteral("Talverona Kredit"), QStringLiteral("Kreditsumme"));
    report.setCalculatorStyle(true);
    report.run();
    expectWhole(printed(QStringLiteral("talvero")), captions + values);
}

// A column is first widened to its need. If the row is then too long, spare room in other columns
// is given up, and the font shrinks only when the needs themselves do not fit. Widths are counted
// in characters, and a gap of one is added per column.
TEST(ColumnFit, WidensShrinksAndFits)
{
    struct Case {
        const char* what;
        QList<double> given, needed;
        double page;
        QList<double> widths;
        double points;
    };
    const QList<Case> cases{
        {"roomy widths stay", {10, 10}, {4, 6}, 40, {10, 10}, 10},
        {"a narrow column widens", {7, 10}, {9.5, 6}, 40, {9.5, 10}, 10},
        // 9.5 + 10 + 2 gaps = 21.5 on 20: the 4 spare characters give 1.5.
        {"spare room goes first", {7, 10}, {9.5, 6}, 20, {9.5, 8.5}, 10},
        // Needs of 30 + 2 on 20: at 6 points the page holds 33.3 characters.
        {"then the font shrinks", {10, 10}, {15, 15}, 20, {15, 15}, 6},
        {"never below the smallest", {10, 10}, {40, 40}, 20, {40, 40}, 5},
    };
    for (const Case& c : cases) {
        // 10 is the starting size in points, 5 the smallest. In the fourth case 7 points would
        // hold 20 x 10 / 7 = 28.6 characters, less than the 32 needed, so 6 is the first size that
        // fits. In the last case 5 points hold 40 characters against 82; the size stops there and
        // the widths come back unreduced.
        const ColumnFit fit = fitColumnWidths(c.given, c.needed, c.page, 10, 5);
        EXPECT_EQ(fit.points, c.points) << c.what;
        ASSERT_EQ(fit.widths.size(), c.widths.size()) << c.what;
        for (int j = 0; j < c.widths.size(); ++j)
            EXPECT_NEAR(fit.widths.at(j), c.widths.at(j), 1e-9) << c.what;
    }
}

TEST(PdfFile, NamedAfterTitleAndDateWithoutRefusedCharacters)
{
    const QDate day(2024, 12, 14);
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Buchungsdaten", "/exp/Buchungsdaten 2024-12-14.pdf"},
        // The criteria line of old: colons gone, the year kept.
        {"Konten: Miete, Ausgaben vom: 01.01.2024 bis: 14.12.2024",
         "/exp/Konten Miete, Ausgaben vom 01.01.2024 bis 14.12.2024 2024-12-14.pdf"},
        {"Haushalt / Bäcker *?\"<>|\\", "/exp/Haushalt _ Bäcker _______ 2024-12-14.pdf"},
        {"Liste...  ", "/exp/Liste 2024-12-14.pdf"},
        {"   ", "/exp/Ausdruck 2024-12-14.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pdfFileFor(QStringLiteral("/exp"), QString::fromUtf8(c.title), day), QString::fromUtf8(c.name))
            << c.title;
}

TEST_F(PrintWidthsTest, PrinterDialogProposesTheExportFolder)
{
    const QString exportFolder = path(QStringLiteral("export/"));
    // The folder is created first, because one that does not exist is not proposed.
    QDir().mkpath(exportFolder);
    ReportEnvironment env;
    env.exportFolder = [&] { return exportFolder; };
    setReportEnvironment(env);
    fixedMetrics = false;
    // The unique_ptr passes the device on to its caller; the fixture keeps a bare pointer to ask
    // for the proposed file. The second run replaces that pointer with the device of its own
    // report.
    print::setPrinterDeviceFactory([this](QWidget*, print::PrintCallbacks* client) {
        auto d = std::make_unique<FakePrinterDevice>(client);
        device = d.get();
        return d;
    });
    RPTBARRAY report(nullptr, false, {{"A", "C", 5, 0, ""}}, {{QStringLiteral("x")}},
                     QStringLiteral("Konten: Miete / Nebenkosten"));
    report.run();
    ASSERT_NE(device, nullptr);
    // The folder already ends in a slash, so the name follows directly. The report date must be
    // 15.06.2024 here, not the day of the run.
    EXPECT_EQ(device->proposedFile(), exportFolder + QStringLiteral("Konten Miete _ Nebenkosten 2024-06-15.pdf"));

    // A folder that is not there: the documents folder.
    env.exportFolder = [&] { return path(QStringLiteral("fehlt/")); };
    setReportEnvironment(env);
    RPTBARRAY other(nullptr, false, {{"A", "C", 5, 0, ""}}, {{QStringLiteral("x")}}, QStringLiteral("Liste"));
    other.run();
    EXPECT_EQ(device->proposedFile(), os::documentsFolder() + QStringLiteral("Liste 2024-06-15.pdf"));
}
