#pragma once
// Field positions by name, any letter case, through a hash of the folded
// names: a lookup costs about what a position does, so loops may name
// their fields.
#include "platform/table/fields.h"

#include <QAnyStringView>
#include <QtGlobal>
#include <vector>

namespace table {

class FieldNames {
public:
    void assign(const QList<FieldDef>& fields);
    // Index of the field; blanks around the name do not count. -1 when
    // there is none, Unsure for a name with letters beyond ASCII or longer
    // than the hashed names (the caller compares those the slow way).
    int find(QAnyStringView name) const;
    static constexpr int Unsure = -2;

private:
    // A name of up to 16 letters, upper case, as two words (zeros after it):
    // a lookup compares two numbers.
    struct Slot {
        quint64 lo = 0, hi = 0;
        int index = -1; // -1: free
    };
    static constexpr int Longest = 16;
    std::size_t slotOf(quint64 lo, quint64 hi) const
    {
        const quint64 h = lo * 0x9E3779B97F4A7C15ull ^ hi * 0xC2B2AE3D27D4EB4Full;
        return std::size_t(h >> 40) & m_mask;
    }
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    bool m_longNames = false; // a field's name is longer than Longest
};

} // namespace table
