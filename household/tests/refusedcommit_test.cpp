// Commits the disk refuses while a booking is posted or changed.
#include "bookingfixture.h"
#include "platform/os/filesync.h"

#include <functional>

using Status = BookingOutcome::Status;

namespace {

// Every sync fails while set: the disk refuses each commit.
bool failEverySync(int) { return false; }

class RefusedCommitTest : public BookingTest {
protected:
    void TearDown() override
    {
        os::setSyncHook(nullptr);
        BookingTest::TearDown();
    }
};

} // namespace

// A booking whose commit the disk refuses is reported and leaves nothing:
// not in memory for a later commit to carry along, not on the disk after a
// reopen; of a transfer not one half, of a change nothing half made.
TEST_F(RefusedCommitTest, NothingOfARefusedBookingStays)
{
    dialogs.defaultAnswer = true; // a date in the future: scheduled
    const BookingOutcome first = post(transfer("102", "301", "250,00"));
    ASSERT_EQ(first.status, Status::Posted);
    const BookingOutcome spent = post(expense("40,00", "101"));
    ASSERT_EQ(spent.status, Status::Posted);
    struct Case {
        const char* what;
        std::function<BookingOutcome()> run;
        table::DBSERVER* table;
    };
    const Case cases[] = {
        {"expense", [&] { return post(expense("80,00", "101")); }, goEADB.get()},
        {"scheduled expense",
         [&] {
             BookingDraft d = expense("80,00", "101");
             d.datum = today.addDays(10);
             return post(d);
         },
         goTerminEADB.get()},
        {"transfer", [&] { return post(transfer("102", "301", "80,00")); }, goEADB.get()},
        {"scheduled transfer",
         [&] {
             BookingDraft d = transfer("102", "301", "80,00");
             d.datum = today.addDays(10);
             return post(d);
         },
         goTerminEADB.get()},
        {"changed expense",
         [&] {
             BookingDraft d = expense("45,00", "102");
             d.datum = today.addDays(-3);
             return change(d, spent.recno);
         },
         goEADB.get()},
        {"changed transfer", [&] { return change(transfer("102", "301", "300,00"), first.recno); }, goEADB.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QVariantList> before = fieldValues(*c.table);
        dialogs.clear();
        os::setSyncHook(failEverySync);
        const BookingOutcome out = c.run();
        os::setSyncHook(nullptr);
        EXPECT_EQ(out.status, Status::Refused);
        EXPECT_EQ(out.recno, 0u);
        EXPECT_TRUE(shownTexts().join("|").contains("Die Daten konnten nicht gespeichert werden"))
            << shownTexts().join("|").toStdString();
        EXPECT_EQ(fieldValues(*c.table), before);
        // The next commit of the table writes only its own booking.
        BookingDraft next = expense("1,00", "101");
        if (c.table == goTerminEADB.get())
            next.datum = today.addDays(10);
        ASSERT_TRUE(post(next).written());
        EXPECT_EQ(fieldValues(*c.table).mid(0, before.size()), before);
    }
    const QList<QVariantList> bookings = fieldValues(*goEADB), scheduled = fieldValues(*goTerminEADB);
    open("M1");
    EXPECT_EQ(fieldValues(*goEADB), bookings);
    EXPECT_EQ(fieldValues(*goTerminEADB), scheduled);
    EXPECT_EQ(betrag(first.recno), eur("-250,00"));
    EXPECT_EQ(betrag(first.recno + 1), eur("250,00"));
    EXPECT_EQ(betrag(spent.recno), eur("-40,00"));
}
