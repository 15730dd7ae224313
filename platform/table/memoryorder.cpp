/*
 * Keeps index entries as fixed-width byte strings in a list of blocks that, read one after the
 * other, ascend. A bulk load leaves them in one buffer, and the first insert or removal cuts it
 * into small blocks. A search picks the block by its last entry, then halves within it, so no
 * block may stay empty between calls. A position is a block number and an index in it, good only
 * until the next change. Large buffers pass through one process-wide store, from which later
 * orders draw.
 */
#include "platform/table/memoryorder.h"
#include "platform/table/entrysort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <sys/mman.h>

namespace table {

namespace {
// An insert that takes a block to 257 entries splits it into 128 and 129.
constexpr int BlockEntries = 256;
// Entries per block when blocks are filled at once: room for changes.
constexpr int FilledEntries = BlockEntries / 2 * 3 / 2;

// Whether the `n` entries of `w` bytes at `base` ascend strictly; the first
// eight bytes as one number decide most pairs.
bool inOrder(const char* base, std::size_t n, int w)
{
    // None or one entry counts as in order.
    for (std::size_t i = 1; i < n; ++i) {
        const char* a = base + (i - 1) * std::size_t(w);
        const char* b = a + w;
        if (w >= 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a, 8);
            std::memcpy(&y, b, 8);
            if (x != y) {
                // The first byte in memory must weigh most for the numbers to compare as memcmp
                // does, hence the swap on little-endian machines.
                if constexpr (std::endian::native == std::endian::little) {
                    x = __builtin_bswap64(x);
                    y = __builtin_bswap64(y);
                }
                if (x > y)
                    return false;
                continue;
            }
        }
        // Reached when the first eight bytes are equal or the entry is shorter than that. Two
        // equal entries fail too.
        if (std::memcmp(a, b, size_t(w)) >= 0)
            return false;
    }
    return true;
}

// Buffers of orders let go of, for the next orders built.
struct KeptBuffers {
    // Needed because PendingIndex gives buffers back from its own thread while others may be
    // taking them.
    std::mutex mutex;
    std::vector<std::vector<char>> buffers;
    // Sum of the capacities in `buffers`; giveBack adds to it and buffer() subtracts.
    std::size_t bytes = 0;
};
KeptBuffers& keptBuffers()
{
    // Never destroyed: orders may let go of their buffers at exit.
    static KeptBuffers* kept = new KeptBuffers;
    return *kept;
}
// Smaller buffers come as cheap from the heap; more is not kept.
constexpr std::size_t KeptMin = std::size_t(64) << 10;
constexpr std::size_t KeptLimit = std::size_t(256) << 20;
} // namespace

MemoryOrder::MemoryOrder(int keyLength)
    : m_keyLength(keyLength), m_width(keyLength + 4)
{
}

MemoryOrder::~MemoryOrder()
{
    letGo();
}

MemoryOrder::MemoryOrder(MemoryOrder&& other) noexcept
    : m_keyLength(other.m_keyLength), m_width(other.m_width), m_size(other.m_size),
      m_blocks(std::move(other.m_blocks)), m_flat(other.m_flat)
{
    // The blocks have moved out already, so this gives nothing back and only resets size and flag.
    other.clear();
}

MemoryOrder& MemoryOrder::operator=(MemoryOrder&& other) noexcept
{
    if (this != &other) {
        letGo();
        m_keyLength = other.m_keyLength;
        m_width = other.m_width;
        m_size = other.m_size;
        m_blocks = std::move(other.m_blocks);
        m_flat = other.m_flat;
        other.clear();
    }
    return *this;
}

// Leaves m_size and m_flat alone; the caller sets them or is about to replace the blocks.
void MemoryOrder::letGo()
{
    if (m_blocks.size() == 1)
        giveBack(std::move(m_blocks.front()));
    m_blocks.clear();
}

void MemoryOrder::giveBack(std::vector<char> buffer)
{
    // Capacity counts, not size, as that is the memory held. A buffer turned away is freed on
    // return.
    if (buffer.capacity() < KeptMin)
        return;
    KeptBuffers& kept = keptBuffers();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.bytes + buffer.capacity() <= KeptLimit) {
        kept.bytes += buffer.capacity();
        kept.buffers.push_back(std::move(buffer));
    }
}

std::vector<char> MemoryOrder::buffer(std::size_t bytes)
{
    std::vector<char> v;
    if (bytes >= KeptMin) {
        // The smallest kept one that holds `bytes`, unless it is twice as large.
        KeptBuffers& kept = keptBuffers();
        std::lock_guard<std::mutex> lock(kept.mutex);
        auto best = kept.buffers.end();
        // For 100 KiB a kept buffer of 150 KiB will do, but one of 200 KiB will not: its half is
        // no longer below the request.
        for (auto it = kept.buffers.begin(); it != kept.buffers.end(); ++it)
            if (it->capacity() >= bytes && it->capacity() / 2 < bytes
                && (best == kept.buffers.end() || it->capacity() < best->capacity()))
                best = it;
        if (best != kept.buffers.end()) {
            v = std::move(*best);
            kept.bytes -= v.capacity();
            kept.buffers.erase(best);
        }
    }
    if (v.capacity() < bytes) {
        // Reserving touches none of the new memory, so the advice below comes before resize()
        // writes to it.
        v.reserve(bytes);
#ifdef MADV_HUGEPAGE
        // A new one asks for huge pages: touching fresh memory page by
        // page costs more than filling it.
        constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
        const auto begin = reinterpret_cast<std::uintptr_t>(v.data());
        // Only whole 2 MiB pages inside the buffer: 6 MiB starting at 3 MiB give the range from 4
        // to 8 MiB.
        const std::uintptr_t from = (begin + Huge - 1) & ~(Huge - 1), to = (begin + bytes) & ~(Huge - 1);
        if (to > from)
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
    }
    // A reused buffer still has its old content; emptied first, it is zeroed in full by the
    // resize.
    v.clear();
    v.resize(bytes);
    return v;
}

void MemoryOrder::clear()
{
    letGo();
    m_size = 0;
    m_flat = false;
}

void MemoryOrder::assign(std::vector<char> entries, bool sorted)
{
    // Comes first so that the old buffer is back in the store when buffer() is asked below.
    clear();
    const std::size_t n = entries.size() / m_width;
    const char* base = entries.data();
    const int w = m_width;
    // Entries built or read from an index file come sorted already; others
    // are sorted into one buffer. It stays whole until the first change
    // (see unflatten).
    if (!sorted && !inOrder(base, n, w)) {
        std::vector<char> out = buffer(n * std::size_t(w));
        std::vector<SortItem> items, spare;
        sortEntriesInto(base, n, w, items, spare, out.data());
        giveBack(std::move(entries));
        entries = std::move(out);
    }
    // Cuts off an incomplete last entry: 30 bytes at width 14 leave 2 entries, 28 bytes.
    entries.resize(n * std::size_t(w));
    if (n > 0)
        m_blocks.push_back(std::move(entries));
    m_size = n;
    // Up to 256 entries already make an ordinary block and need no cutting.
    m_flat = n > std::size_t(BlockEntries);
}

void MemoryOrder::unflatten()
{
    m_flat = false;
    if (m_blocks.size() != 1)
        return;
    std::vector<std::vector<char>> blocks;
    const std::vector<char>& whole = m_blocks.front();
    const std::size_t bytes = std::size_t(FilledEntries) * m_width;
    // 1000 entries become five blocks of 192 and one of 40.
    for (std::size_t at = 0; at < whole.size(); at += bytes)
        blocks.emplace_back(whole.begin() + std::ptrdiff_t(at),
                            whole.begin() + std::ptrdiff_t(std::min(whole.size(), at + bytes)));
    // `whole` refers into m_blocks, so the copies must be finished before this.
    letGo();
    m_blocks = std::move(blocks);
}

// Finds the first entry that satisfies pred by two binary searches. It relies on pred being false
// up to some entry and true from there on; the position is invalid when no entry satisfies it.
template <class Pred>
MemoryOrder::Pos MemoryOrder::partition(Pred pred) const
{
    // First block whose last entry satisfies pred holds the answer.
    int lo = 0, hi = int(m_blocks.size());
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        const auto& b = m_blocks[mid];
        if (pred(b.data() + b.size() - m_width))
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == int(m_blocks.size()))
        return {};
    const auto& b = m_blocks[lo];
    int l = 0, h = count(lo);
    while (l < h) {
        int mid = (l + h) / 2;
        if (pred(b.data() + std::size_t(mid) * m_width))
            h = mid;
        else
            l = mid + 1;
    }
    return {lo, l};
}

// With `len` shorter than an entry only the prefix counts: this and upperBound enclose all entries
// that begin with the probe.
MemoryOrder::Pos MemoryOrder::lowerBound(const char* probe, int len) const
{
    len = qMin(len, m_width);
    return partition([&](const char* e) { return std::memcmp(e, probe, size_t(len)) >= 0; });
}

MemoryOrder::Pos MemoryOrder::upperBound(const char* probe, int len) const
{
    len = qMin(len, m_width);
    return partition([&](const char* e) { return std::memcmp(e, probe, size_t(len)) > 0; });
}

void MemoryOrder::insert(const QByteArray& key, std::uint32_t recno)
{
    if (m_flat)
        unflatten();
    QByteArray e = makeEntry(key, recno, m_keyLength);
    Pos p;
    if (m_blocks.empty()) {
        // an empty block has no last entry to compare with, so never search one
        m_blocks.emplace_back();
        p = {0, 0};
    } else {
        p = lowerBound(e.constData(), m_width);
        // Larger than every entry: it goes to the end of the last block.
        if (!p.valid())
            p = {int(m_blocks.size()) - 1, count(int(m_blocks.size()) - 1)};
    }
    auto& b = m_blocks[p.block];
    b.insert(b.begin() + std::ptrdiff_t(p.index) * m_width, e.constData(), e.constData() + m_width);
    ++m_size;
    if (count(p.block) > BlockEntries) {
        const std::size_t half = std::size_t(count(p.block) / 2) * m_width;
        std::vector<char> tail(b.begin() + std::ptrdiff_t(half), b.end());
        b.resize(half);
        // May move the blocks in memory, so `b` must not be used after it.
        m_blocks.insert(m_blocks.begin() + p.block + 1, std::move(tail));
    }
}

bool MemoryOrder::remove(const QByteArray& key, std::uint32_t recno)
{
    if (m_flat)
        unflatten();
    Pos p = find(key, recno);
    if (!p.valid())
        return false;
    auto& b = m_blocks[p.block];
    auto at = b.begin() + std::ptrdiff_t(p.index) * m_width;
    b.erase(at, at + m_width);
    --m_size;
    // partition() and last() read a block's last entry, which an empty block lacks.
    if (b.empty())
        m_blocks.erase(m_blocks.begin() + p.block);
    return true;
}

MemoryOrder::Pos MemoryOrder::first() const
{
    return m_blocks.empty() ? Pos{} : Pos{0, 0};
}

MemoryOrder::Pos MemoryOrder::last() const
{
    if (m_blocks.empty())
        return {};
    int b = int(m_blocks.size()) - 1;
    return {b, count(b) - 1};
}

MemoryOrder::Pos MemoryOrder::next(Pos p) const
{
    if (!p.valid())
        return {};
    if (p.index + 1 < count(p.block))
        return {p.block, p.index + 1};
    if (p.block + 1 < int(m_blocks.size()))
        return {p.block + 1, 0};
    return {};
}

// Before the first entry the answer is invalid; an invalid position does not wrap round to the
// last.
MemoryOrder::Pos MemoryOrder::prev(Pos p) const
{
    if (!p.valid())
        return {};
    if (p.index > 0)
        return {p.block, p.index - 1};
    if (p.block > 0)
        return {p.block - 1, count(p.block - 1) - 1};
    return {};
}

// The position must be valid, which is not checked here; the pointer holds until the order
// changes.
const char* MemoryOrder::entry(Pos p) const
{
    return m_blocks[p.block].data() + std::size_t(p.index) * m_width;
}

void MemoryOrder::appendEntries(std::vector<char>& out) const
{
    for (const auto& b : m_blocks)
        out.insert(out.end(), b.begin(), b.end());
}

} // namespace table
