#include "data/clientarchive.h"

#include "data/store.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"
#include "platform/os/paths.h"
#include "platform/table/dbffile.h"
#include "platform/table/fileops.h"

#include <QFile>

namespace data {

namespace {

// The names a restore takes away with the tables it puts in: each one's
// journal (it belongs to the file replaced, and would bar the table's open)
// and the index file of a table that came without its own (it indexes the
// file replaced; the open builds it anew).
QStringList replacedCompanions(const QStringList& unpacked)
{
    QStringList out;
    for (const QString& name : unpacked) {
        if (!name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive))
            continue;
        out << table::DbfFile::journalPath(name);
        const QString index = name.left(name.size() - 4) + QStringLiteral(".CDX");
        if (!unpacked.contains(index, Qt::CaseInsensitive))
            out << index;
    }
    return out;
}

} // namespace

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
        [&](int i, int total, const QString& name) {
            // Folder entries are passed over: the bar counts the files unpacked.
            progress.COUNT(total);
            progress.UPDATE(i, QStringLiteral("Rücksichern Datei: ") + name);
        },
        100, checkTable, replacedCompanions);
    progress.ENDDIALOG();
    return result;
}

bool finishInterruptedRestore(QString* error)
{
    // Before the marker goes.
    return ziparc::finishInterruptedRestore(
        os::resolve(gcMandantPfad),
        // A marker of before, whose moves named no companions, takes them too.
        [](const QString& folder, const QStringList& replaced) {
            for (const QString& name : replacedCompanions(replaced))
                table::eraseFile(folder + name);
        },
        error);
}

QDate lastBackupDate()
{
    QFile log(os::resolve(gcMandantPfad + QStringLiteral("Sicherung.txt")));
    if (gcMandantPfad.isEmpty() || !log.open(QIODevice::ReadOnly))
        return {};
    log.readLine(); // "Protokoll zur Datensicherung"
    const QString second = QString::fromLatin1(log.readLine());
    // "vom: DD.MM.YYYY um: ...": the date stands in characters 6 to 15.
    return QDate::fromString(second.mid(5, 10), QStringLiteral("dd.MM.yyyy"));
}

} // namespace data
