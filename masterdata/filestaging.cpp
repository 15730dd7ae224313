#include "masterdata/filestaging.h"

#include "platform/os/filesync.h"
#include "platform/os/paths.h"
#include "platform/table/fileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace masterdata {

namespace {

bool plainCopy(const QString& from, const QString& to)
{
    return table::copyFile(from, to);
}

} // namespace

CopyFunction& fileCopy()
{
    static CopyFunction f = plainCopy;
    return f;
}

void resetFileCopy()
{
    fileCopy() = plainCopy;
}

bool installStaged(const QString& targetFolder, const QList<StagedFile>& files, const QStringList& alsoRemove,
                   const std::function<void(qint64, const QString&)>& progress, QString* failed)
{
    const QString root = os::withSlash(os::resolve(targetFolder));
    if (!os::dirExists(root) && !os::makePath(root)) {
        *failed = targetFolder;
        return false;
    }
    const QString staging = root + QStringLiteral("~Velkaro.neu/");
    const QString aside = root + QStringLiteral("~Velkaro.alt/");
    QDir(staging).removeRecursively();
    QDir(aside).removeRecursively();
    auto cleanUp = [&] {
        QDir(staging).removeRecursively();
        QDir(aside).removeRecursively();
    };
    if (!QDir().mkpath(staging) || !QDir().mkpath(aside)) {
        cleanUp();
        *failed = targetFolder;
        return false;
    }

    qint64 done = 0;
    for (const StagedFile& f : files) {
        done += f.size;
        if (progress)
            progress(done, QFileInfo(f.from).fileName());
        const QString to = staging + f.target;
        QDir().mkpath(QFileInfo(to).path());
        if (!fileCopy()(f.from, to)) {
            cleanUp();
            *failed = QFileInfo(f.from).fileName();
            return false;
        }
    }

    // The copies on the disk before their names replace the old files.
    if (!os::syncTree(staging)) {
        cleanUp();
        *failed = targetFolder;
        return false;
    }
    // The old files aside, the new ones in; a failure puts everything back.
    QList<QPair<QString, QString>> movedAside; // live path, aside path
    QStringList movedIn;
    QStringList createdFolders;
    auto rollBack = [&] {
        for (const QString& f : movedIn)
            QFile::remove(f);
        for (auto it = movedAside.crbegin(); it != movedAside.crend(); ++it)
            QFile::rename(it->second, it->first);
        for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
            QDir().rmdir(*it);
        cleanUp();
    };
    QStringList replaced = alsoRemove;
    for (const StagedFile& f : files)
        replaced << f.target;
    for (const QString& rel : replaced) {
        const QString live = os::resolve(root + rel);
        if (!QFileInfo(live).isFile())
            continue;
        bool already = false;
        for (const auto& m : movedAside)
            already = already || m.first == live;
        if (already)
            continue;
        const QString to = aside + QString::number(movedAside.size());
        if (!QFile::rename(live, to)) {
            rollBack();
            *failed = QFileInfo(live).fileName();
            return false;
        }
        movedAside.append({live, to});
    }
    for (const StagedFile& f : files) {
        const QString live = os::resolve(root + f.target);
        const QString folder = QFileInfo(live).path();
        if (!QFileInfo(folder).isDir()) {
            if (!QDir().mkpath(folder)) {
                rollBack();
                *failed = QFileInfo(live).fileName();
                return false;
            }
            createdFolders << folder;
        }
        if (!QFile::rename(staging + f.target, live)) {
            rollBack();
            *failed = QFileInfo(live).fileName();
            return false;
        }
        movedIn << live;
    }
    // The new names on the disk: a reopen after a power cut finds them.
    QSet<QString> folders;
    for (const QString& live : movedIn)
        folders.insert(QFileInfo(live).path());
    for (const QString& folder : folders)
        os::syncFolder(folder);
    cleanUp();
    return true;
}

} // namespace masterdata
