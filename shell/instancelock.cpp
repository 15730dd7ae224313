#include "shell/instancelock.h"

#include "platform/os/paths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    const QByteArray name = QFile::encodeName(path);
    // The holder removes the file when it ends: a lock taken on a file that
    // was removed meanwhile guards nothing, so such a lock is taken again on
    // the file now in place.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Close-on-exec: a program we start (Talvero) must not inherit the lock.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev) {
            m_fd = fd;
            m_folder = os::withSlash(folder);
            m_path = name;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void DataFolderLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so no other program can lock it in between.
    ::unlink(m_path.constData());
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_folder.clear();
    m_path.clear();
}

void DataFolderLock::takeOver(DataFolderLock& other)
{
    if (&other == this)
        return;
    release();
    // The file too: released later, this lock removes its own file, never
    // the one another program may since hold in the folder left.
    m_fd = other.m_fd;
    m_folder = other.m_folder;
    m_path = other.m_path;
    other.m_fd = -1;
    other.m_folder.clear();
    other.m_path.clear();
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
