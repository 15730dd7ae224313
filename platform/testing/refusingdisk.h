#pragma once
// A disk that refuses to sync some files, as a failing disk does: commits
// of their tables fail, every other file is written as usual. In use from
// its construction to its end.
#include "platform/os/diskio.h"

#include <QString>
#include <QStringList>

// The path of an open file, by its descriptor (empty when unknown).
QString openFilePath(int fd);

class RefusingDisk : public os::DiskIo {
public:
    // Refuses the files whose path ends with one of `endings` (a table file
    // and its journal: "EADB.DBF", "EADB.DBF-journal").
    explicit RefusingDisk(QStringList endings);
    ~RefusingDisk() override;
    RefusingDisk(const RefusingDisk&) = delete;
    RefusingDisk& operator=(const RefusingDisk&) = delete;

    // The endings of a table file and its journal.
    static QStringList table(const QString& fileName);

    int syncData(int fd) override;
    // The syncs refused so far.
    int refused() const { return m_refused; }
    // Refuses only the first `times` syncs of those files; the later ones
    // go through, as after a failing disk's passing fault.
    void refuseOnly(int times) { m_limit = times; }
    // Lets the first `times` syncs of those files through before it
    // refuses, as a disk that fails midway through a pass.
    void passFirst(int times) { m_pass = times; }

    // Also refuses to remove the files whose path ends with one of `endings`
    // (EACCES), as a file the user may not delete.
    void refuseRemovalOf(QStringList endings) { m_removalEndings = std::move(endings); }
    int unlink(const char* path) override;

private:
    QStringList m_endings;
    QStringList m_removalEndings;
    int m_refused = 0;
    int m_limit = -1; // every one
    int m_pass = 0;
};
