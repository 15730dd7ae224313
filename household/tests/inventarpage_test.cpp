/*
 * Drives the inventory object page through its buttons, list boxes and handlers, and checks the
 * widgets, the message boxes and the stored records. Objects live in goAfaObj and bookings in
 * goEADB; a matching InvNr ties them together. A test stores its rows first and then calls open().
 * After that it moves a browser cursor and calls the page's handler itself, so the order GOTOP,
 * then CELLSELECT or FILLAFADAT, matters. Page and test work on the same global tables, so a test
 * goes to a record by number again before reading its fields.
 */
#include "household/tab_abschreibobjekt.h"

#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "household/tests/pagefixture.h"
#include "household/tests/printedpages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class InventoryPageTest : public HouseholdPageTest<TAB_ABSCHREIBOBJEKT> {
protected:
    // Stores one category for each kind: HG 20 belongs to F and HG 21 to H, both with a subgroup
    // 01. The tests rely on there being just one per kind, for instance when they count the
    // entries of CB_HG.
    void SetUp() override
    {
        HouseholdPageTest::SetUp();
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "20"}, {"KA", "F"}, {"Benennung", "Betrieb"}});
        addRow(*goHGDB, {{"BA", "A"}, {"HG", "21"}, {"KA", "H"}, {"Benennung", "Haus"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "20"}, {"UG", "01"}, {"Benennung", "Geräte"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "21"}, {"UG", "01"}, {"Benennung", "Möbel"}});
        account("101");
        makeWindow();
    }
    // Stores a linear object with five years of use and returns its record number. HG follows the
    // kind, F giving 20 and anything else 21, so the default row matches the seeded categories.
    // RECNO is read straight after addRow, before anything else can move the table.
    std::uint32_t object(const char* invNr, const char* ka, const QVariantMap& more = {})
    {
        QVariantMap row{{"InvNr", invNr}, {"KA", ka}, {"Benennung", QStringLiteral("Objekt ") + invNr},
                        {"Datum", QDate(2021, 3, 10)}, {"HG", ka == QLatin1String("F") ? "20" : "21"},
                        {"UG", "01"}, {"ND", 5}, {"Art", "L"}, {"AfaSatz", 20.0}};
        // Inserting one map into another replaces values under equal keys, so {"Art", "D"} from
        // the caller wins over the default "L".
        row.insert(more);
        addRow(*goAfaObj, row);
        return goAfaObj->RECNO();
    }
    // Books 100,00 on a day in May 2024; an empty invNr leaves the booking unassigned. The day is
    // also stored as the remark, which the booking list shows as Benennung, so a test can tell by
    // "3" that it stands on the booking of the 3rd.
    quint32 purchase(const char* invNr, int day, const char* hg = "21")
    {
        return booking("101", QDate(2024, 5, day), "-100,00",
                       {{"HG", hg}, {"UG", "01"}, {"ND", 4}, {"InvNr", invNr}, {"Bemerkung", QString::number(day)}});
    }
    // Rows and columns of the browser count from 1, hence the inclusive upper bound.
    QStringList grid(BBROWSER* g, int column)
    {
        QStringList out;
        for (int r = 1; r <= g->ROWCOUNT(); ++r)
            out << g->cellText(r, column).trimmed();
        return out;
    }
    // Gives an empty string when the list has no server or its cursor is past the last row, so a
    // comparison fails cleanly instead of reading a row that is not there.
    QString currentBookingName() const
    {
        BARRAYSERVER* a = page->BB_BUCHDAT->ARRAYSERVER();
        return a && !a->EoF() ? a->FIELDGET(QStringLiteral("Benennung")).toString() : QString();
    }
};

TEST_F(InventoryPageTest, SetUpKindsAndMethods)
{
    object("210010", "H");
    object("210020", "F");
    purchase("", 3, "21");
    TAB_ABSCHREIBOBJEKT& p = open();
    EXPECT_EQ(p.CB_KA->currentData().toString(), "H");
    EXPECT_EQ(p.CB_KA->itemText(0), "Firma");
    EXPECT_EQ(p.CB_KA->itemText(1), "Haushalt");
    EXPECT_TRUE(p.RB_LINEAR->isChecked());
    EXPECT_TRUE(p.RB_ZUORD->isChecked());
    EXPECT_EQ(p.oCCPB_ZUORD->text(), "Löschen aus Inventarobjekt"); // the form's own until a view is chosen
    EXPECT_EQ(p.FT_BETRAG->text(), "Betrag in EUR");
    // The page opens on kind H, so the F object 210020 stays out of the list until the kind is
    // switched below.
    EXPECT_EQ(grid(p.BB_AFAOBJEKT, 1), QStringList{"210010"});
    EXPECT_EQ(p.CB_HG->count(), 1);
    EXPECT_EQ(p.BB_AFAOBJEKT->COLUMNCOUNT(), 8);

    p.RB_NICHTZUORD->click();
    const int before = p.bookingRows().size();
    EXPECT_EQ(before, 1);
    p.CB_KA->setCurrentIndex(0);
    // QComboBox emits activated for a user's pick but not for setCurrentIndex, so the selection
    // handler is called by hand.
    p.LISTBOXSELECT(p.CB_KA);
    EXPECT_EQ(grid(p.BB_AFAOBJEKT, 1), QStringList{"210020"});
    EXPECT_EQ(p.CB_HG->currentText(), "Betrieb");
    EXPECT_EQ(p.CB_HG->count(), 1);
    EXPECT_EQ(p.bookingRows().size(), before); // the list follows at its next rebuild

    struct Case {
        QRadioButton* button;
        const char* nd;
        const char* rate;
        bool editable;
    };
    // Ten years give 100 / 10 = 10,0 for linear and 20,0 for declining, twice as much. A life of 0
    // must yield 0,00 rather than a division by zero, and it locks the rate and the switch-over
    // year even with declining chosen.
    for (const Case& c : {Case{p.RB_DEGRESSIV, "10", "20,0", true}, Case{p.RB_LINEAR, "10", "10,0", false},
                          Case{p.RB_DEGRESSIV, "0", "0,00", false}}) {
        p.SE_ND->setText(c.nd);
        // Each row starts from linear, whatever the row before left. click() emits clicked even on
        // a radio button that is already checked, so the linear row still reaches the page.
        p.RB_LINEAR->setChecked(true);
        c.button->click();
        EXPECT_EQ(p.SE_AFA->text().trimmed(), c.rate) << c.nd;
        EXPECT_EQ(!p.SE_AFA->isReadOnly(), c.editable) << c.nd;
        EXPECT_EQ(p.CB_WJAHR->isEnabled(), c.editable) << c.nd;
    }

    // Has to be installed before FILEREPORT so that the job is captured. The kind is still F at
    // this point, which is why 210020 is expected on paper and 210010 is not.
    PrintedPages printed;
    printed.install();
    p.FILEREPORT(true);
    ASSERT_EQ(printed.jobs, 1);
    EXPECT_FALSE(printed.landscape);
    const QStringList texts = printed.texts();
    EXPECT_TRUE(texts.contains("Inventarobjekte Firmenkonten"));
    QStringList heads;
    // The second element of each column description is its heading.
    for (const QVariantList& c : TAB_ABSCHREIBOBJEKT::reportColumns())
        heads << c.value(1).toString();
    EXPECT_EQ(heads, QStringList({"InvNr", "Datum", "Benennung", "Betrag", "WE", "ND", "Art", "AFASatz"}));
    EXPECT_TRUE(texts.contains("InvNr"));
    EXPECT_TRUE(texts.contains("210020"));
    EXPECT_FALSE(texts.contains("210010"));
}

TEST_F(InventoryPageTest, LoadingAnObjectAndTheViews)
{
    object("210010", "H", {{"Art", "D"}, {"ND", 8}, {"AfaSatz", 20.0}, {"WJahr", 2025},
                           {"AusBuchDat", QDate(2026, 1, 31)}});
    TAB_ABSCHREIBOBJEKT& p = open();
    p.BB_AFAOBJEKT->GOTOP();
    p.FILLAFADAT();
    EXPECT_TRUE(p.RB_DEGRESSIV->isChecked());
    EXPECT_FALSE(p.SE_AFA->isReadOnly());
    EXPECT_EQ(p.CB_WJAHR->currentText(), "2025");
    // The list of switch-over years begins the year after the start: the object dates from March
    // 2021, so 2022 comes first.
    EXPECT_EQ(p.CB_WJAHR->itemText(0), "2022");
    EXPECT_TRUE(p.CHB_AUSBUCH->isChecked());
    EXPECT_TRUE(p.DP_AUSBUCHDAT->isEnabled());
    EXPECT_EQ(p.DP_AUSBUCHDAT->date(), QDate(2026, 1, 31));
    EXPECT_EQ(p.SE_INVNR->text(), "210010");

    struct View {
        QRadioButton* button;
        const char* ausbuch;
        bool ausbuchOn;
        const char* zuord;
        bool zuordOn;
        bool summeOn;
    };
    // The assigned view comes last because the page already opens in it; this way each click
    // really changes the view. Summing is offered only there, and assigning is blocked in the
    // written-off view.
    for (const View& v : {View{p.RB_NICHTZUORD, "Ausbuchung", true, "Zuordnen zum InventarObjekt", true, false},
                          View{p.RB_AUSBUCH, "Datum löschen", true, "InventarObjekt", false, false},
                          View{p.RB_ZUORD, "Ausbuchung", false, "Löschen aus InventarObjekt", true, true}}) {
        // A marker date shows what the click does to the field: the written-off view leaves it
        // alone, the other two set it back to the clock's today.
        p.DP_AUSBUCHDAT2->setDate(QDate(2020, 1, 1));
        v.button->click();
        EXPECT_EQ(p.oCCPB_AUSBUCH->text(), v.ausbuch);
        EXPECT_EQ(p.oCCPB_AUSBUCH->isEnabled(), v.ausbuchOn);
        EXPECT_EQ(p.DP_AUSBUCHDAT2->isEnabled(), v.ausbuchOn);
        EXPECT_EQ(p.oCCPB_ZUORD->text(), v.zuord);
        EXPECT_EQ(p.oCCPB_ZUORD->isEnabled(), v.zuordOn);
        EXPECT_EQ(p.oCCPB_SUMME->isEnabled(), v.summeOn);
        EXPECT_EQ(p.DP_AUSBUCHDAT2->date(), v.button == p.RB_AUSBUCH ? QDate(2020, 1, 1) : clock.today());
    }
}

// The switch-over list of a loaded object follows its start when the start
// is moved into the year the page was opened in.
TEST_F(InventoryPageTest, SwitchYearsFollowTheStartOfALoadedObject)
{
    // Set before open(), since the case depends on the year in which the page is opened.
    clock.setToday(QDate(2026, 6, 15));
    object("100010", "H", {{"Datum", QDate(2010, 3, 15)}, {"Art", "D"}, {"WJahr", 2012}});
    TAB_ABSCHREIBOBJEKT& p = open();
    p.BB_AFAOBJEKT->GOTOP();
    p.FILLAFADAT();
    EXPECT_EQ(p.CB_WJAHR->currentText(), "2012");
    // With the default life of five years, a start in 2026 leaves the four years 2027 to 2030 to
    // choose from, and the stored 2012 is no longer among them.
    p.DP_DATUM->setDate(QDate(2026, 2, 10));
    ASSERT_EQ(p.CB_WJAHR->count(), 4);
    EXPECT_EQ(p.CB_WJAHR->itemText(0), "2027");
    EXPECT_EQ(p.CB_WJAHR->itemText(3), "2030");
}

TEST_F(InventoryPageTest, RemovingABookingKeepsTheListNearby)
{
    object("210010", "H");
    for (int day : {1, 2, 3, 4})
        purchase("210010", day);
    TAB_ABSCHREIBOBJEKT& p = open();
    p.BB_AFAOBJEKT->GOTOP();
    p.CELLSELECT(p.BB_AFAOBJEKT);
    ASSERT_EQ(p.bookingRows().size(), 4);
    p.BB_BUCHDAT->GOTOP();
    // From the first booking two steps lead to the one of the 3rd. Removing it puts the cursor on
    // its predecessor, the 2nd; removing the first row has no predecessor, so the cursor lands on
    // the new first row.
    p.BB_BUCHDAT->SKIP(2);
    EXPECT_EQ(currentBookingName(), "3");
    p.PB_ZUORD();
    EXPECT_EQ(p.bookingRows().size(), 3);
    EXPECT_EQ(currentBookingName(), "2");
    p.BB_BUCHDAT->GOTOP();
    p.PB_ZUORD();
    EXPECT_EQ(currentBookingName(), "2");
    p.PB_SUMME();
    // The bookings of the 2nd and 4th remain, 2 x 100,00. They are booked as negative amounts, but
    // the sum appears as positive.
    EXPECT_EQ(p.SE_BETRAG->text().trimmed(), "200,00");
}

// After "Löschen" no object counts as selected: nothing is written to the
// deleted one or under its number, and its bookings leave the list.
TEST_F(InventoryPageTest, NoObjectIsSelectedAfterADelete)
{
    const std::uint32_t deleted = object("210010", "H");
    object("210020", "H");
    const QList<quint32> bookings{purchase("210010", 1), purchase("", 2)};
    TAB_ABSCHREIBOBJEKT& p = open();
    p.BB_AFAOBJEKT->GOTOP();
    p.CELLSELECT(p.BB_AFAOBJEKT);
    ASSERT_EQ(p.bookingRows().size(), 1);
    // Answers the confirmation with yes, so the delete goes through.
    dialogs.answers = {true};
    p.PB_DELETE();
    EXPECT_TRUE(p.LESE_INVNR().isEmpty());
    EXPECT_TRUE(p.bookingRows().isEmpty());

    // Text typed after the delete would show up in the old record if PB_ANDERS still wrote to it.
    p.SE_BENENNUNG->setText("Neuer Name");
    p.RB_NICHTZUORD->click();
    p.BB_BUCHDAT->GOTOP();
    for (void (TAB_ABSCHREIBOBJEKT::*action)() :
         {&TAB_ABSCHREIBOBJEKT::PB_DELETE, &TAB_ABSCHREIBOBJEKT::PB_ZUORD, &TAB_ABSCHREIBOBJEKT::PB_ANDERS}) {
        dialogs.clear();
        // A yes is kept ready so that a handler that asked for confirmation would go ahead and be
        // noticed. The exact list of texts also proves that no second dialog appeared.
        dialogs.answers = {true};
        (p.*action)();
        EXPECT_EQ(dialogs.texts(), QStringList{"Es wurde kein AbschreibungsObjekt ausgewählt!"});
    }
    // One booking belonged to the deleted object and must have been released; the other was never
    // assigned and must not have picked up the old number.
    for (const quint32 b : bookings) {
        goEADB->GOTO(b);
        EXPECT_TRUE(goEADB->FIELDGET("InvNr").toString().trimmed().isEmpty()) << b;
    }
    // The deleted record can still be reached by its number here, and its old name shows that the
    // form was not saved into it.
    goAfaObj->GOTO(deleted);
    EXPECT_EQ(goAfaObj->FIELDGET("Benennung").toString().trimmed(), "Objekt 210010");
}

// Amounts of ten million and more are shown whole, so saving keeps them.
TEST_F(InventoryPageTest, LargeAmountsAreShownWhole)
{
    const std::uint32_t r = object("210010", "H", {{"Betrag_BW", QVariant::fromValue(Money::fromCents(1234567891))}});
    // Two bookings of 6000000,00 add up to 12000000,00, so the sum also passes ten million.
    for (int day : {1, 2})
        booking("101", QDate(2024, 5, day), "-6000000,00",
                {{"HG", "21"}, {"UG", "01"}, {"ND", 4}, {"InvNr", "210010"}});
    TAB_ABSCHREIBOBJEKT& p = open();
    p.BB_AFAOBJEKT->GOTOP();
    p.CELLSELECT(p.BB_AFAOBJEKT);
    EXPECT_EQ(p.SE_BETRAG->text().trimmed(), "12345678,91");
    p.SE_BENENNUNG->setText("Neuer Name");
    p.PB_ANDERS();
    // PB_ANDERS saves what the form holds, so a digit lost on display would be lost in the table
    // too; only the name was changed here.
    EXPECT_EQ(field(*goAfaObj, r, "Betrag_BW"), Money::fromCents(1234567891));
    p.PB_SUMME();
    EXPECT_EQ(p.SE_BETRAG->text().trimmed(), "12000000,00");
}

// Record navigation stops at the first and the last object.
TEST_F(InventoryPageTest, NavigationStaysOnTheObjects)
{
    object("210010", "H");
    object("210020", "H");
    TAB_ABSCHREIBOBJEKT& p = open();
    using Move = void (TAB_ABSCHREIBOBJEKT::*)();
    struct Case {
        Move to, skip;
        const char* invNr;
    };
    // Each pair goes to one end and then tries to step beyond it.
    for (const Case& c : {Case{&TAB_ABSCHREIBOBJEKT::GOBOTTOM, &TAB_ABSCHREIBOBJEKT::SKIPNEXT, "210020"},
                          Case{&TAB_ABSCHREIBOBJEKT::GOTOP, &TAB_ABSCHREIBOBJEKT::SKIPPREVIOUS, "210010"}}) {
        (p.*c.to)();
        (p.*c.skip)();
        EXPECT_EQ(p.LESE_INVNR().trimmed(), c.invNr);
    }
}

// A booking is assigned only while it is stored as the not-assigned view
// lists it for the object's kind; the list may be older than the journal
// or than the kind shown.
TEST_F(InventoryPageTest, AssigningChecksTheBookingAsStoredNow)
{
    object("210010", "H");
    object("200010", "F");
    const quint32 b = purchase("", 3);
    // A change made in the journal meanwhile.
    auto put = [&](const QVariantMap& fields) {
        goEADB->GOTO(b);
        for (auto it = fields.begin(); it != fields.end(); ++it)
            EXPECT_TRUE(goEADB->FIELDPUT(it.key(), it.value())) << it.key().toStdString();
        EXPECT_TRUE(goEADB->COMMIT());
    };
    struct Case {
        bool firma; // CB_KA switched after the list was built
        QVariantMap changed;
    };
    // The first case changes only the kind, so a booking in category 21 meets the F object 200010.
    // The others keep the H object and change the stored booking: no useful life, a category of
    // the other kind, or a write-off date.
    for (const Case& c : {Case{true, {}}, Case{false, {{"ND", 0}}}, Case{false, {{"HG", "20"}}},
                          Case{false, {{"AusBuchDat", QDate(2025, 1, 31)}}}}) {
        TAB_ABSCHREIBOBJEKT& p = open();
        p.RB_NICHTZUORD->click();
        ASSERT_EQ(p.bookingRows().size(), 1);
        if (c.firma) {
            p.CB_KA->setCurrentIndex(0);
            p.LISTBOXSELECT(p.CB_KA);
        }
        p.BB_AFAOBJEKT->GOTOP();
        p.CELLSELECT(p.BB_AFAOBJEKT);
        // The change comes after the list was built and the object selected, so the page still
        // shows the old row. In the first case the map is empty and nothing is altered.
        put(c.changed);
        dialogs.clear();
        p.BB_BUCHDAT->GOTOP();
        p.PB_ZUORD();
        EXPECT_EQ(dialogs.texts(),
                  QStringList{"Der Buchungssatz paßt nicht zu diesem InventarObjekt\r\noder wurde inzwischen geändert!"})
            << c.changed.keys().join(",").toStdString();
        goEADB->GOTO(b);
        EXPECT_TRUE(goEADB->FIELDGET("InvNr").toString().trimmed().isEmpty());
        // Puts back the values purchase() stored, because the next pass opens the page again and
        // needs the booking listed as unassigned.
        put({{"ND", 4}, {"HG", "21"}, {"AusBuchDat", QDate()}, {"InvNr", ""}});
    }
}

// A declining object saved with no switch-over year keeps none.
TEST_F(InventoryPageTest, NoSwitchYearStaysNone)
{
    const std::uint32_t r = object("210010", "H", {{"Art", "D"}, {"ND", 10}, {"AfaSatz", 20.0}, {"WJahr", 0}});
    TAB_ABSCHREIBOBJEKT& p = open();
    p.BB_AFAOBJEKT->GOTOP();
    p.CELLSELECT(p.BB_AFAOBJEKT);
    // A stored 0 appears as an empty choice; if the form fell back to the first year of the list,
    // the save below would write that year.
    EXPECT_TRUE(p.CB_WJAHR->currentText().isEmpty());
    p.SE_BENENNUNG->setText("Neuer Name");
    p.PB_ANDERS();
    goAfaObj->GOTO(r);
    EXPECT_EQ(goAfaObj->FIELDGET("WJahr").toInt(), 0);
}

// "Buchungs daten" takes nothing from a booking of the other kind: the form
// offers no category of it.
TEST_F(InventoryPageTest, BookingDataOfTheOtherKindIsRefused)
{
    object("210010", "H");
    // The number matches the H object, so the booking is in its list, but category 20 belongs to
    // F.
    purchase("210010", 3, "20");
    TAB_ABSCHREIBOBJEKT& p = open();
    p.BB_AFAOBJEKT->GOTOP();
    p.CELLSELECT(p.BB_AFAOBJEKT);
    p.BB_BUCHDAT->GOTOP();
    dialogs.clear();
    p.PB_BUCHDAT();
    EXPECT_EQ(dialogs.texts(), QStringList{"Das Sachkonto des Buchungssatzes gehört nicht zur Kontenart Haushalt!"});
    // The refusal has to come before any field is filled, so both name and category still show the
    // object's own values.
    EXPECT_EQ(p.SE_BENENNUNG->text().trimmed(), "Objekt 210010");
    EXPECT_EQ(p.CB_HG->currentData().toString(), "21");
}
