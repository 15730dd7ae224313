#include "data/exporttarget.h"

#include "data/schema.h"
#include "framework/globals.h"
#include "platform/os/paths.h"
#include "platform/table/sharedtable.h"

#include <QDir>
#include <QFileInfo>

namespace data {

namespace {

// The absolute, case-resolved form of a path, links followed where they exist.
QString canonical(const QString& path)
{
    const QFileInfo info(os::resolve(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? info.absoluteFilePath() : c;
}

QString canonicalFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return {};
    const QString c = QFileInfo(os::resolve(folder)).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool isOwnTable(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString file = canonical(path);
    if (table::SharedTable::isOpen(file) || table::SharedTable::isOpen(os::resolve(path)))
        return true;
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    if (const QString client = canonicalFolder(gcMandantPfad); !client.isEmpty() && sameName(folder, client))
        return true;
    const QString dataFolder = canonicalFolder(gcDatenPfad);
    if (dataFolder.isEmpty())
        return false;
    if (sameName(folder, dataFolder)) {
        for (const TableDef& t : tables())
            if (t.folder == FolderKind::Data
                && (sameName(info.fileName(), t.stem + QStringLiteral(".DBF"))
                    || sameName(info.fileName(), t.stem + QStringLiteral(".CDX"))))
                return true;
        return false;
    }
    // Every client's folder, not only the open one's.
    const QFileInfo parent(folder);
    return sameName(parent.absolutePath(), dataFolder)
           && parent.fileName().startsWith(QStringLiteral("Mandant_"), Qt::CaseInsensitive);
}

} // namespace data
