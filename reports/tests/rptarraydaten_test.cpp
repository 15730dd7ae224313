/*
 * Checks how the chart of accounts and the voucher report lay out rows of ready-made texts: page
 * breaks, heads, alignment, shading, grid and the line above a voucher's heads. A test sets
 * fixture fields such as ini, fixedMetrics or visits, which must be in place before run(), and
 * then reads the drawing calls back from a recording device, grouped by page and pass. Voucher
 * tests first write voucher and booking rows into the tables of an opened client, because the sums
 * and names above the heads come from there. The last test prints into PDF files instead and
 * compares page counts.
 */
#include "reports/rptarraydaten.h"
#include "reports/rptbeleg.h"

#include "../../data/tests/clientfixture.h"
#include "listreport_support.h"

using namespace listreport;

namespace {

// The tax-account plan's columns.
const QList<QVariantList> taxColumns = {
    {"Hauptgruppe", 20, 0}, {"Kontenart", 8, 0}, {"Untergruppe", 20, 0},
    {"Konto", 5, 0},        {"Steuersatz", 8, 1},
};

// Row 1 alone names a main group; the others leave that cell empty. The account number is padded
// to at least two digits, so row 7 gives V07 and row 120 gives V120. Tests count rows by the text
// "Konto n", which differs from row to row.
QList<QStringList> accountRows(int n)
{
    QList<QStringList> out;
    for (int r = 1; r <= n; ++r)
        out.append({r == 1 ? QStringLiteral("Vorsteuer") : QString(), QStringLiteral("A"),
                    QStringLiteral("Konto %1").arg(r), QStringLiteral("V%1").arg(r, 2, 10, QLatin1Char('0')),
                    QStringLiteral("19,00")});
    return out;
}

// A row is begun only when it ends above the page number.

class AccountPlanTest : public ListReportTest {};

} // namespace

// 33 rows are one more than a portrait page takes with the fixed metrics, so the second page holds
// a single row. aSeiten records the first row of each page, here 1 and 33.
TEST_F(AccountPlanTest, HeadLinesAndPages)
{
    RPTKONTENPLAN report(nullptr, true, taxColumns, accountRows(33), QStringLiteral("Steuerkonten Ausgaben"));
    report.run();
    EXPECT_EQ(report.nSeiten, 2u);
    EXPECT_EQ(report.aSeiten, (QList<QVariantList>{{1}, {33}}));
    // Pass 1 is the run through the pages in order. Counting one pass keeps pages that are drawn
    // again later out of the result.
    const auto pages = device->pagesOfPass(1);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(textsMatching(pages[0], QStringLiteral("^Konto \\d+$")).size(), 32);
    EXPECT_EQ(textsMatching(pages[1], QStringLiteral("^Konto \\d+$")), (QStringList{"Konto 33"}));
    EXPECT_TRUE(pages[1].hasText(QStringLiteral("Seite: 2 von 2")));

    // The second page is examined because the title block and the heads must be repeated there.
    const Page& page = pages[1];
    EXPECT_EQ(page.textsAtRow(0), (QStringList{" ", "Velkaro Kontenplan", "Mandant: Familie Berger"}));
    const Op* client = findText(page, QStringLiteral("Mandant: Familie Berger"));
    // The client text is set flush right by its starting point: 23 characters at 0.1 in begin 2.3
    // in before the right edge.
    EXPECT_NEAR(client->box.left() + client->text.size() * 0.1, portraitWidth, 1e-9);
    EXPECT_TRUE(client->font.bold && client->font.points == 12);
    EXPECT_EQ(page.textsAtRow(0.3), (QStringList{"Steuerkonten Ausgaben", "Datum: 15.06.2024"}));
    EXPECT_EQ(page.textsAtRow(0.8), (QStringList{"Hauptgruppe", "Kontenart", "Untergruppe", "Konto", "Steuersatz"}));

    // 32 rows: one page, no empty second page.
    RPTKONTENPLAN full(nullptr, true, taxColumns, accountRows(32), QStringLiteral("Steuerkonten Ausgaben"));
    full.run();
    EXPECT_EQ(full.nSeiten, 1u);
    ASSERT_EQ(device->pages.size(), 1);
    EXPECT_TRUE(device->pages[0].hasText(QStringLiteral("Konto 32")));
    EXPECT_TRUE(device->pages[0].hasText(QStringLiteral("Seite: 1 von 1")));
}

// Whatever font the texts leave, no row reaches into the page number (the
// recording device's text sizes follow the font; from 66 characters the
// rows end below its top).
TEST_F(AccountPlanTest, RowsEndAboveThePageNumber)
{
    fixedMetrics = false;
    ini = {{"Gitter", "JA"}};
    // A longer text leaves a smaller font, and the font decides the row height and with it the
    // number of rows on a page.
    for (const int wide : {20, 66, 90}) {
        SCOPED_TRACE(wide);
        QList<QStringList> rows = accountRows(120);
        // The Untergruppe cell is padded with x up to the width under test. leftJustified
        // lengthens a text but does not cut it.
        for (QStringList& row : rows)
            row[2] = row[2].leftJustified(wide, QLatin1Char('x'));
        RPTKONTENPLAN report(nullptr, true, taxColumns, rows, QStringLiteral("Steuerkonten Ausgaben"));
        report.run();
        const auto pages = device->pagesOfPass(1);
        // A second page shows that the first was filled up to its limit; on a half-empty page the
        // footer check would prove nothing.
        ASSERT_GE(pages.size(), 2);
        for (const Page& page : pages)
            expectAboveFooter(page);
    }
}

TEST_F(AccountPlanTest, CellGeometryShadingAndGrid)
{
    RPTKONTENPLAN report(nullptr, true, taxColumns, accountRows(4), QStringLiteral("Steuerkonten"));
    report.run();
    const Page& page = device->pages.at(0);
    const QColor grey = print::colors::lightGrey();
    // Columns start at 0, 2.1, 3.1, 5.2, 5.8 ("Kontenart" and "Steuersatz"
    // widen their columns to 9 and 10 characters); cells begin half a
    // character in.
    const Op* centred = nullptr;
    const Op* left = nullptr;
    // A column takes 0.1 in per character plus a gap of 0.1 in, so Steuersatz starts at 2.1 + 1.0
    // + 2.1 + 0.6 = 5.8. The third value of a column definition is the alignment: 1 for
    // Steuersatz, which is centred, 0 for Untergruppe.
    for (const Op* op : opsAtRow(page, firstRow)) {
        if (op->text == QStringLiteral("19,00"))
            centred = op;
        if (op->text == QStringLiteral("Konto 1"))
            left = op;
    }
    ASSERT_TRUE(centred && left);
    EXPECT_EQ(centred->alignment, 1);
    EXPECT_NEAR(centred->box.left(), 5.8 + 0.05, 1e-9);
    EXPECT_NEAR(centred->box.width(), 1.0, 1e-9);
    EXPECT_EQ(left->alignment, 0);
    EXPECT_NEAR(left->box.left(), 3.1 + 0.05, 1e-9);
    // Without the switches: rows 2 and 4 grey, heads grey and unframed.
    for (int r = 1; r <= 4; ++r) {
        // The grey lies behind the text as its own fill, so the text operation itself tells
        // whether a row is shaded. RPTBARRAY draws a separate empty text for this.
        const Op* op = findText(page, QStringLiteral("Konto %1").arg(r));
        EXPECT_EQ(op->fill.has_value(), r % 2 == 0) << r;
    }
    const Op* head = findText(page, QStringLiteral("Steuersatz"));
    EXPECT_EQ(head->fill, grey);
    EXPECT_EQ(head->alignment, 1);
    EXPECT_TRUE(head->font.bold && !head->font.italic);
    for (const Op& op : page.ops)
        EXPECT_NE(op.kind, Op::Rect);

    // With the grid: heads framed and filled, every cell framed.
    ini = {{"Gitter", "JA"}};
    // Two rows of five columns give the ten cell frames counted below, and the five heads one box
    // each.
    RPTKONTENPLAN grid(nullptr, true, taxColumns, accountRows(2), QStringLiteral("Steuerkonten"));
    grid.run();
    const Page& p2 = device->pages.at(0);
    int headBoxes = 0, cellFrames = 0;
    for (const Op& op : p2.ops) {
        if (op.kind != Op::Rect)
            continue;
        // Heads and cells are told apart by height and fill: a grey box at 0.8 in is a head, an
        // unfilled one from the first row down is a cell. The tolerance absorbs rounding in the
        // heights.
        if (qAbs(op.box.top() - 0.8) < 1e-9 && op.fill == grey)
            ++headBoxes;
        else if (op.box.top() >= firstRow - 1e-9 && !op.fill)
            ++cellFrames;
    }
    EXPECT_EQ(headBoxes, 5);
    EXPECT_EQ(cellFrames, 10);
}

// The first row has one of five cells and the second has none, so a missing cell has to count as
// empty text instead of being read past the end of the row.
TEST_F(AccountPlanTest, ShortRowsPrintEmptyCells)
{
    RPTKONTENPLAN report(nullptr, true, taxColumns, {{"Nur eine Zelle"}, {}}, QStringLiteral("Kurz"));
    report.run();
    EXPECT_EQ(report.nSeiten, 1u);
    EXPECT_TRUE(device->pages.at(0).hasText(QStringLiteral("Nur eine Zelle")));
}

// ---- the voucher report, over an open client's tables ----

namespace {

// Supplies an opened client, helpers that write voucher and booking rows, and print(), which runs
// one report and keeps its results in members that outlive it.
class VoucherReportTest : public ListReportFixture<ClientTest> {
protected:
    void SetUp() override
    {
        ListReportFixture<ClientTest>::SetUp();
        open("M1");
        // The two payees share the number 007 and differ only in BA, so a lookup by the number
        // alone could return the wrong name.
        addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "007"}, {"Benennung", "Autohaus Nord"}});
        addRow(*goEmpfangDB, {{"BA", "E"}, {"EAK", "007"}, {"Benennung", "Arbeitgeber"}});
    }
    void voucher(const char* beleg, QDate date, double sum)
    {
        addRow(*goBelegDB, {{"Beleg", beleg}, {"Datum", date}, {"BelSumme", sum}, {"WE", "EUR"}});
    }
    void booking(const char* beleg, QDate date, const char* ba, double betrag, double saldo,
                 const char* eak = "")
    {
        addRow(*goEADB, {{"Beleg", beleg}, {"Datum", date}, {"BA", ba}, {"Betrag", betrag},
                         {"Saldo", saldo}, {"WE", "EUR"}, {"EAK", eak}});
    }
    // The voucher report of the page, in landscape, rows as given.
    void print(const QString& number, int rows = 1)
    {
        // Report and device end with this function. Title, number, page count and pages are
        // therefore copied into members, and device is cleared so that nothing follows a dangling
        // pointer. With rows = 0 the report gets an empty list.
        QList<QStringList> data;
        for (int r = 1; r <= rows; ++r)
            data.append({"A", QStringLiteral("Zeile %1").arg(r), "1,00"});
        RPTBELEG report(nullptr, true, columns, data, number, true);
        report.run();
        lastTitle = report.cTitel;
        lastBeleg = report.cBeleg;
        lastPages = report.nSeiten;
        pages = device->pages; // the device goes with the report
        device = nullptr;
    }
    QStringList secondLine() const { return pages.at(0).textsAtRow(0.3); }
    // When no voucher line is printed, the column heads move up to this same height of 0.8 in;
    // tests use that to show that the line is absent.
    QStringList voucherLine() const { return pages.at(0).textsAtRow(0.8); }
    QList<Page> pagesOfPass(int pass) const
    {
        QList<Page> out;
        for (const Page& p : pages)
            if (p.pass == pass)
                out.append(p);
        return out;
    }
    QList<Page> pages;

    const QList<QVariantList> columns = {{"BA", 4, 0}, {"Datum", 8, 0}, {"Betrag", 8, 2}};
    QString lastTitle, lastBeleg;
    quint32 lastPages = 0;
};

} // namespace

// The old balance is that of the earliest booking less its amount: 1530 - 250 = 1280. The new one
// adds the voucher's sum to it: 1280 + 400 = 1680. The later booking is written first, so going by
// record order instead of date would give 1680 - 150 = 1530 as the old balance.
TEST_F(VoucherReportTest, AccountStatementShowsOldAndNewBalance)
{
    voucher("KA240013", QDate(2024, 3, 1), 400.0);
    booking("KA240013", QDate(2024, 3, 9), "E", 150.0, 1680.0);
    booking("KA240013", QDate(2024, 3, 2), "E", 250.0, 1530.0); // the first by date
    print(QStringLiteral("KA240013"));
    EXPECT_EQ(lastBeleg, QStringLiteral("KA240013"));
    EXPECT_EQ(lastTitle, QStringLiteral("Kontoauszug: KA240013"));
    EXPECT_EQ(pages.at(0).textsAtRow(0), (QStringList{"Velkaro Belegdaten", "Mandant: Familie Berger"}));
    EXPECT_EQ(secondLine(), (QStringList{"Kontoauszug: KA240013", "Datum: 15.06.2024"}));
    EXPECT_EQ(voucherLine(),
              (QStringList{"Kontostand Alt: 1.280,00 EUR    Kontostand Neu: 1.680,00 EUR"}));

    // A balance beyond nine places before the point is printed whole.
    voucher("KA240014", QDate(2024, 4, 1), 5000.0);
    // The voucher's sum of 5000 differs from the single booking of 1, which shows where the new
    // balance comes from: 999999998 + 5000 = 1000004998, not the booking's own 999999999.
    booking("KA240014", QDate(2024, 4, 1), "E", 1.0, 999999999.0);
    print(QStringLiteral("KA240014"));
    EXPECT_EQ(voucherLine(),
              (QStringList{"Kontostand Alt: 999.999.998,00 EUR    Kontostand Neu: 1.000.004.998,00 EUR"}));
    // The heads follow below the voucher line.
    EXPECT_EQ(pages.at(0).textsAtRow(1.1), (QStringList{"BA", "Datum", "Betrag"}));
}

// The first two letters of the number choose the title, and ZZ falls back to plain Beleg. The name
// depends on BA: A gives Empfänger, E gives Absender. EB230042 carries 007 as well, but its BA is
// U, for which no payee row was written, and its line ends after the sum.
TEST_F(VoucherReportTest, SumWithPayeeOrPayer)
{
    voucher("ER230040", QDate(2023, 8, 1), -89.90);
    booking("ER230040", QDate(2023, 8, 1), "A", -89.90, 10.0, "007");
    voucher("AR230041", QDate(2023, 8, 2), 1234.5);
    booking("AR230041", QDate(2023, 8, 2), "E", 1234.5, 10.0, "007");
    voucher("EB230042", QDate(2023, 8, 3), 50.0);
    booking("EB230042", QDate(2023, 8, 3), "U", 50.0, 10.0, "007");
    voucher("ZZ240001", QDate(2024, 1, 1), 5.0);
    booking("ZZ240001", QDate(2024, 1, 1), "W", 5.0, 10.0);

    struct Case { QString number, title, line; };
    const QList<Case> cases = {
        {"ER230040", "Eingangsrechnung: ER230040", "Belegsumme: -89,90 EUR   Empfänger: Autohaus Nord"},
        {"AR230041", "Ausgangsrechnung: AR230041", "Belegsumme: 1.234,50 EUR   Absender: Arbeitgeber"},
        {"EB230042", "Eigenbeleg: EB230042", "Belegsumme: 50,00 EUR"},
        {"ZZ240001", "Beleg: ZZ240001", "Belegsumme: 5,00 EUR"},
    };
    for (const Case& c : cases) {
        print(c.number);
        EXPECT_EQ(secondLine().value(0), c.title);
        EXPECT_EQ(voucherLine(), QStringList{c.line}) << c.number.toStdString();
    }
}

TEST_F(VoucherReportTest, MissingVoucherPrintsNoLine)
{
    // A booking exists but no row in goBelegDB. The title still appears, since it is formed from
    // the number: KB gives Kassenbon.
    booking("KB240099", QDate(2024, 1, 1), "A", -5.0, 10.0);
    print(QStringLiteral("KB240099"));
    EXPECT_EQ(secondLine().value(0), QStringLiteral("Kassenbon: KB240099"));
    // The heads take the voucher line's place.
    EXPECT_EQ(voucherLine(), (QStringList{"BA", "Datum", "Betrag"}));
}

TEST_F(VoucherReportTest, LongVoucherOnTwoPagesLineOnlyOnTheFirst)
{
    voucher("KA240013", QDate(2024, 3, 1), 400.0);
    booking("KA240013", QDate(2024, 3, 2), "E", 250.0, 1530.0);
    previewPasses = 1;
    // The run through the pages is pass 1 and the visits follow as passes 2, 3 and 4. That is why
    // page 2 is looked up in pass 3 and page 1 in pass 4 below.
    visits = {1, 2, 1}; // back to the start, then page 2 and page 1
    print(QStringLiteral("KA240013"), 39);
    EXPECT_EQ(lastPages, 2u);
    const auto sequence = pagesOfPass(1);
    ASSERT_EQ(sequence.size(), 2);
    // The voucher line costs the first page one row: 19 rows there and 20 on the next make the 39.
    // Page 2 therefore begins with Zeile 20, also when it is visited directly.
    EXPECT_EQ(textsMatching(sequence[0], QStringLiteral("^Zeile \\d+$")).size(), 19);
    EXPECT_EQ(textsMatching(sequence[1], QStringLiteral("^Zeile \\d+$")).size(), 20);
    const QString line = QStringLiteral("Kontostand Alt: 1.280,00 EUR    Kontostand Neu: 1.680,00 EUR");
    EXPECT_TRUE(sequence[0].hasText(line));
    EXPECT_FALSE(sequence[1].hasText(line));
    EXPECT_EQ(sequence[1].textsAtRow(0.8), (QStringList{"BA", "Datum", "Betrag"}));
    // Visiting page 2, then page 1.
    const auto second = pagesOfPass(3);
    const auto first = pagesOfPass(4);
    ASSERT_EQ(second.size(), 1);
    ASSERT_EQ(first.size(), 1);
    // Whether the line is printed has to depend on the page being drawn, not on what was drawn
    // before it, or a return to page 1 would lose it.
    EXPECT_FALSE(second[0].hasText(line));
    EXPECT_EQ(textsMatching(second[0], QStringLiteral("^Zeile \\d+$")).first(), QStringLiteral("Zeile 20"));
    EXPECT_TRUE(first[0].hasText(line));
    EXPECT_EQ(textsMatching(first[0], QStringLiteral("^Zeile \\d+$")).first(), QStringLiteral("Zeile 1"));
}

TEST_F(VoucherReportTest, EmptyVoucherShowsHeadsWithoutTheLine)
{
    voucher("KA240013", QDate(2024, 3, 1), 400.0);
    print(QStringLiteral("KA240013"), 0);
    // Without rows nSeiten stays 0, although one page with title and heads is drawn. The voucher
    // line is left out even though the voucher row exists.
    EXPECT_EQ(lastPages, 0u);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(secondLine().value(0), QStringLiteral("Kontoauszug: KA240013"));
    EXPECT_EQ(voucherLine(), (QStringList{"BA", "Datum", "Betrag"}));
}

// The chart of accounts and a voucher through the Qt device into PDF files.
TEST_F(VoucherReportTest, IntoPdf)
{
    // print() reads recorded pages, so this test builds its reports directly.
    voucher("ER230040", QDate(2023, 8, 1), -89.90);
    booking("ER230040", QDate(2023, 8, 1), "A", -89.90, 10.0, "007");
    const QString plan = path(QStringLiteral("Kontenplan.pdf"));
    usePdf(plan);
    ini = {{"Gitter", "JA"}};
    RPTKONTENPLAN accounts(nullptr, true, taxColumns, accountRows(60), QStringLiteral("Steuerkonten Ausgaben"));
    accounts.run();
    // Real fonts decide how many rows a page takes. The test therefore asks for at least two pages
    // and compares the file with nSeiten instead of a fixed count.
    EXPECT_GE(accounts.nSeiten, 2u);
    EXPECT_EQ(pdfPages(plan, QStringLiteral("rptkontenplan")), int(accounts.nSeiten));

    const QString beleg = path(QStringLiteral("Beleg.pdf"));
    usePdf(beleg);
    // Drops the grid setting of the first report so that it does not carry over to the voucher.
    ini.clear();
    const QList<QVariantList> voucherColumns = {
        {"BA", 4, 0}, {"Datum", 8, 0}, {"Betrag", 8, 2}, {"WE", 5, 0}, {"Finanzkonto UG", 14, 0},
        {"Sachkonto HG", 14, 0}, {"Sachkonto UG", 14, 0}, {"Bemerkung", 15, 0}, {"Empfänger/Absender", 16, 0},
    };
    QList<QStringList> rows;
    for (int r = 1; r <= 45; ++r)
        rows.append({"A", "01.08.23", QStringLiteral("-%1,99").arg(r), "EUR", "Girokonto", "Auto",
                     "Reparatur", QStringLiteral("Teil %1").arg(r), "Autohaus Nord"});
    RPTBELEG report(nullptr, true, voucherColumns, rows, QStringLiteral("ER230040"), true);
    report.run();
    EXPECT_EQ(pdfPages(beleg, QStringLiteral("rptbeleg")), int(report.nSeiten));
    EXPECT_GE(report.nSeiten, 2u);
}
