#pragma once
// Byte order of the numbers in the table, journal and index files: little
// endian, but for the record numbers inside index keys, which sort big
// endian.
#include <QtEndian>
#include <QtGlobal>

namespace table {

inline void put16(char* p, quint16 v) { qToLittleEndian(v, p); }
inline void put32(char* p, quint32 v) { qToLittleEndian(v, p); }
inline void put64(char* p, quint64 v) { qToLittleEndian(v, p); }
inline void put32be(char* p, quint32 v) { qToBigEndian(v, p); }

inline quint16 get16(const char* p) { return qFromLittleEndian<quint16>(p); }
inline quint32 get32(const char* p) { return qFromLittleEndian<quint32>(p); }
inline quint64 get64(const char* p) { return qFromLittleEndian<quint64>(p); }
inline quint32 get32be(const char* p) { return qFromBigEndian<quint32>(p); }

} // namespace table
