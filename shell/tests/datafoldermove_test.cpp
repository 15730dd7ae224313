/*
 * Moves the data folder through the settings section while a shell exists, and checks that paths,
 * open tables, user, rights, folder lock and ini entry change together or stay together. The new
 * folder may hold users, hold none, or be locked by another program. Separate DataFolderLock
 * objects play the other programs: whether one can acquire a folder tells whether it is free.
 */
#include "startupsupport.h"

#include "masterdata/datafolders.h"
#include "shell/instancelock.h"
#include "shell/stdshellwindow.h"

#include <memory>

namespace {

class DataFolderMoveTest : public StartTestBase {
protected:
    void SetUp() override
    {
        StartTestBase::SetUp();
        gcAchtung = QStringLiteral("A C H T U N G");
        QDir().mkpath(documents + "Drumel");
        ini = std::make_unique<INIFILESPEC>(iniPath());
        goIniDatei = ini.get();
        gcExportPfad = root;
        gcSicherungPfad = root;
        gnTageSicherung = 30;
        makeClientTable();
        makeUserTable();
        gcMandant = QStringLiteral("M0");
        OPENDBGLOBAL();
        // The running program holds its folder's lock, so a move has to swap one lock for another.
        ASSERT_TRUE(dataFolderLock().acquire(dataRoot));
        // The logged-in user of the old folder.
        gcNutzerNr = QStringLiteral("01");
        gcErlaubnis = QStringLiteral("101000");
        dialogs.clear();
    }
    void TearDown() override
    {
        dataFolderLock().release();
        // The global is a plain pointer into `ini`, so it is cleared before the fixture destroys
        // that object.
        goIniDatei = nullptr;
        StartTestBase::TearDown();
    }
    // Another household's data folder with client M0 and `users` users.
    QString otherHousehold(int users)
    {
        const QString other = root + "anderer/";
        QDir().mkpath(other + "Mandant_M0");
        const QString saved = gcDatenPfad;
        // The functions that create the tables work in the current data folder, so the global
        // points at the other folder for a moment and is put back before returning.
        gcDatenPfad = other;
        MANDANTDB_NEU();
        NUTZERDB_NEU();
        NUTZERDB table(other + "Nutzer.DBF");
        for (int i = 1; i <= users; ++i) {
            table.APPEND();
            // Name, number and rights are stored enciphered and the password in its own stored
            // form, as the login expects them. With `users` = 2 the second row is NUTZER2 with
            // number 02; the number pattern suits up to nine users.
            EXPECT_TRUE(table.FIELDPUT("LoginName", data::encipher(QStringLiteral("NUTZER%1").arg(i))));
            EXPECT_TRUE(table.FIELDPUT("PassWort", data::storedPassword("GEHEIM")));
            EXPECT_TRUE(table.FIELDPUT("Nr", data::encipher(QStringLiteral("0%1").arg(i))));
            EXPECT_TRUE(table.FIELDPUT("Erlaubnis", data::encipher("111111")));
        }
        table.COMMIT();
        table.CLOSE();
        gcDatenPfad = saved;
        return other;
    }
    void save(const QString& folder)
    {
        masterdata::FolderSection section;
        masterdata::FolderDraft d = section.FILL_ORDNER();
        d.daten = folder;
        // The answers are used up by the save, so each call queues them afresh.
        dialogs.answers = {true, false}; // use the folder, keep its data
        section.PB_SAVEORDNER(d);
    }

    std::unique_ptr<INIFILESPEC> ini;
};

TEST_F(DataFolderMoveTest, DataFoundThereAskForTheirOwnLogin)
{
    // Not called directly, yet needed: the shell owns the lock and login services that the move
    // asks for.
    STDSHELLWINDOW shell;
    const QString other = otherHousehold(2);
    // One wrong password, then Cancel. The move must be undone: old paths, tables open again, the
    // same user and rights, and nothing written to the ini file.
    playLogin({{"NUTZER1", "FALSCH"}}, true);
    save(other);
    EXPECT_EQ(shownCaptions, QStringList{"Login - Dialog"});
    EXPECT_EQ(gcDatenPfad, dataRoot);
    EXPECT_EQ(gcMandantPfad, dataRoot + "Mandant_M0/");
    EXPECT_TRUE(goEADB && goEADB->USED());
    EXPECT_EQ(gcNutzerNr, "01");
    EXPECT_EQ(gcErlaubnis, "101000");
    EXPECT_EQ(dataFolderLock().folder(), dataRoot);
    DataFolderLock probe;
    EXPECT_TRUE(probe.acquire(other)); // the new folder's lock was given up
    // Given back at once, or the second save could not lock the new folder.
    probe.release();
    EXPECT_TRUE(readIni("Daten").isEmpty());

    shownCaptions.clear();
    playLogin({{"NUTZER2", "GEHEIM"}});
    save(other);
    EXPECT_EQ(shownCaptions, QStringList{"Login - Dialog"});
    EXPECT_EQ(gcDatenPfad, other);
    EXPECT_EQ(gcNutzerNr, "02");
    EXPECT_EQ(gcErlaubnis, "111111");
    EXPECT_EQ(readIni("Daten"), other);
    EXPECT_EQ(dataFolderLock().folder(), other);
    EXPECT_TRUE(probe.acquire(dataRoot)); // the old folder is free again
    // The probe gets the old folder but not the new one, which this program now holds.
    EXPECT_FALSE(probe.acquire(other));

    probe.release();

    // Another program now holds the old folder. Ending this one removes its
    // own lock file in the new folder and leaves the other's alone, so no
    // third program can start there beside it.
    DataFolderLock otherProgram;
    ASSERT_TRUE(otherProgram.acquire(dataRoot));
    dataFolderLock().release();
    EXPECT_TRUE(QFile::exists(dataRoot + DataFolderLock::fileName()));
    EXPECT_FALSE(QFile::exists(other + DataFolderLock::fileName()));
    DataFolderLock third;
    EXPECT_FALSE(third.acquire(dataRoot));
}

TEST_F(DataFolderMoveTest, WithoutUsersThereTheProgramRunsWithEveryRight)
{
    STDSHELLWINDOW shell;
    shell.REGISTERCHILD(new QWidget(&shell));
    const QString other = otherHousehold(0);
    save(other);
    // Unlike a restore, the move keeps the child windows.
    EXPECT_EQ(shell.ANZAHLCHILD(), 1); // the windows stay open
    EXPECT_TRUE(shownCaptions.isEmpty());
    EXPECT_EQ(gcDatenPfad, other);
    // An empty user table means no login dialog; the program goes on as user 00 with all six
    // rights.
    EXPECT_EQ(gcNutzerNr, "00");
    EXPECT_EQ(gcErlaubnis, "111111");
}

TEST_F(DataFolderMoveTest, AFolderAnotherProgramHoldsIsRefused)
{
    STDSHELLWINDOW shell;
    const QString other = otherHousehold(0);
    DataFolderLock otherProgram;
    ASSERT_TRUE(otherProgram.acquire(other));
    // The lock is refused, so the program stays in its old folder and still holds that folder's
    // lock.
    save(other);
    EXPECT_EQ(gcDatenPfad, dataRoot);
    EXPECT_EQ(dataFolderLock().folder(), dataRoot);
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().endsWith("wird bereits von einem anderen laufenden Velkaro genutzt!"));
}

} // namespace
