/*
 * Finds the program's folders, matches paths whose letter case differs from the disk's, and makes
 * folders that last through a power cut. The folder queries look first at the overrides kept in
 * this file's globals, then ask Qt, and finish their answer with withSlash. dirExists and both
 * folder makers start from resolve, which scans the disk through folderEntries; fileExists turns
 * to it only when a direct look finds nothing. The makers then share makeLevels, which creates
 * first and syncs afterwards.
 */
#include "platform/os/paths.h"
#include "platform/os/diskio.h"
#include "platform/os/filesync.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <cstring>
#include <functional>
#include <dirent.h>
#include <sys/stat.h>

namespace os {

namespace {
// Kept as the setters got them; the slash is added at each read. Empty text, or a negative number
// in g_removable, means that the system is asked.
QString g_documents, g_program, g_programFile, g_appData;
int g_removable = -1;
} // namespace

QString fileNameSafe(QString name)
{
    // Each bad character is replaced one for one, so the length stays: "A/B:1" becomes "A_B_1".
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name)
        if (forbidden.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return name;
}

QString withSlash(const QString& path)
{
    QString p = path.trimmed();
    if (p.isEmpty())
        return p;
    // Converted before the slashes are counted, so trailing backslashes collapse as well. Doubled
    // slashes inside the path stay.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.endsWith(QLatin1String("//")))
        p.chop(1);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString documentsFolder()
{
    if (!g_documents.isEmpty())
        return withSlash(g_documents);
    QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt answers with the home folder itself where no documents folder is set up, so that answer
    // counts as none.
    if (d.isEmpty() || d == QDir::homePath())
        d = QDir::homePath() + QStringLiteral("/Documents");
    return withSlash(d);
}

QString programFile()
{
    if (!g_programFile.isEmpty())
        return g_programFile;
    // With only the folder overridden, the file is that folder plus the application's name. A file
    // override wins over this.
    if (!g_program.isEmpty())
        return withSlash(g_program) + QCoreApplication::applicationName();
    return QCoreApplication::applicationFilePath();
}

QString programFolder()
{
    if (!g_program.isEmpty())
        return withSlash(g_program);
    // A file override alone moves the folder too: "/opt/x/app" gives "/opt/x/". programFile()
    // reads g_program directly and does not call back here, so the two cannot recurse.
    return withSlash(QFileInfo(programFile()).absolutePath());
}

QString appDataFolder()
{
    if (!g_appData.isEmpty())
        return withSlash(g_appData);
    QString d = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (d.isEmpty())
        d = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(d);
}

bool isRemovableDrive(const QString& path)
{
    if (g_removable >= 0)
        return g_removable == 1;
    QStorageInfo info(path);
    if (!info.isValid())
        return false;
    // /dev/sdb1 -> sdb; the kernel says whether the whole disk is removable.
    QString dev = QString::fromLocal8Bit(info.device());
    if (!dev.startsWith(QLatin1String("/dev/")))
        return false;
    QString name = dev.mid(5);
    // Partitions have no entry of their own directly under /sys/block, so characters are dropped
    // from the end until one is found: nvme0n1p2, nvme0n1p, nvme0n1. If the name runs out, the
    // drive counts as fixed.
    for (QString candidate = name; !candidate.isEmpty(); candidate.chop(1)) {
        QFile f(QStringLiteral("/sys/block/%1/removable").arg(candidate));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
    }
    return false;
}

void setDocumentsFolder(const QString& folder) { g_documents = folder; }
void setProgramFolder(const QString& folder) { g_program = folder; }
void setProgramFile(const QString& file) { g_programFile = file; }
void setAppDataFolder(const QString& folder) { g_appData = folder; }
void setRemovableOverride(int removable) { g_removable = removable; }

QStringList folderEntries(const QString& folder)
{
    QStringList names;
    DIR* d = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    // A folder that is missing or cannot be read looks the same as an empty one.
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names << QFile::decodeName(e->d_name);
    ::closedir(d);
    return names;
}

// Tries the path as written, then the longest leading part that exists, and searches by letter
// case only below that. With /data/Mandant_M0/nutzer.dbf on the disk,
// "/data/MANDANT_M0/Nutzer.DBF" fails at two parts, succeeds at "/data" (known = 1), and the loop
// then matches the other two parts by scanning.
QString resolve(const QString& input)
{
    if (input.isEmpty())
        return input;
    QString path = input;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo::exists(path))
        return path;
    bool absolute = path.startsWith(QLatin1Char('/'));
    bool trailing = path.endsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString root = absolute ? QStringLiteral("/") : QString();
    // The leading folders that exist as written need no search: mostly
    // all but the last part, found with one look.
    qsizetype known = 0;
    for (qsizetype k = parts.size() - 1; k > 0; --k)
        if (QFileInfo::exists(root + parts.first(k).join(QLatin1Char('/')))) {
            known = k;
            break;
        }
    // With nothing known this is "/" or empty; folderEntries reads empty as the working folder, so
    // relative paths are searched too.
    QString current = root + parts.first(known).join(QLatin1Char('/'));
    if (known > 0 && known < parts.size())
        current += QLatin1Char('/');
    bool resolving = true;
    for (qsizetype i = known; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString next = current + part;
        if (resolving && !QFileInfo::exists(next) && part != QLatin1String(".") && part != QLatin1String("..")) {
            // The first spelling in order where several differ in case only.
            QString match;
            // Taking the smallest name makes the result independent of the order in which the
            // folder lists its entries: "BELEG.txt" comes before "Beleg.txt" because capitals sort
            // first.
            for (const QString& e : folderEntries(current))
                if (e.compare(part, Qt::CaseInsensitive) == 0 && (match.isEmpty() || e < match))
                    match = e;
            // Below a missing part there is nothing to scan, so the remaining parts are copied as
            // written.
            if (match.isEmpty())
                resolving = false;
            else
                next = current + match;
        }
        current = next;
        if (i + 1 < parts.size())
            current += QLatin1Char('/');
    }
    // The split dropped the empty last part, so a closing slash has to be put back.
    if (trailing && !current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    return current;
}

bool fileExists(const QString& path)
{
    // The name as it stands, in one call: the common case at every open.
    if (!path.isEmpty()) {
        QString p = path;
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        struct stat st;
        // Whatever bears exactly this name settles the answer: a folder gives false at once,
        // without a search for a file spelled differently. Only a failed stat leads on to resolve.
        if (::stat(QFile::encodeName(p).constData(), &st) == 0)
            return S_ISREG(st.st_mode);
    }
    QFileInfo fi(resolve(path));
    return fi.exists() && fi.isFile();
}

bool dirExists(const QString& path)
{
    QFileInfo fi(resolve(path));
    return fi.exists() && fi.isDir();
}

namespace {

// The missing levels of `p` made with `mode`, `made` run on each; then
// each one named on the disk in its parent: what is kept in them (a data
// folder, a client's tables, a training copy) counts on it after a power cut,
// so a parent that cannot be synced fails the call.
bool makeLevels(const QString& p, mode_t mode, const std::function<void(const QString&)>& made)
{
    QStringList missing;
    // Walks up to the first level that exists. Prepending puts the outermost folder first, so each
    // parent is made before its child. The inner test ends the walk where a path is its own
    // parent.
    for (QString f = p; !f.isEmpty() && !QFileInfo::exists(f); f = QFileInfo(f).path()) {
        missing.prepend(f);
        if (f == QFileInfo(f).path())
            break;
    }
    for (const QString& f : missing) {
        // A failed call is accepted if the folder is there after all, as when another process made
        // it in the meantime; `made` runs on it as well.
        if (diskIo().makeFolder(QFile::encodeName(f).constData(), mode) != 0 && !QFileInfo(f).isDir())
            return false;
        if (made)
            made(f);
    }
    bool named = true;
    // syncFolder stands before the && so that the remaining parents are still synced after one
    // fails. A failure leaves the folders in place but makes the answer false.
    for (const QString& f : missing)
        named = syncFolder(QFileInfo(f).path()) && named;
    return named && QFileInfo(p).isDir();
}

} // namespace

bool makePath(const QString& folder)
{
    // cleanPath removes the closing slash; with it, QFileInfo::path() would give the folder itself
    // instead of its parent and mislead the walk in makeLevels. Empty input ends in false.
    const QString p = QDir::cleanPath(resolve(folder));
    return QFileInfo(p).isDir() || makeLevels(p, 0777, {});
}

bool makePrivatePath(const QString& folder, bool tightenExisting)
{
    constexpr QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString p = QDir::cleanPath(resolve(folder));
    if (QFileInfo(p).isDir()) {
        if (tightenExisting)
            QFile::setPermissions(p, ownerOnly);
        return true;
    }
    // Every folder made here is the user's alone, the missing parents too.
    return makeLevels(p, 0700, [&](const QString& f) { QFile::setPermissions(f, ownerOnly); });
}

} // namespace os
