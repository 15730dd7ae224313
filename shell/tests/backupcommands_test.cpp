/*
 * Runs the shell's restore, sample-install and backup commands against client tables in the
 * fixture's folders. Answers to the question boxes are queued in `dialogs` beforehand, and the
 * boxes shown are then checked by title and text. The backup dialog is either a handler that just
 * records its arguments or the real dialog. Tests that restore first pack an archive with one
 * booking and empty the client again, so a booking found afterwards must have come out of the
 * archive.
 */
#include "data/tests/clientfixture.h"
#include "data/store.h"
#include "platform/os/paths.h"
#include "platform/zip/ziparchive.h"
#include "masterdata/dlg_sicherung.h"
#include "shell/stdshellwindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

class BackupCommandsTest : public ClientTest {
protected:
    // The dialog's set-ups as the shell asked for them.
    QList<QVariantList> dialogCalls;
    void recordDialog()
    {
        // The handler holds `this`, while the registry is static and outlives the fixture, so
        // TearDown has to take it out again.
        STDSHELLWINDOW::registerOperation(QStringLiteral("DLG_SICHERUNG"),
                                          [this](STDSHELLWINDOW&, const QVariantList& args) { dialogCalls << args; });
    }
    void TearDown() override
    {
        STDSHELLWINDOW::unregisterOperation(QStringLiteral("DLG_SICHERUNG"));
        // The open mode is a global setting; a test that stopped halfway through a restore must
        // not pass it on to the next one.
        table::SetExclusive(false);
        ClientTest::TearDown();
    }
    // A user with `rights` asks `shell` to restore on client M0; one box is shown.
    void restoreAs(STDSHELLWINDOW& shell, const QString& rights)
    {
        gcErlaubnis = rights;
        open(QStringLiteral("M0"));
        shell.OPENRUECKSICHERUNG();
        // A fatal assertion leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // before they read `shown[0]`.
        ASSERT_EQ(dialogs.shown.size(), 1);
    }
    // An archive of M0's tables holding one booking, with a folder in the names.
    void makeSampleArchive()
    {
        open(QStringLiteral("M0"));
        addRow(*goEADB, {{QStringLiteral("KTO"), QStringLiteral("101")}});
        // Closes the tables before their files are packed, so the new booking is on disk and the
        // folder can be removed afterwards.
        CLOSEDBGLOBAL();
        std::vector<ziparc::FileToAdd> files;
        // The names start with the two-character client prefix, which `clientFile` adds itself:
        // mid(2) turns M0EADB.DBF into EADB.DBF, while the archive entry stays Daten/M0EADB.DBF.
        // Files that do not exist are skipped.
        for (const QString& f : FILL_ARRAYDB(false))
            if (QFile::exists(clientFile(QStringLiteral("M0"), f.mid(2))))
                files.push_back({clientFile(QStringLiteral("M0"), f.mid(2)), QStringLiteral("Daten/") + f});
        ASSERT_TRUE(ziparc::writeArchive(programDir + QStringLiteral("MusterMandant.Zip"), files));
        // the live client empty again
        QDir(dataRoot + QStringLiteral("Mandant_M0")).removeRecursively();
        // Opening the client after its folder was removed gives new tables without rows, the
        // starting point the restore and install tests rely on.
        open(QStringLiteral("M0"));
        ASSERT_EQ(goEADB->LASTREC(), 0u);
    }
};

TEST_F(BackupCommandsTest, RestoreNeedsTheRight)
{
    STDSHELLWINDOW shell;
    // The fourth digit is the right to restore; in 111011 it is 0, so the command ends with the
    // refusal box.
    ASSERT_NO_FATAL_FAILURE(restoreAs(shell, QStringLiteral("111011")));
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Warning);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Sie haben zur Datenrücksicherung\r\nkeine Berechtigung"));
}

TEST_F(BackupCommandsTest, SampleClientRestoresFromTheSampleArchive)
{
    STDSHELLWINDOW shell;
    // With the right granted, client M0 goes on to look for the sample archive, which has not been
    // made yet, so the one box names the missing file.
    ASSERT_NO_FATAL_FAILURE(restoreAs(shell, QStringLiteral("111111")));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Die Datei ") + programDir
                                         + QStringLiteral("MusterMandant.Zip\r\nzur Rücksicherung des Muster Mandanten wurde nicht gefunden!"));

    makeSampleArchive();
    dialogs.clear();
    // Answering no to the question must leave the empty client as it is.
    dialogs.answers = {false};
    shell.OPENRUECKSICHERUNG();
    EXPECT_EQ(dialogs.shown.last().title, QStringLiteral("Datenrücksicherung"));
    EXPECT_EQ(goEADB->LASTREC(), 0u);

    // A registered child window shows whether the restore closes the windows: the count has to
    // drop to 0.
    shell.REGISTERCHILD(new QWidget);
    const QString index = dataRoot + QStringLiteral("Mandant_M0/M0EADB.CDX");
    // Taken before the restore, so that a rebuilt index file can be told from the old one by its
    // changed stamp.
    const auto indexBefore = stamp(index);
    // The progress dialog's lines, read whenever it lets events through.
    QStringList lines;
    QTimer watch;
    // A zero timer fires each time events are processed, also inside the running restore. The
    // progress window is found by its class name among the visible top-level windows, and each
    // label text is kept once.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("DLGPROGRESS") && w->isVisible())
                for (auto* label : w->findChildren<QLabel*>())
                    if (!lines.contains(label->text()))
                        lines << label->text();
    });
    watch.start(0);
    dialogs.answers = {true};
    shell.OPENRUECKSICHERUNG();
    watch.stop();
    EXPECT_EQ(shell.ANZAHLCHILD(), 0);
    EXPECT_TRUE(lines.contains(QStringLiteral("Rücksichern Datei: M0EADB.DBF"))) << lines.join(u'|').toStdString();
    ASSERT_TRUE(goEADB);
    EXPECT_EQ(goEADB->LASTREC(), 1u);
    // Every index file was built anew and finds the restored booking.
    EXPECT_NE(stamp(index), indexBefore);
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    EXPECT_TRUE(goEADB->SEEK(QStringLiteral("101")));
    // The call returns the mode in force until now, so false means the restore had already gone
    // back to shared.
    EXPECT_FALSE(table::SetExclusive(false)); // shared again
    // The folder part of the archive names is dropped on unpacking; otherwise Daten would appear
    // below the client's folder.
    EXPECT_FALSE(QDir(dataRoot + QStringLiteral("Mandant_M0/Daten")).exists());
}

TEST_F(BackupCommandsTest, SampleInstallOnlyOnAnEmptySampleClient)
{
    makeSampleArchive();
    STDSHELLWINDOW shell;
    shell.MUSTERINSTALL();
    EXPECT_EQ(goEADB->LASTREC(), 1u);
    EXPECT_FALSE(table::SetExclusive(false));

    // bookings but no category sub-accounts: left alone
    addRow(*goEADB, {{QStringLiteral("KTO"), QStringLiteral("102")}});
    shell.MUSTERINSTALL();
    // The archive holds a single booking, so a second install would bring the count back to 1. Two
    // rows prove that nothing was overwritten.
    EXPECT_EQ(goEADB->LASTREC(), 2u);

    // tables that did not open count no rows, yet hold the client's data
    goEADB = std::make_unique<EADB>(root + QStringLiteral("fehlt/EADB"));
    goUGDB = std::make_unique<UGDB>(root + QStringLiteral("fehlt/UGDB"));
    // Confirms that the path really failed to open, since the case depends on unopened tables and
    // not on empty ones.
    ASSERT_FALSE(goEADB->USED());
    shell.MUSTERINSTALL();
    open(QStringLiteral("M0"));
    EXPECT_EQ(goEADB->LASTREC(), 2u);

    // an archive that fails the checks: the empty client stays open, shared
    QDir(dataRoot + QStringLiteral("Mandant_M0")).removeRecursively();
    // The client has to be empty again, or the install would stop before it ever looked at the
    // archive.
    open(QStringLiteral("M0"));
    QFile bad(programDir + QStringLiteral("MusterMandant.Zip"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("no archive");
    bad.close();
    dialogs.clear();
    shell.MUSTERINSTALL();
    ASSERT_TRUE(goEADB);
    EXPECT_EQ(goEADB->LASTREC(), 0u);
    EXPECT_FALSE(table::SetExclusive(false));
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(BackupCommandsTest, BackupDialogAfterTheChecks)
{
    recordDialog();
    // K1 stands for a client that is not original data; it is refused before the windows are
    // counted or the dialog is called.
    gcMandant = QStringLiteral("K1");
    STDSHELLWINDOW shell;
    shell.OPENSICHERUNG();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Die Datenicherung\r\nist nur bei den Orginaldaten des Mandanten möglich!"));
    EXPECT_TRUE(dialogCalls.isEmpty());

    gcMandant = QStringLiteral("M1");
    auto* a = new QWidget;
    auto* b = new QWidget;
    shell.REGISTERCHILD(a);
    shell.REGISTERCHILD(b);
    dialogs.clear();
    // The first answer, no, keeps both windows and never reaches the dialog. The second, yes,
    // serves the next call, which closes them and goes on.
    dialogs.answers = {false, true};
    shell.OPENSICHERUNG();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Datenicherung"));
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Bei der Datenicherung\r\nwerden alle Fenster geschlossen\r\n\r\nAlle Fenster jetzt schließen ?"));
    EXPECT_EQ(shell.ANZAHLCHILD(), 2);
    EXPECT_TRUE(dialogCalls.isEmpty());
    shell.OPENSICHERUNG();
    EXPECT_EQ(shell.ANZAHLCHILD(), 0);
    ASSERT_EQ(dialogCalls.size(), 1);
    EXPECT_EQ(dialogCalls[0], (QVariantList{true, QStringLiteral("Datenicherung")}));
}

TEST_F(BackupCommandsTest, ShellOpensTheRealDialogInTheAskedMode)
{
    registerBackupDialog();
    gcErlaubnis = QStringLiteral("111111");
    open(QStringLiteral("M1"));
    // The fixed clock sets the date the backup log receives, which is what DATUMSICHERUNG must
    // return at the end.
    clock.setNow(QDateTime(QDate(2025, 11, 9), QTime(8, 5, 30)));
    gcSicherungPfad = root;
    STDSHELLWINDOW shell;
    EXPECT_FALSE(shell.DATUMSICHERUNG().isValid());
    QStringList seen;
    dialogs.onExec = [&](QDialog* d) {
        auto* dlg = qobject_cast<DLG_SICHERUNG*>(d);
        if (!dlg)
            return 0;
        // Notes the title and which start button is offered. `isVisibleTo` answers for the button
        // relative to its dialog, so it works even when the dialog itself is not on screen.
        seen << dlg->windowTitle() + (dlg->PB_START1_BUTTON->isVisibleTo(dlg) ? QStringLiteral(" backup") : QString())
                    + (dlg->PB_START2_BUTTON->isVisibleTo(dlg) ? QStringLiteral(" restore") : QString());
        // Just the backup mode is started, because it writes the log; in restore mode the dialog
        // is looked at and left.
        if (dlg->PB_START1_BUTTON->isVisibleTo(dlg))
            dlg->PB_START1();
        return dlg->RESULT();
    };
    shell.OPENSICHERUNG();
    shell.OPENRUECKSICHERUNG();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Datenicherung backup"), QStringLiteral("Datenrücksicherung restore")}));
    // the reminder's date comes from the log the dialog wrote
    EXPECT_EQ(shell.DATUMSICHERUNG(), QDate(2025, 11, 9));
}
