/*
 * Keeps the program's data, export and backup folders and the backup interval, held in global
 * variables and mirrored in the runtime section of the INI file. The choosers only change a draft;
 * PB_SAVEORDNER then stores the draft step by step and stops at the first step that returns a
 * message. The export and backup steps share saveFolder, while the data folder goes last through
 * moveData, which closes the global tables, may copy the tables over, and reopens them in the new
 * place. Once the new folder is locked, a later failure in moveData goes through one way back that
 * restores the old path, user and tables. An empty string means "passed" throughout, which covers
 * a question answered No as well.
 */
#include "masterdata/datafolders.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/store.h"
#include "framework/datafolderservices.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/setglobalwerte.h"
#include "masterdata/filestaging.h"
#include "platform/os/paths.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kRuntime = QStringLiteral("Runtime");

ui::Dialogs& boxes() { return ui::Dialogs::instance(); }

} // namespace

// Walks down the path one level at a time and creates what is missing. "C:/a/b/" gives drive "C:"
// and rest "a/b", so "C:/a" is handled before "C:/a/b". Failures of single levels are not looked
// at; only the check of the full path at the end decides the result.
bool CREATEDIRECTORY(const QString& cPath)
{
    QString path = cPath;
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    QString drive;
    QString rest;
    const int colon = path.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        drive = path.left(colon + 1);
        // Skips the colon and the separator after it, as the loop puts a "/" before every piece
        // itself.
        rest = path.mid(colon + 2);
    } else {
        // Whatever stands before the first slash is dropped, which for an absolute path is
        // nothing: "/srv/data" leaves "srv/data".
        rest = path.mid(path.indexOf(QLatin1Char('/')) + 1);
    }
    const int pieces = int(rest.count(QLatin1Char('/'))) + 1;
    QString built;
    for (int i = 1; i <= pieces; ++i) {
        built += QLatin1Char('/') + TOKEN(rest, i, QStringLiteral("/"));
        // Resolved anew on each round, because a level created in the round before can now be
        // found on the disk.
        const QString level = os::resolve(drive + built);
        if (!QFileInfo(level).isDir())
            os::makePath(level);
    }
    return ISDIR(drive + built);
}

// Cuts the leading pieces off one by one and returns what stands before the next separator.
// TOKEN("a,b,c", 2) counts 5 - 3 + 1 = 3 pieces, cuts "a," and returns "b" out of "b,c". An index
// below 1 gives the first piece, since the loop then does not run.
QString TOKEN(const QString& cString, int nIndex, const QString& cSep)
{
    const int count = int(cString.size() - QString(cString).remove(cSep).size()) + 1;
    if (count < nIndex)
        return QString();
    QString s = cString;
    for (int i = 1; i < nIndex; ++i) {
        const int at = int(s.indexOf(cSep)) + 1; // 1-based, 0 when absent
        // With a separator at 1-based position `at`, this drops it and everything before it: for
        // "a,b" at is 2 and mid(2) leaves "b".
        s = s.mid(at + int(cSep.size()) - 1);
    }
    const int next = int(s.indexOf(cSep));
    return next < 0 ? s : s.left(next);
}

namespace masterdata {

bool writeRuntimeKey(const QString& key, const QString& value)
{
    if (!goIniDatei)
        return true;
    // The write's outcome is asked for separately, so lastWriteOk has to follow directly, before
    // another write.
    goIniDatei->WRITESTRING(kRuntime, key, value);
    return goIniDatei->lastWriteOk();
}

QString notEnteredInIni(const QString& subjectAndVerb)
{
    // The path stays empty without an INI file, but writeRuntimeKey reports success in that case,
    // so the callers here do not get this far.
    return subjectAndVerb + QStringLiteral(" nicht in ") + (goIniDatei ? goIniDatei->FULLPATH() : QString())
           + QStringLiteral(" eingetragen werden!");
}

namespace {

QString canonicalFolder(const QString& path)
{
    // A relative path is taken from the working directory, and cleanPath removes ".." and trailing
    // separators: "/a/b/../c/" becomes "/a/c".
    const QString absolute = QDir::cleanPath(QFileInfo(rt::AllTrim(path)).absoluteFilePath());
    const QString resolved = os::resolve(absolute);
    const QString canonical = QFileInfo(resolved).canonicalFilePath();
    // canonicalFilePath follows symbolic links but is empty for a folder that does not exist; such
    // a folder is compared by its resolved spelling instead.
    return canonical.isEmpty() ? resolved : canonical;
}

} // namespace

bool sameFolder(const QString& a, const QString& b)
{
    return canonicalFolder(a) == canonicalFolder(b);
}

// The owner is the parent of the questions and warnings only; the folder choosers are opened
// without one.
FolderSection::FolderSection(QWidget* owner) : m_owner(owner) {}

FolderDraft FolderSection::FILL_ORDNER() const
{
    return {gcDatenPfad, gcExportPfad, gcSicherungPfad, QString::number(gnTageSicherung)};
}

void FolderSection::PB_BUCHDAT(FolderDraft& draft)
{
    // Starts in the folder in use, not in the one typed into the draft as the other two choosers
    // do.
    const QString chosen =
        boxes().existingFolder(nullptr, QStringLiteral("Ordner für die Velkaro-Daten festlegen"), gcDatenPfad);
    if (!chosen.isEmpty())
        draft.daten = chosen;
}

void FolderSection::PB_EXPORTDAT(FolderDraft& draft)
{
    const QString chosen = boxes().existingFolder(nullptr, QStringLiteral("Ordner für die Velkaro-ExporDaten festlegen"),
                                                  rt::AllTrim(draft.exportPfad));
    if (!chosen.isEmpty())
        draft.exportPfad = chosen;
}

void FolderSection::PB_SICHERUNG(FolderDraft& draft)
{
    const QString chosen = boxes().existingFolder(nullptr, QStringLiteral("Ordner für die Datensicherung festlegen"),
                                                  rt::AllTrim(draft.sicherung));
    if (!chosen.isEmpty())
        draft.sicherung = chosen;
}

// Settles one folder: normalises it, offers to create it, then takes it into the global variable
// and the INI file. A folder that cannot be created returns before either is touched. If only the
// INI write fails, the global already holds the new folder for this run.
QString FolderSection::saveFolder(QString& field, QString& global, const QString& key)
{
    QString folder = ADDBACKSLASH(field);
    if (!ISDIR(folder)) {
        const bool create = boxes().question(m_owner,
                                             QStringLiteral("Der erfasste Ordner : ") + kCrLf + folder + kCrLf
                                                 + QStringLiteral("existiert nicht!") + kCrLf
                                                 + QStringLiteral("Soll er neu angelegt werden ?"),
                                             gcAchtung);
        if (create) {
            if (!CREATEDIRECTORY(folder))
                return QStringLiteral("Der Ordner konnte nicht angelegt werden!");
        } else {
            // After a No the current folder takes the place of the typed one, in the field too,
            // and is written to the INI file again; the step counts as passed.
            field = global;
            folder = global;
        }
    }
    global = folder;
    // The next start would find the old folder again.
    if (!writeRuntimeKey(key, folder))
        return notEnteredInIni(QStringLiteral("Der Ordner ") + folder + QStringLiteral(" konnte"));
    return QString();
}

// Every step runs only while there is no message, so steps before a failure stay stored and those
// after it are not tried. The data folder comes last because it is the step that closes the tables
// and changes the folder the program works in.
void FolderSection::PB_SAVEORDNER(FolderDraft& draft)
{
    QString message;
    if (rt::Empty(draft.daten) || rt::Empty(draft.exportPfad) || rt::Empty(draft.sicherung))
        message = QStringLiteral("Es wurde kein Datenverzeichnis ausgewählt!");
    if (message.isEmpty())
        message = saveFolder(draft.exportPfad, gcExportPfad, QStringLiteral("Export"));
    if (message.isEmpty())
        message = saveFolder(draft.sicherung, gcSicherungPfad, QStringLiteral("Sicherung"));
    if (message.isEmpty()) {
        bool ok = false;
        const int days = rt::AllTrim(draft.tage).toInt(&ok);
        // "7" is taken as 7; an empty field, "abc" and "0" all end in the same message, and the
        // old interval stays.
        if (!ok || days < 1) {
            message = QStringLiteral("Die Anzahl der Tage wurde nicht erfasst!");
        } else {
            gnTageSicherung = days;
            if (!writeRuntimeKey(QStringLiteral("TageSicherung"), QString::number(days)))
                message = notEnteredInIni(QStringLiteral("Die Anzahl der Tage konnte"));
        }
    }
    if (message.isEmpty())
        message = moveData(ADDBACKSLASH(draft.daten));
    if (!message.isEmpty())
        boxes().warning(m_owner, message, gcAchtung);
}

// Moves the program to another data folder, with a copy of the present data or with data already
// lying there. The checks and questions come first, then the lock on the new folder, then the
// switch itself.
QString FolderSection::moveData(const QString& folder)
{
    // A copy of its own, because gcDatenPfad is overwritten further down and backToOld needs the
    // former value.
    const QString old = gcDatenPfad;
    // The same folder written another way is no new folder: copying the
    // tables onto themselves would destroy them.
    if (sameFolder(folder, old))
        return QString();
    // Only the clients' own folders move: an open training copy would be
    // found empty in the new folder, and copying it back would empty its client.
    if (gcMandant.startsWith(QLatin1Char('K')))
        return QStringLiteral("Der Wechsel des Datenordners\r\nist nur bei geöffneten Orginaldaten eines "
                              "Mandanten möglich!");
    const bool exists = ISDIR(folder);
    const QString question =
        exists ? QStringLiteral("Soll der Ordner : ") + kCrLf + folder + kCrLf
                     + QStringLiteral("für die Datenablage genutzt werden ?")
               : QStringLiteral("Der erfasste DatenOrdner : ") + kCrLf + folder + kCrLf
                     + QStringLiteral("existiert nicht!") + kCrLf
                     + QStringLiteral("Soll er für die Datenablage neu angelegt werden ?");
    // A No is no error: the empty message leaves everything as it is.
    if (!boxes().question(m_owner, question, gcAchtung))
        return QString();
    if (!exists && !CREATEDIRECTORY(folder))
        return QStringLiteral("Der DatenOrdner konnte nicht angelegt werden!");

    // Copying is the normal case. Only when the folder already holds the client list, the user
    // table and the current client's folder, "Mandant_M3" for client "M3", is the user asked; a No
    // then means working with the data found there.
    bool copy = true;
    if (os::fileExists(folder + QStringLiteral("Mandant.DBF")) && os::fileExists(folder + QStringLiteral("Nutzer.DBF"))
        && os::dirExists(folder + QStringLiteral("Mandant_M") + gcMandant.right(1)))
        copy = boxes().question(m_owner,
                                QStringLiteral("Sollen die bereits vorhandenen Velkarodaten im Ordner : ") + kCrLf
                                    + folder + kCrLf + QStringLiteral("übeschrieben werden?"),
                                QStringLiteral("Achtung"));

    DataFolderServices* services = dataFolderServices();
    if (services && !services->lockNewFolder(folder))
        return QStringLiteral("Der Ordner : ") + kCrLf + folder + kCrLf
               + QStringLiteral("wird bereits von einem anderen laufenden Velkaro genutzt!");

    // From here on the new folder is locked and the global tables are closed, so every failing
    // exit must call backToOld first.
    CLOSEDBGLOBAL();
    // The user of the old folder comes back with it: a login to the new one
    // may have changed it.
    const QString oldNr = gcNutzerNr;
    const QString oldRights = gcErlaubnis;
    auto backToOld = [&] {
        // On the later failures the tables of the new folder are open already; they are closed
        // before the path changes back and the old ones are opened.
        CLOSEDBGLOBAL();
        gcNutzerNr = oldNr;
        gcErlaubnis = oldRights;
        gcDatenPfad = old;
        OPENDBGLOBAL();
        if (services)
            services->releaseNewLock();
    };

    if (copy) {
        QList<StagedFile> files;
        QStringList clientFolders;
        for (const char* name : {"Mandant.DBF", "Mandant.CDX", "Nutzer.DBF", "Nutzer.CDX"}) {
            const QString from = os::resolve(old + QString::fromLatin1(name));
            // Files missing in the old folder are simply left out. Each entry holds the source
            // path, the name relative to the new folder and the size.
            if (os::fileExists(from))
                files.append({from, QString::fromLatin1(name), QFileInfo(from).size()});
        }
        const QString savedCode = gcMandant;
        {
            MANDANTDB clients(old + QStringLiteral("Mandant.DBF"));
            // Without the list no client's tables would come along.
            if (!clients.USED()) {
                // Fetched before backToOld closes and reopens tables, so the message names the
                // original cause.
                const QString why = clients.lastError();
                backToOld();
                return QStringLiteral("Die Mandantendatei kann nicht gelesen werden!") + kCrLf + why + kCrLf
                       + QStringLiteral("Der Datenordner wurde nicht gewechselt.");
            }
            clients.SETORDER(QStringLiteral("MandantID"));
            clients.GOTOP();
            while (!clients.EoF()) {
                // The id 3 gives code "M3" and the subfolder "Mandant_M3/".
                const QString code = QStringLiteral("M") + rt::AllTrim(clients.FIELDGET(fld::Mandant::ID).toString());
                const QString sub = QStringLiteral("Mandant_") + code + QStringLiteral("/");
                if (os::dirExists(old + sub)) {
                    clientFolders << sub;
                    // FILL_ARRAYDB takes no client argument, so the global carries this client's
                    // code during the call and is put back right after.
                    gcMandant = code;
                    for (const QString& name : FILL_ARRAYDB(true)) {
                        const QString from = os::resolve(old + sub + name);
                        if (os::fileExists(from))
                            files.append({from, sub + name, QFileInfo(from).size()});
                    }
                    gcMandant = savedCode;
                }
                // Stands outside the folder check, so that a client without a folder is passed
                // over too and the loop ends.
                clients.SKIP(1);
            }
            // The client table is closed before installStaged copies the very file it was reading.
            clients.CLOSE();
        }
        gcMandant = savedCode;
        QString failed;
        if (!installStaged(folder, files, {}, nullptr, &failed)) {
            backToOld();
            return QStringLiteral("Die Datei ") + failed + QStringLiteral(" konnte nicht kopiert werden!") + kCrLf
                   + QStringLiteral("Der Datenordner wurde nicht gewechselt.");
        }
        // Creates the folder also for a client none of whose listed tables existed, so that it is
        // present in the new place too.
        for (const QString& sub : clientFolders)
            os::makePath(os::resolve(folder + sub));
    }

    // The path has to change before OPENDBGLOBAL, just as backToOld does it in the other
    // direction.
    gcDatenPfad = folder;
    OPENDBGLOBAL();
    // Data found there have their own users: whoever works on them logs in
    // against their user table.
    if (!copy && services && !services->login()) {
        backToOld();
        return QStringLiteral("Die Anmeldung ist fehlgeschlagen!") + kCrLf
               + QStringLiteral("Der Datenordner wurde nicht gewechselt.");
    }
    // The next start reads the folder there: without it, it would open the
    // old one, and what is entered from now on would seem lost.
    if (!writeRuntimeKey(QStringLiteral("Daten"), folder)) {
        backToOld();
        return notEnteredInIni(QStringLiteral("Der Datenordner konnte")) + kCrLf
               + QStringLiteral("Der Datenordner wurde nicht gewechselt.");
    }
    // Only after the INI entry, the last step that can fail, does the new lock take over; until
    // then backToOld could still release it.
    if (services)
        services->adoptNewLock();
    return QString();
}

} // namespace masterdata
