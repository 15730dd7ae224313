#include "core/datenimport.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/store.h"
#include "data/usercrypt.h"
#include "framework/globals.h"
#include "framework/programmpfade.h"
#include "platform/os/paths.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"
#include "platform/table/fileops.h"

#include <QDir>

namespace {

QString copyFailed(const QString& file)
{
    return QStringLiteral("Die Datei ") + file + QStringLiteral(" konnte nicht kopiert werden!");
}

// Copies the file `from` to `to` when it is there; false only for a failed
// copy. A missing index file of the source leaves none behind in the target
// either, so the target's table is never paired with a stale index.
bool copyTableFile(const QString& from, const QString& to, QString& reason)
{
    if (!os::fileExists(from)) {
        if (to.endsWith(QLatin1String(".CDX"), Qt::CaseInsensitive) && os::fileExists(to) && !table::eraseFile(to)) {
            reason = copyFailed(to);
            return false;
        }
        return true;
    }
    if (!table::copyFile(from, to)) {
        reason = copyFailed(to);
        return false;
    }
    return true;
}

// A password field as this program stores it: the salted hash (20 characters
// of the URL-safe base-64 alphabet, the first eight a six-byte salt).
bool isPasswordHash(const QString& stored)
{
    const QString s = rt::Trim(stored);
    if (s.size() != 20)
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    return QByteArray::fromBase64(s.left(8).toLatin1(), QByteArray::Base64UrlEncoding).size() == 6;
}

// The older version kept passwords enciphered, which can be turned back:
// each one becomes the hash of its plain text.
bool hashImportedPasswords(const QString& table, QString& reason)
{
    NUTZERDB users(table);
    if (!users.USED()) {
        reason = QStringLiteral("Die Datei Nutzer.DBF konnte nicht geöffnet werden!");
        return false;
    }
    bool changed = false;
    users.SETORDER(0);
    for (users.GOTOP(); !users.EoF(); users.SKIP()) {
        const QString stored = users.FIELDGET(fld::Nutzer::PassWort).toString();
        if (rt::Trim(stored).isEmpty() || data::isNoPasswordMarker(stored) || isPasswordHash(stored))
            continue;
        if (!users.FIELDPUT(fld::Nutzer::PassWort, data::storedPassword(data::decipher(stored)))) {
            reason = users.lastError();
            return false;
        }
        changed = true;
    }
    if (changed && !users.COMMIT()) {
        reason = users.lastError();
        users.discardChanges();
        return false;
    }
    users.CLOSE();
    return true;
}

} // namespace

QString TEMPDIRECTORY()
{
    return os::withSlash(QDir::tempPath());
}

QString IMPORTDATEN27(const QString& cOldFolder)
{
    const QString old = ADDBACKSLASH(cOldFolder);
    const QString oldTables = old + QStringLiteral("Daten/");
    if (!os::fileExists(old + QStringLiteral("MANDANT.DBF")))
        return QStringLiteral("Die Datei <MANDANT.DBF> wurde nicht gefunden!");
    if (!os::fileExists(old + QStringLiteral("NUTZER.DBF")))
        return QStringLiteral("Die Datei <NUTZER.DBF> wurde nicht gefunden!");
    if (!os::dirExists(oldTables))
        return QStringLiteral("Das Unterverzeichnis \\Daten\\ existiert nicht!");

    const QString dataRoot = os::withSlash(gcDatenPfad);
    const QString keepMandant = gcMandant;
    // The servers on the two tables being replaced let go of their files;
    // the user server reads the copied table afterwards.
    const bool usersWereOpen = bool(goNutzerDB);
    if (goMandantDB) {
        goMandantDB->CLOSE();
        goMandantDB.reset();
    }
    if (goNutzerDB) {
        goNutzerDB->CLOSE();
        goNutzerDB.reset();
    }
    // The user table's passwords become hashes in a copy of its own before
    // anything live is replaced: a stop or a refused write never leaves them
    // stored reversibly in the live table's place.
    const QString staged = dataRoot + QStringLiteral("NeuNutzer");
    const QStringList exts{QStringLiteral(".DBF"), QStringLiteral(".CDX")};
    // The copy with its index, its journal and a copy's part cut short go
    // whatever the import's outcome, and those an import stopped partway
    // left go before this one stages.
    auto dropStaged = [&] {
        for (const QString& ext : exts) {
            table::eraseFile(staged + ext);
            table::eraseFile(staged + ext + QStringLiteral(".neu"));
        }
        table::eraseFile(table::DbfFile::journalPath(staged + QStringLiteral(".DBF")));
    };
    dropStaged();
    QString reason;
    auto finish = [&] {
        dropStaged();
        gcMandant = keepMandant;
        if (usersWereOpen && !goNutzerDB)
            goNutzerDB = std::make_unique<NUTZERDB>();
        if (!goMandantDB)
            goMandantDB = std::make_unique<MANDANTDB>();
        return reason;
    };

    // A table with its index file.
    auto copyTable = [&](const QString& from, const QString& to) {
        for (const QString& ext : exts)
            if (!copyTableFile(from + ext, to + ext, reason))
                return false;
        return true;
    };
    if (!copyTable(old + QStringLiteral("Nutzer"), staged) || !hashImportedPasswords(staged, reason)
        || !copyTable(old + QStringLiteral("Mandant"), dataRoot + QStringLiteral("Mandant"))
        || !copyTable(staged, dataRoot + QStringLiteral("Nutzer")))
        return finish();
    dropStaged();

    goMandantDB = std::make_unique<MANDANTDB>();
    if (!goMandantDB->SETORDER(QStringLiteral("MandantID")))
        goMandantDB->SETORDER(0);
    for (goMandantDB->GOTOP(); !goMandantDB->EoF(); goMandantDB->SKIP()) {
        const QString id = rt::AllTrim(goMandantDB->FIELDGET(fld::Mandant::ID).toString());
        const QString code = QStringLiteral("M") + id;
        if (id.isEmpty() || code == QLatin1String("M0"))
            continue;
        gcMandant = code;
        const QString target = dataRoot + QStringLiteral("Mandant_") + code + QStringLiteral("/");
        if (!os::dirExists(target) && !os::makePrivatePath(target)) {
            reason = QStringLiteral("Das Verzeichnis ") + target + QStringLiteral(" konnte nicht erstellt werden!");
            return finish();
        }
        // An index file comes along with its table; one the old data lack
        // is not left beside the table copied over it.
        for (const QString& name : FILL_ARRAYDB(true)) {
            const bool index = name.endsWith(QLatin1String(".CDX"), Qt::CaseInsensitive);
            const QString table = index ? name.chopped(4) + QStringLiteral(".DBF") : name;
            if (os::fileExists(oldTables + table) && !copyTableFile(oldTables + name, target + name, reason))
                return finish();
        }
    }
    return finish();
}
