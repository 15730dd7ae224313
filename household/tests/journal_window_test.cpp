// The journal page's posting and printing and the household-book window.
#include "household/tests/entryformfixture.h"

#include "core/dlg_eadatenanders.h"
#include "data/servers.h"
#include "framework/tests/recordingshell.h"
#include "platform/ui/datefield.h"
#include <QLineEdit>
#include <QTest>

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <functional>
#include <vector>

// The household book opened by the shell's commands.
class HouseholdShellTest : public EntryFormTest {
protected:
    // The base fixture comes first and the shell last; TearDown undoes them in the opposite order.
    void SetUp() override
    {
        EntryFormTest::SetUp();
        registerHouseholdCommands();
        shell = std::make_unique<RecordingShell>();
    }
    void TearDown() override
    {
        // The shell is destroyed while the base fixture still stands, so windows it may still hold
        // do not outlive what the fixture set up.
        shell.reset();
        EntryFormTest::TearDown();
    }
    // Runs a shell operation the way the application would: the handler is looked up by name,
    // called with the shell and the arguments, and the household window is then searched among the
    // shell's work areas. Null means either that no such operation is registered or that no
    // household window is open afterwards, so callers assert on the result before using it.
    TABDW_HAUSHALTSBUCH* command(const char* op, const QVariantList& args)
    {
        const ShellHost::Handler* h = ShellHost::registeredOperation(QString::fromLatin1(op));
        if (!h)
            return nullptr;
        (*h)(*shell, args);
        return qobject_cast<TABDW_HAUSHALTSBUCH*>(findWorkArea(*shell, QStringLiteral("TABDW_HAUSHALTSBUCH")));
    }
    // Gives null as long as the journal page has not been created, because GETPAGESYM yields null
    // then and dynamic_cast passes null through. Callers must check it.
    static TAB_BUCHUNGEN* journalOf(TABDW_STANDARD* w)
    {
        return dynamic_cast<TAB_BUCHUNGEN*>(w->TABCONTROL()->GETPAGESYM(QStringLiteral("TAB_BUCHUNGEN")));
    }
    std::unique_ptr<RecordingShell> shell;
};

// Posting from the form appends a record, moves the grid to it and locks both buttons until a
// field is edited again.
TEST_F(EntryFormTest, PostingAnExpenseMovesTheGridAndMarksItPosted)
{
    // Record 1 stands before the posting, so the expense becomes record 2 and the grid has a row
    // to move away from.
    booking("101", today.addDays(-1), "-5,00", {{"HG", "06"}, {"UG", "01"}});
    TAB_BUCHUNGEN& p = open();
    p.CHOOSE(p.oDCCB_HGRUPPE, "06");
    p.CHOOSE(p.oDCCB_KONTOUG, "101");
    // The amount field takes an expression: (7+3)*2,5 is 10*2,5, which the form shows as 25,00 and
    // the journal stores as -25,00 because it is an expense.
    p.oDCSE_BETRAG->setText("(7+3)*2,5");
    p.PB_BUCHEN();
    ASSERT_EQ(goEADB->LASTREC(), 2u) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(p.gridServer()->RECNO(), 2u);
    EXPECT_EQ(p.oCCPB_BUCHEN->text(), "Gebucht!");
    EXPECT_FALSE(p.oCCPB_BUCHEN->isEnabled());
    EXPECT_FALSE(p.oCCPB_ANDERS->isEnabled());
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "25,00");
    EXPECT_EQ(betrag(2), eur("-25,00"));
    // The button stays locked with "Gebucht!" after a posting; an edit, here of the quantity,
    // gives it back its caption and enables it.
    p.EDITCHANGE(p.oDCSE_MENGE);
    EXPECT_TRUE(p.oCCPB_BUCHEN->isEnabled());
    EXPECT_EQ(p.oCCPB_BUCHEN->text(), "Buchen");
}

// Two requests are recorded: a preview of the whole journal and a direct print with the kind
// filter on transfers. The title keeps a trailing blank without a filter, which is why two blanks
// stand before the bracket with one.
TEST_F(EntryFormTest, PrintingHandsTheJournalToTheReport)
{
    RecordingListPrinter printer;
    TAB_BUCHUNGEN& p = open();
    p.FILEREPORT(true);
    // The kind button is pressed before the filter box, so the filter is switched on with
    // transfers as the chosen kind.
    click(p.oDCRB_UMBUCHUNG);
    click(p.oDCCHB_BUCHART);
    p.FILEREPORT(false);
    // The recorder is a local object; the static instance is reset while it still lives, so that
    // no pointer to it stays behind for later tests.
    JournalReportPrinter::setInstance(nullptr);
    ASSERT_EQ(printer.requests.size(), 2);
    EXPECT_EQ(printer.requests[0].title, "Journal ");
    const JournalReportRequest& r = printer.requests[1];
    EXPECT_EQ(r.title, "Journal  (nur Umbuchungen)");
    EXPECT_FALSE(r.preview);
    EXPECT_TRUE(r.landscape);
    EXPECT_TRUE(r.fromCurrent);
    EXPECT_EQ(r.sumField, 0u);
    EXPECT_EQ(r.server, p.gridServer());
    ASSERT_EQ(r.columns.size(), 10);
    EXPECT_EQ(r.columns[6].caption, "Finanzkonto UG");
    // Source 3 of the column "Finanzkonto UG" and the third relation, the finance account table,
    // belong together; reordering the relations means checking the source numbers of the columns
    // too.
    EXPECT_EQ(r.columns[6].source, 3);
    ASSERT_EQ(r.relations.size(), 3);
    EXPECT_EQ(r.relations[2].server, goFinUGDB.get());
}

TEST_F(EntryFormTest, JournalGridColumns)
{
    // The first booking is negative in both amount and balance, the second is zero in both. The
    // colour checks on column 5 below rest on that: -250,00 is red, while 0,00 does not count as
    // negative. Grid rows count from 1.
    booking("101", today.addDays(-1), "-250,00", {{"HG", "06"}, {"UG", "01"}, {"Saldo", -250.0}});
    booking("102", today, "0,00", {{"HG", "06"}, {"UG", "01"}, {"Saldo", 0.0}});
    TAB_BUCHUNGEN& p = open();
    EXPECT_EQ(p.oDCBB_BUCHDAT->COLUMNCOUNT(), 18);
    EXPECT_EQ(p.oDCBB_BUCHDAT->GETCOLUMN(QStringLiteral("DATUM"))->CAPTION(), "Datum");
    EXPECT_EQ(p.oDCBB_BUCHDAT->GETCOLUMN(QStringLiteral("BA"))->CAPTION(), "BA");
    EXPECT_EQ(p.oDCBB_BUCHDAT->GETCOLUMN(QStringLiteral("ND"))->CAPTION(), "ND");
    EXPECT_EQ(p.oDCBB_BUCHDAT->cellForeground(1, 5), QColor(255, 0, 0));
    EXPECT_NE(p.oDCBB_BUCHDAT->cellForeground(2, 5), QColor(255, 0, 0));

    // Widths against a plain grid of the same font on the same table: BELEG
    // by the page, the short captions by the column set-up, 10 wider each.
    auto eadb = data::newServer(QStringLiteral("EADB"));
    STDBBROWSER plain;
    // The font has to be the journal grid's own, otherwise the widths of the two grids could not
    // be compared.
    plain.setFont(p.oDCBB_BUCHDAT->font());
    plain.USE(eadb.get(), {QStringLiteral("BA"), QStringLiteral("BELEG"), QStringLiteral("WE"), QStringLiteral("ND"),
                           QStringLiteral("BETRAG")});
    for (const char* name : {"BELEG", "BA", "WE", "ND"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(p.oDCBB_BUCHDAT->GETCOLUMN(QString::fromLatin1(name))->WIDTH(),
                  plain.GETCOLUMN(QString::fromLatin1(name))->WIDTH() + 10);
    }
    // The amount column is the counter-check: it keeps the plain grid's width, so the extra 10 is
    // not added across the board.
    EXPECT_EQ(p.oDCBB_BUCHDAT->GETCOLUMN(QStringLiteral("BETRAG"))->WIDTH(),
              plain.GETCOLUMN(QStringLiteral("BETRAG"))->WIDTH());
    // The plain grid lets go of the table while both still exist.
    plain.UNUSE();
}

// SHOW takes a tab name and a booking. A name alone selects the tab, a whole number alone goes to
// the journal and that record, and a number given as text or a zero moves nothing.
TEST_F(EntryFormTest, WindowShowsPagesAndBookings)
{
    // Record numbers run against the dates here: record 1 is today's booking and record 7 is six
    // days old. Finding record 7 therefore shows that SHOW goes by record number and not by
    // position in date order.
    for (int i = 0; i < 9; ++i)
        booking("101", today.addDays(-i), "-1,00", {{"HG", "06"}, {"UG", "01"}});
    window = std::make_unique<TABDW_HAUSHALTSBUCH>(nullptr);
    window->SHOW(QStringLiteral("TAB_AUTOBUCH"), QVariant());
    EXPECT_EQ(TABCTRL_GETCURSEL(window->TABCONTROL()), 2);
    // Pages are created when they are first shown; the journal does not exist while another tab
    // was the only one opened.
    EXPECT_EQ(window->TABCONTROL()->GETPAGESYM(QStringLiteral("TAB_BUCHUNGEN")), nullptr);
    window->SHOW(QString(), QVariant(QStringLiteral("7"))); // no number: nothing beyond the tab
    EXPECT_EQ(TABCTRL_GETCURSEL(window->TABCONTROL()), 2);
    window->SHOW(QString(), QVariant(7));
    EXPECT_EQ(TABCTRL_GETCURSEL(window->TABCONTROL()), 0);
    auto* journal = dynamic_cast<TAB_BUCHUNGEN*>(window->TABCONTROL()->GETPAGESYM(QStringLiteral("TAB_BUCHUNGEN")));
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->gridServer()->RECNO(), 7u);
    // Zero is no record number, so the journal stays on record 7.
    window->SHOW(QString(), QVariant(0));
    EXPECT_EQ(journal->gridServer()->RECNO(), 7u);
    EXPECT_EQ(window->windowTitle(), "Haushaltsbuch Buchungen");
}

// Unlike an expense, a transfer leaves the buttons as they were and keeps the form filled, while
// both balances are brought up to date.
TEST_F(EntryFormTest, PostingATransferKeepsTheButtonsAndShowsBothNewBalances)
{
    TAB_BUCHUNGEN& p = open();
    click(p.oDCRB_UMBUCHUNG);
    p.CHOOSE(p.oDCCB_HGRUPPE, "1");
    p.CHOOSE(p.oDCCB_UGRUPPE, "101");
    p.CHOOSE(p.oDCCB_KONTOHG, "1");
    p.CHOOSE(p.oDCCB_KONTOUG, "102");
    p.oDCSE_BETRAG->setText("30,00");
    // Setting the text in code does not move the focus, so the loss of focus that makes the form
    // take over the amount is reported by hand.
    p.EDITFOCUSCHANGE(p.oDCSE_BETRAG, false);
    ASSERT_EQ(p.oDCFT_SALDO->text(), "500,00 EUR");
    ASSERT_EQ(p.oDCFT_SALDO2->text(), "100,00 EUR");
    // Disabled by hand, so that the check after the posting can tell "left as it was" from
    // "enabled again".
    p.oCCPB_ANDERS->setEnabled(false);
    // A transfer writes two records, n and n + 1. The grid is expected on n, the first of the
    // pair.
    const std::uint32_t n = goEADB->LASTREC() + 1;
    p.PB_BUCHEN();
    ASSERT_EQ(goEADB->LASTREC(), n + 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(p.gridServer()->RECNO(), n);
    // The 30,00 is added on one side and taken off on the other: 500,00 + 30,00 = 530,00 and
    // 100,00 - 30,00 = 70,00.
    EXPECT_EQ(p.oDCFT_SALDO->text(), "530,00 EUR");
    EXPECT_EQ(p.oDCFT_SALDO2->text(), "70,00 EUR");
    EXPECT_TRUE(p.oCCPB_BUCHEN->isEnabled());
    EXPECT_FALSE(p.oCCPB_ANDERS->isEnabled());
    EXPECT_EQ(p.oCCPB_BUCHEN->text(), "Buchen");
    // The form keeps the transfer just entered.
    EXPECT_EQ(p.BUCHART(), "U");
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "30,00");
}

TEST_F(EntryFormTest, TheJournalStartsOnTheLastBookingOrTheOutgoingHalfOfALastTransfer)
{
    // Builds the page anew for each call, because the starting row is chosen when the page opens.
    // An empty result means the server stands at the end of the file, as it does in an empty
    // journal.
    auto startRow = [&]() -> std::optional<std::uint32_t> {
        page.reset();
        TAB_BUCHUNGEN& p = open();
        return p.gridServer()->EoF() ? std::nullopt : std::optional<std::uint32_t>(p.gridServer()->RECNO());
    };
    EXPECT_EQ(startRow(), std::nullopt); // no bookings: nothing to move
    ASSERT_TRUE(post(transfer("101", "102", "20,00")).written());
    // The outgoing half is written first, so it is the last record but one.
    const std::uint32_t outgoing = goEADB->LASTREC() - 1;
    EXPECT_EQ(startRow(), outgoing);
    EXPECT_EQ(page->BUCHART(), "U");
    // Written later but dated earlier: the transfer stays the last by date.
    booking("101", today.addDays(-1), "-3,00", {{"HG", "06"}, {"UG", "01"}});
    EXPECT_EQ(startRow(), outgoing);
    // This one has the same date as the transfer but was written after it, so it becomes the last
    // booking and the form follows it to the kind "A".
    const std::uint32_t last = booking("101", today, "-4,00", {{"HG", "06"}, {"UG", "01"}});
    EXPECT_EQ(startRow(), last);
    EXPECT_EQ(page->BUCHART(), "A");
}

// Moving the grid normally loads the row into the form. During a write that would replace what is
// being stored, so the form has to keep its values until the write is over. The test forces such a
// move from inside the write.
TEST_F(EntryFormTest, WhileAPostingOrChangeRunsTheGridsRowChangeLoadsNothing)
{
    const std::uint32_t income = booking("101", today.addDays(-1), "80,00", {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}});
    const std::uint32_t expense = booking("101", today, "-5,00", {{"HG", "06"}, {"UG", "01"}});
    TAB_BUCHUNGEN& p = open();
    // A refresh or a box letting events through moves the grid while the
    // journal is written.
    QStringList formDuringWrite;
    // Guards against re-entry: moving the server and refreshing the grid inside the handler may
    // raise notices of their own.
    bool moving = false;
    // The field notices arrive while a record is being filled, which puts the handler in the
    // middle of the posting or the change.
    QObject::connect(goEADB.get(), &table::DBSERVER::notified, &p, [&](table::DBSERVER::Notice notice) {
        if (moving || notice != table::DBSERVER::Notice::FieldChanged)
            return;
        moving = true;
        // The target is the income, so a form that did load the row would read "E/80,00" instead
        // of "A/7,00".
        p.gridServer()->GOTO(income);
        p.oDCBB_BUCHDAT->REFRESH();
        formDuringWrite << p.BUCHART() + "/" + p.oDCSE_BETRAG->text();
        moving = false;
    });
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"posting", [&] { p.PB_BUCHEN(); }},
        {"changing", [&] { p.PB_ANDERS(); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        // Both rounds start from the stored expense of 5,00 and type 7,00 over it. Posting has to
        // run first, since changing alters the stored amount this start relies on.
        p.GOTO(int(expense));
        ASSERT_EQ(p.oDCSE_BETRAG->text(), "5,00");
        p.oDCSE_BETRAG->setText("7,00");
        formDuringWrite.clear();
        write();
        // Without at least one notice the comparison below would match two empty lists and prove
        // nothing.
        ASSERT_FALSE(formDuringWrite.isEmpty());
        EXPECT_EQ(formDuringWrite, QStringList(formDuringWrite.size(), "A/7,00"));
    }
    // The change must hit the expense although the grid was moved to the income meanwhile; the
    // last record is the one added by the posting round.
    EXPECT_EQ(betrag(expense), eur("-7,00"));
    EXPECT_EQ(betrag(goEADB->LASTREC()), eur("-7,00"));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

// Another window changes the booking the journal's form shows. Back on the
// journal an untouched form shows it as stored; a form typed over before
// keeps what was typed, but "Ändern" does not write it over the other
// change. A posting that only moves the booking's balance is no change.
TEST_F(EntryFormTest, ABookingChangedInAnotherWindowIsNotWrittenOverByTheJournalsForm)
{
    // The search window's change-booking dialog sets a new amount.
    auto changeDialog = [&](std::uint32_t r) {
        DLG_EADATENANDERS dlg;
        dlg.SETUP(r);
        // The hook runs in place of the dialog's modal loop: it types the new amount and presses
        // the change button before SHOW returns.
        dialogs.onExec = [&](QDialog*) {
            dlg.SE_BETRAG->setText("8,00");
            dlg.PB_ANDERS();
            return 0;
        };
        dlg.SHOW();
        // The hook refers to the local dialog, so it is removed before that goes out of scope.
        dialogs.onExec = {};
    };
    // Posts an expense dated two days back, one day before the booking on show. That booking's own
    // fields stay the same and just its running balance moves, which must not count as a change
    // made elsewhere.
    auto earlierPosting = [&](std::uint32_t) {
        BookingDraft d = expense("3,00");
        d.datum = today.addDays(-2);
        ASSERT_EQ(post(d).status, BookingOutcome::Status::Posted);
    };
    const struct {
        const char* what;
        bool typed;
        std::function<void(std::uint32_t)> elsewhere;
        const char* shown;  // the form's amount back on the journal
        QStringList told;   // on "Ändern"
        const char* stored; // amount and remark stored after it, shown by the form
        const char* remark;
    } cases[] = {
        {"untouched form, amount changed", false, changeDialog, "8,00", {}, "8,00", "Brot"},
        {"remark typed, amount changed", true, changeDialog, "5,00", {BookingService::changedElsewhereText()},
         "8,00", "Brot"},
        {"remark typed, earlier posting", true, earlierPosting, "5,00", {}, "5,00", "Brötchen"},
    };
    TAB_BUCHUNGEN& p = showTab<TAB_BUCHUNGEN>(QStringLiteral("TAB_BUCHUNGEN"), true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t r =
            booking("101", today.addDays(-1), "-5,00", {{"HG", "06"}, {"UG", "01"}, {"Bemerkung", "Brot"}});
        // The booking was added behind the grid's back, so the grid is refreshed before it is sent
        // to the new record.
        p.oDCBB_BUCHDAT->REFRESH();
        p.GOTO(int(r));
        ASSERT_EQ(p.oDCSE_BETRAG->text(), "5,00");
        if (c.typed) {
            p.oDCCB_BEMERK->setEditText("Brötchen");
            // Reports the loss of focus, so that the form takes the typed remark as entered before
            // the tab is left.
            p.EDITFOCUSCHANGE(p.oDCCB_BEMERK, false);
        }
        c.elsewhere(r);
        window->SHOW(QStringLiteral("TAB_TERMINBUCH"), QVariant());
        window->SHOW(QStringLiteral("TAB_BUCHUNGEN"), QVariant());
        EXPECT_EQ(p.oDCSE_BETRAG->text(), c.shown);
        // The untouched form has nothing to write back; its case ends with the amount shown.
        if (!c.typed)
            continue;
        EXPECT_EQ(p.oDCCB_BEMERK->currentText(), "Brötchen");
        dialogs.clear();
        p.PB_ANDERS();
        EXPECT_EQ(shownTexts(), c.told);
        // The table of cases gives amounts as the form shows them, without a sign; an expense is
        // stored negative.
        EXPECT_EQ(betrag(r), -eur(c.stored));
        EXPECT_EQ(rt::Trim(bookingText(r, "Bemerkung")), QString::fromUtf8(c.remark));
        EXPECT_EQ(p.oDCSE_BETRAG->text(), c.stored);
        EXPECT_EQ(p.oDCCB_BEMERK->currentText(), QString::fromUtf8(c.remark));
        // "Ändern" is locked afterwards in both typed cases, whether the change was stored or
        // refused.
        EXPECT_FALSE(p.oCCPB_ANDERS->isEnabled());
    }
}

TEST_F(EntryFormTest, ABookingTheKindFilterHidesIsShownAndOnlyTheShownOneChanges)
{
    const std::uint32_t income =
        booking("101", today.addDays(-1), "80,00", {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}, {"Bemerkung", "Lohn Mai"}});
    const std::uint32_t expense = booking("101", today, "-5,00", {{"HG", "06"}, {"UG", "01"}, {"Bemerkung", "Brot"}});
    ini->WRITESTRING("Runtime", "BAAnders", "JA");
    TAB_BUCHUNGEN& p = showTab<TAB_BUCHUNGEN>(QStringLiteral("TAB_BUCHUNGEN"), true);
    // The filter is now on expenses, so the income exists in the table but not in the grid.
    click(p.oDCCHB_BUCHART);
    ASSERT_EQ(p.BUCHART(), "A");

    // Shown from elsewhere: the filter follows the booking's kind.
    window->SHOW(QString(), QVariant(int(income)));
    EXPECT_TRUE(p.oDCCHB_BUCHART->isChecked());
    EXPECT_EQ(p.BUCHART(), "E");
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "80,00");
    // The income is the one booking of its kind, hence row 1 of the filtered grid.
    EXPECT_EQ(p.oDCBB_BUCHDAT->CURRENTROW(), 1);
    p.oDCSE_BETRAG->setText("81,00");
    p.PB_ANDERS();
    EXPECT_EQ(bookingText(income, "BA"), "E");
    EXPECT_EQ(betrag(income), eur("81,00"));

    // A server moved to a row the grid does not list is no booking to change.
    p.GOTO(int(expense));
    ASSERT_EQ(p.BUCHART(), "A");
    // Moves just the server, past the filter, while the form still shows the expense. Writing now
    // would put the expense's values into the income.
    p.gridServer()->GOTO(income);
    p.oDCSE_BETRAG->setText("6,00");
    dialogs.clear();
    // A yes is laid ready, so that a question asked instead of the refusal would let the change
    // through and be noticed.
    dialogs.answers = {true};
    p.PB_ANDERS();
    EXPECT_EQ(shownTexts(), QStringList{"Keine Buchung vorhanden"});
    EXPECT_EQ(bookingText(income, "BA"), "E");
    EXPECT_EQ(betrag(income), eur("81,00"));
    EXPECT_EQ(betrag(expense), eur("-5,00"));
}

TEST_F(EntryFormTest, JournalTitleFollowsTheKindFilter)
{
    RecordingListPrinter printer;
    TAB_BUCHUNGEN& p = open();
    // A click toggles the box, so it is clicked just when its state differs from the wanted one.
    auto filter = [&](bool on) {
        if (p.oDCCHB_BUCHART->isChecked() != on)
            click(p.oDCCHB_BUCHART);
    };
    // The cases share one page and run in order, each starting from the state the last one left.
    // That is why the later ones switch the filter off, press another kind and switch it on again.
    const std::vector<std::tuple<const char*, std::function<void()>, const char*>> cases = {
        {"filter off", [&] { click(p.oDCRB_EINNAHMEN); filter(false); }, "Journal "},
        {"expenses", [&] { click(p.oDCRB_AUSGABEN); filter(true); }, "Journal  (nur Ausgaben)"},
        {"income", [&] { filter(false); click(p.oDCRB_EINNAHMEN); filter(true); }, "Journal  (nur Einnahmen)"},
        {"transfers", [&] { filter(false); click(p.oDCRB_UMBUCHUNG); filter(true); }, "Journal  (nur Umbuchungen)"},
        // A change-over shown in the form leaves every kind button unpressed.
        {"no kind button", [&] { filter(true); p.SETWEWECHSEL(); }, "Journal "},
    };
    for (const auto& [what, setUp, title] : cases) {
        SCOPED_TRACE(what);
        setUp();
        printer.requests.clear();
        p.FILEREPORT(true);
        ASSERT_EQ(printer.requests.size(), 1);
        EXPECT_EQ(printer.requests[0].title, QString::fromUtf8(title));
    }
    // Confirms the premise of the last case: with the filter on but no kind pressed, the title
    // stays plain.
    EXPECT_FALSE(p.oDCRB_AUSGABEN->isChecked() || p.oDCRB_EINNAHMEN->isChecked() || p.oDCRB_UMBUCHUNG->isChecked());
    JournalReportPrinter::setInstance(nullptr);
}

// The form of the journal holds an unsaved 7,00 in every round, yet the command may store it just
// when the journal is the current tab. On the other tabs it is accepted but leaves the booking
// alone.
TEST_F(EntryFormTest, ChangeCommandReachesTheJournalAndTheScheduledPageOnly)
{
    const std::uint32_t n = booking("101", today, "-5,00", {{"HG", "06"}, {"UG", "01"}});
    window = std::make_unique<TABDW_HAUSHALTSBUCH>(nullptr);
    window->SHOW(QStringLiteral("TAB_BUCHUNGEN"), QVariant());
    TAB_BUCHUNGEN* journal =
        dynamic_cast<TAB_BUCHUNGEN*>(window->TABCONTROL()->GETPAGESYM(QStringLiteral("TAB_BUCHUNGEN")));
    ASSERT_NE(journal, nullptr);
    struct Case {
        const char* tab;
        QStringList shown; // the scheduled page's delete finds nothing to delete
        const char* betrag;
    };
    // The journal has to come last, since its round stores -7,00 and the others expect the booking
    // still at -5,00.
    const QList<Case> cases{
        {"TAB_AUTOBUCH", {}, "-5,00"},
        {"TAB_BUDGETPLAN", {}, "-5,00"},
        {"TAB_ABSCHREIBOBJEKT", {}, "-5,00"},
        {"TAB_TERMINBUCH", {"Es sind keine Termin-Buchungsdaten vorhanden!"}, "-5,00"},
        {"TAB_BUCHUNGEN", {}, "-7,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        window->SELECTTAB(QString::fromLatin1(c.tab));
        journal->GOTO(int(n));
        journal->oDCSE_BETRAG->setText("7,00");
        dialogs.clear();
        EXPECT_TRUE(window->runOperation(QStringLiteral("KONTOAENDERN")));
        EXPECT_EQ(shownTexts(), c.shown);
        EXPECT_EQ(betrag(n), eur(c.betrag));
    }
}

TEST_F(HouseholdShellTest, ActivatingTheWindowSetsTheNavigationCommandsByTab)
{
    TABDW_HAUSHALTSBUCH* w = command("OPENHBUCH", {QStringLiteral("TAB_BUDGETPLAN")});
    ASSERT_NE(w, nullptr);
    // The budget plan takes the list view commands and the other tabs the browse commands. It
    // appears twice, so the set is seen to change back as well.
    const QList<QPair<const char*, const char*>> cases{
        {"TAB_BUDGETPLAN", "CHILDMENULISTVIEW"},
        {"TAB_BUCHUNGEN", "CHILDMENUBROWSE"},
        {"TAB_ABSCHREIBOBJEKT", "CHILDMENUBROWSE"},
        {"TAB_BUDGETPLAN", "CHILDMENULISTVIEW"},
        {"TAB_TERMINBUCH", "CHILDMENUBROWSE"},
    };
    expectCommandsByTab(*shell, w, cases, "TAB_BUDGETPLAN", "CHILDMENULISTVIEW");
}

TEST_F(HouseholdShellTest, OpeningABookingShowsItInTheOpenWindow)
{
    // Booking i carries the amount i and becomes record i, so record 7 can be recognised in the
    // form by its 7,00.
    for (int i = 1; i <= 9; ++i)
        booking("101", today.addDays(i - 9), QString("-%1,00").arg(i).toLatin1().constData(),
                {{"HG", "06"}, {"UG", "01"}});
    TABDW_HAUSHALTSBUCH* w = command("OPENHBUCH", {QStringLiteral("TAB_AUTOBUCH")});
    ASSERT_NE(w, nullptr);
    const QList<QPair<const char*, QVariantList>> cases{
        {"OPENHBUCH", {QStringLiteral("TAB_BUCHUNGEN"), 7}},
        {"OPENHBUCHBUCHUNG", {7}},
    };
    for (const auto& [op, args] : cases) {
        SCOPED_TRACE(op);
        // Puts the window back on another tab and the journal, if it exists yet, on record 1, so
        // that the previous round's result cannot satisfy the checks.
        w->SELECTTAB(QStringLiteral("TAB_AUTOBUCH"));
        if (TAB_BUCHUNGEN* journal = journalOf(w))
            journal->GOTO(1);
        // The same window must be reused: the pointer is unchanged and the shell still has one
        // child.
        EXPECT_EQ(command(op, args), w);
        EXPECT_EQ(shell->ANZAHLCHILD(), 1);
        EXPECT_EQ(TABCTRL_GETCURSEL(w->TABCONTROL()), 0);
        TAB_BUCHUNGEN* journal = journalOf(w);
        ASSERT_NE(journal, nullptr);
        EXPECT_EQ(journal->gridServer()->RECNO(), 7u);
        EXPECT_EQ(journal->oDCSE_BETRAG->text(), "7,00");
    }
}

TEST_F(EntryFormTest, ADateTypedWithDotsIsTheDateOfTheBooking)
{
    TAB_BUCHUNGEN& p = open();
    p.CHOOSE(p.oDCCB_HGRUPPE, "06");
    p.CHOOSE(p.oDCCB_KONTOUG, "101");
    struct Case {
        QString typed;
        QDate date; // null: refused, nothing posted
    };
    const QDate d = today.addDays(-10);
    // The same day is typed in three ways: with a four-digit year, with a two-digit year and
    // without dots. 31 February and day 0 do not exist and must be refused.
    const QList<Case> cases{{d.toString("dd.MM.yyyy"), d},
                            {d.toString("d.M.yy"), d},
                            {d.toString("ddMMyyyy"), d},
                            {"31.02.2024", {}},
                            {"00.01.2024", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString& typed = c.typed;
        dialogs.clear();
        const quint32 before = goEADB->LASTREC();
        // After a posting the button is disabled, and click() does nothing on a disabled button,
        // so it is set up again for each case.
        p.SETPB_BUCHEN();
        p.oDCSE_BETRAG->setText("12,00");
        // A date set replaces what was typed before.
        p.oDCDP_DATUM->setDate(today.addDays(-1));
        // Going by way of yesterday makes this a real change of date even if the field already
        // held today.
        p.oDCDP_DATUM->setDate(today);
        QTest::keyClicks(p.oDCDP_DATUM, typed);
        p.oCCPB_BUCHEN->click();
        if (c.date.isValid()) {
            ASSERT_EQ(goEADB->LASTREC(), before + 1) << dialogs.texts().join(" | ").toStdString();
            EXPECT_EQ(goEADB->FIELDGET("Datum").toDate(), c.date);
        } else {
            EXPECT_EQ(goEADB->LASTREC(), before);
            // The refusal quotes the text as typed, and the field keeps it so that it can be
            // corrected.
            EXPECT_EQ(dialogs.texts(), QStringList{ui::DateField::refusalText(typed)});
            EXPECT_EQ(p.oDCDP_DATUM->findChild<QLineEdit*>()->text(), typed);
        }
    }
}
