/*
 * Runs user administration and the password section against the Nutzer table of a test client,
 * with scripted dialog answers in place of a person at the screen. A UserDraft goes through the
 * service's PB_ methods into enciphered fields, and the tests read the record back through
 * goNutzerDB, so a wrong value in the table shows even if the service's own list looks right. The
 * open table, its record pointer, gcNutzerNr, gcErlaubnis and the dialogs recorder are shared by
 * fixture and services. Answers have to be queued before the call that asks, and after a direct
 * change of the table FILL_BBNUTZER has to run before rows() is used.
 */
#include "../../data/tests/clientfixture.h"

#include "data/usercrypt.h"
#include "framework/testerlaubt.h"
#include "masterdata/password.h"
#include "masterdata/users.h"

#include <QElapsedTimer>

using masterdata::PasswordSection;
using masterdata::UserDraft;
using masterdata::UserService;

namespace {

// Turns a text such as "101000" into the six flags, leftmost character first, so rights[0] and
// rights[2] are true here. The text needs at least six characters because at(i) does not check its
// index in release builds; anything other than '1' counts as false.
UserDraft draft(const QString& name, const QString& rights)
{
    UserDraft d;
    d.loginName = name;
    for (int i = 0; i < 6; ++i)
        d.rights[i] = rights.at(i) == QLatin1Char('1');
    return d;
}

} // namespace

// Base for the tests of both services. It starts with an open user table that holds no record, so
// record numbers in the tests follow the order in which users are added: the first one is record
// 1.
class UsersTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // The global table object is replaced for each test, after the base class has set up the
        // client.
        goNutzerDB = std::make_unique<NUTZERDB>();
        ASSERT_TRUE(goNutzerDB->USED());
        signIn(QStringLiteral("00"));
        // Taken login names are refused with a message that ends in this text; the tests compare
        // the whole message, so the wording has to be fixed here.
        gcBereitsVerwendet = QStringLiteral("wurde bereits verwendet");
    }

    // Adds users through the page's own "Neu", answering its question Yes.
    void addUsers(const QStringList& names, const QString& rights = QStringLiteral("111111"))
    {
        // The very first user is added without a question, so its queued answer is left over. Both
        // clears at the end keep such a leftover from answering a later question and keep these
        // dialogs out of the test's own counts. ASSERT_TRUE leaves only this helper, not the
        // calling test.
        for (const QString& n : names) {
            UserDraft d = draft(n, rights);
            dialogs.answers.push_back(true);
            ASSERT_TRUE(service.PB_NEUNUTZER(d)) << n.toStdString();
        }
        dialogs.answers.clear();
        dialogs.clear();
    }
    // Returns the field as stored, still enciphered. The GOTO moves the shared record pointer and
    // does not put it back, so a test that goes on to ask for DELETED() has to position the table
    // itself.
    QString field(quint32 recNo, const char* name)
    {
        goNutzerDB->GOTO(recNo);
        return goNutzerDB->FIELDGET(QString::fromLatin1(name)).toString();
    }
    // Deciphers what field() reads. The password tests use field() directly instead, because the
    // password functions take the stored form.
    QString plain(quint32 recNo, const char* name) { return data::decipher(field(recNo, name)); }
    // Logs the user of `recNo` in as the start-up does.
    void logIn(quint32 recNo)
    {
        // Only the two globals change. A record changed later in the table does not reach them by
        // itself, which is what makes the check of an immediate change of rights meaningful.
        gcNutzerNr = plain(recNo, "Nr");
        gcErlaubnis = plain(recNo, "Erlaubnis");
    }
    // Finds the list position for a user number, since setCurrent() wants a row and not a record
    // number. It searches the rows as last filled and returns -1 if the number is not among them.
    int rowOf(const QString& nr) const
    {
        for (int i = 0; i < service.rows().size(); ++i)
            if (service.rows()[i].nr == nr)
                return i;
        return -1;
    }

    UserService service;
};

// The first user has to be able to set up others, so the sixth right is forced on: "101000" is
// stored as "101001", and the caller's draft is corrected as well. With nobody there yet, no
// question is asked.
TEST_F(UsersTest, FirstUserIsStoredEncipheredWithRightSixAndWithoutQuestion)
{
    UserDraft d = draft(QStringLiteral("ANNA"), QStringLiteral("101000"));
    ASSERT_TRUE(service.PB_NEUNUTZER(d));
    EXPECT_EQ(dialogs.count(ui::BoxKind::Question), 0);
    EXPECT_TRUE(d.rights[5]);
    ASSERT_EQ(goNutzerDB->LASTREC(), 1u);
    EXPECT_EQ(plain(1, "Nr"), QStringLiteral("01"));
    EXPECT_EQ(plain(1, "LoginName"), QStringLiteral("ANNA"));
    EXPECT_EQ(plain(1, "Erlaubnis"), QStringLiteral("101001"));
    EXPECT_TRUE(data::isNoPasswordMarker(field(1, "PassWort")));
    ASSERT_EQ(service.rows().size(), 1);
    EXPECT_EQ(service.rows()[0].nr, QStringLiteral("01"));
    EXPECT_EQ(service.currentRecNo(), 1u);

    // COMMIT brings the record to disk before the file is opened a second time and read as raw
    // bytes. Reading through FIELDGET could not show what the file itself contains.
    goNutzerDB->COMMIT();
    QFile raw(dataRoot + QStringLiteral("Nutzer.DBF"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    const int header = bytes.indexOf('\r'); // end of the field descriptors
    const QByteArray records = bytes.mid(header + 1);
    for (const char* clear : {"ANNA", "101001", "01"})
        EXPECT_FALSE(records.contains(clear)) << clear;
    // The marker for "no password" must not be readable in the file either, although
    // isNoPasswordMarker() recognises the stored field.
    EXPECT_FALSE(records.contains(data::noPasswordMarker().toLatin1()));

    UserDraft again = draft(QStringLiteral("ANNA"), QStringLiteral("111111"));
    // A question would now be answered Yes, so the false result can only come from the refusal of
    // the duplicate name.
    dialogs.defaultAnswer = true;
    EXPECT_FALSE(service.PB_NEUNUTZER(again));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Der Login Name ANNA\r\nwurde bereits verwendet"));
    EXPECT_EQ(dialogs.shown.last().title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(goNutzerDB->LASTREC(), 1u);
}

TEST_F(UsersTest, RefusalsChangeNothing)
{
    struct Case {
        const char* erlaubnis;
        const char* name;
        QString text;
    };
    // Each case breaks one rule only: the first lacks the sixth right but has a valid name, the
    // second has all rights but a name made of blanks. That way each message can be tied to its
    // cause.
    const Case cases[] = {
        {"111110", "BERT", QStringLiteral("Sie haben zum Einrichten der Nutzer\r\nkeine Berechtigung")},
        {"111111", "   ", QStringLiteral("Es wurde kein Name erfasst!")},
    };
    for (const Case& c : cases) {
        gcErlaubnis = QString::fromLatin1(c.erlaubnis);
        dialogs.clear();
        UserDraft d = draft(QString::fromLatin1(c.name), QStringLiteral("111111"));
        EXPECT_FALSE(service.PB_NEUNUTZER(d));
        ASSERT_EQ(dialogs.texts(), QStringList{c.text});
        EXPECT_EQ(goNutzerDB->LASTREC(), 0u);
    }
    // A question answered No adds nothing.
    gcErlaubnis = QStringLiteral("111111");
    // ANNA has to exist first, because a first user would be added without the question that
    // BERT's case answers with No.
    addUsers({QStringLiteral("ANNA")});
    UserDraft d = draft(QStringLiteral("BERT"), QStringLiteral("100000"));
    dialogs.answers.push_back(false);
    EXPECT_FALSE(service.PB_NEUNUTZER(d));
    EXPECT_EQ(dialogs.shown.last().title, QStringLiteral("Nutzerdaten hinzufügen"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Neuen Nutzer : BERT\r\nwirklich hinzufügen ?"));
    EXPECT_EQ(goNutzerDB->LASTREC(), 1u);
}

TEST_F(UsersTest, NumbersAreReusedAndTheNinetyNineLimitCountsDeletedRecords)
{
    addUsers({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A4")});
    goNutzerDB->GOTO(2);
    goNutzerDB->DELETE();
    goNutzerDB->COMMIT();
    // Record 2 was deleted behind the service's back, so its list has to be read again before it
    // shows three rows.
    service.FILL_BBNUTZER();
    ASSERT_EQ(service.rows().size(), 3);

    UserDraft d = draft(QStringLiteral("NEU"), QStringLiteral("100000"));
    dialogs.answers.push_back(true);
    ASSERT_TRUE(service.PB_NEUNUTZER(d));
    // Still four records: the new user took over deleted record 2 instead of being appended, and
    // got the free number "02" with it. The old rights "111111" are replaced by the draft's, and
    // the deletion mark is gone.
    EXPECT_EQ(goNutzerDB->LASTREC(), 4u);
    EXPECT_EQ(plain(2, "Nr"), QStringLiteral("02"));
    EXPECT_EQ(plain(2, "LoginName"), QStringLiteral("NEU"));
    EXPECT_EQ(plain(2, "Erlaubnis"), QStringLiteral("100000"));
    goNutzerDB->GOTO(2);
    EXPECT_FALSE(goNutzerDB->DELETED());
    EXPECT_EQ(service.currentRecNo(), 2u);

    // Fill up to 99 records, then delete some: still full.
    for (int i = 5; i <= 99; ++i) {
        ASSERT_TRUE(goNutzerDB->APPEND());
        EXPECT_TRUE(goNutzerDB->FIELDPUT(QStringLiteral("Nr"), data::encipher(QString::number(i))));
        EXPECT_TRUE(goNutzerDB->FIELDPUT(QStringLiteral("LoginName"), data::encipher(QStringLiteral("U%1").arg(i))));
    }
    for (quint32 r : {10u, 50u, 99u}) {
        goNutzerDB->GOTO(r);
        goNutzerDB->DELETE();
    }
    goNutzerDB->COMMIT();
    dialogs.clear();
    UserDraft full = draft(QStringLiteral("ZU VIEL"), QStringLiteral("100000"));
    // With records 10, 50 and 99 deleted only 96 users are left, yet the addition is refused. The
    // limit looks at LASTREC, which is still 99, and applies before a deleted record could be
    // reused.
    EXPECT_FALSE(service.PB_NEUNUTZER(full));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Hinzufügen nicht möglich\r\nEs können nur 99 Nutzer eingetellt werden")});
    EXPECT_EQ(goNutzerDB->LASTREC(), 99u);
}

TEST_F(UsersTest, ChangingRightsAppliesToTheLoggedInUserAtOnce)
{
    addUsers({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}, QStringLiteral("111111"));
    logIn(3);
    service.FILL_BBNUTZER();
    service.setCurrent(rowOf(QStringLiteral("03")));
    // The blanks around the name are dropped before comparing, so this counts as an unchanged name
    // and brings the question about the data, not the one about the login name.
    UserDraft d = draft(QStringLiteral(" A3 "), QStringLiteral("110001"));
    dialogs.answers.push_back(true);
    ASSERT_TRUE(service.PB_ANDERSNUTZER(d));
    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Daten des Nutzers wirklich ändern ?")});
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Nutzerdaten ändern"));
    EXPECT_EQ(plain(3, "Erlaubnis"), QStringLiteral("110001"));
    // TESTERLAUBT answers from the logged-in user's rights. Because record 3 is that user, the
    // save has to update gcErlaubnis too; otherwise the withdrawn right would go on working until
    // the next login.
    EXPECT_EQ(TESTERLAUBT(ErlaubnisStammdaten), QStringLiteral("Sie haben zum Erfassen der Stammdaten\r\nkeine Berechtigung"));
    EXPECT_TRUE(TESTERLAUBT(ErlaubnisBudget).isEmpty());

    // Renaming onto another user's name is refused; a new name asks with its own subject.
    dialogs.clear();
    UserDraft taken = draft(QStringLiteral("A1"), QStringLiteral("110001"));
    EXPECT_FALSE(service.PB_ANDERSNUTZER(taken));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der Login Name A1\r\nwurde bereits verwendet")});
    dialogs.clear();
    UserDraft renamed = draft(QStringLiteral("CARLA"), QStringLiteral("110001"));
    dialogs.answers.push_back(false);
    EXPECT_FALSE(service.PB_ANDERSNUTZER(renamed));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Login Name des Nutzers wirklich ändern ?")});
    EXPECT_EQ(plain(3, "LoginName"), QStringLiteral("A3"));
}

TEST_F(UsersTest, TheOnlyUserKeepsRightSix)
{
    addUsers({QStringLiteral("SOLO")});
    service.FILL_BBNUTZER();
    // Asks for the sixth right to be taken away. The save goes through, but the right is put back
    // in both the record and the draft, so the page shows what was really stored.
    UserDraft d = draft(QStringLiteral("SOLO"), QStringLiteral("111110"));
    dialogs.answers.push_back(true);
    ASSERT_TRUE(service.PB_ANDERSNUTZER(d));
    EXPECT_EQ(plain(1, "Erlaubnis"), QStringLiteral("111111"));
    EXPECT_TRUE(d.rights[5]);
    // The password stays as it was.
    EXPECT_TRUE(data::isNoPasswordMarker(field(1, "PassWort")));
}

// Among several users too, the last one who may set up users keeps that
// right: taking it from oneself would leave nobody to change the users.
TEST_F(UsersTest, TheLastUserWhoMaySetUpUsersKeepsThatRight)
{
    addUsers({QStringLiteral("ANNA")});
    addUsers({QStringLiteral("BEN")}, QStringLiteral("111110"));
    logIn(1);
    service.FILL_BBNUTZER();
    // Selects by user number, then saves with a queued Yes. The ASSERT inside works only because
    // the lambda returns nothing, and a failure there ends the lambda, not the test.
    auto change = [&](const char* nr, const char* name, const char* rights) {
        service.setCurrent(rowOf(QString::fromLatin1(nr)));
        UserDraft d = draft(QString::fromLatin1(name), QString::fromLatin1(rights));
        dialogs.answers.push_back(true);
        ASSERT_TRUE(service.PB_ANDERSNUTZER(d));
    };
    // BEN has "111110", so ANNA is the only one with the sixth right, and her "111110" is stored
    // as "111111". The order of the next two changes matters: BEN must receive the right before
    // ANNA can drop it.
    change("01", "ANNA", "111110");
    EXPECT_EQ(plain(1, "Erlaubnis"), QStringLiteral("111111"));
    EXPECT_TRUE(TESTERLAUBT(ErlaubnisNutzer).isEmpty());
    // Once another user holds it, it can be given up.
    change("02", "BEN", "111111");
    change("01", "ANNA", "111110");
    EXPECT_EQ(plain(1, "Erlaubnis"), QStringLiteral("111110"));
    EXPECT_EQ(plain(2, "Erlaubnis"), QStringLiteral("111111"));
}

// Nor can that user be deleted while others remain.
TEST_F(UsersTest, TheLastUserWhoMaySetUpUsersIsNotDeleted)
{
    addUsers({QStringLiteral("A")});
    addUsers({QStringLiteral("B")}, QStringLiteral("111110"));
    service.FILL_BBNUTZER();
    service.setCurrent(rowOf(QStringLiteral("01")));
    // Nobody is logged in by logIn() here, so it is the rule about the last holder that refuses.
    // It does so without asking, which leaves this Yes unused; it is cleared below so that it
    // cannot answer a later deletion.
    dialogs.answers.push_back(true);
    EXPECT_FALSE(service.PB_DELETENUTZER());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der letzte Nutzer mit der Berechtigung\r\n"
                                                          "zum Einrichten der Nutzer kann nicht gelöscht werden!")});
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Nutzer löschen"));
    goNutzerDB->GOTO(1);
    EXPECT_FALSE(goNutzerDB->DELETED());
    dialogs.answers.clear();

    // B without the right goes; then A, alone, may go too.
    for (const char* nr : {"02", "01"}) {
        dialogs.clear();
        service.setCurrent(rowOf(QString::fromLatin1(nr)));
        dialogs.answers.push_back(true);
        EXPECT_TRUE(service.PB_DELETENUTZER()) << nr;
    }
    EXPECT_TRUE(service.rows().isEmpty());
}

TEST_F(UsersTest, TheLoggedInUserIsProtectedWhileAnotherExists)
{
    addUsers({QStringLiteral("EINS"), QStringLiteral("ZWEI")});
    logIn(1);
    service.FILL_BBNUTZER();
    service.setCurrent(rowOf(QStringLiteral("01")));
    EXPECT_FALSE(service.PB_DELETENUTZER());
    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der angemeldete Nutzer kann nicht gelöscht werden!")});
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Nutzer löschen"));

    dialogs.clear();
    service.setCurrent(rowOf(QStringLiteral("02")));
    dialogs.answers.push_back(true);
    ASSERT_TRUE(service.PB_DELETENUTZER());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Soll der Nutzer ZWEI\r\nwirklich gelöscht werden?")});
    EXPECT_EQ(service.rows().size(), 1);
    goNutzerDB->GOTO(2);
    // Deleting only marks the record. It stays in the table, where a later new user can take it
    // over.
    EXPECT_TRUE(goNutzerDB->DELETED());

    // Alone now, he may delete himself.
    dialogs.clear();
    service.setCurrent(rowOf(QStringLiteral("01")));
    dialogs.answers.push_back(true);
    ASSERT_TRUE(service.PB_DELETENUTZER());
    EXPECT_TRUE(service.rows().isEmpty());
    // With the list empty the selection falls back to -1, and a further delete is answered with
    // the message that no user is chosen.
    EXPECT_EQ(service.current(), -1);

    dialogs.clear();
    EXPECT_FALSE(service.PB_DELETENUTZER());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Es wurde kein Nutzer ausgewählt!")});
}

TEST_F(UsersTest, RightsOfARecord)
{
    addUsers({QStringLiteral("A")}, QStringLiteral("100101"));
    const std::array<bool, 6> stored = service.FILL_NUTZERDAT(1);
    EXPECT_EQ(UserService::rightsText(stored), QStringLiteral("100101"));
    // Record number 0 stands for no record, and then all six rights come back set.
    EXPECT_EQ(UserService::rightsText(service.FILL_NUTZERDAT(0)), QStringLiteral("111111"));
}

// ---------------------------------------------------------------- password

class PasswordTest : public UsersTest {
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        addUsers({QStringLiteral("TULPE")});
        goNutzerDB->GOTO(1);
        EXPECT_TRUE(goNutzerDB->FIELDPUT(QStringLiteral("PassWort"), data::storedPassword(QStringLiteral("TULPE7"))));
        goNutzerDB->COMMIT();
        logIn(1);
    }
    QString storedPassword() { return field(1, "PassWort"); }
};

TEST_F(PasswordTest, TypingTheCurrentPasswordUnlocksTheSection)
{
    PasswordSection section;
    section.FILL_PASSWORT();
    EXPECT_EQ(section.view().loginName, QStringLiteral("TULPE"));
    EXPECT_TRUE(section.view().checked);
    EXPECT_FALSE(section.view().checkEnabled);
    EXPECT_TRUE(section.view().currentEnabled);
    EXPECT_TRUE(section.view().lockedShown);
    EXPECT_FALSE(section.view().newEnabled);

    // An incomplete password changes nothing and shows no message, as this runs on each edit of
    // the field. Only the full "TULPE7" swaps the enabled fields and moves the focus to the new
    // password.
    section.currentPasswordChanged(QStringLiteral("TULP"));
    EXPECT_TRUE(section.view().lockedShown);
    EXPECT_TRUE(section.view().currentEnabled);
    EXPECT_FALSE(section.view().checkEnabled);

    section.currentPasswordChanged(QStringLiteral("TULPE7"));
    EXPECT_FALSE(section.view().lockedShown);
    EXPECT_FALSE(section.view().currentEnabled);
    EXPECT_TRUE(section.view().newEnabled);
    EXPECT_TRUE(section.view().checkEnabled);
    EXPECT_TRUE(section.view().focusNew);
    // The field is disabled now: one more character locks nothing.
    section.currentPasswordChanged(QStringLiteral("TULPE7X"));
    EXPECT_FALSE(section.view().lockedShown);

    // Confirmation differing in its last character: nothing written.
    const QString before = storedPassword();
    // The arguments are the current password, the new one and its confirmation. The stored text is
    // compared before and after, so even a rewrite of the same password would be noticed if its
    // stored form differed.
    EXPECT_FALSE(section.PB_SAVEPASSWORT(QStringLiteral("TULPE7"), QStringLiteral("ROSE"), QStringLiteral("ROSA")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Paßwörter stimmen nicht überein!")});
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(storedPassword(), before);

    // Trailing blanks of the confirmation do not count.
    dialogs.clear();
    ASSERT_TRUE(section.PB_SAVEPASSWORT(QStringLiteral("TULPE7"), QStringLiteral("ROSE"), QStringLiteral("ROSE ")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(data::verifyPassword(QStringLiteral("ROSE"), storedPassword()));
    EXPECT_FALSE(data::verifyPassword(QStringLiteral("TULPE7"), storedPassword()));
    EXPECT_FALSE(storedPassword().contains(QStringLiteral("ROSE")));
}

TEST_F(PasswordTest, SavingWithAWrongOrEmptyCurrentPassword)
{
    PasswordSection section;
    section.FILL_PASSWORT();
    const QString before = storedPassword();
    EXPECT_FALSE(section.PB_SAVEPASSWORT(QStringLiteral("FALSCH"), QStringLiteral("NEU"), QStringLiteral("NEU")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Falsches Paßwort eingegeben!")});
    dialogs.clear();
    // A blank current password is turned down silently, whereas a wrong one brings a message. A
    // blank new password is reported only once the current one is right, as in the next call.
    EXPECT_FALSE(section.PB_SAVEPASSWORT(QStringLiteral("  "), QStringLiteral("NEU"), QStringLiteral("NEU")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(section.PB_SAVEPASSWORT(QStringLiteral("TULPE7"), QStringLiteral(" "), QStringLiteral("")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Neues Paßwort muß eingegeben werden!")});
    EXPECT_EQ(storedPassword(), before);
}

TEST_F(PasswordTest, RemovingAndSettingAPassword)
{
    PasswordSection section;
    section.FILL_PASSWORT();
    section.currentPasswordChanged(QStringLiteral("tulpe7")); // the edit turns it to upper case
    ASSERT_TRUE(section.view().checkEnabled);
    section.checkBoxClicked(false);
    EXPECT_FALSE(section.view().newEnabled);
    EXPECT_FALSE(section.view().lockedShown);
    // Saving with the box unticked removes the password. The empty current password is accepted
    // because this section was already unlocked by typing; without that step the box would still
    // be disabled.
    ASSERT_TRUE(section.PB_SAVEPASSWORT(QString(), QString(), QString()));
    EXPECT_TRUE(data::isNoPasswordMarker(storedPassword()));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A fresh section: no password, the box usable; ticking and saving sets one.
    PasswordSection again;
    again.FILL_PASSWORT();
    EXPECT_FALSE(again.view().checked);
    EXPECT_TRUE(again.view().checkEnabled);
    EXPECT_FALSE(again.view().currentEnabled);
    EXPECT_FALSE(again.view().lockedShown);
    again.checkBoxClicked(true);
    EXPECT_TRUE(again.view().newEnabled);
    EXPECT_TRUE(again.view().lockedShown);
    ASSERT_TRUE(again.PB_SAVEPASSWORT(QString(), QStringLiteral("LILIE"), QStringLiteral("LILIE")));
    EXPECT_TRUE(data::verifyPassword(QStringLiteral("LILIE"), storedPassword()));
    EXPECT_TRUE(again.view().lockedShown);
}

TEST_F(PasswordTest, WithoutUsersTheSectionIsDisabled)
{
    // Record 1 still exists, but no user has number "00". The section has to stay off because of
    // the login, and neither the tick nor the save may touch the record of somebody else.
    gcNutzerNr = QStringLiteral("00");
    PasswordSection section;
    section.FILL_PASSWORT();
    EXPECT_FALSE(section.view().sectionEnabled);
    EXPECT_TRUE(section.view().loginName.isEmpty());
    EXPECT_FALSE(section.view().checked);
    const QString before = storedPassword();
    section.checkBoxClicked(true);
    EXPECT_FALSE(section.PB_SAVEPASSWORT(QString(), QStringLiteral("X"), QStringLiteral("X")));
    EXPECT_EQ(storedPassword(), before);
}

TEST_F(PasswordTest, OneCheckKeepsTypingFluid)
{
    PasswordSection section;
    section.FILL_PASSWORT();
    QElapsedTimer timer;
    timer.start();
    // A wrong password is used on purpose: it too has to go through the whole derivation. The
    // upper bound protects typing, since the check runs on the interface at each change; the lower
    // one fails if the derivation is ever replaced by a quick comparison.
    section.currentPasswordChanged(QStringLiteral("TULP"));
    const qint64 ms = timer.elapsed();
#ifndef __SANITIZE_ADDRESS__ // instrumented code is several times slower
    EXPECT_LT(ms, 250);
#endif
    EXPECT_GE(ms, 1); // a real key derivation, not a plain compare
}
