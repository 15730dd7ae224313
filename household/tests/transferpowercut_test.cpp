// Power cuts at every step of a transfer as the household book posts it:
// after each, the client opens with both halves of the pair or neither,
// each table as before or after the commit under way.
#include "bookingfixture.h"
#include "data/tests/clientpowercut.h"

namespace {

using Status = BookingOutcome::Status;

class TransferPowerCutTest : public BookingTest {};

int recordLengthOf(const QString& dbf)
{
    QFile f(dbf);
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(12) : QByteArray(12, '\0');
    return quint8(head[10]) | quint8(head[11]) << 8;
}

// The transfer halves ("U") among a bookings table's records.
int transferHalves(const QByteArray& records, int recordLength)
{
    int n = 0;
    for (int at = 0; at + recordLength <= records.size(); at += recordLength)
        n += records[at + 1 + 8] == 'U'; // after the deletion flag and the date
    return n;
}

} // namespace

TEST_F(TransferPowerCutTest, BothHalvesOrNeither)
{
    // Bookings on both accounts before, so the balances run on past them.
    for (int n = 1; n <= 30; ++n)
        ASSERT_EQ(post(expense("3,25", n % 2 ? "102" : "301")).status, Status::Posted);
    const QString eadb = "Mandant_M1/M1EADB.DBF";
    const int recordLength = recordLengthOf(dataRoot + eadb);
    const QByteArray before = powercut::tableRecords(dataRoot + eadb);
    int images = 0, whole = 0;
    const std::size_t steps = powercut::cutDuring(
        dataRoot, root + "images/",
        [&] {
            BookingDraft d = transfer("102", "301", "250,00");
            d.belegart2 = "KA";
            d.beleg2 = "240001";
            ASSERT_EQ(post(d).status, Status::Posted) << shownTexts().join("|").toStdString();
        },
        1000, 3, [&](const powercut::Cut& cut) {
            ++images;
            clientcut::reopen(cut, "M1");
            if (HasFatalFailure())
                return;
            clientcut::expectBeforeOrAfter(cut);
            clientcut::expectIndexesInStepAndNothingLeft(cut);
            const QByteArray now = powercut::tableRecords(cut.image + eadb);
            const int halves = transferHalves(now, recordLength) - transferHalves(before, recordLength);
            EXPECT_TRUE(halves == 0 || halves == 2)
                << halves << " transfer halves: step " << cut.step << " of " << cut.steps << ", seed " << cut.seed;
            if (cut.last) {
                EXPECT_EQ(halves, 2);
            }
            whole += halves == 2;
        });
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(whole, 0);
    std::printf("transfer: %zu steps, %d images, %d with the pair\n", steps, images, whole);
}

// A change reaches the bookings table whole: after a cut it holds all of
// it or nothing, never a booking taken out of its old place and not yet
// put into the new one, nor one changed half of a transfer.
TEST_F(TransferPowerCutTest, AChangeIsWholeOrNothing)
{
    for (int n = 1; n <= 10; ++n)
        ASSERT_EQ(post(expense("3,25", n % 2 ? "102" : "301")).status, Status::Posted);
    const std::uint32_t moved = post(expense("12,50", "102")).recno;
    const std::uint32_t pair = post(transfer("102", "301", "250,00")).recno;
    ASSERT_NE(moved * pair, 0u);
    struct Case {
        const char* what;
        std::function<BookingOutcome()> run;
    };
    const Case cases[] = {
        {"booking moved",
         [&] {
             BookingDraft d = expense("13,00", "301");
             d.datum = today.addDays(-5);
             return change(d, moved);
         }},
        {"transfer", [&] { return change(transfer("102", "301", "300,00"), pair); }},
    };
    const QString eadb = "Mandant_M1/M1EADB.DBF";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gcDatenPfad = dataRoot;
        open("M1");
        const QByteArray before = powercut::tableRecords(dataRoot + eadb);
        QByteArray after;
        powercut::cutDuring(
            dataRoot, root + "images/",
            [&] {
                ASSERT_EQ(c.run().status, Status::Posted) << shownTexts().join("|").toStdString();
                after = powercut::tableRecords(dataRoot + eadb);
            },
            300, 2, [&](const powercut::Cut& cut) {
                clientcut::reopen(cut, "M1");
                if (HasFatalFailure())
                    return;
                clientcut::expectIndexesInStepAndNothingLeft(cut);
                const QByteArray now = powercut::tableRecords(cut.image + eadb);
                EXPECT_TRUE(now == before || now == after) << "step " << cut.step << " of " << cut.steps
                                                           << ", seed " << cut.seed;
                if (cut.last) {
                    EXPECT_EQ(now, after);
                }
            });
        ASSERT_FALSE(HasFailure());
        ASSERT_NE(after, before);
    }
}
