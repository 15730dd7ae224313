/*
 * Turns the os:: path calls into the folder rules that both programs share, with iniFolder
 * building on the other functions here.
 */
#include "framework/programmpfade.h"

#include "platform/os/paths.h"
#include "platform/rt/strings.h"

QString GETAPPNAME()
{
    return os::programFile();
}

QString GETSHELLFOLDER(int nFolder, bool lCreate, int hToken, int nFlags)
{
    Q_UNUSED(hToken);
    Q_UNUSED(nFlags);
    QString folder;
    if (nFolder == 5)
        folder = os::documentsFolder();
    else if (nFolder == 28)
        folder = os::appDataFolder();
    if (folder.isEmpty())
        return {};
    if (lCreate && !ISDIR(folder))
        os::makePath(folder);
    // The size check keeps a lone "/" whole, while "/home/x//" becomes "/home/x".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString ADDBACKSLASH(const QString& path)
{
    return os::withSlash(path);
}

bool ISDIR(const QString& path)
{
    return !path.trimmed().isEmpty() && os::dirExists(path.trimmed());
}

QString iniFolder()
{
    const QString programFolder = os::programFolder();
    if (os::isRemovableDrive(programFolder) || rt::Upper(GETAPPNAME()).contains(QLatin1String(".DBG")))
        return programFolder;
    // GETSHELLFOLDER strips the trailing "/", so it must be put back before the name is appended:
    // "/home/x" gives "/home/x/Drumel/".
    return ADDBACKSLASH(GETSHELLFOLDER(5, false, 0, 0)) + QStringLiteral("Drumel/");
}
