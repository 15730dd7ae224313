#include "platform/table/dbffile.h"

#include "platform/table/groupjournal.h"
#include "platform/table/byteorder.h"
#include "platform/table/mapcache.h"

#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <vector>
#include <fcntl.h>
#include <dirent.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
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
    return os::pwriteAll(fd, buf, size, offset, hookedWriteSize);
}

// `size` bytes, then the byte `mark` behind them, in one write where it
// goes through whole: no copy to put the two together.
bool pwriteAllWithMark(int fd, const char* buf, size_t size, char mark, off_t offset)
{
    while (size > 0) {
        const size_t want = hookedWriteSize(size + 1);
        iovec parts[2] = {{const_cast<char*>(buf), std::min(want, size)}, {&mark, 1}};
        const ssize_t n = os::diskIo().pwritev(fd, parts, want > size ? 2 : 1, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (size_t(n) > size)
            return true;
        buf += n;
        size -= size_t(n);
        offset += n;
    }
    return pwriteAll(fd, &mark, 1, offset);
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

WriteHook writeHook = nullptr;

} // namespace

void setWriteHook(WriteHook hook)
{
    writeHook = hook;
}

std::size_t hookedWriteSize(std::size_t bytes)
{
    if (!writeHook || bytes == 0)
        return bytes;
    // Index pages may be written from several threads at once.
    static std::mutex one;
    const std::lock_guard guard(one);
    return std::clamp<std::size_t>(writeHook(bytes), 1, bytes);
}

// ---- field values --------------------------------------------------------

namespace {

// The stored text of an amount in a field with at least two decimals,
// written backwards so that it ends just before `end` (room for 32 bytes):
// the cents need no rounding, so no detour through a double. Its length,
// or 0 where the amount takes that detour.
int moneyText(std::int64_t cents, int decimals, char* end)
{
    if (decimals < 2 || decimals > 8)
        return 0;
    const bool negative = cents < 0;
    std::uint64_t a = negative ? std::uint64_t(-(cents + 1)) + 1 : std::uint64_t(cents);
    if (a > 9999999999999ULL) // beyond what a field holds exactly anyway
        return 0;
    char* p = end;
    for (int i = 2; i < decimals; ++i)
        *--p = '0';
    *--p = char('0' + a % 10);
    a /= 10;
    *--p = char('0' + a % 10);
    a /= 10;
    *--p = '.';
    do {
        *--p = char('0' + a % 10);
        a /= 10;
    } while (a);
    if (negative)
        *--p = '-';
    return int(end - p);
}

// An amount written exactly from its cents; nothing where it takes the
// detour through a double instead.
std::optional<bool> putCents(const FieldDef& f, std::int64_t cents, char* record, QString* error)
{
    char text[32];
    const int len = moneyText(cents, f.decimals, text + sizeof text);
    if (len == 0)
        return std::nullopt;
    const char* digits = text + sizeof text - len;
    if (len > f.width) {
        setError(error, QStringLiteral("Der Wert %1 passt nicht in das Feld %2")
                            .arg(QString::fromLatin1(digits, len), fieldTitle(f)));
        return false;
    }
    char* out = record + f.offset;
    std::memset(out, ' ', size_t(f.width - len));
    std::memcpy(out + f.width - len, digits, size_t(len));
    return true;
}

} // namespace

bool encodeField(const FieldDef& f, const QVariant& value, char* record, QString* error)
{
    char* out = record + f.offset;
    switch (f.type) {
    case FieldType::Character: {
        // A text is encoded where it lies, without a copy.
        QString converted;
        const QString& text = value.typeId() == QMetaType::QString
                                  ? *static_cast<const QString*>(value.constData())
                                  : (converted = value.toString());
        if (!rt::toCp1252Into(text, out, f.width)) {
            setError(error, QStringLiteral("Das Feld %1 kann das Zeichen nicht speichern: %2")
                                .arg(fieldTitle(f), text));
            return false;
        }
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
    case FieldType::Date:
        return storedFieldDate(p);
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

// ---- journal ---------------------------------------------------------------

namespace {

// Journal layout (little-endian). Head (56 bytes): "VLKJRNL4", a salt new
// with each commit (8), the table's old length (8), its old record count
// (4), its record length (4), a hash of its layout: the header from byte 8
// on with the field descriptors (8), the boot (16) in which the index
// beside the table got writes not on the disk yet (zero when it has none),
// a hash of the 56 bytes before (8).
// Then the outcome (56 bytes, zero until the commit's writes are done):
// "VLKENDE1", the table's new length (8) and record count (4, then 4 zero),
// where the journal's entries end (8), a hash of what the table holds
// where the entries lie and from its old end on (8), the salt (8), a hash
// of the 48 bytes before (8). The outcome
// is synced with the table, so an open that finds it beside a table
// holding what it names keeps the commit: the journal's retirement needs
// no sync of its own.
// Then entries: offset (8), width (4), count (4), stride (4), kind (4), and
// a hash (8) chained from the one before (from the salt for the first) over
// the head and the count times width old bytes that follow, the k-th from
// offset + k * stride. A record keeps only the span its write changes (the
// same span of each record of a run), or the whole record.
// Before the journal is synced a seal goes in (kind 1; its offset and
// stride the length and record count the table may reach meanwhile, its
// bytes the salt): what comes before the last whole seal was on the disk
// before the table was touched, what comes after it never reached the
// table. Zeros over the magic retire the journal, or "VLKINDEX" and the
// boot (16) while the index beside the table holds writes not synced yet:
// an open in a later boot (after a power cut) then builds it again. The
// file stays for the next commit and goes when the table is closed.
// Journals of the layouts before ("VLKJRNL3": a head of 48 bytes without
// the boot, its hash over 40, no outcome, entries from byte 48; "VLKJRNL2": a head of 24 bytes, entries
// of offset, width, count, stride and a check of the three; "VLKJRNL1":
// offset, length, length inverted, bytes) are still put back; the last two
// carry no hashes and name no table state: they are put back only where
// the table fits them.
constexpr char JournalMagic[8] = {'V', 'L', 'K', 'J', 'R', 'N', 'L', '4'};
constexpr char JournalMagicV3[8] = {'V', 'L', 'K', 'J', 'R', 'N', 'L', '3'};
constexpr char OutcomeMagic[8] = {'V', 'L', 'K', 'E', 'N', 'D', 'E', '1'};
constexpr char OutcomeAheadMagic[8] = {'V', 'L', 'K', 'E', 'N', 'D', 'E', '2'}; // named before the table was touched
constexpr char JournalMagicV2[8] = {'V', 'L', 'K', 'J', 'R', 'N', 'L', '2'};
constexpr char JournalMagicV1[8] = {'V', 'L', 'K', 'J', 'R', 'N', 'L', '1'};
constexpr char RetiredMagic[8] = {};
constexpr char IndexBehindMagic[8] = {'V', 'L', 'K', 'I', 'N', 'D', 'E', 'X'};
constexpr std::size_t BootSize = 16;
constexpr std::size_t JournalHead = 64;
constexpr std::size_t JournalHeadV3 = 48;
constexpr std::size_t OutcomeSize = 56;
constexpr std::size_t EntriesFrom = JournalHead + OutcomeSize;
constexpr std::size_t JournalHeadV2 = 24;
constexpr std::size_t EntryHead = 32;
constexpr std::size_t EntryHeadV2 = 24;
constexpr std::size_t EntryHeadV1 = 16;
constexpr std::uint32_t KindKeep = 0;
constexpr std::uint32_t KindSeal = 1;
constexpr std::uint32_t KindRedo = 2; // the new bytes a planned commit writes there
// A journal whose commits rest in it (see DbfFile::outcomeHeldAhead): the
// magic of its first part while no commit runs. Hashed as JournalMagic.
constexpr char RestMagic[8] = {'V', 'L', 'K', 'J', 'R', 'U', 'H', 'E'};
// Resting commits fill the journal up to this; it is written this long
// once, so that a commit's sync writes into the file where it stands.
constexpr std::uint64_t ChainRoom = std::uint64_t(1) << 20;
// Room a planned commit may need: its old and new bytes and the heads.
constexpr std::uint64_t ChainSlack = std::uint64_t(192) << 10;
// Each part begins on a sector of its own: its head and outcome are then
// written whole or not at all, never half over what lay there before.
constexpr std::uint64_t PartAlign = 512;
constexpr std::uint64_t partStart(std::uint64_t end)
{
    return (end + PartAlign - 1) / PartAlign * PartAlign;
}
constexpr std::size_t JournalBatch = std::size_t(4) << 20;
// An open that finds a journal under someone else's lock asks again this
// often, this far apart (one second in all).
constexpr int JournalWaits = 100;
constexpr useconds_t JournalWaitMicros = 10000;

constexpr std::uint64_t HashMul = 0x9E3779B97F4A7C15ull;

// The steps of hashBytes over `n` bytes, n a multiple of eight: a long
// run is hashed in parts, and only its last part ends with the tail step.
std::uint64_t hashWords(std::uint64_t h, const char* p, std::size_t n)
{
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * HashMul;
        h ^= h >> 29;
    }
    return h;
}

// A 64-bit hash of `n` bytes, continuing from `h`: eight bytes a step, each
// step a bijection, so a flipped bit or a torn span always shows.
std::uint64_t hashBytes(std::uint64_t h, const char* p, std::size_t n)
{
    const std::size_t whole = n & ~std::size_t(7);
    h = hashWords(h, p, whole);
    p += whole;
    n -= whole;
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w ^ (std::uint64_t(n) << 56)) * HashMul;
    return h ^ (h >> 32);
}

std::uint64_t newSalt()
{
    static std::mutex lock;
    static std::uint64_t state = [] {
        std::random_device device;
        return (std::uint64_t(device()) << 32) ^ device() ^ std::uint64_t(::getpid());
    }();
    const std::lock_guard guard(lock);
    // splitmix64: never zero twice in a row, different every call.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint32_t entryCheckV2(std::uint32_t width, std::uint32_t count, std::uint32_t stride)
{
    return ~(width * 0x9E3779B1u ^ count * 0x85EBCA77u ^ stride);
}

// Appends an entry head for `count` spans of `width` bytes, `stride` apart
// from `offset` on; their old bytes (uninitialised) follow, and its hash is
// set when the entry is written.
char* addEntry(std::vector<char>& out, std::uint64_t offset, std::uint32_t width, std::uint32_t count = 1,
               std::uint32_t stride = 0, std::uint32_t kind = KindKeep)
{
    const std::size_t at = out.size();
    out.resize(at + EntryHead + std::size_t(width) * count);
    put64(out.data() + at, offset);
    put32(out.data() + at + 8, width);
    put32(out.data() + at + 12, count);
    put32(out.data() + at + 16, stride);
    put32(out.data() + at + 20, kind);
    put64(out.data() + at + 24, 0);
    return out.data() + at + EntryHead;
}

// The hash an entry carries: chained from `previous` over its head (without
// the hash) and its bytes.
std::uint64_t entryHash(std::uint64_t previous, const char* head, const char* bytes, std::size_t size)
{
    return hashBytes(hashBytes(previous, head, 24), bytes, size);
}

// Sets the hashes of the entries in `buffer`, chained on from `*chain`;
// the places of those that keep bytes go to `spans`.
void chainEntries(std::vector<char>& buffer, std::uint64_t* chain, std::vector<JournalSpan>& spans)
{
    for (std::size_t at = 0; at + EntryHead <= buffer.size();) {
        char* e = buffer.data() + at;
        const std::size_t bytes = std::size_t(get32(e + 8)) * get32(e + 12);
        *chain = entryHash(*chain, e, e + EntryHead, bytes);
        put64(e + 24, *chain);
        if (get32(e + 20) == KindKeep)
            spans.push_back({get64(e), get32(e + 8), get32(e + 12), get32(e + 16)});
        at += EntryHead + bytes;
    }
}

// A hash of what a table holds at the spans and from `from` to `to`: the
// places a commit wrote, so that its outcome can be recognised. `view`
// gives `size` bytes of the table from `offset` on (the file, or the file
// as the commit will leave it): where it holds them already, or read into
// `scratch`; null when they cannot be read.
using TableView = std::function<const char*(std::size_t size, std::uint64_t offset, std::vector<char>& scratch)>;
bool hashWritten(const TableView& view, const std::vector<JournalSpan>& spans, std::uint64_t from,
                 std::uint64_t to, std::uint64_t* hash)
{
    std::uint64_t h = 0;
    std::vector<char> scratch;
    for (const JournalSpan& s : spans) {
        const char* region = view(std::size_t(s.count - 1) * s.stride + s.width, s.offset, scratch);
        if (!region)
            return false;
        for (std::uint32_t k = 0; k < s.count; ++k)
            h = hashBytes(h, region + std::size_t(k) * s.stride, s.width);
    }
    // Hashed a piece of 1 MB after another (the journal's outcome names
    // that hash), each read in parts of 64 KB.
    // The parts' buffer stays with the thread: appended records are read
    // into memory touched before, not into fresh pages at each commit.
    constexpr std::uint64_t Piece = std::uint64_t(1) << 20, Part = std::uint64_t(1) << 16;
    thread_local std::vector<char> parts;
    for (std::uint64_t at = from; at < to; at += Piece) {
        const std::uint64_t end = std::min(at + Piece, to);
        for (std::uint64_t p = at; p < end; p += Part) {
            const std::size_t n = std::size_t(std::min(Part, end - p));
            const char* part = view(n, p, parts);
            if (!part)
                return false;
            h = p + n < end ? hashWords(h, part, n) : hashBytes(h, part, n);
        }
    }
    *hash = h;
    return true;
}

// `size` bytes of the file from `offset` on, read into `scratch`.
const char* readInto(int fd, std::size_t size, std::uint64_t offset, std::vector<char>& scratch)
{
    scratch.resize(size);
    return preadAll(fd, scratch.data(), size, off_t(offset)) ? scratch.data() : nullptr;
}

bool hashWritten(int fd, const std::vector<JournalSpan>& spans, std::uint64_t from, std::uint64_t to,
                 std::uint64_t* hash)
{
    return hashWritten([fd](std::size_t n, std::uint64_t at, std::vector<char>& scratch) {
        return readInto(fd, n, at, scratch);
    }, spans, from, to, hash);
}

// The outcome a journal names: the table's length and count after the
// commit, where the journal's entries end, the hash of what the commit
// wrote, the journal's salt, and a check over all of it. `magic` tells
// one written after the table from one written ahead of it.
void putOutcome(char* b, const char* magic, std::uint64_t length, std::uint32_t count, std::uint64_t end,
                std::uint64_t hash, std::uint64_t salt)
{
    std::memset(b, 0, OutcomeSize);
    std::memcpy(b, magic, 8);
    put64(b + 8, length);
    put32(b + 16, count);
    put64(b + 24, end);
    put64(b + 32, hash);
    put64(b + 40, salt);
    put64(b + 48, DbfFile::outcomeCheck(b));
}

// What a table file holds in its header and how long it is.
struct TableState {
    std::uint64_t length = 0;
    std::uint32_t count = 0;
    int headerLength = 0;
    int recordLength = 0;
    std::uint64_t layout = 0; // hash of the header from byte 8 on
};

bool readTableState(int fd, TableState& s, char* head32 = nullptr)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 32)
        return false;
    s.length = std::uint64_t(st.st_size);
    // Most headers are read whole by the first read.
    std::vector<char> header(std::size_t(std::min<std::uint64_t>(s.length, 2048)));
    if (!preadAll(fd, header.data(), header.size(), 0))
        return false;
    s.count = get32(header.data() + 4);
    s.headerLength = get16(header.data() + 8);
    s.recordLength = get16(header.data() + 10);
    if (s.headerLength < 32 || std::uint64_t(s.headerLength) > s.length || s.recordLength < 1)
        return false;
    if (std::size_t(s.headerLength) > header.size()) {
        const std::size_t had = header.size();
        header.resize(std::size_t(s.headerLength));
        if (!preadAll(fd, header.data() + had, header.size() - had, off_t(had)))
            return false;
    }
    s.layout = hashBytes(0, header.data() + 8, std::size_t(s.headerLength - 8));
    if (head32)
        std::memcpy(head32, header.data(), 32);
    return true;
}

// What an open or a commit finds in a journal beside its table.
enum class Replay {
    Untouched, // retired, or stopped before the table was touched: nothing to put back
    Restored,  // the table put back as it was
    Kept,      // the commit was whole: the table holds its outcome and stays
    Foreign,   // belongs to another table or another state of it: left alone
    Damaged,   // fails its hashes: left alone
    Failed,    // the table could not be read or written (errno)
};

// Puts back into the table `fd` what journal `jfd` keeps, last entry
// first (a place kept twice gets its oldest bytes), cuts the table to its
// old length and syncs it. With `keepOutcome`, a table that holds the
// outcome the journal names stays as it is (a commit that went through,
// whose retirement the disk lost); a roll-back of one's own commit puts
// the table back even then. `behind` gets the boot in which the index
// beside the table got writes not synced, if the journal names one.
//
// A part of the journal after the first (`base` > 0) begins where the one
// before ended and names that one's salt in its hash (`link`); what lies
// there without that is left from earlier parts and means no part.
// `probe` only asks whether the table holds the part's outcome (Kept)
// and writes nothing.
Replay restoreSegment(int fd, int jfd, bool keepOutcome, QByteArray* behind, std::uint64_t base,
                      std::uint64_t link, bool probe)
{
    struct stat st {};
    if (::fstat(jfd, &st) != 0)
        return Replay::Failed;
    if (std::uint64_t(st.st_size) < base + 8)
        return Replay::Untouched;
    const std::uint64_t size = std::uint64_t(st.st_size) - base;
    // Reads of the part, from its start.
    const auto readAt = [&](char* buf, std::size_t n, std::uint64_t at) {
        return preadAll(jfd, buf, n, off_t(base + at));
    };
    char head[JournalHead] = {};
    // The magic and what a retired journal keeps beside it, in one read.
    const std::size_t first = std::size_t(std::min<std::uint64_t>(size, 8 + BootSize));
    if (!readAt(head, first, 0) || std::memcmp(head, RetiredMagic, 8) == 0)
        return Replay::Untouched;
    if (base > 0 && std::memcmp(head, JournalMagic, 8) != 0)
        return Replay::Untouched;
    if (base == 0 && std::memcmp(head, RestMagic, 8) == 0)
        std::memcpy(head, JournalMagic, 8);
    if (std::memcmp(head, IndexBehindMagic, 8) == 0) {
        if (behind && first == 8 + BootSize)
            *behind = QByteArray(head + 8, int(BootSize));
        return Replay::Untouched;
    }
    const bool v4 = std::memcmp(head, JournalMagic, 8) == 0;
    const bool v3 = v4 || std::memcmp(head, JournalMagicV3, 8) == 0; // hashed
    const bool v2 = std::memcmp(head, JournalMagicV2, 8) == 0;
    const bool v1 = std::memcmp(head, JournalMagicV1, 8) == 0;
    if (!v3 && !v2 && !v1)
        return Replay::Damaged;
    TableState table;
    if (!readTableState(fd, table))
        return Replay::Failed;
    const std::size_t journalHead = v4 ? EntriesFrom : v3 ? JournalHeadV3 : JournalHeadV2;
    if (size < journalHead || !readAt(head + 8, (v4 ? JournalHead : journalHead) - 8, 8))
        return v3 ? Replay::Untouched : Replay::Damaged; // a new journal cut in its head
    char outcome[OutcomeSize] = {};
    if (v4 && !readAt(outcome, OutcomeSize, JournalHead))
        return Replay::Failed;
    const bool ahead = std::memcmp(outcome, OutcomeAheadMagic, 8) == 0;
    const bool checked = get64(outcome + 48) == DbfFile::outcomeCheck(outcome);
    const bool ownSalt = std::memcmp(outcome + 40, head + 8, 8) == 0;
    const bool finished = v4 && (ahead || std::memcmp(outcome, OutcomeMagic, 8) == 0) && checked && ownSalt;
    // An outcome named ahead by the next commit, whose own head the power
    // cut lost (the two share a sector, but were written apart): that
    // commit had not touched the table yet, and this one had ended.
    const bool nextOutcome = v4 && ahead && checked && !ownSalt;
    // Written over zeros, its check last: one cut short still has a zero
    // check and counts as not written; one with a check that fails is damage.
    if (v4 && !finished && get64(outcome + 48) != 0 && !nextOutcome)
        return Replay::Damaged;
    const std::uint64_t oldLength = get64(head + (v3 ? 16 : 8));
    const std::uint32_t oldCount = get32(head + (v3 ? 24 : 16));
    const std::uint32_t recordLength = get32(head + (v3 ? 28 : 20));
    if (v4 ? get64(head + 56) != hashBytes(link, head, 56) : v3 && get64(head + 40) != hashBytes(0, head, 40))
        return base > 0 ? Replay::Untouched : Replay::Damaged;
    if (behind && v4 && QByteArray(head + 40, int(BootSize)) != QByteArray(int(BootSize), '\0'))
        *behind = QByteArray(head + 40, int(BootSize));
    if (recordLength != std::uint32_t(table.recordLength) || (v3 && get64(head + 32) != table.layout))
        return Replay::Foreign;
    if (nextOutcome) {
        // The index pages of the ended commit were not synced and may be
        // lost with its retirement: built again, whatever the boot.
        if (behind)
            *behind = QByteArray(int(BootSize), '\xff');
        return Replay::Untouched;
    }
    const std::size_t entryHead = v3 ? EntryHead : v2 ? EntryHeadV2 : EntryHeadV1;
    struct Entry {
        std::uint64_t at, offset;
        std::uint32_t width, count, stride;
    };
    std::vector<Entry> entries;
    std::size_t sealed = 0;           // entries before the last seal
    std::uint32_t reachCount = oldCount; // what the table may hold under the seals
    std::uint64_t reachLength = oldLength;
    std::uint64_t chain = v3 ? get64(head + 8) : 0;
    std::uint64_t pos = base + journalHead;
    bool broken = false;
    std::vector<char> bytes;
    for (; pos + entryHead <= base + size;) {
        char e[EntryHead];
        if (!preadAll(jfd, e, entryHead, off_t(pos)))
            return Replay::Failed;
        Entry entry{pos + entryHead, get64(e), get32(e + 8), 1, 0};
        if (v1) {
            if (get32(e + 12) != ~entry.width)
                break;
        } else {
            entry.count = get32(e + 12);
            entry.stride = get32(e + 16);
            if (v2 && get32(e + 20) != entryCheckV2(entry.width, entry.count, entry.stride))
                break;
        }
        const std::uint64_t width = std::uint64_t(entry.width) * entry.count;
        if (entry.count == 0 || pos + entryHead + width > base + size) {
            broken = true;
            break;
        }
        if (v3) {
            bytes.resize(std::size_t(width));
            if (!preadAll(jfd, bytes.data(), bytes.size(), off_t(entry.at)))
                return Replay::Failed;
            const std::uint64_t h = entryHash(chain, e, bytes.data(), bytes.size());
            if (h != get64(e + 24)) {
                broken = true;
                break;
            }
            chain = h;
            if (get32(e + 20) == KindSeal) {
                sealed = entries.size();
                reachLength = std::max(reachLength, entry.offset);
                reachCount = std::max(reachCount, entry.stride);
                pos += entryHead + width;
                continue;
            }
            if (get32(e + 20) == KindRedo) {
                pos += entryHead + width;
                continue;
            }
        }
        const std::uint64_t span = std::uint64_t(entry.count - 1) * entry.stride + entry.width;
        if ((entry.count > 1 && entry.stride < entry.width) || entry.offset + span > oldLength) {
            if (v3)
                return Replay::Damaged; // hashed as written: no stop made it
            break;
        }
        entries.push_back(entry);
        pos += entryHead + width;
    }
    // A part after resting commits is kept only by an outcome written
    // after the table's sync (one named ahead says nothing of them).
    if (probe && ahead)
        return Replay::Untouched;
    if (finished && keepOutcome) {
        const std::uint64_t newLength = get64(outcome + 8), end = get64(outcome + 24);
        const std::uint32_t newCount = get32(outcome + 16);
        const bool clobbered = broken && pos < end;
        if (table.length == newLength && table.count == newCount) {
            // Its entries overwritten by the next commit's journal: that one
            // began only after this one was whole.
            if (clobbered && !probe)
                return Replay::Kept;
            std::vector<JournalSpan> spans;
            for (const Entry& e : entries)
                spans.push_back({e.offset, e.width, e.count, e.stride});
            const std::uint64_t oldEnd =
                std::uint64_t(table.headerLength) + std::uint64_t(oldCount) * std::uint64_t(table.recordLength);
            std::uint64_t h = 0;
            if (hashWritten(fd, spans, oldEnd, table.length, &h) && h == get64(outcome + 32))
                return Replay::Kept;
        } else if (probe) {
            return Replay::Untouched;
        } else if (clobbered) {
            // An outcome named ahead went to the disk with the entries: a
            // cut in that sync can keep it and lose them, the table not
            // yet touched.
            if (ahead && table.length == oldLength && table.count == oldCount)
                return Replay::Kept;
            return Replay::Damaged;
        }
    }
    if (probe)
        return Replay::Untouched;
    if (!v3) {
        // No seal and no hash: only a table in a state the journal could
        // have left is put back.
        sealed = entries.size();
        reachCount = std::uint32_t(std::min<std::uint64_t>(
            (table.length - std::uint64_t(table.headerLength)) / std::uint64_t(table.recordLength), 0xFFFFFFFFu));
        reachLength = std::max(table.length, oldLength);
    } else {
        if (broken) {
            // An entry that fails its hash ends the journal where a power
            // cut left it: only the last part, written since the last sync,
            // can be torn, and it ends in one seal. Two seals of this
            // journal past it mean it was damaged since.
            std::vector<char> rest(std::size_t(std::min<std::uint64_t>(base + size - pos, std::uint64_t(64) << 20)));
            if (!rest.empty() && !preadAll(jfd, rest.data(), rest.size(), off_t(pos)))
                return Replay::Failed;
            char salt[8];
            std::memcpy(salt, head + 8, 8);
            int seals = 0;
            for (std::size_t k = EntryHead; k + 8 <= rest.size(); ++k)
                if (std::memcmp(rest.data() + k, salt, 8) == 0
                    && get32(rest.data() + k - EntryHead + 20) == KindSeal && ++seals == 2)
                    return Replay::Damaged;
        }
        // What came after the last seal was never synced, so the table
        // still holds the bytes it keeps; where it does not, the journal
        // lost a seal it had.
        std::vector<char> now;
        for (std::size_t k = sealed; k < entries.size(); ++k) {
            const Entry& e = entries[k];
            bytes.resize(std::size_t(e.width) * e.count);
            now.resize(bytes.size());
            if (!preadAll(jfd, bytes.data(), bytes.size(), off_t(e.at)))
                return Replay::Failed;
            for (std::uint32_t i = 0; i < e.count; ++i) {
                const std::uint64_t at = e.offset + std::uint64_t(i) * e.stride;
                if (at + e.width > table.length
                    || !preadAll(fd, now.data() + std::size_t(i) * e.width, e.width, off_t(at)))
                    return Replay::Damaged;
            }
            if (now != bytes)
                return Replay::Damaged;
        }
    }
    if (v3 && sealed == 0 && reachCount == oldCount && reachLength == oldLength) {
        // Never synced, so nothing was written under it: the table is as it
        // was, unless a damaged journal lost its seals.
        if (table.length == oldLength && table.count == oldCount)
            return Replay::Untouched;
        return Replay::Damaged;
    }
    const std::uint64_t reachEnd =
        std::max(oldLength, std::uint64_t(table.headerLength) + std::uint64_t(reachCount) * table.recordLength + 1);
    if (table.count < oldCount || table.count > reachCount || table.length < oldLength
        || table.length > std::max(reachLength, reachEnd))
        return Replay::Foreign;
    entries.resize(sealed);
    std::vector<char> region;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        bytes.resize(std::size_t(it->width) * it->count);
        if (!preadAll(jfd, bytes.data(), bytes.size(), off_t(it->at)))
            return Replay::Failed;
        if (it->count == 1) {
            if (!pwriteAll(fd, bytes.data(), it->width, off_t(it->offset)))
                return Replay::Failed;
            continue;
        }
        // Spans of a run: the region read, patched and written in one go.
        region.resize(std::size_t(it->count - 1) * it->stride + it->width);
        if (!preadAll(fd, region.data(), region.size(), off_t(it->offset)))
            return Replay::Failed;
        for (std::uint32_t k = 0; k < it->count; ++k)
            std::memcpy(region.data() + std::size_t(k) * it->stride, bytes.data() + std::size_t(k) * it->width,
                        it->width);
        if (!pwriteAll(fd, region.data(), region.size(), off_t(it->offset)))
            return Replay::Failed;
    }
    // On the disk before the journal may go.
    if (os::diskIo().ftruncate(fd, off_t(oldLength)) != 0 || !os::syncData(fd))
        return Replay::Failed;
    return Replay::Restored;
}

// A part of the journal that a planned commit left whole: its new bytes
// and the outcome they give.
struct Resting {
    std::uint64_t end = 0, salt = 0, length = 0, oldLength = 0;
    std::uint32_t count = 0, oldCount = 0; // after it, and before
    QByteArray boot; // in which the index beside the table got writes not synced
    std::vector<std::pair<std::uint64_t, QByteArray>> redo; // offset, new bytes
};

// The parts from `*base` on that resting commits left whole (outcome named
// ahead, every entry's hash holding, the new bytes kept), in order;
// `*base` and `*link` then name the first part that is not one.
// The head and outcome of the part at `at` into `head` (EntriesFrom bytes),
// when its head is whole and names `link`, the salt of the part before it
// (0 for the first). A resting journal's magic counts as its first part's.
bool partHead(int jfd, std::uint64_t at, std::uint64_t link, char* head)
{
    if (!preadAll(jfd, head, EntriesFrom, off_t(at)))
        return false;
    if (at == 0 && std::memcmp(head, RestMagic, 8) == 0)
        std::memcpy(head, JournalMagic, 8);
    return std::memcmp(head, JournalMagic, 8) == 0 && get64(head + 56) == hashBytes(link, head, 56);
}

std::optional<std::vector<Resting>> readResting(int jfd, std::uint64_t* base, std::uint64_t* link,
                                                std::uint32_t recordLength, std::uint64_t layout,
                                                const QString* table = nullptr)
{
    std::vector<Resting> parts;
    struct stat st {};
    if (::fstat(jfd, &st) != 0)
        return std::nullopt;
    const std::uint64_t size = std::uint64_t(st.st_size);
    for (;;) {
        char head[EntriesFrom];
        if (*base + EntriesFrom > size || !partHead(jfd, *base, *link, head))
            break;
        const char* outcome = head + JournalHead;
        if (std::memcmp(outcome, OutcomeAheadMagic, 8) != 0 || get64(outcome + 48) != DbfFile::outcomeCheck(outcome)
            || std::memcmp(outcome + 40, head + 8, 8) != 0 || get32(head + 28) != recordLength
            || get64(head + 32) != layout)
            break;
        // One part of a commit over several tables that did not happen
        // (its marker still names it) is no commit: it goes back.
        if (table && groupjournal::rollsBack(*table, get64(head + 8)))
            break;
        Resting r;
        if (QByteArray(head + 40, int(BootSize)) != QByteArray(int(BootSize), '\0'))
            r.boot = QByteArray(head + 40, int(BootSize));
        r.salt = get64(head + 8);
        r.oldLength = get64(head + 16);
        r.oldCount = get32(head + 24);
        r.length = get64(outcome + 8);
        r.count = get32(outcome + 16);
        r.end = get64(outcome + 24);
        if (r.end <= *base + EntriesFrom || r.end > size || r.end - *base > (std::uint64_t(256) << 20))
            break;
        std::vector<char> entries(std::size_t(r.end - *base - EntriesFrom));
        if (!preadAll(jfd, entries.data(), entries.size(), off_t(*base + EntriesFrom)))
            return std::nullopt;
        std::uint64_t chain = r.salt;
        bool whole = true, sealed = false;
        for (std::size_t at = 0; at < entries.size();) {
            const char* e = entries.data() + at;
            if (entries.size() - at < EntryHead) {
                whole = false;
                break;
            }
            const std::uint64_t bytes = std::uint64_t(get32(e + 8)) * get32(e + 12);
            if (bytes > entries.size() - at - EntryHead || get32(e + 12) == 0) {
                whole = false;
                break;
            }
            chain = entryHash(chain, e, e + EntryHead, std::size_t(bytes));
            if (chain != get64(e + 24)) {
                whole = false;
                break;
            }
            const std::uint32_t kind = get32(e + 20);
            sealed = kind == KindSeal;
            if (kind == KindRedo) {
                if (get64(e) + bytes > r.length) {
                    whole = false;
                    break;
                }
                r.redo.emplace_back(get64(e), QByteArray(e + EntryHead, qsizetype(bytes)));
            }
            at += EntryHead + std::size_t(bytes);
        }
        if (!whole || !sealed || r.redo.empty())
            break;
        parts.push_back(std::move(r));
        *link = parts.back().salt;
        *base = partStart(parts.back().end);
    }
    return parts;
}

// Whether the table holds what the resting commits leave, as one that
// stopped without a power cut does: each place as the last of them to
// write it left it.
bool holdsResting(int fd, const std::vector<Resting>& parts, std::uint64_t length)
{
    if (length != parts.back().length)
        return false;
    std::map<std::uint64_t, std::uint64_t> seen; // places a later commit wrote: from, to
    std::vector<char> now;
    for (auto p = parts.rbegin(); p != parts.rend(); ++p)
        for (auto w = p->redo.rbegin(); w != p->redo.rend(); ++w) {
            std::uint64_t at = w->first;
            const std::uint64_t to = at + std::uint64_t(w->second.size());
            while (at < to) {
                // The next place from `at` on that a later commit wrote.
                auto next = seen.upper_bound(at);
                if (next != seen.begin() && std::prev(next)->second > at) {
                    at = std::prev(next)->second;
                    continue;
                }
                const std::uint64_t until = next == seen.end() ? to : std::min(to, next->first);
                now.resize(std::size_t(until - at));
                if (!preadAll(fd, now.data(), now.size(), off_t(at))
                    || std::memcmp(now.data(), w->second.constData() + (at - w->first), now.size()) != 0)
                    return false;
                at = until;
            }
            // Joined with the places it touches.
            std::uint64_t from = w->first, end = to;
            auto it = seen.upper_bound(from);
            if (it != seen.begin() && std::prev(it)->second >= from)
                --it;
            while (it != seen.end() && it->first <= end) {
                from = std::min(from, it->first);
                end = std::max(end, it->second);
                it = seen.erase(it);
            }
            seen.emplace(from, end);
        }
    return true;
}

// Puts back what a journal beside the table `fd` asks for: the commits
// resting in it written into the table again, in order, then whatever
// the part after them asks (see restoreSegment). A part after resting
// ones that the table holds whole was synced with the table after them:
// then the table has them too, and they are not written over it.
Replay restoreJournal(int fd, int jfd, bool keepOutcome, QByteArray* behind = nullptr, bool* rested = nullptr,
                      const QString* path = nullptr)
{
    TableState table;
    if (!readTableState(fd, table))
        return restoreSegment(fd, jfd, keepOutcome, behind, 0, 0, false);
    std::uint64_t base = 0, link = 0;
    const auto parts = readResting(jfd, &base, &link, std::uint32_t(table.recordLength), table.layout, path);
    if (!parts)
        return Replay::Failed;
    // The part that may run is one of a commit over several tables that
    // did not happen (its marker still names it): it goes back even where
    // the table holds its outcome.
    char next[EntriesFrom];
    const bool following = partHead(jfd, base, link, next);
    if (keepOutcome && path && following && groupjournal::rollsBack(*path, get64(next + 8)))
        keepOutcome = false;
    if (parts->empty())
        return restoreSegment(fd, jfd, keepOutcome, behind, 0, 0, false);
    if (rested)
        *rested = true;
    // The table holds at least what the first one began from (synced
    // before it), and nothing past the last of them unless a part after
    // them reached that far.
    std::uint32_t most = parts->front().oldCount;
    for (const Resting& r : *parts)
        most = std::max(most, r.count);
    if (table.count < parts->front().oldCount || table.length < parts->front().oldLength)
        return Replay::Foreign;
    // A part that follows them (its head whole and linked to the last).
    if (!following && (table.count > most || table.length > parts->back().length))
        return Replay::Foreign;
    // One that did not come to rest but has another one after it was
    // whole once: damaged since, and nothing is written.
    if (following) {
        const char* outcome = next + JournalHead;
        char after[EntriesFrom];
        if (get64(outcome + 48) == DbfFile::outcomeCheck(outcome) && std::memcmp(outcome + 40, next + 8, 8) == 0
            && get64(outcome + 24) > base && partHead(jfd, partStart(get64(outcome + 24)), get64(next + 8), after))
            return Replay::Damaged;
    }
    if (keepOutcome && restoreSegment(fd, jfd, true, behind, base, link, true) == Replay::Kept)
        return os::syncData(fd) ? Replay::Kept : Replay::Failed;
    const bool held = holdsResting(fd, *parts, table.length);
    // Written even where the table holds them: a sync that failed once
    // leaves pages the kernel takes for written, which only a new write
    // puts on the disk.
    for (const Resting& r : *parts) {
        // Not cut to each one's length: what the table holds past them is
        // for the part after them to judge.
        for (const auto& [offset, bytes] : r.redo)
            if (!pwriteAll(fd, bytes.constData(), std::size_t(bytes.size()), off_t(offset)))
                return Replay::Failed;
    }
    const Replay after = restoreSegment(fd, jfd, keepOutcome, behind, base, link, false);
    if (after != Replay::Untouched && after != Replay::Kept)
        return after;
    // On the disk before the journal may go.
    if (!os::syncData(fd))
        return Replay::Failed;
    if (!held || after != Replay::Untouched)
        return Replay::Restored;
    // The table held them all (a stop, not a power cut): the index is
    // trusted in the boot that wrote its pages, and only there. A part
    // names that boot when its table had an index to write; one part
    // naming none (a table written by the file layer alone) cannot tell.
    if (behind) {
        *behind = parts->size() == 1 ? QByteArray(int(BootSize), '\xff') : QByteArray();
        for (const Resting& r : *parts)
            if (!r.boot.isEmpty())
                *behind = r.boot;
    }
    return Replay::Untouched;
}

// Why a journal is not put back, naming both files.
QString refusal(Replay r, const QString& journal, const QString& table)
{
    if (r == Replay::Foreign)
        return QStringLiteral("Das Journal %1 gehört nicht zur Tabelle %2 und wird nicht eingespielt").arg(journal, table);
    return QStringLiteral("Das Journal %1 der Tabelle %2 ist beschädigt und wird nicht eingespielt").arg(journal, table);
}

// The first eight bytes of a journal (fewer when it is shorter); none
// when there is no journal.
std::optional<QByteArray> journalMagic(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char magic[8];
    const ssize_t n = ::pread(fd, magic, 8, 0);
    ::close(fd);
    return QByteArray(magic, int(std::max<ssize_t>(n, 0)));
}

// Whether a journal may hold a commit under way (it is not retired, and
// no commits only rest in it).
bool journalLive(const std::optional<QByteArray>& magic)
{
    // One too short to name itself was cut off as it began: its writer
    // may still hold the table's lock a moment, as any other live one.
    return magic
        && (magic->size() < 8
            || (std::memcmp(magic->constData(), RetiredMagic, 8) != 0
                && std::memcmp(magic->constData(), IndexBehindMagic, 8) != 0
                && std::memcmp(magic->constData(), RestMagic, 8) != 0));
}

// The index file of the table's name, where there is one, on the disk.
bool syncSiblingIndex(const QString& table)
{
    const QString cdx = DbfFile::siblingIndex(table);
    return !QFile::exists(cdx) || os::syncFile(cdx);
}

// Index files being written beside the table, "<table>.CDX.XXXXXX": a
// process that stopped while writing one left it.
QStringList indexLeftovers(const QString& table)
{
    // Tables are opened by their full name: no QFileInfo on this path,
    // which every writable open takes.
    const qsizetype slash = table.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : table.left(std::max<qsizetype>(slash, 1));
    const QByteArray local = QFile::encodeName(folder);
    // A folder is read at an open only when its entries changed since it
    // was last read and held none: the opens of a client's tables read it
    // once. Only a change made before the clock's last tick counts as seen:
    // one made later, in the same tick, would leave the time as it was.
    static std::mutex lock;
    static std::map<QByteArray, std::pair<time_t, long>> unchanged;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    struct stat st {};
    if (::stat(local.constData(), &st) != 0)
        return {};
    const std::pair<time_t, long> changed{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    {
        std::lock_guard guard(lock);
        const auto it = unchanged.find(local);
        if (it != unchanged.end() && it->second == changed)
            return {};
    }
    const QString base = QFileInfo(table).completeBaseName();
    const QRegularExpression left(QStringLiteral("^%1\\.cdx\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(base)),
                                  QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    bool any = false; // of any table in the folder
    DIR* dir = ::opendir(local.constData());
    if (!dir)
        return out;
    while (const dirent* e = ::readdir(dir)) {
        const char* dot = std::strrchr(e->d_name, '.');
        if (!dot || std::strlen(dot) != 7 || dot - e->d_name < 4 || ::strncasecmp(dot - 4, ".cdx", 4) != 0)
            continue;
        any = true;
        const QString name = QFile::decodeName(e->d_name);
        if (left.match(name).hasMatch())
            out << folder + QLatin1Char('/') + name;
    }
    ::closedir(dir);
    if (!any && changed < std::pair<time_t, long>{now.tv_sec, now.tv_nsec}) {
        std::lock_guard guard(lock);
        unchanged[local] = changed;
    }
    return out;
}

void removeIndexLeftovers(const QStringList& files)
{
    for (const QString& f : files)
        os::diskIo().unlink(QFile::encodeName(f).constData());
}

} // namespace

bool DbfFile::journalRuns(const QString& table, std::uint64_t salt)
{
    const int jfd = ::open(QFile::encodeName(journalPath(table)).constData(), O_RDONLY | O_CLOEXEC);
    if (jfd < 0)
        return false;
    // From part to part: the running one follows those that rest.
    char head[EntriesFrom];
    bool found = false;
    for (std::uint64_t at = 0, link = 0, parts = 0; !found && parts < 4096 && partHead(jfd, at, link, head);
         ++parts) {
        found = get64(head + 8) == salt;
        const char* outcome = head + JournalHead;
        if (std::memcmp(outcome, OutcomeAheadMagic, 8) != 0 || get64(outcome + 48) != outcomeCheck(outcome)
            || get64(outcome + 24) <= at)
            break;
        link = get64(head + 8);
        at = partStart(get64(outcome + 24));
    }
    char magic[8];
    found = found && preadAll(jfd, magic, 8, 0) && std::memcmp(magic, JournalMagic, 8) == 0;
    ::close(jfd);
    return found;
}

bool DbfFile::holdsWholePart(const QString& table, std::uint64_t salt)
{
    const int jfd = ::open(QFile::encodeName(journalPath(table)).constData(), O_RDONLY | O_CLOEXEC);
    if (jfd < 0)
        return false;
    char head[EntriesFrom];
    bool whole = false;
    if (partHead(jfd, 0, 0, head)) {
        std::uint64_t base = 0, link = 0;
        const auto parts = readResting(jfd, &base, &link, get32(head + 28), get64(head + 32));
        whole = parts && std::any_of(parts->begin(), parts->end(), [&](const Resting& r) { return r.salt == salt; });
    }
    ::close(jfd);
    return whole;
}

std::uint64_t DbfFile::newJournalSalt()
{
    return newSalt();
}

QString DbfFile::journalPath(const QString& table)
{
    return table + QStringLiteral("-journal");
}

QString DbfFile::siblingIndexName(const QString& table)
{
    const QFileInfo fi(table);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".CDX");
}

QString DbfFile::siblingIndex(const QString& table)
{
    return os::resolve(siblingIndexName(table));
}

bool DbfFile::payRetirement()
{
    if (!m_retireOwed)
        return true;
    if (!endJournal())
        return false;
    m_retireOwed = false;
    return true;
}

bool DbfFile::beginJournal(QString* error)
{
    const std::uint64_t named = std::exchange(m_nextSalt, 0);
    // A commit over several tables made, whose marker's retirement is not
    // on the disk yet, may name this journal: that goes first.
    if (!groupjournal::retirePending()) {
        setError(error, QStringLiteral("Die Änderungen an %1 können nicht gesichert werden: %2")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    if (m_retireOwed && !payRetirement()) {
        setError(error, QStringLiteral("Das Journal %1 kann nicht abgeschlossen werden: %2")
                            .arg(journalPath(m_path), QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    if (m_journaling)
        return true;
    auto refuse = [&](const QString& text) {
        setError(error, text.arg(journalPath(m_path), QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    };
    if (m_fd < 0 || !m_writable) {
        errno = EBADF;
        return refuse(QStringLiteral("Das Journal %1 kann nicht angelegt werden: %2"));
    }
    if (m_restored) {
        // The journal the open put the file in order from, not ended yet:
        // taken for a stopped commit's, it would undo one the open kept.
        setError(error, QStringLiteral("Das Journal %1 aus der Wiederherstellung von %2 ist noch nicht beendet")
                            .arg(journalPath(m_path), m_path));
        return false;
    }
    const QByteArray local = QFile::encodeName(journalPath(m_path));
    // The file kept from the last commit serves while it still has its name.
    if (m_journalFd >= 0) {
        struct stat mine {}, named {};
        if (::fstat(m_journalFd, &mine) != 0 || ::stat(local.constData(), &named) != 0 || mine.st_ino != named.st_ino
            || mine.st_dev != named.st_dev) {
            ::close(m_journalFd);
            m_journalFd = -1;
        }
    }
    bool created = false;
    if (m_journalFd < 0) {
        m_journalFd = os::diskIo().create(local.constData(), O_RDWR | O_EXCL | O_CLOEXEC, 0666);
        created = m_journalFd >= 0;
        if (m_journalFd < 0 && errno == EEXIST)
            m_journalFd = ::open(local.constData(), O_RDWR | O_CLOEXEC);
        if (m_journalFd < 0)
            return refuse(QStringLiteral("Das Journal %1 kann nicht angelegt werden: %2"));
    }
    const int jfd = m_journalFd;
    if (::flock(jfd, LOCK_EX | LOCK_NB) != 0) {
        setError(error, QStringLiteral("Die Datei %1 wird gerade von anderer Seite geändert").arg(m_path));
        return false;
    }
    auto failed = [&](const QString& text) {
        const int saved = errno;
        ::flock(jfd, LOCK_UN);
        errno = saved;
        return refuse(text);
    };
    // This file's own commits resting in the journal: the next one follows
    // them while the journal is as they left it and has room; else the
    // table is synced, and they need the journal no more.
    bool own = false, goOn = false;
    if (m_chainResting) {
        own = !created && holdsOwnChain(jfd);
        goOn = own && m_chainEnd + ChainSlack <= ChainRoom;
        if (!goOn) {
            if (!sync()) {
                const int saved = errno;
                ::flock(jfd, LOCK_UN);
                setError(error, QStringLiteral("Die Änderungen an %1 können nicht gesichert werden: %2")
                                    .arg(m_path, QString::fromLocal8Bit(std::strerror(saved))));
                return false;
            }
        }
    }
    // Left by a process that stopped while this one had the table open too:
    // its changes go first (commits resting in it are written again).
    // One running here is this process's own or a stopped one's, never a
    // commit that was reported whole: it goes back even with its outcome.
    QByteArray behind;
    bool rested = false;
    const Replay found = own ? Replay::Untouched : restoreJournal(m_fd, jfd, false, &behind, &rested, &m_path);
    if (found == Replay::Foreign || found == Replay::Damaged) {
        ::flock(jfd, LOCK_UN);
        setError(error, refusal(found, journalPath(m_path), m_path));
        return false;
    }
    if (found == Replay::Failed)
        return failed(QStringLiteral("Die Änderungen aus %1 können nicht zurückgenommen werden: %2"));
    // Index writes of another process not on the disk yet: the mark stays.
    m_indexBehind = m_indexBehind || !behind.isEmpty();
    if (found == Replay::Restored)
        unmap();
    TableState table;
    char tableHead[32];
    if (!readTableState(m_fd, table, tableHead))
        return failed(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2"));
    // Put back: the count is the one the table had before that commit.
    if (found == Replay::Restored)
        m_count = m_headerCount = get32(tableHead + 4);
    m_fileLength = std::size_t(table.length);
    m_journalSalt = named != 0 ? named : newSalt();
    const std::uint64_t dataEnd = std::uint64_t(m_headerLength) + std::uint64_t(m_count) * std::uint64_t(m_recordLength);
    std::vector<char> b(EntriesFrom); // the outcome zero
    std::memcpy(b.data(), JournalMagic, 8);
    put64(b.data() + 8, m_journalSalt);
    put64(b.data() + 16, table.length);
    put32(b.data() + 24, m_count);
    put32(b.data() + 28, std::uint32_t(m_recordLength));
    put64(b.data() + 32, table.layout);
    if (m_indexBehind)
        std::memcpy(b.data() + 40, os::bootId().constData(), BootSize);
    m_journalBase = goOn ? m_chainEnd : 0;
    m_journalLink = goOn ? m_chainLink : 0;
    put64(b.data() + 56, hashBytes(m_journalLink, b.data(), 56));
    // The header with the count and date, and whatever follows the last
    // record (the end mark), which an append overwrites.
    m_journalBuffer.clear();
    std::memcpy(addEntry(m_journalBuffer, 0, 32), tableHead, 32);
    m_tailKept = false;
    if (table.length > dataEnd) {
        const std::uint32_t tail = std::uint32_t(table.length - dataEnd);
        char* kept = addEntry(m_journalBuffer, dataEnd, tail);
        if (!preadAll(m_fd, kept, tail, off_t(dataEnd)))
            return failed(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2"));
        m_tail.assign(kept, kept + tail);
        m_tailAt = dataEnd;
        m_tailKept = true;
    }
    if (!goOn && (m_chainWritten || rested || found == Replay::Restored)) {
        // Resting commits are on the disk in the table now; their journal
        // is retired on the disk before a new one takes its place, so that
        // no cut can bring back a part of it beside the new one. So is a
        // part put back: one of a commit over several tables may look
        // whole, kept from coming back only by a marker the next such
        // commit writes over.
        const QByteArray retired = retirement();
        if (!pwriteAll(jfd, retired.constData(), std::size_t(retired.size()), 0) || !os::syncData(jfd))
            return failed(QStringLiteral("Das Journal %1 kann nicht geschrieben werden: %2"));
        m_chainWritten = false;
    }
    if (goOn) {
        // Written once as far as resting commits go: their syncs then
        // write into the file where it stands, its length unchanged.
        // Where the disk refuses that, the journal grows as it goes.
        struct stat st {};
        static const std::vector<char> zeros(std::size_t(64) << 10, '\0');
        for (std::uint64_t at = ::fstat(jfd, &st) == 0 ? std::uint64_t(st.st_size) : ChainRoom; at < ChainRoom;
             at += zeros.size())
            if (!pwriteAll(jfd, zeros.data(), std::size_t(std::min<std::uint64_t>(zeros.size(), ChainRoom - at)),
                           off_t(at)))
                break;
        // Running again: an open elsewhere waits for it.
        if (!pwriteAll(jfd, JournalMagic, 8, 0))
            return failed(QStringLiteral("Das Journal %1 kann nicht geschrieben werden: %2"));
    }
    if (!pwriteAll(jfd, b.data(), b.size(), off_t(m_journalBase)))
        return failed(QStringLiteral("Das Journal %1 kann nicht geschrieben werden: %2"));
    m_journaling = true;
    m_journalEnd = m_journalBase + b.size();
    m_journalChain = m_journalSalt;
    m_journalCount = m_count;
    m_journalOldLength = table.length;
    m_sealedCount = m_count;
    m_sealedLength = table.length;
    m_reachCount = m_count;
    m_journalSynced = false;
    m_journalNew = created || m_journalNew;
    m_tableTouched = false;
    m_outcomeWritten = false;
    m_journalSyncs = 0;
    m_plannedOutcome.reset();
    m_plannedHeader.reset();
    m_outcomeAhead = false;
    m_journalSpans.clear();
    m_writeBackEnd = 0;
    m_redoKept = false;
    m_heldAhead = false;
    return true;
}

bool DbfFile::keepRecords(std::uint32_t first, std::uint32_t count, const RecordBytes& bytesOf, std::uint32_t* from,
                          std::uint32_t* to)
{
    *from = *to = 0;
    if (!m_journaling || first < 1 || count == 0 || first > m_journalCount) {
        // Nothing the journal covers: every record counts as changed.
        *from = first;
        *to = first + count - 1;
        return true;
    }
    const std::uint32_t covered = std::min(first + count - 1, m_journalCount) - first + 1;
    if (!keepChanged(first, covered, bytesOf, from, to))
        return false;
    if (covered < count) {
        if (*from == 0)
            *from = m_journalCount + 1;
        *to = first + count - 1;
    }
    return true;
}

void DbfFile::expectRecords(std::uint32_t count)
{
    m_reachCount = std::max(m_reachCount, count);
}

bool DbfFile::keepChanged(std::uint32_t first, std::uint32_t count, const RecordBytes& bytesOf, std::uint32_t* from,
                          std::uint32_t* to)
{
    *from = *to = 0;
    const std::size_t len = std::size_t(m_recordLength);
    const std::size_t off = std::size_t(m_headerLength) + std::size_t(first - 1) * len;
    const std::size_t bytes = std::size_t(count) * len;
    const char* old = off + bytes <= m_mapLength ? m_map + off : nullptr;
    if (!old) {
        m_oldBytes.resize(bytes);
        if (!readRecords(first, count, m_oldBytes.data()))
            return false;
        old = m_oldBytes.data();
    }
    // The span [lo, hi) of the record that covers every changed byte of
    // every changed record: one entry keeps it for the whole run.
    std::size_t lo = len, hi = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* a = old + std::size_t(i) * len;
        const char* b = bytesOf(first + i);
        if (!b || std::memcmp(a, b, len) == 0)
            continue;
        if (*from == 0)
            *from = first + i;
        *to = first + i;
        if (lo > 0 && std::memcmp(a, b, lo) != 0) {
            std::size_t j = 0;
            while (a[j] == b[j])
                ++j;
            lo = j;
        }
        if (hi < len && std::memcmp(a + hi, b + hi, len - hi) != 0) {
            std::size_t k = len - 1;
            while (a[k] == b[k])
                --k;
            hi = k + 1;
        }
    }
    if (*from == 0)
        return true;
    const std::uint32_t n = *to - *from + 1;
    const std::uint32_t width = std::uint32_t(hi - lo);
    const char* src = old + std::size_t(*from - first) * len + lo;
    char* dst = addEntry(m_journalBuffer, off + std::size_t(*from - first) * len + lo, width, n,
                         std::uint32_t(len));
    for (std::uint32_t k = 0; k < n; ++k)
        std::memcpy(dst + std::size_t(k) * width, src + std::size_t(k) * len, width);
    m_journalSynced = false;
    return m_journalBuffer.size() < JournalBatch || flushJournal();
}

bool DbfFile::flushJournal()
{
    if (!m_journaling || m_journalBuffer.empty())
        return true;
    m_journalSynced = false;
    chainEntries(m_journalBuffer, &m_journalChain, m_journalSpans);
    if (!pwriteAll(m_journalFd, m_journalBuffer.data(), m_journalBuffer.size(), off_t(m_journalEnd)))
        return false;
    m_journalEnd += m_journalBuffer.size();
    m_journalBuffer.clear();
    return true;
}

bool DbfFile::beforeOverwrite(std::uint32_t reach, std::uint64_t offset, std::uint64_t size)
{
    if (!m_journaling)
        return true;
    if (m_redoKept) {
        auto it = std::upper_bound(m_planned.begin(), m_planned.end(), offset,
                                   [](std::uint64_t at, const auto& r) { return at < r.first; });
        if (it == m_planned.begin() || offset + size > std::prev(it)->second) {
            // A write the plan does not name: its new bytes in the journal
            // no longer tell where the commit ends, so they must not count
            // once the table is touched.
            m_redoKept = false;
            if (m_journalSyncs == 0) {
                m_plannedOutcome.reset();
                m_plannedHeader.reset();
            } else if (m_outcomeAhead && !takeOutcomeBack()) {
                return false;
            }
        }
    }
    m_reachCount = std::max(m_reachCount, reach);
    if ((!m_journalSynced || !m_journalBuffer.empty() || m_reachCount > m_sealedCount) && !syncJournal())
        return false;
    // Every write counts, also one after a sync called for elsewhere.
    m_tableTouched = true;
    return true;
}

bool DbfFile::syncJournal()
{
    if (!m_journaling)
        return true;
    if (m_journalSynced && m_journalBuffer.empty() && m_reachCount <= m_sealedCount)
        return true;
    // The seal names how far the table may grow under the journal.
    const std::uint32_t reach = std::max(m_reachCount, m_count);
    const std::uint64_t length = std::max<std::uint64_t>(
        m_journalOldLength, std::uint64_t(m_headerLength) + std::uint64_t(reach) * std::uint64_t(m_recordLength) + 1);
    char* salt = addEntry(m_journalBuffer, length, 8, 1, reach, KindSeal);
    put64(salt, m_journalSalt);
    // A planned outcome goes with the first sync, the entries' end now
    // known; a second sync means the plan did not hold, and it goes again.
    char outcome[OutcomeSize] = {};
    const bool ahead = m_plannedOutcome && m_journalSyncs == 0;
    if (ahead) {
        std::memcpy(outcome, m_plannedOutcome->data(), OutcomeSize);
        put64(outcome + 24, m_journalEnd + m_journalBuffer.size());
        put64(outcome + 48, DbfFile::outcomeCheck(outcome));
        m_plannedOutcome.emplace();
        std::memcpy(m_plannedOutcome->data(), outcome, OutcomeSize);
    }
    if ((ahead || m_outcomeAhead) && !pwriteAll(m_journalFd, outcome, OutcomeSize, off_t(m_journalBase + JournalHead)))
        return false;
    m_outcomeAhead = ahead;
    if (!ahead) {
        m_plannedOutcome.reset();
        m_plannedHeader.reset();
    }
    ++m_journalSyncs;
    if (!flushJournal() || !os::syncData(m_journalFd)
        || (m_journalNew && !os::syncFolderOf(journalPath(m_path))))
        return false;
    m_journalNew = false;
    m_journalSynced = true;
    m_sealedCount = reach;
    m_sealedLength = length;
    return true;
}

bool DbfFile::writeOutcome()
{
    m_outcomeWritten = false;
    if (!m_journaling || !m_tableTouched)
        return true;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return false;
    const std::uint64_t length = std::uint64_t(st.st_size);
    const std::uint64_t oldEnd =
        std::uint64_t(m_headerLength) + std::uint64_t(m_journalCount) * std::uint64_t(m_recordLength);
    // The mapping shows what the writes left (they went to the same pages):
    // hashed where it lies, with no copy.
    std::uint64_t h = 0;
    const auto view = [this](std::size_t n, std::uint64_t at, std::vector<char>& scratch) {
        return tableBytes(n, at, scratch);
    };
    if (!hashWritten(view, m_journalSpans, oldEnd, length, &h))
        return false;
    char b[OutcomeSize];
    if (m_outcomeAhead) {
        // Named with the journal, on the disk already: nothing to write
        // when the table holds it.
        putOutcome(b, OutcomeAheadMagic, length, m_headerCount, m_journalEnd, h, m_journalSalt);
        if (std::memcmp(b, m_plannedOutcome->data(), OutcomeSize) == 0) {
            m_heldAhead = m_redoKept;
            return true;
        }
    }
    // Behind resting commits, an outcome on the disk says that they are
    // too: an open then keeps the table as it is.
    if (m_chainResting && !sync())
        return false;
    putOutcome(b, OutcomeMagic, length, m_headerCount, m_journalEnd, h, m_journalSalt);
    if (!pwriteAll(m_journalFd, b, OutcomeSize, off_t(m_journalBase + JournalHead)))
        return false;
    m_outcomeWritten = true;
    return true;
}

void DbfFile::planOutcome(std::vector<PlannedWrite> writes, std::uint32_t count)
{
    m_plannedOutcome.reset();
    m_plannedHeader.reset();
    if (!m_journaling || m_journalSyncs > 0 || m_tableTouched || count < m_count || !flushJournal())
        return;
    // The header as the commit's end writes it: its date fixed now.
    char header[8];
    putDate(header + 1);
    put32(header + 4, count);
    writes.push_back({1, QByteArray(header + 1, 7)});
    std::uint64_t length = m_fileLength;
    const std::uint64_t oldEnd =
        std::uint64_t(m_headerLength) + std::uint64_t(m_journalCount) * std::uint64_t(m_recordLength);
    if (count > m_count) {
        const std::uint64_t end = std::uint64_t(m_headerLength) + std::uint64_t(count) * std::uint64_t(m_recordLength);
        writes.push_back({end, QByteArray(1, char(0x1A))});
        length = std::max(length, end + 1);
    }
    // The file's bytes with the writes laid over them, later ones last.
    auto after = [&](std::size_t n, std::uint64_t at, std::vector<char>& scratch) -> const char* {
        scratch.resize(n);
        char* b = scratch.data();
        const std::uint64_t held = m_fileLength > at ? std::min<std::uint64_t>(n, m_fileLength - at) : 0;
        // Where the table is mapped, copied from there: no call into the system per span.
        if (const char* from = held > 0 ? heldBytes(std::size_t(held), at) : nullptr)
            std::memcpy(b, from, std::size_t(held));
        else if (held > 0 && !preadAll(m_fd, b, std::size_t(held), off_t(at)))
            return nullptr;
        std::memset(b + held, 0, std::size_t(n - held));
        for (const PlannedWrite& w : writes) {
            const std::uint64_t from = std::max(at, w.offset),
                                to = std::min(at + n, w.offset + std::uint64_t(w.bytes.size()));
            if (from < to)
                std::memcpy(b + (from - at), w.bytes.constData() + (from - w.offset), std::size_t(to - from));
        }
        return b;
    };
    std::uint64_t h = 0;
    if (!hashWritten(after, m_journalSpans, oldEnd, length, &h))
        return;
    std::array<char, OutcomeSize> b{};
    putOutcome(b.data(), OutcomeAheadMagic, length, count, 0, h, m_journalSalt);
    m_plannedOutcome = b;
    m_plannedHeader.emplace();
    std::memcpy(m_plannedHeader->data(), header + 1, 7);
    // The new bytes too, synced with the outcome: a stop after the sync
    // finishes the commit from them, so the table's own sync can wait.
    m_planned.clear();
    for (const PlannedWrite& w : writes) {
        std::memcpy(addEntry(m_journalBuffer, w.offset, std::uint32_t(w.bytes.size()), 1, 0, KindRedo),
                    w.bytes.constData(), std::size_t(w.bytes.size()));
        m_planned.emplace_back(w.offset, w.offset + std::uint64_t(w.bytes.size()));
    }
    // Joined where they meet, for beforeOverwrite's check.
    std::sort(m_planned.begin(), m_planned.end());
    std::size_t joined = 0;
    for (const auto& r : m_planned) {
        if (joined > 0 && r.first <= m_planned[joined - 1].second)
            m_planned[joined - 1].second = std::max(m_planned[joined - 1].second, r.second);
        else
            m_planned[joined++] = r;
    }
    m_planned.resize(joined);
    m_redoKept = true;
}

bool DbfFile::outcomeHeldAhead() const
{
    return m_journaling && m_heldAhead && m_outcomeAhead && m_tableTouched;
}

QByteArray DbfFile::retirement() const
{
    return m_indexBehind ? QByteArray(IndexBehindMagic, 8) + os::bootId() : QByteArray(8, '\0');
}

bool DbfFile::holdsOwnChain(int jfd) const
{
    char first[16];
    return preadAll(jfd, first, 16, 0) && std::memcmp(first, RestMagic, 8) == 0 && get64(first + 8) == m_chainSalt;
}

bool DbfFile::takeOutcomeBack()
{
    const char none[OutcomeSize] = {};
    if (!pwriteAll(m_journalFd, none, OutcomeSize, off_t(m_journalBase + JournalHead)) || !os::syncData(m_journalFd))
        return false;
    m_outcomeAhead = m_outcomeWritten = false;
    return true;
}

bool DbfFile::settleChain()
{
    if (!m_chainResting)
        return true;
    if (m_fd < 0 || !groupjournal::retirePending() || !sync())
        return false;
    // Retired only while it holds these commits still and no one else
    // writes in it (another process may have begun its own since).
    if (m_journalFd >= 0 && !m_journaling && ::flock(m_journalFd, LOCK_EX | LOCK_NB) == 0) {
        if (holdsOwnChain(m_journalFd)) {
            const QByteArray retired = retirement();
            pwriteAll(m_journalFd, retired.constData(), std::size_t(retired.size()), 0);
        }
        ::flock(m_journalFd, LOCK_UN);
    }
    return true;
}

bool DbfFile::syncOutcome()
{
    return !m_outcomeWritten || os::syncData(m_journalFd);
}

bool DbfFile::endJournal()
{
    if (m_restored && !m_journaling) {
        // Put back at the open: no one else has the table, so it goes.
        const QString journal = journalPath(m_path);
        if ((os::diskIo().unlink(QFile::encodeName(journal).constData()) != 0 && errno != ENOENT)
            || !os::syncFolderOf(journal))
            return false;
        m_restored = false;
        groupjournal::settle(m_path);
        return true;
    }
    m_restored = false;
    if (!m_journaling)
        return true;
    m_journalBuffer.clear();
    if (outcomeHeldAhead() && pwriteAll(m_journalFd, RestMagic, 8, 0)) {
        // The commit rests in the journal until the table is synced.
        m_chainResting = m_chainWritten = true;
        if (m_journalBase == 0)
            m_chainSalt = m_journalSalt;
        m_chainEnd = partStart(m_journalEnd);
        m_chainLink = m_journalSalt;
    } else {
        // Resting commits on the disk before the journal that keeps them
        // goes, and a commit that could not rest (its table not synced yet);
        // so is a marker's retirement that may name one of them.
        if ((m_chainResting || outcomeHeldAhead()) && (!groupjournal::retirePending() || !sync()))
            return false;
        // The file stays for the next commit. Unsynced: until the disk has
        // the retirement, the synced outcome tells an open to keep the table.
        const QByteArray retired = retirement();
        if (!pwriteAll(m_journalFd, retired.constData(), std::size_t(retired.size()), 0)) {
            // Still running: a roll-back or the next open can put the table back.
            const int saved = errno;
            pwriteAll(m_journalFd, JournalMagic, 8, 0);
            errno = saved;
            return false;
        }
    }
    journalEnded();
    return true;
}

bool DbfFile::backToRest()
{
    if (!pwriteAll(m_journalFd, RestMagic, 8, 0))
        return false;
    m_journalBuffer.clear();
    journalEnded();
    return true;
}

void DbfFile::journalEnded()
{
    m_journaling = false;
    m_tailKept = false;
    m_plannedOutcome.reset();
    m_plannedHeader.reset();
    m_outcomeAhead = false;
    m_heldAhead = false;
    ::flock(m_journalFd, LOCK_UN);
}

void DbfFile::dropJournalFile()
{
    if (m_journalFd >= 0)
        ::close(m_journalFd);
    m_journalFd = -1;
    m_journaling = false;
    m_journalBuffer.clear();
}

std::uint64_t DbfFile::outcomeCheck(const char* outcome)
{
    return hashBytes(0, outcome, 48);
}

bool DbfFile::rollBack()
{
    // A commit made whose journal stays: nothing of it goes back.
    if (m_retireOwed)
        return payRetirement();
    if (!m_journaling)
        return true;
    m_journalBuffer.clear(); // kept bytes of records not yet written
    unmap();
    // An outcome named ahead, or one written after the table (a commit
    // over several tables put back once it was whole), goes first: a stop
    // in the middle of this must not find the refused commit whole and
    // keep it, nor one after the next journal began over this one's
    // entries take the outcome for a commit made. When the disk refuses
    // that sync, the table is put back and the journal retired all the
    // same, but the roll-back is not reported done: until the retirement
    // reaches the disk, an open after a power cut may keep the commit.
    const bool takenBack = !(m_outcomeAhead || m_outcomeWritten) || takeOutcomeBack();
    m_heldAhead = false;
    char head[8];
    struct stat st {};
    // Only this commit: the ones resting before it stay.
    const Replay r = restoreSegment(m_fd, m_journalFd, false, nullptr, m_journalBase, m_journalLink, false);
    // The count and length as the file has them now, also after a put-back
    // whose sync failed: its writes are there, and a length from before
    // would map past the file's end.
    const bool read = preadAll(m_fd, head, 8, 0) && ::fstat(m_fd, &st) == 0;
    if (read) {
        m_count = m_headerCount = get32(head + 4);
        m_fileLength = std::size_t(st.st_size);
    }
    // Behind commits resting in the journal, it rests again as they left
    // it: retired, it would first need the table's sync. What this commit
    // left after them is put back again by an open, to the same bytes.
    const bool behindResting = m_chainResting && m_journalBase > 0 && m_journalBase == m_chainEnd;
    if ((r != Replay::Restored && r != Replay::Untouched) || !read || !(behindResting ? backToRest() : endJournal())) {
        // The journal stays: the next start of one, or the next open, tries again.
        ::flock(m_journalFd, LOCK_UN);
        dropJournalFile();
        return false;
    }
    m_modified = false;
    return takenBack;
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
    put32(h.data() + 4, 0);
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

    const QByteArray local = QFile::encodeName(path);
    // Replacing a table someone else holds would pull it from under them.
    const int held = ::open(local.constData(), O_RDONLY | O_CLOEXEC);
    if (held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) != 0) {
        ::close(held);
        setError(error, QStringLiteral("Die Datei %1 ist geöffnet und kann nicht ersetzt werden").arg(path));
        return false;
    }
    // Written whole under a name of its own and synced, then put in place:
    // a power cut leaves the old file or none, or the new one whole.
    const QByteArray temp = local + ".neu";
    os::diskIo().unlink(temp.constData()); // left by a creation cut short
    const int fd = os::diskIo().create(temp.constData(), O_WRONLY | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int saved = errno;
        if (held >= 0)
            ::close(held);
        setError(error, QStringLiteral("Die Datei %1 kann nicht angelegt werden: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(saved))));
        return false;
    }
    bool ok = pwriteAll(fd, h.constData(), size_t(h.size()), 0) && os::syncData(fd);
    ::close(fd);
    // A journal of an earlier table of this name belongs to nothing now;
    // it goes before the new table takes the name.
    os::diskIo().unlink(QFile::encodeName(journalPath(path)).constData());
    // The folder entry on the disk too: a reopen relies on it.
    ok = ok && os::diskIo().rename(temp.constData(), local.constData()) == 0 && os::syncFolderOf(path);
    if (!ok)
        os::diskIo().unlink(temp.constData());
    if (held >= 0)
        ::close(held);
    if (!ok)
        setError(error, QStringLiteral("Die Datei %1 kann nicht geschrieben werden").arg(path));
    return ok;
}

bool DbfFile::open(const QString& path, bool exclusive, bool needWrite, QString* error)
{
    close();
    m_heldElsewhere = false;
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
    // A journal left by a stopped process: the table is put back while no
    // one else has it open (one who does is still writing under it).
    // A retired one is removed when no one else has the table.
    const QByteArray journal = QFile::encodeName(journalPath(path));
    bool journalFound = writable && ::access(journal.constData(), F_OK) == 0;
    // Index files a stopped rewrite left go as well, with no journal too
    // (a tag built before any commit), while no one else has the table:
    // one who does may be writing them.
    const QStringList indexLeft = writable ? indexLeftovers(path) : QStringList();
    // (A shared lock that fails to become exclusive is lost: ask for the
    // exclusive one first.)
    bool alone = exclusive || ((journalFound || !indexLeft.isEmpty()) && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
    // A process that just stopped may hold its lock a moment longer, and
    // one still writing is done soon: wait a little for either before
    // reading under a journal that is not put back.
    for (int tries = 0; journalFound && !alone && tries < JournalWaits && journalLive(journalMagic(journal));
         ++tries) {
        ::usleep(JournalWaitMicros);
        journalFound = ::access(journal.constData(), F_OK) == 0;
        alone = journalFound && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    if (!alone || exclusive) {
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            ::close(fd);
            m_heldElsewhere = true;
            setError(error, exclusive
                                ? QStringLiteral("Die Datei %1 ist von anderer Seite geöffnet").arg(path)
                                : QStringLiteral("Die Datei %1 ist exklusiv geöffnet").arg(path));
            return false;
        }
    }
    bool restored = false;
    if (journalFound && alone) {
        const int jfd = ::open(journal.constData(), O_RDWR | O_CLOEXEC);
        // One that cannot be opened (no descriptor left, another owner) may
        // hold a stopped commit or resting ones: the table is not opened
        // past it, and it stays. Only a retired one is passed over.
        if (jfd < 0 && errno != ENOENT) {
            const int saved = errno;
            const auto magic = journalMagic(journal);
            if (!magic || magic->size() < 8 || std::memcmp(magic->constData(), RetiredMagic, 8) != 0) {
                ::close(fd);
                setError(error, QStringLiteral("Die Datei %1 kann nach einem Abbruch nicht wiederhergestellt werden: "
                                               "Das Journal %2 kann nicht geöffnet werden: %3")
                                    .arg(path, journalPath(path), QString::fromLocal8Bit(std::strerror(saved))));
                return false;
            }
        }
        QByteArray behind;
        const Replay result = jfd >= 0 ? restoreJournal(fd, jfd, true, &behind, nullptr, &path) : Replay::Untouched;
        const int saved = errno;
        if (jfd >= 0)
            ::close(jfd);
        // Index writes made in an earlier boot and never synced: a power cut
        // may have lost them (in this boot they are all there).
        const bool indexLost = !behind.isEmpty() && behind != os::bootId();
        // Those of this boot are on the disk before the journal that names
        // them goes: a power cut after it would leave nothing to tell. (A
        // journal that stays marks the index at the next write anyway.)
        const bool indexSynced = result != Replay::Untouched || behind.isEmpty() || indexLost || syncSiblingIndex(path);
        if (result == Replay::Untouched && !indexLost && indexSynced)
            os::diskIo().unlink(journal.constData());
        if (result == Replay::Foreign || result == Replay::Damaged) {
            // Never put onto the wrong file: both stay as they are.
            ::close(fd);
            setError(error, refusal(result, journalPath(path), path));
            return false;
        }
        const bool shared = exclusive || ::flock(fd, LOCK_SH | LOCK_NB) == 0;
        if (result == Replay::Failed || !shared) {
            ::close(fd);
            m_heldElsewhere = !shared;
            setError(error, !shared ? QStringLiteral("Die Datei %1 ist exklusiv geöffnet").arg(path)
                                    : QStringLiteral("Die Datei %1 kann nach einem Abbruch nicht wiederhergestellt "
                                                     "werden: %2")
                                          .arg(path, QString::fromLocal8Bit(std::strerror(saved))));
            return false;
        }
        // Kept: the commit was whole, but the index written beside it may
        // not have reached the disk.
        restored = result == Replay::Restored || result == Replay::Kept || indexLost || !indexSynced;
    }
    // Markers of commits over several tables that a stop left behind.
    if (writable && (journalFound || ::access(QFile::encodeName(groupjournal::keptMarker(path)).constData(), F_OK) == 0))
        groupjournal::settle(path);
    if (alone && !indexLeft.isEmpty()) {
        removeIndexLeftovers(indexLeft);
        if (!journalFound && !exclusive && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            ::close(fd);
            m_heldElsewhere = true;
            setError(error, QStringLiteral("Die Datei %1 ist exklusiv geöffnet").arg(path));
            return false;
        }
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
    const std::uint32_t count = get32(head + 4);
    const int hdrLen = get16(head + 8);
    const int recLen = get16(head + 10);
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
    // The header's count holds: a commit writes it last and a stopped one
    // is undone from its journal, so records past it were never committed.
    // A count beyond the file is damage.
    const std::uint64_t whole = std::uint64_t(size - hdrLen) / std::uint64_t(recLen);
    if (std::uint64_t(count) > whole)
        return fail(QStringLiteral("Satzanzahl %1 passt nicht zur Dateigröße").arg(count));
    m_fd = fd;
    m_writable = writable;
    m_path = path;
    m_fields = fields;
    m_recordLength = recLen;
    m_headerLength = hdrLen;
    m_count = count;
    m_headerCount = count;
    m_modified = false;
    m_fileLength = std::size_t(size);
    m_reads = 0;
    m_restored = restored;
    m_identity = identityOf(st);
    // A mapping kept from the last open of this file serves at once.
    const bool kept = hasKeptMapping(m_identity);
    if (kept)
        mapFile();
    m_mappedBefore = kept && m_map;
    return true;
}

void DbfFile::close()
{
    unmap();
    payRetirement();
    settleChain();
    // A journal still running stays on disk: the next open undoes it, as
    // does one that marks the index behind (the next open builds it). A
    // retired one goes when no one else has the table open (who has it may
    // be using the file), durably: a retired journal is harmless, but a
    // table closed must leave nothing behind.
    if (m_fd >= 0 && m_writable && !m_journaling && !m_indexBehind && !m_chainResting
        && (m_journalFd >= 0 || m_restored)) {
        const QByteArray journal = QFile::encodeName(journalPath(m_path));
        // Commits another process left resting in it are on the disk first.
        const auto magic = journalMagic(journal);
        const bool resting = magic && *magic == QByteArray(RestMagic, 8);
        if (!journalLive(magic) && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && (!resting || os::syncData(m_fd))
            && os::diskIo().unlink(journal.constData()) == 0) {
            os::syncFolderOf(journalPath(m_path));
            if (m_restored)
                groupjournal::settle(m_path);
        }
    }
    dropJournalFile();
    m_restored = false;
    m_indexBehind = false;
    // Whatever did not settle stays in the journal for the next open.
    m_chainResting = m_chainWritten = m_syncFailed = false;
    if (m_fd >= 0) {
        // A kept mapping holds the open file, and with it the lock, beyond the close.
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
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
    m_map = takeMapping(m_fd, end, m_identity);
    m_mapLength = m_map ? end : 0;
}

void DbfFile::unmap() const
{
    if (m_map)
        keepMapping(m_fd, const_cast<char*>(m_map), m_mapLength);
    m_map = nullptr;
    m_mapLength = 0;
    m_mappedBefore = false;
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

bool DbfFile::readRecords(std::uint32_t first, std::uint32_t count, char* buffer, bool viaMapping) const
{
    if (m_fd < 0 || first < 1 || count == 0 || std::uint64_t(first) + count - 1 > m_count)
        return false;
    const std::size_t off = std::size_t(m_headerLength) + std::size_t(first - 1) * std::size_t(m_recordLength);
    const std::size_t bytes = std::size_t(count) * std::size_t(m_recordLength);
    if (viaMapping && off + bytes <= m_mapLength) {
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

bool DbfFile::writeRecords(std::uint32_t first, std::uint32_t count, const char* buffer, bool kept)
{
    if (m_fd < 0 || !m_writable || first < 1 || first > m_count + 1 || count == 0
        || std::uint64_t(first) + count - 1 > 0xFFFFFFFFull) {
        errno = EBADF;
        return false;
    }
    std::uint32_t last = first + count - 1;
    if (m_journaling && first <= m_journalCount && !kept) {
        // Records the journal covers keep only the span that differs from
        // what the file holds (records past its count need nothing); those
        // that differ in nothing need no write.
        std::uint32_t from = 0, to = 0;
        const std::size_t len = std::size_t(m_recordLength);
        const auto bytesOf = [&](std::uint32_t recno) { return buffer + std::size_t(recno - first) * len; };
        if (!keepChanged(first, std::min(last, m_journalCount) - first + 1, bytesOf, &from, &to))
            return false;
        if (last <= m_journalCount) {
            if (from == 0)
                return true;
            buffer += std::size_t(from - first) * std::size_t(m_recordLength);
            first = from;
            last = to;
            count = to - from + 1;
        }
    }
    const off_t off = off_t(m_headerLength) + off_t(first - 1) * m_recordLength;
    const size_t bytes = size_t(count) * size_t(m_recordLength);
    // Records past the end take the end mark with them.
    const std::uint64_t reach = std::uint64_t(off) + bytes + (last > m_count ? 1 : 0);
    if (!beforeOverwrite(last, std::uint64_t(off), reach - std::uint64_t(off)))
        return false;
    m_modified = true;
    if (reach > m_tailAt)
        m_tailKept = false;
    if (last <= m_count) {
        if (!pwriteAll(m_fd, buffer, bytes, off))
            return false;
        startWriteBack(std::uint64_t(off), bytes);
        return true;
    }
    // Past the end: the records and the end mark in one write.
    if (!pwriteAllWithMark(m_fd, buffer, bytes, char(0x1A), off))
        return false;
    m_count = last;
    m_fileLength = std::max(m_fileLength, size_t(off) + bytes + 1);
    return true;
}

const char* DbfFile::heldBytes(std::size_t size, std::uint64_t offset) const
{
    if (offset + size <= m_mapLength)
        return m_map + offset;
    if (m_tailKept && offset >= m_tailAt && offset + size <= m_tailAt + m_tail.size())
        return m_tail.data() + (offset - m_tailAt);
    return nullptr;
}

const char* DbfFile::tableBytes(std::size_t size, std::uint64_t offset, std::vector<char>& scratch) const
{
    const char* held = heldBytes(size, offset);
    return held ? held : readInto(m_fd, size, offset, scratch);
}

void DbfFile::startWriteBack(std::uint64_t offset, std::size_t bytes)
{
    // A large commit's sync would wait for all of its writes at once: the
    // disk is handed them while later ones are still being made.
    if (!m_journaling || os::syncsLeftOut())
        return;
    if (m_writeBackEnd == 0) {
        m_writeBackFrom = offset;
    } else {
        m_writeBackFrom = std::min(m_writeBackFrom, offset);
    }
    m_writeBackEnd = std::max(m_writeBackEnd, offset + bytes);
    if (m_writeBackEnd - m_writeBackFrom < WriteBackStep)
        return;
    ::sync_file_range(m_fd, off_t(m_writeBackFrom), off_t(m_writeBackEnd - m_writeBackFrom), SYNC_FILE_RANGE_WRITE);
    m_writeBackEnd = 0;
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
    // As planned, so that the outcome named ahead holds past midnight too.
    if (m_plannedHeader && get32(m_plannedHeader->data() + 3) == m_count) {
        std::memcpy(b + 1, m_plannedHeader->data(), 7);
    } else {
        putDate(b + 1);
        put32(b + 4, m_count);
    }
    if (!beforeOverwrite(m_count, 1, 7) || !pwriteAll(m_fd, b + 1, 7, 1))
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

bool DbfFile::sync()
{
    if (m_fd < 0 || !m_writable)
        return true;
    // Once a sync failed, the kernel may take the lost pages for written:
    // a later sync that succeeds says nothing of them, so resting commits
    // stay in the journal for the next open to write again.
    if (m_chainResting && m_syncFailed) {
        errno = EIO;
        return false;
    }
    if (!os::syncData(m_fd)) {
        m_syncFailed = m_syncFailed || m_chainResting;
        return false;
    }
    // What rests in the journal is on the disk now.
    m_chainResting = false;
    return true;
}

} // namespace table
