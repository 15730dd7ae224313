// The payee, remark and voucher pages of the search window.
#include "search/tests/searchfixture.h"

#include "framework/slestandard.h"
#include "household/tests/printedpages.h"
#include "search/tab_recherche_beleg.h"
#include "search/tab_recherche_text.h"

#include <QSignalBlocker>
#include <functional>

// Fills the lists and bookings which the payee and remark pages choose from, and opens the search
// window once. The tests keep using w, as later commands switch pages in that same window.
class TextPagesTest : public SearchWindowTest {
protected:
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        account("102");
        // Payee numbers repeat between the kinds: 001 is Arbeitgeber for income and Bäcker for
        // expenses.
        addRow(*goEmpfangDB, {{"BA", "E"}, {"EAK", "001"}, {"Benennung", "Arbeitgeber"}});
        addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "002"}, {"Benennung", "Vermieter"}});
        addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "001"}, {"Benennung", "Bäcker"}});
        // The same remark is kept under two subgroups; the page's list has to show it once.
        addRow(*goBemerkDB, {{"BA", "A"}, {"HG", "07"}, {"UG", "01"}, {"Benennung", "Miete"}});
        addRow(*goBemerkDB, {{"BA", "A"}, {"HG", "07"}, {"UG", "02"}, {"Benennung", "Miete"}});
        addRow(*goBemerkDB, {{"BA", "A"}, {"HG", "03"}, {"UG", "01"}, {"Benennung", "Auto"}});
        // Miete stands at the start of a remark, inside a word and in an income booking, and one
        // remark lacks it. The remark search below tells these cases apart.
        booking("102", QDate(2023, 1, 3), "-500,00", {{"Bemerkung", "Miete Januar"}});
        booking("102", QDate(2023, 2, 3), "-500,00", {{"Bemerkung", "Nebenkosten"}});
        booking("102", QDate(2023, 3, 3), "-500,00", {{"Bemerkung", "Untermiete"}});
        booking("102", QDate(2023, 3, 4), "500,00", {{"BA", "E"}, {"Bemerkung", "Miete zurück"}});
        booking("102", QDate(2023, 4, 3), "-500,00", {{"Bemerkung", "Miete April"}});
        w = command("OPENRECHERCHE");
    }
    void TearDown() override
    {
        // Takes back the printer a test may have installed, so that it doesn't outlive the test.
        print::setPrinterDeviceFactory({});
        SearchWindowTest::TearDown();
    }
    TABDW_RECHERCHE* w = nullptr;
};

TEST_F(TextPagesTest, PayeeListFollowsTheKind)
{
    command("OPENRECHERCHEEMP");
    auto* p = page<TAB_RECHERCHE_EMPABS>(w, "TAB_RECHERCHE_EMPABS");
    ASSERT_TRUE(p);
    EXPECT_EQ(w->GETCAPTION(), "Recherche Empfänger/Absender");
    EXPECT_TRUE(ctl<SLESTANDARD>(p, "SE_TEXTSUCHE")->isVisibleTo(p));
    EXPECT_FALSE(combo(p, "CB_UGRUPPE")->isVisibleTo(p));
    // The four special entries come first, then the payees of kind A. Bäcker precedes Vermieter
    // although it was added later.
    EXPECT_EQ(texts(combo(p, "CB_HGRUPPE")),
              QStringList({"- alle Empfänger -", "- Empfänger ohne Nr. -", "- Empfänger mit Nr. -", "- ohne Empfänger -",
                           "Bäcker", "Vermieter"}));
    auto* from = ctl<QDateEdit>(p, "DP_VONDAT");
    // The page starts on the entry for all payees, which has no date range; choosing a single
    // payee turns the pickers on.
    EXPECT_FALSE(from->isEnabled());
    ctl<SLESTANDARD>(p, "SE_TEXTSUCHE")->setText("bäck");
    choose(p, "CB_HGRUPPE", "002");
    EXPECT_TRUE(from->isEnabled());
    EXPECT_TRUE(ctl<QDateEdit>(p, "DP_BISDAT")->isEnabled());
    // Choosing a payee keeps the search text, whereas the remark page clears it.
    EXPECT_EQ(ctl<SLESTANDARD>(p, "SE_TEXTSUCHE")->text(), "bäck");
    // A change of kind fills the list anew. Payee 002 isn't in the income list, so the choice
    // falls back to all, and with it the pickers are disabled again.
    choose(p, "CB_BA", "E");
    EXPECT_EQ(ctl<QLabel>(p, "FT_HGRUPPE")->text(), "Absender");
    EXPECT_EQ(ctl<QLabel>(p, "FT_UGRUPPE")->text(), "Text bei Absender");
    EXPECT_EQ(combo(p, "CB_HGRUPPE")->currentText(), "- alle Absender -");
    EXPECT_EQ(form::valueOf(combo(p, "CB_HGRUPPE")), "ALLE");
    EXPECT_EQ(texts(combo(p, "CB_HGRUPPE")).last(), "Arbeitgeber");
    EXPECT_FALSE(from->isEnabled());
}

TEST_F(TextPagesTest, RemarkSearchListsTheMarkedBookingsInTheRange)
{
    command("OPENRECHERCHEBEM");
    auto* p = page<TAB_RECHERCHE_BEMERKUNG>(w, "TAB_RECHERCHE_BEMERKUNG");
    ASSERT_TRUE(p);
    EXPECT_EQ(texts(combo(p, "CB_HGRUPPE")), QStringList({"- alle -", "- ohne -", "Auto", "Miete"}));
    auto* from = ctl<QDateEdit>(p, "DP_VONDAT");
    auto* to = ctl<QDateEdit>(p, "DP_BISDAT");
    EXPECT_FALSE(from->isEnabled());
    auto* text = ctl<SLESTANDARD>(p, "SE_TEXTSUCHE");
    {
        // Blocks the signal so that the page doesn't react to the new date yet. The search below
        // has to read the end of its range from the picker itself.
        const QSignalBlocker b(to);
        to->setDate(QDate(2023, 3, 31));
    }
    text->setText(" miete ");
    p->PB_FIND();
    // Case and outer blanks don't count, and Untermiete matches inside the word. Nebenkosten lacks
    // the text, Miete zurück is income, and Miete April lies after 31 March.
    EXPECT_EQ(listedDates(p->server()), QList<QDate>({QDate(2023, 1, 3), QDate(2023, 3, 3)}));
    EXPECT_EQ(p->server()->FIELDGET(QStringLiteral("Datum")).toDate(), QDate(2023, 3, 3));
    // A date change gives the list of the choice again.
    to->setDate(QDate(2023, 12, 31));
    EXPECT_EQ(listedDates(p->server()).size(), 4);
    choose(p, "CB_HGRUPPE", "Miete");
    EXPECT_TRUE(text->text().isEmpty());
    EXPECT_TRUE(from->isEnabled());
}

TEST_F(TextPagesTest, VoucherPageFiltersFindsAndStays)
{
    // The vouchers are added out of date order, and the last one is an emptied row without number
    // or date.
    addRow(*goBelegDB, {{"Beleg", "KA230010"}, {"Datum", QDate(2023, 1, 5)}, {"BelSumme", -10.0}});
    addRow(*goBelegDB, {{"Beleg", "KB230001"}, {"Datum", QDate(2023, 3, 1)}});
    addRow(*goBelegDB, {{"Beleg", "KA230020"}, {"Datum", QDate(2023, 2, 1)}});
    addRow(*goBelegDB, {{"Beleg", ""}, {"Datum", QDate()}});
    command("OPENRECHERCHEBELEG");
    auto* p = page<TAB_RECHERCHE_BELEG>(w, "TAB_RECHERCHE_BELEG");
    ASSERT_TRUE(p);
    table::DBSERVER* v = p->voucherServer();
    auto number = [&] { return rt::Trim(v->FIELDGET(QStringLiteral("Beleg")).toString()); };
    EXPECT_EQ(combo(p, "CB_BELEGART")->currentText(), "alle Belege");
    EXPECT_EQ(v->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "DATUM");
    // The page opens on the voucher with the latest date, 1 March, although KB230001 was neither
    // added first nor last.
    EXPECT_EQ(number(), "KB230001");
    // The number is shown in two parts: the first two letters as the type, and the remaining six
    // digits in the field for searching.
    EXPECT_EQ(ctl<QLabel>(p, "FT_BELEGART")->text(), "KB");
    EXPECT_EQ(ctl<SLESTANDARD>(p, "SE_BELEGNR")->text(), "230001");

    // The emptied row is listed first and shows no booking.
    p->GOTOP();
    EXPECT_EQ(number(), "");
    EXPECT_TRUE(p->aBelegBuchungen().isEmpty());
    EXPECT_TRUE(listedDates(p->bookingServer()).isEmpty());

    combo(p, "CB_BELEGART")->setCurrentIndex(combo(p, "CB_BELEGART")->findData("KA"));
    p->LISTBOXSELECT(combo(p, "CB_BELEGART"));
    EXPECT_EQ(number(), "KA230020");
    p->SKIPNEXT();
    // KA230020 is the last voucher of this type, so moving on has to leave the page where it is.
    EXPECT_EQ(number(), "KA230020");
    p->SKIPPREVIOUS();
    EXPECT_EQ(number(), "KA230010");
    // Only the digits are entered and the type shown is KA. KA230015 doesn't exist, so the search
    // lands on the next higher number.
    ctl<SLESTANDARD>(p, "SE_BELEGNR")->setText("230015");
    p->PB_FIND();
    EXPECT_EQ(number(), "KA230020");
}

TEST_F(TextPagesTest, VoucherDetailsAndDoubleClick)
{
    addRow(*goBelegDB, {{"Beleg", "KA230001"}, {"Datum", QDate(2023, 5, 1)}, {"Abgang", 50.0}, {"BelSumme", -50.0}});
    booking("102", QDate(2023, 5, 1), "-50,00", {{"Beleg", "KA230001"}, {"Saldo", 1000.0}});
    // The three bookings of this voucher differ in kind, as the double click below depends on it.
    const quint32 change = booking("102", QDate(2023, 5, 2), "0,00", {{"BA", "W"}, {"Beleg", "KA230001"}});
    const quint32 transfer = booking("102", QDate(2023, 5, 3), "-1,00", {{"BA", "U"}, {"Beleg", "KA230001"}});
    // Stands in for the command that opens a booking and records its second argument, the record
    // number.
    QVariantList opened;
    ShellHost::registerOperation(QStringLiteral("OPENHBUCH"),
                                 [&](ShellHost&, const QVariantList& args) { opened << args.value(1); });
    command("OPENRECHERCHEBELEG");
    auto* p = page<TAB_RECHERCHE_BELEG>(w, "TAB_RECHERCHE_BELEG");
    p->GOBOTTOM();
    p->FILL_BELEGDATEN();
    // The old balance is the stored one less the voucher's sum: 1000,00 - (-50,00) = 1050,00.
    EXPECT_EQ(ctl<QLabel>(p, "FT_KONTOALTWERT")->text(), "1050,00");
    EXPECT_EQ(ctl<QLabel>(p, "FT_KONTONEUWERT")->text(), "1000,00");
    EXPECT_EQ(ctl<QLabel>(p, "FT_ABGANGWERT")->text(), "50,00");
    EXPECT_EQ(ctl<QLabel>(p, "FT_BELSUMMEWERT")->text(), "-50,00");
    // The notice stays hidden because all three bookings are on account 102.
    EXPECT_FALSE(ctl<QLabel>(p, "FT_HINWEIS")->isVisibleTo(p));
    EXPECT_EQ(listedDates(p->bookingServer()).size(), 3);

    auto* grid = ctl<STDBBROWSER>(p, "BB_BELEGDAT");
    p->bookingServer()->GOTO(transfer);
    p->CELLDOUBLECLICK(grid);
    // A transfer is opened by its record number.
    EXPECT_EQ(opened, QVariantList({int(transfer)}));
    p->bookingServer()->GOTO(change);
    p->CELLDOUBLECLICK(grid);
    // A currency change can't be edited, so the double click gives this message instead.
    EXPECT_EQ(dialogs.texts(), QStringList({"der Währungswechsel\r\nkann nicht geändert werden!"}));
    // The handler refers to the local list opened and must be removed before the test ends. A
    // fatal assertion added above would return without reaching this line.
    ShellHost::unregisterOperation(QStringLiteral("OPENHBUCH"));
}

TEST_F(TextPagesTest, VoucherPageShowsAndPrintsTheVoucherItStandsOn)
{
    addRow(*goBelegDB, {{"Beleg", "KA230001"}, {"Datum", QDate(2023, 5, 1)}, {"Abgang", 50.0}, {"BelSumme", -50.0}});
    addRow(*goBelegDB, {{"Beleg", "KB230001"}, {"Datum", QDate(2023, 6, 1)}, {"Abgang", 7.0}, {"BelSumme", -7.0}});
    booking("102", QDate(2023, 5, 1), "-50,00", {{"Beleg", "KA230001"}, {"Bemerkung", "Bank Mai"}});
    booking("102", QDate(2023, 6, 1), "-7,00", {{"Beleg", "KB230001"}, {"Bemerkung", "Brot Juni"}});
    command("OPENRECHERCHEBELEG");
    auto* p = page<TAB_RECHERCHE_BELEG>(w, "TAB_RECHERCHE_BELEG");
    ASSERT_TRUE(p);
    // Catches the printed pages so that their text can be compared without a real printer.
    PrintedPages printed;
    printed.install();
    auto print = [&] {
        p->FILEREPORT(false);
        return printed.texts().join(QLatin1Char('|'));
    };
    // Chooses the type as the user would: the index first, then the handler that reads it.
    auto filter = [&](const char* type) {
        combo(p, "CB_BELEGART")->setCurrentIndex(combo(p, "CB_BELEGART")->findData(type));
        p->LISTBOXSELECT(combo(p, "CB_BELEGART"));
    };

    // A voucher the type filter hides, reached from another page or by "Find".
    struct Case {
        const char* filter;
        std::function<void()> move;
        QString type, remark, title, otherRemark;
    };
    // In both cases the page ends on a voucher of the type which the filter leaves out, and label,
    // bookings and printout have to follow that voucher.
    const Case cases[] = {
        {"KB", [&] { w->SHOW(QStringLiteral("TAB_RECHERCHE_BELEG"), QStringLiteral("KA230001")); }, "KA",
         "Bank Mai", "Kontoauszug: KA230001", "Brot Juni"},
        {"KA",
         [&] {
             // With type KA this means KA230002. The only KA voucher is lower, so the next higher
             // number is KB230001, across the border between the types.
             ctl<SLESTANDARD>(p, "SE_BELEGNR")->setText("230002");
             p->PB_FIND();
         },
         "KB", "Brot Juni", "Kassenbon: KB230001", "Bank Mai"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        filter(c.filter);
        c.move();
        EXPECT_EQ(ctl<QLabel>(p, "FT_BELEGART")->text(), c.type);
        ASSERT_EQ(p->aBelegBuchungen().size(), 1);
        // Cell 8 of a booking row is the remark.
        EXPECT_EQ(p->aBelegBuchungen()[0][8], c.remark);
        const QString out = print();
        EXPECT_TRUE(out.contains(c.title)) << out.toStdString();
        EXPECT_TRUE(out.contains(c.remark)) << out.toStdString();
        // The remark of the other voucher would show that the printout still came from the
        // filtered list.
        EXPECT_FALSE(out.contains(c.otherRemark)) << out.toStdString();
    }

    // A type without vouchers leaves nothing of the previous one.
    filter("AR");
    EXPECT_TRUE(p->aBelegBuchungen().isEmpty());
    EXPECT_TRUE(listedDates(p->bookingServer()).isEmpty());
    EXPECT_EQ(ctl<QLabel>(p, "FT_BELSUMMEWERT")->text(), "0,00");
    const QString out = print();
    // The printout must not carry the previous booking, nor even the caption of the voucher's sum.
    EXPECT_FALSE(out.contains("Brot Juni") || out.contains("Belegsumme:")) << out.toStdString();
}
