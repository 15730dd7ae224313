#pragma once
// Compound index files (.CDX) in the FoxPro layout: 512-byte pages, a tag
// directory and one B-tree per tag with compressed leaf pages. This unit
// reads and writes whole files; keeping them up to date is the cursor's job.
#include "platform/table/fields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace table {

struct IndexEntry {
    QByteArray key; // exactly the tag's key length
    quint32 recno = 0;
};

struct CdxTag {
    QString name;       // as created; stored upper case, at most 10 characters
    QString expression; // stored exactly as written
    int keyLength = 0;
    bool numeric = false;    // keys are encodeNumericKey() doubles (trailing pad 0x00, not blank)
    bool descending = false; // only a traversal flag: entries stay in ascending order
    std::vector<IndexEntry> entries{}; // ascending by key bytes, then by record number
    // What write() takes in place of `entries` when it is not empty: each
    // entry as the key followed by the record number big-endian, in order.
    std::vector<char> flat{};
};

// Index order of two entries: key bytes, then ascending record number.
bool entryLess(const IndexEntry& a, const IndexEntry& b);
// Sorts entries into index order.
void sortEntries(std::vector<IndexEntry>& entries);
// Name under which a tag is stored: upper case, at most 10 characters.
QString storedTagName(const QString& name);

// One tag's tree laid out on its own, on any thread: its pages count from
// the tree's start until CdxWriter::addTag() moves them to their place in
// the file. Its buffers keep their memory from one tree to the next.
class CdxTree {
public:
    CdxTree();
    ~CdxTree();
    CdxTree(CdxTree&&) noexcept;
    CdxTree& operator=(CdxTree&&) noexcept;
    // `count` entries of key length + 4 bytes (key, record number
    // big-endian) in index order; false when they are out of order.
    bool build(int keyLength, bool numeric, const char* entries, std::size_t count);

private:
    friend class CdxWriter;
    struct Private;
    std::unique_ptr<Private> d;
};

// Writes a compound index file tag by tag, each tree straight from its
// sorted entries through one page buffer kept for all tags. The file takes
// the place of the old one only when finish() succeeds.
class CdxWriter {
public:
    explicit CdxWriter(const QString& path);
    ~CdxWriter();
    CdxWriter(const CdxWriter&) = delete;
    CdxWriter& operator=(const CdxWriter&) = delete;
    // The next tag in creation order (name, expression, key length, kind,
    // descending flag of `tag`); `entries`: `count` entries of key length
    // + 4 bytes (key, record number big-endian) in index order.
    bool addTag(const CdxTag& tag, const char* entries, std::size_t count);
    // The same with the tree laid out beforehand from the tag's entries
    // (key length and kind as in `tag`); the tree is used up.
    bool addTag(const CdxTag& tag, CdxTree& tree);
    // The directory, then the file replaces the old one; `stamp` goes into
    // the directory header's version field.
    bool finish(quint32 stamp);
    const QString& error() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

class CdxFile {
public:
    // Writes the whole file atomically (temporary file, then rename); the
    // tags' headers are laid out in the given order, which read() gives
    // back. `stamp` goes into the directory header's version field.
    static bool write(const QString& path, const std::vector<CdxTag>& tagsInCreationOrder,
                      QString* error = nullptr, quint32 stamp = 0);

    // Reads every tag with its entries, in creation order. `fields` (the
    // table's fields) tell numeric tags from character ones; without them
    // a lone name with an 8-byte key counts as numeric. Where the tree's
    // interior keys contradict that choice, the other kind is taken. A file that is not a valid
    // compound index gives an empty result and a message.
    static std::optional<std::vector<CdxTag>> read(const QString& path, QString* error = nullptr,
                                                   const QList<FieldDef>* fields = nullptr,
                                                   quint32* stamp = nullptr);

    // Only the directory and the tag headers (no entries): names as
    // stored, expressions, key lengths, descending flags, creation order.
    static std::optional<std::vector<CdxTag>> readTags(const QString& path, QString* error = nullptr);

private:
    static std::optional<std::vector<CdxTag>> readFile(const QString& path, QString* error,
                                                       const QList<FieldDef>* fields, quint32* stamp,
                                                       bool withEntries);
};

} // namespace table
