#pragma once
// The one open table object that every cursor on a file in this process
// shares: the DBF file with its OS lock, records changed but not yet written,
// and the index tags with their keys. A write through one cursor is seen by
// all at once.
#include "platform/table/dbffile.h"
#include "platform/table/fieldnames.h"
#include "platform/table/groupjournal.h"
#include "platform/table/keyexpr.h"
#include "platform/table/indexorder.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace table {

class PendingIndex;

struct IndexTag {
    QString name;        // as created
    QString storedName;  // upper case, at most 10 characters (what names match on)
    KeyExpression expression;
    IndexOrder order;
    bool descending = false; // flag stored in the file; cursors keep their own
    quint64 fieldMask = 0;   // bit i: the key reads field i (all bits beyond 64 fields)
    bool checked = true;     // entries compared with their records since the open
};

class SharedTable {
public:
    // The open table of `path` (an existing, resolved file name); opens it
    // when no cursor has it yet. Exclusive use fails while anyone else has it;
    // `heldElsewhere` then tells a failure on that from one of the file.
    // `identity`: the file's device and inode, when the caller just asked.
    static std::shared_ptr<SharedTable> acquire(const QString& path, bool exclusive, bool needWrite,
                                                QString* error, bool* heldElsewhere = nullptr,
                                                std::optional<FileIdentity> identity = std::nullopt);
    // Whether any cursor of this process has the file open.
    static bool isOpen(const QString& path);
    // Marks the index file of the table's name, where there is one, to be
    // built again at its next load (the table is replaced under it).
    static bool markSiblingIndexStale(const QString& table);
    // Commits the changes an open table holds (a table file or its index
    // file's table), so the files on disk are whole; false when not open.
    static bool commitOpen(const QString& path);
    ~SharedTable();

    const QString& path() const { return m_path; }
    bool isExclusive() const { return m_exclusive; }
    bool isWritable() const { return m_file.isWritable(); }
    const QList<FieldDef>& fields() const { return m_file.fields(); }
    // Index of a field by name, any letter case; -1 when absent.
    int fieldIndex(QAnyStringView name) const
    {
        const int i = m_names.find(name);
        return i != FieldNames::Unsure ? i : findField(fields(), name.toString().trimmed());
    }
    int recordLength() const { return m_file.recordLength(); }
    // Records appended and not yet committed count too.
    std::uint32_t recordCount() const { return m_file.recordCount() + m_appended; }
    QByteArray blankRecord() const { return m_file.blankRecord(); }
    // Changes whenever any record changes or is appended.
    quint64 serial() const { return m_serial; }
    const quint64* serialAddress() const { return &m_serial; }

    bool readRecord(std::uint32_t recno, QByteArray& out) const;
    // Into `out` (recordLength() bytes): one copy, from the records held
    // in memory or the file's mapping.
    bool readInto(std::uint32_t recno, char* out) const;
    bool isDeleted(std::uint32_t recno) const;
    // The records `recnos` (ascending) handed to `take`(recno, bytes) in
    // that order, as readRecord gives them. Read a block at a time into one
    // kept buffer, not through the mapping: records spread over the whole
    // file would otherwise fault in every page of it, which costs several
    // times a read of the file.
    bool readSorted(const std::vector<std::uint32_t>& recnos,
                    const std::function<void(std::uint32_t, const char*)>& take) const;
    // The same for every record from `first` to `last`.
    bool readRange(std::uint32_t first, std::uint32_t last,
                   const std::function<void(std::uint32_t, const char*)>& take) const;
    // A hint that the record is read soon (0: none): its cache lines are
    // asked for now, so a walk in index order need not wait for each.
    void prefetch(std::uint32_t recno) const
    {
        // A record the pool holds is read from there; its file copy being
        // asked for too costs nothing.
        if (recno != 0)
            if (const char* p = m_file.mappedRecord(recno)) {
                const int len = m_file.recordLength();
                for (int at = 0; at < len; at += 64)
                    __builtin_prefetch(p + at);
                __builtin_prefetch(p + len - 1);
            }
    }
    // Replaces a record's bytes. `before` is what the record held (the
    // cursor's buffer it came from), null to read it here. Changes are held
    // in memory and written at commit, in file order, or earlier when many
    // gather.
    // `fields` names (bit i: field i, as IndexTag::fieldMask) the fields
    // that may differ from `before`: only their keys are looked at.
    bool putRecord(std::uint32_t recno, const char* bytes, const char* before, QString* error = nullptr,
                   quint64 fields = ~quint64(0));
    bool putRecord(std::uint32_t recno, const QByteArray& bytes, QString* error = nullptr)
    {
        return bytes.size() == recordLength() && putRecord(recno, bytes.constData(), nullptr, error);
    }
    // Appends a blank record, held in memory until the commit writes it
    // (its number is taken at once); 0 on failure.
    std::uint32_t appendBlank(QString* error);
    // Records, count, index pages, then the clean stamp, under a journal
    // of the old bytes: a stop before the end is undone at the next open
    // and the index rebuilt; a refused write undoes it at once (the
    // changes stay held for another commit, but a close writes none of
    // them) and answers false with the reason. True only once all of it
    // is on the disk.
    bool commit(QString* error);
    // What the last cursor's close stores: the changes the table holds. A
    // refused commit stays refused: what is held then is dropped, and the
    // answer is false with the reason.
    bool commitHeld(QString* error);
    // While held (the holds nest), commit() keeps the changes and answers
    // true; the last release commits them.
    void holdCommits() { ++m_holds; }
    // One hold let go without a commit: the caller commits.
    void dropHold()
    {
        if (m_holds > 0)
            --m_holds;
    }
    bool releaseCommits(QString* error);
    // The changes of several tables of one folder in one commit: after a
    // stop or a power cut at any moment, every one of them holds its state
    // before the commit, or every one its state after it (see
    // groupjournal.h). Tables still held are left to their holders. False
    // with the reason, and *refused the position in `tables` of the one
    // refused; then none of them has stored anything, and what they hold
    // is refused as by commit().
    static bool commitTogether(const std::vector<SharedTable*>& tables, QString* error, std::size_t* refused);
    // Drops every change not yet committed (records put and appended),
    // putting back what an earlier write of them changed on disk: a pass
    // that fails midway leaves nothing of itself.
    void discardChanges();

    // Points where a test may stop the process (see setTestHook).
    // IndexReplaced: a commit that wrote its index file anew is on the
    // disk, the file's pages not yet read back.
    enum class HookPoint { Appended, RecordsWritten, TagsWritten, Committed, IndexReplaced };
    static void setTestHook(void (*hook)(HookPoint));

    // ---- index ----
    const QString& indexPath() const { return m_indexPath; }
    bool hasIndex() const { return !m_indexPath.isEmpty(); }
    const std::vector<std::unique_ptr<IndexTag>>& tags() const { return m_tags; }
    IndexTag* findTag(const QString& name) const;
    // Changes whenever tags are loaded, created or dropped (a cursor's
    // tag pointer stays good while it does not).
    quint64 tagGeneration() const { return m_tagGeneration; }
    IndexTag* tagAt(int oneBased) const;
    // Loads the index file (path with extension). A file whose entries do not
    // agree with the table is rebuilt and `*report` tells so.
    bool loadIndex(const QString& cdxPath, QString* error, QString* report);
    // Builds (or replaces) a tag; `eval` is called once per record and may stop
    // the build by answering false, which leaves no trace of the tag.
    bool createTag(const QString& name, const QString& expression, const QString& cdxPath,
                   const std::function<QVariant()>& eval, QString* error);
    // Builds (or replaces) several tags at once and writes the index file:
    // each new tag's keys are read from the records, sorted and laid out as
    // a tree (large tables build several tags side by side), then the trees
    // are written in file order. `progress` is told each block of records
    // whose keys are made, on this thread (the blocks add up to the records
    // times the new tags); a false from it or from `keepGoing` (asked
    // between tags) stops the build and leaves the tags and the file as they
    // were.
    bool createTags(const std::vector<std::pair<QString, QString>>& nameAndExpression, const QString& cdxPath,
                    const std::function<bool(std::uint32_t records)>& progress,
                    const std::function<bool()>& keepGoing, QString* error);
    // Brings every tag up to date with the records changed since the last call.
    void syncKeys();
    // Compares a tag read from the index file with its records the first
    // time a cursor uses it; one that disagrees is built again and
    // `*report` says so.
    void checkTag(IndexTag& tag, QString* report);
    bool saveIndex(QString* error);
    // Builds every tag whose pages could not be read again from the records.
    void repairFailedTags();
    bool indexDirty() const { return m_indexDirty; }

    // Version field of a compound index whose keys may lag behind its table:
    // written into the file before a commit's first write to the table or its pages,
    // replaced by the clean stamp when the index is written again. An index
    // found with it is rebuilt at open, so a crash between the two writes
    // never leaves stale keys that would be trusted.
    static constexpr quint32 UnsavedStamp = 0x59545244; // "DRTY" on disk

private:
    SharedTable() = default;
    // With `copy`, the sorted entries also go there.
    bool buildOrder(IndexTag& tag, const std::function<QVariant()>& eval, bool* stopped,
                    std::vector<char>* copy = nullptr);
    bool useIndexFile(const QString& cdxPath, QString* error);
    bool validTag(const IndexTag& tag, std::size_t entries) const;
    bool sampleTag(const IndexTag& tag) const;
    bool flushPages(QString* error);
    bool writeRecords(bool withAppended, QString* error);
    bool commitAll(QString* error);
    // The loaded index file stamped in step with the records on disk.
    void stampClean();
    // Changes not committed yet, or commits held or refused.
    bool holdsChanges() const;
    // Marks the index for rebuilding and ends the journal the open put the
    // table in order from; false while either fails.
    bool endRestore();
    bool beginWrite(QString* error);
    // Syncs what was written and retires the journal; false (undone, with
    // the reason) when that fails.
    bool endWrite(QString* error);
    // endWrite()'s parts: the records and the journal's outcome on the
    // disk; a refused write put back (with the reason when `error`); the
    // round's records let go once the journal is retired.
    bool settleWrite();
    void failWrite(QString* error);
    void finishWrite();
    // Syncs what was written to an index file's pages; false once any such
    // sync of this table failed.
    bool syncIndexPages(const std::shared_ptr<CdxPageFile>& pages);
    // syncIndexPages(), and where the disk refuses it the file is marked
    // unsaved through them; true when synced.
    bool syncOrMarkPages(const std::shared_ptr<CdxPageFile>& pages);
    void undoWrite();
    // Each tag built again from the records on disk and held ones.
    void rebuildTags();
    bool readChunk(std::uint32_t first, std::uint32_t count, char* out, bool viaMapping = true) const;
    // Records in readSorted's block: how many fit (the block made that large).
    std::uint32_t readBlockRecords() const;
    quint64 changedFields(const char* a, const char* b, quint64 among = ~quint64(0)) const;
    quint64 keyFields();
    void setMask(IndexTag& tag) const;
    // A tag of that name and key, not built yet; none when either is wrong.
    std::unique_ptr<IndexTag> newTag(const QString& name, const QString& expression, QString* error) const;
    bool pokeIndexStamp(const QString& cdx, quint32 value, quint32* previous);
    bool reopenPages(QString* error);
    // reopenPages() for a file just written; one that cannot be read back is
    // told and left to be written again (false).
    bool readBackPages();
    // What the loaded tags hold unwritten, before another index file's tags
    // replace them; false (with the reason) when it cannot be kept.
    bool leaveIndexFile(QString* error);
    bool markIndexUnsaved(QString* error);
    // Writes the unsaved stamp into `cdx` (`before` gets the old one),
    // synced when `synced` (a file not loaded always is); false with the reason.
    bool markUnsaved(const QString& cdx, quint32* before, bool synced, QString* error);
    // Every tag into a new file at the index path, stamped unsaved; false
    // with the reason.
    bool writeIndexFile(QString* error);
    const QString& siblingIndex();
    void clearUnsavedMark();

    DbfFile m_file;
    FieldNames m_names;
    QString m_path;
    QString m_key;
    bool m_exclusive = false;
    quint64 m_serial = 1;
    // Records changed or appended and not yet written, by record number:
    // their bytes in blocks that never move (a pass that changes every
    // record grows it without copying), found through a table indexed by
    // record number.
    class RecordPool {
    public:
        RecordPool() = default;
        RecordPool(const RecordPool&) = delete;
        RecordPool& operator=(const RecordPool&) = delete;
        ~RecordPool();
        void setLength(std::size_t len);
        const char* find(std::uint32_t recno) const
        {
            return recno < m_index.size() && m_index[recno] != 0 ? at(m_index[recno] - 1) : nullptr;
        }
        // Holds `bytes` as the record's contents, in place of earlier ones.
        void put(std::uint32_t recno, const char* bytes);
        bool empty() const { return m_recnos.empty(); }
        std::size_t size() const { return m_recnos.size() * m_len; } // bytes held
        // The record numbers held, ascending.
        std::vector<std::uint32_t> recnos() const;
        // How many of the records `recno` .. `recno` + `count` - 1, all held,
        // lie one after the other from find(recno) on.
        std::uint32_t contiguous(std::uint32_t recno, std::uint32_t count) const;
        void clear();

    private:
        char* at(std::size_t slot) const { return m_blocks[slot / m_perBlock] + (slot % m_perBlock) * m_len; }
        std::size_t m_len = 1;
        std::size_t m_perBlock = 1;
        // Record number -> slot + 1, 0 when not held. Its pages come from the
        // system zeroed and are touched only where a number is held: a
        // record appended to a large table costs a page, not four bytes
        // for every record before it.
        class SlotIndex {
        public:
            SlotIndex() = default;
            SlotIndex(const SlotIndex&) = delete;
            SlotIndex& operator=(const SlotIndex&) = delete;
            ~SlotIndex();
            std::size_t size() const { return m_size; }
            std::uint32_t operator[](std::size_t i) const { return m_slots[i]; }
            std::uint32_t& operator[](std::size_t i) { return m_slots[i]; }
            // Room for the numbers below `n` at least; the new ones hold 0.
            void reach(std::size_t n);
            // Kept for the next pool's index; all numbers must be 0.
            void letGo();

        private:
            std::uint32_t* m_slots = nullptr;
            std::size_t m_size = 0;
            std::size_t m_bytes = 0;
        };
        std::vector<char*> m_blocks;
        SlotIndex m_index;
        std::vector<std::uint32_t> m_recnos; // slot -> record number
    };
    RecordPool m_pool;
    quint64 m_keyFields = 0;      // fields any tag's key reads
    quint64 m_keyFieldsOf = 0;    // the tag generation m_keyFields belongs to
    std::uint32_t m_appended = 0; // records past the file's count, all in m_pool
    bool m_written = false;       // m_pool is on disk; kept until the commit is whole
    bool m_groupWrite = false;    // endWrite() leaves the journal running (commitTogether)
    std::unique_ptr<groupjournal::Marker> m_groupMarker; // of the commits over several tables it leads
    bool m_flushedEarly = false;  // records of this round written before its commit (the pool was full)
    bool m_refused = false;       // the last commit failed: a close writes nothing of it
    int m_holds = 0;              // commits held (holdCommits)
    std::shared_ptr<CdxPageFile> m_pages; // the loaded index file's pages
    bool m_indexSyncLost = false;         // a sync of index pages failed
    QHash<std::uint32_t, QByteArray> m_indexed; // bytes the tags still hold keys of ("" = none)
    QString m_indexPath;
    std::vector<std::unique_ptr<IndexTag>> m_tags; // creation order
    quint64 m_tagGeneration = 1;
    bool m_indexDirty = false;
    bool m_tagsChanged = false; // tags created or replaced since the last write
    std::unique_ptr<PendingIndex> m_pending; // written meanwhile as tags are created one by one
    QString m_siblingIndex;   // index file of the table's name, resolved once
    bool m_siblingMarked = false; // marked unsaved while another index file is loaded
    QString m_markedPath;     // index file carrying UnsavedStamp, "" when none
    quint32 m_markedStamp = 0; // its stamp before the mark
    mutable std::vector<char> m_readBlock; // readSorted's block, kept between calls
};

} // namespace table
