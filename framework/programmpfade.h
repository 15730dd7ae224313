#pragma once
// The program's folders as both programs find them: the program file, the
// user's shell folders and the folder of the INI files. Velkaro and Talvero
// choose their INI folder by the same rule, so both link this file: it
// includes nothing of Velkaro but platform/.
#include <QString>

// Full path of the running program file.
QString GETAPPNAME();
// Folder 5 (the user's documents) or 28 (local application data), without a
// trailing "/"; empty for any other number. With lCreate a missing folder is
// created. hToken and nFlags are accepted for the callers' sake.
QString GETSHELLFOLDER(int nFolder, bool lCreate = false, int hToken = 0, int nFlags = 0);
// The path trimmed of blanks, ending in exactly one "/"; empty stays empty.
QString ADDBACKSLASH(const QString& path);
// Whether the folder exists.
bool ISDIR(const QString& path);

// Folder of the INI files of both programs: the program folder when the
// program lies on a removable drive or its path contains ".DBG" (any case),
// else the documents folder + "Drumel/". Ends with "/"; not created here.
// The documents folder is never empty (the home folder's "Documents/" when
// the desktop names none), so "Drumel/" never lands at the root.
QString iniFolder();
