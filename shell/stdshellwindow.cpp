/*
 * Runs the main window: an MDI area, a status bar, and a menu and toolbar that are swapped as
 * child windows come and go. Menu choices and shortcut keys become operation names; postCommand
 * queues them, and executeCommand offers each to the active tab window before the shell's own
 * operations. m_children is the list of registered windows, and it decides together with the
 * global toolbar flags which bars are shown. Closing the window first offers a backup when one is
 * due, then asks for confirmation, and then ends the event loop.
 */
#include "shell/stdshellwindow.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "platform/os/desktop.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "framework/globals.h"
#include "shell/aboutdialog.h"
#include "shell/shellbackground.h"
#include "framework/datafolderservices.h"
#include "shell/shellfolderservices.h"
#include "shell/shellmenus.h"
#include "shell/shellprint.h"
#include "framework/tabdw_standard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

namespace {

// First and last entry date of the open client's bookings in record order;
// the bookings server is left in record order on its last record.
std::optional<BookingSpan> readBookingSpan()
{
    // No open bookings table means no span, which backupReminderText takes as nothing to remind
    // of.
    if (!goEADB || !goEADB->USED())
        return std::nullopt;
    // Order 0 switches the index off, so top and bottom are the first and last records as stored,
    // not the lowest and highest of some key.
    goEADB->SETORDER(0);
    goEADB->GOTOP();
    BookingSpan span;
    span.firstEntry = goEADB->FIELDGET(fld::EADB::ErfDatum).toDate();
    goEADB->GOBOTTOM();
    span.lastEntry = goEADB->FIELDGET(fld::EADB::ErfDatum).toDate();
    return span;
}

} // namespace

// Both hooks are empty by default; QUERYCLOSE then uses readBookingSpan and DATUMSICHERUNG. They
// are static, so a hook that is set applies to every shell.
std::function<std::optional<BookingSpan>()> STDSHELLWINDOW::bookingSpanHook;
std::function<QDate()> STDSHELLWINDOW::lastBackupHook;

// Returns the question to ask, or nullopt when no backup is due. Age is measured against the last
// booking's entry date, not against today, so a client without new bookings is not reminded again.
std::optional<QString> backupReminderText(const QString& mandant, const std::function<std::optional<BookingSpan>()>& span,
                                          const std::function<QDate()>& lastBackup, int interval)
{
    // Only the client's own data: never the sample client or a training copy.
    if (!mandant.startsWith(QLatin1Char('M')) || mandant == QLatin1String("M0"))
        return std::nullopt;
    const std::optional<BookingSpan> s = span ? span() : std::nullopt;
    if (!s)
        return std::nullopt; // no client's tables open
    // With an interval of 7, entries from 1 to 8 March span 7 days and give no reminder; a last
    // entry on 9 March makes 8 days and goes on to the backup check. An invalid date makes daysTo
    // return 0, which also ends here unless the interval is negative.
    if (s->firstEntry.daysTo(s->lastEntry) <= interval)
        return std::nullopt;
    const QDate backup = lastBackup ? lastBackup() : QDate();
    // A backup later than the last entry gives a negative distance and so counts as recent. An
    // invalid date stands for no backup yet and falls through to the reminder.
    if (backup.isValid() && backup.daysTo(s->lastEntry) <= interval)
        return std::nullopt;
    QString text = backup.isValid() ? QStringLiteral("Die letzte Datensicherung erfolgte am ") + rt::DTOC(backup)
                                    : QStringLiteral("Es erfolgte noch keine Datensicherung!");
    return text + QStringLiteral("\r\nSoll jetzt eine Datensicherung erfolgen?");
}

// The order matters: the MDI area must exist before SETMENU, which hands it to the menu for the
// window list, and the three status labels must exist before the first updateClock, which writes
// to all of them.
STDSHELLWINDOW::STDSHELLWINDOW(QWidget* owner)
    : QMainWindow(owner)
{
    setObjectName(QStringLiteral("STDSHELLWINDOW"));
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("MDICLIENT"));
    setCentralWidget(m_area);
    // A maximized child draws no title bar under the shell's, also while its
    // own menu bar stands in for the shell's: its title joins the shell's.
    setAttribute(Qt::WA_CanHostQMdiSubWindowTitleBar);
    SHELLWITHGRADIENT(m_area, QStringLiteral("Velkaro"));
    // A window opened while another is maximized comes up maximized itself.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { childWindowStateChanged(); });

    // Status bar with the keyboard state and the time.
    const auto indicator = [this](const QString& name, const QString& sample) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        // The width is reserved for the full word, so the status bar does not shift when the key
        // is off and the label is empty.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(sample) + 12);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    m_caps = indicator(QStringLiteral("STATUSCAPS"), QStringLiteral("CAPS"));
    m_num = indicator(QStringLiteral("STATUSNUM"), QStringLiteral("NUM"));
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("STATUSCLOCK"));
    statusBar()->addPermanentWidget(m_clock);
    updateClock();
    // The filter sits on the application, so lock keys are noticed whichever of the program's
    // widgets has the focus.
    qApp->installEventFilter(this);
    connect(&m_clockTimer, &QTimer::timeout, this, &STDSHELLWINDOW::updateClock);
    m_clockTimer.start(1000);

    SETMENU();
    setWindowIcon(ICONVELKARO::icon());

    // Each key once, on the shell; the active table decides what it runs.
    QList<QKeySequence> keys;
    // The keys of both tables are merged without duplicates. Two shortcuts for the same key in one
    // window would be ambiguous to Qt, and activated would then not be emitted.
    for (const auto* table : {&menudata::emptyShellAccelerators(), &menudata::fullShellAccelerators()})
        for (const AcceleratorRow& row : *table)
            if (!keys.contains(row.key))
                keys << row.key;
    for (const QKeySequence& key : keys) {
        auto* sc = new QShortcut(key, this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, [this, key] { accelerator(key); });
        m_shortcuts << sc;
    }

    // These are the shell's built-in operations. A handler registered under the same name takes
    // precedence, because runOperation looks in the registry first.
    addOperation(QStringLiteral("FILEEXIT"), [this] { FILEEXIT(); });
    addOperation(QStringLiteral("FILECLOSE"), [this] { FILECLOSE(); });
    addOperation(QStringLiteral("FILEPRINT"), [this] { FILEPRINT(); });
    addOperation(QStringLiteral("CLOSEALL"), [this] { CLOSEALL(); });
    addOperation(QStringLiteral("WINDOWCASCADE"), [this] { WINDOWCASCADE(); });
    addOperation(QStringLiteral("WINDOWTILE"), [this] { WINDOWTILE(); });
    addOperation(QStringLiteral("WINDOWICON"), [this] { WINDOWICON(); });
    addOperation(QStringLiteral("CHILDMENUBROWSE"), [this] { CHILDMENUBROWSE(); });
    addOperation(QStringLiteral("CHILDMENULISTVIEW"), [this] { CHILDMENULISTVIEW(); });
    addOperation(QStringLiteral("SETMENU"), [this] { SETMENU(); });
    addOperation(QStringLiteral("SETTOOLBAR"), [this] { SETTOOLBAR(); });
    addOperation(QStringLiteral("OPENDBGLOBAL"), [this] { OPENDBGLOBAL(); });
    addOperation(QStringLiteral("OPENREINDEX"), [this] { OPENREINDEX(); });
    addOperation(QStringLiteral("SALDONEURECHNEN"), [this] { SALDONEURECHNEN(); });
    addOperation(QStringLiteral("OPENMANDANT"), [this] { OPENMANDANT(); });
    addOperation(QStringLiteral("OPENMANDANTNEU"), [this] { OPENMANDANTNEU(); });
    addOperation(QStringLiteral("MANDANTOPENNEU"), [this] { MANDANTOPENNEU(); });
    addOperation(QStringLiteral("OPENWINRECHNER"), [this] { OPENWINRECHNER(); });
    addOperation(QStringLiteral("OPENKALENDER"), [this] { OPENKALENDER(); });
    addOperation(QStringLiteral("OPENTALVERONA"), [this] { OPENTALVERONA(); });
    addOperation(QStringLiteral("OPENHANDBUCH"), [this] { OPENHANDBUCH(); });
    addOperation(QStringLiteral("OPENFRMERROR"), [this] { OPENFRMERROR(); });
    addOperation(QStringLiteral("MUSTERINSTALL"), [this] { MUSTERINSTALL(); });
    addOperation(QStringLiteral("OPENRUECKSICHERUNG"), [this] { OPENRUECKSICHERUNG(); });
    addOperation(QStringLiteral("OPENSICHERUNG"), [this] { OPENSICHERUNG(); });
    // The printer object and the print commands, the "In&fo" command.
    installShellPrinting(*this);
    registerAboutOperation();
    // The lock and login that moving the data folder asks for.
    m_folderServices = std::make_unique<ShellDataFolderServices>(this);
    setDataFolderServices(m_folderServices.get());
}

STDSHELLWINDOW::~STDSHELLWINDOW()
{
    // Children go first, while the shell is still whole.
    m_dying = true;
    // Left to the base class destructor, the children would go after m_children and the menu are
    // already destroyed, while their destroyed signal still leads to REMOVECHILD. The m_dying flag
    // keeps REMOVECHILD from building a new menu on the way.
    CLOSEALL();
    // The pointer is cleared just when it is still this shell's own, so services installed by
    // someone else stay in place.
    if (dataFolderServices() == m_folderServices.get())
        setDataFolderServices(nullptr);
}

void STDSHELLWINDOW::registerOperation(const QString& name, ShellHandler handler)
{
    // The registry works with ShellHost, so the handler is wrapped in a downcast. This holds as
    // long as every host that runs these operations is a STDSHELLWINDOW.
    ShellHost::registerOperation(name, [h = std::move(handler)](ShellHost& shell, const QVariantList& args) {
        h(static_cast<STDSHELLWINDOW&>(shell), args);
    });
}

void STDSHELLWINDOW::unregisterOperation(const QString& name)
{
    ShellHost::unregisterOperation(name);
}

bool STDSHELLWINDOW::hasOperation(const QString& name) const
{
    // Looks in the same two places as runOperation, so a name reported here can also be run.
    return registeredOperation(name) || OperationTarget::hasOperation(name);
}

bool STDSHELLWINDOW::runOperation(const QString& name, const QVariantList& args)
{
    if (const Handler* registered = registeredOperation(name)) {
        Handler h = *registered; // the handler may change the registry
        h(*this, args);
        return true;
    }
    return OperationTarget::runOperation(name, args);
}

// Gives a child window a full menu of its own, with the same window list as the shell's. The
// caller supplies the dispatcher and owns the result.
std::unique_ptr<ChildMenu> STDSHELLWINDOW::createChildMenu(std::function<void(const QString&)> dispatch)
{
    auto menu = std::make_unique<STDSHELLMENU>(std::move(dispatch));
    menu->setWindowList(m_area);
    return menu;
}

QSize STDSHELLWINDOW::canvasSize() const
{
    return m_area->contentsRect().size(); // no scroll bars: the viewport fills it
}

// ---------------------------------------------------------------- menus

void STDSHELLWINDOW::installMenu(std::unique_ptr<ShellMenu> menu)
{
    // The old menu object is kept until the window has taken over the new bars, and is destroyed
    // after that.
    std::unique_ptr<ShellMenu> old = std::move(m_menu);
    m_menu = std::move(menu);
    m_menu->setWindowList(m_area);
    setMenuBar(m_menu->menuBar());
    addToolBar(Qt::TopToolBarArea, m_menu->toolBar());
    old.reset();
    // The new bars must follow the present state too: with a maximized child that has its own menu
    // they have to be hidden again.
    childWindowStateChanged();
}

void STDSHELLWINDOW::childWindowStateChanged()
{
    // The MDI area's signal is connected before the first menu is installed, so this can be
    // reached without one.
    if (!m_menu)
        return;
    // A maximized child's own bars stand in the shell's place.
    bool childBars = false;
    // One maximized child with its own menu is enough to hide both shell bars. Otherwise the menu
    // bar shows, and the toolbar follows glShellToolbar.
    for (QWidget* c : m_children)
        if (auto* w = qobject_cast<TABDW_STANDARD*>(c); w && w->ownMenu() && w->frame() && w->frame()->isMaximized())
            childBars = true;
    m_menu->menuBar()->setVisible(!childBars);
    m_menu->toolBar()->setVisible(glShellToolbar && !childBars);
}

void STDSHELLWINDOW::installFullMenu()
{
    // The commands are posted without a sender, so the target window is chosen when the command
    // runs, not when the item is clicked.
    installMenu(std::make_unique<STDSHELLMENU>([this](const QString& op) { postCommand(op); }));
}

void STDSHELLWINDOW::installEmptyMenu()
{
    installMenu(std::make_unique<EMPTYSHELLMENU>([this](const QString& op) { postCommand(op); }));
}

void STDSHELLWINDOW::SETMENU()
{
    installEmptyMenu();
}

void STDSHELLWINDOW::SETTOOLBAR()
{
    // Same rule as in REGISTERCHILD: the full menu needs at least one child and glFensterToolbar
    // switched off. Change both together.
    if (!m_children.isEmpty() && !glFensterToolbar)
        installFullMenu();
    else
        installEmptyMenu();
}

void STDSHELLWINDOW::CHILDMENUBROWSE()
{
    // Acts on the menu installed at this moment; a later installMenu brings a newly built one.
    // CHILDMENULISTVIEW disables the same four ids.
    for (int id : {1907, 1908, 1909, 1910})
        m_menu->enableItem(id, true);
}

void STDSHELLWINDOW::CHILDMENULISTVIEW()
{
    for (int id : {1907, 1908, 1909, 1910})
        m_menu->enableItem(id, false);
}

// ---------------------------------------------------------------- children

void STDSHELLWINDOW::REGISTERCHILD(QWidget* child)
{
    // Checked before the append, so just the first child triggers the swap to the full menu; later
    // ones keep the menu as it is.
    if (m_children.isEmpty() && !glFensterToolbar)
        installFullMenu();
    m_children.append(child);
    childWindowStateChanged();
    // A child deleted without removing itself must not stay in the list.
    connect(child, &QObject::destroyed, this, [this, child] {
        // At this point the child is partly destroyed, so the pointer serves for comparison alone
        // and must not be dereferenced. A child that removed itself earlier is no longer in the
        // list and is skipped.
        if (m_children.contains(child))
            REMOVECHILD(child);
    });
}

void STDSHELLWINDOW::REMOVECHILD(QWidget* child)
{
    m_children.removeOne(child);
    // The last child to leave brings back the empty menu; otherwise the bars are checked again,
    // since the one that left may have been the maximized one.
    if (m_children.isEmpty() && !m_dying)
        installEmptyMenu();
    else if (!m_dying)
        childWindowStateChanged();
}

// Positions count from 1 and 0 means not found. With children of classes A, B, B, FINDCHILD of B
// gives 2, childAt(2) returns that window and COUNTCHILD gives 2.
int STDSHELLWINDOW::FINDCHILD(const QString& className) const
{
    for (int i = 0; i < m_children.size(); ++i)
        if (windowClassKey(m_children[i]) == className)
            return i + 1;
    return 0;
}

int STDSHELLWINDOW::COUNTCHILD(const QString& className) const
{
    int n = 0;
    for (QWidget* c : m_children)
        if (windowClassKey(c) == className)
            ++n;
    return n;
}

QWidget* STDSHELLWINDOW::childAt(int position) const
{
    return position >= 1 && position <= m_children.size() ? m_children[position - 1] : nullptr;
}

void STDSHELLWINDOW::CLOSEALL()
{
    while (!m_children.isEmpty()) {
        QWidget* child = m_children.first();
        // The outermost widget is deleted: the tab window's frame, else the MDI subwindow around
        // the child, else the child itself. Deleting just the child would leave an empty frame in
        // the area.
        QWidget* top = child;
        if (auto* t = qobject_cast<TABDW_STANDARD*>(child); t && t->frame())
            top = t->frame();
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget()))
            top = sub;
        delete top; // at once: callers replace files right after
        // Normally the destroyed signal has already removed the entry. If it is still first, it
        // must go by hand, or the next round would delete the same pointer again. Only the address
        // is compared.
        if (!m_children.isEmpty() && m_children.first() == child)
            REMOVECHILD(child);
    }
}

void STDSHELLWINDOW::WINDOWCASCADE()
{
    m_area->cascadeSubWindows();
}

void STDSHELLWINDOW::WINDOWTILE()
{
    m_area->tileSubWindows();
}

void STDSHELLWINDOW::WINDOWICON()
{
    // The MDI area keeps minimised windows arranged along its bottom edge itself.
}

// ---------------------------------------------------------------- commands

void STDSHELLWINDOW::FILEEXIT()
{
    // Goes through closeEvent, so the backup reminder and the confirmation apply here as well.
    close();
}

// Reached when no tab window is active or the active one did not take the command, because
// executeCommand asks that window first. FILEPRINT is reached in the same way.
void STDSHELLWINDOW::FILECLOSE()
{
    ui::Dialogs::instance().warning(this, QStringLiteral("Es sind bereits alle Fenster geschlossen!"), gcAchtung);
}

void STDSHELLWINDOW::FILEPRINT()
{
    const bool yes = ui::Dialogs::instance().question(
        nullptr,
        QStringLiteral("Für dieses Fenster existiert keine spezielle Druckliste!\r\n\r\n"
                       "Möchten Sie das Programmfenster als PrintScreen ausdrucken?"),
        QStringLiteral("Fenster drucken"));
    // The picture print on the shell's printer belongs to the print commands.
    if (yes && registeredOperation(QStringLiteral("PRINTWINDOW")))
        runOperation(QStringLiteral("PRINTWINDOW"), {QVariant::fromValue<QObject*>(this)});
}

void STDSHELLWINDOW::setClientCaption()
{
    QString caption = shellTitleText() + gcMandantName;
    // A client such as "K3" gets the training suffix after its name, "M3" does not.
    if (gcMandant.startsWith(QLatin1Char('K')))
        caption = rt::Trim(caption) + QStringLiteral("  (Trainingkopie)");
    setWindowTitle(caption);
}

TABDW_STANDARD* STDSHELLWINDOW::activeTabWindow() const
{
    // currentSubWindow still names a window while the shell itself is not the active window, when
    // activeSubWindow would give null. The result is null as well when the subwindow holds
    // something other than a TABDW_STANDARD.
    QMdiSubWindow* sub = m_area->currentSubWindow();
    if (!sub)
        sub = m_area->activeSubWindow();
    return sub ? qobject_cast<TABDW_STANDARD*>(sub->widget()) : nullptr;
}

void STDSHELLWINDOW::executeCommand(const QString& operation, TABDW_STANDARD* from)
{
    // A command sent by a window stays with that window, even if another has become active since.
    // Its own operations come first, then MENUCOMMAND, whose true means handled, and the shell is
    // last.
    TABDW_STANDARD* child = from ? from : activeTabWindow();
    if (child) {
        if (child->hasOperation(operation)) {
            child->runOperation(operation);
            return;
        }
        if (child->MENUCOMMAND(operation))
            return;
    }
    runOperation(operation);
}

void STDSHELLWINDOW::postCommand(const QString& operation, TABDW_STANDARD* from)
{
    // Run from the event loop, so a command may close the window that sent it.
    QPointer<TABDW_STANDARD> source = from;
    // Needed because the QPointer is null both for a command without sender and for a sender
    // deleted in the meantime.
    const bool fromChild = from != nullptr;
    QMetaObject::invokeMethod(
        this,
        [this, operation, source, fromChild] {
            // The command of a vanished window is dropped; without this check it would run on
            // whichever window is active now.
            if (fromChild && !source)
                return;
            executeCommand(operation, source);
        },
        Qt::QueuedConnection);
}

void STDSHELLWINDOW::accelerator(const QKeySequence& key)
{
    TABDW_STANDARD* child = activeTabWindow();
    // Exactly one table is consulted: a key missing from the child's own table is not looked up in
    // the shell's. The cast relies on child menus coming from createChildMenu, which makes a
    // ShellMenu.
    ShellMenu* table = (child && child->ownMenu()) ? static_cast<ShellMenu*>(child->ownMenu()) : m_menu.get();
    const QString operation = table->operationForKey(key);
    if (operation.isEmpty())
        return; // no entry in the active table
    // A key from the child's table names that child as sender; one from the shell's table leaves
    // the target to executeCommand.
    postCommand(operation, table == m_menu.get() ? nullptr : child);
}

// ---------------------------------------------------------------- closing

bool STDSHELLWINDOW::QUERYCLOSE()
{
    const auto span = bookingSpanHook ? bookingSpanHook : std::function<std::optional<BookingSpan>()>(readBookingSpan);
    const auto lastBackup = lastBackupHook ? lastBackupHook : std::function<QDate()>([this] { return DATUMSICHERUNG(); });
    // The answer to the backup question does not decide about closing; the second question is
    // asked in either case, and its answer alone is returned.
    if (std::optional<QString> text = backupReminderText(gcMandant, span, lastBackup, gnTageSicherung)) {
        // Run by name, so a registered OPENSICHERUNG handler takes the place of the built-in one.
        if (ui::Dialogs::instance().question(this, *text, QStringLiteral("Datensicherung")))
            runOperation(QStringLiteral("OPENSICHERUNG"));
    }
    return ui::Dialogs::instance().question(this, QStringLiteral("Möchten Sie die Anwendung wirklich beenden?"),
                                            QStringLiteral("Velkaro beenden"));
}

void STDSHELLWINDOW::closeEvent(QCloseEvent* event)
{
    if (!QUERYCLOSE()) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends the event loop explicitly, so the program does not depend on this being the last open
    // window.
    QCoreApplication::exit(0);
}

void STDSHELLWINDOW::updateClock()
{
    m_clock->setText(rt::Clock::instance().now().time().toString(QStringLiteral("HH:mm:ss")));
    // Reading the lock keys every second also catches a change made while another program had the
    // focus.
    updateKeyboardState();
}

void STDSHELLWINDOW::updateKeyboardState()
{
    const os::KeyboardState keys = os::Desktop::instance().keyboardState();
    m_caps->setText(keys.capsLock ? QStringLiteral("CAPS") : QString());
    m_num->setText(keys.numLock ? QStringLiteral("NUM") : QString());
}

bool STDSHELLWINDOW::eventFilter(QObject* watched, QEvent* event)
{
    // The lock's new state is known once the key has gone through.
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The state is read in a zero timer, after the current event has been handled. The event
        // itself is passed on, not consumed.
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock)
            QTimer::singleShot(0, this, &STDSHELLWINDOW::updateKeyboardState);
    }
    return QMainWindow::eventFilter(watched, event);
}
