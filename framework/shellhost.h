#pragma once
// What a work-area window needs of the main window it lives in, so the
// window framework stays beneath the shell: the MDI area, the canvas, the
// list of child windows, command routing and the window's own menu.
// Subsystems register the shell commands they provide (work-area openers and
// the like) here, without knowing the shell.
#include "framework/operations.h"

#include <QSize>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QMdiArea;
class QObject;
class QWidget;
class TABDW_STANDARD;

// The menu bar and toolbar a tabbed window shows when windows carry their own
// menus; the shell builds them.
class ChildMenu {
public:
    virtual ~ChildMenu() = default;
    virtual QWidget* menuBarWidget() const = 0;
    virtual QWidget* toolBarWidget() const = 0;
    virtual void enableItem(int id, bool enable) = 0;
};

// The class key of a window: the one it registered (setWindowClassKey), else
// its Qt class name. The shell finds its children by it.
QString windowClassKey(const QObject* window);
void setWindowClassKey(QObject* window, const QString& key);

class ShellHost : public OperationTarget {
public:
    using Handler = std::function<void(ShellHost& shell, const QVariantList& args)>;

    // A registered handler takes precedence over the shell's own operation of
    // the same name.
    static void registerOperation(const QString& name, Handler handler);
    static void unregisterOperation(const QString& name);
    static const Handler* registeredOperation(const QString& name);

    // The shell window as a QObject (for guarded pointers and queued calls).
    virtual QObject* hostObject() = 0;
    virtual QMdiArea* mdiArea() const = 0;
    virtual QSize canvasSize() const = 0;
    virtual int ANZAHLCHILD() const = 0;
    // Position (from 1) of the first child of the window class key, 0 when none.
    virtual int FINDCHILD(const QString& classKey) const = 0;
    virtual QWidget* childAt(int position) const = 0; // 1-based
    virtual void REGISTERCHILD(QWidget* child) = 0;
    virtual void REMOVECHILD(QWidget* child) = 0;
    // Enables the record-navigation items of the shell menu.
    virtual void CHILDMENUBROWSE() = 0;
    // Routes a command from the event loop: to the window that sent it when it
    // has the operation, else to the shell.
    virtual void postCommand(const QString& operation, TABDW_STANDARD* from = nullptr) = 0;
    // The own menu of a tabbed window; commands go to `dispatch`.
    virtual std::unique_ptr<ChildMenu> createChildMenu(std::function<void(const QString&)> dispatch) = 0;
    // A child window was maximized or restored: a maximized child with a menu
    // bar and toolbar of its own takes the place of the shell's, so one of
    // each shows.
    virtual void childWindowStateChanged() {}
};

// The shell's title text that the open client's name follows in its caption.
QString shellTitleText();
