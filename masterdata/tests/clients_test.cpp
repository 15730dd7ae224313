/*
 * Drives creating, renaming, deleting and switching clients and their training copies against
 * table files on disk, with recorded dialogs and a fake shell. A test typically builds clients,
 * puts the service on a row, changes the draft it gets back, queues the answers and calls a PB_
 * method. It then checks the texts shown, the open client in the globals, the ini entry and the
 * files left in the folders. Answers must be queued before the call that asks. Tables are closed
 * before their files are hashed, and reopened before the service works on.
 */
#include "../../data/tests/clientfixture.h"
#include "platform/os/paths.h"
#include "fakeshell.h"
#include "platform/testing/powercut.h"
#include "platform/testing/refusingdisk.h"
#include "platform/testing/stoppingdisk.h"

#include "core/basiswaehrung.h"
#include "masterdata/clients.h"
#include "masterdata/filestaging.h"
#include "platform/zip/ziparchive.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <sys/wait.h>

using masterdata::ClientDraft;
using masterdata::ClientService;
using masterdata::MandantOpenDialog;
using masterdata::OpenChoice;

// Fixture for the client page. Its helpers open their own table objects on the client files, so
// they work whichever client the globals hold at that moment.
class ClientsTest : public ClientTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the sign-in and the texts build on what it sets up.
        // The wording set next is the second line that the duplicate name refusals below expect.
        ClientTest::SetUp();
        gcBereitsVerwendet = QStringLiteral("wurde bereits verwendet");
        signIn(QStringLiteral("00"));
        masterdata::resetFileCopy();
    }
    void TearDown() override
    {
        // Tests put lambdas into the process-wide copy hook that capture their locals by
        // reference. Those locals are gone once the test body has ended, so the hook is reset here
        // before the base fixture cleans up, and again in SetUp.
        masterdata::resetFileCopy();
        ClientTest::TearDown();
    }

    // Client records 1.. with names, each opened once so its folder holds
    // its tables; then `openCode` is open.
    void makeClients(int last, const QString& openCode = QStringLiteral("M0"))
    {
        {
            // The inner block ends this table object before the clients are opened. No row is
            // added for id 0, as the sample client is already in the table.
            MANDANTDB clients;
            for (int i = 1; i <= last; ++i)
                addRow(clients, {{"ID", QString::number(i)}, {"Benennung", QStringLiteral("Kunde %1").arg(i)}});
        }
        // Starts at 0 to include the sample client: with last = 2 it opens M0, M1 and M2 in turn,
        // and then openCode, which stays open.
        for (int i = 0; i <= last; ++i)
            open(QStringLiteral("M%1").arg(i));
        open(openCode);
    }
    void deleteClientRecord(const QString& id)
    {
        // SEEK searches the active order, so the id order is set first. DELETE leaves the record
        // in the file, where a later creation can recall it under the same id. A failed assertion
        // here leaves just this helper, which is why some callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        MANDANTDB clients;
        clients.SETORDER(QStringLiteral("MandantID"));
        ASSERT_TRUE(clients.SEEK(id));
        clients.DELETE();
        clients.COMMIT();
    }
    // Makes `code`'s base currency `we` in its own currency table.
    void setBase(const QString& code, const QString& we)
    {
        // Goes through the whole table and writes the flag on each row, so the former base loses
        // it in the same pass. A currency missing from the table would leave the client without a
        // base. The client must exist with its files; tests open a client afterwards so that the
        // globals are read afresh.
        WAEHRUNGDB w(clientFile(code, QStringLiteral("WKurs.DBF")));
        ASSERT_TRUE(w.USED());
        w.GOTOP();
        while (!w.EoF()) {
            EXPECT_TRUE(w.FIELDPUT(QStringLiteral("BW"), text(w, "WE") == we));
            w.SKIP(1);
        }
        w.COMMIT();
    }
    int rowOf(ClientService& s, const QString& id) const
    {
        // Gives the index in the service's list, not the record number, and -1 when the id is not
        // listed. Deletion tests use the -1 to see that the row has gone.
        for (int i = 0; i < s.rows().size(); ++i)
            if (s.rows()[i].id == id)
                return i;
        return -1;
    }
    // Puts the service on the row of `id` and selects it as the grid would.
    ClientDraft select(ClientService& s, const QString& id)
    {
        // The list is read again first, because a creation or deletion since the last call shifts
        // the rows. CELLSELECT fills the draft from the current row, so setCurrent has to come
        // before it. The id must be listed.
        s.FILL_BBMANDANT();
        s.setCurrent(rowOf(s, id));
        ClientDraft d;
        s.CELLSELECT(d);
        return d;
    }
    // A new client named `name` made from the list without accounts, confirmed.
    void makeClientWithoutAccounts(ClientService& s, const QString& name)
    {
        // The draft starts from client 1, which therefore has to exist, and keeps that row's
        // currency. One yes is queued for the creation question; older dialog texts stay recorded
        // unless the caller clears them.
        ClientDraft d = select(s, QStringLiteral("1"));
        d.name = name;
        d.accountsFromClient = false;
        dialogs.answers.push_back(true);
        s.PB_NEUMANDANT(d);
    }
    static QMap<QString, QByteArray> hashes(const QString& folder)
    {
        // Maps bare file names to SHA-1 sums, so folders with different paths can be compared.
        // Subfolders and hidden files are not looked at, and a file that cannot be read is missing
        // from the map. Close the client first, or the sums may describe files still being
        // written.
        QMap<QString, QByteArray> out;
        QDirIterator it(folder, QDir::Files);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile file(f);
            if (file.open(QIODevice::ReadOnly))
                out[QFileInfo(f).fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        }
        return out;
    }
    bool visibleClient(const QString& id)
    {
        // Uses a table object of its own, so the answer does not depend on goMandantDB being open.
        // A deleted record is not found and counts as absent.
        MANDANTDB clients;
        clients.SETORDER(QStringLiteral("MandantID"));
        return clients.SEEK(id);
    }
    // Client 2's row as the draft of a new client "Dritter".
    ClientDraft third(ClientService& s, bool accountsCopied)
    {
        // Client 2 must exist. The answer to the creation question is left to the caller, so that
        // it can be queued after the dialogs are cleared.
        ClientDraft d = select(s, QStringLiteral("2"));
        d.name = QStringLiteral("Dritter");
        d.accountsFromClient = accountsCopied;
        return d;
    }
    // The client code kept in the ini file, which has to follow a successful switch and stay as it
    // was after a failed creation.
    QString iniMandant() const { return ini->GETSTRING(QStringLiteral("Runtime"), QStringLiteral("Mandant")); }
    // A client "Dritter" made from client 2's row, confirmed, while the disk
    // refuses the syncs of the files `refused` ends with (at least one of them).
    void createRefused(ClientService& s, bool accountsCopied, const QString& refused)
    {
        // The draft is taken before the disk starts refusing, so reading the list is not
        // disturbed. The refusing disk lives until the end of this method, which leaves later
        // opens and retries on the normal disk. The count at the end proves that a refusal took
        // place; without it a misspelt file name would let the test pass on an ordinary creation.
        ClientDraft d = third(s, accountsCopied);
        dialogs.clear();
        dialogs.answers.push_back(true);
        RefusingDisk disk({refused});
        s.PB_NEUMANDANT(d);
        EXPECT_GE(disk.refused(), 1);
    }

    // Its log keeps the order of the calls made to the shell, and its children count stands for
    // open windows that must be closed before a switch.
    FakeShell shell;
};

// The sample client is record 1, so clients 1 to 4 are records 2 to 5. With 3 and 1 deleted, NEUID
// gives "1", the one in the earlier record, although 3 was deleted first.
TEST_F(ClientsTest, NewIdReusesTheFirstDeletedRecordOrCountsUp)
{
    {
        MANDANTDB clients;
        for (int i = 1; i <= 4; ++i)
            addRow(clients, {{"ID", QString::number(i)}, {"Benennung", QStringLiteral("Kunde %1").arg(i)}});
    }
    deleteClientRecord(QStringLiteral("3"));
    deleteClientRecord(QStringLiteral("1"));
    open(QStringLiteral("M0"));
    ClientService service(&shell);
    EXPECT_EQ(service.NEUID(), QStringLiteral("1"));

    // Creating takes the id "1" in its own, recalled record.
    ClientDraft d = select(service, QStringLiteral("0"));
    d.name = QStringLiteral("Neu");
    d.accountsFromClient = false;
    dialogs.answers.push_back(true);
    service.PB_NEUMANDANT(d);
    MANDANTDB clients;
    // Still the sample client plus four: the creation recalled record 2 instead of appending a
    // sixth.
    EXPECT_EQ(clients.LASTREC(), 5u);
    clients.SETORDER(QStringLiteral("MandantID"));
    ASSERT_TRUE(clients.SEEK(QStringLiteral("1")));
    EXPECT_EQ(clients.RECNO(), 2u);
    EXPECT_EQ(text(clients, "Benennung"), QStringLiteral("Neu"));
    EXPECT_EQ(gcMandant, QStringLiteral("M1"));
}

// Ids go on with letters after 9, so NEUID can still name an id when the limit is reached. The
// limit itself is enforced by PB_NEUMANDANT: the sample client plus 1 to 9 make ten, and the next
// creation is refused.
TEST_F(ClientsTest, TheEleventhClientIsRefused)
{
    {
        MANDANTDB clients;
        for (int i = 1; i <= 8; ++i)
            addRow(clients, {{"ID", QString::number(i)}, {"Benennung", QStringLiteral("Kunde %1").arg(i)}});
    }
    open(QStringLiteral("M0"));
    ClientService service(&shell);
    EXPECT_EQ(service.NEUID(), QStringLiteral("9"));
    // Added through the table the service has open, so that the next NEUID counts it without a
    // reopen: "9" before, "A" after.
    addRow(*goMandantDB, {{"ID", QStringLiteral("9")}, {"Benennung", QStringLiteral("Kunde 9")}});
    EXPECT_EQ(service.NEUID(), QStringLiteral("A"));

    ClientDraft d = select(service, QStringLiteral("0"));
    d.name = QStringLiteral("Elf");
    // Each question would now be answered yes. That the refusal is the single text therefore shows
    // that it comes before the confirmation.
    dialogs.defaultAnswer = true;
    service.PB_NEUMANDANT(d);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Hinzufügen nicht möglich\r\nEs dürfen nur 10 Mandaten erstellt werden")});
    EXPECT_EQ(goMandantDB->LASTREC(), 10u);
    // No shell call at all: a refused creation must not close the user's windows.
    EXPECT_TRUE(shell.log.isEmpty());
}

// Each refusal has to stop the creation before the question, with one text and nothing else. The
// fifth digit of the rights string decides about creating: "111101" is refused, "111111" gets on
// to the name checks.
TEST_F(ClientsTest, CreatingRefusals)
{
    makeClients(1);
    ClientService service(&shell);
    struct Case {
        const char* rights;
        QString name;
        QString text;
    };
    // A name of blanks counts as missing. The duplicate case uses the name of the selected client
    // itself, which is what a user gets by pressing the button without typing a new one.
    const QList<Case> cases = {
        {"111101", QStringLiteral("Neu"), QStringLiteral("Sie haben zum Einrichten eines Mandanten\r\nkeine Berechtigung")},
        {"111111", QStringLiteral("   "), QStringLiteral("Die Benennung fehlt!")},
        {"111111", QStringLiteral("Kunde 1"), QStringLiteral("Die Benennung Kunde 1\r\nwurde bereits verwendet")},
    };
    for (const Case& c : cases) {
        gcErlaubnis = QString::fromLatin1(c.rights);
        dialogs.clear();
        ClientDraft d = select(service, QStringLiteral("1"));
        d.name = c.name;
        service.PB_NEUMANDANT(d);
        EXPECT_EQ(dialogs.texts(), QStringList{c.text});
        EXPECT_EQ(dialogs.shown.value(0).title, QStringLiteral("A C H T U N G"));
    }
    // No to the question: nothing written.
    gcErlaubnis = QStringLiteral("111111");
    // The draft's accountsFromClient is not set here, yet the question speaks of taking over the
    // accounts of Kunde 1: a draft fresh from the list asks for the accounts by default. Other
    // tests that leave the field alone rely on this.
    dialogs.clear();
    ClientDraft d = select(service, QStringLiteral("1"));
    d.name = QStringLiteral("Neu");
    dialogs.answers.push_back(false);
    service.PB_NEUMANDANT(d);
    EXPECT_EQ(dialogs.shown.value(0).title, QStringLiteral("Mandant erstellen"));
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Für den neuen Mandanten werden die Konten vom\r\nMandant: Kunde 1 "
                                                       "übernommen!\r\n\r\nNeuen Mandanten wirklich erstellen ?"));
    // Both traces are checked, the record and the folder, since either one alone would be half a
    // client.
    EXPECT_FALSE(visibleClient(QStringLiteral("2")));
    EXPECT_FALSE(QDir(dataRoot + QStringLiteral("Mandant_M2")).exists());
}

// The source gets values in fields that must not reach another household, so that a missed reset
// shows up. Names and the structure of the accounts are to be kept; numbers, amounts and dates are
// to be cleared.
TEST_F(ClientsTest, ANewClientTakesTheSelectedClientsAccountPlanReset)
{
    makeClients(2);
    // The base is CHF while the account added below is in USD. The new client's accounts must all
    // come out in CHF, which neither the old account currency nor the base of the open sample
    // client would give.
    setBase(QStringLiteral("M2"), QStringLiteral("CHF"));
    {
        FINUGDB fin(clientFile(QStringLiteral("M2"), QStringLiteral("FinUG.DBF")));
        addRow(fin, {{"HG", QStringLiteral("1")}, {"UG", QStringLiteral("07")}, {"Benennung", QStringLiteral("Girokonto")},
                     {"KontoNr", QStringLiteral("4711")}, {"WE", QStringLiteral("USD")}, {"Anf_Betrag", 250.5},
                     {"Anf_BetrBW", 230.0}, {"SperrDatum", QDate(2024, 1, 31)}, {"Abgleich", QDate(2024, 2, 1)}});
        KFZDB kfz(clientFile(QStringLiteral("M2"), QStringLiteral("KFZDB.DBF")));
        addRow(kfz, {{"Benennung", QStringLiteral("Kombi")}, {"KFZ_NR", QStringLiteral("B-XY 1")}, {"NeuWert", 20000},
                     {"RestWert", 5000}, {"UnBuchWert", 100}, {"KmAnfang", 1000}, {"KmEnde", 9000},
                     {"ZulDatum", QDate(2020, 5, 1)}, {"VerkDatum", QDate(2024, 5, 1)}});
        HGDB hg(clientFile(QStringLiteral("M2"), QStringLiteral("HGDB.DBF")));
        addRow(hg, {{"BA", QStringLiteral("A")}, {"HG", QStringLiteral("77")}, {"Benennung", QStringLiteral("Hobby")}});
    }
    open(QStringLiteral("M0"));
    // Pretends two windows are open, so the creation has something to close before it touches
    // files.
    shell.children = 2;
    // Every copy happens with the windows and the tables closed.
    QStringList copiedWhileOpen;
    // Notes each file copied while the global tables are open or before CLOSEALL was logged, and
    // then does the real copy. A file copied under an open table could lack changes not yet
    // written to it.
    masterdata::fileCopy() = [&](const QString& from, const QString& to) {
        if (goEADB || goMandantDB || !shell.log.contains(QStringLiteral("CLOSEALL")))
            copiedWhileOpen << from;
        return table::copyFile(from, to);
    };

    ClientService service(&shell);
    ClientDraft d = select(service, QStringLiteral("2"));
    // The base shown for the selected row comes from that client, not from the open one.
    EXPECT_EQ(service.CBASISWE(), QStringLiteral("CHF"));
    d.name = QStringLiteral("Dritter");
    d.accountsFromClient = true;
    dialogs.answers.push_back(true);
    service.PB_NEUMANDANT(d);

    EXPECT_TRUE(copiedWhileOpen.isEmpty()) << copiedWhileOpen.join(' ').toStdString();
    EXPECT_EQ(gcMandant, QStringLiteral("M3"));
    EXPECT_EQ(iniMandant(), QStringLiteral("M3"));
    EXPECT_EQ(gcBasisWE, QStringLiteral("CHF"));
    EXPECT_EQ(gcMandantName, QStringLiteral("Dritter"));
    // The order matters: windows close first, then the global tables open on the new client, and
    // the shell is told about the client last.
    EXPECT_EQ(shell.log, (QStringList{QStringLiteral("CLOSEALL"), QStringLiteral("OPENDBGLOBAL"),
                                      QStringLiteral("MANDANTOPENNEU")}));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Der neue Mandant Dritter wurde gleich geöffnet!"));
    EXPECT_EQ(dialogs.shown.last().title, QStringLiteral("Mandant öffnen"));

    ASSERT_TRUE(goFinUGDB && goKfzDB && goHGDB);
    // Order 0 goes through the records in file order, so the check does not depend on an index
    // being right. GOTOP has to follow the change of order.
    goFinUGDB->SETORDER(0);
    goFinUGDB->GOTOP();
    int accounts = 0;
    while (!goFinUGDB->EoF()) {
        ++accounts;
        EXPECT_EQ(text(*goFinUGDB, "WE"), QStringLiteral("CHF"));
        EXPECT_TRUE(text(*goFinUGDB, "KontoNr").isEmpty());
        EXPECT_EQ(goFinUGDB->FIELDGET(QStringLiteral("Anf_Betrag")).toDouble(), 0.0);
        EXPECT_EQ(goFinUGDB->FIELDGET(QStringLiteral("Anf_BetrBW")).toDouble(), 0.0);
        EXPECT_FALSE(goFinUGDB->FIELDGET(QStringLiteral("SperrDatum")).toDate().isValid());
        EXPECT_FALSE(goFinUGDB->FIELDGET(QStringLiteral("Abgleich")).toDate().isValid());
        goFinUGDB->SKIP(1);
    }
    // Without this the loop above would also pass on an empty table, that is, when no account had
    // been copied.
    EXPECT_GE(accounts, 1);
    goKfzDB->SETORDER(0);
    goKfzDB->GOTOP();
    // Guards the loop below in the same way: an empty vehicle table must not count as a correct
    // reset.
    ASSERT_FALSE(goKfzDB->EoF());
    while (!goKfzDB->EoF()) {
        EXPECT_TRUE(text(*goKfzDB, "KFZ_NR").isEmpty());
        for (const char* f : {"UnBuchWert", "NeuWert", "RestWert", "KmAnfang", "KmEnde"})
            EXPECT_EQ(goKfzDB->FIELDGET(QString::fromLatin1(f)).toDouble(), 0.0) << f;
        EXPECT_FALSE(goKfzDB->FIELDGET(QStringLiteral("ZulDatum")).toDate().isValid());
        EXPECT_FALSE(goKfzDB->FIELDGET(QStringLiteral("VerkDatum")).toDate().isValid());
        goKfzDB->SKIP(1);
    }
    // The loop ended behind the last record, so the table is moved back to the top before the name
    // is read. The name survives while the plate, values, mileage and dates are cleared.
    goKfzDB->GOTOP();
    EXPECT_EQ(text(*goKfzDB, "Benennung"), QStringLiteral("Kombi"));
    // The key joins the BA and HG fields, "A" and "77", into "A77".
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    EXPECT_TRUE(goHGDB->SEEK(QStringLiteral("A77")));
    // The other tables are new and empty.
    EXPECT_EQ(goEADB->LASTREC(), 0u);
    for (const char* stem : {"FinHG", "FinUG", "BankDB", "HGDB", "UGDB", "Bemerk", "StHG", "StUG", "KFZDB", "Empf",
                             "EmpZu", "WKurs", "EADB", "Beleg", "Budget"})
        EXPECT_TRUE(os::fileExists(clientFile(QStringLiteral("M3"), QString::fromLatin1(stem) + ".DBF"))) << stem;
}

// A copy that fails in the middle has to undo the files already copied, free the record and open
// the former client again. What was set aside from the deleted client stays aside.
TEST_F(ClientsTest, ACopyFailureLeavesNoNewClient)
{
    makeClients(2);
    // A training copy left by a deleted client 3 is set aside first.
    QDir().mkpath(dataRoot + QStringLiteral("Mandant_K3"));
    int calls = 0;
    // The counter is raised before the comparison, so copies 1 and 2 go through and the third,
    // M2BankDB.DBF, fails. By then the new folder already holds files that have to be removed.
    masterdata::fileCopy() = [&](const QString& from, const QString& to) {
        return ++calls == 3 ? false : table::copyFile(from, to);
    };
    ClientService service(&shell);
    ClientDraft d = select(service, QStringLiteral("2"));
    d.name = QStringLiteral("Dritter");
    dialogs.answers.push_back(true);
    service.PB_NEUMANDANT(d);

    // The date comes from the fixture's clock, so the name is predictable: on 1 May 2024 it would
    // be Mandant_K3.geloescht-2024-05-01.
    const QString aside = QStringLiteral("Mandant_K3.geloescht-") + clock.today().toString(QStringLiteral("yyyy-MM-dd"));
    // The notice about the renamed folder is added to the failure text, because the renaming stays
    // in force although no client was made.
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("Die Datei M2BankDB.DBF konnte nicht kopiert werden!\r\nDer neue Mandant wurde nicht erstellt."
                             "\r\n\r\nVon einem gelöschten Mandanten mit derselben Nummer lagen noch Tabellen, "
                             "eine Trainingskopie oder ein Sicherungsprotokoll vor.\r\n"
                             "Sie gehören nicht zum neuen Mandanten und wurden umbenannt in:\r\n")
                  + aside);
    EXPECT_TRUE(QDir(dataRoot + aside).exists());
    EXPECT_FALSE(visibleClient(QStringLiteral("3")));
    EXPECT_FALSE(QDir(dataRoot + QStringLiteral("Mandant_M3")).exists());
    EXPECT_EQ(gcMandant, QStringLiteral("M0"));
    // The tables were closed for the copying, so the former client has to be opened again after
    // the failure.
    EXPECT_TRUE(goEADB && goEADB->USED());
    EXPECT_NE(iniMandant(), QStringLiteral("M3"));
    // The record is free again for the next client.
    ClientService again(&shell);
    // Asked of a new service, so the answer comes from the table and not from a list the first
    // service still holds.
    EXPECT_EQ(again.NEUID(), QStringLiteral("3"));
}

// Three currencies could be mixed up here: that of the open client (EUR), that of the selected row
// (CHF) and that of the new client's own table. The result must be CHF both in the global and in
// the table of client 3.
TEST_F(ClientsTest, WithoutAccountsTheNewClientsOwnCurrencyTableDecides)
{
    makeClients(2, QStringLiteral("M1"));
    setBase(QStringLiteral("M2"), QStringLiteral("CHF"));
    open(QStringLiteral("M1"));
    // If the open client had CHF as well, the checks below could not tell which currency was
    // taken.
    ASSERT_EQ(gcBasisWE, QStringLiteral("EUR"));
    ClientService service(&shell);
    ClientDraft d = select(service, QStringLiteral("2"));
    ASSERT_EQ(d.currency, QStringLiteral("CHF"));
    d.name = QStringLiteral("Ohne Konten");
    d.accountsFromClient = false;
    dialogs.answers.push_back(true);
    service.PB_NEUMANDANT(d);
    // Without accounts the question is worded differently and names no source client.
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Für den neuen Mandanten werden keine Konten erzeugt!\r\n\r\n"
                                                       "Neuen Mandanten wirklich erstellen ?"));
    EXPECT_EQ(gcMandant, QStringLiteral("M3"));
    EXPECT_EQ(gcBasisWE, QStringLiteral("CHF"));
    EXPECT_EQ(GET_BASISWE(QStringLiteral("3")), QStringLiteral("CHF"));
}

// The new client's currency table is a copy of its source's: a base currency
// it lacks is refused before anything is asked or written.
TEST_F(ClientsTest, ANewClientsBaseCurrencyMustBeInTheCopiedCurrencyTable)
{
    makeClients(1);
    {
        // The currency goes into client 1's table alone. The same NOK is therefore accepted when
        // client 1 is the source and refused in the case without its accounts.
        WAEHRUNGDB w(clientFile(QStringLiteral("M1"), QStringLiteral("WKurs.DBF")));
        addRow(w, {{"WE", QStringLiteral("NOK")}, {"Benennung", QStringLiteral("Krone")}, {"MW", 1.0},
                   {"KursB", 11.5}, {"KursF", 0.0869565}});
    }
    open(QStringLiteral("M0"));
    // Kept for the expected text of the third case, which names the client whose table is looked
    // at. The name is trimmed to match the message.
    const QString m0 = rt::AllTrim(gcMandantName);
    struct Case {
        QString currency;
        bool fromClient;
        QString text;
    };
    // An empty currency, one that the source lacks, and one that client 1 has but the other table
    // lacks. The last shows that the choice about the accounts also decides which table is
    // checked.
    const QList<Case> cases = {
        {QString(), true, QStringLiteral("Es wurde keine Basiswährung ausgewählt!")},
        {QStringLiteral("XYZ"), true,
         QStringLiteral("Die Währung XYZ ist in den Währungen des Mandanten Kunde 1 nicht erfasst!")},
        {QStringLiteral("NOK"), false,
         QStringLiteral("Die Währung NOK ist in den Währungen des Mandanten ") + m0 + QStringLiteral(" nicht erfasst!")},
    };
    ClientService service(&shell);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency.toStdString());
        dialogs.clear();
        ClientDraft d = select(service, QStringLiteral("1"));
        d.name = QStringLiteral("Neu");
        d.currency = c.currency;
        d.accountsFromClient = c.fromClient;
        // With yes as the default, a case that slipped past the check would really make a client,
        // and the checks on the record and the folder would catch it.
        dialogs.defaultAnswer = true;
        service.PB_NEUMANDANT(d);
        dialogs.defaultAnswer = false;
        EXPECT_EQ(dialogs.texts().join(QStringLiteral(" | ")).toStdString(), c.text.toStdString());
        EXPECT_FALSE(visibleClient(QStringLiteral("2")));
        EXPECT_FALSE(QDir(dataRoot + QStringLiteral("Mandant_M2")).exists());
        EXPECT_EQ(gcMandant, QStringLiteral("M0"));
        EXPECT_TRUE(shell.log.isEmpty());
    }
    // The source's own currency is taken.
    dialogs.clear();
    // The same currency that was refused a moment ago now passes, as the draft asks for client 1's
    // accounts and so for its currency table.
    ClientDraft d = select(service, QStringLiteral("1"));
    d.name = QStringLiteral("Neu");
    d.currency = QStringLiteral("NOK");
    dialogs.answers.push_back(true);
    service.PB_NEUMANDANT(d);
    EXPECT_EQ(gcMandant, QStringLiteral("M2"));
    EXPECT_EQ(gcBasisWE, QStringLiteral("NOK"));
}

// A base currency the new client's table holds but cannot take (no rate)
// makes no client: it is not reported as made and nothing of it stays.
TEST_F(ClientsTest, ABaseCurrencyThatCannotBeSetLeavesNoNewClient)
{
    makeClients(2);
    {
        // The row has no rate and no unit quantity. It passes the check that the currency exists,
        // which needs just the row, and fails later when the base is to be set. The new client's
        // files exist by then, so the creation has to be taken back.
        WAEHRUNGDB w(clientFile(QStringLiteral("M2"), QStringLiteral("WKurs.DBF")));
        addRow(w, {{"WE", QStringLiteral("NOK")}, {"Benennung", QStringLiteral("Krone")}});
        FINUGDB fin(clientFile(QStringLiteral("M2"), QStringLiteral("FinUG.DBF")));
        addRow(fin, {{"HG", QStringLiteral("1")}, {"UG", QStringLiteral("07")}, {"Benennung", QStringLiteral("Girokonto")},
                     {"WE", QStringLiteral("EUR")}});
    }
    open(QStringLiteral("M0"));
    // Remembered so that the test can tell an untouched entry from one switched to the new client
    // and left there.
    const QString iniBefore = iniMandant();
    ClientService service(&shell);
    ClientDraft d = select(service, QStringLiteral("2"));
    d.name = QStringLiteral("Dritter");
    d.currency = QStringLiteral("NOK");
    d.accountsFromClient = true;
    dialogs.clear();
    dialogs.answers.push_back(true);
    service.PB_NEUMANDANT(d);

    const QStringList texts = dialogs.texts();
    ASSERT_FALSE(texts.isEmpty());
    // The reason may come anywhere among the texts, but the last one must say that no client was
    // made, and no text may claim that it was opened.
    EXPECT_TRUE(texts.contains(QStringLiteral("Die Basiswährung kann nicht umgestellt werden:\r\n"
                                              "Für die Währung NOK fehlt ein Kurs oder die Mengeneinheit.")))
        << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.last(), QStringLiteral("Der neue Mandant wurde nicht erstellt."));
    EXPECT_TRUE(texts.filter(QStringLiteral("gleich geöffnet")).isEmpty()) << texts.join(" | ").toStdString();
    EXPECT_FALSE(visibleClient(QStringLiteral("3")));
    EXPECT_FALSE(QDir(dataRoot + QStringLiteral("Mandant_M3")).exists());
    EXPECT_EQ(gcMandant, QStringLiteral("M0"));
    EXPECT_EQ(gcMandantPfad, dataRoot + QStringLiteral("Mandant_M0/"));
    EXPECT_TRUE(goEADB && goEADB->USED());
    // An entry that was empty before is expected to name M0 now, because the former client was
    // opened again. One that was set has to read as before.
    EXPECT_EQ(iniMandant(), iniBefore.isEmpty() ? QStringLiteral("M0") : iniBefore);
    ClientService again(&shell);
    EXPECT_EQ(again.NEUID(), QStringLiteral("3"));
}

// Goes through a client's whole life on one id: refused deletion, deletion, and a new client on
// the freed id. The steps build on each other, so their order cannot be changed.
TEST_F(ClientsTest, DeletingAClientErasesOnlyItsListedFiles)
{
    makeClients(2);
    const QString m2 = dataRoot + QStringLiteral("Mandant_M2/");
    // A listed file that is already gone must not count as one that could not be erased, or the
    // client could never be deleted.
    QFile::remove(m2 + QStringLiteral("M2Bemerk.CDX")); // one listed file is missing already
    // Three files the deletion has to leave: a log, a note that carries the client's prefix
    // without being on the list, and a table in the folder of the training copy.
    for (const QString& f : {m2 + QStringLiteral("Sicherung.txt"), m2 + QStringLiteral("M2Notiz.txt"),
                             dataRoot + QStringLiteral("Mandant_K2/K2EADB.DBF")}) {
        QDir().mkpath(QFileInfo(f).path());
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    ClientService service(&shell);

    // The open client and the sample client are refused.
    select(service, QStringLiteral("0"));
    // The sample client is also the open one here, and the text about being open wins. M1 is
    // opened next so that the other refusal, about the sample client, can be reached.
    service.PB_DELETEMANDANT();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der Mandant Fam. Mustermann ist geöffnet \r\n"
                                                          "und kann deshalb nicht gelöscht werden!")});
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Mandant löschen"));
    open(QStringLiteral("M1"));
    dialogs.clear();
    select(service, QStringLiteral("0"));
    service.PB_DELETEMANDANT();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der Beispiel Mandant kann nicht gelöscht werden!")});

    // No keeps everything.
    dialogs.clear();
    select(service, QStringLiteral("2"));
    dialogs.answers.push_back(false);
    service.PB_DELETEMANDANT();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Den Mandant Kunde 2\r\nwirklich löschen?\r\n\r\n"
                                                          "Bereits erfaßte Daten gehen beim Löschen verloren !")});
    EXPECT_TRUE(os::fileExists(m2 + QStringLiteral("M2EADB.DBF")));

    // The row is not selected again: after a no the service must still stand on client 2, and the
    // second press deletes that one.
    dialogs.answers.push_back(true);
    service.PB_DELETEMANDANT();
    EXPECT_FALSE(visibleClient(QStringLiteral("2")));
    // The list must have dropped the row by itself, as no refill is called between the deletion
    // and this check.
    EXPECT_EQ(rowOf(service, QStringLiteral("2")), -1);
    QStringList left = QDir(m2).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("M2Notiz.txt"), QStringLiteral("Sicherung.txt")}));
    EXPECT_TRUE(os::fileExists(dataRoot + QStringLiteral("Mandant_K2/K2EADB.DBF")));
    EXPECT_EQ(service.NEUID(), QStringLiteral("2"));

    // A new household on the reused id starts clean; the old one's copy and
    // log stay on disk under names that say what they are.
    dialogs.clear();
    makeClientWithoutAccounts(service, QStringLiteral("Neue Familie"));
    ASSERT_EQ(gcMandant, QStringLiteral("M2"));
    const QString day = clock.today().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_FALSE(masterdata::trainingCopyPresent(QStringLiteral("2")));
    EXPECT_TRUE(os::fileExists(dataRoot + QStringLiteral("Mandant_K2.geloescht-") + day + QStringLiteral("/K2EADB.DBF")));
    // For a single file the mark goes before the extension, so the log remains a .txt file. For a
    // folder it goes at the end of the name.
    EXPECT_TRUE(os::fileExists(m2 + QStringLiteral("Sicherung.geloescht-") + day + QStringLiteral(".txt")));
    EXPECT_FALSE(os::fileExists(m2 + QStringLiteral("Sicherung.txt")));
    const QStringList told = dialogs.texts().filter(QStringLiteral("gelöschten Mandanten"));
    // One text reports both renamed items, the training copy first and the log after it.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].endsWith(QStringLiteral("Mandant_K2.geloescht-") + day + QStringLiteral("\r\nSicherung.geloescht-")
                                 + day + QStringLiteral(".txt")));

    // A fresh id finds nothing to move and says nothing about it.
    dialogs.clear();
    makeClientWithoutAccounts(service, QStringLiteral("Dritte"));
    EXPECT_EQ(gcMandant, QStringLiteral("M3"));
    EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("gelöschten Mandanten")).isEmpty());
    // Still one set-aside folder, the one from client 2: making client 3 added none.
    EXPECT_EQ(QDir(dataRoot).entryList(QDir::Dirs).filter(QStringLiteral("geloescht")).size(), 1);
}

// Tables of a client whose record is gone can remain in its folder (a data
// folder moved there and back); a new client on that id must not open them.
TEST_F(ClientsTest, ANewClientSetsAsideTheTablesLeftInItsFolder)
{
    // Client 3 gets a booking and then another client is opened, so its tables are closed on disk
    // with a row in them. Deleting just the record leaves the folder as it was.
    makeClients(3, QStringLiteral("M3"));
    addRow(*goEADB, {{QStringLiteral("KTO"), QStringLiteral("101")}});
    open(QStringLiteral("M0"));
    ASSERT_NO_FATAL_FAILURE(deleteClientRecord(QStringLiteral("3")));
    ClientService service(&shell);
    makeClientWithoutAccounts(service, QStringLiteral("Neue Familie"));
    ASSERT_EQ(gcMandant, QStringLiteral("M3"));
    ASSERT_TRUE(goEADB && goEADB->USED());
    EXPECT_EQ(goEADB->LASTREC(), 0u);
    // With tables left in it the whole folder is renamed. In the deletion test above, where just
    // the log and a note remained, the folder stayed and the log alone was renamed.
    const QString aside = QStringLiteral("Mandant_M3.geloescht-") + clock.today().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(os::fileExists(dataRoot + aside + QStringLiteral("/M3EADB.DBF")));
    const QStringList told = dialogs.texts().filter(QStringLiteral("gelöschten Mandanten"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].endsWith(aside));
}

// What a client's work can leave beside its tables when it stopped and the
// client was not opened again (its open refused): a journal of a commit cut
// short, or the marker with copies of its tables to put back. Deleted, the
// client takes them with it, and a new client sets aside those a deletion
// left before: a new household on its id, with accounts copied or not,
// never finds the old one's account among its own.
TEST_F(ClientsTest, ANewClientOnADeletedIdInheritsNoJournalOrRestoreMarker)
{
    // Writes into whichever client is open at the time, so each user of this lambda opens the
    // right one first. The number 4711 is what the end of the test searches for.
    const auto account = [] {
        addRow(*goFinUGDB, {{"HG", QStringLiteral("1")}, {"UG", QStringLiteral("07")},
                            {"Benennung", QStringLiteral("Altes Konto")}, {"KontoNr", QStringLiteral("4711")}});
    };
    // The child works on the same files as the parent but on its own copy of the globals, so the
    // parent's open client is not disturbed. Leaving with _exit runs no destructors: the table is
    // not closed and its journal stays on disk. The parent checks that the journal is there, as
    // the case would otherwise prove nothing.
    const auto killedInACommit = [&](const QString& code, const QString& folder) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            open(code);
            account();
            ::_exit(0); // a kill: the table is never closed
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(QFile::exists(folder + code + QStringLiteral("FinUG.DBF-journal")));
    };
    // Each case uses its own client. The ids go upwards because a creation takes the first free
    // one: by the time 3 is deleted, 2 is in use again, so the new client lands on 3.
    const struct {
        const char* id;
        bool accountsCopied;
        bool deletedBefore; // its tables and record gone, the rest left
        std::function<void(const QString& code, const QString& folder)> leave;
    } cases[] = {
        {"2", true, false, killedInACommit},
        {"3", false, false,
         [&](const QString& code, const QString& folder) {
             // The tables are closed before the copies are kept, so the copies contain the
             // account. The marker is left as if putting the copies back had been interrupted.
             open(code);
             account();
             CLOSEDBGLOBAL();
             QString why;
             ASSERT_TRUE(ziparc::keepCopies(folder, {code + QStringLiteral("FinUG.DBF")}, &why)) << why.toStdString();
         }},
        {"4", true, true,
         [&](const QString& code, const QString& folder) {
             // The code without its letter is the id: "M4" gives "4". The listed files go first
             // and then the record.
             killedInACommit(code, folder);
             for (const QString& f : ClientService::clientFiles(code.mid(1)))
                 QFile::remove(f);
             deleteClientRecord(code.mid(1));
         }},
    };
    makeClients(4, QStringLiteral("M1"));
    ClientService service(&shell);
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        const QString code = QStringLiteral("M") + id;
        SCOPED_TRACE(code.toStdString());
        // Failures inside the lambda end the lambda alone; the macro stops the test here, before
        // it works on a client without leftovers.
        ASSERT_NO_FATAL_FAILURE(c.leave(code, dataRoot + QStringLiteral("Mandant_") + code + QLatin1Char('/')));
        // Client 1 is opened again because the preparation may have opened or closed another one,
        // and a client that is open cannot be deleted.
        open(QStringLiteral("M1"));
        dialogs.clear();
        if (!c.deletedBefore) {
            select(service, id);
            dialogs.answers.push_back(true);
            service.PB_DELETEMANDANT();
        }
        // The creation can reuse the id only if the record is gone, whichever way it was deleted.
        ASSERT_FALSE(visibleClient(id)) << dialogs.texts().join(" | ").toStdString();

        dialogs.clear();
        ClientDraft d = select(service, QStringLiteral("1"));
        d.name = QStringLiteral("Neue Familie ") + id;
        d.accountsFromClient = c.accountsCopied;
        dialogs.answers.push_back(true);
        service.PB_NEUMANDANT(d);
        ASSERT_EQ(gcMandant, code) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(dialogs.texts().filter(QStringLiteral("gleich geöffnet")).size(), 1)
            << dialogs.texts().join(" | ").toStdString();
        ASSERT_TRUE(goFinUGDB && goFinUGDB->USED()) << dialogs.texts().join(" | ").toStdString();
        goFinUGDB->SETORDER(0);
        // Looks at each record in file order, because the old account could come back as one row
        // among copied or newly made ones.
        for (goFinUGDB->GOTOP(); !goFinUGDB->EoF(); goFinUGDB->SKIP(1))
            EXPECT_NE(text(*goFinUGDB, "KontoNr").toStdString(), "4711")
                << text(*goFinUGDB, "Benennung").toStdString() << " in record " << goFinUGDB->RECNO();
    }
}

// A file of the client that cannot be erased keeps the client listed, and
// its id taken: a new household never finds the old one's bookings as its
// own. Once the file can go, deleting again finishes.
// The copied accounts keep the other household's numbers and opening
// amounts until they are reset: a reset the disk refuses makes no client.
TEST_F(ClientsTest, AResetOfTheCopiedAccountsTheDiskRefusesLeavesNoNewClient)
{
    makeClients(2);
    {
        FINUGDB fin(clientFile(QStringLiteral("M2"), QStringLiteral("FinUG.DBF")));
        addRow(fin, {{"HG", QStringLiteral("1")}, {"UG", QStringLiteral("07")}, {"Benennung", QStringLiteral("Girokonto")},
                     {"KontoNr", QStringLiteral("4711")}, {"Anf_Betrag", 250.5}});
    }
    open(QStringLiteral("M0"));
    ClientService service(&shell);
    // The refused file is the journal of the copied account table. The copies themselves succeed,
    // and the failure comes when the cleared fields are to be committed, at a moment when the
    // folder still holds the other household's numbers.
    createRefused(service, true, QStringLiteral("M3FinUG.DBF-journal"));
    const QStringList texts = dialogs.texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), QStringLiteral("Die übernommenen Konten konnten nicht zurückgesetzt werden.\r\n"
                                           "Der neue Mandant wurde nicht erstellt."));
    EXPECT_TRUE(texts.filter(QStringLiteral("gleich geöffnet")).isEmpty()) << texts.join(" | ").toStdString();
    EXPECT_FALSE(visibleClient(QStringLiteral("3")));
    // The folder has to go completely: a table left with the number 4711 would be found by the
    // next client on this id.
    EXPECT_FALSE(QDir(dataRoot + QStringLiteral("Mandant_M3")).exists())
        << QDir(dataRoot + QStringLiteral("Mandant_M3")).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(gcMandant, QStringLiteral("M0"));
    EXPECT_EQ(gcMandantPfad, dataRoot + QStringLiteral("Mandant_M0/"));
    EXPECT_TRUE(goEADB && goEADB->USED());
    EXPECT_NE(iniMandant(), QStringLiteral("M3"));
    ClientService again(&shell);
    EXPECT_EQ(again.NEUID(), QStringLiteral("3"));
}

// A creation killed once the accounts are copied, while the new client's
// index files are built: the next start finds the new client without
// the accounts or with them reset, never with the other household's
// account numbers and opening amounts.
TEST_F(ClientsTest, ACreationKilledAfterTheCopiesLeavesNoOtherHouseholdsAmounts)
{
    makeClients(2);
    {
        FINUGDB fin(clientFile(QStringLiteral("M2"), QStringLiteral("FinUG.DBF")));
        addRow(fin, {{"HG", QStringLiteral("1")}, {"UG", QStringLiteral("07")}, {"Benennung", QStringLiteral("Girokonto")},
                     {"KontoNr", QStringLiteral("4711")}, {"Anf_Betrag", 250.5}, {"Anf_BetrBW", 250.5}});
    }
    open(QStringLiteral("M0"));
    ClientService service(&shell);
    // Draft and answer are prepared before the fork, so the child has both in its copy of the
    // memory and needs nothing more from the parent.
    ClientDraft d = third(service, true);
    dialogs.answers.push_back(true);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The hook runs when index files are built and ends the process there, without any
        // cleanup. Exit code 0 says that this point was reached; code 3 would mean that the
        // creation ran through without it.
        data::indexDialogHook = [](DLGPROGRESS&) { ::_exit(0); };
        service.PB_NEUMANDANT(d);
        ::_exit(3); // never here: the index files are built
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The next start, the new client picked.
    CLOSEDBGLOBAL();
    open(QStringLiteral("M0"));
    // The record was already written when the process died, so the unfinished client is listed and
    // a user can pick it.
    ASSERT_TRUE(visibleClient(QStringLiteral("3")));
    open(QStringLiteral("M3"));
    ASSERT_EQ(gcMandant, QStringLiteral("M3"));
    ASSERT_TRUE(goFinUGDB);
    // An empty table passes this loop on purpose, since a client without the accounts is one of
    // the two accepted results.
    goFinUGDB->SETORDER(0);
    for (goFinUGDB->GOTOP(); !goFinUGDB->EoF(); goFinUGDB->SKIP(1)) {
        EXPECT_TRUE(text(*goFinUGDB, "KontoNr").isEmpty()) << text(*goFinUGDB, "KontoNr").toStdString();
        EXPECT_EQ(goFinUGDB->FIELDGET(QStringLiteral("Anf_Betrag")).toDouble(), 0.0);
    }
}

TEST_F(ClientsTest, AClientWhoseFilesCannotBeErasedStaysListed)
{
    makeClients(2);
    open(QStringLiteral("M1"));
    const QString m2 = dataRoot + QStringLiteral("Mandant_M2/");
    ClientService service(&shell);
    {
        // The empty list means that no sync is refused; just the removal of one file is. The block
        // ends the refusing before the second attempt.
        RefusingDisk disk({});
        disk.refuseRemovalOf({QStringLiteral("M2EADB.DBF")});
        dialogs.clear();
        select(service, QStringLiteral("2"));
        dialogs.answers.push_back(true);
        service.PB_DELETEMANDANT();
    }
    // The first text is the deletion question; what follows is the warning.
    const QStringList warned = dialogs.texts().mid(1);
    ASSERT_EQ(warned.size(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(warned[0], QStringLiteral("Der Mandant Kunde 2 wurde nicht vollständig gelöscht.\r\n"
                                        "Diese Dateien können nicht gelöscht werden:\r\n")
                             + QDir::toNativeSeparators(m2 + QStringLiteral("M2EADB.DBF")));
    EXPECT_TRUE(visibleClient(QStringLiteral("2")));
    EXPECT_GE(rowOf(service, QStringLiteral("2")), 0);
    EXPECT_TRUE(os::fileExists(m2 + QStringLiteral("M2EADB.DBF")));
    // Id 2 still counts as taken, so the next new client gets 3 and cannot land in the folder that
    // holds the undeleted bookings.
    EXPECT_EQ(service.NEUID(), QStringLiteral("3"));

    // The second attempt finds most listed files already missing and has to finish with the
    // question as the single text.
    dialogs.clear();
    select(service, QStringLiteral("2"));
    dialogs.answers.push_back(true);
    service.PB_DELETEMANDANT();
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(visibleClient(QStringLiteral("2")));
    EXPECT_FALSE(os::fileExists(m2 + QStringLiteral("M2EADB.DBF")));
    EXPECT_EQ(service.NEUID(), QStringLiteral("2"));
}

// The deleted household's training copy set aside for a new one on its id
// stays aside through a power cut once the new client is made: the new
// household never finds the old one's copy as its own.
TEST_F(ClientsTest, AnOldTrainingCopySetAsideStaysAsideThroughAPowerCut)
{
    makeClients(2, QStringLiteral("M1"));
    const QString k2 = dataRoot + QStringLiteral("Mandant_K2/K2EADB.DBF");
    QDir().mkpath(QFileInfo(k2).path());
    {
        QFile file(k2);
        // The content is written as a recognisable text, so the end of the test can check that the
        // renamed file is the old one and not merely a file of that name.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old household");
    }
    ASSERT_NO_FATAL_FAILURE(deleteClientRecord(QStringLiteral("2")));
    ClientService service(&shell);
    int lastImages = 0;
    powercut::cutDuring(
        dataRoot, root + QStringLiteral("images/"),
        [&] {
            // The actions under test end with the tables closed, so the last image shows a
            // finished creation and not one in progress.
            makeClientWithoutAccounts(service, QStringLiteral("Neue Familie"));
            ASSERT_EQ(gcMandant, QStringLiteral("M2"));
            CLOSEDBGLOBAL();
        },
        1, 2,
        [&](const powercut::Cut& cut) {
            // Images from the middle of the creation may be from before the renaming, so the
            // promise is checked on the last one alone.
            if (!cut.last)
                return;
            ++lastImages;
            // The old name must be gone in the image too. If the renaming had not reached the
            // disk, the new household would find this folder as its own training copy.
            EXPECT_FALSE(QFileInfo::exists(cut.image + QStringLiteral("Mandant_K2"))) << "seed " << cut.seed;
            const QStringList aside = QDir(cut.image).entryList({QStringLiteral("Mandant_K2.geloescht-*")}, QDir::Dirs);
            ASSERT_EQ(aside.size(), 1) << "seed " << cut.seed;
            QFile kept(cut.image + aside[0] + QStringLiteral("/K2EADB.DBF"));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("old household"));
        },
        false);
    // Counts the final images that were checked. If the callback had never got one, the
    // expectations inside it would have passed without running.
    EXPECT_EQ(lastImages, 2);
}

TEST_F(ClientsTest, RenamingAndTheBaseCurrencyOfAClosedClient)
{
    makeClients(2, QStringLiteral("M1"));
    ClientService service(&shell);
    // Client 1 is the open one, so its new name has to appear in the window title as well, and the
    // current row must stay on it after the list is refreshed.
    ClientDraft d = select(service, QStringLiteral("1"));
    d.name = QStringLiteral("Umbenannt");
    dialogs.answers.push_back(true);
    service.PB_ANDERSMANDANT(d);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Benennung des Mandanten wirklich ändern ?")});
    EXPECT_EQ(shell.window.windowTitle(), shellTitleText() + QStringLiteral("Umbenannt"));
    EXPECT_EQ(service.rows()[service.current()].id, QStringLiteral("1"));
    EXPECT_EQ(rt::Trim(service.rows()[service.current()].name), QStringLiteral("Umbenannt"));

    // Another client: no caption change; its currency only while it is open.
    dialogs.clear();
    // A title that no code would produce, so a change made for the closed client 2 cannot go
    // unnoticed.
    shell.window.setWindowTitle(QStringLiteral("unverändert"));
    d = select(service, QStringLiteral("2"));
    d.currency = QStringLiteral("CHF");
    service.PB_ANDERSMANDANT(d);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Die Basiswährung kann nur beim geöffnetem Mandant geändert werden!")});
    dialogs.clear();
    // A fresh draft drops the currency change refused above. The name now used is the one client 1
    // has just received, so the duplicate check must know the renamed record.
    d = select(service, QStringLiteral("2"));
    d.name = QStringLiteral("Umbenannt");
    service.PB_ANDERSMANDANT(d);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Die Benennung Umbenannt\r\nwurde bereits verwendet")});
    EXPECT_EQ(shell.window.windowTitle(), QStringLiteral("unverändert"));
}

// ---------------------------------------------------------------- switching

class TrainingCopyTest : public ClientsTest {
protected:
    // Starts from client 1 open with one booking. The tests tell original and copy apart by the
    // number of bookings: one in the original, two after a change in the copy.
    void SetUp() override
    {
        ClientsTest::SetUp();
        makeClients(1, QStringLiteral("M1"));
        addRow(*goEADB, {{"Datum", QDate(2024, 3, 1)}, {"BA", QStringLiteral("A")}, {"Betrag", -12.5},
                         {"KTO", QStringLiteral("101")}});
    }
    // A new training copy opened, a booking added to it, and closed.
    void makeChangedCopy(ClientService& service, ClientDraft& d)
    {
        // No copy exists at this point, so the draft already proposes a new one. The helper ends
        // with the tables closed, so that the folders can be hashed at once; the caller has to
        // open a client again before using the service.
        d = select(service, QStringLiteral("1"));
        dialogs.answers.push_back(true);
        service.PB_OPENMANDANT(d);
        ASSERT_EQ(gcMandant, QStringLiteral("K1"));
        addRow(*goEADB, {{"Datum", QDate(2024, 3, 2)}, {"BA", QStringLiteral("E")}, {"Betrag", 40.0}});
        CLOSEDBGLOBAL();
    }
    QString m1() const { return dataRoot + QStringLiteral("Mandant_M1/"); }
    QString k1() const { return dataRoot + QStringLiteral("Mandant_K1/"); }
    // The files of `a` equal those of `b` under the other letter.
    void expectSameFiles(const QString& a, const QString& b)
    {
        // Swaps the first letter of the name, so "M1EADB.DBF" is looked up as "K1EADB.DBF" and the
        // other way round. Equal counts plus a match for each file in one folder mean that neither
        // folder has an extra file.
        const auto ha = hashes(a);
        const auto hb = hashes(b);
        ASSERT_EQ(ha.size(), hb.size());
        for (auto it = ha.begin(); it != ha.end(); ++it) {
            const QString other = (it.key().startsWith('M') ? QStringLiteral("K") : QStringLiteral("M")) + it.key().mid(1);
            EXPECT_EQ(hb.value(other), it.value()) << it.key().toStdString();
        }
    }
};

TEST_F(TrainingCopyTest, ANewCopyOpensAndTheCopyBackReplacesTheOriginal)
{
    // A stale file of an older copy must not survive.
    QDir().mkpath(k1());
    // The file also makes the copy's folder exist. That alone does not count as a copy, as the
    // disabled choice of an old copy shows further down.
    QFile stale(k1() + QStringLiteral("K1Alt.DBF"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    ClientService service(&shell);
    ClientDraft d = select(service, QStringLiteral("1"));
    EXPECT_EQ(d.openChoice, OpenChoice::NewCopy); // "alte Kopie" disabled without a copy
    EXPECT_FALSE(service.rowView().copyAltEnabled);
    EXPECT_EQ(service.rowView().status, QStringLiteral("Orginal geöffnet"));
    // Closes the tables for the hashing and opens the client again, because the service expects an
    // open one. The draft from before remains usable.
    CLOSEDBGLOBAL();
    const auto original = hashes(m1());
    open(QStringLiteral("M1"));
    dialogs.answers.push_back(true);
    service.PB_OPENMANDANT(d);

    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Die Daten für die neue Kopie werden\r\nvom Orginal Mandant "
                                                           "übernommen!\r\n\r\nNeue Kopie wirklich erstellen ?"),
                                            QStringLiteral("Die Kopie des Mandanten Kunde 1 wurde geöffnet!")}));
    EXPECT_EQ(gcMandant, QStringLiteral("K1"));
    EXPECT_EQ(iniMandant(), QStringLiteral("K1"));
    EXPECT_EQ(goEADB->LASTREC(), 1u);
    EXPECT_FALSE(os::fileExists(k1() + QStringLiteral("K1Alt.DBF")));
    // No subfolder may remain: whatever was used while the files were put in place has to be gone
    // after a successful copy.
    EXPECT_TRUE(QDir(k1()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    CLOSEDBGLOBAL();
    // The copy was opened and closed again in between, and its files still have to equal the
    // original's byte for byte.
    const auto copy = hashes(k1());
    ASSERT_EQ(copy.size(), original.size());
    for (auto it = original.begin(); it != original.end(); ++it)
        EXPECT_EQ(copy.value(QStringLiteral("K") + it.key().mid(1)), it.value()) << it.key().toStdString();

    // A change in the copy, then back.
    open(QStringLiteral("K1"));
    // This second booking exists in the copy alone. After the copy back the original must hold
    // two, which shows that the data went in the right direction.
    addRow(*goEADB, {{"Datum", QDate(2024, 3, 2)}, {"BA", QStringLiteral("E")}, {"Betrag", 40.0},
                     {"KTO", QStringLiteral("101")}});
    dialogs.clear();
    shell.log.clear();
    d = select(service, QStringLiteral("1"));
    EXPECT_EQ(d.openChoice, OpenChoice::Original);
    EXPECT_TRUE(service.rowView().copyDatEnabled);
    dialogs.answers.push_back(true);
    service.PB_COPYDAT(d);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Der Mandant Kunde 1 wurde gleich geöffnet!"));
    EXPECT_EQ(gcMandant, QStringLiteral("M1"));
    EXPECT_EQ(goEADB->LASTREC(), 2u);
    CLOSEDBGLOBAL();
    expectSameFiles(m1(), k1());
    EXPECT_TRUE(QDir(m1()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(TrainingCopyTest, ACopyTheOpenRefusesIsNotToldOpened)
{
    ClientService service(&shell);
    ClientDraft d = select(service, QStringLiteral("1"));
    dialogs.answers.push_back(true);
    service.PB_OPENMANDANT(d);
    ASSERT_EQ(gcMandant, QStringLiteral("K1"));
    CLOSEDBGLOBAL();
    open(QStringLiteral("M1"));
    // A restore into the copy cut short in a way nothing can finish.
    QFile marker(k1() + QStringLiteral(".ruecksicherung"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("kaputt");
    marker.close();

    dialogs.clear();
    d = select(service, QStringLiteral("1"));
    d.openChoice = OpenChoice::OldCopy;
    service.PB_OPENMANDANT(d);
    // After the refused open the program falls back to the sample client. The message must name
    // that one and not claim that the copy was opened.
    EXPECT_EQ(gcMandant, QStringLiteral("M0"));
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Die Kopie des Mandanten Kunde 1 wurde geöffnet!")))
        << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(dialogs.texts().join(QString()).contains(QStringLiteral("Mustermandanten")));
}

TEST_F(TrainingCopyTest, AFailureHalfWayChangesNoOriginal)
{
    ClientService service(&shell);
    ClientDraft d;
    ASSERT_NO_FATAL_FAILURE(makeChangedCopy(service, d));
    const auto original = hashes(m1());
    const auto copy = hashes(k1());
    // The copy has to be the open client for a copy back, so it is opened again after the hashing.
    open(QStringLiteral("K1"));

    int calls = 0;
    // Four copies succeed and the fifth fails. If files were replaced one by one, the original
    // would by now be a mixture.
    masterdata::fileCopy() = [&](const QString& from, const QString& to) {
        return ++calls == 5 ? false : table::copyFile(from, to);
    };
    dialogs.clear();
    d = select(service, QStringLiteral("1"));
    dialogs.answers.push_back(true);
    service.PB_COPYDAT(d);
    ASSERT_EQ(dialogs.count(ui::BoxKind::Warning), 1);
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("Die Datei K1")));
    EXPECT_TRUE(dialogs.texts().last().endsWith(
        QStringLiteral(" konnte nicht kopiert werden!\r\nDie Orginaldaten bleiben unverändert.")));
    // The copy is open again after the failure, so the user can go on where he was.
    EXPECT_EQ(gcMandant, QStringLiteral("K1"));
    EXPECT_TRUE(goEADB && goEADB->USED());
    CLOSEDBGLOBAL();
    EXPECT_EQ(hashes(m1()), original);
    EXPECT_EQ(hashes(k1()), copy);

    // A new copy failing half-way keeps the old copy whole.
    open(QStringLiteral("M1"));
    // The hook is still in place; resetting its counter makes the fifth copy of the next action
    // fail as well.
    calls = 0;
    dialogs.clear();
    d = select(service, QStringLiteral("1"));
    // Set explicitly, since a copy exists now and a new one would replace it. The hashes at the
    // end show that the old copy stays until the new one is complete.
    d.openChoice = OpenChoice::NewCopy;
    dialogs.answers.push_back(true);
    service.PB_OPENMANDANT(d);
    EXPECT_EQ(gcMandant, QStringLiteral("M1"));
    CLOSEDBGLOBAL();
    EXPECT_EQ(hashes(k1()), copy);
}

// A copy back that finds no files of the copy (its folder gone or
// unreadable) replaces nothing: the original keeps every file.
TEST_F(TrainingCopyTest, ACopyBackWithoutTheCopysFilesKeepsTheOriginal)
{
    ClientService service(&shell);
    ClientDraft d;
    ASSERT_NO_FATAL_FAILURE(makeChangedCopy(service, d));
    const auto original = hashes(m1());
    open(QStringLiteral("K1"));
    // The folder is renamed while the copy is open, so the program still believes in a copy whose
    // files can no longer be found by path.
    ASSERT_TRUE(QDir().rename(k1(), dataRoot + QStringLiteral("Mandant_K1.weg")));

    dialogs.clear();
    d = select(service, QStringLiteral("1"));
    dialogs.answers.push_back(true);
    service.PB_COPYDAT(d);
    ASSERT_EQ(dialogs.count(ui::BoxKind::Warning), 1) << dialogs.texts().join(" | ").toStdString();
    // The first file missing is named. An empty listing of the folder must not be taken for a copy
    // without files, because that would empty the original.
    EXPECT_EQ(dialogs.texts(ui::BoxKind::Warning).first(),
              QStringLiteral("Die Datei K1EADB.DBF konnte nicht kopiert werden!\r\nDie Orginaldaten bleiben unverändert."));
    CLOSEDBGLOBAL();
    EXPECT_EQ(hashes(m1()), original);
}

// The copy back stopped at a rename, as by a kill or a power cut: when the
// original opens next, it holds every file of the copy, or (stopped before
// its marker was there) every one of its own; never some of each, and
// nothing is left beside them.
TEST_F(TrainingCopyTest, ACopyBackStoppedHalfWayIsFinishedWholeWhenTheOriginalOpens)
{
    ClientService service(&shell);
    ClientDraft d;
    ASSERT_NO_FATAL_FAILURE(makeChangedCopy(service, d));
    // A file of the original that the copy lacks goes with the copy back.
    QFile extra(m1() + QStringLiteral("M1Alt.DBF"));
    ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
    extra.close();
    // Taken with the additional file in place, as a stop before the marker has to leave that one
    // too.
    const auto original = hashes(m1());
    const QString kept = root + QStringLiteral("m1-kept/");
    QDir().mkpath(kept);
    for (const QString& name : QDir(m1()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(m1() + name, kept + name));

    // Pairs each file of the copy with its name in the original: "K1EADB.DBF" loses two characters
    // and becomes "M1EADB.DBF". The size goes along with each entry.
    QList<masterdata::StagedFile> files; // as the copy back lists them
    for (const QFileInfo& f : QDir(k1()).entryInfoList(QDir::Files))
        files.append({f.filePath(), QStringLiteral("M1") + f.fileName().mid(2), f.size()});
    // The names now in the original. M1Alt.DBF is among them and has no counterpart in the copy,
    // so a finished installation must remove it.
    const QStringList stale = QDir(m1()).entryList(QDir::Files);
    bool stoppedEverywhere = true;
    // Each copy into the staging is renamed into place there, then comes the
    // marker's rename, then the moves: a copy, the marker, the first move
    // and some later.
    const int copies = int(files.size());
    // With 30 files the stops would be renames 1, 31, 32, 33, 50 and 91. Up to 31 the marker is
    // not yet in place and the original has to be as before; from 32 on the next open must finish
    // the job.
    for (int stop : {1, copies + 1, copies + 2, copies + 3, copies + 20, 3 * copies + 1}) {
        SCOPED_TRACE(stop);
        // Each round starts from the kept originals, because the round before may have left the
        // files of the copy here.
        QDir(m1()).removeRecursively();
        QDir().mkpath(m1());
        for (const QString& name : QDir(kept).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(kept + name, m1() + name));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The disk is replaced in the child alone, so the parent opens the client with the
            // normal one. Code 3 means that the installation ended before the chosen rename came,
            // and then the stop tested nothing.
            StoppingDisk disk(stop);
            os::setDiskIo(&disk);
            QString failed;
            masterdata::installStaged(m1(), files, stale, nullptr, &failed);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        // Collected over the rounds and checked at the end, so that one stop that was not reached
        // does not keep the others from running.
        stoppedEverywhere = stoppedEverywhere && WEXITSTATUS(status) == 0;

        // This open does the actual repair: it completes what the marker describes, or drops the
        // staged files when there is no marker.
        open(QStringLiteral("M1"));
        ASSERT_EQ(gcMandant, QStringLiteral("M1"));
        CLOSEDBGLOBAL();
        if (stop <= copies + 1)
            EXPECT_EQ(hashes(m1()), original);
        else
            expectSameFiles(m1(), k1());
        // Hidden entries are included because the marker's name begins with a dot and an ordinary
        // listing would not show it.
        EXPECT_EQ(QDir(m1()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_EQ(QDir(m1()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
    }
    EXPECT_TRUE(stoppedEverywhere);
}

TEST_F(TrainingCopyTest, RefusalsOfOpeningAndCopyingBack)
{
    ClientService service(&shell);
    ClientDraft d = select(service, QStringLiteral("1"));
    d.openChoice = OpenChoice::Original;
    service.PB_OPENMANDANT(d);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der Mandant Kunde 1 ist bereits geöffnet!")});
    dialogs.clear();
    // Client 1 is open, but as the original and not as its copy, so there is nothing to copy back.
    // For client 0, selected next, neither variant is open and the text differs.
    service.PB_COPYDAT(d);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Übernahme nur bei geöffneter Kopie des Mandanten möglich!")});
    dialogs.clear();
    d = select(service, QStringLiteral("0"));
    service.PB_COPYDAT(d);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Übernahme nur bei geöffneten Mandant möglich!")});
    EXPECT_TRUE(shell.log.isEmpty());

    // Without right 4 neither the page nor the dialog opens or copies back.
    gcErlaubnis = QStringLiteral("101001");
    const QString refusal = QStringLiteral("Sie haben zur Datenrücksicherung\r\nkeine Berechtigung");
    dialogs.clear();
    d = select(service, QStringLiteral("0"));
    service.PB_OPENMANDANT(d);
    service.PB_COPYDAT(d);
    // The dialog has its own buttons for the same two actions, so the right has to be checked
    // there as well. In "101001" the fourth digit is 0; two calls on the page and two in the
    // dialog give four refusals.
    MandantOpenDialog dlg(&shell);
    dlg.INIT();
    dlg.LISTBOXSELECT(QStringLiteral("0"));
    EXPECT_EQ(dlg.PB_OK(), 0);
    EXPECT_EQ(dlg.PB_KOPIE(), 0);
    EXPECT_EQ(dialogs.texts(), (QStringList{refusal, refusal, refusal, refusal}));
    EXPECT_EQ(gcMandant, QStringLiteral("M1"));
    EXPECT_TRUE(shell.log.isEmpty());
}

TEST_F(TrainingCopyTest, TheOpenClientDialog)
{
    shell.children = 3;
    MandantOpenDialog dlg(&shell);
    dlg.INIT();
    EXPECT_EQ(rt::Trim(dlg.currentName()), QStringLiteral("Kunde 1"));
    EXPECT_EQ(dlg.value(), QStringLiteral("1"));
    EXPECT_EQ(dlg.choice(), OpenChoice::Original);
    // OK is disabled while the choice is the variant already open. It becomes usable when the
    // choice or the client changes, as the next steps and the end of the test show.
    EXPECT_FALSE(dlg.okEnabled()); // the open variant
    EXPECT_FALSE(dlg.kopieEnabled());
    EXPECT_FALSE(dlg.copyAltEnabled());
    dlg.BUTTONCLICK(OpenChoice::NewCopy);
    EXPECT_TRUE(dlg.okEnabled());
    dlg.BUTTONCLICK(OpenChoice::OldCopy); // disabled: no copy yet
    EXPECT_EQ(dlg.choice(), OpenChoice::NewCopy);

    // Windows open: No keeps everything; Yes closes them, then the copy question.
    dialogs.answers = {false};
    // The no answers the question about the open windows, so the shell is not even asked to close
    // them.
    EXPECT_EQ(dlg.PB_OK(), 0);
    EXPECT_TRUE(shell.log.isEmpty());
    dialogs.answers = {true, false};
    // Yes to closing, no to the new copy. The windows are closed by then and stay closed, but the
    // client and its tables remain open.
    EXPECT_EQ(dlg.PB_OK(), 0);
    EXPECT_EQ(shell.log, QStringList{QStringLiteral("CLOSEALL")});
    EXPECT_EQ(gcMandant, QStringLiteral("M1"));
    EXPECT_TRUE(goEADB && goEADB->USED());
    dialogs.answers = {true};
    // One answer is enough now: the windows are gone, so the copy question is the one that gets
    // it. The return value 1 tells a completed switch from a cancelled one.
    EXPECT_EQ(dlg.PB_OK(), 1);
    EXPECT_EQ(gcMandant, QStringLiteral("K1"));
    EXPECT_EQ(iniMandant(), QStringLiteral("K1"));

    // A new dialog is needed to see the copy, since the state of the choices is read in INIT.
    MandantOpenDialog second(&shell);
    second.INIT();
    EXPECT_TRUE(second.copyAltEnabled());
    EXPECT_TRUE(second.kopieEnabled());
    EXPECT_TRUE(second.okEnabled()); // "Orginal" while the copy is open
    second.BUTTONCLICK(OpenChoice::OldCopy);
    EXPECT_FALSE(second.okEnabled());
    EXPECT_FALSE(second.kopieEnabled());
    dialogs.clear();
    // Called although the button is disabled: the method checks the choice itself and does not
    // rely on the button.
    EXPECT_EQ(second.PB_KOPIE(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Übernahme nur, wenn Orginal ausgewählt wurde!")});
    second.BUTTONCLICK(OpenChoice::Original);
    dialogs.clear();
    dialogs.answers = {true};
    EXPECT_EQ(second.PB_KOPIE(), 1);
    EXPECT_EQ(gcMandant, QStringLiteral("M1"));
    second.LISTBOXSELECT(QStringLiteral("0"));
    EXPECT_TRUE(second.okEnabled());
}

// A creation whose seeded table the disk refuses (its seed rows' commit,
// or the sync of its table at the close, which leaves the rows resting in
// its journal): nothing half made, no journal, stays in the new client's
// folder; the user is told, and the client's next open makes the table.
TEST_F(ClientsTest, ASeededTableTheDiskRefusesLeavesNothingHalfMade)
{
    makeClients(2);
    const QString folder = dataRoot + QStringLiteral("Mandant_M3/");
    // Lists leftovers by name, hidden ones included: tables still under their provisional _NEU
    // name and journals. An empty string means that nothing half made remains.
    auto left = [&] {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("_NEU|journal"))).join(' ').toStdString();
    };
    // The first name makes the commit of the seed rows fail, the second the sync of the table when
    // it is closed. Unlike a missing booking table, this failure does not prevent the client from
    // being made.
    for (const char* refused : {"M3MEDB_NEU.DBF-journal", "M3MEDB_NEU.DBF"}) {
        SCOPED_TRACE(refused);
        open(QStringLiteral("M0"));
        ClientService service(&shell);
        createRefused(service, false, QString::fromLatin1(refused));
        EXPECT_EQ(left(), "");
        EXPECT_FALSE(dialogs.texts().filter(QStringLiteral("M3MEDB.DBF")).isEmpty())
            << dialogs.texts().join(" | ").toStdString();
        CLOSEDBGLOBAL();
        // Opening the client on a disk that works again has to make the missing table.
        open(QStringLiteral("M3"));
        ASSERT_EQ(gcMandant, QStringLiteral("M3"));
        CLOSEDBGLOBAL();
        EXPECT_EQ(left(), "");
        {
            // Opened directly by its path, with the client closed, to see that the table has its
            // seed rows and is not merely present.
            table::DBSERVER units(folder + QStringLiteral("M3MEDB"));
            EXPECT_GT(units.LASTREC(), 0u) << units.lastError().toStdString();
        }
        // Deleted again for the next case.
        open(QStringLiteral("M0"));
        ClientService again(&shell);
        // The second case expects the new client on id 3 again, so this one is deleted first. The
        // assertion stops the test if the id is still taken.
        select(again, QStringLiteral("3"));
        dialogs.answers.push_back(true);
        again.PB_DELETEMANDANT();
        ASSERT_FALSE(visibleClient(QStringLiteral("3")));
    }
}

// A table the disk will not make: the client is not made (it would open
// without its bookings or objects), nothing of it stays, a retry makes it.
TEST_F(ClientsTest, ATableTheDiskWillNotMakeLeavesNoNewClient)
{
    makeClients(2);
    const QString folder = dataRoot + QStringLiteral("Mandant_M3/");
    // The tables are written under a name ending in .neu, and that file is the one refused. The
    // message has to name the table itself, so the last four characters are cut off:
    // "M3EADB.DBF.neu" becomes "M3EADB.DBF".
    for (const char* refused : {"M3EADB.DBF.neu", "M3AFAObj.DBF.neu"}) {
        SCOPED_TRACE(refused);
        open(QStringLiteral("M0"));
        ClientService service(&shell);
        createRefused(service, false, QString::fromLatin1(refused));
        EXPECT_EQ(gcMandant, QStringLiteral("M0"));
        EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("wurde gleich geöffnet")).isEmpty());
        const QString told = dialogs.texts().last();
        EXPECT_TRUE(told.contains(QStringLiteral("Der neue Mandant wurde nicht erstellt.")) && told.contains(QString::fromLatin1(refused).chopped(4)))
            << told.toStdString();
        EXPECT_FALSE(visibleClient(QStringLiteral("3")));
        // Passes whether the folder is empty or gone, since the listing of a folder that does not
        // exist is empty too.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        CLOSEDBGLOBAL();
    }
    open(QStringLiteral("M0"));
    ClientService service(&shell);
    // The same creation on a working disk must now succeed on id 3, which shows that the refused
    // attempts left neither a record nor files in the way.
    ClientDraft d = third(service, false);
    dialogs.answers.push_back(true);
    service.PB_NEUMANDANT(d);
    EXPECT_EQ(gcMandant, QStringLiteral("M3"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Der neue Mandant Dritter wurde gleich geöffnet!"));
}
