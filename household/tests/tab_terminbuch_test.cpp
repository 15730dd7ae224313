/*
 * Drives the scheduled-bookings page through its form, calling the button methods directly and
 * reading the result from the form texts, the recorded dialogs and the two tables. Scheduled rows
 * are put into goTerminEADB before the page is shown; a successful "Buchen" must add exactly one
 * record to goEADB, so the tests compare LASTREC before and after. Some tests use the page alone,
 * others as a tab of the household window, where switching tabs matters. Messages pile up in the
 * dialogs recorder, so a test that checks them twice clears it in between.
 */
#include "household/tests/entryformfixture.h"

#include "data/servers.h"
#include "household/tab_terminbuch.h"

#include <functional>

class TerminPageTest : public EntryFormTest {
protected:
    void TearDown() override
    {
        // A printer object that is local to a test body is already destroyed when TearDown runs,
        // so no pointer to it may stay registered for the next test.
        JournalReportPrinter::setInstance(nullptr);
        // As a member of the derived fixture the page would outlive the base teardown if it were
        // not released here first.
        termin.reset();
        EntryFormTest::TearDown();
    }
    // The page is held by termin, so a test can drop it with termin.reset() and open a fresh one
    // on changed rows.
    TAB_TERMINBUCH& openTermin() { return openOn(termin); }
    // The household book switched to the scheduled-bookings tab.
    TAB_TERMINBUCH& showTermin() { return showTab<TAB_TERMINBUCH>(QStringLiteral("TAB_TERMINBUCH"), false); }
    // Adds an income row to the scheduled table only. A daysAhead of 0 is due today and can be
    // booked at once; positive values lie in the future.
    void scheduled(double betrag, int daysAhead)
    {
        addRow(*goTerminEADB, {{"BA", "E"}, {"Datum", today.addDays(daysAhead)}, {"HG", "01"}, {"UG", "01"},
                               {"KTO", "101"}, {"Betrag", betrag}, {"WE", "EUR"}});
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
        // With no scheduled row at all the button reports the missing data instead of booking.
        p.PB_BUCHEN();
        EXPECT_EQ(shownTexts(), QStringList{ScheduledBookings::noDataText()});
        // The page opened on the empty table is given up, so that the next openTermin starts with
        // the row added below. Clearing the dialogs keeps the first message out of the final
        // check.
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
    // The only row has been booked, so the page reports that no more are left, a different text
    // from the one for a table that was empty from the start.
    EXPECT_EQ(shownTexts(), QStringList{ScheduledBookings::noMoreDataText()});
}

// A booking refused for its input, or a deletion answered No, leaves the
// scheduled booking and the form as the user typed it.
TEST_F(TerminPageTest, WhatIsNotDoneKeepsTheUsersEdits)
{
    // The row carries no quantity, which is what makes "Buchen" refuse it in the first case. The
    // stored -40.0 appears in the form without its sign, as "40,00".
    addRow(*goTerminEADB, {{"BA", "A"}, {"Datum", today.addDays(-1)}, {"HG", "05"}, {"UG", "01"}, {"KTO", "101"},
                           {"Betrag", -40.0}, {"WE", "EUR"}});
    TAB_TERMINBUCH& p = showTermin();
    const struct {
        const char* what;
        std::function<void()> press;
        QStringList told;
    } cases[] = {
        {"Buchen without the quantity", [&] { p.PB_BUCHEN(); }, {"Es fehlt die Mengenangabe"}},
        {"Löschen answered No", [&] { dialogs.answers = {false}; p.PB_ANDERS(); },
         {"Soll die ausgewählte Buchung wirklich gelöscht werden?"}},
    };
    const std::uint32_t journal = goEADB->LASTREC();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loads the stored row again, so the second case starts from "40,00" and not from the
        // "45,00" typed in the first.
        p.FILLBUCHUNGSDATEN();
        ASSERT_EQ(p.oDCSE_BETRAG->text(), "40,00");
        p.oDCCB_BEMERK->setEditText("123456");
        p.oDCSE_BETRAG->setText("45,00");
        dialogs.clear();
        c.press();
        EXPECT_EQ(shownTexts(), c.told);
        EXPECT_EQ(goEADB->LASTREC(), journal);
        // The journal has not grown and the scheduled row is still there: neither half of the move
        // from one table to the other has happened.
        EXPECT_FALSE(bookingrows::isEmpty(*p.gridServer()));
        EXPECT_EQ(p.oDCCB_BEMERK->currentText(), "123456");
        EXPECT_EQ(p.oDCSE_BETRAG->text(), "45,00");
    }
}

// Coming back to a tab re-reads the grid's rows; what was typed in the form
// for the selected row stays, and is what "Buchen" books.
TEST_F(TerminPageTest, ChangingTabsKeepsWhatIsTypedInTheForm)
{
    scheduled(40.0, 0);
    booking("101", today.addDays(-1), "-5,00", {{"HG", "06"}, {"UG", "01"}});
    TAB_TERMINBUCH& t = showTermin();
    auto& j = showTab<TAB_BUCHUNGEN>(QStringLiteral("TAB_BUCHUNGEN"), false);
    // Each page is left for the other and entered again, so the rule is checked in both
    // directions; loaded is the amount shown before anything is typed.
    const struct {
        const char* tab;
        const char* other;
        TAB_BUCHUNG* page;
        const char* loaded;
    } cases[] = {
        {"TAB_TERMINBUCH", "TAB_BUCHUNGEN", &t, "40,00"},
        {"TAB_BUCHUNGEN", "TAB_TERMINBUCH", &j, "5,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        window->SHOW(QString::fromLatin1(c.tab), QVariant());
        ASSERT_EQ(c.page->oDCSE_BETRAG->text(), c.loaded);
        c.page->oDCSE_BETRAG->setText("45,00");
        window->SHOW(QString::fromLatin1(c.other), QVariant());
        window->SHOW(QString::fromLatin1(c.tab), QVariant());
        EXPECT_EQ(c.page->oDCSE_BETRAG->text(), "45,00");
    }
    window->SHOW(QStringLiteral("TAB_TERMINBUCH"), QVariant());
    const std::uint32_t journal = goEADB->LASTREC();
    // The form still holds the "45,00" typed in the first round of the loop. A journal amount of
    // 40,00 would mean that the stored row was booked instead of the form.
    t.PB_BUCHEN();
    ASSERT_EQ(goEADB->LASTREC(), journal + 1) << shownTexts().join(" | ").toStdString();
    EXPECT_EQ(betrag(journal + 1), eur("45,00"));
}

// A scheduled booking changed elsewhere while the form, untouched, showed
// it: coming back to the tab shows it as stored.
TEST_F(TerminPageTest, ChangingTabsShowsAnUntouchedFormAsStoredNow)
{
    scheduled(40.0, 0);
    TAB_TERMINBUCH& t = showTermin();
    ASSERT_EQ(t.oDCSE_BETRAG->text(), "40,00");
    // Writes to the table directly, past the page, which still shows "40,00" until the tab is
    // entered again.
    goTerminEADB->GOTO(goTerminEADB->LASTREC());
    ASSERT_TRUE(goTerminEADB->FIELDPUT("Betrag", 55.0) && goTerminEADB->COMMIT());
    window->SHOW(QStringLiteral("TAB_BUCHUNGEN"), QVariant());
    window->SHOW(QStringLiteral("TAB_TERMINBUCH"), QVariant());
    EXPECT_EQ(t.oDCSE_BETRAG->text(), "55,00");
}

TEST_F(TerminPageTest, ADueDepreciableExpenseIsBookedWithItsUsefulLife)
{
    // The useful life in ND has to pass from the scheduled row through the form into the journal
    // record. The form shows it right-aligned in two places, hence " 5".
    addRow(*goTerminEADB, {{"BA", "A"}, {"Datum", today}, {"HG", "06"}, {"UG", "01"}, {"KTO", "101"},
                           {"Betrag", -900.0}, {"WE", "EUR"}, {"ND", 5}});
    TAB_TERMINBUCH& p = showTermin();
    EXPECT_TRUE(p.oDCCHB_AFA->isChecked());
    EXPECT_EQ(p.oDCSE_ND->text(), " 5");
    const std::uint32_t journal = goEADB->LASTREC();
    p.PB_BUCHEN();
    ASSERT_EQ(goEADB->LASTREC(), journal + 1) << shownTexts().join(" | ").toStdString();
    EXPECT_EQ(bookingText(journal + 1, "ND").toInt(), 5);
}

TEST_F(TerminPageTest, AnEmptyTableSaysSoEachTimeTheTabIsEnteredAndOnBothButtons)
{
    TAB_TERMINBUCH& p = showTermin();
    EXPECT_EQ(window->GETCAPTION(), "Haushaltsbuch Terminbuchung");
    window->SHOW(QStringLiteral("TAB_BUCHUNGEN"), QVariant());
    EXPECT_EQ(window->GETCAPTION(), "Haushaltsbuch Buchungen");
    showTermin();
    // One message for each of the two entries into the empty tab; the two buttons below must add
    // one each as well.
    EXPECT_EQ(shownTexts(), QStringList(2, ScheduledBookings::noDataText()));
    dialogs.clear();
    p.PB_BUCHEN();
    p.PB_ANDERS();
    EXPECT_EQ(shownTexts(), QStringList(2, ScheduledBookings::noDataText()));
    for (const auto& s : dialogs.shown)
        EXPECT_EQ(s.title, "A C H T U N G");
}

TEST_F(TerminPageTest, PrintingHandsTheListToTheReportFromTheCurrentRow)
{
    scheduled(100.0, 5);
    scheduled(200.0, 9);
    TAB_TERMINBUCH& p = showTermin();
    RecordingListPrinter printer;
    // Moves to the second row, so that a report starting at the top would be told apart from one
    // starting at the current record.
    p.SKIPNEXT();
    const std::uint32_t current = p.gridServer()->RECNO();
    ASSERT_EQ(current, 2u);
    p.FILEREPORT(false);
    // The last number of a column is 0 except for the three account columns, where 1, 2 and 3
    // follow the order of the relations checked below: HG, UG, then the finance account.
    EXPECT_EQ(printedListColumns(printer, p, "Terminbuchungen", false, current),
              (QStringList{"2/BA/2/0", "1/Datum/7/0", "3/Beleg/7/0", "4/Sachkonto HG/16/1", "4/Sachkonto UG/16/2",
                           "6/Bemerkung/18/0", "9/Betrag/9/0", "11/WE/3/0", "3/Finanzkonto/16/3", "7/Menge/6/0",
                           "8/ME/4/0"}));
    ASSERT_EQ(printer.requests.size(), 1);
    const JournalReportRequest& r = printer.requests[0];
    ASSERT_EQ(r.relations.size(), 3);
    EXPECT_EQ(r.relations[0].server, goHGDB.get());
    EXPECT_EQ(r.relations[1].server, goUGDB.get());
    EXPECT_EQ(r.relations[2].server, goFinUGDB.get());
}

TEST_F(TerminPageTest, TheVoucherSearchLooksAmongThePagesOwnRows)
{
    // Both vouchers exist in the scheduled table alone, so a search through the journal would find
    // neither. Type and number are stored joined, "KB" and "240200" as "KB240200".
    for (const char* beleg : {"KB240100", "KB240200"})
        addRow(*goTerminEADB, {{"BA", "E"}, {"Datum", today.addDays(3)}, {"HG", "01"}, {"UG", "01"}, {"KTO", "101"},
                               {"Betrag", 10.0}, {"WE", "EUR"}, {"Beleg", beleg}});
    TAB_TERMINBUCH& p = showTermin();
    p.GOTOP();
    p.CHOOSE(p.oDCCB_BELEGART, "KB");
    p.oDCSE_BELEG->setText("240200");
    p.PB_FINDBELEG();
    EXPECT_EQ(p.gridServer()->RECNO(), 2u);
    p.oDCSE_BELEG->setText("240900");
    p.PB_FINDBELEG();
    // A number that does not exist leaves the grid on the row found before.
    EXPECT_EQ(p.gridServer()->RECNO(), 2u);
}
