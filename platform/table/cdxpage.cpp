#include "platform/table/cdxpage.h"
#include <QFile>
#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/table/cdxbytes.h"
#include "platform/table/dbffile.h"
#include "platform/table/mapcache.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace table {

namespace {

using namespace cdx;

// Both below run for every key of every leaf written or measured: eight
// bytes at a time, the first difference found from the bits.
static_assert(std::endian::native == std::endian::little);

inline quint64 word(const char* p)
{
    quint64 x;
    std::memcpy(&x, p, 8);
    return x;
}

// The low n bytes of a word (n < 8).
inline quint64 lowBytes(quint64 x, int n)
{
    return x & ((quint64(1) << (8 * n)) - 1);
}

// A key is always followed by its four bytes of record number, so a word
// read from its start never leaves the entry for a key of four bytes or more.
[[gnu::always_inline]] inline int trailing(const char* key, int kl, char pad)
{
    const quint64 pads = 0x0101010101010101ull * quint8(pad);
    int t = 0;
    for (; kl - t >= 8; t += 8)
        if (const quint64 x = word(key + kl - t - 8) ^ pads)
            return t + (__builtin_clzll(x) >> 3);
    const int rest = kl - t;
    if (rest > 0 && kl >= 4) {
        const quint64 x = lowBytes(word(key) ^ pads, rest);
        return x ? t + rest - 1 - ((63 - __builtin_clzll(x)) >> 3) : kl;
    }
    while (t < kl && key[kl - 1 - t] == pad)
        ++t;
    return t;
}

// Shared leading bytes, never reaching into either key's trailing pad.
[[gnu::always_inline]] inline int duplicate(const char* prev, const char* key, int kl, int prevTrail, int trail)
{
    const int limit = kl - std::max(prevTrail, trail);
    int d = 0;
    for (; limit - d >= 8; d += 8)
        if (const quint64 x = word(prev + d) ^ word(key + d))
            return d + (__builtin_ctzll(x) >> 3);
    if (d < limit && d + 4 <= kl) {
        const quint64 x = lowBytes(word(prev + d) ^ word(key + d), limit - d);
        return x ? d + (__builtin_ctzll(x) >> 3) : limit;
    }
    while (d < limit && prev[d] == key[d])
        ++d;
    return d;
}

// Exactly n bytes in a few overlapping moves; the keys around stay untouched.
inline void copyExact(char* d, const char* s, int n)
{
    if (n >= 8) {
        for (int k = 0; k + 8 < n; k += 8)
            std::memcpy(d + k, s + k, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else {
        for (int k = 0; k < n; ++k)
            d[k] = s[k];
    }
}

// n bytes of c, the same way.
inline void fillExact(char* d, char c, int n)
{
    const quint64 x = 0x0101010101010101ull * quint8(c);
    if (n >= 8) {
        for (int k = 0; k + 8 < n; k += 8)
            std::memcpy(d + k, &x, 8);
        std::memcpy(d + n - 8, &x, 8);
    } else if (n >= 4) {
        std::memcpy(d, &x, 4);
        std::memcpy(d + n - 4, &x, 4);
    } else {
        for (int k = 0; k < n; ++k)
            d[k] = c;
    }
}

void setError(QString* error, const QString& text)
{
    if (error && error->isEmpty())
        *error = text;
}

} // namespace

bool decodeLeaf(const char* p, int kl, char pad, std::vector<char>& out, int* countOut, int* storedOut,
                quint32* maxRecnoOut)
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
    // Every leaf a walk or a seek reaches comes through here: an entry in
    // one eight-byte read while the page holds eight bytes from it.
    const quint64 entryMask = n == 8 ? ~quint64(0) : (quint64(1) << (8 * n)) - 1;
    // Whether each key is stored as our encoder stores it: all its pad
    // bytes trailing, all bytes it shares with the one before (short of
    // either one's pad) duplicated. Then the page's key bytes are those
    // leafStoredBytes() counts.
    bool ours = true;
    int prevTrail = 0;
    quint32 maxRecno = 0;
    for (int i = 0; i < count; ++i) {
        const char* q = p + LeafHeader + i * n;
        quint64 v = 0;
        if (q + 8 <= p + CdxPageSize) {
            v = word(q) & entryMask;
        } else {
            for (int k = n - 1; k >= 0; --k)
                v = (v << 8) | quint8(q[k]);
        }
        const quint32 recno = quint32(v & recMask);
        const int dup = int((v >> recBits) & dupMask);
        const int trail = int((v >> (recBits + dupBits)) & trailMask);
        const int stored = kl - dup - trail;
        if (stored < 0 || (i == 0 && dup > 0) || keyPos - stored < floor)
            return false;
        keyPos -= stored;
        char* e = out.data() + std::size_t(i) * w;
        copyExact(e, e - w, dup);
        copyExact(e + dup, p + keyPos, stored);
        fillExact(e + dup + stored, pad, kl - dup - stored);
        put32be(e + kl, recno);
        maxRecno = std::max(maxRecno, recno);
        if (i > 0) {
            const int limit = kl - std::max(prevTrail, trail);
            ours = ours && dup <= limit && (dup == limit || e[dup] != e[dup - w]);
        }
        ours = ours && (trail == kl || e[kl - 1 - trail] != pad);
        prevTrail = trail;
    }
    *countOut = count;
    if (storedOut)
        *storedOut = ours ? CdxPageSize - keyPos : -1;
    if (maxRecnoOut)
        *maxRecnoOut = maxRecno;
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
    quint32 maxRec = 0;
    const int stored = leafStoredBytes(entries, count, kl, pad, &maxRec);
    return leafBytesFrom(stored, count, maxRec, kl);
}

namespace {

// The key bytes the old leaf `old` stores for its first `head` and its last
// `tail` entries and for all of them, when it is a leaf laid out with the
// header `p` has now, holding both apart; false otherwise. Its entries are
// then taken as they stand.
bool keptKeyBytes(const char* old, const char* p, int head, int tail, int kl, int* headBytes, int* tailBytes,
                  int* allBytes)
{
    const int n = quint8(p[23]), recBits = quint8(p[20]), dupBits = quint8(p[21]);
    const int count = get16(old + 2);
    if (!(get16(old) & 2) || head + tail > count || std::memcmp(old + 14, p + 14, 10) != 0)
        return false;
    const quint64 dupMask = (quint64(1) << dupBits) - 1;
    int stored = 0;
    *headBytes = 0;
    int beforeTail = -1;
    const char* q = old + LeafHeader;
    for (int i = 0; i < count; ++i, q += n) {
        quint64 v;
        if (q + 8 <= old + CdxPageSize) {
            std::memcpy(&v, q, 8);
        } else {
            v = 0;
            for (int k = n - 1; k >= 0; --k)
                v = (v << 8) | quint8(q[k]);
        }
        const int dup = int((v >> recBits) & dupMask), trail = int((v >> (recBits + dupBits)) & dupMask);
        if (dup + trail > kl)
            return false;
        if (i == head)
            *headBytes = stored;
        if (i == count - tail)
            beforeTail = stored;
        stored += kl - dup - trail;
    }
    if (head == count)
        *headBytes = stored;
    *tailBytes = beforeTail < 0 ? 0 : stored - beforeTail;
    *allBytes = stored;
    return LeafHeader + count * n + stored <= CdxPageSize;
}

} // namespace

bool encodeLeaf(const char* entries, int count, int kl, char pad, quint16 attributes, quint32 left, quint32 right,
                char* p, const char* old, int unchanged, int unchangedTail, quint32 maxRecno)
{
    const int w = kl + 4;
    const int dupBits = bitsFor(quint64(kl));
    quint32 maxRec = maxRecno;
    for (int i = 0; maxRecno == 0 && i < count; ++i)
        maxRec = std::max(maxRec, recnoOf(entries + std::size_t(i) * w, kl));
    const int n = leafEntryBytes(maxRec, dupBits);
    const int recBits = 8 * n - 2 * dupBits;
    // The keys fill the page from its end down to the entries' area.
    const int floor = LeafHeader + count * n;
    if (floor > CdxPageSize)
        return false;
    putLeafHeader(p, attributes, count, left, right, n, dupBits);
    int keyPos = CdxPageSize;
    int from = 0, to = count;
    // Entries in front of the first change and behind the last one stand
    // in the old page as they would be written: taken from there (only a
    // leaf with the same layout). A key's bytes depend on the one before
    // it, so the entries behind count only from the second after a change.
    int oldCount = 0, tailBytes = 0, oldBytes = 0;
    if (unchanged < 0 || unchanged > count)
        unchanged = 0;
    if (unchangedTail < 0 || unchanged + unchangedTail > count)
        unchangedTail = 0;
    if (old && (unchanged > 0 || unchangedTail > 0)) {
        int headBytes = 0;
        oldCount = get16(old + 2);
        // The first entry behind the change has one in front of it in both pages or in neither.
        if ((unchangedTail == count) != (unchangedTail == oldCount))
            unchangedTail = 0;
        if (keptKeyBytes(old, p, unchanged, unchangedTail, kl, &headBytes, &tailBytes, &oldBytes)
            && floor + headBytes + tailBytes <= CdxPageSize) {
            std::memcpy(p + LeafHeader, old + LeafHeader, std::size_t(unchanged) * std::size_t(n));
            keyPos = CdxPageSize - headBytes;
            std::memcpy(p + keyPos, old + keyPos, std::size_t(headBytes));
            from = unchanged;
            to = count - unchangedTail;
        }
    }
    // Every changed leaf of a commit comes through here: an entry goes in
    // one eight-byte move where the free space allows (what lands past it
    // is cleared at the end or overwritten by the next one).
    char* q = p + LeafHeader + from * n;
    int prevTrail = from ? trailing(entries + std::size_t(from - 1) * w, kl, pad) : 0;
    for (int i = from; i < to; ++i) {
        const char* e = entries + std::size_t(i) * w;
        const int trail = trailing(e, kl, pad);
        const int dup = i ? duplicate(e - w, e, kl, prevTrail, trail) : 0;
        const int s = kl - dup - trail;
        if (keyPos - s < floor)
            return false;
        keyPos -= s;
        copyExact(p + keyPos, e + dup, s);
        const quint64 v = quint64(recnoOf(e, kl)) | (quint64(dup) << recBits)
            | (quint64(trail) << (recBits + dupBits));
        if (q + 8 <= p + keyPos) {
            std::memcpy(q, &v, 8);
        } else {
            for (int k = 0; k < n; ++k)
                q[k] = char((v >> (8 * k)) & 0xFF);
        }
        q += n;
        prevTrail = trail;
    }
    if (to < count) {
        // Written last: they cover what the moves above left past their entries.
        if (keyPos - tailBytes < floor)
            return false;
        keyPos -= tailBytes;
        std::memcpy(q, old + LeafHeader + std::size_t(oldCount - (count - to)) * std::size_t(n),
                    std::size_t(count - to) * std::size_t(n));
        std::memcpy(p + keyPos, old + (CdxPageSize - oldBytes), std::size_t(tailBytes));
        q += std::size_t(count - to) * std::size_t(n);
    }
    std::memset(p + floor, 0, size_t(keyPos - floor));
    put16(p + 12, quint16(keyPos - (q - p)));
    return true;
}

// ---------------------------------------------------------------- file

CdxPageFile::~CdxPageFile()
{
    releaseMapping();
    closeFile();
}

void CdxPageFile::releaseMapping()
{
    if (m_map)
        keepMapping(m_fd, m_map, m_mapLength);
    m_map = nullptr;
    m_mapLength = 0;
}

void CdxPageFile::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CdxPageFile::open(const QString& path, bool writable, QString* error)
{
    releaseMapping();
    m_windowLength = 0;
    m_lastRead = CdxNoPage;
    closeFile();
    m_path = path;
    m_writable = writable;
    m_free.clear();
    m_diskRest = m_headOnDisk = 0;
    m_freeWritten = 0;
    m_taken.clear();
    m_pieces.clear();
    m_stageBytes.clear();
    m_stageErrno = 0;
    // A write-protected index can still be read. The file itself, not a
    // QFile: an open asks the system for its size and identity once.
    const QByteArray name = QFile::encodeName(path);
    if (writable)
        m_fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        m_writable = false;
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    }
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        setError(error, QStringLiteral("Indexdatei %1 kann nicht geöffnet werden: %2").arg(path, qt_error_string(errno)));
        closeFile();
        return false;
    }
    m_size = quint64(st.st_size);
    m_identity = identityOf(st);
    if (m_size > 0 && (m_map = takeMapping(m_fd, std::size_t(m_size), m_identity)))
        m_mapLength = std::size_t(m_size);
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
    if (m_fd < 0 || quint64(offset) + quint64(size) > m_size)
        return false;
    if (quint64(offset) + quint64(size) <= m_mapLength) {
        std::memcpy(out, m_map + offset, size_t(size));
        return true;
    }
    // Orders of the file may read side by side (see IndexOrder::deferPages).
    const std::lock_guard guard(m_writeLock);
    const bool sequential = size == CdxPageSize && m_lastRead != CdxNoPage && offset == m_lastRead + CdxPageSize;
    if (size == CdxPageSize)
        m_lastRead = offset;
    if (offset >= m_windowStart && quint64(offset) + quint64(size) <= m_windowStart + m_windowLength) {
        std::memcpy(out, m_window.get() + (offset - m_windowStart), size_t(size));
        return true;
    }
    if (sequential) {
        if (!m_window)
            m_window.reset(new char[std::size_t(WindowPages) * CdxPageSize]);
        const quint64 want = std::min<quint64>(quint64(WindowPages) * CdxPageSize, m_size - offset);
        const ssize_t got = ::pread(m_fd, m_window.get(), std::size_t(want), off_t(offset));
        if (got >= size) {
            m_windowStart = offset;
            m_windowLength = std::size_t(got);
            std::memcpy(out, m_window.get(), size_t(size));
            return true;
        }
        m_windowLength = 0;
    }
    return ::pread(m_fd, out, size_t(size), off_t(offset)) == size;
}

bool CdxPageFile::write(quint32 offset, const char* data, int size)
{
    if (!m_writable || m_fd < 0) {
        errno = EBADF;
        return false;
    }
    {
        const std::lock_guard guard(m_writeLock);
        if (m_windowLength > 0 && offset < m_windowStart + m_windowLength
            && quint64(offset) + quint64(size) > m_windowStart)
            m_windowLength = 0;
    }
    const char* p = data;
    size_t left = size_t(size);
    off_t at = off_t(offset);
    m_unsynced = true;
    while (left > 0) {
        const ssize_t n = os::diskIo().pwrite(m_fd, p, hookedWriteSize(left), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            const int refused = errno;
            // Whatever part reached the file counts for later reads.
            const std::lock_guard guard(m_writeLock);
            m_size = std::max(m_size, quint64(at));
            errno = refused;
            return false;
        }
        p += n;
        left -= size_t(n);
        at += n;
    }
    const std::lock_guard guard(m_writeLock);
    m_size = std::max(m_size, quint64(offset) + quint64(size));
    return true;
}

bool CdxPageFile::flush()
{
    if (!m_writable || m_fd < 0 || !m_unsynced.exchange(false))
        return true;
    if (os::syncData(m_fd))
        return true;
    m_unsynced = true;
    return false;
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
    // Its old contents no longer matter.
    for (Piece& p : m_pieces)
        if (p.offset == offset)
            p.size = 0;
    m_free.push_back(offset);
}

void CdxPageFile::stage(quint32 offset, const char* data, int size)
{
    const std::lock_guard<std::mutex> lock(m_stageLock);
    m_pieces.push_back({offset, size, m_stageBytes.size()});
    m_stageBytes.insert(m_stageBytes.end(), data, data + size);
}

namespace {

// Bytes of one write at most; a call costs far more than copying a few pages.
constexpr std::size_t RunBytes = std::size_t(256) * CdxPageSize;
// Pages between two pieces copied rather than starting another write.
constexpr quint64 GapBytes = quint64(16) * CdxPageSize;

// Run buffers outlive the files: a buffer taken fresh costs a page fault
// per 4 KB on its first touch, more than the writes it serves.
struct RunBuffers {
    std::mutex lock;
    std::vector<std::unique_ptr<char[]>> free;
    char* take()
    {
        const std::lock_guard guard(lock);
        if (free.empty())
            return new char[RunBytes];
        char* b = free.back().release();
        free.pop_back();
        return b;
    }
    void give(char* b)
    {
        const std::lock_guard guard(lock);
        if (free.size() < 8)
            free.emplace_back(b);
        else
            delete[] b;
    }
    static RunBuffers& instance()
    {
        static auto* buffers = new RunBuffers; // never destroyed: files may close during exit
        return *buffers;
    }
};

} // namespace

CdxPageFile::Writer::Writer(CdxPageFile& file) : m_file(file), m_run(RunBuffers::instance().take()) {}

CdxPageFile::Writer::~Writer()
{
    RunBuffers::instance().give(m_run);
}

bool CdxPageFile::Writer::put(quint32 offset, const char* data, int size)
{
    if (m_errno != 0) {
        errno = m_errno;
        return false;
    }
    const quint64 from = offset, to = from + quint64(size);
    const bool joins = m_end > m_start && to - m_start <= RunBytes
                       && (from <= m_end
                           || (from - m_end <= GapBytes && from <= m_file.m_mapLength
                               && !m_file.pendingBetween(m_end, from)));
    if (!joins) {
        if (!writeRun())
            return false;
        m_start = m_end = from;
    }
    if (from > m_end)
        std::memcpy(m_run + (m_end - m_start), m_file.m_map + m_end, std::size_t(from - m_end));
    std::memcpy(m_run + (from - m_start), data, std::size_t(size));
    m_end = std::max(m_end, to);
    return true;
}

bool CdxPageFile::Writer::writeRun()
{
    if (m_end > m_start && !m_file.write(quint32(m_start), m_run, int(m_end - m_start)))
        m_errno = errno != 0 ? errno : EIO;
    m_start = m_end = 0;
    if (m_errno != 0)
        errno = m_errno;
    return m_errno == 0;
}

bool CdxPageFile::Writer::finish()
{
    return m_errno == 0 ? writeRun() : (errno = m_errno, false);
}

void CdxPageFile::markPending(quint32 offset)
{
    const std::size_t page = offset / CdxPageSize;
    if (page / 64 >= m_pending.size())
        m_pending.resize(page / 64 + 1 + m_pending.size() / 8, 0);
    m_pending[page / 64] |= quint64(1) << (page % 64);
}

void CdxPageFile::clearPending()
{
    std::fill(m_pending.begin(), m_pending.end(), 0);
}

bool CdxPageFile::pendingBetween(quint64 from, quint64 to) const
{
    for (quint64 page = from / CdxPageSize; page * CdxPageSize < to; ++page)
        if (page / 64 < m_pending.size() && (m_pending[page / 64] >> (page % 64) & 1))
            return true;
    return false;
}

void CdxPageFile::refuseStaged(int error)
{
    const std::lock_guard<std::mutex> lock(m_stageLock);
    if (m_stageErrno == 0)
        m_stageErrno = error;
}

bool CdxPageFile::writePieces()
{
    // In file order, a piece staged twice with its last bytes.
    m_order.resize(m_pieces.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](std::size_t a, std::size_t b) { return m_pieces[a].offset < m_pieces[b].offset; });
    Writer out(*this);
    for (std::size_t k = 0; k < m_order.size(); ++k) {
        const Piece& p = m_pieces[m_order[k]];
        if (p.size == 0 || (k + 1 < m_order.size() && m_pieces[m_order[k + 1]].offset == p.offset))
            continue;
        if (!out.put(p.offset, m_stageBytes.data() + p.at, p.size))
            return false;
    }
    if (!out.finish())
        return false;
    m_pieces.clear();
    m_stageBytes.clear();
    return true;
}

bool CdxPageFile::writeStaged(QString* error)
{
    const quint32 head = m_free.empty() ? m_diskRest : m_free.back();
    if (m_pieces.empty() && m_stageErrno == 0 && m_freeWritten == m_free.size() && head == m_headOnDisk)
        return true;
    auto refused = [&] {
        // Kept for the next attempt; the file stays marked unsaved.
        setError(error, QStringLiteral("Die Indexdatei %1 kann nicht geschrieben werden: %2")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    };
    if (m_stageErrno != 0) {
        errno = m_stageErrno;
        m_stageErrno = 0;
        return refused();
    }
    if (head != m_headOnDisk) {
        char b[4];
        put32(b, head);
        m_pieces.push_back({4, 4, m_stageBytes.size()});
        m_stageBytes.insert(m_stageBytes.end(), b, b + 4);
    }
    if (!writePieces())
        return refused();
    // Free pages not yet linked on disk: each holds the next one's offset
    // and zeros, written after the pages (a freed page's bytes no longer
    // count) straight from the list, in file order. A file that grows adds
    // thousands at once: staged, they would all be copied first.
    if (m_freeWritten < m_free.size()) {
        std::vector<std::pair<quint32, quint32>> links; // page, next
        links.reserve(m_free.size() - m_freeWritten);
        for (std::size_t i = m_freeWritten; i < m_free.size(); ++i)
            links.emplace_back(m_free[i], i == 0 ? m_diskRest : m_free[i - 1]);
        std::sort(links.begin(), links.end());
        Writer out(*this);
        char page[CdxPageSize] = {};
        for (const auto& [at, next] : links) {
            put32(page, next);
            if (!out.put(at, page))
                return refused();
        }
        if (!out.finish())
            return refused();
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
