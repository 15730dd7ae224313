/*
 * Opens the analysis window and ties its pages to tabs and shell commands. A command ends in
 * openAnalysis(), which names the page to show; the window's constructor registers the page
 * classes, adds the tabs, reads the span of the bookings and only then selects a page.
 * Registration, tabs and selection share the same page symbols, so a renamed page must change in
 * all of them. On activation the window refreshes the current page and sets the shell's record
 * navigation to suit the tab.
 */
#include "analysis/tabdw_analyse.h"

#include "analysis/buchungsspanne.h"
#include "analysis/category/tab_analysesachkonto.h"
#include "analysis/statement/tab_analyseeuerechnung.h"
#include "analysis/tab_analysefinkonto.h"
#include "analysis/tab_analysesteuer.h"
#include "analysis/vehicle/tab_analysekfz.h"

#include "framework/workarea.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QString kWindow = QStringLiteral("TABDW_ANALYSE");

void openAnalysis(ShellHost& shell, const QString& page)
{
    // An empty page name, as from a command that names no page, leads to the finance accounts.
    OPENWORKAREA(
        shell, kWindow, [](ShellHost* owner) { return new TABDW_ANALYSE(owner); },
        page.isEmpty() ? QStringLiteral("TAB_ANALYSEFINKONTO") : page);
}

} // namespace

// Runs for every new window, before a tab is selected.
void registerAnalysisPages()
{
    // A page set up beforehand (a test's stand-in) stays.
    PageRegistry::provideClass<TAB_ANALYSEFINKONTO>(QStringLiteral("TAB_ANALYSEFINKONTO"));
    PageRegistry::provideClass<TAB_ANALYSESACHKONTO>(QStringLiteral("TAB_ANALYSESACHKONTO"));
    PageRegistry::provideClass<TAB_ANALYSESTEUER>(QStringLiteral("TAB_ANALYSESTEUER"));
    PageRegistry::provideClass<TAB_ANALYSEKFZ>(QStringLiteral("TAB_ANALYSEKFZ"));
    PageRegistry::provideClass<TAB_ANALYSEEÜRECHNUNG>(QStringLiteral("TAB_ANALYSEEÜRECHNUNG"));
}

TABDW_ANALYSE::TABDW_ANALYSE(ShellHost* oWindow) : TABDW_STANDARD(oWindow)
{
    setClassKey(kWindow);
    registerAnalysisPages();
    APPENDTABS({
        {QStringLiteral("TAB_ANALYSEFINKONTO"), QStringLiteral(" Finanzkonten ")},
        {QStringLiteral("TAB_ANALYSESACHKONTO"), QStringLiteral(" Sachkonten ")},
        {QStringLiteral("TAB_ANALYSESTEUER"), QStringLiteral(" Steuerkonten ")},
        {QStringLiteral("TAB_ANALYSEKFZ"), QStringLiteral(" KFZ-Kosten ")},
        {QStringLiteral("TAB_ANALYSEEÜRECHNUNG"), QStringLiteral(" EÜ-Rechnung ")},
        {QStringLiteral("TAB_BEENDEN"), QStringLiteral(" Beenden ")},
    });
    // Before the first page exists: its set-up reads the span.
    const analysis::Buchungsspanne span = analysis::BUCHUNGSSPANNE();
    NJA = span.NJA;
    NJE = span.NJE;
    NME = span.NME;
    // Needs the registered classes, the tabs and the span set above, since this creates the first
    // page.
    SELECTTAB(QStringLiteral("TAB_ANALYSEFINKONTO"));
    // Last, unless the page gave one: a titled frame re-lays its title bar
    // at every step above.
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Auswertung"));
    // Activating the frame later runs ACTIVATE(), so data changed in other windows reaches the
    // page on return.
    followFrameActivation(oWindow, [this] { ACTIVATE(); });
}

void TABDW_ANALYSE::ACTIVATE()
{
    // Back from another window, where bookings or plans may have changed.
    if (auto* page = qobject_cast<TAB_ANALYSE*>(m_tabControl ? m_tabControl->CURRENTPAGE() : nullptr))
        page->refreshIfChanged();
    // Without a shell there is no navigation to switch; the page has been refreshed by then.
    ShellHost* host = shell();
    if (!host)
        return;
    // Index 4, counted from 0, is " EÜ-Rechnung " in the order given to APPENDTABS. A tab added or
    // moved before it shifts this number.
    if (TABCTRL_GETCURSEL(m_tabControl) == 4)
        host->runOperation(QStringLiteral("CHILDMENULISTVIEW"));
    else
        host->CHILDMENUBROWSE();
}

// The finance page has no entry in the list, because it is the fallback of openAnalysis().
void registerAnalysisCommands()
{
    registerPageCommands(QStringLiteral("OPENANALYSE"), openAnalysis,
                         {
                             {QStringLiteral("OPENANALYSESK"), QStringLiteral("TAB_ANALYSESACHKONTO")},
                             {QStringLiteral("OPENANALYSESTK"), QStringLiteral("TAB_ANALYSESTEUER")},
                             {QStringLiteral("OPENANALYSEKFZ"), QStringLiteral("TAB_ANALYSEKFZ")},
                             {QStringLiteral("OPENANALYSEEÜR"), QStringLiteral("TAB_ANALYSEEÜRECHNUNG")},
                         });
}
