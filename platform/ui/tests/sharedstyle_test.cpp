#include "platform/ui/sharedstyle.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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
