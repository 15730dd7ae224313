#pragma once
// What the three chart kinds share: the chart rows, the colours, the value
// texts and the drawing list. A window chart is computed as a drawing list in
// pixels of its canvas (origin bottom-left, y upward, floating point) and then
// replayed on the screen; nothing of it reads a table or paints by itself.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// One row of a chart: value, label and the second series' value of the bar
// chart (third element).
struct ChartRow {
    double value = 0;
    QString label;
    std::optional<double> value2{};
    bool operator==(const ChartRow&) const = default;
};

namespace chart {

// Width of a text in the chart font (pixels in the window).
using TextWidth = std::function<double(const QString&)>;

// The GUI library's numbered standard colours 0 (black) to 6; the same in
// the window and in print.
QColor standardColour(int number);
// The twelve fill colours of the window's brushes, brush 1 first.
QList<QColor> windowColours();
// The twelve fill colours of the printed chart, colour 1 first: the
// window's, so a series has one colour on screen and on paper.
QList<QColor> reportColours();
// Colour number n (from 1) of a table of twelve; black when the table is short.
QColor colourOf(const QList<QColor>& table, int n);

// Value text of a chart: "999,999,999.99" or "999,999,999", leading blanks
// removed; a value beyond the picture whole.
QString valueText(double value, bool decimals);
// A tick of a value axis: rounded to the decimals and written with them.
QString tickText(double value, int decimals);
// Brush of row i (from 1) by index: the twelve brushes repeat.
inline int brushByIndex(int i) { return ((i - 1) % 12 + 12) % 12 + 1; }

enum class Pen {
    Frame, // OPENRAHMEN: outlines, zero and grid lines
    Line,  // OPENLINIE: the line of a line chart
    Point, // OPENPUNKT: the markers of a line chart
};

// One element of a window chart, in chart coordinates.
struct Item {
    enum Kind { Rect, Text, Line } kind = Rect;
    QPointF origin;  // rectangle origin, text origin (lower-left), line start
    QSizeF size;     // rectangle dimension; negative extends left or down
    QPointF to;      // line end
    int brush = 0;   // rectangle: 1 to 12 the chart's brushes, 0 the frame brush
    QString text;
    Pen pen = Pen::Frame;
};

// A computed window chart.
struct Drawing {
    QSizeF canvas;
    QList<Item> items;
    // Set: the hit boxes that replace the window's list (origin and
    // dimension as drawn). Unset: the list stays as it was.
    std::optional<QList<QRectF>> boxes;

    void rect(QPointF origin, QSizeF size, int brush);
    void text(QPointF origin, const QString& text);
    void line(QPointF from, QPointF to, Pen pen = Pen::Frame);

    QList<Item> rects() const;
    QList<Item> texts() const;
    QList<Item> lines() const;
    // The first text item of that text, or nullptr.
    const Item* findText(const QString& text) const;

private:
    // A new item of that kind at `origin`, built in place: a chart holds thousands.
    Item& add(Item::Kind kind, QPointF origin);
};

// What a window drawer needs of its window.
struct Canvas {
    QSizeF size;             // W x H in pixels
    TextWidth textWidth;     // measured in the chart font
    std::function<int(const QString&)> quarter; // SETBRUSHNR
    double fontSize = 8;     // NFONTGROESSE
};

// The frame of every window chart; g = H - 100.
void drawFrame(Drawing& d, const Canvas& c);

// The row (from 1) of the first box that holds the point and whose index
// does not exceed the row count; 0 for none.
int rowAt(const QList<QRectF>& boxes, int rowCount, QPointF point);

// The quarter of the year that a label names (1 to 4), 0 for none.
int quarterOfLabel(const QString& label);

} // namespace chart
