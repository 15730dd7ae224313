// Velkaro: the application object and its start.
#include "platform/ui/fonts.h"
#include "platform/ui/translations.h"
#include "reports/rptvelkaro.h"
#include "shell/app_start.h"
#include "framework/errorlog.h"
#include "framework/icons.h"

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
    // Printouts read the INI switches and the client name when they run.
    installVelkaroReportEnvironment();
    int code = 1;
    runGuarded([&] {
        APP start;
        code = start.START();
        return true;
    });
    return code;
}
