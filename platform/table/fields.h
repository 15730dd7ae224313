#pragma once
// Field descriptions shared by the table file, the key expressions and the
// index: a record is the raw bytes of one DBF record (deletion flag first).
#include <QAnyStringView>
#include <QDate>
#include <QLatin1StringView>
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

// A field of a program table by its name, as data/fields.h declares it once:
// code that names a field through a constant cannot misspell it. It stands
// wherever a field name is taken.
class Field {
public:
    constexpr explicit Field(const char* name) : m_name(name) {}

    constexpr const char* name() const { return m_name; }
    constexpr QLatin1StringView view() const { return QLatin1StringView(m_name); }
    QString toString() const { return QString::fromLatin1(m_name); }
    operator QString() const { return toString(); }
    constexpr operator QAnyStringView() const { return view(); }

private:
    const char* m_name;
};

// The date in a date field's eight stored bytes "YYYYMMDD"; invalid when
// they are blank, hold anything but digits or name no day of the calendar.
inline QDate storedFieldDate(const char* p)
{
    int v[3] = {0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return {};
        int& part = v[i < 4 ? 0 : i < 6 ? 1 : 2];
        part = part * 10 + (p[i] - '0');
    }
    return QDate(v[0], v[1], v[2]);
}

// A field read or written by a name its table lacks: a fault of the code,
// not of the data. Release builds log it; the test programs fail the test.
using UnknownFieldHandler = void (*)(const QString& table, const QString& field);
// Answers the handler it replaces.
UnknownFieldHandler setUnknownFieldHandler(UnknownFieldHandler handler);
void reportUnknownField(const QString& table, const QString& field);

} // namespace table
