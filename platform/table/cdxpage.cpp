#include "platform/table/cdxpage.h"
#include "platform/table/cdxbytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_set>

namespace table {

namespace {

using namespace cdx;





int trailing(const char* key, int kl, char pad)
{
    int t = 0;
    while (t < kl && key[kl - 1 - t] == pad)
        ++t;
    return t;
}

// Shared leading bytes, never reaching into either key's trailing pad.
int duplicate(const char* prev, const char* key, int kl, int prevTrail, int trail)
{
    const int limit = kl - std::max(prevTrail, trail);
    int d = 0;
    while (d < limit && prev[d] == key[d])
        ++d;
    return d;
}

void setError(QString* error, const QString& text)
{
    if (error && error->isEmpty())
        *error = text;
}

// Keys are a few bytes long: word-sized moves beat a general copy here.
inline void copySmall(char* d, const char* s, int n)
{
    for (; n >= 8; n -= 8, d += 8, s += 8) {
        quint64 x;
        std::memcpy(&x, s, 8);
        std::memcpy(d, &x, 8);
    }
    for (; n > 0; --n)
        *d++ = *s++;
}

} // namespace

bool decodeLeaf(const char* p, int kl, char pad, std::vector<char>& out, int* countOut)
{
    const int count = get16(p + 2);
    const int recBits = quint8(p[20]), dupBits = quint8(p[21]), trailBits = quint8(p[22]), n = quint8(p[23]);
    if (n < 1 || n > 8 || recBits < 1 || recBits > 32 || dupBits > 8 || trailBits > 8
        || recBits + dupBits + trailBits > 8 * n || LeafHeader + count * n > CdxPageSize)
        return false;
    const int w = kl + 4;
    out.resize(std::size_t(count) * w);
    const quint64 recMask = (quint64(1) << recBits) - 1;
    const quint64 dupMask = (quint64(1) << dupBits) - 1;
    const quint64 trailMask = (quint64(1) << trailBits) - 1;
    int keyPos = CdxPageSize;
    const int floor = LeafHeader + count * n;
    for (int i = 0; i < count; ++i) {
        quint64 v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = (v << 8) | quint8(p[LeafHeader + i * n + k]);
        const quint32 recno = quint32(v & recMask);
        const int dup = int((v >> recBits) & dupMask);
        const int trail = int((v >> (recBits + dupBits)) & trailMask);
        const int stored = kl - dup - trail;
        if (stored < 0 || (i == 0 && dup > 0) || keyPos - stored < floor)
            return false;
        keyPos -= stored;
        char* e = out.data() + std::size_t(i) * w;
        if (dup)
            copySmall(e, e - w, dup);
        copySmall(e + dup, p + keyPos, stored);
        for (char* t = e + dup + stored; t < e + kl; ++t)
            *t = pad;
        e[kl] = char(recno >> 24);
        e[kl + 1] = char(recno >> 16);
        e[kl + 2] = char(recno >> 8);
        e[kl + 3] = char(recno);
    }
    *countOut = count;
    return true;
}

namespace {

quint32 recnoOf(const char* e, int kl)
{
    return get32be(e + kl);
}

} // namespace

int leafKeyBytes(const char* prev, const char* e, int kl, char pad)
{
    const int trail = trailing(e, kl, pad);
    const int dup = prev ? duplicate(prev, e, kl, trailing(prev, kl, pad), trail) : 0;
    return kl - dup - trail;
}

int leafStoredBytes(const char* entries, int count, int kl, char pad, quint32* maxRecno)
{
    const int w = kl + 4;
    quint32 maxRec = 0;
    int stored = 0, prevTrail = 0;
    for (int i = 0; i < count; ++i) {
        const char* e = entries + std::size_t(i) * w;
        maxRec = std::max(maxRec, recnoOf(e, kl));
        const int trail = trailing(e, kl, pad);
        const int dup = i ? duplicate(e - w, e, kl, prevTrail, trail) : 0;
        stored += kl - dup - trail;
        prevTrail = trail;
    }
    if (maxRecno)
        *maxRecno = maxRec;
    return stored;
}

int leafBytesFrom(int stored, int count, quint32 maxRecno, int kl)
{
    return LeafHeader + count * leafEntryBytes(maxRecno, bitsFor(quint64(kl))) + stored;
}

int leafBytes(const char* entries, int count, int kl, char pad)
{
    const int w = kl + 4;
    const int dupBits = bitsFor(quint64(kl));
    quint32 maxRec = 0;
    int stored = 0, prevTrail = 0;
    for (int i = 0; i < count; ++i) {
        const char* e = entries + std::size_t(i) * w;
        maxRec = std::max(maxRec, recnoOf(e, kl));
        const int trail = trailing(e, kl, pad);
        const int dup = i ? duplicate(e - w, e, kl, prevTrail, trail) : 0;
        stored += kl - dup - trail;
        prevTrail = trail;
    }
    return LeafHeader + count * leafEntryBytes(maxRec, dupBits) + stored;
}

bool encodeLeaf(const char* entries, int count, int kl, char pad, quint16 attributes, quint32 left, quint32 right,
                char* p)
{
    if (leafBytes(entries, count, kl, pad) > CdxPageSize)
        return false;
    const int w = kl + 4;
    const int dupBits = bitsFor(quint64(kl));
    quint32 maxRec = 0;
    for (int i = 0; i < count; ++i)
        maxRec = std::max(maxRec, recnoOf(entries + std::size_t(i) * w, kl));
    const int n = leafEntryBytes(maxRec, dupBits);
    const int recBits = 8 * n - 2 * dupBits;
    std::memset(p, 0, CdxPageSize);
    putLeafHeader(p, attributes, count, left, right, n, dupBits);
    int keyPos = CdxPageSize;
    char* q = p + LeafHeader;
    int prevTrail = 0;
    for (int i = 0; i < count; ++i) {
        const char* e = entries + std::size_t(i) * w;
        const int trail = trailing(e, kl, pad);
        const int dup = i ? duplicate(e - w, e, kl, prevTrail, trail) : 0;
        const int s = kl - dup - trail;
        keyPos -= s;
        std::memcpy(p + keyPos, e + dup, size_t(s));
        const quint64 v = quint64(recnoOf(e, kl)) | (quint64(dup) << recBits)
            | (quint64(trail) << (recBits + dupBits));
        for (int k = 0; k < n; ++k)
            q[k] = char((v >> (8 * k)) & 0xFF);
        q += n;
        prevTrail = trail;
    }
    put16(p + 12, quint16(keyPos - (q - p)));
    return true;
}

// ---------------------------------------------------------------- file

CdxPageFile::~CdxPageFile()
{
    unmap();
}

void CdxPageFile::map()
{
    unmap();
    if (m_size == 0 || !m_file.isOpen())
        return;
    void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, m_file.handle(), 0);
    if (p == MAP_FAILED)
        return;
    m_map = static_cast<const char*>(p);
    m_mapLength = m_size;
}

void CdxPageFile::unmap()
{
    if (m_map)
        ::munmap(const_cast<char*>(m_map), m_mapLength);
    m_map = nullptr;
    m_mapLength = 0;
}

bool CdxPageFile::open(const QString& path, bool writable, QString* error)
{
    unmap();
    m_file.close();
    m_file.setFileName(path);
    m_path = path;
    m_writable = writable;
    m_free.clear();
    m_diskRest = m_headOnDisk = 0;
    m_freeWritten = 0;
    m_taken.clear();
    m_staged.clear();
    // A write-protected index can still be read.
    if (writable && !m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        m_writable = false;
    if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setError(error, QStringLiteral("Indexdatei %1 kann nicht geöffnet werden: %2").arg(path, m_file.errorString()));
        return false;
    }
    m_size = quint64(m_file.size());
    m_reads = 0;
    m_end = m_size;
    // A file cut inside a page: new pages go behind the last whole one.
    m_end = (m_end + CdxPageSize - 1) / CdxPageSize * CdxPageSize;
    char head[4];
    if (read(4, head, 4)) {
        const quint32 first = get32(head);
        m_headOnDisk = first;
        // Pages are read when the first one is needed; anything that is no
        // page of this file counts as no list (0 and -1 are "none").
        if (first != CdxNoPage && first >= CdxHeaderSize && first % CdxPageSize == 0
            && quint64(first) + CdxPageSize <= m_size)
            m_diskRest = first;
    }
    return true;
}

bool CdxPageFile::read(quint32 offset, char* out, int size)
{
    if (!m_file.isOpen() || quint64(offset) + quint64(size) > m_size)
        return false;
    // Mapped once a walk reads many pages: a first touch of a mapped page
    // costs more than a read, so an open and a few searches read.
    if (quint64(offset) + quint64(size) > m_mapLength
        && (m_map ? m_size > m_mapLength + (quint64(1) << 20) : ++m_reads == MapAfterReads))
        map();
    if (quint64(offset) + quint64(size) <= m_mapLength) {
        std::memcpy(out, m_map + offset, size_t(size));
        return true;
    }
    return ::pread(m_file.handle(), out, size_t(size), off_t(offset)) == size;
}

bool CdxPageFile::write(quint32 offset, const char* data, int size)
{
    if (!m_writable || !m_file.isOpen()) {
        errno = EBADF;
        return false;
    }
    const char* p = data;
    size_t left = size_t(size);
    off_t at = off_t(offset);
    while (left > 0) {
        const ssize_t n = ::pwrite(m_file.handle(), p, left, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            // Whatever part reached the file counts for later reads.
            m_size = std::max(m_size, quint64(at));
            return false;
        }
        p += n;
        left -= size_t(n);
        at += n;
    }
    m_size = std::max(m_size, quint64(offset) + quint64(size));
    return true;
}

bool CdxPageFile::flush()
{
    return true; // every write goes straight to the file
}

bool CdxPageFile::takeFromDisk(quint32* offset)
{
    const quint32 off = m_diskRest;
    char page[CdxPageSize];
    // Our free pages hold their link and zeros; anything else, a page
    // outside the file or one handed out before (a loop) ends the list.
    bool ok = off >= CdxHeaderSize && off % CdxPageSize == 0 && !m_taken.count(off) && read(off, page);
    for (int i = 4; ok && i < 16; ++i)
        ok = page[i] == 0;
    if (!ok) {
        m_diskRest = 0;
        return false;
    }
    quint32 next = get32(page);
    if (next == CdxNoPage || next < CdxHeaderSize || next % CdxPageSize != 0 || quint64(next) + CdxPageSize > m_size)
        next = 0;
    m_diskRest = next;
    m_taken.insert(off);
    *offset = off;
    return true;
}

quint32 CdxPageFile::allocate()
{
    if (!m_free.empty()) {
        const quint32 at = m_free.back();
        m_free.pop_back();
        m_freeWritten = std::min(m_freeWritten, m_free.size());
        return at;
    }
    quint32 at = 0;
    if (m_diskRest != 0 && takeFromDisk(&at))
        return at;
    // The file grows by a step of about a sixteenth of its size (at
    // least eight pages); the pages not needed yet wait in the free list.
    // Trees whose leaves split and join back and forth then keep the file
    // at one size instead of adding a page here and there.
    const quint64 end = m_end;
    const quint64 step = std::max<quint64>(8, m_end / CdxPageSize / 16);
    for (quint64 k = step - 1; k >= 1; --k)
        m_free.push_back(quint32(end + k * CdxPageSize)); // taken in ascending order
    m_end += step * CdxPageSize;
    return quint32(end);
}

void CdxPageFile::release(quint32 offset)
{
    m_taken.erase(offset);
    m_staged.erase(offset); // its old contents no longer matter
    m_free.push_back(offset);
}

void CdxPageFile::stage(quint32 offset, const char* data, int size)
{
    m_staged[offset] = QByteArray(data, size);
}

bool CdxPageFile::writeStaged(QString* error)
{
    if (m_staged.empty() && m_freeWritten == m_free.size()
        && (m_free.empty() ? m_diskRest : m_free.back()) == m_headOnDisk)
        return true;
    // Free pages not yet linked on disk, then the list head.
    char page[CdxPageSize] = {};
    for (std::size_t i = m_freeWritten; i < m_free.size(); ++i) {
        put32(page, i == 0 ? m_diskRest : m_free[i - 1]);
        stage(m_free[i], page);
    }
    const quint32 head = m_free.empty() ? m_diskRest : m_free.back();
    if (head != m_headOnDisk) {
        char b[4];
        put32(b, head);
        stage(4, b, 4);
    }
    // In file order; runs of whole neighbouring pages go out in one call.
    constexpr int RunPages = 64;
    std::vector<char> run;
    run.reserve(std::size_t(RunPages) * CdxPageSize);
    auto it = m_staged.begin();
    while (it != m_staged.end()) {
        const quint32 start = it->first;
        run.assign(it->second.constBegin(), it->second.constEnd());
        auto next = std::next(it);
        if (it->second.size() == CdxPageSize) {
            quint32 expect = start + CdxPageSize;
            while (next != m_staged.end() && next->first == expect && next->second.size() == CdxPageSize
                   && run.size() < std::size_t(RunPages) * CdxPageSize) {
                run.insert(run.end(), next->second.constBegin(), next->second.constEnd());
                expect += CdxPageSize;
                ++next;
            }
        }
        if (!write(start, run.data(), int(run.size()))) {
            // Kept for the next attempt; the file stays marked unsaved.
            setError(error, QStringLiteral("Die Indexdatei %1 kann nicht geschrieben werden: %2")
                                .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        it = m_staged.erase(it, next);
    }
    m_freeWritten = m_free.size();
    m_headOnDisk = head;
    return true;
}

bool CdxPageFile::pokeStamp(quint32 value, quint32* previous)
{
    char b[4];
    if (previous) {
        if (!read(8, b, 4))
            return false;
        *previous = get32(b);
    }
    put32(b, value);
    return write(8, b, 4);
}

std::optional<std::vector<CdxPageFile::TagHeader>> CdxPageFile::readTags(QString* error, quint32* stamp)
{
    auto fail = [&](const QString& why) {
        setError(error, QStringLiteral("Indexdatei %1 ist beschädigt: %2").arg(m_path, why));
        return std::nullopt;
    };
    auto header = [&](quint32 off, TagHeader& h, quint32* version) -> bool {
        char b[CdxHeaderSize];
        if (off % CdxPageSize != 0 || !read(off, b, CdxHeaderSize))
            return false;
        h.header = off;
        h.root = get32(b);
        if (version)
            *version = get32(b + 8);
        h.keyLength = get16(b + 12);
        h.descending = get16(b + 502) != 0;
        const int pos = get16(b + 508), len = get16(b + 510);
        if (h.keyLength < 1 || h.keyLength > MaxKeyLength || len < 1 || pos + len > CdxPageSize)
            return false;
        QByteArray expr(b + 512 + pos, len);
        const int nul = expr.indexOf('\0');
        if (nul >= 0)
            expr.truncate(nul);
        h.expression = QString::fromLatin1(expr);
        return true;
    };
    TagHeader dir;
    quint32 version = 0;
    if (!header(0, dir, &version) || dir.keyLength != NameLength)
        return fail(QStringLiteral("kein Tag-Verzeichnis am Dateianfang"));
    // Walk the directory's tree; its keys are tag names, its record numbers header offsets.
    std::vector<TagHeader> tags;
    std::unordered_set<quint32> seen;
    std::vector<std::pair<quint32, int>> stack{{dir.root, 0}};
    std::vector<char> entries;
    char page[CdxPageSize];
    const int w = NameLength + 4;
    while (!stack.empty()) {
        const auto [off, depth] = stack.back();
        stack.pop_back();
        if (depth > 32 || off < CdxHeaderSize || off % CdxPageSize || !seen.insert(off).second
            || !read(off, page))
            return fail(QStringLiteral("Verzeichnisknoten an ungültiger Position %1").arg(off));
        const quint16 attr = get16(page);
        const int count = get16(page + 2);
        if (attr > 3 || bool(attr & 1) != (depth == 0))
            return fail(QStringLiteral("Verzeichnisknoten an Position %1 hat falsche Merkmale").arg(off));
        if (attr & 2) {
            int n = 0;
            if (!decodeLeaf(page, NameLength, ' ', entries, &n))
                return fail(QStringLiteral("Verzeichnisblatt an Position %1 ist beschädigt").arg(off));
            for (int i = 0; i < n; ++i) {
                TagHeader t;
                QByteArray name(entries.data() + i * w, NameLength);
                t.name = QString::fromLatin1(name.trimmed());
                t.header = get32be(entries.data() + i * w + NameLength);
                tags.push_back(t);
            }
            continue;
        }
        if (count < 1 || InteriorHeader + count * (NameLength + 8) > CdxPageSize)
            return fail(QStringLiteral("Verzeichnisknoten an Position %1 ist beschädigt").arg(off));
        for (int i = count - 1; i >= 0; --i)
            stack.push_back({get32be(page + InteriorHeader + i * (NameLength + 8) + NameLength + 4), depth + 1});
    }
    std::unordered_set<quint32> headers;
    for (auto& t : tags) {
        const QString name = t.name;
        if (name.isEmpty() || t.header < CdxHeaderSize || !headers.insert(t.header).second
            || !header(t.header, t, nullptr))
            return fail(QStringLiteral("ungültiger Kopf von Tag %1").arg(name));
        t.name = name;
    }
    std::sort(tags.begin(), tags.end(), [](const TagHeader& a, const TagHeader& b) { return a.header < b.header; });
    if (stamp)
        *stamp = version;
    return tags;
}

} // namespace table
