#include "household/tabdw_haushaltsbuch.h"

#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/workarea.h"
#include "platform/rt/clock.h"

namespace {

const QString kWindow = QStringLiteral("TABDW_HAUSHALTSBUCH");
const QString kJournal = QStringLiteral("TAB_BUCHUNGEN");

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

TABDW_HAUSHALTSBUCH::TABDW_HAUSHALTSBUCH(ShellHost* oWindow) : TABDW_STANDARD(oWindow)
{
    setObjectName(kWindow);
    setClassKey(kWindow);
    setWindowTitle(QStringLiteral("Haushaltsbuch"));
    APPENDTABS(tabs());
}

void TABDW_HAUSHALTSBUCH::SHOW(const QString& symPage, const QVariant& nRecno)
{
    TABDW_STANDARD::SHOW();
    if (!symPage.isEmpty())
        SELECTTAB(symPage);
    if (nRecno.isValid())
        SELECTBUCHUNG(nRecno.toInt());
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
    goTerminEADB->SETORDER(QStringLiteral("Datum"));
    goTerminEADB->GOTOP();
    if (goTerminEADB->EoF())
        return kJournal;
    const QDate due = goTerminEADB->FIELDGET(QStringLiteral("Datum")).toDate();
    if (!due.isValid() || due > rt::Clock::instance().today())
        return kJournal;
    return QStringLiteral("TAB_TERMINBUCH");
}

void registerHouseholdCommands()
{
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
    for (const auto& [op, page] : pages)
        ShellHost::registerOperation(op, [page](ShellHost& shell, const QVariantList& args) {
            const int recno = recordArgument(args, 0);
            openHouseholdBook(shell, page, recno > 0 ? QVariant(recno) : QVariant());
        });
}
