#pragma once
// What moving the data folder needs of the start-up, which lives above the
// work areas: the one-program-per-data-folder lock and the login rule. The
// shell window installs its implementation while it exists.
#include <QString>

class DataFolderServices {
public:
    virtual ~DataFolderServices() = default;
    // Takes the lock of `folder` in a second lock, the program's own lock
    // untouched; false when another program holds that folder.
    virtual bool lockNewFolder(const QString& folder) = 0;
    // The second lock becomes the program's lock; the old one is released.
    virtual void adoptNewLock() = 0;
    // Gives the second lock up; the program's lock stays as it was.
    virtual void releaseNewLock() = 0;
    // The start-up's login rule against the open user table (goNutzerDB):
    // sets gcNutzerNr and gcErlaubnis; false when nobody logged in.
    virtual bool login() = 0;
};

// nullptr while no shell has installed them.
DataFolderServices* dataFolderServices();
void setDataFolderServices(DataFolderServices* services);
