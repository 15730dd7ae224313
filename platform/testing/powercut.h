#pragma once
// Power cuts in the middle of work on the tables. A recording disk stands
// under the table layer while the work runs; afterwards, for each step of
// it and several outcomes, an image of what the disk may hold after the
// power went is built: every write since its file's last sync lost, kept,
// or kept in part (512-byte sectors), folder entries since the folder's
// last sync lost from some point on. A test opens the image as a program
// started after the cut opens it.
#include "platform/os/diskio.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace powercut {

// What changed on the disk, in order.
struct Op {
    enum Kind { Write, Truncate, SyncFile, SyncFolder, Create, MakeFolder, Rename, Unlink } kind;
    QString path, to;
    qint64 offset = 0;
    QByteArray bytes;
};

// Passes every call to the system and notes what changed below `folder`.
class RecordingDisk : public os::DiskIo {
public:
    explicit RecordingDisk(const QString& folder) : m_folder(folder) {}
    std::vector<Op> ops;

    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override;
    ssize_t pwritev(int fd, const iovec* parts, int count, off_t offset) override;
    int ftruncate(int fd, off_t length) override;
    // The syncs are only noted: the image is built from the notes.
    int syncData(int fd) override;
    int syncPath(const char* path, int flags) override;
    int create(const char* path, int flags, mode_t mode) override;
    int makeTemporary(char* pattern, int flags) override;
    int makeFolder(const char* path, mode_t mode) override;
    int rename(const char* from, const char* to) override;
    int unlink(const char* path) override;

private:
    // Syncs and index pages may come from several threads.
    void note(Op op);
    // A sync of the file at `path`. One no noted step wrote or named (one
    // written past the recording, by a library) carries the file's bytes,
    // read through `readFrom`, so the model can take the file as it was synced.
    void noteSync(const QString& path, const QString& readFrom);
    QString m_folder;
    std::mutex m_lock;
    std::set<QString> m_named; // paths some noted step wrote, made or renamed to
};

// The disk below a folder as the recorded steps left it: what is synced
// and what waits.
class DiskModel {
public:
    // The files and folders below `folder` before the first step, all on the disk.
    explicit DiskModel(const QString& folder);

    void apply(const Op& op);
    // What becomes of the writes and folder entries not synced: each one
    // lost, kept or kept in part; all lost; or kept in the order they were
    // made, up to some point (a disk that writes in order and stops).
    enum class Fate { Random, AllLost, InOrder };
    // Writes below `image` (an empty folder) what the disk may hold after
    // the power went now.
    void cut(std::mt19937& rng, const QString& image, Fate fate = Fate::Random) const;
    // Each file's bytes with every write so far on the disk, by path.
    std::map<QString, QByteArray> written() const;

private:
    struct File {
        QByteArray durable;
        std::vector<Op> pending;
        std::vector<std::size_t> pendingAt; // each pending write's place in the order
    };
    struct Names {
        std::map<QString, int> files;
        std::set<QString> folders;
    };
    // A rename's offset for a folder moved with all below it (else the file's id).
    static constexpr qint64 FolderMoved = -2;
    static void enter(Names& names, const Op& e);
    static void put(QByteArray& bytes, const Op& w, std::mt19937* rng);
    QString m_folder;
    std::vector<File> m_files;
    Names m_durable, m_current;
    // Entries since each folder's last sync, each with its place in the
    // order of all entries and writes; offset: the file's id.
    std::map<QString, std::vector<std::pair<std::size_t, Op>>> m_entries;
    std::size_t m_nextPlace = 0;
    std::set<std::size_t> m_durableEntries; // taken on the disk by a folder's sync
};

// The records of a table file's bytes as its header counts them, or a word
// for a file that holds no whole table.
QByteArray tableRecords(const QByteArray& dbf);
QByteArray tableRecords(const QString& dbfPath);

// One image after a cut.
struct Cut {
    QString image;      // ends with "/"
    std::size_t step;   // ops on the disk's way before the power went
    std::size_t steps;  // of the whole work
    unsigned seed;      // 0: all not synced lost; 1: kept in order up to some point
    bool last;          // after the work returned
    // Each table file of the work (path relative to the folder) with its
    // records at the last point before the cut where no commit was under
    // way, and at the first such point after it: what a reopen may find.
    std::map<QString, std::pair<QByteArray, QByteArray>> tables;
    // Whether the reopened table `relative` holds its state before or
    // after the commit under way (after, once the work returned).
    bool holdsBeforeOrAfter(const QString& relative, const QByteArray& records) const;
};

// Runs `work` with a recording disk under everything below `folder`, then
// builds images below `images` at `cuts` steps of it (every step when
// there are fewer) and, unless `everySync` is false, at every sync, `seeds`
// outcomes each (at most 6; the first loses all that was not synced, the
// third keeps it in order up to some point), and hands each to `check`; the image is
// removed afterwards. Stops at a fatal test failure. Answers the steps
// recorded.
std::size_t cutDuring(const QString& folder, const QString& images, const std::function<void()>& work, int cuts,
                      int seeds, const std::function<void(const Cut&)>& check, bool everySync = true);

// The steps recorded so far by the work cutDuring runs (0 outside it).
std::size_t recordedSteps();

// Journals, and index files and tables being written, left below `folder` (paths
// relative to it).
QStringList leftovers(const QString& folder);

} // namespace powercut
