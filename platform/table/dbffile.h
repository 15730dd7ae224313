#pragma once
// One dBASE III table file (.DBF): header, field descriptors and fixed-length
// records. Character fields are Windows-1252 on disk; conversion to and from
// QString happens here and nowhere else.
#include "platform/table/fields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace table {

// Text of a field value for the record bytes, or false with a message (a
// number too wide for its field, a character outside Windows-1252, ...).
bool encodeField(const FieldDef& field, const QVariant& value, char* record, QString* error);
// Value of a field: C -> QString (blank-padded), N -> double, D -> QDate
// (null when blank), L -> bool.
QVariant decodeField(const FieldDef& field, const char* record);
// The value a blank field reads as.
QVariant blankValue(const FieldDef& field);

// Checks a field list for a new table and lays it out; false with a message.
bool checkFieldList(QList<FieldDef>& fields, QString* error);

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
    void close();
    bool isOpen() const { return m_fd >= 0; }
    bool isWritable() const { return m_writable; }
    const QString& path() const { return m_path; }

    const QList<FieldDef>& fields() const { return m_fields; }
    int recordLength() const { return m_recordLength; }
    int headerLength() const { return m_headerLength; }
    std::uint32_t recordCount() const { return m_count; }
    QByteArray blankRecord() const;

    // recno is 1-based.
    bool readRecord(std::uint32_t recno, char* buffer) const;
    // `count` records from `first` into buffer (recordLength() * count bytes).
    bool readRecords(std::uint32_t first, std::uint32_t count, char* buffer) const;
    bool writeRecord(std::uint32_t recno, const char* buffer);
    // Appends after the last record, then the end mark and the new count.
    bool appendRecord(const char* buffer);
    // Writes are handed to the OS at once; this only refreshes the update date.
    bool commit();

private:
    bool writeHeaderCount();
    int m_fd = -1;
    bool m_writable = false;
    QString m_path;
    QList<FieldDef> m_fields;
    int m_recordLength = 0;
    int m_headerLength = 0;
    std::uint32_t m_count = 0;
    bool m_dateWritten = false;
};

} // namespace table
