#pragma once
// The calls by which the table files change on the disk: writes, cuts,
// syncs, new files and folders, renames and removals all go through here, so that a
// test can stand in for the disk and see what would survive a power cut.
#include <sys/types.h>
#include <sys/uio.h>

namespace os {

class DiskIo {
public:
    virtual ~DiskIo() = default;
    virtual ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset);
    virtual ssize_t pwritev(int fd, const iovec* parts, int count, off_t offset);
    virtual int ftruncate(int fd, off_t length);
    // fdatasync: the bytes and the length of an open file.
    virtual int syncData(int fd);
    // fsync of a file or folder opened by name (O_RDONLY, plus `flags`).
    virtual int syncPath(const char* path, int flags);
    // open(2) with O_CREAT; mkostemp(3) for a temporary file.
    virtual int create(const char* path, int flags, mode_t mode);
    virtual int makeTemporary(char* pattern, int flags);
    // mkdir(2).
    virtual int makeFolder(const char* path, mode_t mode);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
};

// The one in use: the system's unless a test set another.
DiskIo& diskIo();
// For tests; null puts the system's back.
void setDiskIo(DiskIo* io);

// All `size` bytes at `offset` through the disk in use, however many writes
// it takes; false (errno set, unless the disk took nothing) when it refuses.
// `chunk`, when given, caps each write: tests make writes short.
bool pwriteAll(int fd, const void* buffer, size_t size, off_t offset, size_t (*chunk)(size_t) = nullptr);

} // namespace os
