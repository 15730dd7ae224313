/*
 * Checks the journal of bookings: account names looked up in related tables, the wording of
 * transfers, page breaks, and sums carried from page to page. The fixture opens a client, adds a
 * few accounts and opens a second server on the bookings, the grid. Tests write bookings through
 * goEADB, choose the order on the grid and let the report read from it. The report moves the grid
 * while printing and must leave it on its former record. Pages come back from the recording device
 * by pass, so one page can be compared between visits.
 */
#include "reports/rptrecherche.h"

#include "../../data/tests/clientfixture.h"
#include "listreport_support.h"

using namespace listreport;

namespace {

// Positions in the bookings table.
enum { F_DATUM = 1, F_BA = 2, F_BELEG = 3, F_HG = 4, F_UG = 5, F_BEMERKUNG = 6, F_BETRAG = 9,
       // The journal prints F_BETRAG, while the sums in these tests run over F_BETRAG_BW.
       F_SALDO = 10, F_WE = 11, F_KTO = 12, F_BETRAG_BW = 20 };

// The household journal's columns.
const QList<OrderedColumn> journalColumns = {
    {F_BA, "BA", 2, 0},          {F_DATUM, "Datum", 7, 0},
    {F_BELEG, "Beleg", 7, 0},    {F_BETRAG, "Betrag", 9, 0},
    {F_SALDO, "Saldo", 10, 0},   {F_WE, "WE", 3, 0},
    {3, "Finanzkonto UG", 16, 3}, {4, "Sachkonto HG", 16, 1},
    {4, "Sachkonto UG", 16, 2},  {F_BEMERKUNG, "Bemerkung", 18, 0},
};

// Fixed metrics, landscape: title block to 0.8 in, from page 2 on with sums
// a carry-over line to 1.1, caption row 0.3; rows every 0.3 in while a whole
// row fits above the page number at 7.161 in, with sums one row less.
class JournalTest : public ListReportFixture<ClientTest> {
protected:
    void SetUp() override
    {
        ListReportFixture<ClientTest>::SetUp();
        open("M1");
        gcBasisWE = QStringLiteral("EUR");
        // Bookings name a financial account by HG and UG joined: KTO "101" is this one, "205" the
        // savings book below.
        addRow(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"Benennung", "Girokonto"}, {"WE", "EUR"}});
        addRow(*goFinUGDB, {{"HG", "2"}, {"UG", "05"}, {"Benennung", "Sparbuch"}, {"WE", "EUR"}});
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "01"}, {"Benennung", "Haushalt"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "01"}, {"UG", "02"}, {"Benennung", "Bäcker"}});
        orderAccountTables();
        // A server of its own, with its own order and record position, apart from the goEADB that
        // the bookings are written through.
        grid = std::make_unique<EADB>();
        ASSERT_TRUE(grid->USED());
    }
    void TearDown() override
    {
        // The grid is closed before the base fixture takes the client down.
        grid.reset();
        ListReportFixture<ClientTest>::TearDown();
    }
    // Adds one booking. Betrag_BW repeats the amount, so sums can be checked against the printed
    // column; Saldo is a constant 100 and no running balance.
    void booking(QDate date, const char* ba, const char* hg, const char* ug, const char* kto,
                 double betrag, const QString& bemerkung = {})
    {
        addRow(*goEADB, {{"Datum", date}, {"BA", ba}, {"HG", hg}, {"UG", ug}, {"KTO", kto},
                         {"Betrag", betrag}, {"Betrag_BW", betrag}, {"Saldo", 100.0}, {"WE", "EUR"},
                         {"Bemerkung", bemerkung}, {"Beleg", "KB000001"}});
    }
    // n expenses of -7,25 on consecutive days.
    void expenses(int n)
    {
        // One day per booking makes the date order the same as the order of entry, so "Buchung n"
        // is also the nth row.
        for (int i = 1; i <= n; ++i)
            booking(QDate(2024, 1, 1).addDays(i - 1), "A", "01", "02", "101", -7.25,
                    QStringLiteral("Buchung %1").arg(i));
    }
    // Each table comes with the booking fields that form its search key. The last number of a
    // journal column selects from this list, counting from 1: 3 is the financial account, 1 and 2
    // are the main and sub group. 0 stands for the booking itself.
    QList<RelatedTable> relations() const
    {
        return {{goHGDB.get(), {F_BA, F_HG}}, {goUGDB.get(), {F_BA, F_HG, F_UG}}, {goFinUGDB.get(), {F_KTO}}};
    }
    // Counts printed bookings by their remark, which appears once a row; the pattern allows for
    // padding at the end.
    static QStringList bookingRows(const Page& page)
    {
        return textsMatching(page, QStringLiteral("^Buchung \\d+ *$"));
    }
    // Joins the texts of one line with bars. Only texts that are exactly one blank are dropped, so
    // the leading blank of the sum lines stays and belongs in the expected strings.
    static QString lineAt(const Page& page, double row)
    {
        QStringList texts = page.textsAtRow(row);
        texts.removeAll(QStringLiteral(" "));
        return texts.join(QLatin1Char('|'));
    }
    std::unique_ptr<EADB> grid;
};

} // namespace

TEST_F(JournalTest, TransfersChangeOversAndMissingKeys)
{
    // In a transfer HG holds a direction letter and the main group of the other account: "A2" with
    // UG "05" on account 101 means out to 205. The second booking is its counterpart, "E1" with
    // "01", in from 101.
    booking(QDate(2024, 2, 1), "U", "A2", "05", "101", -500.0, "hin");
    booking(QDate(2024, 2, 1), "U", "E1", "01", "205", 500.0, "her");
    booking(QDate(2024, 2, 2), "W", "A1", "01", "101", 0.0, "wechsel");
    booking(QDate(2024, 2, 3), "A", "01", "02", "101", -3.5, "brot");
    // None of the three related tables has these keys; the row must still print, with empty names.
    booking(QDate(2024, 2, 4), "A", "09", "09", "909", -1.0, "fehlt");
    grid->SETORDER(QStringLiteral("EADatum"));
    RPTRECHERCHE report(nullptr, true, grid.get(), relations(), QStringLiteral("Journal "),
                        journalColumns, true, 0, false);
    report.run();
    const Page& page = device->pages.at(0);
    // Returns the trimmed cells of the row with the given remark. A remark that was not printed
    // gives an empty list, so the comparison fails instead of following a null pointer.
    auto cells = [&](const char* remark) {
        const Op* anchor = nullptr;
        for (const Op& op : page.ops)
            if (op.kind == Op::Text && rt::Trim(op.text) == QLatin1String(remark))
                anchor = &op;
        QStringList out;
        if (!anchor)
            return out;
        for (const Op* op : opsAtRow(page, anchor->box.top()))
            if (op->kind == Op::Text)
                out << rt::Trim(op->text);
        return out;
    };
    // BA, Datum, Beleg, Betrag, Saldo, WE, Finanzkonto UG, Sachkonto HG, Sachkonto UG, Bemerkung
    EXPECT_EQ(cells("hin"), (QStringList{"U", "01.02.2024", "KB000001", "-500,00", "100,00", "EUR",
                                         "Girokonto", "Umbuchung zum", "Sparbuch", "hin"}));
    EXPECT_EQ(cells("her"), (QStringList{"U", "01.02.2024", "KB000001", "500,00", "100,00", "EUR",
                                         "Sparbuch", "Umbuchung vom", "Girokonto", "her"}));
    // A change of currency has no other account, so the sub group stays empty although UG "01" is
    // filled.
    EXPECT_EQ(cells("wechsel"), (QStringList{"W", "02.02.2024", "KB000001", "0,00", "100,00", "EUR",
                                             "Girokonto", "Währungswechsel", "", "wechsel"}));
    EXPECT_EQ(cells("brot"), (QStringList{"A", "03.02.2024", "KB000001", "-3,50", "100,00", "EUR",
                                          "Girokonto", "Haushalt", "Bäcker", "brot"}));
    EXPECT_EQ(cells("fehlt"), (QStringList{"A", "04.02.2024", "KB000001", "-1,00", "100,00", "EUR",
                                           "", "", "", "fehlt"}));
    // Numbers right-aligned, everything else left, half a character in.
    for (const Op& op : page.ops) {
        if (op.text == QStringLiteral("-3,50")) {
            EXPECT_EQ(op.alignment, 2);
        }
        if (op.text.startsWith(QLatin1String("Girokonto"))) {
            // Datum and Beleg widen to their 10 and 8 characters; the 118
            // characters the row then takes on a page of 109 come from the
            // room the other columns have beyond their texts. Finanzkonto UG
            // then starts at 4.606 in, Sachkonto UG two columns on.
            EXPECT_EQ(op.alignment, 0);
            const double left = op.box.left();
            // Two positions are valid because the name appears in both columns: as the account of
            // the booking, and as the other account in the row "her".
            EXPECT_TRUE(qAbs(left - 4.606049) < 1e-6 || qAbs(left - 7.884073) < 1e-6) << left;
        }
    }
    EXPECT_EQ(lineAt(page, 0), QStringLiteral("Velkaro Buchungsdaten|Mandant: Familie Berger"));
    EXPECT_EQ(lineAt(page, 0.3), QStringLiteral("Journal |Datum: 15.06.2024"));
}

TEST_F(JournalTest, SubtotalsAndCarryOvers)
{
    expenses(45);
    grid->SETORDER(QStringLiteral("EADatum"));
    // Moves away from the first record, so that the check at the end can notice a report that
    // fails to return.
    grid->GOBOTTOM(); // the grid's current row
    const quint32 before = grid->RECNO();
    RPTRECHERCHE report(nullptr, true, grid.get(), relations(), QStringLiteral("Suche"), journalColumns,
                        true, F_BETRAG_BW, false);
    report.run();
    ASSERT_EQ(report.nSeiten, 3u);
    // Each entry holds the first record of a page and the sum before it in cents: 19 * -725 =
    // -13775 ahead of record 20, 37 * -725 = -26825 ahead of record 38.
    EXPECT_EQ(report.aSeiten, (QList<QVariantList>{{1u, 0}, {20u, -13775}, {38u, -26825}}));
    const auto pages = device->pagesOfPass(1);
    ASSERT_EQ(pages.size(), 3);
    // The carry-over line costs the later pages one row: 19, then 18, and the remaining 8 make 45.
    EXPECT_EQ(bookingRows(pages[0]).size(), 19);
    EXPECT_EQ(bookingRows(pages[1]).size(), 18);
    EXPECT_EQ(bookingRows(pages[2]).size(), 8);

    EXPECT_EQ(lineAt(pages[0], 0.8), QStringLiteral("BA|Datum|Beleg|Betrag|Saldo|WE|Finanzkonto UG|Sachkonto HG|Sachkonto UG|Bemerkung"));
    EXPECT_EQ(lineAt(pages[0], 1.1 + 19 * 0.3), QStringLiteral(" Zwischensumme:   -137,75 in EUR"));
    EXPECT_EQ(lineAt(pages[1], 0.8), QStringLiteral(" Übertrag:   -137,75 in EUR von Seite: 1"));
    // From page 2 on the carry-over line pushes the captions to 1.1 in and the first row to 1.4.
    // The sum line ends up at 6.8 in on both full pages.
    EXPECT_EQ(lineAt(pages[1], 1.4 + 18 * 0.3), QStringLiteral(" Zwischensumme:   -268,25 in EUR"));
    EXPECT_EQ(lineAt(pages[2], 0.8), QStringLiteral(" Übertrag:   -268,25 in EUR von Seite: 2"));
    // The total follows the last booking directly instead of standing at the foot of the page: 45
    // * -7,25 = -326,25.
    EXPECT_EQ(lineAt(pages[2], 1.4 + 8 * 0.3), QStringLiteral(" Gesamtsumme:   -326,25 in EUR"));
    const Op* total = findText(pages[2], QStringLiteral(" Gesamtsumme:   -326,25 in EUR"));
    EXPECT_TRUE(total->font.bold && total->font.italic);
    EXPECT_TRUE(pages[2].hasText(QStringLiteral("Seite: 3 von 3")));
    // Rows and the sum line end above the page number.
    for (const Page& page : pages)
        expectAboveFooter(page);
    EXPECT_EQ(grid->RECNO(), before);
}

TEST_F(JournalTest, PagesVisitedOutOfOrderLookTheSame)
{
    expenses(45);
    grid->SETORDER(QStringLiteral("EADatum"));
    // Pass 1 prints all pages in sequence; each visit then adds a pass of its own, so page 3 is
    // found in pass 3 and the second return to page 1 in pass 4.
    visits = {1, 3, 1}; // back to the start, then page 3 and page 1
    RPTRECHERCHE report(nullptr, true, grid.get(), relations(), QStringLiteral("Suche"), journalColumns,
                        true, F_BETRAG_BW, false);
    report.run();
    const auto sequence = device->pagesOfPass(1);
    ASSERT_EQ(sequence.size(), 3);
    const auto third = device->pagesOfPass(3);
    const auto first = device->pagesOfPass(4);
    ASSERT_EQ(third.size(), 1);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(third[0].texts(), sequence[2].texts());
    EXPECT_EQ(first[0].texts(), sequence[0].texts());
    // Coming from page 3, page 1 must start again from its own stored sum and not from the one
    // reached last.
    EXPECT_TRUE(first[0].texts().filter(QStringLiteral("Übertrag")).isEmpty());
    EXPECT_TRUE(first[0].hasText(QStringLiteral(" Zwischensumme:   -137,75 in EUR")));
    EXPECT_TRUE(third[0].hasText(QStringLiteral(" Gesamtsumme:   -326,25 in EUR")));
}

TEST_F(JournalTest, StartAtTheCurrentRecord)
{
    expenses(45);
    grid->SETORDER(QStringLiteral("EADatum"));
    grid->GOTOP();
    grid->SKIP(9); // the 10th row
    const quint32 start = grid->RECNO();
    QList<std::pair<table::DBSERVER::Notice, quint32>> notices;
    // Stores the record number with each notice, to show where the server stood when listeners
    // were told.
    const auto connection = QObject::connect(grid.get(), &table::DBSERVER::notified,
                                             [&](table::DBSERVER::Notice n) { notices.append({n, grid->RECNO()}); });
    // The last argument makes the report begin at the grid's current record instead of the top.
    RPTRECHERCHE report(nullptr, true, grid.get(), relations(), QStringLiteral("Suche"), journalColumns,
                        true, F_BETRAG_BW, true);
    report.run();
    const auto pages = device->pagesOfPass(1);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(bookingRows(pages[0]).size(), 19);
    // Records 10 to 45 are 36 bookings: 19 and 17. The sum covers just these, 36 * -7,25 =
    // -261,00.
    EXPECT_EQ(bookingRows(pages[1]).size(), 17);
    EXPECT_EQ(rt::Trim(bookingRows(pages[0]).first()), QStringLiteral("Buchung 10"));
    EXPECT_TRUE(pages[1].hasText(QStringLiteral(" Gesamtsumme:   -261,00 in EUR")));
    // The handler writes to the local list, which ends with this test while the grid lives on
    // until TearDown.
    QObject::disconnect(connection);
    EXPECT_EQ(grid->RECNO(), start);
    // No notice while the report moved the server; one after it was back.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].first, table::DBSERVER::Notice::FileChanged);
    EXPECT_EQ(notices[0].second, start);
}

TEST_F(JournalTest, WithoutSumField)
{
    expenses(45);
    grid->SETORDER(QStringLiteral("EADatum"));
    // Sum field 0 switches the sums off. No line is held back for them, so a page takes 20 rows
    // and the 45 bookings split into 20, 20 and 5.
    RPTRECHERCHE report(nullptr, true, grid.get(), relations(), QStringLiteral("Journal "), journalColumns,
                        true, 0, false);
    report.run();
    const auto pages = device->pagesOfPass(1);
    ASSERT_EQ(pages.size(), 3);
    for (const Page& page : pages) {
        // "summe" matches both the subtotal and the grand total.
        EXPECT_TRUE(page.texts().filter(QStringLiteral("summe")).isEmpty());
        EXPECT_TRUE(page.texts().filter(QStringLiteral("Übertrag")).isEmpty());
        EXPECT_EQ(lineAt(page, 0.8).left(2), QStringLiteral("BA")); // the captions right below the title
    }
}

TEST_F(JournalTest, OnePageWithSumsHasOnlyTheTotal)
{
    expenses(5);
    grid->SETORDER(QStringLiteral("EADatum"));
    RPTRECHERCHE report(nullptr, true, grid.get(), relations(), QStringLiteral("Suche"), journalColumns,
                        true, F_BETRAG_BW, false);
    report.run();
    ASSERT_EQ(device->pages.size(), 1);
    const QStringList sums = device->pages[0].texts().filter(QRegularExpression(QStringLiteral("summe|Übertrag")));
    // Comparing the whole list also rules out a subtotal or a carry-over beside the total.
    EXPECT_EQ(sums, (QStringList{" Gesamtsumme:   -36,25 in EUR"}));
}

TEST_F(JournalTest, EmptyListStartsItsSumAtZero)
{
    grid->SETORDER(QStringLiteral("EADatum"));
    RPTRECHERCHE report(nullptr, true, grid.get(), relations(), QStringLiteral("Suche"), journalColumns,
                        true, F_BETRAG_BW, false);
    report.run();
    // No page is counted, but one is still printed, with captions' place kept and a total of zero.
    EXPECT_EQ(report.nSeiten, 0u);
    ASSERT_EQ(device->pages.size(), 1);
    EXPECT_TRUE(device->pages[0].hasText(QStringLiteral(" Gesamtsumme:   0,00 in EUR")));
}

// A two-page journal through the Qt device into a PDF file.
TEST_F(JournalTest, IntoPdf)
{
    // The two transfers cancel out in the sum. Dated 1 February, they sort in among the expenses,
    // which run from 1 January to 19 February.
    booking(QDate(2024, 2, 1), "U", "A2", "05", "101", -500.0, "Sparen");
    booking(QDate(2024, 2, 1), "U", "E1", "01", "205", 500.0, "Sparen");
    expenses(50);
    grid->SETORDER(QStringLiteral("EADatum"));
    const QString file = path(QStringLiteral("Journal.pdf"));
    usePdf(file);
    RPTRECHERCHE report(nullptr, true, grid.get(), relations(), QStringLiteral("Suche Finanzkonto Girokonto"),
                        journalColumns, true, F_BETRAG_BW, false);
    report.run();
    // Real PDF metrics decide how many rows fit, so the exact number is taken from the report and
    // compared with the file.
    EXPECT_GE(report.nSeiten, 2u);
    EXPECT_EQ(pdfPages(file, QStringLiteral("rptrecherche")), int(report.nSeiten));
}
