/*
 * Opens the household-book window and leads shell commands to its tabs. Each command ends in
 * openHouseholdBook, which picks a default page if none is named and passes page and record number
 * to OPENWORKAREA. SHOW then selects the tab and, given a number, moves the journal to that
 * record. Page symbols tie the parts together: the registry, the tab list and the commands must
 * use the same ones.
 */
#include "household/tabdw_haushaltsbuch.h"

#include "data/fields.h"
#include "household/tab_abschreibobjekt.h"
#include "household/tab_autobuch.h"
#include "household/tab_budgetplan.h"
#include "household/tab_buchungen.h"
#include "household/tab_terminbuch.h"

#include "data/clientarchive.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/globals.h"
#include "framework/workarea.h"
#include "platform/rt/clock.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QString kWindow = QStringLiteral("TABDW_HAUSHALTSBUCH");
const QString kJournal = QStringLiteral("TAB_BUCHUNGEN");

// The order is part of the behaviour: ACTIVATE tests for index 3, the budget plan, and
// KONTOAENDERN accepts 0 and 1, journal and scheduled bookings. Moving a tab means changing those
// numbers too.
const QList<QPair<QString, QString>>& tabs()
{
    static const QList<QPair<QString, QString>> t{
        {QStringLiteral("TAB_BUCHUNGEN"), QStringLiteral(" Buchungen ")},
        {QStringLiteral("TAB_TERMINBUCH"), QStringLiteral(" Terminbuchung ")},
        {QStringLiteral("TAB_AUTOBUCH"), QStringLiteral(" Autobuchung ")},
        {QStringLiteral("TAB_BUDGETPLAN"), QStringLiteral(" Budgetplanung ")},
        {QStringLiteral("TAB_ABSCHREIBOBJEKT"), QStringLiteral(" Inventarobjekte ")},
        {QStringLiteral("TAB_BEENDEN"), QStringLiteral(" Beenden ")},
    };
    return t;
}

// The record number a command hands on; 0 when it gives none.
int recordArgument(const QVariantList& args, int index)
{
    if (args.size() <= index)
        return 0;
    bool ok = false;
    // Text that reads as a number is accepted here, so "12" gives 12, while "abc" gives 0.
    const int n = args.at(index).toInt(&ok);
    return ok ? n : 0;
}

void openHouseholdBook(ShellHost& shell, QString page, const QVariant& recno)
{
    if (page.isEmpty())
        page = householdDefaultPage();
    OPENWORKAREA(
        shell, kWindow, [](ShellHost* owner) { return new TABDW_HAUSHALTSBUCH(owner); }, page, recno);
}

} // namespace

// Called both when the commands are registered and by each new window, so it must bear being run
// repeatedly.
void registerHouseholdPages()
{
    PageRegistry::registerClass<TAB_BUCHUNGEN>(kJournal);
    PageRegistry::registerClass<TAB_TERMINBUCH>(QStringLiteral("TAB_TERMINBUCH"));
    PageRegistry::registerClass<TAB_AUTOBUCH>(QStringLiteral("TAB_AUTOBUCH"));
    PageRegistry::registerClass<TAB_BUDGETPLAN>(QStringLiteral("TAB_BUDGETPLAN"));
    PageRegistry::registerClass<TAB_ABSCHREIBOBJEKT>(QStringLiteral("TAB_ABSCHREIBOBJEKT"));
}

TABDW_HAUSHALTSBUCH::TABDW_HAUSHALTSBUCH(ShellHost* oWindow) : TABDW_STANDARD(oWindow)
{
    setClassKey(kWindow);
    setWindowTitle(QStringLiteral("Haushaltsbuch"));
    registerHouseholdPages();
    APPENDTABS(tabs());
    addOperation(QStringLiteral("KONTOAENDERN"), [this] { KONTOAENDERN(); });
    followFrameActivation(oWindow, [this] { ACTIVATE(); });
}

void TABDW_HAUSHALTSBUCH::ACTIVATE()
{
    ShellHost* host = shell();
    if (!host)
        return;
    if (TABCTRL_GETCURSEL(m_tabControl) == 3)
        host->runOperation(QStringLiteral("CHILDMENULISTVIEW"));
    else
        host->CHILDMENUBROWSE();
}

void TABDW_HAUSHALTSBUCH::KONTOAENDERN()
{
    if (!m_tabControl)
        return;
    const int index = TABCTRL_GETCURSEL(m_tabControl);
    if (index != 0 && index != 1)
        return;
    // The page is addressed by its registered method name, so this window needs no knowledge of
    // the page's class; a page that is no FormHost is passed over.
    if (auto* page = dynamic_cast<ui::FormHost*>(m_tabControl->GETPAGESYM(tabs().at(index).first)))
        page->callMethod(QStringLiteral("PB_ANDERS"));
}

QDate TABDW_HAUSHALTSBUCH::DATUMSICHERUNG() const
{
    return data::lastBackupDate();
}

// A record number outranks the page: with "TAB_AUTOBUCH" and 7 the automatic bookings are selected
// first, then SELECTBUCHUNG switches to the journal and goes to record 7.
void TABDW_HAUSHALTSBUCH::SHOW(const QString& symPage, const QVariant& nRecno)
{
    TABDW_STANDARD::SHOW();
    if (!symPage.isEmpty())
        SELECTTAB(symPage);
    // Only a number names a booking.
    switch (nRecno.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // A number held as text falls to the default branch and is ignored. OPENHBUCH passes its
        // second argument on unconverted, whereas the page commands turn theirs into an int first.
        SELECTBUCHUNG(nRecno.toInt());
        break;
    default:
        break;
    }
}

void TABDW_HAUSHALTSBUCH::SELECTBUCHUNG(int nRecno)
{
    if (nRecno <= 0)
        return;
    SELECTTAB(kJournal);
    if (auto* journal = dynamic_cast<PageGoto*>(m_tabControl ? m_tabControl->GETPAGESYM(kJournal) : nullptr))
        journal->GOTO(nRecno);
}

QString householdDefaultPage()
{
    if (!goTerminEADB || !goTerminEADB->USED())
        return kJournal;
    // This changes order and position of the shared goTerminEADB; a caller that relies on either
    // must set them again.
    goTerminEADB->SETORDER(QStringLiteral("Datum"));
    goTerminEADB->GOTOP();
    if (goTerminEADB->EoF())
        return kJournal;
    const QDate due = goTerminEADB->FIELDGET(fld::Termin::Datum).toDate();
    // A booking due today counts as due: with today 10.09., a date of 10.09. opens the scheduled
    // bookings and 11.09. the journal. An empty date also leads to the journal.
    if (!due.isValid() || due > rt::Clock::instance().today())
        return kJournal;
    return QStringLiteral("TAB_TERMINBUCH");
}

void registerHouseholdCommands()
{
    registerHouseholdPages();
    ShellHost::registerOperation(QStringLiteral("OPENHBUCH"), [](ShellHost& shell, const QVariantList& args) {
        openHouseholdBook(shell, pageSymbolArgument(args), args.size() > 1 ? args.at(1) : QVariant());
    });
    const QList<QPair<QString, QString>> pages{
        {QStringLiteral("OPENHBUCHTERMIN"), QStringLiteral("TAB_TERMINBUCH")},
        {QStringLiteral("OPENHBUCHAUTO"), QStringLiteral("TAB_AUTOBUCH")},
        {QStringLiteral("OPENHBUCHBUDGET"), QStringLiteral("TAB_BUDGETPLAN")},
        {QStringLiteral("OPENHBUCHINVENTAR"), QStringLiteral("TAB_ABSCHREIBOBJEKT")},
        {QStringLiteral("OPENHBUCHBUCHUNG"), QStringLiteral("TAB_BUCHUNGEN")},
    };
    // The page symbol is captured by value because the registered operations outlive this local
    // list.
    for (const auto& [op, page] : pages)
        ShellHost::registerOperation(op, [page](ShellHost& shell, const QVariantList& args) {
            const int recno = recordArgument(args, 0);
            openHouseholdBook(shell, page, recno > 0 ? QVariant(recno) : QVariant());
        });
}
