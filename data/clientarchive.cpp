#include "data/clientarchive.h"

#include "data/store.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"
#include "platform/table/dbffile.h"

namespace data {

ziparc::ExtractResult restoreClientTables(const QString& archive, QWidget* owner)
{
    const auto entries = ziparc::listEntries(archive);
    DLGPROGRESS progress(owner);
    progress.setWindowTitle(QStringLiteral("Datenrücksicherung..."));
    progress.CANCEL(false);
    progress.COUNT(entries ? qint64(entries->size()) : 0);
    progress.SHOW();
    // a table cut short or with a broken header would replace a good one
    auto checkTable = [&archive](const QString& staged, const QString& name) -> QString {
        if (!name.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive))
            return {};
        table::DbfFile f;
        QString why;
        if (f.open(staged, false, false, &why))
            return {};
        return QStringLiteral("Die Datei %1\r\nenthält die beschädigte Tabelle %2.\r\nEs wurde nichts zurückgesichert!")
            .arg(archive, name);
    };
    auto result = ziparc::extractSafely(
        archive, gcMandantPfad, FILL_ARRAYDB(true),
        [&](int i, int, const QString& name) { progress.UPDATE(i, QStringLiteral("Rücksichern Datei: ") + name); },
        100, checkTable);
    progress.ENDDIALOG();
    return result;
}

} // namespace data
