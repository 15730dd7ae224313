#include "reports/chartwindow.h"

#include "charttestsupport.h"
#include "platform/ui/fonts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

namespace {

// A page that builds its rows and draws one chart kind on every paint.
class ChartPage : public STD_GRAPHIKWIN {
public:
    enum Kind { Column, Bar, Line };
    ChartPage(Kind kind) : STD_GRAPHIKWIN(nullptr), m_kind(kind) {}
    int fills = 0;
    STD_GRAPHIKWIN& FILL_GRAPHIK() override
    {
        ++fills;
        switch (m_kind) {
        case Column:
            AWERTE = {{25, QStringLiteral("Jan"), {}}, {15, QStringLiteral("Feb"), {}}};
            return DRAWCOLUMN(1);
        case Bar:
            AWERTE = {{10, QStringLiteral("Jan"), {}}, {30, QStringLiteral("Feb"), {}},
                      {20, QStringLiteral("Mär"), {}}, {60, QStringLiteral("Gesamt"), {}}};
            return DRAWBAR(5, QStringLiteral("Restliche Konten"));
        case Line:
            AWERTE = {{12, QStringLiteral("Jan"), {}}, {6, QStringLiteral("Feb"), {}},
                      {24, QStringLiteral("Mär"), {}}, {18, QStringLiteral("Apr"), {}}};
            return DRAWLINE();
        }
        return *this;
    }

private:
    Kind m_kind;
};

void keepPicture(const QImage& image, ChartPage& page, const char* kind)
{
    // VELKARO_KEEP_PNG=FOLDER keeps the pictures there; under a real X
    // server (QT_QPA_PLATFORM=xcb) also a grab of the whole screen.
    const QString folder = qEnvironmentVariable("VELKARO_KEEP_PNG");
    if (folder.isEmpty())
        return;
    image.save(folder + QStringLiteral("/chart-%1.png").arg(QLatin1String(kind)));
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    page.setWindowTitle(QStringLiteral("Grafik"));
    page.show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        folder + QStringLiteral("/screen-%1.png").arg(QLatin1String(kind)));
    page.hide();
}

} // namespace

// Each chart kind painted: the frame filled light yellow, the bars and columns
// in their brushes, the band above the frame left to the page.
TEST_F(ChartWindowTest, PaintedChartsShowTheFilledFrame)
{
    ui::installFontSubstitutions();
    struct Case {
        ChartPage::Kind kind;
        const char* name;
        QPoint filled;   // a pixel in the frame, not covered by the chart
        QPoint coloured; // a pixel of a column or bar
        QColor colour;
    };
    const QList<Case> cases{
        // Column: the first column (brush 1) and the frame right of the sum column.
        {ChartPage::Column, "column", QPoint(600, 200), QPoint(50, 400), chart::standardColour(1)},
        // Bar: the second bar (brush 2) at chart y 335..365.
        {ChartPage::Bar, "bar", QPoint(600, 300), QPoint(200, 150), chart::standardColour(2)},
        // Line: the line between point 1 and 2 does not pass (700, 200).
        {ChartPage::Line, "line", QPoint(700, 200), QPoint(-1, -1), QColor()},
    };
    for (const Case& c : cases) {
        ChartPage page(c.kind);
        page.resize(800, 500);
        const QImage image = page.grab().toImage();
        EXPECT_GE(page.fills, 1) << c.name;
        ASSERT_EQ(image.size(), QSize(800, 500));
        EXPECT_EQ(image.pixelColor(c.filled), QColor(255, 255, 220)) << c.name;
        EXPECT_NE(image.pixelColor(600, 40), QColor(255, 255, 220)) << c.name;
        if (c.colour.isValid()) {
            EXPECT_EQ(image.pixelColor(c.coloured), c.colour) << c.name;
        }
        keepPicture(image, page, c.name);
    }

    // The line in its pen, colour 1, halfway between points 1 and 2.
    ChartPage line(ChartPage::Line);
    line.resize(800, 500);
    const QImage image = line.grab().toImage();
    bool blue = false;
    for (int dy = -2; dy <= 2; ++dy)
        blue = blue || image.pixelColor(135, 500 - 159 + dy) == chart::standardColour(1);
    EXPECT_TRUE(blue);

    // With the grid view shown the chart is neither built nor drawn.
    ChartPage page(ChartPage::Column);
    page.resize(800, 500);
    page.setChartShown(false);
    const QImage plain = page.grab().toImage();
    EXPECT_EQ(page.fills, 0);
    EXPECT_NE(plain.pixelColor(600, 200), QColor(255, 255, 220));
}

// Drawing the same rows again gives the chart a fresh build gives, and any
// change of the rows, the window or the font draws anew.
TEST_F(ChartWindowTest, ADrawingAgainFollowsEveryChange)
{
    // What a chart shows: its items and its hit boxes.
    auto shape = [](const STD_GRAPHIKWIN& w) {
        QList<QPointF> out;
        for (const Item& i : w.drawing().items)
            out << i.origin << i.to << QPointF(i.size.width(), i.size.height());
        for (const QRectF& box : w.ABOXEN)
            out << box.topLeft() << box.bottomRight();
        return out;
    };
    auto points = [&] { return shape(*win); };
    auto fresh = [&](auto draw) {
        STD_GRAPHIKWIN other(nullptr);
        other.resize(win->size());
        other.OFONT = win->OFONT;
        other.setTextWidth([](const QString& t) { return 5.0 * t.size(); });
        other.AWERTE = win->AWERTE;
        draw(other);
        return shape(other);
    };
    auto line = [](STD_GRAPHIKWIN& w) { w.DRAWLINE(); };
    auto column = [](STD_GRAPHIKWIN& w) { w.DRAWCOLUMN(1); };

    win->AWERTE = rows({{10, "a"}, {20, "b"}, {30, "c"}});
    win->DRAWLINE();
    win->DRAWCOLUMN(1);
    win->DRAWLINE();
    EXPECT_EQ(points(), fresh(line));

    // A value changed in place.
    win->AWERTE[1].value = -20;
    win->DRAWLINE();
    EXPECT_EQ(points(), fresh(line));
    win->DRAWCOLUMN(1);
    EXPECT_EQ(points(), fresh(column));

    // Other rows of the same count, another mode, another window size.
    win->AWERTE = rows({{1, "x"}, {2, "y"}, {3, "z"}});
    win->DRAWCOLUMN(1);
    EXPECT_EQ(points(), fresh(column));
    win->DRAWCOLUMN(3);
    EXPECT_EQ(points(), fresh([](STD_GRAPHIKWIN& w) { w.DRAWCOLUMN(3); }));
    win->DRAWLINE();
    win->resize(600, 400);
    win->DRAWLINE();
    EXPECT_EQ(points(), fresh(line));
}
