/*
 * Maps page names to factories and builds the tab control that creates its pages through them. A
 * tab starts as a symbol with an empty container. SELECTTAB finds the symbol, has the registry
 * build a missing page, places it in the container and then switches tabs, so that
 * onCurrentChanged calls the page's SHOW and afterwards emits tabSelected. A tab change made any
 * other way creates nothing here and shows only a page that already exists. Pages must be
 * registered before their tab is selected, otherwise the container stays empty until a later
 * selection succeeds.
 */
#include "framework/tabstandard.h"

#include "framework/globals.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHash>
#include <QListView>
#include <QTreeView>
#include <QVBoxLayout>

// ---------------------------------------------------------------- registry

namespace {
// The table is built on first use, so static initializers in other files can register pages
// whatever order they run in.
QHash<QString, PageRegistry::Factory>& factories()
{
    static QHash<QString, PageRegistry::Factory> f;
    return f;
}
} // namespace

void PageRegistry::registerPage(const QString& name, Factory factory)
{
    // Upper-casing here and in each lookup makes names case-insensitive; registering a name again
    // replaces its factory.
    factories().insert(name.toUpper(), std::move(factory));
}

void PageRegistry::unregisterPage(const QString& name)
{
    factories().remove(name.toUpper());
}

bool PageRegistry::hasPage(const QString& name)
{
    return factories().contains(name.toUpper());
}

QWidget* PageRegistry::create(const QString& name, TABDW_STANDARD* owner)
{
    auto it = factories().constFind(name.toUpper());
    return it == factories().cend() ? nullptr : it.value()(owner);
}

// ---------------------------------------------------------------- tab control

TABSTANDARD::TABSTANDARD(TABDW_STANDARD* owner, QWidget* parent)
    : QTabWidget(parent), m_owner(owner)
{
    connect(this, &QTabWidget::currentChanged, this, &TABSTANDARD::onCurrentChanged);
}

QString TABSTANDARD::SELECTEDTAB() const
{
    return symbolAt(currentIndex());
}

QWidget* TABSTANDARD::CURRENTPAGE() const
{
    const int i = currentIndex();
    return i >= 0 && i < m_tabs.size() ? m_tabs[i].page.data() : nullptr;
}

QWidget* TABSTANDARD::GETPAGENUM(int nPos) const
{
    return nPos >= 1 && nPos <= m_tabs.size() ? m_tabs[nPos - 1].page.data() : nullptr;
}

QWidget* TABSTANDARD::GETPAGESYM(const QString& symTab) const
{
    const int i = indexOfSymbol(symTab);
    return i >= 0 ? m_tabs[i].page.data() : nullptr;
}

int TABSTANDARD::indexOfSymbol(const QString& sym) const
{
    // The first match wins, so a second tab with the same symbol cannot be reached by symbol.
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].symbol.compare(sym, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TABSTANDARD::symbolAt(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs[index].symbol : QString();
}

void TABSTANDARD::APPENDTAB(const QString& symTabName, const QString& cCaption, QWidget* oPage, int nImage)
{
    // Each tab holds an empty container; the page moves in when it is created.
    auto* container = new QWidget;
    container->setObjectName(symTabName);
    // Entry i must describe tab i, which holds because both lists grow only at the end. The entry
    // goes in before addTab, which may emit currentChanged at once.
    m_tabs.append({symTabName, oPage, container});
    if (oPage)
        placePage(container, oPage);
    m_appending = true; // the first tab becomes current without being selected
    addTab(container, cCaption);
    m_appending = false;
    Q_UNUSED(nImage); // the tabs of the program carry no images
}

void TABSTANDARD::APPENDTABS(const QList<QPair<QString, QString>>& symbolsAndCaptions)
{
    // The bar lays out all its tabs at every insert: with the captions put in
    // afterwards, it measures each caption once, when it is first laid out.
    const int first = count();
    for (const auto& entry : symbolsAndCaptions)
        APPENDTAB(entry.first, QString());
    // With two tabs present, first is 2 and three new captions go to tabs 2, 3 and 4.
    for (int i = 0; i < symbolsAndCaptions.size(); ++i)
        setTabText(first + i, symbolsAndCaptions[i].second);
}

// The answer is true even when no page could be created; ask GETPAGESYM for the outcome.
bool TABSTANDARD::CHECKPAGE(const QString& symTab)
{
    if (!GETPAGESYM(symTab))
        CREATEPAGE(symTab, m_owner);
    return true;
}

void TABSTANDARD::CREATEPAGE(const QString& symTab, TABDW_STANDARD* oOwner)
{
    const int i = indexOfSymbol(symTab);
    if (i < 0)
        return;
    QWidget* page = PageRegistry::create(m_tabs[i].symbol, oOwner);
    if (!page)
        return; // a symbol that names no page class
    m_tabs[i].page = page;
    // The layout makes the container the page's parent, so the page is deleted with its tab's
    // container.
    placePage(m_tabs[i].container, page);
}

void TABSTANDARD::placePage(QWidget* container, QWidget* page)
{
    // The layout comes with the page: most tabs are never opened.
    auto* layout = qobject_cast<QVBoxLayout*>(container->layout());
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(page);
}

bool TABSTANDARD::ISENABLED(const QVariant& symTab) const
{
    if (symTab.typeId() != QMetaType::QString)
        return false;
    return !m_disabled.contains(symTab.toString(), Qt::CaseInsensitive);
}

void TABSTANDARD::SELECTTAB(const QString& symTab)
{
    // Must be read before CHECKPAGE creates the page. The first appended tab is already current,
    // so setCurrentIndex would emit nothing for it; its new page is then shown directly, once,
    // without tabSelected.
    const bool missing = !GETPAGESYM(symTab);
    CHECKPAGE(symTab);
    const int i = indexOfSymbol(symTab);
    if (i < 0)
        return;
    if (i != currentIndex())
        setCurrentIndex(i); // shows the page and reports the selection
    else if (missing && m_tabs[i].page)
        showPage(i);
}

void TABSTANDARD::onCurrentChanged(int index)
{
    if (m_appending || index < 0)
        return;
    showPage(index);
    emit tabSelected(index);
}

void TABSTANDARD::showPage(int index)
{
    QPointer<QWidget> page = m_tabs[index].page;
    if (!page)
        return;
    // PageShow is no base of QWidget, so only a dynamic cast can find it; pages without it are
    // skipped.
    if (auto* p = dynamic_cast<PageShow*>(page.data()))
        p->SHOW();
}

// ---------------------------------------------------------------- page base

STDDTAWINDOW::STDDTAWINDOW(TABDW_STANDARD* oOwner, QWidget* parent)
    : DATAWINDOW(parent), m_owner(oOwner)
{
    installStandardGrid(); // the page forms' grids are the program's grid
    m_fontSize = 8;
}

void STDDTAWINDOW::applyZoomFont()
{
    // NEFONT starts at 0, which leaves the font alone. Going from 8 to 10 sets the fonts once; the
    // next call returns here.
    if (!m_owner || m_owner->NEFONT == m_fontSize || m_owner->NEFONT <= 0)
        return;
    m_fontSize = m_owner->NEFONT;
    QFont f(QStringLiteral("Microsoft Sans Serif"));
    f.setPointSizeF(m_fontSize);
    setFont(f);
    // Set on each descendant too, because a control with a font of its own would not inherit the
    // page's.
    for (QWidget* w : findChildren<QWidget*>())
        w->setFont(f);
}

bool STDDTAWINDOW::event(QEvent* e)
{
    // Polish arrives before the first display, when the constructor has already placed the views.
    if (e->type() == QEvent::Polish) {
        // List views (not grids) on the page get every second row shaded.
        for (QAbstractItemView* v : findChildren<QAbstractItemView*>())
            if (qobject_cast<QTreeView*>(v) || qobject_cast<QListView*>(v))
                installRowShading(v, ShadedRows::Even);
    }
    return DATAWINDOW::event(e);
}

bool STDDTAWINDOW::setPageCaption(const QString& title)
{
    if (!m_owner || m_owner->GETCAPTION() == title)
        return false;
    m_owner->setWindowTitle(title);
    if (glFensterToolbar)
        m_owner->CHILDMENUBROWSE();
    else if (ShellHost* shell = m_owner->shell())
        shell->CHILDMENUBROWSE();
    return true;
}

int TABCTRL_GETCURSEL(const QTabWidget* hTab)
{
    return hTab ? hTab->currentIndex() : -1;
}
