#include "platform/ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

void useGermanLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Only the time category: a decimal comma in the C library would change
    // how numbers are read and written.
    qputenv("LC_TIME", "de_DE.UTF-8");
}

bool installGermanTranslations(const QString& folder)
{
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    if (!QCoreApplication::instance())
        return false;
    const QStringList folders = folder.isEmpty()
        ? QStringList{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                      QStringLiteral("/usr/share/qt6/translations")}
        : QStringList{folder};
    auto* t = new QTranslator(QCoreApplication::instance());
    for (const QString& dir : folders) {
        if (t->load(QStringLiteral("qtbase_de"), dir)) {
            QCoreApplication::installTranslator(t);
            installed = t;
            return true;
        }
    }
    delete t;
    return false;
}

} // namespace ui
