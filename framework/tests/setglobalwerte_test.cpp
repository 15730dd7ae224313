/*
 * Runs SETGLOBALWERTE against prepared INI files and checks what it leaves behind: the global
 * variables, the folders on disk and the keys in the "RunTime" section. A test usually presets
 * keys, starts once, then compares the globals as text and reads the INI file afresh. Globals and
 * INI file outlive a single start, so tests with several starts clear one or both in between,
 * depending on whether the next start should find the earlier file. The last two tests call the
 * path helpers and setRuntimeSettings directly, without a start.
 */
#include "platform/os/paths.h"
#include "platform/rt/settings.h"
#include "platform/testing/testenv.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/runtimesettings.h"
#include "framework/setglobalwerte.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace {

using Entries = QList<QPair<QString, QString>>;

// The globals belong to the whole process, so they are reset on both sides of each test. Otherwise
// a value left by one start could pass for the result of the next.
class SetGlobalWerteTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        resetGlobals();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the globals are reset while the environment of the base class is
        // still in place.
        resetGlobals();
        VelkaroTest::TearDown();
    }

    // `documents` has to end with "/", because the folder name is appended without a separator.
    QString drumel() const { return documents + "Drumel/"; }
    QString iniPath() const { return drumel() + "Velkaro.INI"; }

    // An INI file in the usual place holding these keys of "RunTime".
    void preset(const Entries& keys, const QString& path = {}) const
    {
        // An empty path stands for the usual INI file; the copy test passes the one in the program
        // folder instead.
        const QString p = path.isEmpty() ? iniPath() : path;
        // Before a first start the folder may not exist yet. mkpath creates missing parents too
        // and accepts a folder that is already there.
        QDir().mkpath(QFileInfo(p).absolutePath());
        // A file already present is not deleted here, so a caller that wants only its own keys
        // removes it first.
        INIFILESPEC ini(p);
        for (const auto& [k, v] : keys)
            ini.WRITESTRING("RunTime", k, v);
    }

    // Opens the file anew for each question, so the answer does not come from the object in
    // goIniDatei. The case tables expect "" for a key that is not there.
    QString ini(const QString& key) const { return INIFILESPEC(iniPath()).GETSTRING("RunTime", key); }

    // Gives the globals as text under their own names, so that a table can pick one by string and
    // one comparison can cover them all. A name that is not in the map reads as an empty string,
    // so a new global needs its line here before a case can use it.
    static QMap<QString, QString> globals()
    {
        auto b = [](bool v) { return QString(v ? "true" : "false"); };
        return {
            {"gcDatenPfad", gcDatenPfad},
            {"gcExportPfad", gcExportPfad},
            {"gcSicherungPfad", gcSicherungPfad},
            {"gnTageSicherung", QString::number(gnTageSicherung)},
            {"gcMandant", gcMandant},
            {"glShellToolbar", b(glShellToolbar)},
            {"gnShellToolbarModus", QString::number(gnShellToolbarModus)},
            {"glFensterToolbar", b(glFensterToolbar)},
            {"gnFensterToolbarModus", QString::number(gnFensterToolbarModus)},
            {"gnWinWidth", QString::number(gnWinWidth)},
            {"gnWinHeight", QString::number(gnWinHeight)},
            {"gnFensterModus", QString::number(gnFensterModus)},
            {"glFontAnpass", b(glFontAnpass)},
            {"gnFontMax", QString::number(gnFontMax)},
            {"glFontBrowser", b(glFontBrowser)},
            {"gnFontKonstant", QString::number(gnFontKonstant)},
            {"gcNutzerSchluessel", gcNutzerSchluessel},
        };
    }
};

// Compares for equality, so one extra right for group or others is enough to fail: 0700 passes,
// 0755 does not. Qt reports the rights of the owner and of the current user separately, which is
// why both sets are listed.
bool ownerOnly(const QString& folder)
{
    const auto p = QFile::permissions(folder);
    return p == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                 | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Starts with no INI file at all and checks keys, globals and folders, then starts again on the
// result.
TEST_F(SetGlobalWerteTest, FirstStartWritesEveryDefault)
{
    SETGLOBALWERTE();

    // Must stop the test on null, since the next line uses the pointer.
    ASSERT_NE(goIniDatei, nullptr);
    EXPECT_EQ(goIniDatei->FULLPATH(), iniPath());
    const QString data = drumel() + "Velkaro/";
    const Entries expected = {
        {"Daten", data},
        {"Export", data + "ExportDat/"},
        {"Sicherung", data + "Sicherung/"},
        {"TageSicherung", "30"},
        {"Mandant", "M0"},
        {"ToolbarIcon", "Ja"},
        {"ToolbarText", "Ja"},
        {"ToolbarFensterIcon", "Ja"},
        {"ToolbarFensterText", "Nein"},
        {"WinWidth", "1260"},
        {"WinHeight", "720"},
        {"FensterVollBild", "Nein"},
        {"FontAnpass", "Nein"},
        {"FontBrowser", "Nein"},
    };
    // The section is compared as a list, so the order of the keys counts as well as their values.
    // "FontMax", "FontKonstant" and "NutzerSchluessel" are absent: their defaults reach the
    // globals below but are not written.
    EXPECT_EQ(INIFILESPEC(iniPath()).GETSECTION("RunTime"), expected);

    const QMap<QString, QString> values = {
        {"gcDatenPfad", data},
        {"gcExportPfad", data + "ExportDat/"},
        {"gcSicherungPfad", data + "Sicherung/"},
        {"gnTageSicherung", "30"},
        {"gcMandant", "M0"},
        {"glShellToolbar", "true"},
        {"gnShellToolbarModus", "2"},
        {"glFensterToolbar", "true"},
        {"gnFensterToolbarModus", "1"},
        {"gnWinWidth", "1260"},
        {"gnWinHeight", "720"},
        {"gnFensterModus", "0"},
        {"glFontAnpass", "false"},
        {"gnFontMax", "11"},
        {"glFontBrowser", "false"},
        {"gnFontKonstant", "8"},
        {"gcNutzerSchluessel", "Schalmeiart"},
    };
    EXPECT_EQ(globals(), values);
    EXPECT_TRUE(missingDataFolder().isEmpty());

    // The start has to create all three folders, and with access for the owner alone.
    for (const QString& folder : {gcDatenPfad, gcExportPfad, gcSicherungPfad}) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_TRUE(ownerOnly(folder)) << folder.toStdString();
    }

    EXPECT_EQ(gcVersion, "2.8-3.7.1");
    EXPECT_EQ(gcMaskeRechnen, "1234567890,.+-*/()");
    EXPECT_EQ(gcMaskeZahl, "1234567890,.");
    EXPECT_EQ(gcAchtung, "A C H T U N G");
    EXPECT_EQ(gcBereitsVerwendet, "wurde bereits verwendet");
    EXPECT_EQ(gcPictureBetrag, QString(20, 'X'));
    EXPECT_NE(goBrushFokus.color(), goBrushNormal.color());
    EXPECT_EQ(goBrushHellgelb.color(), QColor(255, 255, 220));
    // A default-constructed QBrush has the style Qt::NoBrush, so another style shows that the grid
    // brushes were set.
    EXPECT_NE(goBrushGitter1.style(), Qt::NoBrush);
    EXPECT_NE(goBrushGitter2.style(), Qt::NoBrush);

    // A second start reads what the first wrote and changes nothing.
    const QByteArray first = [&] {
        // The file object lives only inside the lambda, so the file is closed again before the
        // second start uses it.
        QFile f(iniPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Without this reset the comparison would also pass if the second start read nothing.
    resetGlobals();
    SETGLOBALWERTE();
    EXPECT_EQ(globals(), values);
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compares bytes, so reordered keys or changed formatting would fail even with equal values.
    EXPECT_EQ(f.readAll(), first);
}

// One start with its preset keys, and the one global and the one INI key to check after it. The
// global is named as in globals().
struct KeyCase {
    Entries preset;
    const char* global;
    const char* expected;
    const char* iniKey;     // key to look at afterwards
    const char* iniValue;   // its value then ("" = not written)
};

TEST_F(SetGlobalWerteTest, KeysGiveTheirGlobals)
{
    // The rows show which values are corrected and whether the file follows. "TageSicherung" 0 or
    // "abc" becomes 30 and is rewritten, while -5 stands. "FontKonstant" is held between 7 and 16,
    // so 3 gives 7 and 20 gives 16, but 0 gives the default 8; the file keeps what was typed.
    // "FontMax" is cut to 12 at the top, and text gives 0.
    const KeyCase cases[] = {
        {{{"TageSicherung", "-5"}}, "gnTageSicherung", "-5", "TageSicherung", "-5"},
        {{{"TageSicherung", "0"}}, "gnTageSicherung", "30", "TageSicherung", "30"},
        {{{"TageSicherung", "abc"}}, "gnTageSicherung", "30", "TageSicherung", "30"},
        {{{"TageSicherung", "14"}}, "gnTageSicherung", "14", "TageSicherung", "14"},
        {{{"FontKonstant", "3"}}, "gnFontKonstant", "7", "FontKonstant", "3"},
        {{{"FontKonstant", "20"}}, "gnFontKonstant", "16", "FontKonstant", "20"},
        {{{"FontKonstant", "0"}}, "gnFontKonstant", "8", "FontKonstant", "0"},
        {{{"FontKonstant", "10"}}, "gnFontKonstant", "10", "FontKonstant", "10"},
        {{}, "gnFontKonstant", "8", "FontKonstant", ""},
        {{{"FontMax", "15"}}, "gnFontMax", "12", "FontMax", "15"},
        {{{"FontMax", "9"}}, "gnFontMax", "9", "FontMax", "9"},
        {{{"FontMax", "abc"}}, "gnFontMax", "0", "FontMax", "abc"},
        {{}, "gnFontMax", "11", "FontMax", ""},
        {{{"Mandant", "k1"}}, "gcMandant", "K1", "Mandant", "k1"},
        {{{"WinWidth", "800"}}, "gnWinWidth", "800", "WinWidth", "800"},
        {{{"WinHeight", "x"}}, "gnWinHeight", "0", "WinHeight", "x"},
        // Flags: "Ja" as written, only "FontAnpass" in any case.
        {{{"FontBrowser", "Ja"}}, "glFontBrowser", "true", "FontBrowser", "Ja"},
        {{{"FontBrowser", "ja"}}, "glFontBrowser", "false", "FontBrowser", "ja"},
        {{{"FontBrowser", "JA"}}, "glFontBrowser", "false", "FontBrowser", "JA"},
        {{{"FontAnpass", "ja"}}, "glFontAnpass", "true", "FontAnpass", "ja"},
        {{{"FontAnpass", "Ja"}}, "glFontAnpass", "true", "FontAnpass", "Ja"},
        {{{"FontAnpass", "Nein"}}, "glFontAnpass", "false", "FontAnpass", "Nein"},
        {{{"ToolbarIcon", "ja"}, {"ToolbarText", "ja"}}, "glShellToolbar", "false", "ToolbarIcon", "ja"},
        {{{"FensterVollBild", "ja"}}, "gnFensterModus", "0", "FensterVollBild", "ja"},
        {{{"FensterVollBild", "Ja"}}, "gnFensterModus", "2", "FensterVollBild", "Ja"},
        {{{"NutzerSchluessel", "Anderer"}}, "gcNutzerSchluessel", "Anderer", "NutzerSchluessel", "Anderer"},
        {{}, "gcNutzerSchluessel", "Schalmeiart", "NutzerSchluessel", ""},
    };
    for (const KeyCase& c : cases) {
        // Each case needs a first start of its own: the old file goes before the preset, or keys
        // of the previous case would still be in it.
        QFile::remove(iniPath());
        resetGlobals();
        preset(c.preset);
        SETGLOBALWERTE();
        // A case without preset keys has no first entry to name, so the list is tested before it
        // is indexed.
        const QString label = QString("%1 after %2").arg(c.global, c.preset.isEmpty() ? "" : c.preset[0].second);
        EXPECT_EQ(globals().value(c.global), c.expected) << label.toStdString();
        EXPECT_EQ(ini(c.iniKey), c.iniValue) << label.toStdString();
    }
}

// Shell and window toolbars get the same pair of flags and must agree. Mode 0 appears both for
// text only and for no toolbar, so the mode means something only together with the shown flag.
TEST_F(SetGlobalWerteTest, ToolbarCombinations)
{
    const struct {
        const char* icon;
        const char* text;
        bool shown;
        int mode;
    } cases[] = {
        {"Ja", "Ja", true, 2},
        {"Ja", "Nein", true, 1},
        {"Nein", "Ja", true, 0},
        {"Nein", "Nein", false, 0},
    };
    for (const auto& c : cases) {
        QFile::remove(iniPath());
        resetGlobals();
        preset({{"ToolbarIcon", c.icon}, {"ToolbarText", c.text}, {"ToolbarFensterIcon", c.icon},
                {"ToolbarFensterText", c.text}});
        SETGLOBALWERTE();
        EXPECT_EQ(glShellToolbar, c.shown) << c.icon << c.text;
        EXPECT_EQ(gnShellToolbarModus, c.mode) << c.icon << c.text;
        EXPECT_EQ(glFensterToolbar, c.shown) << c.icon << c.text;
        EXPECT_EQ(gnFensterToolbarModus, c.mode) << c.icon << c.text;
    }
}

// The height decides first: up to 600 gives mode 3, even at a width of 1920. Otherwise a width up
// to 1280 gives mode 2, so 1280x1024 is still small. Only beyond both limits, from 1281x601 on,
// does the key count: "Ja" gives 2, "Nein" or no key gives 0. On a small screen the key neither
// changes the mode nor is added to the file when it is absent.
TEST_F(SetGlobalWerteTest, WindowModeFollowsTheScreen)
{
    const struct {
        int width, height;
        const char* vollBild; // preset, nullptr: none
        int mode;
        const char* written;  // "FensterVollBild" afterwards
    } cases[] = {
        {1024, 768, "Nein", 2, "Nein"},
        {1024, 768, nullptr, 2, ""},
        {1280, 600, "Ja", 3, "Ja"},
        {1280, 600, nullptr, 3, ""},
        {1920, 600, nullptr, 3, ""},
        {1280, 1024, nullptr, 2, ""},
        {1281, 601, nullptr, 0, "Nein"},
        {1920, 1080, "Ja", 2, "Ja"},
        {1920, 1080, "Nein", 0, "Nein"},
    };
    for (const auto& c : cases) {
        QFile::remove(iniPath());
        resetGlobals();
        // No key and "Nein" are different cases: only the first shows whether the start writes the
        // default.
        if (c.vollBild)
            preset({{"FensterVollBild", c.vollBild}});
        // The size has to be set before the start, which derives the mode from it.
        desktop.screen = QSize(c.width, c.height);
        SETGLOBALWERTE();
        EXPECT_EQ(GETSCREENX(), c.width);
        EXPECT_EQ(GETSCREENY(), c.height);
        EXPECT_EQ(gnFensterModus, c.mode) << c.width << "x" << c.height;
        EXPECT_EQ(ini("FensterVollBild"), c.written) << c.width << "x" << c.height;
    }
}

// Three situations in a row: a data folder that exists, one that is gone, and one assigned after
// the start.
TEST_F(SetGlobalWerteTest, FolderKeys)
{
    const QString own = root + "eigene";
    QDir().mkpath(own);
    const QString gone = root + "entfernt/";
    const QString exportTo = root + "neu/Export";

    // An existing data folder without "/" is used with one; the INI keeps it.
    preset({{"Daten", own}, {"Export", exportTo}});
    SETGLOBALWERTE();
    EXPECT_EQ(gcDatenPfad, own + "/");
    EXPECT_EQ(ini("Daten"), own);
    EXPECT_TRUE(missingDataFolder().isEmpty());
    // A missing export folder is kept and created.
    EXPECT_EQ(gcExportPfad, exportTo + "/");
    EXPECT_TRUE(QFileInfo(exportTo).isDir());
    EXPECT_EQ(ini("Export"), exportTo);
    // "Sicherung" was not preset, so its default follows the user's data folder instead of the one
    // next to the INI file.
    EXPECT_EQ(gcSicherungPfad, own + "/Sicherung/");
    EXPECT_TRUE(QFileInfo(gcSicherungPfad).isDir());

    // A data folder that is gone (a removed drive): the default stands in
    // for this run, the INI file keeps the user's folder.
    QFile::remove(iniPath());
    resetGlobals();
    preset({{"Daten", gone}});
    SETGLOBALWERTE();
    EXPECT_EQ(gcDatenPfad, drumel() + "Velkaro/");
    EXPECT_TRUE(QFileInfo(gcDatenPfad).isDir());
    EXPECT_EQ(missingDataFolder(), gone);
    EXPECT_EQ(ini("Daten"), gone);
    // Unlike the export folder above, a missing data folder is not created.
    EXPECT_FALSE(QFileInfo::exists(gone));

    // Once the user picks another folder, the default no longer stands in.
    gcDatenPfad = own + "/";
    // No new start is needed: the answer depends on the present value of gcDatenPfad.
    EXPECT_TRUE(missingDataFolder().isEmpty());
}

// The INI file and the data folder move to the program folder if the drive is removable or if
// ".dbg", in upper or lower case, occurs in the path or file name of the program. In the last case
// only the file name contains it.
TEST_F(SetGlobalWerteTest, IniFolderOnRemovableDriveOrDebugPath)
{
    const QString dbgFolder = root + "build.Dbg/";
    QDir().mkpath(dbgFolder);
    const struct {
        const char* what;
        int removable;
        QString programFolder;
        QString programFile;
        QString iniFolder;
    } cases[] = {
        {"fixed drive", 0, programDir, programDir + "Velkaro", drumel()},
        {"removable drive", 1, programDir, programDir + "Velkaro", programDir},
        {".dbg in the path", 0, dbgFolder, dbgFolder + "Velkaro", dbgFolder},
        {".DBG in the file", 0, programDir, programDir + "VELKARO.DBG", programDir},
    };
    for (const auto& c : cases) {
        // Several cases share programDir, so INI file and data of the previous case are removed
        // first. Removing the folder under Documents also gives the final check its meaning.
        QDir(drumel()).removeRecursively();
        QDir(c.programFolder + "Velkaro").removeRecursively();
        QFile::remove(c.programFolder + "Velkaro.INI");
        resetGlobals();
        // The overrides must be in place before iniFolder() and the start, which both depend on
        // them.
        os::setRemovableOverride(c.removable);
        os::setProgramFolder(c.programFolder);
        os::setProgramFile(c.programFile);
        EXPECT_EQ(GETAPPNAME(), c.programFile);
        EXPECT_EQ(iniFolder(), c.iniFolder) << c.what;
        SETGLOBALWERTE();
        EXPECT_EQ(goIniDatei->FULLPATH(), c.iniFolder + "Velkaro.INI") << c.what;
        EXPECT_TRUE(QFile::exists(c.iniFolder + "Velkaro.INI")) << c.what;
        EXPECT_EQ(gcDatenPfad, c.iniFolder + "Velkaro/") << c.what;
        // Nothing under Documents unless it is the INI folder.
        EXPECT_EQ(QFileInfo::exists(drumel()), c.iniFolder == drumel()) << c.what;
    }
}

// With no INI file in the usual place, the folders are taken over from the one in the program
// folder. Other keys are not: "M5" and 7 days give way to the defaults "M0" and 30.
TEST_F(SetGlobalWerteTest, OneTimeCopyFromTheProgramFolder)
{
    const QString oldData = root + "alt/";
    // The data folder has to exist, because a missing one would be replaced by the default.
    QDir().mkpath(oldData);
    const QString oldIni = programDir + "Velkaro.INI";
    preset({{"Daten", oldData}, {"Export", root + "altexport/"}, {"Mandant", "M5"}, {"TageSicherung", "7"}}, oldIni);
    QFile f(oldIni);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = f.readAll();
    f.close();

    SETGLOBALWERTE();
    EXPECT_EQ(gcDatenPfad, oldData);
    EXPECT_EQ(gcExportPfad, root + "altexport/");
    EXPECT_EQ(gcMandant, "M0");
    EXPECT_EQ(gnTageSicherung, 30);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old file is only read, so its bytes must be the same as before the start.
    EXPECT_EQ(f.readAll(), oldBytes);
    f.close();

    // Once the INI file exists, the old one is no longer looked at.
    INIFILESPEC(oldIni).WRITESTRING("RunTime", "Export", root + "anders/");
    resetGlobals();
    SETGLOBALWERTE();
    EXPECT_EQ(gcExportPfad, root + "altexport/");
}

TEST_F(SetGlobalWerteTest, Utilities)
{
    // Blanks around the path go, and any number of slashes at the end becomes one: "  /a/b///  "
    // gives "/a/b/". An empty or blank path stays empty and does not turn into the root folder
    // "/".
    const struct {
        const char* in;
        const char* out;
    } slashes[] = {
        {"  /a/b///  ", "/a/b/"},
        {"/a/b", "/a/b/"},
        {"/a/b/", "/a/b/"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : slashes)
        EXPECT_EQ(ADDBACKSLASH(c.in), c.out) << c.in;

    EXPECT_TRUE(ISDIR(documents));
    EXPECT_TRUE(ISDIR(root + "home"));
    EXPECT_FALSE(ISDIR(root + "nirgends/"));
    EXPECT_FALSE(ISDIR(""));
    // A plain file exists but is no folder, so ISDIR must refuse it.
    QFile file(root + "datei");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(ISDIR(root + "datei"));

    // The result has no slash at the end, hence the chopped character.
    EXPECT_EQ(GETSHELLFOLDER(5, false, 0, 0), documents.chopped(1));
    // With false the folder is only named, with true it is created as well. The check that it is
    // absent has to come before the second call. A number without a folder, here 7, gives "".
    EXPECT_EQ(GETSHELLFOLDER(28, false, 0, 0), home + ".local/share");
    EXPECT_FALSE(ISDIR(home + ".local/share"));
    GETSHELLFOLDER(28, true, 0, 0);
    EXPECT_TRUE(ISDIR(home + ".local/share"));
    EXPECT_EQ(GETSHELLFOLDER(7, false, 0, 0), "");
}

TEST_F(SetGlobalWerteTest, RuntimeSettings)
{
    rt::RuntimeSettings& s = rt::settings();
    // Each value set here differs from the one expected below, so a setting that
    // setRuntimeSettings leaves alone shows up. `s` is a reference to the shared settings and
    // therefore sees the change.
    s.deleted = false;
    s.exclusive = true;
    s.dateFormat = "MM/DD/YYYY";
    s.epoch = 1900;
    s.decimals = 2;
    s.decimalSep = '.';
    s.thousandSep = ',';
    s.driver = "DBFNTX";
    setRuntimeSettings();
    EXPECT_TRUE(s.deleted);
    EXPECT_FALSE(s.exclusive);
    EXPECT_EQ(s.dateFormat, "DD.MM.YYYY");
    EXPECT_EQ(s.dateCountry, 5);
    EXPECT_EQ(s.epoch, 1950);
    EXPECT_EQ(s.decimals, 6);
    EXPECT_EQ(s.decimalSep, ',');
    EXPECT_EQ(s.thousandSep, '.');
    EXPECT_EQ(s.driver, "DBFCDX");
    EXPECT_EQ(s.nationModule, "GERMAN.DLL");
}

} // namespace
