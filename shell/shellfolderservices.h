/*
 * The new folder's lock is held in m_new beside the program's own, so adoptNewLock can hand it
 * over and releaseNewLock can drop it with the program's lock untouched.
 */
#pragma once
// The start-up's lock and login for moving the data folder.
#include "framework/datafolderservices.h"
#include "shell/instancelock.h"

class STDSHELLWINDOW;

class ShellDataFolderServices : public DataFolderServices {
public:
    explicit ShellDataFolderServices(STDSHELLWINDOW* shell) : m_shell(shell) {}

    bool lockNewFolder(const QString& folder) override;
    void adoptNewLock() override;
    void releaseNewLock() override;
    bool login() override;

    const DataFolderLock& newLock() const { return m_new; }

private:
    STDSHELLWINDOW* m_shell;
    DataFolderLock m_new;
};
