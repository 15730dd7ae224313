/*
 * Builds trimmed, padded, cut and replaced copies of a text and searches in it; the arguments stay
 * unchanged. Positions lose 1 on the way into QString and gain 1 on the way out. Lengths and
 * starts out of range are caught or clamped rather than reported. Trimming removes the space
 * character only, whereas Empty also passes over tabs and line ends.
 */
#include "platform/rt/strings.h"

namespace rt {

static bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

QString RTrim(const QString& s)
{
    int n = s.size();
    while (n > 0 && isBlank(s[n - 1]))
        --n;
    return s.left(n);
}

QString Trim(const QString& s) { return RTrim(s); }

QString LTrim(const QString& s)
{
    int i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.mid(i);
}

QString AllTrim(const QString& s) { return LTrim(RTrim(s)); }

QString PadR(const QString& s, int n, QChar fill)
{
    if (n <= 0)
        return {};
    return s.size() >= n ? s.left(n) : s + QString(n - s.size(), fill);
}

QString PadL(const QString& s, int n, QChar fill)
{
    if (n <= 0)
        return {};
    // A text too long keeps its left part here too, as in PadR.
    return s.size() >= n ? s.left(n) : QString(n - s.size(), fill) + s;
}

QString PadC(const QString& s, int n, QChar fill)
{
    if (n <= 0)
        return {};
    if (s.size() >= n)
        return s.left(n);
    // An odd remainder goes to the right: "ab" in 5 places gets one fill before and two after.
    int left = (n - s.size()) / 2;
    return QString(left, fill) + s + QString(n - s.size() - left, fill);
}

QString Upper(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = c.toUpper();
    return r;
}

QString Lower(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = c.toLower();
    return r;
}

QString SubStr(const QString& s, int start, int len)
{
    // A start below 1 counts as 1 and does not shorten len; a negative len takes the rest of the
    // text.
    if (start < 1)
        start = 1;
    if (start > s.size() || len == 0)
        return {};
    return len < 0 ? s.mid(start - 1) : s.mid(start - 1, len);
}

QString Left(const QString& s, int n) { return n <= 0 ? QString() : s.left(n); }
QString Right(const QString& s, int n) { return n <= 0 ? QString() : s.right(n); }

int At(const QString& needle, const QString& haystack)
{
    if (needle.isEmpty())
        return 0;
    // indexOf gives -1 when nothing is found, so adding 1 yields 0.
    return haystack.indexOf(needle) + 1;
}

int RAt(const QString& needle, const QString& haystack)
{
    if (needle.isEmpty())
        return 0;
    return haystack.lastIndexOf(needle) + 1;
}

QString StrTran(const QString& s, const QString& find, const QString& repl)
{
    if (find.isEmpty())
        return s;
    QString r = s;
    return r.replace(find, repl);
}

QString Space(int n) { return n <= 0 ? QString() : QString(n, QLatin1Char(' ')); }

QString Replicate(const QString& s, int n)
{
    return n <= 0 ? QString() : s.repeated(n);
}

bool Empty(const QString& s)
{
    for (QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

QString Stuff(const QString& s, int start, int del, const QString& insert)
{
    QString r = s;
    // A start past the end is clamped to it, so insert is appended; Stuff("abc", 2, 1, "X") gives
    // "aXc".
    int pos = qBound(0, start - 1, int(r.size()));
    return r.replace(pos, qMax(0, del), insert);
}

} // namespace rt
