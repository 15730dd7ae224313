/*
 * Checks the sortable list view: order, direction and column marks after a sort, the progress
 * dialog during long sorts, stored column widths and moving the selection. The fixture fills a
 * list with numbers, dates and texts, and the tests read the items back in their present order to
 * see what a sort did. The dialog is open only while NEUSORT runs, so it is watched from inside
 * the comparison function. The last test covers the variant for data lists, which has no items
 * here and changes only its sort state and marks.
 */
#include "framework/dlgprogress.h"
#include "framework/stdlistview.h"
#include "platform/testing/testenv.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLabel>

class StdListViewTest : public VelkaroTest {
protected:
    // A list of n items: Betrag (number), Datum (date), Text.
    std::unique_ptr<STDLISTVIEW> list(int n)
    {
        auto lv = std::make_unique<STDLISTVIEW>();
        // The tests on widths rely on this order: Text is column 1, Betrag 2 and Datum 3.
        lv->FILLCOLUMN({{QStringLiteral("Text"), 80, QStringLiteral("Bemerkung"), LVCFMT_LEFT},
                        {QStringLiteral("Betrag"), 70, QStringLiteral("Betrag"), LVCFMT_RIGHT},
                        {QStringLiteral("Datum"), 60, QStringLiteral("Datum"), LVCFMT_CENTER}});
        // The two columns are given different orders. With 12 items the numbers run 0, 1.5, 2, 3.5
        // and the dates 1, 12, 11, 10 January; with 100 items the numbers run 0, 37.5, 74, 11.5.
        for (int i = 0; i < n; ++i) {
            auto* item = new LISTVIEWITEM;
            // 9 sorts after 10 as text, before it as a number
            item->SETVALUE(double((i * 37) % n) + (i % 2 ? 0.5 : 0), QStringLiteral("Betrag"));
            item->SETVALUE(QDate(2024, 1, 1).addDays((i * 11) % n), QStringLiteral("Datum"));
            item->SETVALUE(QStringLiteral("T%1").arg(i), QStringLiteral("Text"));
            lv->ADDITEM(item);
        }
        return lv;
    }
    // Reads the values from top to bottom, with items counted from 1. It suits numbers only: a
    // date does not convert to a double, so the date check below uses Julian days.
    static QList<double> column(STDLISTVIEW& lv, const QString& name)
    {
        QList<double> v;
        for (int i = 1; i <= lv.ITEMCOUNT(); ++i)
            v.append(lv.GETITEMATTRIBUTES(i)->GETVALUE(name).toDouble());
        return v;
    }
    // Equal neighbours are allowed in both directions, and a list with fewer than two values
    // counts as sorted.
    static bool sorted(const QList<double>& v, bool up)
    {
        for (int i = 1; i < v.size(); ++i)
            if (up ? v[i - 1] > v[i] : v[i - 1] < v[i])
                return false;
        return true;
    }
};

TEST_F(StdListViewTest, ClickingAColumnTogglesTheDirectionAndItsMark)
{
    auto lv = list(12);
    const int betrag = lv->columnNumber(QStringLiteral("Betrag"));
    // The first sort by a column goes up, each further one by the same column turns round. Image 4
    // marks up and 5 down, and the mark's flag is added to the alignment without replacing it.
    const bool expectUp[] = {true, false, true};
    const int expectImage[] = {4, 5, 4};
    for (int click = 0; click < 3; ++click) {
        lv->NEUSORT(QStringLiteral("Betrag"));
        EXPECT_EQ(lv->SORTUP(), expectUp[click]);
        EXPECT_TRUE(sorted(column(*lv, QStringLiteral("Betrag")), expectUp[click])) << click;
        EXPECT_EQ(lv->GETCOLUMN(betrag)->IMAGE(), expectImage[click]);
        EXPECT_EQ(lv->GETCOLUMN(betrag)->FORMAT(), LVCFMT_RIGHT | LVCFMT_BITMAP_ON_RIGHT);
    }
    // The name is kept in capitals, whatever the spelling in the call.
    EXPECT_EQ(lv->SYMSORTNAME(), QStringLiteral("BETRAG"));

    // Another column: the first loses its mark but keeps its alignment.
    lv->NEUSORT(QStringLiteral("Datum"));
    EXPECT_TRUE(lv->SORTUP());
    EXPECT_EQ(lv->GETCOLUMN(betrag)->FORMAT(), LVCFMT_RIGHT);
    EXPECT_EQ(lv->GETCOLUMN(betrag)->IMAGE(), 0);
    const int datum = lv->columnNumber(QStringLiteral("Datum"));
    EXPECT_EQ(lv->GETCOLUMN(datum)->FORMAT(), LVCFMT_CENTER | LVCFMT_BITMAP_ON_RIGHT);
    EXPECT_EQ(lv->GETCOLUMN(datum)->IMAGE(), 4);
    QList<double> days;
    for (int i = 1; i <= lv->ITEMCOUNT(); ++i)
        days.append(double(lv->GETITEMATTRIBUTES(i)->GETVALUE(QStringLiteral("Datum")).toDate().toJulianDay()));
    EXPECT_TRUE(sorted(days, true));

    // Without a name: the same column and direction again.
    lv->NEUSORT();
    EXPECT_TRUE(lv->SORTUP());
    EXPECT_EQ(lv->SYMSORTNAME(), QStringLiteral("DATUM"));
}

TEST_F(StdListViewTest, TypedValuesCompareByValue)
{
    // As numbers 9 comes before 10, as text after it, because "9" is greater than "1". An invalid
    // date comes before any valid one.
    EXPECT_EQ(compareListValues(9.0, 10.0), -1);
    EXPECT_EQ(compareListValues(QStringLiteral("9"), QStringLiteral("10")), 1);
    EXPECT_EQ(compareListValues(QDate(2024, 2, 1), QDate(2023, 12, 31)), 1);
    EXPECT_EQ(compareListValues(QDate(), QDate(2000, 1, 1)), -1);
    EXPECT_EQ(compareListValues(QStringLiteral("Abc"), QStringLiteral("Abc")), 0);
}

namespace {

// The text of the progress dialog while a sort runs, "" when none shows.
struct ProgressWatch {
    QString text;
    // Starts as true, so that false afterwards proves that the dialog was really seen.
    bool cancelEnabled = true;
    QString caption;
    // Takes only a visible dialog. When there is none, the values of the last look stay, so the
    // text remains "" if none ever showed.
    void look()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<DLGPROGRESS*>(w); d && d->isVisible()) {
                text = d->findChild<QLabel*>(QStringLiteral("TXTFEEDBACK"))->text();
                caption = d->windowTitle();
                cancelEnabled = d->findChild<QWidget*>(QStringLiteral("PSHCANCEL"))->isEnabled();
            }
    }
};

} // namespace

TEST_F(StdListViewTest, LongSortsShowTheProgressDialog)
{
    // The two sizes stand on either side of the limit: 99 items sort without the dialog, 100 with
    // it.
    for (const int n : {99, 100}) {
        auto lv = list(n);
        ProgressWatch watch;
        int compared = 0;
        // The comparison runs inside the sort: look at the dialog from there.
        lv->setSortComparison([&](LISTVIEWITEM* a, LISTVIEWITEM* b) {
            // One look at the first comparison is enough, and it requires the dialog to be up
            // before the sorting begins.
            if (compared++ == 0)
                watch.look();
            // MYSORT still decides the order, so the result can be checked as after any other
            // sort.
            return lv->MYSORT(a, b);
        });
        lv->NEUSORT(QStringLiteral("Betrag"));
        EXPECT_TRUE(sorted(column(*lv, QStringLiteral("Betrag")), true));
        if (n == 99) {
            EXPECT_EQ(watch.text, QString());
        } else {
            EXPECT_EQ(watch.text, QStringLiteral("Die Spalte <Betrag> wird aufsteigend sortiert!"));
            EXPECT_EQ(watch.caption, QStringLiteral("Bitte warten ..."));
            EXPECT_FALSE(watch.cancelEnabled);
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<DLGPROGRESS*>(w) && w->isVisible()); // closed afterwards
    }
    // Without a column name the caption part is empty.
    auto lv = list(100);
    ProgressWatch watch;
    // Gives the list a column that the call without a name can repeat. The watching comparison is
    // set only afterwards, so it sees the second sort alone.
    lv->NEUSORT(QStringLiteral("Betrag"));
    lv->setSortComparison([&](LISTVIEWITEM* a, LISTVIEWITEM* b) {
        watch.look();
        return lv->MYSORT(a, b);
    });
    lv->NEUSORT();
    EXPECT_EQ(watch.text, QStringLiteral("Die Spalte <> wird aufsteigend sortiert!"));
}

TEST_F(StdListViewTest, StoredWidthsComeBackAndHiddenColumnsStayHidden)
{
    auto lv = list(3);
    lv->GETCOLUMN(1)->WIDTH(200); // the user widens a column
    lv->GETCOLUMN(3)->WIDTH(0);   // and hides one
    // FILLCOLUMN stored 80, 70 and 60. Column 1 returns from 200 to 80, but width 0 means hidden,
    // so column 3 does not go back to 60.
    lv->RESIZECOLUMN();
    EXPECT_EQ(lv->GETCOLUMN(1)->WIDTH(), 80);
    EXPECT_EQ(lv->GETCOLUMN(2)->WIDTH(), 70);
    EXPECT_EQ(lv->GETCOLUMN(3)->WIDTH(), 0);

    STDLISTVIEW plain;
    plain.ADDCOLUMN(55, QStringLiteral("A"), QStringLiteral("A"));
    plain.ADDCOLUMN(66, QStringLiteral("B"), QStringLiteral("B"));
    plain.RESIZECOLUMN(); // no stored widths: the current ones are taken
    EXPECT_EQ(plain.storedWidths(), (QList<int>{55, 66}));
    EXPECT_EQ(plain.GETCOLUMN(2)->WIDTH(), 66);

    // Fitting the widths to the contents must not bring back a hidden column either.
    lv->AUTOSIZE();
    EXPECT_EQ(lv->GETCOLUMN(3)->WIDTH(), 0);
    EXPECT_GT(lv->GETCOLUMN(1)->WIDTH(), 0);
}

TEST_F(StdListViewTest, NavigationAndCurrentItem)
{
    auto lv = list(5);
    // 0 means that no item is current; items count from 1.
    EXPECT_EQ(lv->CURRENTITEMNO(), 0);
    // Each step and the item it leaves current.
    const struct {
        void (STDLISTVIEW::*step)();
        int current;
    } steps[] = {
        {&STDLISTVIEW::SKIPPREVIOUS, 0}, // nothing selected: nothing happens
        {&STDLISTVIEW::GOTOP, 1},        {&STDLISTVIEW::SKIPPREVIOUS, 1}, {&STDLISTVIEW::SKIPNEXT, 2},
        {&STDLISTVIEW::SKIPNEXT, 3},     {&STDLISTVIEW::GOBOTTOM, 5},     {&STDLISTVIEW::SKIPNEXT, 5},
        {&STDLISTVIEW::SKIPPREVIOUS, 4},
    };
    // The steps build on each other, so their order in the table matters. Moving past either end
    // stays on item 1 or item 5.
    for (const auto& s : steps) {
        ((*lv).*s.step)();
        EXPECT_EQ(lv->CURRENTITEMNO(), s.current);
    }
}

// Differs from the list above when NEUSORT gets no name: here the call changes nothing. A new
// column starts upwards again even though the previous one was last sorted down, and the old
// column gets its plain alignment back.
TEST_F(StdListViewTest, DataListViewKeepsTheSortStateForItsOwner)
{
    STDDATALISTVIEW lv;
    lv.FILLCOLUMN({{QStringLiteral("HG"), 30, QStringLiteral("HG"), LVCFMT_LEFT},
                   {QStringLiteral("Benennung"), 90, QStringLiteral("Benennung"), LVCFMT_RIGHT}});
    lv.COLUMNSORTDEL(); // before the first sort: nothing
    EXPECT_EQ(lv.GETCOLUMN(1)->FORMAT(), LVCFMT_LEFT);
    lv.NEUSORT(QStringLiteral("Benennung"));
    EXPECT_TRUE(lv.SORTUP());
    EXPECT_EQ(lv.GETCOLUMN(2)->IMAGE(), 4);
    lv.NEUSORT(QStringLiteral("Benennung"));
    EXPECT_FALSE(lv.SORTUP());
    EXPECT_EQ(lv.GETCOLUMN(2)->IMAGE(), 5);
    lv.NEUSORT(); // no name: nothing changes
    EXPECT_FALSE(lv.SORTUP());
    lv.NEUSORT(QStringLiteral("HG"));
    EXPECT_EQ(lv.GETCOLUMN(2)->FORMAT(), LVCFMT_RIGHT);
    EXPECT_EQ(lv.GETCOLUMN(1)->IMAGE(), 4);
    EXPECT_EQ(lv.SYMSORTNAME(), QStringLiteral("HG"));
}
