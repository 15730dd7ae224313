/*
 * Puts fixed-width entries into byte order without moving them until the end: small items carrying
 * sixteen leading bytes and an entry number are sorted, then the entries are copied out in that
 * order. sortEntriesInto() runs the whole path, and its single histogram serves all passes because
 * reordering items never changes the counts. Ties on the sixteen bytes go on to the next bytes of
 * the entries in `base`, which must therefore stay unchanged throughout.
 */
#include "platform/table/entrysort.h"

#include <algorithm>

namespace table {

// Adds to `counts` without clearing it, so the caller zeroes it first. The first item written is
// items[0] even when `from` is not 0.
void headsOf(const char* base, std::size_t from, std::size_t to, int w, SortItem* items, std::uint32_t* counts)
{
    for (std::size_t i = from; i < to; ++i, ++items) {
        items->index = std::uint32_t(i);
        loadHead(base + i * std::size_t(w), 0, w, items->head);
        if (counts)
            countHead(items->head, counts);
    }
}

SortItem* sortItems(const char* base, int w, int from, SortItem* items, SortItem* spare, std::size_t n,
                    const std::uint32_t* counted)
{
    if (n < 2)
        return items;
    std::vector<std::uint32_t> own;
    if (!counted) {
        own.assign(16 * 256, 0);
        for (std::size_t i = 0; i < n; ++i)
            countHead(items[i].head, own.data());
        counted = own.data();
    }
    const std::uint32_t* counts = counted;
    SortItem* src = items;
    SortItem* dst = spare;
    // Last byte first: each pass is stable, so ties keep the order of the less significant bytes
    // already sorted.
    for (int b = 15; b >= 0; --b) {
        const int part = b / 8, shift = 8 * (7 - b % 8);
        const std::uint32_t* c = counts + std::size_t(b) * 256;
        // One bucket holding all n items means the byte is shared, and the pass would change
        // nothing.
        if (c[(src[0].head[part] >> shift) & 0xFF] == n)
            continue;
        std::uint32_t at[256];
        std::uint32_t sum = 0;
        // Counts become start positions: counts 2, 0, 3 give 0, 2, 2.
        for (int k = 0; k < 256; ++k) {
            at[k] = sum;
            sum += c[k];
        }
        for (std::size_t i = 0; i < n; ++i)
            dst[at[(src[i].head[part] >> shift) & 0xFF]++] = src[i];
        std::swap(src, dst);
    }
    const int next = from + 16;
    if (w <= next)
        return src;
    // After an odd number of passes the result lies in `spare`; the other buffer is then free for
    // the recursion.
    SortItem* other = src == items ? spare : items;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && src[j].head[0] == src[i].head[0] && src[j].head[1] == src[i].head[1])
            ++j;
        if (j - i > 1 && j - i < 1024) {
            // A few: compared whole.
            std::sort(src + i, src + j, [base, w, next](const SortItem& a, const SortItem& b) {
                return std::memcmp(base + std::size_t(a.index) * w + next, base + std::size_t(b.index) * w + next,
                                   size_t(w - next)) < 0;
            });
        } else if (j - i > 1) {
            // Heads are reloaded with the next sixteen bytes. A result left in the other buffer is
            // copied back, so the whole order stays in `src`.
            for (std::size_t k = i; k < j; ++k)
                loadHead(base + std::size_t(src[k].index) * w, next, w, src[k].head);
            const SortItem* done = sortItems(base, w, next, src + i, other + i, j - i);
            if (done != src + i)
                std::copy(done, done + (j - i), src + i);
        }
        i = j;
    }
    return src;
}

void gatherEntries(const char* base, int w, const SortItem* sorted, std::size_t n, char* out)
{
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(out + i * std::size_t(w), base + std::size_t(sorted[i].index) * w, size_t(w));
}

void sortEntriesInto(const char* base, std::size_t n, int w, std::vector<SortItem>& items,
                     std::vector<SortItem>& spare, char* out)
{
    items.resize(n);
    spare.resize(n);
    std::vector<std::uint32_t> counts(16 * 256, 0);
    headsOf(base, 0, n, w, items.data(), counts.data());
    gatherEntries(base, w, sortItems(base, w, 0, items.data(), spare.data(), n, counts.data()), n, out);
}

} // namespace table
