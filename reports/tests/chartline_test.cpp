#include "reports/chartline.h"

#include "charttestsupport.h"

namespace {

QList<ChartRow> labelled(std::initializer_list<std::pair<double, const char*>> list)
{
    QList<ChartRow> out;
    for (const auto& [v, l] : list)
        out.append(ChartRow{v, QString::fromUtf8(l), std::nullopt});
    return out;
}

QList<Item> linesWith(const chart::Drawing& d, chart::Pen pen)
{
    QList<Item> out;
    for (const Item& i : d.lines())
        if (i.pen == pen)
            out.append(i);
    return out;
}

} // namespace

TEST_F(ChartWindowTest, LineThroughThePointsWithScaleAndHitBoxes)
{
    win->AWERTE = labelled({{12, "Jan"}, {6, "Feb"}, {24, "Mär"}, {18, "Apr"}});
    win->DRAWLINE();
    const chart::Drawing& d = win->drawing();
    const QList<Item> line = linesWith(d, chart::Pen::Line);
    const QList<QPointF> points{{40, 204}, {230, 114}, {420, 384}, {610, 294}};
    ASSERT_EQ(line.size(), 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(line[j].origin.x(), points[j].x(), eps);
        EXPECT_NEAR(line[j].origin.y(), points[j].y(), eps);
        EXPECT_NEAR(line[j].to.x(), points[j + 1].x(), eps);
        EXPECT_NEAR(line[j].to.y(), points[j + 1].y(), eps);
    }
    const QList<Item> frame = linesWith(d, chart::Pen::Frame);
    // Zero line, twelve grid lines (30 pixels apart below 372), four drop lines.
    ASSERT_EQ(frame.size(), 1 + 12 + 4);
    EXPECT_NEAR(frame[0].origin.x(), 36, eps);
    EXPECT_NEAR(frame[0].origin.y(), 24, eps);
    EXPECT_NEAR(frame[0].to.x(), 614, eps);
    expectText(d, "0", 10, 18);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_NEAR(frame[k].origin.y(), 24 + 30 * k, eps);
        expectText(d, QStringLiteral("%1,0").arg(2 * k), 10, 24 + 30 * k - 6);
    }
    EXPECT_EQ(d.findText(QStringLiteral("26,0")), nullptr);
    // The drop line of point 2 ends 3 below the zero line.
    EXPECT_NEAR(frame[14].origin.x(), 230, eps);
    EXPECT_NEAR(frame[14].origin.y(), 111, eps);
    EXPECT_NEAR(frame[14].to.y(), 21, eps);
    expectText(d, "Feb", 230, 7);
    // Markers: four sides of 6 x 6 per point.
    const QList<Item> markers = linesWith(d, chart::Pen::Point);
    ASSERT_EQ(markers.size(), 16);
    EXPECT_NEAR(markers[8].origin.x(), 417, eps);
    EXPECT_NEAR(markers[8].origin.y(), 381, eps);
    EXPECT_NEAR(markers[8].to.x(), 423, eps);
    ASSERT_EQ(win->ABOXEN.size(), 4);
    EXPECT_EQ(win->ABOXEN[2], QRectF(417, 381, 7, 7));
    EXPECT_EQ(win->rowAt(QPointF(420, 385)), 3);
    EXPECT_EQ(win->rowAt(QPointF(424, 388)), 3);
    EXPECT_EQ(win->rowAt(QPointF(425, 385)), 0);
}

TEST_F(ChartWindowTest, LineScaleStepsAndNegativeValues)
{
    // Below 5: N = (0.8 to one decimal) / 2 x 5 = 2 with two decimals.
    win->AWERTE = labelled({{0.5, "a"}, {1.2, "b"}, {2, "c"}});
    win->DRAWLINE();
    expectText(win->drawing(), "0,20", 10, 24 + 36 - 6);
    expectText(win->drawing(), "2,00", 10, 24 + 360 - 6);
    // 10, 20, 30: N = 30, ticks 3, 6, 9 ...
    win->AWERTE = labelled({{10, "a"}, {20, "b"}, {30, "c"}});
    win->DRAWLINE();
    expectText(win->drawing(), "3,0", 10, 24 + 36 - 6);
    // A negative value raises the zero line; the lowest point sits at 24.
    win->AWERTE = labelled({{-10, "a"}, {20, "b"}});
    win->DRAWLINE();
    const QList<Item> frame = linesWith(win->drawing(), chart::Pen::Frame);
    EXPECT_NEAR(frame[0].origin.y(), 144, eps);
    EXPECT_NEAR(linesWith(win->drawing(), chart::Pen::Line)[0].origin.y(), 24, eps);
    // All values 0: points on the zero line, no scale.
    win->AWERTE = labelled({{0, "a"}, {0, "b"}});
    win->DRAWLINE();
    EXPECT_EQ(win->drawing().findText(QStringLiteral("0,00")), nullptr);
    EXPECT_EQ(linesWith(win->drawing(), chart::Pen::Frame).size(), 1 + 2);
}

TEST_F(ChartWindowTest, CrowdedLineLabelsAndNoRows)
{
    QList<ChartRow> rows;
    for (int i = 1; i <= 30; ++i)
        rows.append(ChartRow{double(i), QStringLiteral("Ein langer Name %1").arg(i), std::nullopt});
    win->AWERTE = rows;
    win->DRAWLINE();
    const chart::Drawing& d = win->drawing();
    EXPECT_EQ(win->ABOXEN.size(), 30);
    int labels = 0;
    for (const Item& t : d.texts())
        labels += t.text.startsWith(QLatin1String("Ein langer")) ? 1 : 0;
    // Step 760 / 30 = 25.33; a label of 85 or 90 pixels plus 10 lets every fourth through.
    EXPECT_EQ(labels, 8);
    const int drops = int(linesWith(d, chart::Pen::Frame).size()) - 1
        - int(d.texts().size() - labels - 1); // less the zero line and the grid lines
    EXPECT_EQ(drops, labels);

    win->AWERTE.clear();
    win->DRAWLINE();
    EXPECT_EQ(win->drawing().items.size(), 1);
    EXPECT_EQ(win->ABOXEN.size(), 30);
}

// ---------------------------------------------------------------- printed

namespace {
QList<print::FakePrinterDevice::Op> segments(const ChartTestDevice& d)
{
    QList<print::FakePrinterDevice::Op> out;
    for (const auto& op : d.opsOf(print::FakePrinterDevice::Op::Line))
        if (op.pen.color == chart::standardColour(1))
            out.append(op);
    return out;
}
} // namespace

TEST_F(PrintedChartTest, LinePointsByDaysOrEvenly)
{
    const double K = device.PRINTAREAWIDTH();
    ASSERT_NEAR(K, 10.906, eps);
    chart::printLineChart(&device,
                          labelled({{10, "01.01.2024"}, {20, "11.01.2024"}, {30, "31.01.2024"}}), 1);
    auto seg = segments(device);
    ASSERT_EQ(seg.size(), 2);
    EXPECT_NEAR(seg[0].box.left(), 0.3, eps);
    EXPECT_NEAR(seg[0].box.right(), 3.835, eps);
    EXPECT_NEAR(seg[1].box.right(), K, eps);
    EXPECT_EQ(seg[0].pen.width, 2);
    // Axis at x0 of height P, zero line from 2m, scale of 6 while below P - 2.8m.
    const double P = device.PRINTAREALENGTH() - 1.4;
    const double b = device.PRINTAREALENGTH() - 0.3;
    const auto lines = device.opsOf(print::FakePrinterDevice::Op::Line);
    EXPECT_NEAR(lines[0].box.left(), 0.3, eps);
    EXPECT_NEAR(lines[0].box.top(), b, eps);
    EXPECT_NEAR(lines[0].box.bottom(), b - P, eps);
    const QStringList texts = device.pages.last().texts();
    for (const char* t : {"0", "6,0", "12,0", "18,0", "24,0", "01.01.2024", "31.01.2024"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(texts.contains(QStringLiteral("30,0")));
    // Labels start at their points, except the last: from K it would run off
    // the sheet, so it ends at K (10 characters of 0.1 in).
    ASSERT_TRUE(text(QStringLiteral("11.01.2024")));
    EXPECT_NEAR(text(QStringLiteral("01.01.2024"))->box.left(), 0.3, eps);
    EXPECT_NEAR(text(QStringLiteral("11.01.2024"))->box.left(), 3.835, eps);
    EXPECT_NEAR(text(QStringLiteral("31.01.2024"))->box.left(), K - 1.0, eps);

    device.clearPages();
    chart::printLineChart(&device, labelled({{5, "a"}, {7, "b"}}), 0);
    seg = segments(device);
    ASSERT_EQ(seg.size(), 1);
    EXPECT_NEAR(seg[0].box.left(), 0.3, eps);
    EXPECT_NEAR(seg[0].box.right(), K, eps);
    EXPECT_NEAR(text(QStringLiteral("b"))->box.left(), K - 0.1, eps);
}

TEST_F(PrintedChartTest, LineLabelsEndInsideTheRightEdge)
{
    const double K = device.PRINTAREAWIDTH();
    const double b = device.PRINTAREALENGTH() - 0.3;
    const QString wide(30, QLatin1Char('W'));
    struct Case {
        QList<ChartRow> rows;
        int mode;
        QStringList drawn;
    };
    const QList<Case> cases{
        // Three refuellings, evenly spaced: the last date ends at K.
        {labelled({{52.1, "15.01.2024"}, {48.7, "12.02.2024"}, {55.3, "18.03.2024"}}), 0,
         {"15.01.2024", "12.02.2024", "18.03.2024"}},
        // Moved left, the last label would reach into the one before: that
        // one is left out, the end of the period stays named.
        {{{1, QStringLiteral("a"), {}}, {2, wide, {}}, {3, wide + QLatin1Char('X'), {}}}, 0,
         {"a", wide + QLatin1Char('X')}},
        {labelled({{1, "01.01.2024"}, {2, "30.01.2024"}, {3, "31.01.2024"}}), 1,
         {"01.01.2024", "31.01.2024"}},
        // Twelve months: December ends at the edge, November gives way.
        {labelled({{1, "Januar"}, {2, "Februar"}, {3, "März"}, {4, "April"}, {5, "Mai"}, {6, "Juni"}, {7, "Juli"},
                   {8, "August"}, {9, "September"}, {10, "Oktober"}, {11, "November"}, {12, "Dezember"}}),
         0, {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "Dezember"}},
    };
    for (const Case& c : cases) {
        device.clearPages();
        chart::printLineChart(&device, c.rows, c.mode);
        QStringList drawn;
        double end = 0;
        for (const auto& op : device.opsOf(print::FakePrinterDevice::Op::Text)) {
            if (std::abs(op.box.top() - b) > eps)
                continue; // the scale
            const double width = device.GETTEXTLENGTH(op.text);
            EXPECT_GT(op.box.left(), end) << qPrintable(op.text);
            EXPECT_LE(op.box.left() + width, K + eps) << qPrintable(op.text);
            end = op.box.left() + width;
            drawn.append(op.text);
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(PrintedChartTest, LineWithoutASpanStaysAtTheAxis)
{
    // One row in mode 0: one point at x0, its drop line, no segment.
    chart::printLineChart(&device, labelled({{5, "a"}}), 0);
    EXPECT_TRUE(segments(device).isEmpty());
    const auto lines = device.opsOf(print::FakePrinterDevice::Op::Line);
    ASSERT_GE(lines.size(), 2);
    EXPECT_NEAR(lines[1].box.left(), 0.3, eps); // the drop line

    // Equal first and last dates, and a label that is no date.
    for (const auto& rows : {labelled({{5, "01.01.2024"}, {6, "05.01.2024"}, {7, "01.01.2024"}}),
                             labelled({{5, "01.01.2024"}, {6, "Feb"}, {7, "01.03.2024"}})}) {
        device.clearPages();
        chart::printLineChart(&device, rows, 1);
        const auto seg = segments(device);
        ASSERT_EQ(seg.size(), 2);
        for (const auto& s : seg)
            EXPECT_NEAR(s.box.right(), 0.3, eps);
    }

    // All values 0: points at x0, no scale.
    device.clearPages();
    chart::printLineChart(&device, labelled({{0, "01.01.2024"}, {0, "11.01.2024"}}), 1);
    const auto seg = segments(device);
    ASSERT_EQ(seg.size(), 1);
    EXPECT_NEAR(seg[0].box.right(), 0.3, eps);
    EXPECT_EQ(device.pages.last().texts().filter(QStringLiteral(",")).size(), 0);

    // No rows: nothing.
    device.clearPages();
    chart::printLineChart(&device, {}, 0);
    EXPECT_TRUE(device.allOps().isEmpty());
}
