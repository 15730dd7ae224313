/*
 * Checks the grid report that prints typed cells: font size, number and date formats, column
 * widths, page breaks, shading, frames and text export. Columns are lists of caption, type, width,
 * decimals, a text and, where given, an alignment; rows are lists of values in the same order. A
 * test sets fixture fields such as ini, printFrom or exportTarget, runs the report and compares
 * the recorded drawing calls with positions worked out by hand. With the fixed metrics a character
 * is 0.1 in wide and a gap of 0.1 in follows each column. The last test prints into a PDF file.
 */
#include "reports/rptbarray.h"

#include "listreport_support.h"

#include "platform/rt/money.h"

using namespace listreport;

namespace {

// The captions run from S1 to Sn, and the type C makes the cells plain text with no alignment
// given.
QList<QVariantList> textColumns(int n, int width)
{
    QList<QVariantList> out;
    for (int j = 1; j <= n; ++j)
        out.append({QStringLiteral("S%1").arg(j), QStringLiteral("C"), width, 0, QString()});
    return out;
}

// n rows "Zeile r" followed by further text cells.
QList<QVariantList> numberedRows(int n, int columns)
{
    QList<QVariantList> out;
    for (int r = 1; r <= n; ++r) {
        // The first cell carries the row number, by which tests find and count rows. With four
        // columns row 1 is "Zeile 1", "w2", "w3", "w4".
        QVariantList row{QStringLiteral("Zeile %1").arg(r)};
        for (int j = 2; j <= columns; ++j)
            row.append(QStringLiteral("w%1").arg(j));
        out.append(row);
    }
    return out;
}

// The title block ends at 0.3 + 2 x 0.25, so body rows start at 1.1 in.

class ArrayGridTest : public ListReportTest {};

} // namespace

TEST_F(ArrayGridTest, FontSizeFollowsTheColumnCount)
{
    struct Case { int columns; bool decimals; quint32 points; };
    // Up to 14 columns the size is 9 points with or without decimals. Beyond that decimals cost
    // more: 21 columns get 8 points without them and 6 with them. 23 and 30 columns with decimals
    // both end at 5.
    const QList<Case> cases = {
        {14, true, 9}, {14, false, 9}, {16, false, 9}, {16, true, 8}, {18, false, 9}, {18, true, 7},
        {21, false, 8}, {21, true, 6}, {23, false, 7}, {23, true, 5}, {30, true, 5},
    };
    for (const Case& c : cases) {
        // The cells are texts throughout; the last argument alone says that the list has decimals.
        // Columns of 2 characters keep even 30 of them narrow, so the size reflects the column
        // count.
        RPTBARRAY report(nullptr, true, textColumns(c.columns, 2), numberedRows(1, c.columns),
                         QStringLiteral("Liste"), QString(), true, c.decimals);
        report.run();
        EXPECT_EQ(report.nFont, c.points) << c.columns << " columns, decimals " << c.decimals;
        const Op* cell = findText(device->pages.at(0), QStringLiteral("Zeile 1"));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->font.points, double(c.points));
        const Op* heading = findText(device->pages.at(0), QStringLiteral("S1"));
        ASSERT_NE(heading, nullptr);
        EXPECT_TRUE(heading->font.bold && heading->font.italic);
        EXPECT_EQ(heading->font.points, double(c.points));
    }
}

TEST_F(ArrayGridTest, TypedCells)
{
    // Six columns of 10 characters: 1.0 in wide, 1.1 in apart, so they fit.
    const QList<QVariantList> columns = {
        {"Betrag", "N", 10, 2, ""},      {"Menge", "N", 10, 0, ""},
        {"Datum", "D", 10, 0, ""},       {"Rechts", "C", 10, 0, "", 2},
        {"Mitte", "C", 10, 0, "", 1},    {"Links", "C", 10, 0, "", 0},
    };
    // Row 2 tries a whole number in a column with decimals, a fraction in one without (0.4 prints
    // as 0) and an invalid date, which keeps its dots. Row 3 puts a logical into a number column
    // and a text into a date column, and it has five values for six columns.
    const QList<QVariantList> rows = {
        {98765.4, 1500000, QDate(2024, 3, 5), "rechts", "mitte", "links"},
        {-1234, 0.4, QDate(), "", "", ""},
        {QVariant::fromValue(Money::fromCents(-5)), true, "Text", QVariant(), QVariant()}, // last cell missing
    };
    RPTBARRAY report(nullptr, true, columns, rows, QStringLiteral("Typen"), QString());
    report.run();
    const Page& page = device->pages.at(0);
    const double c = 1.0, w = 0.1;
    // Columns count from 1 and lie one cell plus one gap apart, so column 3 starts at 2 x 1.1 =
    // 2.2 in.
    auto col = [&](int j) { return (j - 1) * (c + w); };
    auto rightEnd = [](const Op* op) { return op->box.left() + op->text.size() * 0.1; };

    struct Expect { QString text; double row; int column; QString how; };
    const QList<Expect> expected = {
        {"98.765,40", firstRow, 1, "right"},
        {"1.500.000", firstRow, 2, "right"},
        {"05.03.2024", firstRow, 3, "centred"},
        {"rechts", firstRow, 4, "right"},   // right after a date cell
        {"mitte", firstRow, 5, "centred"},
        {"links", firstRow, 6, "left"},
        {"-1.234,00", firstRow + rowHeight, 1, "right"},
        {"0", firstRow + rowHeight, 2, "right"},
        {"  .  .    ", firstRow + rowHeight, 3, "centred"},
        {"-0,05", firstRow + 2 * rowHeight, 1, "right"},
        {"Text", firstRow + 2 * rowHeight, 3, "left"}, // a text in a date column
    };
    for (const Expect& e : expected) {
        const Op* op = nullptr;
        for (const Op* candidate : opsAtRow(page, e.row))
            if (candidate->kind == Op::Text && candidate->text == e.text)
                op = candidate;
        ASSERT_NE(op, nullptr) << e.text.toStdString();
        // Right-aligned text is recorded with alignment 0, because the report works out its
        // starting point itself. It ends half a gap before the cell's edge: the 9 characters of
        // 98.765,40 start at 0.05 in and end at 0.95 in. Centred text instead gets the whole cell
        // as its box and alignment 1.
        if (e.how == QLatin1String("right")) {
            EXPECT_NEAR(rightEnd(op), col(e.column) + c - w / 2, 1e-9) << e.text.toStdString();
            EXPECT_EQ(op->alignment, 0);
        } else if (e.how == QLatin1String("centred")) {
            EXPECT_EQ(op->alignment, 1) << e.text.toStdString();
            EXPECT_NEAR(op->box.left(), col(e.column), 1e-9) << e.text.toStdString();
            EXPECT_NEAR(op->box.width(), c, 1e-9);
        } else {
            EXPECT_EQ(op->alignment, 0) << e.text.toStdString();
            EXPECT_NEAR(op->box.left(), col(e.column) + w / 2, 1e-9) << e.text.toStdString();
        }
        EXPECT_NEAR(op->box.height(), rowHeight, 1e-9);
    }
    // A logical and missing cells print empty, and nothing else lands in row 3.
    QStringList third;
    // The shading of a row consists of operations with empty text, so these are skipped along with
    // the empty cells.
    for (const Op* op : opsAtRow(page, firstRow + 2 * rowHeight))
        if (op->kind == Op::Text && !op->text.isEmpty())
            third << op->text;
    EXPECT_EQ(third, (QStringList{"-0,05", "Text"}));
    EXPECT_TRUE(report.aDaten.isEmpty()); // dropped at the end
}

TEST_F(ArrayGridTest, SeventyRowsOnThreePages)
{
    RPTBARRAY report(nullptr, true, textColumns(4, 10), numberedRows(70, 4),
                     QStringLiteral("Liste"), QStringLiteral("Zweite Zeile"));
    report.run();
    EXPECT_EQ(report.nSeiten, 3u);
    // 70 rows split into 32, 32 and 6, which puts the page starts at rows 1, 33 and 65.
    EXPECT_EQ(report.aSeiten, (QList<QVariantList>{{1}, {33}, {65}}));
    const auto pages = device->pagesOfPass(1);
    ASSERT_EQ(pages.size(), 3);
    const QString rowPattern = QStringLiteral("^Zeile \\d+$");
    EXPECT_EQ(textsMatching(pages[0], rowPattern).size(), 32);
    EXPECT_EQ(textsMatching(pages[1], rowPattern).size(), 32);
    EXPECT_EQ(textsMatching(pages[2], rowPattern), (QStringList{"Zeile 65", "Zeile 66", "Zeile 67", "Zeile 68", "Zeile 69", "Zeile 70"}));
    // The total already stands on page 1, so the pages must be counted before the first one is
    // drawn.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pages[i].hasText(QStringLiteral("Seite: %1 von 3").arg(i + 1)));
    // The last row of a full page ends above the page number; another would not.
    const Op* last = findText(pages[0], QStringLiteral("Zeile 32"));
    ASSERT_NE(last, nullptr);
    const double footerTop = portraitLength - 0.25 / 3;
    // These two checks together fix the number of rows: the first fails if a page takes one row
    // too many, the second if it breaks one row too early.
    EXPECT_LE(last->box.top() + rowHeight, footerTop);
    EXPECT_GT(last->box.top() + 2 * rowHeight, footerTop);
    // Title block and heading row on every page.
    EXPECT_EQ(pages[2].textsAtRow(0), (QStringList{" ", "Velkaro Liste", "Mandant: Familie Berger"}));
    EXPECT_EQ(pages[2].textsAtRow(0.3), (QStringList{"Zweite Zeile", "Datum: 15.06.2024"}));
    EXPECT_EQ(pages[2].textsAtRow(0.8), (QStringList{"S1", "S2", "S3", "S4"}));
}

TEST_F(ArrayGridTest, RowsEndAboveThePageNumber)
{
    // The plain recording device: 8 points for 16 columns with decimals, rows
    // 0.154 in high, the page number 0.16 in.
    fixedMetrics = false;
    RPTBARRAY report(nullptr, true, textColumns(16, 2), numberedRows(100, 16), QStringLiteral("Liste"),
                     QString(), false, true);
    report.run();
    // The row height depends on the font, so the test stops here if the size differs; the page
    // count below would then mean something else.
    ASSERT_EQ(report.nFont, 8u);
    const auto pages = device->pagesOfPass(1);
    ASSERT_EQ(pages.size(), 2);
    for (const Page& page : pages)
        expectAboveFooter(page);
}

TEST_F(ArrayGridTest, PageTwoAloneIsShadedAsInSequence)
{
    // Page 1 is skipped, yet its 32 rows must still be passed over, so that page 2 begins with row
    // 33 and not with row 1.
    printFrom = printTo = 2;
    RPTBARRAY report(nullptr, false, textColumns(4, 10), numberedRows(70, 4));
    report.run();
    ASSERT_EQ(device->pages.size(), 1);
    const Page& page = device->pages[0];
    EXPECT_EQ(page.number, 2);
    const QStringList rows = textsMatching(page, QStringLiteral("^Zeile \\d+$"));
    ASSERT_EQ(rows.size(), 32);
    EXPECT_EQ(rows.first(), QStringLiteral("Zeile 33"));
    EXPECT_EQ(rows.last(), QStringLiteral("Zeile 64"));
    // The shading follows the row number: 33 is plain, 34 is grey, as in a full run.
    for (int r = 33; r <= 64; ++r) {
        const Op* op = findText(page, QStringLiteral("Zeile %1").arg(r));
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(shadedAtRow(page, op->box.top()), r % 2 == 0) << "row " << r;
    }
    // The shading covers the whole cell, from its left edge.
    const Op* second = findText(page, QStringLiteral("Zeile 34"));
    // The grey cells are texts without characters, 1.0 in wide and 1.1 in apart, so the gap
    // between two columns stays white. Collecting the left edges shows both their number and their
    // order.
    QList<double> lefts;
    for (const Op* op : opsAtRow(page, second->box.top()))
        if (op->fill) {
            EXPECT_TRUE(op->text.isEmpty());
            EXPECT_NEAR(op->box.width(), 1.0, 1e-9);
            lefts << op->box.left();
        }
    ASSERT_EQ(lefts.size(), 4);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(lefts[j], j * 1.1, 1e-9);
}

TEST_F(ArrayGridTest, ColumnsNarrowUntilTheRowFits)
{
    // Three columns of 40 characters (4 in each) on 7.32 in: the longest
    // contents are 10, 12 and 8 characters.
    QList<QVariantList> columns = {{"Eins", "C", 40, 0, ""}, {"Zwei", "C", 40, 0, ""}, {"Drei", "C", 40, 0, ""}};
    QList<QVariantList> rows = {
        {QString(10, 'a'), QString(3, 'b'), QString(8, 'c')},
        {QString(2, 'a'), QString(12, 'b'), QString(1, 'c')},
    };
    RPTBARRAY report(nullptr, true, columns, rows);
    report.run();
    // The row must come down to 7.32 in, gaps included. Columns give up 0.05 in by turns, and the
    // shrinking stops as soon as the row fits, in the middle of pass 34: 2.30 + 2.35 + 2.35 + 0.3
    // = 7.30. One step earlier it was 7.35. The longest contents need 1.2 in at most, so none of
    // them stops a column.
    ASSERT_EQ(report.aBreite.size(), 3);
    // 34 passes: the first column shrank 34 times, the others 33 times.
    EXPECT_NEAR(report.aBreite[0], 4.0 - 34 * 0.05, 1e-9);
    EXPECT_NEAR(report.aBreite[1], 4.0 - 33 * 0.05, 1e-9);
    EXPECT_NEAR(report.aBreite[2], 4.0 - 33 * 0.05, 1e-9);
    EXPECT_NEAR(report.aBreite[0], 2.30, 1e-9);
    EXPECT_NEAR(report.aBreite[1], 2.35, 1e-9);
    // Asked again with the final widths, TESTANPASSEN answers false: there is nothing left to
    // narrow.
    EXPECT_FALSE(report.TESTANPASSEN(report.printer()));

    // Nominal widths that fit are kept, however wide their content is.
    QList<QVariantList> roomy = {{"A", "C", 17, 0, ""}, {"B", "C", 17, 0, ""}, {"C", "C", 17, 0, ""}, {"D", "N", 17, 2, ""}};
    // Four columns of 1.7 in and four gaps make 7.2 in, which is below 7.32, so single-character
    // contents do not pull the widths in.
    RPTBARRAY kept(nullptr, true, roomy, {{"x", "y", "z", 1.5}});
    kept.run();
    ASSERT_EQ(kept.aBreite.size(), 4);
    for (double c : kept.aBreite)
        EXPECT_NEAR(c, 1.7, 1e-9);
}

TEST_F(ArrayGridTest, TooWideListIsCutAfterTheColumnThatCrossesTheEdge)
{
    // Four columns of 30 characters whose contents fill them: nothing can
    // shrink; columns start at 0, 3.1, 6.2 and 9.3 in.
    QList<QVariantList> columns;
    QVariantList row;
    // Each cell repeats its column number 30 times, so the text fills its column and shows which
    // columns were drawn.
    for (int j = 1; j <= 4; ++j) {
        columns.append({QStringLiteral("Spalte %1").arg(j), "C", 30, 0, ""});
        row.append(QStringLiteral("%1").arg(j).repeated(30));
    }
    RPTBARRAY report(nullptr, true, columns, {row});
    report.run();
    ASSERT_EQ(report.aBreite.size(), 4);
    for (double c : report.aBreite)
        EXPECT_NEAR(c, 3.0, 1e-9);
    // Column 3 starts at 6.2 in, still on the page, and is drawn although it ends at 9.2. Column 4
    // would start at 9.3, beyond the edge, and is left out with its heading.
    const Page& page = device->pages.at(0);
    EXPECT_TRUE(page.hasText(QStringLiteral("Spalte 3")));
    EXPECT_FALSE(page.hasText(QStringLiteral("Spalte 4")));
    EXPECT_TRUE(page.hasText(QString(30, '3')));
    EXPECT_FALSE(page.hasText(QString(30, '4')));
}

TEST_F(ArrayGridTest, GridFramesHeadingsAndCells)
{
    // The value is written "Ja" here and "JA" elsewhere; both switch the grid on. Row shading has
    // to be switched off by name, since it is on when the setting is absent.
    ini = {{"Gitter", "Ja"}, {"ZeileGrau", "Nein"}};
    RPTBARRAY report(nullptr, true, textColumns(2, 10), numberedRows(2, 2));
    report.run();
    const Page& page = device->pages.at(0);
    const QColor grey = print::colors::lightGrey();
    // Headings: a framed grey box over cell and gap, then the centred text.
    for (int j = 1; j <= 2; ++j) {
        const double x = (j - 1) * 1.1;
        bool framed = false;
        // The box must come directly before its caption, because a box drawn later would cover the
        // text. The search starts at 1 so that page.ops[i - 1] exists.
        for (int i = 1; i < page.ops.size(); ++i)
            if (page.ops[i].text == QStringLiteral("S%1").arg(j)) {
                const Op& box = page.ops[i - 1];
                framed = box.kind == Op::Rect && box.fill == grey
                    && qAbs(box.box.left() - x) < 1e-9 && qAbs(box.box.right() - (x + 1.1)) < 1e-9
                    && qAbs(box.box.top() - 0.8) < 1e-9 && qAbs(box.box.height() - 0.3) < 1e-9
                    && page.ops[i].alignment == 1 && !page.ops[i].fill;
            }
        EXPECT_TRUE(framed) << "heading " << j;
    }
    // Every body cell: an unfilled frame after its text, nothing shaded.
    for (double row : {firstRow, firstRow + rowHeight}) {
        // A frame spans the cell and its gap, 1.1 in, unlike the shading of 1.0 in. Adjoining
        // frames therefore meet: the second runs from 1.1 to 2.2.
        QList<const Op*> frames;
        for (const Op* op : opsAtRow(page, row)) {
            if (op->kind == Op::Rect)
                frames << op;
            EXPECT_FALSE(op->fill.has_value());
        }
        ASSERT_EQ(frames.size(), 2);
        EXPECT_NEAR(frames[1]->box.left(), 1.1, 1e-9);
        EXPECT_NEAR(frames[1]->box.right(), 2.2, 1e-9);
    }

    // Without the grid: grey heading texts, no frame anywhere.
    ini = {{"SpalteGrau", "JA"}};
    // ZeileGrau is not set here, so row shading applies as well as column shading. On the second
    // row both would cover columns 1 and 3; the count of 3 shows that a cell is filled once, not
    // twice.
    RPTBARRAY plain(nullptr, true, textColumns(3, 10), numberedRows(2, 3));
    plain.run();
    const Page& p2 = device->pages.at(0);
    for (const Op& op : p2.ops)
        EXPECT_NE(op.kind, Op::Rect);
    EXPECT_EQ(findText(p2, QStringLiteral("S2"))->fill, grey);
    // Column shading: columns 1 and 3 on the first row, every column on the second.
    auto shadedColumns = [&](double row) {
        QList<double> lefts;
        for (const Op* op : opsAtRow(p2, row))
            if (op->fill && op->text.isEmpty())
                lefts << op->box.left();
        return lefts;
    };
    const QList<double> odd = shadedColumns(firstRow);
    ASSERT_EQ(odd.size(), 2);
    EXPECT_NEAR(odd[0], 0.0, 1e-9);
    EXPECT_NEAR(odd[1], 2.2, 1e-9);
    EXPECT_EQ(shadedColumns(firstRow + rowHeight).size(), 3); // each cell once
}

TEST_F(ArrayGridTest, EmptyRowListShowsTitleAndHeadings)
{
    RPTBARRAY report(nullptr, true, textColumns(3, 10), {}, QStringLiteral("Leer"), QString());
    report.run();
    // nSeiten counts pages of rows and stays 0, but a page with title and heads is still drawn,
    // and its footer reads 1 von 1.
    EXPECT_EQ(report.nSeiten, 0u);
    EXPECT_TRUE(report.aSeiten.isEmpty());
    ASSERT_EQ(device->pages.size(), 1);
    const Page& page = device->pages[0];
    EXPECT_TRUE(page.hasText(QStringLiteral("Velkaro Leer")));
    EXPECT_EQ(page.textsAtRow(0.8), (QStringList{"S1", "S2", "S3"}));
    EXPECT_TRUE(page.textsAtRow(firstRow).isEmpty());
    EXPECT_TRUE(page.hasText(QStringLiteral("Seite: 1 von 1")));
}

namespace {
// Notes the report's export flag at every text it receives.
class FlagExport : public print::TextExport {
public:
    // Must be set before run(), because text() follows it without a check.
    const RPTBARRAY* report = nullptr;
    QList<bool> flags;
    void text(const QRectF& box, const QString& text, int alignment) override
    {
        // The flag is noted at the moment of the call, as its value after the run would not show
        // what it was while cells arrived. The text then goes on to TextExport, which lines()
        // needs.
        flags << report->lExport;
        if (alignment == 2)
            rightAligned << text;
        TextExport::text(box, text, alignment);
    }
    QStringList rightAligned;
};
} // namespace

TEST_F(ArrayGridTest, ExportRunCarriesTheCellsInColumnOrder)
{
    FlagExport target;
    // The target is installed before the report exists, and target.report is filled in once the
    // report has been built.
    exportTarget = &target;
    const QList<QVariantList> columns = {{"Text", "C", 10, 0, ""}, {"Betrag", "N", 10, 2, ""}, {"Datum", "D", 10, 0, ""}};
    const QList<QVariantList> rows = {{"Miete", -650.0, QDate(2024, 5, 1)}, {"Gehalt", 2345.5, QDate(2024, 5, 28)}};
    RPTBARRAY report(nullptr, true, columns, rows, QStringLiteral("Export"), QString());
    target.report = &report;
    report.run();
    // An empty list contains no false either, so without this check the next one would pass even
    // if no text had been exported.
    ASSERT_FALSE(target.flags.isEmpty());
    EXPECT_FALSE(target.flags.contains(false));
    const QStringList lines = target.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Text\tBetrag\tDatum")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Miete\t-650,00\t01.05.2024")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Gehalt\t2.345,50\t28.05.2024")));
    // In the export the amounts arrive with alignment 2, whereas on the page they are placed by a
    // computed start and alignment 0. The captions and the centred dates do not appear in this
    // list.
    EXPECT_EQ(target.rightAligned, (QStringList{"-650,00", "2.345,50"}));
}

// A 100-row landscape list through the Qt device into a PDF file. With
// VELKARO_KEEP_PDF=/tmp/x.pdf the file is kept as /tmp/x-rptbarray.pdf.
TEST_F(ArrayGridTest, HundredRowsLandscapeIntoPdf)
{
    const QString file = path(QStringLiteral("Datenliste.pdf"));
    // The output is switched to the file before the report is built and run.
    usePdf(file);
    ini = {{"Gitter", "JA"}};
    const QList<QVariantList> columns = {
        {"Konto", "C", 6, 0, ""},       {"Benennung", "C", 30, 0, ""}, {"Datum", "D", 10, 0, ""},
        {"Betrag", "N", 14, 2, ""},     {"Menge", "N", 10, 0, ""},     {"Plan", "C", 14, 0, "", 2},
    };
    QList<QVariantList> rows;
    // The amounts change sign within the list: row 1 gives -4876.55, row 41 the first positive
    // one, 61.45. The account, a text, runs from 101 to 200.
    for (int r = 1; r <= 100; ++r)
        rows.append({QStringLiteral("%1").arg(100 + r), QStringLiteral("Ausgabe Nummer %1").arg(r),
                     QDate(2024, 1, 1).addDays(r), r * 123.45 - 5000, r * 1000,
                     QStringLiteral("%1,00").arg(r * 10)});
    RPTBARRAY report(nullptr, true, columns, rows, QStringLiteral("Budgetplanung"),
                     QStringLiteral("Jahr 2024"), true);
    report.run();
    // Row heights come from real fonts here, so the exact page count is left open. What must hold
    // is that the file has as many pages as nSeiten says.
    EXPECT_GE(report.nSeiten, 2u);
    EXPECT_EQ(pdfPages(file, QStringLiteral("rptbarray")), int(report.nSeiten));
}
