#pragma once
// The two shell menus with their toolbars and accelerator tables, the two
// context menus and the resource images, all built from the rows of menudata.
#include "framework/icons.h"
#include "framework/shellhost.h"
#include "shell/menudata.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <functional>

#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>

class QAction;

// The toolbar image strip: 132 images of 16 x 16, numbered from 1.
class RIPPONTOOLBAR {
public:
    static constexpr int ImageCount = 132;
    static QPixmap strip();          // 2112 x 16
    static QIcon image(int number);  // one image of the strip
};

// A menu bar with its toolbar and accelerator table. Choosing an item,
// clicking a button or pressing a key hands the item's operation name to the
// dispatcher of the window that shows the menu.
class ShellMenu : public QObject, public ChildMenu {
    Q_OBJECT
public:
    using Dispatch = std::function<void(const QString& operation)>;
    ~ShellMenu() override;

    QMenuBar* menuBar() const { return m_bar; }
    QToolBar* toolBar() const { return m_toolBar; }
    QWidget* menuBarWidget() const override { return m_bar; }
    QWidget* toolBarWidget() const override { return m_toolBar; }
    bool isFull() const { return m_full; }

    QString operationOf(int id) const { return m_operations.value(id); }
    QList<QAction*> itemActions(int id) const; // the menu item and the toolbar buttons of the id
    void enableItem(int id, bool enable) override;
    bool isItemEnabled(int id) const;
    // The accelerator table: the operation of a key, empty when it has no entry.
    QString operationForKey(const QKeySequence& key) const;
    QList<QKeySequence> acceleratorKeys() const;
    // The windows listed in the "&Fenster" popup.
    void setWindowList(QMdiArea* area) { m_area = area; }

    // Registered items: id and operation name.
    QList<QPair<int, QString>> ITEMS() const;
    int MENUGETID(const QString& name) const;
    void MENUENABLEALL(bool enable = true, const QStringList& names = {}, const QStringList& skip = {});
    bool MENUISCHECKED(const QString& name) const;
    bool MENUISENABLED(const QString& name) const;

protected:
    ShellMenu(bool full, Dispatch dispatch);
    void buildMenu();
    // Builds the toolbar in the given button style (1 icon, 0 text, 2 both).
    void buildToolbar(const QList<ToolbarRow>& rows, int style, bool withShellOnly);

private:
    void fillWindowList(QMenu* menu);

    bool m_full;
    Dispatch m_dispatch;
    QPointer<QMenuBar> m_bar;
    QPointer<QToolBar> m_toolBar;
    QPointer<QMdiArea> m_area;
    QHash<int, QString> m_operations;
    QHash<int, QAction*> m_items;
    QMultiHash<int, QAction*> m_buttons;
    QList<QAction*> m_windowEntries;
};

class EMPTYSHELLMENU : public ShellMenu {
    Q_OBJECT
public:
    explicit EMPTYSHELLMENU(Dispatch dispatch);
    void POSTINIT();
};

class STDSHELLMENU : public ShellMenu {
    Q_OBJECT
public:
    explicit STDSHELLMENU(Dispatch dispatch);
    void POSTINIT();
};

// Context menus; nothing in the program opens them yet.
class ContextMenu : public QMenu {
    Q_OBJECT
public:
    QString operationOf(int id) const { return m_operations.value(id); }
    QAction* itemAction(int id) const { return m_items.value(id); }

protected:
    ContextMenu(const QList<MenuRow>& rows, ShellMenu::Dispatch dispatch, QWidget* parent);

private:
    QHash<int, QString> m_operations;
    QHash<int, QAction*> m_items;
};

class LISTVIEWMENU : public ContextMenu {
    Q_OBJECT
public:
    explicit LISTVIEWMENU(ShellMenu::Dispatch dispatch, QWidget* parent = nullptr);
};

class TVCONTEXTMENU : public ContextMenu {
    Q_OBJECT
public:
    explicit TVCONTEXTMENU(ShellMenu::Dispatch dispatch, QWidget* parent = nullptr);
};
