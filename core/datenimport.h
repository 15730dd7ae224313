#pragma once
// Whole data folders: the system's temporary folder and the take-over of the
// client and user tables and every client's tables from an older program
// version, which kept all client tables together in one "Daten" subfolder.
#include <QString>

// The system's folder for temporary files, ending in "/".
QString TEMPDIRECTORY();

// Copies the client and user tables of cOldFolder into gcDatenPfad and the
// tables of every client but the sample client from cOldFolder + "Daten/"
// into their client folders. Answers an empty text when the data were taken
// over, else the reason (nothing is copied when a check fails). Leaves
// goMandantDB open on the copied client table; gcMandant is kept. Imported
// passwords that are still stored reversibly become hashes.
QString IMPORTDATEN27(const QString& cOldFolder);
