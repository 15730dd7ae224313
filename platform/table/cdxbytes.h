#pragma once
// Layout sizes of the compound index file, shared by its bulk writer, its
// page codec and the page-backed orders.
#include "platform/table/byteorder.h"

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

using table::get16;
using table::get32;
using table::get32be;
using table::put16;
using table::put32;
using table::put32be;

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
