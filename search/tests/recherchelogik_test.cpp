/*
 * Checks the search logic without a window: how a page's choices become an index order with a
 * lower and an upper key, which bookings such a scope lists and sums, how vouchers are described
 * and found, and which bookings a text search marks. The table tests write bookings through the
 * ledger fixture, put a scope on a separate server called grid and read the rows back through it.
 * Marks are read from goEADB by record number, so they don't depend on where grid stands or how it
 * is ordered.
 */
#include "core/tests/ledgerfixture.h"

#include "data/servers.h"
#include "search/recherchelogik.h"

using namespace recherche;

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

} // namespace

TEST(SearchScope, ChoicesGiveOrderAndBounds)
{
    const QDate from = d(2023, 3, 1), to = d(2023, 3, 31);
    // Pairs the choices a page would pass with the scope expected for them: the order's tag, its
    // lower and upper key, and whether the date pickers are enabled.
    struct Case {
        ScopeChoice choice;
        Scope scope;
    };
    // The key joins the parts in the sequence of the order: kind E, group 2, subgroup 05 and 1
    // March give E + 2 + 05 + 20230301. A blank kind adds nothing, so group 2 alone gives
    // 220230301 under another tag, and a subgroup without its group is ignored. Texts are padded
    // to a fixed width so that the date starts at the same place in every key: Miete gets 19
    // blanks to fill 24 places, and the empty name of OHNE becomes 20 blanks. MITNR spans the
    // numbers 000 to 999 and has no date part.
    const QList<Case> cases{
        {{PageKind::Finanzkonto, "E", "2", "05", {}, from, to}, {"EABAKTO", "E20520230301", "E20520230331", true}},
        {{PageKind::Finanzkonto, " ", "2", {}, {}, from, to}, {"EAKTOHG", "220230301", "220230331", true}},
        {{PageKind::Finanzkonto, " ", {}, "05", {}, from, to}, {"EADatum", "20230301", "20230331", true}},
        {{PageKind::Finanzkonto, "U", {}, {}, {}, from, to}, {"EABA", "U20230301", "U20230331", true}},
        {{PageKind::Finanzkonto, " ", "1", "02", {}, from, to}, {"EAKTO", "10220230301", "10220230331", true}},
        {{PageKind::Sachkonto, "A", "07", {}, {}, from, to}, {"EABAHG", "A0720230301", "A0720230331", true}},
        {{PageKind::Sachkonto, "A", "07", "03", {}, from, to}, {"EABAHGUG", "A070320230301", "A070320230331", true}},
        {{PageKind::Steuerkonto, "E", "3", {}, {}, from, to}, {"EABASTHG", "E320230301", "E320230331", true}},
        {{PageKind::Steuerkonto, "E", {}, {}, {}, from, to}, {"EABA", "E20230301", "E20230331", true}},
        {{PageKind::EmpAbs, "A", {}, {}, "MITNR", from, to}, {"EABAEAK", "A000", "A999", false}},
        {{PageKind::EmpAbs, "A", {}, {}, "OHNE", from, to},
         {"BAEAName", "A" + QString(20, ' ') + "20230301", "A" + QString(20, ' ') + "20230331", true}},
        {{PageKind::EmpAbs, "E", {}, {}, "012", from, to}, {"EABAEAK", "E01220230301", "E01220230331", true}},
        {{PageKind::Bemerkung, "U", {}, {}, "Miete", from, to},
         {"BABemerk", "UMiete" + QString(19, ' ') + "20230301", "UMiete" + QString(19, ' ') + "20230331", true}},
    };
    for (const Case& c : cases) {
        const auto scope = scopeFor(c.choice);
        // Leaves the test when a choice gives no scope, because the next line dereferences it.
        ASSERT_TRUE(scope) << c.scope.tag.toStdString();
        EXPECT_EQ(*scope, c.scope) << scope->tag.toStdString() << " " << scope->top.toStdString();
    }
    // The tax page keeps its scope while a date is empty.
    EXPECT_FALSE(scopeFor({PageKind::Steuerkonto, "A", "1", {}, {}, QDate(), to}));
    // The lists without date range leave the pickers disabled.
    for (const auto& [page, special] : {std::pair{PageKind::EmpAbs, "ALLE"}, {PageKind::EmpAbs, "ohnenr"},
                                        {PageKind::Bemerkung, "-ALLE-"}})
        EXPECT_FALSE(scopeFor({page, "A", {}, {}, special, from, to})->datesEnabled) << special;
}

// Adds two accounts and a second server on the bookings table. Tests may scope and move grid
// freely, while goEADB stays the way to reach a booking by its record number.
class SearchLogicTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The first digit of an account is its group and the other two are its subgroup, so the
        // choices "1" and "02" below mean account 102.
        account("102", "0,00");
        account("301", "0,00");
        grid = data::newServer(QStringLiteral("EADB"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use grid without
        // checking it again.
        ASSERT_TRUE(grid && grid->USED());
    }
    // Applies the scope of the choice, then walks it from the top and collects one field with
    // trailing blanks removed; leading blanks stay. The choice must be one that scopeFor accepts,
    // as its result is dereferenced unchecked. Afterwards grid stands at the end of the list.
    QStringList listed(const ScopeChoice& c, const char* field)
    {
        applyScope(*grid, *scopeFor(c));
        QStringList out;
        for (grid->GOTOP(); !grid->EoF(); grid->SKIP())
            out << rt::Trim(grid->FIELDGET(QString::fromLatin1(field)).toString());
        return out;
    }
    // Gives "?" when the record can't be reached, so that a failed move isn't taken for a blank
    // mark. It leaves goEADB on that record.
    QString zs2(quint32 recno) { return goEADB->GOTO(recno) ? goEADB->FIELDGET(QStringLiteral("ZS2")).toString() : "?"; }
    std::unique_ptr<table::DBSERVER> grid;
};

TEST_F(SearchLogicTest, ScopeListsTheRangeAndEndsOnTheLastBooking)
{
    // The bookings lie just outside and exactly on both ends of March, which shows that the bounds
    // are inclusive. The one of 15 March is in the range but belongs to account 301.
    booking("102", d(2023, 2, 28), "-1,00");
    booking("102", d(2023, 3, 1), "-2,00");
    booking("301", d(2023, 3, 15), "-3,00");
    booking("102", d(2023, 3, 31), "-4,00");
    booking("102", d(2023, 4, 1), "-5,00");
    ScopeChoice c{PageKind::Finanzkonto, " ", "1", "02", {}, d(2023, 3, 1), d(2023, 3, 31)};
    EXPECT_EQ(listed(c, "Betrag"), QStringList({"-2", "-4"}));
    // listed() has left grid at its end, so the scope is applied again to see where applyScope
    // itself puts the record: on the last booking of the range.
    applyScope(*grid, *scopeFor(c));
    EXPECT_EQ(grid->FIELDGET(QStringLiteral("Datum")).toDate(), d(2023, 3, 31));
    // The start now lies after the end, 1 April against 31 March, and such a range has to list
    // nothing.
    c.from = d(2023, 4, 1);
    EXPECT_TRUE(listed(c, "Betrag").isEmpty());
}

TEST_F(SearchLogicTest, SumsAreSignedByKind)
{
    booking("102", d(2023, 3, 2), "-12,40");
    booking("102", d(2023, 3, 3), "-7,60");
    booking("102", d(2023, 3, 4), "50,00", {{"BA", "E"}});
    booking("102", d(2024, 1, 1), "-99,00");
    ScopeChoice c{PageKind::Finanzkonto, "A", "1", "02", {}, d(2023, 3, 1), d(2023, 3, 31)};
    applyScope(*grid, *scopeFor(c));
    grid->GOTOP();
    const quint32 at = grid->RECNO();
    // For expenses the sign is turned: -12,40 and -7,60 give 20,00. The booking of 2024 lies
    // outside the range and the income outside the kind.
    EXPECT_EQ(sumText(listSum(*grid, "A")), "20,00");
    // Summing walks the list but has to return to the record it started from, or a page would lose
    // its place.
    EXPECT_EQ(grid->RECNO(), at);
    c.kind = " ";
    applyScope(*grid, *scopeFor(c));
    // With a blank kind the amounts keep their signs: 50,00 - 12,40 - 7,60 = 30,00.
    EXPECT_EQ(sumText(listSum(*grid, " ")), "30,00");
    c.from = d(2023, 5, 1);
    applyScope(*grid, *scopeFor(c));
    EXPECT_EQ(sumText(listSum(*grid, " ")), "0,00");
    EXPECT_EQ(sumText(Money::fromCents(123456789)), "1.234.567,89");
    // Beyond the picture's eight places, whole instead of asterisks.
    EXPECT_EQ(sumText(Money::fromCents(12345678901)), "123.456.789,01");
    // The minus sign needs a place besides the eight digits before the comma, and neither may be
    // lost.
    EXPECT_EQ(sumText(Money::fromCents(-9999999999)), "-99.999.999,99");
}

TEST_F(SearchLogicTest, EveryNamedPayeeAndRemarkIsListedUnderAll)
{
    for (const char* name : {"Zahnarzt", "1&1", "Ärztehaus", "", " Leerzeichen"})
        booking("102", d(2023, 3, 2), "-1,00", {{"EAName", QString::fromUtf8(name)}, {"Bemerkung", QString::fromUtf8(name)}});
    // This booking repeats a name but has a payee number. It therefore appears as the second
    // Zahnarzt under ALLE and drops out under OHNENR.
    booking("102", d(2023, 3, 2), "-1,00", {{"EAName", "Zahnarzt"}, {"EAK", "004"}});
    booking("102", d(2023, 3, 2), "1,00", {{"BA", "E"}, {"EAName", "Yoga"}, {"Bemerkung", "Überweisung"}});
    // The booking with the empty name is missing, a leading blank sorts first, and the umlaut
    // sorts after Z.
    const QStringList all{" Leerzeichen", "1&1", "Zahnarzt", "Zahnarzt", "Ärztehaus"};
    EXPECT_EQ(listed({PageKind::EmpAbs, "A", {}, {}, "ALLE", {}, {}}, "EAName"), all);
    EXPECT_EQ(listed({PageKind::EmpAbs, "A", {}, {}, "OHNENR", {}, {}}, "EAName"),
              QStringList({" Leerzeichen", "1&1", "Zahnarzt", "Ärztehaus"}));
    // Four of the five names used as remarks are left, as the empty one isn't listed; the booking
    // with a payee number has no remark.
    EXPECT_EQ(listed({PageKind::Bemerkung, "A", {}, {}, "-ALLE-", {}, {}}, "Bemerkung").size(), 4);
    EXPECT_EQ(listed({PageKind::Bemerkung, "E", {}, {}, "-ALLE-", {}, {}}, "Bemerkung"), QStringList({"Überweisung"}));
    EXPECT_EQ(listed({PageKind::EmpAbs, "E", {}, {}, "ALLE", {}, {}}, "EAName"), QStringList({"Yoga"}));
}

TEST_F(SearchLogicTest, VoucherDisplayAndDetails)
{
    const quint32 none = booking("102", d(2023, 3, 1), "-1,00");
    const quint32 inc = booking("102", d(2023, 3, 2), "80,00", {{"BA", "E"}, {"Beleg", "KA230001"}, {"Saldo", 500.0}});
    VoucherDisplay shown = voucherDisplay(none);
    EXPECT_EQ(shown.beleg, "kein Beleg");
    EXPECT_EQ(shown.summe, " ");
    shown = voucherDisplay(inc);
    EXPECT_EQ(shown.beleg, "KA230001");
    EXPECT_EQ(shown.summe, "80,00");

    // The new balance is the Saldo stored with the booking, and the old one is that balance less
    // the voucher's sum: 500,00 - 80,00 = 420,00.
    VoucherDetails v = voucherDetails({"KA230001", eur("80,00"), Money(), eur("80,00")});
    EXPECT_EQ(v.oldBalance, eur("420,00"));
    EXPECT_EQ(v.newBalance, eur("500,00"));
    EXPECT_EQ(v.zugang, eur("80,00"));
    EXPECT_EQ(v.abgang, Money());
    EXPECT_FALSE(v.otherAccounts);
    ASSERT_EQ(v.rows.size(), 1);
    // Cells are addressed by position elsewhere, for example 5 for the account and 8 for the
    // remark, so the sequence of the columns matters.
    EXPECT_EQ(v.rows[0], QStringList({"E", "02.03.2023", "80,00", "500,00", "EUR", "Konto 102", "", "", "", ""}));

    // A voucher without bookings, and an emptied row, find none.
    for (const QString& beleg : {QStringLiteral("KB230009"), QString(8, ' ')}) {
        // Without a booking there is no stored balance: the old one is zero and the new one is the
        // voucher's sum, -12,00. The first booking of this test has no voucher number, yet a
        // number of eight blanks must not find it.
        v = voucherDetails({beleg, Money(), eur("12,00"), eur("-12,00")});
        EXPECT_EQ(v.oldBalance, Money());
        EXPECT_EQ(v.newBalance, eur("-12,00"));
        EXPECT_TRUE(v.rows.isEmpty());
        EXPECT_FALSE(v.otherAccounts);
    }
}

TEST_F(SearchLogicTest, VoucherRowsStopAtTheFirstOtherAccount)
{
    // The third booking is the first on another account. It is still listed, and the fourth is
    // left out although it is on 301 again.
    const char* accounts[] = {"301", "301", "102", "301"};
    for (int i = 0; i < 4; ++i)
        booking(accounts[i], d(2023, 3, 1 + i), "-1,00", {{"Beleg", "KB230004"}});
    const VoucherDetails v = voucherDetails({"KB230004", Money(), eur("4,00"), eur("-4,00")});
    EXPECT_TRUE(v.otherAccounts);
    ASSERT_EQ(v.rows.size(), 3);
    EXPECT_EQ(v.rows[2][5], "Konto 102");
}

TEST_F(SearchLogicTest, FindVoucherLandsOnTheNextHigherNumber)
{
    for (const char* nr : {"KA230010", "KA230020", "KB230001"})
        addRow(*goBelegDB, {{"Beleg", nr}, {"Datum", d(2023, 1, 1)}});
    // Record number 0 means that nothing was found and gives an empty string, which can't equal a
    // voucher number.
    auto numberAt = [](quint32 recno) {
        return recno && goBelegDB->GOTO(recno) ? rt::Trim(goBelegDB->FIELDGET(QStringLiteral("Beleg")).toString()) : QString();
    };
    EXPECT_EQ(numberAt(findVoucher("KA230015")), "KA230020");
    EXPECT_EQ(numberAt(findVoucher("KA230010")), "KA230010");
    // No number is as high as this one, so there is no next higher record to land on.
    EXPECT_EQ(findVoucher("ZZ000000"), 0u);
}

TEST_F(SearchLogicTest, MarkingPassMarksTheKindAndTakesBackOwnStaleMarks)
{
    // The names hold the text in different places and spellings: inside a word, in capitals and in
    // mixed case. The two bookings of kind E also contain it, but the search is for kind A.
    const quint32 service = booking("102", d(2023, 3, 1), "-1,00", {{"EAName", "Backofen-Service"}});
    const quint32 bau = booking("102", d(2023, 3, 2), "-1,00", {{"EAName", "OFENBAU"}});
    const quint32 income = booking("102", d(2023, 3, 3), "1,00", {{"BA", "E"}, {"EAName", "Ofenbau"}});
    const quint32 stale = booking("102", d(2023, 3, 4), "-1,00", {{"EAName", "Bäcker"}, {"ZS2", "B "}});
    const quint32 otherPage = booking("102", d(2023, 3, 5), "-1,00", {{"EAName", "Metzger"}, {"ZS2", "A "}});
    const quint32 staleIncome = booking("102", d(2023, 3, 6), "1,00", {{"BA", "E"}, {"EAName", "Ofen"}, {"ZS2", "B "}});

    // The caller passes the text trimmed and in capitals, here OFEN.
    const MarkResult r = markBookings({MarkField::Payee, "A", rt::Upper(rt::AllTrim(" ofen ")), "Empfänger"});
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(zs2(service), "B ");
    EXPECT_EQ(zs2(bau), "B ");
    EXPECT_EQ(zs2(income), "  ");
    EXPECT_EQ(zs2(stale), "  ");
    // "A " is the mark of the remark search, so a payee search leaves it alone even though Metzger
    // doesn't match.
    EXPECT_EQ(zs2(otherPage), "A ");
    // The name matches but the kind doesn't, so the old mark is taken back and counted in cleared
    // together with the one of Bäcker.
    EXPECT_EQ(zs2(staleIncome), "  ");
    EXPECT_EQ(r.marked, 2);
    EXPECT_EQ(r.cleared, 2);

    // The pass leaves its result to the order of the marks.
    applyScope(*grid, {"EAZS2", "B 20230101", "B 20231231"});
    QList<quint32> found;
    for (grid->GOTOP(); !grid->EoF(); grid->SKIP())
        found << grid->RECNO();
    EXPECT_EQ(found, QList<quint32>({service, bau}));

    // A remark search takes only its own marks back.
    goEADB->GOTO(bau);
    ASSERT_TRUE(goEADB->FIELDPUT(QStringLiteral("Bemerkung"), QStringLiteral("Zahnärztin")));
    goEADB->COMMIT();
    markBookings({MarkField::Remark, "A", rt::Upper(QStringLiteral("ärzt")), {}});
    // Both searches write to the same field, so a hit in the remark replaces the payee mark this
    // booking had.
    EXPECT_EQ(zs2(bau), "A ");
    EXPECT_EQ(zs2(otherPage), "  ");
    EXPECT_EQ(zs2(service), "B ");
}

// A deleted booking is passed over: it gets no mark, and keeps the one it has.
TEST_F(SearchLogicTest, MarkingPassLeavesDeletedBookings)
{
    const quint32 kept = booking("102", d(2023, 3, 1), "-1,00", {{"EAName", "Ofenbau"}});
    const quint32 gone = booking("102", d(2023, 3, 2), "-1,00", {{"EAName", "Ofenbau"}});
    const quint32 goneStale = booking("102", d(2023, 3, 3), "-1,00", {{"EAName", "Bäcker"}, {"ZS2", "B "}});
    for (const quint32 r : {gone, goneStale}) {
        ASSERT_TRUE(goEADB->GOTO(r));
        ASSERT_TRUE(goEADB->DELETE());
    }
    ASSERT_TRUE(goEADB->COMMIT());

    const MarkResult r = markBookings({MarkField::Payee, "A", QStringLiteral("OFEN"), "Empfänger"});
    EXPECT_TRUE(r.error.isEmpty());
    // Both deleted bookings would count if they were live: one matches the text, and the other has
    // a stale mark to clear.
    EXPECT_EQ(r.marked, 1);
    EXPECT_EQ(r.cleared, 0);
    EXPECT_EQ(zs2(kept), "B ");
    // Two blanks rather than "?" show that a deleted record can still be reached by its number.
    EXPECT_EQ(zs2(gone), "  ");
    EXPECT_EQ(zs2(goneStale), "B ");
}
