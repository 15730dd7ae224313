#include "platform/table/groupjournal.h"

#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/table/byteorder.h"
#include "platform/table/dbffile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace table::groupjournal {

namespace {

// Layout: "VLKGRUP1", the number of tables (4), then for each its journal's
// salt (8), the length of its file name (4) and the name (UTF-8, no
// folder); then the first 8 bytes of a SHA-256 over all that. A marker
// without a whole check was cut off while being written: no table was
// touched under it yet. "VLKGRUPB" in place of the first: the commit was
// refused, and every table goes back even where its part is whole.
constexpr char Magic[8] = {'V', 'L', 'K', 'G', 'R', 'U', 'P', '1'};
constexpr char BackMagic[8] = {'V', 'L', 'K', 'G', 'R', 'U', 'P', 'B'};

using Named = std::vector<std::pair<QString, std::uint64_t>>;
const QString Infix = QStringLiteral("-groupjournal-");

QByteArray check(const QByteArray& body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).left(8);
}

// The members a marker names: (file name, salt); none when it is not whole.
// A kept marker is written over from the start, so what lies past its
// check is left from a longer one before it.
std::optional<Named> read(int fd, bool* back = nullptr)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 20 || st.st_size > (1 << 20))
        return std::nullopt;
    QByteArray b(qsizetype(st.st_size), '\0');
    if (::pread(fd, b.data(), std::size_t(b.size()), 0) != b.size())
        return std::nullopt;
    const bool refused = std::memcmp(b.constData(), BackMagic, 8) == 0;
    if (!refused && std::memcmp(b.constData(), Magic, 8) != 0)
        return std::nullopt;
    if (back)
        *back = refused;
    const char* p = b.constData() + 8;
    const char* end = b.constData() + b.size();
    const std::uint64_t n = get32(p);
    p += 4;
    Named out;
    for (std::uint64_t k = 0; k < n; ++k) {
        if (end - p < 12)
            return std::nullopt;
        const std::uint64_t salt = get64(p), length = get32(p + 8);
        p += 12;
        if (std::uint64_t(end - p) < length)
            return std::nullopt;
        out.emplace_back(QString::fromUtf8(p, qsizetype(length)), salt);
        p += length;
    }
    const qsizetype body = qsizetype(p - b.constData());
    if (end - p < 8 || check(b.left(body)) != b.mid(body, 8))
        return std::nullopt;
    return out;
}

QStringList markersBeside(const QString& table)
{
    const QFileInfo info(table);
    QStringList out;
    for (const QString& name :
         info.dir().entryList({QLatin1Char('*') + Infix.chopped(1) + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        out << info.dir().filePath(name);
    return out;
}

QByteArray markerBytes(const std::vector<Member>& members, bool back = false)
{
    QByteArray b(back ? BackMagic : Magic, 8);
    char n[12];
    put32(n, std::uint32_t(members.size()));
    b.append(n, 4);
    for (const Member& m : members) {
        const QByteArray name = QFileInfo(m.table).fileName().toUtf8();
        put64(n, m.salt);
        put32(n + 8, std::uint32_t(name.size()));
        b.append(n, 12).append(name);
    }
    b.append(check(b));
    return b;
}

// Whether every table the marker in `fd` names is put back (or it names
// none): it may then be written over, or go.
bool allPutBack(int fd, const QString& folder)
{
    const auto members = read(fd);
    if (!members)
        return true;
    for (const auto& [member, salt] : *members)
        if (DbfFile::journalRuns(QDir(folder).filePath(member), salt))
            return false;
    return true;
}

// Locks the marker open in `fd` while `path` still names it: one removed
// under its opener before the lock was taken (by a settle, or a close)
// holds nothing on the disk.
bool lockNamed(int fd, const QByteArray& path)
{
    struct stat mine {}, named {};
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 && ::stat(path.constData(), &named) == 0
        && mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
}

// Markers retired by retireWhole() whose retirement is not on the disk yet.
std::mutex pendingLock;
std::vector<Marker*> pending;
std::atomic<bool> anyPending{false};

// Whether every table `members` names holds its part whole in its journal.
bool heldWhole(const Named& members, const QString& folder)
{
    return std::all_of(members.begin(), members.end(), [&](const auto& m) {
        return DbfFile::holdsWholePart(QDir(folder).filePath(m.first), m.second);
    });
}

// Retires the marker at `path` on the disk when it still names `members`:
// their commit was made. False when it cannot (a commit under way holds
// it, or the disk refuses).
bool retireMade(const QString& path, const Named& members)
{
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    static const char none[8] = {};
    const bool done = lockNamed(fd, local) && read(fd) == std::optional(members)
                      && os::pwriteAll(fd, none, sizeof none, 0) && os::syncData(fd);
    ::close(fd);
    return done;
}

void setError(QString* error, const QString& path)
{
    const int saved = errno;
    if (error)
        *error = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(saved)));
    errno = saved;
}

} // namespace

bool Marker::keptServes()
{
    const QString kept = keptMarker(m_table);
    const QString folder = QFileInfo(m_table).absolutePath();
    if (m_fd < 0) {
        const QByteArray local = QFile::encodeName(kept);
        bool made = false;
        int fd = os::diskIo().create(local.constData(), O_RDWR | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            made = true;
        else if (errno == EEXIST)
            fd = ::open(local.constData(), O_RDWR | O_CLOEXEC);
        // One another process holds, or one a stopped commit left naming
        // tables not put back yet, stays as it is.
        if (fd >= 0 && (!lockNamed(fd, local) || (!made && !allPutBack(fd, folder)))) {
            ::close(fd);
            fd = -1;
        }
        // Its folder entry on the disk before it may name anything.
        if (fd >= 0 && made && !os::syncFolderOf(kept)) {
            os::diskIo().unlink(local.constData());
            ::close(fd);
            fd = -1;
        }
        m_fd = fd;
    }
    // One whose retirement the disk refused may still name tables not put
    // back: it is not written over then.
    return m_fd >= 0 && !(m_keptLive && !allPutBack(m_fd, folder));
}

bool Marker::markBack()
{
    const int fd = m_own ? m_ownFd : m_keptLive ? m_fd : -1;
    const QByteArray b = markerBytes(m_named, true);
    return fd >= 0 && os::pwriteAll(fd, b.constData(), std::size_t(b.size()), 0) && os::syncData(fd);
}

bool Marker::write(const std::vector<Member>& members, QString* error)
{
    const QByteArray b = markerBytes(members);
    m_named = members;
    m_own = !keptServes();
    if (!m_own) {
        m_path = keptMarker(m_table);
        if (os::pwriteAll(m_fd, b.constData(), std::size_t(b.size()), 0) && os::syncData(m_fd)) {
            // Written over on the disk: a retirement left for later is moot.
            retired();
            m_keptLive = true;
            return true;
        }
        setError(error, m_path);
        // Whatever of it the disk took names nothing any more.
        const int saved = errno;
        m_keptLive = true;
        retire();
        errno = saved;
        return false;
    }
    // A marker of this commit's own: the salt of the first journal names it.
    // One left by a commit before whose removal the disk refused stays for
    // the next open to remove.
    if (m_ownFd >= 0)
        ::close(m_ownFd);
    m_path = m_table + Infix + QString::number(members.front().salt, 16).rightJustified(16, '0');
    const QByteArray local = QFile::encodeName(m_path);
    // One that a settle removed before it was locked is made again.
    bool locked = false;
    for (int tries = 0; tries < 3; ++tries) {
        m_ownFd = os::diskIo().create(local.constData(), O_RDWR | O_EXCL | O_CLOEXEC, 0666);
        locked = m_ownFd >= 0 && lockNamed(m_ownFd, local);
        if (locked || m_ownFd < 0)
            break;
        ::close(m_ownFd);
        m_ownFd = -1;
    }
    if (locked && os::pwriteAll(m_ownFd, b.constData(), std::size_t(b.size()), 0) && os::syncData(m_ownFd)
        && os::syncFolderOf(m_path))
        return true;
    setError(error, m_path);
    const int saved = errno;
    if (m_ownFd >= 0) {
        os::diskIo().unlink(local.constData());
        ::close(m_ownFd);
        m_ownFd = -1;
    }
    errno = saved;
    return false;
}

bool Marker::retire()
{
    if (m_own) {
        if (m_ownFd < 0)
            return true;
        if (os::diskIo().unlink(QFile::encodeName(m_path).constData()) != 0 || !os::syncFolderOf(m_path))
            return false;
        ::close(m_ownFd);
        m_ownFd = -1;
        return true;
    }
    if (m_fd < 0 || !m_keptLive)
        return true;
    static const char none[8] = {};
    if (!os::pwriteAll(m_fd, none, sizeof none, 0) || !os::syncData(m_fd))
        return false;
    m_keptLive = false;
    retired();
    return true;
}

bool Marker::retireWhole()
{
    // One of the commit's own goes with its folder entry, synced.
    if (m_own || m_fd < 0 || !m_keptLive)
        return retire();
    static const char none[8] = {};
    if (!os::pwriteAll(m_fd, none, sizeof none, 0))
        return false;
    m_keptLive = false;
    const std::lock_guard guard(pendingLock);
    if (std::find(pending.begin(), pending.end(), this) == pending.end())
        pending.push_back(this);
    anyPending = true;
    return true;
}

bool Marker::retirementPending() const
{
    if (!anyPending)
        return false;
    const std::lock_guard guard(pendingLock);
    return std::find(pending.begin(), pending.end(), this) != pending.end();
}

void Marker::retired()
{
    if (!anyPending)
        return;
    const std::lock_guard guard(pendingLock);
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    anyPending = !pending.empty();
}

bool retirePending()
{
    if (!anyPending)
        return true;
    const std::lock_guard guard(pendingLock);
    bool all = true;
    for (auto it = pending.begin(); it != pending.end();) {
        if (os::syncData((*it)->m_fd)) {
            it = pending.erase(it);
        } else {
            all = false;
            ++it;
        }
    }
    anyPending = !pending.empty();
    return all;
}

void Marker::close()
{
    // A retirement left for later on the disk before the file goes.
    if (m_fd >= 0 && retirementPending()) {
        os::syncData(m_fd);
        retired();
    }
    if (m_ownFd >= 0) {
        ::close(m_ownFd);
        m_ownFd = -1;
    }
    if (m_fd < 0)
        return;
    // While it names tables, it stays for the next open to put them back.
    const QString kept = keptMarker(m_table);
    if (!m_keptLive && os::diskIo().unlink(QFile::encodeName(kept).constData()) == 0)
        os::syncFolderOf(kept);
    ::close(m_fd);
    m_fd = -1;
}

QString keptMarker(const QString& table)
{
    return table + Infix.chopped(1);
}

bool rollsBack(const QString& table, std::uint64_t salt)
{
    // This process's own commits made name nothing on the disk first.
    retirePending();
    const QFileInfo info(table);
    const QString name = info.fileName();
    for (const QString& path : markersBeside(table)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        bool back = false;
        const auto members = read(fd, &back);
        ::close(fd);
        if (!members)
            continue;
        const bool names = std::any_of(members->begin(), members->end(), [&](const auto& m) {
            return m.second == salt && m.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        // A commit whose parts all reached the disk whole was made: its
        // marker goes before any of them is kept, so that no table opened
        // later finds it naming a part already settled.
        if (names && (back || !(heldWhole(*members, info.absolutePath()) && retireMade(path, *members))))
            return true;
    }
    return false;
}

void settle(const QString& table)
{
    const QString folder = QFileInfo(table).absolutePath();
    bool removed = false;
    for (const QString& path : markersBeside(table)) {
        const QByteArray local = QFile::encodeName(path);
        const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A commit under way holds its marker locked.
        if (!lockNamed(fd, local)) {
            ::close(fd);
            continue;
        }
        if (allPutBack(fd, folder) && os::diskIo().unlink(local.constData()) == 0)
            removed = true;
        ::close(fd);
    }
    if (removed)
        os::syncFolder(folder);
}

} // namespace table::groupjournal
