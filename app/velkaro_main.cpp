// Velkaro: the application object and its start.
#include "analysis/tabdw_analyse.h"
#include "household/tabdw_haushaltsbuch.h"
#include "masterdata/dlg_mandantopen.h"
#include "masterdata/dlg_sicherung.h"
#include "masterdata/tabdw_stammdat.h"
#include "platform/ui/fonts.h"
#include "search/tabdw_recherche.h"
#include "platform/ui/translations.h"
#include "reports/rptvelkaro.h"
#include "shell/app_start.h"
#include "framework/errorlog.h"
#include "framework/icons.h"
#include "platform/table/fields.h"

int main(int argc, char** argv)
{
    ui::useGermanLocale();
    VelkaroApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkaro"));
    ui::installGermanTranslations();
    // One icon for every window and box, those without an owner too.
    QApplication::setWindowIcon(ICONVELKARO::icon());
    const QStringList unmapped = ui::installFontSubstitutions();
    if (!unmapped.isEmpty())
        qWarning("Schriften ohne Ersatz (fonts-liberation fehlt?): %s", qPrintable(unmapped.join(QStringLiteral(", "))));
    // A field the code names that its table lacks reads blank: the log says so.
    table::setUnknownFieldHandler([](const QString& table, const QString& field) {
        appendErrorLog(QStringLiteral("Das Feld %1 gibt es nicht in %2").arg(field, table));
    });
    // Printouts read the INI switches and the client name when they run.
    installVelkaroReportEnvironment();
    // The work areas' commands, which the shell's menus and keys name.
    registerMasterDataCommands();
    registerBackupDialog();
    registerClientOpenDialog();
    registerHouseholdCommands();
    registerSearchCommands();
    registerAnalysisCommands();
    int code = 1;
    runGuarded([&] {
        APP start;
        code = start.START();
        return true;
    });
    return code;
}
