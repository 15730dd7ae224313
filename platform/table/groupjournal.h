#pragma once
// One commit over several tables of a folder. Each table keeps its own
// journal; a marker beside them names each table's running journal (by
// its salt) before any of them holds anything of the commit on the disk,
// and is retired once all of them do: its retirement is the moment the
// commit happens. An open that finds a journal a marker names puts the
// table back even where it holds the new state (or its journal holds the
// new bytes), so after a stop or a power cut every table is as before the
// commit, or every one as after it.
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace table::groupjournal {

struct Member {
    QString table;      // path of the table file
    std::uint64_t salt; // of its running journal
};

// The marker of the commits a table leads (the first of their tables):
// kept from commit to commit under the table's name, its content retired
// in between, so that a commit makes no folder entry; removed when the
// table closes. Locked while it lives, so that no one takes it for a
// stopped one's; where another holds it, or it still names tables a
// stopped commit left to be put back, a commit uses a marker of its own.
class Marker {
public:
    explicit Marker(const QString& table) : m_table(table) {}
    ~Marker() { close(); }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;
    // Names `members` (tables of the leader's folder, it first) on the
    // disk; false with the reason.
    bool write(const std::vector<Member>& members, QString* error);
    // The commit is made: the marker names nothing from now on, on the
    // disk. False (errno set) when the disk refuses; the marker may then
    // still name the tables after a power cut.
    bool retire();
    // Removes the kept file (when it names nothing).
    void close();
    const QString& path() const { return m_path; }

private:
    QString m_table;
    QString m_path;          // of the marker in use
    int m_fd = -1;           // the kept marker's
    bool m_keptLive = false; // it names tables
    bool m_own = false;      // the commit uses one of its own
    int m_ownFd = -1;        // that one's, while it names tables
};

// Where the marker of the commits `table` leads is kept.
QString keptMarker(const QString& table);
// Whether a marker beside `table` names its journal with `salt`: the
// commit it belongs to did not happen, and the table goes back.
bool rollsBack(const QString& table, std::uint64_t salt);
// Removes the markers in the folder of `table` whose tables are all put
// back (none of their journals still runs with the salt named), and those
// cut off while being written. Markers of commits under way are left.
void settle(const QString& table);

} // namespace table::groupjournal
