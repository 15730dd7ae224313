/*
 * Passes each disk operation to the system call behind it, through an object that setDiskIo can
 * swap. Code that writes through diskIo() or pwriteAll therefore follows the swap without knowing
 * of it. The calls keep the system's convention of -1 with errno set.
 */
#include "platform/os/diskio.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {
DiskIo systemIo;
DiskIo* current = &systemIo;
} // namespace

ssize_t DiskIo::pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    return ::pwrite(fd, buffer, size, offset);
}

ssize_t DiskIo::pwritev(int fd, const iovec* parts, int count, off_t offset)
{
    return ::pwritev(fd, parts, count, offset);
}

int DiskIo::ftruncate(int fd, off_t length)
{
    return ::ftruncate(fd, length);
}

int DiskIo::syncData(int fd)
{
    return ::fdatasync(fd);
}

int DiskIo::syncPath(const char* path, int flags)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return -1;
    const int result = ::fsync(fd);
    // close() may overwrite errno, and the caller needs the reason fsync gave.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
}

int DiskIo::create(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags | O_CREAT, mode);
}

int DiskIo::makeTemporary(char* pattern, int flags)
{
    return ::mkostemp(pattern, flags);
}

int DiskIo::makeFolder(const char* path, mode_t mode)
{
    return ::mkdir(path, mode);
}

int DiskIo::rename(const char* from, const char* to)
{
    return ::rename(from, to);
}

int DiskIo::unlink(const char* path)
{
    return ::unlink(path);
}

DiskIo& diskIo()
{
    return *current;
}

void setDiskIo(DiskIo* io)
{
    current = io ? io : &systemIo;
}

bool pwriteAll(int fd, const void* buffer, size_t size, off_t offset, size_t (*chunk)(size_t))
{
    const char* p = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t n = diskIo().pwrite(fd, p, chunk ? chunk(size) : size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing ends the loop too, which would otherwise repeat forever.
        if (n <= 0)
            return false;
        // After 4 of 10 bytes at offset 100, the next round writes the remaining 6 at 104.
        p += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

} // namespace os
