#pragma once
// What the form pages of the work areas' windows share: the form built from
// its control table with the controls following the page's size, the window
// caption and navigation on showing, the combo boxes' values and the
// handlers of combo-box selections and button clicks.
#include "framework/controlsfwd.h"
#include "framework/tabstandard.h"
#include "platform/ui/bbrowser.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <cstdint>
#include <optional>

class QFont;

class FormPage : public STDDTAWINDOW, public BROWSEROWNER {
    Q_OBJECT
public:
    explicit FormPage(TABDW_STANDARD* oOwner);

    // Combo-box selection and button or check-box clicks of the page's controls.
    virtual void LISTBOXSELECT(QComboBox* control) { Q_UNUSED(control); }
    virtual void BUTTONCLICK(QAbstractButton* control) { Q_UNUSED(control); }

    // The font size applied last to the page's controls (8 after set-up).
    double zoomedSize() const { return m_zoomSize; }

protected:
    // Builds the controls of `spec` on a page of colour `background` and wires
    // combo boxes and check boxes to the handlers above.
    void buildPage(const ui::FormSpec& spec, const QColor& background);
    // The window's zoomed size when it differs from the one applied last,
    // which it then becomes; 0 when nothing is to do.
    double takeZoomSize();

    void resizeEvent(QResizeEvent* e) override;

    // The record of a grid's current row; 0 while it shows none (a record
    // the run time hides, e.g. one just deleted, is none).
    static std::uint32_t currentRecord(BBROWSER* grid);
    // Re-reads a grid and stands its server on `recno`.
    static void moveTo(BBROWSER* grid, std::uint32_t recno);
    // Re-reads a grid and moves its selection one row up (to the first row
    // when there is none above).
    static void oneUp(BBROWSER* grid);
    // One row down (step 1) or up (-1) in a grid; run past the last or the
    // first row, the grid stands on that row again.
    static void skipWithin(BBROWSER* grid, int step);
    // Binds `grid` to a new array server of `columns` and `rows`, kept in
    // `server`, showing the columns `shown`, their captions set up with
    // SETCOLUMN(captions, captions, false) when `captions` is given, standing
    // on row `row` (from 1; 0: where the server starts). The page's notices
    // wait meanwhile (m_binding); the old server goes once pending events have
    // run, as a show may be walking this page's children.
    void bindArray(BBROWSER* grid, QPointer<BARRAYSERVER>& server, const QList<BARRAYCOLUMN>& columns,
                   const QList<QVariantList>& rows, const QStringList& shown,
                   std::optional<unsigned> captions = 3u, std::uint32_t row = 0);
    // After the grid's row `row` (from 1) was deleted: `rows` loses it, the
    // grid is bound anew (as bindArray) and stands on the row now at that
    // place, the last when it was the last, which the page then gets as a
    // CELLSELECT.
    void bindWithoutRow(BBROWSER* grid, QPointer<BARRAYSERVER>& server, const QList<BARRAYCOLUMN>& columns,
                        QList<QVariantList>& rows, const QStringList& shown, int row);
    // Stands an array server on `row` while the page's notices wait.
    void gotoQuietly(BARRAYSERVER* server, std::uint32_t row);
    // The sort marks of a grid: `field` ascending ("5") or descending ("6"),
    // the other columns none.
    static void showSortMark(BBROWSER* grid, const QString& field, bool descending);
    // The named controls of the page, in that order.
    QList<QWidget*> controlsNamed(const QStringList& names) const;
    // The page's direct children but the grids and `besides`.
    QList<QWidget*> controlsBesides(const QList<QWidget*>& besides) const;

    // What a page zooms: its grids (left alone while the grid font is
    // fixed), the controls that take the page font, the bold group boxes.
    struct PageZoom {
        QList<STDBBROWSER*> grids;
        QList<QWidget*> controls;
        QList<QWidget*> boldBoxes;
    };
    // Zooms the page when the window's font size differs from the one
    // applied last.
    void zoomPage(const PageZoom& zoom);

    // Set while the page itself moves a grid: its selection notices are not the user's.
    bool m_binding = false;

private:
    struct Placed {
        QWidget* control;
        QRect design;
    };
    QList<Placed> m_placed;
    QSize m_designSize;
    double m_zoomSize = 8;
};

namespace form {

// A control's own background colour.
void setBackground(QWidget* control, const QColor& colour);
// Combo entries: shown text and value.
void addEntry(QComboBox* box, const QString& text, const QString& value);
// Selects the entry of that value (compared without trailing blanks);
// false when there is none.
bool selectValue(QComboBox* box, const QString& value);
QString valueOf(const QComboBox* box);
// "Microsoft Sans Serif" of that size, bold when asked.
QFont pageFont(double size, bool bold = false);
// A number as the program shows it: decimal comma, no grouping, no padding.
QString numberText(double x, int decimals);

} // namespace form
