#pragma once
// Making written bytes and folder entries durable: a write or a rename the
// kernel has taken is lost in a power cut until it is synced.
#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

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
// What goes into a new file, written through its open `fd` from the
// start; false (errno set) when that fails.
using FileContents = std::function<bool(int fd)>;
FileContents asContents(const QByteArray& bytes);
// The bytes of the file `from`, as they are when written.
FileContents copiedFrom(const QString& from);
// Puts a new file at `path` whole: `contents` written under a name of its
// own and synced, then `beforeRename` (when given), then renamed over the
// old file and the folder synced, so a power cut leaves the old file or
// the new one. False with the system's reason; the old file stays unless
// only the folder's sync failed.
bool replaceFileSynced(const QString& path, mode_t mode, const FileContents& contents, QString* error,
                       const std::function<void()>& beforeRename = {});
// A copy of `from` at `to`, a new file (`mode` through the umask) whose
// bytes are synced; its folder entry is the caller's. False when either
// file refuses; a part written stays for the caller to remove.
bool copyToNewFileSynced(const QString& from, const QString& to, mode_t mode);
// Every file under `folder` and the folders themselves: for files put in
// place by someone else (an archive unpacked, a copy), before they count.
bool syncTree(const QString& folder);

// The running system's boot (16 bytes): writes a process made and did not
// sync are lost only with the boot they were made in, in a power cut.
QByteArray bootId();
// The boot named in `path`; where it cannot be read, a new one at each call.
QByteArray bootIdFrom(const QString& path);
// For tests: pretends another boot (empty: the system's own again).
void setBootId(const QByteArray& id);

// For benchmarks only: leaves every sync out, to measure what they cost.
void setSyncsLeftOut(bool leftOut);
bool syncsLeftOut();
// For tests: asked before each sync of an open file; false fails it (EIO).
using SyncHook = bool (*)(int fd);
void setSyncHook(SyncHook hook);

} // namespace os
