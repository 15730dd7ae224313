#pragma once
// Byte order helpers and layout sizes of the compound index file, shared by
// its bulk writer, its page codec and the page-backed orders.
#include <QtGlobal>

#include <algorithm>
#include <bit>

namespace table::cdx {

inline constexpr int PageSize = 512;
inline constexpr int HeaderSize = 1024;
inline constexpr int NameLength = 10;
inline constexpr int MaxKeyLength = 240;
inline constexpr int LeafHeader = 24;
inline constexpr int InteriorHeader = 12;
inline constexpr int MaxDepth = 32;

inline void put16(char* p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

inline void put32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

inline void put32be(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (24 - 8 * i)) & 0xFF);
}

inline quint16 get16(const char* p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

inline quint32 get32(const char* p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16)
        | (quint32(quint8(p[3])) << 24);
}

inline quint32 get32be(const char* p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
        | quint32(quint8(p[3]));
}

// Bits needed for v, at least one.
inline int bitsFor(quint64 v)
{
    return std::max(int(std::bit_width(v)), 1);
}

// Bytes of one leaf entry (record number, duplicate and trailing counts):
// the bulk writer and the page codec choose the same width.
inline int leafEntryBytes(quint32 maxRecno, int dupBits)
{
    return std::max(3, (bitsFor(maxRecno) + 2 * dupBits + 7) / 8);
}

// The 24-byte header of a leaf page whose entries take `entryBytes` each.
inline void putLeafHeader(char* p, quint16 attributes, int count, quint32 left, quint32 right, int entryBytes,
                          int dupBits)
{
    const int recBits = 8 * entryBytes - 2 * dupBits;
    put16(p, attributes);
    put16(p + 2, quint16(count));
    put32(p + 4, left);
    put32(p + 8, right);
    put32(p + 14, recBits >= 32 ? 0xFFFFFFFFu : quint32((quint64(1) << recBits) - 1));
    p[18] = char((1 << dupBits) - 1);
    p[19] = char((1 << dupBits) - 1);
    p[20] = char(recBits);
    p[21] = char(dupBits);
    p[22] = char(dupBits);
    p[23] = char(entryBytes);
}

} // namespace table::cdx
