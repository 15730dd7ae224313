#pragma once
// The program-wide values of Velkaro, fixed once at start-up from the INI
// file, and the small utilities the start-up and other parts share.
#include "framework/programmpfade.h"

#include <QString>

// Fixed texts, brushes, the INI file (goIniDatei), data, export and backup
// folders, client code, toolbar, window and font settings. Every setting it
// reads that is missing gets its default, and most defaults are written back.
void SETGLOBALWERTE();

// The "Daten" folder of the INI file when it was missing at the start and
// the default folder stands in for it; empty otherwise. While it stands in,
// the start writes neither the folder nor the client code back, so that the
// next start with the folder back finds the user's books.
QString missingDataFolder();

// Whether `code` is a client code: "M" (original data) or "K" (training
// copy) and a client id "0" to "9". Only such a code names a client folder.
bool isClientCode(const QString& code);
// The client code of the INI file, in capitals; when missing or no client
// code, the sample client "M0", written back.
QString iniClientCode();

// Size of the primary screen in pixels.
int GETSCREENX();
int GETSCREENY();
