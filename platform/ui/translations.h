#pragma once
// Qt's own dialogs (print, page set-up, file, colour) speak German.
#include <QString>

namespace ui {

// Loads Qt's German translations (qtbase_de.qm from the system's Qt
// translations folder, or from `folder` when given) into the application.
// Answers whether they were loaded. Call once after QApplication exists.
bool installGermanTranslations(const QString& folder = {});

} // namespace ui
