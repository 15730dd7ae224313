#include "data/opendbglobal.h"

#include "data/clientarchive.h"
#include "data/fields.h"
#include "data/index_neu.h"
#include "data/umbuchtext.h"
#include "data/update2835.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "framework/errorlog.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/setglobalwerte.h"
#include "framework/storefields.h"

#include <QDir>

std::unique_ptr<MANDANTDB> goMandantDB;
std::unique_ptr<NUTZERDB> goNutzerDB;
std::unique_ptr<EADB> goEADB;
std::unique_ptr<BELEGDB> goBelegDB;
std::unique_ptr<TERMINEADB> goTerminEADB;
std::unique_ptr<HGDB> goHGDB;
std::unique_ptr<UGDB> goUGDB;
std::unique_ptr<FINHGDB> goFinHGDB;
std::unique_ptr<FINUGDB> goFinUGDB;
std::unique_ptr<ZINSDB> goZinsDB;
std::unique_ptr<STEUERHGDB> goSteuerHGDB;
std::unique_ptr<STEUERUGDB> goSteuerUGDB;
std::unique_ptr<EMPFANGDB> goEmpfangDB;
std::unique_ptr<EMPZUORDDB> goEmpZuordDB;
std::unique_ptr<KFZDB> goKfzDB;
std::unique_ptr<BEMERKDB> goBemerkDB;
std::unique_ptr<BANKDB> goBankDB;
std::unique_ptr<FSADB> goFsaDB;
std::unique_ptr<WAEHRUNGDB> goWaehrungDB;
std::unique_ptr<BUDGETDB> goBudgetDB;
std::unique_ptr<MEDB> goMeDB;
std::unique_ptr<AFAOBJ> goAfaObj;

namespace data {

std::function<void(const QString&)> globalOpenedHook;

namespace {

QString clientFolder() { return os::withSlash(gcDatenPfad) + QStringLiteral("Mandant_") + gcMandant + QStringLiteral("/"); }

// Why each global of the open under way did not open, and which index
// files it found unreadable, one line each.
QStringList g_notOpened;
// The files of the globals the last open could not open.
QStringList g_unopened;

template <class Server>
void openGlobal(std::unique_ptr<Server>& global, const char* name)
{
    global = std::make_unique<Server>();
    if (!global->USED()) {
        g_unopened << global->fileName();
        const QString why = global->lastError();
        g_notOpened << (why.isEmpty() ? QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(global->fileName())
                                      : why);
    }
    if (globalOpenedHook)
        globalOpenedHook(QString::fromLatin1(name));
}

template <class Server>
void closeGlobal(std::unique_ptr<Server>& global)
{
    if (!global)
        return;
    global->CLOSE();
    global.reset();
}

// What a leftover of an interrupted conversion that cannot be finished does:
// the client is refused, or (the sample client as the fallback) it is logged.
enum class Leftover { Refuse, Log };

// Client folder, the sample client's version rebuild, missing tables and
// index files, and the data migration of the client gcMandant. False when
// the client was refused and the code set to the sample client.
bool prepareClient(Leftover leftover)
{
    CheckedTables::release(); // of a client refused just now
    gcMandantPfad = clientFolder();
    os::makePrivatePath(gcMandantPfad, true);

    // A restore or a migration cut short while it replaced files is
    // finished (or the client refused) before a creator could put an empty
    // table there. True when the client is refused.
    auto unfinished = [&](const QString& what) {
        if (leftover == Leftover::Refuse) {
            fallBackToSampleClient();
            return true;
        }
        appendErrorLog(QStringLiteral("Mandant ") + gcMandant + QStringLiteral(": eine unterbrochene ") + what
                       + QStringLiteral(" konnte nicht abgeschlossen werden"));
        return false;
    };
    if (QString why; !finishInterruptedRestore(&why)) {
        if (leftover == Leftover::Refuse)
            ui::Dialogs::instance().warning(nullptr, why, gcAchtung);
        if (unfinished(QStringLiteral("Rücksicherung")))
            return false;
    }
    bool finished = false;
    if (!finishInterruptedMigration(&finished) && unfinished(QStringLiteral("Umsetzung")))
        return false;

    if (gcMandant == QLatin1String("M0")) {
        const QString version =
            goIniDatei ? goIniDatei->GETSTRING(QStringLiteral("Runtime"), QStringLiteral("Version")) : QString();
        if (version != gcVersion) {
            INDEX_NEU(true);
            if (goIniDatei)
                goIniDatei->WRITESTRING(QStringLiteral("Runtime"), QStringLiteral("Version"), gcVersion);
        }
    }
    INDEX_NEU();
    g_notOpened << lastIndexRun().notices;
    // A conversion finished only now still owes its rebuild and recompute.
    if (finished)
        rebuildAfterConversion();
    UPDATETEST2835();
    return true;
}

} // namespace

QStringList unopenedGlobals() { return g_unopened; }

} // namespace data

void OPENDBGLOBAL()
{
    using namespace data;
    // The code names the client folder: no other code opens a folder.
    if (!isClientCode(gcMandant))
        gcMandant = QStringLiteral("M0");
    const QString opened = gcMandant;
    g_notOpened.clear();
    g_unopened.clear();
    // The tables whose index files the client's preparation finds readable
    // stay open for the servers below.
    const CheckedTables checked;
    // A failed migration switches to the sample client: it gets its folder,
    // tables and index files like any client before its servers open.
    if (!prepareClient(Leftover::Refuse) || gcMandant != opened)
        prepareClient(Leftover::Log);
    gcMandantPfad = clientFolder();

    openGlobal(goMandantDB, "goMandantDB");
    goMandantDB->SETORDER(QStringLiteral("MandantID"));
    if (goMandantDB->SEEK(gcMandant.right(1)))
        gcMandantName = rt::AllTrim(goMandantDB->FIELDGET(fld::Mandant::Benennung).toString());
    else
        gcMandantName.clear();

    openGlobal(goWaehrungDB, "goWaehrungDB");
    gcBasisWE = GET_BASISWAEHRUNG();

    openGlobal(goNutzerDB, "goNutzerDB");
    openGlobal(goEADB, "goEADB");
    openGlobal(goBelegDB, "goBelegDB");
    openGlobal(goTerminEADB, "goTerminEADB");
    openGlobal(goHGDB, "goHGDB");
    openGlobal(goUGDB, "goUGDB");
    openGlobal(goFinHGDB, "goFinHGDB");
    openGlobal(goFinUGDB, "goFinUGDB");
    openGlobal(goZinsDB, "goZinsDB");
    openGlobal(goSteuerHGDB, "goSteuerHGDB");
    openGlobal(goSteuerUGDB, "goSteuerUGDB");
    openGlobal(goEmpfangDB, "goEmpfangDB");
    openGlobal(goEmpZuordDB, "goEmpZuordDB");
    openGlobal(goKfzDB, "goKfzDB");
    openGlobal(goBemerkDB, "goBemerkDB");
    openGlobal(goBankDB, "goBankDB");
    openGlobal(goFsaDB, "goFsaDB");
    openGlobal(goBudgetDB, "goBudgetDB");
    openGlobal(goMeDB, "goMeDB");
    openGlobal(goAfaObj, "goAfaObj");

    UPDATE_UMBUCHTEXT();
    // An empty client on the screen would hide it: told and logged once.
    if (!g_notOpened.isEmpty())
        reportUnhandled(g_notOpened.join(QStringLiteral("\r\n")));
    g_notOpened.clear();
}

void CLOSEDBGLOBAL()
{
    using data::closeGlobal;
    closeGlobal(goNutzerDB);
    closeGlobal(goMandantDB);
    closeGlobal(goEADB);
    closeGlobal(goBelegDB);
    closeGlobal(goTerminEADB);
    closeGlobal(goHGDB);
    closeGlobal(goUGDB);
    closeGlobal(goFinHGDB);
    closeGlobal(goFinUGDB);
    closeGlobal(goZinsDB);
    closeGlobal(goSteuerHGDB);
    closeGlobal(goSteuerUGDB);
    closeGlobal(goEmpfangDB);
    closeGlobal(goEmpZuordDB);
    closeGlobal(goKfzDB);
    closeGlobal(goBemerkDB);
    closeGlobal(goBankDB);
    closeGlobal(goFsaDB);
    closeGlobal(goWaehrungDB);
    closeGlobal(goBudgetDB);
    closeGlobal(goMeDB);
    closeGlobal(goAfaObj);
}

QString GET_BASISWAEHRUNG()
{
    QString result = QStringLiteral(" ");
    if (!goWaehrungDB)
        return result;
    goWaehrungDB->GOTOP();
    while (!goWaehrungDB->EoF()) {
        if (goWaehrungDB->FIELDGET(fld::WKurs::BW).toBool()) {
            result = goWaehrungDB->FIELDGET(fld::WKurs::WE).toString();
            break;
        }
        goWaehrungDB->SKIP();
    }
    if (rt::Empty(result) && goWaehrungDB->LASTREC() == 0) {
        goWaehrungDB->APPEND();
        if (!storeFields(*goWaehrungDB, {{fld::WKurs::Benennung, QStringLiteral("Euro")},
                                         {fld::WKurs::WE, QStringLiteral("EUR")},
                                         {fld::WKurs::MW, 1},
                                         {fld::WKurs::KursB, 1},
                                         {fld::WKurs::KursF, 1},
                                         {fld::WKurs::BW, true},
                                         {fld::WKurs::Datum, rt::Today()}}))
            return result;
        if (!commitWhole(*goWaehrungDB))
            return result;
        result = QStringLiteral("EUR");
    }
    return result;
}
