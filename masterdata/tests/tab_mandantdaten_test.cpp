/*
 * Drives the page that lists clients and users, and checks its buttons, copy options, currency
 * box, messages, reports and fonts. SetUp enters clients 1 and 2 and opens client 2 and then
 * client 1, so a test starts with M1 open and may open another client before it builds the page.
 * Tests then move a grid or fill an edit, press a button, and read the page's fields, the recorded
 * dialogs or the print log. Answers for a question must be queued before the button that asks it
 * is pressed. Print results reach the fixture through a device that copies them out as it is
 * destroyed.
 */
#include "../../data/tests/clientfixture.h"

#include "framework/cmbstandard.h"
#include "framework/dlg_auswahl.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "masterdata/tab_mandantdaten.h"
#include "platform/print/fakeprinterdevice.h"
#include "platform/print/printerdevice.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Keeps what a report's device did after the report is gone.
struct PrintLog {
    // One entry for each job a device ran; "preview" marks a job that only went to the screen
    // preview.
    QStringList jobs;
    // The texts of all pages in one flat list, so a test can ask whether a text was printed but
    // not on which page.
    QStringList texts;
    QList<bool> landscape; // of each report
};

// A fake printer whose record outlives it. The report owns the device through the factory's
// unique_ptr, so a test cannot look at the device itself once the report has ended.
class LoggingDevice : public print::FakePrinterDevice {
public:
    LoggingDevice(print::PrintCallbacks* client, PrintLog* log) : FakePrinterDevice(client), m_log(log) {}
    // Copying here catches the final state of the job. The base class is destroyed only after this
    // body has run, so jobs, pages and the orientation can still be read.
    ~LoggingDevice() override
    {
        for (const Job& j : jobs)
            m_log->jobs << j.kind;
        for (const Page& p : pages)
            m_log->texts << p.texts();
        // Added once for each device, even if it printed nothing, so the length of this list is
        // the number of devices that were used.
        m_log->landscape << LANDSCAPE();
    }

private:
    // Not owned; it points at the fixture's log, which has to outlive the device.
    PrintLog* m_log;
};

} // namespace

class MandantPageTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        signIn(QStringLiteral("00"));
        gcBereitsVerwendet = QStringLiteral("wurde bereits verwendet");
        {
            // The table object exists only inside this block, so it is gone before a client is
            // opened below.
            MANDANTDB clients;
            addRow(clients, {{"ID", QStringLiteral("1")}, {"Benennung", QStringLiteral("Familie Berger")}});
            addRow(clients, {{"ID", QStringLiteral("2")}, {"Benennung", QStringLiteral("Verein")}});
        }
        // CHF is the base currency of client 2 but an ordinary one in client 1, so the currency
        // box has to change when the selection moves between them. M1 is opened last and stays
        // open.
        open(QStringLiteral("M2"));
        addCurrency(QStringLiteral("CHF"), QStringLiteral("Franken"), true);
        open(QStringLiteral("M1"));
        addCurrency(QStringLiteral("CHF"), QStringLiteral("Franken"), false);
        // The factory keeps a pointer to this fixture and hands out the address of its log, so it
        // may only be in force while the fixture exists.
        print::setPrinterDeviceFactory([this](QWidget*, print::PrintCallbacks* client) {
            return std::make_unique<LoggingDevice>(client, &printed);
        });
    }
    void TearDown() override
    {
        // Removes the factory while the fixture it points to is still alive, before the base class
        // takes its own parts down.
        print::setPrinterDeviceFactory({});
        ClientTest::TearDown();
    }
    // A currency row in the open client; `base` makes it the only base currency.
    void addCurrency(const QString& we, const QString& name, bool base)
    {
        // Clears the mark in each existing row first, because the new row is to be the only one
        // with BW set. Adding NOK as base to client 2, for instance, takes the mark from CHF.
        if (base) {
            goWaehrungDB->GOTOP();
            while (!goWaehrungDB->EoF()) {
                EXPECT_TRUE(goWaehrungDB->FIELDPUT(QStringLiteral("BW"), false));
                goWaehrungDB->SKIP(1);
            }
        }
        addRow(*goWaehrungDB, {{"WE", we}, {"Benennung", name}, {"BW", base}});
    }
    // Turns the three radio buttons into one word for comparing. If none is checked the result is
    // a null string, which matches none of the expected words and so fails the test.
    static QString option(TAB_MANDANTDATEN& p)
    {
        return p.RB_ORGINAL->isChecked()   ? QStringLiteral("Orginal")
               : p.RB_COPYALT->isChecked() ? QStringLiteral("alt")
               : p.RB_COPYNEU->isChecked() ? QStringLiteral("neu")
                                           : QString();
    }
    // Rows count from 1: the grid goes to the top and skips one row less than asked, so row 1
    // skips nothing and row 3 skips two.
    void gridTo(STDBBROWSER* grid, int row)
    {
        grid->GOTOP();
        grid->SKIP(row - 1);
    }
    // The window is a fixture member and the page a local of the test, so the page is destroyed
    // before the window it was given.
    std::unique_ptr<TAB_MANDANTDATEN> page()
    {
        return std::make_unique<TAB_MANDANTDATEN>(&window);
    }
    TABDW_STANDARD window{nullptr};
    PrintLog printed;
};

TEST_F(MandantPageTest, TrainingCopyLeavesOnlyRenameOpenAndTakeOver)
{
    // Opened before the page is built, so the page finds a copy and not an original as the open
    // client.
    open(QStringLiteral("K1"));
    auto p = page();
    for (QPushButton* b : {p->PB_DELETEMANDANT_BUTTON, p->PB_NEUMANDANT_BUTTON, p->PB_DELETENUTZER_BUTTON,
                           p->PB_NEUNUTZER_BUTTON, p->PB_ANDERSNUTZER_BUTTON})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QPushButton* b : {p->PB_ANDERSMANDANT_BUTTON, p->PB_OPENMANDANT_BUTTON, p->PB_COPYDAT_BUTTON})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(p->FT_STATUS->text(), QStringLiteral("Kopie geöffnet"));
    EXPECT_EQ(option(*p), QStringLiteral("Orginal"));
}

TEST_F(MandantPageTest, RowSelectionShowsStatusOptionsAndCurrency)
{
    auto p = page();
    EXPECT_TRUE(p->RB_MANDANT->isChecked());
    // Clients 0, 1 and 2, in this order. A row is therefore the client's number plus one: client 1
    // is row 2 and client 2 is row 3.
    ASSERT_EQ(p->BB_MANDANT->ROWCOUNT(), 3);
    // the open client's row is selected at start
    EXPECT_EQ(p->SE_MANDANTNAME->text().trimmed(), QStringLiteral("Familie Berger"));
    EXPECT_EQ(p->FT_NR->text(), QStringLiteral("1"));
    EXPECT_EQ(p->FT_STATUS->text(), QStringLiteral("Orginal geöffnet"));
    // No copy of client 1 is on disk yet, so the page proposes a new one and keeps the old copy
    // disabled.
    EXPECT_EQ(option(*p), QStringLiteral("neu"));
    EXPECT_FALSE(p->RB_COPYALT->isEnabled());
    EXPECT_FALSE(p->PB_COPYDAT_BUTTON->isEnabled());
    EXPECT_EQ(p->CB_BW->currentData().toString(), gcBasisWE.trimmed());

    // client 2: closed, original, its own base currency
    gridTo(p->BB_MANDANT, 3);
    EXPECT_EQ(p->FT_STATUS->text(), QStringLiteral("geschlossen"));
    EXPECT_EQ(option(*p), QStringLiteral("Orginal"));
    EXPECT_EQ(p->CB_BW->currentData().toString(), QStringLiteral("CHF"));
    EXPECT_EQ(p->CBASISWE().trimmed(), QStringLiteral("CHF"));
    EXPECT_EQ(p->RB_MANDANT->text(), QStringLiteral("von Verein"));
    EXPECT_EQ(p->FT_NR->text(), QStringLiteral("2"));

    // with the copy's bookings file the old copy is offered for the open client
    QDir().mkpath(dataRoot + QStringLiteral("Mandant_K1"));
    // An empty file is enough, because the page goes by its presence. It appears only after the
    // page was built, so returning to row 2 has to look at the disk again.
    QFile f(dataRoot + QStringLiteral("Mandant_K1/K1EADB.DBF"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    gridTo(p->BB_MANDANT, 2);
    EXPECT_EQ(p->FT_STATUS->text(), QStringLiteral("Orginal geöffnet"));
    EXPECT_EQ(option(*p), QStringLiteral("alt"));
    EXPECT_TRUE(p->RB_COPYALT->isEnabled());
    EXPECT_FALSE(p->PB_COPYDAT_BUTTON->isEnabled());
}

// Client 2's base currency is not among the open client's currencies: the
// box shows no selection, and that is no change of the base currency.
TEST_F(MandantPageTest, ABaseCurrencyTheBoxDoesNotListIsKept)
{
    open(QStringLiteral("M2"));
    addCurrency(QStringLiteral("NOK"), QStringLiteral("Krone"), true);
    // An account held in CHF although the client's base currency is now NOK; the new client made
    // below must get it in NOK.
    addRow(*goFinUGDB, {{"HG", QStringLiteral("1")}, {"UG", QStringLiteral("07")},
                        {"Benennung", QStringLiteral("Girokonto")}, {"WE", QStringLiteral("CHF")}});
    open(QStringLiteral("M1"));
    auto p = page();
    gridTo(p->BB_MANDANT, 3);
    ASSERT_EQ(p->FT_NR->text(), QStringLiteral("2"));
    // Index -1 means that nothing is selected: client 2's NOK is not known to the open client,
    // whose currencies fill the box.
    ASSERT_EQ(p->CB_BW->currentIndex(), -1);

    // renaming only
    p->SE_MANDANTNAME->setText(QStringLiteral("Verein neu"));
    dialogs.answers = {true};
    p->PB_ANDERSMANDANT_BUTTON->click();
    // Joining the texts shows the whole list at once. A question about the currency would add a
    // second part after the bar and fail the comparison.
    EXPECT_EQ(dialogs.texts().join(QStringLiteral(" | ")).toStdString(), "Benennung des Mandanten wirklich ändern ?");
    EXPECT_EQ(p->SE_MANDANTNAME->text().trimmed(), QStringLiteral("Verein neu"));

    // a new client with its accounts keeps its currency
    dialogs.clear();
    gridTo(p->BB_MANDANT, 3);
    p->SE_MANDANTNAME->setText(QStringLiteral("Dritter"));
    // With this button checked the new client takes over the accounts of the selected one, here
    // client 2, which is why Girokonto is expected further down.
    p->RB_MANDANT->setChecked(true);
    dialogs.answers = {true};
    p->PB_NEUMANDANT_BUTTON->click();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Der neue Mandant Dritter wurde gleich geöffnet!"));
    // The new client got the next number, 3, and was opened, so the global currency and the
    // account table now belong to it and no longer to M1.
    EXPECT_EQ(gcMandant, QStringLiteral("M3"));
    EXPECT_EQ(gcBasisWE.trimmed(), QStringLiteral("NOK"));
    ASSERT_TRUE(goFinUGDB);
    QStringList accounts = liveRows(*goFinUGDB, {QStringLiteral("Benennung"), QStringLiteral("WE")});
    EXPECT_TRUE(accounts.contains(QStringLiteral("Girokonto|NOK"))) << accounts.join(" ").toStdString();
    // Not only Girokonto: an account left in another currency would end differently and be named
    // in the failure.
    for (const QString& a : accounts)
        EXPECT_TRUE(a.endsWith(QStringLiteral("|NOK"))) << a.toStdString();
}

TEST_F(MandantPageTest, UsersFillTheirRightsAndNavigationMovesOnlyClients)
{
    auto p = page();
    EXPECT_EQ(p->BB_NUTZER->ROWCOUNT(), 0);
    // the first user: no question, right 6 forced
    p->SE_LOGINNAME->setText(QStringLiteral("ANNA"));
    for (QCheckBox* c : p->rightsBoxes())
        c->setChecked(false);
    // Right 2 is the only one ticked, yet 010001 is expected later, because the first user is also
    // given right 6.
    p->CHB_B2->setChecked(true);
    p->PB_NEUNUTZER_BUTTON->click();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // From the second user on there is a question, so an answer is queued; the first user was
    // created without one.
    dialogs.answers = {true};
    p->SE_LOGINNAME->setText(QStringLiteral("BERT"));
    for (QCheckBox* c : p->rightsBoxes())
        c->setChecked(true);
    p->CHB_B4->setChecked(false);
    p->PB_NEUNUTZER_BUTTON->click();
    ASSERT_EQ(p->BB_NUTZER->ROWCOUNT(), 2);
    EXPECT_EQ(p->FT_NUTZERID->text(), QStringLiteral("02"));

    gridTo(p->BB_NUTZER, 1);
    EXPECT_EQ(p->SE_LOGINNAME->text(), QStringLiteral("ANNA"));
    EXPECT_EQ(p->FT_NUTZERID->text(), QStringLiteral("01"));
    // One digit for each box in the order of rightsBoxes, so the position is the number of the
    // right. All boxes but the fourth give 111011.
    QString rights;
    for (QCheckBox* c : p->rightsBoxes())
        rights += c->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(rights, QStringLiteral("010001"));
    gridTo(p->BB_NUTZER, 2);
    rights.clear();
    for (QCheckBox* c : p->rightsBoxes())
        rights += c->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(rights, QStringLiteral("111011"));

    // the window's navigation: the client grid only
    gridTo(p->BB_NUTZER, 1);
    // The walk goes from client 0 to 1, to the last one, 2, and back to 1. The user grid was put
    // on row 1 beforehand and must still be there at the end.
    p->GOTOP();
    EXPECT_EQ(p->FT_NR->text(), QStringLiteral("0"));
    p->SKIPNEXT();
    EXPECT_EQ(p->FT_NR->text(), QStringLiteral("1"));
    p->GOBOTTOM();
    EXPECT_EQ(p->FT_NR->text(), QStringLiteral("2"));
    p->SKIPPREVIOUS();
    EXPECT_EQ(p->FT_NR->text(), QStringLiteral("1"));
    EXPECT_EQ(p->BB_NUTZER->CURRENTROW(), 1);
    EXPECT_EQ(p->SE_LOGINNAME->text(), QStringLiteral("ANNA"));
}

TEST_F(MandantPageTest, ReportFollowsTheWindowsCommandAndTheChosenList)
{
    auto p = page();
    p->SE_LOGINNAME->setText(QStringLiteral("ANNA"));
    p->PB_NEUNUTZER_BUTTON->click();

    QStringList captions;
    int answer = 5; // "Drucken" of the user list
    // Takes the place of the modal dialogs. The choice dialog has its captions noted and returns
    // the current answer; any other dialog returns 0. The variables are captured by reference, so
    // a later change of answer applies to the next report.
    dialogs.onExec = [&](QDialog* d) {
        if (auto* a = qobject_cast<DLG_AUSWAHL*>(d)) {
            // isVisibleTo asks whether a button would show if its dialog were shown, which works
            // here where the dialog is not on screen. Only two captions are expected, so the third
            // button must be hidden.
            for (const char* n : {"RB_1", "RB_2", "RB_3"})
                if (auto* rb = a->findChild<QRadioButton*>(QString::fromLatin1(n)); rb && rb->isVisibleTo(a))
                    captions << rb->text();
            return answer;
        }
        return 0;
    };
    p->FILEREPORT(true);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Mandantdaten"), QStringLiteral("Nutzerdaten")}));
    // The dialog was answered with "Drucken", but the window asked for a preview, and the window's
    // command decides. The dialog only chooses which list is printed.
    EXPECT_EQ(printed.jobs, QStringList{QStringLiteral("preview")});
    EXPECT_TRUE(printed.texts.contains(QStringLiteral("Nutzerdaten")));
    EXPECT_TRUE(printed.texts.contains(QStringLiteral("Velkaro Datenliste")));
    EXPECT_TRUE(printed.texts.contains(QStringLiteral("ANNA")));
    EXPECT_FALSE(printed.texts.contains(QStringLiteral("Verein")));
    EXPECT_EQ(printed.landscape, QList<bool>{false});

    // "Ansicht" of the client list under the window's print command
    printed = {};
    answer = 1;
    p->FILEREPORT(false);
    // Asserted first, because first() must not be called on an empty list.
    ASSERT_FALSE(printed.jobs.isEmpty());
    EXPECT_NE(printed.jobs.first(), QStringLiteral("preview"));
    EXPECT_TRUE(printed.texts.contains(QStringLiteral("Mandantdaten")));
    EXPECT_EQ(printed.landscape, QList<bool>{false});

    printed = {};
    // Zero stands for a cancelled dialog; no print job may be started then.
    answer = 0;
    p->FILEREPORT(true);
    EXPECT_TRUE(printed.jobs.isEmpty());
}

TEST_F(MandantPageTest, ZoomOnlyOnANewSizeAndConstantGridFonts)
{
    auto p = page();
    const QFont gridBefore = p->BB_MANDANT->font();
    window.NEFONT = 8;
    p->ZOOMFONT();
    EXPECT_NE(p->SE_MANDANTNAME->font().family(), QStringLiteral("Microsoft Sans Serif")); // unchanged at 8

    // This switch keeps the grids at their constant font, so they must not change at size 11. Once
    // it is off, the next zoom, to 9, reaches them too.
    glFontBrowser = true;
    window.NEFONT = 11;
    p->ZOOMFONT();
    EXPECT_EQ(p->SE_MANDANTNAME->font().pointSizeF(), 11);
    EXPECT_EQ(p->PB_COPYDAT_BUTTON->font().pointSizeF(), 11);
    EXPECT_TRUE(p->GB_NUTZER->font().bold());
    EXPECT_EQ(p->GB_NUTZER->font().pointSizeF(), 11);
    EXPECT_FALSE(p->CHB_B3->font().bold());
    EXPECT_EQ(p->BB_MANDANT->font(), gridBefore);

    glFontBrowser = false;
    window.NEFONT = 9;
    p->ZOOMFONT();
    EXPECT_EQ(p->BB_NUTZER->font().pointSizeF(), 9);
    EXPECT_EQ(p->zoomedSize(), 9);
}

// The client's name and the login name refuse a longer paste aloud instead
// of cutting it.
TEST_F(MandantPageTest, ANameTooLongForItsFieldIsRefusedWhenPasted)
{
    auto p = page();
    struct Case {
        QLineEdit* edit;
        const char* field;
        const char* clip;
    };
    // With the X already in the field, the first text makes 1 + 23 = 24 characters and the second
    // 1 + 21 = 22, both over the limit of 20. The message names the full length, not just that of
    // the pasted part.
    const Case cases[] = {
        {p->SE_MANDANTNAME, "Benennung", "Familie Berger und Sohn"},
        {p->SE_LOGINNAME, "LoginName", "VERWALTUNG-HAUPTKONTO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A text already in the field tells a refused paste from one that was cut or that emptied
        // the field.
        c.edit->setText(QStringLiteral("X"));
        dialogs.clear();
        const QString clip = QString::fromLatin1(c.clip);
        QApplication::clipboard()->setText(clip);
        // The text goes through the clipboard and the key sequence, because setText would not act
        // as a paste.
        QTest::keySequence(c.edit, QKeySequence::Paste);
        EXPECT_EQ(c.edit->text(), QStringLiteral("X"));
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].text, tooLongText(QString::fromLatin1(c.field), 20, 1 + int(clip.size())));
    }
}
