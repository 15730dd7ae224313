// The shell window: menus and toolbars, child list, command routing and keys,
// closing with the backup reminder.
#include "shelltestsupport.h"

#include "shell/shellmenus.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QStatusBar>
#include <QLabel>
#include <QTest>

namespace {

// The two title lists differ by "&Bearbeiten" and "&Fenster", which the full menu adds, so
// comparing titles tells which menu is in place.
const QStringList kEmptyTitles = {"&Datei", "Stammdaten", "Haushaltsbuch", "Analyse", "Recherche", "Ex&tras", "&Hilfe"};
const QStringList kFullTitles = {"&Datei",      "Stammdaten", "Haushaltsbuch", "Analyse", "Recherche",
                                 "&Bearbeiten", "Ex&tras",    "&Fenster",      "&Hilfe"};

// Finds an item by exact captions, with ampersands, tab and key text included. Submenus are not
// searched. A missing item gives nullptr, which some tests expect; a test that triggers the result
// relies on a hit.
QAction* item(QMenuBar* bar, const QString& popup, const QString& caption)
{
    for (QAction* p : bar->actions())
        if (p->text() == popup && p->menu())
            for (QAction* a : p->menu()->actions())
                if (a->text() == caption)
                    return a;
    return nullptr;
}

class ShellWindowTest : public ShellTestBase {
protected:
    // A shown, active shell, as keys need it.
    void activate(STDSHELLWINDOW& shell)
    {
        shell.resize(1400, 900);
        shell.show();
        // Shortcuts fire only in the active window, so the keys would go nowhere without this and
        // the wait after it.
        QApplication::setActiveWindow(&shell);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shell));
    }
    void press(STDSHELLWINDOW& shell, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A key goes to the widget with the focus, as it does for a user; the shell is the
        // fallback when nothing has it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &shell;
        QTest::keyClick(target, key, mods);
        // Lets work that the key has posted, such as closing a window, finish before the test
        // looks.
        settle();
    }
};

TEST_F(ShellWindowTest, StartsWithTheEmptyShellMenuAndItsToolbar)
{
    STDSHELLWINDOW shell;
    EXPECT_EQ(titles(shell.menuBar()), kEmptyTitles);
    QToolBar* tb = shell.currentMenu()->toolBar();
    EXPECT_EQ(tooltips(tb), QStringList({"Mandant öffnen", "Erfassung der Stammdaten [F2]", "Buchen im Haushaltsbuch [F3] ",
                                         "Analyse der Buchungsdaten [F4]", "Daten Recherche [F5]", "PDF-Handbuch [F1]"}));
    EXPECT_EQ(tb->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(tb->isVisibleTo(&shell));

    // Captions keep their key text, descriptions are status tips.
    QAction* neu = item(shell.menuBar(), "&Datei", "Mandant &Neu");
    ASSERT_NE(neu, nullptr);
    EXPECT_EQ(neu->statusTip(), "Einen neuen Mandanten erstellen");
    EXPECT_NE(item(shell.menuBar(), "&Datei", "&Beenden\tALT+F4"), nullptr);
    EXPECT_NE(item(shell.menuBar(), "Analyse", "EÜ_Rechnung"), nullptr);
    // The empty menu has no item for closing a child.
    EXPECT_EQ(item(shell.menuBar(), "&Datei", "&Schließen\tSTRG+F4"), nullptr);
    // Descriptions marked for the full menu only stay off the empty one.
    EXPECT_EQ(item(shell.menuBar(), "Haushaltsbuch", "Buchungen\tF3")->statusTip(), "");
    EXPECT_TRUE(shell.statusBar()->isVisibleTo(&shell));
    // A fixed time: the clock of the shell reads the test environment, not the real time.
    EXPECT_EQ(shell.clockLabel()->text(), "12:00:00");
}

TEST_F(ShellWindowTest, StatusBarFollowsTheLockKeys)
{
    STDSHELLWINDOW shell;
    shell.show();
    EXPECT_EQ(shell.capsLockLabel()->text(), "");
    EXPECT_EQ(shell.numLockLabel()->text(), "");

    // Caps lock goes on: the release of the key updates the bar.
    desktop.keys.capsLock = true;
    QTest::keyClick(&shell, Qt::Key_CapsLock);
    // Far shorter than the one second tick of the clock, so the update is put down to the key and
    // not to the timer.
    QTest::qWait(20);
    EXPECT_EQ(shell.capsLockLabel()->text(), "CAPS");
    EXPECT_EQ(shell.numLockLabel()->text(), "");

    // Num lock changed elsewhere: the next tick of the clock shows it.
    desktop.keys = {.capsLock = false, .numLock = true};
    // A little more than one second, so at least one tick falls into the wait although no key
    // event was sent.
    QTest::qWait(1100);
    EXPECT_EQ(shell.capsLockLabel()->text(), "");
    EXPECT_EQ(shell.numLockLabel()->text(), "NUM");
    EXPECT_TRUE(shell.numLockLabel()->isVisibleTo(&shell));
}

TEST_F(ShellWindowTest, ShellToolbarFollowsItsSetting)
{
    // Set before the shell is built, because the toolbar is created with it.
    glShellToolbar = false;
    STDSHELLWINDOW shell;
    EXPECT_FALSE(shell.currentMenu()->toolBar()->isVisibleTo(&shell));
}

TEST_F(ShellWindowTest, WithoutChildToolbarsTheFirstChildBringsTheFullMenuAndTheLastTakesItAway)
{
    glFensterToolbar = false;
    // Differs from the shell's own mode on purpose: the toolbar checked below must keep the
    // shell's style.
    gnFensterToolbarModus = 0;
    STDSHELLWINDOW shell;
    TestWindow* child = openWindow(shell);
    EXPECT_EQ(titles(shell.menuBar()), kFullTitles);
    // With child toolbars off the child gets no menu of its own; the shell changes its menu
    // instead.
    EXPECT_EQ(child->ownMenu(), nullptr);
    EXPECT_EQ(tooltips(shell.currentMenu()->toolBar()),
              QStringList({"Mandant öffnen", "Schließen", "Drucken", "Seitenansicht", "Erfassung der Stammdaten [F2]",
                           "Buchen im Haushaltsbuch [F3] ", "Analyse der Buchungsdaten [F4]", "Daten Recherche [F5]",
                           "Erster Datensatz", "Vorhergehender Datensatz", "Nächster Datensatz", "Letzter Datensatz",
                           "PDF-Handbuch"}));
    EXPECT_EQ(shell.currentMenu()->toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon); // the shell's style
    // The full menu writes this caption with a hyphen, the empty one with an underscore, and
    // item() wants the exact text.
    EXPECT_NE(item(shell.menuBar(), "Analyse", "EÜ-Rechnung"), nullptr);
    EXPECT_EQ(item(shell.menuBar(), "Haushaltsbuch", "Buchungen\tF3")->statusTip(),
              "Daten im Haushaltsbuch erfassen oder ändern");

    // With two children open, closing one must not bring the empty menu back; only the count
    // reaching zero does.
    TestWindow* second = openWindow(shell);
    second->FILECLOSE();
    EXPECT_EQ(titles(shell.menuBar()), kFullTitles);
    child->FILECLOSE();
    EXPECT_EQ(shell.ANZAHLCHILD(), 0);
    EXPECT_EQ(titles(shell.menuBar()), kEmptyTitles);
}

TEST_F(ShellWindowTest, WithChildToolbarsTheShellKeepsItsMenuAndTheChildShowsItsOwn)
{
    STDSHELLWINDOW shell;
    TestWindow* child = openWindow(shell);
    EXPECT_EQ(titles(shell.menuBar()), kEmptyTitles);
    ASSERT_NE(child->ownMenu(), nullptr);
    // ownMenu() returns a more general type, so the cast is needed to get at the menu bar and the
    // toolbar.
    EXPECT_EQ(titles(dynamic_cast<ShellMenu*>(child->ownMenu())->menuBar()), kFullTitles);
    EXPECT_TRUE(dynamic_cast<ShellMenu*>(child->ownMenu())->menuBar()->isVisibleTo(child));
    QToolBar* tb = dynamic_cast<ShellMenu*>(child->ownMenu())->toolBar();
    EXPECT_TRUE(tb->isVisibleTo(child));
    EXPECT_EQ(tooltips(tb), QStringList({"Schließen", "Drucken", "Seitenansicht", "Erster Datensatz",
                                         "Vorhergehender Datensatz", "Nächster Datensatz", "Letzter Datensatz",
                                         "PDF-Handbuch"}));
    // The child follows gnFensterToolbarModus, which the fixture sets to 1, while the shell stays
    // with its own mode 2.
    EXPECT_EQ(tb->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(ShellWindowTest, AMaximizedChildShowsOneMenuBarAndOneToolbar)
{
    STDSHELLWINDOW shell;
    TestWindow* child = openWindow(shell);
    auto* own = dynamic_cast<ShellMenu*>(child->ownMenu());
    ASSERT_NE(own, nullptr);
    // Four flags in a fixed order: menu bar and toolbar of the shell, then menu bar and toolbar of
    // the child. isVisibleTo asks whether a bar would show once its window does, so this works
    // before the shell is shown.
    auto bars = [&] {
        return QList<bool>{shell.menuBar()->isVisibleTo(&shell), shell.currentMenu()->toolBar()->isVisibleTo(&shell),
                           own->menuBar()->isVisibleTo(child), own->toolBar()->isVisibleTo(child)};
    };
    // Remembered before maximizing, because going back to normal must restore this state and not
    // simply switch the toolbar on.
    const bool shellToolbar = shell.currentMenu()->toolBar()->isVisibleTo(&shell);
    child->frame()->showMaximized();
    // The shell hides both its bars and the child keeps its own, so one of each is left.
    EXPECT_EQ(bars(), (QList<bool>{false, false, true, true}));
    child->frame()->showNormal();
    EXPECT_EQ(bars(), (QList<bool>{true, shellToolbar, true, true}));
    // A second window opened over the maximized one comes up maximized too.
    shell.show();
    child->frame()->showMaximized();
    TestWindow* second = openWindow(shell);
    // The maximized state of the new window is settled by the event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->frame()->isMaximized());
    EXPECT_FALSE(shell.menuBar()->isVisibleTo(&shell));
    EXPECT_FALSE(shell.currentMenu()->toolBar()->isVisibleTo(&shell));
    second->FILECLOSE();
    // Closing the maximized child gives the shell its bars back.
    child->FILECLOSE();
    EXPECT_TRUE(shell.menuBar()->isVisibleTo(&shell));
}

TEST_F(ShellWindowTest, AMaximizedChildMergesItsTitleIntoTheShellsAndKeepsItsButtonsInItsMenuBar)
{
    STDSHELLWINDOW shell;
    // The plain title to which the shell must return at the end.
    shell.setWindowTitle(QStringLiteral("Velkaro"));
    TestWindow* child = openWindow(shell);
    auto* own = dynamic_cast<ShellMenu*>(child->ownMenu());
    ASSERT_NE(own, nullptr);
    shell.show();
    child->frame()->showNormal();
    // Qt lays out the frame and its title bar through events, so the geometry is read after they
    // are handled.
    QCoreApplication::processEvents();
    const QString title = child->frame()->windowTitle();
    ASSERT_FALSE(title.isEmpty());
    EXPECT_GT(child->frame()->widget()->geometry().top(), 0); // under its title bar

    child->frame()->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(child->frame()->widget()->geometry().top(), 0); // no title bar of its own
    // With a child titled X the shell reads "Velkaro - [X]".
    EXPECT_EQ(shell.windowTitle(), QStringLiteral("Velkaro - [") + title + QLatin1Char(']'));
    ASSERT_NE(child->frame()->maximizedButtonsWidget(), nullptr);
    // The buttons for the maximized window are the frame's own widget, placed in the right corner
    // of the child's menu bar.
    EXPECT_EQ(own->menuBar()->cornerWidget(Qt::TopRightCorner), child->frame()->maximizedButtonsWidget());
    EXPECT_TRUE(child->frame()->maximizedButtonsWidget()->isVisibleTo(own->menuBar()));

    child->frame()->showNormal();
    QCoreApplication::processEvents();
    EXPECT_GT(child->frame()->widget()->geometry().top(), 0);
    EXPECT_EQ(shell.windowTitle(), QStringLiteral("Velkaro"));
    // The corner must be free again, or the buttons would stay in the menu bar of a window that
    // has its own title bar.
    EXPECT_EQ(own->menuBar()->cornerWidget(Qt::TopRightCorner), nullptr);
}

TEST_F(ShellWindowTest, ChildListFindsCountsAndRemoves)
{
    STDSHELLWINDOW shell;
    // Positions count from 1, and 0 means not found.
    EXPECT_EQ(shell.FINDCHILD("TABDW_STANDARD"), 0);
    TestWindow* a = openWindow(shell);
    QWidget other;
    shell.REGISTERCHILD(&other);
    EXPECT_EQ(shell.FINDCHILD("TABDW_STANDARD"), 1);
    // The class name must match exactly, without regard to base classes: the first child is a
    // QWidget too, but the second one is found. TestWindow has no Q_OBJECT, so Qt reports the name
    // of its base TABDW_STANDARD, which is why that name finds it.
    EXPECT_EQ(shell.FINDCHILD("QWidget"), 2);
    EXPECT_EQ(shell.COUNTCHILD("TABDW_STANDARD"), 1);
    QWidget stranger;
    // Removing a widget that was never registered leaves the list alone.
    shell.REMOVECHILD(&stranger);
    EXPECT_EQ(shell.ANZAHLCHILD(), 2);
    shell.REMOVECHILD(&other);
    // The remaining child is at position 1, the same numbering that FINDCHILD uses.
    EXPECT_EQ(shell.childAt(1), a);
    EXPECT_EQ(shell.ANZAHLCHILD(), 1);
}

TEST_F(ShellWindowTest, CloseAllRemovesEveryChildAtOnce)
{
    glFensterToolbar = false;
    STDSHELLWINDOW shell;
    // QPointer turns null when its object is deleted, so it shows whether the window is gone
    // without touching freed memory.
    QPointer<TestWindow> a = openWindow(shell);
    QPointer<TestWindow> b = openWindow(shell);
    // The page is followed on its own, since it has to go together with its window.
    QPointer<QWidget> pageOfB = b->TABCONTROL()->GETPAGESYM("TAB_A");
    ASSERT_TRUE(pageOfB);
    shell.CLOSEALL();
    // No event loop ran: the windows and their pages are gone already.
    EXPECT_EQ(shell.ANZAHLCHILD(), 0);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FALSE(pageOfB);
    EXPECT_TRUE(shell.mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(titles(shell.menuBar()), kEmptyTitles);
    shell.CLOSEALL(); // nothing left: nothing happens
    EXPECT_EQ(titles(shell.menuBar()), kEmptyTitles);
}

TEST_F(ShellWindowTest, NavigationItemsFollowBrowseAndListView)
{
    glFensterToolbar = false;
    STDSHELLWINDOW shell;
    openWindow(shell);
    ShellMenu* menu = shell.currentMenu();
    // The list view switches off the four navigation items, and browsing switches them on again;
    // item 1866 stays enabled throughout the list view.
    shell.CHILDMENULISTVIEW();
    for (int id : {1907, 1908, 1909, 1910})
        EXPECT_FALSE(menu->isItemEnabled(id)) << id;
    EXPECT_TRUE(menu->isItemEnabled(1866));
    shell.CHILDMENUBROWSE();
    for (int id : {1907, 1908, 1909, 1910})
        EXPECT_TRUE(menu->isItemEnabled(id)) << id;
}

TEST_F(ShellWindowTest, CtrlF4ClosesExactlyTheActiveChild)
{
    // Both kinds of menu are tried, because the item for this key sits in the shell's menu in one
    // case and in the child's own menu in the other.
    for (bool childToolbars : {false, true}) {
        SCOPED_TRACE(childToolbars);
        glFensterToolbar = childToolbars;
        STDSHELLWINDOW shell;
        activate(shell);
        QPointer<TestWindow> first = openWindow(shell);
        QPointer<TestWindow> second = openWindow(shell);
        QPointer<TestWindow> third = openWindow(shell);
        // The middle window is made active, so a shell that closed the first or the latest child
        // would fail.
        shell.mdiArea()->setActiveSubWindow(second->frame());
        ASSERT_EQ(shell.activeTabWindow(), second.data());
        press(shell, Qt::Key_F4, Qt::ControlModifier);
        EXPECT_TRUE(first);
        EXPECT_FALSE(second);
        EXPECT_TRUE(third);
        EXPECT_EQ(shell.ANZAHLCHILD(), 2);
        // A warning here would mean that the shell had handled the key as well, with no child to
        // close.
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
}

TEST_F(ShellWindowTest, EveryAcceleratorKeyIsRegisteredOnce)
{
    glFensterToolbar = false;
    STDSHELLWINDOW shell;
    openWindow(shell);
    // Keys held by QShortcut objects and by actions go into one count. Qt treats a key registered
    // twice in a window as ambiguous and runs neither action, so each count must be 1.
    QMap<QKeySequence, int> keys;
    for (QShortcut* sc : shell.findChildren<QShortcut*>())
        ++keys[sc->key()];
    for (QAction* a : shell.findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            ++keys[k];
    EXPECT_EQ(keys.size(), 9);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toString().toStdString();
}

TEST_F(ShellWindowTest, FunctionKeysRunTheirWorkAreaCommandsFromEveryMenu)
{
    // The real operations would open work areas; the spies just note their names in calls.
    for (const char* op : {"OPENHANDBUCH", "OPENSTAMMDAT", "OPENHBUCH", "OPENANALYSE", "OPENRECHERCHE"})
        spy(op);
    const QStringList expected = {"OPENHANDBUCH", "OPENSTAMMDAT", "OPENHBUCH", "OPENANALYSE", "OPENRECHERCHE"};
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant); // 0 empty shell, 1 full shell menu, 2 the child's own menu
        glFensterToolbar = variant == 2;
        STDSHELLWINDOW shell;
        activate(shell);
        if (variant > 0)
            openWindow(shell);
        // calls is shared by the three variants, so it is emptied before each series of keys.
        calls.clear();
        for (Qt::Key key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5})
            press(shell, key);
        // The order is compared too: F1 to F5 must each run their own command, once.
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(ShellWindowTest, ToolbarButtonsAndMenuItemsRouteByOperation)
{
    spy("OPENRECHERCHE");
    spy("OPENMANDANT");
    glFensterToolbar = false;
    STDSHELLWINDOW shell;
    openWindow(shell);
    // The buttons are triggered in toolbar order, so OPENMANDANT is expected first although
    // OPENRECHERCHE was registered first.
    for (QAction* a : shell.currentMenu()->toolBar()->actions())
        if (a->text() == "Recherche" || a->text() == "Öffnen")
            a->trigger();
    // A triggered command may be carried out through the event loop.
    settle();
    EXPECT_EQ(calls, QStringList({"OPENMANDANT", "OPENRECHERCHE"}));
}

TEST_F(ShellWindowTest, CloseCommandOfTheShellWarnsWhenNoChildTakesIt)
{
    glFensterToolbar = false;
    STDSHELLWINDOW shell;
    // Called with no child open, so the shell answers itself; the title of the box is the
    // gcAchtung that the fixture sets.
    shell.executeCommand("FILECLOSE");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Warning);
    EXPECT_EQ(dialogs.shown[0].title, "A C H T U N G");
    EXPECT_EQ(dialogs.shown[0].text, "Es sind bereits alle Fenster geschlossen!");

    dialogs.clear();
    openWindow(shell);
    // The item exists only in the full menu, which the child opened just before has brought.
    item(shell.menuBar(), "&Fenster", "&Schließen\tSTRG+F4")->trigger();
    settle();
    EXPECT_EQ(shell.ANZAHLCHILD(), 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ShellWindowTest, CascadeAndTileArrangeTheChildren)
{
    glFensterToolbar = false;
    STDSHELLWINDOW shell;
    activate(shell);
    TestWindow* a = openWindow(shell);
    TestWindow* b = openWindow(shell);
    shell.WINDOWTILE();
    // Tiled windows must not overlap, cascaded ones must; the same two windows are checked both
    // ways.
    EXPECT_FALSE(a->frame()->geometry().intersects(b->frame()->geometry()));
    shell.WINDOWCASCADE();
    EXPECT_TRUE(a->frame()->geometry().intersects(b->frame()->geometry()));
}

// ---------------------------------------------------------------- exit

struct ReminderCase {
    const char* mandant;
    // Days from the first to the last booking, not the number of bookings.
    int spanDays;
    int backupDaysBeforeLast; // -1: no backup
    const char* text;         // nullptr: no reminder
};

// The limit is 30 days and has to be exceeded: a span of 30 gives no reminder and 31 does, and a
// last backup 30 days before the last booking is still recent enough while 31 is not. M0, K1 and
// an empty client code never remind, even with a span of 100 days.
TEST(BackupReminder, RuleOverSpanAndLastBackup)
{
    const ReminderCase cases[] = {
        {"M1", 30, -1, nullptr},
        {"M1", 31, -1, "Es erfolgte noch keine Datensicherung!\r\nSoll jetzt eine Datensicherung erfolgen?"},
        {"M1", 31, 30, nullptr},
        {"M1", 100, 31, "Die letzte Datensicherung erfolgte am 30.06.2024\r\nSoll jetzt eine Datensicherung erfolgen?"},
        {"M0", 100, -1, nullptr},
        {"K1", 100, -1, nullptr},
        {"", 100, -1, nullptr},
    };
    // Fixes the dates in the texts: 31 July 2024 minus 31 days is 30 June, the date that the
    // second reminder names.
    const QDate last(2024, 7, 31);
    for (const ReminderCase& c : cases) {
        SCOPED_TRACE(std::string(c.mandant) + " " + std::to_string(c.spanDays) + " " + std::to_string(c.backupDaysBeforeLast));
        auto span = [&] { return std::optional<BookingSpan>(BookingSpan{last.addDays(-c.spanDays), last}); };
        // -1 becomes a null date, which stands for no backup so far.
        auto backup = [&] { return c.backupDaysBeforeLast < 0 ? QDate() : last.addDays(-c.backupDaysBeforeLast); };
        std::optional<QString> text = backupReminderText(QString::fromUtf8(c.mandant), span, backup, 30);
        if (c.text)
            EXPECT_EQ(text.value_or("<none>"), QString::fromUtf8(c.text));
        else
            EXPECT_FALSE(text.has_value());
    }
    // No client's tables open: no reminder.
    EXPECT_FALSE(backupReminderText("M1", [] { return std::optional<BookingSpan>(); }, nullptr, 30));
    // Both hooks may be null; without a span there is nothing to remind of.
    EXPECT_FALSE(backupReminderText("M1", nullptr, nullptr, 30));
}

TEST_F(ShellWindowTest, ExitAsksAboutTheBackupFirstAndNoKeepsEverything)
{
    spy("OPENSICHERUNG");
    // Counts how often the shell asks for the booking span, one read for each attempt to close.
    int spanReads = 0;
    STDSHELLWINDOW::bookingSpanHook = [&] {
        ++spanReads;
        // 1 January to 1 March 2024 is 60 days, above the limit of 30, so the reminder is due.
        return std::optional<BookingSpan>(BookingSpan{QDate(2024, 1, 1), QDate(2024, 3, 1)});
    };
    STDSHELLWINDOW::lastBackupHook = [] { return QDate(); };
    glFensterToolbar = false;
    STDSHELLWINDOW shell;
    activate(shell);
    QPointer<TestWindow> child = openWindow(shell);

    dialogs.answers = {true, false}; // backup: yes; exit: no
    // close() returns false because the no to the second question makes the shell refuse the close
    // event.
    EXPECT_FALSE(shell.close());
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].title, "Datensicherung");
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Question);
    EXPECT_EQ(dialogs.shown[0].text, "Es erfolgte noch keine Datensicherung!\r\nSoll jetzt eine Datensicherung erfolgen?");
    EXPECT_EQ(dialogs.shown[1].title, "Velkaro beenden");
    EXPECT_EQ(dialogs.shown[1].text, "Möchten Sie die Anwendung wirklich beenden?");
    // The yes to the first question runs the backup operation, and the exit question still
    // follows.
    EXPECT_EQ(calls, QStringList({"OPENSICHERUNG"}));
    EXPECT_TRUE(shell.isVisible());
    EXPECT_TRUE(child);
    EXPECT_EQ(shell.ANZAHLCHILD(), 1);

    // Asked again next time; "Nein" to the backup goes straight on.
    dialogs.clear();
    dialogs.answers = {false, true};
    EXPECT_TRUE(shell.close());
    EXPECT_EQ(dialogs.texts().size(), 2);
    // Still the one call from the first attempt: a no to the backup runs nothing.
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(spanReads, 2);
}

TEST_F(ShellWindowTest, ExitOnTheSampleClientOrWithoutClientOnlyAsksToExit)
{
    int spanReads = 0;
    STDSHELLWINDOW::bookingSpanHook = [&] {
        ++spanReads;
        // More than four years, so a reminder would be due; only the client code keeps it away.
        return std::optional<BookingSpan>(BookingSpan{QDate(2020, 1, 1), QDate(2024, 3, 1)});
    };
    for (const char* mandant : {"M0", "K2"}) {
        gcMandant = QString::fromLatin1(mandant);
        STDSHELLWINDOW shell;
        dialogs.clear();
        // No answer is prepared here, and the question then counts as answered with no.
        EXPECT_FALSE(shell.QUERYCLOSE());
        EXPECT_EQ(dialogs.texts(), QStringList({"Möchten Sie die Anwendung wirklich beenden?"}));
    }
    // The client code is checked before the hook is called, so the bookings of these clients are
    // not even read.
    EXPECT_EQ(spanReads, 0);

    // No client open: the data layer answers nothing.
    gcMandant = "M3";
    // An empty optional stands for no open tables; M3 would otherwise be a client that gets
    // reminders.
    STDSHELLWINDOW::bookingSpanHook = [] { return std::optional<BookingSpan>(); };
    STDSHELLWINDOW shell;
    dialogs.clear();
    dialogs.answers = {true};
    EXPECT_TRUE(shell.QUERYCLOSE());
    EXPECT_EQ(dialogs.texts(), QStringList({"Möchten Sie die Anwendung wirklich beenden?"}));
}

TEST_F(ShellWindowTest, ExitMenuItemRunsTheCloseQuestion)
{
    STDSHELLWINDOW shell;
    activate(shell);
    // The item must go through the same question as closing the window; with no answer prepared
    // the shell stays open.
    item(shell.menuBar(), "&Datei", "&Beenden\tALT+F4")->trigger();
    settle();
    EXPECT_EQ(dialogs.texts(), QStringList({"Möchten Sie die Anwendung wirklich beenden?"}));
    EXPECT_TRUE(shell.isVisible());
}

TEST_F(ShellWindowTest, CaptionNamesTheClientAndMarksTrainingCopies)
{
    STDSHELLWINDOW shell;
    // Three trailing blanks, as in a padded field. The plain caption keeps them, while the one for
    // a training copy has two blanks before the mark.
    gcMandantName = "Familie Muster   ";
    gcMandant = "M1";
    shell.setClientCaption();
    // Only the start and the end are compared, so the text between them may change freely.
    EXPECT_TRUE(shell.windowTitle().startsWith("Velkaro - "));
    EXPECT_TRUE(shell.windowTitle().endsWith(" -  für Familie Muster   "));
    gcMandant = "K1";
    shell.setClientCaption();
    // A client code with K marks a training copy; the caption changes when setClientCaption() is
    // called again, not when the globals are set.
    EXPECT_TRUE(shell.windowTitle().endsWith(" -  für Familie Muster  (Trainingkopie)"));
}

TEST_F(ShellWindowTest, ContextMenusCarryTheirItems)
{
    QStringList ran;
    // The menus do not run anything themselves: they hand the name of the operation to this
    // callback, here a list shared by both.
    LISTVIEWMENU lv([&](const QString& op) { ran << op; });
    TVCONTEXTMENU tv([&](const QString& op) { ran << op; });
    EXPECT_EQ(lv.title(), "Popup");
    EXPECT_EQ(lv.itemAction(2107)->text(), "Ändern");
    // Items are looked up by number. Text and operation can be read without triggering, so one
    // item's operation is checked without running it.
    EXPECT_EQ(lv.operationOf(2109), "KONTONEUHINZU");
    EXPECT_EQ(tv.itemAction(29811)->statusTip(), "Collapse all items");
    lv.itemAction(2108)->trigger();
    tv.itemAction(29810)->trigger();
    EXPECT_EQ(ran, QStringList({"KONTODELETE", "EXPANDALL"}));
}

// Writes a picture of the shell when VELKARO_SCREENSHOT names a folder.
TEST_F(ShellWindowTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("VELKARO_SCREENSHOT");
    // Skipped in a normal run, so no files are written unless a folder was named.
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELKARO_SCREENSHOT to a folder to get the pictures";
    for (bool childToolbars : {false, true}) {
        // Set before the shell is built, so that the second picture shows the child with its own
        // menu.
        glFensterToolbar = childToolbars;
        STDSHELLWINDOW shell;
        gcMandantName = "Familie Muster";
        shell.setClientCaption();
        activate(shell);
        openWindow(shell);
        // The second window shows another tab, so the two children can be told apart in the
        // picture.
        openWindow(shell)->SELECTTAB("TAB_B");
        settle();
        const QString file = QDir(folder).filePath(childToolbars ? "shell-childmenus.png" : "shell.png");
        // save() returns false when the file cannot be written, for example into a folder that
        // does not exist, and the test then fails.
        EXPECT_TRUE(shell.grab().save(file));
    }
}

} // namespace
