/*
 * Rewrites stored bookings and checks what follows in the rest of the ledger: running balances at
 * the old and the new place, base currency amounts, voucher rows and the partner record of a
 * transfer. A test sets up its bookings, keeps their record numbers, hands an edited draft with
 * such a number to the change and reads the tables back. For refusals it compares dialog texts
 * and, in several tests, a snapshot of the records. Dialogs add up, so they are cleared before an
 * exact list of texts is expected. The tables are globals with a current row, so SEEK or GOTO
 * picks what a following FIELDPUT or DELETE works on.
 */
#include "bookingfixture.h"

#include "core/ledger.h"
#include "framework/inifilespec.h"

using Status = BookingOutcome::Status;

class ChangingTest : public BookingTest {
protected:
    // Posts and answers the record number.
    quint32 posted(const BookingDraft& d)
    {
        // EXPECT is used because gtest's ASSERT macros need a void function. A failed posting is
        // reported with the dialog texts, but the test goes on with whatever recno the outcome
        // holds. For a transfer that number is the outgoing half; the incoming one follows it.
        const BookingOutcome out = post(d);
        EXPECT_EQ(out.status, Status::Posted) << shownTexts().join("|").toStdString();
        return out.recno;
    }
    // The raw bytes of every record, to see that nothing changed.
    QList<QVariantList> records() { return fieldValues(*goEADB); }
};

TEST_F(ChangingTest, MovingABookingToAnotherDateRecomputesBothPlaces)
{
    // Opens at zero, so each balance is the sum of the expenses up to that date. As posted: b1
    // -10, b2 -30, b3 -60.
    account("201", "0,00");
    auto exp = [&](int day, const char* betrag) {
        BookingDraft d = expense(betrag, "201");
        d.kontoHG = "2";
        d.datum = QDate(2024, 4, day);
        return d;
    };
    const quint32 b1 = posted(exp(2, "10,00"));
    const quint32 b2 = posted(exp(5, "20,00"));
    const quint32 b3 = posted(exp(10, "30,00"));

    // Later: the bookings between the old and the new date lose its amount.
    ASSERT_EQ(change(exp(8, "10,00"), b1).status, Status::Posted);
    // In date order the account now reads b2 -20, b1 -30, b3 -60. b3 lies after both dates, so its
    // balance must come out unchanged.
    EXPECT_EQ(saldo(b2), eur("-20,00"));
    EXPECT_EQ(saldo(b1), eur("-30,00"));
    EXPECT_EQ(saldo(b3), eur("-60,00"));
    EXPECT_EQ(saldoBW(b3), eur("-60,00"));
    EXPECT_EQ(betragBW(b1), eur("-10,00"));

    // Back, and b3 earlier than all.
    ASSERT_EQ(change(exp(2, "10,00"), b1).status, Status::Posted);
    ASSERT_EQ(change(exp(1, "30,00"), b3).status, Status::Posted);
    // b3 has moved from last to first: -30, then b1 -40, then b2 -60. The balances follow the
    // date, not the record numbers.
    EXPECT_EQ(saldo(b3), eur("-30,00"));
    EXPECT_EQ(saldo(b1), eur("-40,00"));
    EXPECT_EQ(saldo(b2), eur("-60,00"));
}

TEST_F(ChangingTest, ChangingAnAmountShiftsLaterBalancesAndItsVoucher)
{
    // The lambda is called on the spot to give the helper's draft another date. By date, account
    // 102 holds early, r, later.
    const quint32 early = posted([&] { auto d = income("1,00", "102"); d.datum = QDate(2024, 5, 1); return d; }());
    BookingDraft d = income("200,00", "102");
    d.kontoHG = "1";
    d.datum = QDate(2024, 5, 10);
    d.belegart = "KA";
    d.beleg = "240005";
    const quint32 r = posted(d);
    const quint32 later = posted([&] { auto x = expense("50,00", "102"); x.datum = QDate(2024, 5, 20); return x; }());
    const quint32 other = posted(expense("5,00", "101"));
    const Money otherSaldo = saldo(other);
    // Account 102 starts from 500,00: 501 after early, 701 after r, 651 after later.
    ASSERT_EQ(saldo(later), eur("651,00"));

    d.betrag = "180,00";
    ASSERT_EQ(change(d, r).status, Status::Posted);
    EXPECT_EQ(betrag(r), eur("180,00"));
    // early lies before r and must stay. From r on the balance drops by 20,00: 701 to 681 and 651
    // to 631.
    EXPECT_EQ(saldo(early), eur("501,00"));
    EXPECT_EQ(saldo(r), eur("681,00"));
    EXPECT_EQ(saldo(later), eur("631,00"));
    EXPECT_EQ(saldoBW(later), eur("631,00"));
    EXPECT_EQ(saldo(other), otherSaldo);
    EXPECT_EQ(goEADB->FIELDGET("AndDatum").toDate(), QDate());
    goBelegDB->SETORDER("Beleg");
    ASSERT_TRUE(goBelegDB->SEEK("KA240005"));
    EXPECT_EQ(field(*goBelegDB, goBelegDB->RECNO(), "Zugang"), eur("180,00"));

    // Amounts of eleven characters and more are compared in cents.
    d.betrag = "12000000,00";
    // 12000000,00 has exactly eleven characters. The next step to 13000000,00 must be noticed as a
    // new amount; 501 + 13000000 - 50 gives the 13000451 checked below.
    ASSERT_EQ(change(d, r).status, Status::Posted);
    d.betrag = "13000000,00";
    ASSERT_EQ(change(d, r).status, Status::Posted);
    EXPECT_EQ(saldo(later), eur("13000451,00"));
    EXPECT_EQ(saldoBW(later), eur("13000451,00"));
}

TEST_F(ChangingTest, MovingToAnotherCurrencyAccount)
{
    // Account 101 starts at 100,00 and reads 99 after keep, 79 after r, 81 after the last one. r
    // lies in the middle, so taking it out must raise the last balance to 101 and leave the first
    // alone.
    const quint32 keep = posted([&] { auto d = expense("1,00"); d.datum = today.addDays(-5); return d; }());
    const quint32 r = posted([&] { auto d = expense("20,00"); d.datum = today.addDays(-3); return d; }());
    const quint32 after = posted([&] { auto d = income("2,00"); d.datum = today.addDays(-1); return d; }());
    BookingDraft d = expense("20,00", "401");
    d.datum = today.addDays(-3);
    ASSERT_EQ(change(d, r).status, Status::Posted);
    EXPECT_EQ(betrag(r), eur("-20,00"));
    EXPECT_EQ(bookingText(r, "WE"), "USD");
    EXPECT_EQ(bookingText(r, "KTO"), "401");
    // 20 USD at 0,90 are 18,00. Betrag and Saldo stay in the account's currency, the BW values are
    // in the base currency.
    EXPECT_EQ(betragBW(r), eur("-18,00"));
    EXPECT_EQ(saldo(r), eur("-20,00"));
    EXPECT_EQ(saldoBW(r), eur("-18,00"));
    // 101 after the old place no longer contains it.
    EXPECT_EQ(saldo(keep), eur("99,00"));
    EXPECT_EQ(saldo(after), eur("101,00"));
    EXPECT_EQ(saldoBW(after), eur("101,00"));
}

TEST_F(ChangingTest, ARewriteWithoutKeyChangeKeepsTheBaseAmount)
{
    const quint32 r = posted(expense("10,00", "401"));
    // 10 USD at 0,90. Converting again at the 0,5 set below would give -5,00, so a value still at
    // -9,00 proves that the remark change did not reconvert.
    ASSERT_EQ(betragBW(r), eur("-9,00"));
    goWaehrungDB->SETORDER("WaehrungWE");
    ASSERT_TRUE(goWaehrungDB->SEEK("USD"));
    EXPECT_TRUE(goWaehrungDB->FIELDPUT("KursF", 0.5));
    goWaehrungDB->COMMIT();

    BookingDraft d = expense("10,00", "401");
    d.bemerk = "nur die Bemerkung";
    ASSERT_EQ(change(d, r).status, Status::Posted);
    EXPECT_EQ(rt::Trim(bookingText(r, "Bemerkung")), "nur die Bemerkung");
    EXPECT_EQ(betragBW(r), eur("-9,00"));
    EXPECT_EQ(saldoBW(r), eur("-9,00"));

    // A currency whose rate row is gone blocks only changes of the key.
    goWaehrungDB->SEEK("USD");
    // Works on the current row, hence the new SEEK: the change in between may have moved the
    // table.
    goWaehrungDB->DELETE();
    goWaehrungDB->COMMIT();
    d.bemerk = "wieder";
    EXPECT_EQ(change(d, r).status, Status::Posted);
    const auto before = records();
    d.betrag = "11,00";
    dialogs.clear();
    EXPECT_EQ(change(d, r).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Für die Währung USD wurde kein Kurs gefunden!"});
    EXPECT_EQ(records(), before);
}

TEST_F(ChangingTest, ChangingTheKind)
{
    const quint32 r = posted(income("60,00"));
    BookingDraft d = expense("60,00");
    EXPECT_EQ(change(d, r).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Die Buchungsart kann nicht geändert werden!"});

    // The value is accepted in mixed case. It lifts the ban but still asks first: the answer no
    // gives Declined, not Refused, and leaves the records as they were.
    ini->WRITESTRING("Runtime", "BAAnders", "jA");
    dialogs.clear();
    dialogs.answers = {false};
    const auto before = records();
    EXPECT_EQ(change(d, r).status, Status::Declined);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Soll die Buchungsart wirklich geändert werden?");
    EXPECT_EQ(dialogs.shown[0].title, "Buchungsart ändern");
    EXPECT_EQ(records(), before);

    dialogs.answers = {true};
    EXPECT_EQ(change(d, r).status, Status::Posted);
    EXPECT_EQ(bookingText(r, "BA"), "A");
    EXPECT_EQ(betrag(r), eur("-60,00"));
    // The income had brought 101 to 160,00; as an expense of the same size it gives 100 - 60 = 40.
    EXPECT_EQ(saldo(r), eur("40,00"));

    // A transfer never changes its kind.
    const quint32 t = posted(transfer("102", "301", "5,00"));
    dialogs.clear();
    // BAAnders is still on, yet both directions are refused: the incoming half into an expense
    // here, and the expense r into a transfer below.
    EXPECT_EQ(change(expense("5,00"), t + 1).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Die Buchungsart kann nicht geändert werden!"});
    dialogs.clear();
    EXPECT_EQ(change(transfer("101", "301", "60,00"), r).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Die Buchungsart kann nicht geändert werden!"});
}

TEST_F(ChangingTest, RefusalsOfAChange)
{
    const quint32 r = posted(expense("10,00"));
    BookingDraft d = expense("10,00");
    d.datum = today.addDays(1);
    EXPECT_EQ(change(d, r).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Das Buchungsdatum ist fehlerhaft"});

    dialogs.clear();
    EXPECT_EQ(change(expense("10,00"), 0).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Keine Buchung vorhanden"});

    // Reconciled: only fields besides account, amount and date may change.
    goFinUGDB->SETORDER("FinHGUG");
    goFinUGDB->SEEK("101");
    EXPECT_TRUE(goFinUGDB->FIELDPUT("Abgleich", today));
    goFinUGDB->COMMIT();
    d = expense("10,00");
    d.bemerk = "neu";
    dialogs.clear();
    EXPECT_EQ(change(d, r).status, Status::Posted);
    // One cent off the stored 10,00 already counts as a change of amount. The single text expected
    // below also shows that the remark change went through without a dialog.
    d.betrag = "10,01";
    EXPECT_EQ(change(d, r).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Konto wegen Salden-Abgleich gesperrt"});
    EXPECT_EQ(betrag(r), eur("-10,00"));

    // Fuel test under its own title.
    dialogs.clear();
    // Booked on 102, since 101 has just been locked by its reconciliation date.
    const quint32 f = posted(expense("3,00", "102"));
    d = expense("3,00", "102");
    d.hgruppe = "05";
    d.ugruppe = "01";
    EXPECT_EQ(change(d, f).status, Status::Refused);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Eingabefehler");
    EXPECT_EQ(dialogs.shown[0].text, "Es fehlt der Km-Stand");
}

TEST_F(ChangingTest, SplitRestCountsTheBookingsOwnShareBackIn)
{
    // Marks the last record before the split. It must be set before the first part is posted, so
    // that both parts have higher numbers.
    service.nSplitLastRec = goEADB->LASTREC();
    BookingDraft d = expense("40,00");
    d.splitting = true;
    d.summe = "100,00";
    const quint32 r = posted(d);
    posted([&] { auto x = d; x.betrag = "50,00"; return x; }());
    // 40 + 50 of 100 booked; the first part may grow to 50 but not beyond.
    d.betrag = "51,00";
    // Open are 100 - 90 = 10, plus the booking's own 40 makes 50. With 51 the sum would be 101. If
    // the own 40 were not given back, even 50 would be too much; with it, 50 + 50 meets the total
    // and ends the split.
    EXPECT_EQ(change(d, r).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Die Summe der Splittbuchung wurde überzogen"});
    d.betrag = "50,00";
    const BookingOutcome out = change(d, r);
    EXPECT_EQ(out.status, Status::Posted);
    EXPECT_TRUE(out.splitEnded);
}

TEST_F(ChangingTest, ATransferIsChangedFromItsOutgoingHalf)
{
    const quint32 before102 = posted([&] { auto d = income("1,00", "102"); d.datum = today.addDays(-2); return d; }());
    const quint32 n = posted(transfer("102", "301", "250,00"));
    const quint32 after102 = posted(expense("10,00", "102"));
    const quint32 after301 = posted(income("7,00", "301"));
    // 102 stands at 500 + 1 - 250 - 10 = 241 and 301 at 250 + 7 = 257. The change moves another 50
    // across, giving 191 and 307.
    const Money s102 = saldo(after102), s301 = saldo(after301);

    // The incoming half is named here, the outgoing one in the second change below. Either must
    // lead to the same pair, in which n stays the outgoing half.
    ASSERT_EQ(change(transfer("102", "301", "300,00"), n + 1).status, Status::Posted)
        << shownTexts().join("|").toStdString();
    EXPECT_EQ(betrag(n), eur("-300,00"));
    EXPECT_EQ(betrag(n + 1), eur("300,00"));
    EXPECT_EQ(betragBW(n), eur("-300,00"));
    EXPECT_EQ(saldo(after102), s102 - eur("50,00"));
    EXPECT_EQ(saldo(after301), s301 + eur("50,00"));
    EXPECT_EQ(saldoBW(after301), s301 + eur("50,00"));
    EXPECT_EQ(saldo(before102), eur("501,00"));
    EXPECT_TRUE(ledger::areTransferPartners(ledger::bookingKey(*goEADB, n), ledger::bookingKey(*goEADB, n + 1)));

    // The to-account changes: 301 no longer holds it, 401 (USD) does.
    BookingDraft d = transfer("102", "401", "300,00", "330,00");
    // 300,00 leave 102 and 330 USD arrive on 401, which at 0,90 are 297,00 in the base currency.
    d.kontoHG = "4";
    ASSERT_EQ(change(d, n).status, Status::Posted);
    EXPECT_EQ(saldo(after301), eur("7,00"));
    // A half names its partner's account: HG holds A for outgoing or E for incoming plus the first
    // digit, UG the other two. A4 and 01 mean 401.
    EXPECT_EQ(bookingText(n, "HG") + bookingText(n, "UG"), "A401");
    EXPECT_EQ(bookingText(n + 1, "KTO") + bookingText(n + 1, "WE"), "401USD");
    EXPECT_EQ(betragBW(n + 1), eur("297,00"));
}

TEST_F(ChangingTest, ABrokenTransferPairIsRefusedBeforeAnyWrite)
{
    // Record n is an outgoing half whose neighbour is an expense.
    const quint32 n = booking("102", today, "-250,00", {{"BA", "U"}, {"HG", "A3"}, {"UG", "01"}});
    // Position, amounts and account fields fit record n; the kind A instead of U is enough to
    // break the pair.
    booking("301", today, "250,00", {{"BA", "A"}, {"HG", "E1"}, {"UG", "02"}});
    const auto before = records();
    EXPECT_EQ(change(transfer("102", "301", "300,00"), n).status, Status::Refused);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "keine Zugangs Umbuchung");
    EXPECT_EQ(dialogs.shown[0].title, "Daten Fehler");
    EXPECT_EQ(records(), before);

    // A currency change-over pair is no transfer.
    const quint32 w = booking("102", today, "-5,00", {{"BA", "W"}, {"HG", "A1"}, {"UG", "02"}});
    booking("102", today, "5,00", {{"BA", "W"}, {"HG", "E1"}, {"UG", "02"}});
    dialogs.clear();
    const auto beforeW = records();
    // ANDERSUMBUCH takes its input from service.draft. The draft stays in place for the cases
    // below, where just gridRecno or the stored HG changes.
    service.draft = transfer("102", "301", "5,00");
    service.draft.gridRecno = w + 1;
    EXPECT_EQ(service.ANDERSUMBUCH().status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"keine Umbuchung"});
    EXPECT_EQ(records(), beforeW);

    // Record n of kind "U" whose HG does not begin with "A".
    dialogs.clear();
    goEADB->GOTO(n);
    EXPECT_TRUE(goEADB->FIELDPUT("HG", "X3"));
    goEADB->COMMIT();
    service.draft.gridRecno = n;
    EXPECT_EQ(service.ANDERSUMBUCH().status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"kein Abgang bei Umbuchung"});

    // An incoming half in the first record has no outgoing half before it.
    dialogs.clear();
    goEADB->GOTO(n);
    // n is record 1, as four bookings and the LASTREC of 4 below show, so its partner would have
    // to be record 0.
    EXPECT_TRUE(goEADB->FIELDPUT("HG", "E3"));
    goEADB->COMMIT();
    EXPECT_EQ(service.ANDERSUMBUCH().status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"keine Umbuchung"});
    EXPECT_EQ(goEADB->LASTREC(), 4u);
}

TEST_F(ChangingTest, MovingToAnotherVoucherRecomputesBoth)
{
    BookingDraft d = expense("12,00");
    d.belegart = "KB";
    d.beleg = "240010";
    const quint32 r = posted(d);
    BookingDraft other = expense("3,00");
    other.belegart = "KB";
    other.beleg = "240010";
    posted(other);
    // Gives the count of bookings on a voucher and their outgoing sum, or nullopt if the key is
    // not found, so a missing row differs from one with zeros.
    auto row = [&](const char* beleg) -> std::optional<std::pair<int, Money>> {
        goBelegDB->SETORDER("Beleg");
        if (!goBelegDB->SEEK(beleg))
            return std::nullopt;
        return std::pair{goBelegDB->FIELDGET("Pos").toInt(), field(*goBelegDB, goBelegDB->RECNO(), "Abgang")};
    };
    ASSERT_EQ(row("KB240010"), (std::pair{2, eur("15,00")}));

    // Number and amount change together: the old voucher must lose the former 12, not the new 13,
    // and so keeps 15 - 12 = 3.
    d.beleg = "240020";
    d.betrag = "13,00";
    ASSERT_EQ(change(d, r).status, Status::Posted);
    EXPECT_EQ(row("KB240010"), (std::pair{1, eur("3,00")}));
    EXPECT_EQ(row("KB240020"), (std::pair{1, eur("13,00")}));
    EXPECT_EQ(goBelegDB->LASTREC(), 2u);

    // "kein Beleg": the old voucher's row is freed and nothing new is made.
    d.belegart = " ";
    // The draft still carries 240020, but with a blank kind the stored Beleg is emptied too. The
    // key is no longer found although LASTREC still counts two rows.
    ASSERT_EQ(change(d, r).status, Status::Posted);
    EXPECT_EQ(rt::Trim(bookingText(r, "Beleg")), "");
    EXPECT_FALSE(row("KB240020").has_value());
    EXPECT_EQ(goBelegDB->LASTREC(), 2u);
}

// The form loaded a transfer; another window then changed one of its halves.
// "Ändern" writes nothing over it; once the form shows what is stored (or
// after its own change) it changes again.
TEST_F(ChangingTest, ATransferChangedElsewhereSinceTheFormLoadedItIsNotWrittenOver)
{
    // Selected and touched vary separately, so a change in the half that is not selected must be
    // noticed as well.
    const struct {
        const char* what;
        int selected; // 0: outgoing half, 1: incoming half
        int touched;
        const char* field;
        QVariant value;
    } cases[] = {
        {"to-amount, selected from the outgoing half", 0, 1, "Betrag", 40.0},
        {"from-account, selected from the incoming half", 1, 0, "KTO", "101"},
        {"remark of the selected half", 1, 1, "Bemerkung", "Miete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const quint32 n = posted(transfer("102", "301", "25,00"));
        const quint32 selected = n + c.selected;
        // Plays the form loading the booking: the state kept here is what a later change is
        // compared with. It must come before the FIELDPUT, or the foreign value would count as
        // already seen.
        service.remember(selected);
        goEADB->GOTO(n + c.touched);
        ASSERT_TRUE(goEADB->FIELDPUT(QString::fromLatin1(c.field), c.value) && goEADB->COMMIT());
        const auto before = records();
        dialogs.clear();
        const BookingOutcome out = change(transfer("102", "301", "30,00"), selected);
        EXPECT_EQ(out.status, Status::Refused);
        EXPECT_TRUE(out.changedElsewhere);
        EXPECT_EQ(shownTexts(), QStringList{BookingService::changedElsewhereText()});
        EXPECT_EQ(records(), before);

        // Loaded again, the change goes through, and so does the next one.
        service.remember(selected);
        dialogs.clear();
        ASSERT_EQ(change(transfer("102", "301", "30,00"), selected).status, Status::Posted)
            << shownTexts().join("|").toStdString();
        // No remember() precedes this second change, so a successful change must itself renew the
        // kept state. It starts from n even where the incoming half was loaded, so that state has
        // to cover the pair.
        ASSERT_EQ(change(transfer("102", "301", "35,00"), n).status, Status::Posted)
            << shownTexts().join("|").toStdString();
        EXPECT_EQ(betrag(n), eur("-35,00"));
        EXPECT_EQ(betrag(n + 1), eur("35,00"));
    }
}
