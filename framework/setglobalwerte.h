#pragma once
// The program-wide values of Velkaro, fixed once at start-up from the INI
// file, and the small utilities the start-up and other parts share.
#include <QString>

// Fixed texts, brushes, the INI file (goIniDatei), data, export and backup
// folders, client code, toolbar, window and font settings. Every setting it
// reads that is missing gets its default, and most defaults are written back.
void SETGLOBALWERTE();

// Size of the primary screen in pixels.
int GETSCREENX();
int GETSCREENY();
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
QString iniFolder();
