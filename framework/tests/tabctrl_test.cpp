/*
 * Checks that TABCTRL_GETCURSEL answers a zero-based tab index, and -1 for an empty tab widget or
 * a null pointer.
 */
#include "framework/tabstandard.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(TabCtrlGetCurSel, CountsFromZeroAndAnswersMinusOneWithoutSelection)
{
    QTabWidget tabs;
    EXPECT_EQ(TABCTRL_GETCURSEL(&tabs), -1);
    EXPECT_EQ(TABCTRL_GETCURSEL(nullptr), -1);
    for (const char* caption : {" Eins ", " Zwei ", " Drei ", " Vier ", " Fünf "})
        tabs.addTab(new QLabel, QString::fromUtf8(caption));
    // QTabWidget selects the first added tab by itself.
    EXPECT_EQ(TABCTRL_GETCURSEL(&tabs), 0);
    tabs.setCurrentIndex(2);
    EXPECT_EQ(TABCTRL_GETCURSEL(&tabs), 2);
    tabs.setCurrentIndex(4);
    EXPECT_EQ(TABCTRL_GETCURSEL(&tabs), 4);
}
