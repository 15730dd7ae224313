#pragma once
// Qt's own dialogs (print, page set-up, file, colour) speak German.
#include <QString>

namespace ui {

// Loads Qt's German translations (qtbase_de.qm from the system's Qt
// translations folder, or from `folder` when given) into the application.
// Answers whether they were loaded. Call once after QApplication exists.
bool installGermanTranslations(const QString& folder = {});

// German dates, month and day names for the program and for Qt's own
// dialogs, whatever the machine's locale: the default locale, and the time
// part of the system locale (which the file dialog reads). Numbers keep the
// machine's C library settings. Call first thing in main(), before the
// application object exists.
void useGermanLocale();

} // namespace ui
