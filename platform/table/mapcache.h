#pragma once
// Read-only shared mappings of table and index files, kept when a file is
// closed for the next open of the same file in this process: its pages
// are mapped already, so the first walk after a reopen costs what a later
// one does. A kept mapping holds its file (inode) alive, so a file replaced
// under the same name never matches the old one's; being shared, it shows
// every write made since.
#include <cstddef>
#include <cstdint>

struct stat;

namespace table {

// Which file an open path names: its device and inode.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity a stat of the file found.
FileIdentity identityOf(const struct stat& st);

// The first `length` bytes of the open file `fd`, which is `file`, mapped:
// the kept mapping of the file when one covers them, else a new one; null
// when mapping fails. The file must hold `length` bytes now.
char* takeMapping(int fd, std::size_t length, FileIdentity file);
// Whether a mapping of the file is kept.
bool hasKeptMapping(FileIdentity file);
// Gives back a mapping of `fd` made by takeMapping (`length` as taken), to
// be kept (a few are, the oldest goes) or unmapped.
void keepMapping(int fd, char* map, std::size_t length);

} // namespace table
