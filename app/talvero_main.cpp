// Talvero: the application object and its start.
#include "calculator/talvero_app.h"
#include "platform/ui/fonts.h"
#include "platform/ui/translations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvero"));
    ui::installGermanTranslations();
    ui::installFontSubstitutions();
    talveroNumberSettings();
    APP start;
    return start.START();
}
