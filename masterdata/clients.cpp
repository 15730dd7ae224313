/*
 * Creates, renames, deletes and opens clients, whose tables lie in folders of their own, and moves
 * data between a client's original and its training copy. A client has a one-character id; "M" or
 * "K" before it names the original or the copy, and gcMandant holds the code of the open one.
 * ClientService works on the rows of AMANDANT and checks the picked row against its record before
 * acting, while MandantOpenDialog offers opening and copying back. Both share openClientVariant
 * and copyTrainingCopyBack. A switch follows a fixed order: windows closed, global tables closed,
 * files copied, ini file written, tables opened again.
 */
#include "masterdata/clients.h"

#include "masterdata/filestaging.h"
#include "core/basiswaehrung.h"
#include "core/recordreuse.h"
#include "data/fields.h"
#include "data/index_neu.h"
#include "data/opendbglobal.h"
#include "data/store.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/setglobalwerte.h"
#include "framework/shellhost.h"
#include "framework/testerlaubt.h"
#include "masterdata/stammhelfer.h"
#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/fileops.h"
#include "platform/ui/dialogs.h"
#include "platform/zip/ziparchive.h"
#include "framework/storefields.h"

#include <algorithm>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace masterdata {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kMandantOeffnen = QStringLiteral("Mandant öffnen");
const QString kKopiedaten = QStringLiteral("Kopiedaten übernehmen");

ui::Dialogs& boxes() { return ui::Dialogs::instance(); }

// The question before a new training copy is made from the original.
bool askNewCopy(QWidget* owner)
{
    return boxes().question(owner,
                            QStringLiteral("Die Daten für die neue Kopie werden") + kCrLf
                                + QStringLiteral("vom Orginal Mandant übernommen!") + kCrLf + kCrLf
                                + QStringLiteral("Neue Kopie wirklich erstellen ?"),
                            QStringLiteral("Kopie erstellen"));
}

// Null without a shell, or when its host object is no widget; the boxes then have no owner.
QWidget* shellWidget(ShellHost* shell)
{
    return shell ? qobject_cast<QWidget*>(shell->hostObject()) : nullptr;
}

void writeIniMandant()
{
    // Writes what gcMandant holds at this moment, so callers set the global first.
    if (goIniDatei)
        goIniDatei->WRITESTRING(QStringLiteral("Runtime"), QStringLiteral("Mandant"), gcMandant);
}

// The shell's OPENDBGLOBAL (client, caption); the data store's alone where
// the shell does not offer it.
void shellOpenClient(ShellHost* shell)
{
    if (shell && shell->hasOperation(QStringLiteral("OPENDBGLOBAL")))
        shell->runOperation(QStringLiteral("OPENDBGLOBAL"));
    else
        OPENDBGLOBAL();
}

void shellCloseAll(ShellHost* shell)
{
    if (shell && shell->ANZAHLCHILD() > 0)
        shell->runOperation(QStringLiteral("CLOSEALL"));
}

void shellMandantOpenNeu(ShellHost* shell)
{
    if (!shell)
        return;
    // A shell without this operation at least gets its windows closed.
    if (shell->hasOperation(QStringLiteral("MANDANTOPENNEU")))
        shell->runOperation(QStringLiteral("MANDANTOPENNEU"));
    else
        shellCloseAll(shell);
}

QString copyFailedText(const QString& file, const QString& consequence)
{
    return QStringLiteral("Die Datei ") + file + QStringLiteral(" konnte nicht kopiert werden!") + kCrLf + consequence;
}

// Erases the files that exist of `paths`; answers those that stay.
QStringList eraseFiles(const QStringList& paths)
{
    // A file that does not exist counts as erased, so the list may name more files than the client
    // has. An empty answer means that none of them is left.
    QStringList stuck;
    for (const QString& f : paths)
        if (os::fileExists(f) && !table::eraseFile(f))
            stuck << QDir::toNativeSeparators(os::resolve(f));
    return stuck;
}

struct FileEntry {
    QString name;
    qint64 size = 0;
};

// Normal files of the folder whose name begins with `prefix` (any case), in
// name order.
QList<FileEntry> filesWithPrefix(const QString& folder, const QString& prefix)
{
    // Subfolders are left out. A folder that does not exist gives an empty list, which stagedCopy
    // then treats as a source without bookings.
    QList<FileEntry> out;
    const QDir dir(os::resolve(folder));
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (fi.fileName().startsWith(prefix, Qt::CaseInsensitive))
            out.append({fi.fileName(), fi.size()});
    return out;
}

// Copies every file of `fromPrefix` in `fromFolder` into `toFolder`, renamed
// to `toPrefix`, with the progress dialog; all or nothing, and the target's
// files of `toPrefix` that have no counterpart go too.
bool stagedCopy(QWidget* owner, const QString& caption, const QString& lineText, const QString& fromFolder,
                const QString& fromPrefix, const QString& toFolder, const QString& toPrefix, QString* failed)
{
    const QString from = os::withSlash(os::resolve(fromFolder));
    QList<StagedFile> files;
    qint64 total = 0;
    bool withBookings = false;
    const QString bookings = fromPrefix + QStringLiteral("EADB.DBF");
    for (const FileEntry& f : filesWithPrefix(from, fromPrefix)) {
        // The rest of the name is kept: from "M3" to "K3", "M3EADB.DBF" becomes "K3EADB.DBF". The
        // prefix is cut off by length, so a file written in small letters is renamed as well.
        files.append({from + f.name, toPrefix + f.name.mid(fromPrefix.size()), f.size});
        total += f.size;
        withBookings = withBookings || f.name.compare(bookings, Qt::CaseInsensitive) == 0;
    }
    // A source without its bookings (a folder gone or unreadable) is no
    // client: it must not replace the target's files with nothing.
    if (!withBookings) {
        // The caller puts this name into its message; the pointer may be null.
        if (failed)
            *failed = bookings;
        return false;
    }
    QStringList stale;
    for (const FileEntry& f : filesWithPrefix(toFolder, toPrefix))
        stale << f.name;
    DLGPROGRESS dlg(owner);
    dlg.CAPTION(caption);
    dlg.CANCEL(false);
    // Progress is measured in bytes, not in files: the total of the sizes here, the bytes done in
    // the callback.
    dlg.COUNT(total);
    dlg.SHOW();
    // The result is held back until the dialog has ended, so the progress window goes away after a
    // failure too.
    const bool ok = installStaged(
        toFolder, files, stale, [&](qint64 done, const QString& name) { dlg.UPDATE(done, lineText + name); }, failed);
    dlg.ENDDIALOG();
    return ok;
}

// SET_WAEHRUNG's work: the currency becomes the open client's base currency
// when it differs from `compareWith`. False when the change was refused (told).
bool changeBaseCurrency(QWidget* owner, const QString& code, const QString& compareWith, bool ask)
{
    // True tells the caller to go on, not that the currency was changed: an equal code and a
    // declined question give true as well. False comes from SET_BASISWAEHRUNG alone.
    if (rt::AllTrim(code) == rt::AllTrim(compareWith))
        return true;
    if (ask && !boxes().question(owner, QStringLiteral("Basiswährung wirklich ändern ?"), gcAchtung))
        return true;
    if (!SET_BASISWAEHRUNG(code, compareWith))
        return false;
    // Set after the tables have taken the change, so a refusal leaves the old code in the global.
    gcBasisWE = code;
    return true;
}

// The name as a 20-character field value.
QString fieldValue(const QString& name)
{
    // Both sides of a name comparison go through here, so "Haushalt" with and without trailing
    // blanks is the same name. Upper and lower case still differ.
    return rt::PadR(rt::Trim(name), 20);
}

// Whether a visible client record carries the name.
bool clientNameUsed(table::DBSERVER& clients, const QString& name)
{
    // Leaves the table on the hit or at its end. A caller that needs its own record must GOTO it
    // again, as PB_ANDERSMANDANT does before it stores the new name.
    clients.GOTOP();
    while (!clients.EoF()) {
        if (fieldValue(clients.FIELDGET(fld::Mandant::Benennung).toString()) == fieldValue(name))
            return true;
        clients.SKIP(1);
    }
    return false;
}

// The key of the order MandantID, for the free row that comes first in it.
std::function<QString()> idKey(table::DBSERVER& clients)
{
    // The function keeps a reference to the table and reads the record the table stands on when it
    // is called, so it must not outlive the table.
    return [&clients] { return clients.FIELDGET(fld::Mandant::ID).toString(); };
}

const QStringList& accountPlanStems()
{
    // Table names without client code and ending: "FinUG" of client "M3" is the file
    // "M3FinUG.DBF". createClient copies these tables when the accounts come from another client.
    static const QStringList stems = {
        QStringLiteral("FinHG"), QStringLiteral("FinUG"), QStringLiteral("BankDB"), QStringLiteral("HGDB"),
        QStringLiteral("UGDB"),  QStringLiteral("Bemerk"), QStringLiteral("StHG"),  QStringLiteral("StUG"),
        QStringLiteral("KFZDB"), QStringLiteral("Empf"),   QStringLiteral("EmpZu"), QStringLiteral("WKurs")};
    return stems;
}

// The copied accounts in `folder` (with its "/") reset. False when a
// table refused (the refusal is told): the copied accounts still carry the
// other client's numbers and opening amounts.
bool resetCopiedAccounts(const QString& currency, const QString& folder)
{
    // The file names are built with gcMandant, which must already hold the new client's code.
    // Sources that do not exist were not copied, so a table that is not in use here is passed
    // over.
    FINUGDB fin(folder + gcMandant + QStringLiteral("FinUG.DBF"));
    if (fin.USED()) {
        // Order 0 is the plain record order. Under an index a changed key could move the record
        // during the walk, and SKIP would miss records or meet them twice.
        fin.SETORDER(0);
        fin.GOTOP();
        while (!fin.EoF()) {
            if (!storeFields(fin, {{fld::FinUG::KontoNr, QString()},
                                   {fld::FinUG::SperrDatum, QDate()},
                                   {fld::FinUG::Abgleich, QDate()},
                                   {fld::FinUG::Anf_Betrag, 0},
                                   {fld::FinUG::Anf_BetrBW, 0},
                                   {fld::FinUG::WE, currency}})) {
                // The record's pending values are dropped before the table goes out of scope. The
                // false travels through the callback to createClient, which gives up the new
                // client.
                fin.discardChanges();
                return false;
            }
            fin.SKIP(1);
        }
        if (!commitWhole(fin))
            return false;
        // Closed before the return, because the staged file is given its final name afterwards.
        fin.CLOSE();
    }
    KFZDB kfz(folder + gcMandant + QStringLiteral("KFZDB.DBF"));
    if (kfz.USED()) {
        kfz.SETORDER(0);
        kfz.GOTOP();
        while (!kfz.EoF()) {
            table::FieldValues blank{{fld::KFZDB::KFZ_NR, QString()},
                                     {fld::KFZDB::ZulDatum, QDate()},
                                     {fld::KFZDB::VerkDatum, QDate()}};
            // The numeric fields are set to 0 in the same store as the blank number and dates. The
            // record itself and its other fields stay as copied.
            for (const table::Field f : {fld::KFZDB::UnBuchWert, fld::KFZDB::NeuWert, fld::KFZDB::RestWert,
                                         fld::KFZDB::KmAnfang, fld::KFZDB::KmEnde})
                blank.append({f, 0});
            if (!storeFields(kfz, blank)) {
                kfz.discardChanges();
                return false;
            }
            kfz.SKIP(1);
        }
        if (!commitWhole(kfz))
            return false;
        kfz.CLOSE();
    }
    return true;
}

// Everything the creation needs, held by value, because the page it came from may be gone while
// createClient runs.
struct NewClient {
    QString id;
    QString name;
    QString currency;
    bool fromClient = true;
    // Filled when fromClient is set; otherwise the client that was open before is the source.
    QString sourceId;
    // The client table's record that already carries the new client. It is committed before
    // createClient runs, so abandon has to delete it when the creation fails.
    quint32 recNo = 0;
};

// A deleted client's training copy and backup log stay on disk, and its
// tables can too (a data folder moved there and back); a new client on its
// id must not take them for its own. They are renamed to say what they are
// ("Mandant_K2.geloescht-2026-12-13"), and the names they got are answered.
QStringList setAsideLeftovers(const QString& id)
{
    const QString suffix = QStringLiteral(".geloescht-") + rt::Today().toString(QStringLiteral("yyyy-MM-dd"));
    // A second deletion on one day gets a number of its own.
    auto freeName = [](const QString& base, const QString& ext) {
        // Tries the plain name first, then -2, -3 and so on until nothing of that name exists. The
        // ending is added last, so a renamed log still ends in ".txt".
        QString name = base + ext;
        for (int n = 2; QFileInfo::exists(name); ++n)
            name = base + QStringLiteral("-%1").arg(n) + ext;
        return name;
    };
    // The new names on the disk before the new client is: after a power
    // cut the old names would be taken for the new household's again.
    auto setAside = [](const QString& from, const QString& to) {
        // rename answers 0 when it worked. The name is reported only when the folder's sync has
        // succeeded too.
        return os::diskIo().rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               && os::syncFolderOf(to);
    };
    QStringList moved;
    // cleanPath takes off the closing slash that clientFolder adds. With the slash, the suffix
    // would name an entry inside the folder instead of the renamed folder.
    const QString training = QDir::cleanPath(os::resolve(clientFolder(QStringLiteral("K") + id)));
    if (os::dirExists(training)) {
        const QString target = freeName(training + suffix, QString());
        if (setAside(training, target))
            moved << QFileInfo(target).fileName();
    }
    // Left tables take their whole folder aside, the log with them; so do
    // their journals and a restore's marker (a client deleted before they
    // went with it): the new tables would get the old ones' bytes.
    const QStringList tables = ClientService::clientFiles(id);
    const QString original = QDir::cleanPath(os::resolve(clientFolder(QStringLiteral("M") + id)));
    // One table, one journal or one leftover of a restore is enough to move the folder. A folder
    // without these stays where it is, and the log in it is handled below.
    if (std::any_of(tables.begin(), tables.end(),
                    [](const QString& f) {
                        return os::fileExists(f) || os::fileExists(table::DbfFile::journalPath(f));
                    })
        || !ziparc::restoreLeftovers(original).isEmpty()) {
        const QString target = freeName(original + suffix, QString());
        if (setAside(original, target))
            moved << QFileInfo(target).fileName();
    }
    // If the folder went aside above, the log went with it and is no longer found at this path.
    const QString log = os::resolve(clientFolder(QStringLiteral("M") + id) + QStringLiteral("Sicherung.txt"));
    if (os::fileExists(log)) {
        const QFileInfo info(log);
        const QString target = freeName(info.path() + QStringLiteral("/Sicherung") + suffix, QStringLiteral(".txt"));
        if (setAside(log, target))
            moved << QFileInfo(target).fileName();
    }
    return moved;
}

// What the creation of a client tells of the leftovers it set aside.
QString setAsideText(const QStringList& setAside)
{
    return QStringLiteral("Von einem gelöschten Mandanten mit derselben Nummer lagen noch Tabellen, "
                          "eine Trainingskopie oder ein Sicherungsprotokoll vor.\r\n"
                          "Sie gehören nicht zum neuen Mandanten und wurden umbenannt in:\r\n")
           + setAside.join(QStringLiteral("\r\n"));
}

// Steps 7 to 16 of creating a client. Runs on globals and the shell only:
// the page may be gone once the windows are closed.
void createClient(ShellHost* shell, const NewClient& c)
{
    // The windows close before the global tables do, so that none is left open on a table that
    // CLOSEDBGLOBAL takes away.
    shellCloseAll(shell);
    QWidget* owner = shellWidget(shell);
    CLOSEDBGLOBAL();

    // Code and folder of the client that was open, read before the global is overwritten. abandon
    // puts them back, and without a chosen source client the currency table is copied from there.
    const QString previous = gcMandant;
    const QString previousFolder = gcMandantPfad;
    const QStringList setAside = setAsideLeftovers(c.id);
    gcMandant = QStringLiteral("M") + c.id;
    const QString folder = clientFolder(gcMandant);
    // Asked after setAsideLeftovers, which may have moved a folder of this name away. abandon
    // removes the folder only if it was made here.
    const bool madeFolder = !os::dirExists(folder);
    // Made as the tables' layer makes a client's folder: its name on the
    // disk before the tables in it count on it.
    if (madeFolder)
        os::makePrivatePath(folder);

    // A chosen client is read from its original, even while its training copy is open. Without a
    // chosen client the source is what was open, original or copy: with "K2" open, the currency
    // table comes from "K2".
    const QString sourceCode = c.fromClient ? QStringLiteral("M") + c.sourceId : previous;
    const QString sourceFolder = c.fromClient ? clientFolder(sourceCode) : previousFolder;
    const QStringList stems = c.fromClient ? accountPlanStems() : QStringList{QStringLiteral("WKurs")};
    // Copied accounts are reset in a staging folder and get their names in
    // one step: a stop before never leaves the new household with the other
    // one's account numbers and amounts (the next open removes the staging).
    QList<StagedFile> accounts;
    QStringList copied;
    QString failed;
    for (const QString& stem : stems) {
        const QString from = sourceFolder + sourceCode + stem + QStringLiteral(".DBF");
        const QString name = gcMandant + stem + QStringLiteral(".DBF");
        // A missing source leaves the table to the index build, as before.
        if (!os::fileExists(from))
            continue;
        if (c.fromClient) {
            // Noted here and copied together below. The size stays 0, since no progress function
            // is passed to installStaged.
            accounts.append({from, name, 0});
        } else if (!fileCopy()(from, folder + name)) {
            // The first failure ends the loop. `copied` then names the files that abandon has to
            // erase.
            failed = sourceCode + stem + QStringLiteral(".DBF");
            break;
        } else {
            copied << folder + name;
        }
    }
    // Tells a refused reset from a failed copy. The callback sets it and hands the same value to
    // installStaged; the checks below read this flag and `failed`, not the result of
    // installStaged.
    bool reset = true;
    if (c.fromClient)
        installStaged(folder, accounts, {}, nullptr, &failed, [&](const QString& stage) {
            return reset = resetCopiedAccounts(c.currency, stage);
        });
    // No half-made client stays: its files go, and its record with them
    // unless a file stays (the next client on its id would take it).
    const QString notMade = QStringLiteral("Der neue Mandant wurde nicht erstellt.");
    // Tells abandon whether the ini file already names the new client and has to be written back.
    bool iniWritten = false;
    // The way back from a failed creation; the global tables must be closed when it runs. Files
    // are erased first, because whether any stays decides about the record. The globals are
    // restored before the ini file and the open, which go by them, and the message comes last,
    // when the previous client is open again.
    auto abandon = [&](const QString& why, const QStringList& files) {
        const QStringList stuck = eraseFiles(files);
        // rmdir removes empty folders only, so a folder that still holds something else is kept.
        if (madeFolder && stuck.isEmpty())
            QDir().rmdir(os::resolve(folder));
        if (stuck.isEmpty()) {
            // Opened separately, as the global client table is closed at this point. GOTO is
            // tested before DELETE, so that no other record is struck when the move fails.
            MANDANTDB clients;
            if (clients.USED() && clients.GOTO(c.recNo) && clients.DELETE())
                (void)commitWhole(clients);
        }
        gcMandant = previous;
        gcMandantPfad = previousFolder;
        if (iniWritten)
            writeIniMandant();
        shellOpenClient(shell);
        shellMandantOpenNeu(shell);
        QString text = why;
        if (!stuck.isEmpty())
            text += kCrLf + QStringLiteral("Diese Dateien können nicht gelöscht werden:") + kCrLf + stuck.join(kCrLf);
        // They stay renamed: the user learns where they went.
        if (!setAside.isEmpty())
            text += kCrLf + kCrLf + setAsideText(setAside);
        boxes().warning(owner, text, gcAchtung);
    };
    // Tested before `failed`, so a refused reset is told with its own text whatever `failed`
    // holds.
    if (!reset) {
        abandon(QStringLiteral("Die übernommenen Konten konnten nicht zurückgesetzt werden.") + kCrLf + notMade,
                ClientService::clientFiles(c.id));
        return;
    }
    // The folder itself in `failed` means that it could not be written to. Otherwise `failed`
    // names a single file.
    if (failed == folder) {
        abandon(QStringLiteral("Im Ordner ") + folder + QStringLiteral(" kann nicht geschrieben werden!") + kCrLf + notMade,
                ClientService::clientFiles(c.id));
        return;
    }
    // Only the tables copied straight into the folder need erasing here. With accounts from
    // another client this list is empty, because installStaged puts its files in place together or
    // not at all.
    if (!failed.isEmpty()) {
        abandon(copyFailedText(failed, notMade), copied);
        return;
    }

    // Both globals must point to the new client before the index build, which also makes the
    // tables that no source supplied.
    gcMandantPfad = folder;
    INDEX_NEU(true);
    writeIniMandant();
    iniWritten = true;
    shellOpenClient(shell);
    // A table the disk would not make leaves the client without it: not made.
    if (const QStringList missing = data::unopenedGlobals(); !missing.isEmpty()) {
        // Closed again before abandon erases the files, which have just been opened.
        CLOSEDBGLOBAL();
        abandon(QStringLiteral("Diese Dateien können nicht angelegt werden:") + kCrLf + missing.join(kCrLf) + kCrLf
                    + notMade,
                ClientService::clientFiles(c.id));
        return;
    }
    // The new client's own currency table decides, not the selected row's:
    // with "keine" it is a copy of the previous client's.
    if (!changeBaseCurrency(owner, c.currency, GET_BASISWE(c.id), false)) {
        // The tables are open here as well and must be closed before their files can go.
        CLOSEDBGLOBAL();
        abandon(notMade, ClientService::clientFiles(c.id));
        return;
    }
    shellMandantOpenNeu(shell);
    // The leftovers are told after the new client is open, in a box of their own. A failed
    // creation adds the same text to its warning instead.
    if (!setAside.isEmpty())
        boxes().info(shellWidget(shell), setAsideText(setAside), QStringLiteral("Mandant erstellen"));
    boxes().info(shellWidget(shell), QStringLiteral("Der neue Mandant ") + rt::AllTrim(c.name)
                                         + QStringLiteral(" wurde gleich geöffnet!"),
                 kMandantOeffnen);
}

} // namespace

QString clientFolder(const QString& code)
{
    // Code "K3" gives "Mandant_K3/" below gcDatenPfad. The closing slash is part of the answer, so
    // callers append file names directly and must clean the path when they mean the folder itself.
    return os::withSlash(gcDatenPfad) + QStringLiteral("Mandant_") + code + QStringLiteral("/");
}

bool trainingCopyPresent(const QString& id)
{
    // The bookings table stands for the whole copy: a folder without it does not count as one.
    // stagedCopy asks the same of its source.
    const QString code = QStringLiteral("K") + id;
    return os::fileExists(clientFolder(code) + code + QStringLiteral("EADB.DBF"));
}

bool openClientVariant(ShellHost* shell, QWidget* owner, const QString& id, OpenChoice choice)
{
    // The global tables are closed before files are copied, whichever variant is wanted; both
    // callers have closed the windows by then. Each way out opens tables again.
    CLOSEDBGLOBAL();
    if (choice == OpenChoice::NewCopy) {
        QString failed;
        if (!stagedCopy(owner, QStringLiteral("Erzeuge neue Kopie..."), QStringLiteral("Kopiere Datei: "),
                        clientFolder(QStringLiteral("M") + id), QStringLiteral("M") + id,
                        clientFolder(QStringLiteral("K") + id), QStringLiteral("K") + id, &failed)) {
            // gcMandant has not been changed yet, so this opens the client that was open before.
            shellOpenClient(shell);
            boxes().warning(owner, copyFailedText(failed, QStringLiteral("Die Kopie wurde nicht erstellt.")), gcAchtung);
            return false;
        }
    }
    const bool copy = choice == OpenChoice::NewCopy || choice == OpenChoice::OldCopy;
    const QString wanted = (copy ? QStringLiteral("K") : QStringLiteral("M")) + id;
    // Set before the ini file is written and the tables are opened, as both go by this global. For
    // id "3" the code is "K3" for an old or new copy and "M3" for the original.
    gcMandant = wanted;
    writeIniMandant();
    shellOpenClient(shell);
    // A client the open refused leaves the sample client open, as its box
    // said: nothing else may be told opened.
    return gcMandant == wanted;
}

bool copyTrainingCopyBack(ShellHost* shell, QWidget* owner)
{
    // Needs a training copy to be open, which both callers check: the id comes from gcMandant, and
    // the original of that id is overwritten.
    const QString id = gcMandant.right(1);
    CLOSEDBGLOBAL();
    QString failed;
    if (!stagedCopy(owner, QStringLiteral("Übernahme Kopiedaten..."), QStringLiteral("Übernahme Datei: "),
                    clientFolder(QStringLiteral("K") + id), QStringLiteral("K") + id,
                    clientFolder(QStringLiteral("M") + id), QStringLiteral("M") + id, &failed)) {
        // gcMandant still names the copy, so the copy is opened again.
        shellOpenClient(shell);
        boxes().warning(owner, copyFailedText(failed, QStringLiteral("Die Orginaldaten bleiben unverändert.")),
                        gcAchtung);
        return false;
    }
    // After the takeover the original is the open client; the copy's files stay beside it.
    gcMandant = QStringLiteral("M") + id;
    writeIniMandant();
    shellOpenClient(shell);
    return true;
}

// ---------------------------------------------------------------- the page

ClientService::ClientService(ShellHost* shell, QWidget* owner) : m_shell(shell), m_owner(owner) {}

void ClientService::warn(const QString& text, const QString& title)
{
    boxes().warning(m_owner, text, title.isEmpty() ? gcAchtung : title);
}

void ClientService::FILL_BBMANDANT()
{
    // 0 stands for no remembered record. On the first fill there are no rows yet that could have a
    // selection.
    const quint32 noted = m_filled ? currentRecNo() : 0;
    AMANDANT.clear();
    m_current = -1;
    m_filled = true;
    if (goMandantDB) {
        table::DBSERVER& clients = *goMandantDB;
        clients.SETORDER(QStringLiteral("MandantID"));
        clients.GOTOP();
        QList<ClientRow> rows;
        while (!clients.EoF()) {
            rows.append({clients.FIELDGET(fld::Mandant::ID).toString(),
                         clients.FIELDGET(fld::Mandant::Benennung).toString(), QString(), clients.RECNO()});
            clients.SKIP(1);
        }
        // Reading other clients' currency tables does not move the client table.
        for (ClientRow& r : rows)
            r.baseCurrency = GET_BASISWE(r.id);
        AMANDANT = rows;
    }
    // Finds the remembered record at its new place in the list. If it is gone, m_current stays -1
    // and the first row is taken below.
    if (noted != 0)
        SELECT_BBMANDANT(noted);
    if (m_current < 0 && !AMANDANT.isEmpty())
        m_current = 0;
}

// Checks that the selected row still matches its record in id and name, since the table may have
// changed after the list was read. Callers must have made sure of a selection and an open client
// table. On false the user has been told and the list has been read again, so the selection is
// another one and the action has to stop.
bool ClientService::pickedClientStands()
{
    const ClientRow row = AMANDANT[m_current];
    table::DBSERVER& clients = *goMandantDB;
    if (md::recordStillShows(clients, row.recNo, [&] {
            return clients.FIELDGET(fld::Mandant::ID).toString() == row.id
                   && clients.FIELDGET(fld::Mandant::Benennung).toString() == row.name;
        }))
        return true;
    warn(QStringLiteral("Die Mandantenliste war nicht mehr aktuell und wurde neu eingelesen!") + kCrLf
         + QStringLiteral("Bitte den Mandanten erneut auswählen."));
    m_current = -1;
    FILL_BBMANDANT();
    return false;
}

void ClientService::SELECT_BBMANDANT(quint32 recNo)
{
    // A record that is not in the list leaves the selection as it was.
    if (const int i = md::rowOfRecord(AMANDANT, recNo); i >= 0)
        m_current = i;
}

// Works out the page's state for the selected client and writes the suggested name, variant and
// currency into the draft. It also sets m_cBasisWE, against which PB_ANDERSMANDANT and
// SET_WAEHRUNG later compare, so it has to run after a change of selection.
void ClientService::CELLSELECT(ClientDraft& draft)
{
    if (m_current < 0 || !goMandantDB)
        return;
    table::DBSERVER& clients = *goMandantDB;
    clients.SETORDER(QStringLiteral("MandantID"));
    clients.GOTO(AMANDANT[m_current].recNo);
    const QString id = clients.FIELDGET(fld::Mandant::ID).toString();
    const QString name = clients.FIELDGET(fld::Mandant::Benennung).toString();
    draft.name = name;
    m_view = ClientRowView{};
    m_view.nr = id;
    m_view.mandantCaption = QStringLiteral("von ") + rt::Trim(name);
    // Suggests the variant that is not open: the copy while the original is open, and the original
    // while the copy is open. Copying back is enabled only in the second case. For a closed client
    // the original is suggested.
    if (id == gcMandant.right(1)) {
        if (gcMandant.startsWith(QLatin1Char('M'))) {
            draft.openChoice = OpenChoice::OldCopy;
            m_view.status = QStringLiteral("Orginal geöffnet");
        } else {
            draft.openChoice = OpenChoice::Original;
            m_view.copyDatEnabled = true;
            m_view.status = QStringLiteral("Kopie geöffnet");
        }
    } else {
        draft.openChoice = OpenChoice::Original;
        m_view.status = QStringLiteral("geschlossen");
    }
    m_cBasisWE = GET_BASISWE(id);
    draft.currency = m_cBasisWE;
    m_view.copyAltEnabled = trainingCopyPresent(id);
    // Without a training copy there is no old one to open, so the suggestion becomes making a new
    // one.
    if (!m_view.copyAltEnabled && draft.openChoice == OpenChoice::OldCopy)
        draft.openChoice = OpenChoice::NewCopy;
}

// A deleted record that comes first by id is used again with its id, so gaps are filled before the
// numbers go on. Otherwise the id follows the last one, "4" giving "5" and an empty table giving
// "0". Empty when the client table is not open.
QString ClientService::NEUID()
{
    if (!goMandantDB)
        return QString();
    table::DBSERVER& clients = *goMandantDB;
    QString id;
    {
        if (const std::uint32_t free = firstDeletedBy(clients, idKey(clients)); free != 0 && clients.GOTO(free))
            id = clients.FIELDGET(fld::Mandant::ID).toString();
        // Sets the order by id, so that GOBOTTOM below stands on the highest one.
        clients.SETORDER(QStringLiteral("MandantID"));
    }
    if (id.isEmpty()) {
        clients.GOBOTTOM();
        const QString last = clients.FIELDGET(fld::Mandant::ID).toString();
        // The character after "9" is no letter, so "A" is set by hand. PB_NEUMANDANT refuses ids
        // outside "0" to "9", which is how the limit of 10 clients takes effect.
        if (last == QLatin1String("9"))
            id = QStringLiteral("A");
        else
            id = QString(QChar(last.isEmpty() ? u'0' : char16_t(last.at(0).unicode() + 1)));
    }
    return id;
}

// The tests run as a chain in which the first message stops the later ones. True is returned when
// the client list turned out to be stale and was read again; a finished creation returns false,
// because the page may no longer be there.
bool ClientService::PB_NEUMANDANT(ClientDraft& draft)
{
    QString message = TESTERLAUBT(ErlaubnisMandant);
    const QString name = rt::Trim(draft.name);
    if (message.isEmpty() && rt::Empty(name))
        message = QStringLiteral("Die Benennung fehlt!");
    if (message.isEmpty() && !goMandantDB)
        return false;
    if (message.isEmpty() && clientNameUsed(*goMandantDB, name))
        message = QStringLiteral("Die Benennung ") + name + kCrLf + gcBereitsVerwendet;
    QString id;
    if (message.isEmpty()) {
        id = NEUID();
        // Catches an empty id from NEUID as well as one beyond the last digit.
        if (id.isEmpty() || id.at(0) > QLatin1Char('9') || id.at(0) < QLatin1Char('0'))
            message = QStringLiteral("Hinzufügen nicht möglich") + kCrLf
                      + QStringLiteral("Es dürfen nur 10 Mandaten erstellt werden");
    }
    if (!message.isEmpty()) {
        warn(message);
        return false;
    }

    NewClient c;
    c.id = id;
    c.name = name;
    c.currency = draft.currency;
    c.fromClient = draft.accountsFromClient;
    QString sentence;
    // The new client's currency table is copied from this one.
    QString tableOwnerId = gcMandant.right(1);
    QString tableOwnerName = rt::AllTrim(gcMandantName);
    if (!c.fromClient) {
        sentence = QStringLiteral("Für den neuen Mandanten werden keine Konten erzeugt!");
    } else {
        // Accounts can be taken over only from a selected client, and the row must still match its
        // record, as its id decides which folder is read.
        if (m_current < 0)
            return false;
        if (!pickedClientStands())
            return true;
        const ClientRow& source = AMANDANT[m_current];
        c.sourceId = source.id;
        tableOwnerId = source.id;
        tableOwnerName = rt::AllTrim(source.name);
        sentence = QStringLiteral("Für den neuen Mandanten werden die Konten vom") + kCrLf + QStringLiteral("Mandant: ")
                   + rt::AllTrim(source.name) + QStringLiteral(" übernommen!");
    }
    // A base currency the copied table lacks could not be set, and the
    // copied accounts would be given it all the same.
    const QString currency = rt::AllTrim(c.currency);
    if (currency.isEmpty()) {
        warn(QStringLiteral("Es wurde keine Basiswährung ausgewählt!"));
        return false;
    }
    // An empty list of known currencies skips this test. A list with entries must contain the code
    // without its padding.
    if (const QStringList known = clientCurrencies(tableOwnerId); !known.isEmpty() && !known.contains(currency)) {
        warn(QStringLiteral("Die Währung ") + currency + QStringLiteral(" ist in den Währungen des Mandanten ")
             + tableOwnerName + QStringLiteral(" nicht erfasst!"));
        return false;
    }
    if (!boxes().question(m_owner, sentence + kCrLf + kCrLf + QStringLiteral("Neuen Mandanten wirklich erstellen ?"),
                          QStringLiteral("Mandant erstellen")))
        return false;

    table::DBSERVER& clients = *goMandantDB;
    bool recalled = false;
    {
        // Picks the free record in the same way as NEUID did, so a recalled record is the one
        // whose id was handed out. If there is none, or the recall fails, a record is appended.
        if (const std::uint32_t free = firstDeletedBy(clients, idKey(clients)); free != 0 && clients.GOTO(free))
            recalled = clients.RECALL();
    }
    if (!recalled && !clients.APPEND()) {
        warn(QStringLiteral("Der Mandant konnte nicht gespeichert werden!") + kCrLf + clients.lastError());
        return false;
    }
    // The id is written even to a recalled record, so both ways end with the same two fields set.
    if (!storeFields(clients, {{fld::Mandant::ID, id},
                               {fld::Mandant::Benennung, name}})) {
        clients.discardChanges();
        return false;
    }
    if (!commitWhole(clients))
        return false;
    // Kept for abandon, which opens the client table anew and can find the record only by this
    // number.
    c.recNo = clients.RECNO();

    // From here on the page's window may close: nothing of this object is used.
    createClient(m_shell, c);
    return false;
}

// While a client is being created, the draft is compared with the open client's own currency and
// nothing is asked. Otherwise the comparison is with the value CELLSELECT noted, and the user has
// to confirm.
void ClientService::SET_WAEHRUNG(const ClientDraft& draft, bool creating)
{
    (void)changeBaseCurrency(m_owner, draft.currency, creating ? GET_BASISWE(gcMandant.right(1)) : m_cBasisWE, !creating);
}

// Renames the client and then changes its base currency as two separate steps: declining the new
// name still leads on to the currency, while a refused store of the name ends both.
void ClientService::PB_ANDERSMANDANT(ClientDraft& draft)
{
    QString message = TESTERLAUBT(ErlaubnisMandant);
    if (message.isEmpty() && (m_current < 0 || !goMandantDB))
        message = QStringLiteral("Es wurde kein Mandant ausgewählt!");
    if (!message.isEmpty()) {
        warn(message);
        return;
    }
    if (!pickedClientStands())
        return;
    table::DBSERVER& clients = *goMandantDB;
    const quint32 recNo = AMANDANT[m_current].recNo;
    const QString name = rt::Trim(draft.name);
    clients.GOTO(recNo);
    const QString id = clients.FIELDGET(fld::Mandant::ID).toString();
    const bool isOpen = id == gcMandant.right(1);
    // A change of base currency works on the open client's tables, so for a closed client a
    // different code is turned down before anything is stored.
    if (!isOpen && rt::AllTrim(draft.currency) != rt::AllTrim(m_cBasisWE)) {
        warn(QStringLiteral("Die Basiswährung kann nur beim geöffnetem Mandant geändert werden!"));
        return;
    }
    // Compared as field values, so added trailing blanks are no renaming and raise no question.
    const bool renamed = fieldValue(clients.FIELDGET(fld::Mandant::Benennung).toString()) != fieldValue(name);
    if (renamed) {
        if (clientNameUsed(clients, name)) {
            warn(QStringLiteral("Die Benennung ") + name + kCrLf + gcBereitsVerwendet);
            return;
        }
        if (boxes().question(m_owner, QStringLiteral("Benennung des Mandanten wirklich ändern ?"),
                             QStringLiteral("Mandant ändern"))) {
            // clientNameUsed has walked through the table, so the record must be fetched again
            // before the store.
            clients.GOTO(recNo);
            if (!storeFields(clients, {{fld::Mandant::Benennung, name}}) || !commitWhole(clients))
                return;
            // The window title shows the open client's name and has to follow it; with the copy
            // open the addition for the copy is put back.
            if (isOpen) {
                if (QWidget* w = shellWidget(m_shell)) {
                    QString caption = shellTitleText() + rt::AllTrim(name);
                    if (gcMandant.startsWith(QLatin1Char('K')))
                        caption += QStringLiteral(" (Trainingskopie)");
                    w->setWindowTitle(caption);
                }
            }
        }
    }
    SET_WAEHRUNG(draft, false);
    // The row is read again with its new name and currency, and the record is then selected by
    // number.
    FILL_BBMANDANT();
    SELECT_BBMANDANT(recNo);
}

// The checks shared by deleting and opening: permission, selection, and a row that still matches
// its record. An empty answer means stop; `reread` then tells whether the list was read again,
// which the callers return to the page. On success the client table stands on the record, and the
// name comes without padding.
std::optional<std::pair<QString, QString>> ClientService::chosenClient(int right, bool& reread)
{
    reread = false;
    const QString refusal = TESTERLAUBT(right);
    if (!refusal.isEmpty()) {
        warn(refusal);
        return {};
    }
    if (m_current < 0 || !goMandantDB)
        return {};
    if (!pickedClientStands()) {
        reread = true;
        return {};
    }
    table::DBSERVER& clients = *goMandantDB;
    clients.GOTO(AMANDANT[m_current].recNo);
    return std::make_pair(clients.FIELDGET(fld::Mandant::ID).toString(),
                          rt::AllTrim(clients.FIELDGET(fld::Mandant::Benennung).toString()));
}

// True means that the list has changed, either because the client was removed or because it was
// stale and read again. Refusals and a declined question give false.
bool ClientService::PB_DELETEMANDANT()
{
    bool reread = false;
    const auto chosen = chosenClient(ErlaubnisMandant, reread);
    if (!chosen)
        return reread;
    const QString id = chosen->first;
    const QString name = chosen->second;
    table::DBSERVER& clients = *goMandantDB;
    const quint32 recNo = AMANDANT[m_current].recNo;
    const QString title = QStringLiteral("Mandant löschen");
    // Compares the id without the letter, so a client whose training copy is open cannot be
    // deleted either.
    if (id == gcMandant.right(1)) {
        warn(QStringLiteral("Der Mandant ") + name + QStringLiteral(" ist geöffnet ") + kCrLf
                 + QStringLiteral("und kann deshalb nicht gelöscht werden!"),
             title);
        return false;
    }
    if (id == QLatin1String("0")) {
        warn(QStringLiteral("Der Beispiel Mandant kann nicht gelöscht werden!"), title);
        return false;
    }
    if (!boxes().question(m_owner,
                          QStringLiteral("Den Mandant ") + name + kCrLf + QStringLiteral("wirklich löschen?") + kCrLf
                              + kCrLf + QStringLiteral("Bereits erfaßte Daten gehen beim Löschen verloren !"),
                          title))
        return false;
    // The files go first: a client whose files stay keeps its record, or the
    // next new client on its id would take them for its own.
    if (const QStringList stuck = MANDANTDELETE(id); !stuck.isEmpty()) {
        warn(QStringLiteral("Der Mandant ") + name + QStringLiteral(" wurde nicht vollständig gelöscht.") + kCrLf
                 + QStringLiteral("Diese Dateien können nicht gelöscht werden:") + kCrLf + stuck.join(kCrLf),
             title);
        return false;
    }
    // The record is fetched again by number before it is deleted, as the erasing of files came in
    // between.
    clients.GOTO(recNo);
    if (!commitWhole(clients, clients.DELETE()))
        return false;
    // The next row moves into the selection. If the last row went, the one before it is taken, and
    // with no rows left m_current becomes -1.
    AMANDANT.removeAt(m_current);
    if (m_current >= AMANDANT.size())
        m_current = AMANDANT.size() - 1;
    return true;
}

QStringList ClientService::clientFiles(const QString& id)
{
    // FILL_ARRAYDB works from gcMandant, so the global is lent to the wanted id and put back
    // before the return. Nothing in between may leave the function early, or the program would go
    // on with the wrong client code. The paths are those of the original; the training copy is not
    // among them.
    const QString saved = gcMandant;
    gcMandant = QStringLiteral("M") + id;
    const QStringList names = FILL_ARRAYDB(true);
    const QString folder = clientFolder(gcMandant);
    gcMandant = saved;
    QStringList paths;
    for (const QString& name : names)
        paths << folder + name;
    return paths;
}

QStringList ClientService::MANDANTDELETE(const QString& id)
{
    // The tables' journals and a restore's marker with its copies go after
    // the tables: left, the next client on the id would have them played
    // into, or put back over, its own tables.
    const QStringList tables = clientFiles(id);
    // The journals are added for the .DBF files alone and stand after the tables, since eraseFiles
    // goes through the list from front to back.
    QStringList files = tables;
    for (const QString& f : tables)
        if (f.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive))
            files << table::DbfFile::journalPath(f);
    const QStringList stuck = eraseFiles(files);
    if (!stuck.isEmpty())
        return stuck; // the marker stays while a file it may name does
    const QString folder = os::withSlash(os::resolve(clientFolder(QStringLiteral("M") + id)));
    for (const QString& name : ziparc::restoreLeftovers(folder)) {
        const QString path = folder + name;
        // A leftover may be a folder, which goes with its contents, or a single file. The first
        // one that cannot be removed ends the work and is answered, so the caller keeps the
        // client's record.
        if (os::dirExists(path) ? !QDir(path).removeRecursively() : !table::eraseFile(path))
            return {QDir::toNativeSeparators(path)};
    }
    return {};
}

bool ClientService::PB_OPENMANDANT(const ClientDraft& draft)
{
    bool reread = false;
    const auto chosen = chosenClient(ErlaubnisRuecksicherung, reread);
    if (!chosen)
        return reread;
    const QString id = chosen->first;
    const QString name = chosen->second;
    // No choice counts as the original.
    const OpenChoice choice = draft.openChoice == OpenChoice::None ? OpenChoice::Original : draft.openChoice;
    // Refused only if this very variant is open. Changing between original and copy is allowed,
    // and so is a new copy while the old one is open.
    if (id == gcMandant.right(1)
        && ((choice == OpenChoice::Original && gcMandant.startsWith(QLatin1Char('M')))
            || (choice == OpenChoice::OldCopy && gcMandant.startsWith(QLatin1Char('K'))))) {
        warn(QStringLiteral("Der Mandant ") + name + QStringLiteral(" ist bereits geöffnet!"));
        return false;
    }
    if (choice == OpenChoice::OldCopy && !trainingCopyPresent(id))
        return false;
    if (choice == OpenChoice::NewCopy && !askNewCopy(m_owner))
        return false;

    // The page's window may close from here on.
    ShellHost* shell = m_shell;
    // The calls from here on use the local shell, id, name and choice instead of members, as this
    // object may go with its window.
    shellCloseAll(shell);
    if (!openClientVariant(shell, shellWidget(shell), id, choice)) {
        // The client that was open before, or the one the open fell back to, still has to be
        // announced to the shell.
        shellMandantOpenNeu(shell);
        return false;
    }
    shellMandantOpenNeu(shell);
    boxes().info(shellWidget(shell),
                 choice == OpenChoice::Original
                     ? QStringLiteral("Der Mandant ") + name + QStringLiteral(" wurde geöffnet!")
                     : QStringLiteral("Die Kopie des Mandanten ") + name + QStringLiteral(" wurde geöffnet!"),
                 kMandantOeffnen);
    return false;
}

bool ClientService::PB_COPYDAT(const ClientDraft& draft)
{
    QString message = TESTERLAUBT(ErlaubnisRuecksicherung);
    if (message.isEmpty() && (m_current < 0 || !goMandantDB))
        message = QStringLiteral("Es wurde kein Mandat ausgewählt!");
    QString id, name;
    // A stale list ends the action with true, which tells the page to show the rows that were read
    // again.
    if (message.isEmpty() && !pickedClientStands())
        return true;
    if (message.isEmpty()) {
        goMandantDB->GOTO(AMANDANT[m_current].recNo);
        id = goMandantDB->FIELDGET(fld::Mandant::ID).toString();
        name = rt::AllTrim(goMandantDB->FIELDGET(fld::Mandant::Benennung).toString());
        // The takeover always runs on the open client, so another row must not be confirmed by
        // mistake. The next two tests ask that its copy is open and that the original is chosen as
        // the target.
        if (id != gcMandant.right(1))
            message = QStringLiteral("Übernahme nur bei geöffneten Mandant möglich!");
    }
    if (message.isEmpty() && !gcMandant.startsWith(QLatin1Char('K')))
        message = QStringLiteral("Übernahme nur bei geöffneter Kopie des Mandanten möglich!");
    if (message.isEmpty() && draft.openChoice != OpenChoice::Original)
        message = QStringLiteral("Übernahme nur, wenn Orginal ausgewählt wurde!");
    if (!message.isEmpty()) {
        warn(message);
        return false;
    }
    if (!boxes().question(m_owner,
                          QStringLiteral("Die Orginaldaten werden von") + kCrLf
                              + QStringLiteral("den Kopiedaten überschrieben.") + kCrLf + kCrLf
                              + QStringLiteral("Funktion wirklich ausführen ?"),
                          kKopiedaten))
        return false;

    // Shell and name are held in locals, because closing the windows may take this page away
    // before the last box is shown.
    ShellHost* shell = m_shell;
    shellCloseAll(shell);
    if (!copyTrainingCopyBack(shell, shellWidget(shell))) {
        shellMandantOpenNeu(shell);
        return false;
    }
    shellMandantOpenNeu(shell);
    boxes().info(shellWidget(shell), QStringLiteral("Der Mandant ") + name + QStringLiteral(" wurde gleich geöffnet!"),
                 kMandantOeffnen);
    return false;
}

// ---------------------------------------------------------------- the dialog

MandantOpenDialog::MandantOpenDialog(ShellHost* shell, QWidget* owner) : m_shell(shell), m_owner(owner) {}

// Starts with the open client selected and the original chosen. If the client is not in the table,
// the name keeps its placeholder, no variant is chosen and m_value stays empty, which switches
// both buttons off.
void MandantOpenDialog::INIT()
{
    m_entries.clear();
    m_value.clear();
    m_choice = OpenChoice::None;
    m_currentName = QStringLiteral("nicht gefunden");
    if (goMandantDB) {
        table::DBSERVER& clients = *goMandantDB;
        clients.SETORDER(QStringLiteral("MandantID"));
        if (clients.SEEK(gcMandant.right(1))) {
            m_currentName = clients.FIELDGET(fld::Mandant::Benennung).toString();
            m_choice = OpenChoice::Original;
        }
        clients.GOTOP();
        while (!clients.EoF()) {
            m_entries.append({clients.FIELDGET(fld::Mandant::ID).toString(),
                              clients.FIELDGET(fld::Mandant::Benennung).toString()});
            clients.SKIP(1);
        }
    }
    for (const Entry& e : m_entries)
        if (e.id == gcMandant.right(1))
            m_value = e.id;
    SETPB();
    SETRB();
}

void MandantOpenDialog::SETPB()
{
    if (m_value.isEmpty()) {
        m_okEnabled = false;
        m_kopieEnabled = false;
        return;
    }
    const bool isOpen = m_value == gcMandant.right(1);
    // The letter the choice would open, to be compared with the first letter of gcMandant. No
    // choice gives a null character, which matches neither.
    const QChar chosenLetter = m_choice == OpenChoice::Original ? QLatin1Char('M')
                               : m_choice == OpenChoice::None   ? QChar()
                                                                : QLatin1Char('K');
    // OK is off only when it would open what is open already: with "M2" open, client "2" and the
    // original switch it off, while the old copy or another client leaves it on. A new copy is
    // allowed even with "K2" open.
    m_okEnabled = !(isOpen && !gcMandant.isEmpty() && gcMandant.at(0) == chosenLetter && m_choice != OpenChoice::NewCopy);
    // Needs an existing copy, the open client and the original as target. That the copy is the
    // variant now open is checked in PB_KOPIE.
    m_kopieEnabled = trainingCopyPresent(gcMandant.right(1)) && isOpen && m_choice == OpenChoice::Original;
}

void MandantOpenDialog::SETRB()
{
    if (m_value.isEmpty())
        return;
    // The old copy can be chosen only where one exists. If it was chosen for another client, the
    // choice falls to a new copy.
    m_copyAltEnabled = trainingCopyPresent(m_value);
    if (!m_copyAltEnabled && m_choice == OpenChoice::OldCopy)
        m_choice = OpenChoice::NewCopy;
}

void MandantOpenDialog::LISTBOXSELECT(const QString& id)
{
    m_value = id;
    SETPB();
    SETRB();
}

void MandantOpenDialog::BUTTONCLICK(OpenChoice choice)
{
    // A click on the old copy is ignored while the selected client has none.
    if (choice != OpenChoice::OldCopy || m_copyAltEnabled)
        m_choice = choice;
    SETPB();
}

QString MandantOpenDialog::refusal() const
{
    // A missing permission is told before a missing selection; empty means that the action may go
    // on.
    const QString message = TESTERLAUBT(ErlaubnisRuecksicherung);
    if (message.isEmpty() && m_value.isEmpty())
        return QStringLiteral("Es wurde kein Mandant ausgewählt!");
    return message;
}

bool MandantOpenDialog::closeWindows(const QString& question, const QString& title)
{
    // Asks only when windows are open; without any, the answer is true and no box appears. False
    // means that the user wants to keep them, and the callers then stop with nothing changed.
    if (m_shell && m_shell->ANZAHLCHILD() > 0) {
        if (!boxes().question(m_owner, question, title))
            return false;
        m_shell->runOperation(QStringLiteral("CLOSEALL"));
    }
    return true;
}

// Answers 1 when the wanted client is open and 0 when the dialog has to stay; m_result is set only
// in the first case. The questions come before openClientVariant, which closes the tables at once.
int MandantOpenDialog::PB_OK()
{
    const QString message = refusal();
    if (!message.isEmpty()) {
        boxes().warning(m_owner, message, gcAchtung);
        return 0;
    }
    if (!closeWindows(QStringLiteral("Beim Öffnen eines anderen Mandanten") + kCrLf
                          + QStringLiteral("werden alle Fenster geschlossen") + kCrLf + kCrLf
                          + QStringLiteral("Mandant wirklich öffnen ?"),
                      kMandantOeffnen))
        return 0;
    if (m_choice == OpenChoice::NewCopy && !askNewCopy(m_owner))
        return 0;
    const OpenChoice choice = m_choice == OpenChoice::None ? OpenChoice::Original : m_choice;
    if (!openClientVariant(m_shell, m_owner ? m_owner : shellWidget(m_shell), m_value, choice))
        return 0;
    m_result = 1;
    return 1;
}

// Takes the open training copy over into its original. The tests ask for the original as target,
// an open copy and the open client as selection, because copyTrainingCopyBack goes by gcMandant
// and not by m_value.
int MandantOpenDialog::PB_KOPIE()
{
    QString message = refusal();
    if (message.isEmpty() && m_choice != OpenChoice::Original)
        message = QStringLiteral("Übernahme nur, wenn Orginal ausgewählt wurde!");
    if (message.isEmpty() && !gcMandant.startsWith(QLatin1Char('K')))
        message = QStringLiteral("Übernahme nur, wenn der Kopie Mandant ausgewählt wurde!");
    // The button is enabled only for the open client; a call for another
    // must not copy the open copy over that client.
    if (message.isEmpty() && m_value != gcMandant.right(1))
        message = QStringLiteral("Übernahme nur bei geöffneten Mandant möglich!");
    if (!message.isEmpty()) {
        boxes().warning(m_owner, message, gcAchtung);
        return 0;
    }
    if (!closeWindows(QStringLiteral("Bei der Datenübernahme werden alle Fenster geschlossen") + kCrLf + kCrLf
                          + QStringLiteral("Funktion trotzdem ausführen ?"),
                      kKopiedaten))
        return 0;
    // A second question on top of the one about the windows, which is not shown when none are
    // open: the overwriting itself is confirmed in either case.
    if (!boxes().question(m_owner,
                          QStringLiteral("Die Orginaldaten werden von") + kCrLf
                              + QStringLiteral("den Kopiedaten überschrieben.") + kCrLf + kCrLf
                              + QStringLiteral("Funktion wirklich ausführen ?"),
                          kKopiedaten))
        return 0;
    if (!copyTrainingCopyBack(m_shell, m_owner ? m_owner : shellWidget(m_shell)))
        return 0;
    m_result = 1;
    return 1;
}

} // namespace masterdata
