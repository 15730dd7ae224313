/*
 * Drives DLG_FIND, a dialog that looks up a booking by kind and amount, against tables written
 * into a scratch client folder. The fixture sets the global client code and path, and its helpers
 * build the bookings table and two lookup tables, which have to exist before the dialog is
 * constructed. Construction already opens the tables and moves to the last match; the buttons then
 * move between first and last match, confirm or cancel. Modal runs are scripted through
 * dialogs.onExec, and the outcome is read from the result of SHOW() and from the global
 * gnFindRecNo.
 */
#include "framework/cmbstandard.h"
#include "framework/dlg_find.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "platform/rt/settings.h"
#include "platform/table/sharedtable.h"
#include "platform/testing/testenv.h"

#include <QDir>
#include <QPushButton>

using table::DBSERVER;
using table::FieldType;

class DlgFindTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        resetGlobals();
        rt::settings().deleted = true;
        gcMandant = QStringLiteral("M1");
        // The trailing slash is needed because base() appends the file name directly to this path.
        gcMandantPfad = dataRoot + QStringLiteral("Mandant_M1/");
        QDir().mkpath(gcMandantPfad);
    }
    // The globals are reset here as well, so that the client code and path of this test do not
    // reach the next one.
    void TearDown() override
    {
        resetGlobals();
        VelkaroTest::TearDown();
    }
    // Gives the table path without an extension: for stem "EADB" it ends in "Mandant_M1/M1EADB".
    // Changing gcMandant alone therefore points to other tables in the same folder.
    QString base(const char* stem) const { return gcMandantPfad + gcMandant + QString::fromLatin1(stem); }

    // Expenses of 50,00 at records 3, 7 and 9, an income of 50,00 at record 4.
    void makeBookings()
    {
        const QString f = base("EADB");
        ASSERT_TRUE(table::DBCREATE(f, {{"Datum", FieldType::Date, 8, 0},
                                        {"BA", FieldType::Character, 1, 0},
                                        {"HG", FieldType::Character, 2, 0},
                                        {"UG", FieldType::Character, 2, 0},
                                        {"Bemerkung", FieldType::Character, 24, 0},
                                        {"Betrag", FieldType::Numeric, 12, 2},
                                        {"KTO", FieldType::Character, 3, 0}}));
        DBSERVER db(f, true);
        // The position in this list fixes the record number: the third row becomes record 3.
        // Expenses ("A") are stored negative and incomes ("E") positive, and the expected record
        // numbers in the tests rest on this order.
        const struct {
            const char* ba;
            double betrag;
            const char* hg;
        } rows[] = {{"A", -20.00, "10"}, {"E", 100.00, "20"}, {"A", -50.00, "10"}, {"E", 50.00, "20"},
                    {"A", -30.00, "10"}, {"U", 75.30, "A1"},  {"A", -50.00, "11"}, {"A", -75.30, "10"},
                    {"A", -50.00, "10"}, {"W", 12.00, "  "}};
        int day = 1;
        for (const auto& r : rows) {
            db.APPEND();
            // The only place where day advances, so the remark further down uses day - 1: record 1
            // gets 1 March and "Buchung 1".
            EXPECT_TRUE(db.FIELDPUT(QStringLiteral("Datum"), QDate(2024, 3, day++)));
            EXPECT_TRUE(db.FIELDPUT(QStringLiteral("BA"), QString::fromLatin1(r.ba)));
            EXPECT_TRUE(db.FIELDPUT(QStringLiteral("HG"), QString::fromLatin1(r.hg)));
            EXPECT_TRUE(db.FIELDPUT(QStringLiteral("UG"), QStringLiteral("01")));
            EXPECT_TRUE(db.FIELDPUT(QStringLiteral("Betrag"), r.betrag));
            EXPECT_TRUE(db.FIELDPUT(QStringLiteral("KTO"), QStringLiteral("101")));
            EXPECT_TRUE(db.FIELDPUT(QStringLiteral("Bemerkung"), QStringLiteral("Buchung %1").arg(day - 1)));
        }
        db.COMMIT();
        ASSERT_TRUE(db.CREATEORDER(QStringLiteral("EADatum"), f, QStringLiteral("DTOS(Datum)")));
        // The key is text with the amount right-aligned in 12 places, so record 3 gives "A", six
        // blanks and "-50.00". Among the negative amounts here the text order follows the size:
        // -20, -30, -50, -75.30. The three expenses of 50,00 share one key, which is why a first
        // and a last occurrence can be told apart.
        ASSERT_TRUE(db.CREATEORDER(QStringLiteral("BABETRAG"), f, QStringLiteral("BA + STR(Betrag,12,2)")));
    }
    void makeAccounts()
    {
        const QString ug = base("UGDB");
        ASSERT_TRUE(table::DBCREATE(ug, {{"BA", FieldType::Character, 1, 0},
                                         {"HG", FieldType::Character, 2, 0},
                                         {"UG", FieldType::Character, 2, 0},
                                         {"Benennung", FieldType::Character, 20, 0}}));
        {
            // The inner block ends this server before the second table is built under the same
            // variable name.
            DBSERVER db(ug, true);
            // Only groups 10 and 20 get a category. Group 11 of record 7 is left out on purpose of
            // the lookup test, which expects an empty cell there.
            for (const auto& [ba, hg, name] : {std::tuple{"A", "10", "Lebensmittel"}, std::tuple{"E", "20", "Gehalt"}}) {
                db.APPEND();
                EXPECT_TRUE(db.FIELDPUT(QStringLiteral("BA"), QString::fromLatin1(ba)));
                EXPECT_TRUE(db.FIELDPUT(QStringLiteral("HG"), QString::fromLatin1(hg)));
                EXPECT_TRUE(db.FIELDPUT(QStringLiteral("UG"), QStringLiteral("01")));
                EXPECT_TRUE(db.FIELDPUT(QStringLiteral("Benennung"), QString::fromUtf8(name)));
            }
            db.COMMIT();
            ASSERT_TRUE(db.CREATEORDER(QStringLiteral("SaUG"), ug, QStringLiteral("BA+HG+UG")));
        }
        const QString fin = base("FinUG");
        ASSERT_TRUE(table::DBCREATE(fin, {{"HG", FieldType::Character, 1, 0},
                                          {"UG", FieldType::Character, 2, 0},
                                          {"Benennung", FieldType::Character, 24, 0}}));
        DBSERVER db(fin, true);
        db.APPEND();
        EXPECT_TRUE(db.FIELDPUT(QStringLiteral("HG"), QStringLiteral("1")));
        EXPECT_TRUE(db.FIELDPUT(QStringLiteral("UG"), QStringLiteral("01")));
        EXPECT_TRUE(db.FIELDPUT(QStringLiteral("Benennung"), QStringLiteral("Girokonto")));
        db.COMMIT();
        // HG is one character wide and UG two, so the key "1" + "01" gives "101", the value that
        // the bookings carry in their three-character KTO field.
        ASSERT_TRUE(db.CREATEORDER(QStringLiteral("FinHGUG"), fin, QStringLiteral("HG+UG")));
    }
    // Filled by the onExec script while the dialog still has its tables open, and read after
    // SHOW() to check that they were closed.
    QStringList files;
    // Returns the data behind the selected entry, such as "U", not the caption "Umbuchung".
    static QString kind(DLG_FIND& d) { return d.findChild<CMBSTANDARD*>(QStringLiteral("CB_BA"))->currentData().toString(); }
    static QString amount(DLG_FIND& d) { return d.findChild<SLESTANDARD*>(QStringLiteral("SE_FIND"))->text(); }
    static STDBBROWSER* grid(DLG_FIND& d) { return d.findChild<STDBBROWSER*>(QStringLiteral("BB_EADB")); }
    static QStringList captions(STDBBROWSER* g)
    {
        QStringList c;
        for (BDATACOLUMN* col : g->COLUMNLIST())
            c << col->CAPTION();
        return c;
    }
};

TEST_F(DlgFindTest, FormAndGrid)
{
    makeBookings();
    makeAccounts();
    DLG_FIND d(nullptr, QStringLiteral("A"), 50);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Buchungsdaten Betrag suchen"));
    auto* cb = d.findChild<CMBSTANDARD*>(QStringLiteral("CB_BA"));
    ASSERT_EQ(cb->count(), 3);
    EXPECT_EQ(cb->itemText(2), QStringLiteral("Umbuchung"));
    EXPECT_EQ(cb->itemData(2).toString(), QStringLiteral("U"));
    EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("PB_ERSTER"))->toolTip(), QStringLiteral("Erstes Vorkommen"));
    EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("PB_AUSWAHL"))->isDefault());
    EXPECT_EQ(captions(grid(d)), (QStringList{"BA", "DATUM", "BETRAG", "BEMERKUNG", "Sachkonto UG", "Finanzkonto UG"}));
    // The grid holds the whole table, not just the bookings that match the search.
    EXPECT_EQ(grid(d)->ROWCOUNT(), 10);
    // Row of record 3: its category and its finance account by relation.
    d.bookings()->GOTO(3);
    // The row is asked from the grid because its position depends on the active order and need not
    // equal the record number. Columns of cellText count from 1, so 5 and 6 are the two lookup
    // columns at the end of the caption list.
    const int row = grid(d)->CURRENTROW();
    EXPECT_EQ(grid(d)->cellText(row, 5), QStringLiteral("Lebensmittel"));
    EXPECT_EQ(grid(d)->cellText(row, 6), QStringLiteral("Girokonto"));
    d.bookings()->GOTO(7); // group 11 has no category
    EXPECT_EQ(grid(d)->cellText(grid(d)->CURRENTROW(), 5), QString());
}

TEST_F(DlgFindTest, LastThenFirstOccurrenceAndConfirm)
{
    makeBookings();
    makeAccounts();
    // Starts from a value that is no record number, so the 3 at the end can only come from the
    // confirmation.
    gnFindRecNo = 0;
    // The script runs inside SHOW() in place of a user. Its own return value of 0 is not the
    // result of the dialog: SHOW() still gives 1 after the confirmation.
    dialogs.onExec = [this](QDialog* dlg) {
        auto& d = static_cast<DLG_FIND&>(*dlg);
        EXPECT_EQ(d.bookings()->RECNO(), 9u); // the last expense of 50,00
        EXPECT_EQ(kind(d), QStringLiteral("A"));
        EXPECT_EQ(amount(d), QStringLiteral("50,00"));
        d.findChild<QPushButton*>(QStringLiteral("PB_ERSTER"))->click();
        EXPECT_EQ(d.bookings()->RECNO(), 3u);
        d.findChild<QPushButton*>(QStringLiteral("PB_LETZTER"))->click();
        EXPECT_EQ(d.bookings()->RECNO(), 9u);
        // Goes back to record 3 before confirming, so that the stored number differs from the
        // starting position 9.
        d.findChild<QPushButton*>(QStringLiteral("PB_ERSTER"))->click();
        files = {d.bookings()->fileName(), base("UGDB") + QStringLiteral(".DBF"), base("FinUG") + QStringLiteral(".DBF")};
        d.findChild<QPushButton*>(QStringLiteral("PB_AUSWAHL"))->click();
        return 0;
    };
    DLG_FIND d(nullptr, QStringLiteral("A"), 50);
    EXPECT_EQ(d.SHOW(), 1);
    EXPECT_EQ(gnFindRecNo, 3);
    // The dialog object is still alive at this point, so the tables must have been closed when the
    // dialog ended and not by its destructor.
    for (const QString& f : files)
        EXPECT_FALSE(table::SharedTable::isOpen(f)) << f.toStdString();
}

TEST_F(DlgFindTest, SearchKeysAndRowSelection)
{
    // amountOf reads German notation: the comma separates decimals and the point groups thousands.
    // Text that is no number gives 0. searchKey must build the same layout as the BABETRAG order,
    // including the minus sign for an expense entered as 50.
    EXPECT_EQ(DLG_FIND::searchKey(QStringLiteral("E"), DLG_FIND::amountOf(QStringLiteral("12,5"))),
              QStringLiteral("E       12.50"));
    EXPECT_EQ(DLG_FIND::searchKey(QStringLiteral("A"), 50), QStringLiteral("A      -50.00"));
    EXPECT_EQ(DLG_FIND::amountOf(QStringLiteral("1.234,50")), 1234.5);
    EXPECT_EQ(DLG_FIND::amountOf(QStringLiteral("abc")), 0.0);

    makeBookings();
    makeAccounts();
    DLG_FIND d(nullptr, QStringLiteral("E"), 12.5);
    // No income of 12,50: the next greater key, and the walk stays there.
    EXPECT_EQ(d.bookings()->FIELDGET(QStringLiteral("BA")).toString(), QStringLiteral("E"));
    EXPECT_EQ(d.bookings()->FIELDGET(QStringLiteral("Betrag")).toDouble(), 50.0);
    // The key searched is "E" with 12.50. The incomes on file are 50.00 and 100.00, and the one
    // with 50.00 sorts first because its extra leading blank is lower than the digit 1.
    EXPECT_EQ(d.bookings()->RECNO(), 4u);

    // The user clicks the row of -75,30.
    STDBBROWSER* g = grid(d);
    int row = 0;
    // Searching for the text with its minus sign finds record 8 only; record 6 has the same amount
    // as a positive value.
    for (int r = 1; r <= g->ROWCOUNT(); ++r)
        if (g->cellText(r, 3) == QStringLiteral("-75,30"))
            row = r;
    ASSERT_GT(row, 0);
    // cellText counts rows from 1, the Qt model from 0, hence row - 1.
    g->setCurrentIndex(g->model()->index(row - 1, 0));
    EXPECT_EQ(d.bookings()->RECNO(), 8u);
    // Selecting a row writes it back into the search fields: the sign is dropped from the amount
    // and expressed by the kind instead.
    EXPECT_EQ(kind(d), QStringLiteral("A"));
    EXPECT_EQ(amount(d), QStringLiteral("75,30"));
    // A change-over booking leaves the kind as it was.
    d.bookings()->GOTO(10);
    EXPECT_EQ(kind(d), QStringLiteral("A"));
    EXPECT_EQ(amount(d), QStringLiteral("12,00"));
    // The last booking of the order has the amount: the walk steps past the end and back.
    d.FINDLETZTER(QStringLiteral("W"), 12);
    EXPECT_EQ(d.bookings()->RECNO(), 10u);
}

TEST_F(DlgFindTest, CancelAndCloseBoxLeaveTheRecordNumber)
{
    makeBookings();
    makeAccounts();
    // Both ways of leaving without a choice must behave alike. A new dialog is built in each pass,
    // after its script has been installed.
    for (const bool closeBox : {false, true}) {
        gnFindRecNo = 0;
        dialogs.onExec = [closeBox](QDialog* dlg) {
            if (closeBox)
                dlg->reject();
            else
                dlg->findChild<QPushButton*>(QStringLiteral("PB_ABBRUCH"))->click();
            return 0;
        };
        DLG_FIND d(nullptr, QStringLiteral("A"), 50);
        EXPECT_EQ(d.SHOW(), 0);
        EXPECT_EQ(gnFindRecNo, 0);
    }
}

TEST_F(DlgFindTest, MissingTables)
{
    makeBookings(); // no category and finance tables
    {
        // Without the lookup tables just their two columns are left out; the search still lands on
        // record 9. The block ends this dialog before the client code changes.
        DLG_FIND d(nullptr, QStringLiteral("A"), 50);
        EXPECT_EQ(captions(grid(d)), (QStringList{"BA", "DATUM", "BETRAG", "BEMERKUNG"}));
        EXPECT_EQ(d.bookings()->RECNO(), 9u);
    }
    // The folder stays the same, but base names now begin with M7, for which no table was made.
    gcMandant = QStringLiteral("M7"); // no bookings table either
    gnFindRecNo = 0;
    DLG_FIND d(nullptr, QStringLiteral("A"), 50);
    EXPECT_FALSE(grid(d)->USED());
    EXPECT_EQ(grid(d)->ROWCOUNT(), 0);
    // Called directly, without SHOW(), to prove that the button handlers cope with a grid that has
    // no table. Confirming then stores no record number.
    d.PB_ERSTER();
    d.PB_LETZTER();
    d.PB_AUSWAHL();
    EXPECT_EQ(gnFindRecNo, 0);
    EXPECT_FALSE(d.isVisible());
    dialogs.onExec = [](QDialog* dlg) {
        dlg->findChild<QPushButton*>(QStringLiteral("PB_ABBRUCH"))->click();
        return 0;
    };
    EXPECT_EQ(d.SHOW(), 0);
}
