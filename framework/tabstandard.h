#pragma once
// The tab control of the tabbed windows, whose pages are created the first
// time their tab is selected, the page protocol (what a page may offer its
// window) and the page base.
#include "platform/ui/forms.h"
#include "framework/rowshading.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QTabWidget>
#include <QVariant>
#include <functional>

class TABDW_STANDARD;

// The page protocol: a window calls a page method only when the page has it.
class PageNavigation {
public:
    virtual ~PageNavigation() = default;
    virtual void GOTOP() = 0;
    virtual void GOBOTTOM() = 0;
    virtual void SKIPNEXT() = 0;
    virtual void SKIPPREVIOUS() = 0;
};

class PageKontoAendern {
public:
    virtual ~PageKontoAendern() = default;
    virtual void KONTOAENDERN() = 0;
};

class PageReport {
public:
    virtual ~PageReport() = default;
    virtual void FILEREPORT(bool lPreview) = 0;
};

class PageZoomFont {
public:
    virtual ~PageZoomFont() = default;
    virtual void ZOOMFONT() = 0;
};

class PageZoomTest {
public:
    virtual ~PageZoomTest() = default;
    virtual void ZOOMTEST() = 0;
};

// The options page's size display: the window calls it while it is resized
// and that page is current (apart from the window's own SETWINSIZE, which
// places the window).
class PageSetWinSize {
public:
    virtual ~PageSetWinSize() = default;
    virtual void SETWINSIZE() = 0;
};

// Called whenever the page is shown because its tab became the selected one.
class PageShow {
public:
    virtual ~PageShow() = default;
    virtual void SHOW() = 0;
};

// What every record page offers its window: shown, navigated through its
// records, zoomed and printed.
class PageRecordProtocol : public PageShow, public PageNavigation, public PageZoomFont, public PageReport {};

// Page classes by name: the tab symbol names the class of its page.
// A page that goes to a record of its table (the journal).
class PageGoto {
public:
    virtual ~PageGoto() = default;
    virtual void GOTO(int nRecno) = 0;
};

// A page that takes preset values from another work area (the search pages).
class PagePreset {
public:
    virtual ~PagePreset() = default;
    // The values as the sender gives them: texts, dates, numbers.
    virtual void VORGABEWERT(const QVariantList& values) = 0;
};

// The voucher search page's search for one voucher number.
class PageFindBeleg {
public:
    virtual ~PageFindBeleg() = default;
    virtual void FINDBELEG(const QString& cBeleg) = 0;
};

class PageRegistry {
public:
    using Factory = std::function<QWidget*(TABDW_STANDARD* owner)>;
    static void registerPage(const QString& name, Factory factory);
    static void unregisterPage(const QString& name);
    static bool hasPage(const QString& name);
    static QWidget* create(const QString& name, TABDW_STANDARD* owner);

    template <class Page>
    static void registerClass(const QString& name)
    {
        registerPage(name, [](TABDW_STANDARD* owner) -> QWidget* { return new Page(owner); });
    }

    // Registers unless the name is taken, so a stand-in page set up beforehand stays.
    template <class Page>
    static void provideClass(const QString& name)
    {
        if (!hasPage(name))
            registerClass<Page>(name);
    }
};

class TABSTANDARD : public QTabWidget {
    Q_OBJECT
public:
    // owner: the tabbed window, which owns the pages.
    explicit TABSTANDARD(TABDW_STANDARD* owner, QWidget* parent = nullptr);

    int TABCOUNT() const { return m_tabs.size(); }
    QString SELECTEDTAB() const;
    QWidget* CURRENTPAGE() const;            // nullptr while the page is not created
    QString CURRENTTAB() const { return m_currentTab; }
    void CURRENTTAB(const QString& sym) { m_currentTab = sym; }

    QWidget* GETPAGENUM(int nPos) const;     // 1-based; nullptr: page not created yet
    QWidget* GETPAGESYM(const QString& symTab) const;
    void APPENDTAB(const QString& symTabName, const QString& cCaption, QWidget* oPage = nullptr, int nImage = 0);
    // APPENDTAB for each (symbol, caption) in order, without pages.
    void APPENDTABS(const QList<QPair<QString, QString>>& symbolsAndCaptions);
    bool CHECKPAGE(const QString& symTab);
    void CREATEPAGE(const QString& symTab, TABDW_STANDARD* oOwner);
    // Only symbols (texts) can name a tab.
    bool ISENABLED(const QVariant& symTab) const;
    void SELECTTAB(const QString& symTab);

    int indexOfSymbol(const QString& sym) const;  // 0-based, -1 when no tab carries it
    QString symbolAt(int index) const;            // 0-based
    TABDW_STANDARD* owner() const { return m_owner; }
    void setOwner(TABDW_STANDARD* owner) { m_owner = owner; }

signals:
    // A tab became the selected one (the owner's tab-selection event).
    void tabSelected(int index);

private:
    struct Entry {
        QString symbol;
        QPointer<QWidget> page;
        QWidget* container;
    };
    void onCurrentChanged(int index);
    void showPage(int index);
    static void placePage(QWidget* container, QWidget* page);

    TABDW_STANDARD* m_owner;
    QList<Entry> m_tabs;
    QStringList m_disabled;
    QString m_currentTab;
    bool m_appending = false;
};

// Index of the selected tab of a tab control, counted from 0 in the order
// the tabs were appended; -1 without a selection (or without a control).
int TABCTRL_GETCURSEL(const QTabWidget* hTab);

// Base of the page forms: carries the font size applied last and shades the
// rows of list views placed on the page.
class STDDTAWINDOW : public DATAWINDOW {
    Q_OBJECT
public:
    explicit STDDTAWINDOW(TABDW_STANDARD* oOwner, QWidget* parent = nullptr);
    TABDW_STANDARD* owner() const { return m_owner; }
    double appliedFontSize() const { return m_fontSize; }

    // The standard font zoom: when the window's NEFONT differs from the size
    // applied last, the page and its controls take that size.
    void applyZoomFont();

    // Sets the window caption when it differs and then enables the record
    // navigation (of the window with own menus, else of the shell); true
    // when the caption changed.
    bool setPageCaption(const QString& title);

protected:
    bool event(QEvent* e) override;
    // For pages with a zoom of their own.
    void appliedFontSize(double size) { m_fontSize = size; }

private:
    TABDW_STANDARD* m_owner;
    double m_fontSize = 0;
};
