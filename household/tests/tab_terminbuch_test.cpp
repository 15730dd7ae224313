#include "household/tests/entryformfixture.h"

#include "data/servers.h"
#include "household/tab_terminbuch.h"

class TerminPageTest : public EntryFormTest {
protected:
    void TearDown() override
    {
        termin.reset();
        EntryFormTest::TearDown();
    }
    TAB_TERMINBUCH& openTermin()
    {
        window = std::make_unique<TABDW_HAUSHALTSBUCH>(nullptr);
        termin = std::make_unique<TAB_TERMINBUCH>(window.get());
        return *termin;
    }
    std::unique_ptr<TAB_TERMINBUCH> termin;
};

TEST_F(TerminPageTest, TheFormIsAdaptedAndADueBookingIsBooked)
{
    {
        // Before a row is loaded (loading switches the kind's mode).
        TAB_TERMINBUCH& p = openTermin();
        EXPECT_FALSE(p.oCCPB_REST->isVisibleTo(&p));
        EXPECT_EQ(p.oCCPB_ANDERS->text(), "Löschen");
        EXPECT_FALSE(p.oDCCHB_SPLITTING->isVisibleTo(&p));
        EXPECT_FALSE(p.oDCCHB_BUCHART->isVisibleTo(&p));
        EXPECT_FALSE(p.oDCRB_EINNAHMEN->isEnabled());
        EXPECT_EQ(p.oDCFT_ZUM->text(), "vom");
        ASSERT_TRUE(p.gridServer());
        EXPECT_EQ(p.oDCBB_BUCHDAT->COLUMNCOUNT(), 15);
        p.PB_BUCHEN();
        EXPECT_EQ(shownTexts(), QStringList{ScheduledBookings::noDataText()});
        termin.reset();
        dialogs.clear();
    }
    addRow(*goTerminEADB, {{"BA", "E"}, {"Datum", today.addDays(-1)}, {"HG", "01"}, {"UG", "01"}, {"KTO", "101"},
                           {"Betrag", 300.0}, {"WE", "EUR"}});
    TAB_TERMINBUCH& p = openTermin();
    p.FILLBUCHUNGSDATEN();
    const std::uint32_t journal = goEADB->LASTREC();
    p.PB_BUCHEN();
    EXPECT_EQ(goEADB->LASTREC(), journal + 1);
    EXPECT_EQ(betrag(journal + 1), eur("300"));
    EXPECT_EQ(shownTexts(), QStringList{ScheduledBookings::noMoreDataText()});
}
