#include "data/index_neu.h"

#include "data/creators.h"
#include "data/opendbglobal.h"
#include "data/schema.h"
#include "data/servers.h"
#include "data/store.h"
#include "platform/os/paths.h"
#include "platform/rt/settings.h"
#include "platform/table/fileops.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"

#include <QHash>
#include <memory>
#include <utility>

namespace data {

std::function<void(DLGPROGRESS&)> indexDialogHook;

namespace {

IndexRun g_lastRun;
CheckedTables* g_checked = nullptr; // the living holder

using Creator = bool (*)();

Creator creatorOf(const QString& serverClass)
{
    static const QHash<QString, Creator> creators = {
        {QStringLiteral("EADB"), EADB_NEU},
        {QStringLiteral("BELEGDB"), BELEGDB_NEU},
        {QStringLiteral("TERMINEADB"), TERMINEADB_NEU},
        {QStringLiteral("FINHGDB"), FINHGDB_NEU},
        {QStringLiteral("FINUGDB"), FINUGDB_NEU},
        {QStringLiteral("ZINSDB"), ZINSDB_NEU},
        {QStringLiteral("BANKDB"), BANKDB_NEU},
        {QStringLiteral("FSADB"), FSADB_NEU},
        {QStringLiteral("WAEHRUNGDB"), WAEHRUNGDB_NEU},
        {QStringLiteral("HGDB"), HGDB_NEU},
        {QStringLiteral("UGDB"), UGDB_NEU},
        {QStringLiteral("BUDGETDB"), BUDGETDB_NEU},
        {QStringLiteral("BEMERKDB"), BEMERKDB_NEU},
        {QStringLiteral("STEUERHGDB"), STEUERHGDB_NEU},
        {QStringLiteral("STEUERUGDB"), STEUERUGDB_NEU},
        {QStringLiteral("KFZDB"), KFZDB_NEU},
        {QStringLiteral("EMPFANGDB"), EMPFANGDB_NEU},
        {QStringLiteral("EMPZUORDDB"), EMPZUORDDB_NEU},
        {QStringLiteral("AFAOBJ"), AFAOBJ_NEU},
        {QStringLiteral("MEDB"), MEDB_NEU},
    };
    return creators.value(serverClass, nullptr);
}

// Why the table's index file cannot be used as its server would open it
// (the reason names the file); empty when it can. A table that does not
// open is told when its server opens.
QString unreadableIndex(const TableDef& def, const QString& cdx)
{
    auto server = std::make_unique<table::DBSERVER>();
    openTableServer(*server, def.stem, std::nullopt, std::nullopt, false, false);
    if (!server->USED())
        return {};
    if (!server->SETINDEX(cdx))
        return server->lastError();
    // A table opened alone cannot be opened again beside it.
    if (!rt::settings().exclusive)
        CheckedTables::keep(server);
    return {};
}

} // namespace

const IndexRun& lastIndexRun() { return g_lastRun; }

CheckedTables::CheckedTables() : m_outer(std::exchange(g_checked, this)) {}

CheckedTables::~CheckedTables()
{
    release();
    g_checked = m_outer;
}

void CheckedTables::release()
{
    if (!g_checked)
        return;
    for (auto& server : g_checked->m_servers)
        server->CLOSE();
    g_checked->m_servers.clear();
}

void CheckedTables::keep(std::unique_ptr<table::DBSERVER>& server)
{
    if (g_checked)
        g_checked->m_servers.push_back(std::move(server));
}

} // namespace data

void INDEX_NEU(bool lForce)
{
    using namespace data;
    const bool force = lForce;

    // Start-up opens the user and client tables before the client; their
    // index files must not be rebuilt under open servers.
    if (force) {
        for (table::DBSERVER* db : {static_cast<table::DBSERVER*>(goNutzerDB.get()),
                                    static_cast<table::DBSERVER*>(goMandantDB.get())})
            if (db)
                db->CLOSE();
        goNutzerDB.reset();
        goMandantDB.reset();
    }

    IndexRun run;
    // The dialog is made when the run first needs it: a client open that
    // finds every index file builds nothing and needs no window.
    std::unique_ptr<DLGPROGRESS> dialog;
    auto progress = [&]() -> DLGPROGRESS& {
        if (!dialog) {
            dialog = std::make_unique<DLGPROGRESS>();
            dialog->CAPTION(QStringLiteral("Erzeuge Indexe..."));
            dialog->CANCEL(false);
            if (indexDialogHook)
                indexDialogHook(*dialog);
        }
        return *dialog;
    };
    if (force)
        progress();

    quint32 total = 0;
    quint32 done = 0;

    // The builder tells each block of records whose keys are made; every
    // block moves the bar, and a false after a cancel stops the build.
    auto bar = [&](std::uint32_t records) {
        done += records;
        ++run.barUpdates;
        return progress().UPDATEBAR(done);
    };

    bool toBuild = false; // an index file to build was found in pass 1
    QHash<QString, QString> damaged; // index file -> why it could not be used
    for (int pass = 1; pass <= 2; ++pass) {
        // Pass 2 would only ask the same files again and build nothing.
        if (pass == 2 && !toBuild)
            break;
        if (pass == 2 && total > 10) {
            progress().COUNT(total);
            progress().SHOW();
            run.shown = true;
        }
        for (const TableDef* def : indexedTables()) {
            const bool client = def->folder == FolderKind::Client;
            if (client) {
                Creator creator = creatorOf(def->serverClass);
                if (!creator || !creator())
                    continue;
            }
            const QString base = tableBase(*def);
            const QString cdx = base + QStringLiteral(".CDX");
            if (os::fileExists(cdx)) {
                // Without force the files are asked once, in pass 1: one
                // that cannot be read is built anew like a missing one.
                QString why;
                if (!force && (pass == 2 || (why = unreadableIndex(*def, cdx)).isEmpty()))
                    continue;
                table::eraseFile(cdx);
                if (!why.isEmpty()) {
                    if (os::fileExists(cdx)) {
                        run.notices << why;
                        continue;
                    }
                    damaged.insert(cdx, why);
                }
            }
            // Opened as its server class opens it, but without asking for
            // the index file, gone or missing here: asking for a missing
            // file searches its folder for the name in another case.
            auto server = std::make_unique<table::DBSERVER>();
            openTableServer(*server, def->stem, std::nullopt, std::nullopt, false, false);
            if (!server->USED())
                continue;
            const quint32 records = server->LASTREC();
            if (pass == 1) {
                toBuild = true;
                total += records * quint32(def->tags.size());
                server->CLOSE();
                continue;
            }
            if (records > 0) {
                const QString text = QStringLiteral("Indexdatei ") + (client ? gcMandant : QString()) + def->stem
                                     + QStringLiteral(".CDX");
                progress().UPDATETEXT(text);
                run.texts << text;
            }
            // The units move no bar.
            table::BuildProgress told;
            if (records > 0 && def->stem != QLatin1String("MEDB"))
                told = bar;
            // Every tag of the table in one build that writes the file once.
            // Between its steps the dialog lets events through, so a cancel
            // is seen at once; a cancelled or failed build leaves no index
            // file without all its tags.
            const bool complete =
                server->createOrders(base, tagList(*def), [&] { return progress().UPDATEBAR(done); }, told);
            server->CLOSE();
            server.reset();
            run.built << def->stem;
            if (!complete) {
                table::eraseFile(cdx);
                if (!os::fileExists(cdx))
                    run.removed << cdx;
            }
            if (const QString why = damaged.take(cdx); !why.isEmpty())
                run.notices << (complete ? QStringLiteral("Die Indexdatei %1 war beschädigt und wurde neu aufgebaut").arg(cdx)
                                         : why);
            // After a cancel (Esc, the close box) nothing more is built:
            // the index files still missing are built by the next client
            // open, as after any interrupted run.
            if (dialog && dialog->isCancelled()) {
                run.cancelled = true;
                break;
            }
        }
        if (run.cancelled)
            break;
    }
    if (dialog)
        dialog->ENDDIALOG();
    // Not built after a cancel: built by the next open, told now.
    run.notices << damaged.values();
    run.total = total;
    run.done = done;
    g_lastRun = run;
}
