#include "core/ruecksicherung.h"

#include "data/clientarchive.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "platform/ui/dialogs.h"
#include "platform/zip/ziparchive.h"

bool RUECKSICHERUNG(const QString& cArchive)
{
    const auto entries = ziparc::listEntries(cArchive);
    const qsizetype count = entries ? qsizetype(entries->size()) : 0;
    ui::Dialogs::instance().warning(nullptr, cArchive + QLatin1Char(' ') + QString::number(count),
                                    QStringLiteral("Rücksicherung"));

    // No open table may keep reading or writing a file that is replaced.
    const bool wasOpen = bool(goEADB);
    CLOSEDBGLOBAL();
    // the client's own files only, staged and checked before any live file is replaced
    const ziparc::ExtractResult result = data::restoreClientTables(cArchive, nullptr);
    if (wasOpen)
        OPENDBGLOBAL();
    if (!result.ok)
        ui::Dialogs::instance().warning(nullptr, result.error, gcAchtung);
    return result.ok;
}
