/*
 * Converts between Unicode and Windows-1252 through one 32-entry table for the bytes 0x80 to 0x9F;
 * the other bytes equal their code points. Encoding searches the same table backwards, so the two
 * directions cannot drift apart.
 */
#include "platform/rt/cp1252.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace rt {

namespace {
// 0x80..0x9F; 0 marks the five undefined bytes, which map to the C1 controls.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char16_t toUnicode(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F) {
        char16_t u = kHigh[b - 0x80];
        // 0x80 gives U+20AC, while the undefined 0x81 gives U+0081, so every byte survives a round
        // trip.
        return u ? u : char16_t(b);
    }
    return char16_t(b);
}
} // namespace

QString fromCp1252(const char* data, int size)
{
    QString s(size, Qt::Uninitialized);
    QChar* out = s.data(); // once: indexing would check for a shared copy per character
    for (int i = 0; i < size; ++i)
        out[i] = QChar(toUnicode(static_cast<unsigned char>(data[i])));
    return s;
}

QString fromCp1252(const QByteArray& bytes)
{
    return fromCp1252(bytes.constData(), int(bytes.size()));
}

int cp1252Byte(QChar c)
{
    char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    // U+0081 goes back to 0x81, but U+0080 has no byte, since 0x80 is taken by U+20AC.
    if (u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0)
        return u;
    return -1;
}

bool isCp1252(QChar c)
{
    return cp1252Byte(c) >= 0;
}

bool toCp1252Into(const QString& text, char* out, int width)
{
    const QChar* in = text.constData();
    const int n = int(text.size());
    const int kept = std::min(n, width);
    // Runs over the whole text, not just the part kept, so a character without a byte fails the
    // call even beyond `width`.
    for (int i = 0; i < n; ++i) {
        const char16_t u = in[i].unicode();
        const int b = u < 0x80 ? int(u) : cp1252Byte(in[i]);
        if (b < 0)
            return false;
        if (i < kept)
            out[i] = char(b);
    }
    // With "abc" and a width of 5, two blanks follow; a text that fills the width adds none.
    std::memset(out + kept, ' ', std::size_t(width - kept));
    return true;
}

std::optional<QByteArray> toCp1252(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    if (!toCp1252Into(text, out.data(), int(out.size())))
        return std::nullopt;
    return out;
}

} // namespace rt
