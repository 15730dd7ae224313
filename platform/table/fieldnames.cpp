#include "platform/table/fieldnames.h"

#include <cstring>

namespace table {

namespace {

unsigned unit(QChar c) { return c.unicode(); }
unsigned unit(QLatin1Char c) { return c.unicode(); }
unsigned unit(char c) { return static_cast<unsigned char>(c); }

constexpr int Longest = 32;

} // namespace

void FieldNames::assign(const QList<FieldDef>& fields)
{
    m_names.clear();
    std::size_t size = 8;
    while (size < std::size_t(fields.size()) * 2)
        size *= 2;
    m_slots.assign(size, -1);
    m_mask = size - 1;
    for (int i = 0; i < fields.size(); ++i) {
        m_names.push_back(fields[i].name.toUpper().toLatin1());
        const QByteArray& n = m_names.back();
        if (n.size() > Longest)
            continue;
        unsigned h = 0;
        for (char c : n)
            h = h * 31 + static_cast<unsigned char>(c);
        for (std::size_t at = h & m_mask;; at = (at + 1) & m_mask) {
            if (m_slots[at] < 0) {
                m_slots[at] = i;
                break;
            }
            if (m_names[std::size_t(m_slots[at])] == n)
                break; // a name given twice: the first one counts
        }
    }
}

int FieldNames::find(QAnyStringView name) const
{
    if (m_slots.empty())
        return -1;
    return name.visit([this](auto s) -> int {
        qsizetype b = 0, e = s.size();
        while (b < e && unit(s[b]) == ' ')
            ++b;
        while (e > b && unit(s[e - 1]) == ' ')
            --e;
        const qsizetype n = e - b;
        if (n == 0 || n > Longest)
            return -1;
        char folded[Longest];
        unsigned h = 0;
        for (qsizetype i = 0; i < n; ++i) {
            unsigned c = unit(s[b + i]);
            if (c >= 'a' && c <= 'z')
                c -= 'a' - 'A';
            else if (c > 127)
                return Unsure;
            folded[i] = char(c);
            h = h * 31 + c;
        }
        for (std::size_t at = h & m_mask;; at = (at + 1) & m_mask) {
            const int i = m_slots[at];
            if (i < 0)
                return -1;
            const QByteArray& stored = m_names[std::size_t(i)];
            if (stored.size() == n && std::memcmp(stored.constData(), folded, std::size_t(n)) == 0)
                return i;
        }
    });
}

} // namespace table
