/*
 * Checks the options page: window settings, fonts, print switches, folders and the password of the
 * current user. The page takes its start values from the INI file, the globals and the screen
 * size, so a test sets these before it calls page(). Saving a group writes to the INI file and the
 * globals, and the tests compare both with the message that was shown. The password group works on
 * the user table instead. Reports read the print switches when they run, so one test saves the
 * switches and then runs a report.
 */
#include "core/tests/ledgerfixture.h"
#include "chooserdialogs.h"

#include "data/usercrypt.h"
#include "framework/slestandard.h"
#include "framework/tabdw_standard.h"
#include "masterdata/tab_optionen.h"
#include "masterdata/users.h"
#include "platform/print/fakeprinterdevice.h"
#include "platform/print/printerdevice.h"
#include "platform/testing/refusingdisk.h"
#include "reports/rptbarray.h"
#include "reports/rptvelkaro.h"
#include "reports/tests/listreport_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

// Starts with a window of 900 by 600 on a screen of 1024 by 768, which is big enough that
// full-size windows are a choice and not forced. A test that needs the small screen changes
// desktop itself.
class OptionenTest : public listreport::ReportEnvironmentFixture<LedgerTest> {
protected:
    void SetUp() override
    {
        ReportEnvironmentFixture::SetUp();
        gcErlaubnis = QStringLiteral("111111");
        gcBereitsVerwendet = QStringLiteral("wurde bereits verwendet");
        gnWinWidth = 900;
        gnWinHeight = 600;
        gnFontMax = 10;
        gnFontKonstant = 9;
        desktop.screen = QSize(1024, 768);
    }
    // Reads from the Runtime section. A key that was never written comes back empty, and the font
    // table relies on this to show that nothing was stored.
    QString key(const char* k) { return ini->GETSTRING(QStringLiteral("Runtime"), QString::fromLatin1(k)); }
    void setKey(const char* k, const char* v)
    {
        ini->WRITESTRING(QStringLiteral("Runtime"), QString::fromLatin1(k), QString::fromLatin1(v));
    }
    std::unique_ptr<TAB_OPTIONEN> page() { return std::make_unique<TAB_OPTIONEN>(&window); }
    TABDW_STANDARD window{nullptr};
};

TEST_F(OptionenTest, WindowGroupFromTheIniFileAndTheScreen)
{
    // The four values differ in case on purpose: "ja" and "JA" both have to count as yes.
    setKey("ToolBarIcon", "ja");
    setKey("ToolBarText", "Nein");
    setKey("FensterVollBild", "Nein");
    setKey("AutoRun", "JA");
    auto p = page();
    EXPECT_TRUE(p->CHB_TOOLBARICON->isChecked());
    EXPECT_FALSE(p->CHB_TOOLBARTEXT->isChecked());
    EXPECT_FALSE(p->CHB_VOLLBILD->isChecked());
    EXPECT_TRUE(p->CHB_AUTORUN->isChecked());
    EXPECT_EQ(p->FT_WINWIDTH->text(), QStringLiteral("900"));
    EXPECT_EQ(p->FT_WINHEIGHT->text(), QStringLiteral("600"));

    // The INI file still says no to full-size windows, but at 800 by 600 the box is ticked all the
    // same. It takes a second page to see this, as the first was built for the larger screen.
    desktop.screen = QSize(800, 600);
    auto small = page();
    EXPECT_TRUE(small->CHB_VOLLBILD->isChecked());
}

TEST_F(OptionenTest, SavingTheWindowGroup)
{
    auto p = page();
    p->CHB_TOOLBARICON->setChecked(false);
    p->CHB_TOOLBARTEXT->setChecked(true);
    p->CHB_TBFENSTERICON->setChecked(true);
    p->CHB_TBFENSTERTEXT->setChecked(true);
    p->CHB_VOLLBILD->setChecked(true);
    p->PB_SAVEFENSTER_BUTTON->click();
    // The toolbar is on as soon as icon or text is ticked. The mode tells which: text alone gives
    // 0 here, and both together give 2 for the window toolbar below.
    EXPECT_TRUE(glShellToolbar);
    EXPECT_EQ(gnShellToolbarModus, 0);
    EXPECT_EQ(key("ToolBarIcon"), QStringLiteral("Nein"));
    EXPECT_EQ(key("ToolBarText"), QStringLiteral("Ja"));
    EXPECT_TRUE(glFensterToolbar);
    EXPECT_EQ(gnFensterToolbarModus, 2);
    EXPECT_EQ(key("FensterVollBild"), QStringLiteral("Ja"));
    EXPECT_EQ(gnFensterModus, 2);
    EXPECT_EQ(key("AutoRun"), QStringLiteral("Nein"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Die neuen Werte wurden gespeichert!"));

    // The save above left 0 here, so 1 is a value that an unwanted overwrite would destroy. With
    // neither icon nor text ticked the toolbar is switched off and its mode is not touched.
    gnShellToolbarModus = 1;
    p->CHB_TOOLBARTEXT->setChecked(false);
    p->CHB_VOLLBILD->setChecked(false);
    p->PB_SAVEFENSTER();
    EXPECT_FALSE(glShellToolbar);
    EXPECT_EQ(gnShellToolbarModus, 1); // left as it was while hidden
    EXPECT_EQ(key("ToolBarIcon"), QStringLiteral("Nein"));
    EXPECT_EQ(key("ToolBarText"), QStringLiteral("Nein"));
    EXPECT_EQ(key("FensterVollBild"), QStringLiteral("Nein"));
    EXPECT_EQ(gnFensterModus, 0);

    // a small screen always opens windows full size
    desktop.screen = QSize(800, 600);
    // The box for full-size windows is still unticked from the step above; the small screen
    // overrides it when saving.
    p->PB_SAVEFENSTER();
    EXPECT_EQ(key("FensterVollBild"), QStringLiteral("Ja"));
    EXPECT_EQ(gnFensterModus, 2);
}

// A group the INI file did not take is not reported as saved.
TEST_F(OptionenTest, AnIniTheDiskWillNotWriteIsToldNotSaved)
{
    auto p = page();
    // All three folders are set to the data folder, so the expected warning can name its path
    // whichever of them is written first.
    for (SLESTANDARD* folder : {p->SE_BUCHDAT, p->SE_EXPORTDAT, p->SE_SICHERUNG})
        folder->setText(gcDatenPfad);
    p->SE_TAGE->setText(QStringLiteral("7"));
    const struct {
        QPushButton* button;
        QString warning;
    } cases[] = {{p->PB_SAVEFENSTER_BUTTON, QStringLiteral("Die neuen Werte konnten nicht in ")},
                 {p->PB_SAVESCHRIFT_BUTTON, QStringLiteral("Die neuen Werte konnten nicht in ")},
                 {p->PB_SAVEORDNER_BUTTON, QStringLiteral("Der Ordner ") + gcDatenPfad + " konnte nicht in "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        dialogs.clear();
        {
            // While this object lives, files with ".neu" in their name cannot be written. The
            // inner block ends it right after the click, so the checks below run with a normal
            // disk again.
            RefusingDisk disk({QStringLiteral(".neu")});
            c.button->click();
        }
        // Comparing the whole list rules out a success message after the warning. It also means
        // that the folder group gives one warning and not one for each of its three folders.
        EXPECT_EQ(dialogs.texts(), QStringList{c.warning + ini->FULLPATH() + QStringLiteral(" eingetragen werden!")});
        EXPECT_EQ(dialogs.texts(ui::BoxKind::Warning).size(), 1);
    }
}

TEST_F(OptionenTest, FontGroupChecksBothSizes)
{
    auto p = page();
    EXPECT_EQ(p->SE_FONTMAX->text(), QStringLiteral("10"));
    EXPECT_EQ(p->SE_FONTBROWSER->text(), QStringLiteral("9"));
    // the spinners write into their edits, within their ranges
    p->VS_FONTMAX->setValue(12);
    EXPECT_EQ(p->SE_FONTMAX->text(), QStringLiteral("12"));
    // Beyond the range of 8 to 12, so the spinner stays at 12 and the edit with it.
    p->VS_FONTMAX->setValue(20);
    EXPECT_EQ(p->SE_FONTMAX->text(), QStringLiteral("12"));
    p->VS_FONTBROWSER->setValue(7);
    EXPECT_EQ(p->SE_FONTBROWSER->text(), QStringLiteral("7"));

    struct Case {
        const char* max;
        const char* konstant;
        const char* message;
        const char* storedMax;
        const char* storedKonstant;
    };
    // The rows run in order on one page and one INI file, so a stored value can come from an
    // earlier row. The maximum is checked first and stored before the constant size is looked at:
    // 7 stops the save and leaves even the valid 12 unstored, while 11 is stored although the 6
    // after it is refused. In the third row "ab" counts as too small, and the 11 from the row
    // before remains.
    const Case cases[] = {
        {"7", "12", "Der Wert 8 ist minimal zulässig!", "", ""},
        {"11", "6", "Der Wert 7 ist minimal zulässig!", "11", ""},
        {"ab", "10", "Der Wert 8 ist minimal zulässig!", "11", ""},
        {"13", "10", "Der Wert 12 ist maximal zulässig!", "11", ""},
        {"10", "17", "Der Wert 16 ist maximal zulässig!", "10", ""},
        {"9", "14", "", "9", "14"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        p->CHB_FONTANPASS->setChecked(true);
        p->CHB_FONTBROWSER->setChecked(false);
        p->SE_FONTMAX->setText(QString::fromLatin1(c.max));
        p->SE_FONTBROWSER->setText(QString::fromLatin1(c.konstant));
        p->PB_SAVESCHRIFT_BUTTON->click();
        // The two switches are stored in each case, even when a size is refused.
        EXPECT_EQ(key("FontAnpass"), QStringLiteral("Ja")) << c.max;
        EXPECT_EQ(key("FontBrowser"), QStringLiteral("Nein")) << c.max;
        EXPECT_TRUE(glFontAnpass);
        EXPECT_EQ(key("FontMax"), QString::fromLatin1(c.storedMax)) << c.max;
        EXPECT_EQ(key("FontKonstant"), QString::fromLatin1(c.storedKonstant)) << c.max;
        // One box for each save: either the first warning or the success message, never both.
        ASSERT_EQ(dialogs.shown.size(), 1);
        if (*c.message) {
            EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Warning) << c.max;
            EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf8(c.message)) << c.max;
        } else {
            EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
        }
    }
    // The globals hold the sizes from the last row, the only one in which both passed.
    EXPECT_EQ(gnFontMax, 9);
    EXPECT_EQ(gnFontKonstant, 14);
}

TEST_F(OptionenTest, PrintSwitchesAreShownAndTakeEffectAtTheNextReport)
{
    auto p = page();
    // no keys: rows grey, no grid lines, no grey columns
    EXPECT_TRUE(p->CHB_ZEILEGRAU->isChecked());
    EXPECT_FALSE(p->CHB_GITTER->isChecked());
    EXPECT_FALSE(p->CHB_SPALTEGRAU->isChecked());

    // Both switches are set against their defaults, so the report can only show these values if it
    // read what was saved.
    p->CHB_GITTER->setChecked(true);
    p->CHB_ZEILEGRAU->setChecked(false);
    p->PB_SAVESCHRIFT();
    EXPECT_EQ(key("Gitter"), QStringLiteral("Ja"));
    EXPECT_EQ(key("ZeileGrau"), QStringLiteral("Nein"));
    EXPECT_EQ(key("SpalteGrau"), QStringLiteral("Nein"));

    installVelkaroReportEnvironment();
    print::setPrinterDeviceFactory([](QWidget*, print::PrintCallbacks* client) {
        return std::make_unique<print::FakePrinterDevice>(client);
    });
    // The smallest report that will do, one column and one row; it is run on a fake device and
    // only its two switches matter.
    RPTBARRAY report(nullptr, true, {{QStringLiteral("A"), QStringLiteral("C"), 5, 0, QString()}},
                     {{QStringLiteral("x")}});
    report.run();
    EXPECT_TRUE(report.lGitter);
    EXPECT_FALSE(report.lZeileGrau);
}

TEST_F(OptionenTest, SizeLabelsFollowTheWindowAndZoom)
{
    auto p = page();
    // Zero means that the page has not been zoomed yet.
    EXPECT_EQ(p->zoomedSize(), 0);
    window.resize(700, 450);
    p->SETWINSIZE();
    // The expected text comes from GETWINSIZE and not from the 700 by 450 above, so the test does
    // not depend on how the window measures itself.
    EXPECT_EQ(p->FT_WINWIDTH->text(), QString::number(window.GETWINSIZE().width()));
    EXPECT_EQ(p->FT_WINHEIGHT->text(), QString::number(window.GETWINSIZE().height()));
    p->PB_SAVEFENSTER();
    EXPECT_EQ(gnWinWidth, window.GETWINSIZE().width());
    EXPECT_EQ(gnWinHeight, window.GETWINSIZE().height());
    EXPECT_EQ(key("WinWidth"), QString::number(gnWinWidth));

    window.NEFONT = 10;
    const QIcon icon = p->PB_BUCHDAT_BUTTON->icon();
    // Taken before the zoom, because the spinner is to keep its font while labels, edits, boxes
    // and buttons go to 10.
    const QFont spinFont = p->VS_FONTMAX->font();
    p->ZOOMFONT();
    EXPECT_EQ(p->CHB_GITTER->font().pointSizeF(), 10);
    EXPECT_EQ(p->SE_AKTPWORT->font().pointSizeF(), 10);
    EXPECT_EQ(p->FT_TAGE->font().pointSizeF(), 10);
    EXPECT_EQ(p->PB_SAVEORDNER_BUTTON->font().pointSizeF(), 10);
    EXPECT_TRUE(p->GB_PASSWORT->font().bold());
    EXPECT_FALSE(p->PB_BUCHDAT_BUTTON->icon().isNull());
    EXPECT_EQ(p->VS_FONTMAX->font(), spinFont);
    EXPECT_NE(p->LOCKEDBMP->font().pointSizeF(), 10);
}

TEST_F(OptionenTest, FolderChoosersStartWhereTheyShouldAndTakeTheChosenFolder)
{
    ChooserDialogs choosers;
    // Takes the place of the fixture's dialogs for this test, since it records the question and
    // start folder of each chooser and plays back prepared answers.
    ui::Dialogs::setInstance(&choosers);
    auto p = page();
    p->show();
    EXPECT_EQ(p->SE_BUCHDAT->text(), gcDatenPfad);
    // the data chooser starts in the data folder whatever the field shows
    p->SE_BUCHDAT->setText(QStringLiteral(" /getippt "));
    // The blanks around the path must not reach the chooser: " /export " has to be asked for as
    // "/export".
    p->SE_EXPORTDAT->setText(QStringLiteral(" /export "));
    p->SE_SICHERUNG->setText(QStringLiteral(" /sicherung "));
    struct Case {
        QPushButton* button;
        QLineEdit* edit;
        QString asked;
    };
    const QList<Case> cases{
        {p->PB_BUCHDAT_BUTTON, p->SE_BUCHDAT, QStringLiteral("Ordner für die Velkaro-Daten festlegen|") + gcDatenPfad},
        {p->PB_EXPORTDAT_BUTTON, p->SE_EXPORTDAT, QStringLiteral("Ordner für die Velkaro-ExporDaten festlegen|/export")},
        {p->PB_SICHERUNG_BUTTON, p->SE_SICHERUNG, QStringLiteral("Ordner für die Datensicherung festlegen|/sicherung")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        const QString before = c.edit->text();
        choosers.asked.clear();
        // Two answers for two clicks: the empty one stands for a cancelled chooser, the second is
        // the chosen folder.
        choosers.fileAnswers = {QString(), root + QStringLiteral("neu")};
        // The focus is put on an unrelated field first. A cancelled chooser must leave it there,
        // and only an accepted folder moves it to the folder's edit.
        p->SE_TAGE->setFocus();
        c.button->click(); // cancelled
        EXPECT_EQ(c.edit->text(), before);
        EXPECT_EQ(p->focusWidget(), p->SE_TAGE);
        c.button->click();
        // Both clicks must ask with the same start folder, as the cancelled one changed nothing.
        EXPECT_EQ(choosers.asked, QStringList(2, c.asked));
        EXPECT_EQ(c.edit->text(), root + QStringLiteral("neu"));
        EXPECT_EQ(p->focusWidget(), c.edit);
    }
    EXPECT_TRUE(choosers.shown.isEmpty());
}

TEST_F(OptionenTest, PasswordSectionStates)
{
    {
        masterdata::UserService users;
        masterdata::UserDraft d;
        d.loginName = QStringLiteral("TULPE");
        ASSERT_TRUE(users.PB_NEUNUTZER(d));
    }
    goNutzerDB->GOTO(1);
    // The password is stored in its encoded form, and it differs from the login name, which the
    // test uses below as a wrong entry.
    EXPECT_TRUE(goNutzerDB->FIELDPUT(QStringLiteral("PassWort"), data::storedPassword(QStringLiteral("TULPE7"))));
    goNutzerDB->COMMIT();
    // Makes the user just created the current one. The page reads this number when it is built, so
    // it has to be set first.
    gcNutzerNr = QStringLiteral("01");

    auto p = page();
    p->show();
    EXPECT_EQ(p->FT_LOGINNAME->text(), QStringLiteral("TULPE"));
    EXPECT_TRUE(p->CHB_PASSWORT->isChecked());
    EXPECT_FALSE(p->CHB_PASSWORT->isEnabled());
    EXPECT_TRUE(p->LOCKEDBMP->isVisibleTo(p.get()));
    EXPECT_FALSE(p->UNLOCKEDBMP->isVisibleTo(p.get()));
    // While the section is locked only the current password can be typed; the edits for the new
    // one wait until it has been proved.
    EXPECT_TRUE(p->SE_AKTPWORT->isEnabled());
    EXPECT_FALSE(p->SE_NEUPWORT->isEnabled());
    EXPECT_FALSE(p->SE_BESTPWORT->isEnabled());
    EXPECT_EQ(p->SE_AKTPWORT->maxLength(), 20);
    EXPECT_EQ(p->SE_AKTPWORT->echoMode(), QLineEdit::Password);

    // The login name is the beginning of the password, so this also shows that a partly typed
    // password does not unlock. The check runs on each change of the text and needs no button.
    p->SE_AKTPWORT->setText(QStringLiteral("TULPE"));
    EXPECT_TRUE(p->LOCKEDBMP->isVisibleTo(p.get()));
    p->SE_AKTPWORT->setText(QStringLiteral("TULPE7"));
    EXPECT_FALSE(p->LOCKEDBMP->isVisibleTo(p.get()));
    EXPECT_TRUE(p->UNLOCKEDBMP->isVisibleTo(p.get()));
    // The edits change roles once the password matches: the current one is closed, the new one
    // opens and takes the focus.
    EXPECT_FALSE(p->SE_AKTPWORT->isEnabled());
    EXPECT_TRUE(p->SE_NEUPWORT->isEnabled());
    EXPECT_EQ(p->focusWidget(), p->SE_NEUPWORT);

    // Unticking the box while unlocked means that no password is wanted. The section stays
    // unlocked, but there is nothing to type, so both edits for a new password are closed.
    p->CHB_PASSWORT->click(); // unticked
    EXPECT_FALSE(p->CHB_PASSWORT->isChecked());
    EXPECT_TRUE(p->UNLOCKEDBMP->isVisibleTo(p.get()));
    EXPECT_FALSE(p->SE_NEUPWORT->isEnabled());
    EXPECT_FALSE(p->SE_BESTPWORT->isEnabled());
    p->PB_SAVEPASSWORT_BUTTON->click();
    // Goes to the record again to read what saving left there: the marker for "no password", not
    // an encoded empty text.
    goNutzerDB->GOTO(1);
    EXPECT_TRUE(data::isNoPasswordMarker(goNutzerDB->FIELDGET(QStringLiteral("PassWort")).toString()));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(OptionenTest, WithoutUsersThePasswordSectionIsOff)
{
    // With this number no user is signed in, so there is no name to show and no password to
    // change.
    gcNutzerNr = QStringLiteral("00");
    auto p = page();
    EXPECT_TRUE(p->FT_LOGINNAME->text().isEmpty());
    EXPECT_FALSE(p->CHB_PASSWORT->isChecked());
    // The element type is written out because the list mixes check box, edits and button, which
    // share only the base class QWidget.
    for (QWidget* w : std::initializer_list<QWidget*>{p->CHB_PASSWORT, p->SE_AKTPWORT, p->SE_NEUPWORT, p->SE_BESTPWORT,
                                                      p->PB_SAVEPASSWORT_BUTTON})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}
