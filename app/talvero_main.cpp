// Talvero: the application object and its start.
#include "calculator/talvero_app.h"
#include "platform/ui/fonts.h"
#include "platform/ui/icons.h"
#include "platform/ui/translations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    ui::useGermanLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvero"));
    ui::installGermanTranslations();
    ui::installFontSubstitutions();
    // One icon for every window and box of the program.
    QApplication::setWindowIcon(ui::letterIcon(QLatin1Char('T'), QColor(40, 90, 160)));
    talveroNumberSettings();
    APP start;
    return start.START();
}
