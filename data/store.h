#pragma once
// Where the tables of the current client lie: the folder and file-name rule
// read from the globals at the moment of the call, and the client file list.
#include "data/schema.h"

#include <QStringList>

namespace data {

// Folder + prefix + stem, without extension, for the current globals:
// client tables gcMandantPfad + gcMandant + stem, common tables gcDatenPfad
// + stem, the booking export gcExportPfad + gcMandant + stem. Empty for a
// table whose file the caller names.
QString tableBase(const TableDef& def);
QString tableBase(const QString& stem);

// The file the export to a chosen name creates: the chosen name itself,
// with ".DBF" added only when its file-name part has no extension. A ".DBF"
// inside a folder name is never touched.
QString chosenExportFile(const QString& chosen);

} // namespace data

// The file names of a client's books without folder: "M" + the last
// character of gcMandant + stem + ".DBF" for the 20 client tables in
// alphabetical order, then, when asked, the same with ".CDX". Always the
// client's own files ("M"), also while its training copy is open.
QStringList FILL_ARRAYDB(bool withIndexFiles = false);
