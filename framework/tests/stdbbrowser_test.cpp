/*
 * Checks the program's grid class: its font and line brushes, the widths, captions and alignment
 * of its columns, the sort mark, zooming and moving through the records. Most tests let the
 * fixture build a grid over a one-row array server, change it by a single call and compare the
 * column widths or captions. The widths are worked out from those given to the fixture, so a
 * change to a step width in the grid shows up as different sums here.
 */
#include "framework/globals.h"
#include "framework/stdbbrowser.h"
#include "framework/tabstandard.h"
#include "platform/testing/testenv.h"
#include "platform/ui/forms.h"

#include <QFontInfo>

class StdBrowserTest : public VelkaroTest {
protected:
    // A grid over an array server with these column names, types and widths.
    STDBBROWSER* grid(const QList<std::tuple<QString, QString, double>>& columns)
    {
        // Only columns of type "N" get a number in the row; every other type, dates included, gets
        // the text "x".
        QList<BARRAYCOLUMN> desc;
        QVariantList row;
        for (const auto& [name, type, width] : columns) {
            desc.append({name, type, 10, type == QLatin1String("N") ? 2 : 0});
            row.append(type == QLatin1String("N") ? QVariant(1.0) : QVariant(QStringLiteral("x")));
        }
        array = std::make_unique<BARRAYSERVER>(desc, QList<QVariantList>{row});
        g = std::make_unique<STDBBROWSER>();
        // The columns exist only once the server is attached, so the widths are set afterwards.
        // GETCOLUMN counts from 1.
        g->USE(array.get());
        for (int i = 0; i < columns.size(); ++i)
            g->GETCOLUMN(i + 1)->WIDTH(std::get<2>(columns[i]));
        // The fixture keeps the grid. The pointer is valid until the next call of grid(), which
        // replaces it.
        return g.get();
    }
    static QList<double> widths(const BBROWSER* b)
    {
        QList<double> w;
        for (const BDATACOLUMN* c : b->COLUMNLIST())
            w.append(c->WIDTH());
        return w;
    }
    // Declared before the grid, so that it is destroyed after the grid that uses it.
    std::unique_ptr<BARRAYSERVER> array;
    std::unique_ptr<STDBBROWSER> g;
};

TEST_F(StdBrowserTest, LookOfTheProgramsGrid)
{
    // Set before the grid is constructed, which takes its two line brushes from these globals.
    goBrushGitter1 = QBrush(QColor(128, 128, 128));
    goBrushGitter2 = QBrush(QColor(0, 0, 0));
    STDBBROWSER b;
    EXPECT_EQ(b.FONT().family(), QStringLiteral("Microsoft Sans Serif"));
    EXPECT_EQ(b.FONT().pointSize(), 8);
    ASSERT_EQ(b.GRID().brushes.size(), 2);
    EXPECT_EQ(b.GRID().style, 1);
    EXPECT_EQ(b.GRID().brushes[0].color(), QColor(128, 128, 128));
    EXPECT_EQ(b.GRID().brushes[1].color(), QColor(0, 0, 0));
}

// The first argument is the length up to which a caption counts as short. "BA" is within 3, so its
// column grows by 10 from 30 to 40 and the caption stays as it is. "DATUM" and "BETRAG" are
// longer: they keep their width and are written in proper case.
TEST_F(StdBrowserTest, SetColumnWidensShortCaptionsAndWritesLongOnesInProperCase)
{
    STDBBROWSER* b = grid({{"BA", "C", 30}, {"DATUM", "D", 60}, {"BETRAG", "N", 80}});
    b->SETCOLUMN(3, 3, false);
    EXPECT_EQ(widths(b), (QList<double>{40, 60, 80}));
    EXPECT_EQ(b->GETCOLUMN(1)->CAPTION(), QStringLiteral("BA"));
    EXPECT_EQ(b->GETCOLUMN(2)->CAPTION(), QStringLiteral("Datum"));
    EXPECT_EQ(b->GETCOLUMN(3)->CAPTION(), QStringLiteral("Betrag"));
    // Without sort marks the caption stays plain text.
    EXPECT_EQ(b->GETCOLUMN(3)->compoundCaption(), nullptr);
}

TEST_F(StdBrowserTest, SetColumnLimitsAndHiddenColumns)
{
    STDBBROWSER* b = grid({{"KTO", "C", 50}, {"HG", "C", 0}, {"", "C", 20}, {"MENGE", "C", 50}});
    // The caption is emptied explicitly, so that its length is 0 and just meets the short limit of
    // 0: 20 becomes 30.
    b->GETCOLUMN(3)->CAPTION(QString());
    b->SETCOLUMN(0, 3, false);
    // short limit 0: only the empty caption widens; the hidden column keeps caption and width
    EXPECT_EQ(widths(b), (QList<double>{50, 0, 30, 50}));
    EXPECT_EQ(b->GETCOLUMN(2)->CAPTION(), QStringLiteral("HG"));
    EXPECT_EQ(b->GETCOLUMN(4)->CAPTION(), QStringLiteral("Menge"));
    // a caption of exactly the short limit's length widens
    STDBBROWSER* c = grid({{"KTO", "C", 50}});
    c->SETCOLUMN(3, 3, false);
    EXPECT_EQ(widths(c), QList<double>{60});
    // A capital follows a blank or a slash as well as the start of the text, and letters outside
    // ASCII survive.
    EXPECT_EQ(properCase(QStringLiteral("FINANZKONTO UG")), QStringLiteral("Finanzkonto Ug"));
    EXPECT_EQ(properCase(QStringLiteral("empfänger/absender")), QStringLiteral("Empfänger/Absender"));
}

TEST_F(StdBrowserTest, SortMarkCaptionsHaveTextAndMarkInTheirPlaces)
{
    STDBBROWSER* b = grid({{"BENENNUNG", "C", 100}, {"UG", "C", 100}, {"BETRAG", "N", 100}});
    b->SETCOLUMN(3, 3, true);
    // The mark adds 20 to every column, and a short caption adds its usual 10 before that: "UG"
    // goes from 100 to 110 to 130, the others from 100 to 120.
    EXPECT_EQ(widths(b), (QList<double>{120, 130, 120}));
    struct Expect {
        int column;
        QString text;
        QPoint textAt;
        int textWidth;
        QPoint markAt;
    };
    const Expect cases[] = {
        {1, "Benennung", {0, 0}, 94, {100, -1}}, // longer than the short limit: mark at x 100
        {2, "UG", {0, 0}, 104, {110, -1}},       // within it: 110 wide first, mark at x 110
        {3, "Betrag", {20, 0}, 94, {2, -1}},     // numbers: the mark stands left of the text
    };
    // The text gets the column width less 26: 120 gives 94, 130 gives 104. A mark on the right
    // starts 20 before the edge. In the number column the mark covers 2 to 15 and the text starts
    // at 20, so they do not overlap.
    for (const Expect& e : cases) {
        const BCOMPOUNDVALUE* cv = b->GETCOLUMN(e.column)->compoundCaption();
        ASSERT_NE(cv, nullptr);
        ASSERT_EQ(cv->VALUELIST.size(), 2);
        EXPECT_EQ(cv->VALUELIST[0].VALUE, e.text);
        EXPECT_EQ(cv->VALUELIST[0].POINT, e.textAt);
        EXPECT_EQ(cv->VALUELIST[0].SIZE, QSize(e.textWidth, -1));
        EXPECT_EQ(cv->VALUELIST[1].VALUE, QString());
        EXPECT_EQ(cv->VALUELIST[1].POINT, e.markAt);
        EXPECT_EQ(cv->VALUELIST[1].SIZE, QSize(13, -1));
        ASSERT_TRUE(cv->VALUELIST[1].FONT.has_value());
        EXPECT_EQ(cv->VALUELIST[1].FONT->family(), QStringLiteral("Marlett"));
    }

    // The column is found whatever the case of the name. The mark is a "5" in the font Marlett, so
    // it shows as a symbol and not as a digit; the other columns have an empty mark.
    b->SETSORTZEICHEN(QStringLiteral("ug"));
    EXPECT_EQ(b->GETCOLUMN(1)->compoundCaption()->VALUELIST[1].VALUE, QString());
    EXPECT_EQ(b->GETCOLUMN(2)->compoundCaption()->VALUELIST[1].VALUE, QStringLiteral("5"));
    EXPECT_EQ(b->GETCOLUMN(3)->compoundCaption()->VALUELIST[1].VALUE, QString());
    // A name that matches no column also clears the mark set before.
    b->SETSORTZEICHEN(QStringLiteral("NIRGENDS"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(b->GETCOLUMN(i)->compoundCaption()->VALUELIST[1].VALUE, QString());
}

TEST_F(StdBrowserTest, AlignRightStopsAtTheLastColumn)
{
    QList<std::tuple<QString, QString, double>> cols;
    for (int i = 1; i <= 14; ++i)
        cols.append({QStringLiteral("C%1").arg(i), QStringLiteral("C"), 40});
    STDBBROWSER* b = grid(cols);
    // The range runs to 23 but the grid has 14 columns, so the call must end at the last one.
    // Column 1 lies before the range and stays left-aligned.
    b->SETCOLUMNALIGNRIGHT(2, 23);
    EXPECT_EQ(b->GETCOLUMN(1)->ALIGNMENT(), BALIGN_LEFT);
    for (int i = 2; i <= 14; ++i)
        EXPECT_EQ(b->GETCOLUMN(i)->ALIGNMENT(), BALIGN_RIGHT) << i;
    STDBBROWSER empty;
    empty.SETCOLUMNALIGNRIGHT(1, 3); // no columns: nothing but the layout
    empty.SETCOLUMN(3, 3, true);
    EXPECT_EQ(empty.COLUMNCOUNT(), 0);
}

// Widths are multiplied by the new size over the old one: 80 * 10 / 8 = 100 and 40 * 10 / 8 = 50.
// With an old size of 0 there is no ratio, and the call leaves both widths and font alone.
TEST_F(StdBrowserTest, ZoomFontScalesWidthsOnlyWithBothSizes)
{
    STDBBROWSER* b = grid({{"BETRAG", "N", 80}, {"BA", "C", 40}});
    const QFont f10 = ui::resourceFont({QStringLiteral("Microsoft Sans Serif"), 10});
    EXPECT_EQ(b->ZOOMFONT(f10, 10, 8), b);
    EXPECT_EQ(widths(b), (QList<double>{100, 50}));
    EXPECT_EQ(b->FONT().pointSize(), 10);
    const QFont f12 = ui::resourceFont({QStringLiteral("Microsoft Sans Serif"), 12});
    b->ZOOMFONT(f12, 10, 0);
    EXPECT_EQ(widths(b), (QList<double>{100, 50}));
    EXPECT_EQ(b->FONT().pointSize(), 10);
}

TEST_F(StdBrowserTest, SkipNextAndPreviousMoveTheServer)
{
    array = std::make_unique<BARRAYSERVER>(QList<BARRAYCOLUMN>{{"N", "N", 4, 0}},
                                           QList<QVariantList>{{1.0}, {2.0}, {3.0}});
    STDBBROWSER b;
    b.USE(array.get());
    // The call returns the grid itself. Record and row move together from 1 to 2; of the two steps
    // back, the second finds the first record and stays there.
    EXPECT_EQ(b.SKIPNEXT(), &b);
    EXPECT_EQ(array->RECNO(), 2u);
    EXPECT_EQ(b.CURRENTROW(), 2);
    b.SKIPPREVIOUS();
    b.SKIPPREVIOUS();
    EXPECT_EQ(array->RECNO(), 1u);
}

TEST_F(StdBrowserTest, PageFormsGetTheProgramsGrid)
{
    // Clears a maker that an earlier test may have left, so the grid type can only come about
    // through the page window.
    ui::setDefaultGridMaker(nullptr);
    STDDTAWINDOW page(nullptr);
    ui::FormHost host;
    const ui::FormSpec spec{.name = QStringLiteral("P"),
                            .controls = {{.id = 1, .name = QStringLiteral("BB_X"), .kind = ui::ControlKind::Grid,
                                          .place = QRect(0, 0, 100, 50)}}};
    ui::buildForm(&page, &host, spec);
    // findChild looks at the type as well as the name, so another grid class called "BB_X" would
    // not be found.
    EXPECT_NE(page.findChild<STDBBROWSER*>(QStringLiteral("BB_X")), nullptr);
}
