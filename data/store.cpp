/*
 * Derives file names from the client globals and the schema. Since the globals are read on each
 * call, a result kept across a client switch still names the old client's file.
 */
#include "data/store.h"

#include "platform/os/paths.h"
#include "framework/globals.h"

#include <algorithm>

namespace data {

QString tableBase(const TableDef& def)
{
    if (def.callerNamed)
        return {};
    // The flag decides the prefix, not the folder: with gcMandant "M1", stem EADB becomes "M1EADB"
    // when prefixed.
    const QString prefix = def.prefixed ? gcMandant : QString();
    switch (def.folder) {
    case FolderKind::Client:
        return os::withSlash(gcMandantPfad) + prefix + def.stem;
    case FolderKind::Data:
        return os::withSlash(gcDatenPfad) + prefix + def.stem;
    case FolderKind::Export:
        return os::withSlash(gcExportPfad) + prefix + def.stem;
    }
    return {};
}

QString tableBase(const QString& stem)
{
    const TableDef* def = tableDef(stem);
    return def ? tableBase(*def) : QString();
}

QString chosenExportFile(const QString& chosen)
{
    // Without a separator both searches give -1, so the name part starts at 0 and is the whole
    // string.
    const int slash = int(std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\'))));
    const QString name = chosen.mid(slash + 1);
    if (name.contains(QLatin1Char('.')))
        return chosen;
    return chosen + QStringLiteral(".DBF");
}

} // namespace data

QStringList FILL_ARRAYDB(bool withIndexFiles)
{
    QStringList stems;
    for (const data::TableDef* t : data::clientTables())
        stems << t->stem;
    std::sort(stems.begin(), stems.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // For gcMandant "M1" the prefix is "M" + "1", giving "M1EADB.DBF".
    const QString prefix = QStringLiteral("M") + gcMandant.right(1);
    QStringList out;
    for (const QString& s : stems)
        out << prefix + s + QStringLiteral(".DBF");
    if (withIndexFiles)
        for (const QString& s : stems)
            out << prefix + s + QStringLiteral(".CDX");
    return out;
}
