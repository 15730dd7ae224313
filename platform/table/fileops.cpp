#include "platform/table/fileops.h"

#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/os/paths.h"
#include "platform/table/dbffile.h"
#include "platform/table/sharedtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace table {

bool fileExists(const QString& path)
{
    return os::fileExists(path);
}

bool eraseFile(const QString& path)
{
    const QString p = os::resolve(path);
    if (!os::fileExists(p) || SharedTable::isOpen(p))
        return false;
    // Gone on the disk too: a table that comes back after a power cut
    // would be taken for current.
    return os::diskIo().unlink(QFile::encodeName(p).constData()) == 0 && os::syncFolderOf(p);
}

bool renameFile(const QString& from, const QString& to)
{
    const QString f = os::resolve(from);
    const QString t = os::resolve(to);
    if (!os::fileExists(f) || os::fileExists(t) || SharedTable::isOpen(f))
        return false;
    return os::diskIo().rename(QFile::encodeName(f).constData(), QFile::encodeName(t).constData()) == 0
        && os::syncFolderOf(f)
        && (QFileInfo(f).path() == QFileInfo(t).path() || os::syncFolderOf(t));
}

bool copyFile(const QString& from, const QString& to)
{
    const QString f = os::resolve(from);
    const QString t = os::resolve(to);
    if (!os::fileExists(f) || SharedTable::isOpen(t))
        return false;
    // An open table holds its changes until a commit: the copy gets them.
    SharedTable::commitOpen(f);
    // Made whole under a name of its own and put in place: a power cut
    // leaves the old file or the copy, never a part of it, and a copy
    // reported made is on the disk with its name. A journal of the table
    // replaced belongs to nothing then.
    const QByteArray journal = QFile::encodeName(DbfFile::journalPath(t));
    // Nor does the index file of its name describe the copy.
    if (t.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive) && os::fileExists(t)
        && !SharedTable::markSiblingIndexStale(t))
        return false;
    return os::replaceFileSynced(t, 0666, os::copiedFrom(f), nullptr,
                                 [&] { os::diskIo().unlink(journal.constData()); });
}

bool makeFolder(const QString& folder)
{
    return os::makePrivatePath(os::resolve(folder));
}

} // namespace table
