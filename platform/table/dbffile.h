#pragma once
// One dBASE III table file (.DBF): header, field descriptors and fixed-length
// records. Character fields are Windows-1252 on disk; conversion to and from
// QString happens here and nowhere else.
#include "platform/table/fields.h"
#include "platform/table/mapcache.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace table {

// Text of a field value for the record bytes, or false with a message (a
// number too wide for its field, a character outside Windows-1252, ...);
// after a refusal the field's bytes in `record` are undefined.
bool encodeField(const FieldDef& field, const QVariant& value, char* record, QString* error);
// An amount in cents into a numeric field, as encodeField stores a Money
// value, without building a QVariant or a text.
bool encodeCents(const FieldDef& field, std::int64_t cents, char* record, QString* error);
// Value of a field: C -> QString (blank-padded), N -> double, D -> QDate
// (null when blank), L -> bool.
QVariant decodeField(const FieldDef& field, const char* record);
// Cents of a numeric field's text, rounded half away from zero past the
// second decimal; 0 for a blank field, false in *ok for one that is no number.
std::int64_t decodeCents(const FieldDef& field, const char* record, bool* ok = nullptr);
// The value a blank field reads as.
QVariant blankValue(const FieldDef& field);

// Checks a field list for a new table and lays it out; false with a message.
bool checkFieldList(QList<FieldDef>& fields, QString* error);

// Where a journal entry keeps old bytes: `count` spans of `width` bytes,
// `stride` apart from `offset` on.
struct JournalSpan {
    std::uint64_t offset = 0;
    std::uint32_t width = 0, count = 0, stride = 0;
};

class DbfFile {
public:
    DbfFile() = default;
    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

    // Writes an empty table (replacing a file of that name).
    static bool create(const QString& path, QList<FieldDef> fields, QString* error);

    // Opens read-write when the file allows it (else read-only) and takes an
    // OS lock: shared, or exclusive when asked; fails when another process
    // holds a conflicting lock.
    bool open(const QString& path, bool exclusive, bool needWrite, QString* error);
    // Whether the last open failed on that lock: another holds the file.
    bool heldElsewhere() const { return m_heldElsewhere; }
    void close();
    bool isOpen() const { return m_fd >= 0; }
    bool isWritable() const { return m_writable; }
    const QString& path() const { return m_path; }

    const QList<FieldDef>& fields() const { return m_fields; }
    int recordLength() const { return m_recordLength; }
    int headerLength() const { return m_headerLength; }
    std::uint32_t recordCount() const { return m_count; }
    QByteArray blankRecord() const;

    // recno is 1-based. Reads come from a read-only mapping of the file
    // where it reaches (a write through this object is seen there at once),
    // else from the file.
    bool readRecord(std::uint32_t recno, char* buffer) const;
    // `count` records from `first` into buffer (recordLength() * count bytes).
    // `viaMapping` false reads the file itself even where it is mapped: a
    // first pass over pages never touched costs less that way.
    bool readRecords(std::uint32_t first, std::uint32_t count, char* buffer, bool viaMapping = true) const;
    // The bytes of a record where the mapping holds them, else null; valid
    // until the next write or close.
    const char* mappedRecord(std::uint32_t recno) const;
    // Whether the mapping is the one kept from the last open of the file:
    // its pages are mapped already, so a pass reads there for less than a
    // read of the file costs.
    bool mappedBefore() const { return m_mappedBefore; }
    bool writeRecord(std::uint32_t recno, const char* buffer);
    // Writes `count` records from `first` on; records past the last one
    // extend the table (with the end mark after them). The count in the
    // header follows with commit(). While a journal runs, the span of the
    // records that the write changes goes into it first, and records that
    // stay as they are are not written. False with errno set when refused.
    // With `kept`, keepRecords() has put the old bytes into the journal already.
    bool writeRecords(std::uint32_t first, std::uint32_t count, const char* buffer, bool kept = false);
    // Keeps in the journal the span of the records from `first` on that
    // their new bytes would change, without writing them: a large commit
    // keeps all its spans, syncs the journal once, then writes. The new
    // bytes one by one: `bytesOf`(recno), null for a record that stays as
    // the file holds it. The first and last record that change in *from
    // and *to (0 when none does).
    using RecordBytes = std::function<const char*(std::uint32_t recno)>;
    bool keepRecords(std::uint32_t first, std::uint32_t count, const RecordBytes& bytesOf, std::uint32_t* from,
                     std::uint32_t* to);
    // Appends after the last record, then the end mark and the new count.
    bool appendRecord(const char* buffer);
    // Writes the update date and the record count into the header when
    // anything was written since the open (an untouched file stays as it was).
    bool commit();
    // The table's bytes and length on the disk.
    bool sync();

    // ---- journal ----
    // Before a commit overwrites anything, the old bytes of what it will
    // change go into a journal beside the table (journalPath()): the
    // header, the bytes past the last record, and before each write the
    // span of the records that it changes. The journal is on the disk
    // before the table is touched. An open that finds a journal left by a
    // stopped process puts them back and cuts the file to its old length,
    // so a commit is whole or absent; one that belongs to another table or
    // state, or is damaged, is left as it is and the open refused. The
    // journal file is kept from commit to commit (retired in between) and
    // goes when the table is closed.
    static QString journalPath(const QString& table);
    // The index file of the table's name beside it: as written, and as the
    // folder spells it.
    static QString siblingIndexName(const QString& table);
    static QString siblingIndex(const QString& table);
    // Starts the journal (nothing when one is running); false with a message.
    bool beginJournal(QString* error);
    bool journalRunning() const { return m_journaling; }
    // The record count a commit under way may reach: the journal names it
    // before the table is touched, so an open can tell the table's state
    // under it from another one.
    void expectRecords(std::uint32_t count);
    // What the journal holds on the disk (and its folder entry when it is
    // new); every write to the table waits for it, and an index file must.
    bool syncJournal();
    // The commit's writes are done: the journal names the table's state
    // after them (its outcome), and syncOutcome() puts that on the disk
    // beside the table's own sync. Nothing to do when the table was not
    // touched under the journal.
    bool writeOutcome();
    // The commit's writes, all known before the first of them: with
    // `count` records after it, the journal can name its outcome before
    // the table is touched, so the outcome needs no sync of its own
    // (writeOutcome() finds it already there). Only before the journal's
    // first sync; a commit that then writes anything else falls back.
    struct PlannedWrite {
        std::uint64_t offset = 0;
        QByteArray bytes;
    };
    void planOutcome(std::vector<PlannedWrite> writes, std::uint32_t count);
    bool outcomeWritten() const { return m_outcomeWritten; }
    bool syncOutcome();
    // The commit went as planned: its journal, synced once, holds the new
    // bytes too, so the table needs no sync of its own now. endJournal()
    // then leaves the journal resting; the next commit adds to it, and the
    // table is synced once for many commits (when the journal is full, and
    // at the close). An open after a stop writes the resting commits into
    // the table again.
    bool outcomeHeldAhead() const;
    // The changes are whole and synced, with the outcome: the journal is
    // retired. Its retirement needs no sync: an open that finds it still
    // running keeps the table that holds its outcome. False when it cannot
    // be retired (it then stays, and the next open could put its old bytes
    // back: the caller rolls back).
    bool endJournal();
    // The index beside the table holds writes not synced yet (true), or
    // they are on the disk now (false). While it does, journals and their
    // retirement say so, the journal stays at the close, and an open that
    // finds it has the caller build the index again (restoredAtOpen()).
    void setIndexBehind(bool behind) { m_indexBehind = behind; }
    // Puts the file back as it was when the journal began and ends it;
    // false when that fails (the journal stays for the next open), or when
    // the disk refused to take back an outcome named ahead (put back and
    // ended, but a power cut before the retirement reaches the disk may
    // leave the commit whole).
    bool rollBack();
    // Whether the open restored the file from a journal; the journal file
    // stays until endJournal(), so the caller can mark what depends on the
    // table before it goes.
    bool restoredAtOpen() const { return m_restored; }
    // The check a journal's outcome carries over its first 48 bytes (for
    // tests that build a damaged journal whose checks still hold).
    static std::uint64_t outcomeCheck(const char* outcome);

    // ---- one commit over several tables (see groupjournal.h) ----
    // The running journal's salt, which names it there.
    std::uint64_t journalSalt() const { return m_journalSalt; }
    // The commit is made, but its journal could not be retired: it is
    // retired before anything else is written, and the table is never put
    // back from it.
    void oweRetirement() { m_retireOwed = m_journaling; }
    bool retirementOwed() const { return m_retireOwed; }
    // Whether a commit runs in the journal beside `table` with that salt.
    static bool journalRuns(const QString& table, std::uint64_t salt);
    // Whether the journal beside `table` holds the part with that salt
    // whole on the disk: its new bytes and its outcome named ahead, every
    // entry's hash holding, as an open that writes it again needs it.
    static bool holdsWholePart(const QString& table, std::uint64_t salt);
    // A salt for a journal not begun yet, and the one the next
    // beginJournal() takes: a marker can name a journal before it begins.
    static std::uint64_t newJournalSalt();
    void nameNextJournal(std::uint64_t salt) { m_nextSalt = salt; }

private:
    bool writeHeaderCount();
    // Keeps in the journal the span of the `count` records from `first` on
    // that `buffer` changes; the first and last record that change in
    // *from and *to (0 when none does).
    bool keepChanged(std::uint32_t first, std::uint32_t count, const RecordBytes& bytesOf, std::uint32_t* from,
                     std::uint32_t* to);
    bool flushJournal();
    // The disk starts writing what a commit wrote once enough gathered.
    void startWriteBack(std::uint64_t offset, std::size_t bytes);
    // The journal on the disk, naming a table of up to `reach` records.
    // Also drops a plan that does not name the write of `size` bytes at `offset`.
    bool beforeOverwrite(std::uint32_t reach, std::uint64_t offset, std::uint64_t size);
    void dropJournalFile();
    void mapFile() const;
    void unmap() const;
    int m_fd = -1;
    bool m_writable = false;
    QString m_path;
    QList<FieldDef> m_fields;
    int m_recordLength = 0;
    int m_headerLength = 0;
    std::uint32_t m_count = 0;
    bool m_modified = false;     // records written since the header was
    std::uint32_t m_headerCount = 0; // the count the header holds
    mutable const char* m_map = nullptr;
    mutable std::size_t m_mapLength = 0;
    mutable std::size_t m_fileLength = 0; // bytes the file holds as far as we know
    FileIdentity m_identity;              // of the open file, asked once at the open
    mutable int m_reads = 0;              // reads before the mapping
    mutable bool m_mappedBefore = false;  // m_map is the one kept from the last open
    static constexpr int MapAfterReads = 256;
    int m_journalFd = -1;             // kept open between commits
    bool m_journaling = false;        // a journal is running
    std::uint64_t m_journalSalt = 0;  // of the running journal
    std::uint64_t m_nextSalt = 0;     // for the next journal (nameNextJournal)
    std::uint64_t m_journalChain = 0; // hash of the last entry written
    std::uint64_t m_journalOldLength = 0;
    std::uint32_t m_reachCount = 0;   // records the table may reach under the journal
    std::uint32_t m_sealedCount = 0;  // as the last seal names it
    std::uint64_t m_sealedLength = 0;
    std::uint64_t m_journalEnd = 0;   // bytes written to it
    std::uint32_t m_journalCount = 0; // record count when it began
    std::vector<char> m_journalBuffer; // entries not yet written
    bool m_journalSynced = false;      // everything written to it is on the disk
    bool m_tableTouched = false;       // the table was written under it
    bool m_outcomeWritten = false;
    int m_journalSyncs = 0;            // of the running journal
    std::optional<std::array<char, 56>> m_plannedOutcome; // without its journal end (see planOutcome)
    std::optional<std::array<char, 7>> m_plannedHeader;   // date and count the commit writes
    bool m_outcomeAhead = false;       // the planned outcome went with the journal's first sync
    bool m_indexBehind = false;
    std::vector<JournalSpan> m_journalSpans; // where its entries keep old bytes
    std::uint64_t m_writeBackFrom = 0, m_writeBackEnd = 0; // written, the disk not told yet (end 0: none)
    static constexpr std::uint64_t WriteBackStep = std::uint64_t(4) << 20;
    bool m_journalNew = false;         // created by this journal: its folder entry needs a sync
    std::vector<char> m_oldBytes;      // records compared with a write where the mapping misses them
    // What follows the last record (the end mark) as the journal's start
    // read it, while no write reached it: hashed without a read.
    std::vector<char> m_tail;
    std::uint64_t m_tailAt = 0;
    bool m_tailKept = false;
    // `size` bytes of the table at `offset` where they lie in the mapping or
    // the tail kept, else nullptr.
    const char* heldBytes(std::size_t size, std::uint64_t offset) const;
    // The same, else read into `scratch`.
    const char* tableBytes(std::size_t size, std::uint64_t offset, std::vector<char>& scratch) const;
    bool m_restored = false;
    bool m_heldElsewhere = false;
    bool m_retireOwed = false;
    // Retires a journal owed its retirement; false (errno set) while it cannot.
    bool payRetirement();
    // Ends a commit put back behind resting ones: the journal rests again.
    bool backToRest();
    // The journal's file is as the end of its commit leaves it: the
    // commit's state goes, and others may write in it.
    void journalEnded();
    // The running journal's part of the file, from `m_journalBase` on;
    // one after the first names the one before it (its salt) in its hash.
    std::uint64_t m_journalBase = 0;
    std::uint64_t m_journalLink = 0;
    bool m_redoKept = false;           // the running part holds the commit's new bytes
    bool m_heldAhead = false;          // and the table holds what it planned
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_planned; // where it writes: from, to
    // Commits whose table writes are not synced rest in the journal, its
    // first part's salt `m_chainSalt`, the next part to begin at `m_chainEnd`.
    bool m_chainResting = false;
    std::uint64_t m_chainSalt = 0;
    std::uint64_t m_chainEnd = 0;
    std::uint64_t m_chainLink = 0;     // salt of its last part
    bool m_chainWritten = false;       // parts rested in the journal, their retirement not on the disk
    bool m_syncFailed = false;         // a sync of the table failed while commits rested
    // Syncs the table and retires a resting chain.
    bool settleChain();
    // What retires the journal: zeros over its magic, or the mark that the
    // index beside the table holds writes of this boot not on the disk yet.
    QByteArray retirement() const;
    // Whether the journal `jfd` still begins with this file's resting commits.
    bool holdsOwnChain(int jfd) const;
    // The outcome named ahead zeroed on the disk: the running commit no
    // longer counts as whole in its journal.
    bool takeOutcomeBack();
};

// For tests: called before each write to a table, its journal or its index
// pages with the bytes about to go; the answer is how many do (fewer: the
// write is cut short, as a kill in the middle of it leaves it). One call at
// a time, from whichever thread writes.
using WriteHook = std::size_t (*)(std::size_t bytes);
void setWriteHook(WriteHook hook);
std::size_t hookedWriteSize(std::size_t bytes);

} // namespace table
