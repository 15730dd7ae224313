/*
 * Checks a data grid against the servers it browses: a table cursor with an index order, or rows
 * held in memory. Most tests run on a fixture that writes four bookings, opens a cursor on them in
 * date order and puts a grid on a page that records the reports it gets. A move of the server
 * travels to the grid's current row and on to the page, and a user's click travels the other way
 * to the server. What the grid keeps, such as texts, row lists and column widths, is tested by
 * changing the data behind it and reading again. The last test needs no table: it compares cells
 * painted by the grid with the same cells painted by the widget's style. Grid rows and columns
 * count from 1, the Qt model's from 0.
 */
#include "platform/rt/settings.h"
#include "platform/table/dbserver.h"
#include "platform/testing/testenv.h"
#include "platform/ui/bbrowser.h"
#include "platform/ui/forms.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QProxyStyle>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <functional>

using table::DBSERVER;
using table::FieldDef;
using table::FieldType;

namespace {

// A page that records what its grid reports.
class Page : public QWidget, public BROWSEROWNER {
public:
    // What one call of CELLSELECT saw, copied at that moment so that later moves don't alter it.
    struct Report {
        QString grid;
        int row;
        quint32 recno;
    };
    QList<Report> selects;
    int doubleClicks = 0;
    QStringList captionClicks;

    void CELLSELECT(BBROWSER* g) override
    {
        // Row and record number are read inside the call, so a test also sees that grid and server
        // already agreed when the page was told. Without a server the record number is 0.
        selects.append({g->objectName(), g->CURRENTROW(), g->SERVER() ? g->SERVER()->RECNO() : 0});
    }
    void CELLDOUBLECLICK(BBROWSER*) override { ++doubleClicks; }
    void CAPTIONCLICK(BBROWSER*, BDATACOLUMN* c) override { captionClicks.append(c->NAME()); }
};

// A page of `size` with a grid filling it, not shown yet.
struct GridPage {
    // Declared before the grid because the grid is its child: members are destroyed in reverse
    // order, so the grid leaves its parent first. The other way round, the page would delete a
    // child that is itself a member.
    Page page;
    BBROWSER grid{&page};
    explicit GridPage(QSize size)
    {
        page.resize(size);
        grid.setGeometry(QRect(QPoint(), size));
    }
};

// The lengths add up to 60 bytes, 61 with the deletion flag in front of a record. The large-table
// test writes records by these offsets, so a change here must be carried over there.
QList<FieldDef> bookingFields()
{
    return {{"BA", FieldType::Character, 1, 0},
            {"Datum", FieldType::Date, 8, 0},
            {"Betrag", FieldType::Numeric, 12, 2},
            {"Saldo", FieldType::Numeric, 12, 2},
            {"KTO", FieldType::Character, 3, 0},
            {"Bemerkung", FieldType::Character, 24, 0}};
}

// Counts the paint events of the widgets it filters.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The comparison adds 1 for a paint and 0 for anything else; returning false passes the
        // event on, so the widget still paints as usual.
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// One record's values except Bemerkung, which append() leaves unwritten. The texts are plain
// literals, so nothing here owns memory.
struct Booking {
    const char* ba;
    QDate datum;
    double betrag;
    double saldo;
    const char* kto;
};

} // namespace

class BrowserTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        // With this set, the tests that delete a record expect it to drop out of the grid although
        // the index still holds its key.
        rt::settings().deleted = true;
        eaFile = dataRoot + QStringLiteral("M1EADB");
        ASSERT_TRUE(table::DBCREATE(eaFile, bookingFields()));
        ea = std::make_unique<DBSERVER>(eaFile, true);
        ASSERT_TRUE(ea->USED());
        // Entered out of date order so that a row number is never its record number by chance. By
        // date the records stand 2, 1, 4, 3: row 1 is record 2 (3 January) and row 4 is record 3
        // (9 January). Many expected values below rest on this mapping.
        const Booking rows[] = {
            {"A", QDate(2024, 1, 5), -10.00, 90.00, "101"},
            {"E", QDate(2024, 1, 3), 100.00, 100.00, "101"},
            {"A", QDate(2024, 1, 9), -90.01, -0.01, "102"},
            {"A", QDate(2024, 1, 7), -0.01, 0.00, "999"},
        };
        for (const Booking& b : rows)
            append(*ea, b);
        // DTOS turns the date into yyyymmdd text, whose text order is date order. Scopes are
        // therefore given in the same form, such as 20240103.
        ASSERT_TRUE(ea->CREATEORDER(QStringLiteral("EADatum"), eaFile, QStringLiteral("DTOS(Datum)")));
        ea->GOTOP();
    }
    void TearDown() override
    {
        // The grid goes before the servers because it was handed plain pointers to them. After
        // this, page and grid point at nothing usable.
        shown.reset();
        accounts.reset();
        ea.reset();
        VelkaroTest::TearDown();
    }
    // Appends one booking and commits it, so that a second cursor on the same file can find it. A
    // failed assertion leaves only this helper; the calling test runs on.
    static void append(DBSERVER& db, const Booking& b)
    {
        ASSERT_TRUE(db.APPEND());
        EXPECT_TRUE(db.FIELDPUT(QStringLiteral("BA"), QString::fromLatin1(b.ba)));
        EXPECT_TRUE(db.FIELDPUT(QStringLiteral("Datum"), b.datum));
        EXPECT_TRUE(db.FIELDPUT(QStringLiteral("Betrag"), b.betrag));
        EXPECT_TRUE(db.FIELDPUT(QStringLiteral("Saldo"), b.saldo));
        EXPECT_TRUE(db.FIELDPUT(QStringLiteral("KTO"), QString::fromLatin1(b.kto)));
        db.COMMIT();
    }
    // Builds a new page and grid over the bookings, replacing an earlier pair. With no field names
    // the grid chooses its columns itself, and the date is then the second one, as rowDays()
    // needs. The page stays hidden: a test that depends on painting or real geometry shows it
    // first.
    BBROWSER* makeGrid(const QStringList& fields = {})
    {
        shown = std::make_unique<GridPage>(QSize(600, 300));
        page = &shown->page;
        grid = &shown->grid;
        // The page's reports carry this name, so it is set before the grid gets its server.
        grid->setObjectName(QStringLiteral("BB_BUCHDAT"));
        grid->USE(ea.get(), fields);
        return grid;
    }
    // Two finance accounts, 101 and 102, in their order.
    void makeAccounts()
    {
        const QString finFile = dataRoot + QStringLiteral("M1FinUG");
        ASSERT_TRUE(table::DBCREATE(finFile, {{"HG", FieldType::Character, 1, 0},
                                              {"UG", FieldType::Character, 2, 0},
                                              {"Benennung", FieldType::Character, 24, 0}}));
        // Kept in the fixture, not in the helper, since the relation and the grid's related column
        // go on using this server after the helper returns.
        accounts = std::make_unique<DBSERVER>(finFile, true);
        DBSERVER& fin = *accounts;
        // The order's key joins both fields, so "1" and "01" give "101", the form a booking's KTO
        // has. The booking on 999 finds no account, which gives the tests their row without a
        // match.
        for (const auto& [hg, ug, name] : {std::tuple{"1", "01", "Girokonto"}, std::tuple{"1", "02", "Sparbuch"}}) {
            fin.APPEND();
            EXPECT_TRUE(fin.FIELDPUT(QStringLiteral("HG"), QString::fromLatin1(hg)));
            EXPECT_TRUE(fin.FIELDPUT(QStringLiteral("UG"), QString::fromLatin1(ug)));
            EXPECT_TRUE(fin.FIELDPUT(QStringLiteral("Benennung"), QString::fromLatin1(name)));
        }
        fin.COMMIT();
        // An assertion failing here ends only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(fin.CREATEORDER(QStringLiteral("FinHGUG"), finFile, QStringLiteral("HG+UG")));
    }
    // Record numbers of the rows in display order.
    QList<quint32> rowDays()
    {
        // Returns the day of the month read from each row's date text: "03.01.2024" gives 3. Days
        // identify the rows only while no two shown bookings share one. The date has to be the
        // second column, and a text that is no date gives 0.
        QList<quint32> r;
        const int dateCol = 2;
        for (int i = 1; i <= grid->ROWCOUNT(); ++i)
            r.append(quint32(QDate::fromString(grid->cellText(i, dateCol), QStringLiteral("dd.MM.yyyy")).day()));
        return r;
    }

    QString eaFile;
    std::unique_ptr<DBSERVER> ea;
    std::unique_ptr<DBSERVER> accounts;
    // Owns the page and the grid that the two pointers below refer to; they are valid from
    // makeGrid() until TearDown().
    std::unique_ptr<GridPage> shown;
    Page* page = nullptr;
    BBROWSER* grid = nullptr;
};

TEST_F(BrowserTest, RowsFollowTheOrderAndFieldsShowInTheirFormats)
{
    BBROWSER* g = makeGrid({QStringLiteral("BA"), QStringLiteral("Datum"), QStringLiteral("Betrag")});
    ASSERT_EQ(g->COLUMNCOUNT(), 3);
    // The name is found whatever its case, and a column without a caption of its own shows the
    // field name in capitals.
    EXPECT_EQ(g->GETCOLUMN(QStringLiteral("betrag"))->CAPTION(), QStringLiteral("BETRAG"));
    EXPECT_EQ(g->GETCOLUMN(3)->ALIGNMENT(), BALIGN_RIGHT); // numbers stand right
    EXPECT_EQ(g->GETCOLUMN(1)->ALIGNMENT(), BALIGN_LEFT);
    EXPECT_EQ(g->ROWCOUNT(), 4);
    // EADatum: the 3rd, 5th, 7th and 9th of January.
    EXPECT_EQ(rowDays(), (QList<quint32>{3, 5, 7, 9}));
    EXPECT_EQ(g->cellText(1, 1), QStringLiteral("E"));
    EXPECT_EQ(g->cellText(1, 2), QStringLiteral("03.01.2024"));
    EXPECT_EQ(g->cellText(1, 3), QStringLiteral("100,00"));
    // Row 3 is record 4, an amount just below zero: the sign has to survive although the whole
    // part is 0.
    EXPECT_EQ(g->cellText(3, 3), QStringLiteral("-0,01"));
    EXPECT_EQ(g->cellText(4, 3), QStringLiteral("-90,01"));
}

TEST_F(BrowserTest, ProgramMovesReportOneCellSelectWithTheNewRow)
{
    BBROWSER* g = makeGrid();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // Showing the page reports a row by itself, so each step below clears the list first and then
    // counts only its own reports.
    ASSERT_FALSE(page->selects.isEmpty()); // the first row after showing
    EXPECT_EQ(page->selects.last().row, 1);

    page->selects.clear();
    // Record 3 stands in row 4 of the date order; the two different numbers show that the report
    // carries both, not one of them twice.
    ea->GOTO(3); // 9 January, the last row
    ASSERT_EQ(page->selects.size(), 1);
    EXPECT_EQ(page->selects[0].row, 4);
    EXPECT_EQ(page->selects[0].recno, 3u);
    EXPECT_EQ(page->selects[0].grid, QStringLiteral("BB_BUCHDAT"));

    page->selects.clear();
    // SKIP goes by the order, not by record number: one back from 9 January is 7 January, which is
    // record 4.
    ea->SKIP(-1); // 7 January
    ASSERT_EQ(page->selects.size(), 1);
    EXPECT_EQ(page->selects[0].row, 3);
    EXPECT_EQ(page->selects[0].recno, 4u);

    // The user's move goes through the server.
    page->selects.clear();
    // Model row 0 is grid row 1. Selecting it as a user would has to move the server to record 2
    // and still give just one report, not a second one when the server's move comes back to the
    // grid.
    g->setCurrentIndex(g->model()->index(0, 0));
    EXPECT_EQ(ea->RECNO(), 2u);
    ASSERT_EQ(page->selects.size(), 1);
    EXPECT_EQ(page->selects[0].row, 1);

    // A new scope is a new selection even on the same record.
    page->selects.clear();
    // The server already stands on record 2, and the scope from 3 to 5 January leaves it there.
    // The three calls together must give one report, though the record number hasn't changed.
    ea->ORDERSCOPE(table::TOPSCOPE, QStringLiteral("20240103"));
    ea->ORDERSCOPE(table::BOTTOMSCOPE, QStringLiteral("20240105"));
    ea->GOTOP();
    EXPECT_EQ(g->ROWCOUNT(), 2);
    ASSERT_EQ(page->selects.size(), 1);
    EXPECT_EQ(page->selects[0].recno, 2u);
}

TEST_F(BrowserTest, WritesThroughAnotherCursorShowAfterRefresh)
{
    BBROWSER* g = makeGrid();
    // A second cursor on the same file, so the grid's own server has no part in the writes.
    DBSERVER other(eaFile, true);
    append(other, {"A", QDate(2024, 1, 4), -5.00, 95.00, "101"});
    // The grid keeps its list of rows until REFRESH, so a record added elsewhere doesn't count
    // yet.
    EXPECT_EQ(g->ROWCOUNT(), 4); // not yet
    g->REFRESH();
    EXPECT_EQ(g->ROWCOUNT(), 5);
    EXPECT_EQ(rowDays(), (QList<quint32>{3, 4, 5, 7, 9}));

    // A deleted record stays in the index but not in the grid.
    other.GOTO(1);
    // Record 1 is the booking of 5 January, hence the missing 5 in the days expected below.
    other.DELETE();
    other.COMMIT();
    g->REFRESH();
    EXPECT_EQ(g->ROWCOUNT(), 4);
    EXPECT_EQ(rowDays(), (QList<quint32>{3, 4, 7, 9}));
}

TEST_F(BrowserTest, SuspendedGridCatchesUpOnRestore)
{
    BBROWSER* g = makeGrid();
    page->show();
    page->selects.clear();
    // From here on the moves of the server are not passed on. The three calls below end on row 3,
    // and restoring reports that row once instead of each step.
    g->SUSPENDUPDATE();
    ea->GOTOP();
    ea->SKIP(1);
    ea->SKIP(1);
    EXPECT_TRUE(page->selects.isEmpty());
    g->RESTOREUPDATE();
    ASSERT_EQ(page->selects.size(), 1);
    EXPECT_EQ(page->selects[0].row, 3);
}

TEST_F(BrowserTest, ColourConditionOnTheRowsFields)
{
    BBROWSER* g = makeGrid({QStringLiteral("Datum"), QStringLiteral("Saldo")});
    BDATACOLUMN* saldo = g->GETCOLUMN(QStringLiteral("SALDO"));
    ASSERT_NE(saldo, nullptr);
    // The condition gets the row's own record and reads a field by name, so it doesn't depend on
    // which record the server stands on. The data holds both sides of the limit: -0.01 meets it,
    // 0.00 does not.
    saldo->ADDCOLORCONDITION([](const BROWSERROW& r) { return r.FIELDGET(QStringLiteral("SALDO")).toDouble() < 0; },
                             QColor(Qt::red));
    // Rows by date: 3rd 100,00; 5th 90,00; 7th 0,00; 9th -0,01.
    EXPECT_EQ(g->cellText(4, 2), QStringLiteral("-0,01"));
    EXPECT_EQ(g->cellForeground(4, 2), QColor(Qt::red));
    EXPECT_EQ(g->cellText(3, 2), QStringLiteral("0,00"));
    // An invalid colour means no condition applied, and the cell keeps its normal text colour.
    EXPECT_FALSE(g->cellForeground(3, 2).isValid());
    EXPECT_FALSE(g->cellForeground(4, 1).isValid()); // only the column with the condition
}

TEST_F(BrowserTest, RelationColumnShowsTheRelatedNameOrNothing)
{
    ASSERT_NO_FATAL_FAILURE(makeAccounts());
    DBSERVER& fin = *accounts;

    BBROWSER* g = makeGrid({QStringLiteral("Datum"), QStringLiteral("KTO")});
    // Links each booking to an account: KTO is looked up in the accounts' current order, so "102"
    // finds the account whose HG and UG join to "102". The order made by makeAccounts() must exist
    // by now.
    ASSERT_TRUE(ea->SETRELATION(&fin, {QStringLiteral("KTO")}));
    // Adding only creates the column and hands it back; OPENCOLUMN puts it on show, as the two
    // column counts check.
    BDATACOLUMN* c = g->ADDCOLUMN(&fin, QStringLiteral("Benennung"), QStringLiteral("Finanzkonto UG"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(g->COLUMNCOUNT(), 2); // not shown before it is opened
    g->OPENCOLUMN(c);
    ASSERT_EQ(g->COLUMNCOUNT(), 3);
    EXPECT_EQ(g->GETCOLUMN(3)->CAPTION(), QStringLiteral("Finanzkonto UG"));
    // 3rd: 101, 5th: 101, 7th: 999 (no such account), 9th: 102.
    EXPECT_EQ(g->cellText(1, 3), QStringLiteral("Girokonto"));
    // Account 999 doesn't exist. The cell must be empty rather than show the name left over from
    // the row before.
    EXPECT_EQ(g->cellText(3, 3), QString());
    EXPECT_EQ(g->cellText(4, 3), QStringLiteral("Sparbuch"));
    // Showing the rows never moved the page's servers.
    ea->GOTO(4);
    // Taken after the booking cursor has moved, so whatever that move did to the accounts belongs
    // to the starting point. Reading the two cells below must then change neither cursor.
    const quint32 finAt = fin.RECNO();
    g->cellText(1, 3);
    g->cellText(4, 3);
    EXPECT_EQ(fin.RECNO(), finAt);
    EXPECT_EQ(ea->RECNO(), 4u);
}

// A related column's kept text follows a change of the related row and of
// the row's own key.
TEST_F(BrowserTest, KeptRelatedTextsFollowBothTables)
{
    ASSERT_NO_FATAL_FAILURE(makeAccounts());
    DBSERVER& fin = *accounts;
    BBROWSER* g = makeGrid({QStringLiteral("Datum"), QStringLiteral("KTO")});
    ASSERT_TRUE(ea->SETRELATION(&fin, {QStringLiteral("KTO")}));
    g->OPENCOLUMN(g->ADDCOLUMN(&fin, QStringLiteral("Benennung")));
    // The cases run in turn on the same tables. The first changes the related record: account 1 is
    // 101, shown in row 1. The second changes the key in the booking itself: record 4, in row 3,
    // goes from 999 to 102 and so from no name to one.
    const struct {
        const char* what;
        std::function<void()> change;
        int row;
        QString before, after;
    } cases[] = {
        {"the account renamed",
         [&] {
             fin.GOTO(1);
             ASSERT_TRUE(fin.FIELDPUT(QStringLiteral("Benennung"), QStringLiteral("Hauptkonto")));
             fin.COMMIT();
         },
         1, QStringLiteral("Girokonto"), QStringLiteral("Hauptkonto")},
        {"the booking on another account",
         [&] {
             ea->GOTO(4);
             ASSERT_TRUE(ea->FIELDPUT(QStringLiteral("KTO"), QStringLiteral("102")));
             ea->COMMIT();
         },
         3, QString(), QStringLiteral("Sparbuch")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This read also makes the grid keep the text, so the read after the change would show a
        // kept text that wasn't renewed. No REFRESH is called in between.
        EXPECT_EQ(g->cellText(c.row, 3), c.before);
        c.change();
        EXPECT_EQ(g->cellText(c.row, 3), c.after);
    }
}

namespace {

// The option a delegate fills for a cell, from the same start.
struct OptionOf : QStyledItemDelegate {
    // initStyleOption is protected, but a pointer to it may be formed through this derived class
    // and then used on any styled delegate. The call stays virtual and so reaches the grid's own
    // version. The cast is unchecked: the delegate must really be a QStyledItemDelegate. The
    // option is taken by value, so both delegates start from the same one.
    static QStyleOptionViewItem of(const QAbstractItemDelegate* d, QStyleOptionViewItem o, const QModelIndex& i)
    {
        (static_cast<const QStyledItemDelegate*>(d)->*(&OptionOf::initStyleOption))(&o, i);
        return o;
    }
};

} // namespace

// The grid fills a cell's option as the styled delegate does from the
// model's roles, and runs a colour condition's test once per cell.
TEST_F(BrowserTest, CellOptionsAreTheStyledDelegatesFromOneTestPerCondition)
{
    ASSERT_NO_FATAL_FAILURE(makeAccounts());
    DBSERVER& fin = *accounts;

    BBROWSER* g = makeGrid({QStringLiteral("BA"), QStringLiteral("Datum"), QStringLiteral("Betrag"),
                            QStringLiteral("Saldo"), QStringLiteral("KTO")});
    ASSERT_TRUE(ea->SETRELATION(&fin, {QStringLiteral("KTO")}));
    g->OPENCOLUMN(g->ADDCOLUMN(&fin, QStringLiteral("Benennung"), QStringLiteral("Finanzkonto UG")));
    // One counter for each condition, raised when its test runs. The lambdas refer to this array,
    // so it must outlive any painting of the grid that the test asks for.
    int tests[3] = {};
    const auto below = [&tests](int n, const char* field, double limit) {
        return [&tests, n, field, limit](const BROWSERROW& r) {
            ++tests[n];
            return r.FIELDGET(QString::fromLatin1(field)).toDouble() < limit;
        };
    };
    // A red balance; an amount with a background only, then both colours.
    g->GETCOLUMN(QStringLiteral("SALDO"))->ADDCOLORCONDITION(below(0, "SALDO", 0), QColor(255, 0, 0));
    BDATACOLUMN* betrag = g->GETCOLUMN(QStringLiteral("BETRAG"));
    // Both conditions hold for -90.01, and the one added first decides: the check near the end
    // expects its yellow background. An amount of -10.00 meets only the second. The invalid colour
    // here leaves the text colour alone.
    betrag->ADDCOLORCONDITION(below(1, "BETRAG", -50), QColor(), QColor(255, 255, 180));
    betrag->ADDCOLORCONDITION(below(2, "BETRAG", 0), QColor(0, 0, 255), QColor(200, 255, 200));
    // Font, alignment, the frozen column and the selected row each change a different part of the
    // option, so the comparison below covers more than plain cells.
    QFont bold = g->font();
    bold.setBold(true);
    g->GETCOLUMN(QStringLiteral("KTO"))->FONT = bold;
    g->GETCOLUMN(QStringLiteral("BA"))->ALIGNMENT(BALIGN_CENTER);
    g->FREEZE(1);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    g->setCurrentIndex(g->model()->index(2, 0));

    QStyledItemDelegate styled;
    const QAbstractItemModel* m = g->model();
    for (int row = 0; row < m->rowCount(); ++row)
        for (int column = 0; column < m->columnCount(); ++column) {
            SCOPED_TRACE(testing::Message() << row << "/" << column);
            QStyleOptionViewItem start;
            start.initFrom(g);
            start.widget = g;
            start.rect = g->visualRect(m->index(row, column));
            // initFrom knows the widget but no cell, so the selected state is set by hand as a
            // view would do before it calls the delegate.
            start.state.setFlag(QStyle::State_Selected, g->selectionModel()->isRowSelected(row));
            const QModelIndex i = m->index(row, column);
            // Cleared right before the grid's delegate runs and read before the stock one does:
            // that one asks the model role by role, and its runs of the conditions must not be
            // counted here.
            std::fill(std::begin(tests), std::end(tests), 0);
            const QStyleOptionViewItem mine = OptionOf::of(g->itemDelegate(), start, i);
            // A cell without a condition gives 0, one with conditions at most 1 each. More would
            // mean that text colour and background were worked out separately.
            EXPECT_LE(*std::max_element(std::begin(tests), std::end(tests)), 1);
            const QStyleOptionViewItem theirs = OptionOf::of(&styled, start, i);
            EXPECT_EQ(mine.index, theirs.index);
            EXPECT_EQ(mine.text, theirs.text);
            EXPECT_EQ(mine.features, theirs.features);
            EXPECT_EQ(mine.displayAlignment, theirs.displayAlignment);
            EXPECT_EQ(mine.font, theirs.font);
            // The mask tells which attributes were set explicitly. Two fonts can look the same and
            // still differ here, and would then take over different things when resolved against
            // another font; the same goes for the palette below.
            EXPECT_EQ(mine.font.resolveMask(), theirs.font.resolveMask());
            EXPECT_EQ(mine.fontMetrics.height(), theirs.fontMetrics.height());
            EXPECT_EQ(mine.fontMetrics.horizontalAdvance(theirs.text),
                      theirs.fontMetrics.horizontalAdvance(theirs.text));
            EXPECT_EQ(mine.palette, theirs.palette);
            EXPECT_EQ(mine.palette.resolveMask(), theirs.palette.resolveMask());
            EXPECT_EQ(mine.backgroundBrush, theirs.backgroundBrush);
            EXPECT_EQ(mine.checkState, theirs.checkState);
            EXPECT_EQ(mine.icon.isNull(), theirs.icon.isNull());
            EXPECT_EQ(mine.decorationSize, theirs.decorationSize);
            EXPECT_EQ(mine.state, theirs.state);
            EXPECT_EQ(mine.styleObject, theirs.styleObject);
        }
    // The table held the kinds asked for: a red balance, both colours, a related name.
    EXPECT_EQ(g->cellForeground(4, 4), QColor(255, 0, 0));
    EXPECT_EQ(m->index(3, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 180));
    EXPECT_EQ(g->cellText(1, 6), QStringLiteral("Girokonto"));
}

// The texts the grid keeps follow the decimal separator and the records.
TEST_F(BrowserTest, KeptCellTextsFollowTheSeparatorAndTheRecords)
{
    BBROWSER* g = makeGrid({QStringLiteral("Datum"), QStringLiteral("Saldo")});
    EXPECT_EQ(g->cellText(4, 2), QStringLiteral("-0,01"));
    const QChar sep = rt::settings().decimalSep;
    // The separator is a setting of the whole program. It is put back straight after the one read,
    // so that the checks that follow see the comma again.
    rt::settings().decimalSep = QLatin1Char('.');
    const QString dotted = g->cellText(4, 2);
    rt::settings().decimalSep = sep;
    EXPECT_EQ(dotted, QStringLiteral("-0.01"));
    ea->GOTO(3);
    // Record 3 is row 4, whose text the grid has been asked for before; the new amount has to show
    // without a REFRESH.
    ASSERT_TRUE(ea->FIELDPUT(QStringLiteral("Saldo"), -7.5));
    ea->COMMIT();
    EXPECT_EQ(g->cellText(4, 2), QStringLiteral("-7,50"));
}

TEST_F(BrowserTest, ArrayServerShowsItsRowsInOrder)
{
    // Declared before the page and the grid, so it outlives the grid that browses it. The third
    // row brings the edge cases: a zero, a number above a thousand, which gets no grouping mark,
    // and a null date, which shows as empty text.
    BARRAYSERVER array({{"Monat", "C", 10, 0}, {"Soll", "N", 10, 2}, {"Ist", "N", 10, 2}, {"Datum", "D", 8, 0}},
                       {{QStringLiteral("Januar"), 10.0, 12.5, QDate(2024, 1, 31)},
                        {QStringLiteral("Februar"), 20.0, -3.25, QDate(2024, 2, 29)},
                        {QStringLiteral("März"), 0.0, 1234.5, QDate()}});
    Page p;
    BBROWSER g(&p);
    g.USE(&array);
    ASSERT_EQ(g.COLUMNCOUNT(), 4);
    ASSERT_EQ(g.ROWCOUNT(), 3);
    const QStringList expected[] = {{"Januar", "10,00", "12,50", "31.01.2024"},
                                    {"Februar", "20,00", "-3,25", "29.02.2024"},
                                    {"März", "0,00", "1234,50", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(g.cellText(r + 1, c + 1), expected[r][c]) << r << "," << c;
    // A move of an array server reaches the grid just as a table's does.
    array.GOBOTTOM();
    EXPECT_EQ(g.CURRENTROW(), 3);
    EXPECT_EQ(g.FIELDGET(QStringLiteral("Monat")).toString(), QStringLiteral("März"));
    array.DELETE();
    // Deleting takes the row out of an array at once, with no REFRESH. It was the last row, so the
    // current row falls back to the new last one.
    EXPECT_EQ(g.ROWCOUNT(), 2);
    EXPECT_EQ(g.CURRENTROW(), 2);
}

// A long list made row by row: showing it makes only the rows in view,
// each once; a change makes every row and leaves the list it came from alone.
TEST_F(BrowserTest, ArrayRowsAreMadeWhenReadAndWholeBeforeAChange)
{
    constexpr int kRows = 20000;
    int calls = 0;
    // The function gets an index from 0, while the text counts from 1. Row 12345 is index 12344,
    // and a quarter of that is 3086, the amount expected below.
    const ArrayRows rows(kRows, [&calls](qsizetype i) {
        ++calls;
        return QVariantList{QStringLiteral("Zeile %1").arg(i + 1), double(i) / 4};
    });
    // The server gets its own ArrayRows, yet madeCount() on the local one rises when the grid
    // reads: both share the rows made so far.
    BARRAYSERVER array({{"Text", "C", 12, 0}, {"Wert", "N", 10, 2}}, rows);
    GridPage w(QSize(400, 300));
    BBROWSER& g = w.grid;
    g.USE(&array);
    w.page.show();
    QApplication::processEvents();
    EXPECT_EQ(g.ROWCOUNT(), kRows);
    EXPECT_GT(rows.madeCount(), 0);
    EXPECT_LT(rows.madeCount(), 100);
    // Remembered so that the next reads can be counted: three reads of one row far out of view may
    // add just one row.
    const qsizetype shown = rows.madeCount();
    EXPECT_EQ(g.cellText(12345, 1), QStringLiteral("Zeile 12345"));
    EXPECT_EQ(g.cellText(12345, 2), QStringLiteral("3086,00"));
    EXPECT_EQ(g.cellText(12345, 1), QStringLiteral("Zeile 12345"));
    EXPECT_EQ(rows.madeCount(), shown + 1);
    // As many calls as rows made means that no row was made twice.
    EXPECT_EQ(calls, rows.madeCount());

    // Writes: every row made first, the rows handed over stay as they were.
    array.GOTO(2);
    // FIELDPUT counts fields from 1, and record 2 is index 1 in the list. The change first makes
    // all 20000 rows, then touches only the server's own copy, so the list handed over still reads
    // "Zeile 2".
    ASSERT_TRUE(array.FIELDPUT(1, QStringLiteral("neu")));
    EXPECT_EQ(rows.madeCount(), kRows);
    EXPECT_EQ(calls, kRows);
    EXPECT_EQ(g.cellText(2, 1), QStringLiteral("neu"));
    EXPECT_EQ(rows.at(1).value(0).toString(), QStringLiteral("Zeile 2"));
    array.GOBOTTOM();
    ASSERT_TRUE(array.DELETE());
    ASSERT_TRUE(array.APPEND());
    // One record deleted at the end and one appended leave the count at 20000. The last record is
    // now the blank new one, and the one before it is still "Zeile 19999".
    EXPECT_EQ(array.LASTREC(), std::uint32_t(kRows));
    EXPECT_EQ(array.rows().at(kRows - 2).value(0).toString(), QStringLiteral("Zeile %1").arg(kRows - 1));
    EXPECT_EQ(array.rows().last().value(0).toString(), QString());
    EXPECT_EQ(rows.size(), kRows);
    EXPECT_EQ(rows.at(kRows - 1).value(0).toString(), QStringLiteral("Zeile %1").arg(kRows));
    // Neither the delete, the append nor the reads after them made a row again.
    EXPECT_EQ(calls, kRows);
}

// Another list with other column widths is laid out and painted once: the
// widths set leave no relayout and second paint queued behind the first.
TEST_F(BrowserTest, NewColumnWidthsPaintTheGridOnce)
{
    PaintCount count;
    BARRAYSERVER narrow({{"Text", "C", 4, 0}, {"Wert", "N", 6, 2}}, {{QStringLiteral("a"), 1.0}});
    BARRAYSERVER wide({{"Text", "C", 60, 0}, {"Wert", "N", 14, 2}}, {{QStringLiteral("b"), 2.0}});
    GridPage w(QSize(300, 200));
    BBROWSER& g = w.grid;
    g.USE(&narrow);
    w.page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.page));
    // Lets the paints that belong to opening the window run out before counting starts.
    QTest::qWait(20);
    const int before = g.columnWidth(0);
    g.viewport()->installEventFilter(&count);
    g.USE(&wide);
    // Long enough for a second paint to arrive, if a relayout had been queued behind the first.
    QTest::qWait(50);
    EXPECT_GT(g.columnWidth(0), before);
    // The scroll range is that of the new widths.
    EXPECT_EQ(g.horizontalScrollBar()->maximum(),
              std::max(0, g.columnWidth(0) + g.columnWidth(1) - g.viewport()->width()));
    EXPECT_EQ(count.paints, 1);
}

// A new scope repaints the rows and leaves the captions as they are; the
// current cell goes to the first column of the server's row, the other
// rows unselected.
TEST_F(BrowserTest, NewScopeRepaintsTheRowsButNotTheCaptions)
{
    // These filters end with the test while the grid lives on until TearDown(). Qt drops a
    // destroyed filter from the objects it watched, so nothing has to be removed by hand.
    PaintCount captions;
    PaintCount rows;
    BBROWSER* g = makeGrid();
    g->FREEZE(2);
    g->ENABLESELECTOR(true);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // Puts the current cell in the fourth column, so that its expected return to the first column
    // is a real change.
    g->setCurrentIndex(g->model()->index(1, 3)); // the user on 5 January's balance
    QTest::qWait(20);
    g->horizontalHeader()->viewport()->installEventFilter(&captions);
    g->viewport()->installEventFilter(&rows);
    struct Scope {
        const char* top;
        const char* bottom;
        QList<quint32> days;
    };
    // Each scope is measured against the one before it: the row count goes from 4 to 3, stays at 3
    // and returns to 4. Changing their order would change what is tested.
    const Scope scopes[] = {
        {"20240103", "20240107", {3, 5, 7}}, // fewer rows
        {"20240105", "20240109", {5, 7, 9}}, // as many
        {"20240101", "20241231", {3, 5, 7, 9}}, // more
    };
    for (const Scope& s : scopes) {
        SCOPED_TRACE(s.top);
        // Suspended, so that two scope ends and a move show as one change, without a paint of the
        // state between them.
        g->SUSPENDUPDATE();
        ea->ORDERSCOPE(table::TOPSCOPE, QString::fromLatin1(s.top));
        ea->ORDERSCOPE(table::BOTTOMSCOPE, QString::fromLatin1(s.bottom));
        ea->GOBOTTOM();
        g->RESTOREUPDATE();
        QTest::qWait(20);
        EXPECT_EQ(rowDays(), s.days);
        // GOBOTTOM puts the server on the scope's last record, so the current row is the number of
        // days less one, counted from 0.
        EXPECT_EQ(g->currentIndex(), g->model()->index(int(s.days.size()) - 1, 0));
        EXPECT_EQ(g->selectionModel()->selectedRows(), QModelIndexList{g->model()->index(int(s.days.size()) - 1, 0)});
    }
    // At least one paint of the rows for each of the three scopes, against none at all for the
    // captions.
    EXPECT_GE(rows.paints, 3);
    EXPECT_EQ(captions.paints, 0);
}

TEST_F(BrowserTest, CaptionClickAndDoubleClickReachTheOwner)
{
    BBROWSER* g = makeGrid({QStringLiteral("BA"), QStringLiteral("Datum")});
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // The header's signal is sent directly, with no mouse involved. Section 1 is the second
    // column, Datum, and the page gets its name in capitals.
    emit g->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(page->captionClicks, QStringList{QStringLiteral("DATUM")});
    const QRect cell = g->visualRect(g->model()->index(1, 0));
    // The click goes to the viewport, because visualRect gives the cell in the viewport's
    // coordinates. It also makes the row current, which moves the server to record 1.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(page->doubleClicks, 1);
    EXPECT_EQ(ea->RECNO(), 1u); // the second row, 5 January
}

TEST_F(BrowserTest, FrozenColumnsStayAndSelectionShowsWithoutFocus)
{
    BBROWSER* g = makeGrid();
    g->FREEZE(2);
    g->ENABLESELECTOR(true);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // The frozen columns are a second table view lying inside the grid, found here as the grid's
    // child; the search doesn't return the grid itself.
    auto* frozen = g->findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->width(), g->columnWidth(0) + g->columnWidth(1));
    EXPECT_TRUE(g->verticalHeader()->isVisible());
    const QPalette pal = g->palette();
    // Equal highlights for the active and the inactive state keep the selected row looking the
    // same when the focus goes elsewhere.
    EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::Highlight), pal.color(QPalette::Active, QPalette::Highlight));
}

// The grid-line object's first brush draws each cell's bottom and right
// edge, its second the right edge of the last frozen column.
TEST_F(BrowserTest, GridLinesLieOnTheCellsEdges)
{
    BBROWSER* g = makeGrid();
    BGRID lines;
    // The order of the two calls matters: the first brush is the one for the cells, the second the
    // one for the end of the frozen columns.
    lines.ADDBRUSH(QBrush(QColor(255, 0, 0)));
    lines.ADDBRUSH(QBrush(QColor(0, 0, 255)));
    g->GRID(lines);
    g->FREEZE(2);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    auto* frozen = g->findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    struct Edge {
        QTableView* view;
        int row, column;
        QRgb right;
    };
    // Three places: a cell in the scrolling part, a frozen one that isn't the last, and one in the
    // last frozen column. Only the last has the second brush on its right edge.
    for (const Edge& e : {Edge{g, 1, 3, red}, Edge{frozen, 2, 0, red}, Edge{frozen, 2, 1, blue}}) {
        SCOPED_TRACE(e.column);
        const QRect cell = e.view->visualRect(e.view->model()->index(e.row, e.column));
        // The picture is of the viewport, so the rectangles from visualRect apply to it directly,
        // as long as one logical pixel is one pixel of the image.
        const QImage shot = e.view->viewport()->grab().toImage();
        // Three pixels in from the corner, so that each sample meets one edge alone. The
        // neighbouring pixel must not have the line's colour, which holds the line to a width of
        // one.
        const int x = cell.left() + 3, y = cell.top() + 3;
        EXPECT_EQ(shot.pixel(x, cell.bottom()), red);
        EXPECT_NE(shot.pixel(x, cell.bottom() - 1), red);
        EXPECT_EQ(shot.pixel(cell.right(), y), e.right);
        EXPECT_NE(shot.pixel(cell.right() - 1, y), e.right);
        EXPECT_EQ(shot.pixel(cell.right(), cell.bottom()), e.right); // the right edge is drawn last
    }
    if (const QString keep = qEnvironmentVariable("VELKARO_KEEP_SHOTS"); !keep.isEmpty())
        page->grab().save(keep + QStringLiteral("-gridlines.png"));
}

TEST_F(BrowserTest, FormGridRowsCreateTheDefaultGridClass)
{
    QWidget form;
    ui::FormHost host;
    // The specification names a kind of control but no class, so the grid found below is the one
    // the form builder makes by default.
    const ui::FormSpec spec{.name = QStringLiteral("F"),
                            .controls = {{.id = 1, .name = QStringLiteral("BB_X"), .kind = ui::ControlKind::Grid,
                                          .place = QRect(0, 0, 100, 50)}}};
    ui::buildForm(&form, &host, spec);
    EXPECT_NE(form.findChild<BBROWSER*>(QStringLiteral("BB_X")), nullptr);
}

// 200,000 bookings: the grid takes the order's record numbers and reads only
// the rows it shows, so opening and jumping to the end cost little.
TEST_F(BrowserTest, LargeTableOpensAndJumpsToItsEnd)
{
    const QString big = dataRoot + QStringLiteral("M2EADB");
    ASSERT_TRUE(table::DBCREATE(big, bookingFields()));
    {
        // Records written in one go: 1 + 1 + 8 + 12 + 12 + 3 + 24 bytes each.
        QFile f(big + QStringLiteral(".DBF"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray head = f.read(32);
        // A DBF header stores its own length in bytes 8 and 9 and the record length in bytes 10
        // and 11, low byte first. Reading them spares the test a fixed header size.
        const int headerLength = quint8(head[8]) | (quint8(head[9]) << 8);
        const int recordLength = quint8(head[10]) | (quint8(head[11]) << 8);
        // The offsets used below hold only for this length: the flag at 0, BA at 1, the date at 2,
        // the amounts at 10 and 22, the account at 34.
        ASSERT_EQ(recordLength, 61);
        const int n = 200000;
        // Filled with blanks, which already marks each record as not deleted and leaves Bemerkung
        // empty.
        QByteArray body(qsizetype(n) * recordLength, ' ');
        for (int i = 0; i < n; ++i) {
            char* r = body.data() + qsizetype(i) * recordLength;
            // Scatters the dates over 9000 days, so the index has real sorting to do. The product
            // stays below 1.6 billion for the last record and so fits an int.
            const QDate d = QDate(2000, 1, 1).addDays((i * 7919) % 9000);
            r[1] = i % 3 ? 'A' : 'E';
            std::memcpy(r + 2, d.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(), 8);
            // Amounts run from 0.00 to 249.75, padded on the left to the field's 12 characters,
            // exactly what the copies below take.
            const QByteArray amount = QByteArray::number(double(i % 1000) / 4.0, 'f', 2).rightJustified(12, ' ');
            std::memcpy(r + 10, amount.constData(), 12);
            std::memcpy(r + 22, amount.constData(), 12);
            std::memcpy(r + 34, "101", 3);
        }
        // Cuts off whatever followed the header, so that the records start right behind it.
        f.resize(headerLength);
        f.seek(headerLength);
        f.write(body);
        f.write(QByteArray(1, char(0x1A)));
        // The record count lies in bytes 4 to 7, low byte first: 200000 becomes 40 0D 03 00 in
        // hexadecimal. Without it the header would still tell of an empty table.
        f.seek(4);
        const quint32 count = n;
        char le[4] = {char(count & 0xFF), char((count >> 8) & 0xFF), char((count >> 16) & 0xFF), char(count >> 24)};
        f.write(le, 4);
    }
    // Opened after the block above has ended, when the file is closed and its data written out.
    DBSERVER db(big, true);
    ASSERT_EQ(db.LASTREC(), 200000u);
    // Built over the finished records, since they were written past the server and no index could
    // follow them.
    ASSERT_TRUE(db.CREATEORDER(QStringLiteral("EADatum"), big, QStringLiteral("DTOS(Datum)")));
    db.GOTOP();

    GridPage w(QSize(800, 400));
    Page& p = w.page;
    BBROWSER& g = w.grid;
    QElapsedTimer t;
    t.start();
    g.USE(&db);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    const qint64 openMs = t.elapsed();
    t.restart();
    db.GOBOTTOM();
    // Handles the events queued by the jump; the repaint after it draws at once, so the time
    // measured includes showing the last rows.
    QApplication::processEvents();
    g.viewport()->repaint();
    const qint64 bottomMs = t.elapsed();
    EXPECT_EQ(g.CURRENTROW(), 200000);
    EXPECT_EQ(g.verticalScrollBar()->value(), g.verticalScrollBar()->maximum());
    EXPECT_EQ(p.selects.last().recno, db.RECNO());
    RecordProperty("open_ms", int(openMs));
    RecordProperty("bottom_ms", int(bottomMs));
    std::printf("200000 bookings: open and show %lld ms, jump to the last row %lld ms\n", (long long)openMs,
                (long long)bottomMs);
    // Generous bounds: a full read of every record and key would take far longer on a busy machine too.
    EXPECT_LT(openMs, 3000);
    EXPECT_LT(bottomMs, 1000);
}

// A scope of a few rows among many records: each record the server moves to
// is found in its row, before and after a record of the scope is deleted,
// and after a new scope set while the grid is suspended.
TEST_F(BrowserTest, ShortScopeOfALongTableFindsItsRows)
{
    for (int i = 0; i < 60; ++i) // records 5 to 64, from 1 February on
        append(*ea, {"A", QDate(2024, 2, 1).addDays(i), -1.00, 0.00, "101"});
    BBROWSER* g = makeGrid();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // Record 5 + i holds the day i after 1 February, so days 57 to 59 are records 62 to 64, the
    // last three of the table.
    ea->ORDERSCOPE(table::TOPSCOPE, QDate(2024, 2, 1).addDays(57).toString(QStringLiteral("yyyyMMdd")));
    ea->ORDERSCOPE(table::BOTTOMSCOPE, QDate(2024, 2, 1).addDays(59).toString(QStringLiteral("yyyyMMdd")));
    ea->GOTOP();
    ASSERT_EQ(g->ROWCOUNT(), 3);
    // After GOTOP the server stands on record 62, and each move goes to another record, so each
    // must give exactly one report. They go down, down, up two rows and down two rows.
    const struct {
        quint32 recno;
        int row;
    } moves[] = {{63, 2}, {64, 3}, {62, 1}, {64, 3}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.recno);
        page->selects.clear();
        ea->GOTO(m.recno);
        EXPECT_EQ(g->CURRENTROW(), m.row);
        ASSERT_EQ(page->selects.size(), 1);
        EXPECT_EQ(page->selects[0].row, m.row);
    }

    // Deleted through another cursor, so the grid learns of it by REFRESH alone. Record 64 moves
    // up from row 3 to row 2.
    DBSERVER other(eaFile, true);
    other.GOTO(63);
    other.DELETE();
    other.COMMIT();
    g->REFRESH();
    EXPECT_EQ(g->ROWCOUNT(), 2);
    ea->GOTO(62);
    EXPECT_EQ(g->CURRENTROW(), 1);
    ea->GOTO(64);
    EXPECT_EQ(g->CURRENTROW(), 2);

    page->selects.clear();
    g->SUSPENDUPDATE();
    // Only the top of the scope moves, to record 59; the bottom set earlier still holds. Without
    // the deleted 63 that leaves five rows, and record 61 is the third.
    ea->ORDERSCOPE(table::TOPSCOPE, QDate(2024, 2, 1).addDays(54).toString(QStringLiteral("yyyyMMdd")));
    ea->GOTO(61);
    EXPECT_TRUE(page->selects.isEmpty());
    g->RESTOREUPDATE();
    EXPECT_EQ(g->ROWCOUNT(), 5); // 59 to 62 and 64
    EXPECT_EQ(g->CURRENTROW(), 3);
    ASSERT_EQ(page->selects.size(), 1);
    EXPECT_EQ(page->selects[0].recno, 61u);
}

// A page deletes the selected booking through the grid's server, refreshes
// and steps back: the grid never moves the server on its own meanwhile.
TEST_F(BrowserTest, DeletingThroughTheGridsServer)
{
    BBROWSER* g = makeGrid();
    page->show();
    ea->GOTO(4); // 7 January, row 3
    ASSERT_EQ(g->CURRENTROW(), 3);
    ea->DELETE();
    ea->COMMIT();
    g->REFRESH();
    // The server still stands on the deleted record, which has no row any more, so the grid has no
    // current row and says 0. Moving the server to a neighbour here would make the page's SKIP go
    // one record too far.
    EXPECT_EQ(ea->RECNO(), 4u);
    EXPECT_EQ(g->CURRENTROW(), 0);
    EXPECT_EQ(g->ROWCOUNT(), 3);
    EXPECT_EQ(ea->RECNO(), 4u);
    page->selects.clear();
    // Steps back from the deleted record's place in the order, 7 January, to 5 January, which is
    // record 1 in row 2.
    ea->SKIP(-1);
    EXPECT_EQ(ea->RECNO(), 1u); // 5 January
    EXPECT_EQ(g->CURRENTROW(), 2);
    ASSERT_EQ(page->selects.size(), 1);
    EXPECT_EQ(page->selects[0].recno, 1u);
}

TEST_F(BrowserTest, ColumnsHoldTheirCaptionsDatesAndCodesWhole)
{
    // Captions in capitals run wider than the average character; a date's
    // digits and a currency's capitals too.
    BARRAYSERVER array({{"Freistellung", "N", 8, 2}, {"Datum", "D", 8, 0}, {"WE", "C", 3, 0}},
                       {{1.5, QDate(2024, 3, 14), QStringLiteral("EUR")}});
    Page p;
    BBROWSER g(&p);
    g.USE(&array);
    ASSERT_EQ(g.COLUMNCOUNT(), 3);
    const QFontMetrics header(g.horizontalHeader()->font());
    const QFontMetrics cells(g.font());
    // The caption's inner box keeps 3 pixels off each edge.
    EXPECT_GE(g.columnWidth(0) - 6, header.horizontalAdvance(QStringLiteral("FREISTELLUNG")));
    EXPECT_GE(g.columnWidth(1) - 6, cells.horizontalAdvance(g.cellText(1, 2)));
    EXPECT_EQ(g.cellText(1, 2), QStringLiteral("14.03.2024"));
    EXPECT_GE(g.columnWidth(2) - 6, cells.horizontalAdvance(QStringLiteral("EUR")));
    // A caption set later widens its column when the grid recalculates.
    g.GETCOLUMN(3)->CAPTION(QStringLiteral("WÄHRUNGSEINHEIT"));
    // Setting a caption alone isn't expected to change the width; it is checked after this call.
    g.RECALCULATE();
    EXPECT_GE(g.columnWidth(2) - 6, header.horizontalAdvance(QStringLiteral("WÄHRUNGSEINHEIT")));
    // A larger font: the captions are measured anew, not taken from before.
    const int headerHeight = g.horizontalHeader()->sizeHint().height();
    QFont larger = g.font();
    // Needs a font sized in points, since a font sized in pixels gives -1 here.
    larger.setPointSizeF(larger.pointSizeF() * 2);
    g.setFont(larger);
    g.RECALCULATE();
    EXPECT_GT(g.horizontalHeader()->sizeHint().height(), headerHeight);
    // Measured with new metrics, because those taken at the start belong to the smaller font.
    EXPECT_GE(g.columnWidth(0) - 6,
              QFontMetrics(g.horizontalHeader()->font()).horizontalAdvance(QStringLiteral("FREISTELLUNG")));
    // A picture to look at, where VELKARO_KEEP_SHOTS names a file.
    if (const QString keep = qEnvironmentVariable("VELKARO_KEEP_SHOTS"); !keep.isEmpty()) {
        p.resize(500, 120);
        g.setGeometry(0, 0, 500, 120);
        g.grab().save(keep + QStringLiteral("-grid.png"));
    }
}

namespace {

// A cell as the grid draws it, against the style of its widget, on white.
::testing::AssertionResult drawnAsTheStyleDraws(const QStyleOptionViewItem& opt, QImage* byGrid = nullptr)
{
    // Two canvases of equal size and format, compared whole, so paint outside the cell's rectangle
    // counts as a difference too. The cell must fit into 160 by 40 pixels.
    QImage mine(160, 40, QImage::Format_ARGB32_Premultiplied), theirs(mine.size(), mine.format());
    mine.fill(Qt::white);
    theirs.fill(Qt::white);
    {
        // The inner blocks end each painter before its image is copied or compared.
        QPainter p(&mine);
        // False means the cell isn't one the grid draws itself. The caller's picture is then left
        // unset.
        if (!ui::paintPlainItem(&p, opt))
            return ::testing::AssertionFailure() << "left to the style";
    }
    {
        QPainter p(&theirs);
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, &p, opt.widget);
    }
    // Handed out before the comparison, so the caller has the picture even when the two differ.
    if (byGrid)
        *byGrid = mine;
    if (mine != theirs)
        return ::testing::AssertionFailure() << "the grid draws other pixels than the style";
    return ::testing::AssertionSuccess();
}

} // namespace

// A cell of one line that fits is drawn by the grid itself, pixel for pixel
// as the style draws it; any other cell is left to the style.
TEST(BrowserPaint, APlainCellIsDrawnAsTheStyleDrawsIt)
{
    QTableView view;
    view.resize(300, 200);
    const QStyle* style = view.style();
    QFont bold = view.font();
    bold.setBold(true);
    // What varies from cell to cell; an invalid foreground or an empty background leaves the
    // option's default in place.
    struct Cell {
        QString text;
        Qt::Alignment align;
        QSize size;
        bool selected, active;
        QColor foreground;
        QFont font;
        QBrush background = {};
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter,
                        centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const QList<Cell> cells = {
        {QStringLiteral("1.234,56"), right, {90, 18}, false, true, {}, view.font()},
        {QStringLiteral("-0,01"), right, {61, 17}, true, true, {}, view.font()},
        {QStringLiteral("Kleidung Ärger"), left, {120, 23}, true, false, {}, view.font()},
        {QStringLiteral("14.03.2024"), centre, {101, 20}, false, true, QColor(Qt::red), view.font()},
        {QStringLiteral("EUR"), centre, {40, 9}, false, true, {}, bold}, // lower than its line
        {QString(), left, {50, 18}, true, true, {}, view.font()},
        // The same text in another alignment, cell size or font.
        {QStringLiteral("1.234,56"), left, {90, 18}, false, true, {}, view.font()},
        {QStringLiteral("1.234,56"), right, {130, 18}, false, true, {}, view.font()},
        {QStringLiteral("1.234,56"), right, {90, 18}, false, true, {}, bold},
        // A colour condition's background.
        {QStringLiteral("-12,00"), right, {90, 18}, false, true, QColor(Qt::red), view.font(), QColor(255, 255, 180)},
    };
    // Twice: the second time from the layouts the first kept.
    for (int pass = 0; pass < 2; ++pass)
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.text.toStdString());
        QStyleOptionViewItem opt;
        opt.initFrom(&view);
        opt.widget = &view;
        // Set off from the origin, so that a position taken from 0 instead of from the rectangle
        // would show.
        opt.rect = QRect(QPoint(3, 5), c.size);
        opt.text = c.text;
        opt.features = QStyleOptionViewItem::HasDisplay;
        opt.displayAlignment = c.align;
        opt.font = c.font;
        // Has to belong to the font just set: initFrom filled in the metrics of the view's font,
        // and the bold cells need others.
        opt.fontMetrics = QFontMetrics(c.font);
        opt.showDecorationSelected = style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, &view);
        opt.state |= QStyle::State_Enabled;
        opt.state.setFlag(QStyle::State_Selected, c.selected);
        opt.state.setFlag(QStyle::State_Active, c.active);
        if (c.foreground.isValid())
            opt.palette.setColor(QPalette::Text, c.foreground);
        // The background comes by the brush and the text colour by the palette, the way a delegate
        // passes on a colour condition.
        opt.backgroundBrush = c.background;
        EXPECT_TRUE(drawnAsTheStyleDraws(opt));
    }

    // Too long for its cell (the style cuts it with an ellipsis), two lines,
    // a check box: nothing drawn.
    QStyleOptionViewItem opt;
    opt.initFrom(&view);
    opt.widget = &view;
    opt.rect = QRect(0, 0, 30, 18);
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.displayAlignment = left;
    // Kept as it was for comparison: a refusal must also leave the canvas alone, since the style
    // draws the whole cell afterwards.
    QImage untouched(40, 20, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(Qt::white);
    QImage canvas = untouched;
    QPainter p(&canvas);
    // The feature sets are worked out before the loop starts, so the check box is in the last case
    // only, although the loop writes to the same option.
    for (const auto& [text, features] : {std::pair{QStringLiteral("Haushaltsbuch"), opt.features},
                                         std::pair{QStringLiteral("a\nb"), opt.features},
                                         std::pair{QStringLiteral("a"), opt.features | QStyleOptionViewItem::HasCheckIndicator}}) {
        opt.text = text;
        opt.features = features;
        EXPECT_FALSE(ui::paintPlainItem(&p, opt)) << text.toStdString();
    }
    // Ended before the image is compared, as a painter still open may hold on to it.
    p.end();
    EXPECT_EQ(canvas, untouched);

    // A style that paints the panel of a cell neither selected nor coloured
    // gets it painted too.
    struct PanelStyle : QProxyStyle {
        // Paints a panel only under the mouse and leaves everything else to the base style, so one
        // style gives a cell with a panel and one without.
        void drawPrimitive(PrimitiveElement pe, const QStyleOption* o, QPainter* p, const QWidget* w) const override
        {
            if (pe == PE_PanelItemViewItem && (o->state & State_MouseOver))
                p->fillRect(o->rect, QColor(200, 220, 255));
            else
                QProxyStyle::drawPrimitive(pe, o, p, w);
        }
    };
    auto* panels = new PanelStyle;
    // setStyle doesn't take the style over, so the view becomes its parent and deletes it.
    panels->setParent(&view);
    view.setStyle(panels);
    opt.text = QStringLiteral("Miete");
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.rect = QRect(2, 2, 60, 18);
    for (bool hovered : {false, true}) {
        SCOPED_TRACE(hovered);
        opt.state.setFlag(QStyle::State_MouseOver, hovered);
        QImage byGrid;
        EXPECT_TRUE(drawnAsTheStyleDraws(opt, &byGrid));
        // The pixel lies two in from the cell's corner. It must have the panel's colour when
        // hovered and must not otherwise, so a match of two pictures both lacking the panel
        // wouldn't pass.
        EXPECT_EQ(byGrid.pixelColor(4, 4) == QColor(200, 220, 255), hovered);
    }
}
