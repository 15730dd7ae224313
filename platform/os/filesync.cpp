/*
 * Writes files so that they outlast a power cut, and identifies the running boot. New content goes
 * through a FileContents function into a freshly created file, which is synced before its
 * descriptor is closed. Replacing a file adds a rename and a sync of the folder, in that order, so
 * the final name never points to unsynced content. All syncs pass through two helpers, one for
 * open files and one for paths, which share the switch that leaves them out; the hook is asked for
 * open files only.
 */
#include "platform/os/filesync.h"
#include "platform/os/diskio.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace os {

namespace {

bool leftOut = false;
SyncHook syncHook = nullptr;

bool syncPath(const QString& path, int flags) // flags beside O_RDONLY
{
    if (leftOut)
        return true;
    // A folder opened read-only may still be synced; some file systems
    // refuse it (EINVAL) and keep their entries durable by themselves.
    return diskIo().syncPath(QFile::encodeName(path).constData(), flags) == 0 || errno == EINVAL;
}

} // namespace

bool syncData(int fd)
{
    // The hook comes before the switch, so it can make a sync fail even while syncs are left out.
    if (syncHook && !syncHook(fd)) {
        errno = EIO;
        return false;
    }
    if (leftOut)
        return true;
    while (diskIo().syncData(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool syncFolder(const QString& folder)
{
    return syncPath(folder.isEmpty() ? QStringLiteral(".") : folder, O_DIRECTORY);
}

bool syncFolderOf(const QString& path)
{
    return syncFolder(QFileInfo(path).absolutePath());
}

bool syncFile(const QString& path)
{
    return syncPath(path, 0);
}

FileContents asContents(const QByteArray& bytes)
{
    // The bytes are captured by value, so the function may outlive the argument.
    return [bytes](int fd) { return pwriteAll(fd, bytes.constData(), size_t(bytes.size()), 0); };
}

FileContents copiedFrom(const QString& from)
{
    return [from](int fd) {
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (qint64 at = 0;;) {
            const qint64 got = in.read(buffer.data(), buffer.size());
            // Zero is the end of the file and counts as success; a negative count is a read error.
            if (got <= 0)
                return got == 0;
            if (!pwriteAll(fd, buffer.constData(), size_t(got), off_t(at)))
                return false;
            at += got;
        }
    };
}

namespace {

// `contents` as the new file `path`, synced; false with errno set (a part
// written stays).
bool writeNewSynced(const QByteArray& path, mode_t mode, const FileContents& contents)
{
    // O_EXCL makes an existing file an error, so nothing already there is overwritten.
    const int fd = diskIo().create(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool written = contents(fd) && syncData(fd);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return written;
}

} // namespace

bool replaceFileSynced(const QString& path, mode_t mode, const FileContents& contents, QString* error,
                       const std::function<void()>& beforeRename)
{
    // The temporary name lies in the same folder because rename() cannot cross file systems.
    const QByteArray local = QFile::encodeName(path), temp = local + ".neu";
    auto refuse = [&](int saved) {
        // An errno of 0 is reported as EIO, so that a failure never reads as success.
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(saved ? saved : EIO));
        return false;
    };
    // Needed because writeNewSynced refuses a name that exists.
    diskIo().unlink(temp.constData()); // left by a write cut short
    const bool written = writeNewSynced(temp, mode, contents);
    if (written && beforeRename)
        beforeRename();
    if (!written || diskIo().rename(temp.constData(), local.constData()) != 0) {
        // Read before the unlink, which may set errno itself.
        const int why = errno;
        diskIo().unlink(temp.constData());
        return refuse(why);
    }
    // The rename has happened by now, so a failure here leaves the new file in place.
    return syncFolderOf(path) || refuse(errno);
}

bool copyToNewFileSynced(const QString& from, const QString& to, mode_t mode)
{
    return writeNewSynced(QFile::encodeName(to), mode, copiedFrom(from));
}

bool syncTree(const QString& folder)
{
    bool ok = true;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The sync stands left of `&& ok`, so one failure does not keep the remaining entries from
        // being synced.
        ok = (it.fileInfo().isDir() ? syncFolder(path) : syncFile(path)) && ok;
    }
    return syncFolder(folder) && ok;
}

namespace {
QByteArray pretendedBoot;
}

QByteArray bootIdFrom(const QString& path)
{
    QFile f(path);
    QByteArray hex = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    hex.replace('-', QByteArray());
    // A well-formed id has 32 hex digits once its dashes are gone, which gives 16 bytes. Shorter
    // input is padded with zeros and longer input cut; an unreadable file becomes all zeros and
    // enters the loop below.
    QByteArray raw = QByteArray::fromHex(hex).leftJustified(16, '\0', true);
    // Unknown: a boot of its own, so that writes this process leaves
    // unsynced are never trusted by a later one (a power cut may be between).
    // Zero and all ones stand for "nothing waits for a sync" and "any boot".
    while (raw == QByteArray(16, '\0') || raw == QByteArray(16, '\xff')) {
        raw.resize(16);
        // Four 32-bit numbers fill the 16 bytes; the loop draws again should they hit a reserved
        // value.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 4);
    }
    return raw;
}

QByteArray bootId()
{
    if (!pretendedBoot.isEmpty())
        return pretendedBoot;
    // Read once per process, so a random substitute also stays the same for all later calls.
    static const QByteArray id = bootIdFrom(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return id;
}

void setBootId(const QByteArray& id)
{
    pretendedBoot = id.isEmpty() ? QByteArray() : id.leftJustified(16, '\0', true);
}

void setSyncsLeftOut(bool value)
{
    leftOut = value;
}

bool syncsLeftOut()
{
    return leftOut;
}

void setSyncHook(SyncHook hook)
{
    syncHook = hook;
}

} // namespace os
