// Velkaro: the application object and its start.
#include "platform/ui/fonts.h"
#include "platform/ui/translations.h"
#include "shell/app_start.h"
#include "shell/errorlog.h"

int main(int argc, char** argv)
{
    VelkaroApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkaro"));
    ui::installGermanTranslations();
    ui::installFontSubstitutions();
    int code = 1;
    runGuarded([&] {
        APP start;
        code = start.START();
        return true;
    });
    return code;
}
