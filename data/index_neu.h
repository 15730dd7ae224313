#pragma once
// Building the index files of the current client and of the common tables.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class DLGPROGRESS;
namespace table {
class DBSERVER;
}

// Creates the client's missing tables and builds the missing index files;
// with a logical true erases and rebuilds every index file of the 22
// tables. Any other value counts as false.
void INDEX_NEU(bool lForce = false);

namespace data {

// What the last INDEX_NEU did, for the program's own checks and the tests.
struct IndexRun {
    quint32 total = 0;    // records x tags of the files built
    bool shown = false;   // the progress dialog was shown
    QStringList built;    // stems whose index file was built, in order
    QStringList texts;    // texts sent to the dialog
    quint32 done = 0;     // records x tags told by the builds
    int barUpdates = 0;   // UPDATEBAR calls from the builds' progress
    QStringList removed;  // index files dropped because a tag could not be built
    bool cancelled = false; // the dialog was cancelled and the run stopped there
    QStringList notices;  // for the user: index files found unreadable, rebuilt or not
};
const IndexRun& lastIndexRun();

// While one lives, INDEX_NEU keeps open the servers with which it found an
// index file readable, so that the client open right after finds each table
// and its index file read already instead of reading them twice. Whatever
// replaces a table or needs it alone calls release() first.
class CheckedTables {
public:
    CheckedTables();
    ~CheckedTables();
    CheckedTables(const CheckedTables&) = delete;
    CheckedTables& operator=(const CheckedTables&) = delete;
    // Closes what the living holder keeps; nothing without one.
    static void release();
    // Keeps `server` open in the living holder; without one it stays with the caller.
    static void keep(std::unique_ptr<table::DBSERVER>& server);

private:
    std::vector<std::unique_ptr<table::DBSERVER>> m_servers;
    CheckedTables* m_outer;
};

// Called with the progress dialog right after it is created.
extern std::function<void(DLGPROGRESS&)> indexDialogHook;

} // namespace data
