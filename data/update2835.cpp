#include "data/update2835.h"

#include "data/creators.h"
#include "data/fields.h"
#include "data/index_neu.h"
#include "data/opendbglobal.h"
#include "data/saldo_neurechnen.h"
#include "data/schema.h"
#include "data/store.h"
#include "framework/setglobalwerte.h"
#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"
#include "platform/table/fileops.h"
#include "platform/ui/dialogs.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"
#include "framework/hinweisbox.h"
#include "framework/inifilespec.h"
#include "framework/storefields.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace data {

// The category table before 2830 kept a budget's defaults in each row; the
// current layout has none of these, the budget table takes them.
namespace oldUGDB {
constexpr table::Field KTO{"KTO"};
constexpr table::Field STKZ{"STKZ"};
constexpr table::Field EAK{"EAK"};
constexpr table::Field Betrag{"Betrag"};
} // namespace oldUGDB

std::function<bool(const QString&, const QString&)> migrationRename = [](const QString& from, const QString& to) {
    return table::renameFile(from, to);
};

namespace {

const QString NotCreated = QStringLiteral("Die Datei konnte nicht neu erstellt werden!");
const QString Ok = QStringLiteral("ok");

// The stems the conversion replaces, in the order of its steps.
const QStringList& convertedStems()
{
    static const QStringList stems{QStringLiteral("ZinsDB"), QStringLiteral("FSA"),    QStringLiteral("UGDB"),
                                   QStringLiteral("EADB"),   QStringLiteral("Termin"), QStringLiteral("Budget")};
    return stems;
}

QString folderAndCode() { return os::withSlash(gcMandantPfad) + gcMandant; }
QString currentFile(const QString& stem) { return folderAndCode() + stem + QStringLiteral(".DBF"); }
QString indexFile(const QString& stem) { return folderAndCode() + stem + QStringLiteral(".CDX"); }
QString newFile(const QString& stem) { return folderAndCode() + QStringLiteral("Neu") + stem + QStringLiteral(".DBF"); }
QString keptFile(const QString& stem) { return folderAndCode() + stem + QStringLiteral("2835.DBF"); }
QString rebuildOwedFile() { return folderAndCode() + QStringLiteral("Update2835.offen"); }
// The same for the group-row expansion that follows the categories' step.
QString expansionOwedFile() { return folderAndCode() + QStringLiteral("Update2830.offen"); }

// A marker there from before a table is replaced until the work that must
// follow is done: a conversion stopped in between looks finished by its
// layouts alone (the balances not recomputed after the last table, the
// group rows not expanded after the categories).
bool markOwed(const QString& file, bool owed)
{
    if (!owed)
        return table::eraseFile(file) || !os::fileExists(file);
    const QString path = os::resolve(file);
    const int fd = os::diskIo().create(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return os::syncFolderOf(path);
}

QString newNotRenamed(const QString& stem)
{
    return QStringLiteral("Die neue Datei\r\n\r\n") + newFile(stem) + QStringLiteral("\r\n\r\n")
           + QStringLiteral("konnte nicht umbenannt werden!");
}

QString notRead(const QString& stem)
{
    return QStringLiteral("Die alte Datei\r\n\r\n") + currentFile(stem) + QStringLiteral("\r\n\r\n")
           + QStringLiteral("konnte nicht gelesen werden!");
}

// The client code with "Neu" while a new table is created and opened; the
// code comes back however the block is left.
class NewCode {
public:
    NewCode() : m_code(gcMandant) { gcMandant = m_code + QStringLiteral("Neu"); }
    ~NewCode() { restore(); }
    void restore() { gcMandant = m_code; }
    NewCode(const NewCode&) = delete;
    NewCode& operator=(const NewCode&) = delete;

private:
    QString m_code;
};

// A new, empty table of the current layout under the name with "Neu",
// opened; nullptr when it could not be created.
template <class Server>
std::unique_ptr<Server> createNew(const QString& stem, bool (*creator)())
{
    NewCode code;
    const QString base = tableBase(stem);
    table::eraseFile(base + QStringLiteral(".DBF"));
    table::eraseFile(base + QStringLiteral(".CDX"));
    if (!creator())
        return nullptr;
    auto server = std::make_unique<Server>();
    if (!server->USED())
        return nullptr;
    return server;
}

template <class Server>
QString fieldAt(int position)
{
    Server s;
    const QString name = s.FIELDNAME(position);
    s.CLOSE();
    return name;
}

// Builds the tags of the stem's table that its index file lacks, so a seek
// during the conversion finds every record of the file as it is now.
void ensureTags(table::DBSERVER& server, const QString& stem)
{
    const TableDef* def = tableDef(stem);
    if (!def || !server.USED())
        return;
    const QStringList have = server.orderNames();
    for (const TagDef& tag : def->tags) {
        bool present = false;
        for (const QString& h : have)
            present = present || h.compare(tag.name, Qt::CaseInsensitive) == 0;
        if (!present)
            server.CREATEORDER(tag.name, tableBase(*def), tag.expression);
    }
}

// Whether the table's field at `position` is `field`, which only the
// current layout has there.
bool fieldIs(const QString& name, table::Field field) { return name.compare(field.view(), Qt::CaseInsensitive) == 0; }

// False when a value did not go in (the new field cannot hold it).
bool copyFields(table::DBSERVER& from, table::DBSERVER& to, std::initializer_list<table::Field> fields)
{
    bool ok = true;
    for (table::Field f : fields)
        ok = to.FIELDPUT(f, from.FIELDGET(f)) && ok;
    return ok;
}

// Steps 1 and 2: every live record copied into the new layout.
template <class Server>
QString recordCopy(const QString& stem, bool (*creator)(), int position, table::Field newField,
                   std::initializer_list<table::Field> fields, const std::function<bool(Server&)>& fill)
{
    auto old = std::make_unique<Server>();
    // A table that cannot be read has no layout to go by: it is never
    // replaced by an empty one.
    if (!old->USED())
        return notRead(stem);
    old->SETORDER(0);
    if (fieldIs(old->FIELDNAME(position), newField)) {
        old->CLOSE();
        return {};
    }
    auto neu = createNew<Server>(stem, creator);
    if (!neu)
        return NotCreated;
    for (old->GOTOP(); !old->EoF(); old->SKIP()) {
        // A row copied without one of its values would pass for converted.
        if (!neu->APPEND() || !copyFields(*old, *neu, fields) || (fill && !fill(*neu)))
            return NotCreated;
    }
    // A new table whose rows the disk refused must not take the old one's place.
    const bool written = neu->COMMIT();
    neu->CLOSE();
    old->CLOSE();
    return written ? UPDATE_RENAME(stem) : NotCreated;
}

// The payee fields of a table that steps 4 to 6 convert.
struct PayeeFields {
    table::Field ba, eak, eaName;
};

// Steps 4 to 6: the old file appended to the new layout, payee names filled.
template <class Server>
QString appendStep(const QString& stem, bool (*creator)(), int position, PayeeFields payee, bool budget)
{
    if (fieldIs(fieldAt<Server>(position), payee.eaName))
        return {};
    const QString oldFile = os::resolve(currentFile(stem));
    auto neu = createNew<Server>(stem, creator);
    if (!neu)
        return NotCreated;
    bool ok = neu->APPENDDB(oldFile);
    if (ok) {
        goEmpfangDB = std::make_unique<EMPFANGDB>();
        ensureTags(*goEmpfangDB, QStringLiteral("Empf"));
        // Without the payees every row would be left without its name and
        // still pass for converted.
        ok = goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
        neu->SETORDER(0);
        for (neu->GOTOP(); ok && !neu->EoF(); neu->SKIP()) {
            table::FieldValues values;
            if (budget)
                values = {{fld::Budget::BuchBetrag, neu->FIELDGET(fld::Budget::PlanBetrag)},
                          {fld::Budget::ZP1, true},
                          {fld::Budget::ZP2, true},
                          {fld::Budget::ZP3, true}};
            const QString eak = neu->FIELDGET(payee.eak).toString();
            if (!rt::Empty(eak)) {
                const bool found = goEmpfangDB->SEEK(neu->FIELDGET(payee.ba).toString() + eak);
                values.append(
                    {payee.eaName, found ? goEmpfangDB->FIELDGET(fld::Empf::Benennung) : QVariant(QString())});
            }
            // A row left without its values would pass for converted.
            ok = values.isEmpty() || neu->putFields(values);
        }
        goEmpfangDB->CLOSE();
        goEmpfangDB.reset();
    }
    ok = neu->COMMIT() && ok;
    neu->CLOSE();
    return ok ? UPDATE_RENAME(stem) : NotCreated;
}

// The category fields of a table that steps 3a and 3b convert, and the
// row's value (payee key or remark text).
struct GroupRowFields {
    table::Field ba, hg, ug, value;
};

// Steps 3a and 3b: rows naming a whole main group become rows of each of its
// sub-groups. False when a row or the commit was refused: nothing of the
// expansion is kept then, and it stays owed to the next open.
template <class Server>
bool expandGroupRows(const QString& stem, const char* seekOrder, GroupRowFields f, bool keepTransfers)
{
    ::UGDB ug;
    ensureTags(ug, QStringLiteral("UGDB"));
    Server rows;
    Server lookup;
    ensureTags(rows, stem);
    rows.SETORDER(0);
    // Without the categories or their orders every row would pass for one
    // of a group without sub-groups, and the expansion for done.
    if (!ug.SETORDER(QStringLiteral("SaUG")) || !rows.USED() || !lookup.SETORDER(QString::fromLatin1(seekOrder)))
        return false;
    auto text = [](table::DBSERVER& s, table::Field field) { return s.FIELDGET(field).toString(); };

    bool stored = true;
    for (rows.GOTOP(); stored && !rows.EoF(); rows.SKIP()) {
        const QString v = text(rows, f.value);
        if (rt::Empty(v)) {
            rows.DELETE();
            continue;
        }
        if (!rt::Empty(text(rows, f.ug)))
            continue;
        const QString ba = text(rows, f.ba);
        const QString hg = text(rows, f.hg);
        if (rt::Empty(hg)) {
            if (!(keepTransfers && ba == QLatin1String("U")))
                rows.DELETE();
            continue;
        }
        if (!ug.SEEK(ba + hg))
            continue; // a main group without sub-groups keeps its row
        const QString first = text(ug, fld::UGDB::UG);
        // The values come from rows of the same layout: they fit, and a
        // refusal would be told.
        if (lookup.SEEK(ba + hg + first + v))
            rows.DELETE();
        else if (!storeFields(rows, {{f.ug, first}}))
            stored = false;
        for (ug.SKIP(); stored && !ug.EoF() && text(ug, fld::UGDB::BA) == ba && text(ug, fld::UGDB::HG) == hg;
             ug.SKIP()) {
            const QString sub = text(ug, fld::UGDB::UG);
            if (lookup.SEEK(ba + hg + sub + v))
                continue;
            lookup.APPEND();
            stored = storeFields(lookup, {{f.ba, ba}, {f.hg, hg}, {f.ug, sub}, {f.value, v}});
        }
    }
    // Both cursors hold changes of one table: one commit takes them all.
    const bool whole = stored && rows.COMMIT();
    if (!whole)
        rows.discardChanges(); // not written by the closes either
    lookup.CLOSE();
    rows.CLOSE();
    ug.CLOSE();
    return whole;
}

} // namespace

bool finishInterruptedMigration(bool* finished)
{
    if (finished)
        *finished = false;
    for (const QString& stem : convertedStems()) {
        if (os::fileExists(currentFile(stem)) || !os::fileExists(keptFile(stem)))
            continue;
        // The old table already lies under its kept name; only the converted
        // copy can take its place.
        if (!os::fileExists(newFile(stem)) || !migrationRename(os::resolve(newFile(stem)), currentFile(stem))) {
            ui::Dialogs::instance().warning(nullptr, newNotRenamed(stem), QStringLiteral("Achtung"));
            return false;
        }
        table::eraseFile(indexFile(stem));
        if (finished)
            *finished = true;
    }
    return true;
}

void rebuildAfterConversion()
{
    CheckedTables::release();
    INDEX_NEU(true);
    goEADB = std::make_unique<EADB>();
    goFinUGDB = std::make_unique<FINUGDB>();
    goWaehrungDB = std::make_unique<WAEHRUNGDB>();
    // A recompute that stored nothing stays owed for the next open.
    const bool recomputed = SALDO_NEURECHNEN();
    goWaehrungDB->CLOSE();
    goWaehrungDB.reset();
    goFinUGDB->CLOSE();
    goFinUGDB.reset();
    goEADB->CLOSE();
    goEADB.reset();
    if (recomputed)
        markOwed(rebuildOwedFile(), false);
}

void fallBackToSampleClient()
{
    gcMandant = QStringLiteral("M0");
    // A stand-in data folder leaves the INI file's client to the missing one.
    if (goIniDatei && missingDataFolder().isEmpty())
        goIniDatei->WRITESTRING(QStringLiteral("Runtime"), QStringLiteral("Mandant"), QStringLiteral("M0"));
    ui::Dialogs::instance().warning(nullptr,
                                    QStringLiteral("Bei der Aktualisierung der Dateien ist ein Fehler aufgetreten!"
                                                   "\r\n\r\nDas Programm ist deshalb nur mit dem\r\n"
                                                   "Mustermandanten lauffähig!"),
                                    gcAchtung);
}

} // namespace data

void UPDATETEST2835()
{
    // Only the field list decides: the table's header is read, its index
    // is left to the server that the client open makes next.
    bool current = false;
    {
        table::DbfFile budget;
        const QString file = os::resolve(data::tableBase(QStringLiteral("Budget")) + QStringLiteral(".DBF"));
        // A table that cannot be read shows no old layout: the open of its
        // server tells why, and nothing is converted.
        if (!budget.open(file, false, false, nullptr))
            return;
        current = budget.fields().size() >= 19 && data::fieldIs(budget.fields()[18].name, fld::Budget::EAName);
    }
    if (current) {
        // Converted, but stopped before its rebuild and recompute.
        if (os::fileExists(data::rebuildOwedFile()))
            data::rebuildAfterConversion();
        return;
    }
    if (UPDATE2835())
        data::fallBackToSampleClient();
}

bool UPDATE2835()
{
    data::CheckedTables::release();
    HINWEISBOX notice;
    notice.TEXTZEILE(QStringLiteral("Update der Datenbanken erforderlich ..."));
    notice.SHOW();

    // Owed before the first table is replaced: done at an open after a stop.
    QString error = data::markOwed(data::rebuildOwedFile(), true) ? QString() : data::NotCreated;
    bool converted = false;
    using Step = QString (*)();
    for (Step step : {UPDATE_ZINSDB, UPDATE_FSADB, UPDATE_UGDB2830, UPDATE_EADB2835, UPDATE_TERMINDB2835,
                      UPDATE_BUDGETDB2835}) {
        if (!error.isEmpty())
            break;
        notice.keepPainted();
        const QString result = step();
        // The expansion also when an earlier run replaced the categories
        // but stopped before it.
        const bool expand = step == UPDATE_UGDB2830
            && (result == QLatin1String("ok") || (result.isEmpty() && os::fileExists(data::expansionOwedFile())));
        // A refused expansion stays owed and stops the sequence like a failed step.
        const bool expanded = !expand || (UPDATE_EMPZUORDDB2830() && UPDATE_BEMERKDB2830());
        if (expand && expanded)
            data::markOwed(data::expansionOwedFile(), false);
        if (result == QLatin1String("ok")) {
            converted = true;
            error.clear();
        } else {
            error = result;
        }
        if (!expanded)
            error = data::NotCreated;
    }
    notice.ENDHINWEIS();

    if (error.isEmpty()) {
        if (converted)
            data::rebuildAfterConversion();
        return false;
    }
    ui::Dialogs::instance().warning(nullptr, error, QStringLiteral("Achtung"));
    return true;
}

QString UPDATE_ZINSDB()
{
    using namespace fld::ZinsDB;
    return data::recordCopy<ZINSDB>(QStringLiteral("ZinsDB"), ZINSDB_NEU, 5, Zahlung,
                                    {KTO, ZinsArt, ZinsWert, ZinsDatum},
                                    [](ZINSDB& s) { return s.FIELDPUT(Zahlung, QStringLiteral("JE")); });
}

QString UPDATE_FSADB()
{
    // NVB stays false: every old row counts as an exemption order.
    using namespace fld::FSA;
    return data::recordCopy<FSADB>(QStringLiteral("FSA"), FSADB_NEU, 2, NVB,
                                   {BLZ, Betrag, Ab_Datum, Bis_Datum, Ert_Datum}, {});
}

QString UPDATE_UGDB2830()
{
    using namespace data;
    auto old = std::make_unique<::UGDB>();
    // A table that cannot be read has no layout to go by: it is never
    // taken for converted.
    if (!old->USED())
        return notRead(QStringLiteral("UGDB"));
    old->SETORDER(0);
    if (!fieldIs(old->FIELDNAME(5), oldUGDB::KTO)) {
        old->CLOSE();
        return {};
    }
    // Owed before the categories are replaced.
    if (!markOwed(expansionOwedFile(), true)) {
        old->CLOSE();
        return NotCreated;
    }

    goBudgetDB = std::make_unique<BUDGETDB>();
    ensureTags(*goBudgetDB, QStringLiteral("Budget"));
    goBudgetDB->SETORDER(QStringLiteral("BAHGUGBeg"));
    DLGPROGRESS dlg;
    dlg.CAPTION(QStringLiteral("Datei wird aktualisiert..."));
    dlg.CANCEL(false);
    dlg.COUNT(old->LASTREC());
    dlg.SHOW(3);
    dlg.UPDATETEXT(QStringLiteral("Bitte warten ..."));

    auto finish = [&] {
        old->CLOSE();
        goBudgetDB->CLOSE();
        goBudgetDB.reset();
        dlg.ENDDIALOG();
    };
    auto neu = createNew<::UGDB>(QStringLiteral("UGDB"), UGDB_NEU);
    if (!neu) {
        finish();
        return NotCreated;
    }
    // A copy that stops or a refused commit keeps none of the budget rows: the
    // close would else write them, and a retry would keep them.
    auto failed = [&] {
        neu->CLOSE();
        goBudgetDB->discardChanges();
        finish();
        return NotCreated;
    };
    auto text = [](table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toString(); };
    // Old versions kept different defaults: one the file lacks reads blank.
    auto oldValue = [&old](table::Field f) { return old->FIELDPOS(f) > 0 ? old->FIELDGET(f) : QVariant(); };
    qint64 i = 0;
    for (old->GOTOP(); !old->EoF(); old->SKIP()) {
        dlg.UPDATEBAR(++i);
        if (!neu->APPEND()
            || !copyFields(*old, *neu, {fld::UGDB::BA, fld::UGDB::HG, fld::UGDB::UG, fld::UGDB::Benennung}))
            return failed();
        const QString kto = oldValue(oldUGDB::KTO).toString();
        const QString stkz = oldValue(oldUGDB::STKZ).toString();
        const QString eak = oldValue(oldUGDB::EAK).toString();
        if (rt::Empty(kto) && rt::Empty(stkz) && rt::Empty(eak))
            continue;
        const QString ba = text(*old, fld::UGDB::BA), hg = text(*old, fld::UGDB::HG), ug = text(*old, fld::UGDB::UG);
        // An existing budget row of the category wins; the old defaults go.
        if (goBudgetDB->SEEK(ba + hg + ug))
            continue;
        if (!goBudgetDB->APPEND()
            || !goBudgetDB->putFields({{fld::Budget::Beginn, rt::Today()},
                                       {fld::Budget::BA, ba},
                                       {fld::Budget::HG, hg},
                                       {fld::Budget::UG, ug},
                                       {fld::Budget::KTO, kto},
                                       {fld::Budget::STK, stkz},
                                       {fld::Budget::EAK, eak},
                                       {fld::Budget::PlanBetrag, oldValue(oldUGDB::Betrag)}}))
            return failed();
    }
    // The budget rows stand for the old categories' defaults: without the
    // new categories in place, none of them stays, not even for the close.
    if (!neu->COMMIT() || !goBudgetDB->COMMIT())
        return failed();
    neu->CLOSE();
    finish();
    return UPDATE_RENAME(QStringLiteral("UGDB"));
}

bool UPDATE_EMPZUORDDB2830()
{
    using namespace fld::EmpZu;
    return data::expandGroupRows<EMPZUORDDB>(QStringLiteral("EmpZu"), "BAHGUGEAK", {BA, HG, UG, EAK}, false);
}

bool UPDATE_BEMERKDB2830()
{
    // Transfer remarks without a main group stay as they are.
    using namespace fld::Bemerk;
    return data::expandGroupRows<BEMERKDB>(QStringLiteral("Bemerk"), "BAHGUGBem", {BA, HG, UG, Benennung}, true);
}

QString UPDATE_EADB2835()
{
    using namespace fld::EADB;
    return data::appendStep<EADB>(QStringLiteral("EADB"), EADB_NEU, 15, {BA, EAK, EAName}, false);
}

QString UPDATE_TERMINDB2835()
{
    using namespace fld::Termin;
    return data::appendStep<TERMINEADB>(QStringLiteral("Termin"), TERMINEADB_NEU, 15, {BA, EAK, EAName}, false);
}

QString UPDATE_BUDGETDB2835()
{
    using namespace fld::Budget;
    return data::appendStep<BUDGETDB>(QStringLiteral("Budget"), BUDGETDB_NEU, 19, {BA, EAK, EAName}, true);
}

QString UPDATE_RENAME(const QString& cDatei)
{
    using namespace data;
    const QString current = currentFile(cDatei);
    QString error;
    if (!os::fileExists(keptFile(cDatei))) {
        if (!migrationRename(os::resolve(current), keptFile(cDatei)))
            error = QStringLiteral("Die alte Datei\r\n\r\n") + current + QStringLiteral("\r\n\r\n")
                    + QStringLiteral("konnte nicht umbenannt werden!");
    } else if (os::fileExists(current)) {
        // The copy an earlier attempt kept stays.
        table::eraseFile(current);
    }
    if (!error.isEmpty())
        return error;
    // The old table's index would serve seeks in the new one.
    table::eraseFile(indexFile(cDatei));
    if (!migrationRename(os::resolve(newFile(cDatei)), current))
        return newNotRenamed(cDatei);
    return Ok;
}
