#include "masterdata/tabdw_stammdat.h"

#include "framework/workarea.h"

namespace {

const QString kWindow = QStringLiteral("TABDW_STAMMDAT");

void openMasterData(ShellHost& shell, const QString& page)
{
    OPENWORKAREA(
        shell, kWindow, [](ShellHost* owner) { return new TABDW_STAMMDAT(owner); },
        page.isEmpty() ? QStringLiteral("TAB_FINANZKONTO") : page);
}

} // namespace

TABDW_STAMMDAT::TABDW_STAMMDAT(ShellHost* oWindow) : TABDW_STANDARD(oWindow)
{
    setObjectName(kWindow);
    setClassKey(kWindow);
    setWindowTitle(QStringLiteral("Stammdaten"));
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

void registerMasterDataCommands()
{
    ShellHost::registerOperation(QStringLiteral("OPENSTAMMDAT"), [](ShellHost& shell, const QVariantList& args) {
        openMasterData(shell, pageSymbolArgument(args));
    });
    const QList<QPair<QString, QString>> pages{
        {QStringLiteral("OPENSTAMMDATSK"), QStringLiteral("TAB_SACHKONTO")},
        {QStringLiteral("OPENSTAMMDATSTK"), QStringLiteral("TAB_STEUERKONTO")},
        {QStringLiteral("OPENSTAMMDATEMP"), QStringLiteral("TAB_EMPFANG")},
        {QStringLiteral("OPENSTAMMDATBEM"), QStringLiteral("TAB_BEMERKUNG")},
        {QStringLiteral("OPENSTAMMDATKFZ"), QStringLiteral("TAB_KFZDATEN")},
        {QStringLiteral("OPENSTAMMDATBANK"), QStringLiteral("TAB_BANKDATEN")},
        {QStringLiteral("OPENSTAMMDATWE"), QStringLiteral("TAB_WAEHRUNG")},
        {QStringLiteral("OPENSTAMMDATMANDANT"), QStringLiteral("TAB_MANDANTDATEN")},
        {QStringLiteral("OPENSTAMMOPTION"), QStringLiteral("TAB_OPTIONEN")},
    };
    for (const auto& [op, page] : pages)
        ShellHost::registerOperation(op, [page](ShellHost& shell, const QVariantList&) { openMasterData(shell, page); });
}
