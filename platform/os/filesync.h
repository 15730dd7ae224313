#pragma once
// Making written bytes and folder entries durable: a write or a rename the
// kernel has taken is lost in a power cut until it is synced.
#include <QString>

namespace os {

// The bytes written to an open file, and its length: on the disk when true
// (false with errno set when the disk refuses).
bool syncData(int fd);
// The entries of a folder (files created, renamed or removed in it).
bool syncFolder(const QString& folder);
// The folder that holds `path`.
bool syncFolderOf(const QString& path);
// A closed file's bytes, by name.
bool syncFile(const QString& path);
// Every file under `folder` and the folders themselves: for files put in
// place by someone else (an archive unpacked, a copy), before they count.
bool syncTree(const QString& folder);

// For benchmarks only: leaves every sync out, to measure what they cost.
void setSyncsLeftOut(bool leftOut);
bool syncsLeftOut();
// For tests: asked before each sync of an open file; false fails it (EIO).
using SyncHook = bool (*)(int fd);
void setSyncHook(SyncHook hook);

} // namespace os
