#pragma once
// Restoring a client's tables from a ZIP archive, shared by the shell (the
// sample client) and the backup dialog.
#include "platform/zip/ziparchive.h"

#include <QDate>
#include <QString>

class QWidget;

namespace data {

// Unpacks the archive into a staging folder inside the client folder
// (gcMandantPfad) with the progress dialog "Datenrücksicherung..." owned by
// `owner`. Every entry must be one of the current client's table or index
// files (FILL_ARRAYDB), every table a readable dBASE table; only then are the
// live files replaced. On failure no live file has changed and `error` says why.
ziparc::ExtractResult restoreClientTables(const QString& archive, QWidget* owner);

// After a restore replaced the tables `replaced` (file names in the client
// folder): the index file of a table that came without its own is erased,
// so that the client's open builds it anew instead of keeping the old one.
void dropStaleIndexes(const QStringList& replaced);

// A restore into the client folder (gcMandantPfad) that stopped while it
// replaced the live files is finished: the folder then holds every file of
// the archive, never some old and some new. So is work over several tables
// that kept copies of them (ziparc::keepCopies) and stopped: the copies go
// back. False, with `error` set, when it cannot be finished.
bool finishInterruptedRestore(QString* error);

// The date of the open client's last backup as its log "Sicherung.txt"
// records it; null without a log.
QDate lastBackupDate();

} // namespace data
