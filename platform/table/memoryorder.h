#pragma once
// The entries of one index tag held in memory: (key bytes, record number)
// pairs in index order, equal keys by ascending record number. Each entry is
// stored as the key followed by the record number big-endian, so plain byte
// comparison of whole entries gives the order. Entries live in blocks of a
// few hundred, so an insert or removal moves little; entries assigned in
// order stay in the one buffer given until the first change.
#include "platform/table/orderentries.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

namespace table {

class MemoryOrder : public OrderEntries<MemoryOrder> {
public:
    explicit MemoryOrder(int keyLength = 0);
    // The buffer of an assign is kept for buffer() when the order lets it go.
    ~MemoryOrder();
    MemoryOrder(MemoryOrder&& other) noexcept;
    MemoryOrder& operator=(MemoryOrder&& other) noexcept;

    // A buffer of `bytes` to fill and assign: one that an order let go of
    // when one of about that size is kept, else a new one. Orders built
    // one after the other, and built again, touch fresh memory once.
    static std::vector<char> buffer(std::size_t bytes);
    // A buffer from buffer() that no order took, kept for the next.
    static void giveBack(std::vector<char> buffer);

    struct Pos {
        int block = -1;
        int index = 0;
        bool valid() const { return block >= 0; }
    };

    int keyLength() const { return m_keyLength; }
    int entryWidth() const { return m_width; }
    std::size_t size() const { return m_size; }

    // Replaces the content with `count` entries of entryWidth() bytes in any
    // order; `sorted`: the caller vouches that they ascend strictly.
    void assign(std::vector<char> entries, bool sorted = false);
    void insert(const QByteArray& key, std::uint32_t recno);
    bool remove(const QByteArray& key, std::uint32_t recno);
    void clear();

    Pos first() const;
    Pos last() const;
    Pos next(Pos p) const;
    Pos prev(Pos p) const;
    // First entry whose first `len` bytes are >= probe (lowerBound) or > probe
    // (upperBound); invalid when none.
    Pos lowerBound(const char* probe, int len) const;
    Pos upperBound(const char* probe, int len) const;

    const char* entry(Pos p) const;
    // Every entry in order, appended to `out` as its entryWidth() bytes.
    void appendEntries(std::vector<char>& out) const;


private:
    template <class Pred> Pos partition(Pred pred) const;
    int count(int block) const { return int(m_blocks[block].size() / m_width); }
    // The one buffer of an assign cut into blocks.
    void unflatten();
    // The one buffer of an assign given back for buffer().
    void letGo();

    int m_keyLength = 0;
    int m_width = 4;
    std::size_t m_size = 0;
    std::vector<std::vector<char>> m_blocks;
    bool m_flat = false; // one block of more than BlockEntries entries
};

} // namespace table
