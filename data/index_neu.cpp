#include "data/index_neu.h"

#include "data/creators.h"
#include "data/opendbglobal.h"
#include "data/schema.h"
#include "data/servers.h"
#include "data/store.h"
#include "platform/os/paths.h"
#include "platform/table/fileops.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"

#include <QHash>

namespace data {

std::function<void(DLGPROGRESS&)> indexDialogHook;

namespace {

IndexRun g_lastRun;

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

} // namespace

const IndexRun& lastIndexRun() { return g_lastRun; }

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
    DLGPROGRESS dlg;
    dlg.CAPTION(QStringLiteral("Erzeuge Indexe..."));
    dlg.CANCEL(false);
    if (indexDialogHook)
        indexDialogHook(dlg);

    quint32 total = 0;
    quint32 done = 0;

    auto bar = [&]() -> QVariant {
        ++done;
        ++run.barUpdates;
        return dlg.UPDATEBAR(done);
    };
    // The bookings move the bar only when the shared counter leaves a
    // multiple of ten.
    auto bookingsBar = [&]() -> QVariant {
        if (done % 10 == 0) {
            ++done;
            ++run.barUpdates;
            return dlg.UPDATEBAR(done);
        }
        ++done;
        return QVariant(done);
    };

    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 2 && total > 10) {
            dlg.COUNT(total);
            dlg.SHOW();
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
                if (!force)
                    continue;
                table::eraseFile(cdx);
            }
            auto server = newServer(def->serverClass);
            if (!server || !server->USED())
                continue;
            const quint32 records = server->LASTREC();
            if (pass == 1) {
                total += records * quint32(def->tags.size());
                server->CLOSE();
                continue;
            }
            if (records > 0) {
                const QString text = QStringLiteral("Indexdatei ") + (client ? gcMandant : QString()) + def->stem
                                     + QStringLiteral(".CDX");
                dlg.UPDATETEXT(text);
                run.texts << text;
                if (def->stem == QLatin1String("EADB"))
                    server->SETORDERCONDITION(bookingsBar);
                else if (def->stem != QLatin1String("MEDB"))
                    server->SETORDERCONDITION(bar);
            }
            // Every tag of the table in one build that writes the file once.
            // Between its steps the dialog lets events through, so a cancel
            // is seen at once; a cancelled or failed build leaves no index
            // file without all its tags.
            QList<QPair<QString, QString>> tags;
            for (const TagDef& tag : def->tags)
                tags.append({tag.name, tag.expression});
            const bool complete = server->createOrders(base, tags, [&] { return dlg.UPDATEBAR(done); });
            server->CLOSE();
            server.reset();
            run.built << def->stem;
            if (!complete) {
                table::eraseFile(cdx);
                if (!os::fileExists(cdx))
                    run.removed << cdx;
            }
            // After a cancel (Esc, the close box) nothing more is built:
            // the index files still missing are built by the next client
            // open, as after any interrupted run.
            if (dlg.isCancelled()) {
                run.cancelled = true;
                break;
            }
        }
        if (run.cancelled)
            break;
    }
    dlg.ENDDIALOG();
    run.total = total;
    g_lastRun = run;
}
