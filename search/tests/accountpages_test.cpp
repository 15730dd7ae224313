// The search window and its account pages.
#include "search/tests/searchfixture.h"

#include "framework/globals.h"
#include "search/tab_recherche_konten.h"

#include <QPushButton>

// Four expense bookings on accounts of two groups. An account number is the group digit and two
// more digits, so 101 and 102 belong to group 1 and 201 to group 2.
class AccountPagesTest : public SearchWindowTest {
protected:
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        addRow(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Girokonten"}});
        addRow(*goFinHGDB, {{"HG", "2"}, {"Benennung", "Bargeld"}});
        account("101");
        account("102");
        account("201");
        // The groups go in against the order of their names, Wohnen before Auto, so that a combo
        // listing Auto first proves it sorts by name.
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "07"}, {"Benennung", "Wohnen"}});
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "03"}, {"Benennung", "Auto"}});
        addRow(*goHGDB, {{"BA", "E"}, {"HG", "01"}, {"Benennung", "Lohn/Gehalt"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "07"}, {"UG", "01"}, {"Benennung", "Miete"}});
        addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "2"}, {"KA", "E"}, {"Benennung", "Werbungskosten"}});
        addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"KA", "M"}, {"Benennung", "Vorsteuer"}});
        addRow(*goSteuerUGDB, {{"BA", "A"}, {"HG", "1"}, {"UG", "01"}, {"Benennung", "Vorsteuer 19%"}});
        first = booking("102", QDate(2022, 5, 3), "-10,00", {{"HG", "07"}, {"UG", "01"}});
        booking("102", QDate(2023, 4, 1), "-20,00", {{"HG", "07"}});
        last = booking("102", QDate(2023, 7, 1), "-30,00");
        booking("201", QDate(2024, 1, 2), "-40,00");
    }
    quint32 first = 0;
    // The newest booking of account 102. The newest of the whole table is the one on account 201.
    quint32 last = 0;
};

TEST_F(AccountPagesTest, MenuChoiceKeepsTheWindowAndThePagesChoices)
{
    TABDW_RECHERCHE* w = command("OPENRECHERCHE");
    ASSERT_TRUE(w);
    auto* fin = page(w, "TAB_RECHERCHE_FINKONTO");
    ASSERT_TRUE(fin);
    EXPECT_EQ(w->GETCAPTION(), "Recherche Finanzkonten");
    EXPECT_EQ(texts(combo(fin, "CB_HGRUPPE")), QStringList({"alle", "Bargeld", "Girokonten"}));
    // The start date is that of the oldest booking, the end date the clock's today.
    EXPECT_EQ(ctl<QDateEdit>(fin, "DP_VONDAT")->date(), QDate(2022, 5, 3));
    EXPECT_EQ(ctl<QDateEdit>(fin, "DP_BISDAT")->date(), clock.today());
    EXPECT_EQ(ctl<QPushButton>(fin, "PB_SUMME")->text(), "Summe EUR");
    choose(fin, "CB_HGRUPPE", "1");
    choose(fin, "CB_BA", "A");
    ctl<QDateEdit>(fin, "DP_VONDAT")->setDate(QDate(2023, 1, 1));
    // Group 1 leaves out the booking on account 201, the start date the one of 2022; two of the
    // four remain.
    EXPECT_EQ(listedDates(fin->server()), QList<QDate>({QDate(2023, 4, 1), QDate(2023, 7, 1)}));

    // The same pointer and a child count of one show that the second command reuses the open
    // window.
    EXPECT_EQ(command("OPENRECHERCHESK"), w);
    EXPECT_EQ(shell->ANZAHLCHILD(), 1);
    EXPECT_EQ(w->TABCONTROL()->SELECTEDTAB(), "TAB_RECHERCHE_SACHKONTO");
    EXPECT_EQ(w->GETCAPTION(), "Recherche Sachkonten");
    // The finance page is now behind another tab but must still hold what was chosen on it.
    EXPECT_EQ(form::valueOf(combo(fin, "CB_HGRUPPE")), "1");
    EXPECT_EQ(form::valueOf(combo(fin, "CB_BA")), "A");
    EXPECT_EQ(ctl<QDateEdit>(fin, "DP_VONDAT")->date(), QDate(2023, 1, 1));

    // Choosing "alle" again switches the accounts off.
    EXPECT_TRUE(combo(fin, "CB_UGRUPPE")->isEnabled());
    EXPECT_EQ(texts(combo(fin, "CB_UGRUPPE")), QStringList({"alle", "Konto 101", "Konto 102"}));
    choose(fin, "CB_HGRUPPE", "");
    EXPECT_FALSE(combo(fin, "CB_UGRUPPE")->isEnabled());
    EXPECT_FALSE(ctl<QLabel>(fin, "FT_UGRUPPE")->isEnabled());
}

TEST_F(AccountPagesTest, PresetsSelectAndScope)
{
    // The values are kind, group, account, from and to. The empty kind selects all kinds.
    TABDW_RECHERCHE* w = command("SELECTRECHERCHEFK", {QString(), "1", "02", QDate(2023, 1, 1), QDate(2023, 12, 31)});
    ASSERT_TRUE(w);
    auto* fin = page(w, "TAB_RECHERCHE_FINKONTO");
    EXPECT_EQ(combo(fin, "CB_BA")->currentText(), "alle Buchungsarten");
    table::DBSERVER* s = fin->server();
    // With an account but no kind the list runs in the order of account and date, so the scope
    // keys are "102" followed by 20230101 and 20231231.
    EXPECT_EQ(s->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "EAKTO");
    EXPECT_EQ(scopeText(s, table::TOPSCOPE), "10220230101");
    EXPECT_EQ(scopeText(s, table::BOTTOMSCOPE), "10220231231");
    // The newest booking within the scope is current, here the one of 1 July 2023.
    EXPECT_EQ(s->RECNO(), last);

    // The tax page, never shown, is created, preset and shown.
    EXPECT_FALSE(page(w, "TAB_RECHERCHE_STEUERKONTO"));
    // The fourth value is a year here, not a date. Kind A, group 1, account 01 and the year's
    // first day make the key A10120220101.
    command("SELECTRECHERCHESTK", {"A", "1", "01", "2022"});
    auto* tax = page(w, "TAB_RECHERCHE_STEUERKONTO");
    ASSERT_TRUE(tax);
    EXPECT_EQ(w->TABCONTROL()->SELECTEDTAB(), "TAB_RECHERCHE_STEUERKONTO");
    EXPECT_EQ(combo(tax, "CB_UGRUPPE")->currentText(), "Vorsteuer 19%");
    EXPECT_EQ(scopeText(tax->server(), table::TOPSCOPE), "A10120220101");

    // Kind U comes out as Ausgaben on this page. The booking of July 2023 has no group and so is
    // missing from the list.
    command("SELECTRECHERCHESK", {"U", "07", "", QDate(2022, 1, 1), QDate(2023, 12, 31)});
    auto* cat = page(w, "TAB_RECHERCHE_SACHKONTO");
    EXPECT_EQ(combo(cat, "CB_BA")->currentText(), "Ausgaben");
    EXPECT_EQ(combo(cat, "CB_HGRUPPE")->currentText(), "Wohnen");
    EXPECT_EQ(listedDates(cat->server()), QList<QDate>({QDate(2022, 5, 3), QDate(2023, 4, 1)}));
    // A group that is gone leaves the selection the fill made.
    command("SELECTRECHERCHESK", {"A", "99", "", QDate(2022, 1, 1), QDate(2023, 12, 31)});
    EXPECT_EQ(combo(cat, "CB_HGRUPPE")->currentText(), "alle");
    // Under "alle" the booking without a group counts too; only the one of 2024 lies outside the
    // dates.
    EXPECT_EQ(listedDates(cat->server()).size(), 3);
}

TEST_F(AccountPagesTest, TaxPresetYears)
{
    // The expected dates below hold for this day only, so a changed fixture clock stops the test
    // here.
    ASSERT_EQ(clock.today(), QDate(2024, 6, 15));
    TABDW_RECHERCHE* w = command("OPENRECHERCHESTK");
    auto* tax = page(w, "TAB_RECHERCHE_STEUERKONTO");
    ASSERT_TRUE(tax);
    // After set-up the first group by name, its accounts below "alle".
    EXPECT_EQ(combo(tax, "CB_HGRUPPE")->currentText(), "Vorsteuer");
    EXPECT_EQ(texts(combo(tax, "CB_UGRUPPE")), QStringList({"alle", "Vorsteuer 19%"}));
    auto* from = ctl<QDateEdit>(tax, "DP_VONDAT");
    auto* to = ctl<QDateEdit>(tax, "DP_BISDAT");
    struct Case {
        // The end date standing in the picker before the preset arrives.
        QDate keptTo;
        QString year;
        QDate from, to;
    };
    // A past year is taken whole, up to 31 December. In the current year a kept end date within
    // the year stays, as 31 March 2024 does, while one outside it gives way to today. Without a
    // year the range runs from the oldest booking to today.
    const QList<Case> cases{
        {QDate(2024, 6, 15), "2022", QDate(2022, 1, 1), QDate(2022, 12, 31)},
        {QDate(2023, 11, 30), "2024", QDate(2024, 1, 1), QDate(2024, 6, 15)},
        {QDate(2024, 3, 31), "2024", QDate(2024, 1, 1), QDate(2024, 3, 31)},
        {QDate(2023, 11, 30), "", QDate(2022, 5, 3), QDate(2024, 6, 15)},
    };
    for (const Case& c : cases) {
        // Set anew for each case, since the page is reused and would otherwise start from the
        // previous case's end date.
        to->setDate(c.keptTo);
        command("SELECTRECHERCHESTK", {"A", "2", "", c.year});
        EXPECT_EQ(from->date(), c.from) << c.year.toStdString();
        EXPECT_EQ(to->date(), c.to) << c.year.toStdString();
    }
}

TEST_F(AccountPagesTest, CategoryKindChangeRefillsTheGroups)
{
    TABDW_RECHERCHE* w = command("OPENRECHERCHESK");
    auto* cat = page(w, "TAB_RECHERCHE_SACHKONTO");
    EXPECT_EQ(texts(combo(cat, "CB_HGRUPPE")), QStringList({"alle", "Auto", "Wohnen"}));
    choose(cat, "CB_HGRUPPE", "07");
    EXPECT_TRUE(combo(cat, "CB_UGRUPPE")->isEnabled());
    // Kind, group and start date form the key: A, 07 and 20220503, the oldest booking's date.
    EXPECT_EQ(scopeText(cat->server(), table::TOPSCOPE), "A0720220503");
    // Another kind has other groups, so 07 cannot stay chosen: the combo returns to "alle" and the
    // accounts are switched off. The list is empty because no booking has kind E.
    choose(cat, "CB_BA", "E");
    EXPECT_EQ(texts(combo(cat, "CB_HGRUPPE")), QStringList({"alle", "Lohn/Gehalt"}));
    EXPECT_EQ(combo(cat, "CB_HGRUPPE")->currentIndex(), 0);
    EXPECT_FALSE(combo(cat, "CB_UGRUPPE")->isEnabled());
    EXPECT_TRUE(listedDates(cat->server()).isEmpty());
}

TEST_F(AccountPagesTest, SumAndVoucherDisplay)
{
    goEADB->GOTO(last);
    ASSERT_TRUE(goEADB->FIELDPUT(QStringLiteral("Beleg"), QStringLiteral("KA230001")));
    goEADB->COMMIT();
    TABDW_RECHERCHE* w = command("OPENRECHERCHE");
    auto* fin = page(w, "TAB_RECHERCHE_FINKONTO");
    choose(fin, "CB_BA", "A");
    fin->PB_SUMME();
    // The four amounts add up to -100,00, but the sum of a chosen kind appears without its sign.
    EXPECT_EQ(ctl<QLabel>(fin, "FT_SUMME")->text(), "100,00");
    fin->FILLBUCHUNGSDATEN(); // the last booking, without voucher
    EXPECT_EQ(ctl<QLabel>(fin, "FT_BELEG")->text(), "kein Beleg");
    fin->PB_BELEG();
    EXPECT_EQ(dialogs.texts(), QStringList({"Es wurde kein Beleg ausgewählt!"}));
    // One step back from the booking of 2024 lies the one given a voucher above.
    fin->SKIPPREVIOUS();
    fin->FILLBUCHUNGSDATEN();
    EXPECT_EQ(ctl<QLabel>(fin, "FT_BELEG")->text(), "KA230001");
    // Unlike the sum, the voucher's amount keeps its sign.
    EXPECT_EQ(ctl<QLabel>(fin, "FT_BELEGSUMME")->text(), "-30,00");
    // A re-scope empties the sum.
    ctl<QDateEdit>(fin, "DP_VONDAT")->setDate(QDate(2023, 1, 1));
    EXPECT_TRUE(ctl<QLabel>(fin, "FT_SUMME")->text().isEmpty());
    // Stepping on at the end of the list must stop at the newest booking and not run past it.
    fin->SKIPNEXT();
    fin->SKIPNEXT();
    EXPECT_EQ(fin->server()->FIELDGET(QStringLiteral("Datum")).toDate(), QDate(2024, 1, 2));
}

TEST_F(AccountPagesTest, DoubleClickRefusesOrHandsTransfersToTheHouseholdBook)
{
    // A transfer half names the other account: a letter and the group digit in HG, the account in
    // UG. E2 with 01 points to 201, A1 with 02 to 102.
    const quint32 out = booking("102", QDate(2023, 8, 1), "-5,00", {{"BA", "U"}, {"HG", "E2"}, {"UG", "01"}});
    const quint32 in = booking("201", QDate(2023, 8, 1), "5,00", {{"BA", "U"}, {"HG", "A1"}, {"UG", "02"}});
    const quint32 change = booking("102", QDate(2023, 9, 1), "0,00", {{"BA", "W"}});
    QVariantList opened;
    // The handler notes the second argument, which must be the booking's record number.
    ShellHost::registerOperation(QStringLiteral("OPENHBUCH"),
                                 [&](ShellHost&, const QVariantList& args) { opened << args.value(1); });
    TABDW_RECHERCHE* w = command("OPENRECHERCHE");
    auto* fin = page(w, "TAB_RECHERCHE_FINKONTO");
    auto* grid = ctl<STDBBROWSER>(fin, "BB_BUCHDAT");
    for (quint32 recno : {out, in}) {
        fin->server()->GOTO(recno);
        fin->CELLDOUBLECLICK(grid);
    }
    EXPECT_EQ(opened, QVariantList({int(out), int(in)}));
    fin->server()->GOTO(change);
    fin->CELLDOUBLECLICK(grid);
    ctl<QDateEdit>(fin, "DP_VONDAT")->setDate(QDate(2030, 1, 1)); // an empty list
    fin->CELLDOUBLECLICK(grid);
    // The transfers raise no message; the currency change and the empty list raise one each, in
    // this order.
    EXPECT_EQ(dialogs.texts(), QStringList({"der Währungswechsel\r\nkann nicht geändert werden!",
                                            "Es wurde keine Buchung ausgewählt!"}));
    // The handler refers to the local list opened, so it must be gone before the test returns.
    ShellHost::unregisterOperation(QStringLiteral("OPENHBUCH"));
}

TEST_F(AccountPagesTest, ConstantGridFontStaysOnResize)
{
    glFontBrowser = true;
    gnFontKonstant = 8;
    TABDW_RECHERCHE* w = command("OPENRECHERCHE");
    auto* fin = page(w, "TAB_RECHERCHE_FINKONTO");
    auto* grid = ctl<STDBBROWSER>(fin, "BB_BUCHDAT");
    const QFont gridFont = grid->font();
    const double width = grid->COLUMNLIST().first()->WIDTH();
    // The window's new size reaches labels and combos through ZOOMFONT. The grid must keep both
    // its font and its column widths, as widths scaled alone would no longer suit the text.
    w->NEFONT = 10;
    fin->ZOOMFONT();
    EXPECT_EQ(ctl<QLabel>(fin, "FT_BA")->font().pointSizeF(), 10);
    EXPECT_EQ(combo(fin, "CB_BA")->font().pointSizeF(), 10);
    EXPECT_TRUE(ctl<QWidget>(fin, "GB_AUSWAHL")->font().bold());
    EXPECT_EQ(grid->font(), gridFont);
    EXPECT_EQ(grid->COLUMNLIST().first()->WIDTH(), width);
    // The flag is global and would otherwise carry over into the next test.
    glFontBrowser = false;
}
