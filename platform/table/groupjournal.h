#pragma once
// One commit over several tables of a folder. Each table keeps its own
// journal; a marker beside them names each table's running journal (by
// its salt) before any of them is touched, and goes once all of them hold
// their new state on the disk: its removal is the moment the commit
// happens. An open that finds a journal the marker names puts the table
// back even where it holds the new state, so after a stop or a power cut
// every table is as before the commit, or every one as after it.
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace table::groupjournal {

struct Member {
    QString table;      // path of the table file
    std::uint64_t salt; // of its running journal
};

// A marker being written or removed (the one of a commit under way),
// locked while it lives so that no one takes it for a stopped one's.
class Marker {
public:
    Marker() = default;
    ~Marker();
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;
    // Writes the marker for `members` (tables of one folder) and syncs it
    // with its folder entry; false with the reason.
    bool write(const std::vector<Member>& members, QString* error);
    // Removes it, durably: the commit is made. False (errno set) when the
    // disk refuses; the marker may then still be there after a power cut.
    bool remove();
    bool exists() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

// Whether a marker beside `table` names its journal with `salt`: the
// commit it belongs to did not happen, and the table goes back.
bool rollsBack(const QString& table, std::uint64_t salt);
// Removes the markers in the folder of `table` whose tables are all put
// back (none of their journals still runs with the salt named), and those
// cut off while being written. Markers of commits under way are left.
void settle(const QString& table);

} // namespace table::groupjournal
