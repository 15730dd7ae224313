/*
 * Drives the dialog that opens another client, or a new or old training copy of one, through its
 * own widgets and checks what it enables, asks and finally opens. Tests queue their answers in
 * dialogs before the click that raises a question, because the box is answered while that click is
 * still being handled. Afterwards they read the outcome from shared state: gcMandant for the open
 * client, shell.children for the windows left, and RESULT for how the dialog ended, 1 after a
 * switch and 0 otherwise.
 */
#include "../../data/tests/clientfixture.h"
#include "fakeshell.h"

#include "masterdata/dlg_mandantopen.h"
#include "platform/os/paths.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

class MandantOpenTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        gcErlaubnis = QStringLiteral("111111");
        {
            // The inner scope ends this table object before open() starts switching clients.
            MANDANTDB clients;
            addRow(clients, {{"ID", QStringLiteral("1")}, {"Benennung", QStringLiteral("Familie Berger")}});
            addRow(clients, {{"ID", QStringLiteral("2")}, {"Benennung", QStringLiteral("Verein")}});
        }
        // M1 is opened last and so is the current client when a test starts; the expectations of
        // M1 and "Familie Berger" rest on this order.
        open(QStringLiteral("M2"));
        open(QStringLiteral("M1"));
    }
    static QString checked(DLG_MANDANTOPEN& d)
    {
        // Each checked button adds its name, so one comparison also proves the others are off: two
        // checked would read "OrginalNeu", none gives an empty string.
        QString out;
        if (d.RB_ORGINAL->isChecked())
            out += QStringLiteral("Orginal");
        if (d.RB_COPYNEU->isChecked())
            out += QStringLiteral("Neu");
        if (d.RB_COPYALT->isChecked())
            out += QStringLiteral("Alt");
        return out;
    }
    void choose(DLG_MANDANTOPEN& d, int row)
    {
        // Setting the row from code emits the list's selection signals, so the dialog can react as
        // to a user's pick; setting the row that is already current emits nothing.
        d.LB_MANDANT->setCurrentRow(row);
    }
    FakeShell shell;
};

TEST_F(MandantOpenTest, StartsOnTheOpenClientWithOpenDisabled)
{
    DLG_MANDANTOPEN d(&shell);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Mandant Öffnen"));
    EXPECT_EQ(d.FT_MANDANT->text(), QStringLiteral("Familie Berger"));
    ASSERT_EQ(d.LB_MANDANT->count(), 3); // the sample client's record too
    EXPECT_EQ(d.LB_MANDANT->currentItem()->text(), QStringLiteral("Familie Berger"));
    EXPECT_EQ(checked(d), QStringLiteral("Orginal"));
    // The original of client 1 is already open, so there is nothing to switch to until the kind of
    // copy or the row changes.
    EXPECT_FALSE(d.PB_OK_BUTTON->isEnabled());
    EXPECT_FALSE(d.PB_KOPIE_BUTTON->isEnabled());
    // no copy of client 1 yet
    EXPECT_FALSE(d.RB_COPYALT->isEnabled());

    // a new training copy of the open client may be made
    d.RB_COPYNEU->click();
    EXPECT_EQ(checked(d), QStringLiteral("Neu"));
    EXPECT_TRUE(d.PB_OK_BUTTON->isEnabled());
    d.RB_ORGINAL->click();
    EXPECT_FALSE(d.PB_OK_BUTTON->isEnabled());

    // another client
    choose(d, 2);
    EXPECT_EQ(d.LB_MANDANT->currentItem()->text(), QStringLiteral("Verein"));
    EXPECT_TRUE(d.PB_OK_BUTTON->isEnabled());
    EXPECT_FALSE(d.PB_KOPIE_BUTTON->isEnabled());
}

TEST_F(MandantOpenTest, OpenAsksBeforeClosingTheWindows)
{
    shell.children = 2;
    DLG_MANDANTOPEN d(&shell);
    choose(d, 2);
    dialogs.answers = {false};
    d.PB_OK_BUTTON->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Question);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Mandant öffnen"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Beim Öffnen eines anderen Mandanten\r\nwerden alle Fenster geschlossen"
                                                    "\r\n\r\nMandant wirklich öffnen ?"));
    EXPECT_EQ(shell.children, 2);
    EXPECT_EQ(gcMandant, QStringLiteral("M1"));
    EXPECT_EQ(d.RESULT(), 0);

    // The No left the dialog usable, so the same instance is clicked again and now has to carry
    // the switch through, down to the ini entry.
    dialogs.answers = {true};
    d.PB_OK_BUTTON->click();
    EXPECT_EQ(shell.children, 0);
    EXPECT_EQ(gcMandant, QStringLiteral("M2"));
    EXPECT_EQ(goIniDatei->GETSTRING(QStringLiteral("Runtime"), QStringLiteral("Mandant")), QStringLiteral("M2"));
    ASSERT_TRUE(goEADB);
    EXPECT_EQ(d.RESULT(), 1);
}

TEST_F(MandantOpenTest, NewCopyThenOldCopyAndBack)
{
    {
        DLG_MANDANTOPEN d(&shell);
        d.RB_COPYNEU->click();
        dialogs.answers = {false};
        d.PB_OK_BUTTON->click();
        EXPECT_EQ(dialogs.shown.last().title, QStringLiteral("Kopie erstellen"));
        EXPECT_EQ(gcMandant, QStringLiteral("M1"));
        ASSERT_TRUE(goEADB); // still usable after No
        dialogs.answers = {true};
        d.PB_OK_BUTTON->click();
        EXPECT_EQ(gcMandant, QStringLiteral("K1"));
        EXPECT_EQ(d.RESULT(), 1);
    }
    EXPECT_TRUE(os::fileExists(dataRoot + QStringLiteral("Mandant_K1/K1EADB.DBF")));

    // the copy is open: "Orginal" preselected, the copy can be taken over
    DLG_MANDANTOPEN d(&shell);
    EXPECT_EQ(checked(d), QStringLiteral("Orginal"));
    EXPECT_TRUE(d.RB_COPYALT->isEnabled());
    EXPECT_TRUE(d.PB_OK_BUTTON->isEnabled());
    EXPECT_TRUE(d.PB_KOPIE_BUTTON->isEnabled());
    // The old copy is what is open now, so it can be neither opened again nor taken over while it
    // is the choice.
    d.RB_COPYALT->click();
    EXPECT_FALSE(d.PB_OK_BUTTON->isEnabled());
    EXPECT_FALSE(d.PB_KOPIE_BUTTON->isEnabled());
    // client 2 has no copy: the old-copy choice moves to the new copy
    choose(d, 2);
    EXPECT_FALSE(d.RB_COPYALT->isEnabled());
    EXPECT_EQ(checked(d), QStringLiteral("Neu"));

    choose(d, 1);
    d.RB_ORGINAL->click();
    // Empties the record of shown boxes, so that last() below can only be the box of the
    // take-over.
    dialogs.clear();
    dialogs.answers = {true};
    d.PB_KOPIE_BUTTON->click();
    EXPECT_EQ(dialogs.shown.last().title, QStringLiteral("Kopiedaten übernehmen"));
    EXPECT_EQ(gcMandant, QStringLiteral("M1"));
    EXPECT_EQ(d.RESULT(), 1);
}

TEST_F(MandantOpenTest, RefusalsAndAMissingRecord)
{
    // Only the fourth digit differs from the fixture's 111111, and that is enough to turn the
    // switch into a refusal with no question asked.
    gcErlaubnis = QStringLiteral("111011");
    {
        DLG_MANDANTOPEN d(&shell);
        choose(d, 2);
        d.PB_OK_BUTTON->click();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Sie haben zur Datenrücksicherung\r\nkeine Berechtigung"));
        EXPECT_EQ(gcMandant, QStringLiteral("M1"));
        EXPECT_EQ(d.RESULT(), 0);
    }
    gcErlaubnis = QStringLiteral("111111");
    // the open client's record is gone
    {
        MANDANTDB clients;
        // SEEK looks up the key of the active order, so the ID order has to be set first.
        clients.SETORDER(QStringLiteral("MandantID"));
        ASSERT_TRUE(clients.SEEK(QStringLiteral("1")));
        clients.DELETE();
        clients.COMMIT();
    }
    DLG_MANDANTOPEN d(&shell);
    EXPECT_EQ(d.FT_MANDANT->text(), QStringLiteral("nicht gefunden"));
    EXPECT_EQ(checked(d), QString());
    EXPECT_EQ(d.LB_MANDANT->currentRow(), -1);
    EXPECT_FALSE(d.PB_OK_BUTTON->isEnabled());
    dialogs.clear();
    // Called directly because click() does nothing on a disabled button; this way the handler's
    // own check for an empty selection is reached.
    d.PB_OK();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Es wurde kein Mandant ausgewählt!"));
    d.PB_ABBRUCH_BUTTON->click();
    EXPECT_EQ(d.RESULT(), 0);
}
