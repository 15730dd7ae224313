/*
 * Sets up the master-data window, the pages behind its tabs and the shell commands that open it. A
 * command reaches openMasterData with a page name, which passes it to OPENWORKAREA together with a
 * factory for the window. The window's constructor registers the pages before it adds and selects
 * tabs by the same names. One name therefore links tab, page class and command, and has to be
 * spelled alike in all three lists.
 */
#include "masterdata/tabdw_stammdat.h"

#include "framework/formpage.h"
#include "framework/workarea.h"
#include "masterdata/tab_bankdaten.h"
#include "masterdata/tab_finanzkonto.h"
#include "masterdata/tab_kfzdaten.h"
#include "masterdata/tab_konten.h"
#include "masterdata/tab_mandantdaten.h"
#include "masterdata/tab_optionen.h"
#include "masterdata/tab_waehrung.h"
#include "masterdata/tab_zuordnung.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Used both as the window's class key and in the call to OPENWORKAREA; sharing the constant keeps
// the two equal.
const QString kWindow = QStringLiteral("TABDW_STAMMDAT");

// The stand-in of a page still to come: it sets its window caption.
class StammPlatzhalter : public FormPage, public PageShow {
public:
    StammPlatzhalter(TABDW_STANDARD* owner, const QString& sym, const QString& title)
        : FormPage(owner), m_title(title)
    {
        // The page's own name serves as object name, as the real assignment pages do it, since
        // this one class stands in for several pages.
        setObjectName(sym);
    }
    void SHOW() override
    {
        // An empty title leaves the window caption unchanged; TAB_OPTIONEN is listed below with
        // one.
        if (!m_title.isEmpty())
            setPageCaption(m_title);
    }

private:
    QString m_title;
};

// An empty page name means the financial accounts, the same tab the constructor selects.
void openMasterData(ShellHost& shell, const QString& page)
{
    OPENWORKAREA(
        shell, kWindow, [](ShellHost* owner) { return new TABDW_STAMMDAT(owner); },
        page.isEmpty() ? QStringLiteral("TAB_FINANZKONTO") : page);
}

} // namespace

TABDW_STAMMDAT::TABDW_STAMMDAT(ShellHost* oWindow) : TABDW_STANDARD(oWindow)
{
    setClassKey(kWindow);
    // Done here as well as in registerMasterDataCommands, so the window finds its pages even if it
    // is created without the commands. It has to precede APPENDTABS and SELECTTAB, which use the
    // names.
    registerMasterDataPages();
    followFrameActivation(shell(), [this] { ACTIVATE(); });
    // TAB_BEENDEN is the one tab for which registerMasterDataPages registers no page.
    APPENDTABS({
        {QStringLiteral("TAB_FINANZKONTO"), QStringLiteral(" Finanzkonten ")},
        {QStringLiteral("TAB_SACHKONTO"), QStringLiteral(" Sachkonten ")},
        {QStringLiteral("TAB_STEUERKONTO"), QStringLiteral(" Steuerkonten ")},
        {QStringLiteral("TAB_EMPFANG"), QStringLiteral(" Empfänger/Absender ")},
        {QStringLiteral("TAB_BEMERKUNG"), QStringLiteral(" Bemerkung ")},
        {QStringLiteral("TAB_KFZDATEN"), QStringLiteral(" KFZ ")},
        {QStringLiteral("TAB_BANKDATEN"), QStringLiteral(" Banken ")},
        {QStringLiteral("TAB_WAEHRUNG"), QStringLiteral(" Währung/ME ")},
        {QStringLiteral("TAB_MANDANTDATEN"), QStringLiteral(" Mandant/Nutzer ")},
        {QStringLiteral("TAB_OPTIONEN"), QStringLiteral(" Optionen ")},
        {QStringLiteral("TAB_BEENDEN"), QStringLiteral(" Beenden ")},
    });
    SELECTTAB(QStringLiteral("TAB_FINANZKONTO"));
}

void TABDW_STAMMDAT::ACTIVATE()
{
    // Without a shell there is no menu to update, and the call does nothing.
    if (ShellHost* host = shell())
        host->runOperation(QStringLiteral("CHILDMENULISTVIEW"));
}

void TABDW_STAMMDAT::RESIZED()
{
    // Covers a resize without a tab control as well as one while another tab is selected. The name
    // is compared without regard to case.
    if (!m_tabControl || m_tabControl->SELECTEDTAB().compare(QLatin1String("TAB_OPTIONEN"), Qt::CaseInsensitive) != 0)
        return;
    // The cast yields null if there is no page or if it lacks PageSetWinSize, as a
    // StammPlatzhalter does; the resize is then ignored.
    if (auto* page = dynamic_cast<PageSetWinSize*>(m_tabControl->GETPAGESYM(QStringLiteral("TAB_OPTIONEN"))))
        page->SETWINSIZE();
}

void registerMasterDataPages()
{
    PageRegistry::registerClass<TAB_FINANZKONTO>(QStringLiteral("TAB_FINANZKONTO"));
    PageRegistry::registerClass<TAB_SACHKONTO>(QStringLiteral("TAB_SACHKONTO"));
    PageRegistry::registerClass<TAB_STEUERKONTO>(QStringLiteral("TAB_STEUERKONTO"));
    PageRegistry::registerClass<TAB_EMPFANG>(QStringLiteral("TAB_EMPFANG"));
    PageRegistry::registerClass<TAB_BEMERKUNG>(QStringLiteral("TAB_BEMERKUNG"));
    PageRegistry::registerClass<TAB_KFZDATEN>(QStringLiteral("TAB_KFZDATEN"));
    PageRegistry::registerClass<TAB_BANKDATEN>(QStringLiteral("TAB_BANKDATEN"));
    PageRegistry::registerClass<TAB_WAEHRUNG>(QStringLiteral("TAB_WAEHRUNG"));
    PageRegistry::registerClass<TAB_MANDANTDATEN>(QStringLiteral("TAB_MANDANTDATEN"));
    PageRegistry::registerClass<TAB_OPTIONEN>(QStringLiteral("TAB_OPTIONEN"));
    // Stand-ins only where no page is registered: the real pages replace them.
    const QList<QPair<QString, QString>> titles{
        {QStringLiteral("TAB_SACHKONTO"), QStringLiteral("Stammdaten Sachkonten")},
        {QStringLiteral("TAB_STEUERKONTO"), QStringLiteral("Stammdaten Steuerkonten")},
        {QStringLiteral("TAB_EMPFANG"), QStringLiteral("Stammdaten Empfänger/Absender")},
        {QStringLiteral("TAB_BEMERKUNG"), QStringLiteral("Stammdaten Bemerkung")},
        {QStringLiteral("TAB_KFZDATEN"), QStringLiteral("Stammdaten KFZ Daten")},
        {QStringLiteral("TAB_BANKDATEN"), QStringLiteral("Stammdaten Bankdaten")},
        {QStringLiteral("TAB_WAEHRUNG"), QStringLiteral("Stammdaten Währungen/ME")},
        {QStringLiteral("TAB_MANDANTDATEN"), QStringLiteral("Stammdaten Mandant/Nutzer")},
        {QStringLiteral("TAB_OPTIONEN"), QString()},
    };
    // Name and title are captured by value because the factory outlives this function and its
    // local list.
    for (const auto& [sym, title] : titles)
        if (!PageRegistry::hasPage(sym))
            PageRegistry::registerPage(sym, [sym, title](TABDW_STANDARD* owner) -> QWidget* {
                return new StammPlatzhalter(owner, sym, title);
            });
}

void registerMasterDataCommands()
{
    registerMasterDataPages();
    // Each command is paired with the page it opens. OPENSTAMMDAT itself has no page in the list;
    // openMasterData supplies the default when the name is empty.
    registerPageCommands(QStringLiteral("OPENSTAMMDAT"), openMasterData,
                         {
                             {QStringLiteral("OPENSTAMMDATSK"), QStringLiteral("TAB_SACHKONTO")},
                             {QStringLiteral("OPENSTAMMDATSTK"), QStringLiteral("TAB_STEUERKONTO")},
                             {QStringLiteral("OPENSTAMMDATEMP"), QStringLiteral("TAB_EMPFANG")},
                             {QStringLiteral("OPENSTAMMDATBEM"), QStringLiteral("TAB_BEMERKUNG")},
                             {QStringLiteral("OPENSTAMMDATKFZ"), QStringLiteral("TAB_KFZDATEN")},
                             {QStringLiteral("OPENSTAMMDATBANK"), QStringLiteral("TAB_BANKDATEN")},
                             {QStringLiteral("OPENSTAMMDATWE"), QStringLiteral("TAB_WAEHRUNG")},
                             {QStringLiteral("OPENSTAMMDATMANDANT"), QStringLiteral("TAB_MANDANTDATEN")},
                             {QStringLiteral("OPENSTAMMOPTION"), QStringLiteral("TAB_OPTIONEN")},
                         });
}
