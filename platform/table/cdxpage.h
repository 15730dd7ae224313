#pragma once
// Single pages of a compound index file: the compressed leaf codec, the
// open file with page reads and writes, and the tag directory read page by
// page (so opening an index reads its headers only).
#include "platform/table/mapcache.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace table {

constexpr int CdxPageSize = 512;
constexpr int CdxHeaderSize = 1024;
constexpr quint32 CdxNoPage = 0xFFFFFFFF;

// Entries of a decoded leaf: key bytes, then the record number big-endian,
// keyLength + 4 bytes each, so byte order is index order.

// Decodes the leaf at `page` into `out` (replaced); false when the page is
// damaged. `stored` gets what leafStoredBytes() gives for its entries when
// the page stores them as encodeLeaf() does (-1 otherwise), `maxRecno` the
// largest record number.
bool decodeLeaf(const char* page, int keyLength, char pad, std::vector<char>& out, int* count,
                int* stored = nullptr, quint32* maxRecno = nullptr);
// Bytes a leaf of these entries needs (header included).
int leafBytes(const char* entries, int count, int keyLength, char pad);
// Key bytes a leaf stores for entry `e` after `prev` (null for the first).
int leafKeyBytes(const char* prev, const char* e, int keyLength, char pad);
// Key bytes of all entries; `maxRecno` gets the largest record number.
int leafStoredBytes(const char* entries, int count, int keyLength, char pad, quint32* maxRecno);
// Bytes a leaf needs from its stored key bytes, count and largest record number.
int leafBytesFrom(int stored, int count, quint32 maxRecno, int keyLength);
// Writes a leaf page; false when the entries do not fit. `old` (not
// `page`), when given, is the page as the file holds it; its first
// `unchanged` entries are the first of `entries` and its last
// `unchangedTail` the last, each after the same entry as in `entries`:
// they are taken from it instead of being encoded again (where its layout
// is the one chosen now). `maxRecno`: the largest record number of
// `entries` when known (0: they are read for it).
bool encodeLeaf(const char* entries, int count, int keyLength, char pad, quint16 attributes, quint32 left,
                quint32 right, char* page, const char* old = nullptr, int unchanged = 0, int unchangedTail = 0,
                quint32 maxRecno = 0);

// An index file open for page access. New pages come from the file's list
// of freed pages (its head in the directory header, offset 4; each free
// page holds the next one's offset in its first four bytes, 0 at the end)
// and otherwise from the end of the file.
class CdxPageFile {
public:
    CdxPageFile() = default;
    ~CdxPageFile();
    CdxPageFile(const CdxPageFile&) = delete;
    CdxPageFile& operator=(const CdxPageFile&) = delete;
    bool open(const QString& path, bool writable, QString* error);
    const QString& path() const { return m_path; }
    bool writable() const { return m_writable; }
    // The open file's device and inode: which file it is, whatever its name.
    quint64 device() const { return m_identity.device; }
    quint64 inode() const { return m_identity.inode; }
    // The page at `offset` in the file's mapping, null past it. Safe on any
    // thread; it shows every write.
    const char* mapped(quint32 offset) const
    {
        return quint64(offset) + CdxPageSize <= m_mapLength ? m_map + offset : nullptr;
    }
    // Reads one page (or the `size` bytes at `offset`); false outside the file.
    bool read(quint32 offset, char* out, int size = CdxPageSize);
    // Writes at once; false (with errno set) when the disk refuses.
    bool write(quint32 offset, const char* data, int size = CdxPageSize);
    // What was written, on the disk.
    bool flush();
    // Written since the last flush().
    bool unsynced() const { return m_unsynced; }
    // A new page: a freed one when there is one, else one past the end.
    quint32 allocate();
    // A page no tree references any more; it joins the free list.
    void release(quint32 offset);
    // Pages freed and not yet taken again (those known in memory).
    std::size_t freePages() const { return m_free.size(); }

    // Small writes gathered for one commit (a tag's new root, the free
    // list's head): each piece is copied now and written in file order by
    // writeStaged(). A piece staged twice keeps its last bytes. Several
    // threads may stage at once. Pages go through a Writer.
    void stage(quint32 offset, const char* data, int size = CdxPageSize);
    // The staged pieces, then the free list; false with the reason (also
    // one refused to a Writer since the last call).
    bool writeStaged(QString* error);

    // Pieces written straight away in ascending file order: neighbours,
    // and pieces a short gap apart (the gap copied from the mapping as the
    // file holds it), in one call, through a buffer kept for the process.
    // Writers of one file may run side by side once every page any of them
    // writes is marked pending: no gap copies a pending page.
    class Writer {
    public:
        explicit Writer(CdxPageFile& file);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        // False (errno set) once a write was refused; nothing more is written.
        bool put(quint32 offset, const char* data, int size = CdxPageSize);
        // Writes what is left; false (errno set) when any write was refused.
        bool finish();

    private:
        bool writeRun();
        CdxPageFile& m_file;
        char* m_run;
        quint64 m_start = 0, m_end = 0;
        int m_errno = 0;
    };
    void markPending(quint32 offset);
    void clearPending();
    // A Writer's refused write, told by the next writeStaged().
    void refuseStaged(int error);

    // Replaces the directory header's version field; `previous` gets the old one.
    bool pokeStamp(quint32 value, quint32* previous);

    struct TagHeader {
        QString name;       // as stored in the directory, trimmed
        quint32 header = 0; // offset of the tag's header
        quint32 root = 0;
        int keyLength = 0;
        bool descending = false;
        QString expression;
    };
    // The directory and the tag headers, in creation order; `stamp` gets the
    // directory's version field.
    std::optional<std::vector<TagHeader>> readTags(QString* error, quint32* stamp);

private:
    bool takeFromDisk(quint32* offset);
    bool writePieces();
    void releaseMapping();
    void closeFile();
    // Pages come from the file's mapping, kept from a close to the next
    // open (a first touch costs more than a read, a page touched before
    // nothing); past it, with one call each.
    char* m_map = nullptr;
    std::size_t m_mapLength = 0;
    // A walk from page to page in file order (the leaves of a tree written whole lie so) reads a window
    // of the following pages at once; a write drops it where they overlap.
    std::unique_ptr<char[]> m_window; // WindowPages pages, taken at the first walk
    quint64 m_windowStart = 0;
    std::size_t m_windowLength = 0;  // bytes of it that hold the file's
    quint32 m_lastRead = CdxNoPage; // page read last, for telling a walk in file order
    static constexpr int WindowPages = 32;
    int m_fd = -1;
    QString m_path;
    bool m_writable = false;
    std::atomic<bool> m_unsynced{false};
    FileIdentity m_identity;
    quint64 m_size = 0; // bytes in the file
    quint64 m_end = 0;  // where the next new page goes
    // Free pages: m_free holds those known in memory, the last one first
    // in the list; the first of them links to m_diskRest, the part of the
    // list on disk not yet read (0 when none). The first m_freeWritten
    // entries already carry their links on disk.
    std::vector<quint32> m_free;
    quint32 m_diskRest = 0;
    std::size_t m_freeWritten = 0;
    quint32 m_headOnDisk = 0; // list head as the directory header holds it
    std::unordered_set<quint32> m_taken; // pages handed out from the list (a loop in a damaged list)
    // Staged pieces: their bytes in m_stageBytes from `at` on (size 0: a
    // page freed since, not written).
    struct Piece {
        quint32 offset;
        int size;
        std::size_t at;
    };
    std::vector<Piece> m_pieces;
    std::vector<char> m_stageBytes;
    int m_stageErrno = 0; // a Writer's write was refused
    std::mutex m_stageLock;
    std::vector<std::size_t> m_order;
    // Pages of this commit's writers, a bit each (see Writer).
    std::vector<quint64> m_pending;
    bool pendingBetween(quint64 from, quint64 to) const;
    std::mutex m_writeLock; // the window and the size, for writers and readers side by side
};

} // namespace table
