/*
 * Checks that sharing title-bar icons changes how often they are made but not how they look. The
 * test pictures the application style's icons first, switches sharing on, then compares pixels for
 * looks and cache keys for identity.
 */
#include "platform/ui/icons.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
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

} // namespace

// Each title-bar icon is made once and looks as the style's own; other icons
// are still asked of the style each time; frames take the shared icons.
TEST(SharedTitleBarIcons, MadeOnceDrawnAsTheStyleDraws)
{
    // Must be filled before sharing starts, because afterwards QApplication::style() is the style
    // under test and the comparison would prove nothing.
    std::map<QStyle::StandardPixmap, QImage> own;
    for (QStyle::StandardPixmap sp : kTitleBarIcons)
        own[sp] = imageOf(QApplication::style()->standardIcon(sp));

    ui::shareTitleBarIcons();
    QStyle* shared = QApplication::style();
    ui::shareTitleBarIcons();
    EXPECT_EQ(QApplication::style(), shared) << "a second call puts no second proxy over the first";

    for (QStyle::StandardPixmap sp : kTitleBarIcons) {
        SCOPED_TRACE(int(sp));
        const QIcon first = shared->standardIcon(sp);
        // Copies of one QIcon keep its cache key while a newly built icon gets a new one, so equal
        // keys mean the icon was not made again.
        EXPECT_EQ(shared->standardIcon(sp).cacheKey(), first.cacheKey());
        EXPECT_EQ(imageOf(first), own[sp]);
    }
    EXPECT_NE(shared->standardIcon(QStyle::SP_ArrowUp).cacheKey(), shared->standardIcon(QStyle::SP_ArrowUp).cacheKey());

    QMdiSubWindow frame;
    const QList<QAction*> actions = frame.systemMenu()->actions();
    // Found by shortcut, since the action's text depends on the language.
    const auto close = std::find_if(actions.begin(), actions.end(), [](QAction* a) { return a->shortcut() == QKeySequence::Close; });
    ASSERT_NE(close, actions.end());
    EXPECT_EQ((*close)->icon().cacheKey(), shared->standardIcon(QStyle::SP_TitleBarCloseButton).cacheKey());
}
