/*
 * Exercises moving rows from the scheduled list (Termin) and the automatic list (AutoEA) into the
 * journal goEADB, one at a time or all in one run. A test writes rows with row() and pair(), puts
 * the server on one of them, lets load() fill service.draft and then calls the page. The page
 * works on two shared things, the draft and the server's position, so load() has to follow a GOTO
 * and precede a booking. Outcomes are read from the journal's new records, the deletion marks on
 * the list and the recorded dialogs. PB_ANDERS deletes a row on the scheduled page but books the
 * whole list on the automatic one.
 */
#include "bookingfixture.h"
#include "data/tests/clientpowercut.h"

#include "core/ledger.h"
#include "data/creators.h"
#include "data/servers.h"
#include "framework/dlgprogress.h"
#include "household/bookingrows.h"
#include "platform/testing/refusingdisk.h"

#include <QWidget>
#include <functional>

namespace {

// Trimmed so that comparisons with a bare "U", "E" or "A" hold whatever blanks pad the field.
QString rowText(table::DBSERVER& s, const char* f) { return rt::Trim(s.FIELDGET(QString::fromLatin1(f)).toString()); }

} // namespace

// Rows of Termin or AutoEA and the form's loading of them, for the
// operations of the scheduled and automatic bookings pages.
class BookingRowsTest : public BookingTest {
protected:
    // The base comes first because it sets up the client and its accounts. A failed ASSERT returns
    // at once and leaves both servers null.
    void SetUp() override
    {
        BookingTest::SetUp();
        ASSERT_TRUE(AUTOEADB_NEU());
        termin = std::make_unique<TERMINEADB>();
        // Both lists run in date order, so GOTOP and the row a page moves on to depend on the
        // dates the tests give, not on the order in which rows were added.
        termin->SETORDER(QStringLiteral("Datum"));
        autoEA = std::make_unique<AUTOEADB>();
        autoEA->SETORDER(QStringLiteral("EADatum"));
    }
    // The two servers are released before the base takes down what lies beneath them.
    void TearDown() override
    {
        termin.reset();
        autoEA.reset();
        BookingTest::TearDown();
    }

    // An expense or income row on `kto`, category 06/01 (01/01 for income).
    quint32 row(table::DBSERVER& s, const char* ba, QDate d, const char* betrag, const char* kto = "101",
                QVariantMap more = {})
    {
        // The amount is stored with the sign it is given: an expense has to be passed as "-12,50",
        // and nothing here turns it round.
        const bool income = QLatin1String(ba) == QLatin1String("E");
        QVariantMap m{{"BA", ba},  {"Datum", d},
                      {"HG", income ? "01" : "06"}, {"UG", "01"},
                      {"KTO", kto}, {"Betrag", QVariant::fromValue(eur(betrag))},
                      {"WE", "EUR"}};
        // Keys in `more` replace the defaults, so {"HG", "05"} turns the usual 06/01 expense into
        // one on the fuel category 05/01.
        m.insert(more);
        addRow(s, m);
        return s.RECNO();
    }
    // A transfer pair from `from` to `to`; answers the outgoing half's record.
    quint32 pair(table::DBSERVER& s, QDate d, const char* betrag, const char* from = "101", const char* to = "102",
                 QDate incomingDate = {})
    {
        // Each half names the other account in HG and UG and holds its own in KTO. For "40,00"
        // from 101 to 102, record n has KTO 101 and -40, record n + 1 has KTO 102 and +40. Tests
        // rely on the halves being adjacent. A different incomingDate gives two halves that the
        // pages don't accept as partners.
        const Money m = eur(betrag);
        addRow(s, {{"BA", "U"}, {"Datum", d}, {"HG", ledger::transferHG(true, to)},
                   {"UG", ledger::transferUG(to)}, {"KTO", from}, {"Betrag", QVariant::fromValue(-m)}, {"WE", "EUR"}});
        const quint32 n = s.RECNO();
        addRow(s, {{"BA", "U"}, {"Datum", incomingDate.isValid() ? incomingDate : d},
                   {"HG", ledger::transferHG(false, from)}, {"UG", ledger::transferUG(from)}, {"KTO", to},
                   {"Betrag", QVariant::fromValue(m)}, {"WE", "EUR"}});
        return n;
    }
    // What the form's loading makes of the row `s` stands on.
    void load(table::DBSERVER& s)
    {
        const std::uint32_t n = s.RECNO();
        const QString ba = rowText(s, "BA");
        const Money betrag = Money::fromDouble(s.FIELDGET("Betrag").toDouble());
        const QDate d = s.FIELDGET("Datum").toDate();
        const QString kto = rowText(s, "KTO");
        BookingDraft draft;
        if (ba == QLatin1String("U")) {
            const QString hg = s.FIELDGET("HG").toString(), ug = s.FIELDGET("UG").toString();
            // Either half must yield the same draft. The outgoing one (KTO 101, -40) gives from =
            // 101 and to = 102 with the sign turned; the incoming one (KTO 102, +40) swaps the
            // roles and keeps the sign. Both end as 101 to 102 over 40.
            const bool out = hg.startsWith('A');
            const QString other = ledger::counterAccount(hg, ug);
            const QString from = out ? kto : other, to = out ? other : kto;
            const Money amount = out ? -betrag : betrag;
            // The "0" only fills the parameter; both amounts are replaced on the next line.
            draft = transfer(from.toLatin1().constData(), to.toLatin1().constData(), "0");
            draft.betrag = draft.summe = amount.toString();
        } else {
            draft = ba == QLatin1String("E") ? income("0", kto.toLatin1().constData())
                                             : expense("0", kto.toLatin1().constData());
            // expense() and income() preset a fixed category, so the row's own has to overwrite
            // it, or a fuel row would be loaded as 06/01.
            draft.hgruppe = s.FIELDGET("HG").toString();
            draft.ugruppe = s.FIELDGET("UG").toString();
            draft.bemerk = rowText(s, "Bemerkung");
            // Drafts hold an expense as a positive amount while the row holds it negative: -40 in
            // the list becomes 40 in the draft.
            draft.betrag = (ba == QLatin1String("A") ? -betrag : betrag).toString();
        }
        draft.datum = d;
        service.draft = draft;
        // The page books the row the server stands on, so loading has to end on the row it started
        // from.
        s.GOTO(n);
    }
    // Moves the server it is given. Tests that go on to check where the grid stands ask
    // goTerminEADB instead, which leaves `termin` where the page put it.
    bool deleted(table::DBSERVER& s, quint32 recno)
    {
        s.GOTO(recno);
        return s.DELETED();
    }
    void lock(const char* kto, QDate abgleich)
    {
        // SEEK searches the active order, so the account order has to be set before looking up
        // `kto`.
        goFinUGDB->SETORDER("FinHGUG");
        ASSERT_TRUE(goFinUGDB->SEEK(kto));
        EXPECT_TRUE(goFinUGDB->FIELDPUT("Abgleich", abgleich));
        goFinUGDB->COMMIT();
    }

    // The lists as the pages see them, with a position of their own apart from the global servers.
    // `owner` is the parent handed to the pages, and the progress dialog can be found among its
    // children.
    std::unique_ptr<TERMINEADB> termin;
    std::unique_ptr<AUTOEADB> autoEA;
    QWidget owner;
};

// ---- scheduled bookings ----

TEST_F(BookingRowsTest, ADueIncomeIsBookedAndItsRowReused)
{
    const quint32 due = row(*termin, "E", today.addDays(-1), "300,00");
    const quint32 later = row(*termin, "A", today.addDays(5), "-12,50");
    termin->GOTOP();
    ASSERT_EQ(termin->RECNO(), due);
    load(*termin);
    // The last record number before the booking is the baseline: a single booking must appear at
    // journal + 1, a transfer at journal + 1 and journal + 2.
    const std::uint32_t journal = goEADB->LASTREC();

    ScheduledBookings page(service, &owner);
    EXPECT_TRUE(page.PB_BUCHEN(*termin));
    ASSERT_EQ(goEADB->LASTREC(), journal + 1);
    EXPECT_EQ(betrag(journal + 1), eur("300"));
    goEADB->GOTO(journal + 1);
    // The journal takes the row's due date, here yesterday, and not the day on which it is booked.
    EXPECT_EQ(goEADB->FIELDGET("Datum").toDate(), today.addDays(-1));
    EXPECT_TRUE(deleted(*goTerminEADB, due));
    EXPECT_EQ(termin->RECNO(), later);
    EXPECT_TRUE(shownTexts().isEmpty());

    // The next future-dated entry takes the freed row.
    const std::uint32_t rows = goTerminEADB->LASTREC();
    BookingDraft d = expense("20,00");
    d.datum = today.addDays(3);
    dialogs.answers = {true};
    EXPECT_EQ(post(d).status, BookingOutcome::Status::Scheduled);
    // Reuse shows in two ways: the table has not grown, and the record marked deleted by the
    // booking above is live again.
    EXPECT_EQ(goTerminEADB->LASTREC(), rows);
    EXPECT_FALSE(deleted(*goTerminEADB, due));
}

TEST_F(BookingRowsTest, TheGridMovesOnAfterBooking)
{
    const quint32 a = row(*termin, "E", today.addDays(-3), "10,00");
    const quint32 b = row(*termin, "E", today.addDays(-2), "20,00");
    const quint32 c = row(*termin, "E", today.addDays(-1), "30,00");
    // Dates are three, two and one days back, so booking `a` leads to `b`. Booking `c` leaves
    // nothing after it, and the grid has to step back to `b` rather than stay at the end of file.
    ScheduledBookings page(service, &owner);

    termin->GOTO(a);
    load(*termin);
    ASSERT_TRUE(page.PB_BUCHEN(*termin));
    EXPECT_EQ(termin->RECNO(), b);

    // The last in date order: the grid stands on the new last row.
    termin->GOTO(c);
    load(*termin);
    ASSERT_TRUE(page.PB_BUCHEN(*termin));
    EXPECT_FALSE(termin->EoF());
    EXPECT_EQ(termin->RECNO(), b);
    EXPECT_TRUE(shownTexts().isEmpty());

    // `b` is the only row left. Booking it still succeeds, and the message about no more data
    // comes in addition to the true result.
    load(*termin);
    ASSERT_TRUE(page.PB_BUCHEN(*termin));
    EXPECT_EQ(shownTexts(), QStringList{ScheduledBookings::noMoreDataText()});
}

TEST_F(BookingRowsTest, AScheduledTransferIsBookedAndDeletedAsAPair)
{
    // The oldest row belongs to neither transfer. It shows that only the pair is removed, and
    // gives the grid a row to fall back on at the end.
    const quint32 first = row(*termin, "E", today.addDays(-5), "1,00");
    const quint32 n = pair(*termin, today.addDays(-1), "40,00");
    const std::uint32_t journal = goEADB->LASTREC();
    ScheduledBookings page(service, &owner);

    // Selected at its incoming half.
    termin->GOTO(n + 1);
    load(*termin);
    ASSERT_TRUE(page.PB_BUCHEN(*termin));
    ASSERT_EQ(goEADB->LASTREC(), journal + 2);
    // Although the incoming half was selected, the outgoing half is written first: -40 at journal
    // + 1, then +40 at journal + 2.
    EXPECT_EQ(bookingText(journal + 1, "HG").left(1), "A");
    EXPECT_EQ(betrag(journal + 1), eur("-40"));
    EXPECT_EQ(betrag(journal + 2), eur("40"));
    EXPECT_TRUE(deleted(*goTerminEADB, n));
    EXPECT_TRUE(deleted(*goTerminEADB, n + 1));
    EXPECT_FALSE(deleted(*goTerminEADB, first));

    // Deleting: No keeps the pair, Yes takes both halves.
    const quint32 m = pair(*termin, today.addDays(2), "5,00");
    termin->GOTO(m);
    dialogs.answers = {false};
    EXPECT_FALSE(page.PB_ANDERS(*termin));
    EXPECT_FALSE(deleted(*goTerminEADB, m));
    EXPECT_FALSE(deleted(*goTerminEADB, m + 1));
    termin->GOTO(m);
    // Clears the question recorded for the "No" round, so that shown.first() below is the one just
    // asked.
    dialogs.clear();
    dialogs.answers = {true};
    EXPECT_TRUE(page.PB_ANDERS(*termin));
    EXPECT_EQ(dialogs.shown.first().text, "Soll die ausgewählte Buchung wirklich gelöscht werden?");
    EXPECT_EQ(dialogs.shown.first().title, "Löschen");
    EXPECT_TRUE(deleted(*goTerminEADB, m));
    EXPECT_TRUE(deleted(*goTerminEADB, m + 1));
    EXPECT_EQ(termin->RECNO(), first);
}

TEST_F(BookingRowsTest, ATransferWithoutItsPartnerIsRefused)
{
    // The halves lie one day apart, which is enough for them not to count as a pair.
    const quint32 n = pair(*termin, today.addDays(-2), "40,00", "101", "102", today.addDays(-1));
    const std::uint32_t journal = goEADB->LASTREC();
    const QByteArray rows = digest("Termin");
    ScheduledBookings page(service, &owner);
    for (quint32 selected : {n, n + 1}) {
        termin->GOTO(selected);
        load(*termin);
        EXPECT_FALSE(page.PB_BUCHEN(*termin));
        termin->GOTO(selected);
        dialogs.answers = {true};
        EXPECT_FALSE(page.PB_ANDERS(*termin));
    }
    // Two halves times two operations make four messages. No deletion question is among them, so
    // the partner is checked before the user is asked, and the prepared answer goes unused.
    EXPECT_EQ(shownTexts(), QStringList(4, bookingrows::missingPartnerText()));
    EXPECT_EQ(goEADB->LASTREC(), journal);
    EXPECT_EQ(digest("Termin"), rows);
}

TEST_F(BookingRowsTest, ScheduledRefusals)
{
    ScheduledBookings page(service, &owner);
    // An empty table.
    termin->GOTOP();
    EXPECT_FALSE(page.PB_BUCHEN(*termin));
    EXPECT_FALSE(page.PB_ANDERS(*termin));
    EXPECT_EQ(shownTexts(), QStringList(2, ScheduledBookings::noDataText()));
    EXPECT_EQ(dialogs.shown.at(0).kind, ui::BoxKind::Info);

    // Dated today, the fuel row is already due, so the date can't be what refuses it further down.
    const quint32 fuel = row(*termin, "A", today, "-40,00", "101", {{"HG", "05"}, {"UG", "01"}});
    const quint32 future = row(*termin, "E", today.addDays(1), "10,00");
    const QByteArray rows = digest("Termin"), journal = digest("EADB");

    // No booking right.
    gcErlaubnis = QStringLiteral("001000");
    dialogs.clear();
    termin->GOTO(fuel);
    load(*termin);
    EXPECT_FALSE(page.PB_BUCHEN(*termin));
    EXPECT_FALSE(page.PB_ANDERS(*termin));
    EXPECT_EQ(shownTexts(), QStringList(2, "Sie haben zum Erfassen der Buchungsdaten\r\nkeine Berechtigung"));
    EXPECT_EQ(dialogs.shown.at(0).title, "A C H T U N G");
    gcErlaubnis = QStringLiteral("111111");

    // The fuel test, then a date not yet due.
    dialogs.clear();
    termin->GOTO(fuel);
    load(*termin);
    service.draft.hgruppe = "05";
    EXPECT_FALSE(page.PB_BUCHEN(*termin));
    termin->GOTO(future);
    load(*termin);
    EXPECT_FALSE(page.PB_BUCHEN(*termin));
    EXPECT_EQ(shownTexts(), (QStringList{"Es fehlt der Km-Stand", "Das Buchungsdatum ist noch nicht fällig"}));
    EXPECT_EQ(dialogs.shown.at(0).title, "Eingabefehler");
    // Unchanged file digests show that none of the refusals wrote to the list or the journal,
    // which a record count alone would not prove.
    EXPECT_EQ(digest("Termin"), rows);
    EXPECT_EQ(digest("EADB"), journal);
}

// ---- automatic bookings ----

TEST_F(BookingRowsTest, BookingATransferRowTakesThePair)
{
    const quint32 first = row(*autoEA, "E", today.addDays(-9), "50,00");
    const quint32 n = pair(*autoEA, today.addDays(-3), "25,00");
    const std::uint32_t journal = goEADB->LASTREC();
    AutoBookings page(service, &owner);

    autoEA->GOTO(n);
    load(*autoEA);
    // The automatic page answers with the kind of the booked row, here "U", and with an empty
    // string when nothing was booked.
    EXPECT_EQ(page.PB_BUCHEN(*autoEA), "U");
    // The pair was last in date order, so the grid falls back to the older income.
    EXPECT_EQ(autoEA->RECNO(), first);
    ASSERT_EQ(goEADB->LASTREC(), journal + 2);
    EXPECT_EQ(bookingText(journal + 1, "BA"), "U");
    EXPECT_EQ(bookingText(journal + 1, "KTO"), "101");
    EXPECT_EQ(bookingText(journal + 2, "KTO"), "102");
    EXPECT_TRUE(deleted(*autoEA, n));
    EXPECT_TRUE(deleted(*autoEA, n + 1));
    EXPECT_TRUE(shownTexts().isEmpty());

    autoEA->GOTO(first);
    load(*autoEA);
    EXPECT_EQ(page.PB_BUCHEN(*autoEA), "E");
    EXPECT_EQ(shownTexts(), QStringList{AutoBookings::noMoreDataText()});
    EXPECT_EQ(dialogs.shown.first().kind, ui::BoxKind::Info);

    dialogs.clear();
    // With the list now empty, a single booking answers "" and the run doesn't start; each shows
    // the no-data text.
    EXPECT_EQ(page.PB_BUCHEN(*autoEA), "");
    EXPECT_FALSE(page.PB_ANDERS(*autoEA).started);
    EXPECT_EQ(shownTexts(), QStringList(2, AutoBookings::noDataText()));
}

TEST_F(BookingRowsTest, AnAutomaticTransferWithoutItsPartnerIsRefused)
{
    row(*autoEA, "E", today.addDays(-9), "50,00");
    const quint32 n = pair(*autoEA, today.addDays(-3), "25,00", "101", "102", today.addDays(-2));
    const std::uint32_t journal = goEADB->LASTREC();
    const QByteArray rows = digest("AutoEA");
    AutoBookings page(service, &owner);
    for (quint32 selected : {n, n + 1}) {
        autoEA->GOTO(selected);
        load(*autoEA);
        EXPECT_EQ(page.PB_BUCHEN(*autoEA), "");
    }
    EXPECT_EQ(shownTexts(), QStringList(2, bookingrows::missingPartnerText()));
    for (const auto& box : dialogs.shown) {
        EXPECT_EQ(box.kind, ui::BoxKind::Warning);
        EXPECT_EQ(box.title, "A C H T U N G");
    }
    EXPECT_EQ(goEADB->LASTREC(), journal);
    EXPECT_EQ(digest("AutoEA"), rows);

    // "Buch alle" books the income and refuses both halves.
    page.loadRow = [&] { load(*autoEA); };
    autoEA->GOTOP();
    dialogs.clear();
    dialogs.answers = {true};
    const AutoBookings::Run run = page.PB_ANDERS(*autoEA);
    EXPECT_EQ(run.booked, 1);
    // Each half is tried and warned about separately, and a refusal doesn't end the run: one
    // question, then two warnings.
    EXPECT_EQ(shownTexts(), (QStringList{"Alle Daten buchen ?", bookingrows::missingPartnerText(),
                                         bookingrows::missingPartnerText()}));
    EXPECT_EQ(goEADB->LASTREC(), journal + 1);
    EXPECT_FALSE(deleted(*autoEA, n));
    EXPECT_FALSE(deleted(*autoEA, n + 1));
}

// The list holds 1 + 2 + 1 + 2 = 6 rows. A transfer is loaded once and booked with both halves,
// hence four loads, while total, count and booked go by rows and reach six.
TEST_F(BookingRowsTest, BookAllTriesEveryRowOnce)
{
    row(*autoEA, "E", today.addDays(-9), "50,00");
    pair(*autoEA, today.addDays(-8), "25,00");
    row(*autoEA, "E", today.addDays(-7), "60,00");
    pair(*autoEA, today.addDays(-6), "15,00", "102", "101");
    const std::uint32_t journal = goEADB->LASTREC();
    AutoBookings page(service, &owner);
    int loads = 0;
    page.loadRow = [&] {
        ++loads;
        load(*autoEA);
    };

    autoEA->GOTOP();
    dialogs.answers = {false};
    // Answering No leaves `started` false and the journal untouched.
    EXPECT_FALSE(page.PB_ANDERS(*autoEA).started);
    EXPECT_EQ(goEADB->LASTREC(), journal);

    dialogs.clear();
    dialogs.answers = {true};
    const AutoBookings::Run run = page.PB_ANDERS(*autoEA);
    EXPECT_EQ(dialogs.shown.first().text, "Alle Daten buchen ?");
    EXPECT_EQ(dialogs.shown.first().title, "Auto Buchung");
    EXPECT_EQ(run.total, 6);
    EXPECT_EQ(run.count, 6);
    EXPECT_EQ(run.booked, 6);
    EXPECT_EQ(loads, 4);
    EXPECT_EQ(goEADB->LASTREC(), journal + 6);
    EXPECT_TRUE(bookingrows::isEmpty(*autoEA));
}

TEST_F(BookingRowsTest, ACancelStopsAfterTheBookingInProgress)
{
    row(*autoEA, "E", today.addDays(-9), "50,00");
    row(*autoEA, "E", today.addDays(-8), "60,00");
    const std::uint32_t journal = goEADB->LASTREC();
    AutoBookings page(service, &owner);
    page.loadRow = [&] {
        // Cancels while the first row is being loaded, before it is booked. That booking is still
        // completed, so count is 1 and the second income is not reached.
        if (auto* progress = owner.findChild<DLGPROGRESS*>())
            progress->PSHCANCEL();
        load(*autoEA);
    };
    autoEA->GOTOP();
    dialogs.answers = {true};
    const AutoBookings::Run run = page.PB_ANDERS(*autoEA);
    EXPECT_EQ(run.count, 1);
    EXPECT_EQ(goEADB->LASTREC(), journal + 1);
}

TEST_F(BookingRowsTest, ARefusedRowStaysListed)
{
    const quint32 locked = row(*autoEA, "A", today.addDays(-9), "-30,00", "102");
    const quint32 other = row(*autoEA, "E", today.addDays(-8), "60,00");
    const quint32 n = pair(*autoEA, today.addDays(-7), "5,00");
    // The lock date equals the date of the 102 expense, which is refused. The transfer into 102 is
    // dated two days later and still goes through.
    lock("102", today.addDays(-9));
    const std::uint32_t journal = goEADB->LASTREC();
    AutoBookings page(service, &owner);

    autoEA->GOTO(locked);
    load(*autoEA);
    EXPECT_EQ(page.PB_BUCHEN(*autoEA), "");
    EXPECT_EQ(shownTexts(), QStringList{"Konto wegen Salden-Abgleich gesperrt"});
    EXPECT_FALSE(deleted(*autoEA, locked));
    EXPECT_EQ(goEADB->LASTREC(), journal);

    page.loadRow = [&] { load(*autoEA); };
    autoEA->GOTOP();
    dialogs.answers = {true};
    const AutoBookings::Run run = page.PB_ANDERS(*autoEA);
    // Four rows are tried and three booked: the income and both halves of the transfer. The
    // refused expense counts as tried only.
    EXPECT_EQ(run.count, 4);
    EXPECT_EQ(run.booked, 3);
    EXPECT_EQ(goEADB->LASTREC(), journal + 3);
    EXPECT_FALSE(deleted(*autoEA, locked));
    EXPECT_TRUE(deleted(*autoEA, other));
    EXPECT_TRUE(deleted(*autoEA, n));
    EXPECT_TRUE(deleted(*autoEA, n + 1));
    // The deletion checks moved the server, so it goes back to the top, where the refused row is
    // now the first one listed.
    autoEA->GOTOP();
    EXPECT_EQ(autoEA->RECNO(), locked);
}

// The disk refuses to take the row off its list: the booking goes with
// it (one commit over the journal, the vouchers and the list), the user is
// told which file refused, and the row stays listed.
TEST_F(BookingRowsTest, ARowTheDiskKeepsListedKeepsItsBookingOut)
{
    const quint32 due = row(*termin, "E", today.addDays(-1), "300,00");
    const quint32 autoRow = row(*autoEA, "E", today.addDays(-1), "60,00");
    const std::uint32_t journal = goEADB->LASTREC();
    // `book` brings the two pages to one result: the scheduled page answers with a bool, the
    // automatic one with a string that is empty on refusal.
    struct Case {
        const char* what;
        const char* table;
        std::function<bool()> book;
        table::DBSERVER* rows;
        quint32 row;
    };
    ScheduledBookings scheduled(service, &owner);
    AutoBookings automatic(service, &owner);
    const Case cases[] = {
        {"scheduled", "Termin.DBF", [&] { return scheduled.PB_BUCHEN(*termin); }, termin.get(), due},
        {"automatic", "AutoEA.DBF", [&] { return !automatic.PB_BUCHEN(*autoEA).isEmpty(); }, autoEA.get(), autoRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.rows->GOTO(c.row);
        load(*c.rows);
        dialogs.clear();
        {
            // The disk refuses only within this block, so the checks after it run on a normal
            // disk. At least one counted refusal shows that the booking failed on the named table
            // and not for some other reason.
            RefusingDisk disk(RefusingDisk::table(QString::fromLatin1(c.table)));
            EXPECT_FALSE(c.book());
            EXPECT_GE(disk.refused(), 1);
        }
        // One baseline serves both cases because neither may add to the journal.
        EXPECT_EQ(goEADB->LASTREC(), journal);
        EXPECT_FALSE(deleted(*c.rows, c.row));
        EXPECT_TRUE(shownTexts().join(" | ").contains(QString::fromLatin1(c.table), Qt::CaseInsensitive))
            << shownTexts().join(" | ").toStdString();
    }
}

// A due scheduled booking with a voucher is booked while the power goes:
// the client opened after the cut has the booking in the journal, its
// voucher's total and its row gone from the list all together, or none of
// them (a booking twice, or one lost with its row, either way wrong money).
TEST_F(BookingRowsTest, APowerCutWhileBookingAScheduledRow)
{
    const quint32 due = row(*termin, "E", today.addDays(-1), "300,00");
    // The row is written out first, so that it belongs to the state before the cut and not to the
    // booking under test.
    ASSERT_TRUE(termin->COMMIT());
    termin->GOTO(due);
    load(*termin);
    // The voucher is set after load(), which replaces the whole draft and would drop it.
    service.draft.belegart = "KA";
    service.draft.beleg = "240007";
    ScheduledBookings scheduled(service, &owner);
    clientcut::expectAllOrNothing(dataRoot, root + "images/", {"EADB", "Termin", "Beleg"}, [&] {
        ASSERT_TRUE(scheduled.PB_BUCHEN(*termin)) << shownTexts().join(" | ").toStdString();
    });
}

TEST_F(BookingRowsTest, PrintedListsOfBothPages)
{
    // Clears the active orders, so that the checks for SAHG and BAEAK below prove that report()
    // sets them itself.
    goHGDB->SETORDER(0);
    goEmpfangDB->SETORDER(0);
    const BookingListReport t = ScheduledBookings::report();
    EXPECT_EQ(t.title, "Terminbuchungen");
    ASSERT_EQ(t.columns.size(), 11);
    QStringList captions;
    // Packs a column into caption/field/width/source. The source counts the relations from 1:
    // Finanzkonto has source 3, and relations.at(2) is goFinUGDB.
    for (const OrderedColumn& c : t.columns)
        captions << c.caption + "/" + c.field.toString() + "/" + QString::number(c.width) + "/"
                        + QString::number(c.source);
    EXPECT_EQ(captions, (QStringList{"BA/2/2/0", "Datum/1/7/0", "Beleg/3/7/0", "Sachkonto HG/4/16/1",
                                     "Sachkonto UG/4/16/2", "Bemerkung/6/18/0", "Betrag/9/9/0", "WE/11/3/0",
                                     "Finanzkonto/3/16/3", "Menge/7/6/0", "ME/8/4/0"}));
    ASSERT_EQ(t.relations.size(), 3);
    EXPECT_EQ(t.relations.at(2).server, goFinUGDB.get());
    EXPECT_EQ(t.relations.at(2).keyFields, QVariantList{12});
    EXPECT_EQ(goHGDB->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "SAHG");
    EXPECT_TRUE(t.landscape);
    EXPECT_EQ(t.sumField, 0u);
    EXPECT_TRUE(t.fromCurrent);

    const BookingListReport a = AutoBookings::report();
    EXPECT_EQ(a.title, "Autobuchungen");
    ASSERT_EQ(a.columns.size(), 9);
    EXPECT_EQ(a.columns.at(4).field.toInt(), 14);
    EXPECT_EQ(a.columns.at(8).caption, "Empfänger/Absender");
    EXPECT_EQ(a.columns.at(8).source, 4);
    ASSERT_EQ(a.relations.size(), 4);
    EXPECT_EQ(a.relations.at(3).server, goEmpfangDB.get());
    // Payees need a key of two fields because their numbers repeat between kinds: the fixture has
    // 001 once under "A" and once under "E".
    EXPECT_EQ(a.relations.at(3).keyFields, (QVariantList{2, 12}));
    EXPECT_EQ(a.relations.at(2).keyFields, QVariantList{10});
    EXPECT_EQ(goEmpfangDB->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "BAEAK");
    EXPECT_TRUE(a.landscape && a.fromCurrent);
    EXPECT_EQ(a.sumField, 0u);
}
