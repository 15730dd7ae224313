// The shell's work-area commands and client commands against a real client.
#include "../../data/tests/clientfixture.h"

#include "analysis/tabdw_analyse.h"
#include "framework/workarea.h"
#include "household/tabdw_haushaltsbuch.h"
#include "masterdata/tabdw_stammdat.h"
#include "search/tabdw_recherche.h"
#include "shell/shellmenus.h"
#include "shell/stdshellwindow.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>
#include <sys/stat.h>

namespace {

// A search page that keeps the presets it is handed.
class PresetSpy : public STDDTAWINDOW, public PagePreset {
public:
    // The registry's factory passes the owning window, so the page belongs to that window and the
    // raw pointers kept by a test hold only while the window lives.
    explicit PresetSpy(TABDW_STANDARD* owner) : STDDTAWINDOW(owner) {}
    // Appends one entry per call, so a test can check both how often a preset arrived and the
    // order of its values.
    void VORGABEWERT(const QVariantList& values) override { received << values; }
    QList<QVariantList> received;
};

// Fixture for the shell tests: it puts the globals, the command registrations and the clock into a
// known state before a test body runs.
class WorkAreaTest : public ClientTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the client code, toolbar flags and window size set below
        // are the ones a test starts with.
        ClientTest::SetUp();
        gcMandant = QStringLiteral("M1");
        glShellToolbar = true;
        glFensterToolbar = false;
        gnWinWidth = 1000;
        gnWinHeight = 600;
        registerHouseholdCommands();
        registerMasterDataCommands();
        registerAnalysisCommands();
        registerSearchCommands();
        // The journal test's own "today" must stay the same day as this clock, since its due dates
        // are counted from there.
        clock.setNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
    }
    void TearDown() override
    {
        // The search test registers a factory that refers to one of its local lists. Removing it
        // here also covers a test body left early by a failed ASSERT, after which that list no
        // longer exists.
        PageRegistry::unregisterPage(QStringLiteral("TAB_RECHERCHE_SACHKONTO"));
        ClientTest::TearDown();
    }
    void scheduled(const QDate& due, bool deleted = false)
    {
        // Account, amount and type are the same for all scheduled rows; the cases differ in due
        // date and deletion alone.
        addRow(*goTerminEADB, {{"BA", "A"}, {"KTO", "101"}, {"Datum", due}, {"Betrag", -5.0}});
        if (deleted) {
            // DELETE takes no record number and acts on the server's current row, so this has to
            // follow addRow directly.
            goTerminEADB->DELETE();
            goTerminEADB->COMMIT();
        }
    }
    static void settle()
    {
        // Handling one event can post another, so several rounds are run instead of one.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static QString currentTab(TABDW_STANDARD* w) { return w->TABCONTROL()->SELECTEDTAB(); }
    ino_t inode(const QString& path) const
    {
        // A failed stat gives 0, which is why the reindex test first asserts that its starting
        // value is not 0.
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
};

// The commands look at the due dates themselves: a booking due today brings up the scheduled page,
// while one due on 11 May, a deleted one or none at all leaves the journal page.
TEST_F(WorkAreaTest, JournalCommandChoosesThePageByTheEarliestDueBooking)
{
    struct Case {
        const char* name;
        QList<QPair<QDate, bool>> rows; // due date, deleted
        const char* page;
    };
    const QDate today(2024, 5, 10);
    // The third case adds the later date first, 13 May before 11 May, so the answer cannot rest on
    // the order of entry. The last one is overdue on 9 May but deleted, so it must not count.
    const QList<Case> cases{
        {"none", {}, "TAB_BUCHUNGEN"},
        {"due today", {{today, false}}, "TAB_TERMINBUCH"},
        {"earliest tomorrow", {{today.addDays(3), false}, {today.addDays(1), false}}, "TAB_BUCHUNGEN"},
        {"only a deleted one yesterday", {{today.addDays(-1), true}}, "TAB_BUCHUNGEN"},
    };
    for (const Case& c : cases) {
        open("M1");
        for (const auto& [due, deleted] : c.rows)
            scheduled(due, deleted);
        // A new shell per case starts without children, which keeps the count of 1 below valid in
        // each round.
        STDSHELLWINDOW shell;
        shell.show();
        shell.runOperation(QStringLiteral("OPENHBUCH"));
        // Children are counted from 1, and childAt(1) is used below without a null check, so a
        // wrong count has to end the test here.
        ASSERT_EQ(shell.ANZAHLCHILD(), 1) << c.name;
        auto* w = qobject_cast<TABDW_STANDARD*>(shell.childAt(1));
        EXPECT_EQ(currentTab(w), QString::fromLatin1(c.page)) << c.name;
        EXPECT_EQ(goTerminEADB->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "DATUM") << c.name; // the server stays there
        // The tables are closed before their files are removed. Data and index file go together,
        // so that the next case does not see this one's rows.
        CLOSEDBGLOBAL();
        QFile::remove(clientFile("M1", "Termin.DBF"));
        QFile::remove(clientFile("M1", "Termin.CDX"));
    }
}

TEST_F(WorkAreaTest, SecondCommandReusesTheWindowAndSwitchesThePage)
{
    open("M1");
    STDSHELLWINDOW shell;
    shell.show();
    EXPECT_FALSE(shell.currentMenu()->isFull());
    shell.runOperation(QStringLiteral("OPENHBUCHBUDGET"));
    ASSERT_EQ(shell.ANZAHLCHILD(), 1);
    EXPECT_TRUE(shell.currentMenu()->isFull()); // the first child brings the full menu
    auto* w = qobject_cast<TABDW_STANDARD*>(shell.childAt(1));
    EXPECT_EQ(currentTab(w), "TAB_BUDGETPLAN");
    EXPECT_EQ(w->objectName(), "TABDW_HAUSHALTSBUCH");

    shell.runOperation(QStringLiteral("OPENHBUCH"));
    EXPECT_EQ(shell.ANZAHLCHILD(), 1);
    // The same pointer as before shows that the window was reused, not closed and built again,
    // which the count alone would not tell.
    EXPECT_EQ(shell.childAt(1), w);
    EXPECT_EQ(currentTab(w), "TAB_BUCHUNGEN");
    EXPECT_EQ(shell.mdiArea()->activeSubWindow(), w->frame());
}

TEST_F(WorkAreaTest, MasterDataWindowCreatesItsFirstPageThenTheCommandsPage)
{
    open("M1");
    STDSHELLWINDOW shell;
    shell.show();
    shell.runOperation(QStringLiteral("OPENSTAMMDATSK"));
    ASSERT_EQ(shell.ANZAHLCHILD(), 1);
    auto* w = qobject_cast<TABDW_STANDARD*>(shell.childAt(1));
    // Two of the eleven pages exist now: the window's first one and the one the command asked for.
    // The null for TAB_STEUERKONTO shows that the others wait until they are needed.
    EXPECT_NE(w->TABCONTROL()->GETPAGESYM("TAB_FINANZKONTO"), nullptr);
    EXPECT_NE(w->TABCONTROL()->GETPAGESYM("TAB_SACHKONTO"), nullptr);
    EXPECT_EQ(w->TABCONTROL()->GETPAGESYM("TAB_STEUERKONTO"), nullptr);
    EXPECT_EQ(currentTab(w), "TAB_SACHKONTO");
    EXPECT_EQ(w->TABCONTROL()->tabText(4), " Bemerkung ");
    EXPECT_EQ(w->TABCONTROL()->TABCOUNT(), 11);

    // Each work area is its own window, found by its class.
    shell.runOperation(QStringLiteral("OPENANALYSEKFZ"));
    shell.runOperation(QStringLiteral("OPENRECHERCHEBELEG"));
    EXPECT_EQ(shell.ANZAHLCHILD(), 3);
    // FINDCHILD gives the position counted from 1: the master data window was opened first, so
    // analysis is 2 and search is 3.
    EXPECT_EQ(shell.FINDCHILD("TABDW_ANALYSE"), 2);
    EXPECT_EQ(shell.FINDCHILD("TABDW_RECHERCHE"), 3);
    // A master data command again, given while two other windows are open: it must go back to the
    // first window and add no fourth.
    shell.runOperation(QStringLiteral("OPENSTAMMOPTION"));
    EXPECT_EQ(shell.ANZAHLCHILD(), 3);
    EXPECT_EQ(currentTab(w), "TAB_OPTIONEN");
}

TEST_F(WorkAreaTest, SearchPresetCreatesTheWindowAndHandsTheValuesInOrder)
{
    // Declared before the factory that captures it by reference, and filled each time the registry
    // builds the page.
    QList<PresetSpy*> pages;
    PageRegistry::registerPage(QStringLiteral("TAB_RECHERCHE_SACHKONTO"), [&](TABDW_STANDARD* owner) -> QWidget* {
        pages << new PresetSpy(owner);
        return pages.last();
    });
    open("M1");
    STDSHELLWINDOW shell;
    shell.show();
    const QVariantList values{"A", "01", "02", QDate(2024, 1, 1), QDate(2024, 3, 31)};
    shell.runOperation(QStringLiteral("SELECTRECHERCHESK"), values);
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(pages[0]->received.size(), 1);
    EXPECT_EQ(pages[0]->received[0], values);
    auto* w = qobject_cast<TABDW_STANDARD*>(shell.childAt(1));
    EXPECT_EQ(currentTab(w), "TAB_RECHERCHE_SACHKONTO");

    // The plain open command comes in between. The count of 2 presets at the end also shows that
    // this command hands over none.
    shell.runOperation(QStringLiteral("OPENRECHERCHE"));
    shell.runOperation(QStringLiteral("SELECTRECHERCHESK"), {"E", "02", "01", QDate(), QDate()});
    EXPECT_EQ(shell.ANZAHLCHILD(), 1);
    EXPECT_EQ(pages.size(), 1); // the same page again
    EXPECT_EQ(pages[0]->received.size(), 2);
    EXPECT_EQ(currentTab(w), "TAB_RECHERCHE_SACHKONTO");
}

TEST_F(WorkAreaTest, ReindexAsksClosesTheWindowsAndRebuildsEveryIndexFile)
{
    open("M1");
    STDSHELLWINDOW shell;
    shell.show();
    shell.runOperation(QStringLiteral("OPENHBUCH"));
    shell.runOperation(QStringLiteral("OPENSTAMMDAT"));
    ASSERT_EQ(shell.ANZAHLCHILD(), 2);
    const QString index = clientFile("M1", "EADB.CDX");
    const ino_t before = inode(index);
    ASSERT_NE(before, 0u);

    // One scripted "no": the question is shown, and both windows and the index file must stay as
    // they were.
    dialogs.answers = {false};
    shell.runOperation(QStringLiteral("OPENREINDEX"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Re-Index Database");
    EXPECT_EQ(dialogs.shown[0].text, "Es werden alle Fenster geschlossen\r\n\r\nRe-index wirklich ausführen ?");
    EXPECT_EQ(shell.ANZAHLCHILD(), 2);
    EXPECT_EQ(inode(index), before);

    // Inodes of a removed file are reused at once: an old stamp shows the rebuild.
    {
        // The inner block ends the QFile's life and so closes the file before the command rebuilds
        // it.
        QFile f(index);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    dialogs.clear();
    dialogs.answers = {true};
    // An empty title makes sure that the text checked below was set by the reindex command.
    shell.setWindowTitle(QString());
    shell.runOperation(QStringLiteral("OPENREINDEX"));
    // Window closing may finish in the event loop, so the children are counted after it has run.
    settle();
    EXPECT_EQ(shell.ANZAHLCHILD(), 0);
    EXPECT_GT(QFileInfo(index).lastModified().date().year(), 2000);
    EXPECT_TRUE(goEADB && goEADB->USED());
    EXPECT_TRUE(shell.windowTitle().startsWith("Velkaro - ")) << qPrintable(shell.windowTitle());

    // With no window open the question drops its first sentence about closing them.
    dialogs.clear();
    dialogs.answers = {false};
    shell.runOperation(QStringLiteral("OPENREINDEX"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Re-index wirklich ausführen ?");
}

TEST_F(WorkAreaTest, NewClientIsRefusedOnATrainingCopyElseOpensTheClientPage)
{
    open("M1");
    STDSHELLWINDOW shell;
    // The open tables are still those of M1; just the global client code changes, and that is
    // enough for the refusal.
    gcMandant = QStringLiteral("K1");
    shell.runOperation(QStringLiteral("OPENMANDANTNEU"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "A C H T U N G");
    EXPECT_EQ(dialogs.shown[0].text,
              "Die Erstellung eines neuen Mandanten\r\nist nur bei geöffneten Orginaldaten eines Mandanten möglich!");
    EXPECT_EQ(shell.ANZAHLCHILD(), 0);

    gcMandant = QStringLiteral("M1");
    shell.runOperation(QStringLiteral("OPENMANDANTNEU"));
    ASSERT_EQ(shell.ANZAHLCHILD(), 1);
    EXPECT_EQ(currentTab(qobject_cast<TABDW_STANDARD*>(shell.childAt(1))), "TAB_MANDANTDATEN");
}

TEST_F(WorkAreaTest, LastBackupDateComesFromTheLogsSecondLine)
{
    open("M1");
    STDSHELLWINDOW shell;
    const QString log = dataRoot + "Mandant_M1/Sicherung.txt";
    const auto write = [&](const QString& text) {
        QFile f(log);
        // ASSERT_TRUE leaves the lambda alone, not the test, when the log cannot be opened.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    };
    EXPECT_FALSE(shell.DATUMSICHERUNG().isValid()); // no log
    write("Protokoll zur Datensicherung\r\nvom: 31.12.2016 um: 10:00:00\r\n");
    EXPECT_EQ(shell.DATUMSICHERUNG(), QDate(2016, 12, 31));
    write("Protokoll zur Datensicherung\r\n");
    EXPECT_FALSE(shell.DATUMSICHERUNG().isValid());
    // The line has the right form, but 31 February is no calendar date, so the result must be
    // invalid and not shifted into March.
    write("Protokoll zur Datensicherung\r\nvom: 31.02.2016 um: 09:00\r\n");
    EXPECT_FALSE(shell.DATUMSICHERUNG().isValid());

    // The exit reminder reads it.
    write("Protokoll zur Datensicherung\r\nvom: 31.12.2016 um: 10:00:00\r\n");
    // The clock stands at 10 May 2024 and the log at the end of 2016, so far more than 30 days
    // have passed.
    gnTageSicherung = 30;
    addRow(*goEADB, {{"KTO", "101"}, {"Datum", QDate(2024, 1, 1)}, {"ErfDatum", QDate(2024, 1, 1)}});
    addRow(*goEADB, {{"KTO", "101"}, {"Datum", QDate(2024, 2, 1)}, {"ErfDatum", QDate(2024, 2, 1)}});
    dialogs.clear();
    // Both questions are answered with no. QUERYCLOSE then returns false, and the first dialog
    // must be the backup reminder.
    dialogs.answers = {false, false};
    EXPECT_FALSE(shell.QUERYCLOSE());
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown[0].text,
              "Die letzte Datensicherung erfolgte am 31.12.2016\r\nSoll jetzt eine Datensicherung erfolgen?");
}

} // namespace
