/*
 * Runs the inventory service against tables on disk, from numbering and depreciation rates to
 * saving, renumbering and deleting objects and assigning bookings to them. A test fills an
 * ObjectDraft as the form would, scripts the answers to the questions, calls one of the service's
 * actions and reads goAfaObj and goEADB back. Objects and bookings are tied by the InvNr both
 * carry, so many checks ask whether the two tables still agree. Several tests make the disk refuse
 * a write or cut the power during a save, and expect the whole change or none of it.
 */
#include "household/inventar.h"

#include "core/tests/ledgerfixture.h"
#include "data/tests/clientpowercut.h"
#include "framework/slestandard.h"
#include "platform/os/filesync.h"
#include "platform/testing/collect.h"
#include "platform/testing/refusingdisk.h"

#include <functional>

namespace {
QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy")); }
} // namespace

class InventoryTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gcErlaubnis = QStringLiteral("111111");
        clock.setToday(d("15.06.2025"));
        // Main group 20 is of kind F (business) and 21 of kind H (household). The views of
        // bookings go by this kind, not by the account, which is 101 for all purchases.
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "20"}, {"KA", "F"}, {"Benennung", "Betrieb"}});
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "21"}, {"KA", "H"}, {"Benennung", "Haus"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "20"}, {"UG", "01"}, {"Benennung", "Geräte"}});
        account("101");
    }
    // A purchase of `betrag` on category A/hg/01 with useful life nd.
    quint32 purchase(const char* betrag, int nd, const char* hg = "20", const char* invNr = "",
                     const char* bemerkung = "")
    {
        // The amount goes in with its sign, negative for money spent, and again as Betrag_BW in
        // the base currency. An empty invNr leaves the purchase unassigned.
        return booking("101", d("01.03.2025"), betrag,
                       {{"HG", hg}, {"UG", "01"}, {"ND", nd}, {"InvNr", invNr}, {"Bemerkung", bemerkung},
                        {"Betrag_BW", QVariant::fromValue(eur(betrag))}});
    }
    quint32 object(const char* invNr, const char* ka = "F")
    {
        // Written straight into the table without the service, so no check runs, no question is
        // asked and any number can be set up, such as 99.
        addRow(*goAfaObj, {{"InvNr", invNr}, {"KA", ka}, {"Benennung", "Maschine"}, {"ND", 5}, {"Art", "L"}});
        return goAfaObj->RECNO();
    }
    ObjectDraft form(const char* invNr, int nd = 4, bool declining = false, const char* afa = "")
    {
        // With its defaults and a free number this draft passes the checks: linear, four years,
        // start 01.03.2025, no disposal. gridRecno is left unset; a change or deletion needs it
        // set by the test.
        ObjectDraft o;
        o.ka = "F";
        o.invNr = invNr;
        o.datum = d("01.03.2025");
        o.benennung = "Drucker";
        o.betrag = "1.200,00";
        o.nd = QString::number(nd);
        o.degressiv = declining;
        o.afa = afa;
        o.hg = "20";
        o.ug = "01";
        return o;
    }
    std::uint32_t save(const ObjectDraft& o, bool lNeu)
    {
        // The answers are replaced, not added to, so a Yes left over from an unasked question
        // can't answer a later one. dialogs.shown isn't cleared here. The result is the object's
        // record number, or 0 when nothing was saved.
        service.draft = o;
        dialogs.answers = {true};
        return lNeu ? service.PB_HINZU() : service.PB_ANDERS();
    }
    QString bookingField(quint32 recno, const char* f)
    {
        // Moves the table's current row, so code that relies on the position of goEADB has to
        // place it again afterwards.
        goEADB->GOTO(recno);
        return goEADB->FIELDGET(QString::fromLatin1(f)).toString();
    }
    QDate bookingDate(quint32 recno, const char* f)
    {
        goEADB->GOTO(recno);
        return goEADB->FIELDGET(QString::fromLatin1(f)).toDate();
    }
    QList<std::uint32_t> listed(InventoryView view)
    {
        return eachOf(service.bookings(view), &InventoryBooking::recno);
    }

    InventoryService service;
};

TEST_F(InventoryTest, NextNumber)
{
    struct Case {
        const char* last;
        const char* year;
        std::optional<int> next;
    };
    // The next number is ten above the last one or above the year's start, whichever is higher:
    // 241230 gives way to 250000 + 10 = 250010, while 260000 is ahead of 2025 and gives 260010.
    // 999995 + 10 would need seven digits, so there is none.
    for (const Case& c : {Case{"", "15.06.2025", 250010}, Case{"250040", "15.06.2025", 250050},
                          Case{"241230", "15.06.2025", 250010}, Case{"260000", "15.06.2025", 260010},
                          Case{"99    ", "15.06.2026", 260010}, Case{"999995", "15.06.2025", std::nullopt}})
        EXPECT_EQ(InventoryService::nextNumber(c.last, d(c.year)), c.next) << c.last;

    // From the table: the last number in text order, no right needed.
    gcErlaubnis = "000000";
    EXPECT_EQ(service.PB_NEUINVNR(), QString("250010"));
    object("250040");
    EXPECT_EQ(service.PB_NEUINVNR(), QString("250050"));
    // As text 99 sorts behind 250040, but its value lies below 250000, so the count starts at the
    // year's first number again.
    object("99"); // the last number in text order
    EXPECT_EQ(service.PB_NEUINVNR(), QString("250010"));
    object("999995");
    EXPECT_FALSE(service.PB_NEUINVNR());
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(InventoryTest, RatesAndSwitchYears)
{
    // The declining rates fit three times the linear one with 20 as the ceiling: 100 / 25 * 3 =
    // 12,0, but 100 / 6 * 3 = 50 becomes 20,0. A useful life of 0 gives a rate of 0 instead of a
    // division by zero.
    EXPECT_EQ(InventoryService::numberText(InventoryService::proposedRate(true, 6), 5, 1), " 20,0");
    EXPECT_EQ(InventoryService::numberText(InventoryService::proposedRate(true, 25), 5, 1), " 12,0");
    EXPECT_EQ(InventoryService::numberText(InventoryService::proposedRate(false, 8), 5, 1), " 12,5");
    EXPECT_EQ(InventoryService::proposedRate(true, 0), 0.0);

    struct Case {
        const char* start;
        int n;
        double rate;
        int first, last, selected;
    };
    // The list starts the year after the purchase. Eight years from 10.03.2021 reach to 2028, from
    // 20.09.2021 to 2029; a start on 01.07. already gets the extra year. The proposed year fits
    // start year + n - 100 / rate + 1, so 2021 + 8 - 5 + 1 = 2025, and a rate of 0 proposes none.
    for (const Case& c : {Case{"20.09.2021", 8, 20, 2022, 2029, 2025}, Case{"10.03.2021", 8, 20, 2022, 2028, 2025},
                          Case{"01.03.2020", 10, 20, 2021, 2029, 2026}, Case{"01.07.2020", 10, 20, 2021, 2030, 2026},
                          Case{"01.03.2020", 10, 0, 2021, 2029, 0}}) {
        const SwitchYears y = InventoryService::FILLCBWJAHR(d(c.start), c.n, c.rate);
        ASSERT_FALSE(y.years.isEmpty()) << c.start;
        EXPECT_EQ(y.years.first(), c.first) << c.start;
        EXPECT_EQ(y.years.last(), c.last) << c.start;
        EXPECT_EQ(y.years.size(), c.last - c.first + 1) << c.start;
        EXPECT_EQ(y.selected < 0 ? 0 : y.years[y.selected], c.selected) << c.start;
    }
}

TEST_F(InventoryTest, SaveChecks)
{
    struct Case {
        ObjectDraft draft;
        QString error; // empty: saved
        double rate;
        int wjahr;
    };
    // For six years the linear rate is 100 / 6 = 16.67. 15,0 is below it and refused, its rounded
    // value 16,7 is accepted.
    ObjectDraft declining15 = form("250010", 6, true, "15,0");
    ObjectDraft declining167 = form("250020", 6, true, "16,7");
    declining167.wjahr = "2028";
    // With a useful life of 0 the rate and the switch year typed in are dropped; both are stored
    // as 0.
    ObjectDraft zeroDeclining = form("250030", 0, true, "20,0");
    zeroDeclining.wjahr = "2028";
    // The switch year must be one the list offers for the start (01.03.2025,
    // six years: 2026 to 2030), or none.
    ObjectDraft staleSwitch = form("250070", 6, true, "20,0");
    staleSwitch.wjahr = "2012";
    ObjectDraft lastYearSwitch = form("250070", 6, true, "20,0");
    lastYearSwitch.wjahr = "2031";
    ObjectDraft noSwitch = form("250070", 6, true, "20,0");
    const QString switchRefused = "für den Wechsel zu Linear\r\npaßt nicht zum Beginn und zur Nutzungsdauer!";
    // Leading blanks are removed and the rest is filled up to six characters, so this is stored as
    // 2500 and two blanks.
    ObjectDraft spaced = form("  2500", 4);
    // The name's field holds 32 characters: one longer is refused, not cut.
    ObjectDraft longName = form("250050", 8);
    longName.benennung = QStringLiteral("Esstisch Eiche massiv mit sechs Stühlen und zwei Armlehnstühlen, Lieferung");
    ObjectDraft fullName = form("250060", 8);
    fullName.benennung = QString(32, QLatin1Char('W'));
    // The cases share one table and run in this order. 250070 and 250080 can be saved after their
    // refusals because a refusal writes nothing, and the last draft is refused because 250040 was
    // saved before it.
    const std::vector<Case> cases{
        {form("", 4), "Es wurde keine Inventar-Nr. eingetragen!", 0, 0},
        {form("250010", -1), "Die Nutzungsdauer muß größer Null sein", 0, 0},
        {declining15, "Der Afa-Satz sollte größer als  16,7 sein,\r\noder Sie wählen die lineare Abschreibung.", 0, 0},
        {declining167, "", 16.7, 2028},
        // More than 100 % would write off more than the cost.
        {form("250080", 5, true, "150,0"), "Der Afa-Satz darf höchstens 100,0 betragen!", 0, 0},
        {form("250080", 5, true, "100,0"), "", 100, 0},
        {zeroDeclining, "", 0, 0},
        {staleSwitch, "Das Jahr 2012 " + switchRefused, 0, 0},
        {lastYearSwitch, "Das Jahr 2031 " + switchRefused, 0, 0},
        {noSwitch, "", 20, 0},
        {form("250040", 8), "", 12.5, 0},
        {spaced, "", 25, 0},
        {longName, tooLongText(QStringLiteral("Benennung"), 32, 74), 0, 0},
        {fullName, "", 12.5, 0},
        {form("250040", 8), "Die Inventar-Nr. 250040\r\nwurde bereits verwendet!", 0, 0},
    };
    object("250010", "H"); // a number of the other kind counts as well
    for (const Case& c : cases) {
        dialogs.clear();
        const auto count = goAfaObj->LASTREC();
        const std::uint32_t r = save(c.draft, true);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(r, 0u) << c.error.toStdString();
            EXPECT_EQ(dialogs.texts(), QStringList{c.error});
            EXPECT_EQ(goAfaObj->LASTREC(), count);
            continue;
        }
        ASSERT_NE(r, 0u) << c.draft.invNr.toStdString();
        EXPECT_EQ(dialogs.shown.last().title, "AbschreibungsObjekt ändern");
        goAfaObj->GOTO(r);
        EXPECT_EQ(goAfaObj->FIELDGET("InvNr").toString(), rt::PadR(rt::LTrim(c.draft.invNr), 6));
        EXPECT_DOUBLE_EQ(goAfaObj->FIELDGET("AfaSatz").toDouble(), c.rate);
        EXPECT_EQ(goAfaObj->FIELDGET("WJahr").toInt(), c.wjahr);
        EXPECT_EQ(goAfaObj->FIELDGET("KA").toString(), "F");
        EXPECT_EQ(field(*goAfaObj, r, "Betrag_BW"), eur("1200,00"));
    }
    // No to the question writes nothing and shows nothing more.
    dialogs.clear();
    service.draft = form("250090");
    dialogs.answers = {false};
    const auto count = goAfaObj->LASTREC();
    EXPECT_EQ(service.PB_HINZU(), 0u);
    EXPECT_EQ(goAfaObj->LASTREC(), count);
    EXPECT_EQ(dialogs.shown.size(), 1);
}

// A renumbering onto a number that bookings without an object hold already:
// those get the useful life and the end as well as the bookings moved.
TEST_F(InventoryTest, RenumberingOntoANumberBookingsHoldGivesThemTheObjectsData)
{
    // The two bookings start with different useful lives, 3 and 7, and only the first is on the
    // object's old number; both have to end with 6.
    const std::uint32_t obj = save(form("250010", 4), true);
    ASSERT_NE(obj, 0u);
    const quint32 moved = purchase("-300,00", 3, "20", "250010");
    const quint32 held = purchase("-200,00", 7, "20", "250020");
    ObjectDraft change = form("250020", 6);
    change.gridRecno = obj;
    change.ausbuch = true;
    change.ausbuchDat = d("31.12.2030");
    ASSERT_EQ(save(change, false), obj);
    for (quint32 r : {moved, held}) {
        EXPECT_EQ(bookingField(r, "InvNr"), "250020");
        EXPECT_EQ(bookingField(r, "ND").toInt(), 6);
        EXPECT_EQ(bookingDate(r, "AusBuchDat"), d("31.12.2030"));
    }
}

TEST_F(InventoryTest, RenumberCopyAndDelete)
{
    const std::uint32_t obj = save(form("250010", 4), true);
    ASSERT_NE(obj, 0u);
    const quint32 a = purchase("-300,00", 3, "20", "250010");
    // The second booking is in a household category although the object is of kind F. It goes
    // along all the same, since the number decides and not the category.
    const quint32 b = purchase("-200,00", 7, "21", "250010");
    const quint32 other = purchase("-100,00", 2, "20", "250099");
    object("250030", "H");

    // Changing and keeping the number asks nothing.
    ObjectDraft change = form("250010", 6);
    change.gridRecno = obj;
    change.ausbuch = true;
    change.ausbuchDat = d("31.12.2030");
    dialogs.clear();
    ASSERT_EQ(save(change, false), obj);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A new number asks, moves both bookings and copies ND and the end.
    change.invNr = "250020";
    // Without a disposal the date is written too, as an empty one, and so clears the 31.12.2030 in
    // the object's bookings.
    change.ausbuch = false;
    ASSERT_EQ(save(change, false), obj);
    EXPECT_EQ(dialogs.shown.last().text, "Soll die Inventar-Nr. des AbschreibungsObjektes\r\nwirklich geändert werden?");
    for (quint32 r : {a, b}) {
        EXPECT_EQ(bookingField(r, "InvNr"), "250020");
        EXPECT_EQ(bookingField(r, "ND").toInt(), 6);
        EXPECT_FALSE(bookingDate(r, "AusBuchDat").isValid());
    }
    EXPECT_EQ(bookingField(other, "InvNr"), "250099");
    EXPECT_EQ(bookingField(other, "ND").toInt(), 2);

    // The number of an object of the other kind is refused.
    change.invNr = "250030";
    dialogs.clear();
    EXPECT_EQ(save(change, false), 0u);
    EXPECT_EQ(dialogs.texts(), QStringList{"Die Inventar-Nr. 250030\r\nwurde bereits verwendet!"});

    // Useful life 0 leaves the bookings' own ND; every save sets the end.
    change.invNr = "250020";
    change.nd = "0";
    change.ausbuch = true;
    change.ausbuchDat = d("30.06.2026");
    ASSERT_EQ(save(change, false), obj);
    EXPECT_EQ(bookingField(a, "ND").toInt(), 6);
    EXPECT_EQ(bookingDate(a, "AusBuchDat"), d("30.06.2026"));

    // Deleting blanks the numbers and keeps ND and the end.
    service.draft.gridRecno = obj;
    dialogs.clear();
    dialogs.answers = {true};
    ASSERT_TRUE(service.PB_DELETE());
    EXPECT_EQ(dialogs.shown[0].title, "AbschreibungsObjekt löschen");
    EXPECT_EQ(dialogs.shown[0].text, "Soll das AbschreibungsObjekt " + rt::PadR("Drucker", 32) + "\r\nwirklich gelöscht werden?");
    for (quint32 r : {a, b}) {
        EXPECT_TRUE(rt::Empty(bookingField(r, "InvNr")));
        EXPECT_EQ(bookingField(r, "ND").toInt(), 6);
        EXPECT_EQ(bookingDate(r, "AusBuchDat"), d("30.06.2026"));
    }
    goAfaObj->SETORDER("InvNr");
    EXPECT_FALSE(goAfaObj->SEEK("250020"));
}

// A save, a delete or a booking's disposal whose commit the disk refuses
// says so and keeps nothing, neither in the files nor in memory for the
// next commit: the object keeps its number, its bookings theirs.
TEST_F(InventoryTest, ARefusedCommitKeepsNothing)
{
    const std::uint32_t obj = save(form("250010", 4), true);
    ASSERT_NE(obj, 0u);
    const quint32 a = purchase("-300,00", 3, "20", "250010");
    const quint32 free = purchase("-50,00", 3);
    ObjectDraft renumbered = form("250020", 6);
    renumbered.gridRecno = obj;
    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    // No case may leave a trace, so each finds the state the one before it started from and the
    // order is free.
    const Case cases[] = {
        {"renumbering", [&] { return save(renumbered, false) != 0; }},
        {"new object", [&] { return save(form("250030", 4), true) != 0; }},
        {"delete",
         [&] {
             service.draft.gridRecno = obj;
             dialogs.answers = {true};
             return service.PB_DELETE();
         }},
        {"disposing of a booking", [&] { return service.PB_AUSBUCH(InventoryView::Zugeordnet, a, d("30.06.2026")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QVariantList> objects = fieldValues(*goAfaObj), bookings = fieldValues(*goEADB);
        dialogs.clear();
        // From here each sync that goes through the hook reports failure. The hook must be gone
        // before the checks, since the commits below have to succeed.
        os::setSyncHook([](int) { return false; });
        const bool done = c.run();
        os::setSyncHook(nullptr);
        EXPECT_FALSE(done);
        EXPECT_TRUE(dialogs.texts().join("|").contains("Die Daten konnten nicht gespeichert werden"))
            << dialogs.texts().join("|").toStdString();
        // This commit would write out anything the failed action had left in memory, so the
        // comparison after it covers that as well.
        EXPECT_TRUE(goAfaObj->COMMIT()) << qPrintable(goAfaObj->lastError());
        EXPECT_TRUE(goEADB->COMMIT()) << qPrintable(goEADB->lastError());
        EXPECT_EQ(fieldValues(*goAfaObj), objects);
        EXPECT_EQ(fieldValues(*goEADB), bookings);
    }
    EXPECT_EQ(bookingField(a, "InvNr"), "250010");
    EXPECT_TRUE(rt::Empty(bookingField(free, "InvNr")));
}

// A renumbering the disk refuses at either table keeps nothing (the
// object and its bookings change in one commit), and the next save makes
// it: the object and its bookings end on the new number together.
TEST_F(InventoryTest, ARenumberingEitherTableRefusesKeepsNothingAndTheNextSaveMakesIt)
{
    struct Case {
        table::DBSERVER* refusing;
        const char* from;
        const char* to;
    };
    // Each round has its own numbers, because the first ends with a renumbered object and a
    // booking that stay in the tables.
    for (const Case& c : {Case{goAfaObj.get(), "250110", "250120"}, Case{goEADB.get(), "250210", "250220"}}) {
        SCOPED_TRACE(c.refusing->fileName().toStdString());
        const std::uint32_t obj = save(form(c.from, 4), true);
        ASSERT_NE(obj, 0u);
        const quint32 a = purchase("-300,00", 3, "20", c.from);
        ObjectDraft renumbered = form(c.to, 6);
        renumbered.gridRecno = obj;
        {
            // Only this one table is refused, and only inside this block. refused() then proves
            // that the failure came from the disk and not from one of the checks on saving.
            RefusingDisk disk(RefusingDisk::table(QFileInfo(c.refusing->fileName()).fileName()));
            EXPECT_EQ(save(renumbered, false), 0u);
            EXPECT_GE(disk.refused(), 1);
        }
        goAfaObj->GOTO(obj);
        EXPECT_EQ(goAfaObj->FIELDGET("InvNr").toString(), c.from);
        EXPECT_EQ(bookingField(a, "InvNr"), c.from);
        EXPECT_EQ(bookingField(a, "ND").toInt(), 3);

        ASSERT_EQ(save(renumbered, false), obj);
        goAfaObj->GOTO(obj);
        EXPECT_EQ(goAfaObj->FIELDGET("InvNr").toString(), c.to);
        EXPECT_EQ(bookingField(a, "InvNr"), c.to);
        EXPECT_EQ(bookingField(a, "ND").toInt(), 6);
    }
}

// A renumbering while the power goes: the client opened after the cut has
// the object and its bookings on the old number or all on the new one.
TEST_F(InventoryTest, APowerCutWhileRenumbering)
{
    const std::uint32_t obj = save(form("250010", 4), true);
    ASSERT_NE(obj, 0u);
    // Two bookings, so that a state with only one of them moved can be told from a finished
    // renumbering.
    purchase("-300,00", 3, "20", "250010");
    purchase("-200,00", 5, "21", "250010");
    ObjectDraft renumbered = form("250020", 6);
    renumbered.gridRecno = obj;
    clientcut::expectAllOrNothing(dataRoot, root + "images/", {"EADB", "AFAObj"},
                                  [&] { ASSERT_EQ(save(renumbered, false), obj); });
}

// The bookings and the object change in one commit: the object's journal
// refused, the bookings keep their number, lest a new object given the new
// number later take them over, or the object, still listed, be left
// without them.
TEST_F(InventoryTest, ARenumberingOrDeletionWhoseObjectIsRefusedLeavesTheBookingsOnTheirNumber)
{
    const std::uint32_t obj = save(form("250010", 4), true);
    ASSERT_NE(obj, 0u);
    const quint32 a = purchase("-300,00", 3, "20", "250010"), b = purchase("-200,00", 7, "21", "250010");
    // Answers the three numbers as object|first|second. It also puts goAfaObj on the object, which
    // the DELETED() check below depends on.
    auto numbers = [&] {
        goAfaObj->GOTO(obj);
        return QStringList{goAfaObj->FIELDGET("InvNr").toString(), bookingField(a, "InvNr"), bookingField(b, "InvNr")}
            .join('|');
    };
    ObjectDraft renumbered = form("250020", 6);
    renumbered.gridRecno = obj;
    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"renumbering", [&] { return save(renumbered, false) != 0; }},
        {"deletion",
         [&] {
             service.draft.gridRecno = obj;
             dialogs.answers = {true};
             return service.PB_DELETE();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Only the object table's journal is refused while the booking table could be written,
            // so bookings committed on their own would show up with a changed number.
            RefusingDisk disk({QFileInfo(goAfaObj->fileName()).fileName() + "-journal"});
            EXPECT_FALSE(c.run());
            EXPECT_GE(disk.refused(), 1);
        }
        EXPECT_EQ(numbers().toStdString(), "250010|250010|250010");
        EXPECT_FALSE(goAfaObj->DELETED());
        EXPECT_EQ(listed(InventoryView::Zugeordnet), (QList<std::uint32_t>{a, b}));
    }
    EXPECT_EQ(bookingField(a, "ND").toInt(), 3);
    // A new object on the number "Neu" proposes takes no booking of another.
    ASSERT_EQ(service.PB_NEUINVNR(), QString("250020"));
    // 250020 is the number the refused renumbering had asked for. Had the bookings moved to it,
    // this object would have taken them over.
    ASSERT_NE(save(form("250020", 9), true), 0u);
    EXPECT_EQ(numbers().toStdString(), "250010|250010|250010");
    EXPECT_EQ(bookingField(b, "ND").toInt(), 7);
}

TEST_F(InventoryTest, BlankNumberTouchesNoBooking)
{
    // Bookings without an object have a blank number too. Matching by number here would hit every
    // unassigned booking, such as the one below.
    addRow(*goAfaObj, {{"InvNr", ""}, {"KA", "F"}, {"Benennung", "Alt"}});
    const std::uint32_t blank = goAfaObj->RECNO();
    const quint32 free = purchase("-50,00", 3);
    service.draft.gridRecno = blank;
    dialogs.answers = {true};
    EXPECT_TRUE(service.PB_DELETE());
    EXPECT_TRUE(rt::Empty(bookingField(free, "InvNr")));
    EXPECT_EQ(bookingField(free, "ND").toInt(), 3);
    EXPECT_TRUE(service.bookings(InventoryView::Zugeordnet).isEmpty());
}

TEST_F(InventoryTest, BookingViews)
{
    const std::uint32_t obj = object("250010");
    // p has a business category and a useful life, none has no useful life and so appears in no
    // view, house belongs to the other kind.
    const quint32 p = purchase("-400,00", 4, "20", "", "");
    const quint32 none = purchase("-80,00", 0);
    const quint32 house = purchase("-90,00", 4, "21");
    (void)none;
    service.draft = form("250010");
    service.draft.gridRecno = obj;

    auto views = [&] {
        return QList<QList<std::uint32_t>>{listed(InventoryView::Zugeordnet), listed(InventoryView::NichtZugeordnet),
                                           listed(InventoryView::Ausgebucht)};
    };
    using L = QList<std::uint32_t>;
    EXPECT_EQ(views(), (QList<L>{{}, {p}, {}}));
    const auto rows = service.bookings(InventoryView::NichtZugeordnet);
    EXPECT_EQ(rows[0].benennung, "Geräte");
    EXPECT_EQ(rows[0].betrag, eur("400,00"));
    EXPECT_EQ(rows[0].bwe, gcBasisWE);

    // Right, selection and the number in the form are checked first.
    struct Refusal {
        const char* rights;
        std::uint32_t recno;
        const char* formNr;
        QString text;
    };
    // Each row breaks one condition and keeps the others: the first right missing, no record, a
    // form number other than that of the object in gridRecno.
    for (const Refusal& c : {Refusal{"011111", p, "250010", "Sie haben zum Erfassen der Buchungsdaten\r\nkeine Berechtigung"},
                             Refusal{"111111", 0, "250010", "Es wurde kein Buchungssatz ausgewählt!"},
                             Refusal{"111111", p, "250011", "keine Übereinstimmung bei der InvNr.: 250010"}}) {
        gcErlaubnis = c.rights;
        service.draft.invNr = c.formNr;
        dialogs.clear();
        EXPECT_FALSE(service.PB_ZUORD(InventoryView::NichtZugeordnet, c.recno));
        EXPECT_EQ(dialogs.texts(), QStringList{c.text});
        EXPECT_EQ(dialogs.shown[0].title, "Achtung");
    }
    gcErlaubnis = "111111";
    service.draft.invNr = "2500"; // the beginning of the number counts as equal
    ASSERT_TRUE(service.PB_ZUORD(InventoryView::NichtZugeordnet, p));
    EXPECT_EQ(views(), (QList<L>{{p}, {}, {}}));
    EXPECT_EQ(service.bookings(InventoryView::Zugeordnet)[0].invNr, "250010");
    EXPECT_EQ(service.PB_SUMME(), "    400,00");

    // Disposal doesn't undo the assignment: the booking is then in two views at once.
    ASSERT_TRUE(service.PB_AUSBUCH(InventoryView::NichtZugeordnet, p, d("31.05.2025")));
    EXPECT_EQ(views(), (QList<L>{{p}, {}, {p}}));
    EXPECT_EQ(service.bookings(InventoryView::Ausgebucht)[0].ausbuchDat, d("31.05.2025"));
    // The view decides the direction. From Ausgebucht the call takes the disposal back, from
    // Zugeordnet the next one removes the number, so p ends as unassigned as it began.
    ASSERT_TRUE(service.PB_AUSBUCH(InventoryView::Ausgebucht, p, d("31.05.2025")));
    ASSERT_TRUE(service.PB_ZUORD(InventoryView::Zugeordnet, p));
    EXPECT_EQ(views(), (QList<L>{{}, {p}, {}}));

    // The other kind shows the household purchase only.
    service.draft.ka = "H";
    EXPECT_EQ(listed(InventoryView::NichtZugeordnet), L{house});
    // With no object selected there is nothing to add up, and the sum is a formatted zero in the
    // same width of ten.
    service.draft.gridRecno = 0;
    EXPECT_EQ(service.PB_SUMME(), "      0,00");
    const auto cat = service.PB_BUCHDAT(house);
    ASSERT_TRUE(cat);
    EXPECT_EQ(cat->hg, "21");
    // Record 0 means no selection and yields no category.
    EXPECT_FALSE(service.PB_BUCHDAT(0));
}
