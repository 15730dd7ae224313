#include "reports/chartcolumn.h"
#include "reports/chartwindow.h"

#include "charttestsupport.h"
#include "platform/rt/dates.h"

#include <QRegularExpression>

using chart::Item;


TEST_F(ChartWindowTest, QuarterOfALabel)
{
    const QList<std::pair<const char*, int>> cases{
        {"Februar", 1}, {"Mai", 2}, {"30.09.2023", 3}, {"Oktober", 4}, {"01.01.2024", 1},
        {"Woche 3", 0}, {"März", 1}, {"Juli", 3}, {"Dezember", 4}, {"15.05.2015", 2},
        {"2015", 0}, {"Summe", 0}, {"KW05", 0}, {"", 0}, {"jan", 0},
        // Dates read by their digits, and the other forms a date is typed in.
        {"31.12.2023", 4}, {"31.06.2023", 0}, {"29.02.2023", 0}, {"29.02.2024", 1}, {"15.13.2024", 0},
        {"1.7.2024", 3}, {"01.04.24", 2}, {" 01.10.2024", 4}, {"01.1a.2024", 0}};
    for (const auto& [label, q] : cases)
        EXPECT_EQ(win->SETBRUSHNR(QString::fromUtf8(label)), q) << label;
}

TEST(ChartValueText, PicturesWithAndWithoutDecimals)
{
    const QList<std::tuple<double, bool, const char*>> cases{
        {40, false, "40"},           {-20, false, "-20"},          {-120, false, "-120"},
        {1500000, false, "1.500.000"}, {-1234.5, true, "-1.234,50"}, {98765.4, true, "98.765,40"},
        {0, false, "0"},             {-0.004, true, "0,00"},       {2.5, false, "3"},
        // Beyond the picture's nine places (the sign among them) whole.
        {999999999.99, true, "999.999.999,99"}, {1100000000, true, "1.100.000.000,00"},
        {-150000000, false, "-150.000.000"}};
    for (const auto& [value, decimals, text] : cases)
        EXPECT_EQ(chart::valueText(value, decimals), QString::fromLatin1(text)) << value;
}

TEST_F(ChartWindowTest, PlainColumnsWithValueTexts)
{
    win->ABOXEN = {QRectF(0, 0, 800, 500)};
    win->AWERTE = rows({{40, "Apr"}, {-20, "Mai"}, {100, "Aug"}});
    win->DRAWCOLUMN(0);
    const chart::Drawing& d = win->drawing();
    expectRect(d.rects().first(), 1, 1, 798, 410, 0); // the frame
    const QList<Item> cols = columns();
    ASSERT_EQ(cols.size(), 3);
    // m = 33.333, Z = 24 + 360 x 20 / 120 = 84
    expectRect(cols[0], 16.667, 84, 66.667, 120, 2);
    expectRect(cols[1], 116.667, 84, 66.667, -60, 2);
    expectRect(cols[2], 216.667, 84, 66.667, 300, 3);
    expectText(d, "40", 18.667, 204);
    expectText(d, "-20", 118.667, 86);
    expectText(d, "100", 218.667, 384);
    expectText(d, "Apr", 16.667, 7);
    ASSERT_EQ(d.lines().size(), 1);
    EXPECT_NEAR(d.lines()[0].origin.x(), 4, eps);
    EXPECT_NEAR(d.lines()[0].origin.y(), 84, eps);
    EXPECT_NEAR(d.lines()[0].to.x(), 287.333, eps);
    EXPECT_NEAR(d.lines()[0].to.y(), 84, eps);
    EXPECT_TRUE(win->ABOXEN.isEmpty());
}

TEST_F(ChartWindowTest, SumColumnOnTheScaleOfTheOthers)
{
    win->AWERTE = rows({{25, "Jan"}, {15, "Feb"}});
    win->DRAWCOLUMN(1);
    const chart::Drawing& d = win->drawing();
    const QList<Item> cols = columns();
    // One box for the sum, and the sum 40 sets the scale: P = 360 for 40.
    ASSERT_EQ(cols.size(), 3);
    expectRect(cols[0], 16.667, 24, 66.667, 225, 1);
    expectRect(cols[1], 116.667, 24, 66.667, 135, 1);
    expectRect(cols[2], 216.667, 24, 66.667, 360, 3);
    expectText(d, "40", 218.667, 384);
    expectText(d, "Summe", 216.667, 7);
    // The zero line ends 4 pixels right of the sum column.
    EXPECT_NEAR(d.lines().last().to.x(), 216.667 + 100 - 33.333 + 4, eps);
}

TEST_F(ChartWindowTest, SumColumnsOfTwoSeries)
{
    // Sums of 100 and 50 beyond every value: the scale runs to 100.
    win->AWERTE = rows({{60, "A"}, {40, "B"}});
    win->AWERTE2 = {30, 20};
    win->DRAWCOLUMN(1, true, true);
    const chart::Drawing& d = win->drawing();
    QList<Item> cols = columns();
    ASSERT_EQ(cols.size(), 6);
    // m = min(800 / 3 / 3, 800 / 24) / 2 = 16.667; x starts at 16.667.
    expectRect(cols[0], 16.667, 24, 33.333, 216, 1);
    expectRect(cols[1], 53.333, 24, 33.333, 108, 2);
    expectRect(cols[4], 216.667, 24, 33.333, 360, 1);
    expectRect(cols[5], 253.333, 24, 33.333, 180, 2);
    expectText(d, "100,00", 218.667, 384);
    expectText(d, "50,00", 216.667 + 33.333 + 2, 24 + 180);
    const QList<Item> texts = d.texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const Item& i) { return i.text == QLatin1String("B"); }),
              1);

    // Sums inside the scale: the scale stays the values'.
    win->AWERTE = rows({{30, "A"}, {-10, "B"}});
    win->AWERTE2 = {50, -45};
    win->DRAWCOLUMN(1, true);
    cols = columns();
    ASSERT_EQ(cols.size(), 6);
    // max 50, min -45, R 95, Z = 24 + 360 x 45 / 95
    const double Z = 24 + 360.0 * 45 / 95;
    expectRect(cols[4], 216.667, Z, 33.333, 360.0 * 20 / 95, 1);
    expectRect(cols[5], 253.333, Z, 33.333, 360.0 * 5 / 95, 2);
    expectText(win->drawing(), "20", 218.667, Z + 360.0 * 20 / 95);
    expectText(win->drawing(), "5", 216.667 + 33.333 + 2, Z + 360.0 * 5 / 95);
}

TEST_F(ChartWindowTest, NegativeSumDownwardOnTheScale)
{
    win->AWERTE = rows({{-10, "Jan"}, {-30, "Feb"}});
    win->DRAWCOLUMN(1);
    const chart::Drawing& d = win->drawing();
    const QList<Item> cols = columns();
    ASSERT_EQ(cols.size(), 3);
    // The sum -40 is the scale's minimum: the zero line at 24 + P.
    const double Z = 24 + 360;
    expectRect(cols[1], 116.667, Z, 66.667, -270);
    expectRect(cols[2], 216.667, Z, 66.667, -360, 3);
    expectText(d, "-40", 218.667, Z + 2);
}

TEST_F(ChartWindowTest, ValueAxisAndHitBoxes)
{
    win->AWERTE = rows({{47, "Jan"}, {12, "Feb"}});
    win->DRAWCOLUMN(3);
    const chart::Drawing& d = win->drawing();
    ASSERT_EQ(win->ABOXEN.size(), 2);
    EXPECT_NEAR(win->ABOXEN[0].x(), 40, eps);
    EXPECT_NEAR(win->ABOXEN[0].y(), 24, eps);
    EXPECT_NEAR(win->ABOXEN[0].width(), 63.333, eps);
    EXPECT_NEAR(win->ABOXEN[0].height(), 360, eps);
    EXPECT_NEAR(win->ABOXEN[1].x(), 135, eps);
    EXPECT_NEAR(win->ABOXEN[1].height(), 91.915, eps);
    EXPECT_EQ(d.findText(QStringLiteral("47")), nullptr);
    // Step 50: nine grid lines 38.298 apart below g - 28 = 372.
    const QList<Item> lines = d.lines();
    ASSERT_EQ(lines.size(), 10);
    EXPECT_NEAR(lines[0].origin.x(), 30, eps);
    for (int k = 1; k <= 9; ++k) {
        const double a = 360.0 * 5 * k / 47; // 38.298 k
        EXPECT_NEAR(lines[k].origin.y(), 24 + a, eps);
        EXPECT_NEAR(lines[k].origin.x(), 36, eps);
        expectText(d, QStringLiteral("%1,0").arg(5 * k), 10, 24 + a - 6);
    }
    expectText(d, "0", 10, 18);
    EXPECT_EQ(win->rowAt(QPointF(60, 200)), 1);
    EXPECT_EQ(win->rowAt(QPointF(120, 50)), 0);
    EXPECT_EQ(win->rowAt(QPointF(150, 100)), 2);
    EXPECT_EQ(win->rowAt(win->toChartPoint(QPointF(60, 300))), 1);
    // A box whose index exceeds the rows names nothing.
    win->AWERTE.removeLast();
    EXPECT_EQ(win->rowAt(QPointF(150, 100)), 0);
}

TEST_F(ChartWindowTest, SmallMaximumTicksWithTwoDecimals)
{
    win->AWERTE = rows({{3, "A"}, {1, "B"}});
    win->DRAWCOLUMN(3);
    // N = 3 (0.6 x 5): ticks 0,30, 0,60 ... with two decimals.
    expectText(win->drawing(), "0,30", 10, 24 + 36 - 6);
    expectText(win->drawing(), "0,60", 10, 24 + 72 - 6);
    // All values 0: no ticks, columns of height 0.
    win->AWERTE = rows({{0, "A"}, {0, "B"}});
    win->DRAWCOLUMN(3);
    EXPECT_EQ(win->drawing().lines().size(), 1);
    EXPECT_EQ(win->ABOXEN[0].height(), 0);
}

TEST_F(ChartWindowTest, ColoursCrowdedLabelsAndNoRows)
{
    QList<ChartRow> many;
    for (int i = 1; i <= 24; ++i)
        many.append(ChartRow{double(i), QStringLiteral("Konto %1").arg(i), std::nullopt});
    win->AWERTE = many;
    win->DRAWCOLUMN(0);
    const QList<Item> cols = columns();
    ASSERT_EQ(cols.size(), 24);
    EXPECT_EQ(cols[12].brush, 1);
    EXPECT_EQ(cols[11].brush, 12);
    // m = 800 / 72; labels 40 pixels wide start only after the last plus 10.
    EXPECT_NEAR(cols[0].size.width(), 2 * 800.0 / 72, eps);
    int labels = 0;
    double end = 0;
    for (const Item& t : win->drawing().texts())
        if (t.text.startsWith(QLatin1String("Konto"))) {
            EXPECT_GT(t.origin.x(), end);
            end = t.origin.x() + 10 + 5 * t.text.size();
            ++labels;
        }
    EXPECT_GT(labels, 1);
    EXPECT_LT(labels, 24);

    // No rows: the frame only, and the hit boxes of the chart before stay.
    win->AWERTE = rows({{5, "A"}});
    win->DRAWCOLUMN(3);
    ASSERT_EQ(win->ABOXEN.size(), 1);
    win->AWERTE.clear();
    win->DRAWCOLUMN(3);
    EXPECT_EQ(win->drawing().items.size(), 1);
    EXPECT_EQ(win->ABOXEN.size(), 1);
}

namespace {
// A page that colours by its own rule.
class NoQuarters : public STD_GRAPHIKWIN {
public:
    using STD_GRAPHIKWIN::STD_GRAPHIKWIN;
    int SETBRUSHNR(const QString&) const override { return 0; }
};
} // namespace

TEST_F(ChartWindowTest, ASubclassReplacesTheQuarterRule)
{
    NoQuarters page(nullptr);
    page.resize(800, 500);
    page.AWERTE = rows({{1, "Jan"}, {2, "Feb"}, {3, "Mär"}});
    page.DRAWCOLUMN(0);
    QList<Item> r = page.drawing().rects();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[1].brush, 1);
    EXPECT_EQ(r[2].brush, 2);
    EXPECT_EQ(r[3].brush, 3);
}

// ---------------------------------------------------------------- printed


TEST_F(PrintedChartTest, SumColumnAndColoursAsOnScreen)
{
    const QList<ChartRow> rows{{25, QStringLiteral("Jan"), {}}, {15, QStringLiteral("Feb"), {}}};
    const QList<QColor> colours = chart::reportColours();
    chart::printColumnChart(&device, rows, std::nullopt, false, colours, 1);
    EXPECT_EQ(device.font().face, QStringLiteral("Arial"));
    EXPECT_EQ(device.font().points, 10);
    // r 0.3, e 0.1: top 1.1, Y = 7.244 - 1.4, P = Y - 0.4; zero line at 7.244 - 0.3.
    const double len = device.PRINTAREALENGTH();
    const double width = device.PRINTAREAWIDTH();
    EXPECT_NEAR(width, 10.906, eps);
    const double P = len - 1.4 - 0.4;
    const double D = len - 0.3;
    const double m = width / 24;
    const auto r = rects();
    ASSERT_EQ(r.size(), 3);
    // Months by quarter, as on the screen; the sum the colour after the last row's.
    EXPECT_EQ(r[0].fill, chart::standardColour(1));
    EXPECT_EQ(r[1].fill, chart::standardColour(1));
    EXPECT_EQ(r[2].fill, chart::colourOf(chart::windowColours(), 3));
    EXPECT_EQ(r[0].pen.width, 1);
    EXPECT_NEAR(r[0].box.left(), m / 2, eps);
    EXPECT_NEAR(r[0].box.width(), 2 * m, eps);
    // The sum 40 sets the scale.
    EXPECT_NEAR(r[0].box.top(), D - P * 25 / 40, eps);
    EXPECT_NEAR(r[0].box.bottom(), D, eps);
    // The sum column: one box from the zero line.
    EXPECT_NEAR(r[2].box.left(), m / 2 + 6 * m, eps);
    EXPECT_NEAR(r[2].box.top(), D - P, eps);
    EXPECT_NEAR(r[2].box.bottom(), D, eps);
    const auto lines = device.opsOf(print::FakePrinterDevice::Op::Line);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_NEAR(lines[0].box.left(), 0, eps);
    EXPECT_NEAR(lines[0].box.right(), width, eps);
    EXPECT_NEAR(lines[0].box.top(), D, eps);
    const auto sum = text(QStringLiteral("40"));
    ASSERT_TRUE(sum);
    EXPECT_NEAR(sum->box.top(), D - P - 0.3, eps);
    const auto summe = text(QStringLiteral("Summe"));
    ASSERT_TRUE(summe);
    EXPECT_NEAR(summe->box.top(), len - 0.15, eps);
    EXPECT_NEAR(summe->box.left(), m / 2 + 6 * m, eps);
}

TEST_F(PrintedChartTest, ValueAxisAndTwoSeries)
{
    const QList<ChartRow> rows{{47, QStringLiteral("Jan"), {}}, {12, QStringLiteral("Feb"), {}}};
    chart::printColumnChart(&device, rows, std::nullopt, false, chart::reportColours(), 3);
    // N = 45: ticks of 9 while below Y - 2.8e.
    const QStringList texts = device.pages.last().texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("9,0")));
    EXPECT_TRUE(texts.contains(QStringLiteral("45,0")));
    EXPECT_FALSE(texts.contains(QStringLiteral("54,0")));
    EXPECT_FALSE(texts.contains(QStringLiteral("47")));
    EXPECT_EQ(device.opsOf(print::FakePrinterDevice::Op::Line).size(), 6);

    device.clearPages();
    chart::printColumnChart(&device, rows, QList<double>{10, 20}, true, chart::reportColours(), 0);
    const auto r = rects();
    ASSERT_EQ(r.size(), 4);
    // The second series green, as on the screen.
    EXPECT_EQ(r[0].fill, chart::standardColour(1));
    EXPECT_EQ(r[1].fill, chart::standardColour(2));
    EXPECT_EQ(r[3].fill, chart::standardColour(2));
    // The second column of a pair is 1.8 m wide.
    EXPECT_NEAR(r[1].box.width(), 1.8 * r[0].box.width() / 2, eps);
    EXPECT_TRUE(device.pages.last().hasText(QStringLiteral("47,00")));
    EXPECT_TRUE(device.pages.last().hasText(QStringLiteral("20,00")));

    // No rows: nothing at all.
    device.clearPages();
    chart::printColumnChart(&device, {}, std::nullopt, false, chart::reportColours(), 0);
    EXPECT_TRUE(device.allOps().isEmpty());
}

TEST(PrintedColumnChart, ValueTextsSmallerWhereTheyWouldOverprint)
{
    // Text lengths that grow with the point size: 0.0075 in a point and character.
    print::FakePrinterDevice device(nullptr);
    setUpChartPage(device, true);
    device.PROW(0.8);
    QList<ChartRow> rows;
    QList<double> second;
    for (int i = 1; i <= 12; ++i) {
        rows.append(ChartRow{345.67, rt::monthName(i), {}});
        second.append(298.1);
    }
    chart::printColumnChart(&device, rows, second, true, chart::reportColours(), 1);
    QList<print::FakePrinterDevice::Op> values;
    const QRegularExpression number(QStringLiteral("^[\\d.]+,\\d\\d$"));
    for (const auto& op : device.pages.last().ops)
        if (op.kind == print::FakePrinterDevice::Op::Text && number.match(op.text).hasMatch())
            values.append(op);
    ASSERT_EQ(values.size(), 26);
    auto width = [&](const print::FakePrinterDevice::Op& op) {
        device.SETFONT(op.font.face, op.font.points);
        return device.GETTEXTLENGTH(op.text);
    };
    for (int i = 0; i < values.size(); ++i) {
        for (int j = i + 1; j < values.size(); ++j) {
            const auto& a = values[i];
            const auto& b = values[j];
            const bool rowsMeet = a.box.top() < b.box.bottom() && b.box.top() < a.box.bottom();
            const bool columnsMeet = a.box.left() < b.box.left() + width(b)
                && b.box.left() < a.box.left() + width(a);
            EXPECT_FALSE(rowsMeet && columnsMeet) << qPrintable(a.text) << " " << a.box.left()
                                                  << " / " << qPrintable(b.text) << " " << b.box.left();
        }
    }
    // 12 pairs in 10.906 in: a text has 2.5 m + e / 2 = 0.387 in up to the next;
    // "345,67" and a blank fit from 7 points down. Each keeps the bottom of its
    // 10-point box (0.16 in high) on its column.
    for (const auto& op : values)
        EXPECT_EQ(op.font.points, 7) << qPrintable(op.text);
    const double r = 0.192;
    const double D = device.PRINTAREALENGTH() - r;
    const double P = device.PRINTAREALENGTH() - 0.8 - 2 * r - 4 * 0.075;
    EXPECT_EQ(values[0].text, QStringLiteral("345,67"));
    EXPECT_NEAR(values[0].box.bottom(), D - P * 345.67 / (12 * 345.67) - r + 0.16, eps);
}
