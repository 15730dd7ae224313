#pragma once
// ZIP archives on libzip: listing, a deterministic writer and a guarded
// extraction that never writes outside its target and replaces live files only
// when the whole archive is good.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace ziparc {

struct Entry {
    QString name;          // as stored, ZIP separators "/"
    qint64 size = 0;       // uncompressed
    qint64 compressedSize = 0;
    bool isDirectory = false;
};

// The entries in archive order; nullopt with *error set when the archive cannot be read.
std::optional<std::vector<Entry>> listEntries(const QString& archive, QString* error = nullptr);

struct FileToAdd {
    QString sourcePath; // file on disk
    QString entryName;  // name inside the archive
};

// Writes a new archive (replacing an old one) with the files in the given
// order, deflated, with fixed entry times and attributes, so the same files
// always give the same bytes. Written to a temporary file, then renamed.
bool writeArchive(const QString& archive, const std::vector<FileToAdd>& files,
                  QString* error = nullptr);

// An entry's name cut to its file name; both "/" and "\" separate folders.
QString entryFileName(const QString& storedName);

struct ExtractResult {
    bool ok = false;
    QString error;           // one message for the user when !ok
    QStringList replaced;    // file names written into the target, in archive order
};

// Called once per accepted entry before it is unpacked: 1-based index, entry
// count and the entry's file name.
using Progress = std::function<void(int index, int count, const QString& fileName)>;

// Looks at one unpacked file in the staging folder before anything live is
// touched: the empty text accepts it, any other text is the user's message
// and fails the whole extraction.
using Validate = std::function<QString(const QString& stagedPath, const QString& fileName)>;

// The names of the target folder that go in the same step as the files
// unpacked (their names as allowedNames spell them): what belonged to the
// files they replace.
using Removals = std::function<QStringList(const QStringList& unpacked)>;

// Extracts into a staging folder inside targetFolder. Every entry must be a
// regular file whose file name is in allowedNames (case-insensitive); folder
// entries are ignored. Damaged entries, duplicates, sizes beyond the free disk
// space or beyond maxRatio times the archive's size fail the whole extraction
// and leave the target untouched. Only when every entry is unpacked are the
// live files replaced (under the spelling of allowedNames), and the names
// `removals` answers taken away with them.
// A marker in the target names the moves from the moment the first live file
// is replaced until the last one is; a stop in between is finished by
// finishInterruptedRestore. So is a refusal to sync the new names or to
// remove the marker: it fails the extraction with the files in place.
ExtractResult extractSafely(const QString& archive, const QString& targetFolder,
                            const QStringList& allowedNames, const Progress& progress = {},
                            qint64 maxRatio = 100, const Validate& validate = {}, const Removals& removals = {});

// What a finishing does once every staged file is in place and before the
// marker goes: the folder (with its "/") and the live names replaced, e.g.
// to remove what belonged to the files they replaced.
using Settle = std::function<void(const QString& folder, const QStringList& replaced)>;

// Finishes a restore into `folder` that stopped while it replaced the live
// files: every staged file goes in, so the folder holds the archive's files
// throughout; `settle` then sees the live names. Removes staging folders no
// restore needs any more. False with `error` set when the marker is damaged,
// a file cannot be moved or the marker cannot go.
bool finishInterruptedRestore(const QString& folder, const Settle& settle, QString* error);

// A new staging folder inside `folder` for replaceStaged: its name, or
// nullopt when none can be made.
std::optional<QString> makeStaging(const QString& folder);

struct Replacement {
    QString staged; // below the staging folder
    QString live;   // below the folder, "/" between folders
};

struct ReplaceResult {
    bool ok = false;
    QString failed;       // the live name a move failed at; empty: the marker, or the new names, not on the disk
    QStringList replaced; // the live names, in the spelling found on the disk
};

// Gives each `live` name of `folder` the file staged (and synced) in its
// staging folder `staging`, and takes the names of `remove` away, as one
// step across a stop: a marker names every move before the first live name
// changes, and finishInterruptedRestore completes them after a kill or a
// power cut. A refused move puts everything back as it was. A refused
// sync of the new names, or a marker that cannot go, answers not ok with
// `failed` empty: the files are in place then, and the marker stays for
// the next finishing.
ReplaceResult replaceStaged(const QString& folder, const QString& staging, const std::vector<Replacement>& moves,
                            const QStringList& remove);

// Synced copies of files of `folder` (names in it), with the marker that
// puts them back in place should the work on the files stop before
// dropCopies: from here until then, a kill or a power cut leaves the files
// as they are now at the next finishInterruptedRestore. The name of the
// copies' folder, or nullopt with `error` set.
std::optional<QString> keepCopies(const QString& folder, const QStringList& names, QString* error);

// The work is done: the marker goes (false when it cannot), then the copies.
bool dropCopies(const QString& folder, const QString& kept);

// What restores and kept copies leave in `folder` while under way or
// stopped: the marker first, then its part written and the staging folders.
QStringList restoreLeftovers(const QString& folder);

// Tests may pretend the disk is fuller; negative: ask the file system.
void setFreeSpaceOverride(qint64 bytes);

} // namespace ziparc
