#include "platform/table/dbffile.h"

#include "platform/rt/clock.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"

#include <QDate>
#include <QFile>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace table {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool preadAll(int fd, char* buf, size_t size, off_t offset)
{
    while (size > 0) {
        ssize_t n = ::pread(fd, buf, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buf += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

bool pwriteAll(int fd, const char* buf, size_t size, off_t offset)
{
    while (size > 0) {
        ssize_t n = ::pwrite(fd, buf, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buf += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

void putLe32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

std::uint32_t getLe32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(p[i]);
    return v;
}

int getLe16(const char* p)
{
    return std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8);
}

void putDate(char* p)
{
    QDate d = rt::Today();
    if (!d.isValid())
        d = QDate(2000, 1, 1);
    p[0] = char(qBound(0, d.year() - 1900, 255));
    p[1] = char(d.month());
    p[2] = char(d.day());
}

QString fieldTitle(const FieldDef& f)
{
    QString t = QStringLiteral("%1 (%2%3").arg(f.name).arg(QChar(char(f.type))).arg(f.width);
    if (f.type == FieldType::Numeric)
        t += QStringLiteral(",%1").arg(f.decimals);
    return t + QLatin1Char(')');
}

bool validName(const QString& name)
{
    if (name.isEmpty() || name.size() > 10 || !name[0].isLetter())
        return false;
    for (QChar c : name)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'))))
            return false;
    return true;
}

} // namespace

// ---- field values --------------------------------------------------------

namespace {

// The stored text of an amount in a field with at least two decimals, into
// `out` (room for 32 bytes): the cents need no rounding, so no detour
// through a double. Its length, or 0 where the amount takes that detour.
int moneyText(std::int64_t cents, int decimals, char* out)
{
    if (decimals < 2 || decimals > 8)
        return 0;
    const bool negative = cents < 0;
    std::uint64_t a = negative ? std::uint64_t(-(cents + 1)) + 1 : std::uint64_t(cents);
    if (a > 9999999999999ULL) // beyond what a field holds exactly anyway
        return 0;
    char digits[32];
    int n = 0;
    for (int i = 2; i < decimals; ++i)
        digits[n++] = '0';
    do {
        digits[n++] = char('0' + a % 10);
        a /= 10;
    } while (a);
    while (n <= decimals)
        digits[n++] = '0';
    int len = 0;
    if (negative)
        out[len++] = '-';
    for (int i = n - 1; i >= 0; --i) {
        out[len++] = digits[i];
        if (i == decimals)
            out[len++] = '.';
    }
    return len;
}

// An amount written exactly from its cents; nothing where it takes the
// detour through a double instead.
std::optional<bool> putCents(const FieldDef& f, std::int64_t cents, char* record, QString* error)
{
    char text[32];
    const int len = moneyText(cents, f.decimals, text);
    if (len == 0)
        return std::nullopt;
    if (len > f.width) {
        setError(error, QStringLiteral("Der Wert %1 passt nicht in das Feld %2")
                            .arg(QString::fromLatin1(text, len), fieldTitle(f)));
        return false;
    }
    char* out = record + f.offset;
    std::memset(out, ' ', size_t(f.width - len));
    std::memcpy(out + f.width - len, text, size_t(len));
    return true;
}

} // namespace

bool encodeField(const FieldDef& f, const QVariant& value, char* record, QString* error)
{
    char* out = record + f.offset;
    switch (f.type) {
    case FieldType::Character: {
        QString text = value.typeId() == QMetaType::QString ? value.toString() : value.toString();
        auto bytes = rt::toCp1252(text);
        if (!bytes) {
            setError(error, QStringLiteral("Das Feld %1 kann das Zeichen nicht speichern: %2")
                                .arg(fieldTitle(f), text));
            return false;
        }
        int n = qMin(int(bytes->size()), f.width);
        std::memcpy(out, bytes->constData(), size_t(n));
        std::memset(out + n, ' ', size_t(f.width - n));
        return true;
    }
    case FieldType::Numeric: {
        double x = 0;
        bool ok = true;
        if (!value.isValid() || value.isNull()) {
            x = 0;
        } else if (value.metaType() == QMetaType::fromType<Money>()) {
            const Money m = value.value<Money>();
            if (const auto written = putCents(f, m.cents(), record, error))
                return *written;
            x = m.toDouble();
        } else if (value.typeId() == QMetaType::QString) {
            QString t = value.toString().trimmed();
            x = t.isEmpty() ? 0.0 : t.toDouble(&ok);
        } else if (value.typeId() == QMetaType::Bool) {
            ok = false;
        } else {
            x = value.toDouble(&ok);
        }
        if (!ok || !std::isfinite(x)) {
            setError(error, QStringLiteral("Kein Zahlenwert für das Feld %1").arg(fieldTitle(f)));
            return false;
        }
        QString text = rt::fixedText(x, f.decimals);
        if (text.size() > f.width) {
            setError(error, QStringLiteral("Der Wert %1 passt nicht in das Feld %2")
                                .arg(text, fieldTitle(f)));
            return false;
        }
        QByteArray b = text.rightJustified(f.width, QLatin1Char(' ')).toLatin1();
        std::memcpy(out, b.constData(), size_t(f.width));
        return true;
    }
    case FieldType::Date: {
        QDate d;
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
            d = value.toDate();
        } else if (value.typeId() == QMetaType::QString) {
            QString t = value.toString().trimmed();
            if (!t.isEmpty()) {
                d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
                if (!d.isValid()) {
                    setError(error, QStringLiteral("Kein Datum für das Feld %1: %2").arg(fieldTitle(f), t));
                    return false;
                }
            }
        } else if (value.isValid() && !value.isNull()) {
            setError(error, QStringLiteral("Kein Datum für das Feld %1").arg(fieldTitle(f)));
            return false;
        }
        if (d.isValid() && (d.year() < 1 || d.year() > 9999)) {
            setError(error, QStringLiteral("Das Datum passt nicht in das Feld %1").arg(fieldTitle(f)));
            return false;
        }
        if (!d.isValid()) {
            std::memset(out, ' ', 8);
        } else {
            QByteArray b = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
            std::memcpy(out, b.constData(), 8);
        }
        return true;
    }
    case FieldType::Logical:
        out[0] = value.toBool() ? 'T' : 'F';
        return true;
    }
    return false;
}

bool encodeCents(const FieldDef& f, std::int64_t cents, char* record, QString* error)
{
    if (f.type == FieldType::Numeric)
        if (const auto written = putCents(f, cents, record, error))
            return *written;
    return encodeField(f, QVariant::fromValue(Money::fromCents(cents)), record, error);
}

QVariant decodeField(const FieldDef& f, const char* record)
{
    const char* p = record + f.offset;
    switch (f.type) {
    case FieldType::Character:
        return rt::fromCp1252(p, f.width);
    case FieldType::Numeric: {
        QByteArray t = QByteArray(p, f.width).trimmed();
        if (t.isEmpty())
            return 0.0;
        bool ok = false;
        double x = t.toDouble(&ok);
        return ok ? x : 0.0;
    }
    case FieldType::Date: {
        QByteArray t(p, 8);
        if (t.trimmed().isEmpty())
            return QDate();
        QDate d = QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd"));
        return d;
    }
    case FieldType::Logical:
        return p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y';
    }
    return {};
}

std::int64_t decodeCents(const FieldDef& f, const char* record, bool* ok)
{
    const char* p = record + f.offset;
    const char* end = p + f.width;
    if (ok)
        *ok = true;
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;
    if (p == end)
        return 0;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    std::int64_t whole = 0;
    int digits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits)
        whole = whole * 10 + (*p - '0');
    int cents = 0, seen = 0;
    bool roundUp = false;
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++seen) {
            if (seen < 2)
                cents = cents * 10 + (*p - '0');
            else if (seen == 2)
                roundUp = *p >= '5';
        }
        digits += seen;
    }
    if (p != end || digits == 0 || digits > 16) {
        // Not a plain number (an exponent, asterisks): the general way.
        const double x = decodeField(f, record).toDouble();
        if (ok)
            *ok = p == end || std::isfinite(x);
        return Money::fromDouble(x).cents();
    }
    if (seen == 1)
        cents *= 10;
    const std::int64_t v = whole * 100 + cents + (roundUp ? 1 : 0);
    return negative ? -v : v;
}

QVariant blankValue(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Character: return QString(f.width, QLatin1Char(' '));
    case FieldType::Numeric: return 0.0;
    case FieldType::Date: return QDate();
    case FieldType::Logical: return false;
    }
    return {};
}

bool checkFieldList(QList<FieldDef>& fields, QString* error)
{
    if (fields.isEmpty() || fields.size() > 255) {
        setError(error, QStringLiteral("Ungültige Feldliste"));
        return false;
    }
    int total = 1;
    for (int i = 0; i < fields.size(); ++i) {
        FieldDef& f = fields[i];
        f.name = f.name.trimmed().toUpper();
        if (!validName(f.name)) {
            setError(error, QStringLiteral("Ungültiger Feldname: %1").arg(f.name));
            return false;
        }
        for (int j = 0; j < i; ++j)
            if (fields[j].name == f.name) {
                setError(error, QStringLiteral("Doppelter Feldname: %1").arg(f.name));
                return false;
            }
        bool ok = true;
        switch (f.type) {
        case FieldType::Character: ok = f.width >= 1 && f.width <= 254 && f.decimals == 0; break;
        case FieldType::Numeric:
            ok = f.width >= 1 && f.width <= 20 && f.decimals >= 0
                 && (f.decimals == 0 || f.decimals <= f.width - 2);
            break;
        case FieldType::Date: ok = f.width == 8 || f.width == 0; f.width = 8; f.decimals = 0; break;
        case FieldType::Logical: ok = f.width == 1 || f.width == 0; f.width = 1; f.decimals = 0; break;
        default: ok = false;
        }
        if (!ok) {
            setError(error, QStringLiteral("Ungültige Feldlänge: %1").arg(fieldTitle(f)));
            return false;
        }
        total += f.width;
    }
    if (total > 65535) {
        setError(error, QStringLiteral("Datensatz zu lang"));
        return false;
    }
    layoutFields(fields);
    return true;
}

// ---- file ----------------------------------------------------------------

DbfFile::~DbfFile()
{
    close();
}

bool DbfFile::create(const QString& path, QList<FieldDef> fields, QString* error)
{
    if (!checkFieldList(fields, error))
        return false;
    int recLen = 1;
    for (const auto& f : fields)
        recLen += f.width;
    const int n = int(fields.size());
    const int hdrLen = 32 + 32 * n + 1;
    QByteArray h(hdrLen + 1, '\0');
    h[0] = 0x03;
    putDate(h.data() + 1);
    putLe32(h.data() + 4, 0);
    h[8] = char(hdrLen & 0xFF);
    h[9] = char(hdrLen >> 8);
    h[10] = char(recLen & 0xFF);
    h[11] = char(recLen >> 8);
    h[28] = 0;
    h[29] = 0x03;
    for (int i = 0; i < n; ++i) {
        char* d = h.data() + 32 + 32 * i;
        QByteArray name = fields[i].name.toLatin1();
        std::memcpy(d, name.constData(), size_t(qMin(int(name.size()), 10)));
        d[11] = char(fields[i].type);
        d[16] = char(fields[i].width);
        d[17] = char(fields[i].decimals);
    }
    h[hdrLen - 1] = 0x0D;
    h[hdrLen] = 0x1A;

    QByteArray local = QFile::encodeName(path);
    int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(error, QStringLiteral("Die Datei %1 kann nicht angelegt werden: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // Replacing a table someone else holds would pull it from under them.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        setError(error, QStringLiteral("Die Datei %1 ist geöffnet und kann nicht ersetzt werden").arg(path));
        return false;
    }
    bool ok = ::ftruncate(fd, 0) == 0 && pwriteAll(fd, h.constData(), size_t(h.size()), 0);
    ::close(fd);
    if (!ok)
        setError(error, QStringLiteral("Die Datei %1 kann nicht geschrieben werden").arg(path));
    return ok;
}

bool DbfFile::open(const QString& path, bool exclusive, bool needWrite, QString* error)
{
    close();
    QByteArray local = QFile::encodeName(path);
    int fd = ::open(local.constData(), O_RDWR | O_CLOEXEC);
    bool writable = fd >= 0;
    if (fd < 0 && !needWrite)
        fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, QStringLiteral("Die Datei %1 kann nicht geöffnet werden: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        setError(error, exclusive
                            ? QStringLiteral("Die Datei %1 ist von anderer Seite geöffnet").arg(path)
                            : QStringLiteral("Die Datei %1 ist exklusiv geöffnet").arg(path));
        return false;
    }
    auto fail = [&](const QString& why) {
        ::close(fd);
        setError(error, QStringLiteral("Die Datei %1 ist keine gültige dBASE-Tabelle: %2").arg(path, why));
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(QStringLiteral("Größe unbekannt"));
    const off_t size = st.st_size;
    char head[32];
    if (size < 32 || !preadAll(fd, head, 32, 0))
        return fail(QStringLiteral("Kopf zu kurz"));
    const std::uint8_t version = std::uint8_t(head[0]);
    if (version != 0x03 && version != 0x83)
        return fail(QStringLiteral("unbekannte Version"));
    const std::uint32_t count = getLe32(head + 4);
    const int hdrLen = getLe16(head + 8);
    const int recLen = getLe16(head + 10);
    if (hdrLen < 32 + 32 + 1 || off_t(hdrLen) > size)
        return fail(QStringLiteral("falsche Kopflänge"));
    if (recLen < 2)
        return fail(QStringLiteral("falsche Satzlänge"));
    QByteArray rest(hdrLen - 32, '\0');
    if (!preadAll(fd, rest.data(), size_t(rest.size()), 32))
        return fail(QStringLiteral("Kopf zu kurz"));
    QList<FieldDef> fields;
    int pos = 0;
    int sum = 1;
    while (true) {
        if (pos >= rest.size())
            return fail(QStringLiteral("Feldliste ohne Ende"));
        if (rest[pos] == char(0x0D))
            break;
        if (pos + 32 > rest.size())
            return fail(QStringLiteral("Feldliste ohne Ende"));
        const char* d = rest.constData() + pos;
        FieldDef f;
        int nameLen = 0;
        while (nameLen < 11 && d[nameLen] != '\0')
            ++nameLen;
        f.name = QString::fromLatin1(d, nameLen).trimmed().toUpper();
        char type = d[11];
        f.width = std::uint8_t(d[16]);
        f.decimals = std::uint8_t(d[17]);
        bool ok = !f.name.isEmpty();
        switch (type) {
        case 'C': f.type = FieldType::Character; ok = ok && f.width > 0; break;
        case 'N': case 'F': f.type = FieldType::Numeric; ok = ok && f.width > 0 && f.width <= 32 && f.decimals < f.width; break;
        case 'D': f.type = FieldType::Date; ok = ok && f.width == 8; break;
        case 'L': f.type = FieldType::Logical; ok = ok && f.width == 1; break;
        default: return fail(QStringLiteral("Feldtyp %1 wird nicht unterstützt").arg(QChar::fromLatin1(type)));
        }
        if (!ok)
            return fail(QStringLiteral("ungültiges Feld %1").arg(f.name));
        sum += f.width;
        fields.append(f);
        pos += 32;
    }
    if (fields.isEmpty())
        return fail(QStringLiteral("keine Felder"));
    if (sum != recLen)
        return fail(QStringLiteral("Satzlänge passt nicht zu den Feldern"));
    layoutFields(fields);
    // A crash between record and header writes leaves the count short: the
    // file size proves the real count. A count beyond the file is damage.
    const std::uint64_t whole = std::uint64_t(size - hdrLen) / std::uint64_t(recLen);
    if (std::uint64_t(count) > whole)
        return fail(QStringLiteral("Satzanzahl %1 passt nicht zur Dateigröße").arg(count));
    m_fd = fd;
    m_writable = writable;
    m_path = path;
    m_fields = fields;
    m_recordLength = recLen;
    m_headerLength = hdrLen;
    m_count = std::uint32_t(qMin<std::uint64_t>(whole, 0xFFFFFFFFu));
    m_headerCount = count;
    m_modified = false;
    m_fileLength = std::size_t(size);
    m_reads = 0;
    if (m_count != count && m_writable)
        writeHeaderCount();
    return true;
}

void DbfFile::close()
{
    unmap();
    if (m_fd >= 0)
        ::close(m_fd); // also drops the lock
    m_fd = -1;
    m_fields.clear();
    m_count = 0;
}

void DbfFile::mapFile() const
{
    unmap();
    const std::size_t end = std::size_t(m_headerLength) + std::size_t(m_count) * std::size_t(m_recordLength);
    if (m_fd < 0 || m_count == 0 || end > m_fileLength)
        return;
    // Shared, so writes through the descriptor show at once. Reads past it
    // (records appended later) go to the file until the next mapping.
    void* p = ::mmap(nullptr, end, PROT_READ, MAP_SHARED, m_fd, 0);
    if (p == MAP_FAILED)
        return;
    m_map = static_cast<const char*>(p);
    m_mapLength = end;
}

void DbfFile::unmap() const
{
    if (m_map)
        ::munmap(const_cast<char*>(m_map), m_mapLength);
    m_map = nullptr;
    m_mapLength = 0;
}

QByteArray DbfFile::blankRecord() const
{
    QByteArray r(m_recordLength, ' ');
    for (const auto& f : m_fields)
        if (f.type == FieldType::Logical)
            r[f.offset] = 'F';
    return r;
}

bool DbfFile::readRecord(std::uint32_t recno, char* buffer) const
{
    if (const char* p = mappedRecord(recno)) {
        std::memcpy(buffer, p, size_t(m_recordLength));
        return true;
    }
    return readRecords(recno, 1, buffer);
}

const char* DbfFile::mappedRecord(std::uint32_t recno) const
{
    if (recno < 1 || recno > m_count)
        return nullptr;
    const std::size_t off = std::size_t(m_headerLength) + std::size_t(recno - 1) * std::size_t(m_recordLength);
    if (off + std::size_t(m_recordLength) > m_mapLength) {
        // Mapped once many records are read (a first touch of a mapped page
        // costs more than a read), again when grown well past the mapping.
        const std::size_t end = std::size_t(m_headerLength) + std::size_t(m_count) * std::size_t(m_recordLength);
        if (m_map ? end < m_mapLength + (std::size_t(1) << 20) : ++m_reads < MapAfterReads)
            return nullptr;
        mapFile();
        if (off + std::size_t(m_recordLength) > m_mapLength)
            return nullptr;
    }
    return m_map + off;
}

bool DbfFile::readRecords(std::uint32_t first, std::uint32_t count, char* buffer) const
{
    if (m_fd < 0 || first < 1 || count == 0 || std::uint64_t(first) + count - 1 > m_count)
        return false;
    const std::size_t off = std::size_t(m_headerLength) + std::size_t(first - 1) * std::size_t(m_recordLength);
    const std::size_t bytes = std::size_t(count) * std::size_t(m_recordLength);
    if (off + bytes <= m_mapLength) {
        std::memcpy(buffer, m_map + off, bytes);
        return true;
    }
    return preadAll(m_fd, buffer, bytes, off_t(off));
}

bool DbfFile::writeRecord(std::uint32_t recno, const char* buffer)
{
    if (recno < 1 || recno > m_count)
        return false;
    return writeRecords(recno, 1, buffer);
}

bool DbfFile::writeRecords(std::uint32_t first, std::uint32_t count, const char* buffer)
{
    if (m_fd < 0 || !m_writable || first < 1 || first > m_count + 1 || count == 0
        || std::uint64_t(first) + count - 1 > 0xFFFFFFFFull) {
        errno = EBADF;
        return false;
    }
    const std::uint32_t last = first + count - 1;
    const off_t off = off_t(m_headerLength) + off_t(first - 1) * m_recordLength;
    const size_t bytes = size_t(count) * size_t(m_recordLength);
    m_modified = true;
    if (last <= m_count)
        return pwriteAll(m_fd, buffer, bytes, off);
    // Past the end: the records and the end mark in one write.
    std::vector<char> b(bytes + 1);
    std::memcpy(b.data(), buffer, bytes);
    b[bytes] = char(0x1A);
    if (!pwriteAll(m_fd, b.data(), b.size(), off))
        return false;
    m_count = last;
    m_fileLength = std::max(m_fileLength, size_t(off) + b.size());
    return true;
}

bool DbfFile::appendRecord(const char* buffer)
{
    if (m_count == 0xFFFFFFFFu)
        return false;
    return writeRecords(m_count + 1, 1, buffer) && writeHeaderCount();
}

bool DbfFile::writeHeaderCount()
{
    char b[8];
    putDate(b + 1);
    putLe32(b + 4, m_count);
    if (!pwriteAll(m_fd, b + 1, 7, 1))
        return false;
    m_headerCount = m_count;
    m_modified = false;
    return true;
}

bool DbfFile::commit()
{
    if (m_fd < 0 || !m_writable)
        return m_fd >= 0;
    if (!m_modified && m_headerCount == m_count)
        return true;
    return writeHeaderCount();
}

} // namespace table
