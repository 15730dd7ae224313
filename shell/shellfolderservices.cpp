#include "shell/shellfolderservices.h"

#include "shell/app_start.h"

bool ShellDataFolderServices::lockNewFolder(const QString& folder)
{
    return m_new.acquire(folder);
}

void ShellDataFolderServices::adoptNewLock()
{
    // A folder whose lock file could not be made runs unlocked, as the start does.
    if (m_new.held())
        dataFolderLock().takeOver(m_new);
    else
        dataFolderLock().release();
}

void ShellDataFolderServices::releaseNewLock()
{
    m_new.release();
}

bool ShellDataFolderServices::login()
{
    return LOGINRULE(m_shell).isEmpty();
}
