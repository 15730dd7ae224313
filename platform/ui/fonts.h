#pragma once
// The Windows font names the program asks for are mapped once, at start-up,
// onto Debian fonts of the same metrics; point sizes stay as asked.
#include <QString>
#include <QStringList>

namespace ui {

struct FontMapping {
    QString windowsName;
    QString family;
};

// "Arial", "MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg" -> Liberation
// Sans; "Courier New" -> Liberation Mono; "Times New Roman" -> Liberation Serif.
const QList<FontMapping>& fontMappings();

// Installs the substitutions and checks that each name now resolves to its
// family. Answers the Windows names whose mapping did not take (empty: all
// took, e.g. fonts-liberation missing otherwise). Safe to call again.
QStringList installFontSubstitutions();

} // namespace ui
