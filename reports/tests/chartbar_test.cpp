#include "reports/chartbar.h"
#include "reports/rptstandard.h"

#include "charttestsupport.h"

namespace {

QList<ChartRow> valueRows(const QList<double>& values, const QString& label = QStringLiteral("Konto %1"))
{
    QList<ChartRow> out;
    for (int i = 0; i < values.size(); ++i)
        out.append(ChartRow{values[i], label.contains(QLatin1String("%1")) ? label.arg(i + 1) : label,
                            std::nullopt});
    return out;
}

const QString rest = QStringLiteral("Restliche Konten"); // 80 pixels

} // namespace

TEST_F(ChartWindowTest, RestBarGathersTheRowsThatDoNotFit)
{
    win->resize(800, 170); // g 70, capacity 4
    win->AWERTE = valueRows({5, 3, 8, 2, 4, 6, 1, 7, 9}, QStringLiteral("Konto %1")); // 7 characters
    win->DRAWBAR(0, rest);
    const chart::Drawing& d = win->drawing();
    const QList<Item> r = d.rects();
    ASSERT_EQ(r.size(), 5);
    expectRect(r[0], 1, 1, 798, 80, 0);
    // u 1.75, A 665, zero x 100, range 29 (the rest sum)
    expectRect(r[1], 100, 65.625, 114.655, 5.25, 1);
    expectRect(r[2], 100, 58.625, 68.793, 5.25, 2);
    expectRect(r[3], 100, 51.625, 183.448, 5.25, 3);
    expectRect(r[4], 100, 44.625, 665, 5.25, 4);
    expectText(d, "Konto 1", 10, 65.625 - 0.875);
    expectText(d, "Restliche Konten", 10, 44.625 - 0.875);
    expectText(d, "29", 100 + 5 + 665, 44.625 - 0.7);
    expectText(d, "5", 100 + 5 + 114.655, 65.625 - 0.7);
    EXPECT_EQ(d.findText(QStringLiteral("Konto 4")), nullptr);
    ASSERT_EQ(d.lines().size(), 1);
    EXPECT_NEAR(d.lines()[0].origin.x(), 100, eps);
    EXPECT_NEAR(d.lines()[0].origin.y(), 40.625, eps);
    EXPECT_NEAR(d.lines()[0].to.x(), 100, eps);
    EXPECT_NEAR(d.lines()[0].to.y(), 78, eps);

    // The same rows with a sum bar: the rest bar, then "Summe" with 45, broken.
    win->DRAWBAR(1, rest);
    const chart::Drawing& s = win->drawing();
    ASSERT_NE(s.findText(QStringLiteral("Summe")), nullptr);
    EXPECT_EQ(s.rects().size(), 7);
    ASSERT_NE(s.findText(QStringLiteral("45")), nullptr);
}

TEST_F(ChartWindowTest, SumRowDrawnAsBrokenSumBar)
{
    win->AWERTE = {{10, QStringLiteral("Jan"), {}}, {30, QStringLiteral("Feb"), {}},
                   {20, QStringLiteral("Mär"), {}}, {60, QStringLiteral("Gesamt"), {}}};
    win->DRAWBAR(5, rest);
    const chart::Drawing& d = win->drawing();
    const QList<Item> r = d.rects();
    ASSERT_EQ(r.size(), 6);
    // u 10, A 660, scale 0 to 30; bars at J 375, 335, 295.
    expectRect(r[1], 100, 375, 220, 30, 1);
    expectRect(r[2], 100, 335, 660, 30, 2);
    expectRect(r[3], 100, 295, 440, 30, 3);
    expectText(d, "Gesamt", 10, 255);
    expectRect(r[4], 100, 255, 528, 30, 4);
    expectRect(r[5], 630, 255, 132.4, 30, 4);
    expectText(d, "60", 767, 250);
    ASSERT_EQ(d.lines().size(), 1);
    EXPECT_NEAR(d.lines()[0].origin.y(), 251, eps);
    EXPECT_NEAR(d.lines()[0].to.y(), 408, eps);
}

TEST_F(ChartWindowTest, ZeroValuesAndRestsOfZero)
{
    win->resize(800, 170);
    win->AWERTE = valueRows({0, 0, 0, 0, 0, 0});
    win->DRAWBAR(1, rest);
    const chart::Drawing& d = win->drawing();
    const QList<Item> r = d.rects();
    // Four bars of length 0, no rest bar, no piece of a sum bar.
    ASSERT_EQ(r.size(), 5);
    for (int i = 1; i < r.size(); ++i)
        EXPECT_EQ(r[i].size.width(), 0);
    EXPECT_EQ(d.findText(rest), nullptr);
    ASSERT_NE(d.findText(QStringLiteral("Summe")), nullptr);
    EXPECT_EQ(d.texts().size(), 4 * 2 + 2);

    // Rows 4 and 5 total exactly 0: no rest bar, row 5 is not shown.
    win->AWERTE = valueRows({1, 2, 3, 5, -5});
    win->DRAWBAR(0, rest);
    EXPECT_EQ(win->drawing().rects().size(), 5);
    EXPECT_EQ(win->drawing().findText(rest), nullptr);
    EXPECT_NE(win->drawing().findText(QStringLiteral("Konto 4")), nullptr);
    EXPECT_EQ(win->drawing().findText(QStringLiteral("Konto 5")), nullptr);

    // No room for a bar: the frame only.
    win->resize(800, 110);
    win->DRAWBAR(0, rest);
    EXPECT_EQ(win->drawing().items.size(), 1);
}

TEST_F(ChartWindowTest, BarChartLeavesNoHitBoxes)
{
    win->AWERTE = valueRows({47, 12});
    win->DRAWCOLUMN(3);
    ASSERT_EQ(win->ABOXEN.size(), 2);
    ASSERT_EQ(win->rowAt(QPointF(60, 200)), 1);
    win->DRAWBAR(0, rest);
    EXPECT_TRUE(win->ABOXEN.isEmpty());
    EXPECT_EQ(win->rowAt(QPointF(60, 200)), 0);
}

TEST_F(ChartWindowTest, TwoSeriesAndTheirSumBar)
{
    win->AWERTE = {{30, QStringLiteral("A"), 10}, {20, QStringLiteral("B"), -10}};
    win->DRAWBAR(1, rest, true);
    const chart::Drawing& d = win->drawing();
    const QList<Item> r = d.rects();
    ASSERT_EQ(r.size(), 9);
    // range 40, u 10, A 660, zero x 100 + 660 x 10 / 40 = 265; J from g - u.
    expectRect(r[1], 265, 390, 495, 15, 1);
    expectRect(r[2], 265, 373, 165, 15, 2);
    expectRect(r[4], 265, 333, -165, 15, 2);
    expectText(d, "-10", 270, 330);
    // Sums 50 and 0: the first full and broken, the second at ratio 0.
    expectRect(r[5], 265, 310, 396, 15, 1);
    expectRect(r[6], 663, 310, 99.3, 15, 1);
    expectRect(r[7], 265, 293, 0, 15, 2);
    expectText(d, "50", 766.5, 305);
    expectText(d, "0", 270, 290);
    EXPECT_NEAR(d.lines()[0].origin.x(), 265, eps);
    EXPECT_NEAR(d.lines()[0].origin.y(), 306, eps);
}

TEST_F(ChartWindowTest, NegativeSumsAndScaledLabels)
{
    // The sum -35 lies below the smallest value: broken to the left.
    win->AWERTE = valueRows({5, -20, -20}, QStringLiteral("K%1"));
    win->DRAWBAR(1, rest);
    const chart::Drawing& d = win->drawing();
    const QList<Item> r = d.rects();
    ASSERT_EQ(r.size(), 6);
    expectRect(r[2], 632, 335, -532, 30, 2);
    expectText(d, "-20", 637, 331);
    expectRect(r[4], 632, 255, -425.6, 30, 4);
    expectRect(r[5], 204.4, 255, -106.08, 30, 4);
    expectText(d, "-35", 637, 250);

    // All values at or below 0: the sum bar has no length, its text at zero x + 5.
    win->AWERTE = valueRows({-10, -20}, QStringLiteral("K%1"));
    win->DRAWBAR(1, rest);
    const QList<Item> n = win->drawing().rects();
    ASSERT_EQ(n.size(), 5);
    EXPECT_EQ(n[3].size.width(), 0);
    const double zx = 100 + (800 - 80 - 15 - 50);
    expectText(win->drawing(), "-30", zx + 5, 290);

    // Labels scale with the font size; the rest label does not.
    win->NFONTGROESSE = 16;
    win->AWERTE = valueRows({1}, QStringLiteral("Ein langes Konto")); // 16 characters
    win->DRAWBAR(0, rest);
    EXPECT_NEAR(win->drawing().rects()[1].origin.x(), 160 + 20, eps);
    win->AWERTE = valueRows({1}, QStringLiteral("Kurz"));
    win->DRAWBAR(0, rest);
    EXPECT_NEAR(win->drawing().rects()[1].origin.x(), 80 + 20, eps);
}

// ---------------------------------------------------------------- printed

namespace {
QStringList opTexts(const QList<print::FakePrinterDevice::Op>& ops)
{
    QStringList out;
    for (const auto& op : ops)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(op.kind)
                   .arg(op.text)
                   .arg(op.box.left(), 0, 'f', 6)
                   .arg(op.box.top(), 0, 'f', 6)
                   .arg(op.box.right(), 0, 'f', 6)
                   .arg(op.box.bottom(), 0, 'f', 6);
    return out;
}

// A one-page report whose body is a bar chart, as the printed chart has it.
class BarReport : public RPTSTANDARD {
public:
    explicit BarReport(const QList<ChartRow>& r) : RPTSTANDARD(nullptr, true, true), rows(r)
    {
        nSeite = nSeiten = 1;
    }
    int PRINTPAGEHEADER(RPPRINTER* p, bool draw) override
    {
        recordPageStart({1});
        DRAWLISTENKOPF(p, draw, QStringLiteral("Balken"), QString());
        return -1;
    }
    int PRINTPAGEBODY(RPPRINTER* p, bool draw) override
    {
        chart::printBarChart(p, draw, rows, false, false, chart::reportColours(), 0, rest);
        return -2;
    }
    QList<ChartRow> rows;
};
} // namespace

TEST_F(PrintedChartTest, RestRowsFoldIntoTheLastBar)
{
    QList<double> values;
    for (int i = 1; i <= 25; ++i)
        values << i;
    const QList<ChartRow> rows = valueRows(values);
    chart::printBarChart(&device, true, rows, false, false, chart::reportColours(), 0, rest);
    // Lp = 7.244 - 1.1 - 0.3: capacity 19.
    const auto r = rects();
    ASSERT_EQ(r.size(), 19);
    const QStringList texts = device.pages.last().texts();
    EXPECT_EQ(texts.count(rest), 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("154")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Konto 19")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Konto 18")));
    EXPECT_EQ(r[18].fill, chart::colourOf(chart::reportColours(), 7));
    EXPECT_EQ(r[12].fill, chart::colourOf(chart::reportColours(), 1));
    // u = Lp / 19 / 4; label width that of the rest label "Restliche KontenM",
    // value width that of the widest value printed, "154M".
    const double Lp = device.PRINTAREALENGTH() - 1.4;
    const double u = Lp / 19 / 4;
    EXPECT_NEAR(r[1].box.top(), 1.1 + 4 * u, eps);
    EXPECT_NEAR(r[1].box.height(), 3 * u, eps);
    EXPECT_NEAR(r[0].box.left(), 1.7, eps);
    // The scale reaches the folded total, so the rest bar ends within the page.
    const double A = device.PRINTAREAWIDTH() - 1.7 - 0.4;
    EXPECT_NEAR(r[1].box.width(), A * 2 / 154, eps);
    EXPECT_NEAR(r[18].box.right(), 1.7 + A, eps);
    const auto lines = device.opsOf(print::FakePrinterDevice::Op::Line);
    ASSERT_EQ(lines.size(), 1);
    // From below the last slot up to the print row.
    EXPECT_NEAR(lines[0].box.top(), 1.1 + 4 * u * 20, eps);
    EXPECT_NEAR(lines[0].box.bottom(), 0.8, eps);
    EXPECT_NEAR(lines[0].box.left(), 1.7, eps);
    // The caller's rows are untouched.
    EXPECT_EQ(rows, valueRows(values));
}

TEST_F(PrintedChartTest, SumRowAndDrawFlag)
{
    // Capacity 4: four data rows and the sum row print without a rest bar.
    device.PROW(device.PRINTAREALENGTH() - 0.6 - 1.3);
    QList<ChartRow> rows = valueRows({4, 3, 2, 1, 10});
    rows.last().label = QStringLiteral("Gesamt");
    chart::printBarChart(&device, true, rows, false, true, chart::reportColours(), 5, rest);
    const QStringList texts = device.pages.last().texts();
    EXPECT_FALSE(texts.contains(rest));
    EXPECT_TRUE(texts.contains(QStringLiteral("Konto 4")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Gesamt")));
    EXPECT_TRUE(texts.contains(QStringLiteral("10,00")));
    // The sum row is part of the scale: it fits on it and is drawn whole.
    ASSERT_EQ(rects().size(), 6);
    EXPECT_EQ(rects()[4].fill, chart::colourOf(chart::reportColours(), 5));

    // Without the draw flag only the zero line.
    device.clearPages();
    chart::printBarChart(&device, false, rows, false, true, chart::reportColours(), 5, rest);
    ASSERT_EQ(device.allOps().size(), 1);
    EXPECT_EQ(device.allOps()[0].kind, print::FakePrinterDevice::Op::Line);

    // A sum at or below the smallest value: its text, no bar.
    device.clearPages();
    chart::printBarChart(&device, true, valueRows({5, -20, -20}), false, false,
                         chart::reportColours(), 1, rest);
    EXPECT_EQ(rects().size(), 3);
    EXPECT_TRUE(device.pages.last().hasText(QStringLiteral("-35")));

    // No rows: nothing.
    device.clearPages();
    chart::printBarChart(&device, true, {}, false, false, chart::reportColours(), 1, rest);
    EXPECT_TRUE(device.allOps().isEmpty());
}

TEST_F(PrintedChartTest, BarTextsStayBesideTheirBarsAndOnTheSheet)
{
    const double W = device.PRINTAREAWIDTH();
    auto pair = [](double v1, double v2, const char* label) {
        return ChartRow{v1, QString::fromUtf8(label), v2};
    };
    struct Case {
        const char* what;
        QList<ChartRow> rows;
        bool two;
        int mode;
        int values; // value texts printed
    };
    const QList<Case> cases{
        {"income against balancing expenses, the difference as sum row",
         {{1250000, QStringLiteral("Einnahmen"), {}},
          {-1250000, QStringLiteral("Ausgaben"), {}},
          {0, QStringLiteral("EINNAHMEN-AUSGABEN"), {}}},
         false, 5, 3},
        {"the second sum wider than the first",
         {pair(100, 5000, "Miete"), pair(50, 7000, "Strom")}, true, 1, 6},
        {"the broken sum bar", valueRows({400, 300, 300}), false, 1, 4},
        {"short labels and the rest label", valueRows(QList<double>(25, 10), QStringLiteral("K%1")),
         false, 0, 19},
        {"short labels and \"Summe\"", valueRows({4, 3}, QStringLiteral("%1")), false, 1, 3},
    };
    for (const Case& c : cases) {
        device.clearPages();
        chart::printBarChart(&device, true, c.rows, c.two, false, chart::reportColours(), c.mode,
                             rest);
        const auto lines = device.opsOf(print::FakePrinterDevice::Op::Line);
        ASSERT_EQ(lines.size(), 1) << c.what;
        const double zero = lines[0].box.left();
        int values = 0;
        for (const auto& op : device.opsOf(print::FakePrinterDevice::Op::Text)) {
            const double end = op.box.left() + device.GETTEXTLENGTH(op.text);
            if (op.box.left() == 0) {
                EXPECT_LE(end, zero + eps) << c.what << ": " << qPrintable(op.text);
            } else {
                EXPECT_LE(end, W + eps) << c.what << ": " << qPrintable(op.text);
                ++values;
            }
        }
        EXPECT_EQ(values, c.values) << c.what;
    }
}

TEST_F(PrintedChartTest, PreviewRendersTheFoldTwiceAlike)
{
    ChartTestDevice* made = nullptr;
    print::setPrinterDeviceFactory([&made](QWidget*, print::PrintCallbacks* client) {
        auto d = std::make_unique<ChartTestDevice>(client);
        d->previewPasses = 2;
        made = d.get();
        return d;
    });
    QList<double> values;
    for (int i = 1; i <= 25; ++i)
        values << i;
    BarReport report(valueRows(values));
    report.run();
    print::setPrinterDeviceFactory({});
    ASSERT_NE(made, nullptr);
    const auto one = made->pagesOfPass(1);
    const auto two = made->pagesOfPass(2);
    ASSERT_EQ(one.size(), 1);
    ASSERT_EQ(two.size(), 1);
    EXPECT_EQ(opTexts(one[0].ops), opTexts(two[0].ops));
    EXPECT_TRUE(two[0].hasText(QStringLiteral("154")));
    EXPECT_EQ(report.rows, valueRows(values));
}
