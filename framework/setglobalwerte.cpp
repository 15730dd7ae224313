#include "framework/setglobalwerte.h"

#include "platform/os/desktop.h"
#include "platform/os/paths.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/stdbbrowser.h"

#include <QColor>

#include <algorithm>
#include <memory>

namespace {

const QString kRunTime = QStringLiteral("RunTime");
const QString kJa = QStringLiteral("Ja");
const QString kNein = QStringLiteral("Nein");

// The INI file object lives for the whole run; goIniDatei points to it.
std::unique_ptr<INIFILESPEC> g_iniDatei;

// The configured data folder that was missing, and the default used instead.
QString g_missingDaten;
QString g_standInDaten;

// Value of a key; when empty, the default, written back.
QString readOrDefault(const QString& key, const QString& fallback)
{
    QString v = goIniDatei->GETSTRING(kRunTime, key);
    if (v.isEmpty()) {
        v = fallback;
        goIniDatei->WRITESTRING(kRunTime, key, v);
    }
    return v;
}

// Number value of an INI text; text that is no number counts as 0.
int numberOf(const QString& text)
{
    const double v = rt::Round(rt::Val(text), 0);
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

void makeFolder(const QString& folder)
{
    if (!ISDIR(folder))
        os::makePrivatePath(folder);
}

// A folder key of section "RunTime": the default (written back) when empty,
// else the configured folder with a trailing "/"; created when missing.
QString folderSetting(const QString& key, const QString& fallback)
{
    const QString v = goIniDatei->GETSTRING(kRunTime, key);
    QString folder;
    if (v.isEmpty()) {
        folder = fallback;
        goIniDatei->WRITESTRING(kRunTime, key, folder);
    } else {
        folder = ADDBACKSLASH(v);
    }
    makeFolder(folder);
    return folder;
}

// Toolbar flags: icon "Ja" gives mode 1; text "Ja" then gives 2 after an
// icon, else 0; neither gives no toolbar.
void toolbarSetting(const QString& iconKey, const QString& iconDefault, const QString& textKey,
                    const QString& textDefault, bool& shown, int& mode)
{
    mode = 0;
    if (readOrDefault(iconKey, iconDefault) == kJa) {
        shown = true;
        mode = 1;
    } else {
        shown = false;
    }
    if (readOrDefault(textKey, textDefault) == kJa) {
        shown = true;
        mode = mode == 1 ? 2 : 0;
    }
}

} // namespace

QString missingDataFolder()
{
    // A folder the user picks during the run ends the stand-in.
    return gcDatenPfad == g_standInDaten ? g_missingDaten : QString();
}

bool isClientCode(const QString& code)
{
    return code.size() == 2 && (code[0] == QLatin1Char('M') || code[0] == QLatin1Char('K')) && code[1] >= QLatin1Char('0')
           && code[1] <= QLatin1Char('9');
}

QString iniClientCode()
{
    const QString code = goIniDatei->GETSTRINGUPPER(kRunTime, QStringLiteral("Mandant"));
    if (isClientCode(code))
        return code;
    // The code becomes part of a folder path: anything else ("M/../..")
    // counts as no client stored.
    goIniDatei->WRITESTRING(kRunTime, QStringLiteral("Mandant"), QStringLiteral("M0"));
    return QStringLiteral("M0");
}

int GETSCREENX()
{
    return os::Desktop::instance().screenSize().width();
}

int GETSCREENY()
{
    return os::Desktop::instance().screenSize().height();
}

void SETGLOBALWERTE()
{
    installStandardGrid();
    gcVersion = QStringLiteral("2.8-3.7.1");
    gcMaskeRechnen = QStringLiteral("1234567890,.+-*/()");
    gcMaskeZahl = QStringLiteral("1234567890,.");
    gcAchtung = QStringLiteral("A C H T U N G");
    gcBereitsVerwendet = QStringLiteral("wurde bereits verwendet");
    gcPictureBetrag = QString(20, QLatin1Char('X'));
    gcNutzerSchluessel = QStringLiteral("Schalmeiart");

    goBrushFokus = QBrush(QColor(255, 255, 160));   // light yellow: the field being edited
    goBrushNormal = QBrush(QColor(255, 255, 255));
    goBrushHellgelb = QBrush(QColor(255, 255, 220));
    goBrushGitter1 = QBrush(QColor(128, 128, 128));
    goBrushGitter2 = QBrush(QColor(0, 0, 0));

    const int screenX = GETSCREENX();
    const int screenY = GETSCREENY();

    const QString programFolder = os::programFolder();
    const QString folder = iniFolder();
    // The settings folder below the documents is the program's own and holds
    // the user key: the user's alone. The program folder stays as it is.
    if (folder == programFolder) {
        if (!ISDIR(folder))
            os::makePath(folder);
    } else {
        os::makePrivatePath(folder, true);
    }

    const QString iniName = QStringLiteral("Velkaro.INI");
    g_iniDatei = std::make_unique<INIFILESPEC>(folder + iniName);
    goIniDatei = g_iniDatei.get();

    // An INI file of an older installation lay in the program folder: take
    // over its folders once, nothing else.
    if (!os::fileExists(goIniDatei->FULLPATH())) {
        INIFILESPEC old(programFolder + iniName);
        for (const QString& key : {QStringLiteral("Daten"), QStringLiteral("Export")}) {
            const QString v = old.GETSTRING(kRunTime, key);
            if (!v.isEmpty())
                goIniDatei->WRITESTRING(kRunTime, key, v);
        }
    }

    // The cipher key of the user table may be set in the INI file; it is
    // never written there, since another key makes the stored users unreadable.
    const QString key = goIniDatei->GETSTRING(kRunTime, QStringLiteral("NutzerSchluessel"));
    if (!key.isEmpty())
        gcNutzerSchluessel = key;

    // "Daten" naming a folder that is gone (a removed drive) falls back to
    // the default for this run only: written over, the user's books would
    // seem lost once the drive is back. "Export" and "Sicherung" keep theirs
    // and create it.
    const QString daten = goIniDatei->GETSTRING(kRunTime, QStringLiteral("Daten"));
    g_missingDaten.clear();
    g_standInDaten.clear();
    if (daten.isEmpty()) {
        gcDatenPfad = folder + QStringLiteral("Velkaro/");
        goIniDatei->WRITESTRING(kRunTime, QStringLiteral("Daten"), gcDatenPfad);
    } else if (!ISDIR(daten)) {
        gcDatenPfad = folder + QStringLiteral("Velkaro/");
        g_missingDaten = daten;
        g_standInDaten = gcDatenPfad;
    } else {
        gcDatenPfad = ADDBACKSLASH(daten);
    }
    makeFolder(gcDatenPfad);
    gcExportPfad = folderSetting(QStringLiteral("Export"), gcDatenPfad + QStringLiteral("ExportDat/"));
    gcSicherungPfad = folderSetting(QStringLiteral("Sicherung"), gcDatenPfad + QStringLiteral("Sicherung/"));

    gnTageSicherung = numberOf(goIniDatei->GETSTRING(kRunTime, QStringLiteral("TageSicherung")));
    if (gnTageSicherung == 0) {
        gnTageSicherung = 30;
        goIniDatei->WRITESTRING(kRunTime, QStringLiteral("TageSicherung"), QStringLiteral("30"));
    }

    gcMandant = iniClientCode();

    toolbarSetting(QStringLiteral("ToolbarIcon"), kJa, QStringLiteral("ToolbarText"), kJa, glShellToolbar,
                   gnShellToolbarModus);
    toolbarSetting(QStringLiteral("ToolbarFensterIcon"), kJa, QStringLiteral("ToolbarFensterText"), kNein,
                   glFensterToolbar, gnFensterToolbarModus);

    gnWinWidth = numberOf(readOrDefault(QStringLiteral("WinWidth"), QStringLiteral("1260")));
    gnWinHeight = numberOf(readOrDefault(QStringLiteral("WinHeight"), QStringLiteral("720")));

    if (screenY <= 600)
        gnFensterModus = 3;
    else if (screenX <= 1280)
        gnFensterModus = 2;
    else
        gnFensterModus = readOrDefault(QStringLiteral("FensterVollBild"), kNein) == kJa ? 2 : 0;

    glFontAnpass = rt::Upper(readOrDefault(QStringLiteral("FontAnpass"), kNein)) == QLatin1String("JA");

    const QString fontMax = goIniDatei->GETSTRING(kRunTime, QStringLiteral("FontMax"));
    gnFontMax = fontMax.isEmpty() ? 11 : std::min(numberOf(fontMax), 12);

    glFontBrowser = readOrDefault(QStringLiteral("FontBrowser"), kNein) == kJa;

    const int fontKonstant = numberOf(goIniDatei->GETSTRING(kRunTime, QStringLiteral("FontKonstant")));
    gnFontKonstant = fontKonstant == 0 ? 8 : std::clamp(fontKonstant, 7, 16);
}
