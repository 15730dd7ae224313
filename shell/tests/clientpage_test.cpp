/*
 * Creates a new client with the button on the client page and checks what the shell holds
 * afterwards. Both earlier windows are gone by then, including the one whose button was clicked,
 * and a single new window shows the same page. The test therefore looks the page up again and does
 * not touch the old pointer.
 */
#include "data/tests/clientfixture.h"
#include "framework/slestandard.h"
#include "framework/tabdw_standard.h"
#include "masterdata/tab_mandantdaten.h"
#include "masterdata/tabdw_stammdat.h"
#include "shell/stdshellwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

class ClientPageShellTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        signIn(QStringLiteral("00"));
        gcBereitsVerwendet = QStringLiteral("wurde bereits verwendet");
        registerMasterDataCommands();
        {
            // Number 1 is taken by this row, so the client created later gets number 2 and becomes
            // M2.
            MANDANTDB clients;
            addRow(clients, {{"ID", QStringLiteral("1")}, {"Benennung", QStringLiteral("Familie Berger")}});
        }
        open(QStringLiteral("M1"));
    }
    // Positions are 1-based. Returns null unless the first child is a tabbed window with the
    // client page selected.
    static TAB_MANDANTDATEN* clientPage(STDSHELLWINDOW& shell)
    {
        auto* w = qobject_cast<TABDW_STANDARD*>(shell.childAt(1));
        if (!w || w->TABCONTROL()->SELECTEDTAB() != QStringLiteral("TAB_MANDANTDATEN"))
            return nullptr;
        return dynamic_cast<TAB_MANDANTDATEN*>(w->TABCONTROL()->CURRENTPAGE());
    }
};

TEST_F(ClientPageShellTest, NewClientReopensTheWindowOnThisPage)
{
    STDSHELLWINDOW shell;
    shell.runOperation(QStringLiteral("OPENSTAMMDATMANDANT"));
    shell.REGISTERCHILD(new QWidget); // another window
    ASSERT_EQ(shell.ANZAHLCHILD(), 2);
    TAB_MANDANTDATEN* page = clientPage(shell);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shell.childAt(1)->windowTitle(), QStringLiteral("Stammdaten Mandant/Nutzer"));

    page->SE_MANDANTNAME->setText(QStringLiteral("Verein"));
    page->RB_KEINE->setChecked(true);
    // One yes for each question on the way to the new client.
    dialogs.answers = {true, true, true};
    page->PB_NEUMANDANT_BUTTON->click();

    EXPECT_EQ(gcMandant, QStringLiteral("M2"));
    EXPECT_EQ(gcMandantName, QStringLiteral("Verein"));
    ASSERT_EQ(shell.ANZAHLCHILD(), 1);
    TAB_MANDANTDATEN* fresh = clientPage(shell);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->FT_NR->text(), QStringLiteral("2"));
    EXPECT_EQ(fresh->FT_STATUS->text(), QStringLiteral("Orginal geöffnet"));
    EXPECT_EQ(dialogs.shown.last().text, QStringLiteral("Der neue Mandant Verein wurde gleich geöffnet!"));
}
