/*
 * Writes and reads compound index files, in which a directory tree maps tag names to the headers
 * of the tags' own trees. For writing, sorted flat entries go through TreeWriter, which packs them
 * into 512-byte pages bottom up; CdxWriter appends header and pages of one tag after another to a
 * temporary file, and finish() adds the directory, fills in the first header and renames the file
 * into place. For reading, the whole file is loaded, Reader walks and checks each tree, and
 * CdxFile turns the result into tags with ascending entries. A writer that has failed or finished
 * takes nothing more, and the first error is the one reported.
 */
#include "platform/table/cdxfile.h"
#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/table/cdxbytes.h"
#include "platform/table/cdxpage.h"
#include "platform/table/dbffile.h"

#include "platform/table/keyexpr.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

namespace table {

namespace {

using namespace cdx;


// Bits of a page's attribute word. A tree of a single page carries both, which makes 3; an
// interior page below the root carries neither.
constexpr quint16 AttrRoot = 1;
constexpr quint16 AttrLeaf = 2;



void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// ---------------------------------------------------------------- writing

// Entries of one buffer (key, record number big-endian) in index order.
struct FlatEntries {
    // A view on memory owned by the caller, which must outlive it. With 10-byte keys an entry
    // takes 14 bytes, so entry 3 starts at byte 42.
    const char* base;
    size_t count;
    int kl;
    size_t size() const { return count; }
    const char* at(size_t i) const { return base + i * size_t(kl + 4); }
    quint32 recno(size_t i) const { return get32be(at(i) + kl); }
};

// A tree laid out page by page; offsets are absolute file offsets, or
// offsets from the tree's first page that moveTo() turns into them.
class TreeWriter {
public:
    // `slack`: bytes left free in each leaf, so that the next keys added to
    // it change that page alone instead of splitting it at once.
    TreeWriter(int keyLength, char pad, quint32 firstPage, int slack = 0) { reset(keyLength, pad, firstPage, slack); }

    // Starts another tree; the buffers keep their memory for it.
    void reset(int keyLength, char pad, quint32 firstPage, int slack = 0)
    {
        m_kl = keyLength;
        m_pad = pad;
        m_slack = slack;
        m_next = firstPage;
        m_first = firstPage;
        // The counts of shared and trailing bytes can be as large as the key itself, so their
        // field must hold that number: length 10 needs 4 bits, length 240 needs 8.
        m_dupBits = bitsFor(quint64(keyLength));
        m_bytes.clear();
        m_leafRanges.clear();
    }

    // Builds leaves and interior levels; returns the root's offset.
    quint32 build(const FlatEntries& entries)
    {
        // Works bottom up: cut the entries into leaves, write them, then gather the last entry of
        // each page into the level above until one page is left. Entries must already be in index
        // order.
        const size_t n = entries.size();
        const size_t w = size_t(m_kl) + 4;
        const size_t iw = w + 4; // interior entry: key, record number, page (both big-endian)
        // Trailing pad and bytes shared with the previous entry, once per entry.
        m_trail.resize(n);
        m_dup.resize(n);
        for (size_t k = 0; k < n; ++k) {
            // One byte holds either count because keys are at most 240 bytes long.
            m_trail[k] = quint8(trailing(entries.at(k)));
            m_dup[k] = k ? quint8(duplicate(entries.at(k - 1), entries.at(k), m_trail[k - 1], m_trail[k])) : 0;
        }
        // Leaves; each one's last entry goes up as an interior entry.
        m_level.clear();
        size_t i = 0;
        // Runs at least once so that an empty tag still gets a root, an empty leaf.
        do {
            size_t end = fillLeaf(entries, i);
            quint32 page = allocate();
            m_leafRanges.push_back({i, end, page});
            const size_t at = m_level.size();
            m_level.resize(at + iw);
            char* r = m_level.data() + at;
            // A leaf without entries arises for an empty tag alone, as the first entry of a leaf
            // fits whatever its length. Its place in the level is taken by a blank key with record
            // number 0.
            if (end > i) {
                std::memcpy(r, entries.at(end - 1), w);
            } else {
                std::memset(r, m_pad, size_t(m_kl));
                put32be(r + m_kl, 0);
            }
            put32be(r + w, page);
            i = end;
        } while (i < n);
        // A second pass, because a leaf's header names its right neighbour, whose offset is known
        // once the pages have been allocated.
        for (size_t k = 0; k < m_leafRanges.size(); ++k) {
            const auto& r = m_leafRanges[k];
            quint32 left = k ? m_leafRanges[k - 1].page : 0xFFFFFFFF;
            quint32 right = k + 1 < m_leafRanges.size() ? m_leafRanges[k + 1].page : 0xFFFFFFFF;
            writeLeaf(entries, r.begin, r.end, page(r.page), left, right, m_leafRanges.size() == 1);
        }
        // Interior levels until one node remains.
        const size_t perNode = size_t((PageSize - InteriorHeader) / (m_kl + 8));
        size_t count = m_level.size() / iw;
        while (count > 1) {
            m_up.clear();
            m_pages.clear();
            // Rounded up. With 27 entries per node, 28 entries give two nodes, and the split below
            // puts 14 in each instead of 27 and 1.
            const size_t nodes = (count + perNode - 1) / perNode;
            for (size_t k = 0; k < nodes; ++k)
                m_pages.push_back(allocate());
            for (size_t k = 0; k < nodes; ++k) {
                // Spread the entries evenly so that no node is nearly empty.
                size_t b = count * k / nodes, e = count * (k + 1) / nodes;
                char* p = page(m_pages[k]);
                put16(p, nodes == 1 ? AttrRoot : 0);
                put16(p + 2, quint16(e - b));
                put32(p + 4, k ? m_pages[k - 1] : 0xFFFFFFFF);
                put32(p + 8, k + 1 < nodes ? m_pages[k + 1] : 0xFFFFFFFF);
                std::memcpy(p + InteriorHeader, m_level.data() + b * iw, (e - b) * iw);
                // The node's last entry goes up with its page number replaced by this node's
                // offset. Reader::node relies on it: an interior key equals the last key of the
                // subtree below it.
                const size_t at = m_up.size();
                m_up.insert(m_up.end(), m_level.data() + (e - 1) * iw, m_level.data() + e * iw);
                put32be(m_up.data() + at + w, m_pages[k]);
            }
            std::swap(m_level, m_up);
            count = nodes;
        }
        // The one entry left points at the root; for a small tag this is the single leaf, and the
        // loop above did not run.
        return get32be(m_level.data() + w);
    }

    const char* bytes() const { return m_bytes.data(); }
    qint64 byteCount() const { return qint64(m_bytes.size()); }
    quint32 nextPage() const { return m_next; }

    // Adds `delta` to every page reference of a tree built from offset 0.
    void moveBy(quint32 delta)
    {
        // Neighbour offsets sit at bytes 4 and 8 in leaves and interior pages alike, and the mark
        // for no neighbour must stay as it is. Calling this twice shifts the tree twice.
        const size_t iw = size_t(m_kl) + 8;
        for (size_t at = 0; at < m_bytes.size(); at += PageSize) {
            char* p = m_bytes.data() + at;
            for (int side : {4, 8})
                if (get32(p + side) != 0xFFFFFFFF)
                    put32(p + side, get32(p + side) + delta);
            // Leaf entries hold record numbers, which must not be shifted; child pages are found
            // in interior entries alone.
            if (get16(p) & AttrLeaf)
                continue;
            char* q = p + InteriorHeader + m_kl + 4;
            for (int k = get16(p + 2); k > 0; --k, q += iw)
                put32be(q, get32be(q) + delta);
        }
        // The base moves along, so page() still finds its bytes and nextPage() now gives the
        // absolute end of the tree.
        m_first += delta;
        m_next += delta;
    }

private:
    // Entries begin up to but not including end, stored at the offset page.
    struct LeafRange {
        size_t begin, end;
        quint32 page;
    };

    int m_kl;
    char m_pad;
    int m_slack;
    int m_dupBits;
    quint32 m_first = 0;
    quint32 m_next = 0;
    std::vector<char> m_bytes; // zeroed as pages are added; capacity kept between trees
    std::vector<LeafRange> m_leafRanges;
    std::vector<quint8> m_trail, m_dup;
    std::vector<char> m_level, m_up; // interior entries of the level being built and the next
    std::vector<quint32> m_pages;

    // Growing the buffer may move it, which invalidates pointers from page(). build() therefore
    // allocates the pages of a level before it writes into the first of them. New bytes are zero,
    // so the gap in a leaf needs no clearing.
    quint32 allocate()
    {
        quint32 off = m_next;
        m_bytes.resize(m_bytes.size() + PageSize);
        m_next += PageSize;
        return off;
    }
    char* page(quint32 off) { return m_bytes.data() + (off - m_first); }

    int entryBytes(quint32 maxRecno) const { return leafEntryBytes(maxRecno, m_dupBits); }

    int trailing(const char* key) const
    {
        int t = 0;
        // The pad byte repeated eight times, to compare eight bytes at once from the end of the
        // key; the loop after it counts what remains byte by byte. A key of nothing but pad
        // returns the full key length.
        const quint64 pads = 0x0101010101010101ull * quint8(m_pad);
        for (quint64 v; t + 8 <= m_kl; t += 8) {
            std::memcpy(&v, key + m_kl - t - 8, 8);
            if (v != pads)
                break;
        }
        while (t < m_kl && key[m_kl - 1 - t] == m_pad)
            ++t;
        return t;
    }
    // Shared leading bytes with the previous key, never reaching into the
    // trailing pad of either key: readers that fill the pad with another
    // byte (some use NUL for every kind) then still rebuild the key.
    int duplicate(const char* prev, const char* key, int prevTrail, int trail) const
    {
        // With a key length of 4, "AB  " followed by "AB C" has three bytes in common, but the
        // earlier key's pad starts at 2, so the count stops at 2 and the blank is stored.
        const int limit = m_kl - std::max(trail, prevTrail);
        int d = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (quint64 a, b; d + 8 <= limit; d += 8) {
                std::memcpy(&a, prev + d, 8);
                std::memcpy(&b, key + d, 8);
                // On a little-endian machine the lowest differing bit lies in the first differing
                // byte: if bytes 0 to 2 agree, the count of zero bits is 24 to 31, and divided by
                // 8 gives 3. This does not hold for big endian, where the plain loop does the
                // work.
                if (a != b)
                    return d + std::countr_zero(a ^ b) / 8;
            }
        }
        while (d < limit && prev[d] == key[d])
            ++d;
        return d;
    }

    // End of the entries that fit one leaf starting at `begin`.
    size_t fillLeaf(const FlatEntries& entries, size_t begin) const
    {
        quint32 maxRec = 0;
        int stored = 0;
        size_t i = begin;
        for (; i < entries.size(); ++i) {
            int trail = m_trail[i];
            // A leaf must be readable on its own, so its first entry shares nothing with the
            // previous page and stores the key from its first byte. writeLeaf has to follow the
            // same rule, or the sizes counted here would be wrong.
            int dup = i > begin ? m_dup[i] : 0;
            int s = m_kl - dup - trail;
            // The widest record number sets the entry width for the whole leaf, so a larger one
            // also widens the entries already counted. With 10-byte keys, numbers up to 65535 need
            // 3 bytes and larger ones 4.
            quint32 mr = std::max(maxRec, entries.recno(i));
            int n = int(i - begin) + 1;
            // The slack is waived for the first entry, so at least one goes in and build()
            // advances: 24 bytes of header, up to 6 for the entry and up to 240 for the key stay
            // well below 512.
            if (LeafHeader + n * entryBytes(mr) + stored + s > PageSize - (n > 1 ? m_slack : 0))
                break;
            maxRec = mr;
            stored += s;
        }
        return i;
    }

    void writeLeaf(const FlatEntries& entries, size_t b, size_t e, char* p, quint32 left,
                   quint32 right, bool root)
    {
        quint32 maxRec = 0;
        for (size_t i = b; i < e; ++i)
            maxRec = std::max(maxRec, entries.recno(i));
        const int n = entryBytes(maxRec);
        // What the two counts leave over goes to the record number: 3 bytes with two counts of 4
        // bits leave 16 bits.
        const int recBits = 8 * n - 2 * m_dupBits;
        putLeafHeader(p, quint16(AttrLeaf | (root ? AttrRoot : 0)), int(e - b), left, right, n, m_dupBits);
        // Entries grow up from the header while key bytes grow down from the end of the page;
        // fillLeaf has made sure that they do not meet.
        int keyPos = PageSize;
        char* q = p + LeafHeader;
        for (size_t i = b; i < e; ++i) {
            int trail = m_trail[i];
            int dup = i > b ? m_dup[i] : 0;
            int s = m_kl - dup - trail;
            keyPos -= s;
            std::memcpy(p + keyPos, entries.at(i) + dup, size_t(s));
            // Record number in the low bits, then the shared count, then the trailing count. For
            // record 5 with 2 shared and 3 trailing bytes of a 10-byte key this is 5 + (2 << 16) +
            // (3 << 20) = 0x320005, stored low byte first as 05 00 32.
            quint64 v = quint64(entries.recno(i)) | (quint64(dup) << recBits) | (quint64(trail) << (recBits + m_dupBits));
            for (int k = 0; k < n; ++k)
                q[k] = char((v >> (8 * k)) & 0xFF);
            q += n;
        }
        // The free bytes between the last entry and the lowest key byte.
        put16(p + 12, quint16(keyPos - (q - p)));
    }
};

QByteArray treeHeader(quint32 root, int keyLength, quint8 options, bool descending, const QByteArray& expression,
                      quint32 version)
{
    // The first 512 bytes hold the fields, the second 512 the expression. Zero filling supplies
    // both the NUL after the expression and the empty text behind it, so the expression may take
    // at most 510 bytes, which CdxWriter::addTag checks.
    QByteArray h(HeaderSize, '\0');
    char* p = h.data();
    put32(p, root);
    put32(p + 4, 0);
    put32(p + 8, version);
    put16(p + 12, quint16(keyLength));
    p[14] = char(options);
    p[15] = 1;
    put16(p + 16, HeaderSize);
    put16(p + 18, PageSize);
    const int keyLen = int(expression.size()) + 1; // with its NUL
    put16(p + 502, descending ? 1 : 0);
    put16(p + 504, quint16(keyLen)); // FOR expression: an empty text right after the key expression
    put16(p + 506, 1);
    put16(p + 508, 0);
    put16(p + 510, quint16(keyLen));
    std::memcpy(p + 512, expression.constData(), size_t(expression.size()));
    return h;
}

// Expects upper case, so callers convert first. One to ten letters, digits or underscores are
// accepted, with no digit in front.
bool validName(const QByteArray& n)
{
    if (n.isEmpty() || n.size() > NameLength)
        return false;
    for (char c : n)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return !(n[0] >= '0' && n[0] <= '9');
}

// ---------------------------------------------------------------- reading

class Reader {
public:
    // Keeps a reference to the bytes, so the array must outlive the reader.
    Reader(const QByteArray& data, const QString& path) : d(data), m_path(path) {}

    QString error;

    struct Header {
        quint32 root = 0;
        quint32 version = 0;
        int keyLength = 0;
        bool descending = false;
        QString expression;
    };

    // Checks what later steps rely on: a key length from 1 to 240, and an expression that stays
    // inside the header's second half.
    std::optional<Header> header(quint32 off)
    {
        if (!validPage(off) || off + HeaderSize > quint32(d.size()))
            return fail(QStringLiteral("Kopf an Position %1 liegt außerhalb der Datei").arg(off));
        const char* p = d.constData() + off;
        Header h;
        h.root = get32(p);
        h.version = get32(p + 8);
        h.keyLength = get16(p + 12);
        h.descending = get16(p + 502) != 0;
        if (h.keyLength < 1 || h.keyLength > MaxKeyLength)
            return fail(QStringLiteral("ungültige Schlüssellänge %1").arg(h.keyLength));
        int pos = get16(p + 508), len = get16(p + 510);
        if (pos < 0 || len < 1 || pos + len > PageSize)
            return fail(QStringLiteral("ungültiger Indexausdruck im Kopf an Position %1").arg(off));
        QByteArray expr(p + 512 + pos, len);
        // The stored length counts the NUL, so the text is cut there.
        int nul = expr.indexOf('\0');
        if (nul >= 0)
            expr.truncate(nul);
        h.expression = QString::fromLatin1(expr); // ASCII in practice; no change for other bytes
        return h;
    }

    // Every entry of a tree in stored order; `pad` fills trailing counts.
    bool walk(quint32 root, int keyLength, char pad, std::vector<IndexEntry>& out)
    {
        // The pages seen are not forgotten between walks, so two trees sharing a page are refused.
        // For the same reason a tree cannot be walked twice with one Reader.
        m_kl = keyLength;
        m_pad = pad;
        return node(root, 0, out, true);
    }

private:
    const QByteArray& d;
    QString m_path;
    std::unordered_set<quint32> m_seen; // every node belongs to one tree, once
    int m_kl = 0;
    char m_pad = ' ';

    // Keeps the first reason, which is the closest to the cause. Returning nullopt lets functions
    // with an optional result report and leave in one statement.
    std::nullopt_t fail(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        return std::nullopt;
    }

    bool validPage(quint32 off) const
    {
        // Computed in 64 bits, because an offset near the top of the 32-bit range would wrap when
        // the page size is added and pass the test.
        return off % PageSize == 0 && quint64(off) + PageSize <= quint64(d.size());
    }

    // Appends the entries of a subtree in stored order. The depth limit and the set of seen pages
    // end the recursion even if child offsets form a loop.
    bool node(quint32 off, int depth, std::vector<IndexEntry>& out, bool isRoot)
    {
        if (depth > MaxDepth) {
            fail(QStringLiteral("Baum zu tief"));
            return false;
        }
        if (off < HeaderSize || !validPage(off)) {
            fail(QStringLiteral("Knoten an ungültiger Position %1").arg(off));
            return false;
        }
        if (!m_seen.insert(off).second) {
            fail(QStringLiteral("Knoten an Position %1 mehrfach verwendet").arg(off));
            return false;
        }
        const char* p = d.constData() + off;
        const quint16 attr = get16(p);
        const int count = get16(p + 2);
        // The root bit must be set on the root and on no page below it; bits beyond the two known
        // ones are refused.
        if (bool(attr & AttrRoot) != isRoot || attr > 3) {
            fail(QStringLiteral("Knoten an Position %1 hat falsche Merkmale").arg(off));
            return false;
        }
        if (attr & AttrLeaf)
            return leaf(p, off, count, out);
        // The count comes from the file and is checked before use, so that the entries read below
        // lie within the page.
        if (count < 1 || InteriorHeader + count * (m_kl + 8) > PageSize) {
            fail(QStringLiteral("innerer Knoten an Position %1 hat %2 Einträge").arg(off).arg(count));
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const char* e = p + InteriorHeader + i * (m_kl + 8);
            // Remembered to see whether the subtree added anything. An empty one is refused before
            // out.back() is used, which would otherwise be an entry of an earlier subtree or
            // missing altogether.
            const size_t before = out.size();
            if (!node(get32be(e + m_kl + 4), depth + 1, out, false))
                return false;
            // An interior key is the last key of its subtree.
            if (out.size() == before || out.back().recno != get32be(e + m_kl)
                || std::memcmp(out.back().key.constData(), e, size_t(m_kl)) != 0) {
                fail(QStringLiteral("innerer Knoten an Position %1 passt nicht zu seinen Blättern").arg(off));
                return false;
            }
        }
        return true;
    }

    bool leaf(const char* p, quint32 off, int count, std::vector<IndexEntry>& out)
    {
        std::vector<char> flat;
        int decoded = 0;
        // The page codec does the unpacking; the number of entries it found must agree with the
        // one in the page header.
        if (!decodeLeaf(p, m_kl, m_pad, flat, &decoded) || decoded != count) {
            fail(QStringLiteral("Blatt an Position %1 ist beschädigt").arg(off));
            return false;
        }
        const int w = m_kl + 4;
        for (int i = 0; i < count; ++i) {
            const char* e = flat.data() + std::size_t(i) * w;
            out.push_back({QByteArray(e, m_kl), get32be(e + m_kl)});
        }
        return true;
    }
};

bool loadFile(const QString& path, QByteArray& data, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Indexdatei %1 kann nicht geöffnet werden: %2").arg(path, f.errorString()));
        return false;
    }
    data = f.readAll();
    return true;
}

struct DirEntry {
    QString name;
    quint32 header;
};

// The directory's entries in creation order (by header offset).
std::optional<std::vector<DirEntry>> readDirectory(Reader& r, const QByteArray& data, quint32* stamp)
{
    // The smallest file has the directory's header and one page, 1536 bytes. The return statements
    // here use the comma operator: the reason is stored, then the empty result returned.
    if (data.size() < HeaderSize + PageSize)
        return r.error = QStringLiteral("Datei ist zu kurz"), std::nullopt;
    auto h = r.header(0);
    if (!h)
        return std::nullopt;
    // The directory is a tree like the others, with tag names padded to 10 bytes as keys and the
    // offsets of the tag headers in place of record numbers.
    if (h->keyLength != NameLength)
        return r.error = QStringLiteral("kein Tag-Verzeichnis am Dateianfang"), std::nullopt;
    std::vector<IndexEntry> raw;
    if (!r.walk(h->root, NameLength, ' ', raw))
        return std::nullopt;
    std::vector<DirEntry> dir;
    std::unordered_set<quint32> headers;
    for (const auto& e : raw) {
        QByteArray n = e.key;
        while (n.endsWith(' '))
            n.chop(1);
        // Lower case is accepted when reading, and the name is passed on as stored.
        if (!validName(n.toUpper()))
            return r.error = QStringLiteral("ungültiger Tag-Name im Verzeichnis"), std::nullopt;
        // Offsets below 1024 would point into the directory's own header, and two names must not
        // share one tag header.
        if (e.recno < HeaderSize || !headers.insert(e.recno).second)
            return r.error = QStringLiteral("ungültiger Verweis auf den Kopf von Tag %1")
                                 .arg(QString::fromLatin1(n)),
                   std::nullopt;
        dir.push_back({QString::fromLatin1(n), e.recno});
    }
    // The walk delivers names in key order. CdxWriter appends tags one behind the other, so
    // sorting by offset restores the order in which they were added.
    std::sort(dir.begin(), dir.end(), [](const DirEntry& a, const DirEntry& b) { return a.header < b.header; });
    if (stamp)
        *stamp = h->version;
    return dir;
}

// Used to guess numeric keys when the table's fields are not known: a bare name such as NR may be
// a numeric field, while an expression with brackets or operators does not pass.
bool isLoneName(const QString& expression)
{
    const QString e = expression.trimmed();
    if (e.isEmpty())
        return false;
    for (QChar c : e)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

QString damaged(const QString& path, const QString& why)
{
    return QStringLiteral("Indexdatei %1 ist beschädigt: %2").arg(path, why);
}

} // namespace

// Equal keys are ordered by record number, so two entries compare as equal only if both parts
// agree; readFile uses this to find repeated entries.
bool entryLess(const IndexEntry& a, const IndexEntry& b)
{
    int c = compareKeys(a.key, b.key);
    return c < 0 || (c == 0 && a.recno < b.recno);
}

void sortEntries(std::vector<IndexEntry>& entries)
{
    std::sort(entries.begin(), entries.end(), entryLess);
}

// Cuts after ten characters, so "Kundennummer" becomes "KUNDENNUMM". Longer names that agree up to
// there collide, and CdxWriter::addTag refuses the second.
QString storedTagName(const QString& name)
{
    return name.left(NameLength).toUpper();
}

struct CdxTree::Private {
    // The arguments are placeholders; build() resets the writer with the real key length and pad.
    TreeWriter writer{1, ' ', 0};
    quint32 root = 0;
    int keyLength = 0;
    bool numeric = false;
    bool sorted = false;
    bool built = false;
};

CdxTree::CdxTree() : d(std::make_unique<Private>()) {}
CdxTree::~CdxTree() = default;
CdxTree::CdxTree(CdxTree&&) noexcept = default;
CdxTree& CdxTree::operator=(CdxTree&&) noexcept = default;

bool CdxTree::build(int keyLength, bool numeric, const char* entries, std::size_t count)
{
    d->keyLength = keyLength;
    d->numeric = numeric;
    // The flags keep the reason for a failure, so that CdxWriter::addTag can later tell a wrong
    // key length from unsorted keys.
    d->built = keyLength >= 1 && keyLength <= MaxKeyLength;
    d->root = 0;
    // Key bytes, then the record number big-endian: byte order is index order.
    const size_t w = size_t(keyLength) + 4;
    // Strictly ascending is required over key and record number together, so an entry given twice
    // counts as unsorted.
    d->sorted = true;
    for (size_t i = 1; d->sorted && i < count; ++i)
        d->sorted = std::memcmp(entries + (i - 1) * w, entries + i * w, w) < 0;
    if (!d->built || !d->sorted)
        return false;
    // Built from offset 0 because the place in the file is not known yet; addTag moves the pages
    // there. An eighth of a page, 64 bytes, stays free in each leaf that holds more than one
    // entry. Numeric keys are padded with NUL, others with blanks.
    d->writer.reset(keyLength, numeric ? '\0' : ' ', 0, PageSize / 8);
    d->root = d->writer.build({entries, count, keyLength});
    return true;
}

struct CdxWriter::Private {
    QString path;
    QByteArray temp; // the file being written beside it: "<path>.XXXXXX"
    int fd = -1;
    // File offset of the next write. It runs on from put() to put() and is set back once, in
    // finish(), to overwrite the first header.
    quint64 at = 0;
    QString error;
    // Where the next tag's header goes; the first tag follows the directory header at 1024.
    quint32 next = HeaderSize;
    // The directory in the making: padded tag name as key, offset of the tag's header as record
    // number.
    std::vector<IndexEntry> dir;
    CdxTree tree; // for entries given flat
    bool failed = false;

    explicit Private(const QString& p) : path(p) {}

    // Gives up the temporary file. With fd at -1 it does nothing, so it may run again from the
    // destructor after an error or after finish().
    void drop()
    {
        if (fd < 0)
            return;
        ::close(fd);
        os::diskIo().unlink(temp.constData());
        fd = -1;
    }
    // Records the first failure, removes the temporary file and returns false for the caller to
    // pass on.
    bool bad(const QString& why)
    {
        if (!failed)
            error = QStringLiteral("Indexdatei %1 kann nicht geschrieben werden: %2").arg(path, why);
        failed = true;
        drop();
        return false;
    }
    bool badErrno() { return bad(QString::fromLocal8Bit(std::strerror(errno))); }
    bool put(const char* data, qint64 size)
    {
        // pwrite may write less than asked or be interrupted by a signal, so the rest is tried
        // again from the new offset.
        while (size > 0) {
            const ssize_t n = os::diskIo().pwrite(fd, data, hookedWriteSize(std::size_t(size)), off_t(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A return of 0 does not set errno, so a full disk is assumed for the message.
                if (n == 0)
                    errno = ENOSPC;
                return badErrno();
            }
            data += n;
            size -= n;
            at += quint64(n);
        }
        return true;
    }
};

CdxWriter::CdxWriter(const QString& path) : d(std::make_unique<Private>(path))
{
    // Beside the target, so that the rename in finish() stays within one file system and replaces
    // the old file in one step. The X's are replaced in this very buffer, which then holds the
    // real name.
    d->temp = QFile::encodeName(path) + ".XXXXXX";
    d->fd = os::diskIo().makeTemporary(d->temp.data(), O_CLOEXEC);
    if (d->fd < 0) {
        d->badErrno();
        return;
    }
    // The mode the file had, else what a new file gets.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is put back at once. With a umask of 022
        // the new file gets 0644.
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    ::fchmod(d->fd, mode);
    // Directory header first (rewritten at the end), then each tag's header
    // and tree in creation order, then the directory's own nodes.
    const QByteArray zero(HeaderSize, '\0');
    d->put(zero.constData(), zero.size());
}

// A file that was not finished is removed here; the old index file has not been touched.
CdxWriter::~CdxWriter()
{
    d->drop();
}

const QString& CdxWriter::error() const
{
    return d->error;
}

bool CdxWriter::addTag(const CdxTag& t, const char* entries, std::size_t count)
{
    if (d->failed)
        return false;
    // The result is not looked at, because the call below checks the tree's flags and reports the
    // matching error.
    d->tree.build(t.keyLength, t.numeric, entries, count);
    return addTag(t, d->tree);
}

// Consumes the tree: its pages are moved to their place in the file and written behind the tag's
// header.
bool CdxWriter::addTag(const CdxTag& t, CdxTree& tree)
{
    if (d->failed)
        return false;
    QByteArray n = storedTagName(t.name).toLatin1();
    if (!validName(n))
        return d->bad(QStringLiteral("ungültiger Tag-Name \"%1\"").arg(t.name));
    for (const auto& e : d->dir)
        if (e.key.trimmed() == n)
            return d->bad(QStringLiteral("Tag-Name \"%1\" doppelt").arg(QString::fromLatin1(n)));
    // The tree must have been built for this very tag, with the same key length and the same kind
    // of pad, since the file does not record the pad and a reader has to derive it.
    if (t.keyLength < 1 || t.keyLength > MaxKeyLength || (t.numeric && t.keyLength != NumericKeyLength)
        || !tree.d->built || tree.d->keyLength != t.keyLength || tree.d->numeric != t.numeric)
        return d->bad(QStringLiteral("ungültige Schlüssellänge in Tag %1").arg(t.name));
    QByteArray e = t.expression.toLatin1();
    // Converting back and comparing catches characters that Latin-1 cannot hold. The limit of 510
    // bytes leaves room for two NULs in the header's second half.
    if (e.isEmpty() || e.size() > PageSize - 2 || QString::fromLatin1(e) != t.expression || e.contains('\0'))
        return d->bad(QStringLiteral("ungültiger Ausdruck in Tag %1").arg(t.name));
    if (!tree.d->sorted)
        return d->bad(QStringLiteral("Schlüssel in Tag %1 nicht sortiert").arg(t.name));
    const quint32 headerAt = d->next;
    // The tree's pages follow its header.
    TreeWriter& w = tree.d->writer;
    // For the first tag the header is at 1024 and its pages start at 2048. The stored root still
    // counts from 0 and gets the same shift below.
    w.moveBy(headerAt + HeaderSize);
    // A second use would shift the pages again, so the tree must be built anew before it can be
    // added once more.
    tree.d->built = false;
    const QByteArray header = treeHeader(tree.d->root + headerAt + HeaderSize, t.keyLength, 0x60, t.descending, e, 0);
    if (!d->put(header.constData(), header.size()) || !d->put(w.bytes(), w.byteCount()))
        return false;
    // Absolute after the move, and equal to the offset at which put() goes on.
    d->next = w.nextPage();
    d->dir.push_back({n.leftJustified(NameLength, ' '), headerAt});
    return true;
}

// Completes the file and puts it under its final name. Until then a reader of the path sees the
// old file or none.
bool CdxWriter::finish(quint32 stamp)
{
    if (d->failed)
        return false;
    // Tags were added in creation order, but the directory is a tree and needs its names in key
    // order.
    sortEntries(d->dir);
    std::vector<char> dirFlat(d->dir.size() * (NameLength + 4));
    for (size_t i = 0; i < d->dir.size(); ++i) {
        std::memcpy(dirFlat.data() + i * (NameLength + 4), d->dir[i].key.constData(), NameLength);
        put32be(dirFlat.data() + i * (NameLength + 4) + NameLength, d->dir[i].recno);
    }
    // The position is known by now, so this tree is built with absolute offsets and needs no move.
    TreeWriter dw(NameLength, ' ', d->next);
    const quint32 dirRoot = dw.build({dirFlat.data(), d->dir.size(), NameLength});
    if (!d->put(dw.bytes(), dw.byteCount()))
        return false;
    // Back to the start, to put the real directory header over the zeros written by the
    // constructor.
    d->at = 0;
    const QByteArray header = treeHeader(dirRoot, NameLength, 0xE0, false, QByteArray(), stamp);
    if (!d->put(header.constData(), header.size()))
        return false;
    // On disk before it takes the old one's name.
    // On disk before it takes the old one's name, and the new name on the
    // disk before anything relies on it.
    if (!os::syncData(d->fd) || os::diskIo().rename(d->temp.constData(), QFile::encodeName(d->path).constData()) != 0
        || !os::syncFolderOf(d->path))
        return d->badErrno();
    ::close(d->fd);
    // Tells drop() that there is no temporary file left to remove.
    d->fd = -1;
    d->failed = true; // nothing more goes into this file
    return true;
}

bool CdxFile::write(const QString& path, const std::vector<CdxTag>& tags, QString* error, quint32 stamp)
{
    CdxWriter out(path);
    std::vector<char> built; // entries given as a list, in one buffer
    for (const auto& t : tags) {
        const size_t w = size_t(t.keyLength) + 4;
        // Such a length gives no usable entry size. addTag is called for its error text alone;
        // finish() then returns false and the text reaches the caller.
        if (t.keyLength < 1) {
            out.addTag(t, nullptr, 0);
            break;
        }
        const char* flat = t.flat.data();
        size_t count = t.flat.size() / w;
        // Entries come either flat, used as they are, or as a list, which is copied into the same
        // layout of key and big-endian record number. The flat form wins if both are filled.
        if (t.flat.empty()) {
            built.resize(t.entries.size() * w);
            for (size_t i = 0; i < t.entries.size(); ++i) {
                // The copy takes exactly keyLength bytes, so a shorter key would be read beyond
                // its end. Returning here lets the writer's destructor remove the temporary file.
                if (t.entries[i].key.size() != t.keyLength) {
                    setError(error, QStringLiteral("Indexdatei %1 kann nicht geschrieben werden: %2")
                                        .arg(path, QStringLiteral("Schlüssel falscher Länge in Tag %1").arg(t.name)));
                    return false;
                }
                char* at = built.data() + i * w;
                std::memcpy(at, t.entries[i].key.constData(), size_t(t.keyLength));
                put32be(at + t.keyLength, t.entries[i].recno);
            }
            flat = built.data();
            count = t.entries.size();
        } else if (t.flat.size() % w != 0) {
            setError(error, QStringLiteral("Indexdatei %1 kann nicht geschrieben werden: %2")
                                .arg(path, QStringLiteral("Schlüssel falscher Länge in Tag %1").arg(t.name)));
            return false;
        }
        // The loop is left without a message because finish() refuses after an error and the
        // writer's own text is taken below.
        if (!out.addTag(t, flat, count))
            break;
    }
    if (out.finish(stamp))
        return true;
    setError(error, out.error());
    return false;
}

// Returns names, expressions and key properties from the headers. The tags' trees are not walked,
// so damage inside them is not noticed here, and the numeric flag is not determined.
std::optional<std::vector<CdxTag>> CdxFile::readTags(const QString& path, QString* error)
{
    return readFile(path, error, nullptr, nullptr, false);
}

std::optional<std::vector<CdxTag>> CdxFile::read(const QString& path, QString* error, const QList<FieldDef>* fields,
                                                 quint32* stamp)
{
    return readFile(path, error, fields, stamp, true);
}

std::optional<std::vector<CdxTag>> CdxFile::readFile(const QString& path, QString* error,
                                                     const QList<FieldDef>* fields, quint32* stamp, bool withEntries)
{
    QByteArray data;
    if (!loadFile(path, data, error))
        return std::nullopt;
    // One reader serves the directory and the tags, so a page used by two trees is noticed across
    // the whole file.
    Reader r(data, path);
    auto dir = readDirectory(r, data, stamp);
    if (!dir) {
        setError(error, damaged(path, r.error));
        return std::nullopt;
    }
    std::vector<CdxTag> tags;
    for (const auto& e : *dir) {
        auto h = r.header(e.header);
        if (!h) {
            setError(error, damaged(path, r.error));
            return std::nullopt;
        }
        CdxTag t;
        t.name = e.name;
        t.expression = h->expression;
        t.keyLength = h->keyLength;
        t.descending = h->descending;
        if (!withEntries) {
            tags.push_back(std::move(t));
            continue;
        }
        // The pad byte is not stored in the file and follows from the kind of key. With the fields
        // at hand the expression is compiled to find out; without them the key length and a bare
        // name have to do.
        if (fields) {
            auto k = KeyExpression::compile(t.expression, *fields);
            t.numeric = k && k->isNumeric() && t.keyLength == NumericKeyLength;
        } else {
            t.numeric = t.keyLength == NumericKeyLength && isLoneName(t.expression);
        }
        if (!r.walk(h->root, t.keyLength, t.numeric ? '\0' : ' ', t.entries)) {
            // The parents hold whole keys: a wrong guess of the pad byte
            // shows there, so try the other kind before giving up.
            bool retried = false;
            if (t.keyLength == NumericKeyLength) {
                // A new reader is needed, as the first one has marked the pages it visited and
                // would refuse them as used twice.
                Reader again(data, path);
                t.entries.clear();
                if (again.walk(h->root, t.keyLength, t.numeric ? ' ' : '\0', t.entries)) {
                    t.numeric = !t.numeric;
                    retried = true;
                    // The reader keeps its first error, so the failed guess must be cleared or it
                    // would hide the reason of a later failure.
                    r.error.clear();
                }
            }
            if (!retried) {
                setError(error, damaged(path, QStringLiteral("Tag %1: %2").arg(t.name, r.error)));
                return std::nullopt;
            }
        }
        bool ascending = true;
        for (size_t i = 1; ascending && i < t.entries.size(); ++i)
            ascending = entryLess(t.entries[i - 1], t.entries[i]);
        // Disorder is forgiven for descending tags alone; in others it counts as damage.
        if (!ascending && t.descending) {
            // Some writers keep a descending tag in descending order; we
            // hand out every tag in ascending order.
            sortEntries(t.entries);
            // After sorting, neighbours can fail the strict comparison only by being equal, so
            // this finds an entry stored twice, which is still refused.
            ascending = std::adjacent_find(t.entries.begin(), t.entries.end(), [](const auto& a, const auto& b) {
                            return !entryLess(a, b);
                        }) == t.entries.end();
        }
        if (!ascending) {
            setError(error, damaged(path, QStringLiteral("Tag %1 ist nicht sortiert").arg(t.name)));
            return std::nullopt;
        }
        tags.push_back(std::move(t));
    }
    return tags;
}

} // namespace table
