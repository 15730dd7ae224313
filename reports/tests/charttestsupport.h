#pragma once
// Test support of the charts: the list reports' printer device with fixed
// metrics (every font 0.25 in high and 0.1 in per character, fixed pitch)
// with a few helpers, a chart window of 800 x 500 pixels whose texts are
// 5 pixels a character, and the printed charts' fixture on that device in
// landscape below a title block.
#include "listreport_support.h"
#include "framework/globals.h"
#include "platform/testing/testenv.h"
#include "reports/chartwindow.h"

#include <memory>

using chart::Item;

// A4 with the report base's margins, as a report would set it up.
inline void setUpChartPage(print::PrinterDevice& d, bool landscape)
{
    d.LANDSCAPE(landscape);
    if (landscape) {
        d.TOPMARGIN(140 / 254.0);
        d.BOTTOMMARGIN(120 / 254.0);
        d.LEFTMARGIN(100 / 254.0);
        d.RIGHTMARGIN(100 / 254.0);
    } else {
        d.TOPMARGIN(100 / 254.0);
        d.BOTTOMMARGIN(120 / 254.0);
        d.LEFTMARGIN(140 / 254.0);
        d.RIGHTMARGIN(100 / 254.0);
    }
}

class ChartTestDevice : public listreport::FixedMetricsDevice {
public:
    explicit ChartTestDevice(print::PrintCallbacks* client = nullptr)
        : listreport::FixedMetricsDevice(client)
    {
    }

    void setUpPage(bool landscape) { setUpChartPage(*this, landscape); }

    // Forgets the pages drawn; the next op opens a new one.
    void clearPages()
    {
        pages.clear();
        newPage();
    }

    // Every op of every page drawn, in order.
    QList<Op> allOps() const
    {
        QList<Op> out;
        for (const Page& p : pages)
            out += p.ops;
        return out;
    }
    QList<Op> opsOf(Op::Kind kind) const
    {
        QList<Op> out;
        for (const Op& op : allOps())
            if (op.kind == kind)
                out.append(op);
        return out;
    }
};

// ---- window charts

constexpr double eps = 1e-3;

// A chart window of 800 x 500 pixels whose texts are 5 pixels a character.
class ChartWindowTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        goBrushHellgelb = QBrush(QColor(255, 255, 220));
        win = std::make_unique<STD_GRAPHIKWIN>(nullptr);
        win->resize(800, 500);
        win->setTextWidth([](const QString& t) { return 5.0 * t.size(); });
    }
    void TearDown() override
    {
        win.reset();
        goBrushHellgelb = QBrush();
        VelkaroTest::TearDown();
    }
    static QList<ChartRow> rows(std::initializer_list<std::pair<double, const char*>> list)
    {
        QList<ChartRow> out;
        for (const auto& [v, l] : list)
            out.append(ChartRow{v, QString::fromUtf8(l), std::nullopt});
        return out;
    }
    // The rectangles after the frame.
    QList<Item> columns() const
    {
        QList<Item> r = win->drawing().rects();
        r.removeFirst();
        return r;
    }

    std::unique_ptr<STD_GRAPHIKWIN> win;
};

inline void expectRect(const Item& r, double x, double y, double w, double h, int brush = -1)
{
    EXPECT_NEAR(r.origin.x(), x, eps);
    EXPECT_NEAR(r.origin.y(), y, eps);
    EXPECT_NEAR(r.size.width(), w, eps);
    EXPECT_NEAR(r.size.height(), h, eps);
    if (brush >= 0) {
        EXPECT_EQ(r.brush, brush);
    }
}

inline void expectText(const chart::Drawing& d, const QString& text, double x, double y)
{
    const Item* t = d.findText(text);
    ASSERT_NE(t, nullptr) << qPrintable(text);
    EXPECT_NEAR(t->origin.x(), x, eps) << qPrintable(text);
    EXPECT_NEAR(t->origin.y(), y, eps) << qPrintable(text);
}


// ---- printed charts
class PrintedChartTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        device.setUpPage(true);
        device.PROW(0.8);
    }
    QList<print::FakePrinterDevice::Op> rects() const
    {
        return device.opsOf(print::FakePrinterDevice::Op::Rect);
    }
    std::optional<print::FakePrinterDevice::Op> text(const QString& t) const
    {
        for (const auto& op : device.allOps())
            if (op.kind == print::FakePrinterDevice::Op::Text && op.text == t)
                return op;
        return std::nullopt;
    }
    ChartTestDevice device;
};
