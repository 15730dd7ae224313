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
// live files replaced, and in the same step each table's journal and the
// index file of a table that came without its own taken away. On failure
// `error` says why; no live file has changed, unless the disk refused to sync
// the new names: they are in place then, and the client's next open finishes.
ziparc::ExtractResult restoreClientTables(const QString& archive, QWidget* owner);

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
