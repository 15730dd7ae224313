#pragma once
// The grid pack's stand-in on QTableView: a grid bound to a table server
// (table::DBSERVER, rows in the cursor's order and scope, the selected row is
// the cursor's record) or to an array server (BARRAYSERVER), with columns
// bound to fields of the server or of a related server, compound captions,
// colour conditions, frozen columns and a row selector.
//
// The grid reports to its owner (the nearest ancestor that is a
// BROWSEROWNER): CELLSELECT on every change of the current row, whoever moved
// it, and for the first row after the grid is shown; CELLDOUBLECLICK and
// CAPTIONCLICK.
//
// A table-bound grid holds the record numbers of the order and scope (an
// index walk, no record read) and reads only the records it shows; deleted
// records, which stay in the index, are dropped when they come into view.
#include "platform/table/dbserver.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class BBROWSER;
class BDATACOLUMN;
class QTimer;

class QPainter;
class QStyleOptionViewItem;

namespace ui {
class BrowserModel;
class BrowserHeader;
class BrowserDelegate;

// Draws an item of one line of text that fits its cell (no icon, check box
// or wrapping), as the widget's style draws it, laying the text out once;
// false, with nothing drawn, for any other item.
bool paintPlainItem(QPainter* painter, const QStyleOptionViewItem& option);
} // namespace ui

// ---- array data server -------------------------------------------------------

// One column of an array server: name, type ("C", "N", "D", "L"), width, decimals.
struct BARRAYCOLUMN {
    QString name;
    QString type = QStringLiteral("C");
    int width = 10;
    int decimals = 0;
};

// Rows of values for an array server, either held whole or made one by one
// at their first read from a count and a function that makes row i (0-based),
// so a long list costs only the rows that are shown. Copies share the rows
// made; a change (append, edit) first makes every row and then detaches,
// as a QList would.
class ArrayRows {
public:
    using Maker = std::function<QVariantList(qsizetype)>;

    ArrayRows();
    ArrayRows(QList<QVariantList> rows);
    ArrayRows(std::initializer_list<QVariantList> rows) : ArrayRows(QList<QVariantList>(rows)) {}
    ArrayRows(qsizetype count, Maker make);

    qsizetype size() const { return m_d->make ? m_d->count : m_d->rows.size(); }
    bool isEmpty() const { return size() == 0; }
    // Row i, made now when it was not yet.
    const QVariantList& at(qsizetype i) const;
    const QVariantList& operator[](qsizetype i) const { return at(i); }
    // Row i, an empty row outside.
    QVariantList value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : QVariantList(); }
    // Every row, made.
    const QList<QVariantList>& all() const;
    operator QList<QVariantList>() const { return all(); }
    QList<QVariantList>::const_iterator begin() const { return all().cbegin(); }
    QList<QVariantList>::const_iterator end() const { return all().cend(); }
    // How many rows have been made (all for rows held whole).
    qsizetype madeCount() const { return m_d->make ? m_d->made : size(); }

    // The rows to change: every row made, this copy detached from the others.
    QList<QVariantList>& edit();
    void append(const QVariantList& row) { edit().append(row); }
    ArrayRows& operator<<(const QVariantList& row)
    {
        append(row);
        return *this;
    }
    void reserve(qsizetype n) { edit().reserve(n); }
    void clear() { *this = ArrayRows(); }

    friend bool operator==(const ArrayRows& a, const ArrayRows& b) { return a.all() == b.all(); }

private:
    struct Store {
        qsizetype count = 0; // while rows are still to be made
        Maker make;          // empty once every row is made
        QList<QVariantList> rows;
        std::vector<bool> isMade;
        qsizetype made = 0;
    };
    std::shared_ptr<Store> m_d;
};

// Rows of values in memory with a record pointer, notifying like a table server.
class BARRAYSERVER : public QObject {
    Q_OBJECT
public:
    using Notice = table::DBSERVER::Notice;

    BARRAYSERVER(QList<BARRAYCOLUMN> columns, ArrayRows rows, QObject* parent = nullptr);

    const QList<BARRAYCOLUMN>& columns() const { return m_columns; }
    // Every row, made (see ArrayRows).
    const QList<QVariantList>& rows() const { return m_rows.all(); }
    // The rows as given, made only where read.
    const ArrayRows& rowSource() const { return m_rows; }
    // New rows; the pointer goes to the first.
    void setRows(ArrayRows rows);

    int FCOUNT() const { return m_columns.size(); }
    QString FIELDNAME(int position) const; // upper case; "" outside
    int FIELDPOS(const QString& name) const; // 0 when absent
    QVariant FIELDGET(int position) const;
    QVariant FIELDGET(const QString& name) const;
    bool FIELDPUT(int position, const QVariant& value);
    bool FIELDPUT(const QString& name, const QVariant& value);
    // The value of a row (1-based) and column (1-based), without moving.
    QVariant valueAt(int row, int position) const;

    std::uint32_t RECNO() const { return m_eof ? LASTREC() + 1 : m_recno; }
    std::uint32_t LASTREC() const { return std::uint32_t(m_rows.size()); }
    std::uint32_t RECCOUNT() const { return LASTREC(); }
    bool EoF() const { return m_eof; }
    bool BOF() const { return m_bof; }
    bool GOTO(std::uint32_t recno);
    bool GOTOP();
    bool GOBOTTOM();
    bool SKIP(int count = 1);
    // Appends a row of blank values and stands on it.
    bool APPEND();
    // Removes the current row; the pointer stays on the row now at its place.
    bool DELETE();

    void SUSPENDNOTIFICATION() { ++m_suspended; }
    void RESETNOTIFICATION();

signals:
    void notified(table::DBSERVER::Notice notice);

private:
    void notify(Notice n);
    QVariant blank(int column) const;

    QList<BARRAYCOLUMN> m_columns;
    ArrayRows m_rows;
    std::uint32_t m_recno = 1;
    bool m_eof = true;
    bool m_bof = true;
    int m_suspended = 0;
    bool m_missed = false;
};

// ---- compound values, columns, grid lines --------------------------------------

// One part of a compound value: a text at a point with a size (-1: the
// default), optionally in a font of its own.
struct BCOMPOUNDPART {
    QString VALUE;
    QPoint POINT;
    QSize SIZE{-1, -1};
    std::optional<QFont> FONT;
};

class BCOMPOUNDVALUE {
public:
    BCOMPOUNDVALUE() = default;
    BCOMPOUNDVALUE(const QString& value, const QPoint& point, const QSize& size,
                   std::optional<QFont> font = std::nullopt);
    void ADDVALUE(const QString& value, const QPoint& point, const QSize& size,
                  std::optional<QFont> font = std::nullopt);
    QList<BCOMPOUNDPART> VALUELIST;
};

// The grid-line object: a style and the brushes added to it, in order.
struct BGRID {
    int style = 1;
    QList<QBrush> brushes;
    void ADDBRUSH(const QBrush& brush) { brushes.append(brush); }
};

// The values of one row, for colour conditions.
class BROWSERROW {
public:
    virtual ~BROWSERROW() = default;
    virtual QVariant FIELDGET(const QString& name) const = 0;
};

enum BrowserAlignment { BALIGN_LEFT = 0, BALIGN_CENTER = 1, BALIGN_RIGHT = 2 };

class BDATACOLUMN {
public:
    // The field (upper case) or, for a column of a related server, that field.
    QString NAME() const { return m_name; }
    double WIDTH() const { return m_width; }
    void WIDTH(double width) { m_width = width; }
    // The caption text (part 1 of a compound caption).
    QString CAPTION() const;
    void CAPTION(const QString& caption);
    void CAPTION(const BCOMPOUNDVALUE& caption) { m_compound = caption; }
    // The compound caption, nullptr while the caption is plain text.
    BCOMPOUNDVALUE* compoundCaption() { return m_compound ? &*m_compound : nullptr; }
    const BCOMPOUNDVALUE* compoundCaption() const { return m_compound ? &*m_compound : nullptr; }
    // "C", "N", "D" or "L".
    QString VALTYPE() const { return m_type; }
    int DECIMALS() const { return m_decimals; }
    int ALIGNMENT() const { return m_alignment; }
    void ALIGNMENT(int alignment) { m_alignment = alignment; }
    std::optional<QFont> FONT;
    // A row for which `test` holds draws this column's cell in these colours
    // (an invalid colour keeps the normal one); the first condition that holds wins.
    void ADDCOLORCONDITION(std::function<bool(const BROWSERROW&)> test, const QColor& foreground,
                           const QColor& background = QColor());
    // The related server the column reads from, nullptr for the grid's own.
    table::DBSERVER* relatedServer() const { return m_related; }

private:
    friend class BBROWSER;
    friend class ui::BrowserModel;
    struct Condition {
        std::function<bool(const BROWSERROW&)> test;
        QColor foreground;
        QColor background;
    };
    QString m_name;
    int m_field = 0; // 1-based position in its server
    int m_chars = 0; // the field's width in characters
    table::DBSERVER* m_related = nullptr;
    double m_width = 0;
    QString m_caption;
    std::optional<BCOMPOUNDVALUE> m_compound;
    QString m_type = QStringLiteral("C");
    int m_decimals = 0;
    int m_alignment = BALIGN_LEFT;
    QList<Condition> m_conditions;
};

// The owner of a grid (a page or dialog) receives its events here.
class BROWSEROWNER {
public:
    virtual ~BROWSEROWNER() = default;
    virtual void CELLSELECT(BBROWSER* grid) {}
    virtual void CELLDOUBLECLICK(BBROWSER* grid) {}
    virtual void CAPTIONCLICK(BBROWSER* grid, BDATACOLUMN* column) {}
};

// ---- the grid --------------------------------------------------------------------

class BBROWSER : public QTableView {
    Q_OBJECT
public:
    explicit BBROWSER(QWidget* owner = nullptr);
    ~BBROWSER() override;

    // ---- binding: one column per named field (all fields when none are named) ----
    bool USE(table::DBSERVER* server, const QStringList& fields = {});
    bool USE(BARRAYSERVER* server, const QStringList& fields = {});
    void UNUSE();
    bool USED() const { return m_server || m_array; }
    table::DBSERVER* SERVER() const { return m_server; }
    BARRAYSERVER* ARRAYSERVER() const { return m_array; }

    // ---- columns ----
    // A column of a field of the grid's server, or of a server related to it
    // (SETRELATION); it shows once opened. nullptr when there is no such field.
    BDATACOLUMN* ADDCOLUMN(const QString& field, const QString& caption = {});
    BDATACOLUMN* ADDCOLUMN(table::DBSERVER* related, const QString& field, const QString& caption = {});
    // Makes a column visible, after the open ones.
    void OPENCOLUMN(BDATACOLUMN* column);
    // The open columns in display order.
    const QList<BDATACOLUMN*>& COLUMNLIST() const { return m_open; }
    int COLUMNCOUNT() const { return m_open.size(); }
    BDATACOLUMN* GETCOLUMN(const QString& name) const; // by name, any case
    BDATACOLUMN* GETCOLUMN(int number) const;          // 1-based
    // The width in pixels a column takes at least: its plain caption in the
    // header's font and the widest value its type and field width allow in
    // the cells' font (dates, numbers, codes of up to three characters).
    double minimumColumnWidth(const BDATACOLUMN* column) const;
    // Applies widths, alignments and captions after column changes.
    void RECALCULATE();
    void REDRAW();

    // ---- look ----
    void GRID(const BGRID& grid);
    const BGRID& GRID() const { return m_grid; }
    void FONT(const QFont& font);
    QFont FONT() const { return font(); }
    void BACKGROUND(const QBrush& brush);
    void FREEZE(int columns);
    int FREEZE() const { return m_freeze; }
    void ENABLESELECTOR(bool on);
    void ENABLEINACTIVESELECTION(bool on);
    void INACTIVESELECTEDBACKGROUND(const QBrush& brush);
    void INACTIVESELECTEDFOREGROUND(const QColor& colour);
    void ENABLECAPTIONCLICK(bool on) { m_captionClick = on; }
    void CURRENTMODE(int mode) { m_currentMode = mode; }
    int CURRENTMODE() const { return m_currentMode; }
    // Milliseconds between looks for writes through other cursors; 0: none.
    void AUTOREFRESHTIME(int ms);

    // ---- updates ----
    void SUSPENDUPDATE();
    void RESTOREUPDATE();
    // Reads the rows afresh and stands on the server's record.
    void REFRESH();
    // As REFRESH, but reports the record only when it is another than the
    // one last reported, so that an owner's edits of that record stay.
    void refreshRows();

    // ---- rows ----
    int ROWCOUNT();         // rows of the order and scope (0 for an empty grid)
    bool HASROWS();         // at least one row, without counting all
    int CURRENTROW() const; // 1-based row of the selection, 0 when none
    // The value of a field of the current row (also of a related column's field).
    QVariant FIELDGET(const QString& name);
    bool GOTOP();
    bool GOBOTTOM();
    bool SKIP(int count = 1);
    // The displayed text of a cell (row and column 1-based), for tests and reports.
    QString cellText(int row, int column);
    QColor cellForeground(int row, int column);

    BROWSEROWNER* owner() const;
    void setOwner(BROWSEROWNER* owner) { m_owner = owner; }

signals:
    void cellSelected();
    void cellDoubleClicked();
    void captionClicked(BDATACOLUMN* column);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class ui::BrowserModel;
    friend class ui::BrowserHeader;
    friend class ui::BrowserDelegate;
    BDATACOLUMN* makeColumn(table::DBSERVER* related, int field);
    void onNotice(table::DBSERVER::Notice notice);
    void onArrayNotice(table::DBSERVER::Notice notice);
    void rebuild();
    // Selects the row of the server's record; reports it when it changed or when forced.
    void syncToServer(bool forceReport);
    void reread(bool forceReport);
    void report();
    void verifyVisibleRows();
    void autoRefresh();
    void applySelectionPalette();
    void updateFrozen();
    void applyWidths();

    ui::BrowserModel* m_model;
    ui::BrowserHeader* m_header;
    ui::BrowserDelegate* m_delegate;
    QPointer<table::DBSERVER> m_server;
    QPointer<BARRAYSERVER> m_array;
    std::vector<std::unique_ptr<BDATACOLUMN>> m_columns; // every column made
    QList<BDATACOLUMN*> m_open;
    QList<QMetaObject::Connection> m_connections;
    BGRID m_grid;
    int m_freeze = 0;
    QTableView* m_frozen = nullptr;
    bool m_selector = false;
    bool m_inactiveSelection = true;
    QBrush m_inactiveBackground;
    QColor m_inactiveForeground;
    bool m_captionClick = true;
    int m_currentMode = 0;
    int m_suspended = 0;
    bool m_pending = false;
    bool m_syncing = false;
    bool m_shownOnce = false;
    std::uint32_t m_reported = 0; // record (array: row) last reported, 0: none
    bool m_hasReported = false;
    QTimer* m_refreshTimer = nullptr;
    BROWSEROWNER* m_owner = nullptr;
};
