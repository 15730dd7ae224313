#pragma once
// The one open table object that every cursor on a file in this process
// shares: the DBF file with its OS lock, records changed but not yet written,
// and the index tags with their keys. A write through one cursor is seen by
// all at once.
#include "platform/table/dbffile.h"
#include "platform/table/keyexpr.h"
#include "platform/table/indexorder.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace table {

struct IndexTag {
    QString name;        // as created
    QString storedName;  // upper case, at most 10 characters (what names match on)
    KeyExpression expression;
    IndexOrder order;
    bool descending = false; // flag stored in the file; cursors keep their own
};

class SharedTable {
public:
    // The open table of `path` (an existing, resolved file name); opens it
    // when no cursor has it yet. Exclusive use fails while anyone else has it.
    static std::shared_ptr<SharedTable> acquire(const QString& path, bool exclusive, bool needWrite,
                                                QString* error);
    // Whether any cursor of this process has the file open.
    static bool isOpen(const QString& path);
    ~SharedTable();

    const QString& path() const { return m_path; }
    bool isExclusive() const { return m_exclusive; }
    bool isWritable() const { return m_file.isWritable(); }
    const QList<FieldDef>& fields() const { return m_file.fields(); }
    int recordLength() const { return m_file.recordLength(); }
    std::uint32_t recordCount() const { return m_file.recordCount(); }
    QByteArray blankRecord() const { return m_file.blankRecord(); }
    // Changes whenever any record changes or is appended.
    quint64 serial() const { return m_serial; }

    bool readRecord(std::uint32_t recno, QByteArray& out) const;
    bool isDeleted(std::uint32_t recno) const;
    // Replaces a record's bytes; written to the file by flushRecord/flushAll.
    bool putRecord(std::uint32_t recno, const QByteArray& bytes, QString* error = nullptr);
    bool flushRecord(std::uint32_t recno, QString* error);
    bool flushAll(QString* error);
    // Appends a blank record; 0 on failure.
    std::uint32_t appendBlank(QString* error);
    bool commit(QString* error);

    // ---- index ----
    const QString& indexPath() const { return m_indexPath; }
    bool hasIndex() const { return !m_indexPath.isEmpty(); }
    const std::vector<std::unique_ptr<IndexTag>>& tags() const { return m_tags; }
    IndexTag* findTag(const QString& name) const;
    IndexTag* tagAt(int oneBased) const;
    // Loads the index file (path with extension). A file whose entries do not
    // agree with the table is rebuilt and `*report` tells so.
    bool loadIndex(const QString& cdxPath, QString* error, QString* report);
    // Builds (or replaces) a tag; `eval` is called once per record and may stop
    // the build by answering false, which leaves no trace of the tag.
    bool createTag(const QString& name, const QString& expression, const QString& cdxPath,
                   const std::function<QVariant()>& eval, QString* error);
    // Brings every tag up to date with the records changed since the last call.
    void syncKeys();
    bool saveIndex(QString* error);
    // Builds every tag whose pages could not be read again from the records.
    void repairFailedTags();
    bool indexDirty() const { return m_indexDirty; }

    // Version field of a compound index whose keys may lag behind its table:
    // written into the file before the first record change after a save,
    // replaced by the clean stamp when the index is written again. An index
    // found with it is rebuilt at open, so a crash between the two writes
    // never leaves stale keys that would be trusted.
    static constexpr quint32 UnsavedStamp = 0x59545244; // "DRTY" on disk

private:
    SharedTable() = default;
    bool buildOrder(IndexTag& tag, const std::function<QVariant()>& eval, bool* stopped);
    bool validTag(const IndexTag& tag, std::size_t entries) const;
    bool sampleTag(const IndexTag& tag) const;
    bool flushPages(QString* error);
    bool reopenPages(QString* error);
    bool markIndexUnsaved(QString* error);
    void clearUnsavedMark();

    DbfFile m_file;
    QString m_path;
    QString m_key;
    bool m_exclusive = false;
    quint64 m_serial = 1;
    QHash<std::uint32_t, QByteArray> m_dirty;   // changed, not yet written
    QHash<std::uint32_t, QByteArray> m_indexed; // bytes the tags still hold keys of ("" = none)
    QString m_indexPath;
    std::vector<std::unique_ptr<IndexTag>> m_tags; // creation order
    bool m_indexDirty = false;
    bool m_tagsChanged = false; // tags created or replaced since the last write
    QString m_siblingIndex;   // index file of the table's name, resolved once
    QString m_markedPath;     // index file carrying UnsavedStamp, "" when none
    quint32 m_markedStamp = 0; // its stamp before the mark
};

} // namespace table
