#pragma once
// The base of every work-area window: a child window of the shell holding one
// tab control whose pages are created on first selection. The window forwards
// record navigation, the change command, printing and the font zoom to the
// current page when the page offers them.
#include "platform/ui/forms.h"
#include "framework/operations.h"
#include "framework/tabstandard.h"

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>

#include "framework/shellhost.h"

class QMdiSubWindow;

// The window's layout: one tab control filling it, caption "Auswertung".
class TABDW_STANDARD_FRM : public DATAWINDOW {
    Q_OBJECT
public:
    explicit TABDW_STANDARD_FRM(QWidget* oWindow = nullptr);
    TABSTANDARD* generatedTabControl() const { return m_oDCTabControl; }
    static QSize designSizeDlu() { return QSize(525, 278); }

protected:
    // Order of the layout: own menu bar, toolbar, tab control.
    void setOwnMenu(QWidget* menuBar, QWidget* toolBar);

private:
    TABSTANDARD* m_oDCTabControl;
};

class TABDW_STANDARD : public TABDW_STANDARD_FRM, public OperationTarget {
    Q_OBJECT
public:
    explicit TABDW_STANDARD(ShellHost* oWindow);
    ~TABDW_STANDARD() override;

    // The shell window, or nullptr once it is gone.
    ShellHost* shell() const { return m_shellObject ? m_shell : nullptr; }
    QMdiSubWindow* frame() const { return m_frame; }
    ChildMenu* ownMenu() const { return m_menu.get(); }
    QSize designSize() const { return m_designSize; }

    TABSTANDARD* TABCONTROL() const { return m_tabControl; }
    void TABCONTROL(TABSTANDARD* control) { m_tabControl = control; }

    // Exported for the pages.
    double NEZOOMH = 0;
    double NEZOOMW = 0;
    double NEFONT = 0;

    void PRINTSCREEN();
    virtual bool ISHAUSHALTSBUCH() const { return false; }
    virtual bool ISBUDGETPLANUNG() const { return false; }
    void GOBOTTOM();
    void GOTOP();
    void SKIPNEXT();
    void SKIPPREVIOUS();
    // Takes the window out of the shell's list at once; safe to call twice.
    void DESTROY();
    // Ends the window at once. Run it from the event loop (menus and the
    // " Beenden " tab post it), never from inside the window's own handlers.
    void FILECLOSE();
    void KONTOAENDERN();
    void APPENDTAB(const QString& symPage, const QString& cCaption, int nImage = 0);
    void SELECTTAB(const QString& symPage);
    void TABSELECT(int index);
    // A command "TAB<n>" selects the n-th tab; answers whether it was one.
    bool MENUCOMMAND(const QString& itemName);
    void FILEANSICHT();
    void FILEPRINT();
    void FILEREPORT(bool lPreview);
    void CHILDMENUBROWSE();
    void CHILDMENULISTVIEW();
    virtual void SHOW();
    // The opener's show: the window, then the page's tab when a symbol is
    // given; `extra` is what a window takes besides (a record number, a
    // voucher number).
    virtual void SHOW(const QString& symPage, const QVariant& extra);
    // Appends the tabs in order; a tab whose page is not registered yet gets
    // an empty page.
    void APPENDTABS(const QList<QPair<QString, QString>>& symbolsAndCaptions);
    // The key the shell finds this kind of window by, also the window's name.
    void setClassKey(const QString& key);
    QString GETCAPTION() const { return windowTitle(); }
    // Zoom values for a new window size, then the page zoom.
    void RESIZE(const QSize& newSize);
    // The window's current width and height in pixels.
    QSize GETWINSIZE() const;
    void SETWINSIZE();

    bool isMinimizedWindow() const;

protected:
    // Runs after every RESIZE, the base's zoom done; a window adds what it
    // keeps current with its size.
    virtual void RESIZED() {}
    // Runs `activate` whenever `host`'s workspace activates this window's frame.
    void followFrameActivation(ShellHost* host, std::function<void()> activate);

    TABSTANDARD* m_tabControl = nullptr;

private:
    ShellHost* m_shell = nullptr;
    QPointer<QObject> m_shellObject;
    QMdiSubWindow* m_frame = nullptr;
    QString m_title;
    std::unique_ptr<ChildMenu> m_menu;
    QSize m_designSize;
    bool m_destroyed = false;

    template <class Capability, class Call>
    void forward(Call call);
    void zoomPages();
};

// The page behind the last tab " Beenden ": showing it closes its window.
class TAB_BEENDEN_FRM : public DATAWINDOW {
    Q_OBJECT
public:
    explicit TAB_BEENDEN_FRM(QWidget* parent = nullptr);
};

class TAB_BEENDEN : public TAB_BEENDEN_FRM, public PageShow {
    Q_OBJECT
public:
    explicit TAB_BEENDEN(TABDW_STANDARD* oOwner);
    void SHOW() override;

private:
    QPointer<TABDW_STANDARD> m_owner;
};

// Zoomed font size for a width factor: 8 x factor, halves up, within 8..11.
int zoomedFontSize(double zoomW);
// Pixels of dialog units in the dialog font "MS Shell Dlg" 8.
QSize dialogUnitsToPixels(const QSize& dlu);
