/*
 * Refuses syncs and removals of chosen files by setting errno and returning -1, and passes the
 * others to the base class. The object is the disk in use from its constructor to its destructor,
 * which sets nullptr whatever was set before, so two of them must not overlap.
 */
#include "platform/testing/refusingdisk.h"
#include "platform/table/dbffile.h"

#include <QFile>
#include <cerrno>
#include <unistd.h>

QString openFilePath(int fd)
{
    char link[1024] = {};
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(proc.constData(), link, sizeof link - 1);
    return n > 0 ? QFile::decodeName(QByteArray(link, int(n))) : QString();
}

RefusingDisk::RefusingDisk(QStringList endings) : m_endings(std::move(endings))
{
    os::setDiskIo(this);
}

RefusingDisk::~RefusingDisk()
{
    os::setDiskIo(nullptr);
}

QStringList RefusingDisk::table(const QString& fileName)
{
    return {fileName, table::DbfFile::journalPath(fileName)};
}

int RefusingDisk::syncData(int fd)
{
    const QString path = openFilePath(fd);
    for (const QString& ending : m_endings)
        if (path.endsWith(ending, Qt::CaseInsensitive) && (m_limit < 0 || m_refused < m_limit)) {
            // Matching syncs use up the pass count before one is refused: after passFirst(2) the
            // third is the first to fail. The break keeps a path that matches two endings from
            // counting twice.
            if (m_pass > 0) {
                --m_pass;
                break;
            }
            ++m_refused;
            errno = EIO;
            return -1;
        }
    return DiskIo::syncData(fd);
}

int RefusingDisk::unlink(const char* path)
{
    const QString p = QFile::decodeName(path);
    for (const QString& ending : m_removalEndings)
        if (p.endsWith(ending, Qt::CaseInsensitive)) {
            errno = EACCES;
            return -1;
        }
    return DiskIo::unlink(path);
}
