#pragma once
// The entries of one index tag held in memory: (key bytes, record number)
// pairs in index order, equal keys by ascending record number. Each entry is
// stored as the key followed by the record number big-endian, so plain byte
// comparison of whole entries gives the order. Entries live in blocks of a
// few hundred, so an insert or removal moves little.
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

namespace table {

class MemoryOrder {
public:
    explicit MemoryOrder(int keyLength = 0);

    struct Pos {
        int block = -1;
        int index = 0;
        bool valid() const { return block >= 0; }
    };

    int keyLength() const { return m_keyLength; }
    int entryWidth() const { return m_width; }
    std::size_t size() const { return m_size; }

    // Replaces the content with `count` entries of entryWidth() bytes in any order.
    void assign(std::vector<char> entries);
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
    // The entry itself; invalid when absent.
    Pos find(const QByteArray& key, std::uint32_t recno) const;

    const char* entry(Pos p) const;
    QByteArray key(Pos p) const;
    std::uint32_t recno(Pos p) const;

    // Every entry in order.
    void forEach(const std::function<void(const char* key, std::uint32_t recno)>& fn) const;
    // Every entry in order, appended to `out` as its entryWidth() bytes.
    void appendEntries(std::vector<char>& out) const;

private:
    QByteArray makeEntry(const QByteArray& key, std::uint32_t recno) const;
    template <class Pred> Pos partition(Pred pred) const;
    int count(int block) const { return int(m_blocks[block].size() / m_width); }

    int m_keyLength = 0;
    int m_width = 4;
    std::size_t m_size = 0;
    std::vector<std::vector<char>> m_blocks;
};

} // namespace table
