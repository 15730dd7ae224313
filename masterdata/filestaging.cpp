/*
 * Builds a complete set of new files in a staging folder under the target and then has ziparc swap
 * them in. The order is fixed: finish an earlier interrupted replacement, copy, let the caller
 * work on the copies, sync, replace. Once copying has begun, a failure before the replacement
 * costs only the staging folder. The copying itself goes through one exchangeable function shared
 * by the whole program.
 */
#include "masterdata/filestaging.h"

#include "platform/os/filesync.h"
#include "platform/os/paths.h"
#include "platform/table/fileops.h"
#include "platform/zip/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace masterdata {

namespace {

bool plainCopy(const QString& from, const QString& to)
{
    return table::copyFile(from, to);
}

} // namespace

CopyFunction& fileCopy()
{
    // Built on the first call and returned by reference, so an assignment through fileCopy() holds
    // for later copies until resetFileCopy() puts plainCopy back.
    static CopyFunction f = plainCopy;
    return f;
}

void resetFileCopy()
{
    fileCopy() = plainCopy;
}

bool installStaged(const QString& targetFolder, const QList<StagedFile>& files, const QStringList& alsoRemove,
                   const std::function<void(qint64, const QString&)>& progress, QString* failed,
                   const std::function<bool(const QString&)>& prepare)
{
    const QString root = os::withSlash(os::resolve(targetFolder));
    if (!os::dirExists(root) && !os::makePath(root)) {
        *failed = targetFolder;
        return false;
    }
    // One cut short here before is finished first; its staging goes.
    QString why;
    if (!ziparc::finishInterruptedRestore(root, {}, &why)) {
        *failed = targetFolder;
        return false;
    }
    const std::optional<QString> staging = ziparc::makeStaging(root);
    if (!staging) {
        *failed = targetFolder;
        return false;
    }
    const QString stage = root + *staging + QLatin1Char('/');
    auto cleanUp = [&] { QDir(stage).removeRecursively(); };

    qint64 done = 0;
    std::vector<ziparc::Replacement> moves;
    for (const StagedFile& f : files) {
        // Added before the copy: files of 10 and 30 bytes are reported as 10 and then 40.
        done += f.size;
        if (progress)
            progress(done, QFileInfo(f.from).fileName());
        const QString to = stage + f.target;
        QDir().mkpath(QFileInfo(to).path());
        if (!fileCopy()(f.from, to)) {
            cleanUp();
            *failed = QFileInfo(f.from).fileName();
            return false;
        }
        // Source and destination are the same relative path, once below the stage and once below
        // the root.
        moves.push_back({f.target, f.target});
    }

    if (prepare && !prepare(stage)) {
        cleanUp();
        failed->clear();
        return false;
    }
    // The copies on the disk before their names replace the old files.
    if (!os::syncTree(stage)) {
        cleanUp();
        *failed = targetFolder;
        return false;
    }
    const ziparc::ReplaceResult r = ziparc::replaceStaged(root, *staging, moves, alsoRemove);
    cleanUp();
    // Without a single file to blame, the folder is named instead.
    if (!r.ok)
        *failed = r.failed.isEmpty() ? targetFolder : QFileInfo(r.failed).fileName();
    return r.ok;
}

} // namespace masterdata
