/*
 * Runs the client-open command first without and then with its dialog registered, and checks
 * title, client name and owner from inside the modal run.
 */
#include "data/tests/clientfixture.h"
#include "masterdata/dlg_mandantopen.h"
#include "shell/stdshellwindow.h"

#include <QLabel>

class ClientOpenCommandTest : public ClientTest {
protected:
    void TearDown() override
    {
        // The registry is static, so the entry would otherwise last into later tests.
        STDSHELLWINDOW::unregisterOperation(QStringLiteral("DLG_MANDANTOPEN"));
        ClientTest::TearDown();
    }
};

TEST_F(ClientOpenCommandTest, MenuItemShowsTheDialogModally)
{
    open(QStringLiteral("M0"));
    STDSHELLWINDOW shell;
    // nothing registered: the item does nothing
    shell.OPENMANDANT();
    EXPECT_TRUE(dialogs.executed.isEmpty());

    registerClientOpenDialog();
    QString shown;
    dialogs.onExec = [&](QDialog* d) {
        if (auto* dlg = qobject_cast<DLG_MANDANTOPEN*>(d))
            shown = dlg->windowTitle() + QLatin1Char('|') + dlg->FT_MANDANT->text()
                    + QLatin1Char('|') + (dlg->parentWidget() == &shell ? QStringLiteral("shell") : QString());
        // The dialog ends with 0 and no choice made, so M0 must still be the open client.
        return 0;
    };
    shell.OPENMANDANT();
    EXPECT_EQ(dialogs.executed.size(), 1);
    EXPECT_EQ(shown.toStdString(), "Mandant Öffnen|Fam. Mustermann|shell");
    EXPECT_EQ(gcMandant, QStringLiteral("M0"));
}
