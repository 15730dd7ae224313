/*
 * Runs small list reports against a recording printer device and checks what reaches the page:
 * page breaks, title block, footer, shading, margins, job arguments and preview behaviour. The
 * list class keeps one row cursor that the header records at each page start, the body moves on,
 * and the paging code sets back when a page is wanted again. The fixture installs a report
 * environment and a device factory, so a test sets its switches first, runs a list and then looks
 * into `device`. The last tests swap in the Qt device or the program's own environment to check
 * the same lists there.
 */
#include "reports/rptstandard.h"
#include "reports/rptvelkaro.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"

#include "platform/print/fakeprinterdevice.h"
#include "platform/print/qtprinterdevice.h"
#include "platform/testing/testenv.h"
#include "platform/ui/fonts.h"
#include "reports/tests/listreport_support.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QRegularExpression>

using print::FakePrinterDevice;
using print::PrinterDevice;

namespace {

// A list report over numbered rows in the manner of the program's array lists:
// title block, a caption row, one row per data row.
class TestList : public RPTSTANDARD {
public:
    // Emptied by PRINTEND, so a body drawn after the end of the report would find no rows.
    QStringList rows;
    // Number of the next row to print, counted from 1. Counting, drawing and page jumps share it;
    // one past the last row means that the data are through.
    int nZeile = 1;
    QList<int> drawnRows; // rows drawn, in drawing order
    int starts = 0, ends = 0;

    TestList(int count, bool preview = true, bool landscape = false)
        : RPTSTANDARD(nullptr, preview, landscape)
    {
        for (int i = 1; i <= count; ++i)
            rows << QStringLiteral("Zeile %1").arg(i);
    }

    // The page count runs before the first page is drawn, because the footer names the total. The
    // cursor stands on row 1 when it begins.
    int PRINTSTART(RPPRINTER* p) override
    {
        ++starts;
        nZeile = 1;
        COUNTPAGES(p);
        return -1;
    }
    // Dropping the rows here makes the order of calls testable: if the end came between two
    // preview passes, the second pass would draw nothing.
    int PRINTEND(RPPRINTER*) override
    {
        ++ends;
        rows.clear();
        return -1;
    }
    // Also called with `draw` false. Fonts, measurements and the final PROW are therefore the same
    // in both cases; only the output depends on `draw`. If the heights differed, counted and drawn
    // pages would break at different rows.
    int PRINTPAGEHEADER(RPPRINTER* p, bool draw) override
    {
        // The cursor still names the first row of this page, since no body row has been taken yet.
        // For 100 rows the entries are {1} and {53}.
        recordPageStart({nZeile});
        if (draw && !calculatorStyle())
            p->TEXTOUT(0, 0, QStringLiteral(" "));
        drawTitle(p, draw);
        p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
        // Measured in the plain font that the body uses as well, so that captions and cells share
        // their column edges. The height is taken afterwards from the bold italic font of the
        // captions.
        const double w = p->AVGCHARWIDTH();
        p->SETFONT(QStringLiteral("Arial"), 10, true, true, false);
        const double h = p->AVGCHARHEIGHT() * nZeilenFaktor;
        // Read only after the title block, which has moved the position down.
        const double y = p->PROW();
        if (draw) {
            double x = 0;
            for (const QString& caption : {QStringLiteral("Nr"), QStringLiteral("Text")}) {
                drawHeadingCell(p, y, x, x + 10 * w + w, h, x, 10 * w, caption);
                x += 10 * w + w;
            }
        }
        p->PROW(y + h);
        return -1;
    }
    void drawTitle(RPPRINTER* p, bool draw)
    {
        DRAWLISTENKOPF(p, draw, titleText, QStringLiteral("100 Zeilen zum Test"));
    }
    // Prints rows from the cursor on and returns -1 when the page is full with rows left, -2 when
    // the rows are through. An empty list returns -2 at once.
    int PRINTPAGEBODY(RPPRINTER* p, bool draw) override
    {
        p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
        const double rh = p->AVGCHARHEIGHT() * nZeilenFaktor;
        const double w = p->AVGCHARWIDTH();
        // Counts rows within this page, not within the list, so shading starts afresh on each page
        // and a page printed alone looks as it does in sequence.
        int k = 0;
        while (nZeile <= rows.size()) {
            // Tested before the row is taken, so the cursor stays on the row that did not fit and
            // the next page starts with it. Row 52 starts at 10.5344 and ends its text at 10.6944,
            // which fits; row 53 would end at 10.8864, past 10.8268.
            if (p->PROW() + p->AVGCHARHEIGHT() >= p->PRINTAREALENGTH())
                return -1;
            const double y = p->PROW();
            if (draw) {
                drawnRows << nZeile;
                double x = 0;
                const QStringList cells{QString::number(nZeile), rows.at(nZeile - 1)};
                for (int j = 0; j < cells.size(); ++j) {
                    // The text is inset by half a character. The last two arguments are the row's
                    // place on the page from 0 and the column number from 1; shading by row or by
                    // column rests on them.
                    drawBodyCell(p, y, x, x + 10 * w + w, rh, x + w / 2, 10 * w, cells[j], j == 0 ? 2 : 0, k, j + 1);
                    x += 10 * w + w;
                }
            }
            // Moves on without `draw` too, or the count would never fill a page.
            p->PROW(y + rh);
            ++k;
            ++nZeile;
        }
        return -2;
    }

    QString titleText = QStringLiteral("Testliste");

protected:
    // The count uses the same cursor as the drawing, so it is set to the first row before the
    // count and again after it.
    void countStart() override { nZeile = 1; }
    bool dataRemain() const override { return nZeile <= rows.size(); }
    void countEnd() override { nZeile = 1; }
    // Takes an entry in the form PRINTPAGEHEADER records it: one value, the first row of the page.
    void gotoPageStart(const QVariantList& entry) override { nZeile = entry.value(0).toInt(); }
};

// What two pages are compared by; kind, font and fill are left out.
struct Op {
    QString text;
    QRectF box;
};

QList<Op> opsOf(const FakePrinterDevice::Page& page)
{
    QList<Op> out;
    for (const auto& op : page.ops)
        out.append({op.text, op.box});
    return out;
}

// The anchored pattern takes "Zeile 12" but not the subtitle "100 Zeilen zum Test", the captions
// or the row numbers.
QStringList dataRows(const FakePrinterDevice::Page& page)
{
    return page.texts().filter(QRegularExpression(QStringLiteral("^Zeile \\d+$")));
}

class ReportTest : public listreport::RecordingDeviceFixture<VelkaroTest> {
protected:
    void SetUp() override
    {
        RecordingDeviceFixture::SetUp();
        ReportEnvironment env;
        // The trailing blanks are deliberate: the title block is expected to show the name without
        // them.
        env.clientName = [] { return QStringLiteral("Familie Muster   "); };
        // Looks into `ini` at the time of the call, so a test can change the switches after SetUp.
        env.runtimeValue = [this](const QString& key) { return ini.value(key); };
        setReportEnvironment(env);
        print::setPrinterDeviceFactory([this](QWidget*, print::PrintCallbacks* client) {
            auto d = std::make_unique<FakePrinterDevice>(client);
            // Both answers are copied when the device is built; a test sets them before it creates
            // the list.
            d->valid = printerValid;
            d->dialogAnswer = dialogAnswer;
            return scripted(std::move(d));
        });
    }

    bool printerValid = true;
    bool dialogAnswer = true;
};

} // namespace

// Fake metrics: Arial 12 bold 0.192 in, Arial 10 0.16 in high. Title block
// 0.192 x 1.2 + 2 x 0.16 = 0.5504, caption row 0.192, so rows start at 0.7424
// and go on in steps of 0.192 while row + 0.16 < 10.8268 (A4 less 22 mm):
// 52 rows a page, 100 rows on two pages.
TEST_F(ReportTest, HundredRowsPageByPage)
{
    TestList list(100);
    list.run();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(list.nSeiten, 2u);
    // One entry for each counted page: page 2 starts at 1 + 52 = 53.
    EXPECT_EQ(list.aSeiten, (QList<QVariantList>{{1}, {53}}));
    const auto pages = device->pagesOfPass(1);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(dataRows(pages[0]).size(), 52);
    EXPECT_EQ(dataRows(pages[0]).first(), QStringLiteral("Zeile 1"));
    EXPECT_EQ(dataRows(pages[1]).first(), QStringLiteral("Zeile 53"));
    EXPECT_EQ(dataRows(pages[1]).last(), QStringLiteral("Zeile 100"));
    EXPECT_TRUE(pages[0].hasText(QStringLiteral("Seite: 1 von 2")));
    EXPECT_TRUE(pages[1].hasText(QStringLiteral("Seite: 2 von 2")));

    // Title block: program name and title, client and date.
    EXPECT_EQ(pages[1].textsAtRow(0), (QStringList{" ", "Velkaro Testliste", "Mandant: Familie Muster"}));
    // The second title line lies 1.2 heights of the 12-point bold font below the first: 0.192 x
    // 1.2 = 0.2304.
    EXPECT_EQ(pages[1].textsAtRow(0.192 * 1.2),
              (QStringList{"100 Zeilen zum Test", "Datum: 15.06.2024"}));

    // Footer: right-aligned, a third of a character height above the bottom.
    const QString footer = QStringLiteral("Seite: 2 von 2");
    for (const auto& op : pages[1].ops) {
        if (op.text != footer)
            continue;
        EXPECT_NEAR(op.box.top(), device->PRINTAREALENGTH() - 0.16 / 3, 1e-9);
        // Fake characters are 0.075 in wide, so the 14 characters of the footer take 1.05 in and
        // must end at the right edge.
        EXPECT_NEAR(op.box.left() + footer.size() * 0.075, device->PRINTAREAWIDTH(), 1e-9);
    }
    EXPECT_EQ(list.starts, 1);
    EXPECT_EQ(list.ends, 1);
}

// Page 2 needs the cursor at row 53 although page 1 is not printed; the recorded page starts make
// that possible.
TEST_F(ReportTest, PageTwoAloneLooksAsInSequence)
{
    TestList all(100, false);
    dialogAnswer = true;
    all.run();
    const auto sequence = device->pagesOfPass(1);
    ASSERT_EQ(sequence.size(), 2);

    printFrom = printTo = 2;
    TestList alone(100, false);
    alone.run();
    const auto single = device->pagesOfPass(1);
    ASSERT_EQ(single.size(), 1);
    // The page keeps its number within the list instead of becoming page 1.
    EXPECT_EQ(single[0].number, 2);
    const auto a = opsOf(sequence[1]);
    const auto b = opsOf(single[0]);
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text);
        EXPECT_EQ(a[i].box, b[i].box);
    }
}

// Two passes over the same data must draw 1 to 100 twice. A cursor left at 101 would make the
// second pass empty, and so would an early PRINTEND.
TEST_F(ReportTest, PreviewRendersAgainWithoutLosingOrDoublingRows)
{
    previewPasses = 2;
    TestList list(100);
    list.run();
    QList<int> once;
    for (int i = 1; i <= 100; ++i)
        once << i;
    EXPECT_EQ(list.drawnRows, once + once);
    EXPECT_EQ(device->pagesOfPass(2).size(), 2);
    EXPECT_EQ(list.starts, 1);
    EXPECT_EQ(list.ends, 1);
    EXPECT_TRUE(list.rows.isEmpty()); // released at the end
}

TEST_F(ReportTest, PageJumpsCompareWithThePageBeingLeft)
{
    // 250 rows: pages begin at rows 1, 53, 105, 157, 209.
    previewPasses = 0;
    // Numbers outside the list go to its nearest end: 32000 and 7 show page 5, 0 and -5 show page
    // 1. The order mixes jumps forward and back.
    visits = {3, 1, 32000, 2, 0, 4, -5, 7};
    TestList list(250);
    list.run();
    ASSERT_EQ(list.nSeiten, 5u);
    struct Shown { int page; QString firstRow; };
    const QList<Shown> expected = {
        {3, "Zeile 105"}, {1, "Zeile 1"}, {5, "Zeile 209"}, {2, "Zeile 53"},
        {1, "Zeile 1"}, {4, "Zeile 157"}, {1, "Zeile 1"}, {5, "Zeile 209"},
    };
    ASSERT_EQ(device->pages.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(device->pages[i].number, expected[i].page) << "visit " << visits[i];
        EXPECT_EQ(dataRows(device->pages[i]).first(), expected[i].firstRow) << "visit " << visits[i];
    }
    EXPECT_TRUE(device->pages[0].hasText(QStringLiteral("Seite: 3 von 5")));
}

// Calls PRINTSETPAGE directly after the preview. The device's page stays 5 throughout, and the
// cursor shows whether a call moved the data.
TEST_F(ReportTest, JumpPastTheLastCountedPageKeepsTheData)
{
    // 250 rows on five pages; the preview shows the last one.
    previewPasses = 0;
    visits = {5};
    TestList list(250);
    list.run();
    ASSERT_EQ(list.printer()->CURRENTPAGENUMBER(), 5);
    // 251 for 250 rows, so no data remain.
    const int after = list.nZeile; // behind the last row
    // Forward from the last recorded page: the page number goes on, the data stay.
    EXPECT_EQ(list.PRINTSETPAGE(list.printer(), 7), 6);
    EXPECT_EQ(list.nZeile, after);
    // Back from page 5 to 3: the start of page 3.
    EXPECT_EQ(list.PRINTSETPAGE(list.printer(), 3), 3);
    // Two full pages lie before page 3: 1 + 2 x 52 = 105.
    EXPECT_EQ(list.nZeile, 105);
    // The page being shown again: nothing changes.
    EXPECT_EQ(list.PRINTSETPAGE(list.printer(), 5), 3);
    EXPECT_EQ(list.nZeile, 105);
}

// Upper and lower case do not matter, and a missing or empty value leaves the default: rows
// shaded, grid and column shading off. Thus an empty ZeileGrau still shades the rows, while "nein"
// in any of the tested spellings turns that off.
TEST_F(ReportTest, PrintSwitchesFromTheIniFile)
{
    struct Case { QHash<QString, QString> values; bool grid, rows, columns; };
    const QList<Case> cases = {
        {{}, false, true, false},
        {{{"Gitter", "ja"}, {"SpalteGrau", "Ja"}}, true, true, true},
        {{{"Gitter", "JA"}, {"ZeileGrau", "nein"}}, true, false, false},
        {{{"ZeileGrau", "Nein"}, {"SpalteGrau", "JA"}}, false, false, true},
        {{{"ZeileGrau", ""}, {"Gitter", "NEIN"}}, false, true, false},
        {{{"ZeileGrau", "Ja"}, {"SpalteGrau", "nein"}}, false, true, false},
    };
    for (const Case& c : cases) {
        ini = c.values;
        TestList list(3);
        list.run();
        EXPECT_EQ(list.lGitter, c.grid) << c.values.keys().join(',').toStdString();
        EXPECT_EQ(list.lZeileGrau, c.rows) << c.values.keys().join(',').toStdString();
        EXPECT_EQ(list.lSpalteGrau, c.columns) << c.values.keys().join(',').toStdString();
    }
}

TEST_F(ReportTest, MarginsAndPreviewArguments)
{
    // Margins are in tenths of a millimetre; divided by 254 they give the inches of the device, so
    // 100 is 10 mm or about 0.3937 in. The default portrait case loses 100 + 120 at top and
    // bottom, the 22 mm used in the row count above.
    struct Case { bool calculator, landscape; double top, bottom, left, right; QStringList args; };
    const QList<Case> cases = {
        {false, false, 100, 120, 140, 100, {"Report", "Report.PRN", "Seitenansicht", "Printing...", "1", "0", "0", "1", "0"}},
        {false, true, 140, 120, 100, 100, {"Report", "Report.PRN", "Seitenansicht", "Printing...", "1", "0", "0", "3", "0"}},
        {true, false, 100, 100, 150, 100, {"Report", "PRINT.PRN", "Seitenansicht", "Printing...", "1", "0", "0", "1", "0"}},
        {true, true, 200, 120, 150, 100, {"Report", "PRINT.PRN", "Seitenansicht", "Printing...", "1", "0", "0", "1", "0"}},
    };
    for (const Case& c : cases) {
        TestList list(3, true, c.landscape);
        list.setCalculatorStyle(c.calculator);
        list.run();
        EXPECT_EQ(device->PAPERSIZE(), 9);
        EXPECT_EQ(device->UNITOFMEASURE(), 1);
        EXPECT_EQ(device->LANDSCAPE(), c.landscape);
        EXPECT_DOUBLE_EQ(device->TOPMARGIN(), c.top / 254.0);
        EXPECT_DOUBLE_EQ(device->BOTTOMMARGIN(), c.bottom / 254.0);
        EXPECT_DOUBLE_EQ(device->LEFTMARGIN(), c.left / 254.0);
        EXPECT_DOUBLE_EQ(device->RIGHTMARGIN(), c.right / 254.0);
        ASSERT_EQ(device->jobs.size(), 1);
        EXPECT_EQ(device->jobs[0].args, c.args);
    }
}

// Without preview the dialog comes first. Cancelling it must leave the report unstarted: neither
// PRINTSTART nor PRINTEND runs and no page exists. Confirming it adds the print job as the second
// entry.
TEST_F(ReportTest, PrinterDialogDecides)
{
    dialogAnswer = false;
    TestList cancelled(3, false);
    cancelled.run();
    ASSERT_EQ(device->jobs.size(), 1);
    EXPECT_EQ(device->jobs[0].kind, QStringLiteral("dialog"));
    EXPECT_EQ(cancelled.starts + cancelled.ends, 0);
    EXPECT_TRUE(device->pages.isEmpty());

    dialogAnswer = true;
    TestList printed(3, false);
    printed.run();
    ASSERT_EQ(device->jobs.size(), 2);
    EXPECT_EQ(device->jobs[1].args.mid(0, 3), (QStringList{"Report", "PRINT.PRN", "Ausdruck"}));
    EXPECT_EQ(device->pages.size(), 1);
    EXPECT_EQ(printed.ends, 1);
}

// An invalid printer ends the run silently: no job, no page, no call into the list and no message
// to the user.
TEST_F(ReportTest, NoUsablePrinterShowsAndSaysNothing)
{
    printerValid = false;
    TestList list(3);
    list.run();
    EXPECT_TRUE(device->jobs.isEmpty());
    EXPECT_TRUE(device->pages.isEmpty());
    EXPECT_EQ(list.starts + list.ends, 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.executed.isEmpty());
}

TEST_F(ReportTest, EmptyListShowsOnePage)
{
    TestList list(0);
    list.run();
    // A fatal failure inside a helper leaves only the helper; the macro ends this test as well,
    // before `pages[0]` is read.
    ASSERT_NO_FATAL_FAILURE(listreport::expectNoPageCounted(list, *device));
    EXPECT_TRUE(dataRows(device->pages[0]).isEmpty());
    EXPECT_TRUE(device->pages[0].hasText(QStringLiteral("Seite: 1 von 1")));
}

TEST_F(ReportTest, TitleBlockVariants)
{
    // Velkaro's block for a title of the calculator: date at the right of the
    // first line in 10 points, nothing at the right of the second.
    TestList talverona(1);
    // Calculator style stays off here; the changed title alone leads to the other layout.
    talverona.titleText = QStringLiteral("Talverona Kredit");
    talverona.run();
    const auto& p1 = device->pages[0];
    EXPECT_EQ(p1.textsAtRow(0), (QStringList{" ", "Velkaro Talverona Kredit", "Datum: 15.06.2024"}));
    // The second line follows at 0.16 x 1.2 = 0.192 instead of 0.2304, as the 10-point date was
    // set last in the first line.
    EXPECT_EQ(p1.textsAtRow(0.16 * 1.2), (QStringList{"100 Zeilen zum Test"}));

    // The calculator's own block: no program name, no blank, second line
    // below a 10-point row.
    TestList calculator(1);
    calculator.setCalculatorStyle(true);
    calculator.titleText = QStringLiteral("Talverona Kredit");
    calculator.run();
    const auto& p2 = device->pages[0];
    EXPECT_EQ(p2.textsAtRow(0), (QStringList{"Talverona Kredit", "Datum: 15.06.2024"}));
    EXPECT_EQ(p2.textsAtRow(0.16 * 1.2), (QStringList{"100 Zeilen zum Test"}));
    for (const auto& op : p2.ops)
        if (op.text == QStringLiteral("Talverona Kredit")) {
            EXPECT_TRUE(op.font.bold && op.font.points == 12);
        }
}

TEST_F(ReportTest, ShadingAndGridOfTheCells)
{
    // Finds the cell whose whole text is the row number and collects its neighbours with the same
    // top edge. The window runs from two operations before to three after, enough for frames drawn
    // before or after their text: two operations for a plain row, four for a framed one. No match
    // gives an empty list.
    auto cellsOfRow = [](const FakePrinterDevice::Page& page, const QString& number) {
        QList<FakePrinterDevice::Op> out;
        for (int i = 0; i < page.ops.size(); ++i)
            if (page.ops[i].text == number) {
                // the body row: rectangles and the two texts around this one
                for (int j = std::max(0, int(i) - 2); j < std::min(int(page.ops.size()), int(i) + 4); ++j)
                    if (qAbs(page.ops[j].box.top() - page.ops[i].box.top()) < 1e-9)
                        out.append(page.ops[j]);
                break;
            }
        return out;
    };
    using Kind = FakePrinterDevice::Op::Kind;
    const QColor grey = print::colors::lightGrey();

    // Defaults: every second row of a page shaded, no frames.
    {
        TestList list(4);
        list.run();
        auto row1 = cellsOfRow(device->pages[0], "1");
        auto row2 = cellsOfRow(device->pages[0], "2");
        ASSERT_EQ(row1.size(), 2);
        EXPECT_FALSE(row1[0].fill.has_value());
        ASSERT_EQ(row2.size(), 2);
        // Row 2 has index 1 on its page; row 1, with index 0, stays unshaded.
        EXPECT_EQ(row2[0].fill, grey);
        EXPECT_EQ(row2[1].fill, grey);
        // Captions without the grid: a grey text box, no frame.
        const auto& ops = device->pages[0].ops;
        for (int i = 0; i < ops.size(); ++i)
            if (ops[i].text == QStringLiteral("Nr")) {
                EXPECT_EQ(ops[i].fill, grey);
                EXPECT_NE(ops[i - 1].kind, Kind::Rect);
            }
    }
    // Grid and column shading, row shading off: odd columns grey, frames after the text.
    {
        ini = {{"Gitter", "JA"}, {"ZeileGrau", "NEIN"}, {"SpalteGrau", "JA"}};
        TestList list(4);
        list.run();
        auto row2 = cellsOfRow(device->pages[0], "2");
        ASSERT_EQ(row2.size(), 4);
        EXPECT_EQ(row2[0].kind, Kind::Text);
        EXPECT_EQ(row2[0].fill, grey);          // column 1
        EXPECT_EQ(row2[1].kind, Kind::Rect);
        EXPECT_FALSE(row2[1].fill.has_value()); // frame without fill
        EXPECT_EQ(row2[2].kind, Kind::Text);
        EXPECT_FALSE(row2[2].fill.has_value()); // column 2
    }
    // Calculator: white framed cells before the text, nothing shaded, framed grey captions.
    {
        // Both shadings are switched on to show that calculator style overrides them.
        ini = {{"ZeileGrau", "JA"}, {"SpalteGrau", "JA"}};
        TestList list(4);
        list.setCalculatorStyle(true);
        list.run();
        auto row2 = cellsOfRow(device->pages[0], "2");
        ASSERT_EQ(row2.size(), 4);
        EXPECT_EQ(row2[0].kind, Kind::Rect);
        EXPECT_EQ(row2[0].fill, print::colors::white());
        EXPECT_FALSE(row2[1].fill.has_value());
        // Starts false, so a caption that is never drawn fails the test too.
        bool captionFramed = false;
        const auto& ops = device->pages[0].ops;
        for (int i = 1; i < ops.size(); ++i)
            if (ops[i].text == QStringLiteral("Nr"))
                captionFramed = ops[i - 1].kind == Kind::Rect && ops[i - 1].fill == grey
                    && ops[i].font.bold && ops[i].font.italic;
        EXPECT_TRUE(captionFramed);
    }
}

// The same list on the Qt device into a PDF file, headless. With
// VELKARO_KEEP_PDF set to a file name the PDF is kept there (look at it with
// `pdftoppm -png -r 60 FILE page`).
TEST_F(ReportTest, HundredRowsIntoPdf)
{
    ASSERT_TRUE(ui::installFontSubstitutions().isEmpty());
    const QString file = path("Testliste.pdf");
    // Replaces the fixture's factory, so `device` and its recorded pages play no part here; the
    // checks use the list and the file.
    print::setPrinterDeviceFactory([file](QWidget* owner, print::PrintCallbacks* client) {
        return std::make_unique<print::QtPrinterDevice>(owner, client, file);
    });
    TestList list(100);
    list.run();
    EXPECT_EQ(list.nSeiten, 2u);
    EXPECT_EQ(list.printer()->pagesRendered(), 2);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QString bytes = QString::fromLatin1(pdf.readAll());
    // Counts page objects only: the character after "/Page" must not be an "s", which leaves out
    // the "/Pages" tree node.
    EXPECT_EQ(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 2);
    EXPECT_EQ(list.drawnRows.size(), 100);
    EXPECT_EQ(list.ends, 1);
    const QString keep = qEnvironmentVariable("VELKARO_KEEP_PDF");
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite an existing file.
        QFile::remove(keep);
        QFile::copy(file, keep);
    }
}

TEST_F(ReportTest, QtPreviewRendersTwiceWithoutLosingRows)
{
    ui::installFontSubstitutions();
    print::setPrinterDeviceFactory([](QWidget* owner, print::PrintCallbacks* client) {
        return std::make_unique<print::QtPrinterDevice>(owner, client);
    });
    TestList list(100);
    QList<int> pageCounts;
    // Stands in for the user while the preview dialog is open. Each updatePreview renders the
    // whole list once, so two calls give the two passes. Without a preview widget `pageCounts`
    // stays empty and the check below fails.
    dialogs.onExec = [&](QDialog* dlg) {
        auto* preview = dlg->findChild<QPrintPreviewWidget*>();
        if (!preview)
            return 0;
        for (int i = 0; i < 2; ++i) {
            preview->updatePreview();
            pageCounts << preview->pageCount();
        }
        return 0;
    };
    list.run();
    EXPECT_EQ(pageCounts, (QList<int>{2, 2}));
    QList<int> once;
    for (int i = 1; i <= 100; ++i)
        once << i;
    EXPECT_EQ(list.drawnRows, once + once);
    EXPECT_EQ(list.starts, 1);
    EXPECT_EQ(list.ends, 1);
}

// Uses the program's own environment instead of the fixture's: switches come from a real ini file
// and the client from the global name. SpalteGrau is not in the file and keeps its default.
TEST_F(ReportTest, VelkaroReadsTheIniFileAndTheClient)
{
    resetGlobals();
    QFile f(path("Velkaro.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[RunTime]\r\nGitter=ja\r\nZeileGrau=Nein\r\n");
    // Closed first so that the text is on disk before the ini object reads the file.
    f.close();
    INIFILESPEC iniFile(path("Velkaro.INI"));
    goIniDatei = &iniFile;
    gcMandantName = QStringLiteral("Haushalt Beispiel  ");
    installVelkaroReportEnvironment();
    TestList list(1);
    list.run();
    // The global points to a local object and must be cleared before that object goes out of
    // scope.
    goIniDatei = nullptr;
    EXPECT_TRUE(list.lGitter);
    EXPECT_FALSE(list.lZeileGrau);
    EXPECT_FALSE(list.lSpalteGrau);
    EXPECT_TRUE(device->pages[0].hasText(QStringLiteral("Mandant: Haushalt Beispiel")));
    // Leaves no client name behind for the tests that follow.
    resetGlobals();
}
