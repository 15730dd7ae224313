// Field events, buttons, navigation and the budget plan's defaults.
#include "household/tests/entryformfixture.h"

#include "framework/dlg_find.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <vector>

TEST_F(EntryFormTest, FieldEventsAndButtons)
{
    const quint32 first = booking("101", today.addDays(-2), "-1,00", {{"HG", "06"}, {"UG", "01"}});
    const quint32 last = booking("101", today, "-2,00", {{"HG", "06"}, {"UG", "01"}});
    TAB_BUCHUNGEN& p = open();
    // Stepping past either end must leave the grid on the border record: on last when going
    // forward, on first when going back from the top.
    p.SKIPNEXT();
    EXPECT_EQ(p.gridServer()->RECNO(), last);
    p.GOTOP();
    p.SKIPPREVIOUS();
    EXPECT_EQ(p.gridServer()->RECNO(), first);

    p.CHOOSE(p.oDCCB_BELEGART, "KB");
    p.oDCSE_BELEG->setText("2403");
    // The argument false reports that the field lost the focus. With a voucher kind chosen, the
    // short number is filled up with zeros on the right, 2403 to 240300; with the blank kind below
    // it is cleared.
    p.EDITFOCUSCHANGE(p.oDCSE_BELEG, false);
    EXPECT_EQ(p.oDCSE_BELEG->text(), "240300");
    p.CHOOSE(p.oDCCB_BELEGART, " ");
    p.oDCSE_BELEG->setText("2403");
    p.EDITFOCUSCHANGE(p.oDCSE_BELEG, false);
    EXPECT_EQ(p.oDCSE_BELEG->text(), "");

    // The one zero, in the fourth place, takes away the right to add units, so the button answers
    // with a notice.
    gcErlaubnis = QStringLiteral("111011");
    dialogs.clear();
    p.PB_NEUME();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    EXPECT_EQ(dialogs.shown[0].text, "Sie haben zum Hinzufügen von Mengeneinheiten\r\nkeine Berechtigung");
}

TEST_F(EntryFormTest, BudgetPlanDefaultsComeFromTheLatestRow)
{
    // Two plans for the same category 06/01, told apart by Beginn. The later one must win in both
    // fields: 45,00 and 102, not 30,00 and 101.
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

TEST_F(EntryFormTest, LeavingTheAmountEvaluatesItAndEditsReArmThePostingButtons)
{
    TAB_BUCHUNGEN& p = open();
    // Formulas may use the decimal comma: (7 + 3) * 2,5 = 25. One that cannot be evaluated, such
    // as the open 5/ below, stays in the field as typed and brings an error dialog.
    p.oDCSE_BETRAG->setText("(7+3)*2,5");
    p.EDITFOCUSCHANGE(p.oDCSE_BETRAG, false);
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "25,00");
    EXPECT_TRUE(shownTexts().isEmpty());
    p.oDCSE_BETRAG->setText("5/");
    p.EDITFOCUSCHANGE(p.oDCSE_BETRAG, false);
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "5/");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Fehler");

    // Each of these after "Gebucht!" arms both buttons again.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"quantity typed", [&] { p.EDITCHANGE(p.oDCSE_MENGE); }},
        {"date changed", [&] { p.DATETIMESELECTIONCHANGED(); }},
        {"remark left", [&] { p.EDITFOCUSCHANGE(p.oDCCB_BEMERK, false); }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        // The state after a posting is set by hand, so no booking has to be written. It is set
        // anew in each round because the edit before has armed the buttons again.
        p.oCCPB_BUCHEN->setEnabled(false);
        p.oCCPB_ANDERS->setEnabled(false);
        p.oCCPB_BUCHEN->setText("Gebucht!");
        edit();
        EXPECT_TRUE(p.oCCPB_BUCHEN->isEnabled());
        EXPECT_TRUE(p.oCCPB_ANDERS->isEnabled());
        EXPECT_EQ(p.oCCPB_BUCHEN->text(), "Buchen");
    }
}

TEST_F(EntryFormTest, BudgetPlanDefaultsWithoutAutoOnAForeignAccountWithItsPayeeAndAClosedAccount)
{
    addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "007"}, {"Benennung", "Markt"}});
    addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "012"}, {"Benennung", "Bäcker"}});
    for (const char* eak : {"007", "012"})
        addRow(*goEmpZuordDB, {{"BA", "A"}, {"EAK", eak}, {"HG", "06"}, {"UG", "01"}});
    account("103", "0,00");
    // No SEEK comes first, so this relies on account() leaving goFinUGDB on the row of 103.
    EXPECT_TRUE(goFinUGDB->FIELDPUT("SperrDatum", today.addDays(-30))); // closed
    goFinUGDB->COMMIT();
    // The grid row carries payee 007 while the plans name 012, so the payee shown later tells
    // which of the two it came from.
    booking("101", today, "-3,00", {{"HG", "06"}, {"UG", "01"}, {"EAK", "007"}});
    auto plan = [&](const char* ug, bool automatic, const char* kto) {
        addRow(*goBudgetDB, {{"BA", "A"}, {"HG", "06"}, {"UG", ug}, {"Beginn", QDate(2022, 3, 1)},
                             {"Auto", automatic}, {"PlanBetrag", 45.0}, {"KTO", kto}, {"EAK", "012"}});
    };
    // The plans differ in subgroup, Auto and account: 01 leads to the closed account without an
    // amount, 02 to the USD account with one.
    plan("01", false, "103");
    plan("02", true, "401");
    TAB_BUCHUNGEN& p = open(); // loads the booking of 06/01
    p.CHOOSE(p.oDCCB_HGRUPPE, "06");

    // The plan's 45,00 in the base currency shows as 50,00 on the USD account
    // (1 USD = 0,90 EUR).
    p.CHOOSE(p.oDCCB_UGRUPPE, "02");
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_KONTOUG), QStringLiteral("401"));
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "50,00");

    // Without "Auto" no amount, but the closed account and the plan's payee
    // although the grid row carries 007.
    p.CHOOSE(p.oDCCB_UGRUPPE, "01");
    // Subgroup 02 had left 50,00 in the field, so an empty text proves that a plan without Auto
    // clears the amount and does not just skip it. Choosing 01 before 02 would not show this.
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "");
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_KONTOUG), QStringLiteral("103"));
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_EMPFANG), QStringLiteral("012"));
}

TEST_F(EntryFormTest, APayeeNameTypedOverTheChosenEntryIsStoredAsTyped)
{
    addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "007"}, {"Benennung", "Aldi"}});
    addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "012"}, {"Benennung", "Bäcker"}});
    for (const char* eak : {"007", "012"})
        addRow(*goEmpZuordDB, {{"BA", "A"}, {"EAK", eak}, {"HG", "06"}, {"UG", "01"}});
    // r is the newest record, and the LASTREC check below depends on it: a change must leave the
    // count at r, a posting must make it r + 1.
    const quint32 r = booking("101", today, "-5,00", {{"HG", "06"}, {"UG", "01"}, {"EAK", "007"}, {"EAName", "Aldi"}});
    // A null typed or picked skips that step; eak and name are what the written record must hold.
    // An unknown name is stored with an empty key. One from the payee table keeps its key, here
    // 001, even if it is not assigned to the category.
    struct Fall {
        const char* what;
        const char* typed;  // typed over the chosen entry, or nothing
        const char* picked; // payee key chosen afterwards, or none
        bool post;          // "Buchen" instead of "Ändern"
        const char* eak;
        const char* name;
    } const faelle[] = {
        {"untouched", nullptr, nullptr, false, "007", "Aldi"},
        {"a new name", "Metzgerei Maier", nullptr, false, "", "Metzgerei Maier"},
        {"a stored payee outside the list", "Tankstelle", nullptr, false, "001", "Tankstelle"},
        {"an entry picked after typing", "Metzgerei Maier", "012", false, "012", "Bäcker"},
        {"a new name posted", "Metzgerei Maier", nullptr, true, "", "Metzgerei Maier"}, // the last: adds a row
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.what);
        goEADB->GOTO(r);
        // An earlier case has overwritten the payee of r, so it is put back before the form opens.
        ASSERT_TRUE(goEADB->FIELDPUT("EAK", "007") && goEADB->FIELDPUT("EAName", "Aldi") && goEADB->COMMIT());
        TAB_BUCHUNGEN& p = open();
        p.gridServer()->GOTO(r);
        ASSERT_EQ(p.oDCCB_EMPFANG->currentText(), "Aldi");
        if (f.typed) {
            // Key strokes replace the marked text as a user would, without picking another entry
            // from the list. The check after them makes sure that no completion has altered what
            // was typed.
            p.oDCCB_EMPFANG->lineEdit()->selectAll();
            QTest::keyClicks(p.oDCCB_EMPFANG->lineEdit(), QString::fromUtf8(f.typed));
            ASSERT_EQ(p.oDCCB_EMPFANG->currentText(), QString::fromUtf8(f.typed));
        }
        if (f.picked)
            p.CHOOSE(p.oDCCB_EMPFANG, QString::fromLatin1(f.picked));
        // A change writes back into r, a posting appends the next record. The posting case
        // therefore has to stand last: after it the count would no longer equal r for a change.
        const quint32 written = f.post ? r + 1 : r;
        if (f.post)
            p.PB_BUCHEN();
        else
            p.PB_ANDERS();
        ASSERT_EQ(goEADB->LASTREC(), f.post ? r + 1 : r) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(rt::Trim(bookingText(written, "EAK")), f.eak);
        EXPECT_EQ(rt::Trim(bookingText(written, "EAName")), QString::fromUtf8(f.name));
    }
}

TEST_F(EntryFormTest, FuelCategoryOffersTheLatestReadingAndAnOrdinaryOneRestoresTheForm)
{
    // In the fuel category 05/01 the remark holds the odometer reading. Of the two, the later
    // booking's 12500 must be offered.
    booking("101", today.addDays(-9), "-40,00", {{"HG", "05"}, {"UG", "01"}, {"Bemerkung", "12000"}});
    booking("101", today.addDays(-2), "-45,00", {{"HG", "05"}, {"UG", "01"}, {"Bemerkung", "12500"}});
    TAB_BUCHUNGEN& p = open();
    p.CHOOSE(p.oDCCB_HGRUPPE, "05");
    p.CHOOSE(p.oDCCB_UGRUPPE, "01");
    EXPECT_EQ(p.oDCFT_BEMERKUNG->text(), "Km Stand");
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_ME).value_or(QString()).trimmed(), "Liter");
    EXPECT_FALSE(p.oCCPB_BEMNEU->isEnabled());
    EXPECT_FALSE(p.oCCPB_BEMALL->isEnabled());
    EXPECT_EQ(p.oDCCB_BEMERK->currentText(), "12500");

    // The fuel category altered the label, the unit and the two remark buttons. Leaving it must
    // undo all of that, or an ordinary booking would start with Liter and locked buttons.
    p.CHOOSE(p.oDCCB_HGRUPPE, "06");
    p.CHOOSE(p.oDCCB_UGRUPPE, "01");
    EXPECT_EQ(p.oDCFT_BEMERKUNG->text(), "Bemerkung");
    EXPECT_TRUE(p.oCCPB_BEMNEU->isEnabled());
    EXPECT_TRUE(p.oCCPB_BEMALL->isEnabled());
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_ME).value_or(QString()).trimmed(), QString());
}

TEST_F(EntryFormTest, DateSearchUnderTheKindFilterAndTheFindDialogMoveTheGrid)
{
    booking("101", today.addDays(-5), "-1,00", {{"HG", "06"}, {"UG", "01"}});
    booking("101", today.addDays(-4), "2,00", {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}});
    booking("101", today.addDays(-3), "-3,00", {{"HG", "06"}, {"UG", "01"}});
    const quint32 laterIncome = booking("101", today.addDays(-1), "4,00", {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}});
    TAB_BUCHUNGEN& p = open();
    click(p.oDCRB_EINNAHMEN);
    click(p.oDCCHB_BUCHART);
    // This date belongs to the third booking, an expense that the filter hides. The search must go
    // on to the next later income, yesterday's, and not back to the one of four days ago, though
    // that is nearer.
    p.oDCDP_DATUM->setDate(today.addDays(-3));
    p.PB_FINDDATUM();
    EXPECT_EQ(p.gridServer()->RECNO(), laterIncome);

    // Outside split mode "Rest" opens the find dialog; its choice moves the grid.
    click(p.oDCCHB_BUCHART);
    // Runs in place of the modal dialog. The choice is handed over in the global gnFindRecNo, and
    // the result 1 means accepted, 0 cancelled.
    dialogs.onExec = [&](QDialog* d) {
        EXPECT_NE(dynamic_cast<DLG_FIND*>(d), nullptr);
        gnFindRecNo = 2;
        return 1;
    };
    p.PB_REST();
    EXPECT_EQ(dialogs.executed.size(), 1);
    EXPECT_EQ(p.gridServer()->RECNO(), 2u);
    dialogs.onExec = [](QDialog*) { return 0; }; // cancelled: the grid stays
    p.PB_REST();
    EXPECT_EQ(p.gridServer()->RECNO(), 2u);
}

TEST_F(EntryFormTest, InTransferModeTheUnitButtonDrawsTheFromAccountsVoucher)
{
    const QString yy = today.toString("yy");
    TAB_BUCHUNGEN& p = open();
    click(p.oDCRB_UMBUCHUNG);
    // Neither the unit right nor the unit table matter here.
    gcErlaubnis = QStringLiteral("111011");
    // Kept to show at the end that the button added no unit.
    const std::uint32_t units = goMeDB->LASTREC();
    p.CHOOSE(p.oDCCB_BELEGART2, "KA");
    p.oDCSE_BELEG2->clear();
    dialogs.clear();
    p.PB_NEUME();
    // The number is the two-digit year followed by 0010 and goes into the from-account's field,
    // while the other voucher field stays empty. Under the same rights string the button brings a
    // notice in ordinary mode, so the absence of dialogs shows that the unit branch was not taken.
    EXPECT_EQ(p.oDCSE_BELEG2->text(), yy + "0010");
    EXPECT_EQ(p.oDCSE_BELEG->text(), "");
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(" | ").toStdString();

    // Without a from-voucher type: the notice, and no number.
    p.CHOOSE(p.oDCCB_BELEGART2, " ");
    // A leftover number, so that the empty field below proves the button clears it when no kind is
    // chosen.
    p.oDCSE_BELEG2->setText("999");
    dialogs.clear();
    p.PB_NEUME();
    EXPECT_EQ(p.oDCSE_BELEG2->text(), "");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Es wurde keine Belegart ausgewählt!");
    EXPECT_EQ(dialogs.shown[0].title, "A C H T U N G");
    EXPECT_EQ(goMeDB->LASTREC(), units);
}
