// Backup and restore commands of the shell and the sample client's install.
#include "data/clientarchive.h"
#include "data/index_neu.h"
#include "data/opendbglobal.h"
#include "data/store.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"
#include "framework/testerlaubt.h"
#include "platform/os/paths.h"
#include "platform/table/dbserver.h"
#include "platform/ui/dialogs.h"
#include "platform/zip/ziparchive.h"
#include "shell/stdshellwindow.h"

#include <QApplication>
#include <QFileInfo>

namespace {

const QString kAchtung = QStringLiteral("A C H T U N G");

// The file name is appended without a separator, so the folder has to end with one.
QString sampleArchive() { return os::programFolder() + QStringLiteral("MusterMandant.Zip"); }

// Exclusive opening for the lifetime of the scope, shared again on any exit.
class ExclusiveScope {
public:
    ExclusiveScope() { table::SetExclusive(true); }
    // Sets the flag to false instead of restoring an earlier value, so these scopes must not be
    // nested: the inner one would end the exclusive mode of the outer.
    ~ExclusiveScope() { table::SetExclusive(false); }
};

} // namespace

// Reports a failure to the user itself, so callers need only the result. It neither closes the
// tables nor rebuilds the indexes; installSampleData() does both around it.
bool STDSHELLWINDOW::RUECKSICHERUNG(const QString& cZipFile)
{
    // only the client's own table files, unpacked into a staging folder first
    const auto result = data::restoreClientTables(cZipFile, this);
    if (!result.ok)
        ui::Dialogs::instance().warning(this, result.error, kAchtung);
    return result.ok;
}

// The tables are closed before their files are replaced, and the inner block ends the exclusive
// mode before they are opened again. They are reopened even when the restore failed. The reopening
// uses the global OPENDBGLOBAL(), because the shell's method of that name calls MUSTERINSTALL(),
// which would lead back here while the tables are still empty.
bool STDSHELLWINDOW::installSampleData()
{
    CLOSEDBGLOBAL();
    bool ok = false;
    {
        ExclusiveScope exclusive;
        ok = RUECKSICHERUNG(sampleArchive());
        if (ok)
            INDEX_NEU(true);
    }
    ::OPENDBGLOBAL();
    return ok;
}

void STDSHELLWINDOW::MUSTERINSTALL()
{
    // A table that did not open is not an empty one: the data there stay.
    if (gcMandant != QStringLiteral("M0") || !goEADB || !goUGDB || !goEADB->USED() || !goUGDB->USED())
        return;
    // A single record in either table is enough to leave the client alone. A missing archive ends
    // quietly here, whereas OPENRUECKSICHERUNG() reports it.
    if (goEADB->LASTREC() != 0 || goUGDB->LASTREC() != 0 || !QFileInfo(sampleArchive()).isFile())
        return;
    installSampleData();
}

void STDSHELLWINDOW::OPENRUECKSICHERUNG()
{
    const QString refusal = TESTERLAUBT(ErlaubnisRuecksicherung);
    if (!refusal.isEmpty()) {
        ui::Dialogs::instance().warning(this, refusal, kAchtung);
        return;
    }
    // Other clients take the general restore dialog; only M0 is restored from the program's own
    // archive.
    if (gcMandant != QStringLiteral("M0")) {
        SICHERUNG(false);
        return;
    }
    const QString archive = sampleArchive();
    if (!QFileInfo(archive).isFile()) {
        ui::Dialogs::instance().warning(
            this, QStringLiteral("Die Datei ") + archive + QStringLiteral("\r\nzur Rücksicherung des Muster Mandanten wurde nicht gefunden!"),
            kAchtung);
        return;
    }
    if (!ui::Dialogs::instance().question(
            this,
            QStringLiteral("Beim Mustermandant kann die Rücksicherung nur mit den Daten des Muster Mandanten erfolgen!\r\n\r\n"
                           "Soll diese Rücksicherung jetzt erfolgen ?"),
            QStringLiteral("Datenrücksicherung")))
        return;
    // Work windows can hold their own servers on the client's tables, so they go before the files
    // are replaced. Unlike MUSTERINSTALL(), this path does not check for empty tables; the
    // question above is the only guard for existing entries.
    CLOSEALL();
    installSampleData();
}

void STDSHELLWINDOW::OPENSICHERUNG() { SICHERUNG(true); }

// Serves both directions: true backs up, false restores. Client codes beginning with K, which mark
// copies, are turned away in either case.
void STDSHELLWINDOW::SICHERUNG(bool lBackup)
{
    const QString title = lBackup ? QStringLiteral("Datenicherung") : QStringLiteral("Datenrücksicherung");
    if (gcMandant.startsWith(QLatin1Char('K'))) {
        ui::Dialogs::instance().warning(
            this, QStringLiteral("Die ") + title + QStringLiteral("\r\nist nur bei den Orginaldaten des Mandanten möglich!"), kAchtung);
        return;
    }
    // Without open child windows there is no question. Answering no leaves every window open and
    // starts nothing.
    if (ANZAHLCHILD() > 0) {
        if (!ui::Dialogs::instance().question(this,
                                              QStringLiteral("Bei der ") + title
                                                  + QStringLiteral("\r\nwerden alle Fenster geschlossen\r\n\r\nAlle Fenster jetzt schließen ?"),
                                              title))
            return;
        CLOSEALL();
    }
    // the dialog belongs to the master data, which registers it
    runOperation(QStringLiteral("DLG_SICHERUNG"), {lBackup, title});
}
