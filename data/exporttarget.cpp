/*
 * Decides whether an export may write to a chosen file, and words the refusal. The name is first
 * completed and resolved to a path, then tested against the open tables, the client folders and
 * finally the table names of the data folder. Paths are compared in one normalised form, so
 * another spelling of the same folder still matches.
 */
#include "data/exporttarget.h"

#include "data/schema.h"
#include "data/store.h"
#include "framework/globals.h"
#include "platform/os/paths.h"
#include "platform/table/sharedtable.h"

#include <QDir>
#include <QFileInfo>

namespace data {

namespace {

// Absolute path with resolved links where the file or folder exists.
QString normalised(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a file that does not exist yet, so the absolute path stands
    // in.
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

bool samePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && normalised(a).compare(normalised(b), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isProgramTable(const QString& file)
{
    if (file.trimmed().isEmpty())
        return false;
    const QString target = os::resolve(chosenExportFile(file));
    // Tested before any folder, so an open table is refused wherever it lies, even while
    // gcDatenPfad is empty.
    if (table::SharedTable::isOpen(target))
        return true;
    // The export folder is whatever the options name, a client's folder too:
    // it earns no exception.
    const QString folder = QFileInfo(target).absolutePath();
    if (gcDatenPfad.isEmpty())
        return false;
    // Any client's folder below the data folder.
    const QFileInfo folderInfo(folder);
    // In a client folder every file name is refused, not just those of known tables.
    if (folderInfo.fileName().startsWith(QStringLiteral("Mandant_"), Qt::CaseInsensitive)
        && samePath(folderInfo.absolutePath(), gcDatenPfad))
        return true;
    if (!samePath(folder, gcDatenPfad))
        return false;
    // In the data folder itself only the tables kept there and their index files are refused;
    // another name may be used.
    for (const TableDef& def : tables()) {
        if (def.folder != FolderKind::Data || def.callerNamed)
            continue;
        const QString base = QFileInfo(tableBase(def)).fileName();
        for (const char* ext : {".DBF", ".CDX"})
            if (QFileInfo(target).fileName().compare(base + QLatin1String(ext), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

QString programTableText(const QString& file)
{
    return QStringLiteral("Die Datei ") + QFileInfo(chosenExportFile(file)).fileName()
           + QStringLiteral(" gehört zu den Daten des Programms und kann nicht als Exportdatei verwendet werden!");
}

} // namespace data
