/*
 * Hosts the search pages as tabs of one window and ties them to shell commands. The command
 * handlers go through openSearch, which asks OPENWORKAREA for the window on a given page. The
 * constructor registers the page classes before it appends the tabs and selects the first. A
 * preset command takes a second step once the window is there: it calls the matching VORGABEWERT
 * method, and preset finds or creates the page, hands it the values and selects its tab. Pages are
 * looked up by symbol and used through the interfaces PagePreset and PageFindBeleg.
 */
#include "search/tabdw_recherche.h"

#include "framework/globals.h"
#include "framework/workarea.h"
#include "search/tab_recherche_beleg.h"
#include "search/tab_recherche_konten.h"
#include "search/tab_recherche_text.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QString kWindow = QStringLiteral("TABDW_RECHERCHE");
const QString kVoucherPage = QStringLiteral("TAB_RECHERCHE_BELEG");

// The cast relies on kWindow being used for windows of this class alone. An empty page name falls
// back to the finance accounts.
TABDW_RECHERCHE* openSearch(ShellHost& shell, const QString& page)
{
    return static_cast<TABDW_RECHERCHE*>(OPENWORKAREA(
        shell, kWindow, [](ShellHost* owner) { return new TABDW_RECHERCHE(owner); },
        page.isEmpty() ? QStringLiteral("TAB_RECHERCHE_FINKONTO") : page));
}

} // namespace

void registerSearchPages()
{
    PageRegistry::provideClass<TAB_RECHERCHE_FINKONTO>(QStringLiteral("TAB_RECHERCHE_FINKONTO"));
    PageRegistry::provideClass<TAB_RECHERCHE_SACHKONTO>(QStringLiteral("TAB_RECHERCHE_SACHKONTO"));
    PageRegistry::provideClass<TAB_RECHERCHE_STEUERKONTO>(QStringLiteral("TAB_RECHERCHE_STEUERKONTO"));
    PageRegistry::provideClass<TAB_RECHERCHE_BELEG>(QStringLiteral("TAB_RECHERCHE_BELEG"));
    PageRegistry::provideClass<TAB_RECHERCHE_EMPABS>(QStringLiteral("TAB_RECHERCHE_EMPABS"));
    PageRegistry::provideClass<TAB_RECHERCHE_BEMERKUNG>(QStringLiteral("TAB_RECHERCHE_BEMERKUNG"));
}

TABDW_RECHERCHE::TABDW_RECHERCHE(ShellHost* oWindow) : TABDW_STANDARD(oWindow)
{
    setClassKey(kWindow);
    setWindowTitle(QStringLiteral("Recherche"));
    registerSearchPages();
    followFrameActivation(oWindow, [this] { ACTIVATE(); });
    APPENDTABS({
        {QStringLiteral("TAB_RECHERCHE_FINKONTO"), QStringLiteral(" Finanzkonten ")},
        {QStringLiteral("TAB_RECHERCHE_SACHKONTO"), QStringLiteral(" Sachkonten ")},
        {QStringLiteral("TAB_RECHERCHE_STEUERKONTO"), QStringLiteral(" Steuerkonten ")},
        {QStringLiteral("TAB_RECHERCHE_BELEG"), QStringLiteral(" Belege ")},
        {QStringLiteral("TAB_RECHERCHE_EMPABS"), QStringLiteral(" Empfänger/Absender ")},
        {QStringLiteral("TAB_RECHERCHE_BEMERKUNG"), QStringLiteral(" Bemerkung ")},
        {QStringLiteral("TAB_BEENDEN"), QStringLiteral(" Beenden ")},
    });
    SELECTTAB(QStringLiteral("TAB_RECHERCHE_FINKONTO"));
}

// A voucher number goes to the voucher page whatever symPage names. If that page does not exist
// yet, the cast yields null and the number is dropped, so callers pass the voucher page's symbol
// along with it.
void TABDW_RECHERCHE::SHOW(const QString& symPage, const QVariant& cBeleg)
{
    TABDW_STANDARD::SHOW();
    if (symPage.isEmpty())
        return;
    SELECTTAB(symPage);
    if (!cBeleg.toString().isEmpty())
        if (auto* voucher = dynamic_cast<PageFindBeleg*>(m_tabControl ? m_tabControl->GETPAGESYM(kVoucherPage) : nullptr))
            voucher->FINDBELEG(cBeleg.toString());
}

void TABDW_RECHERCHE::ACTIVATE()
{
    if (glFensterToolbar)
        CHILDMENUBROWSE();
    else if (ShellHost* host = shell())
        host->CHILDMENUBROWSE();
}

void TABDW_RECHERCHE::preset(const QString& symPage, const QVariantList& values)
{
    // Looks the page up anew on each call, because the SELECTTAB below may create it in between.
    auto page = [&] { return dynamic_cast<PagePreset*>(m_tabControl ? m_tabControl->GETPAGESYM(symPage) : nullptr); };
    if (!page())
        SELECTTAB(symPage);
    // The values go in before the final SELECTTAB, so a page that already exists comes to the
    // front with them set. A page without the PagePreset interface is merely selected.
    if (PagePreset* p = page())
        p->VORGABEWERT(values);
    SELECTTAB(symPage);
}

void TABDW_RECHERCHE::VORGABEWERTSK(const QVariantList& values)
{
    preset(QStringLiteral("TAB_RECHERCHE_SACHKONTO"), values);
}

void TABDW_RECHERCHE::VORGABEWERTSTK(const QVariantList& values)
{
    preset(QStringLiteral("TAB_RECHERCHE_STEUERKONTO"), values);
}

void TABDW_RECHERCHE::VORGABEWERTFK(const QVariantList& values)
{
    preset(QStringLiteral("TAB_RECHERCHE_FINKONTO"), values);
}

void registerSearchCommands()
{
    registerPageCommands(
        QStringLiteral("OPENRECHERCHE"), [](ShellHost& shell, const QString& page) { openSearch(shell, page); },
        {
            {QStringLiteral("OPENRECHERCHESK"), QStringLiteral("TAB_RECHERCHE_SACHKONTO")},
            {QStringLiteral("OPENRECHERCHESTK"), QStringLiteral("TAB_RECHERCHE_STEUERKONTO")},
            {QStringLiteral("OPENRECHERCHEBELEG"), QStringLiteral("TAB_RECHERCHE_BELEG")},
            {QStringLiteral("OPENRECHERCHEEMP"), QStringLiteral("TAB_RECHERCHE_EMPABS")},
            {QStringLiteral("OPENRECHERCHEBEM"), QStringLiteral("TAB_RECHERCHE_BEMERKUNG")},
        });

    // The analyses' presets: the window on the page, then the values in order.
    using Preset = void (TABDW_RECHERCHE::*)(const QVariantList&);
    const QList<std::tuple<QString, QString, Preset>> presets{
        {QStringLiteral("SELECTRECHERCHESK"), QStringLiteral("TAB_RECHERCHE_SACHKONTO"), &TABDW_RECHERCHE::VORGABEWERTSK},
        {QStringLiteral("SELECTRECHERCHESTK"), QStringLiteral("TAB_RECHERCHE_STEUERKONTO"), &TABDW_RECHERCHE::VORGABEWERTSTK},
        {QStringLiteral("SELECTRECHERCHEFK"), QStringLiteral("TAB_RECHERCHE_FINKONTO"), &TABDW_RECHERCHE::VORGABEWERTFK},
    };
    // The lambda copies page and method, since the registered operation outlives the loop and the
    // list.
    for (const auto& [op, page, method] : presets)
        ShellHost::registerOperation(op, [page, method](ShellHost& shell, const QVariantList& args) {
            TABDW_RECHERCHE* window = openSearch(shell, page);
            (window->*method)(args);
        });
}
