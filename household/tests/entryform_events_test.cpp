// Field events, buttons, navigation and the budget plan's defaults.
#include "household/tests/entryformfixture.h"

TEST_F(EntryFormTest, FieldEventsAndButtons)
{
    const quint32 first = booking("101", today.addDays(-2), "-1,00", {{"HG", "06"}, {"UG", "01"}});
    const quint32 last = booking("101", today, "-2,00", {{"HG", "06"}, {"UG", "01"}});
    TAB_BUCHUNGEN& p = open();
    p.SKIPNEXT();
    EXPECT_EQ(p.gridServer()->RECNO(), last);
    p.GOTOP();
    p.SKIPPREVIOUS();
    EXPECT_EQ(p.gridServer()->RECNO(), first);

    p.CHOOSE(p.oDCCB_BELEGART, "KB");
    p.oDCSE_BELEG->setText("2403");
    p.EDITFOCUSCHANGE(p.oDCSE_BELEG, false);
    EXPECT_EQ(p.oDCSE_BELEG->text(), "240300");
    p.CHOOSE(p.oDCCB_BELEGART, " ");
    p.oDCSE_BELEG->setText("2403");
    p.EDITFOCUSCHANGE(p.oDCSE_BELEG, false);
    EXPECT_EQ(p.oDCSE_BELEG->text(), "");

    gcErlaubnis = QStringLiteral("111011");
    dialogs.clear();
    p.PB_NEUME();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    EXPECT_EQ(dialogs.shown[0].text, "Sie haben zum Hinzufügen von Mengeneinheiten\r\nkeine Berechtigung");
}

TEST_F(EntryFormTest, BudgetPlanDefaultsComeFromTheLatestRow)
{
    addRow(*goBudgetDB, {{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"Beginn", QDate(2021, 9, 1)}, {"Auto", true},
                         {"PlanBetrag", 30.0}, {"KTO", "101"}});
    addRow(*goBudgetDB, {{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"Beginn", QDate(2022, 3, 1)}, {"Auto", true},
                         {"PlanBetrag", 45.0}, {"KTO", "102"}});
    TAB_BUCHUNGEN& p = open();
    p.CHOOSE(p.oDCCB_HGRUPPE, "06");
    p.CHOOSE(p.oDCCB_UGRUPPE, "01");
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "45,00");
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_KONTOUG), QStringLiteral("102"));
    EXPECT_EQ(p.oDCFT_BEMERKUNG->text(), "Bemerkung");
}
