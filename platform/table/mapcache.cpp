#include "platform/table/mapcache.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace table {

namespace {

struct Kept {
    FileIdentity file;
    char* map;
    std::size_t length;
};
// A client open uses some 50 table and index files: each of them keeps its
// mapping until the next open, which then faults in no page again.
constexpr std::size_t MaxKept = 64;

std::vector<Kept>& kept()
{
    static std::vector<Kept> list; // oldest first
    return list;
}

std::size_t pageRound(std::size_t n)
{
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

bool identify(int fd, struct stat& st)
{
    return fd >= 0 && ::fstat(fd, &st) == 0;
}

// A new mapping of the first `length` bytes; null when it fails.
char* mapNew(int fd, std::size_t length)
{
    if (length == 0)
        return nullptr;
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

} // namespace

FileIdentity identityOf(const struct stat& st)
{
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

char* takeMapping(int fd, std::size_t length, FileIdentity file)
{
    if (length == 0)
        return nullptr;
    auto& list = kept();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->file != file)
            continue;
        const Kept k = *it;
        list.erase(it);
        if (k.length >= length) {
            // Pages past `length` may lie past a file that shrank since.
            const std::size_t keep = pageRound(length);
            if (k.length > keep)
                ::munmap(k.map + keep, k.length - keep);
            return k.map;
        }
        ::munmap(k.map, k.length);
        break;
    }
    return mapNew(fd, length);
}

bool hasKeptMapping(FileIdentity file)
{
    for (const Kept& k : kept())
        if (k.file == file)
            return true;
    return false;
}

void keepMapping(int fd, char* map, std::size_t length)
{
    if (!map)
        return;
    struct stat st {};
    // A file no longer in any folder (replaced, erased) is never opened again.
    if (!identify(fd, st) || st.st_nlink == 0) {
        ::munmap(map, length);
        return;
    }
    const FileIdentity file = identityOf(st);
    auto& list = kept();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->file == file) {
            ::munmap(it->map, it->length);
            list.erase(it);
            break;
        }
    if (list.size() >= MaxKept) {
        ::munmap(list.front().map, list.front().length);
        list.erase(list.begin());
    }
    list.push_back({file, map, length});
}

} // namespace table
