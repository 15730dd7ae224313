#include "data/creators.h"

#include "data/schema.h"
#include "data/servers.h"
#include "data/store.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/table/dbffile.h"
#include "platform/table/fileops.h"
#include "platform/ui/dialogs.h"
#include "framework/globals.h"
#include "framework/hinweisbox.h"

#include <QCoreApplication>

namespace data {

namespace {

bool create(const QString& base, const QList<table::FieldDef>& fields)
{
    if (table::DBCREATE(base, fields, QStringLiteral("DBFCDX")))
        return true;
    qWarning("%s", qPrintable(table::lastTableError()));
    return false;
}

void appendSeeds(table::DBSERVER& server, const TableDef& def)
{
    for (const SeedRow& row : def.seeds) {
        if (!server.APPEND())
            break;
        // The seed rows are the program's own, made for these fields.
        for (const SeedValue& v : row)
            (void)server.FIELDPUT(v.field, v.value);
    }
}

// The three seconds a notice stays at least; the screen keeps painting,
// input waits.
void holdNotice(qint64 start, qint64 ms)
{
    rt::Clock& clock = rt::Clock::instance();
    for (qint64 left = ms - (clock.ticks() - start); left > 0; left = ms - (clock.ticks() - start)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        clock.sleep(int(std::min<qint64>(left, 50)));
    }
}

// MANDANTDB_NEU and NUTZERDB_NEU.
bool createCommon(const QString& stem)
{
    const TableDef* def = tableDef(stem);
    const QString base = tableBase(*def);
    if (os::fileExists(base + QStringLiteral(".DBF")))
        return false;

    HINWEISBOX notice;
    notice.SHOW();
    notice.TEXTZEILE(QStringLiteral("Die Datei ") + stem + QStringLiteral(".DBF wird neu erstellt"));
    const qint64 start = rt::Clock::instance().ticks();

    const QString notCreated =
        QStringLiteral("Die Datei ") + stem + QStringLiteral(".DBF konnte nicht erstellt werden !");
    QString failure = notCreated;
    bool ok = create(base, def->fields);
    if (ok) {
        auto server = newServer(def->serverClass);
        failure = QStringLiteral("Die Indexdatei ") + stem + QStringLiteral(".CDX konnte nicht erstellt werden !");
        for (const TagDef& tag : def->tags) {
            ok = server->CREATEORDER(tag.name, base, tag.expression) && ok;
            notice.keepPainted();
        }
        if (!ok)
            qWarning("%s", qPrintable(server->lastError()));
        // The client table is committed in either case, the user table has
        // nothing to commit.
        if (!def->seeds.isEmpty()) {
            if (ok)
                appendSeeds(*server, *def);
            // Seed rows the disk refused: the table is not what was to be made.
            if (!server->COMMIT() && ok) {
                ok = false;
                failure = notCreated;
            }
        }
        server->CLOSE();
    }

    holdNotice(start, 3000);
    notice.ENDHINWEIS();
    if (!ok)
        ui::Dialogs::instance().warning(nullptr, failure, QStringLiteral("Dateifehler"));
    return ok;
}

bool createExport(const QString& file, const QList<table::FieldDef>& fields)
{
    return create(file, fields);
}

} // namespace

bool createIfMissing(const QString& stem)
{
    const TableDef* def = tableDef(stem);
    if (!def || def->callerNamed)
        return false;
    const QString base = tableBase(*def);
    if (os::fileExists(base + QStringLiteral(".DBF")))
        return true;
    // Client tables get their tags from the index builder; the work table
    // builds its own.
    const bool ownTags = def->stem == QLatin1String("AutoEA");
    if (!def->seeds.isEmpty() && !ownTags) {
        // Filled under a name of its own and then put in place, so that a
        // power cut never leaves the table without its seed rows.
        const QString filling = base + QStringLiteral("_NEU");
        if (!create(filling, def->fields))
            return false;
        bool filled = false;
        {
            table::DBSERVER server(filling);
            if (server.USED()) {
                appendSeeds(server, *def);
                filled = server.COMMIT() && server.CLOSE();
            }
        }
        // A journal left beside it holds seed rows the close could not
        // settle in the table, under the filling's name: a renamed table
        // would part from them. Refused rows or that: nothing half made
        // stays beside the client's tables (their next open makes it again).
        const QString made = filling + QStringLiteral(".DBF");
        const QString journal = table::DbfFile::journalPath(made);
        if (filled && !os::fileExists(journal))
            return table::renameFile(made, base + QStringLiteral(".DBF"));
        table::eraseFile(made);
        table::eraseFile(journal);
        return false;
    }
    if (!create(base, def->fields))
        return false;
    if (!ownTags)
        return true;
    auto server = newServer(def->serverClass);
    if (server && server->USED()) {
        for (const TagDef& tag : def->tags)
            server->CREATEORDER(tag.name, base, tag.expression);
        appendSeeds(*server, *def);
        // Tags the disk refused: no table without them stays in place.
        if (!server->COMMIT()) {
            server->CLOSE();
            table::eraseFile(base + QStringLiteral(".DBF"));
            table::eraseFile(base + QStringLiteral(".CDX"));
            return false;
        }
        server->CLOSE();
    }
    return true;
}

} // namespace data

bool EADB_NEU() { return data::createIfMissing(QStringLiteral("EADB")); }
bool BELEGDB_NEU() { return data::createIfMissing(QStringLiteral("Beleg")); }
bool TERMINEADB_NEU() { return data::createIfMissing(QStringLiteral("Termin")); }
bool FINHGDB_NEU() { return data::createIfMissing(QStringLiteral("FinHG")); }
bool FINUGDB_NEU() { return data::createIfMissing(QStringLiteral("FinUG")); }
bool ZINSDB_NEU() { return data::createIfMissing(QStringLiteral("ZinsDB")); }
bool BANKDB_NEU() { return data::createIfMissing(QStringLiteral("BankDB")); }
bool FSADB_NEU() { return data::createIfMissing(QStringLiteral("FSA")); }
bool WAEHRUNGDB_NEU() { return data::createIfMissing(QStringLiteral("WKurs")); }
bool HGDB_NEU() { return data::createIfMissing(QStringLiteral("HGDB")); }
bool UGDB_NEU() { return data::createIfMissing(QStringLiteral("UGDB")); }
bool BUDGETDB_NEU() { return data::createIfMissing(QStringLiteral("Budget")); }
bool BEMERKDB_NEU() { return data::createIfMissing(QStringLiteral("Bemerk")); }
bool STEUERHGDB_NEU() { return data::createIfMissing(QStringLiteral("StHG")); }
bool STEUERUGDB_NEU() { return data::createIfMissing(QStringLiteral("StUG")); }
bool KFZDB_NEU() { return data::createIfMissing(QStringLiteral("KFZDB")); }
bool EMPFANGDB_NEU() { return data::createIfMissing(QStringLiteral("Empf")); }
bool EMPZUORDDB_NEU() { return data::createIfMissing(QStringLiteral("EmpZu")); }
bool AFAOBJ_NEU() { return data::createIfMissing(QStringLiteral("AFAObj")); }
bool MEDB_NEU() { return data::createIfMissing(QStringLiteral("MEDB")); }

bool MANDANTDB_NEU() { return data::createCommon(QStringLiteral("Mandant")); }
bool NUTZERDB_NEU() { return data::createCommon(QStringLiteral("Nutzer")); }

bool AUTOEADB_NEU() { return data::createIfMissing(QStringLiteral("AutoEA")); }
bool DBFDATEN_NEU() { return data::createIfMissing(QStringLiteral("DBFDaten")); }

bool BUCHDATEN_NEU()
{
    return data::createExport(data::tableBase(QStringLiteral("BuchDat")), data::tableDef("BuchDat")->fields);
}

bool BUCHDATEXPORT_NEU(const QString& chosenFile)
{
    // Created exactly under the name the user chose (".DBF" only added to a
    // bare name), so no other file is ever replaced.
    return data::createExport(data::chosenExportFile(chosenFile), data::tableDef("BuchDat")->fields);
}

bool SACHKONTOMONAT_NEU(const QString& name)
{
    return data::createExport(os::withSlash(gcExportPfad) + name, data::tableDef("SachKontoMonat")->fields);
}

bool SACHKONTOJAHR_NEU(const QString& name, int firstYear, int lastYear)
{
    if (firstYear > lastYear)
        return false;
    return data::createExport(os::withSlash(gcExportPfad) + name, data::sachKontoJahrFields(firstYear, lastYear));
}
