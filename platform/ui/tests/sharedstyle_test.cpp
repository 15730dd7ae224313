#include "platform/ui/sharedstyle.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QStyle::StandardPixmap kTitleBarIcons[] = {
    QStyle::SP_TitleBarMenuButton,  QStyle::SP_TitleBarMinButton,   QStyle::SP_TitleBarMaxButton,
    QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarShadeButton,
    QStyle::SP_TitleBarUnshadeButton, QStyle::SP_TitleBarContextHelpButton,
};

QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

// The style beneath the shared one.
QStyle* baseStyle()
{
    ui::useSharedStyle();
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    return proxy ? proxy->baseStyle() : nullptr;
}

QImage drawn(QWidget& w, QStyle* style)
{
    w.setStyle(style);
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Equal images, or where the first pixel differs.
::testing::AssertionResult samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << "): " << QString::number(a.pixel(x, y), 16).toStdString()
                       << " against " << QString::number(b.pixel(x, y), 16).toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// Each title-bar icon is made once and looks as the style's own; other icons
// are still asked of the style each time; frames take the shared icons.
TEST(SharedStyle, TitleBarIconsMadeOnceDrawnAsTheStyleDraws)
{
    std::map<QStyle::StandardPixmap, QImage> own;
    for (QStyle::StandardPixmap sp : kTitleBarIcons)
        own[sp] = imageOf(QApplication::style()->standardIcon(sp));

    ui::useSharedStyle();
    QStyle* shared = QApplication::style();
    ui::useSharedStyle();
    EXPECT_EQ(QApplication::style(), shared) << "a second call puts no second proxy over the first";

    for (QStyle::StandardPixmap sp : kTitleBarIcons) {
        SCOPED_TRACE(int(sp));
        const QIcon first = shared->standardIcon(sp);
        EXPECT_EQ(shared->standardIcon(sp).cacheKey(), first.cacheKey());
        EXPECT_EQ(imageOf(first), own[sp]);
    }
    EXPECT_NE(shared->standardIcon(QStyle::SP_ArrowUp).cacheKey(), shared->standardIcon(QStyle::SP_ArrowUp).cacheKey());

    QMdiSubWindow frame;
    const QList<QAction*> actions = frame.systemMenu()->actions();
    const auto close = std::find_if(actions.begin(), actions.end(), [](QAction* a) { return a->shortcut() == QKeySequence::Close; });
    ASSERT_NE(close, actions.end());
    EXPECT_EQ((*close)->icon().cacheKey(), shared->standardIcon(QStyle::SP_TitleBarCloseButton).cacheKey());
}

// A scroll bar kept as a pixmap shows each of its states as the style draws
// it, one state after another on the same bar, and again when unchanged.
TEST(SharedStyle, ScrollBarsDrawnAsTheStyleDrawsInEveryState)
{
    QStyle* base = baseStyle();
    ASSERT_NE(base, nullptr);
    QStyle* shared = QApplication::style();
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        int value;
        int maximum;
        bool disabled;
    };
    const Case cases[] = {
        {Qt::Vertical, {14, 300}, 0, 100, false},     {Qt::Vertical, {14, 300}, 50, 100, false},
        {Qt::Vertical, {14, 300}, 100, 100, false},   {Qt::Vertical, {14, 300}, 50, 1000, false},
        {Qt::Vertical, {14, 301}, 50, 100, false},    {Qt::Vertical, {14, 300}, 50, 100, true},
        {Qt::Horizontal, {500, 14}, 20, 100, false},  {Qt::Vertical, {14, 300}, 0, 100, false},
    };
    QScrollBar bar;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3 of %4%5")
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .arg(c.value)
                         .arg(c.maximum)
                         .arg(c.disabled ? " disabled" : "")
                         .toStdString());
        bar.setOrientation(c.orientation);
        bar.resize(c.size);
        bar.setRange(0, c.maximum);
        bar.setValue(c.value);
        bar.setEnabled(!c.disabled);
        const QImage own = drawn(bar, base);
        EXPECT_TRUE(samePixels(drawn(bar, shared), own));
        EXPECT_TRUE(samePixels(drawn(bar, shared), own)) << "drawn again from the pixmap";
    }
}

// A tab frame taller than a band is drawn in bands, pixel for pixel as the
// style draws it whole.
TEST(SharedStyle, TallTabFrameDrawnAsTheStyleDraws)
{
    QStyle* base = baseStyle();
    ASSERT_NE(base, nullptr);
    for (const QSize size : {QSize(300, 40), QSize(300, 97), QSize(400, 433)}) {
        SCOPED_TRACE(size.height());
        QTabWidget tabs;
        tabs.addTab(new QWidget, QStringLiteral("Eins"));
        tabs.addTab(new QWidget, QStringLiteral("Zwei"));
        tabs.resize(size);
        tabs.show(); // lays out the frame
        const QImage own = drawn(tabs, base);
        EXPECT_TRUE(samePixels(drawn(tabs, QApplication::style()), own));
    }
}

// A cell or row panel is left out only where the style paints nothing, and
// a panel the style paints in one state is painted in it though an earlier
// state or palette painted nothing.
TEST(SharedStyle, ItemPanelsDrawnAsTheStyleDrawsInEveryState)
{
    // Paints hovered panels besides what the style paints.
    struct HoverStyle : QProxyStyle {
        void drawPrimitive(PrimitiveElement pe, const QStyleOption* o, QPainter* p, const QWidget* w) const override
        {
            if ((pe == PE_PanelItemViewItem || pe == PE_PanelItemViewRow) && (o->state & State_MouseOver))
                p->fillRect(o->rect, pe == PE_PanelItemViewRow ? QColor(200, 220, 255) : QColor(255, 230, 200));
            QProxyStyle::drawPrimitive(pe, o, p, w);
        }
    };
    auto* own = new HoverStyle;
    std::unique_ptr<QStyle> shared(ui::sharedStyleOver(own));
    QTableView view;
    QPalette clearAlternate = view.palette();
    clearAlternate.setColor(QPalette::AlternateBase, Qt::transparent);
    struct Case {
        const char* name;
        QStyle::State state;
        QStyleOptionViewItem::ViewItemFeatures features;
        QPalette palette;
        QBrush background;
    };
    const QStyle::State plain = QStyle::State_Enabled | QStyle::State_Active;
    const auto alternate = QStyleOptionViewItem::Alternate;
    const Case cases[] = {
        {"plain", plain, {}, view.palette(), {}},
        {"hovered", plain | QStyle::State_MouseOver, {}, view.palette(), {}},
        {"selected", plain | QStyle::State_Selected, {}, view.palette(), {}},
        {"selected, inactive", QStyle::State_Enabled | QStyle::State_Selected, {}, view.palette(), {}},
        {"alternate, clear colour", plain, alternate, clearAlternate, {}},
        {"alternate", plain, alternate, view.palette(), {}},
        {"background", plain, {}, view.palette(), QColor(255, 255, 180)},
        {"plain again", plain, {}, view.palette(), {}},
    };
    for (const QStyle::PrimitiveElement pe : {QStyle::PE_PanelItemViewRow, QStyle::PE_PanelItemViewItem})
        for (int pass = 0; pass < 2; ++pass)
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(pe == QStyle::PE_PanelItemViewRow ? "row, " : "item, ") + c.name);
                QStyleOptionViewItem opt;
                opt.initFrom(&view);
                opt.rect = QRect(3, 2, 60, 18);
                opt.state = c.state;
                opt.features = c.features;
                opt.palette = c.palette;
                opt.backgroundBrush = c.background;
                opt.showDecorationSelected = true;
                QImage mine(70, 24, QImage::Format_ARGB32_Premultiplied), theirs(mine.size(), mine.format());
                mine.fill(Qt::white);
                theirs.fill(Qt::white);
                {
                    QPainter p(&mine);
                    shared->drawPrimitive(pe, &opt, &p, &view);
                }
                {
                    QPainter p(&theirs);
                    own->drawPrimitive(pe, &opt, &p, &view);
                }
                EXPECT_TRUE(samePixels(mine, theirs));
            }
}

// A group box's frame kept as a pixmap looks as the style draws it, for
// every title, check box and size, and again when unchanged.
TEST(SharedStyle, GroupBoxFramesDrawnAsTheStyleDraws)
{
    QStyle* base = baseStyle();
    ASSERT_NE(base, nullptr);
    QStyle* shared = QApplication::style();
    struct Case {
        QString title;
        bool checkable;
        bool flat;
        bool disabled;
        QSize size;
    };
    const Case cases[] = {
        {QString(), false, false, false, {200, 80}},
        {QStringLiteral("Zeitraum"), false, false, false, {200, 80}},
        {QString(), true, false, false, {200, 80}},
        {QStringLiteral("Zeitraum"), false, true, false, {200, 80}},
        {QStringLiteral("Zeitraum"), false, false, true, {200, 80}},
        {QStringLiteral("Zeitraum"), false, false, false, {201, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("'%1'%2%3%4 %5x%6")
                         .arg(c.title, c.checkable ? " checkable" : "", c.flat ? " flat" : "",
                              c.disabled ? " disabled" : "")
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .toStdString());
        QGroupBox box(c.title);
        box.setCheckable(c.checkable);
        box.setFlat(c.flat);
        box.setEnabled(!c.disabled);
        box.resize(c.size);
        const QImage own = drawn(box, base);
        EXPECT_TRUE(samePixels(drawn(box, shared), own));
        EXPECT_TRUE(samePixels(drawn(box, shared), own)) << "drawn again from the pixmap";

        // The same frame option: the style may still ask the box.
        QStyleOptionFrame frame;
        frame.initFrom(&box);
        frame.rect = QRect(2, 3, 150, 60);
        QImage mine(160, 70, QImage::Format_ARGB32_Premultiplied), theirs(mine.size(), mine.format());
        mine.fill(Qt::white);
        theirs.fill(Qt::white);
        {
            QPainter p(&mine);
            shared->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &p, &box);
        }
        {
            QPainter p(&theirs);
            base->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &p, &box);
        }
        EXPECT_TRUE(samePixels(mine, theirs)) << "frame alone";
    }
}

// A repaint of a region of a group box, as a field on it asks for, shows the
// same pixels as the style's own, whether or not it reaches the title.
TEST(SharedStyle, GroupBoxRegionsRepaintedAsTheStyleDraws)
{
    QStyle* base = baseStyle();
    ASSERT_NE(base, nullptr);
    QStyle* shared = QApplication::style();
    QGroupBox box(QStringLiteral("Zeitraum"));
    box.resize(200, 80);
    const QRect regions[] = {
        {20, 40, 120, 25}, // a field well below the title
        {0, 0, 60, 12},    // over the title
        {30, 20, 120, 20}, // just below it
        {60, 0, 20, 80},   // across its end
    };
    for (const QRect& region : regions) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4")
                         .arg(region.x())
                         .arg(region.y())
                         .arg(region.width())
                         .arg(region.height())
                         .toStdString());
        QImage images[2];
        for (QImage& image : images) {
            box.setStyle(&image == &images[0] ? base : shared);
            image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            box.render(&image, QPoint(), QRegion(region));
        }
        EXPECT_TRUE(samePixels(images[1], images[0]));
    }
}
