/*
 * Starts the calculator: startUp prepares the global brushes, the INI file, the data folder and
 * the report settings, then START shows the dialog and finally releases the INI file. The pages
 * read the file through goIniDatei, so it has to be open before the dialog is built.
 */
#include "calculator/talvero_app.h"

#include "calculator/anzeige.h"
#include "calculator/tabdlg_talverona.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/programmpfade.h"
#include "platform/os/paths.h"
#include "reports/rptstandard.h"

#include <QColor>
#include <memory>

namespace {

// The INI file object lives as long as the program; goIniDatei points to it.
std::unique_ptr<INIFILESPEC> g_iniDatei;

} // namespace

void talveroNumberSettings()
{
    calc::applyNumberSettings(QLocale::system());
}

void APP::startUp()
{
    // The same field backgrounds as Velkaro's.
    goBrushFokus = QBrush(QColor(255, 255, 160));
    goBrushNormal = QBrush(QColor(255, 255, 255));
    gcMaskeRechnen = QStringLiteral("1234567890,.+-*/()");

    m_iniFolder = ::iniFolder();
    if (!ISDIR(m_iniFolder))
        os::makePath(m_iniFolder);

    g_iniDatei = std::make_unique<INIFILESPEC>(m_iniFolder + QStringLiteral("Talvero.INI"));
    goIniDatei = g_iniDatei.get();

    const QString daten = goIniDatei->GETSTRING(QStringLiteral("Runtime"), QStringLiteral("Daten"));
    // An empty entry or a vanished folder is replaced by a default folder, which is also written
    // back for the next start.
    if (daten.isEmpty() || !ISDIR(daten)) {
        const QString folder = m_iniFolder + QStringLiteral("Talvero/");
        if (!ISDIR(folder))
            os::makePath(folder);
        goIniDatei->WRITESTRING(QStringLiteral("Runtime"), QStringLiteral("Daten"), folder);
    }

    // The calculator's printouts: its own margins and title block.
    ReportEnvironment env;
    env.calculator = true;
    setReportEnvironment(env);
}

int APP::START()
{
    startUp();
    {
        // The inner block destroys the dialog and its pages before the INI file they read from is
        // released.
        TABDLG_TALVERONA dialog;
        dialog.SHOW();
    }
    // Cleared before the reset, so the global pointer never refers to a deleted object.
    goIniDatei = nullptr;
    g_iniDatei.reset();
    return 0;
}
