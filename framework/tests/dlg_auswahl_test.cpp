/*
 * Tests the list choice and export dialogs by the number SHOW returns, their texts and their
 * initial state. No real user is needed: run() installs a hook that clicks the named controls
 * while the dialog is being executed, then hands back the result of SHOW. Tests that set globals
 * rely on TearDown to reset them.
 */
#include "framework/dlg_auswahl.h"
#include "framework/dlg_export.h"
#include "framework/globals.h"
#include "platform/testing/testenv.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

class ChoiceDialogTest : public VelkaroTest {
protected:
    void TearDown() override
    {
        resetGlobals();
        VelkaroTest::TearDown();
    }
    // Shows the dialog modally; the "user" presses `radio` (if any), then clicks `button`.
    int run(DIALOGWINDOW& d, const QString& button, const QString& radio = {})
    {
        // The hook must be in place before SHOW. It captures both names by value because it stays
        // installed after run() has returned.
        dialogs.onExec = [button, radio](QDialog* dlg) {
            // The radio button comes first, since the choice has to stand when the push button
            // ends the dialog.
            if (!radio.isEmpty())
                dlg->findChild<QRadioButton*>(radio)->click();
            if (button.isEmpty())
                dlg->reject(); // the close box
            else
                dlg->findChild<QPushButton*>(button)->click();
            return 0;
        };
        return d.SHOW();
    }
};

TEST_F(ChoiceDialogTest, ListChoiceAnswers)
{
    struct Case {
        QStringList captions; // empty: no SETUP
        QString radio;
        QString button;
        int result;
    };
    // PB_ANSICHT answers with the number of the choice and PB_DRUCKEN adds 3, so RB_2 gives 2 or
    // 5. Cancelling, closing and a dialog without SETUP all give 0.
    const Case cases[] = {
        {{"A", "", ""}, {}, "PB_ANSICHT", 1},
        {{"A", "", ""}, {}, "PB_DRUCKEN", 4},
        {{"A", "B", ""}, "RB_2", "PB_ANSICHT", 2},
        {{"A", "B", ""}, "RB_2", "PB_DRUCKEN", 5},
        {{"A", "B", "C"}, "RB_3", "PB_DRUCKEN", 6},
        {{"A", "B", "C"}, "RB_3", "PB_ABBRUCH", 0},
        {{"A", "B", "C"}, "RB_2", "", 0},
        {{}, {}, "PB_ANSICHT", 0},
        {{}, {}, "PB_DRUCKEN", 0},
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps an earlier choice from carrying over.
        DLG_AUSWAHL d;
        if (!c.captions.isEmpty())
            d.SETUP(c.captions[0], c.captions[1], c.captions[2]);
        EXPECT_EQ(run(d, c.button, c.radio), c.result) << c.captions.join(',').toStdString() << " " << c.button.toStdString();
    }
}

TEST_F(ChoiceDialogTest, ListChoiceLook)
{
    DLG_AUSWAHL d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Listenauswahl"));
    // With both properties off, Enter does not trigger a push button by default.
    for (auto* b : d.findChildren<QPushButton*>())
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
    // No choice is set before SETUP, which fits the 0 expected above for dialogs without it.
    for (const char* rb : {"RB_1", "RB_2", "RB_3"})
        EXPECT_FALSE(d.findChild<QRadioButton*>(QString::fromLatin1(rb))->isChecked());
    d.SETUP(QString(), QStringLiteral("B"), QStringLiteral("C"));
    auto* rb1 = d.findChild<QRadioButton*>(QStringLiteral("RB_1"));
    EXPECT_TRUE(rb1->isChecked());
    EXPECT_FALSE(rb1->isHidden()); // the first choice shows even without a caption
    EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("RB_3"))->text(), QStringLiteral("C"));
    DLG_AUSWAHL two;
    two.SETUP(QStringLiteral("A"), QString(), QString());
    EXPECT_TRUE(two.findChild<QRadioButton*>(QStringLiteral("RB_2"))->isHidden());
    EXPECT_TRUE(two.findChild<QRadioButton*>(QStringLiteral("RB_3"))->isHidden());
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("FIXEDTEXT1"))->text(), QStringLiteral("Wählen Sie bitte die Liste aus!"));
}

TEST_F(ChoiceDialogTest, ExportDialog)
{
    // Set before any dialog is built, because the file name label is checked before SHOW and must
    // already hold path, client and "BuchDat.dbf".
    gcExportPfad = path(QStringLiteral("ExportDat/"));
    gcMandant = QStringLiteral("K2");
    // Appending answers 5, overwriting 10; the empty name stands for the close box.
    const std::pair<QString, int> cases[] = {{"PB_HINZU", 5}, {"PB_NEU", 10}, {"PB_ABBRUCH", 0}, {"", 0}};
    for (const auto& [button, result] : cases) {
        DLG_EXPORT d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Export"));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("FT_DNAME"))->text(), gcExportPfad + QStringLiteral("K2BuchDat.dbf"));
        EXPECT_EQ(run(d, button), result) << button.toStdString();
    }
    DLG_EXPORT d;
    EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("PB_NEU"))->text(), QStringLiteral("alte Daten überschreiben"));
    EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("PB_HINZU"))->text(), QStringLiteral("neue Daten anfügen"));
}
