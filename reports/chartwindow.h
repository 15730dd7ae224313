#pragma once
// The chart window: the page-form base of the analysis pages, which draws its
// rows as a column, bar or line chart on its own canvas. A drawing operation
// computes the chart as a drawing list (chart coordinates: pixels, origin at
// the bottom-left corner, y upward) and the paint event replays it mirrored
// onto the widget. While the chart view is shown, every paint first calls
// FILL_GRAPHIK, so the page redraws the chart from its current figures.
#include "framework/tabstandard.h"
#include "reports/chartdrawing.h"

#include <QBrush>
#include <QFont>
#include <QPen>

class STD_GRAPHIKWIN : public STDDTAWINDOW {
    Q_OBJECT
public:
    explicit STD_GRAPHIKWIN(TABDW_STANDARD* oOwner, QWidget* parent = nullptr);

    QList<ChartRow> AWERTE;
    // Second series of the column chart: element i is the second value of row i.
    QList<double> AWERTE2;
    QList<QBrush> ABRUSH; // brushes 1 to 12 at index 0 to 11
    QList<QRectF> ABOXEN; // hit boxes of the last column or line chart, row order
    QFont OFONT;
    double NFONTGROESSE = 8;
    QPen OPENRAHMEN;
    QPen OPENLINIE;
    QPen OPENPUNKT;

    // The page builds its rows and draws them; the base does nothing.
    virtual STD_GRAPHIKWIN& FILL_GRAPHIK() { return *this; }
    STD_GRAPHIKWIN& DRAWCOLUMN(int nModus = 0, bool lZwei = false, bool lDec = false);
    STD_GRAPHIKWIN& DRAWBAR(int nModus = 0, const QString& cRest = QStringLiteral("Restliche"),
                            bool lZwei = false, bool lDec = false);
    // The mode is accepted and has no effect in the window.
    STD_GRAPHIKWIN& DRAWLINE(int nModus = 0);
    // The quarter a row label names, 0 for none; a page may replace it.
    virtual int SETBRUSHNR(const QString& cLabel) const;

    // The row (from 1) under a point of the chart, 0 for none.
    int rowAt(QPointF chartPoint) const;
    // A widget position in chart coordinates.
    QPointF toChartPoint(QPointF widgetPos) const;

    // The last computed chart.
    const chart::Drawing& drawing() const { return m_drawing; }
    // The page shows its chart (and not its grid): paints call FILL_GRAPHIK.
    bool chartShown() const { return m_chartShown; }
    void setChartShown(bool shown);
    // Text measuring of the chart font; tests put a fixed one in.
    void setTextWidth(chart::TextWidth measure)
    {
        m_textWidth = std::move(measure);
        m_recent.clear();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    chart::Canvas canvas() const;
    void take(chart::Drawing drawing);
    // A chart of the same rows, kind and canvas as one drawn lately comes
    // from `m_recent`: every paint draws the chart again, and a page that
    // switches between views keeps its rows.
    struct View {
        int kind = 0;
        int mode = 0;
        bool two = false, decimals = false;
        QString rest;
        bool operator==(const View&) const = default;
    };
    struct Recent {
        View view;
        QSizeF size;
        double fontSize = 0;
        QFont font;
        // Held, so that the rows' storage cannot be reused by other rows
        // while the drawing is kept: the same storage means the same rows.
        QList<ChartRow> rows;
        QList<double> rows2;
        chart::Drawing drawing;
    };
    template <typename Draw>
    void drawOrRecall(const View& view, Draw draw);

    chart::Drawing m_drawing;
    QList<Recent> m_recent; // most recent first
    chart::TextWidth m_textWidth;
    bool m_chartShown = true;
    bool m_painting = false;
};
