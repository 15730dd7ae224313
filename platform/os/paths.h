#pragma once
// Folders of the operating system and the one case-insensitive resolver that
// every existence test and open goes through: the program spells one file in
// several cases ("NUTZER.DBF", "Nutzer.DBF").
#include <QString>
#include <QStringList>

namespace os {

// Folder paths end with "/".
QString documentsFolder();   // the desktop's documents folder (XDG), else ~/Documents/
QString programFolder();     // folder of the running program
QString programFile();       // full path of the running program
QString appDataFolder();     // the user's local application-data folder
bool isRemovableDrive(const QString& path);

// Test and start-up overrides; an empty text restores the system's answer.
void setDocumentsFolder(const QString& folder);
void setProgramFolder(const QString& folder);
void setProgramFile(const QString& file);
void setAppDataFolder(const QString& folder);
// -1: ask the system; 0/1: answer for every path.
void setRemovableOverride(int removable);

// The existing path that matches `path` without regard to letter case, one
// component at a time (the exact spelling wins where both exist). For a path
// that does not exist, the existing leading folders are resolved and the rest
// is kept as written, so a new file is created in the spelling asked for.
QString resolve(const QString& path);
// The names in `folder` (the working folder when empty), without "." and
// "..", unsorted: one plain scan, for what runs at every open.
QStringList folderEntries(const QString& folder);
bool fileExists(const QString& path);
bool dirExists(const QString& path);
// A file name without the characters file systems refuse (/ \ : * ? " < >
// | and control characters): each becomes "_".
QString fileNameSafe(QString name);
// Ends with exactly one "/" (blanks trimmed); empty stays empty.
QString withSlash(const QString& path);
// Creates the folder and its missing parents, each new one named on the
// disk (its parent synced) before it answers.
bool makePath(const QString& folder);
// Creates the folder and its missing parents with owner-only permissions: the
// household's data are nobody else's. An existing folder is left as it is,
// or made owner-only with `tightenExisting` (for the program's own folders).
bool makePrivatePath(const QString& folder, bool tightenExisting = false);

} // namespace os
