/*
 * Drives the budget plan page through its widgets and slots and checks the grid, the form, the
 * message boxes and the rows of goBudgetDB. The fixture fills the categories, accounts and payee
 * and builds the window; plans a test needs at the start are written into the table before open(),
 * so the page finds them when it first fills its list. Selecting a plan takes two calls:
 * SELECT_BBDATEN moves the highlight and FILLBUDGETDATEN loads the form from it. Answers to
 * questions are queued in dialogs before the action that asks. Table reads share one cursor, so a
 * test moves with GOTO before it calls FIELDGET.
 */
#include "household/tab_budgetplan.h"

#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tabstandard.h"
#include "household/tests/pagefixture.h"
#include "household/tests/printedpages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

// Adds to the page fixture the base rows the tests build on, and helpers that write plans
// directly, pick combo box entries and read the highlighted plan.
class BudgetPageTest : public HouseholdPageTest<TAB_BUDGETPLAN> {
protected:
    // A person picks an entry: the box changes and reports it.
    static void choose(QComboBox* box, const QString& value)
    {
        // The value is the entry's data, not its text. A value the box does not offer ends only
        // this helper, and the calling test runs on with the old choice.
        const int i = box->findData(value);
        ASSERT_GE(i, 0) << value.toStdString();
        // Qt emits activated only for a choice made by the user, so setCurrentIndex alone would
        // not report it. The index is set first, so that a slot reading the box already sees the
        // new entry.
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    void SetUp() override
    {
        HouseholdPageTest::SetUp();
        // Groups 03 and 04 both get a sub-group 02, so a list or lookup that went by the sub-group
        // number alone would mix up Miete and Strom.
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "03"}, {"KA", "H"}, {"Benennung", "Wohnen"}});
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "04"}, {"KA", "H"}, {"Benennung", "Energie"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "03"}, {"UG", "02"}, {"Benennung", "Miete"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "04"}, {"UG", "02"}, {"Benennung", "Strom"}});
        addRow(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Zahlungsmittel"}});
        // An account key is the account group followed by a two-digit number: 101 is number 01 in
        // group 1.
        account("101");
        account("102");
        addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "007"}, {"Benennung", "Stadtwerke"}});
        // Built last, after the rows above are in the tables.
        makeWindow();
    }
    // A plan written straight into the table.
    std::uint32_t plan(const char* ba, const char* hg, const char* ug, QDate beginn, QDate ende = {},
                       const QVariantMap& more = {})
    {
        // A default QDate is invalid and leaves Ende blank, which makes an open plan. Writing the
        // row directly skips the checks and questions of PB_HINZU, and no earlier plan is ended by
        // it.
        QVariantMap row{{"BA", ba}, {"HG", hg}, {"UG", ug}, {"Beginn", beginn}, {"Ende", ende},
                        {"HK", "M1"}, {"PlanBetrag", 20.0}, {"BuchBetrag", 20.0}};
        // Keys in more replace the defaults of the same name: {"PlanBetrag", 750.0} gives 750
        // instead of 20, while BuchBetrag stays 20 unless it is named too.
        row.insert(more);
        addRow(*goBudgetDB, row);
        // Relies on addRow leaving the cursor on the row it appended.
        return goBudgetDB->RECNO();
    }
    // Record number of the highlighted plan, taken from the DBSatz column of the grid's rows.
    // Records count from 1, so 0 can stand for an empty grid or no highlighted row.
    std::uint32_t selected() const
    {
        BARRAYSERVER* a = page->BB_DATEN->ARRAYSERVER();
        return a && !a->EoF() && a->LASTREC() > 0 ? a->FIELDGET(QStringLiteral("DBSatz")).toUInt() : 0;
    }
    // isVisibleTo asks whether the widget would show if the page did, so the result does not
    // depend on the window being on screen. The name must belong to a child of the page, as the
    // pointer is used without a check.
    bool shown(const char* name) const { return page->findChild<QWidget*>(name)->isVisibleTo(page.get()); }
};

// Walks one page through expenses, transfer and back, because the rules for automatic booking
// differ: an expense may do without it, a transfer may not.
TEST_F(BudgetPageTest, KindsAndAutomaticBooking)
{
    TAB_BUDGETPLAN& p = open();
    EXPECT_EQ(p.BUCHART(), "A");
    EXPECT_TRUE(p.RB_UG->isChecked());
    EXPECT_EQ(p.CB_HK->count(), 10);
    EXPECT_EQ(p.CB_HK->currentData().toString(), "M1");
    EXPECT_EQ(p.CB_KONTOHG->currentText(), "ohne Zuordnung");

    // Automatic booking needs a finance account; the check boxes keep their marks.
    p.CHB_BETRAG->setChecked(true);
    // click also emits clicked, as a press by the user does; setChecked would only emit toggled.
    p.CHB_AUTO->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Für die Autobuchung muß erst ein Finanzkonto ausgewählt werden!"});
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    EXPECT_FALSE(p.CHB_AUTO->isChecked());
    // Disabled but not cleared: the mark set on CHB_BETRAG has to survive, since the plan added
    // next must store it.
    for (QCheckBox* c : {p.CHB_BETRAG, p.CHB_BEMERKUNG, p.CHB_EMPABS})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(p.CHB_BETRAG->isChecked());
    dialogs.answers = {true};
    p.PB_HINZU();
    ASSERT_EQ(goBudgetDB->LASTREC(), 1u);
    goBudgetDB->GOTO(1);
    // ZP1 comes from CHB_BETRAG, so the mark is stored although the box was disabled when the plan
    // was added.
    EXPECT_TRUE(goBudgetDB->FIELDGET("ZP1").toBool());
    EXPECT_FALSE(goBudgetDB->FIELDGET("Auto").toBool());

    // Without this the comparison of the dialog texts below would still contain the refusal and
    // the question from above.
    dialogs.clear();
    p.RB_UMBUCHUNG->click();
    // A transfer moves money between two own accounts, so payee, tax account, quantity and unit
    // have no place in it.
    for (const char* hidden : {"CB_EMPFANG", "FT_EMPFANG", "PB_EMPNEU", "CB_STEUERHG", "CB_STEUERUG", "SE_MENGE",
                               "CB_ME", "PB_NEUME", "CHB_EMPABS"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_TRUE(shown("FT_VOM"));
    EXPECT_EQ(p.FT_SACHKONTO->text(), "Finanzkonto");
    EXPECT_EQ(p.FT_BUCHART->text(), "Umbuchung");
    EXPECT_TRUE(p.CHB_AUTO->isChecked());
    // The list has one column more than the grid, 9 against 8 here and 11 against 10 for expenses.
    // The last value of a row is the record number, which selected() needs to find the plan.
    EXPECT_EQ(p.plans().columns.size(), 9);
    EXPECT_EQ(p.BB_DATEN->COLUMNCOUNT(), 8);
    // The kind ticked the box itself; this click would clear it, and the page refuses and leaves
    // it ticked.
    p.CHB_AUTO->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Bei der Umbuchung ist nur die Autobuchung zulässig!"});
    EXPECT_TRUE(p.CHB_AUTO->isChecked());

    // Going back must show again what the transfer hid and bring back the wider list.
    p.RB_AUSGABEN->click();
    EXPECT_TRUE(shown("CB_EMPFANG"));
    EXPECT_FALSE(shown("FT_VOM"));
    EXPECT_EQ(p.plans().columns.size(), 11);
    EXPECT_EQ(p.BB_DATEN->COLUMNCOUNT(), 10);
}

// A transfer plan the automatic bookings could never post is not added.
TEST_F(BudgetPageTest, ATransferPlanNeedsTwoDifferentAccounts)
{
    addRow(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Sparen"}}); // no account yet
    TAB_BUDGETPLAN& p = open();
    p.RB_UMBUCHUNG->click();
    p.SE_PLANBETRAG->setText("100");
    // The cases run in order on the same form: the first takes the accounts as they stand after
    // the switch to transfer, the second then moves to the empty group 2.
    const struct {
        const char* what;
        std::function<void()> target;
        QString refusal;
    } cases[] = {
        {"the source account, as the form offers it", [] {}, "Finanzkonten müssen verschieden sein"},
        {"a group without accounts", [&] { choose(p.CB_KONTOHG, "2"); },
         "Für die Autobuchung muß erst ein Finanzkonto ausgewählt werden!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.target();
        // Cleared after the target is chosen, so that only the messages of PB_HINZU are compared.
        dialogs.clear();
        // A yes is ready although no question is expected: if the refusal failed to come, the plan
        // would be stored and LASTREC would show it.
        dialogs.answers = {true};
        p.PB_HINZU();
        EXPECT_EQ(goBudgetDB->LASTREC(), 0u);
        EXPECT_EQ(dialogs.texts(), QStringList{c.refusal});
    }

    // Another account: booked automatically again.
    choose(p.CB_KONTOHG, "1");
    // The group was chosen first, because 102 has to be among the entries of the account box. The
    // form's source is still 101, so the two accounts now differ.
    choose(p.CB_KONTOUG, "102");
    // Nobody clicked the box; choosing an account that can be booked to is enough to tick it for a
    // transfer.
    EXPECT_TRUE(p.CHB_AUTO->isChecked());
    dialogs.answers = {true};
    p.PB_HINZU();
    ASSERT_EQ(goBudgetDB->LASTREC(), 1u);
    goBudgetDB->GOTO(1);
    EXPECT_EQ(goBudgetDB->FIELDGET("KTO").toString(), "102");
    EXPECT_TRUE(goBudgetDB->FIELDGET("Auto").toBool());
}

TEST_F(BudgetPageTest, ListSelectionAndPrintout)
{
    // The end dates below are set around this day, so the test means nothing on another one.
    ASSERT_EQ(clock.today(), QDate(2024, 6, 15));
    // Ends on the current day and therefore no longer counts as current, while the next plan,
    // ending one day later, still does.
    const std::uint32_t endsToday = plan("A", "03", "02", QDate(2024, 1, 1), QDate(2024, 6, 15));
    const std::uint32_t endsTomorrow = plan("A", "03", "02", QDate(2024, 2, 1), QDate(2024, 6, 16));
    const std::uint32_t open_ = plan("A", "03", "02", QDate(2024, 3, 1));
    plan("A", "04", "02", QDate(2024, 3, 1)); // same sub-group number, other group
    TAB_BUDGETPLAN& p = open();
    // The record number is the last value of each row, whatever the number of columns.
    auto listed = [&] {
        QList<std::uint32_t> out;
        for (const QVariantList& r : p.plans().rows)
            out << r.last().toUInt();
        return out;
    };
    using R = QList<std::uint32_t>;
    // Sorted by begin, January to March. The plan of group 04 is missing because the form starts
    // on sub-group level at 03/02.
    EXPECT_EQ(listed(), (R{endsToday, endsTomorrow, open_}));
    p.CHB_AKTUELL->click();
    EXPECT_EQ(listed(), (R{endsTomorrow, open_}));

    // A change keeps the plan selected; a new plan is selected.
    p.SELECT_BBDATEN(open_);
    EXPECT_EQ(selected(), open_);
    p.SE_PLANBETRAG->setText("33");
    p.PB_ANDERS();
    EXPECT_EQ(selected(), open_);
    EXPECT_EQ(field(*goBudgetDB, open_, "PlanBetrag"), eur("33"));
    // Queued before PB_HINZU, which asks for confirmation while it runs.
    dialogs.answers = {true};
    p.DP_BEGINN->setDate(QDate(2024, 4, 1));
    p.PB_HINZU();
    // New rows are appended, so the last record is the plan just added.
    const std::uint32_t added = goBudgetDB->LASTREC();
    EXPECT_EQ(selected(), added);

    // Deleting takes the row out of the grid and out of the printed rows.
    p.SELECT_BBDATEN(endsTomorrow);
    dialogs.answers = {true};
    p.PB_DELETE();
    EXPECT_FALSE(listed().contains(endsTomorrow));
    // The grid works on its own array server, which must lose the row together with the list.
    EXPECT_EQ(p.BB_DATEN->ARRAYSERVER()->LASTREC(), std::uint32_t(listed().size()));
    // Selecting a record that is not in the grid must leave the highlight where it is instead of
    // moving it to some other row.
    const std::uint32_t before = selected();
    p.SELECT_BBDATEN(endsTomorrow);
    EXPECT_EQ(selected(), before);

    PrintedPages printed;
    // Installed before the report starts, so that its pages are collected here.
    printed.install();
    p.FILEREPORT(true);
    ASSERT_EQ(printed.jobs, 1);
    EXPECT_TRUE(printed.landscape);
    EXPECT_FALSE(printed.texts().filter(QStringLiteral("Budgetplanung")).isEmpty());
    // The printout includes the record number column, which the grid leaves out.
    EXPECT_TRUE(printed.texts().contains("DBSatz"));
}

// When a refill drops the plan the form shows, the highlight moves to another row and the form has
// to follow. Otherwise the next change would write the old plan's values into the new row.
TEST_F(BudgetPageTest, RefillingTheListKeepsTheFormOnTheHighlightedPlan)
{
    ASSERT_EQ(clock.today(), QDate(2024, 6, 15));
    // The three plans differ in begin and amount (20, 30 and 750), so the form's fields tell which
    // one it shows.
    const std::uint32_t endsToday = plan("A", "03", "02", QDate(2024, 1, 1), QDate(2024, 6, 15));
    const std::uint32_t open_ = plan("A", "03", "02", QDate(2024, 2, 1), {}, {{"PlanBetrag", 30.0}});
    plan("A", "03", "02", QDate(2024, 3, 1), {}, {{"PlanBetrag", 750.0}, {"KTO", "102"}});
    TAB_BUDGETPLAN& p = open();
    // Holds the plan shown first and the action that makes it leave the list.
    struct Case {
        const char* what;
        std::uint32_t shown;
        std::function<void()> drop;
    };
    // The order counts: the first case turns on the list of current plans, and only with that
    // filter on does ending open_ today remove it in the second. What remains then is the third
    // plan, so the form must show its 750.
    const Case cases[] = {
        {"only current plans listed", endsToday, [&] { p.CHB_AKTUELL->click(); }},
        {"changed to end today", open_,
         [&] {
             p.CHB_ENDE->setChecked(true);
             p.DP_ENDE->setDate(clock.today());
             p.PB_ANDERS();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.SELECT_BBDATEN(c.shown);
        p.FILLBUDGETDATEN();
        ASSERT_EQ(selected(), c.shown);
        c.drop();
        // The row that took over the highlight; it has to exist and must not be the plan that was
        // dropped.
        const std::uint32_t row = selected();
        ASSERT_NE(row, 0u);
        ASSERT_NE(row, c.shown);
        goBudgetDB->GOTO(row);
        EXPECT_EQ(p.DP_BEGINN->date(), goBudgetDB->FIELDGET("Beginn").toDate());
        // Both amounts are read before the save, so the later comparison is against the values
        // from before it.
        const Money rowAmount = field(*goBudgetDB, row, "PlanBetrag");
        const Money shownAmount = field(*goBudgetDB, c.shown, "PlanBetrag");
        EXPECT_EQ(p.SE_PLANBETRAG->text(), rowAmount.toString());

        // A save goes to the highlighted plan with its own values.
        p.PB_ANDERS();
        EXPECT_EQ(field(*goBudgetDB, row, "PlanBetrag"), rowAmount);
        EXPECT_EQ(field(*goBudgetDB, c.shown, "PlanBetrag"), shownAmount);
    }
}

// After a choice or an addition the grid may highlight nothing or a plan other than the one last
// typed in. In either state a change must not overwrite a plan with values that do not belong to
// it.
TEST_F(BudgetPageTest, ChangingNeverSavesIntoAPlanTheFormDoesNotShow)
{
    ASSERT_EQ(clock.today(), QDate(2024, 6, 15));
    // Sub-group 01 exists but has no plan, so choosing it leaves nothing to highlight even when
    // other plans are listed.
    addRow(*goUGDB, {{"BA", "A"}, {"HG", "03"}, {"UG", "01"}, {"Benennung", "Nebenkosten"}});
    const std::uint32_t miete = plan("A", "03", "02", QDate(2024, 3, 1), {}, {{"PlanBetrag", 750.0}});
    plan("A", "04", "02", QDate(2024, 3, 1));
    TAB_BUDGETPLAN& p = open();
    // Returns the page to the rent plan at the wanted list level, since the case before left it
    // elsewhere. The group comes before the sub-group because 02 exists in both groups.
    const auto showMiete = [&](QRadioButton* level) {
        choose(p.CB_HGRUPPE, "03");
        choose(p.CB_UGRUPPE, "02");
        level->click();
        ASSERT_EQ(selected(), miete);
        ASSERT_EQ(p.SE_PLANBETRAG->text(), "750,00");
    };
    // Copies the compared fields of every record, so a write into the wrong plan shows up wherever
    // it lands. It moves the table's cursor as it goes.
    const auto plans = [&] {
        QList<QVariantList> out;
        for (std::uint32_t rec = 1; rec <= goBudgetDB->LASTREC(); ++rec) {
            goBudgetDB->GOTO(rec);
            out << QVariantList{goBudgetDB->FIELDGET("HG"), goBudgetDB->FIELDGET("UG"),
                                goBudgetDB->FIELDGET("Beginn"), goBudgetDB->FIELDGET("Ende"),
                                field(*goBudgetDB, rec, "PlanBetrag").toString()};
        }
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::uint32_t row; // highlighted afterwards; 0 for none
    };
    // The first two cases differ only in how much is listed. The third leaves the rent plan
    // highlighted after an addition the filter hides.
    const Case cases[] = {
        {"sub-group without plan, every plan of the kind listed",
         [&] {
             showMiete(p.RB_BA);
             choose(p.CB_UGRUPPE, "01");
         },
         0},
        {"sub-group without plan, the group's plans listed",
         [&] {
             showMiete(p.RB_HG);
             choose(p.CB_UGRUPPE, "01");
         },
         0},
        {"added plan ended already, only current plans listed",
         [&] {
             showMiete(p.RB_UG);
             p.CHB_AKTUELL->setChecked(true);
             // setChecked does not emit clicked, so the list is refilled explicitly.
             p.FILL_BBDATEN();
             p.DP_BEGINN->setDate(QDate(2024, 1, 1));
             p.CHB_ENDE->setChecked(true);
             // The plan from 1 January to 29 February is over by 15 June and cannot appear in the
             // list of current plans, though it is stored.
             p.DP_ENDE->setDate(QDate(2024, 2, 29));
             p.SE_PLANBETRAG->setText("99");
             dialogs.answers = {true};
             p.PB_HINZU();
             // Shows that the plan really was added; without it the highlight on the rent plan
             // would prove nothing.
             ASSERT_EQ(field(*goBudgetDB, goBudgetDB->LASTREC(), "PlanBetrag"), eur("99"));
         },
         miete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        ASSERT_EQ(selected(), c.row);
        if (c.row > 0) {
            goBudgetDB->GOTO(c.row);
            EXPECT_EQ(p.DP_BEGINN->date(), goBudgetDB->FIELDGET("Beginn").toDate());
            EXPECT_EQ(p.SE_PLANBETRAG->text(), field(*goBudgetDB, c.row, "PlanBetrag").toString());
        }

        // Unchanged, the form saves no plan differently; without a row nothing is saved.
        const QList<QVariantList> before = plans();
        // Drops the question of the addition, so the check below sees only what PB_ANDERS says.
        dialogs.clear();
        p.PB_ANDERS();
        EXPECT_EQ(plans(), before);
        // The message is required when no row is highlighted and must be absent when there is one.
        EXPECT_EQ(dialogs.texts().contains("Es wurde kein Datensatz ausgewählt!"), c.row == 0);
    }
}

TEST_F(BudgetPageTest, LoadingAPlanAndTheAmountField)
{
    const std::uint32_t n = plan("A", "03", "02", QDate(2024, 3, 1), {},
                                 {{"EAK", "007"}, {"EAName", "Stadtwerke"}, {"KTO", "102"}, {"Auto", true}});
    TAB_BUDGETPLAN& p = open();
    // Ticked beforehand, so that loading the open plan has something to undo.
    p.CHB_ENDE->setChecked(true);
    p.SELECT_BBDATEN(n);
    p.FILLBUDGETDATEN();
    EXPECT_EQ(p.CB_EMPFANG->currentText(), "Stadtwerke");
    EXPECT_EQ(p.CB_EMPFANG->currentData().toString(), "007");
    EXPECT_EQ(p.CB_KONTOUG->currentData().toString(), "102");
    EXPECT_TRUE(p.CHB_AUTO->isChecked());
    EXPECT_FALSE(p.CHB_ENDE->isChecked());
    EXPECT_FALSE(p.DP_ENDE->isEnabled());
    // A plan without an end leaves the disabled date field on the current day, not on an earlier
    // plan's date.
    EXPECT_EQ(p.DP_ENDE->date(), clock.today());
    EXPECT_EQ(p.DP_BEGINN->date(), QDate(2024, 3, 1));
    EXPECT_EQ(p.SE_PLANBETRAG->text(), "20,00");

    // The field takes a sum with a decimal comma: 10 + 2,5 becomes 12,50 when the field is left.
    // The slot is called directly in place of a real change of focus.
    p.SE_PLANBETRAG->setText("10+2,5");
    p.EDITFOCUSCHANGE(p.SE_PLANBETRAG);
    EXPECT_EQ(p.SE_PLANBETRAG->text(), "12,50");
    p.SE_PLANBETRAG->setText("12+");
    p.EDITFOCUSCHANGE(p.SE_PLANBETRAG);
    // A sum that cannot be worked out stays as typed, so the user can correct it.
    EXPECT_EQ(p.SE_PLANBETRAG->text(), "12+");
    EXPECT_EQ(dialogs.shown.last().title, "Fehler");
}

TEST_F(BudgetPageTest, APlanShowsItsClosedAccount)
{
    ASSERT_EQ(clock.today(), QDate(2024, 6, 15));
    // Group 2 will have an open account, 201, and a closed one, 202; group 3 only the closed 301.
    addRow(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Sparen"}});
    addRow(*goFinHGDB, {{"HG", "3"}, {"Benennung", "Depot"}});
    account("201");
    account("202");
    account("301");
    for (const char* kto : {"202", "301"}) {
        // SEEK looks in the current order, so the one keyed by group and number is chosen first;
        // the found row is then the one FIELDPUT changes.
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        ASSERT_TRUE(goFinUGDB->SEEK(QString::fromLatin1(kto)));
        ASSERT_TRUE(goFinUGDB->FIELDPUT("SperrDatum", QDate(2024, 6, 1)));
        goFinUGDB->COMMIT();
    }
    // The day gives the six plans different begins, all in category 03/02, so one list holds them
    // all.
    const auto withAccount = [&](int day, const char* kto) {
        return plan("A", "03", "02", QDate(2024, 1, day), {}, {{"KTO", kto}, {"Auto", true}});
    };
    // Each case names a plan that is shown first and the one on the closed account loaded after
    // it. Filling this table writes the plans, so it has to come before open().
    const struct {
        const char* what;
        std::uint32_t before;
        std::uint32_t closed;
        const char* kto;
    } cases[] = {
        {"group already shown", withAccount(1, "201"), withAccount(2, "202"), "202"},
        {"other group", withAccount(3, "101"), withAccount(4, "202"), "202"},
        {"only account of its group", withAccount(5, "101"), withAccount(6, "301"), "301"},
    };
    TAB_BUDGETPLAN& p = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first plan puts the account box on another account, so a box that failed to follow
        // would be noticed.
        for (std::uint32_t rec : {c.before, c.closed}) {
            p.SELECT_BBDATEN(rec);
            p.FILLBUDGETDATEN();
        }
        ASSERT_EQ(selected(), c.closed);
        EXPECT_EQ(p.CB_KONTOUG->currentData().toString(), c.kto);
        EXPECT_TRUE(p.CHB_AUTO->isChecked());

        // The save takes the account from the form. Had the box fallen back to another entry,
        // changing only the amount would also have moved the plan to that account.
        p.SE_PLANBETRAG->setText("25");
        p.PB_ANDERS();
        EXPECT_EQ(field(*goBudgetDB, c.closed, "PlanBetrag"), eur("25"));
        goBudgetDB->GOTO(c.closed);
        EXPECT_EQ(goBudgetDB->FIELDGET("KTO").toString(), c.kto);
        EXPECT_TRUE(goBudgetDB->FIELDGET("Auto").toBool());
    }
}

TEST_F(BudgetPageTest, ChoosingACategoryShowsItsPlanOrTheDefaults)
{
    // Account, automatic booking, amount and quantity all differ from the defaults, so any value
    // left behind in the next category can be seen.
    const std::uint32_t miete = plan("A", "03", "02", QDate(2024, 3, 1), {},
                                     {{"KTO", "102"}, {"Auto", true}, {"PlanBetrag", 750.0}, {"BuchBetrag", 750.0},
                                      {"Menge", "1"}});
    TAB_BUDGETPLAN& p = open();
    choose(p.CB_HGRUPPE, "03");
    EXPECT_EQ(selected(), miete);
    EXPECT_EQ(p.SE_PLANBETRAG->text(), "750,00");
    EXPECT_EQ(p.CB_KONTOUG->currentData().toString(), "102");
    EXPECT_TRUE(p.CHB_AUTO->isChecked());

    // A category without a plan: the defaults, not the plan seen before.
    choose(p.CB_HGRUPPE, "04");
    // The sub-group box follows the group and offers its first entry, and that category has no
    // plan.
    EXPECT_EQ(p.CB_UGRUPPE->currentText(), "Strom");
    EXPECT_EQ(selected(), 0u);
    EXPECT_EQ(p.SE_PLANBETRAG->text(), "");
    EXPECT_EQ(p.SE_MENGE->text(), "");
    EXPECT_EQ(p.DP_BEGINN->date(), clock.today());
    EXPECT_EQ(p.CB_KONTOHG->currentText(), "ohne Zuordnung");
    EXPECT_FALSE(p.CHB_AUTO->isChecked());
    EXPECT_EQ(p.CB_HK->currentData().toString(), "M1");

    // A negative amount asks first; No saves nothing, the correction is saved.
    auto* hinzu = p.findChild<QPushButton*>("PB_HINZU");
    // Moves the date away and back, so the field has been changed and still stands on the default
    // before the keys arrive.
    p.DP_BEGINN->setDate(clock.today().addDays(-1));
    p.DP_BEGINN->setDate(clock.today());
    QTest::keyClicks(p.DP_BEGINN, "01.07.2024");
    QTest::keyClicks(p.SE_PLANBETRAG, "-45");
    dialogs.clear();
    dialogs.answers = {false};
    hinzu->click();
    // One dialog only: the No ends the addition before the usual question is asked.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Planbetrag negativ");
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("Der Planbetrag ist negativ!"));
    EXPECT_EQ(goBudgetDB->LASTREC(), 1u);

    // Selected first, so that the typed 45 replaces -45 instead of being added to it.
    p.SE_PLANBETRAG->selectAll();
    QTest::keyClicks(p.SE_PLANBETRAG, "45");
    dialogs.clear();
    dialogs.answers = {true};
    hinzu->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Soll der neue Planwert hinzugefügt werden?"});
    ASSERT_EQ(goBudgetDB->LASTREC(), 2u);
    EXPECT_EQ(field(*goBudgetDB, 2, "PlanBetrag"), eur("45"));
    goBudgetDB->GOTO(2);
    EXPECT_EQ(goBudgetDB->FIELDGET("HG").toString(), "04");
    EXPECT_EQ(goBudgetDB->FIELDGET("Beginn").toDate(), QDate(2024, 7, 1));
    // The account is blank, not the 102 of the plan seen before.
    EXPECT_EQ(goBudgetDB->FIELDGET("KTO").toString().trimmed(), "");
    EXPECT_FALSE(goBudgetDB->FIELDGET("Auto").toBool());

    // Said yes to, a negative amount is stored as typed.
    p.SE_PLANBETRAG->selectAll();
    QTest::keyClicks(p.SE_PLANBETRAG, "-46");
    dialogs.answers = {true};
    p.findChild<QPushButton*>("PB_ANDERS")->click();
    EXPECT_EQ(field(*goBudgetDB, 2, "PlanBetrag"), eur("-46"));

    // Back to the first category, its plan again; with every plan of the
    // kind listed, choosing a category selects its plan.
    choose(p.CB_HGRUPPE, "03");
    EXPECT_EQ(p.SE_PLANBETRAG->text(), "750,00");
    EXPECT_EQ(p.DP_BEGINN->date(), QDate(2024, 3, 1));
    // Now both plans are listed, so the choice has to move the highlight within the list rather
    // than narrow it.
    p.RB_BA->click();
    choose(p.CB_HGRUPPE, "04");
    EXPECT_EQ(selected(), 2u);
    EXPECT_EQ(p.SE_PLANBETRAG->text(), "-46,00");

    // A kind without plans clears the form too.
    p.RB_EINNAHMEN->click();
    EXPECT_EQ(p.SE_PLANBETRAG->text(), "");
    EXPECT_EQ(p.DP_BEGINN->date(), clock.today());
}

// The remark page renamed the remark of the plan the form shows (in every
// plan and booking). "Ändern" does not write the old remark back; the form
// then shows the plan as stored, and saves from there as ever.
TEST_F(BudgetPageTest, ChangingDoesNotWriteTheFormOverAPlanChangedElsewhere)
{
    // The remark, account and marks are set so that the form has a full plan to hold against the
    // stored one.
    const std::uint32_t miete = plan("A", "03", "02", QDate(2024, 3, 1), {},
                                     {{"Bemerkung", "Miete Wohnung"}, {"KTO", "102"}, {"Auto", true}, {"ZP2", true}});
    TAB_BUDGETPLAN& p = open();
    p.SELECT_BBDATEN(miete);
    p.FILLBUDGETDATEN();
    ASSERT_EQ(p.CB_BEMERKUNG->currentText().trimmed(), "Miete Wohnung");
    // Written through the table and not through the page, so the form still holds the old remark.
    goBudgetDB->GOTO(miete);
    ASSERT_TRUE(goBudgetDB->FIELDPUT("Bemerkung", "Kaltmiete") && goBudgetDB->COMMIT());
    // The order counts: the first change is refused and reloads the form, which leaves the amount
    // at 20; the second starts from the fresh values and stores 25.
    const struct {
        const char* what;
        QStringList told;
        const char* stored;
    } cases[] = {
        {"renamed since the form loaded the plan", {BudgetPlanService::changedElsewhereText()}, "20,00"},
        {"nothing changed since", {}, "25,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Typed anew in each case, because the refusal put the stored amount back into the field.
        p.SE_PLANBETRAG->setText("25");
        dialogs.clear();
        p.PB_ANDERS();
        EXPECT_EQ(dialogs.texts(), c.told);
        EXPECT_EQ(field(*goBudgetDB, miete, "PlanBetrag"), eur(c.stored));
        goBudgetDB->GOTO(miete);
        EXPECT_EQ(goBudgetDB->FIELDGET("Bemerkung").toString().trimmed(), "Kaltmiete");
        EXPECT_EQ(p.CB_BEMERKUNG->currentText().trimmed(), "Kaltmiete");
    }
}

// Back on the page, an untouched form shows its plan as another window
// changed it; a form typed into keeps what was typed.
TEST_F(BudgetPageTest, ShowingThePageAgainShowsAnUntouchedFormAsStoredNow)
{
    const std::uint32_t miete = plan("A", "03", "02", QDate(2024, 3, 1), {}, {{"Bemerkung", "Miete Wohnung"}});
    // Changes the stored remark past the form, then leaves the page and returns, which is when the
    // page compares.
    const auto elsewhere = [&](const char* remark) {
        goBudgetDB->GOTO(miete);
        ASSERT_TRUE(goBudgetDB->FIELDPUT("Bemerkung", remark) && goBudgetDB->COMMIT());
        window->SHOW(QStringLiteral("TAB_BUCHUNGEN"), QVariant());
        window->SHOW(QStringLiteral("TAB_BUDGETPLAN"), QVariant());
    };
    window->SHOW(QStringLiteral("TAB_BUDGETPLAN"), QVariant());
    auto* p = dynamic_cast<TAB_BUDGETPLAN*>(window->TABCONTROL()->GETPAGESYM(QStringLiteral("TAB_BUDGETPLAN")));
    ASSERT_NE(p, nullptr);
    p->SELECT_BBDATEN(miete);
    p->FILLBUDGETDATEN();
    elsewhere("Kaltmiete");
    EXPECT_EQ(p->CB_BEMERKUNG->currentText().trimmed(), "Kaltmiete");

    // One typed field is enough to make the form touched: it keeps the 25 and also the earlier
    // remark, although Warmmiete is stored by now.
    p->SE_PLANBETRAG->setText("25");
    elsewhere("Warmmiete");
    EXPECT_EQ(p->SE_PLANBETRAG->text(), "25");
    EXPECT_EQ(p->CB_BEMERKUNG->currentText().trimmed(), "Kaltmiete");
}
