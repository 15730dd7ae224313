/*
 * Fills the ledger tables row by row and checks what the entry forms get from them: combo box
 * lists, the next voucher number, the sum shown for a voucher, and payees or remarks added on the
 * spot. The small fixture helpers write through the global table servers, and the functions under
 * test read the same servers. Questions and notices end up in the fixture's dialogs object. Its
 * answers therefore have to be set before the call, and it is cleared between calls so that
 * shown[0] belongs to the latest one.
 */
#include "ledgerfixture.h"

#include "core/belegnummer.h"
#include "core/fillers.h"
#include "core/neuanlage.h"
#include "core/recordreuse.h"
#include "platform/testing/collect.h"

#include <QComboBox>

namespace {

// Both helpers keep the order of the entries, so comparing a whole list also checks its sorting.
QStringList texts(const ComboList& l) { return eachOf(l.entries, &ComboEntry::text); }
QStringList values(const ComboList& l) { return eachOf(l.entries, &ComboEntry::value); }

} // namespace

class FillersTest : public LedgerTest {
protected:
    // The default date is null, which stands for an account that is not closed.
    void finance(const char* hg, const char* ug, const char* name, QDate locked = {})
    {
        addRow(*goFinUGDB, {{"HG", hg}, {"UG", ug}, {"Benennung", name}, {"WE", "EUR"}, {"SperrDatum", locked}});
    }
};

TEST_F(FillersTest, FinanceAccountsLeaveOutClosedOnes)
{
    // The closing dates are set relative to the fixture's clock, the same day on which "closed" is
    // judged: 102 closed yesterday and drops out, 103 closes tomorrow and is still offered.
    const QDate today = clock.today();
    finance("1", "01", "Giro", {});
    finance("1", "02", "Alt", today.addDays(-1));
    finance("1", "03", "Bald zu", today.addDays(1));
    finance("2", "01", "Bar", {});
    EXPECT_EQ(values(fillers::finUG("1")), (QStringList{"101", "103"}));
    // The second argument is the account already chosen. It stays in the list although closed, at
    // its place by number and not at the end, so an old booking can still show its account.
    EXPECT_EQ(values(fillers::finUG("1", "102")), (QStringList{"101", "102", "103"}));
    EXPECT_EQ(texts(fillers::finUG("1", "102")), (QStringList{"Giro", "Alt", "Bald zu"}));
    EXPECT_EQ(goFinUGDB->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "FINHGUG");

    QComboBox combo;
    FILL_FINUG(&combo, "1");
    // The closed 102 is missing here too, because no chosen account is passed; the first entry
    // ends up selected.
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(comboValue(&combo), "101");
}

TEST_F(FillersTest, PayeesOfTheGroupAndTopEntries)
{
    // The names run against the keys (001 Zahnarzt, 002 Bäcker, 003 Apotheke), so the expected
    // lists can only come from sorting by name.
    addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "001"}, {"Benennung", "Zahnarzt"}});
    addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "002"}, {"Benennung", "Bäcker"}});
    addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "003"}, {"Benennung", "Apotheke"}});
    // Shares key 001 with Zahnarzt but has the other BA; it must not show up among the entries for
    // "A".
    addRow(*goEmpfangDB, {{"BA", "E"}, {"EAK", "001"}, {"Benennung", "Arbeitgeber"}});
    addRow(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "001"}, {"HG", "05"}, {"UG", "01"}});
    addRow(*goEmpZuordDB, {{"BA", "A"}, {"EAK", "002"}, {"HG", "05"}, {"UG", "02"}});

    // An empty sub-account matches every assignment within the group.
    EXPECT_EQ(values(fillers::empfang("A", "05", "")), (QStringList{"   ", "002", "001"}));
    // Only 001 is assigned to 05/01. The entry of three blanks stays on top in each of these
    // lists.
    EXPECT_EQ(values(fillers::empfang("A", "05", "01")), (QStringList{"   ", "001"}));
    // 003 has no assignment at all, yet as the chosen payee it is added, and sorted in by name:
    // Apotheke comes before Zahnarzt.
    EXPECT_EQ(values(fillers::empfang("A", "05", "01", "003")), (QStringList{"   ", "003", "001"}));
    // A category without assignments yields the blank entry alone, not an empty list.
    EXPECT_EQ(values(fillers::empfang("A", "07", "01")), QStringList{"   "});
    EXPECT_EQ(texts(fillers::empfangAll("A")), (QStringList{"", "Apotheke", "Bäcker", "Zahnarzt"}));

    QComboBox combo;
    // The flag swaps the top entry from "kein Beleg" to "alle Belege"; both carry a single blank
    // as their value.
    FILL_BELEGART(&combo, true);
    ASSERT_EQ(combo.count(), 9);
    EXPECT_EQ(combo.itemText(0), "alle Belege");
    EXPECT_EQ(comboValue(&combo), " ");
    EXPECT_EQ(combo.itemData(2).toString(), "KA");
    EXPECT_EQ(fillers::belegart().entries.first(), (ComboEntry{"kein Beleg", " "}));

    addRow(*goSteuerHGDB, {{"BA", "A"}, {"HG", "1"}, {"Benennung", "Vorsteuer"}});
    // The same box held nine entries before. A count of 2, the top entry plus Vorsteuer, shows
    // that filling replaces the old content.
    FILL_STEUERHG(&combo, "A");
    EXPECT_EQ(combo.itemText(0), "ohne Zuordnung");
    EXPECT_EQ(comboValue(&combo), "   ");
    EXPECT_EQ(combo.count(), 2);
}

TEST_F(FillersTest, CategoriesRemarksAndSoldVehicles)
{
    const QDate today = clock.today();
    for (const char* hg : {"05", "06", "07", "08"})
        addRow(*goHGDB, {{"BA", "A"}, {"HG", hg}, {"Benennung", QStringLiteral("Gruppe ") + hg}});
    addRow(*goHGDB, {{"BA", "E"}, {"HG", "01"}, {"Benennung", "Lohn"}});
    // Three vehicle states: 05 was sold yesterday, 06 will be sold tomorrow, 07 has no sale date.
    // Group 08 has no vehicle row at all.
    addRow(*goKfzDB, {{"HG", "05"}, {"UG", "01"}, {"VerkDatum", today.addDays(-1)}});
    addRow(*goKfzDB, {{"HG", "06"}, {"UG", "01"}, {"VerkDatum", today.addDays(1)}});
    addRow(*goKfzDB, {{"HG", "07"}, {"UG", "01"}});

    // With the third argument set, a group is dropped once its vehicle's sale date has passed, so
    // only 05 goes. Naming 05 as the chosen group brings it back in the next call.
    EXPECT_EQ(values(fillers::hGruppe("A", false, true)), (QStringList{"06", "07", "08"}));
    EXPECT_EQ(values(fillers::hGruppe("A", false, true, "05")), (QStringList{"05", "06", "07", "08"}));
    // Without the third argument the sold 05 stays; the second argument adds the extra entry at
    // the top.
    EXPECT_EQ(values(fillers::hGruppe("A", true)), (QStringList{"", "05", "06", "07", "08"}));

    // Entered as 02 before 01, so finding 01 at index 1 shows that the list is sorted and not in
    // table order.
    addRow(*goUGDB, {{"BA", "A"}, {"HG", "05"}, {"UG", "02"}, {"Benennung", "Tanken"}});
    addRow(*goUGDB, {{"BA", "A"}, {"HG", "05"}, {"UG", "01"}, {"Benennung", "Steuer"}});
    addRow(*goUGDB, {{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"Benennung", "Andere"}});
    QComboBox combo;
    FILL_UGRUPPE(&combo, "A", "05", true);
    EXPECT_EQ(combo.itemText(0), "alle");
    EXPECT_EQ(comboValue(&combo), "");
    EXPECT_EQ(combo.itemData(1).toString(), "01");
    // "alle" plus the two rows of group 05; the row of group 06 is left out.
    EXPECT_EQ(combo.count(), 3);

    // "Werkstatt" is stored three times for "A" under different categories. bemerkAll must list it
    // once, and "Bonus", stored for "E" only, must not appear there.
    for (const auto& r : {std::tuple{"A", "05", "01"}, std::tuple{"A", "05", "02"}, std::tuple{"A", "06", "01"},
                          std::tuple{"E", "01", "01"}})
        addRow(*goBemerkDB, {{"BA", std::get<0>(r)}, {"HG", std::get<1>(r)}, {"UG", std::get<2>(r)},
                             {"Benennung", "Werkstatt"}});
    addRow(*goBemerkDB, {{"BA", "A"}, {"HG", "05"}, {"UG", "01"}, {"Benennung", "Parken"}});
    addRow(*goBemerkDB, {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Bonus"}});
    EXPECT_EQ(texts(fillers::bemerkAll("A")), (QStringList{"", "Parken", "Werkstatt"}));
    FILL_BEMERK(&combo, "A", "05", "01");
    // The leading entry, Parken and Werkstatt. The leading one is selected, so no remark is
    // preset.
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemData(1).toString(), "Parken");
}

// ---- voucher numbers ----

class VoucherNumberTest : public LedgerTest {
protected:
    // The booking date stays in 2023 even for numbers of other years. The tests rely on the year
    // being read from the two digits after the type, not from the date of the booking.
    void voucher(const char* beleg, QDate d = QDate(2023, 5, 1))
    {
        booking("101", d, "-1,00", {{"Beleg", beleg}});
    }
};

TEST_F(VoucherNumberTest, NextNumberOfTypeAndYear)
{
    voucher("ER230040");
    voucher("KB230090");
    // The highest ER number of the year ends in 0, so the next one is ten higher: 0040 gives 0050.
    // KB230090 belongs to another type and does not count.
    EXPECT_EQ(nextVoucherNumber("ER", QDate(2023, 7, 1)), QString("230050"));
    voucher("ER230047");
    // 0047 is no multiple of ten, so counting goes on by one to 0048.
    EXPECT_EQ(nextVoucherNumber("ER", QDate(2023, 7, 1)), QString("230048"));
    // A year without vouchers starts at 0010, and its two digits keep the leading zero: 2009
    // becomes 09.
    EXPECT_EQ(nextVoucherNumber("ER", QDate(2009, 7, 1)), QString("090010"));
    // A blank type means no voucher, so there is no number to suggest.
    EXPECT_FALSE(nextVoucherNumber(" ", QDate(2023, 7, 1)).has_value());
}

TEST_F(VoucherNumberTest, YearsAroundAndNinetyNine)
{
    voucher("ER220090");
    voucher("ER240010");
    // The neighbouring years 22 and 24 have numbers, 23 has none. Neither may leak in, so 23
    // starts at 0010.
    EXPECT_EQ(nextVoucherNumber("ER", QDate(2023, 1, 1)), QString("230010"));
    voucher("ER000010");
    voucher("ER230010");
    voucher("ER990120");
    // 99 and 00 are the edges of the two-digit year: 00 sorts before 99 although 2000 follows
    // 1999. Each year still finds its own last number: 0120 gives 0130, 0010 gives 0020.
    EXPECT_EQ(nextVoucherNumber("ER", QDate(1999, 3, 1)), QString("990130"));
    EXPECT_EQ(nextVoucherNumber("ER", QDate(2000, 3, 1)), QString("000020"));
}

TEST_F(VoucherNumberTest, UsedUpSequences)
{
    voucher("AR239990");
    // Ten more than 9990 would need a fifth digit, so the step falls back to one and 9991 is
    // given.
    EXPECT_EQ(nextVoucherNumber("AR", QDate(2023, 1, 1)), QString("239991"));
    voucher("AR239999");
    bool exhausted = false;
    // After 9999 nothing is left in this year. The flag tells this case apart from a missing
    // number for other reasons, such as a blank type.
    EXPECT_FALSE(nextVoucherNumber("AR", QDate(2023, 1, 1), &exhausted).has_value());
    EXPECT_TRUE(exhausted);
    EXPECT_EQ(nextVoucherNumber("AR", QDate(2024, 1, 1), &exhausted), QString("240010"));
    // A successful call resets the flag, so a caller may pass the same variable again.
    EXPECT_FALSE(exhausted);
}

TEST_F(VoucherNumberTest, VoucherSum)
{
    // The sum runs over both accounts and both kinds of booking: -12,40 - 7,60 + 5,00 = -15,00.
    // The 99,00 belong to KB240011 and stay out.
    const quint32 a = booking("101", QDate(2024, 1, 2), "-12,40", {{"Beleg", "KB240010"}});
    booking("102", QDate(2024, 1, 3), "-7,60", {{"Beleg", "KB240010"}});
    booking("101", QDate(2024, 1, 1), "5,00", {{"Beleg", "KB240010"}, {"BA", "E"}});
    booking("101", QDate(2024, 1, 1), "99,00", {{"Beleg", "KB240011"}});
    const VoucherSumDisplay d = SETBELEGSUMME(a);
    EXPECT_TRUE(d.show);
    EXPECT_EQ(d.caption, "Beleg Summe");
    EXPECT_EQ(d.text, "-15,00");
    // Booked without a voucher number, so no sum is displayed.
    const quint32 none = booking("101", QDate(2024, 1, 1), "1,00");
    EXPECT_FALSE(SETBELEGSUMME(none).show);
}

// ---- new payee and remark ----

class QuickAdditionTest : public LedgerTest {
protected:
    // GoogleTest calls only the most derived SetUp, so the base version has to be called here to
    // prepare the ledger.
    void SetUp() override
    {
        LedgerTest::SetUp();
        // One character per permission. PayeeRefusalsAndNo sets the fourth to 0, which makes
        // EMPABSNEU refuse.
        gcErlaubnis = "111111";
        gcBereitsVerwendet = "wurde bereits verwendet";
    }
    // DELETE works on the current row, so the helper depends on addRow leaving the new row
    // current.
    void payee(const char* ba, const char* eak, const char* name, bool deleted = false)
    {
        addRow(*goEmpfangDB, {{"BA", ba}, {"EAK", eak}, {"Benennung", name}});
        if (deleted) {
            goEmpfangDB->DELETE();
            goEmpfangDB->COMMIT();
        }
    }
};

TEST_F(QuickAdditionTest, NewPayeeGetsTheNextKey)
{
    payee("A", "001", "Bäcker");
    payee("A", "002", "Metzger");
    // One queued "yes" for the one question EMPABSNEU asks before it writes.
    dialogs.answers = {true};
    // 001 and 002 are taken, so the new payee becomes 003. Besides the payee row, one assignment
    // to category 05/01 is written.
    EXPECT_EQ(EMPABSNEU("A", "05", "01", "Kiosk"), "003");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Empfänger " + rt::PadR("Kiosk", 20) + "\r\nwirklich hinzufügen ?");
    EXPECT_EQ(dialogs.shown[0].title, "Empfänger hinzufügen");
    EXPECT_EQ(goEmpZuordDB->LASTREC(), 1u);
    goEmpZuordDB->GOTO(1);
    EXPECT_EQ(text(*goEmpZuordDB, "BA") + text(*goEmpZuordDB, "EAK") + text(*goEmpZuordDB, "HG")
                  + text(*goEmpZuordDB, "UG"),
              "A0030501");

    // The first payer gets 001, the next 002; a payee's name is free for payers.
    dialogs.clear();
    dialogs.defaultAnswer = true;
    EXPECT_EQ(EMPABSNEU("E", "01", "01", "Metzger"), "001");
    EXPECT_EQ(EMPABSNEU("E", "01", "01", "Rente"), "002");
    EXPECT_EQ(dialogs.shown[0].title, "Absender hinzufügen");
    // Two prepared rows plus Kiosk, Metzger and Rente. The second Metzger has its own row because
    // names are compared within one BA only.
    EXPECT_EQ(goEmpfangDB->LASTREC(), 5u);
}

TEST_F(QuickAdditionTest, PayeeRefusalsAndNo)
{
    payee("A", "001", "Bäcker");
    payee("A", "002", "Metzger");
    const auto rows = goEmpfangDB->LASTREC();

    // Answering "no" returns "000" and writes neither a payee nor an assignment.
    dialogs.answers = {false};
    EXPECT_EQ(EMPABSNEU("A", "05", "01", "Kiosk"), "000");
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(goEmpfangDB->LASTREC(), rows);
    EXPECT_EQ(goEmpZuordDB->LASTREC(), 0u);

    struct Case {
        const char* name;
        QString text;
    };
    // Names refused before any question is asked: one already in use, one of blanks only, and the
    // reserved text for "no assignment", which is recognised despite its trailing blank.
    const Case cases[] = {
        {"Metzger", "Die Benennung " + rt::PadR("Metzger", 20) + "\r\nwurde bereits verwendet"},
        {"  ", "Es wurde kein Empfänger  erfasst."},
        {"ohne Zuordnung ", "Die Benennung ohne Zuordnung ist nicht zulässig!"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        EXPECT_EQ(EMPABSNEU("A", "05", "01", c.name), "000") << c.name;
        // Exactly one dialog, the refusal itself, so no answer has to be queued.
        ASSERT_EQ(dialogs.shown.size(), 1) << c.name;
        EXPECT_EQ(dialogs.shown[0].text, c.text + "\r\n\r\nHinzufügen ist nicht möglich!") << c.name;
        EXPECT_EQ(dialogs.shown[0].title, "A C H T U N G");
    }
    gcErlaubnis = "111011";
    dialogs.clear();
    EXPECT_EQ(EMPABSNEU("A", "05", "01", "Kiosk"), "000");
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Sie haben zur Datenrücksicherung\r\nkeine Berechtigung\r\n\r\nHinzufügen ist nicht möglich!"});
    // None of the refusals above has added a row.
    EXPECT_EQ(goEmpfangDB->LASTREC(), rows);
}

TEST_F(QuickAdditionTest, DeletedPayeesComeBackAndTheLimit)
{
    // Keys 001 to 005 with only 003 deleted.
    for (int i = 1; i <= 5; ++i)
        payee("A", QString::number(i).rightJustified(3, '0').toLatin1().constData(), "P", i == 3);
    dialogs.defaultAnswer = true;
    // The freed 003 is handed out again instead of 006, in its old row, so the table keeps five
    // rows and no deleted one remains.
    EXPECT_EQ(EMPABSNEU("A", "05", "01", "Neu"), "003");
    EXPECT_EQ(goEmpfangDB->LASTREC(), 5u);
    EXPECT_EQ(firstDeletedRecord(*goEmpfangDB), 0u);

    // Keys have three digits, so 999 is the last for this BA. With no deleted row left to take
    // over, the next addition is refused.
    payee("E", "999", "Letzter");
    dialogs.clear();
    EXPECT_EQ(EMPABSNEU("E", "01", "01", "Noch einer"), "000");
    EXPECT_EQ(dialogs.texts().last(),
              "Es können nur 999 Absender  erstellt werden\r\n\r\nHinzufügen ist nicht möglich!");
    EXPECT_EQ(goEmpfangDB->LASTREC(), 6u);
}

TEST_F(QuickAdditionTest, PayeeOfBoxKeepsTheNameShown)
{
    // "Müller" was chosen under 002, then deleted, and "Schmidt" took its key.
    payee("A", "001", "Bäcker");
    payee("A", "002", "Müller", true);
    dialogs.defaultAnswer = true;
    // The new payee takes over the row and key of the deleted one, so 002 now means Schmidt.
    ASSERT_EQ(EMPABSNEU("A", "05", "01", "Schmidt"), "002");

    struct Case {
        const char* value;
        const char* shown;
        const char* eak;
        const char* name;
    };
    // The name on screen decides, not the key behind it. When both agree, 002 is kept. Müller has
    // no live row any more, so the name stays but 002, now Schmidt's, is not used. Bäcker is found
    // by name, which corrects the key to 001.
    for (const Case& c : {Case{"002", "Schmidt", "002", "Schmidt"}, Case{"002", "Müller", "", "Müller"},
                          Case{"002", "Bäcker", "001", "Bäcker"}}) {
        const PayeeChoice p = payeeOfBox("A", c.value, QString::fromUtf8(c.shown));
        EXPECT_EQ(p.eak, c.eak) << c.shown;
        EXPECT_EQ(rt::Trim(p.name), QString::fromUtf8(c.name)) << c.shown;
    }
}

TEST_F(QuickAdditionTest, NewRemarks)
{
    addRow(*goBemerkDB, {{"BA", "A"}, {"HG", "05"}, {"UG", "01"}, {"Benennung", "Zebra"}});
    addRow(*goBemerkDB, {{"BA", "A"}, {"HG", "05"}, {"UG", "01"}, {"Benennung", "Tanken"}});
    addRow(*goBemerkDB, {{"BA", "A"}, {"HG", "05"}, {"UG", "01"}, {"Benennung", "Zzz"}});
    addRow(*goBemerkDB, {{"BA", "A"}, {"HG", "05"}, {"UG", "01"}, {"Benennung", "Alt"}});
    // Leaves only row 2, Tanken, alive. By text the deleted rows run Alt (4), Zebra (1), Zzz (3),
    // so taking them by row number would give 1 instead of 4.
    for (quint32 r : {1u, 3u, 4u}) {
        goBemerkDB->GOTO(r);
        goBemerkDB->DELETE();
    }
    goBemerkDB->COMMIT();

    // Tanken is stored under 05/01, not 07/01, but for a new remark it is enough that the text
    // exists for the same BA. The result 0 means that nothing was stored.
    EXPECT_EQ(BEMERKUNGNEU("A", "07", "01", "Tanken"), 0u);
    EXPECT_EQ(dialogs.texts(), QStringList{"Die Bemerkung " + rt::PadR("Tanken", 24) + "\r\nwurde bereits gespeichert!"});

    dialogs.clear();
    dialogs.answers = {true};
    // Stored for "E" in the first deleted row in text order ("Alt").
    EXPECT_EQ(BEMERKUNGNEU("E", "01", "01", "Tanken"), 4u);
    EXPECT_EQ(dialogs.shown[0].text, "Neue Bemerkung : " + rt::PadR("Tanken", 24) + "\r\nwirklich hinzufügen ?");
    EXPECT_EQ(dialogs.shown[0].title, "Bemerkung hinzufügen");
    goBemerkDB->GOTO(4);
    EXPECT_EQ(text(*goBemerkDB, "BA") + text(*goBemerkDB, "Benennung"), "ETanken");

    dialogs.clear();
    dialogs.answers = {false};
    // Declined, so no row is written although deleted rows are still free.
    EXPECT_EQ(BEMERKUNGNEU("E", "01", "01", "Neu"), 0u);
    EXPECT_EQ(goBemerkDB->LASTREC(), 4u);
    EXPECT_EQ(BEMERKUNGNEU("", "01", "01", "Neu"), 0u);
    EXPECT_EQ(dialogs.texts().last(), "Hinzufügen nicht möglich!");
    // A text of blanks counts as no remark and gets its own notice.
    EXPECT_EQ(BEMERKUNGNEU("A", "01", "01", "   "), 0u);
    EXPECT_EQ(dialogs.texts().last(), "Es wurde keine Bemerkung im Eingabefeld eingetragen!");
}
