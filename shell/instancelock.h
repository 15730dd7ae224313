#pragma once
// One data folder, one running Velkaro: the tables' shared objects and index
// page cache of one process are not coherent with another's, so two
// programs writing the same files would corrupt them. The lock is the
// operating system's (flock on a file in the data folder): it dies with the
// process, so a crash leaves nothing stale behind.
#include <QByteArray>
#include <QString>

class DataFolderLock {
public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock of the folder (releasing one held before); false when
    // another program (or another lock object) holds it. A folder whose lock
    // file cannot be created is not locked and answers true: the program
    // then runs as before.
    bool acquire(const QString& folder);
    void release();
    // Takes the other object's lock over (releasing the one held here); the
    // other is left without a lock.
    void takeOver(DataFolderLock& other);
    bool held() const { return m_fd >= 0; }
    QString folder() const { return m_folder; }

    // Name of the lock file in the data folder.
    static QString fileName();

private:
    int m_fd = -1;
    QString m_folder;
    QByteArray m_path;
};

// The lock of the running program's data folder.
DataFolderLock& dataFolderLock();

// Text of the refusal box of a second program on the same data folder.
QString dataFolderInUseText();
