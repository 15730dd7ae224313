#pragma once
// Replacing a set of the household's files all or nothing: every file is
// first copied into a staging folder inside the target, and only when all
// arrived are the targets replaced (the old files moved aside, the new ones
// renamed in, and on any failure everything put back).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace masterdata {

struct StagedFile {
    QString from;     // full path of the source
    QString target;   // path below the target folder ("Mandant_M1/M1EADB.DBF")
    qint64 size = 0;
};

// Copies one file, replacing the target; false on failure. Every copy of the
// client switch and of the data-folder move goes through here; tests inject
// failures.
using CopyFunction = std::function<bool(const QString& from, const QString& to)>;
CopyFunction& fileCopy();
void resetFileCopy();

// Installs `files` below `targetFolder`. `alsoRemove` (paths below the
// target folder) are taken away in the same step. `progress` is told the
// bytes done and the file before each copy. False, with the file's name in
// `failed`, when a copy or a rename failed: the target is then as before.
// False with the target folder in `failed` also when the disk refused to
// sync the new names: they are in place then, and the marker left with them
// has the next installation or open finish them.
// `prepare`, when given, works on the staged copies (the staging folder
// with its "/") before they replace anything; its false fails the
// installation with `failed` empty.
bool installStaged(const QString& targetFolder, const QList<StagedFile>& files, const QStringList& alsoRemove,
                   const std::function<void(qint64 done, const QString& name)>& progress, QString* failed,
                   const std::function<bool(const QString& stage)>& prepare = {});

} // namespace masterdata
