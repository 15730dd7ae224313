#pragma once
// Field positions by name, any letter case, through a hash of the folded
// names: a lookup costs about what a position does, so loops may name
// their fields.
#include "platform/table/fields.h"

#include <QAnyStringView>
#include <QByteArray>
#include <vector>

namespace table {

class FieldNames {
public:
    void assign(const QList<FieldDef>& fields);
    // Index of the field; blanks around the name do not count. -1 when
    // there is none, Unsure for a name with letters beyond ASCII (the
    // caller compares those the slow way).
    int find(QAnyStringView name) const;
    static constexpr int Unsure = -2;

private:
    std::vector<QByteArray> m_names; // upper case, by field index
    std::vector<int> m_slots;        // field index, -1 when free
    std::size_t m_mask = 0;
};

} // namespace table
