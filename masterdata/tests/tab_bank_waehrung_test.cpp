// The banks page and the currencies-and-units page.
#include "seitenfixture.h"

#include "core/basiswaehrung.h"
#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "masterdata/tab_bankdaten.h"
#include "masterdata/tab_waehrung.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Drives both pages inside the master-data window and reads the outcome back from controls, grids,
// tables, recorded dialogs and recorded print jobs. The set-up fills the bank, document, currency
// and unit tables first, because the pages list what they find there. Each test then opens a page
// by its command, moves a grid's server or changes a control, and checks what followed. Answers to
// questions have to be queued in the dialogs before the click that asks them, and the window is
// used only after a page has been opened.
class BankWaehrungTest : public SeitenTest {
protected:
    // The base set-up has to run first, since it provides the open tables that the rows below go
    // into. The fixed date keeps the tests independent of the day they run on.
    void SetUp() override
    {
        SeitenTest::SetUp();
        clock.setToday(QDate(2024, 6, 15));
        post = add(*goBankDB, {{"BLZ", "50010060"}, {"Bankname", "Postbank"}, {"Anschrift", "Am Markt 1"},
                               {"Vertreter", "Frau Lind"}, {"Telefon", "0611 123"}});
        add(*goBankDB, {{"BLZ", "10020030"}, {"Bankname", "Sparkasse Nord"}});
        // The exemption order has an amount but no end date, the certificate an end date but no
        // amount. The first test relies on this difference when it checks which fields are
        // enabled.
        add(*goFsaDB, {{"BLZ", "50010060"}, {"NVB", false}, {"Betrag", 801.0}, {"Ab_Datum", QDate(2024, 1, 1)},
                       {"Ert_Datum", QDate(2023, 12, 1)}});
        nv = add(*goFsaDB, {{"BLZ", "50010060"}, {"NVB", true}, {"Ab_Datum", QDate(2023, 1, 1)},
                            {"Bis_Datum", QDate(2025, 12, 31)}, {"Ert_Datum", QDate(2022, 12, 1)}});
        // The client's own seeds make way for the currencies and units of the test.
        for (table::DBSERVER* t : {static_cast<table::DBSERVER*>(goWaehrungDB.get()),
                                   static_cast<table::DBSERVER*>(goMeDB.get())}) {
            // Order 0 is the plain record order, so the walk does not depend on an index while
            // rows are being deleted.
            t->SETORDER(0);
            for (t->GOTOP(); !t->EoF(); t->SKIP())
                t->DELETE();
            t->COMMIT();
        }
        add(*goWaehrungDB, {{"WE", "EUR"}, {"Benennung", "Euro"}, {"MW", 1.0}, {"KursF", 1.0}, {"BW", true}});
        // The rate 0.8 is the value of one franc in euros. The page shows it as the second rate
        // and its reciprocal, 1 / 0.8 = 1.25, as the first.
        chf = add(*goWaehrungDB, {{"WE", "CHF"}, {"Benennung", "Franken"}, {"MW", 1.0}, {"KursF", 0.8}});
        add(*goMeDB, {{"ME", "Liter"}});
        add(*goMeDB, {{"ME", "Stück"}});
    }
    // Selects a row by its visible text. It relies on grid row r being record r of the grid's
    // array server. An unknown value records a failure without ending the test, and the selection
    // stays where it was.
    static void pickRow(BBROWSER* grid, int col, const QString& value)
    {
        for (int r = 1; r <= grid->ROWCOUNT(); ++r)
            if (grid->cellText(r, col).trimmed() == value) {
                // Moving the server is what selects: the page reacts to the record change, so no
                // mouse click has to be simulated.
                grid->ARRAYSERVER()->GOTO(std::uint32_t(r));
                return;
            }
        ADD_FAILURE() << "no row " << value.toStdString();
    }

    std::uint32_t post = 0, nv = 0, chf = 0;
};

TEST_F(BankWaehrungTest, BankSelectionFillsTheFieldsAndListsItsDocuments)
{
    auto* p = open<TAB_BANKDATEN>("OPENSTAMMDATBANK", "TAB_BANKDATEN");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w->GETCAPTION(), "Stammdaten Bankdaten");
    EXPECT_EQ(column(p->BB_BANKEN, 2), QStringList({"Postbank", "Sparkasse Nord"}));
    EXPECT_EQ(p->BB_BANKEN->COLUMNCOUNT(), 4);

    // The bank without documents comes first, so the list has to go from empty to filled when
    // Postbank is chosen.
    pickRow(p->BB_BANKEN, 2, "Sparkasse Nord");
    EXPECT_EQ(p->BB_FREISTELLUNG->ROWCOUNT(), 0);
    pickRow(p->BB_BANKEN, 2, "Postbank");
    EXPECT_EQ(p->GB_FREISTELLUNG->title(), "Freistellungs Aufträge bei Postbank");
    EXPECT_EQ(p->SE_BLZ->text(), "50010060");
    EXPECT_EQ(p->SE_ANSCHRIFT->text().trimmed(), "Am Markt 1");
    EXPECT_EQ(p->SE_VERTRETER->text().trimmed(), "Frau Lind");
    EXPECT_EQ(p->SE_TELEFON->text().trimmed(), "0611 123");
    // Documents by start date: the certificate of 2023 first.
    EXPECT_EQ(column(p->BB_FREISTELLUNG, 1), QStringList({"NV-Beschein.", "Frestellung"}));

    // Row 1 is the certificate, by the order checked above: no amount, no choice of a time limit,
    // and an end date under its own label.
    p->BB_FREISTELLUNG->ARRAYSERVER()->GOTO(1);
    EXPECT_EQ(p->control<QLabel>("FT_BIS")->text(), "gültig bis:");
    EXPECT_FALSE(p->SE_BETRAG->isEnabled());
    EXPECT_FALSE(p->CHB_BEFRISTET->isVisible());
    EXPECT_EQ(form::valueOf(p->CB_BELEGART), "NVB");
    shot("banken");

    p->BB_FREISTELLUNG->ARRAYSERVER()->GOTO(2);
    EXPECT_EQ(p->control<QLabel>("FT_BIS")->text(), "befristet bis:");
    EXPECT_TRUE(p->SE_BETRAG->isEnabled());
    EXPECT_TRUE(p->CHB_BEFRISTET->isVisible());
    // The order was stored without an end date, so the box starts unticked and the date locked
    // until the click below.
    EXPECT_FALSE(p->CHB_BEFRISTET->isChecked());
    EXPECT_FALSE(p->DP_BIS->isEnabled());
    EXPECT_EQ(p->SE_BETRAG->text(), "801,00");
    p->CHB_BEFRISTET->click();
    EXPECT_TRUE(p->DP_BIS->isEnabled());
    form::selectValue(p->CB_BELEGART, "NVB");
    // Qt sends activated only for a choice made by the user, so the test emits it after setting
    // the value from code.
    emit p->CB_BELEGART->activated(p->CB_BELEGART->currentIndex());
    EXPECT_FALSE(p->SE_BETRAG->isEnabled());

    w->FILEREPORT(true);
    ASSERT_EQ(gedruckt.reports, 1);
    QStringList t;
    // Printed texts may carry blanks from the fixed field widths, so they are trimmed before the
    // exact comparison.
    for (const QString& s : gedruckt.texts())
        t << s.trimmed();
    for (const char* s : {"Velkaro Bankdaten", "BLZ", "Bankname", "Vertreter", "Telefon", "DBSatz", "Postbank"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(gedruckt.landscape);
}

TEST_F(BankWaehrungTest, NewBankIsListedAndSelected)
{
    auto* p = open<TAB_BANKDATEN>("OPENSTAMMDATBANK", "TAB_BANKDATEN");
    ASSERT_NE(p, nullptr);
    // Typing over the fields changes nothing in the table yet; the button creates the bank, with
    // the queued answer confirming it.
    p->SE_BLZ->setText("70010080");
    p->SE_BANKNAME->setText("Direktbank");
    dialogs.answers = {true};
    p->control<QPushButton>("PB_NEUBANK")->click();
    EXPECT_EQ(column(p->BB_BANKEN, 2), QStringList({"Direktbank", "Postbank", "Sparkasse Nord"}));
    // The list is sorted by name, so Direktbank lands in row 1 although it was added last. The
    // title below shows that the rest of the page followed the selection.
    EXPECT_EQ(p->BB_BANKEN->ARRAYSERVER()->RECNO(), 1u);
    EXPECT_EQ(p->GB_FREISTELLUNG->title(), "Freistellungs Aufträge bei Direktbank");
}

TEST_F(BankWaehrungTest, CurrencyRowsDriveTheRateFields)
{
    auto* p = open<TAB_WAEHRUNG>("OPENSTAMMDATWE", "TAB_WAEHRUNG");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w->GETCAPTION(), "Stammdaten Währungen/ME");
    EXPECT_EQ(p->SE_BASIS->text().trimmed(), "Euro");
    EXPECT_EQ(column(p->BB_WE, 1), QStringList({"EUR", "CHF"}));
    EXPECT_EQ(p->FT_BWE1->text(), "EUR");

    // The base currency is the measure for the others, so its unit amount and both rates are
    // locked.
    pickRow(p->BB_WE, 1, "EUR");
    EXPECT_FALSE(p->CB_MW->isEnabled());
    EXPECT_FALSE(p->SE_KURS1->isEnabled());
    EXPECT_FALSE(p->SE_KURS2->isEnabled());

    pickRow(p->BB_WE, 1, "CHF");
    EXPECT_TRUE(p->SE_KURS1->isEnabled());
    EXPECT_EQ(p->SE_KURS1->text(), "1,25000");
    EXPECT_EQ(p->SE_KURS2->text(), "0,800000");
    EXPECT_EQ(p->FT_WE1->text(), "CHF");
    shot("waehrung");

    // Leaving the first rate derives the second from it and the unit amount.
    p->CB_MW->setCurrentIndex(p->CB_MW->findData(10));
    emit p->CB_MW->activated(p->CB_MW->currentIndex());
    EXPECT_EQ(p->FT_ANZ2->text(), "10");
    // With 4 francs to the euro and a unit amount of 10, the second rate is 10 / 4 = 2.5 euros for
    // 10 francs.
    p->SE_KURS1->setText("4");
    // Called directly in place of moving the focus, as the second rate is worked out when the
    // first field is left, not while typing.
    p->EDITFOCUSCHANGE(p->SE_KURS1);
    EXPECT_EQ(p->SE_KURS2->text(), "2,50000");

    // The labels beside the rates follow the code as it is typed, before anything is saved.
    p->SE_WE->setText("GBP");
    EXPECT_EQ(p->FT_WE1->text(), "GBP");
    EXPECT_EQ(p->FT_WE2->text(), "GBP");
}

// After deleting the first currency or unit the fields show the row the
// list now stands on, so "Ändern" does not write the deleted one over it.
TEST_F(BankWaehrungTest, DeletingTheFirstRowLoadsTheNextOne)
{
    // Added last but expected first: the list fits the order of the names Aaa, Euro, Franken. By
    // code, CHF would come after AAA instead of EUR.
    add(*goWaehrungDB, {{"WE", "AAA"}, {"Benennung", "Aaa"}, {"MW", 1.0}, {"KursF", 2.0}});
    auto* p = open<TAB_WAEHRUNG>("OPENSTAMMDATWE", "TAB_WAEHRUNG");
    ASSERT_NE(p, nullptr);
    struct Case {
        STDBBROWSER* grid;
        const char* first;
        const char* next;
        const char* button;
        QLineEdit* edit;
    };
    for (const Case& c : {Case{p->BB_WE, "AAA", "EUR", "PB_DELETEWE", p->SE_WE},
                          Case{p->BB_ME, "Liter", "Stück", "PB_DELETEME", p->SE_ME}}) {
        SCOPED_TRACE(c.button);
        // Going to the next row and back makes the step onto the first row a real change, even if
        // the grid already stood there.
        pickRow(c.grid, 1, QString::fromUtf8(c.next));
        pickRow(c.grid, 1, QString::fromUtf8(c.first));
        ASSERT_EQ(c.edit->text().trimmed(), QString::fromUtf8(c.first));
        dialogs.answers = {true};
        p->control<QPushButton>(c.button)->click();
        // value(0) gives an empty string for an empty list, so a grid that lost all its rows fails
        // the comparison instead of crashing.
        EXPECT_EQ(column(c.grid, 1).value(0), QString::fromUtf8(c.next));
        EXPECT_EQ(c.edit->text().trimmed(), QString::fromUtf8(c.next));
    }
    EXPECT_EQ(p->SE_BENENNUNG->text().trimmed(), "Euro");
}

// The client page of the same window may change the base currency: the
// currencies page reads it again when shown.
TEST_F(BankWaehrungTest, ABaseCurrencyChangedMeanwhileIsShown)
{
    auto* p = open<TAB_WAEHRUNG>("OPENSTAMMDATWE", "TAB_WAEHRUNG");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->FT_BWE1->text(), "EUR");
    // Another page of the same window has to come to the front, so that the last command shows the
    // currencies page anew.
    ASSERT_NE(command("OPENSTAMMDATBANK"), nullptr);
    goWaehrungDB->GOTO(chf);
    // The franc gets its rate against the old base, 1 / 0.8 = 1.25, before the switch. The global
    // code is then set by hand, because the page is not involved in this change.
    ASSERT_TRUE(goWaehrungDB->FIELDPUT("KursB", 1.25));
    ASSERT_TRUE(SET_BASISWAEHRUNG("CHF", "EUR"));
    gcBasisWE = "CHF";
    ASSERT_EQ(command("OPENSTAMMDATWE"), w);
    EXPECT_EQ(p->FT_BWE1->text(), "CHF");
    EXPECT_EQ(p->FT_BWE2->text(), "CHF");
    EXPECT_EQ(p->SE_BASIS->text().trimmed(), "Franken");
}

TEST_F(BankWaehrungTest, PrintChoosesTheListButTheWindowDecidesPreview)
{
    auto* p = open<TAB_WAEHRUNG>("OPENSTAMMDATWE", "TAB_WAEHRUNG");
    ASSERT_NE(p, nullptr);
    // The result 0 stands for a closed dialog, and no report may come of it.
    dialogs.onExec = [](QDialog*) { return 0; };
    w->FILEREPORT(false);
    EXPECT_EQ(gedruckt.reports, 0);

    dialogs.onExec = [](QDialog*) { return 2; }; // "Ansicht" of the units
    w->FILEREPORT(false);
    ASSERT_EQ(gedruckt.reports, 1);
    QStringList t;
    for (const QString& s : gedruckt.texts())
        t << s.trimmed();
    EXPECT_TRUE(t.contains("Velkaro Mengeneinheiten"));
    EXPECT_TRUE(t.contains("DBSatz"));
    EXPECT_TRUE(t.contains("Stück"));
    EXPECT_FALSE(t.contains("Franken"));
    // Guards the call to first() below. The job is not a preview although the dialog was left by
    // "Ansicht", because the window was asked for a report without one.
    ASSERT_FALSE(gedruckt.jobs.isEmpty());
    EXPECT_NE(gedruckt.jobs.first().kind, "preview");
}

// The bank code and the unit refuse a longer paste aloud instead of cutting it.
TEST_F(BankWaehrungTest, ACodeTooLongForItsFieldIsRefusedWhenPasted)
{
    struct Case {
        const char* op;
        const char* page;
        const char* edit;
        const char* field;
        const char* clip;
    };
    // Both texts have nine characters for fields of eight, one more than fits, which gives the 8
    // and 9 in the expected warning.
    const Case cases[] = {
        {"OPENSTAMMDATBANK", "TAB_BANKDATEN", "SE_BLZ", "BLZ", "123456789"},
        {"OPENSTAMMDATWE", "TAB_WAEHRUNG", "SE_ME", "ME", "Kilogramm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        auto* edit = ctl<QLineEdit>(open<QWidget>(c.op, c.page), c.edit);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        // Earlier messages are dropped so that the comparison sees the warning of this paste
        // alone.
        dialogs.clear();
        QApplication::clipboard()->setText(QString::fromLatin1(c.clip));
        // A real key sequence takes the path of a user's paste, which setText would bypass. The
        // field must stay empty, not hold the first eight characters.
        QTest::keySequence(edit, QKeySequence::Paste);
        EXPECT_EQ(edit->text(), QString());
        EXPECT_EQ(warnings(), QStringList({tooLongText(QString::fromLatin1(c.field), 8, 9)}));
    }
}

} // namespace

TEST_F(BankWaehrungTest, ZoomReachesControlsBoldBoxesAndGridsButNotTheTermBox)
{
    glFontAnpass = true;
    auto* bank = open<TAB_BANKDATEN>("OPENSTAMMDATBANK", "TAB_BANKDATEN");
    ASSERT_NE(bank, nullptr);
    const QFont termBefore = bank->CHB_BEFRISTET->font();
    // The integer division rounds down, so one pixel is added to reach the step. For a design
    // width of 801, 801 * 11 / 8 gives 1101, just short of 11/8; 1102 is enough.
    w->frame()->resize(w->designSize().width() * 11 / 8 + 1, w->designSize().height());
    ASSERT_EQ(w->NEFONT, 11);
    for (QWidget* c : std::initializer_list<QWidget*>{bank->SE_BLZ, bank->SE_BETRAG, bank->GB_FREISTELLUNG})
        EXPECT_EQ(c->font().pointSize(), 11) << c->objectName().toStdString();
    EXPECT_TRUE(bank->GB_BANKDATEN->font().bold());
    EXPECT_FALSE(bank->SE_BLZ->font().bold());
    EXPECT_EQ(bank->CHB_BEFRISTET->font(), termBefore);
    EXPECT_EQ(bank->BB_FREISTELLUNG->font().pointSize(), 11);

    auto* we = open<TAB_WAEHRUNG>("OPENSTAMMDATWE", "TAB_WAEHRUNG");
    ASSERT_NE(we, nullptr);
    // This page was opened after the resize, so the zoom is applied to it by an explicit call
    // before its fonts are checked.
    we->ZOOMFONT();
    EXPECT_EQ(we->SE_KURS1->font().pointSize(), 11);
    EXPECT_TRUE(we->GB_ME->font().bold());
    EXPECT_EQ(we->BB_ME->font().pointSize(), 11);
}
