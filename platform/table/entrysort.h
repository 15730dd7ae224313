#pragma once
// Sorting the entries of a tag (key bytes, then the record number big-endian)
// into index order: a radix sort over their first bytes, shared by the
// order builder and the memory orders.
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <vector>

namespace table {

// Entries of one tag to sort: the first sixteen bytes as two numbers
// decide most comparisons.
struct SortItem {
    std::uint64_t head[2];
    std::uint32_t index;
};

// Bytes `from` .. `from` + 15 of an entry of `w` bytes as two numbers,
// bytes past its end as zeros.
inline void loadHead(const char* entry, int from, int w, std::uint64_t* head)
{
    const auto* e = reinterpret_cast<const unsigned char*>(entry + from);
    const int have = w - from;
    for (int part = 0; part < 2; ++part) {
        std::uint64_t h = 0;
        if (have >= part * 8 + 8) {
            std::memcpy(&h, e + part * 8, 8);
            h = qFromBigEndian(h);
        } else {
            for (int k = part * 8; k < part * 8 + 8; ++k)
                h = (h << 8) | (k < have ? e[k] : 0);
        }
        head[part] = h;
    }
}

// Each head byte counted by its place: 16 × 256 counts.
inline void countHead(const std::uint64_t* head, std::uint32_t* counts)
{
    for (int b = 0; b < 16; ++b)
        ++counts[std::size_t(b) * 256 + ((head[b / 8] >> (8 * (7 - b % 8))) & 0xFF)];
}

// The heads of entries `from` .. `to` - 1 of `base` (`w` bytes each) into
// `items`, each with its entry's number, and counted into `counts`.
void headsOf(const char* base, std::size_t from, std::size_t to, int w, SortItem* items, std::uint32_t* counts);

// `n` items in index order by their entries in `base` from byte `from`
// on, whose heads hold bytes `from` .. `from` + 15: a radix sort over the
// heads (a byte that every head shares costs no pass; `counts` as from
// countHead, else counted here), then items whose heads agree by their next
// bytes: many in the same way, a few compared whole. The result lies in
// `items` or in `spare`, whichever is returned; heads are used up.
SortItem* sortItems(const char* base, int w, int from, SortItem* items, SortItem* spare, std::size_t n,
                    const std::uint32_t* counted = nullptr);

// The entries of `sorted` items copied from `base` into `out` in turn.
void gatherEntries(const char* base, int w, const SortItem* sorted, std::size_t n, char* out);

// Sorts `n` entries of `w` bytes (key, record number big-endian) from
// `base` into `out` in index order; `items` and `spare` are work space
// kept by the caller. Every entry ends with its own record number, so the
// order is the same whatever way it is reached.
void sortEntriesInto(const char* base, std::size_t n, int w, std::vector<SortItem>& items,
                     std::vector<SortItem>& spare, char* out);

} // namespace table
