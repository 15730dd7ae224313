// The entry form's selection reactions, loading of bookings, balances and
// the transfer currency.
#include "household/tests/entryformfixture.h"

#include "data/servers.h"

namespace {

// Adds foreign currencies to the entry-form fixture. A rate row means that MW units of the
// currency cost KursF in the base currency, so JPY with 100 and 0.62 is 0.62 EUR for 100 JPY. The
// first digit of an account number is its finance main group, which is why 501, 601 and 701 need
// the groups 5, 6 and 7.
class LoadingTest : public EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        setRate("USD", 1, 0.8);
        rate("CHF", 1, 0.9);
        rate("JPY", 100, 0.62);
        addRow(*goFinHGDB, {{"HG", "5"}, {"Benennung", "Schweiz"}});
        addRow(*goFinHGDB, {{"HG", "6"}, {"Benennung", "Japan"}});
        addRow(*goFinHGDB, {{"HG", "7"}, {"Benennung", "Sonst"}});
        account("501", "0,00", "CHF");
        account("601", "0,00", "JPY");
        account("701", "0,00", "XYZ"); // a currency without a rate row
    }
    // Sets the rate of a currency, adding its row when the client has none.
    void rate(const char* we, double mw, double kursF)
    {
        goWaehrungDB->SETORDER(QStringLiteral("WaehrungWE"));
        if (goWaehrungDB->SEEK(QString::fromLatin1(we)))
            setRate(we, mw, kursF);
        else
            currency(we, mw, kursF);
    }
    // The currency must have a row already. When it is missing, ASSERT_TRUE leaves only this
    // helper and the calling test runs on.
    void setRate(const char* we, double mw, double kursF)
    {
        goWaehrungDB->SETORDER(QStringLiteral("WaehrungWE"));
        ASSERT_TRUE(goWaehrungDB->SEEK(QString::fromLatin1(we)));
        EXPECT_TRUE(goWaehrungDB->FIELDPUT(QStringLiteral("MW"), mw));
        EXPECT_TRUE(goWaehrungDB->FIELDPUT(QStringLiteral("KursF"), kursF));
        goWaehrungDB->COMMIT();
    }
    // A transfer pair as posting writes it; answers the outgoing half.
    quint32 storedTransfer(const QString& from, const QString& to, const char* out, const char* in,
                           const char* weFrom, const char* weTo)
    {
        // Each half names the other account: HG is the direction letter plus that account's first
        // digit, UG the rest. From 501 to 401 the outgoing row on 501 gets A4/01 and the incoming
        // one on 401 gets E5/01. The incoming half must be written straight after, because the
        // test takes it to be record n + 1. Only the outgoing half carries a voucher number.
        const quint32 n = booking(from, today, out,
                                  {{"BA", "U"}, {"HG", "A" + to.left(1)}, {"UG", to.mid(1)}, {"WE", weFrom},
                                   {"Bemerkung", "raus"}, {"Beleg", "KA" + today.toString("yy") + "0010"}});
        booking(to, today, in,
                {{"BA", "U"}, {"HG", "E" + from.left(1)}, {"UG", from.mid(1)}, {"WE", weTo}, {"Bemerkung", "rein"}});
        return n;
    }
    // Puts the form on a transfer between two accounts.
    void transferForm(TAB_BUCHUNG& p, const QString& from, const QString& to, const QString& amount)
    {
        // The order matters: the kind button refills the lists with finance accounts, a main group
        // comes before its account, and the amount is left last, when both accounts and so both
        // currencies are known.
        click(p.oDCRB_UMBUCHUNG);
        p.CHOOSE(p.oDCCB_HGRUPPE, from.left(1));
        p.CHOOSE(p.oDCCB_UGRUPPE, from);
        p.CHOOSE(p.oDCCB_KONTOHG, to.left(1));
        p.CHOOSE(p.oDCCB_KONTOUG, to);
        leave(p.oDCSE_BETRAG, amount);
    }
    void leave(SLESTANDARD* edit, const QString& text)
    {
        edit->setText(text);
        page->EDITFOCUSCHANGE(edit, false);
    }
    void select(quint32 recno) { page->gridServer()->GOTO(recno); }
};

} // namespace

TEST_F(LoadingTest, LastBalanceIsTheRunningBalanceUpToToday)
{
    // 501 has a booking today and one tomorrow; 101 none at all.
    booking("501", today, "-2345,60", {{"Saldo", -2345.6}, {"WE", "CHF"}});
    booking("501", today.addDays(1), "-10,00", {{"Saldo", -2355.6}, {"WE", "CHF"}});
    booking("701", today.addDays(2), "-1,00", {{"Saldo", -1.0}});
    TAB_BUCHUNGEN& p = open();
    p.LETZTERSALDO(QStringLiteral("101"));
    EXPECT_EQ(p.oDCFT_SALDO->text(), "100,00 EUR");
    EXPECT_EQ(p.oDCFT_SALDOTEXT->text(), "Konto 101");
    p.LETZTERSALDO2(QStringLiteral("501"));
    EXPECT_EQ(p.oDCFT_SALDO2->text(), "-2.345,60 CHF");
    EXPECT_EQ(p.oDCFT_SALDOTEXT2->text(), "Konto 501");
    // Only bookings after today: the opening balance.
    p.LETZTERSALDO(QStringLiteral("701"));
    EXPECT_EQ(p.oDCFT_SALDO->text(), "0,00 XYZ");
    p.LETZTERSALDO(std::nullopt);
    EXPECT_EQ(p.oDCFT_SALDO->text(), " ");
    EXPECT_EQ(p.oDCFT_SALDOTEXT->text(), "Saldo");
}

TEST_F(LoadingTest, TransferProposesTheAmountInTheToCurrency)
{
    TAB_BUCHUNGEN& p = open();
    transferForm(p, "501", "401", "100,00");
    // 100,00 CHF are 100 * 0.9 = 90 EUR, and 90 / 0.8 gives 112,50 USD.
    EXPECT_EQ(p.oDCSE_SUMME->text(), "112,50");
    EXPECT_FALSE(p.oDCSE_SUMME->isReadOnly());
    EXPECT_FALSE(p.oDCSE_SUMME->isHidden());
    EXPECT_EQ(p.oDCFT_VOMFK->text(), "vom FK in CHF");
    EXPECT_EQ(p.oDCFT_SUMME->text(), "zum FK in USD");

    transferForm(p, "101", "601", "10,00");
    // MW counts here: 10 EUR / 0.62 * 100 = 1612.903, rounded to two places.
    EXPECT_EQ(p.oDCSE_SUMME->text(), "1612,90");

    transferForm(p, "101", "102", "10,00");
    // Between accounts of one currency both amounts are equal, so the total repeats the 10,00 and
    // is locked and hidden.
    EXPECT_EQ(p.oDCSE_SUMME->text(), "10,00");
    EXPECT_TRUE(p.oDCSE_SUMME->isReadOnly());
    EXPECT_TRUE(p.oDCSE_SUMME->isHidden());

    // No rate row: no proposal, the field stays open for the amount.
    transferForm(p, "101", "701", "10,00");
    // The 10,00 of the transfer before must not stay behind as if it were a proposal, and the lock
    // set by that transfer has to be lifted.
    EXPECT_EQ(p.oDCSE_SUMME->text(), "");
    EXPECT_FALSE(p.oDCSE_SUMME->isReadOnly());
    // A rate of zero can't be divided by, so it counts like a missing one. The page is open
    // already, which shows that it doesn't go on working with the 0.9 it met before.
    setRate("CHF", 1, 0);
    transferForm(p, "101", "501", "20,00");
    EXPECT_EQ(p.oDCSE_SUMME->text(), "");
}

TEST_F(LoadingTest, StoredTransferKeepsItsToAmountUntilTheAmountChanges)
{
    // 110,00 differs from the 112,50 the rates would give, so a recalculation on loading would be
    // noticed.
    const quint32 n = storedTransfer("501", "401", "-100,00", "110,00", "CHF", "USD");
    TAB_BUCHUNGEN& p = open();
    // Selecting either half has to show the whole transfer the same way round, with 501 as the
    // from-account.
    for (quint32 half : {n, n + 1}) {
        select(half);
        EXPECT_EQ(p.BUCHART(), "U");
        EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_UGRUPPE), QStringLiteral("501")) << half;
        EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_KONTOUG), QStringLiteral("401")) << half;
        EXPECT_EQ(p.oDCSE_BETRAG->text(), "100,00");
        EXPECT_EQ(p.oDCSE_SUMME->text(), "110,00") << half;
        EXPECT_EQ(p.oDCCB_BEMERK->currentText(), "raus");
        EXPECT_EQ(p.oDCCB_EMPFANG->currentText(), "rein");
        EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_BELEGART2), QStringLiteral("KA"));
        EXPECT_EQ(p.oDCSE_BELEG2->text(), today.toString("yy") + "0010");
        EXPECT_EQ(p.oDCCB_BELEGART->currentText(), "kein Beleg");
        EXPECT_FALSE(p.oCCPB_BUCHEN->isEnabled());
    }
    p.CHOOSE(p.oDCCB_BEMERK, "raus");
    EXPECT_EQ(p.oDCSE_SUMME->text(), "110,00");
    p.EDITFOCUSCHANGE(p.oDCSE_BETRAG, false); // left unchanged
    EXPECT_EQ(p.oDCSE_SUMME->text(), "110,00");
    leave(p.oDCSE_BETRAG, "200,00");
    // A changed amount brings the rates in: 200 * 0.9 / 0.8 = 225.
    EXPECT_EQ(p.oDCSE_SUMME->text(), "225,00");
}

TEST_F(LoadingTest, AnUnrelatedNeighbourIsNoPartner)
{
    booking("101", today, "-5,00", {{"HG", "06"}, {"UG", "01"}});
    // E1/01 names 101 as the other account, and the row before is on 101 with the same date. It is
    // still no partner, being an expense on 06/01 and of another amount.
    const quint32 orphan = booking("102", today, "30,00", {{"BA", "U"}, {"HG", "E1"}, {"UG", "01"}});
    TAB_BUCHUNGEN& p = open();
    select(orphan);
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_KONTOUG), QStringLiteral("102"));
    EXPECT_EQ(p.oDCSE_SUMME->text(), "");
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "");
    EXPECT_FALSE(TAB_BUCHUNG::value(p.oDCCB_UGRUPPE).has_value());
    // A form with only one side must not be written back. The digest shows a change to the booking
    // table, and the dialog shows that the refusal was not silent.
    const QByteArray before = digest("EADB");
    p.SETPB_BUCHEN();
    p.PB_ANDERS();
    EXPECT_EQ(digest("EADB"), before);
    EXPECT_FALSE(dialogs.shown.isEmpty());
}

TEST_F(LoadingTest, ExpenseLoadsItsObjectAndFuelMode)
{
    const quint32 object = booking("101", today, "-700,00", {{"HG", "06"}, {"UG", "01"}, {"ND", 7},
                                                               {"Bemerkung", "Herd"}, {"Menge", "1"}, {"ME", "Stück"}});
    // In main group 05 the remark holds the odometer reading, so selecting this row changes the
    // label, proposes litres and turns the two remark buttons off.
    const quint32 fuel = booking("101", today, "-60,00", {{"HG", "05"}, {"UG", "01"}, {"Bemerkung", "12345"}});
    TAB_BUCHUNGEN& p = open();
    select(object);
    EXPECT_TRUE(p.oDCCHB_AFA->isChecked());
    EXPECT_EQ(p.oDCSE_ND->text(), " 7");
    EXPECT_FALSE(p.oDCSE_ND->isHidden());
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "700,00");
    EXPECT_EQ(p.oDCCB_BEMERK->currentText(), "Herd");
    EXPECT_EQ(p.oDCCB_ME->currentText().trimmed(), "Stück");
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_UGRUPPE), QStringLiteral("01"));
    select(fuel);
    EXPECT_EQ(p.oDCFT_BEMERKUNG->text(), "Km Stand");
    EXPECT_EQ(p.oDCCB_ME->currentText().trimmed(), "Liter");
    EXPECT_FALSE(p.oCCPB_BEMALL->isEnabled());
    EXPECT_FALSE(p.oCCPB_BEMNEU->isEnabled());
    EXPECT_FALSE(p.oDCCHB_AFA->isChecked());
    // Going back has to undo the fuel mode, or its label and disabled buttons would stay on an
    // ordinary expense.
    select(object);
    EXPECT_EQ(p.oDCFT_BEMERKUNG->text(), "Bemerkung");
    EXPECT_TRUE(p.oCCPB_BEMALL->isEnabled());

    // The same row on a page whose grid lists the scheduled bookings: the
    // useful life goes with it, to be booked when it falls due.
    addRow(*goTerminEADB, {{"BA", "A"}, {"Datum", today}, {"HG", "06"}, {"UG", "01"}, {"KTO", "101"},
                           {"Betrag", -700.0}, {"ND", 7}});
    TERMINEADB termin;
    ASSERT_TRUE(termin.USED());
    TAB_BUCHUNG other(window.get());
    other.oDCBB_BUCHDAT->USE(&termin, {QStringLiteral("BA"), QStringLiteral("DATUM")});
    termin.GOBOTTOM();
    other.FILLBUCHUNGSDATEN();
    EXPECT_TRUE(other.oDCCHB_AFA->isChecked());
    EXPECT_EQ(other.oDCSE_ND->text(), " 7");
    other.oDCBB_BUCHDAT->UNUSE();
}

TEST_F(LoadingTest, ChangeOverShowsNoKind)
{
    booking("501", today, "-100,00", {{"BA", "W"}, {"HG", "A5"}, {"UG", "01"}, {"WE", "EUR"}, {"Bemerkung", "Wechsel"}});
    booking("501", today, "90,00", {{"BA", "W"}, {"HG", "E5"}, {"UG", "01"}, {"WE", "CHF"}, {"Bemerkung", "Wechsel"}});
    TAB_BUCHUNGEN& p = open();
    window->SHOW();
    // Loading ends on the incoming half, whose own amount is 90,00; the 100,00 expected below
    // therefore has to come from its partner.
    select(goEADB->LASTREC() - 1);
    select(goEADB->LASTREC());
    EXPECT_EQ(window->windowTitle(), "Haushaltsbuch Währungswechsel");
    EXPECT_EQ(p.oDCFT_BUCHART->text(), "Währungswechsel");
    EXPECT_EQ(p.BUCHART(), "W");
    // Kind W has no button of its own, so none of the three may stay checked, and BUCHART() can't
    // be derived from the buttons alone.
    EXPECT_FALSE(p.oDCRB_AUSGABEN->isChecked());
    EXPECT_FALSE(p.oDCRB_EINNAHMEN->isChecked());
    EXPECT_FALSE(p.oDCRB_UMBUCHUNG->isChecked());
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "100,00");
    EXPECT_EQ(p.oDCSE_SUMME->text(), "90,00");
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_UGRUPPE), QStringLiteral("501"));
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_KONTOUG), QStringLiteral("501"));
    EXPECT_EQ(p.oDCCB_BEMERK->currentText(), "Wechsel");
    // A kind button ends the display.
    click(p.oDCRB_AUSGABEN);
    EXPECT_EQ(p.BUCHART(), "A");
}

TEST_F(LoadingTest, SelectionReactions)
{
    TAB_BUCHUNGEN& p = open();
    // A voucher type outside split and transfer mode switches split mode off.
    click(p.oDCCHB_SPLITTING);
    // setChecked() emits no clicked signal, so the box is off while the rest of the form is still
    // laid out for split mode. Choosing a voucher type has to clear that up.
    p.oDCCHB_SPLITTING->setChecked(false); // as if unchecked without its handler
    p.CHOOSE(p.oDCCB_BELEGART, "KB");
    EXPECT_EQ(p.oCCPB_REST->text(), "Find");
    EXPECT_TRUE(p.oDCSE_SUMME->isHidden());
    EXPECT_EQ(p.oDCFT_BELEGART->text(), "KB");
    EXPECT_EQ(p.oDCSE_SUMME2->text(), "0,00");
    p.CHOOSE(p.oDCCB_BELEGART, " ");
    EXPECT_EQ(p.oDCSE_BELEG->text(), "");
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // The same main group again refills nothing.
    p.CHOOSE(p.oDCCB_HGRUPPE, "06");
    p.CHOOSE(p.oDCCB_UGRUPPE, "02");
    p.oDCSE_BETRAG->setText("12,00");
    p.CHOOSE(p.oDCCB_HGRUPPE, "06");
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_UGRUPPE), QStringLiteral("02"));
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "12,00");
    // Another main group takes its defaults: the amount is emptied.
    p.CHOOSE(p.oDCCB_HGRUPPE, "07");
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_UGRUPPE), QStringLiteral("01"));
    EXPECT_EQ(p.oDCSE_BETRAG->text(), "");
    EXPECT_EQ(p.oDCCHB_AFA->text(), "Abschreibung");
}
