/*
 * Checks the printed report of a list control: which columns it takes over, how the items spread
 * over pages and how the calculator style is drawn. The fixture builds a list of three columns
 * before each test; the test adds its items, hands the list to the report and runs it. Results are
 * read back from the recording device as positioned texts and boxes, or from the finished file in
 * the PDF test. The report settles its columns in the constructor, so they have to be inspected
 * before run(), which empties them at its end.
 */
#include "reports/rptlistview.h"

#include "listreport_support.h"

#include "platform/ui/listview.h"

#include <QFontMetrics>

using namespace listreport;

namespace {

// Portrait, rows while two more fit above 10.83 in: 31 a page.

class ListViewReportTest : public ListReportTest {
protected:
    void SetUp() override
    {
        ListReportTest::SetUp();
        list = std::make_unique<LISTVIEW>();
        // The control keeps widths in pixels, the report in characters. Building the pixel widths
        // from the list's own font makes 12 * charPixels come back as 12 whatever font the machine
        // has; the lower bound of 1 keeps the visible columns from getting width 0.
        charPixels = std::max(1, QFontMetrics(list->font()).averageCharWidth());
        list->ADDCOLUMN(12 * charPixels, QStringLiteral("Betrag"), QStringLiteral("Betrag"), LVCFMT_RIGHT);
        // Width 0 makes this column hidden: it stays in aSpalten but must not reach the paper.
        list->ADDCOLUMN(0, QStringLiteral("Intern"), QStringLiteral("Intern"), LVCFMT_LEFT);
        list->ADDCOLUMN(10 * charPixels, QStringLiteral("Datum"), QStringLiteral("Datum"), LVCFMT_CENTER);
    }
    void TearDown() override
    {
        // The list goes before the base fixture it was set up after.
        list.reset();
        ListReportTest::TearDown();
    }
    // Appends n items numbered from 1. The hidden column gets a text too, so that a test can tell
    // if it is printed by mistake.
    void addItems(int n)
    {
        for (int i = 1; i <= n; ++i) {
            auto* item = new LISTVIEWITEM;
            item->SETTEXT(QStringLiteral("%1,00").arg(i), QStringLiteral("Betrag"));
            item->SETTEXT(QStringLiteral("verborgen"), QStringLiteral("Intern"));
            item->SETTEXT(QStringLiteral("Zahlung %1").arg(i), QStringLiteral("Datum"));
            list->ADDITEM(item);
        }
    }
    std::unique_ptr<LISTVIEW> list;
    int charPixels = 1;
};

} // namespace

TEST_F(ListViewReportTest, ColumnsFromTheControl)
{
    addItems(3);
    // The empty column list makes the report take every column from the control.
    RPTLISTVIEW report(nullptr, true, {}, list.get(), QStringLiteral("Talverona Kredit"), QStringLiteral("Kreditsumme"));
    // Completed before the run, names in place of numbers.
    ASSERT_EQ(report.aSpalten.size(), 3);
    EXPECT_EQ(report.aSpalten[0].caption, QStringLiteral("Betrag"));
    EXPECT_EQ(report.aSpalten[0].alignment, 2);
    EXPECT_DOUBLE_EQ(report.aSpalten[0].width, 12);
    // GETCOLUMN counts from 1, aSpalten from 0.
    EXPECT_EQ(report.aSpalten[0].column.toString(), list->GETCOLUMN(1)->NAMESYM());
    EXPECT_DOUBLE_EQ(report.aSpalten[1].width, 0);
    EXPECT_EQ(report.aSpalten[2].alignment, 1);
    report.run();
    const Page& page = device->pages.at(0);
    EXPECT_EQ(page.textsAtRow(0.8), (QStringList{"Betrag", "Datum"}));
    EXPECT_FALSE(page.hasText(QStringLiteral("Intern")));
    EXPECT_FALSE(page.hasText(QStringLiteral("verborgen")));
    const Op* amount = findText(page, QStringLiteral("1,00"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->alignment, 2);
    EXPECT_NEAR(amount->box.left(), 0.05, 1e-9);
    EXPECT_NEAR(amount->box.width(), 1.2, 1e-9);
    // The hidden column takes no room: the date follows the amount directly.
    const Op* date = findText(page, QStringLiteral("Zahlung 1"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->alignment, 1);
    // 12 characters and a gap of one, at 0.1 in each, give 1.3 in; the text starts half a
    // character, 0.05 in, further on.
    EXPECT_NEAR(date->box.left(), 1.3 + 0.05, 1e-9);
    EXPECT_NEAR(date->box.top(), firstRow, 1e-9);
    // Row shading of the program (no INI keys): the second row grey.
    EXPECT_FALSE(amount->fill.has_value());
    EXPECT_EQ(findText(page, QStringLiteral("2,00"))->fill, print::colors::lightGrey());
    // The blank text on the top line belongs to the normal style; the calculator style test
    // expects it to be absent.
    EXPECT_TRUE(page.textsAtRow(0).contains(QStringLiteral(" ")));
    EXPECT_TRUE(report.aSpalten.isEmpty()); // released at the end
}

TEST_F(ListViewReportTest, CreatorsValuesStandOnlyEmptyOnesComeFromTheControl)
{
    addItems(1);
    // The first column gives caption and width but no alignment, and names its column by number;
    // the second lacks only the caption and names its column by symbol.
    RPTLISTVIEW report(nullptr, true,
                       {{QStringLiteral("Datum der Zahlung"), 20, 0, 3}, {QString(), 5, 2, QStringLiteral("Betrag")}},
                       list.get(), QStringLiteral("Liste"));
    ASSERT_EQ(report.aSpalten.size(), 2);
    EXPECT_EQ(report.aSpalten[0].caption, QStringLiteral("Datum der Zahlung"));
    EXPECT_DOUBLE_EQ(report.aSpalten[0].width, 20);
    EXPECT_EQ(report.aSpalten[0].alignment, 1); // 0 counts as empty
    EXPECT_EQ(report.aSpalten[0].column.toString(), list->GETCOLUMN(3)->NAMESYM());
    EXPECT_EQ(report.aSpalten[1].caption, QStringLiteral("Betrag"));
    EXPECT_DOUBLE_EQ(report.aSpalten[1].width, 5);
    EXPECT_EQ(report.aSpalten[1].alignment, 2);
    report.run();
    // The creator's order of columns wins over the control's, where the amount comes first.
    EXPECT_EQ(device->pages.at(0).textsAtRow(firstRow), (QStringList{"Zahlung 1", "1,00"}));
}

TEST_F(ListViewReportTest, PagesOfThirtyOneItems)
{
    struct Case { int items; quint32 pages; int lastPageRows; };
    // 62 items fill two pages exactly and must not start a third; the 63rd does. With no items the
    // report counts 0 pages, yet the device still receives one, hence the max() below.
    for (const Case& c : {Case{62, 2, 31}, Case{63, 3, 1}, Case{0, 0, 0}}) {
        // The list outlives each round, so the items of the previous case have to go first.
        list->DELETEALL();
        addItems(c.items);
        RPTLISTVIEW report(nullptr, true, {}, list.get(), QStringLiteral("Liste"));
        report.run();
        EXPECT_EQ(report.nSeiten, c.pages) << c.items;
        const auto pages = device->pagesOfPass(1);
        ASSERT_EQ(pages.size(), std::max<int>(1, int(c.pages))) << c.items;
        EXPECT_EQ(textsMatching(pages.last(), QStringLiteral("^Zahlung \\d+$")).size(), c.lastPageRows);
        if (c.pages >= 2) {
            EXPECT_EQ(textsMatching(pages[0], QStringLiteral("^Zahlung \\d+$")).size(), 31);
            // The entry of page 2 is the number of its first item, 31 + 1.
            EXPECT_EQ(report.aSeiten.at(1), QVariantList{32u});
            // The last row of a full page ends more than a row above the end.
            const Op* last = findText(pages[0], QStringLiteral("Zahlung 31"));
            EXPECT_NEAR(last->box.top(), firstRow + 30 * rowHeight, 1e-9);
            // Room for two rows, counted from the top of the last one, is what the page rule asks
            // for.
            EXPECT_LT(last->box.top() + 2 * rowHeight, portraitLength);
        }
    }
}

TEST_F(ListViewReportTest, CalculatorStyleFramesEverythingAndShadesNothing)
{
    // Both shadings are switched on to show that the calculator style overrides them.
    ini = {{"ZeileGrau", "JA"}, {"SpalteGrau", "JA"}};
    addItems(4);
    RPTLISTVIEW report(nullptr, true, {}, list.get(), QStringLiteral("Talverona Sparen"), QStringLiteral("Zahlung: 100,00 €"));
    report.setCalculatorStyle(true);
    report.run();
    const Page& page = device->pages.at(0);
    EXPECT_FALSE(page.textsAtRow(0).contains(QStringLiteral(" ")));
    int captionBoxes = 0, cellBoxes = 0;
    for (int i = 0; i < page.ops.size(); ++i) {
        const Op& op = page.ops[i];
        // A filled text would be shading; in this style colour comes from the boxes alone. Empty
        // texts are left out of the check.
        if (op.kind == Op::Text && !op.text.isEmpty() && op.fill)
            ADD_FAILURE() << "grey text " << op.text.toStdString();
        if (op.kind != Op::Rect)
            continue;
        // Keeps the look at the following operation inside the list should a box be the last one.
        ASSERT_LT(i + 1, page.ops.size());
        if (op.fill == print::colors::lightGrey())
            ++captionBoxes;
        else if (op.fill == print::colors::white())
            ++cellBoxes;
        EXPECT_EQ(page.ops[i + 1].kind, Op::Text); // the box comes before its text
    }
    EXPECT_EQ(captionBoxes, 2);
    // 4 items in 2 visible columns; the hidden one gets neither a caption box nor cell boxes.
    EXPECT_EQ(cellBoxes, 8);
    // Talvero's caption boxes reach a bold character past the text.
    for (const Op& op : page.ops)
        if (op.kind == Op::Rect && op.fill == print::colors::lightGrey() && op.box.left() == 0) {
            // The first column is 12 characters or 1.2 in wide, plus one bold character of 0.1 in.
            EXPECT_NEAR(op.box.right(), 1.2 + 0.1, 1e-9);
        }
}

TEST_F(ListViewReportTest, CalculatorListIntoPdf)
{
    addItems(70);
    const QString file = path(QStringLiteral("Talverona.pdf"));
    usePdf(file);
    RPTLISTVIEW report(nullptr, true, {}, list.get(), QStringLiteral("Talverona Kredit"),
                       QStringLiteral("Kreditsumme: 10.000,00 €, Zahlung: 200,00 €, monatlich"));
    report.setCalculatorStyle(true);
    report.run();
    // The count depends on the metrics of the PDF device, so only a lower bound is fixed here; the
    // file must then hold exactly the pages the report counted.
    EXPECT_GE(report.nSeiten, 2u);
    EXPECT_EQ(pdfPages(file, QStringLiteral("rptlistview")), int(report.nSeiten));
}
