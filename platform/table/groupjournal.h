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
    // Whether the kept file serves the next write (taken and locked where
    // it can be): else a commit uses a marker of its own.
    bool keptServes();
    // Names `members` (tables of the leader's folder, it first) on the
    // disk; false with the reason.
    bool write(const std::vector<Member>& members, QString* error);
    // The commit is refused: every table named goes back, also one whose
    // part reached the disk whole. False when the disk refuses.
    bool markBack();
    // The commit is made: the marker names nothing from now on, on the
    // disk. False (errno set) when the disk refuses; the marker may then
    // still name the tables after a power cut.
    bool retire();
    // The same once every table named holds its part whole on the disk
    // (new bytes and outcome synced in its journal): the commit is made
    // already, as an open finds it (rollsBack()), so the retirement waits
    // for the next sync of the marker or retirePending(), which comes
    // before any of those journals changes again. False (errno set) when
    // the disk refuses the write.
    bool retireWhole();
    // Removes the kept file (when it names nothing).
    void close();
    friend bool retirePending();
    const QString& path() const { return m_path; }

private:
    // Whether retireWhole() left its retirement for later, not synced yet.
    bool retirementPending() const;
    // The retirement on the disk: the marker left the pending ones.
    void retired();

    QString m_table;
    QString m_path;          // of the marker in use
    std::vector<Member> m_named; // by the last write
    int m_fd = -1;           // the kept marker's
    bool m_keptLive = false; // it names tables
    bool m_own = false;      // the commit uses one of its own
    int m_ownFd = -1;        // that one's, while it names tables
};

// Where the marker of the commits `table` leads is kept.
QString keptMarker(const QString& table);
// Whether a marker beside `table` names its journal with `salt`: the
// commit it belongs to did not happen, and the table goes back. A marker
// whose tables all hold their parts whole names a commit that happened:
// it is retired on the disk first, and the table keeps its part.
bool rollsBack(const QString& table, std::uint64_t salt);
// Puts on the disk the retirements retireWhole() left for later; false
// (errno set) while the disk refuses. Called before a journal that such a
// marker may name changes.
bool retirePending();
// Removes the markers in the folder of `table` whose tables are all put
// back (none of their journals still runs with the salt named), and those
// cut off while being written. Markers of commits under way are left.
void settle(const QString& table);

} // namespace table::groupjournal
