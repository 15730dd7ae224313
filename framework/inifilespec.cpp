/*
 * Reads and edits an INI file line by line, with no cache: each read or edit loads the file anew.
 * parse classifies one line at a time, findSection and findKey answer line positions, and edits
 * change the list of lines and hand it to write along with the Content it came from. Comments,
 * order and blank lines outside the edit thus survive. Reads that find nothing give empty values
 * or 0; edits return the object for chaining and leave their success in m_lastWriteOk, which the
 * next edit overwrites.
 */
#include "framework/inifilespec.h"

#include "platform/os/filesync.h"
#include "platform/os/paths.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/strings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <limits>

namespace {

enum class Kind { Blank, Comment, Section, Key };

struct Line {
    Kind kind = Kind::Blank;
    QString name;   // section or key name
    QString value;  // key value, blanks and enclosing quotes removed
};

// Only a leading ";" makes a comment; one inside a value belongs to the value. The first "="
// splits the line, so Pfad = "a=b" gives the key Pfad with the value a=b.
Line parse(const QString& text)
{
    Line l;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return l;
    if (t.startsWith(QLatin1Char(';'))) {
        l.kind = Kind::Comment;
        return l;
    }
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        // A "[" line without "]" is no section header; the profile functions
        // ignore it the same way.
        if (close < 0) {
            l.kind = Kind::Comment;
            return l;
        }
        l.kind = Kind::Section;
        l.name = t.mid(1, close - 1).trimmed();
        return l;
    }
    l.kind = Kind::Key;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) {
        l.name = t;
        return l;
    }
    l.name = t.left(eq).trimmed();
    QString v = t.mid(eq + 1).trimmed();
    // The length check keeps a lone quote mark from counting as both the opening and the closing
    // one. The two must be alike: "a' keeps its quotes.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    l.value = v;
    return l;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Lines [begin, end) of the first section of that name; begin is the header
// line. Both -1 when the section is missing.
QPair<int, int> findSection(const QStringList& lines, const QString& section)
{
    const QString name = section.trimmed();
    for (int i = 0; i < lines.size(); ++i) {
        const Line l = parse(lines[i]);
        if (l.kind != Kind::Section || !same(l.name, name))
            continue;
        // The range runs to the next header or the end of the file: for the lines [A], x=1, blank,
        // [B] section A is {0, 3}.
        int end = i + 1;
        while (end < lines.size() && parse(lines[end]).kind != Kind::Section)
            ++end;
        return {i, end};
    }
    return {-1, -1};
}

int findKey(const QStringList& lines, QPair<int, int> range, const QString& key)
{
    const QString name = key.trimmed();
    // Starts below the header. The range {-1, -1} of a missing section runs no pass and gives -1;
    // of two equal keys the first wins.
    for (int i = range.first + 1; i < range.second; ++i) {
        const Line l = parse(lines[i]);
        if (l.kind == Kind::Key && same(l.name, name))
            return i;
    }
    return -1;
}

bool hasLineBreak(const QString& s)
{
    for (QChar c : s) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0) || c == QChar(0x2028) || c == QChar(0x2029)
            || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85))
            return true;
    }
    return false;
}

bool validSection(const QString& section)
{
    const QString t = section.trimmed();
    return !t.isEmpty() && !hasLineBreak(t) && !t.contains(QLatin1Char(']'));
}

bool validKey(const QString& key)
{
    // A written key must parse back as the same key: "a=b" with value 1 would be read as key a
    // with value b=1, and a leading "[" or ";" would turn the line into a header or a comment.
    const QString t = key.trimmed();
    return !t.isEmpty() && !hasLineBreak(t) && !t.contains(QLatin1Char('=')) && !t.startsWith(QLatin1Char('['))
        && !t.startsWith(QLatin1Char(';'));
}

QString decode(const QByteArray& raw)
{
    QByteArrayView bytes(raw);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Stateless makes a sequence cut off at the end count as an error. One bad sequence sends the
    // whole file through CP1252, so a file is read in one encoding, not a mix of two.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return rt::fromCp1252(raw);
    return text;
}

} // namespace

INIFILESPEC::INIFILESPEC(const QString& fileName)
{
    // A bare name is tied to the current directory here, so a later change of directory does not
    // move the file. Names with a slash or a drive stay as given, apart from backslashes turned
    // into slashes.
    QString name = fileName.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!name.contains(QLatin1Char('/')) && !(name.size() >= 2 && name[1] == QLatin1Char(':')))
        name = QDir::currentPath() + QLatin1Char('/') + name;
    m_fullPath = name;
}

QString INIFILESPEC::DRIVE() const
{
    if (m_fullPath.size() >= 2 && m_fullPath[1] == QLatin1Char(':'))
        return m_fullPath.left(2);
    return {};
}

QString INIFILESPEC::PATH() const
{
    // For C:/Daten/a.b.ini DRIVE gives C:, PATH gives /Daten/ and FILENAME gives a.b, which is all
    // before the last dot.
    const int slash = m_fullPath.lastIndexOf(QLatin1Char('/'));
    QString p = slash < 0 ? QString() : m_fullPath.left(slash + 1);
    if (!DRIVE().isEmpty())
        p = p.mid(2);
    return p;
}

QString INIFILESPEC::FILENAME() const
{
    return QFileInfo(m_fullPath).completeBaseName();
}

// A missing file is no error: it gives no lines, and write may create it. A file that is there but
// cannot be read sets `unreadable`, and write then refuses.
INIFILESPEC::Content INIFILESPEC::read() const
{
    Content c;
    QFile f(os::resolve(m_fullPath));
    const QFileInfo info(f.fileName());
    if (!info.exists())
        return c;
    // Written over, a file we could not read would keep only the key written.
    if (!info.isFile() || !f.open(QIODevice::ReadOnly) || !readContents(f, c.raw) || f.error() != QFileDevice::NoError) {
        c.raw.clear();
        c.unreadable = true;
        return c;
    }
    c.exists = true;
    c.crlf = c.raw.contains("\r\n");
    QString text = decode(c.raw);
    // CRLF goes first, or each one would turn into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    c.lines = text.split(QLatin1Char('\n'));
    // The final line break yields one empty last element; kept, it would add a blank line to the
    // file on each write.
    if (!c.lines.isEmpty() && c.lines.last().isEmpty())
        c.lines.removeLast();
    return c;
}

bool INIFILESPEC::readContents(QIODevice& device, QByteArray& contents) const
{
    contents = device.readAll();
    return device.atEnd();
}

bool INIFILESPEC::writeContents(QIODevice& device, const QByteArray& contents)
{
    return device.write(contents) == contents.size();
}

bool INIFILESPEC::writeBytes(const QByteArray& bytes)
{
    QBuffer staged;
    staged.open(QIODevice::WriteOnly);
    if (!writeContents(staged, bytes))
        return false; // the old file stays
    // It may hold the user key: readable by the owner only, also when an
    // older file was readable by others.
    return os::replaceFileSynced(os::resolve(m_fullPath), 0600, os::asContents(staged.data()), nullptr);
}

bool INIFILESPEC::write(const Content& old, const QStringList& lines)
{
    if (old.unreadable)
        return false;
    const QString eol = old.exists ? QString::fromLatin1(old.crlf ? "\r\n" : "\n")
#ifdef Q_OS_WIN
                                   : QStringLiteral("\r\n");
#else
                                   : QStringLiteral("\n");
#endif
    QString text;
    for (const QString& l : lines)
        text += l + eol;
    const QByteArray bytes = text.toUtf8();
    // Unchanged bytes are not written again and count as success, and an empty result does not
    // create a missing file. A file with a byte order mark does differ, as decode drops the mark,
    // and is rewritten without it.
    if (old.exists ? bytes == old.raw : bytes.isEmpty())
        return true;
    return writeBytes(bytes);
}

INIFILESPEC& INIFILESPEC::DELETEENTRY(const QString& section, const QString& key)
{
    m_lastWriteOk = false;
    if (!validSection(section) || !validKey(key))
        return *this;
    const Content c = read();
    QStringList lines = c.lines;
    const auto range = findSection(lines, section);
    if (range.first < 0) {
        m_lastWriteOk = !c.unreadable;
        return *this;
    }
    int end = range.second;
    // After a removal the next line has moved to `i`, so only the end shrinks. The loop runs on,
    // so a key that occurs twice goes completely.
    for (int i = range.first + 1; i < end;) {
        const Line l = parse(lines[i]);
        if (l.kind == Kind::Key && same(l.name, key.trimmed())) {
            lines.removeAt(i);
            --end;
        } else {
            ++i;
        }
    }
    m_lastWriteOk = write(c, lines);
    return *this;
}

INIFILESPEC& INIFILESPEC::DELETESECTION(const QString& section)
{
    m_lastWriteOk = false;
    if (!validSection(section))
        return *this;
    const Content c = read();
    // A section's range reaches to the next header, so comments standing just above that header go
    // with it.
    QStringList lines = c.lines;
    // Every section of that name goes, so none of it is read afterwards.
    for (auto range = findSection(lines, section); range.first >= 0; range = findSection(lines, section))
        lines.erase(lines.begin() + range.first, lines.begin() + range.second);
    m_lastWriteOk = write(c, lines);
    return *this;
}

QList<QPair<QString, QString>> INIFILESPEC::GETSECTION(const QString& section) const
{
    QList<QPair<QString, QString>> result;
    const QStringList lines = read().lines;
    const auto range = findSection(lines, section);
    if (range.first < 0)
        return result;
    // One pass: a key that occurs twice is listed twice, with the value
    // reads see (its first line's).
    QHash<QString, QString> firstValue;
    firstValue.reserve(range.second - range.first);
    for (int i = range.first + 1; i < range.second; ++i) {
        const Line l = parse(lines[i]);
        if (l.kind != Kind::Key || l.name.isEmpty())
            continue;
        auto it = firstValue.constFind(l.name.toCaseFolded());
        if (it == firstValue.cend())
            it = firstValue.insert(l.name.toCaseFolded(), rt::Trim(l.value));
        result.append({l.name, *it});
    }
    return result;
}

QString INIFILESPEC::GETSTRINGUPPER(const QString& section, const QString& key) const
{
    return rt::Upper(GETSTRING(section, key));
}

INIFILESPEC& INIFILESPEC::WRITEINT(const QString& section, const QString& key, int number)
{
    return WRITESTRING(section, key, QString::number(number));
}

INIFILESPEC& INIFILESPEC::WRITESTRING(const QString& section, const QString& key, const QString& value)
{
    return WRITESTRINGS(section, {{key, value}});
}

INIFILESPEC& INIFILESPEC::WRITESTRINGS(const QString& section, const QList<QPair<QString, QString>>& entries)
{
    m_lastWriteOk = false;
    if (!validSection(section))
        return *this;
    // A line break would let a value start a new key or section.
    for (const auto& [key, value] : entries)
        if (!validKey(key) || hasLineBreak(value))
            return *this;
    const Content c = read();
    QStringList lines = c.lines;
    const QString sectionName = section.trimmed();
    for (const auto& [key, value] : entries) {
        const QString keyName = key.trimmed();
        // Searched anew for each entry, as inserting shifts the lines and the first entry may have
        // created the section the next one goes into.
        const auto range = findSection(lines, sectionName);
        if (range.first < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(QLatin1Char('[') + sectionName + QLatin1Char(']'));
            lines.append(keyName + QLatin1Char('=') + value);
            continue;
        }
        const int at = findKey(lines, range, keyName);
        if (at >= 0) {
            // The key keeps the spelling it has in the file.
            lines[at] = parse(lines[at]).name + QLatin1Char('=') + value;
        } else {
            // A new key goes below the section's last non-blank line, so the blank lines before
            // the next header stay there: with [A], x=1, blank, [B] `insert` falls from 3 to 2.
            int insert = range.second;
            while (insert - 1 > range.first && lines[insert - 1].trimmed().isEmpty())
                --insert;
            lines.insert(insert, keyName + QLatin1Char('=') + value);
        }
    }
    m_lastWriteOk = write(c, lines);
    return *this;
}

// Reads an optional sign and the digits after it, and stops at the first other character: "12
// Tage" gives 12, "abc" and a missing key give 0.
int INIFILESPEC::GETINT(const QString& section, const QString& key) const
{
    const QString v = GETSTRING(section, key);
    int i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+')))
        negative = v[i++] == QLatin1Char('-');
    qint64 n = 0;
    for (; i < v.size() && v[i].isDigit() && v[i].unicode() < 128; ++i) {
        n = n * 10 + (v[i].unicode() - '0');
        // The limit is one above the largest int so that -2147483648 is still reached; stopping
        // here also keeps `n` from overflowing on long digit strings. 99999999999 stops at
        // 9999999999 and is cut to 2147483647.
        if (n > qint64(std::numeric_limits<int>::max()) + 1)
            break;
    }
    if (negative)
        n = -n;
    if (n > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(n);
}

QString INIFILESPEC::GETSTRING(const QString& section, const QString& key) const
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return {};
    const QStringList lines = read().lines;
    const auto range = findSection(lines, section);
    if (range.first < 0)
        return {};
    const int at = findKey(lines, range, key);
    return at < 0 ? QString() : rt::Trim(parse(lines[at]).value);
}

INIFILESPEC& INIFILESPEC::CREATE()
{
    // Writing no bytes empties an existing file too, but a file with the base name WIN, in upper
    // or lower case, is left alone and reported as success.
    if (rt::Upper(FILENAME()) == QLatin1String("WIN")) {
        m_lastWriteOk = true;
        return *this;
    }
    m_lastWriteOk = writeBytes(QByteArray());
    return *this;
}
