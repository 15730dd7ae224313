/*
 * Runs the calculator's dialog as a user would, through start-up, clicks, typed text and focus
 * changes, and checks the fields, the lists, the INI file and the message boxes. Most tests go
 * through start(), which performs the program's start-up and then builds the dialog without
 * entering its modal loop. What would reach the user or the desktop is read from the base
 * fixture's records, dialogs.shown and desktop.opened. These pile up within a test, so a test
 * clears them before it counts afresh. The expected texts are German number formats, which the
 * fixture fixes before each test.
 */
#include "calculator/seiten.h"
#include "calculator/tabdlg_talverona.h"
#include "calculator/talvero_app.h"

#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/slestandard.h"
#include "platform/os/paths.h"
#include "platform/testing/testenv.h"
#include "qstringprint.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The dialogs are locals of the test bodies, so they are destroyed before TearDown runs and before
// the app member goes.
class TalveroTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        // Pins the decimal comma, so that texts such as "15502,25" match whatever locale the
        // machine has.
        calc::applyNumberSettings(QLocale(QLocale::German, QLocale::Germany));
        os::setProgramFile(programDir + QStringLiteral("Talvero"));
    }

    // Holds only while the program keeps its files under the documents folder. The test for
    // removable drives spells out its own path.
    QString ini() const { return documents + QStringLiteral("Drumel/Talvero.INI"); }
    QString value(const QString& section, const QString& key) const
    {
        // A new reader is built for each call, so no test holds one across a start or a solve that
        // writes the file.
        return INIFILESPEC(ini()).GETSTRING(section, key);
    }
    // Compares the keys of one INI section with their texts.
    void expectValues(const char* section, std::initializer_list<std::pair<const char*, const char*>> values) const
    {
        // EXPECT lets the remaining keys be checked after a mismatch, and the streamed section and
        // key tell which one failed.
        for (const auto& [key, text] : values)
            EXPECT_EQ(value(section, key), text) << section << '/' << key;
    }
    QByteArray bytes(const QString& file) const
    {
        // A file that cannot be opened reads as empty. Two equal results therefore mean
        // "unchanged" only where the test has also shown that the file exists.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Start-up and the dialog, without running it.
    std::unique_ptr<TABDLG_TALVERONA> start()
    {
        // Start-up must come before the dialog is built. Calling start() again in one test repeats
        // both steps on the same app and INI file, which stands for a later start of the program.
        app.startUp();
        return std::make_unique<TABDLG_TALVERONA>();
    }
    static void leave(QWidget* edit)
    {
        // Sending the event directly needs neither a visible window nor real focus. sendEvent()
        // returns after the handlers have run, so the event can live on the stack.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    // Every field text, the list's rows and the INI file, to prove nothing changed.
    QStringList state(DLG_TABFINANZDAT* page) const
    {
        // The object name in front of each text shows which field differs when two states are
        // compared.
        QStringList s;
        for (auto* e : page->findChildren<SLESTANDARD*>())
            s << e->objectName() + QLatin1Char('=') + e->text();
        s << QString::number(page->oDCLV_DATEN->ITEMCOUNT());
        // The list counts its rows from 1, while text(0) is Qt's own column index, which starts at
        // 0.
        for (int i = 1; i <= page->oDCLV_DATEN->ITEMCOUNT(); ++i)
            s << page->oDCLV_DATEN->GETITEMATTRIBUTES(i)->text(0);
        s << QString::fromUtf8(bytes(ini()));
        return s;
    }

    APP app;
};

TEST_F(TalveroTest, FirstStartWritesEverySectionAndOpensOnSavings)
{
    auto dlg = start();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Talverona"));
    EXPECT_FALSE(dlg->windowIcon().isNull());
    // The window keeps the size its pages are laid out for.
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowMaximizeButtonHint);
    QTabWidget* tabs = dlg->oDCTABCONTROL;
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral(" Sparen "));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral(" Bankrente "));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral(" Kredit "));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral(" Info "));
    EXPECT_EQ(tabs->currentWidget(), dlg->sparen());

    expectValues("Sparen", {{"Zins", "5,000"}, {"Dauer", "10,000"}, {"Rate", "100,00"}, {"Anfang", "0,00"},
                            {"Zahlung", "monatlich"}});
    DLG_TABSPAREN* s = dlg->sparen();
    // Each year adds 1200 of payments and 32.50 simple interest on them (100 * 5 % * 78/12). Over
    // ten years this gives 1232.50 * (1.05^10 - 1) / 0.05 = 15502.25, of which 12000 was paid in
    // and 3502.25 is interest.
    EXPECT_EQ(s->oDCSE_KAPITAL->text(), "15502,25");
    EXPECT_EQ(s->oDCSE_ZINSWERT->text(), "3502,25");
    // The part of the interest above simple interest: 100 * 5 % / 12 * (1 + 2 + ... + 120) =
    // 3025.00, and 3502.25 - 3025.00 = 477.25.
    EXPECT_EQ(s->oDCSE_ZINSESZINS->text(), "477,25");
    // 120 month rows and 10 year sums.
    EXPECT_EQ(s->oDCLV_DATEN->ITEMCOUNT(), 130);
    EXPECT_EQ(s->oDCPB_KAPITAL->text(), "Endkapital");
    EXPECT_EQ(s->oDCFT_RESTSCHULD->text(), "Anfangskapital");
    // Colour 4 marks the value a solve has computed, colour 1 a value to be typed. After a payment
    // solve the payment field carries the 4.
    EXPECT_EQ(calc::textFarbe(s->oDCSE_KAPITAL), 4);
    EXPECT_EQ(calc::textFarbe(s->oDCSE_RATE), 1);

    expectValues("Bankrente", {{"Anfangskapital", "0,00"}, {"Zins", "5,000"}, {"Dauer", "10,00"}, {"Rate", "0,00"},
                               {"Zahlung", "monatlich"}});
    // With payment and end value at 0 the capital is 0 as well. A solve writes a whole amount
    // without decimals, unlike the "0,00" in the INI file.
    EXPECT_EQ(dlg->bankrente()->oDCSE_KAPITAL->text(), "0");

    expectValues("Kredit", {{"Kredit", "50000,00"}, {"Zins", "6,000"}, {"Dauer", "10,00"}, {"Restschuld", "0,41"},
                            {"Zahlung", "monatlich"}});
    DLG_TABKREDIT* k = dlg->kredit();
    // The exact annuity is about 555.1025. Paying 555.10 falls a quarter of a cent short each
    // month, which with interest leaves 0.41 after 120 months.
    EXPECT_EQ(k->oDCSE_RATE->text(), "555,10");
    EXPECT_EQ(k->oDCSE_RESTSCHULD->text(), "0,41");
    // A year's payments are 12 * 555.10 = 6661.20, or 13.32 % of 50000. Less 6 % interest, 7.32 %
    // is left as initial repayment.
    EXPECT_EQ(k->oDCSE_ZINSESZINS->text(), "7,32 %");
    // Paid 120 * 555.10 = 66612.00, less the loan of 50000, plus the 0.41 still owed.
    EXPECT_EQ(k->oDCSE_ZINSWERT->text(), "16612,41");
    EXPECT_EQ(k->oDCLV_DATEN->ITEMCOUNT(), 130);

    const QString daten = value(QStringLiteral("Runtime"), QStringLiteral("Daten"));
    EXPECT_EQ(daten, documents + QStringLiteral("Drumel/Talvero/"));
    EXPECT_TRUE(QDir(daten).exists());

    // A second start rewrites nothing.
    const QByteArray before = bytes(ini());
    // Without the reset the old dialog would still be alive while the new one is built, because
    // the assignment in the next line destroys it last.
    dlg.reset();
    dlg = start();
    // Comparing bytes also catches a value that is merely written in another format.
    EXPECT_EQ(bytes(ini()), before);
}

TEST_F(TalveroTest, StartRunsTheModalDialogUntilItEnds)
{
    QString shown;
    // Stands in for the modal loop. If no dialog of the expected type is run, the text stays empty
    // and the check of the tab fails.
    dialogs.onExec = [&](QDialog* d) {
        auto* t = qobject_cast<TABDLG_TALVERONA*>(d);
        if (t)
            shown = t->oDCTABCONTROL->tabText(t->oDCTABCONTROL->currentIndex());
        return 0;
    };
    EXPECT_EQ(app.START(), 0);
    EXPECT_EQ(shown, QStringLiteral(" Sparen "));
    // START() must not leave the global INI pointer set once the dialog has ended.
    EXPECT_EQ(goIniDatei, nullptr);
}

TEST_F(TalveroTest, RemovableDriveOrDbgPathKeepsEverythingInTheProgramFolder)
{
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        // Empties the folder, so that the second variant cannot pass on files the first one left
        // there.
        QDir(programDir).removeRecursively();
        QDir().mkpath(programDir);
        if (variant == 0) {
            os::setRemovableOverride(1);
        } else {
            // The drive counts as fixed here, so the ".dbg" in the path alone has to bring the
            // result.
            os::setRemovableOverride(0);
            os::setProgramFile(root + QStringLiteral("build.dbg/Talvero"));
        }
        app.startUp();
        EXPECT_TRUE(QFile::exists(programDir + QStringLiteral("Talvero.INI")));
        EXPECT_TRUE(QDir(programDir + QStringLiteral("Talvero")).exists());
        EXPECT_EQ(INIFILESPEC(programDir + QStringLiteral("Talvero.INI")).GETSTRING("Runtime", "Daten"),
                  programDir + QStringLiteral("Talvero/"));
        EXPECT_FALSE(QDir(documents + QStringLiteral("Drumel")).exists());
    }
}

TEST_F(TalveroTest, DataFolderKeptWhenItExistsAndReplacedWhenItIsGone)
{
    // The INI file lies in this folder, which no start has created yet, so the test makes it
    // before writing the entry.
    QDir().mkpath(documents + QStringLiteral("Drumel"));
    const QString own = root + QStringLiteral("eigene");
    QDir().mkpath(own);
    INIFILESPEC(ini()).WRITESTRING("Runtime", "Daten", own);
    app.startUp();
    // The entry stays exactly as written, without a slash being added, and the default folder is
    // not created beside it.
    EXPECT_EQ(value("Runtime", "Daten"), own);
    EXPECT_FALSE(QDir(documents + QStringLiteral("Drumel/Talvero")).exists());

    // This folder is never created. Start-up must fall back to the default one and must not create
    // the lost one again.
    INIFILESPEC(ini()).WRITESTRING("Runtime", "Daten", root + QStringLiteral("weg/"));
    app.startUp();
    EXPECT_EQ(value("Runtime", "Daten"), documents + QStringLiteral("Drumel/Talvero/"));
    EXPECT_TRUE(QDir(documents + QStringLiteral("Drumel/Talvero")).exists());
    EXPECT_FALSE(QDir(root + QStringLiteral("weg")).exists());
}

TEST_F(TalveroTest, TimingSwitchEmptiesTheListAndChangesItsColumns)
{
    auto dlg = start();
    DLG_TABBANKRENTE* b = dlg->bankrente();
    // Ticked before the switch, to show further down that the hidden box keeps its state.
    b->oDCCHB_NURJAHR->setChecked(true);
    b->oDCRB_JAHR->click();
    EXPECT_EQ(b->oDCPB_RATE->text(), "Jahresrate");
    // isHidden() is needed because the dialog is never shown here: isVisible() would be false for
    // every widget, hidden by the page or not.
    EXPECT_TRUE(b->oDCCHB_NURJAHR->isHidden());
    EXPECT_EQ(b->oDCLV_DATEN->ITEMCOUNT(), 0);
    // Yearly payments need no month column. It drops out, the year moves up to column 1, and 8
    // columns become 7.
    EXPECT_EQ(b->oDCLV_DATEN->COLUMNCOUNT(), 7);
    EXPECT_EQ(b->oDCLV_DATEN->GETCOLUMN(1)->NAMESYM(), "JAHR");
    EXPECT_EQ(b->oDCLV_DATEN->GETCOLUMN(2)->CAPTION(), "Jahresrate");
    EXPECT_EQ(b->oDCFT_ZAHLUNG->text(), "Ratenzahlung am Jahresende, Zinsen am Jahresende");
    b->oDCRB_MONAT->click();
    EXPECT_EQ(b->oDCPB_RATE->text(), "Monatsrate");
    EXPECT_FALSE(b->oDCCHB_NURJAHR->isHidden());
    EXPECT_TRUE(b->oDCCHB_NURJAHR->isChecked());
    EXPECT_EQ(b->oDCLV_DATEN->GETCOLUMN(1)->NAMESYM(), "MONAT");
    EXPECT_EQ(b->oDCLV_DATEN->COLUMNCOUNT(), 8);
    // Clicking the pressed button empties a filled list too.
    b->PB_KAPITAL();
    EXPECT_GT(b->oDCLV_DATEN->ITEMCOUNT(), 0);
    b->oDCRB_MONAT->click();
    EXPECT_EQ(b->oDCLV_DATEN->ITEMCOUNT(), 0);
}

TEST_F(TalveroTest, OnlyYearValuesRelistWithoutSaving)
{
    auto dlg = start();
    DLG_TABKREDIT* k = dlg->kredit();
    const QByteArray before = bytes(ini());
    k->oDCSE_RESTSCHULD->setText("999");
    k->oDCCHB_NURJAHR->click();
    // The 120 month rows drop out and the 10 year sums remain.
    EXPECT_EQ(k->oDCLV_DATEN->ITEMCOUNT(), 10);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(k->oDCLV_DATEN->GETITEMATTRIBUTES(i)->GETTEXT("MONAT"), "Summe");
    // The list writes its own rest debt over the typed one.
    EXPECT_EQ(k->oDCSE_RESTSCHULD->text(), "0,41");
    EXPECT_EQ(bytes(ini()), before);
}

TEST_F(TalveroTest, LoanPresetControls)
{
    auto dlg = start();
    DLG_TABKREDIT* k = dlg->kredit();
    EXPECT_FALSE(k->oDCCHB_TILGUNG->isHidden());
    EXPECT_EQ(k->oDCFT_ZINSESZINS->text(), "Anfangstilgung");
    EXPECT_TRUE(k->oDCSE_ZINSESZINS->isReadOnly());
    // With the preset on, the two fields swap roles: the repayment takes input and the rest debt
    // only shows a result.
    k->oDCCHB_TILGUNG->click();
    EXPECT_FALSE(k->oDCSE_ZINSESZINS->isReadOnly());
    EXPECT_TRUE(k->oDCSE_RESTSCHULD->isReadOnly());
    EXPECT_EQ(calc::textFarbe(k->oDCSE_ZINSESZINS), 1);
    EXPECT_EQ(calc::textFarbe(k->oDCSE_RESTSCHULD), 0);
    // Choosing the one-off payment hides the preset controls and also unticks the box, since
    // otherwise the rest debt would stay locked with no visible way to free it.
    k->oDCRB_EINMALIG->click();
    EXPECT_TRUE(k->oDCFT_ZINSESZINS->isHidden());
    EXPECT_TRUE(k->oDCSE_ZINSESZINS->isHidden());
    EXPECT_TRUE(k->oDCCHB_TILGUNG->isHidden());
    EXPECT_FALSE(k->oDCCHB_TILGUNG->isChecked());
    EXPECT_FALSE(k->oDCSE_RESTSCHULD->isReadOnly());
    // Going back shows the controls again but does not bring the preset back.
    k->oDCRB_MONAT->click();
    EXPECT_FALSE(k->oDCFT_ZINSESZINS->isHidden());
    EXPECT_FALSE(k->oDCSE_ZINSESZINS->isHidden());
    EXPECT_FALSE(k->oDCCHB_TILGUNG->isHidden());
    EXPECT_FALSE(k->oDCCHB_TILGUNG->isChecked());
}

TEST_F(TalveroTest, PresetServesOnlyThePaymentSolve)
{
    auto dlg = start();
    DLG_TABKREDIT* k = dlg->kredit();
    const QString notice = QStringLiteral("Die Vorgabe der Tilgung ist nur bei der Berechnung der Rate möglich!");
    for (const char* button : {"PB_KAPITAL", "PB_LAUFZEIT", "PB_ZINSSATZ"}) {
        SCOPED_TRACE(button);
        dialogs.clear();
        k->oDCCHB_TILGUNG->click();
        // click() toggles, so each round relies on the one before having unticked the box. If it
        // had not, this click would turn the preset off.
        ASSERT_TRUE(k->oDCCHB_TILGUNG->isChecked());
        k->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        // At least one box: the notice has to come first, and a box after it is allowed. ASSERT
        // protects the access to shown[0].
        ASSERT_GE(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
        EXPECT_EQ(dialogs.shown[0].title, "Achtung");
        EXPECT_EQ(dialogs.shown[0].text, notice);
        EXPECT_FALSE(k->oDCCHB_TILGUNG->isChecked());
        // The rest debt can be typed again.
        EXPECT_FALSE(k->oDCSE_RESTSCHULD->isReadOnly());
    }
    // The payment button keeps the preset and solves from it: 100000 at 4 %,
    // 2 % repayment a year gives 6000 and the schedule's rest after 10 years.
    dialogs.clear();
    k->oDCRB_JAHR->click();
    k->oDCSE_KAPITAL->setText("100000");
    k->oDCSE_ZINSSATZ->setText("4");
    k->oDCSE_LAUFZEIT->setText("10");
    k->oDCCHB_TILGUNG->click();
    k->oDCSE_ZINSESZINS->setText("2");
    k->oDCPB_RATE->click();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(k->oDCCHB_TILGUNG->isChecked());
    // 4 % interest and 2 % repayment make 6 % of 100000.
    EXPECT_EQ(k->oDCSE_RATE->text(), "6000");
    // One cent below the closed formula's 75987.79, because the schedule rounds each year's
    // interest to cents.
    EXPECT_EQ(k->oDCSE_RESTSCHULD->text(), "75987,78");
    EXPECT_EQ(value("Kredit", "Restschuld"), "75987,78");
    EXPECT_EQ(calc::textFarbe(k->oDCSE_RATE), 4);
}

// An end balance below 0 that the page wrote itself (6793,40 a year leaves
// -0,01) is no typed value: it solves again, and the saved one starts.
TEST_F(TalveroTest, AnEndBalanceThePageWroteBelowZeroSolvesAgain)
{
    const QString negativ = QStringLiteral("Die Vorgabe negativer Werte ist nicht zulässig!");
    {
        auto dlg = start();
        DLG_TABKREDIT* k = dlg->kredit();
        k->oDCRB_JAHR->click();
        // The start has left 0,41 in this field, and the solve would aim at that.
        k->oDCSE_RESTSCHULD->setText("0");
        k->oDCPB_RATE->click();
        ASSERT_EQ(k->oDCSE_RESTSCHULD->text(), "-0,01");
        ASSERT_EQ(value("Kredit", "Restschuld"), "-0,01");
        dialogs.clear();
        // The field now holds -0,01, which would be refused if it had been typed.
        k->oDCPB_RATE->click();
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_EQ(value("Kredit", "Restschuld"), "-0,01");

        DLG_TABBANKRENTE* b = dlg->bankrente();
        b->oDCRB_JAHR->click();
        b->oDCSE_RATE->setText("3600");
        b->oDCSE_ZINSSATZ->setText("4");
        b->oDCSE_LAUFZEIT->setText("5");
        // The capital becomes 16026.56, and its schedule ends one cent below 0. The next click
        // then solves for the payment with that same -0,01 as end value.
        b->oDCPB_KAPITAL->click();
        ASSERT_EQ(b->oDCSE_RESTSCHULD->text(), "-0,01");
        b->oDCPB_RATE->click();
        EXPECT_TRUE(dialogs.shown.isEmpty());
        // A negative value typed in is still refused.
        b->oDCSE_RESTSCHULD->setText("-0,02");
        b->oDCPB_KAPITAL->click();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].text, negativ);
    }
    // Drops the refusal above, so that the check after the new start sees only boxes from that
    // start.
    dialogs.clear();
    auto dlg = start();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The yearly timing was saved with the values: one row a year makes 10, where monthly payments
    // would give 130.
    EXPECT_EQ(dlg->kredit()->oDCLV_DATEN->ITEMCOUNT(), 10);
}

TEST_F(TalveroTest, LeavingAFieldReformatsItAndSpellsOutTheTerm)
{
    auto dlg = start();
    DLG_TABSPAREN* s = dlg->sparen();
    s->oDCSE_RATE->setText("(100+50)*12");
    leave(s->oDCSE_RATE);
    // The field evaluates arithmetic: (100 + 50) * 12 = 1800. Amounts get two decimals, rate and
    // term three.
    EXPECT_EQ(s->oDCSE_RATE->text(), "1800,00");
    s->oDCSE_ZINSSATZ->setText("7");
    leave(s->oDCSE_ZINSSATZ);
    EXPECT_EQ(s->oDCSE_ZINSSATZ->text(), "7,000");
    s->oDCSE_LAUFZEIT->setText("12,5");
    leave(s->oDCSE_LAUFZEIT);
    EXPECT_EQ(s->oDCSE_LAUFZEIT->text(), "12,500");
    // Half a year is 0.5 * 12 = 6 months. The blank at the end belongs to the text.
    EXPECT_EQ(s->oDCSE_LAUFZEIT->toolTip(), "12 Jahre 6 Monate ");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The mask lets the point through, but a point for thousands is an input error. The text stays
    // as typed for the user to correct.
    s->oDCSE_RATE->setText("1.234,5");
    leave(s->oDCSE_RATE);
    EXPECT_EQ(s->oDCSE_RATE->text(), "1.234,5");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Fehler");
    // Nothing is solved by leaving a field.
    EXPECT_EQ(s->oDCSE_KAPITAL->text(), "15502,25");
    // The amount fields take only the calculator's characters.
    EXPECT_EQ(s->oDCSE_RATE->MASKE(), QStringLiteral("1234567890,.+-*/()"));
    EXPECT_EQ(s->oDCSE_ZINSWERT->MASKE(), QString());
    EXPECT_TRUE(s->oDCSE_ZINSWERT->isReadOnly());
}

TEST_F(TalveroTest, AfterAnInputErrorTheNextKeysCorrectTheFieldInError)
{
    auto dlg = start();
    dlg->show();
    dlg->activateWindow();
    // The test depends on real keyboard focus, so it cannot go on until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    DLG_TABKREDIT* k = dlg->kredit();
    dlg->oDCTABCONTROL->setCurrentWidget(k);
    const QString zins = k->oDCSE_ZINSSATZ->text();
    k->oDCSE_KAPITAL->setFocus();
    k->oDCSE_KAPITAL->selectAll();
    // Every character passes the field's mask, so the error shows only when the expression is
    // evaluated.
    QTest::keyClicks(k->oDCSE_KAPITAL, QStringLiteral("2+*3"));
    // Tab on to the next field: the box, and the focus comes back.
    QTest::keyClick(k->oDCSE_KAPITAL, Qt::Key_Tab);
    // Lets pending events run before the focus is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Fehler");
    EXPECT_EQ(QApplication::focusWidget(), k->oDCSE_KAPITAL);
    EXPECT_EQ(k->oDCSE_KAPITAL->selectedText(), QStringLiteral("2+*3"));
    // A window manager hands the activation back after the box has gone:
    // that is no new entering of the field, the wrong value stays selected.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(k->oDCSE_KAPITAL, &back);
    EXPECT_EQ(k->oDCSE_KAPITAL->selectedText(), QStringLiteral("2+*3"));
    // The keys go to whichever widget has the focus, not to the capital field by name. Had the
    // focus moved on, the digits would land elsewhere, and the last check guards the interest
    // field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20000"));
    EXPECT_EQ(k->oDCSE_KAPITAL->text(), QStringLiteral("20000"));
    EXPECT_EQ(k->oDCSE_ZINSSATZ->text(), zins);
}

TEST_F(TalveroTest, RefusedSolveChangesNothing)
{
    auto dlg = start();
    DLG_TABBANKRENTE* b = dlg->bankrente();
    b->oDCSE_RATE->setText("500");
    // Solves once with valid input, so the page holds results that a refused solve could damage.
    b->PB_KAPITAL();
    b->oDCSE_ZINSSATZ->setText("-1");
    // Taken after the -1 is typed, so the comparison also demands that the wrong input stays in
    // the field.
    const QStringList before = state(b);
    dialogs.clear();
    b->oDCPB_KAPITAL->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Warning);
    EXPECT_EQ(dialogs.shown[0].title, "Eingabefehler");
    EXPECT_EQ(dialogs.shown[0].text, "Die Vorgabe negativer Werte ist nicht zulässig!");
    EXPECT_EQ(state(b), before);
    // The same on the savings page.
    DLG_TABSPAREN* s = dlg->sparen();
    s->oDCSE_LAUFZEIT->setText("150");
    const QStringList saved = state(s);
    s->oDCPB_RATE->click();
    // The box from the annuity page is still recorded, so the newest entry is the one to check.
    EXPECT_EQ(dialogs.shown.last().text, "Die Laufzeit muss zwischen 0 und 100 Jahren liegen!");
    EXPECT_EQ(state(s), saved);
}

TEST_F(TalveroTest, SavingsSolvesWriteTheFieldAndSave)
{
    auto dlg = start();
    DLG_TABSPAREN* s = dlg->sparen();
    s->oDCSE_RESTSCHULD->setText("500");
    s->oDCSE_ZINSSATZ->setText("3");
    s->oDCSE_LAUFZEIT->setText("2,6");
    s->oDCSE_KAPITAL->setText("2200");
    s->oDCPB_RATE->click();
    EXPECT_EQ(s->oDCSE_RATE->text(), "51,12");
    // The payment is rounded to cents, so the page replaces the wished 2200 with the amount that
    // 51,12 really reaches.
    EXPECT_EQ(s->oDCSE_KAPITAL->text(), "2200,12");
    EXPECT_EQ(value("Sparen", "Rate"), "51,12");
    EXPECT_EQ(calc::textFarbe(s->oDCSE_RATE), 4);
    // The rate solve does not save.
    s->oDCSE_KAPITAL->setText("2300");
    s->oDCPB_ZINSSATZ->click();
    EXPECT_NE(s->oDCSE_ZINSSATZ->text(), "3,000");
    // The 3,000 comes from the payment solve above. The rate solve has changed the field but not
    // the file.
    EXPECT_EQ(value("Sparen", "Zins"), "3,000");
}

TEST_F(TalveroTest, ManualOpensOnHelpOrIsReportedMissing)
{
    auto dlg = start();
    dlg->HELPREQUEST();
    ASSERT_EQ(dialogs.shown.size(), 1);
    const QString path = programDir + QStringLiteral("Talverona.pdf");
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Das Dokument \r\n") + path + QStringLiteral("\r\nwurde nicht gefunden"));
    EXPECT_TRUE(desktop.opened.isEmpty());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A stub is enough, since the file is only handed to the fixture's desktop, which records the
    // path.
    f.write("%PDF-1.4\n");
    f.close();
    dialogs.clear();
    dlg->show();
    dlg->activateWindow();
    QApplication::setActiveWindow(dlg.get());
    QTest::keyClick(dlg->sparen()->oDCSE_RATE, Qt::Key_F1);
    dlg->HELPREQUEST();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // One entry comes from the F1 key pressed in a field, the other from the direct call.
    EXPECT_EQ(desktop.opened, (QStringList{path, path}));

    // No viewer on the machine: said, with the file's place.
    desktop.openResult = false;
    dlg->HELPREQUEST();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    // Checks for the path separately, because the next line compares with the text function itself
    // and would not notice a path missing there.
    EXPECT_TRUE(dialogs.shown[0].text.contains(path));
    EXPECT_EQ(dialogs.shown[0].text, os::noViewerText(path));
}

TEST_F(TalveroTest, InfoPageAndRowShading)
{
    auto dlg = start();
    DLG_TABINFO* info = dlg->info();
    EXPECT_EQ(info->findChild<QLabel*>("FT_Z1")->text(), "Talverona");
    EXPECT_EQ(info->findChild<QLabel*>("FT_Z3")->text(), "Version 2.8-3.1");
    EXPECT_EQ(info->palette().color(QPalette::Window), QColor(255, 215, 0));

    DLG_TABBANKRENTE* b = dlg->bankrente();
    b->oDCRB_JAHR->click();
    b->oDCSE_LAUFZEIT->setText("3");
    b->oDCSE_RATE->setText("100");
    b->PB_KAPITAL();
    LISTVIEW* lv = b->oDCLV_DATEN;
    ASSERT_EQ(lv->ITEMCOUNT(), 3);
    lv->clearSelection();
    // Selection and current item would be painted over the row colours that are measured below.
    lv->setCurrentItem(nullptr);
    dlg->resize(900, 600);
    dlg->oDCTABCONTROL->setCurrentWidget(b);
    dlg->show();
    // The rows must be laid out and painted before the grab, or the rectangles and pixels would
    // mean nothing.
    QApplication::processEvents();
    const QImage shot = lv->viewport()->grab().toImage();
    auto colourOf = [&](int item) {
        const QRect r = lv->visualItemRect(lv->GETITEMATTRIBUTES(item));
        // One pixel inside the left edge at half height, to hit the background and not the text.
        return QColor(shot.pixel(r.left() + 1, r.center().y()));
    };
    // Shading alternates, beginning with the first row, so rows 1 and 3 match and row 2 has the
    // light colour.
    EXPECT_EQ(colourOf(1), DLG_TABFINANZDAT_FRM::shadedRowColour());
    EXPECT_EQ(colourOf(2), QColor(255, 255, 220));
    EXPECT_EQ(colourOf(3), DLG_TABFINANZDAT_FRM::shadedRowColour());
    // Saves a picture of each tab only when the variable names a folder. save() does not create
    // that folder, and its result does not affect the test.
    if (const QString dir = qEnvironmentVariable("TALVERO_SCREENSHOTS"); !dir.isEmpty()) {
        for (int i = 0; i < 4; ++i) {
            dlg->oDCTABCONTROL->setCurrentIndex(i);
            QApplication::processEvents();
            dlg->grab().save(dir + QStringLiteral("/tab%1.png").arg(i));
        }
    }
}

} // namespace
