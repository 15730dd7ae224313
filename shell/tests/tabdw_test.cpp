// The tabbed window base: lazily created pages, " Beenden ", zoom values,
// placement and the page protocol.
#include "shelltestsupport.h"
#include "shell/shellmenus.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeView>
#include <cmath>

namespace {

// Globals such as glFensterToolbar or gnFensterModus are set before the window they affect is
// opened. Two records tell the tests what happened: `created` counts the page builds per tab
// symbol, and a SpyPage's log lists the calls that reached it, in order.
class TabWindowTest : public ShellTestBase {
protected:
    // The shell's client area gets exactly `canvas` pixels.
    static void setCanvas(STDSHELLWINDOW& shell, QSize canvas)
    {
        // The frame around the area takes pixels of its own, so the difference between size() and
        // contentsRect() is added to the wanted canvas. A failing ASSERT_EQ leaves only this
        // helper; the calling test carries on.
        QMdiArea* area = shell.mdiArea();
        area->resize(canvas + (area->size() - area->contentsRect().size()));
        ASSERT_EQ(shell.canvasSize(), canvas);
    }
};

TEST_F(TabWindowTest, PagesAreCreatedWhenTheirTabIsFirstSelected)
{
    glFensterToolbar = false;
    STDSHELLWINDOW shell;
    TestWindow* w = openWindow(shell, false);
    EXPECT_TRUE(created.isEmpty());
    // The count of 4 includes " Beenden ", which sits at index 3 after the three page tabs.
    EXPECT_EQ(w->TABCONTROL()->TABCOUNT(), 4);
    EXPECT_EQ(w->TABCONTROL()->GETPAGENUM(1), nullptr);

    w->SELECTTAB("TAB_B");
    EXPECT_EQ(created, (QMap<QString, int>{{"TAB_B", 1}}));
    EXPECT_EQ(w->TABCONTROL()->CURRENTPAGE()->objectName(), "TAB_B");
    // Selecting the current tab again must leave the count at 1; a 2 would mean the page was built
    // twice.
    w->SELECTTAB("TAB_B");
    EXPECT_EQ(created, (QMap<QString, int>{{"TAB_B", 1}}));

    w->TABCONTROL()->setCurrentIndex(2); // the user's click on " C "
    EXPECT_EQ(created, (QMap<QString, int>{{"TAB_B", 1}, {"TAB_C", 1}}));
    EXPECT_EQ(w->TABCONTROL()->CURRENTPAGE()->objectName(), "TAB_C");
    // Going back to TAB_B from another tab has to find the page built earlier. TAB_A was never
    // selected, so it still has no page at the end.
    w->TABCONTROL()->setCurrentIndex(1);
    EXPECT_EQ(created, (QMap<QString, int>{{"TAB_B", 1}, {"TAB_C", 1}}));
    EXPECT_EQ(w->TABCONTROL()->GETPAGESYM("TAB_A"), nullptr);
}

TEST_F(TabWindowTest, TheBeendenTabClosesTheWindowFromTheEventLoop)
{
    glFensterToolbar = false;
    STDSHELLWINDOW shell;
    // The QPointer turns null when the window is deleted, so it can be tested after the close
    // without touching freed memory.
    QPointer<TestWindow> w = openWindow(shell);
    // The open window adds two menus to the shell's seven; the list checked at the end shows that
    // closing it takes them away again.
    EXPECT_EQ(titles(shell.menuBar()).size(), 9);
    w->TABCONTROL()->setCurrentIndex(3);
    // The tab control is still emitting its signal here. Deleting the window now would destroy the
    // sender in the middle of its own call, so the deletion has to wait for the events that
    // settle() runs.
    EXPECT_TRUE(w); // not from inside the tab signal
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(shell.ANZAHLCHILD(), 0);
    EXPECT_EQ(titles(shell.menuBar()), QStringList({"&Datei", "Stammdaten", "Haushaltsbuch", "Analyse", "Recherche",
                                                    "Ex&tras", "&Hilfe"}));
}

TEST_F(TabWindowTest, TabNumberCommandSelectsThatTab)
{
    STDSHELLWINDOW shell;
    TestWindow* w = openWindow(shell);
    EXPECT_TRUE(w->MENUCOMMAND("TAB2"));
    EXPECT_EQ(w->TABCONTROL()->SELECTEDTAB(), "TAB_B");
    // The number counts from 1, so "TAB2" is TAB_B. A number without a tab is still reported as
    // handled but leaves the selection alone, whereas "FILEPRINT" is returned as not handled.
    EXPECT_TRUE(w->MENUCOMMAND("TAB9"));
    EXPECT_EQ(w->TABCONTROL()->SELECTEDTAB(), "TAB_B");
    EXPECT_FALSE(w->MENUCOMMAND("FILEPRINT"));
    EXPECT_TRUE(w->TABCONTROL()->ISENABLED(QString("TAB_C")));
    EXPECT_FALSE(w->TABCONTROL()->ISENABLED(3));
}

TEST_F(TabWindowTest, ZoomFontFollowsTheWidthOnly)
{
    glFontAnpass = true;
    STDSHELLWINDOW shell;
    TestWindow* w = openWindow(shell); // creates page A only
    const QSize design = w->designSize();
    const struct {
        double factor;
        // The expected fonts agree with 8 points times the width factor, rounded and held between
        // 8 and 11: 1.0625 gives 8.5 and so 9, 1.5 gives 12 and is cut to 11, and 0.9 gives 7.2
        // and is raised to 8.
        int font;
    } cases[] = {{1.0, 8}, {1.0625, 9}, {1.25, 10}, {1.375, 11}, {1.5, 11}, {0.9, 8}, {2.0, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        // Rounding the width up keeps the factor from falling below a rounding limit. With a
        // design width of 1000, 1062.5 cut to 1062 would give 8.496 and font 8 instead of 9. The
        // height is doubled throughout, so a font that followed it would show up at once.
        w->RESIZE(QSize(int(std::ceil(design.width() * c.factor)), design.height() * 2));
        EXPECT_EQ(w->NEFONT, c.font);
        // Whole pixels make the width factor slightly inexact, hence the tolerance; the doubled
        // height is exact.
        EXPECT_NEAR(w->NEZOOMW, c.factor, 0.01);
        EXPECT_DOUBLE_EQ(w->NEZOOMH, 2.0);
    }
    auto* a = dynamic_cast<SpyPage*>(w->TABCONTROL()->GETPAGESYM("TAB_A"));
    ASSERT_NE(a, nullptr);
    // One call for each of the seven resizes, including those that leave the font as it was, such
    // as 1.375 to 1.5.
    EXPECT_EQ(a->log.count("ZOOMFONT"), 7);
    EXPECT_EQ(a->appliedFontSize(), 11);
    EXPECT_EQ(a->font().pointSize(), 11);
    EXPECT_EQ(created, (QMap<QString, int>{{"TAB_A", 1}})); // the others stay unbuilt
    EXPECT_EQ(w->generatedTabControl()->tabBar()->font().pointSize(), 11);
}

TEST_F(TabWindowTest, WithoutFontAdaptationOnlyTheValuesChange)
{
    glFontAnpass = false;
    STDSHELLWINDOW shell;
    TestWindow* w = openWindow(shell);
    const int before = w->generatedTabControl()->tabBar()->font().pointSize();
    // One and a half times the design width gives 12 points, cut to 11. NEFONT takes that value,
    // but neither the page nor the tab bar may be touched.
    w->RESIZE(QSize(w->designSize().width() * 3 / 2, w->designSize().height()));
    EXPECT_EQ(w->NEFONT, 11);
    auto* a = dynamic_cast<SpyPage*>(w->TABCONTROL()->GETPAGESYM("TAB_A"));
    EXPECT_FALSE(a->log.contains("ZOOMFONT"));
    EXPECT_EQ(w->generatedTabControl()->tabBar()->font().pointSize(), before);
}

TEST_F(TabWindowTest, CascadeModePlacesEachWindowThirtyPixelsFurther)
{
    gnFensterModus = 0;
    STDSHELLWINDOW shell;
    // The area is large enough for all three windows: the last one ends at 60 + 1260 = 1320 and 60
    // + 720 = 780, so no limit disturbs the steps of 30.
    setCanvas(shell, QSize(2000, 1000));
    QList<QRect> places;
    for (int i = 0; i < 3; ++i)
        places << openWindow(shell)->frame()->geometry();
    EXPECT_EQ(places, QList<QRect>({QRect(0, 0, 1260, 720), QRect(30, 30, 1260, 720), QRect(60, 60, 1260, 720)}));
}

TEST_F(TabWindowTest, SmallAreaGivesWindowsOfItsSizeAtTheCorner)
{
    STDSHELLWINDOW shell;
    // This area is smaller than the 1260 x 720 of the cascade test in both directions. The windows
    // are cut to it, and the second gets no offset, since any shift would push it over the edge.
    setCanvas(shell, QSize(1000, 600));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(openWindow(shell)->frame()->geometry(), QRect(0, 0, 1000, 600));

    gnFensterModus = 2;
    STDSHELLWINDOW filled;
    setCanvas(filled, QSize(1500, 800));
    EXPECT_EQ(openWindow(filled)->frame()->geometry(), QRect(0, 0, 1500, 800));

    // The mode counts at the moment a window is opened: the same shell that just filled its area
    // now gives the next window its design size.
    gnFensterModus = 1;
    TestWindow* kept = openWindow(filled);
    EXPECT_EQ(kept->frame()->size(), kept->designSize());
}

// "WinWidth" or "WinHeight" of 0 or less (a text that is no number reads
// as 0) never gives a window too small to see.
TEST_F(TabWindowTest, ASizeOfZeroOrLessKeepsTheDesignSize)
{
    gnFensterModus = 0;
    const struct {
        int width, height;
        QSize canvas;
    } cases[] = {
        {0, 0, {1400, 810}},     {-50, -50, {1400, 810}}, {0, 720, {1400, 810}},
        {1260, -1, {1400, 810}}, {0, 0, {600, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        gnWinWidth = c.width;
        gnWinHeight = c.height;
        // A new shell for each case keeps the windows of earlier cases from influencing the
        // placement.
        STDSHELLWINDOW shell;
        setCanvas(shell, c.canvas);
        TestWindow* w = openWindow(shell);
        // boundedTo takes the smaller value for width and height separately, so a canvas of 600 x
        // 400 lowers the limit to what fits there.
        const QSize least = w->designSize().boundedTo(c.canvas);
        const QSize size = w->frame()->size();
        EXPECT_GE(size.width(), least.width());
        EXPECT_GE(size.height(), least.height());
        EXPECT_EQ(w->frame()->minimumSize(), least);
        // A usable value still counts when the other one is not: with 1260 and -1 the width is
        // min(1260, 1400) = 1260, and only the height falls back.
        if (c.width > 0) {
            EXPECT_EQ(size.width(), std::min(c.width, c.canvas.width()));
        }
        if (c.height > 0) {
            EXPECT_EQ(size.height(), std::min(c.height, c.canvas.height()));
        }
    }
}

TEST_F(TabWindowTest, PrintCommandsReachThePageOrAskForTheScreenPrint)
{
    glFensterToolbar = false;
    STDSHELLWINDOW shell;
    TestWindow* w = openWindow(shell);
    auto* a = dynamic_cast<SpyPage*>(w->TABCONTROL()->CURRENTPAGE());
    ASSERT_NE(a, nullptr);
    // The command id belongs to two actions, so triggering them all must log FILEREPORT(false)
    // twice, before the single FILEREPORT(true) of the preview.
    for (QAction* act : shell.currentMenu()->itemActions(1866)) // "&Drucken" and its button
        act->trigger();
    shell.currentMenu()->itemActions(1865).first()->trigger(); // "Seitenansicht"
    settle();
    EXPECT_EQ(a->log, QStringList({"FILEREPORT(false)", "FILEREPORT(false)", "FILEREPORT(true)"}));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // The class has to be registered before SELECTTAB, which builds the page. The registry is
    // reached through static calls and outlives this window, so the entry is removed again below.
    PageRegistry::registerClass<PlainPage>("TAB_PLAIN");
    w->APPENDTAB("TAB_PLAIN", " Plain ");
    w->SELECTTAB("TAB_PLAIN");
    // One answer for each of the two commands that follow; both turn the screen print down.
    dialogs.answers = {false, false};
    shell.executeCommand("FILEPRINT");
    shell.executeCommand("FILEANSICHT");
    PageRegistry::unregisterPage("TAB_PLAIN");
    ASSERT_EQ(dialogs.shown.size(), 2);
    for (const auto& box : dialogs.shown) {
        EXPECT_EQ(box.kind, ui::BoxKind::Question);
        EXPECT_EQ(box.title, "Fenster drucken");
        EXPECT_EQ(box.text, "Für dieses Fenster existiert keine spezielle Druckliste!\r\n\r\n"
                            "Möchten Sie das Programmfenster als PrintScreen ausdrucken?");
    }
    // Still the three entries from before: a page that is no longer current receives no print
    // commands.
    EXPECT_EQ(a->log.size(), 3);
}

TEST_F(TabWindowTest, NavigationGoesToTheCurrentPageWhenItHasIt)
{
    STDSHELLWINDOW shell;
    TestWindow* w = openWindow(shell);
    // From the window's own menu (child toolbars on).
    for (int id : {1907, 1908, 1909, 1910})
        dynamic_cast<ShellMenu*>(w->ownMenu())->itemActions(id).first()->trigger();
    settle();
    auto* a = dynamic_cast<SpyPage*>(w->TABCONTROL()->CURRENTPAGE());
    EXPECT_EQ(a->log, QStringList({"GOTOP", "SKIPPREVIOUS", "SKIPNEXT", "GOBOTTOM"}));

    PageRegistry::registerClass<PlainPage>("TAB_PLAIN");
    w->APPENDTAB("TAB_PLAIN", " Plain ");
    w->SELECTTAB("TAB_PLAIN");
    PageRegistry::unregisterPage("TAB_PLAIN");
    // Unlike the print commands, navigation that the current page lacks is dropped without a
    // question, and it is not passed on to the page behind it.
    shell.executeCommand("GOTOP");
    shell.executeCommand("KONTOAENDERN");
    EXPECT_EQ(a->log.size(), 4);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    w->CHILDMENULISTVIEW();
    EXPECT_FALSE(dynamic_cast<ShellMenu*>(w->ownMenu())->isItemEnabled(1907));
    w->CHILDMENUBROWSE();
    EXPECT_TRUE(dynamic_cast<ShellMenu*>(w->ownMenu())->isItemEnabled(1910));
}

TEST_F(TabWindowTest, ListViewsOnAPageShadeTheEvenRows)
{
    STDSHELLWINDOW shell;
    TestWindow* w = openWindow(shell);
    auto* page = dynamic_cast<SpyPage*>(w->TABCONTROL()->CURRENTPAGE());
    auto* view = new QTreeView(page);
    QStandardItemModel model(5, 1);
    view->setModel(&model);
    shell.resize(1200, 800);
    shell.show(); // polishing the page installs the shading
    auto* shading = qobject_cast<RowShadingDelegate*>(view->itemDelegate());
    ASSERT_NE(shading, nullptr);

    // initStyleOption is protected, so a derived class is needed to read the brush the delegate
    // would really paint with.
    struct Probe : RowShadingDelegate {
        using RowShadingDelegate::RowShadingDelegate;
        QBrush background(const QModelIndex& index) const
        {
            QStyleOptionViewItem opt;
            initStyleOption(&opt, index);
            return opt.backgroundBrush;
        }
    };
    const Probe even(ShadedRows::Even), odd(ShadedRows::Odd);
    for (int row = 0; row < 5; ++row) {
        // Rows are counted from 1 as the user sees them, so model row 1, the second line, is the
        // first shaded one.
        const bool evenRow = (row + 1) % 2 == 0;
        EXPECT_EQ(shading->isShaded(row), evenRow) << row;
        EXPECT_EQ(even.background(model.index(row, 0)).color() == QColor(215, 240, 250), evenRow) << row;
        EXPECT_EQ(odd.background(model.index(row, 0)).color() == QColor(215, 240, 250), !evenRow) << row;
    }
}

TEST_F(TabWindowTest, TheFrameShowsTheWindowTitleOnceShown)
{
    // Where the title comes from: set before showing, changed right after
    // showing (before any event ran), changed once the window is up.
    const QList<QPair<const char*, int>> cases = {{"before", 0}, {"right after", 1}, {"once up", 2}};
    for (const auto& [name, when] : cases) {
        SCOPED_TRACE(name);
        STDSHELLWINDOW shell;
        shell.show();
        auto* w = new TestWindow(&shell, true);
        if (when == 0)
            w->setWindowTitle(QStringLiteral("Vorher"));
        w->SHOW();
        // The window is registered only after SHOW(), so in the "right after" case the title
        // changes with the frame already there but no event handled yet.
        shell.REGISTERCHILD(w);
        if (when == 1)
            w->setWindowTitle(QStringLiteral("Gleich danach"));
        settle();
        if (when == 2) {
            w->setWindowTitle(QStringLiteral("Später"));
            // Checked without settle(): once the window is up, the frame has to follow at once.
            EXPECT_EQ(w->frame()->windowTitle(), QStringLiteral("Später"));
        }
        // Without this check two empty titles would pass as equal.
        EXPECT_FALSE(w->windowTitle().isEmpty());
        EXPECT_EQ(w->frame()->windowTitle(), w->windowTitle());
    }
}

TEST_F(TabWindowTest, APageCreatedLaterFillsItsTab)
{
    STDSHELLWINDOW shell;
    shell.show();
    TestWindow* w = openWindow(shell);
    settle();
    // The window is already laid out by now, so no later resize can be counted on to give the new
    // page its size.
    w->SELECTTAB(QStringLiteral("TAB_B"));
    settle();
    QWidget* page = w->TABCONTROL()->CURRENTPAGE();
    ASSERT_NE(page, nullptr);
    // An empty parent would make the comparison below pass for a page nobody can see.
    EXPECT_FALSE(page->parentWidget()->rect().isEmpty());
    EXPECT_EQ(page->geometry(), page->parentWidget()->rect());
}

TEST_F(TabWindowTest, TabsAppendedTogetherAreLaidOutAsTabsAppendedOneByOne)
{
    const QList<QPair<QString, QString>> tabs = {
        {QStringLiteral("TAB_A"), QStringLiteral(" Finanzkonten ")},
        {QStringLiteral("TAB_B"), QStringLiteral(" KFZ-Kosten ")},
        {QStringLiteral("TAB_C"), QStringLiteral(" EÜ-Rechnung ")},
    };
    TABSTANDARD together(nullptr), oneByOne(nullptr);
    int selections = 0;
    // Connected before the tabs are added, so that a selection signalled during APPENDTABS would
    // be counted.
    QObject::connect(&together, &TABSTANDARD::tabSelected, [&selections] { ++selections; });
    together.APPENDTABS(tabs);
    for (const auto& [sym, caption] : tabs)
        oneByOne.APPENDTAB(sym, caption);
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(together.currentIndex(), 0);
    // Index 0 is current, yet no page has been built for it: adding tabs is not the same as
    // selecting one.
    EXPECT_EQ(together.CURRENTPAGE(), nullptr);
    ASSERT_EQ(together.count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(together.symbolAt(i), tabs[i].first);
        EXPECT_EQ(together.tabText(i), tabs[i].second);
        // The captions differ in length, so a tab measured with the wrong text or at the wrong
        // time would shift the rectangles after it.
        EXPECT_EQ(together.tabBar()->tabRect(i), oneByOne.tabBar()->tabRect(i)) << i;
    }
    EXPECT_EQ(together.tabBar()->sizeHint(), oneByOne.tabBar()->sizeHint());
}

} // namespace
