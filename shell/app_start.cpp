#include "shell/app_start.h"

#include "data/creators.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "data/usercrypt.h"
#include "platform/os/paths.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "shell/dlg_logon.h"
#include "framework/errorlog.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "shell/instancelock.h"
#include "framework/runtimesettings.h"
#include "framework/setglobalwerte.h"
#include "shell/splashscreen.h"
#include "platform/ui/forms.h"
#include "shell/stdshellwindow.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

namespace {

const QString kRunTime = QStringLiteral("RunTime");

StartHooks defaultHooks()
{
    StartHooks h;
    h.openDbGlobal = [](STDSHELLWINDOW& shell) {
        if (shell.hasOperation(QStringLiteral("OPENDBGLOBAL"))) {
            shell.runOperation(QStringLiteral("OPENDBGLOBAL"));
        } else {
            OPENDBGLOBAL();
            shell.setClientCaption();
        }
    };
    h.closeDbGlobal = [] { CLOSEDBGLOBAL(); };
    h.openHBuch = [](STDSHELLWINDOW& shell) { shell.runOperation(QStringLiteral("OPENHBUCH")); };
    return h;
}

} // namespace

StartHooks& startHooks()
{
    static StartHooks hooks = defaultHooks();
    return hooks;
}

void resetStartHooks()
{
    startHooks() = defaultHooks();
}

QString startAbortLine()
{
    return QStringLiteral("Programmstart wird abgebrochen !");
}

APP::APP() = default;

SPLASHSCREEN* APP::splash() const
{
    return m_splash.data();
}

APP::~APP()
{
    finish();
}

int APP::START()
{
    const bool ok = startUp();
    if (ok)
        QApplication::exec();
    finish();
    return ok ? 0 : 1;
}

bool APP::startUp()
{
    m_failure.clear();
    try {
        run();
    } catch (const std::exception& e) {
        m_failure = QString::fromLocal8Bit(e.what());
        // An exception without a text must still end the start.
        if (rt::AllTrim(m_failure).isEmpty())
            m_failure = QStringLiteral("Unbekannter Fehler beim Programmstart");
        appendErrorLog(m_failure);
    } catch (...) {
        m_failure = QStringLiteral("Unbekannter Fehler beim Programmstart");
        appendErrorLog(m_failure);
    }
    return m_failure.isEmpty();
}

void APP::run()
{
    // 1. Run-time settings.
    setRuntimeSettings();

    // 2., 3. Splash: it goes by its own timer.
    m_splash = new SPLASHSCREEN(QCoreApplication::instance());
    m_splash->SHOW();

    // 4. Program-wide values and the INI file.
    SETGLOBALWERTE();

    // A data folder that is gone (a removed drive) is not silently replaced.
    if (const QString missing = missingDataFolder(); !missing.isEmpty())
        ui::Dialogs::instance().warning(nullptr,
                                        QStringLiteral("Der Datenordner\r\n") + missing
                                            + QStringLiteral("\r\nwurde nicht gefunden!\r\n\r\n"
                                                             "Für diesen Programmstart wird der Ordner\r\n")
                                            + gcDatenPfad + QStringLiteral("\r\nverwendet."),
                                        gcAchtung);

    // One data folder, one program.
    if (!dataFolderLock().acquire(gcDatenPfad)) {
        m_failure = dataFolderInUseText();
        return;
    }

    // 5. The shell window.
    m_shell = std::make_unique<STDSHELLWINDOW>();
    if (!m_shell->testAttribute(Qt::WA_Resized)) {
        // The system's default size of a new main window.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect r(QPoint(), screen->availableGeometry().size() * 0.85);
            r.moveCenter(screen->availableGeometry().center());
            m_shell->setGeometry(r);
        }
    }
    // The splash goes before the shell shows: the work that follows runs
    // without an event loop, and a splash left standing over the shell
    // would not be painted again.
    if (m_splash)
        m_splash->TIMER();
    ui::showPainted(m_shell.get());

    // 6., 7. The common tables.
    checkTables();
    if (!m_failure.isEmpty())
        return;

    // 8. Login.
    login();
    if (!m_failure.isEmpty())
        return;

    // 9. The client of the INI file, then the household book on request.
    openClient();
}

void APP::checkTables()
{
    const QString nutzer = gcDatenPfad + QStringLiteral("NUTZER.DBF");
    const QString mandant = gcDatenPfad + QStringLiteral("MANDANT.DBF");
    if (!os::fileExists(nutzer) && !os::fileExists(mandant)) {
        MANDANTDB_NEU();
        NUTZERDB_NEU();
        gcMandant = QStringLiteral("M0");
        // A stand-in folder leaves the user's client in the INI file.
        if (missingDataFolder().isEmpty())
            goIniDatei->WRITESTRING(kRunTime, QStringLiteral("Mandant"), gcMandant);
    }
    if (!os::fileExists(nutzer))
        m_failure = QStringLiteral("Die Nutzerdatei fehlt");
    else if (!os::fileExists(mandant))
        m_failure = QStringLiteral("Die Mandantendatei fehlt");
}

QString LOGINRULE(STDSHELLWINDOW* shell)
{
    if (!goNutzerDB)
        goNutzerDB = std::make_unique<NUTZERDB>();
    table::DBSERVER& users = *goNutzerDB;
    // A user table that cannot be read must not count as "no users": that
    // would grant every right.
    if (!users.USED()) {
        appendErrorLog(QStringLiteral("Die Nutzerdatei kann nicht geöffnet werden: ") + users.lastError());
        return QStringLiteral("Die Nutzerdatei kann nicht geöffnet werden");
    }
    users.SETORDER(0);
    users.GOTOP();
    const QString key = data::userKey();
    const bool empty = users.EoF();
    const QString nr = empty ? QString() : users.FIELDGET(fld::Nutzer::Nr).toString();
    const QString passWort = empty ? QString() : users.FIELDGET(fld::Nutzer::PassWort).toString();
    gcNutzerNr = nr;
    users.SKIP(1);

    if (empty || rt::AllTrim(nr).isEmpty()) {
        // No users set up: everybody may do everything.
        gcNutzerNr = QStringLiteral("00");
        gcErlaubnis = QStringLiteral("111111");
    } else if (users.EoF() && data::isNoPasswordMarker(passWort, key)) {
        // The only user has no password.
        users.GOTOP();
        gcNutzerNr = data::Crypt(users.FIELDGET(fld::Nutzer::Nr).toString(), key);
        gcErlaubnis = rt::Trim(data::decipher(users.FIELDGET(fld::Nutzer::Erlaubnis).toString(), key));
    } else {
        gcNutzerNr.clear();
        OPENLOGON(shell);
    }
    if (gcNutzerNr.isEmpty())
        return QStringLiteral("Der Login-Versuch ist fehlgeschlagen");
    return QString();
}

void APP::login()
{
    goNutzerDB = std::make_unique<NUTZERDB>();
    m_failure = LOGINRULE(m_shell.get());
}

void APP::openClient()
{
    goMandantDB = std::make_unique<MANDANTDB>();
    // The INI file's client belongs to its data folder; a stand-in folder
    // opens its own sample client.
    gcMandant = missingDataFolder().isEmpty() ? iniClientCode() : QStringLiteral("M0");
    if (gcMandant.startsWith(QLatin1Char('K')))
        ui::Dialogs::instance().info(nullptr, QStringLiteral("Es wird die Kopie des Mandanten geöffnet!"), gcAchtung);
    if (startHooks().openDbGlobal)
        startHooks().openDbGlobal(*m_shell);
    if (goIniDatei->GETSTRINGUPPER(kRunTime, QStringLiteral("AutoRun")) == QLatin1String("JA") && startHooks().openHBuch)
        startHooks().openHBuch(*m_shell);
}

void APP::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    runGuarded([this] {
        // The work windows first: their own servers on the client's tables
        // write what they hold while the data folder is still ours.
        if (m_shell)
            m_shell->CLOSEALL();
        // 10. Every table, in every case.
        if (startHooks().closeDbGlobal)
            startHooks().closeDbGlobal();
        // 11.
        if (m_failure.isEmpty()) {
            goBrushFokus = QBrush();
            goBrushNormal = QBrush();
            goBrushHellgelb = QBrush();
            goBrushGitter1 = QBrush();
            goBrushGitter2 = QBrush();
        } else {
            const QString title = gcAchtung.isEmpty() ? QStringLiteral("A C H T U N G") : gcAchtung;
            ui::Dialogs::instance().warning(nullptr, m_failure + QStringLiteral("\r\n\r\n") + startAbortLine(), title);
        }
        return true;
    });
    // A start that ended before the message loop never let the splash's
    // timer close it: it goes here, whichever way the start ended.
    delete m_splash.data();
    dataFolderLock().release();
}
