/*
 * Checks the posting of bookings from the draft to the stored rows. A test fills a BookingDraft,
 * hands it to the service, and compares the returned outcome, the message boxes and the rows in
 * the journal, voucher, payee and scheduled tables. A draft dated today or earlier goes to the
 * journal, while a later date first raises a question and then goes to the scheduled table. The
 * recorded boxes pile up across postings, so they are cleared between steps, and answers to
 * questions must be laid ready before the posting starts.
 */
#include "bookingfixture.h"

#include "core/ledger.h"
#include "core/berechnesumme.h"
#include "core/recordreuse.h"
#include "platform/rt/dates.h"

using Status = BookingOutcome::Status;

class PostingTest : public BookingTest {};

TEST_F(PostingTest, ExpenseWithPayeeAndVoucher)
{
    // An income three days earlier gives the expense a balance to build on. It is posted through
    // the service directly instead of the helper.
    service.draft = income("40,00");
    service.draft.datum = today.addDays(-3);
    ASSERT_EQ(service.PB_BUCHEN().status, Status::Posted);

    BookingDraft d = expense("89,90");
    d.hgruppe = "05";
    d.ugruppe = "01";
    d.bemerk = "12345"; // odometer reading of the fuel category
    d.menge = "40";
    d.me = "  Liter";
    d.empfangValue = "001";
    d.empfangText = "Tankstelle";
    d.belegart = "KA";
    d.beleg = "240010";
    const BookingOutcome out = post(d);

    ASSERT_EQ(out.status, Status::Posted) << shownTexts().join("|").toStdString();
    const quint32 r = out.recno;
    EXPECT_EQ(goEADB->LASTREC(), 2u);
    EXPECT_EQ(bookingText(r, "BA"), "A");
    EXPECT_EQ(betrag(r), eur("-89,90"));
    // The account is kept in EUR, so the amount in the base currency is the same.
    EXPECT_EQ(betragBW(r), eur("-89,90"));
    EXPECT_EQ(bookingText(r, "WE"), "EUR");
    EXPECT_EQ(bookingText(r, "BWE"), "EUR");
    EXPECT_EQ(goEADB->FIELDGET("ErfDatum").toDate(), today);
    EXPECT_EQ(bookingText(r, "ID"), "07");
    // The voucher's type and number are stored as one key, KA followed by 240010.
    EXPECT_EQ(bookingText(r, "Beleg"), "KA240010");
    EXPECT_EQ(bookingText(r, "EAK"), "001");
    EXPECT_EQ(rt::Trim(bookingText(r, "EAName")), "Tankstelle");
    EXPECT_EQ(rt::Trim(bookingText(r, "ME")), "Liter");
    EXPECT_EQ(bookingText(r, "HG") + bookingText(r, "UG") + bookingText(r, "KTO"), "0501101");
    EXPECT_EQ(saldo(r), eur("50,10")); // 100,00 + 40,00 - 89,90
    EXPECT_EQ(saldoBW(r), eur("50,10"));

    goBelegDB->SETORDER("Beleg");
    ASSERT_TRUE(goBelegDB->SEEK("KA240010"));
    // The voucher keeps outgoings as a positive sum, although the booking itself is negative.
    EXPECT_EQ(field(*goBelegDB, goBelegDB->RECNO(), "Abgang"), eur("89,90"));
    ASSERT_EQ(goEmpZuordDB->LASTREC(), 1u);
    // One row links the payee 001 to the expense category 05/01, so that the payee can be found by
    // category later.
    EXPECT_EQ(textOf(*goEmpZuordDB, 1, "EAK") + textOf(*goEmpZuordDB, 1, "BA") + textOf(*goEmpZuordDB, 1, "HG")
                  + textOf(*goEmpZuordDB, 1, "UG"),
              "001A0501");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// A payee typed by hand may have no key. The name is then stored with the booking, but no link
// between payee and category is made.
TEST_F(PostingTest, TypedPayeeWithoutKeyAndForeignCurrency)
{
    BookingDraft d = expense("20,00", "401");
    d.kontoHG = "4";
    d.empfangText = "  Kiosk am Eck ";
    d.empfangValue = "   ";
    const BookingOutcome out = post(d);
    ASSERT_EQ(out.status, Status::Posted);
    EXPECT_EQ(betrag(out.recno), eur("-20,00"));
    // The account is in USD: 20,00 at 0,90 are 18,00 in the base currency. The booking keeps both
    // amounts.
    EXPECT_EQ(betragBW(out.recno), eur("-18,00"));
    EXPECT_EQ(bookingText(out.recno, "WE"), "USD");
    EXPECT_EQ(rt::Trim(bookingText(out.recno, "EAName")), "Kiosk am Eck");
    EXPECT_EQ(rt::Trim(bookingText(out.recno, "EAK")), "");
    EXPECT_EQ(goEmpZuordDB->LASTREC(), 0u);

    // A name typed as stored finds the payee's key.
    d = income("5,00");
    // Here the draft gives just the name and the service finds the key. Key 001 is the employer
    // among incomes and the filling station among expenses, so a key has meaning only together
    // with the kind.
    d.empfangText = "Arbeitgeber";
    const BookingOutcome byName = post(d);
    EXPECT_EQ(bookingText(byName.recno, "EAK"), "001");
    EXPECT_EQ(goEmpZuordDB->LASTREC(), 1u);
}

TEST_F(PostingTest, TransferInOneCurrency)
{
    const quint32 before = booking("301", today.addDays(-1), "10,00", {{"BA", "E"}});
    // The row was added directly, without a running balance; it is computed here so that the
    // transfer has 10,00 to start from on 301.
    EXPECT_TRUE(SALDO_BERECHNE(before));
    BookingDraft d = transfer("102", "301", "250,00");
    // In a transfer the fields ending in 2 hold the voucher of the outgoing half and the plain
    // ones that of the incoming half. The remark goes to the outgoing row and the payee text
    // serves as the remark of the incoming one.
    d.belegart2 = "KA";
    d.beleg2 = "240001";
    d.belegart = "KB";
    d.beleg = "240002";
    d.bemerk = " Sparen";
    d.empfangText = "vom Girokonto";
    const BookingOutcome out = post(d);
    ASSERT_EQ(out.status, Status::Posted) << shownTexts().join("|").toStdString();
    const quint32 n = out.recno;
    ASSERT_EQ(goEADB->LASTREC(), n + 1);

    // Each half names its partner in the category fields: a letter, A for outgoing or E for
    // incoming, then the partner's account number. 301 is thus stored as A3 and 01, and 102 in the
    // other row as E1 and 02.
    EXPECT_EQ(bookingText(n, "BA") + bookingText(n, "KTO") + bookingText(n, "HG") + bookingText(n, "UG"), "U102A301");
    EXPECT_EQ(betrag(n), eur("-250,00"));
    EXPECT_EQ(bookingText(n, "Beleg"), "KA240001");
    EXPECT_EQ(rt::Trim(bookingText(n, "Bemerkung")), "Sparen");
    EXPECT_EQ(saldo(n), eur("250,00"));

    EXPECT_EQ(bookingText(n + 1, "BA") + bookingText(n + 1, "KTO") + bookingText(n + 1, "HG")
                  + bookingText(n + 1, "UG"),
              "U301E102");
    EXPECT_EQ(betrag(n + 1), eur("250,00"));
    EXPECT_EQ(bookingText(n + 1, "Beleg"), "KB240002");
    EXPECT_EQ(rt::Trim(bookingText(n + 1, "Bemerkung")), "vom Girokonto");
    // 10,00 from the day before plus the 250,00 received.
    EXPECT_EQ(saldo(n + 1), eur("260,00"));
    EXPECT_EQ(saldoBW(n + 1), eur("260,00"));
    // The two rows have no common number here; they are recognised as a pair by comparing their
    // booking keys.
    EXPECT_TRUE(ledger::areTransferPartners(ledger::bookingKey(*goEADB, n), ledger::bookingKey(*goEADB, n + 1)));
}

TEST_F(PostingTest, TransferBetweenCurrencies)
{
    // The last argument is the amount received, in the currency of the receiving account.
    const BookingOutcome out = post(transfer("101", "401", "100,00", "107,00"));
    ASSERT_EQ(out.status, Status::Posted);
    EXPECT_EQ(betrag(out.recno), eur("-100,00"));
    EXPECT_EQ(bookingText(out.recno, "WE"), "EUR");
    EXPECT_EQ(betrag(out.recno + 1), eur("107,00"));
    EXPECT_EQ(bookingText(out.recno + 1, "WE"), "USD");
    // 107,00 USD at 0,90 are 96,30. The base amount comes from the rate and not from the 100,00
    // EUR paid out.
    EXPECT_EQ(betragBW(out.recno + 1), eur("96,30"));
}

// Each draft is refused with one message, that of the first check it fails, and nothing is
// written.
TEST_F(PostingTest, FirstFailingCheckWins)
{
    struct Case {
        const char* name;
        std::function<void(BookingDraft&)> change;
        QString text;
    };
    // A selection that is missing and one that is present but blank are caught by different
    // checks, whose texts differ in the final exclamation mark. The first case also has an empty
    // kind and still gets the message about the category, so that check comes earlier.
    const QList<Case> cases{
        {"no category", [](BookingDraft& d) { d.hgruppe.reset(); d.kind = ""; }, "Es wurde kein Sachkonto ausgewählt!"},
        {"group but no account", [](BookingDraft& d) { d.kontoUG.reset(); }, "Es wurde kein Finanzkonto ausgewählt!"},
        {"blank category value", [](BookingDraft& d) { d.ugruppe = "  "; }, "Es wurde kein Sachkonto ausgewählt"},
        {"blank account value", [](BookingDraft& d) { d.kontoUG = "   "; }, "Es wurde kein Finanzkonto ausgewählt"},
        {"zero amount", [](BookingDraft& d) { d.betrag = "0,00"; }, "Der Betrag wurde nicht erfaßt"},
        {"empty amount", [](BookingDraft& d) { d.betrag = ""; }, "Der Betrag wurde nicht erfaßt"},
        {"change-over", [](BookingDraft& d) { d.kind = "W"; },
         "Der Währungswechsel kann nur bei den Stammdaten im Register Finanzkonten erfolgen!"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        BookingDraft d = expense("10,00");
        c.change(d);
        const BookingOutcome out = post(d);
        EXPECT_EQ(out.status, Status::Refused) << c.name;
        ASSERT_EQ(dialogs.shown.size(), 1) << c.name;
        EXPECT_EQ(dialogs.shown[0].text, c.text) << c.name;
        EXPECT_EQ(dialogs.shown[0].title, "A C H T U N G") << c.name;
    }
    // Kind empty with everything selected: only now the booking is missing.
    dialogs.clear();
    service.draft = expense("10,00");
    // The empty kind is tested on the permission check directly, with a complete draft, because
    // otherwise an earlier message would come first.
    EXPECT_FALSE(service.TESTERLAUBNIS("", true, false));
    EXPECT_EQ(shownTexts(), QStringList{"Keine Buchung vorhanden"});

    dialogs.clear();
    EXPECT_EQ(post(transfer("102", "102", "5,00")).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Finanzkonten müssen verschieden sein"});
    dialogs.clear();
    // An empty amount on the receiving side counts as not entered, even though the paying side has
    // one.
    EXPECT_EQ(post(transfer("102", "301", "5,00", "")).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Der Betrag wurde nicht erfaßt"});

    dialogs.clear();
    // The first place of the rights string governs entering bookings; the other rights stay
    // granted.
    gcErlaubnis = "011111";
    EXPECT_EQ(post(expense("10,00")).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Sie haben zum Erfassen der Buchungsdaten\r\nkeine Berechtigung"});
    EXPECT_EQ(goEADB->LASTREC(), 0u);
}

TEST_F(PostingTest, ReconciledAccountsLockNewBookings)
{
    // The fixture keeps its own copy of today, so it is renewed after the clock is set; drafts
    // would otherwise carry the old date.
    clock.setToday(QDate(2023, 8, 1));
    today = clock.today();
    goFinUGDB->SETORDER("FinHGUG");
    ASSERT_TRUE(goFinUGDB->SEEK("301"));
    // Account 301 is reconciled up to and including 30 June, so a booking dated that day is
    // refused and 1 July is the first free day.
    EXPECT_TRUE(goFinUGDB->FIELDPUT("Abgleich", QDate(2023, 6, 30)));
    goFinUGDB->COMMIT();

    BookingDraft d = transfer("102", "301", "20,00");
    d.datum = QDate(2023, 6, 30);
    EXPECT_EQ(post(d).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Konto wegen Salden-Abgleich gesperrt"});
    // The from-account locks as well.
    dialogs.clear();
    EXPECT_EQ(post(transfer("301", "102", "20,00")).status, Status::Posted);
    d = transfer("301", "102", "20,00");
    d.datum = QDate(2023, 6, 1);
    EXPECT_EQ(post(d).status, Status::Refused);

    dialogs.clear();
    d = transfer("102", "301", "20,00");
    // The day after the reconciliation date, on the same accounts as the first refusal.
    d.datum = QDate(2023, 7, 1);
    EXPECT_EQ(post(d).status, Status::Posted);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(PostingTest, FutureTransferBecomesAScheduledPair)
{
    // Fills the scheduled table with old expenses and marks the given rows as deleted. The rows
    // carry payee, quantity and tax fields on purpose: a transfer leaves these empty, so remains
    // would show when a row is reused.
    auto termin = [&](int rows, QList<quint32> deleted) {
        for (int i = 0; i < rows; ++i)
            addRow(*goTerminEADB, {{"KTO", "101"}, {"BA", "A"}, {"Datum", today.addDays(30 + i)},
                                   {"Bemerkung", "alt"}, {"EAName", "Tankstelle"}, {"EAK", "001"}, {"Menge", "40"},
                                   {"ME", "Liter"}, {"STKZ", "101"}, {"ND", 3}});
        for (quint32 r : deleted) {
            goTerminEADB->GOTO(r);
            goTerminEADB->DELETE();
        }
        goTerminEADB->COMMIT();
    };
    // The free rows 2 and 5 do not lie next to each other. A transfer needs two neighbouring rows,
    // so it is appended as 7 and 8.
    termin(6, {2, 5});
    BookingDraft d = transfer("102", "301", "75,00");
    d.datum = today.addDays(7);
    // Each account's voucher: the outgoing half the from-account's.
    d.belegart2 = "KB";
    d.beleg2 = "240010";
    d.belegart = "BK";
    d.beleg = "240010";
    d.bemerk = "von Giro";
    d.empfangText = "auf Spar";

    // Answering no to the question about the date ends the posting without a row.
    dialogs.answers = {false};
    EXPECT_EQ(post(d).status, Status::Declined);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Question);
    EXPECT_EQ(dialogs.shown[0].text, "Ist das Datum " + rt::DTOC(d.datum) + " korrekt ?\r\ndann erfolgt Terminbuchung");
    EXPECT_EQ(goTerminEADB->LASTREC(), 6u);

    dialogs.answers = {true};
    BookingOutcome out = post(d);
    EXPECT_EQ(out.status, Status::Scheduled);
    EXPECT_EQ(out.recno, 7u);
    EXPECT_EQ(goTerminEADB->LASTREC(), 8u);
    // The halves follow the journal's pattern, with the outgoing one first: account 102 names 3..
    // as its partner, and account 301 names 1..
    EXPECT_EQ(textOf(*goTerminEADB, 7, "HG") + textOf(*goTerminEADB, 7, "KTO"), "A3102");
    EXPECT_EQ(field(*goTerminEADB, 7, "Betrag"), eur("-75,00"));
    EXPECT_EQ(textOf(*goTerminEADB, 8, "HG") + textOf(*goTerminEADB, 8, "KTO"), "E1301");
    EXPECT_EQ(field(*goTerminEADB, 8, "Betrag"), eur("75,00"));
    EXPECT_EQ(rt::Trim(textOf(*goTerminEADB, 8, "WE")), "EUR");
    EXPECT_EQ(textOf(*goTerminEADB, 7, "Beleg"), "KB240010");
    EXPECT_EQ(textOf(*goTerminEADB, 8, "Beleg"), "BK240010");
    // Each half keeps its account's remark, as in the journal.
    EXPECT_EQ(rt::Trim(textOf(*goTerminEADB, 7, "Bemerkung")), "von Giro");
    EXPECT_EQ(rt::Trim(textOf(*goTerminEADB, 8, "Bemerkung")), "auf Spar");
    EXPECT_EQ(goEADB->LASTREC(), 0u);

    // Two neighbouring free rows are reused.
    for (quint32 r : {2u, 5u}) {
        // Rows 2 and 5 are taken back into use and 3 and 4 freed instead, which makes two free
        // neighbours.
        goTerminEADB->GOTO(r);
        goTerminEADB->RECALL();
    }
    goTerminEADB->GOTO(3);
    goTerminEADB->DELETE();
    goTerminEADB->GOTO(4);
    goTerminEADB->DELETE();
    goTerminEADB->COMMIT();
    dialogs.answers = {true};
    out = post(d);
    EXPECT_EQ(out.recno, 3u);
    // The deleted rows still count towards the record number, so an unchanged 8 proves that the
    // pair went into rows 3 and 4.
    EXPECT_EQ(goTerminEADB->LASTREC(), 8u);
    goTerminEADB->GOTO(3);
    EXPECT_FALSE(goTerminEADB->DELETED());
    EXPECT_EQ(textOf(*goTerminEADB, 3, "HG"), "A3");
    EXPECT_EQ(textOf(*goTerminEADB, 4, "HG"), "E1");
    // Zero means that no deleted row is left.
    EXPECT_EQ(firstDeletedRecord(*goTerminEADB), 0u);
    // Nothing of the deleted bookings shows through the fields a transfer leaves out.
    for (quint32 r : {3u, 4u}) {
        SCOPED_TRACE(r);
        for (const char* f : {"EAName", "EAK", "Menge", "ME", "STKZ"})
            EXPECT_EQ(rt::Trim(textOf(*goTerminEADB, r, f)), "") << f;
        EXPECT_EQ(textOf(*goTerminEADB, r, "ND").toInt(), 0);
    }
}

TEST_F(PostingTest, ScheduledExpenseAndIncome)
{
    BookingDraft d = expense("12,50");
    d.datum = today.addDays(1);
    d.empfangValue = "001";
    d.empfangText = "Tankstelle";
    d.belegart = " ";
    d.beleg = "123";
    d.afa = true;
    d.nd = "5";
    // Tomorrow's date raises the question about the date, which is answered with yes here.
    dialogs.defaultAnswer = true;
    const BookingOutcome out = post(d);
    ASSERT_EQ(out.status, Status::Scheduled);
    EXPECT_EQ(field(*goTerminEADB, out.recno, "Betrag"), eur("-12,50"));
    // The key has fixed places, two for the type and six for the number: two blanks, then 123
    // filled up with three blanks.
    EXPECT_EQ(textOf(*goTerminEADB, out.recno, "Beleg"), "  123   ");
    EXPECT_EQ(textOf(*goTerminEADB, out.recno, "EAK"), "001");
    EXPECT_EQ(textOf(*goTerminEADB, out.recno, "ND").toInt(), 5);
    EXPECT_EQ(textOf(*goTerminEADB, out.recno, "ID"), "07");
    EXPECT_EQ(goEADB->LASTREC(), 0u);
}

TEST_F(PostingTest, SplitVoucher)
{
    // Marks the last record before the split. REST adds up the parts booked after it, so it must
    // be set before the first part is posted.
    service.nSplitLastRec = goEADB->LASTREC();
    BookingDraft d = income("25,00");
    d.splitting = true;
    d.summe = "60,00";
    d.belegart = "SB";
    d.beleg = "240001";
    BookingOutcome out = post(d);
    ASSERT_EQ(out.status, Status::Posted);
    EXPECT_FALSE(out.splitEnded);
    // What has been booked so far: 60,00 in total less a rest of 35,00.
    EXPECT_EQ(out.summe2, QString("25,00"));

    // REST reads the total from the service's own draft, so that has to be filled first.
    service.draft = d;
    EXPECT_EQ(service.REST("E"), eur("35,00"));

    // 40,00 exceeds the rest of 35,00 by 5,00 and is refused. The exact rest is accepted and ends
    // the split.
    d.betrag = "40,00";
    dialogs.clear();
    EXPECT_EQ(post(d).status, Status::Refused);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Die Summe der Splittbuchung wurde überzogen");
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");

    d.betrag = "35,00";
    out = post(d);
    EXPECT_EQ(out.status, Status::Posted);
    EXPECT_TRUE(out.splitEnded);
    EXPECT_EQ(goEADB->LASTREC(), 2u);

    // The voucher type SB needs split mode.
    dialogs.clear();
    // The same draft is now refused for its voucher type alone, which is reserved for split
    // bookings.
    d.splitting = false;
    EXPECT_EQ(post(d).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Die Belegart Splittbuchung ist nur zulässig,\r\nwenn die Checkbox Splittbuchung aktiviert wurde."});
}

TEST_F(PostingTest, SplitChecks)
{
    // The total is checked first, for zero and then for a negative value, and then the rest. A
    // rest below zero, even by one cent, is an overdraft, exactly zero completes the split, and a
    // positive rest leaves it open.
    struct Case {
        const char* summe;
        const char* rest;
        QString message;
        bool completes;
    };
    for (const Case& c : {Case{"0,00", "10,00", "Die Summe der Splittbuchung wurde nicht erfaßt", false},
                          Case{"-5,00", "10,00", "Die Summe der Splittbuchung muß größer Null sein", false},
                          Case{"100,00", "-0,01", "Die Summe der Splittbuchung wurde überzogen", false},
                          Case{"100,00", "0,00", "", true}, Case{"100,00", "20,00", "", false}}) {
        const auto check = service.checkSplit(eur(c.summe), eur(c.rest));
        EXPECT_EQ(check.message, c.message) << c.summe << " " << c.rest;
        EXPECT_EQ(check.completes, c.completes) << c.summe << " " << c.rest;
    }
    // The sum booked so far is the total less the rest: 100,00 - 20,00 = 80,00.
    EXPECT_EQ(service.checkSplit(eur("100,00"), eur("20,00")).summe2, QString("80,00"));
}

// Category 05/01 takes the remark as the odometer reading, so it must be a number, and it needs a
// quantity. The reading is checked first.
TEST_F(PostingTest, FuelCategoryNeedsOdometerAndQuantity)
{
    BookingDraft d = expense("50,00");
    d.hgruppe = "05";
    d.ugruppe = "01";
    d.bemerk = "abc";
    d.menge = "30";
    EXPECT_EQ(post(d).status, Status::Refused);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Es fehlt der Km-Stand");
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");

    dialogs.clear();
    d.bemerk = "45210";
    d.menge = "";
    EXPECT_EQ(post(d).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{"Es fehlt die Mengenangabe"});

    // Another expense category never objects; neither does an income.
    dialogs.clear();
    // The neighbouring category 05/02 shares the group but not the rule. The draft still lacks a
    // quantity and is accepted.
    addRow(*goUGDB, {{"BA", "A"}, {"HG", "05"}, {"UG", "02"}, {"Benennung", "Parken"}});
    d.ugruppe = "02";
    EXPECT_EQ(post(d).status, Status::Posted);
    EXPECT_EQ(goEADB->LASTREC(), 1u);
}

// TEST_EAK looks up a key by the payee's name, and TEST_EMPFANG returns the message to show or an
// empty string if there is no objection.
TEST_F(PostingTest, PayeeChecks)
{
    service.draft = expense("1,00");
    service.draft.empfangText = "Tankstelle";
    service.draft.empfangValue = "";
    EXPECT_EQ(service.TEST_EAK("A"), "001");
    // The name is known but no entry was selected in the list, which has its own message. The name
    // is padded to 20 places in the text.
    EXPECT_EQ(service.TEST_EMPFANG("A"),
              "Der Empfänger Tankstelle          \r\nist nicht in der Auswahlliste enthalten.\r\nWählen Sie erst Alle aus!");
    service.draft.empfangValue = "001";
    EXPECT_EQ(service.TEST_EMPFANG("A"), "");
    // The lookup distinguishes upper and lower case, so this spelling counts as a new payee.
    service.draft.empfangText = "tankstelle";
    EXPECT_EQ(service.TEST_EAK("A"), "");
    EXPECT_EQ(service.TEST_EMPFANG("E"),
              "Der Absender tankstelle          \r\nexistiert noch nicht.\r\nEr muß erst mit Neu erstellt werden!");
    // Both the entry for no payee and an empty field are accepted without a lookup.
    service.draft.empfangText = " ohne Zuordnung";
    EXPECT_EQ(service.TEST_EMPFANG("A"), "");
    service.draft.empfangText = "";
    EXPECT_EQ(service.TEST_EMPFANG("A"), "");
}

// ---- mended faults ----

TEST_F(PostingTest, AnInvalidExpressionWritesNothing)
{
    // The expression cannot be evaluated, so the posting stops with the message for amounts
    // instead of booking zero or a part of it.
    BookingDraft d = expense("2**3");
    EXPECT_EQ(post(d).status, Status::Refused);
    EXPECT_EQ(goEADB->LASTREC(), 0u);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, amountErrorText());

    // A valid expression is evaluated as the focus loss would.
    dialogs.clear();
    d.betrag = "12,5*2";
    const BookingOutcome out = post(d);
    ASSERT_EQ(out.status, Status::Posted);
    // The outcome carries the evaluated amount as text, 12,5*2 = 25,00.
    EXPECT_EQ(out.betragText, "25,00");
    EXPECT_EQ(betrag(out.recno), eur("-25,00"));
}

TEST_F(PostingTest, ACurrencyWithoutRateIsRefusedBeforeAnyWrite)
{
    // The account exists, but its currency JPY has no rate, so no base amount can be computed.
    account("402", "0,00", "JPY");
    const QByteArray before = digest("EADB");
    EXPECT_EQ(post(expense("10,00", "402")).status, Status::Refused);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Für die Währung JPY wurde kein Kurs gefunden!");
    EXPECT_EQ(dialogs.shown[0].title, "A C H T U N G");
    // A transfer into it writes neither half.
    EXPECT_EQ(post(transfer("101", "402", "10,00")).status, Status::Refused);
    EXPECT_EQ(goEADB->LASTREC(), 0u);
    EXPECT_EQ(digest("EADB"), before);
}

TEST_F(PostingTest, AccountsDeletedSinceTheyWereChosenAreRefused)
{
    // The form still offers what the master data deleted meanwhile.
    addRow(*goUGDB, {{"BA", "A"}, {"HG", "03"}, {"UG", "04"}, {"Benennung", "Zeitschriften"}});
    // addRow leaves the table on the new row, which is the one DELETE marks. The account below is
    // removed in the same way.
    ASSERT_TRUE(commitWhole(*goUGDB, goUGDB->DELETE()));
    account("103");
    ASSERT_TRUE(commitWhole(*goFinUGDB, goFinUGDB->DELETE()));
    const QString noCategory = "Es wurde kein Sachkonto ausgewählt", noAccount = "Es wurde kein Finanzkonto ausgewählt";

    struct Case {
        const char* name;
        BookingDraft draft;
        QString text;
    };
    BookingDraft category = expense("20,00"), tax = expense("20,00");
    category.ugruppe = "04";
    category.hgruppe = "03";
    tax.steuerUG = "101";
    const Case cases[] = {
        {"category", category, noCategory},
        {"finance account", expense("20,00", "103"), noAccount},
        {"from-account", transfer("103", "101", "20,00"), noAccount},
        {"to-account", transfer("101", "103", "20,00"), noAccount},
        {"tax account", tax, "Das Steuerkonto gibt es nicht mehr!\r\nBitte neu auswählen."},
    };
    // The question about a later date would be answered with yes. That the refusal is still the
    // sole box shows that the accounts are checked before the question is asked.
    dialogs.defaultAnswer = true;
    const QByteArray journal = digest("EADB"), scheduled = digest("Termin");
    for (const Case& c : cases) {
        // Today leads to the journal and three days ahead to the scheduled table, so both ways are
        // covered.
        for (const int days : {0, 3}) {
            dialogs.clear();
            BookingDraft d = c.draft;
            d.datum = today.addDays(days);
            EXPECT_EQ(post(d).status, Status::Refused) << c.name << days;
            EXPECT_EQ(shownTexts(), QStringList{c.text}) << c.name << days;
        }
    }
    EXPECT_EQ(digest("EADB"), journal);
    EXPECT_EQ(digest("Termin"), scheduled);
    // Nor may a change move a booking there.
    const quint32 r = post(expense("20,00")).recno;
    ASSERT_NE(r, 0u);
    dialogs.clear();
    EXPECT_EQ(change(category, r).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{noCategory});
    // The booking keeps the category 06/01 it was posted with.
    EXPECT_EQ(bookingText(r, "HG") + bookingText(r, "UG"), "0601");
}

// A scheduled row has less room for the amount than a journal row. The minus sign takes one place
// as well, so -1000000,00 is refused where 1000000,00 still fits.
TEST_F(PostingTest, AmountsMustFitTheirFields)
{
    dialogs.defaultAnswer = true;
    BookingDraft d = expense("1000000,00");
    d.datum = today.addDays(5);
    EXPECT_EQ(post(d).status, Status::Refused);
    EXPECT_EQ(shownTexts(), QStringList{BookingService::amountTooLargeText(eur("-1000000,00"))});
    EXPECT_EQ(goTerminEADB->LASTREC(), 0u);

    d = income("1000000,00");
    d.datum = today.addDays(5);
    const BookingOutcome out = post(d);
    ASSERT_EQ(out.status, Status::Scheduled);
    EXPECT_EQ(field(*goTerminEADB, out.recno, "Betrag"), eur("1000000,00"));

    // The journal takes it; a transfer whose incoming half is too large for a
    // scheduled row writes neither half.
    EXPECT_EQ(post(expense("1000000,00")).status, Status::Posted);
    dialogs.clear();
    // The outgoing 10,00 would fit; the incoming 10000000,00 would not. The row count stays at 1,
    // that of the income above.
    d = transfer("101", "301", "10,00", "10000000,00");
    d.datum = today.addDays(5);
    EXPECT_EQ(post(d).status, Status::Refused);
    EXPECT_EQ(goTerminEADB->LASTREC(), 1u);
}

TEST_F(PostingTest, RestCountsFromTheFirstRecordOnAnEmptyJournal)
{
    // Zero stands for an empty journal. There is no record 0 to start from, so counting has to
    // begin with record 1, which is the part of 30,00 posted next: 100,00 - 30,00 = 70,00.
    service.nSplitLastRec = 0;
    BookingDraft d = expense("30,00");
    d.splitting = true;
    d.summe = "100,00";
    ASSERT_EQ(post(d).status, Status::Posted);
    service.draft = d;
    EXPECT_EQ(service.REST("A"), eur("70,00"));
}

// The single part covers the whole total, so the split would be complete. As long as the question
// about the date is answered with no, nothing is stored and split mode must go on.
TEST_F(PostingTest, SplitModeEndsOnlyWhenTheLastPartIsStored)
{
    service.nSplitLastRec = goEADB->LASTREC();
    BookingDraft d = expense("100,00");
    d.splitting = true;
    d.summe = "100,00";
    d.datum = today.addDays(2);
    dialogs.answers = {false};
    BookingOutcome out = post(d);
    EXPECT_EQ(out.status, Status::Declined);
    EXPECT_FALSE(out.splitEnded);

    dialogs.answers = {true};
    out = post(d);
    EXPECT_EQ(out.status, Status::Scheduled);
    // A part stored in the scheduled table ends the split just as one in the journal does.
    EXPECT_TRUE(out.splitEnded);
}
