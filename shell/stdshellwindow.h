#pragma once
// The main window of Velkaro: a multiple-document frame for the tabbed
// work-area windows with the two shell menus, the status bar with its clock,
// the list of child windows and the exit question with its backup reminder.
#include "framework/shellhost.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class DataFolderServices;
class QLabel;
class QMdiArea;
class QShortcut;
class ShellMenu;
class TABDW_STANDARD;

// First and last entry date of the bookings, in record order.
struct BookingSpan {
    QDate firstEntry;
    QDate lastEntry;
};

// The reminder rule: the question text when a backup is due, else nothing.
// `span` reads the bookings (nothing when no client's tables are open);
// `lastBackup` answers the date of the last backup (null when none).
std::optional<QString> backupReminderText(const QString& mandant, const std::function<std::optional<BookingSpan>()>& span,
                                          const std::function<QDate()>& lastBackup, int interval);

class STDSHELLWINDOW : public QMainWindow, public ShellHost {
    Q_OBJECT
public:
    using ShellHandler = std::function<void(STDSHELLWINDOW& shell, const QVariantList& args)>;

    explicit STDSHELLWINDOW(QWidget* owner = nullptr);
    ~STDSHELLWINDOW() override;

    // The shell's own side of the registry in ShellHost, for handlers that
    // need the whole shell window.
    static void registerOperation(const QString& name, ShellHandler handler);
    static void unregisterOperation(const QString& name);

    // The backup reminder's sources: the bookings' entry-date span (unset:
    // read from goEADB, which is left in record order on its last record;
    // nothing when no client is open) and the last backup date (unset: none).
    static std::function<std::optional<BookingSpan>()> bookingSpanHook;
    static std::function<QDate()> lastBackupHook;

    bool hasOperation(const QString& name) const override;
    bool runOperation(const QString& name, const QVariantList& args = {}) override;

    QObject* hostObject() override { return this; }
    QMdiArea* mdiArea() const override { return m_area; }
    QSize canvasSize() const override;
    std::unique_ptr<ChildMenu> createChildMenu(std::function<void(const QString&)> dispatch) override;
    void childWindowStateChanged() override;
    ShellMenu* currentMenu() const { return m_menu.get(); }
    QLabel* clockLabel() const { return m_clock; }
    QLabel* capsLockLabel() const { return m_caps; }
    QLabel* numLockLabel() const { return m_num; }
    // Reads the lock keys' state into the status bar; runs with the clock and
    // after each lock key.
    void updateKeyboardState();

    void REGISTERCHILD(QWidget* child) override;
    void REMOVECHILD(QWidget* child) override;
    int FINDCHILD(const QString& className) const override;  // 1-based, 0 when none
    int COUNTCHILD(const QString& className) const;
    int ANZAHLCHILD() const override { return m_children.size(); }
    QWidget* childAt(int position) const override; // 1-based
    // Destroys every child window at once; callers inside a child's own
    // handlers post it to the shell first.
    void CLOSEALL();
    void CHILDMENUBROWSE() override;
    void CHILDMENULISTVIEW();
    void SETMENU();
    void SETTOOLBAR();
    bool QUERYCLOSE();
    void FILEEXIT();
    void FILECLOSE();
    void FILEPRINT();
    void WINDOWCASCADE();
    void WINDOWTILE();
    void WINDOWICON();
    // The client commands.
    void OPENDBGLOBAL();
    void OPENREINDEX();
    void SALDONEURECHNEN();
    void OPENMANDANT();
    void OPENMANDANTNEU();
    void MANDANTOPENNEU();
    // Date of the last backup from the client's backup log; empty when none.
    QDate DATUMSICHERUNG() const;
    // Outside programs, the manual and the error log.
    void OPENWINRECHNER();
    void OPENKALENDER();
    void OPENTALVERONA();
    void OPENHANDBUCH();
    void OPENFRMERROR();
    // Backup and restore.
    bool RUECKSICHERUNG(const QString& cZipFile);
    void MUSTERINSTALL();   // the sample client's data, when M0 is empty
    void OPENRUECKSICHERUNG();
    void OPENSICHERUNG();
    void SICHERUNG(bool lBackup);
    // Caption for the open client: "Velkaro - ... -  für " + client name.
    void setClientCaption();

    // Command routing: to the active tabbed window (or the window whose own
    // menu sent it) when it has the operation, else to the shell.
    void executeCommand(const QString& operation, TABDW_STANDARD* from = nullptr);
    // The same, run from the event loop: menus, toolbars and keys use this.
    void postCommand(const QString& operation, TABDW_STANDARD* from = nullptr) override;
    // A key of the accelerator tables, looked up in the active table.
    void accelerator(const QKeySequence& key);
    TABDW_STANDARD* activeTabWindow() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installMenu(std::unique_ptr<ShellMenu> menu);
    bool installSampleData();
    void installFullMenu();
    void installEmptyMenu();
    void updateClock();

    QMdiArea* m_area;
    QLabel* m_clock;
    QLabel* m_caps;
    QLabel* m_num;
    QTimer m_clockTimer;
    QList<QWidget*> m_children;
    std::unique_ptr<ShellMenu> m_menu;
    QList<QShortcut*> m_shortcuts;
    bool m_dying = false;
    // The lock and login that moving the data folder asks for.
    std::unique_ptr<DataFolderServices> m_folderServices;
};
