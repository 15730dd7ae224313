/*
 * Drives the login dialog with scripted entries or real key presses and reads the outcome from the
 * globals for user number and rights. A successful login fills both; an empty user number means
 * nobody logged in. The last test covers the lookup of single rights in the digit string that a
 * login provides.
 */
#include "startupsupport.h"

#include "platform/table/dbserver.h"
#include "shell/dlg_logon.h"
#include "framework/testerlaubt.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

class LoginTest : public StartTestBase {
protected:
    void SetUp() override
    {
        StartTestBase::SetUp();
        gcDatenPfad = dataRoot;
    }
    // Runs the dialog on the user table as the start would.
    void login()
    {
        goNutzerDB = std::make_unique<NUTZERDB>();
        ASSERT_TRUE(goNutzerDB->USED());
        // Emptied first, so that a number left from an earlier login cannot pass for a success.
        gcNutzerNr.clear();
        OPENLOGON(nullptr);
        goNutzerDB.reset();
    }
    QStringList errorTexts() const
    {
        return dialogs.texts(ui::BoxKind::Error);
    }
};

TEST_F(LoginTest, SecondUsersNameTakesItsNumberAndRights)
{
    addUser("ANNA", "ROSE", "01", "111111");
    // The match is the second row, so number and rights must come from the row found and not from
    // the first one.
    addUser("HANS", "GEHEIM", "02", "100110");
    playLogin({{"HANS", "GEHEIM"}});
    login();
    EXPECT_EQ(shownCaptions, QStringList{"Login - Dialog"});
    EXPECT_EQ(gcNutzerNr, "02");
    EXPECT_EQ(gcErlaubnis, "100110");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(LoginTest, ThreeFailuresAreNumberedTheFourthClosesWithoutBox)
{
    addUser("HANS", "GEHEIM", "01", "111111");
    // Each failure is of another kind: wrong password, unknown name, empty password, and one that
    // merely begins with the right password. The fourth ends the dialog, so the correct fifth
    // entry is never used.
    playLogin({{"HANS", "FALSCH"}, {"OTTO", "GEHEIM"}, {"HANS", ""}, {"HANS", "GEHEIMER"}, {"HANS", "GEHEIM"}});
    login();
    EXPECT_EQ(clicks, 4); // the fifth entry never happens
    EXPECT_EQ(errorTexts(), (QStringList{"1. Login - Versuch fehlgeschlagen !", "2. Login - Versuch fehlgeschlagen !",
                                         "3. Login - Versuch fehlgeschlagen !"}));
    EXPECT_TRUE(gcNutzerNr.isEmpty());
}

TEST_F(LoginTest, RightPasswordAtTheFourthTrySucceeds)
{
    addUser("HANS", "GEHEIM", "01", "101010");
    // The fourth try is still checked in full; closing follows a failure there, not the count
    // alone.
    playLogin({{"HANS", "A"}, {"HANS", "B"}, {"HANS", "C"}, {"HANS", "GEHEIM"}});
    login();
    EXPECT_EQ(errorTexts().size(), 3);
    EXPECT_EQ(gcNutzerNr, "01");
    EXPECT_EQ(gcErlaubnis, "101010");
}

// Records like the test seam, but shows the real error box (closed from the
// event loop), which hands the focus back when it closes.
class RealErrorBoxes : public ui::RecordingDialogs {
public:
    void error(QWidget* owner, const QString& text, const QString& title) override
    {
        RecordingDialogs::error(owner, text, title);
        // Queued before the call below, which blocks in the box's own event loop; that loop then
        // runs the timer and closes the box.
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        // The qualified call skips the recording version and reaches the base class, which shows
        // the box.
        ui::Dialogs::error(owner, text, title);
    }
};

TEST_F(LoginTest, UnknownNameClearsTheNameWrongPasswordClearsThePassword)
{
    addUser("HANS", "GEHEIM", "01", "111111");
    RealErrorBoxes boxes;
    ui::Dialogs::setInstance(&boxes);
    // Puts the fixture's dialogs back on any exit, also when an assertion returns early. Declared
    // after `boxes`, it runs before that object is destroyed.
    struct Restore {
        ui::Dialogs* previous;
        ~Restore() { ui::Dialogs::setInstance(previous); }
    } restore{&dialogs};
    NUTZERDB users;
    DLG_LOGON dlg(nullptr, &users);
    auto* name = dlg.findChild<SLESTANDARD*>("SE_LOGINNAME");
    auto* password = dlg.findChild<SLESTANDARD*>("SE_PASSWORT");

    dlg.show();
    dlg.activateWindow();
    // Focus is checked below, and key and focus handling need the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    name->setText("OTTO");
    password->setText("GEHEIM");
    password->setFocus();
    // Enter in the password field, as a user logs in.
    QTest::keyClick(password, Qt::Key_Return);
    // Lets queued events run, so that the focus is checked after the error box has handed it back.
    QCoreApplication::processEvents();
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(password->text(), "GEHEIM");
    EXPECT_EQ(dlg.focusWidget(), name);

    name->setText("HANS");
    password->setText("FALSCH");
    QTest::keyClick(password, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(name->text(), "HANS");
    EXPECT_EQ(password->text(), "");
    EXPECT_EQ(dlg.focusWidget(), password);
    // Both failures count as tries, whichever field was wrong.
    EXPECT_EQ(dlg.nVersuch, 2);
    EXPECT_EQ(boxes.count(ui::BoxKind::Error), 2);
    EXPECT_TRUE(gcNutzerNr.isEmpty());
}

TEST_F(LoginTest, UserWithoutPasswordAcceptsAnyPassword)
{
    addUser("ANNA", "ROSE", "01", "111111");
    addUser("HANS", "", "02", "110000");
    // A user stored with an empty password gets in with nothing typed as well as with arbitrary
    // text.
    for (const QString& typed : {QString(), QStringLiteral("IRGENDWAS")}) {
        playLogin({{"HANS", typed}});
        login();
        EXPECT_EQ(gcNutzerNr, "02") << qPrintable(typed);
        EXPECT_EQ(gcErlaubnis, "110000");
    }
}

TEST_F(LoginTest, FirstRecordOfTwoWithTheSameNameWins)
{
    addUser("HANS", "EINS", "01", "111111");
    addUser("HANS", "ZWEI", "02", "111111");
    // "First" is the server's order (the tag over the enciphered numbers).
    QString first;
    {
        NUTZERDB users;
        users.GOTOP();
        // The number is stored enciphered and has to be deciphered before it can be compared. The
        // expected passwords are then derived from whichever row comes first.
        first = data::Crypt(users.FIELDGET("Nr").toString(), data::userKey());
    }
    ASSERT_TRUE(first == "01" || first == "02");
    const QString firstPassword = first == "01" ? "EINS" : "ZWEI";
    const QString secondPassword = first == "01" ? "ZWEI" : "EINS";

    // The search stops at the first row with the name, so the second row's password fails although
    // it belongs to a user HANS.
    playLogin({{"HANS", secondPassword}}, true);
    login();
    EXPECT_TRUE(gcNutzerNr.isEmpty());
    EXPECT_EQ(errorTexts(), QStringList{"1. Login - Versuch fehlgeschlagen !"});

    playLogin({{"HANS", firstPassword}});
    login();
    EXPECT_EQ(gcNutzerNr, first);
}

TEST_F(LoginTest, CancelAndEscapeLeaveWithoutUser)
{
    addUser("HANS", "GEHEIM", "01", "111111");
    playLogin({}, true);
    login();
    EXPECT_TRUE(gcNutzerNr.isEmpty());

    NUTZERDB users;
    DLG_LOGON dlg(nullptr, &users);
    // Set beforehand, so that the check proves Escape clears the number and does not just find it
    // empty.
    gcNutzerNr = "01";
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(gcNutzerNr.isEmpty());
    EXPECT_EQ(dlg.RESULT(), 0);
}

TEST_F(LoginTest, FieldsTakeCapitalsAtMostTwentyAndHideThePassword)
{
    addUser("HANS", "GEHEIM", "01", "111111");
    NUTZERDB users;
    DLG_LOGON dlg(nullptr, &users);
    dlg.show();
    auto* name = dlg.findChild<SLESTANDARD*>("SE_LOGINNAME");
    auto* password = dlg.findChild<SLESTANDARD*>("SE_PASSWORT");
    ASSERT_TRUE(name && password);
    EXPECT_EQ(dlg.findChild<QLabel*>("FT_PASSWORT")->text(), "Paßwort");
    QTest::keyClicks(name, "hans");
    EXPECT_EQ(name->text(), "HANS");
    QTest::keyClicks(password, "geheim");
    EXPECT_EQ(password->text(), "GEHEIM");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The field already holds HANS, so 16 of the 30 characters fit before the limit of 20.
    QTest::keyClicks(name, QString(30, 'x'));
    EXPECT_EQ(name->text().size(), 20);
    EXPECT_EQ(password->maxLength(), 20);

    // Typed in small letters, the name still matches the stored capitals.
    name->clear();
    QTest::keyClicks(name, "hans");
    password->clear();
    QTest::keyClicks(password, "geheim");
    dlg.PB_OK();
    EXPECT_EQ(gcNutzerNr, "01");
}

TEST(TestErlaubt, RefusesEachRightWithItsPhrase)
{
    const QStringList phrases = {"zum Erfassen der Buchungsdaten", "zum Erfassen der Budgetplanung",
                                 "zum Erfassen der Stammdaten",    "zur Datenrücksicherung",
                                 "zum Einrichten eines Mandanten", "zum Einrichten der Nutzer"};
    for (int n = 1; n <= 6; ++n) {
        gcErlaubnis = "111111";
        EXPECT_EQ(TESTERLAUBT(n), "") << n;
        // Right n is the digit at index n - 1: for n = 4 the string becomes 111011 and the restore
        // phrase is refused.
        gcErlaubnis[n - 1] = '0';
        EXPECT_EQ(TESTERLAUBT(n), "Sie haben " + phrases[n - 1] + "\r\nkeine Berechtigung") << n;
        // Only its own position counts.
        EXPECT_EQ(TESTERLAUBT(n == 1 ? 2 : 1), "") << n;
    }
    // Any character other than 1 refuses, not just 0.
    gcErlaubnis = "1x1111";
    EXPECT_EQ(TESTERLAUBT(2), "Sie haben zum Erfassen der Budgetplanung\r\nkeine Berechtigung");
    gcErlaubnis = "111111";
    // Numbers outside 1 to 6 have no phrase and are refused even with every digit set.
    EXPECT_EQ(TESTERLAUBT(7), "Sie haben \r\nkeine Berechtigung");
    EXPECT_EQ(TESTERLAUBT(0), "Sie haben \r\nkeine Berechtigung");
    // A string too short to have the asked digit counts as a refusal.
    gcErlaubnis = "11";
    EXPECT_EQ(TESTERLAUBT(3), "Sie haben zum Erfassen der Stammdaten\r\nkeine Berechtigung");
    gcErlaubnis.clear();
}

} // namespace
