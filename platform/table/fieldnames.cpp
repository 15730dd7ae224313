/*
 * Finds a field's index by packing its upper-case name into two 64-bit words and probing an
 * open-addressed table. assign() builds the table and find() packs the sought name the same way,
 * so both must agree on folding, zero padding and byte order. Names the words cannot represent are
 * answered with Unsure where a field might still match.
 */
#include "platform/table/fieldnames.h"

#include <cstring>

namespace table {

namespace {

unsigned unit(QChar c) { return c.unicode(); }
unsigned unit(QLatin1Char c) { return c.unicode(); }
unsigned unit(char c) { return static_cast<unsigned char>(c); }

constexpr quint64 Ones = 0x0101010101010101ull;

// Letters a-z of eight ASCII bytes made capitals, all at once.
quint64 upper(quint64 x)
{
    const quint64 fromA = x + (0x80 - 'a') * Ones; // top bit: byte >= 'a'
    const quint64 pastZ = x + (0x80 - 'z' - 1) * Ones; // top bit: byte > 'z'
    return x - (((fromA & ~pastZ) & (0x80 * Ones)) >> 2);
}

} // namespace

void FieldNames::assign(const QList<FieldDef>& fields)
{
    // A power of two lets the mask replace a modulo. At most half the slots fill (5 fields get
    // 16), so a free slot always ends a probe.
    std::size_t size = 8;
    while (size < std::size_t(fields.size()) * 2)
        size *= 2;
    m_slots.assign(size, Slot{});
    m_mask = size - 1;
    m_longNames = false;
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray n = fields[i].name.toUpper().toLatin1();
        if (n.size() > Longest || n.isEmpty()) {
            m_longNames = m_longNames || n.size() > Longest;
            continue;
        }
        char bytes[Longest] = {};
        std::memcpy(bytes, n.constData(), std::size_t(n.size()));
        quint64 lo, hi;
        std::memcpy(&lo, bytes, 8);
        std::memcpy(&hi, bytes + 8, 8);
        for (std::size_t at = slotOf(lo, hi);; at = (at + 1) & m_mask) {
            Slot& s = m_slots[at];
            if (s.index < 0) {
                s = Slot{lo, hi, i};
                break;
            }
            if (s.lo == lo && s.hi == hi)
                break; // a name given twice: the first one counts
        }
    }
}

int FieldNames::find(QAnyStringView name) const
{
    // Before assign() there are no slots to probe.
    if (m_slots.empty())
        return -1;
    return name.visit([this](auto s) -> int {
        qsizetype b = 0, e = s.size();
        while (b < e && unit(s[b]) == ' ')
            ++b;
        while (e > b && unit(s[e - 1]) == ' ')
            --e;
        const qsizetype n = e - b;
        if (n == 0)
            return -1;
        if (n > Longest)
            return m_longNames ? Unsure : -1;
        // Gathered in registers: bytes stored one by one and read back as
        // a word would stall the read.
        quint64 lo = 0, hi = 0;
        unsigned wide = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned c = unit(s[b + i]);
            wide |= c;
            // The first letter goes into the lowest byte, matching the words assign() copies on a
            // little-endian machine.
            if (i < 8)
                lo |= quint64(c) << (8 * i);
            else
                hi |= quint64(c) << (8 * (i - 8));
        }
        // Tested before folding: a wider character would have spilled into neighbouring bytes, and
        // upper() takes ASCII only.
        if (wide > 127)
            return Unsure;
        lo = upper(lo);
        hi = upper(hi);
        for (std::size_t at = slotOf(lo, hi);; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            // A free slot's index is -1, so it doubles as the answer for a missing name.
            if (slot.index < 0 || (slot.lo == lo && slot.hi == hi))
                return slot.index;
        }
    });
}

} // namespace table
