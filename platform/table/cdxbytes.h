#pragma once
// Byte order helpers and layout sizes of the compound index file, shared by
// its bulk writer, its page codec and the page-backed orders.
#include <QtGlobal>

#include <algorithm>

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
    int b = 0;
    while (v) {
        ++b;
        v >>= 1;
    }
    return std::max(b, 1);
}

} // namespace table::cdx
