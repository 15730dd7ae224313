#include "framework/tabdw_standard.h"

#include "platform/ui/forms.h"
#include "platform/ui/sharedstyle.h"
#include "framework/globals.h"
#include "framework/icons.h"
#include "framework/workarea.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

int zoomedFontSize(double zoomW)
{
    const int n = static_cast<int>(std::floor(8.0 * zoomW + 0.5));
    return std::clamp(n, 8, 11);
}

QSize dialogUnitsToPixels(const QSize& dlu)
{
    // Measured once: every tabbed window asks for its size in these units.
    static const ui::DialogUnits units(ui::resourceFont({QStringLiteral("MS Shell Dlg"), 8}));
    return units.toPixels(dlu);
}

namespace {

const bool beendenRegistered = (PageRegistry::registerClass<TAB_BEENDEN>(QStringLiteral("TAB_BEENDEN")), true);

// The MDI frame of a tabbed window: reports size changes and removes the
// window from the shell's list as soon as it is closed.
class TabWindowFrame : public QMdiSubWindow {
public:
    TabWindowFrame(TABDW_STANDARD* window, QWidget* parent)
        : QMdiSubWindow(parent), m_window(window)
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }

    // Hands the window's title to the title bar (see eventFilter); the
    // window's own title is untouched.
    void releaseTitle()
    {
        if (!m_titleHeld)
            return;
        m_titleHeld = false;
        if (widget() && !widget()->windowTitle().isEmpty()) {
            QEvent titleChange(QEvent::WindowTitleChange);
            QMdiSubWindow::eventFilter(widget(), &titleChange);
        }
    }

protected:
    // Until the window is shown and its set-up events are through, the title
    // bar stays without text: with one, the frame measures the text again at
    // every step of showing and laying out.
    bool eventFilter(QObject* object, QEvent* e) override
    {
        if (m_titleHeld && e->type() == QEvent::WindowTitleChange && object == widget())
            return false;
        return QMdiSubWindow::eventFilter(object, e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QMdiSubWindow::resizeEvent(e);
        if (m_window)
            m_window->RESIZE(e->size());
    }
    void changeEvent(QEvent* e) override
    {
        QMdiSubWindow::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange && m_window) {
            placeButtonsInOwnMenu();
            if (ShellHost* host = m_window->shell())
                host->childWindowStateChanged();
        }
    }
    // Maximized, the frame has no title bar of its own (its title goes into
    // the shell's); a window with its own menu bar shows the frame's
    // buttons and system-menu icon there, as the shell's menu bar would.
    void placeButtonsInOwnMenu()
    {
        ChildMenu* own = m_window->ownMenu();
        auto* bar = own ? qobject_cast<QMenuBar*>(own->menuBarWidget()) : nullptr;
        if (!bar)
            return;
        QWidget* buttons = isMaximized() ? maximizedButtonsWidget() : nullptr;
        QWidget* icon = isMaximized() ? maximizedSystemMenuIconWidget() : nullptr;
        bar->setCornerWidget(buttons, Qt::TopRightCorner);
        bar->setCornerWidget(icon, Qt::TopLeftCorner);
        for (QWidget* w : {buttons, icon})
            if (w)
                w->show();
    }
    void closeEvent(QCloseEvent* e) override
    {
        QMdiSubWindow::closeEvent(e);
        if (e->isAccepted() && m_window)
            m_window->DESTROY();
    }

private:
    QPointer<TABDW_STANDARD> m_window;
    bool m_titleHeld = true;
};

} // namespace

// ---------------------------------------------------------------- form

TABDW_STANDARD_FRM::TABDW_STANDARD_FRM(QWidget* oWindow)
    : DATAWINDOW(oWindow)
{
    setObjectName(QStringLiteral("TABDW_STANDARD_FRM"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_oDCTabControl = new TABSTANDARD(nullptr, this);
    m_oDCTabControl->setObjectName(QStringLiteral("TABCONTROL"));
    layout->addWidget(m_oDCTabControl);
    setWindowTitle(QStringLiteral("Auswertung"));
    setWindowIcon(ICONVELKARO::icon());
    resize(dialogUnitsToPixels(designSizeDlu()));
}

void TABDW_STANDARD_FRM::setOwnMenu(QWidget* menuBar, QWidget* toolBar)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->setMenuBar(menuBar);
    layout->insertWidget(0, toolBar);
}

// ---------------------------------------------------------------- window

TABDW_STANDARD::TABDW_STANDARD(ShellHost* oWindow)
    : TABDW_STANDARD_FRM(nullptr), m_shell(oWindow), m_shellObject(oWindow ? oWindow->hostObject() : nullptr)
{
    setObjectName(QStringLiteral("TABDW_STANDARD"));
    generatedTabControl()->setOwner(this);
    connect(generatedTabControl(), &TABSTANDARD::tabSelected, this, &TABDW_STANDARD::TABSELECT);

    QSize content = size();
    if (glFensterToolbar) {
        auto dispatch = [this](const QString& op) {
            if (ShellHost* host = shell())
                host->postCommand(op, this);
        };
        if (oWindow)
            m_menu = oWindow->createChildMenu(dispatch);
        if (m_menu) {
            setOwnMenu(m_menu->menuBarWidget(), m_menu->toolBarWidget());
            content.rheight() += m_menu->menuBarWidget()->sizeHint().height() + m_menu->toolBarWidget()->sizeHint().height();
        }
    }

    if (oWindow) {
        // Built without a title: the frame re-lays its title bar, text
        // shaping included, at every event of the window's set-up.
        m_title = windowTitle();
        setWindowTitle(QString());
        ui::useSharedStyle();
        // Born inside the area: adding it then moves it nowhere.
        m_frame = new TabWindowFrame(this, oWindow->mdiArea()->viewport());
        m_frame->setWidget(this);
        m_frame->setWindowIcon(ICONVELKARO::icon());
        // The frame's own keys (Ctrl+F4 among them) would shadow the shell's.
        if (QMenu* system = m_frame->systemMenu())
            for (QAction* a : system->actions())
                a->setShortcuts({});
        oWindow->mdiArea()->addSubWindow(m_frame);
        const QMargins m = m_frame->contentsMargins();
        m_frame->resize(content.width() + m.left() + m.right(), content.height() + m.top() + m.bottom());
        m_designSize = m_frame->size();
    } else {
        resize(content);
        m_designSize = size();
    }
    SETWINSIZE();

    addOperation(QStringLiteral("PRINTSCREEN"), [this] { PRINTSCREEN(); });
    addOperation(QStringLiteral("GOBOTTOM"), [this] { GOBOTTOM(); });
    addOperation(QStringLiteral("GOTOP"), [this] { GOTOP(); });
    addOperation(QStringLiteral("SKIPNEXT"), [this] { SKIPNEXT(); });
    addOperation(QStringLiteral("SKIPPREVIOUS"), [this] { SKIPPREVIOUS(); });
    addOperation(QStringLiteral("FILECLOSE"), [this] { FILECLOSE(); });
    addOperation(QStringLiteral("KONTOAENDERN"), [this] { KONTOAENDERN(); });
    addOperation(QStringLiteral("FILEANSICHT"), [this] { FILEANSICHT(); });
    addOperation(QStringLiteral("FILEPRINT"), [this] { FILEPRINT(); });
    addOperation(QStringLiteral("CHILDMENUBROWSE"), [this] { CHILDMENUBROWSE(); });
    addOperation(QStringLiteral("CHILDMENULISTVIEW"), [this] { CHILDMENULISTVIEW(); });
}

TABDW_STANDARD::~TABDW_STANDARD()
{
    DESTROY();
}

bool TABDW_STANDARD::isMinimizedWindow() const
{
    return m_frame ? m_frame->isMinimized() : isMinimized();
}

template <class Capability, class Call>
void TABDW_STANDARD::forward(Call call)
{
    if (!m_tabControl)
        return;
    if (auto* page = dynamic_cast<Capability*>(m_tabControl->CURRENTPAGE()))
        call(page);
}

void TABDW_STANDARD::PRINTSCREEN()
{
    // The window picture print lives with the shell's printer.
    if (shell() && shell()->hasOperation(QStringLiteral("PRINTSCREEN")))
        shell()->runOperation(QStringLiteral("PRINTSCREEN"), {QVariant::fromValue<QObject*>(this)});
}

void TABDW_STANDARD::followFrameActivation(ShellHost* host, std::function<void()> activate)
{
    if (!host || !host->mdiArea())
        return;
    connect(host->mdiArea(), &QMdiArea::subWindowActivated, this,
            [this, activate = std::move(activate)](QMdiSubWindow* w) {
                if (w && w == frame())
                    activate();
            });
}

void TABDW_STANDARD::GOBOTTOM() { forward<PageNavigation>([](PageNavigation* p) { p->GOBOTTOM(); }); }
void TABDW_STANDARD::GOTOP() { forward<PageNavigation>([](PageNavigation* p) { p->GOTOP(); }); }
void TABDW_STANDARD::SKIPNEXT() { forward<PageNavigation>([](PageNavigation* p) { p->SKIPNEXT(); }); }
void TABDW_STANDARD::SKIPPREVIOUS() { forward<PageNavigation>([](PageNavigation* p) { p->SKIPPREVIOUS(); }); }
void TABDW_STANDARD::KONTOAENDERN() { forward<PageKontoAendern>([](PageKontoAendern* p) { p->KONTOAENDERN(); }); }

void TABDW_STANDARD::DESTROY()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (shell())
        shell()->REMOVECHILD(this);
}

void TABDW_STANDARD::FILECLOSE()
{
    DESTROY();
    if (m_frame)
        delete m_frame; // takes this window with it
    else
        delete this;
}

void TABDW_STANDARD::APPENDTAB(const QString& symPage, const QString& cCaption, int nImage)
{
    if (m_tabControl)
        m_tabControl->APPENDTAB(symPage, cCaption, nullptr, nImage);
}

void TABDW_STANDARD::SELECTTAB(const QString& symPage)
{
    if (m_tabControl)
        m_tabControl->SELECTTAB(symPage);
}

void TABDW_STANDARD::TABSELECT(int index)
{
    Q_UNUSED(index);
    auto* control = qobject_cast<TABSTANDARD*>(sender());
    if (!control)
        control = generatedTabControl();
    // A tab the user picked before its page existed: create it and show it.
    if (!control->CURRENTPAGE())
        control->SELECTTAB(control->SELECTEDTAB());
    if (m_tabControl && m_tabControl->CURRENTPAGE() && !isMinimizedWindow())
        if (auto* page = dynamic_cast<PageZoomTest*>(m_tabControl->CURRENTPAGE()))
            page->ZOOMTEST();
}

bool TABDW_STANDARD::MENUCOMMAND(const QString& itemName)
{
    if (!itemName.startsWith(QLatin1String("TAB"), Qt::CaseInsensitive) || !m_tabControl)
        return false;
    bool ok = false;
    const int n = itemName.mid(3).toInt(&ok);
    if (!ok)
        return false;
    if (n >= 1 && n <= m_tabControl->TABCOUNT()) {
        const QString sym = m_tabControl->symbolAt(n - 1);
        if (!sym.isEmpty() && m_tabControl->indexOfSymbol(sym) >= 0 && m_tabControl->SELECTEDTAB() != sym
            && m_tabControl->ISENABLED(sym))
            m_tabControl->SELECTTAB(sym);
    }
    return true;
}

void TABDW_STANDARD::FILEANSICHT()
{
    FILEREPORT(true);
}

void TABDW_STANDARD::FILEPRINT()
{
    FILEREPORT(false);
}

void TABDW_STANDARD::FILEREPORT(bool lPreview)
{
    QWidget* page = m_tabControl ? m_tabControl->CURRENTPAGE() : nullptr;
    if (auto* report = dynamic_cast<PageReport*>(page))
        report->FILEREPORT(lPreview);
    else if (shell())
        shell()->runOperation(QStringLiteral("FILEPRINT"));
}

void TABDW_STANDARD::CHILDMENUBROWSE()
{
    if (glFensterToolbar && m_menu)
        for (int id : {1907, 1908, 1909, 1910})
            m_menu->enableItem(id, true);
}

void TABDW_STANDARD::CHILDMENULISTVIEW()
{
    if (glFensterToolbar && m_menu)
        for (int id : {1907, 1908, 1909, 1910})
            m_menu->enableItem(id, false);
}

void TABDW_STANDARD::SHOW(const QString& symPage, const QVariant& extra)
{
    Q_UNUSED(extra);
    SHOW();
    if (!symPage.isEmpty())
        SELECTTAB(symPage);
}

void TABDW_STANDARD::APPENDTABS(const QList<QPair<QString, QString>>& symbolsAndCaptions)
{
    m_tabControl = generatedTabControl();
    m_tabControl->APPENDTABS(symbolsAndCaptions);
    QStringList symbols;
    for (const auto& entry : symbolsAndCaptions)
        symbols << entry.first;
    registerPlaceholderPages(symbols);
}

void TABDW_STANDARD::setClassKey(const QString& key)
{
    setObjectName(key);
    setWindowClassKey(this, key);
}

void TABDW_STANDARD::SHOW()
{
    if (!m_frame) {
        show();
        return;
    }
    if (windowTitle().isEmpty())
        setWindowTitle(m_title);
    if (gnFensterModus == 3)
        m_frame->showNormal();
    else
        m_frame->show();
    if (shell())
        shell()->mdiArea()->setActiveSubWindow(m_frame);
    // Behind the events the showing posted, ahead of the first paint.
    QMetaObject::invokeMethod(
        m_frame, [frame = static_cast<TabWindowFrame*>(m_frame)] { frame->releaseTitle(); }, Qt::QueuedConnection);
}

void TABDW_STANDARD::RESIZE(const QSize& newSize)
{
    if (!m_designSize.isValid() || m_designSize.isEmpty())
        return;
    NEZOOMW = double(newSize.width()) / m_designSize.width();
    NEZOOMH = double(newSize.height()) / m_designSize.height();
    NEFONT = zoomedFontSize(NEZOOMW);
    zoomPages();
    RESIZED();
}

void TABDW_STANDARD::zoomPages()
{
    if (!glFontAnpass)
        return;
    QFont f(QStringLiteral("Microsoft Sans Serif"));
    f.setPointSizeF(NEFONT);
    generatedTabControl()->tabBar()->setFont(f); // the captions; pages zoom themselves
    if (!m_tabControl || isMinimizedWindow())
        return;
    for (int i = 1; i <= m_tabControl->TABCOUNT(); ++i)
        if (auto* page = dynamic_cast<PageZoomFont*>(m_tabControl->GETPAGENUM(i)))
            page->ZOOMFONT();
}

QSize TABDW_STANDARD::GETWINSIZE() const
{
    return m_frame ? m_frame->size() : size();
}

void TABDW_STANDARD::SETWINSIZE()
{
    if (!shell() || !m_frame)
        return;
    const QSize canvas = shell()->canvasSize();
    // A size of 0 or less (a hand-edited INI file) would give a window
    // nobody sees: the design size takes its place.
    const int w = std::min(gnWinWidth > 0 ? gnWinWidth : m_designSize.width(), canvas.width());
    const int h = std::min(gnWinHeight > 0 ? gnWinHeight : m_designSize.height(), canvas.height());
    switch (gnFensterModus) {
    case 0: {
        // Cascade: 30 pixels further per open window, never past the edges.
        const int n = shell()->ANZAHLCHILD();
        m_frame->setGeometry(std::min(30 * n, canvas.width() - w), std::min(30 * n, canvas.height() - h), w, h);
        break;
    }
    case 2:
        m_frame->setGeometry(0, 0, canvas.width(), canvas.height());
        break;
    default:
        break; // design size, the area's own placement
    }
    // Dragging stops at the design size; a placed window smaller than it stays.
    m_frame->setMinimumSize(m_designSize.boundedTo(m_frame->size()));
    RESIZE(m_frame->size());
}

// ---------------------------------------------------------------- " Beenden "

TAB_BEENDEN_FRM::TAB_BEENDEN_FRM(QWidget* parent)
    : DATAWINDOW(parent)
{
    setObjectName(QStringLiteral("TAB_BEENDEN_FRM"));
    setWindowTitle(QStringLiteral("TabDW-beenden"));
    resize(dialogUnitsToPixels(QSize(410, 184)));
}

TAB_BEENDEN::TAB_BEENDEN(TABDW_STANDARD* oOwner)
    : m_owner(oOwner)
{
    setObjectName(QStringLiteral("TAB_BEENDEN"));
}

void TAB_BEENDEN::SHOW()
{
    // Closing from inside the tab signal would delete the tab control under
    // its own feet: the close runs from the event loop.
    QPointer<TABDW_STANDARD> owner = m_owner;
    QObject* context = (owner && owner->shell()) ? owner->shell()->hostObject() : QCoreApplication::instance();
    QMetaObject::invokeMethod(
        context,
        [owner] {
            if (owner)
                owner->FILECLOSE();
        },
        Qt::QueuedConnection);
}
