/*
 * Runs RPTGRAPHIK against recording printer devices and checks the pages it draws. The expected
 * charts come from calling the chart printing functions directly on a second device with the same
 * page setup, so the tests hold no chart coordinates of their own. The fixture's factory hands a
 * fixed-metrics device to the report and keeps a plain pointer for the test to read afterwards.
 * The last two tests swap in a factory for the Qt device, one to compare repeated preview renders,
 * the other to count the pages of a written PDF.
 */
#include "reports/chartbar.h"
#include "reports/chartcolumn.h"
#include "reports/chartline.h"
#include "reports/chartreport.h"

#include "charttestsupport.h"
#include "platform/print/qtprinterdevice.h"
#include "platform/rt/dates.h"
#include "platform/ui/fonts.h"

#include <QFile>
#include <QPrintPreviewWidget>
#include <QRegularExpression>

using Op = print::FakePrinterDevice::Op;

namespace {

// Flattens an op to one string so that whole pages compare as string lists and a mismatch prints
// readably. Only kind, text, box (to six decimals) and fill take part; an op without a fill ends
// in an empty field.
QString opText(const Op& op)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(op.kind)
        .arg(op.text)
        .arg(op.box.left(), 0, 'f', 6)
        .arg(op.box.top(), 0, 'f', 6)
        .arg(op.box.right(), 0, 'f', 6)
        .arg(op.box.bottom(), 0, 'f', 6)
        .arg(op.fill ? op.fill->name() : QString());
}

QStringList opTexts(const QList<Op>& ops)
{
    QStringList out;
    for (const Op& op : ops)
        out << opText(op);
    return out;
}

const QString rest = QStringLiteral("Restliche Konten");

// The last row is the total of the three before it: 10 + 30 + 20 = 60, and 4 + 8 + 2 = 14 in the
// third element.
QList<ChartRow> sampleRows()
{
    return {{10, QStringLiteral("01.01.2024"), 4},
            {30, QStringLiteral("11.01.2024"), 8},
            {20, QStringLiteral("31.01.2024"), 2},
            {60, QStringLiteral("Gesamt"), 14}};
}

class ChartReportTest : public listreport::ReportEnvironmentFixture<VelkaroTest> {
protected:
    void SetUp() override
    {
        ReportEnvironmentFixture::SetUp();
        ReportEnvironment env;
        env.clientName = [] { return QStringLiteral("Familie Muster"); };
        setReportEnvironment(env);
        // The lambda captures the fixture, so the factory must not outlive it; the base fixture's
        // TearDown takes it back.
        print::setPrinterDeviceFactory([this](QWidget*, print::PrintCallbacks* client) {
            auto d = std::make_unique<ChartTestDevice>(client);
            device = d.get();
            return d;
        });
    }
    // The ops a drawer leaves on a landscape page below the title block.
    template <class Draw>
    static QStringList direct(Draw draw)
    {
        // Landscape and the start at row 0.8 must match where the report begins its chart under
        // the title block, or every box compared would be shifted.
        ChartTestDevice d;
        d.setUpPage(true);
        d.PROW(0.8);
        draw(&d);
        return opTexts(d.allOps());
    }

    // Not owned: the unique_ptr goes to whoever called the factory. Each new device overwrites the
    // pointer, so the tests read it while the report it belongs to is still in scope.
    ChartTestDevice* device = nullptr;
};

} // namespace

TEST_F(ChartReportTest, TypeCodeChoosesChartAndMode)
{
    const QList<ChartRow> rows = sampleRows();
    const QList<QColor> colours = chart::reportColours();
    enum Kind { Bar, Column, Line };
    // The tens of the type code choose the chart and the units its mode: 5 is a bar chart in mode
    // 5, 12 a column chart in mode 2, 21 a line chart in mode 1.
    const QList<std::tuple<int, Kind, int>> cases{
        {0, Bar, 0},     {1, Bar, 1},     {5, Bar, 5},       {9, Bar, 9},
        {10, Column, 0}, {11, Column, 1}, {12, Column, 2},   {13, Column, 3},
        {19, Column, 9}, {20, Line, 0},   {21, Line, 1}};
    for (const auto& [type, kind, mode] : cases) {
        RPTGRAPHIK report(nullptr, true, QStringLiteral("Konten"), QStringLiteral("2024"), rest,
                          type, true, false, rows);
        report.run();
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->pages.size(), 1) << type;
        const QStringList page = opTexts(device->pages[0].ops);
        QStringList expected;
        switch (kind) {
        case Bar:
            expected = direct([&](ChartTestDevice* d) {
                chart::printBarChart(d, true, rows, false, false, colours, mode, rest);
            });
            break;
        case Column:
            expected = direct([&](ChartTestDevice* d) {
                chart::printColumnChart(d, rows, std::nullopt, false, colours, mode);
            });
            break;
        case Line:
            expected = direct([&](ChartTestDevice* d) { chart::printLineChart(d, rows, mode); });
            break;
        }
        // An empty expectation would match the empty tail of any page, so it has to fail here
        // first.
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_GT(page.size(), expected.size());
        // The title block's ops come first on the page, so only the tail is compared: with 5 title
        // ops and 20 chart ops, mid(5) is the chart.
        EXPECT_EQ(page.mid(page.size() - expected.size()), expected) << type;
        // No "Seite: " footer on a chart page.
        EXPECT_TRUE(device->pages[0].texts().filter(QStringLiteral("Seite")).isEmpty());
        // The report and its device end with this pass; with the pointer cleared, the null check
        // above proves that the next report asked the factory for a device.
        device = nullptr;
    }
}

TEST_F(ChartReportTest, TitleBlockPageAndColours)
{
    RPTGRAPHIK report(nullptr, true, std::nullopt, QStringLiteral("Übersicht"), rest, 11, true,
                      true, sampleRows());
    // Both page counters already stand at 1 before run().
    EXPECT_EQ(report.nSeite, 1u);
    EXPECT_EQ(report.nSeiten, 1u);
    // The title was passed as nullopt, which gives this default.
    EXPECT_EQ(report.CTITEL, QStringLiteral("Datenliste"));
    EXPECT_FALSE(report.LZWEI);
    ASSERT_EQ(report.AFARBEN.size(), 12);
    // Pairs of 1-based position and standard colour number; the orders differ from the third entry
    // on, where AFARBEN[2] is standard colour 4.
    for (auto [index, number] : QList<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 4}, {4, 6}, {5, 5}, {6, 3}})
        EXPECT_EQ(report.AFARBEN[index - 1], chart::standardColour(number));
    EXPECT_EQ(report.AFARBEN[6], QColor(153, 102, 51));
    EXPECT_EQ(report.AFARBEN[11], QColor(55, 159, 159));
    report.run();
    ASSERT_EQ(device->pages.size(), 1);
    const auto& page = device->pages[0];
    EXPECT_TRUE(page.hasText(QStringLiteral("Velkaro Datenliste")));
    EXPECT_TRUE(page.hasText(QStringLiteral("Übersicht")));
    EXPECT_TRUE(page.hasText(QStringLiteral("Mandant: Familie Muster")));
    // 10 + 30 + 20 + 60 = 120: the sum column adds up every row handed over, the total row
    // included.
    EXPECT_TRUE(page.hasText(QStringLiteral("120,00"))); // the sum column, with decimals
    EXPECT_EQ(page.ops[0].text, QStringLiteral(" "));
    EXPECT_EQ(report.aSeiten, (QList<QVariantList>{{1}}));
    EXPECT_EQ(device->jobs[0].kind, QStringLiteral("preview"));
    // Counted from 0, position 7 is viewCode in PRINTPREVIEW's parameter list. value() gives an
    // empty string for a missing entry, so a shorter list fails the comparison instead of reading
    // out of bounds.
    EXPECT_EQ(device->jobs[0].args.value(7), QStringLiteral("3"));
}

TEST_F(ChartReportTest, SecondSeriesOnlyWhenHandedOver)
{
    // The rows carry a third element; without a second series one column a row.
    RPTGRAPHIK one(nullptr, false, QStringLiteral("T"), QString(), rest, 10, true, false,
                   sampleRows());
    one.run();
    EXPECT_EQ(device->opsOf(Op::Rect).size(), 4);
    // The second constructor argument is false here and leads to a dialog job; true gave a preview
    // job in the test above.
    EXPECT_EQ(device->jobs.value(0).kind, QStringLiteral("dialog"));

    RPTGRAPHIK two(nullptr, true, QStringLiteral("T"), QString(), rest, 10, true, false,
                   sampleRows(), QList<double>{1, 2, 3, 4});
    EXPECT_TRUE(two.LZWEI);
    two.run();
    // The factory has moved the pointer on to the second report's device. Four rows with two
    // series make 8 rectangles, drawn row by row, so index 1 is the first row's second series.
    const auto rects = device->opsOf(Op::Rect);
    ASSERT_EQ(rects.size(), 8);
    // The second series in the window's second colour.
    EXPECT_EQ(rects[1].fill, chart::standardColour(2));
}

TEST_F(ChartReportTest, NoRowsPrintTheTitleBlockOnly)
{
    // One type code for each chart kind: bar, column and line.
    for (int type : {1, 11, 20}) {
        RPTGRAPHIK report(nullptr, true, QStringLiteral("Leer"), QString(), rest, type, true, false,
                          {});
        report.run();
        ASSERT_EQ(device->pages.size(), 1);
        EXPECT_EQ(device->pages[0].ops.size(), 5) << type; // blank, title, client, line 2, date
        EXPECT_TRUE(device->pages[0].hasText(QStringLiteral("Velkaro Leer")));
    }
}

namespace {
// The Qt device, recording what each render draws.
class RecordingQtDevice : public print::QtPrinterDevice {
public:
    using QtPrinterDevice::QtPrinterDevice;
    // Grows over all renders until the test clears it.
    QStringList ops;

protected:
    static QString box(const QRectF& r)
    {
        return QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    }
    // Each override notes the call and then passes it on, so the preview is still painted. Font,
    // alignment and pen are not noted, so a difference in those alone goes unnoticed.
    void drawTextBox(const QRectF& b, const QString& text, int alignment,
                     const print::FontSpec& font, std::optional<QColor> background, bool clip) override
    {
        ops << QStringLiteral("T %1 %2").arg(text, box(b));
        QtPrinterDevice::drawTextBox(b, text, alignment, font, background, clip);
    }
    void drawRect(const QRectF& b, const print::PenSpec& pen, std::optional<QColor> fill) override
    {
        ops << QStringLiteral("R %1 %2").arg(box(b), fill ? fill->name() : QString());
        QtPrinterDevice::drawRect(b, pen, fill);
    }
    void drawLine(const QPointF& from, const QPointF& to, const print::PenSpec& pen) override
    {
        // The rectangle only carries the two end points; it is not normalized, so a line running
        // up or to the left keeps its direction in the record.
        ops << QStringLiteral("L %1").arg(box(QRectF(from, to)));
        QtPrinterDevice::drawLine(from, to, pen);
    }
};

QList<ChartRow> twelveMonths()
{
    QList<ChartRow> rows;
    // April is negative, so the charts also have to draw a value below zero.
    const double values[] = {320, 280, 410, -120, 260, 300, 515, 240, 180, 390, 275, 450};
    for (int i = 0; i < 12; ++i)
        rows.append(ChartRow{values[i], rt::monthName(i + 1), std::nullopt});
    return rows;
}
} // namespace

TEST_F(ChartReportTest, QtPreviewRendersTheSameChartTwice)
{
    ui::installFontSubstitutions();
    RecordingQtDevice* made = nullptr;
    print::setPrinterDeviceFactory([&made](QWidget* owner, print::PrintCallbacks* client) {
        auto d = std::make_unique<RecordingQtDevice>(owner, client);
        made = d.get();
        return d;
    });
    QList<QStringList> passes;
    // Takes the place of the user in the preview dialog. updatePreview() makes the widget request
    // its pages again, and clearing the ops before it leaves exactly one render in each pass.
    // Without a widget or device no pass is stored, and the size check after run() fails.
    dialogs.onExec = [&](QDialog* dlg) {
        auto* preview = dlg->findChild<QPrintPreviewWidget*>();
        if (!preview || !made)
            return 0;
        for (int i = 0; i < 2; ++i) {
            made->ops.clear();
            preview->updatePreview();
            passes << made->ops;
        }
        return 0;
    };
    RPTGRAPHIK report(nullptr, true, QStringLiteral("Kategorien"), QStringLiteral("Jahr 2024"),
                      rest, 11, true, false, twelveMonths());
    report.run();
    ASSERT_EQ(passes.size(), 2);
    // Keeps two empty or nearly empty renders from passing as equal.
    EXPECT_GT(passes[0].size(), 12);
    EXPECT_EQ(passes[0], passes[1]);
}

// The chart into a PDF file through the Qt device. With VELKARO_KEEP_PDF set
// to a file name the PDF is kept there (look at it with
// `pdftoppm -png -r 60 FILE page`).
TEST_F(ChartReportTest, ColumnChartIntoPdf)
{
    ASSERT_TRUE(ui::installFontSubstitutions().isEmpty());
    const QString file = path("Grafik.pdf");
    print::setPrinterDeviceFactory([file](QWidget* owner, print::PrintCallbacks* client) {
        return std::make_unique<print::QtPrinterDevice>(owner, client, file);
    });
    // The integer is 0 both for an unset variable and for type 0, hence the separate check whether
    // it is set; unset means type 11.
    const int type = qEnvironmentVariableIntValue("VELKARO_CHART_TYPE");
    RPTGRAPHIK report(nullptr, true, QStringLiteral("Kategorien"), QStringLiteral("Jahr 2024"),
                      rest, qEnvironmentVariableIsSet("VELKARO_CHART_TYPE") ? type : 11, true,
                      false, twelveMonths());
    report.run();
    EXPECT_EQ(report.printer()->pagesRendered(), 1);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so the PDF's binary parts cannot upset the search.
    const QString bytes = QString::fromLatin1(pdf.readAll());
    // [^s] leaves out the /Pages nodes of the page tree, so only single page objects count.
    EXPECT_EQ(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 1);
    const QString keep = qEnvironmentVariable("VELKARO_KEEP_PDF");
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so the earlier copy has to go first.
        QFile::remove(keep);
        QFile::copy(file, keep);
    }
}
