/*
 * Turns the row tables of menudata into live Qt menus and toolbars. A ShellMenu is built for the
 * empty or the full shell: buildMenu creates the actions and files them under their ids, then
 * buildToolbar adds buttons that refer to the same ids, so it has to run second. A click on either
 * hands the operation name to the dispatch function given at construction. Enabling goes by id and
 * reaches an item and its buttons together. ContextMenu does the same for a flat list of rows. The
 * button images are painted by code into one strip.
 */
#include "shell/shellmenus.h"

#include "framework/globals.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

// ---------------------------------------------------------------- images

namespace {

void drawFramedLetters(QPainter& p, int x, const QColor& frame, const char* letters)
{
    p.setPen(QPen(frame, 1.5));
    p.setBrush(Qt::white);
    // The pen is 1.5 wide and drawn half outside the rectangle, so the frame spans 0.75 - 0.75 = 0
    // to 0.75 + 14.5 + 0.75 = 16 and fills the cell without touching its neighbours.
    p.drawRect(QRectF(x + 0.75, 0.75, 14.5, 14.5));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(frame.darker(130));
    p.drawText(QRect(x, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(letters));
}

// Two triangles, each 5 wide, with an optional bar 2 wide on the side they point to. The offsets
// keep the drawing between x + 2 and x + 14: pointing left with a bar, the bar takes 2 to 4 and
// the triangles 4 to 9 and 9 to 14.
void drawTriangles(QPainter& p, int x, bool left, bool bar)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    auto tri = [&](int ox) {
        QPolygon poly;
        if (left)
            poly << QPoint(x + ox, 8) << QPoint(x + ox + 5, 3) << QPoint(x + ox + 5, 13);
        else
            poly << QPoint(x + ox + 5, 8) << QPoint(x + ox, 3) << QPoint(x + ox, 13);
        p.drawPolygon(poly);
    };
    if (left) {
        int start = bar ? 4 : 2;
        if (bar)
            p.drawRect(x + 2, 3, 2, 11);
        tri(start);
        tri(start + 5);
    } else {
        tri(bar ? 2 : 4);
        tri(bar ? 7 : 9);
        if (bar)
            p.drawRect(x + 12, 3, 2, 11);
    }
}

void drawFolder(QPainter& p, int x, bool open)
{
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(255, 214, 80));
    p.drawRect(x + 1, 5, 12, 9);
    p.drawRect(x + 1, 3, 5, 2);
    p.setPen(QPen(QColor(0, 128, 0), 2));
    if (open) { // arrow into the folder
        p.drawLine(x + 13, 1, x + 8, 6);
        p.drawLine(x + 8, 6, x + 8, 3);
        p.drawLine(x + 8, 6, x + 11, 6);
    } else { // arrow leaving it
        p.drawLine(x + 8, 8, x + 14, 2);
        p.drawLine(x + 14, 2, x + 11, 2);
        p.drawLine(x + 14, 2, x + 14, 5);
    }
}

// Paints one image into its 16 pixel cell; number 5 starts at x = 64. The painter keeps its state
// from the image before, so each branch sets its own pen and brush. A number without a case leaves
// its cell transparent, so a toolbar row using a new number needs a case here.
void drawImage(QPainter& p, int number)
{
    const int x = (number - 1) * 16;
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (number) {
    case 2: drawFolder(p, x, true); break;
    case 3: drawFolder(p, x, false); break;
    case 5: // printer
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(x + 4, 1, 8, 6);
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(x + 1, 7, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(x + 4, 11, 8, 4);
        break;
    case 6: // screen
        p.setPen(Qt::black);
        p.setBrush(QColor(0, 128, 192));
        p.drawRect(x + 1, 1, 14, 10);
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(x + 5, 12, 6, 3);
        break;
    case 64: // bar chart with a line
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 192));
        p.drawRect(x + 2, 9, 3, 6);
        p.drawRect(x + 6, 5, 3, 10);
        p.drawRect(x + 10, 7, 3, 8);
        p.setPen(QPen(Qt::red, 1.5));
        p.drawPolyline(QPolygon({QPoint(x + 1, 8), QPoint(x + 7, 2), QPoint(x + 14, 5)}));
        break;
    case 68: drawFramedLetters(p, x, QColor(200, 0, 0), "HB"); break;
    case 71: drawFramedLetters(p, x, QColor(0, 140, 0), "DR"); break;
    case 74: drawFramedLetters(p, x, QColor(0, 140, 0), "ST"); break;
    case 120: { // question mark
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 96, 192));
        p.drawEllipse(x + 1, 1, 14, 14);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(x, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case 127: drawTriangles(p, x, true, false); break;
    case 128: drawTriangles(p, x, false, false); break;
    case 129: drawTriangles(p, x, true, true); break;
    case 130: drawTriangles(p, x, false, true); break;
    default: break; // the artwork of the other images is not used
    }
}

Qt::ToolButtonStyle buttonStyle(int style)
{
    switch (style) {
    case 1: return Qt::ToolButtonIconOnly;
    case 2: return Qt::ToolButtonTextUnderIcon;
    default: return Qt::ToolButtonTextOnly;
    }
}

} // namespace

// Painted once and then shared by all icons. A QPixmap needs the running GUI application, so the
// first call has to come after that exists.
QPixmap RIPPONTOOLBAR::strip()
{
    static const QPixmap pm = [] {
        QPixmap s(ImageCount * 16, 16);
        s.fill(Qt::transparent);
        QPainter p(&s);
        for (int n = 1; n <= ImageCount; ++n)
            drawImage(p, n);
        return s;
    }();
    return pm;
}

QIcon RIPPONTOOLBAR::image(int number)
{
    // Numbers are 1-based; 0 or one past the end gives a null icon, not a piece outside the strip.
    if (number < 1 || number > ImageCount)
        return {};
    return QIcon(strip().copy((number - 1) * 16, 0, 16, 16));
}

// ---------------------------------------------------------------- menus

ShellMenu::ShellMenu(bool full, Dispatch dispatch)
    : m_full(full), m_dispatch(std::move(dispatch))
{
    m_bar = new QMenuBar;
    m_bar->setObjectName(full ? QStringLiteral("STDSHELLMENU") : QStringLiteral("EMPTYSHELLMENU"));
}

ShellMenu::~ShellMenu()
{
    // The bars are created without a parent. If a window took one over and has already destroyed
    // it, the guarded pointer is null and the delete does nothing.
    delete m_toolBar.data();
    delete m_bar.data();
}

// Skips the rows whose id is 0 for this shell. Popups are filed in m_items, so they can be enabled
// by id, but not in m_operations, as they run nothing.
void ShellMenu::buildMenu()
{
    QMenu* popupMenu = nullptr;
    for (const MenuRow& row : menudata::shellMenuRows()) {
        const int id = m_full ? row.fullId : row.emptyId;
        if (id == 0)
            continue;
        const QString caption = (m_full && !row.captionFull.isEmpty()) ? row.captionFull : row.caption;
        const QString description = m_full ? row.descriptionFull : row.description;
        switch (row.kind) {
        case MenuRowKind::Popup:
            popupMenu = m_bar->addMenu(caption);
            popupMenu->setObjectName(row.operation);
            popupMenu->menuAction()->setStatusTip(description);
            m_items.insert(id, popupMenu->menuAction());
            // The window list is rebuilt each time the menu opens, so it need not follow windows
            // being opened, closed or renamed.
            if (row.operation == QLatin1String("WINDOW"))
                connect(popupMenu, &QMenu::aboutToShow, this, [this, popupMenu] { fillWindowList(popupMenu); });
            break;
        case MenuRowKind::Separator:
            if (popupMenu)
                popupMenu->addSeparator();
            break;
        case MenuRowKind::Item: {
            QAction* a = popupMenu->addAction(caption);
            a->setObjectName(row.operation);
            a->setStatusTip(description);
            a->setData(id);
            m_items.insert(id, a);
            m_operations.insert(id, row.operation);
            const QString op = row.operation;
            connect(a, &QAction::triggered, this, [this, op] { m_dispatch(op); });
            break;
        }
        }
    }
}

void ShellMenu::buildToolbar(const QList<ToolbarRow>& rows, int style, bool withShellOnly)
{
    m_toolBar = new QToolBar;
    m_toolBar->setObjectName(QStringLiteral("TOOLBAR"));
    m_toolBar->setToolButtonStyle(buttonStyle(style));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    for (const ToolbarRow& row : rows) {
        if (row.shellOnly && !withShellOnly)
            continue;
        if (row.image == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* b = m_toolBar->addAction(RIPPONTOOLBAR::image(row.image), row.text);
        b->setToolTip(row.tooltip);
        b->setData(row.id);
        // The button takes its status text from the menu item with the same id, which is there
        // only if buildMenu has run.
        if (QAction* itemAction = m_items.value(row.id))
            b->setStatusTip(itemAction->statusTip());
        m_buttons.insert(row.id, b);
        const int id = row.id;
        // The operation is looked up at the click, so a button whose id has no menu item would
        // dispatch an empty name.
        connect(b, &QAction::triggered, this, [this, id] { m_dispatch(m_operations.value(id)); });
    }
}

void ShellMenu::fillWindowList(QMenu* menu)
{
    // Deleting an action also takes it out of the menu, so the entries of the last opening,
    // separator included, vanish and the fixed items stay.
    qDeleteAll(m_windowEntries);
    m_windowEntries.clear();
    if (!m_area)
        return;
    const QList<QMdiSubWindow*> windows = m_area->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowEntries << menu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        // Gives "&1 Title", "&2 Title" and so on. The title is put in last, so a percent sign in
        // it is not taken for a placeholder.
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_area->currentSubWindow());
        QPointer<QMdiSubWindow> target = w;
        QPointer<QMdiArea> area = m_area;
        connect(a, &QAction::triggered, this, [target, area] {
            // The entry outlives the closing of the menu, and its window may be gone by the time
            // it is triggered. The test also keeps a null window from reaching setActiveSubWindow,
            // which would deactivate the current one.
            if (target && area)
                area->setActiveSubWindow(target);
        });
        m_windowEntries << a;
    }
}

QList<QAction*> ShellMenu::itemActions(int id) const
{
    QList<QAction*> list;
    if (QAction* a = m_items.value(id))
        list << a;
    list << m_buttons.values(id);
    return list;
}

// Menu item and buttons are separate actions, so both are switched here to stay in step. An
// unknown id changes nothing.
void ShellMenu::enableItem(int id, bool enable)
{
    for (QAction* a : itemActions(id))
        a->setEnabled(enable);
}

bool ShellMenu::isItemEnabled(int id) const
{
    QAction* a = m_items.value(id);
    return a && a->isEnabled();
}

// Matches the whole key combination, so F4 and Ctrl+F4 are different rows. In the full menu
// Ctrl+F4 leads to 1869 and so to FILECLOSE. The answer is empty for an unlisted key and does not
// depend on whether the item is enabled.
QString ShellMenu::operationForKey(const QKeySequence& key) const
{
    const auto& table = m_full ? menudata::fullShellAccelerators() : menudata::emptyShellAccelerators();
    for (const AcceleratorRow& row : table)
        if (row.key == key)
            return m_operations.value(row.ids.first());
    return {};
}

QList<QKeySequence> ShellMenu::acceleratorKeys() const
{
    QList<QKeySequence> keys;
    const auto& table = m_full ? menudata::fullShellAccelerators() : menudata::emptyShellAccelerators();
    for (const AcceleratorRow& row : table)
        keys << row.key;
    return keys;
}

// Popups are included, so the lookups by name built on this list find them as well.
QList<QPair<int, QString>> ShellMenu::ITEMS() const
{
    QList<QPair<int, QString>> list;
    for (const MenuRow& row : menudata::shellMenuRows()) {
        const int id = m_full ? row.fullId : row.emptyId;
        if (id != 0 && row.kind != MenuRowKind::Separator)
            list << qMakePair(id, row.operation);
    }
    return list;
}

// The first row in menu order wins: FILECLOSE in the full menu gives 1869, not 1926. 0 means not
// found, which no present row has as its id.
int ShellMenu::MENUGETID(const QString& name) const
{
    for (const auto& entry : ITEMS())
        if (entry.second.compare(name, Qt::CaseInsensitive) == 0)
            return entry.first;
    return 0;
}

// With `names` given, just those are switched, unknown ones are passed over and `skip` is ignored.
// Otherwise all entries but `skip` are switched, popups too: to keep FILEEXIT reachable in the
// menu while the rest is disabled, FILE has to be skipped with it.
void ShellMenu::MENUENABLEALL(bool enable, const QStringList& names, const QStringList& skip)
{
    if (!names.isEmpty()) {
        for (const QString& name : names)
            if (int id = MENUGETID(name))
                enableItem(id, enable);
        return;
    }
    for (const auto& entry : ITEMS())
        if (!skip.contains(entry.second, Qt::CaseInsensitive))
            enableItem(entry.first, enable);
}

bool ShellMenu::MENUISCHECKED(const QString& name) const
{
    QAction* a = m_items.value(MENUGETID(name));
    return a && a->isCheckable() && a->isChecked() && a->isEnabled();
}

// Stricter than isItemEnabled: a checked item answers false here and belongs to MENUISCHECKED, so
// the two are never both true. An unknown name gives id 0, finds no action and is false in both.
bool ShellMenu::MENUISENABLED(const QString& name) const
{
    QAction* a = m_items.value(MENUGETID(name));
    return a && a->isEnabled() && !a->isChecked();
}

EMPTYSHELLMENU::EMPTYSHELLMENU(Dispatch dispatch)
    : ShellMenu(false, std::move(dispatch))
{
    buildMenu();
    POSTINIT();
}

void EMPTYSHELLMENU::POSTINIT()
{
    buildToolbar(menudata::emptyShellToolbar(), gnShellToolbarModus, true);
}

STDSHELLMENU::STDSHELLMENU(Dispatch dispatch)
    : ShellMenu(true, std::move(dispatch))
{
    buildMenu();
    POSTINIT();
}

// The two globals are read when the toolbar is built; a later change does not reach a toolbar that
// already exists.
void STDSHELLMENU::POSTINIT()
{
    // With child toolbars on this toolbar belongs to a tabbed window, and the
    // shell's own toolbar offers the opening buttons.
    buildToolbar(menudata::fullShellToolbar(), glFensterToolbar ? gnFensterToolbarModus : gnShellToolbarModus,
                 !glFensterToolbar);
}

// ---------------------------------------------------------------- context menus

ContextMenu::ContextMenu(const QList<MenuRow>& rows, ShellMenu::Dispatch dispatch, QWidget* parent)
    : QMenu(parent)
{
    for (const MenuRow& row : rows) {
        // The popup row opens no submenu: its caption names this menu itself, and the rows after
        // it become the items.
        if (row.kind == MenuRowKind::Popup) {
            setTitle(row.caption);
            setObjectName(row.caption);
            continue;
        }
        QAction* a = addAction(row.caption);
        a->setObjectName(row.operation);
        a->setStatusTip(row.description);
        a->setData(row.fullId);
        m_items.insert(row.fullId, a);
        m_operations.insert(row.fullId, row.operation);
        const QString op = row.operation;
        // Each action keeps its own copy of the dispatch function, so the caller's may go away. An
        // empty one is allowed and makes the items do nothing.
        connect(a, &QAction::triggered, this, [dispatch, op] {
            if (dispatch)
                dispatch(op);
        });
    }
}

LISTVIEWMENU::LISTVIEWMENU(ShellMenu::Dispatch dispatch, QWidget* parent)
    : ContextMenu(menudata::listViewMenuRows(), std::move(dispatch), parent)
{
}

TVCONTEXTMENU::TVCONTEXTMENU(ShellMenu::Dispatch dispatch, QWidget* parent)
    : ContextMenu(menudata::tvContextMenuRows(), std::move(dispatch), parent)
{
}
