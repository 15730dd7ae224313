// The master-data window and its finance-account page.
#include "seitenfixture.h"

#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "masterdata/bank.h"
#include "masterdata/dlg_waehrungswechsel.h"
#include "masterdata/tab_finanzkonto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QRadioButton>

namespace {

// Runs the finance-account page together with its window: opening and closing, selection, sorting,
// printing, saving and zoom. The set-up builds a small chart of groups, accounts, bookings and
// interest terms, and keeps the record numbers the tests select by. Control runs from the group
// grid to the account grid to the term grid, so a test picks the group before the account. Clicks
// then write to the shared tables, which the tests read back directly, while dialogs are answered
// by queued answers or by the onExec hook.
class FinanzSeiteTest : public SeitenTest {
protected:
    void SetUp() override
    {
        SeitenTest::SetUp();
        clock.setToday(QDate(2024, 7, 20));
        add(*goWaehrungDB, {{"WE", "EUR"}, {"Benennung", "Euro"}, {"MW", 1.0}, {"KursF", 1.0}});
        add(*goWaehrungDB, {{"WE", "CHF"}, {"Benennung", "Franken"}, {"MW", 1.0}, {"KursF", 0.8}});
        add(*goWaehrungDB, {{"WE", "USD"}, {"Benennung", "Dollar"}, {"MW", 1.0}, {"KursF", 0.9}});
        add(*goBankDB, {{"BLZ", "50010060"}, {"Bankname", "Postbank"}});
        g1 = add(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Zahlungsmittel"}});
        g2 = add(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Sparkonten"}});
        // Number 3 is left out on purpose: a new group is expected to fill this gap and not to
        // become 5.
        g4 = add(*goFinHGDB, {{"HG", "4"}, {"Benennung", "Anlagen"}});
        a101 = add(*goFinUGDB, {{"HG", "1"}, {"UG", "01"}, {"Benennung", "Girokonto"}, {"WE", "EUR"},
                                {"Anf_Betrag", 100.0}, {"Anf_BetrBW", 100.0}});
        add(*goFinUGDB, {{"HG", "2"}, {"UG", "01"}, {"Benennung", "Bausparen"}, {"WE", "EUR"}});
        // An account's key is its group followed by its number, so this one is 203 in bookings and
        // terms. It is the only account here with a bank and a blocking date.
        a203 = add(*goFinUGDB, {{"HG", "2"}, {"UG", "03"}, {"Benennung", "Tagesgeld"}, {"WE", "CHF"},
                                {"BLZ", "50010060"}, {"KontoNr", "998877"}, {"SperrDatum", QDate(2024, 5, 1)},
                                {"Anf_Betrag", 1234.5}});
        add(*goFinUGDB, {{"HG", "4"}, {"UG", "01"}, {"Benennung", "Depot"}, {"WE", "EUR"}});
        booking({{"BA", "E"}, {"KTO", "203"}, {"Datum", QDate(2024, 2, 1)}, {"WE", "CHF"}, {"Betrag", 5.0}});
        // Entered second but dated earlier, and in a third currency. A search by record order
        // would find CHF, a search by date finds USD.
        booking({{"BA", "E"}, {"KTO", "203"}, {"Datum", QDate(2023, 1, 1)}, {"WE", "USD"}, {"Betrag", 5.0}});
        add(*goZinsDB, {{"KTO", "203"}, {"ZinsArt", "S"}, {"ZinsWert", 2.5}, {"ZinsDatum", QDate(2024, 1, 1)},
                        {"Zahlung", "JU"}, {"LZBeginn", QDate(2023, 6, 1)}});
        // A term of another account, which must stay out of the list when 203 is selected.
        add(*goZinsDB, {{"KTO", "101"}, {"ZinsArt", "H"}, {"ZinsWert", 0.5}, {"ZinsDatum", QDate(2024, 1, 1)}});
    }
    // Hides the base's open template, so the call inside has to name the base class.
    TAB_FINANZKONTO* open() { return SeitenTest::open<TAB_FINANZKONTO>("OPENSTAMMDAT", "TAB_FINANZKONTO"); }

    std::uint32_t g1 = 0, g2 = 0, g4 = 0, a101 = 0, a203 = 0;
};

TEST_F(FinanzSeiteTest, WindowOpensOncePerRunAndPagesSetTheCaption)
{
    TABDW_STAMMDAT* first = command("OPENSTAMMDATBANK");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(page<TAB_FINANZKONTO>(first, "TAB_FINANZKONTO"), nullptr); // made during the set-up
    EXPECT_EQ(first->TABCONTROL()->SELECTEDTAB(), "TAB_BANKDATEN");
    EXPECT_EQ(first->GETCAPTION(), "Stammdaten Bankdaten");

    // A second command finds the open window and only changes its page, so the shell still counts
    // one child.
    EXPECT_EQ(command("OPENSTAMMDATSK"), first);
    EXPECT_EQ(shell->ANZAHLCHILD(), 1);
    EXPECT_EQ(first->GETCAPTION(), "Stammdaten Sachkonten");
    // The bank page is shown again first, so the caption checked below is known. The options page
    // sets none of its own and leaves "Stammdaten Bankdaten" standing.
    command("OPENSTAMMDATBANK");
    command("OPENSTAMMOPTION");
    EXPECT_EQ(first->TABCONTROL()->SELECTEDTAB(), "TAB_OPTIONEN");
    EXPECT_EQ(first->GETCAPTION(), "Stammdaten Bankdaten");

    // Every activation disables the shell's navigation, whatever the page.
    shell->log.clear();
    // Activating a window that is already active reports nothing. The second window takes the
    // focus in between, so the master-data window is truly activated twice.
    auto* other = shell->area->addSubWindow(new QWidget);
    other->show();
    shell->area->setActiveSubWindow(other);
    shell->area->setActiveSubWindow(first->frame());
    shell->area->setActiveSubWindow(other);
    shell->area->setActiveSubWindow(first->frame());
    EXPECT_EQ(shell->log.count("CHILDMENULISTVIEW"), 2);

    // A QPointer turns null when its object is destroyed, which makes the deletion visible.
    // Pending events have to be run before the check.
    QPointer<TABDW_STAMMDAT> gone = first;
    first->SELECTTAB("TAB_BEENDEN");
    settle();
    EXPECT_FALSE(gone);
    EXPECT_EQ(shell->ANZAHLCHILD(), 0);
    TABDW_STAMMDAT* fresh = command("OPENSTAMMDAT");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(shell->ANZAHLCHILD(), 1);
    EXPECT_EQ(fresh->GETCAPTION(), "Stammdaten Finanzkonten");
}

TEST_F(FinanzSeiteTest, GroupAndAccountSelectionFillTheFieldsAndScopeTheGrids)
{
    TAB_FINANZKONTO* p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(column(p->BB_FINKONTOHG, 2), QStringList({"Zahlungsmittel", "Sparkonten", "Anlagen"}));

    // Selecting group 2 has to fill the group fields and limit the account grid to the two
    // accounts whose group is 2.
    p->BB_FINKONTOHG->SERVER()->GOTO(g2);
    EXPECT_EQ(p->SE_BENENNUNGHG->text(), "Sparkonten");
    EXPECT_EQ(p->GB_UG->title(), "Untergruppe für: Sparkonten");
    EXPECT_EQ(p->FT_HGNR->text(), "2");
    EXPECT_EQ(column(p->BB_FINKONTOUG, 1), QStringList({"2", "2"}));
    EXPECT_EQ(column(p->BB_FINKONTOUG, 2), QStringList({"01", "03"}));

    // Account 203 is the second row of its group, so the fields below can only come from this
    // move, not from the row selected at first.
    p->BB_FINKONTOUG->SERVER()->GOTO(a203);
    EXPECT_EQ(p->FT_UGNR->text(), "203");
    EXPECT_EQ(p->SE_BENENNUNGUG->text().trimmed(), "Tagesgeld");
    // The tick is derived from the stored date: a filled blocking date ticks the box and unlocks
    // the date field.
    EXPECT_TRUE(p->CHB_SPERRDATUM->isChecked());
    EXPECT_TRUE(p->DP_SPERRDATUM->isEnabled());
    EXPECT_EQ(p->DP_SPERRDATUM->date(), QDate(2024, 5, 1));
    EXPECT_EQ(p->FT_WE->text(), "USD"); // the earliest booking's currency
    EXPECT_EQ(form::valueOf(p->CB_WAEHRUNG), "CHF");
    EXPECT_EQ(p->CB_BANK->currentText(), "Postbank");
    EXPECT_EQ(p->FT_BLZ->text(), "50010060");
    EXPECT_EQ(p->SE_BETRAG->text(), "1234,50");
    EXPECT_EQ(p->GB_ZINSEN->title(), "Zinsen Tagesgeld");
    ASSERT_EQ(p->BB_ZINSEN->ROWCOUNT(), 1);
    // The first term was reported and fills the term fields.
    EXPECT_TRUE(p->RB_SOLL->isChecked());
    EXPECT_EQ(p->SE_ZINSWERT->text(), "2,500");
    EXPECT_EQ(form::valueOf(p->CB_ZAHLUNG), "JU");
    EXPECT_TRUE(p->DP_LZBEGINN->isEnabled());
    EXPECT_EQ(p->DP_LZBEGINN->date(), QDate(2023, 6, 1));
    shot("finanzkonto");

    // An open account: today, disabled, unticked; the account's own currency.
    p->BB_FINKONTOHG->SERVER()->GOTO(g1);
    EXPECT_EQ(p->FT_UGNR->text(), "101");
    EXPECT_FALSE(p->CHB_SPERRDATUM->isChecked());
    EXPECT_FALSE(p->DP_SPERRDATUM->isEnabled());
    EXPECT_EQ(p->DP_SPERRDATUM->date(), QDate(2024, 7, 20));
    EXPECT_EQ(p->FT_WE->text(), "EUR");
    EXPECT_EQ(p->CB_BANK->currentText(), "ohne Zuordnung");

    // Choosing a payment code switches the term start, keeping its date.
    p->CB_ZAHLUNG->setCurrentIndex(1);
    emit p->CB_ZAHLUNG->activated(1);
    EXPECT_TRUE(p->DP_LZBEGINN->isEnabled());
    p->CB_ZAHLUNG->setCurrentIndex(3);
    emit p->CB_ZAHLUNG->activated(3);
    EXPECT_FALSE(p->DP_LZBEGINN->isEnabled());
    p->CHB_SPERRDATUM->click();
    EXPECT_TRUE(p->DP_SPERRDATUM->isEnabled());
}

TEST_F(FinanzSeiteTest, CaptionClicksSortAndThePrintoutFollowsAscending)
{
    TAB_FINANZKONTO* p = open();
    ASSERT_NE(p, nullptr);
    // Header sections count from 0, while the column numbers used with column() count from 1:
    // section 1 is the name in column 2.
    auto click = [](STDBBROWSER* g, int section) { emit g->horizontalHeader()->sectionClicked(section); };
    // Reads the second part of a column's caption, which carries the sort mark: "5" for ascending,
    // "6" for descending, empty when the list is not sorted by that column.
    auto mark = [](STDBBROWSER* g, const char* col) {
        return g->GETCOLUMN(QString::fromLatin1(col))->compoundCaption()->VALUELIST[1].VALUE;
    };
    EXPECT_EQ(mark(p->BB_FINKONTOHG, "HG"), "5");

    // The first click on a new column sorts ascending and takes the mark from the old column; a
    // second click on the same one reverses the order.
    click(p->BB_FINKONTOHG, 1);
    EXPECT_EQ(column(p->BB_FINKONTOHG, 2), QStringList({"Anlagen", "Sparkonten", "Zahlungsmittel"}));
    EXPECT_EQ(mark(p->BB_FINKONTOHG, "Benennung"), "5");
    EXPECT_EQ(mark(p->BB_FINKONTOHG, "HG"), "");
    click(p->BB_FINKONTOHG, 1);
    EXPECT_EQ(column(p->BB_FINKONTOHG, 2), QStringList({"Zahlungsmittel", "Sparkonten", "Anlagen"}));
    EXPECT_EQ(mark(p->BB_FINKONTOHG, "Benennung"), "6");

    p->BB_FINKONTOHG->SERVER()->GOTO(g2);
    const QStringList before = column(p->BB_FINKONTOUG, 3);
    // All rows shown share the same group, and this column is refused with a message. Order and
    // sort field must stay as they were.
    click(p->BB_FINKONTOUG, 0); // HG
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown[0].text, "Nach diesem Feld kann nicht sortiert werden!");
    EXPECT_EQ(column(p->BB_FINKONTOUG, 3), before);
    EXPECT_EQ(p->symSortUG(), "UG");

    // Sorting the accounts by name keeps the group's scope and the account.
    p->BB_FINKONTOUG->SERVER()->GOTO(a203);
    // Two clicks give descending order, so Tagesgeld comes before Bausparen. The selection follows
    // the record, not the row position.
    click(p->BB_FINKONTOUG, 2);
    click(p->BB_FINKONTOUG, 2);
    EXPECT_EQ(column(p->BB_FINKONTOUG, 3), QStringList({"Tagesgeld", "Bausparen"}));
    EXPECT_EQ(p->BB_FINKONTOUG->SERVER()->RECNO(), a203);
    EXPECT_EQ(p->FT_UGNR->text(), "203");

    // Both grids now stand in descending order, so an ascending printout cannot simply be a copy
    // of what they show.
    w->FILEREPORT(true);
    ASSERT_EQ(gedruckt.reports, 1);
    const QStringList t = gedruckt.texts();
    EXPECT_TRUE(t.contains("Finanzkonten"));
    EXPECT_FALSE(gedruckt.landscape);
    const auto at = [&](const char* s) { return t.indexOf(QString::fromLatin1(s)); };
    // A missing text gives -1, which would pass as "less than". With Anlagen known to be present,
    // the chain below also proves that the other two groups were printed.
    ASSERT_GE(at("Anlagen"), 0);
    EXPECT_LT(at("Anlagen"), at("Sparkonten"));
    EXPECT_LT(at("Sparkonten"), at("Zahlungsmittel"));
    EXPECT_LT(at("Bausparen"), at("Tagesgeld")); // accounts by name, ascending too
}

TEST_F(FinanzSeiteTest, ChangingTheCurrencyRunsTheChangeOverAndCancelPutsItBack)
{
    TAB_FINANZKONTO* p = open();
    ASSERT_NE(p, nullptr);
    p->BB_FINKONTOHG->SERVER()->GOTO(g1);
    ASSERT_EQ(form::valueOf(p->CB_WAEHRUNG), "EUR");
    ASSERT_TRUE(form::selectValue(p->CB_WAEHRUNG, "CHF"));
    // The hook takes the place of the running dialog: it presses cancel on the change-over dialog
    // and returns 0 as its result.
    dialogs.onExec = [](QDialog* d) {
        qobject_cast<DLG_WAEHRUNGSWECHSEL*>(d)->PB_ABBRUCH();
        return 0;
    };
    // The snapshot takes in every field and deleted records too, so the later comparison shows
    // that cancelling wrote nothing to the accounts.
    const auto before = snapshot(*goFinUGDB);
    p->control<QPushButton>("PB_ANDERSUG")->click();
    ASSERT_EQ(dialogs.executed.size(), 1);
    EXPECT_EQ(form::valueOf(p->CB_WAEHRUNG), "EUR");
    EXPECT_EQ(snapshot(*goFinUGDB), before);

    // A bank and a number alone are saved and the grid stays on the account.
    form::selectValue(p->CB_BANK, "50010060");
    emit p->CB_BANK->activated(p->CB_BANK->currentIndex());
    EXPECT_EQ(p->FT_BLZ->text(), "50010060");
    p->SE_KONTONR->setText("4711");
    p->control<QPushButton>("PB_ANDERSUG")->click();
    // The row is read from the table itself, so the check covers what was stored and not just what
    // the fields show.
    goFinUGDB->GOTO(a101);
    EXPECT_EQ(text(*goFinUGDB, "BLZ"), "50010060");
    EXPECT_EQ(text(*goFinUGDB, "KontoNr"), "4711");
    EXPECT_EQ(p->BB_FINKONTOUG->SERVER()->RECNO(), a101);
}

// A bank code changed on the bank page reaches the shown account's fields:
// saving the account number alone keeps the account at its bank.
TEST_F(FinanzSeiteTest, ABankCodeChangedMeanwhileStaysOnTheAccount)
{
    TAB_FINANZKONTO* p = open();
    ASSERT_NE(p, nullptr);
    p->BB_FINKONTOHG->SERVER()->GOTO(g2);
    p->BB_FINKONTOUG->SERVER()->GOTO(a203);
    ASSERT_EQ(p->FT_BLZ->text(), "50010060");
    // The page has to be left before the change, since it takes up the new bank code when it is
    // shown again.
    w->SELECTTAB("TAB_BANKDATEN");
    // SEEK looks up its value in the active order, so the order by bank code has to be set first.
    goBankDB->SETORDER("BLZ");
    ASSERT_TRUE(goBankDB->SEEK("50010060"));
    // The service is called directly with the record to change and its new values, so the finance
    // page has no part in the edit.
    BankService bank;
    bank.auswahl.bank = goBankDB->RECNO();
    bank.entwurf.blz = "50010061";
    bank.entwurf.bankname = "Postbank";
    dialogs.answers = {true};
    ASSERT_TRUE(bank.PB_ANDERSBANK());
    w->SELECTTAB("TAB_FINANZKONTO");
    EXPECT_EQ(p->CB_BANK->currentText(), "Postbank");
    EXPECT_EQ(p->FT_BLZ->text(), "50010061");

    // Only the number is typed. The save writes the bank code along with it, so a stale 50010060
    // in the field would undo the change.
    p->SE_KONTONR->setText("112233");
    p->control<QPushButton>("PB_ANDERSUG")->click();
    goFinUGDB->GOTO(a203);
    EXPECT_EQ(text(*goFinUGDB, "BLZ"), "50010061");
    EXPECT_EQ(text(*goFinUGDB, "KontoNr"), "112233");
}

TEST_F(FinanzSeiteTest, ButtonsWriteThroughTheServicesAndMoveTheGrids)
{
    TAB_FINANZKONTO* p = open();
    ASSERT_NE(p, nullptr);
    p->SE_BENENNUNGHG->setText("Kasse");
    dialogs.answers = {true};
    p->control<QPushButton>("PB_NEUHG")->click();
    // The new group 3 is selected, its account "Sonstiges" listed.
    EXPECT_EQ(p->FT_HGNR->text(), "3");
    EXPECT_EQ(column(p->BB_FINKONTOUG, 3), QStringList({"Sonstiges"}));

    p->SE_BENENNUNGUG->setText("Handkasse");
    p->SE_BETRAG->setText("50");
    // Each confirmed step queues its own answer just before the click. "Sonstiges" already holds
    // 301, so the new account becomes 302.
    dialogs.answers = {true};
    p->control<QPushButton>("PB_NEUUG")->click();
    EXPECT_EQ(column(p->BB_FINKONTOUG, 3), QStringList({"Sonstiges", "Handkasse"}));
    EXPECT_EQ(p->FT_UGNR->text(), "302");

    dialogs.answers = {true};
    p->control<QPushButton>("PB_DELETEUG")->click();
    EXPECT_EQ(column(p->BB_FINKONTOUG, 3), QStringList({"Sonstiges"}));
    EXPECT_EQ(p->FT_UGNR->text(), "301"); // one row up

    // A term for the selected account, then its deletion without a question.
    p->SE_ZINSWERT->setText("1,75");
    p->control<QPushButton>("PB_NEUZINS")->click();
    ASSERT_EQ(p->BB_ZINSEN->ROWCOUNT(), 1);
    EXPECT_EQ(p->BB_ZINSEN->SERVER()->FIELDGET("KTO").toString(), "301");
    // The count includes the questions of the steps above, so it is compared with its value after
    // the deletion, not with zero.
    const int asked = dialogs.count(ui::BoxKind::Question);
    p->control<QPushButton>("PB_DELETEZINS")->click();
    EXPECT_EQ(p->BB_ZINSEN->ROWCOUNT(), 0);
    EXPECT_EQ(dialogs.count(ui::BoxKind::Question), asked);

    // Without the right nothing happens but the refusal.
    gcErlaubnis = "110111";
    p->control<QPushButton>("PB_NEUHG")->click();
    EXPECT_TRUE(dialogs.shown.last().text.startsWith("Sie haben "));
}

// A stand-in options page that counts its size updates.
class OptionenSpy : public STDDTAWINDOW, public PageSetWinSize {
public:
    explicit OptionenSpy(TABDW_STANDARD* owner) : STDDTAWINDOW(owner) {}
    // Takes the size from the owning window at the moment of the call, so the test can compare it
    // with the frame's size after the resize.
    void SETWINSIZE() override
    {
        ++calls;
        last = owner()->GETWINSIZE();
    }
    int calls = 0;
    QSize last;
};

TEST_F(FinanzSeiteTest, ZoomFollowsTheWidthAndTheOptionsPageSeesTheSize)
{
    glFontAnpass = true;
    TAB_FINANZKONTO* p = open();
    ASSERT_NE(p, nullptr);
    // After the window's own registration, which brings the real options page.
    PageRegistry::registerClass<OptionenSpy>("TAB_OPTIONEN");
    // Measured before the resize, as the basis for the expected width.
    const double hgWidth = p->BB_FINKONTOHG->GETCOLUMN("Benennung")->WIDTH();
    const QSize design = w->designSize();
    // The division rounds down, and the extra pixel lifts the width over the step to size 10.
    w->frame()->resize(design.width() * 10 / 8 + 1, design.height());
    EXPECT_EQ(w->NEFONT, 10);
    for (const char* n : {"SE_BENENNUNGHG", "CB_WAEHRUNG", "RB_SOLL", "FT_SPERRDATUM"}) {
        EXPECT_EQ(ctl(p, n)->font().family(), "Microsoft Sans Serif") << n;
        EXPECT_EQ(ctl(p, n)->font().pointSize(), 10) << n;
    }
    EXPECT_TRUE(p->GB_ZINSEN->font().bold());
    EXPECT_EQ(p->GB_ZINSEN->font().pointSize(), 10);
    // The column grows with the font step, 10/8 of its first width, not with the exact pixel width
    // of the window. The tolerance absorbs rounding.
    EXPECT_NEAR(p->BB_FINKONTOHG->GETCOLUMN("Benennung")->WIDTH(), hgWidth * 10 / 8, 0.01);
    shot("finanzkonto-zoom");

    // The options page hears of resizes only while it is current.
    w->SELECTTAB("TAB_BANKDATEN");
    w->SELECTTAB("TAB_OPTIONEN");
    auto* spy = page<OptionenSpy>(w, "TAB_OPTIONEN");
    ASSERT_NE(spy, nullptr);
    // Selecting the page may already have reported a size, so counting starts here. One resize may
    // lead to several calls, hence "at least one" below.
    spy->calls = 0;
    w->frame()->resize(design.width() + 40, design.height() + 30);
    EXPECT_GE(spy->calls, 1);
    EXPECT_EQ(spy->last, w->frame()->size());
    w->SELECTTAB("TAB_FINANZKONTO");
    // With another page in front the count must stay put, although the window is resized again.
    const int calls = spy->calls;
    w->frame()->resize(design.width() + 80, design.height() + 60);
    EXPECT_EQ(spy->calls, calls);
    // The registry is shared by all windows, so the entry is taken out and later tests do not get
    // the spy as their options page.
    PageRegistry::unregisterPage("TAB_OPTIONEN");
}

TEST_F(FinanzSeiteTest, ConstantGridFontKeepsTheGrids)
{
    glFontAnpass = true;
    // With the grid font held constant, the zoom applies to the fields alone. The settings are
    // made before the page is opened.
    glFontBrowser = true;
    gnFontKonstant = 8;
    TAB_FINANZKONTO* p = open();
    ASSERT_NE(p, nullptr);
    // Width and font are taken before the resize. The field reaching size 10 proves that the zoom
    // took place, so an unchanged grid is a real result.
    const double width = p->BB_FINKONTOUG->GETCOLUMN("Benennung")->WIDTH();
    const QFont font = p->BB_FINKONTOUG->font();
    w->frame()->resize(w->designSize().width() * 10 / 8 + 1, w->designSize().height());
    EXPECT_EQ(p->SE_BENENNUNGUG->font().pointSize(), 10);
    EXPECT_EQ(p->BB_FINKONTOUG->font(), font);
    // Compared exactly, without a tolerance, because the width must not be recalculated at all.
    EXPECT_EQ(p->BB_FINKONTOUG->GETCOLUMN("Benennung")->WIDTH(), width);
}

} // namespace
