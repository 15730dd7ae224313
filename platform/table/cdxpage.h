#pragma once
// Single pages of a compound index file: the compressed leaf codec, the
// open file with page reads and writes, and the tag directory read page by
// page (so opening an index reads its headers only).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>
#include <vector>

namespace table {

constexpr int CdxPageSize = 512;
constexpr int CdxHeaderSize = 1024;
constexpr quint32 CdxNoPage = 0xFFFFFFFF;

// Entries of a decoded leaf: key bytes, then the record number big-endian,
// keyLength + 4 bytes each, so byte order is index order.

// Decodes the leaf at `page` into `out` (replaced); false when the page is damaged.
bool decodeLeaf(const char* page, int keyLength, char pad, std::vector<char>& out, int* count);
// Bytes a leaf of these entries needs (header included).
int leafBytes(const char* entries, int count, int keyLength, char pad);
// Writes a leaf page; false when the entries do not fit.
bool encodeLeaf(const char* entries, int count, int keyLength, char pad, quint16 attributes, quint32 left,
                quint32 right, char* page);

// An index file open for page access. New pages are appended at its end.
class CdxPageFile {
public:
    bool open(const QString& path, bool writable, QString* error);
    const QString& path() const { return m_path; }
    bool writable() const { return m_writable; }
    // Reads one page (or the `size` bytes at `offset`); false outside the file.
    bool read(quint32 offset, char* out, int size = CdxPageSize);
    bool write(quint32 offset, const char* data, int size = CdxPageSize);
    bool flush();
    // Offset of a new page past the end.
    quint32 allocate();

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
    QFile m_file;
    QString m_path;
    bool m_writable = false;
    quint64 m_size = 0; // bytes in the file
    quint64 m_end = 0;  // where the next new page goes
};

} // namespace table
