/*
 * Changes financial accounts through PB_ANDERSUG of FinanzkontoService: name, bank data, lock
 * date, opening amount and currency. A new currency runs through DLG_WAEHRUNGSWECHSEL, which
 * `dialogs.onExec` operates in the user's place, and adds a pair of "W" bookings to goEADB: one
 * empties the account in the old currency, the other fills it in the new one. Tests add an
 * account, then its bookings, load the draft with select(), alter single fields and call the
 * service. They check the returned KontoAenderung, the boxes and both tables, also when a save is
 * refused or cut off.
 */
#include "stammfixture.h"

#include "data/tests/clientpowercut.h"

#include "core/ledger.h"
#include "masterdata/dlg_waehrungswechsel.h"
#include "framework/slestandard.h"
#include "masterdata/finanzkonto.h"
#include "platform/testing/refusingdisk.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Works on group "1", so account "02" is KTO "102" in the bookings: HG and UG joined.
class KontoAenderungTest : public StammTest {
protected:
    // The base class has to set up first, as the lines after it already write to the tables.
    void SetUp() override
    {
        StammTest::SetUp();
        // A fixed today: the latest change-over date and the entry date 20240720 in the bookings
        // depend on it.
        clock.setToday(QDate(2024, 7, 20));
        // One CHF is worth 0.8 EUR, so a balance of 1000,00 EUR becomes 1000 / 0.8 = 1250,00 CHF
        // in the tests below.
        setRate("CHF", 1, 0.8);
        g1 = add(*goFinHGDB, {{"HG", "1"}, {"Benennung", "Banken"}});
    }
    // `mw` units of the currency are worth `kursF`. Adds the currency or overwrites its rate, so a
    // test may call it for one that already exists.
    void setRate(const QString& we, double mw, double kursF)
    {
        // SEEK searches the order that is set, so the order by currency has to come first. Found
        // or added, the table then stands on the row the FIELDPUTs write to.
        goWaehrungDB->SETORDER("WaehrungWE");
        if (!goWaehrungDB->SEEK(we))
            addRow(*goWaehrungDB, {{"WE", we}, {"Benennung", we}});
        EXPECT_TRUE(goWaehrungDB->FIELDPUT("MW", mw));
        EXPECT_TRUE(goWaehrungDB->FIELDPUT("KursF", kursF));
        goWaehrungDB->COMMIT();
    }
    // The change-over dialog takes its proposal as it stands; `proposal`
    // gets what it showed.
    void takeProposal(QString& proposal)
    {
        // The handler keeps a reference to `proposal`, so the caller's string has to outlive the
        // service call. The proposal is read before PB_OK, and RESULT() is handed back as the
        // outcome of the dialog.
        dialogs.onExec = [&proposal](QDialog* d) {
            proposal = fieldText(d, "SE_SALDONEU");
            auto* dlg = qobject_cast<DLG_WAEHRUNGSWECHSEL*>(d);
            dlg->PB_OK();
            return dlg->RESULT();
        };
    }
    // Writes `anf` as amount and as base amount alike, without converting, also for a foreign
    // currency. Without `abgleich` the date is invalid: the account was never reconciled.
    std::uint32_t account(const QString& ug, const QString& name, const QString& we, double anf,
                          const QDate& abgleich = {})
    {
        return add(*goFinUGDB, {{"HG", "1"}, {"UG", ug}, {"Benennung", name}, {"WE", we}, {"Anf_Betrag", anf},
                                {"Anf_BetrBW", anf}, {"Abgleich", abgleich}});
    }
    // Bookings of account kto with base amounts equal to their amounts and
    // running balances from the ledger.
    void bookings(const QString& kto, const QList<std::pair<QDate, double>>& list)
    {
        std::uint32_t first = 0;
        for (const auto& [d, betrag] : list) {
            // The sign decides the kind: a negative amount is an "A" booking, zero or more an "E"
            // booking.
            const auto r = booking({{"BA", betrag < 0 ? "A" : "E"}, {"KTO", kto}, {"Datum", d}, {"WE", "EUR"},
                                    {"Betrag", betrag}, {"Betrag_BW", betrag}});
            if (!first)
                first = r;
        }
        // The balances are computed once all rows are in, from the record SEEK finds for the
        // account. The account must exist by then, as its opening amount counts: 120 - 75 gives
        // 45, + 40 gives 85.
        goEADB->SETORDER("EAKTO");
        goEADB->SEEK(kto);
        EXPECT_TRUE(SALDO_BERECHNE(goEADB->RECNO()));
    }
    // Selects account `rec` and fills the draft with its stored values.
    void select(std::uint32_t rec)
    {
        // After this the draft asks for no change in name, currency, amount or bank, so a test
        // alters just the field it is about. `kontoNr`, `gesperrt` and `sperrDatum` are not loaded
        // and keep what an earlier step put there.
        svc.auswahl.hg = g1;
        svc.auswahl.ug = rec;
        goFinUGDB->GOTO(rec);
        svc.entwurf.benennungUG = text(*goFinUGDB, "Benennung");
        svc.entwurf.waehrung = text(*goFinUGDB, "WE");
        // The draft holds the amount as the user sees it, with a decimal comma such as "500,00",
        // hence the way through Money.
        svc.entwurf.betrag = Money::fromDouble(goFinUGDB->FIELDGET("Anf_Betrag").toDouble()).toString();
        svc.entwurf.bank = goFinUGDB->FIELDGET("BLZ").toString();
    }
    // Looks for an input field first and takes a label otherwise, since the dialog shows some
    // values as labels. The name has to exist as one of the two.
    static QString fieldText(QDialog* d, const char* name)
    {
        if (auto* e = d->findChild<QLineEdit*>(name))
            return e->text();
        return d->findChild<QLabel*>(name)->text();
    }
    // Setting the text moves no focus, so nothing is evaluated until the test calls PB_OK or
    // EDITFOCUSCHANGE.
    static void setText(QDialog* d, const char* name, const QString& t) { d->findChild<QLineEdit*>(name)->setText(t); }

    FinanzkontoService svc;
    std::uint32_t g1 = 0;
};

// A currency change while the power goes: the client opened after the cut
// has the account in its old currency without the change-over bookings,
// or in the new one with them.
TEST_F(KontoAenderungTest, APowerCutInACurrencyChange)
{
    // Reconciled on 30.06., after the last booking: without that date the service would refuse the
    // new currency and there would be no save to interrupt.
    const auto a = account("02", "Giro", "EUR", 0, QDate(2024, 6, 30));
    bookings("102", {{QDate(2024, 6, 10), 1500.0}, {QDate(2024, 6, 28), -500.0}});
    select(a);
    svc.entwurf.waehrung = "CHF";
    QString proposal;
    takeProposal(proposal);
    // The save is passed in as a function, and the ASSERT in it leaves that function alone, not
    // the test. Bookings and account are the two tables that must agree after the cut.
    clientcut::expectAllOrNothing(dataRoot, root + "images/", {"EADB", "FinUG"}, [&] {
        ASSERT_TRUE(svc.PB_ANDERSUG().gespeichert) << qPrintable(warnings().join(" | "));
    });
}

// Two calls with the same draft: the first is refused for want of a reconciliation, the second
// goes through the dialog and books.
TEST_F(KontoAenderungTest, CurrencyNeedsAReconciliationThenBooksTheChangeOver)
{
    const auto a = account("02", "Giro", "EUR", 0);
    bookings("102", {{QDate(2024, 6, 10), 1500.0}, {QDate(2024, 6, 28), -500.0}});
    select(a);
    svc.entwurf.waehrung = "CHF";
    KontoAenderung r = svc.PB_ANDERSUG();
    EXPECT_FALSE(r.gespeichert);
    // Tells the caller to put the currency field back, with `waehrung` as the value to show there.
    EXPECT_TRUE(r.waehrungZurueck);
    EXPECT_EQ(r.waehrung, "EUR");
    EXPECT_EQ(warnings(), QStringList{"Die Währung des Finanzkontos\r\ndarf erst nach einen Salden-Abgleich\r\n"
                                      "geändert werden"});
    EXPECT_TRUE(dialogs.executed.isEmpty());

    // FIELDPUT writes to the current record, so the table is moved to the account before its
    // reconciliation date is set.
    goFinUGDB->GOTO(a);
    EXPECT_TRUE(goFinUGDB->FIELDPUT("Abgleich", QDate(2024, 6, 30)));
    goFinUGDB->COMMIT();
    dialogs.clear();
    const auto lastBefore = goEADB->LASTREC();
    QStringList seen;
    dialogs.onExec = [&](QDialog* d) {
        auto* dlg = qobject_cast<DLG_WAEHRUNGSWECHSEL*>(d);
        EXPECT_NE(dlg, nullptr);
        // Read before any field is altered, so these are the dialog's own proposals: the day after
        // the reconciliation as date, 1500 - 500 = 1000,00 as old balance and 1250,00 as new one.
        seen << fieldText(d, "SE_ABGLEICH") << fieldText(d, "SE_DATUM") << fieldText(d, "SE_SALDOALT")
             << fieldText(d, "SE_SALDONEU") << fieldText(d, "FT_WEALT") << fieldText(d, "FT_WENEU");
        // One day before the reconciliation, one day after today, and no date. Each gives a box
        // and leaves the dialog open, so the next try can follow.
        for (const char* falsch : {"29.06.2024", "21.07.2024", ""}) {
            setText(d, "SE_DATUM", falsch);
            dlg->PB_OK();
        }
        EXPECT_EQ(goEADB->LASTREC(), lastBefore);
        setText(d, "SE_DATUM", "15.07.2024");
        dlg->PB_OK();
        return dlg->RESULT();
    };
    // The draft still holds "CHF" from the refused call. The new name brings a question of its
    // own, answered below.
    svc.entwurf.benennungUG = "Girokonto";
    dialogs.answers = {true};
    r = svc.PB_ANDERSUG();
    EXPECT_TRUE(r.gespeichert);
    EXPECT_EQ(seen, QStringList({"30.06.2024", "01.07.2024", "1000,00", "1250,00", "EUR", "CHF"}));
    EXPECT_EQ(warnings(), QStringList({"Das Datum ist fehlerhaft!", "Das Datum ist fehlerhaft!",
                                       "Das Datum ist fehlerhaft!", "Der WährungsWechsel wurde gebucht"}));
    ASSERT_EQ(goEADB->LASTREC(), lastBefore + 2);
    const QStringList f = {"BA", "HG", "Datum", "KTO", "WE", "Betrag", "Saldo", "Betrag_BW", "Saldo_BW", "BWE",
                           "ErfDatum", "ID"};
    // mid() skips the bookings that were there before. HG tells the two sides apart, "A" out and
    // "E" in. Both carry the base amount 1000.00, so the account's value in the base currency
    // stays the same, and each Saldo is in its own currency.
    EXPECT_EQ(rows(*goEADB, f).mid(int(lastBefore)),
              QStringList({"W|A|20240715|102|EUR|-1000.00|0.00|-1000.00|0.00|EUR|20240720|01",
                           "W|E|20240715|102|CHF|1250.00|1250.00|1000.00|1000.00|EUR|20240720|01"}));
    goFinUGDB->GOTO(a);
    EXPECT_EQ(text(*goFinUGDB, "WE"), "CHF");
    // The reconciliation moves to the day before the change-over, 15.07. - 1 = 14.07., so the new
    // bookings lie after it.
    EXPECT_EQ(goFinUGDB->FIELDGET("Abgleich").toDate(), QDate(2024, 7, 14));
    EXPECT_EQ(text(*goFinUGDB, "Benennung"), "Girokonto");
}

// The change-over is dated today at the latest: a booking after it would
// keep the old currency and its balance on an account in the new one.
TEST_F(KontoAenderungTest, CurrencyStaysWhileBookingsFollowToday)
{
    const auto a = account("02", "Giro", "EUR", 0, QDate(2024, 6, 30));
    bookings("102", {{QDate(2024, 6, 10), 1500.0}, {QDate(2024, 6, 28), -500.0}, {QDate(2024, 8, 1), -100.0}});
    select(a);
    svc.entwurf.waehrung = "CHF";
    QString proposal;
    // No dialog should open here. If one did, it would be taken over and the snapshots below would
    // differ.
    takeProposal(proposal);
    const auto buchungen = snapshot(*goEADB);
    const auto konten = snapshot(*goFinUGDB);
    const KontoAenderung r = svc.PB_ANDERSUG();
    EXPECT_FALSE(r.gespeichert);
    EXPECT_TRUE(r.waehrungZurueck);
    EXPECT_EQ(r.waehrung, "EUR");
    EXPECT_EQ(warnings(), QStringList{"Die Währung des Finanzkontos\r\ndarf nicht geändert werden,\r\n"
                                      "da Buchungen nach dem heutigen Datum vorliegen!"});
    EXPECT_TRUE(dialogs.executed.isEmpty());
    EXPECT_EQ(snapshot(*goEADB), buchungen);
    EXPECT_EQ(snapshot(*goFinUGDB), konten);
}

TEST_F(KontoAenderungTest, CancelWritesNothingNotEvenTheName)
{
    const auto a = account("02", "Giro", "EUR", 300, QDate(2024, 7, 1));
    // A snapshot of the account table shows any change to it, not just to the fields this test is
    // about.
    const auto before = snapshot(*goFinUGDB);
    select(a);
    svc.entwurf.benennungUG = "Neuer Name";
    svc.entwurf.waehrung = "CHF";
    // Answers the question about the new name with yes. The name is still not saved when the
    // dialog is then cancelled: both changes are written together or not at all.
    dialogs.answers = {true};
    dialogs.onExec = [](QDialog* d) {
        qobject_cast<DLG_WAEHRUNGSWECHSEL*>(d)->PB_ABBRUCH();
        return 0;
    };
    const KontoAenderung r = svc.PB_ANDERSUG();
    EXPECT_FALSE(r.gespeichert);
    EXPECT_TRUE(r.waehrungZurueck);
    EXPECT_EQ(snapshot(*goFinUGDB), before);
    EXPECT_EQ(goEADB->LASTREC(), 0u);
    // Closing the dialog otherwise counts as cancelling too.
    dialogs.onExec = {};
    // The first call used up the queued answer, so the second one needs its own.
    dialogs.answers = {true};
    EXPECT_FALSE(svc.PB_ANDERSUG().gespeichert);
    EXPECT_EQ(snapshot(*goFinUGDB), before);
}

TEST_F(KontoAenderungTest, ARenameLeavesTheBookingsAlone)
{
    const auto a = account("02", "Giro", "EUR", 300);
    bookings("102", {{QDate(2024, 1, 2), -10.0}});
    select(a);
    svc.entwurf.benennungUG = "Neuer Name";
    // The serial shows that the booking table was touched even when its rows read the same as
    // before.
    const quint64 before = goEADB->changeSerial();
    dialogs.answers = {true, true};
    EXPECT_TRUE(svc.PB_ANDERSUG().gespeichert);
    goFinUGDB->GOTO(a);
    EXPECT_EQ(text(*goFinUGDB, "Benennung").trimmed(), "Neuer Name");
    // A discard of the bookings would rebuild all their indexes, and the
    // next posting would write their whole index file.
    EXPECT_EQ(goEADB->changeSerial(), before);
}

TEST_F(KontoAenderungTest, LeavingTheNewBalanceForAbbruchAsksNothing)
{
    const auto a = account("02", "Giro", "EUR", 300, QDate(2024, 7, 1));
    select(a);
    svc.entwurf.waehrung = "CHF";
    // Set by the handler; it stays false if the dialog is not run or the click does not close it.
    bool closed = false;
    dialogs.onExec = [&](QDialog* d) {
        auto* dlg = qobject_cast<DLG_WAEHRUNGSWECHSEL*>(d);
        d->show();
        // Without an active window the field would not hold the focus, and the click would have
        // nothing to take it from.
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        dlg->SE_SALDONEU->setFocus();
        // An unfinished expression. Evaluated on leaving the field it would bring up the error
        // box, which must not happen on the way to the cancel button.
        dlg->SE_SALDONEU->setText("12+(");
        // The click first takes the focus out of the field.
        QTest::mouseClick(dlg->PB_ABBRUCH_BUTTON, Qt::LeftButton);
        closed = !d->isVisible();
        return dlg->RESULT();
    };
    EXPECT_FALSE(svc.PB_ANDERSUG().gespeichert);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(goEADB->LASTREC(), 0u);
}

// The base currency has a rate unit of its own here. 200 XXX x 0.5 = 100, and x 100 gives the base
// amount 10000.00. Back to CHF it is 10000 / 100 / 0.8 = 125.00.
TEST_F(KontoAenderungTest, ChangeOverAmountsFollowTheBaseAmountRule)
{
    setRate("EUR", 100, 1);
    setRate("XXX", 1, 0.5);
    const auto a = account("03", "Alt", "XXX", 200, QDate(2024, 7, 1));
    select(a);
    svc.entwurf.waehrung = "CHF";
    QString proposal;
    takeProposal(proposal);
    ASSERT_TRUE(svc.PB_ANDERSUG().gespeichert);
    const data::CurrencyRate basis = ledger::baseCurrencyRate();
    // Uses the same two conversion functions as expected values, so the dialog must agree with
    // them and not with a formula of its own.
    const Money basisWert = data::baseAmount(Money::fromCents(20000), basis, *ledger::currencyRate("XXX"));
    EXPECT_EQ(basisWert, Money::fromCents(1000000));
    EXPECT_EQ(proposal, data::amountFromBase(basisWert, basis, *ledger::currencyRate("CHF"))->toString());
    EXPECT_EQ(rows(*goEADB, {"Betrag", "Betrag_BW"}), QStringList({"-200.00|-10000.00", "125.00|10000.00"}));
}

// Between two foreign currencies the base value is not rounded to cents on
// the way: 100,05 x 0,9 / 1,1666667 = 77,18 (77,19 through a rounded 90,05).
TEST_F(KontoAenderungTest, ChangeOverProposalIsRoundedOnlyOnce)
{
    setRate("USD", 1, 0.9);
    setRate("GBP", 1, 1.1666667);
    // 100,05 x 0,9 = 90,045 lies on half a cent, so rounding in between would change the last
    // digit of the result.
    const auto a = account("03", "Dollar", "USD", 100.05, QDate(2024, 7, 1));
    select(a);
    svc.entwurf.waehrung = "GBP";
    QString proposal;
    takeProposal(proposal);
    ASSERT_TRUE(svc.PB_ANDERSUG().gespeichert);
    EXPECT_EQ(proposal, "77,18");
    // The old side is booked with the exact balance of the account. Rounding touches the new side
    // alone.
    EXPECT_EQ(rows(*goEADB, {"WE", "Betrag"}), QStringList({"USD|-100.05", "GBP|77.18"}));
}

TEST_F(KontoAenderungTest, ANewCurrencyWithoutARateGivesNoProposal)
{
    setRate("JPY", 1, 0);
    struct Case {
        QString ug, we;
    };
    // "NOK" has no rate row at all, "JPY" a rate of 0.
    for (const Case& c : {Case{"02", "NOK"}, Case{"03", "JPY"}}) {
        SCOPED_TRACE(c.we.toStdString());
        // Each case has an account of its own, so the bookings of one do not count in the balance
        // of the other.
        const QString kto = "1" + c.ug;
        const auto a = account(c.ug, "Konto " + c.we, "EUR", 0, QDate(2024, 6, 30));
        bookings(kto, {{QDate(2024, 6, 10), 1000.0}});
        select(a);
        svc.entwurf.waehrung = c.we;
        // A start value the dialog does not produce: an empty string afterwards must have come
        // from its field.
        QString proposal = "-";
        dialogs.onExec = [&](QDialog* d) {
            auto* dlg = qobject_cast<DLG_WAEHRUNGSWECHSEL*>(d);
            proposal = fieldText(d, "SE_SALDONEU");
            // The user types the new balance himself.
            setText(d, "SE_SALDONEU", "900,00");
            dlg->PB_OK();
            return dlg->RESULT();
        };
        ASSERT_TRUE(svc.PB_ANDERSUG().gespeichert);
        EXPECT_EQ(proposal, "");
        // The base amount of the new side is the old balance, 1000.00, whatever the user typed;
        // without a rate it could not be worked out from 900.00.
        EXPECT_EQ(rows(*goEADB, {"BA", "KTO", "WE", "Betrag", "Saldo", "Betrag_BW"}).filter("W|" + kto),
                  QStringList({"W|" + kto + "|EUR|-1000.00|0.00|-1000.00",
                               "W|" + kto + "|" + c.we + "|900.00|900.00|1000.00"}));
        goFinUGDB->GOTO(a);
        EXPECT_EQ(text(*goFinUGDB, "WE"), c.we);
    }
}

// The account has neither bookings nor an opening amount. No reconciliation is asked for, nothing
// is booked, and the currency changes all the same.
TEST_F(KontoAenderungTest, NothingToChangeOverAndTheAmountExpression)
{
    const auto a = account("05", "Leer", "EUR", 0);
    select(a);
    svc.entwurf.waehrung = "CHF";
    QString shown;
    dialogs.onExec = [&](QDialog* d) {
        auto* dlg = qobject_cast<DLG_WAEHRUNGSWECHSEL*>(d);
        setText(d, "SE_SALDONEU", "1200+50");
        // Stands for leaving the field: the expression is replaced by its result, 1200 + 50 =
        // 1250,00.
        dlg->EDITFOCUSCHANGE();
        shown = fieldText(d, "SE_SALDONEU");
        // Old and new balance are both zero now, the case in which the pair of bookings is left
        // out and a box says so.
        setText(d, "SE_SALDONEU", "0,00");
        dlg->PB_OK();
        return dlg->RESULT();
    };
    EXPECT_TRUE(svc.PB_ANDERSUG().gespeichert);
    EXPECT_EQ(shown, "1250,00");
    EXPECT_EQ(warnings(), QStringList{"Es liegen keine Buchwerte vor,\r\ndeshalb wurde kein WährungsWechsel gebucht"});
    EXPECT_EQ(goEADB->LASTREC(), 0u);
    goFinUGDB->GOTO(a);
    EXPECT_EQ(text(*goFinUGDB, "WE"), "CHF");
}

// Enter in the new balance clicks "Übernahme" before the field loses the
// focus: the typed text itself is evaluated, and an empty or wrong one books
// nothing.
TEST_F(KontoAenderungTest, TheTypedNewBalanceIsEvaluatedOnTakeOver)
{
    // `booked` is the amount in the form the table gives it, with a decimal point. `boxes` lists
    // the texts of all boxes the call may show, in order.
    struct Case {
        QString ug, typed;
        QString booked; // empty: refused
        QStringList boxes;
    };
    const QString error = QStringLiteral("Falsche Eingabe!\r\nKorrektes Beispiel: 3+2*4 + (18-3)/3");
    // A field with just blanks counts as empty, "  " like "". Text that is no expression gets the
    // box with the example instead.
    for (const Case& c : {Case{"02", "1200+50", "1250.00", {"Der WährungsWechsel wurde gebucht"}},
                          Case{"03", "", "", {"Es wurde kein neuer Saldo erfasst!"}},
                          Case{"04", "  ", "", {"Es wurde kein neuer Saldo erfasst!"}},
                          Case{"05", "abc", "", {error}}}) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString kto = "1" + c.ug;
        const auto a = account(c.ug, "Konto " + c.ug, "EUR", 0, QDate(2024, 6, 30));
        bookings(kto, {{QDate(2024, 6, 10), 1000.0}});
        select(a);
        svc.entwurf.waehrung = "CHF";
        dialogs.clear();
        // Taken anew in each round, after the round's own booking, because the accepted case adds
        // two rows.
        const auto lastBefore = goEADB->LASTREC();
        // -1 means that the dialog was not run. PB_OK leaves 1 when it accepts and 0 when it
        // refuses.
        int afterOk = -1;
        dialogs.onExec = [&](QDialog* d) {
            auto* dlg = qobject_cast<DLG_WAEHRUNGSWECHSEL*>(d);
            setText(d, "SE_SALDONEU", c.typed);
            dlg->PB_OK();
            afterOk = dlg->RESULT();
            if (afterOk == 0)
                dlg->PB_ABBRUCH(); // still open: the user gives up
            return dlg->RESULT();
        };
        const bool saved = svc.PB_ANDERSUG().gespeichert;
        EXPECT_EQ(dialogs.texts(), c.boxes);
        goFinUGDB->GOTO(a);
        if (c.booked.isEmpty()) {
            EXPECT_EQ(afterOk, 0);
            EXPECT_FALSE(saved);
            EXPECT_EQ(goEADB->LASTREC(), lastBefore);
            EXPECT_EQ(text(*goFinUGDB, "WE"), "EUR");
        } else {
            EXPECT_EQ(afterOk, 1);
            EXPECT_TRUE(saved);
            EXPECT_EQ(rows(*goEADB, {"BA", "KTO", "WE", "Betrag", "Saldo"}).filter("W|" + kto),
                      QStringList({"W|" + kto + "|EUR|-1000.00|0.00", "W|" + kto + "|CHF|" + c.booked + "|" + c.booked}));
            EXPECT_EQ(text(*goFinUGDB, "WE"), "CHF");
        }
    }
}

TEST_F(KontoAenderungTest, OpeningBalanceRecomputesTheRunningBalances)
{
    // A second account with a booking of its own, as a check: recomputing 104 must leave the
    // balances of 101 and its opening amount alone.
    const auto other = account("01", "Kasse", "EUR", 50);
    bookings("101", {{QDate(2024, 5, 1), -10.0}});
    const auto a = account("04", "Sparbuch", "EUR", 120);
    bookings("104", {{QDate(2024, 5, 2), -75.0}, {QDate(2024, 5, 3), 40.0}});
    const auto otherBookings = rows(*goEADB, {"KTO", "Saldo", "Saldo_BW"}).filter("101|");
    // Together with a new currency it is refused and nothing is written.
    select(account("05", "Neu", "EUR", 10));
    // Taken after the account for this part was added, so the new row is not mistaken for a change
    // by the service.
    const auto before = snapshot(*goFinUGDB);
    svc.entwurf.betrag = "500,00";
    svc.entwurf.waehrung = "CHF";
    KontoAenderung r = svc.PB_ANDERSUG();
    EXPECT_TRUE(r.waehrungZurueck);
    EXPECT_EQ(warnings(), QStringList{"Die gleichzeitige Änderung der Währung\r\nund des Anfangsbetrages des "
                                      "Finanzkontos\r\nist nicht zulässig!"});
    EXPECT_EQ(snapshot(*goFinUGDB), before);
    EXPECT_TRUE(dialogs.executed.isEmpty());

    dialogs.clear();
    // Loads the draft afresh: the refused "CHF" must not stay in it, or the new amount would be
    // refused again.
    select(a);
    svc.entwurf.betrag = "500,00";
    dialogs.answers = {true};
    r = svc.PB_ANDERSUG();
    EXPECT_TRUE(r.gespeichert);
    EXPECT_EQ(questions(), QStringList{"Anfangsbetrag der Finanzkonten Untergruppe wirklich ändern ?"});
    goFinUGDB->GOTO(a);
    EXPECT_DOUBLE_EQ(goFinUGDB->FIELDGET("Anf_Betrag").toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(goFinUGDB->FIELDGET("Anf_BetrBW").toDouble(), 500.0);
    // 500 - 75 = 425 and 425 + 40 = 465: the later balance builds on the one before it, so one new
    // opening amount changes both rows.
    EXPECT_EQ(rows(*goEADB, {"KTO", "Saldo", "Saldo_BW"}).filter("104|"),
              QStringList({"104|425.00|425.00", "104|465.00|465.00"}));
    EXPECT_EQ(rows(*goEADB, {"KTO", "Saldo", "Saldo_BW"}).filter("101|"), otherBookings);
    goFinUGDB->GOTO(other);
    EXPECT_DOUBLE_EQ(goFinUGDB->FIELDGET("Anf_Betrag").toDouble(), 50.0);

    // After a reconciliation the stored amount comes back.
    goFinUGDB->GOTO(a);
    EXPECT_TRUE(goFinUGDB->FIELDPUT("Abgleich", QDate(2024, 6, 30)));
    goFinUGDB->COMMIT();
    dialogs.clear();
    svc.entwurf.betrag = "600";
    r = svc.PB_ANDERSUG();
    EXPECT_FALSE(r.gespeichert);
    EXPECT_TRUE(r.betragZurueck);
    // The stored amount in display form, for the caller to put back in place of the typed "600".
    EXPECT_EQ(r.betrag, "500,00");
    EXPECT_EQ(warnings(), QStringList{"Der Anfangsbetrag des Finanzkontos\r\ndarf nicht mehr geändert werden,\r\n"
                                      "da bereits ein Kontenabgleich erfolgte!"});
}

// The change-over bookings, the account's new currency and its transfer
// categories reach the disk together: a refused table keeps all as they
// were, and no box tells of a change-over.
TEST_F(KontoAenderungTest, ARefusedSaveBooksNoChangeOverAndKeepsTheCurrency)
{
    const auto a = account("02", "Giro", "EUR", 0, QDate(2024, 6, 30));
    bookings("102", {{QDate(2024, 6, 10), 1500.0}, {QDate(2024, 6, 28), -500.0}});
    const auto lastBefore = goEADB->LASTREC();
    const auto buchungen = snapshot(*goEADB);
    const auto konten = snapshot(*goFinUGDB);
    const auto kategorien = snapshot(*goUGDB);
    QString proposal;
    // Each table of the save is refused once. UGDB.DBF holds the transfer categories, which belong
    // to the same save although this test does not rename the account.
    for (const char* refused : {"FinUG.DBF", "EADB.DBF", "UGDB.DBF"}) {
        SCOPED_TRACE(refused);
        dialogs.clear();
        select(a);
        svc.entwurf.waehrung = "CHF";
        takeProposal(proposal);
        {
            // The refusal lasts for this block, so the comparisons and the next round work with a
            // normal disk.
            RefusingDisk disk(RefusingDisk::table(QString::fromLatin1(refused)));
            EXPECT_FALSE(svc.PB_ANDERSUG().gespeichert);
            // Proves that the save got as far as the refused table. Without it the test would also
            // pass if the service had given up earlier for another reason.
            EXPECT_GE(disk.refused(), 1);
        }
        EXPECT_FALSE(warnings().contains("Der WährungsWechsel wurde gebucht"));
        // The appended change-over rows have to be taken back too, not just left empty at the end
        // of the table.
        EXPECT_EQ(goEADB->LASTREC(), lastBefore);
        EXPECT_EQ(snapshot(*goEADB), buchungen);
        EXPECT_EQ(snapshot(*goFinUGDB), konten);
        EXPECT_EQ(snapshot(*goUGDB), kategorien);
    }
    // Nothing stands in the way of the next try.
    dialogs.clear();
    select(a);
    svc.entwurf.waehrung = "CHF";
    takeProposal(proposal);
    ASSERT_TRUE(svc.PB_ANDERSUG().gespeichert);
    EXPECT_EQ(warnings(), QStringList{"Der WährungsWechsel wurde gebucht"});
    // One pair of bookings after four tries: the three refused ones left nothing behind.
    EXPECT_EQ(goEADB->LASTREC(), lastBefore + 2);
    goFinUGDB->GOTO(a);
    EXPECT_EQ(text(*goFinUGDB, "WE"), "CHF");
}

// A new opening balance and the running balances it gives reach the disk
// together: a refused table keeps both as they were.
TEST_F(KontoAenderungTest, ARefusedSaveKeepsTheOpeningBalanceWithItsRunningBalances)
{
    const auto a = account("04", "Sparbuch", "EUR", 120);
    bookings("104", {{QDate(2024, 5, 2), -75.0}, {QDate(2024, 5, 3), 40.0}});
    const QStringList f = {"KTO", "Saldo", "Saldo_BW"};
    const auto salden = rows(*goEADB, f);
    // Fixes the starting point, 120 - 75 = 45 and 45 + 40 = 85, so that unchanged balances below
    // mean these and not zeros.
    ASSERT_EQ(salden, QStringList({"104|45.00|45.00", "104|85.00|85.00"}));
    const auto konten = snapshot(*goFinUGDB);
    for (const char* refused : {"FinUG.DBF", "EADB.DBF"}) {
        SCOPED_TRACE(refused);
        dialogs.clear();
        select(a);
        svc.entwurf.betrag = "500,00";
        dialogs.answers = {true};
        {
            RefusingDisk disk(RefusingDisk::table(QString::fromLatin1(refused)));
            EXPECT_FALSE(svc.PB_ANDERSUG().gespeichert);
            EXPECT_GE(disk.refused(), 1);
        }
        // The user hears of the failed save once, not once for each table.
        EXPECT_EQ(warnings().size(), 1) << warnings().join(" | ").toStdString();
        EXPECT_EQ(rows(*goEADB, f), salden);
        EXPECT_EQ(snapshot(*goFinUGDB), konten);
    }
    dialogs.clear();
    select(a);
    svc.entwurf.betrag = "500,00";
    dialogs.answers = {true};
    ASSERT_TRUE(svc.PB_ANDERSUG().gespeichert);
    EXPECT_EQ(rows(*goEADB, f), QStringList({"104|425.00|425.00", "104|465.00|465.00"}));
    goFinUGDB->GOTO(a);
    EXPECT_DOUBLE_EQ(goFinUGDB->FIELDGET("Anf_Betrag").toDouble(), 500.0);
}

// The account's name, bank code and number are written after the change-over
// bookings and the running balances: one the table would refuse stops the
// change before either is written.
TEST_F(KontoAenderungTest, AFieldTheTableWouldRefuseStopsTheChangeBeforeAnyBooking)
{
    const auto a = account("02", "Giro", "EUR", 100, QDate(2024, 6, 30));
    bookings("102", {{QDate(2024, 6, 10), 1500.0}});
    goFinUGDB->GOTO(a);
    EXPECT_TRUE(goFinUGDB->FIELDPUT("Abgleich", QDate(2024, 6, 30)));
    goFinUGDB->COMMIT();
    const auto rowsBefore = rows(*goEADB, {"KTO", "Betrag", "Saldo", "Saldo_BW"});
    const auto before = snapshot(*goFinUGDB);
    struct Case {
        const char* what;
        const char* name;
        const char* kontoNr;
        const char* refusal;
    };
    // The first value fails on its characters, the second on its length of 13 digits. For the
    // second it is enough that the box names the field.
    const Case cases[] = {
        {"name with a character the table cannot hold", "Giro \u0141\u00f3d\u017a", "",
         "Der Text Giro \u0141\u00f3d\u017a enthält ein Zeichen, das nicht gespeichert werden kann!"},
        {"account number too long", "Giro", "1234567890123", "KontoNr"},
    };
    for (const Case& c : cases) {
        // Both ways that write bookings are tried with each bad field, four runs in all: the new
        // currency adds rows, the new opening amount recomputes them.
        for (const bool newCurrency : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (newCurrency ? ", new currency" : ", new opening amount"));
            dialogs.clear();
            select(a);
            svc.entwurf.benennungUG = QString::fromUtf8(c.name);
            svc.entwurf.kontoNr = QString::fromUtf8(c.kontoNr);
            if (newCurrency)
                svc.entwurf.waehrung = "CHF";
            else
                svc.entwurf.betrag = "200,00";
            // With a yes ready for each question, the change can be stopped by the field alone.
            dialogs.answers = {true, true};
            dialogs.onExec = [](QDialog* d) {
                auto* dlg = qobject_cast<DLG_WAEHRUNGSWECHSEL*>(d);
                dlg->PB_OK();
                return dlg->RESULT();
            };
            EXPECT_FALSE(svc.PB_ANDERSUG().gespeichert);
            // The account is reconciled, which would refuse a new opening amount with a different
            // box. One box about the field means that the fields are checked ahead of that.
            ASSERT_EQ(warnings().size(), 1) << warnings().join(" | ").toStdString();
            EXPECT_TRUE(warnings()[0].contains(QString::fromUtf8(c.refusal))) << warnings()[0].toStdString();
            // The field is checked before the dialog opens, so the user does not fill it in for
            // nothing.
            EXPECT_TRUE(dialogs.executed.isEmpty());
            EXPECT_EQ(rows(*goEADB, {"KTO", "Betrag", "Saldo", "Saldo_BW"}), rowsBefore);
            EXPECT_EQ(snapshot(*goFinUGDB), before);
        }
    }
}

TEST_F(KontoAenderungTest, NameBankAndLockDate)
{
    const auto a = account("01", "Giro", "EUR", 0);
    account("02", "Kasse", "EUR", 0);
    // Added directly because account() writes to group "1". The name is refused below although it
    // belongs to group "2": names are unique across the groups.
    add(*goFinUGDB, {{"HG", "2"}, {"UG", "01"}, {"Benennung", "Depot"}, {"WE", "EUR"}});
    select(a);
    svc.entwurf.benennungUG = "Depot";
    EXPECT_FALSE(svc.PB_ANDERSUG().gespeichert);
    EXPECT_EQ(warnings(), QStringList{"Die Benennung Depot                   \r\nwurde bereits verwendet"});

    // Bank, number and lock date alone are saved without a question.
    dialogs.clear();
    svc.entwurf.benennungUG = "Giro";
    svc.entwurf.bank = "10020030";
    svc.entwurf.kontoNr = "4711";
    svc.entwurf.gesperrt = true;
    svc.entwurf.sperrDatum = QDate(2025, 1, 1);
    EXPECT_TRUE(svc.PB_ANDERSUG().gespeichert);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    goFinUGDB->GOTO(a);
    EXPECT_EQ(text(*goFinUGDB, "BLZ") + "|" + text(*goFinUGDB, "KontoNr"), "10020030|4711");
    EXPECT_EQ(goFinUGDB->FIELDGET("SperrDatum").toDate(), QDate(2025, 1, 1));
    // `sperrDatum` still holds 01.01.2025. Clearing `gesperrt` is what empties the stored date.
    svc.entwurf.gesperrt = false;
    EXPECT_TRUE(svc.PB_ANDERSUG().gespeichert);
    goFinUGDB->GOTO(a);
    EXPECT_FALSE(goFinUGDB->FIELDGET("SperrDatum").toDate().isValid());

    // A booked account asks the longer question; the transfer categories follow.
    booking({{"BA", "A"}, {"KTO", "101"}, {"Betrag", -1.0}});
    svc.entwurf.benennungUG = "Girokonto";
    dialogs.answers = {true};
    EXPECT_TRUE(svc.PB_ANDERSUG().gespeichert);
    EXPECT_EQ(questions(), QStringList{"Das Finanzkonto Girokonto               \r\nwurde bereits verwendet\r\n\r\n"
                                       "Benennung der Untergruppe wirklich ändern ?"});
    // The account has a transfer category on each side: group "A1" or "E1", built from the side
    // and the account's group, and the account's own UG. Both get the new name.
    EXPECT_EQ(rows(*goUGDB, {"BA", "HG", "UG", "Benennung"}).filter("|01|Girokonto"),
              QStringList({"U|A1|01|Girokonto", "U|E1|01|Girokonto"}));
}

} // namespace
