#pragma once
// Shared pieces of the start-up and login tests: a home with a data folder
// the INI file names, user and client tables made to measure, and a player
// for the login dialog.
#include "data/creators.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "data/usercrypt.h"
#include "platform/testing/testenv.h"
#include "shell/app_start.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/slestandard.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <utility>

struct Attempt {
    QString name;
    QString password;
};

class StartTestBase : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        resetGlobals();
        resetStartHooks();
        startHooks().closeDbGlobal = [this] {
            ++closeCalls;
            CLOSEDBGLOBAL();
        };
    }
    void TearDown() override
    {
        CLOSEDBGLOBAL();
        resetStartHooks();
        resetGlobals();
        VelkaroTest::TearDown();
    }

    QString iniPath() const { return documents + "Drumel/Velkaro.INI"; }
    void writeIni(const QString& key, const QString& value) const
    {
        QDir().mkpath(documents + "Drumel");
        INIFILESPEC(iniPath()).WRITESTRING("RunTime", key, value);
    }
    QString readIni(const QString& key) const { return INIFILESPEC(iniPath()).GETSTRING("RunTime", key); }

    // The INI file sends the program to dataRoot; gcDatenPfad points there
    // for the table helpers.
    void useDataRoot()
    {
        writeIni("Daten", dataRoot);
        gcDatenPfad = dataRoot;
    }
    void makeClientTable()
    {
        gcDatenPfad = dataRoot;
        MANDANTDB_NEU();
    }
    void makeUserTable()
    {
        gcDatenPfad = dataRoot;
        NUTZERDB_NEU();
    }
    // Appends a user in the stored forms; an empty password is "none".
    void addUser(const QString& name, const QString& password, const QString& nr, const QString& rights,
                 bool deleted = false)
    {
        gcDatenPfad = dataRoot;
        if (!QFile::exists(dataRoot + "Nutzer.DBF"))
            NUTZERDB_NEU();
        NUTZERDB users;
        ASSERT_TRUE(users.USED());
        ASSERT_TRUE(users.APPEND());
        const QString key = data::defaultUserKey();
        EXPECT_TRUE(users.FIELDPUT("LoginName", data::encipher(name, key)));
        EXPECT_TRUE(users.FIELDPUT("PassWort", data::storedPassword(password, key)));
        EXPECT_TRUE(users.FIELDPUT("Nr", data::encipher(nr, key)));
        EXPECT_TRUE(users.FIELDPUT("Erlaubnis", data::encipher(rights, key)));
        if (deleted)
            users.DELETE();
        users.COMMIT();
        users.CLOSE();
    }

    // Plays the login dialog: each attempt fills both fields and clicks "Ok"
    // until the dialog has closed; `cancel` clicks "Abbruch" afterwards.
    void playLogin(QList<Attempt> attempts, bool cancel = false)
    {
        dialogs.onExec = [this, attempts, cancel](QDialog* dlg) {
            shownCaptions << dlg->windowTitle();
            bool closed = false;
            const auto c = QObject::connect(dlg, &QDialog::finished, dlg, [&closed] { closed = true; });
            for (const Attempt& a : attempts) {
                if (closed)
                    break;
                dlg->findChild<SLESTANDARD*>("SE_LOGINNAME")->setText(a.name);
                dlg->findChild<SLESTANDARD*>("SE_PASSWORT")->setText(a.password);
                dlg->findChild<QPushButton*>("PB_OK")->click();
                ++clicks;
            }
            if (cancel && !closed)
                dlg->findChild<QPushButton*>("PB_ABBRUCH")->click();
            QObject::disconnect(c);
            return dlg->result();
        };
    }

    QStringList shownCaptions;
    int clicks = 0;
    int closeCalls = 0;
};
