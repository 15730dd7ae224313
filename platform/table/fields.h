#pragma once
// Field descriptions shared by the table file, the key expressions and the
// index: a record is the raw bytes of one DBF record (deletion flag first).
#include <QList>
#include <QString>

namespace table {

enum class FieldType : char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L' };

struct FieldDef {
    QString name;      // upper case, at most 10 characters
    FieldType type = FieldType::Character;
    int width = 0;
    int decimals = 0;
    int offset = 0;    // byte offset inside the record (1 + widths before it)
};

// Offsets of a field list laid out after the deletion-flag byte.
inline void layoutFields(QList<FieldDef>& fields)
{
    int off = 1;
    for (auto& f : fields) {
        f.offset = off;
        off += f.width;
    }
}

// Index of a field by name, any letter case; -1 when absent.
inline int findField(const QList<FieldDef>& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace table
