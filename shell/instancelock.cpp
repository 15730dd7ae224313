#include "shell/instancelock.h"

#include "platform/os/paths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DataFolderLock::~DataFolderLock()
{
    release();
}

QString DataFolderLock::fileName()
{
    return QStringLiteral("Velkaro.lck");
}

bool DataFolderLock::acquire(const QString& folder)
{
    release();
    const QString path = os::resolve(os::withSlash(folder) + fileName());
    // Close-on-exec: a program we start (Talvero) must not inherit the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qWarning("Datenordner-Sperre %s: %s", qPrintable(path), strerror(errno));
        return true;
    }
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return false;
        // A file system without locks: run unlocked, as before.
        qWarning("Datenordner-Sperre %s: %s", qPrintable(path), strerror(err));
        return true;
    }
    m_fd = fd;
    m_folder = os::withSlash(folder);
    return true;
}

void DataFolderLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_folder.clear();
}

DataFolderLock& dataFolderLock()
{
    static DataFolderLock lock;
    return lock;
}

QString dataFolderInUseText()
{
    return QStringLiteral("Velkaro ist mit diesem Datenordner bereits geöffnet.");
}
