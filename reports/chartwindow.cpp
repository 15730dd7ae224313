/*
 * Turns a page's rows into a drawing list and paints that list onto the widget. A paint calls
 * FILL_GRAPHIK, through which a page calls one of the DRAW methods; that method finds the drawing
 * in m_recent or computes it, and take() puts it into m_drawing for the replay later in the same
 * paint. Called outside a paint, a DRAW method stores its drawing and asks for a repaint.
 */
#include "reports/chartwindow.h"

#include "framework/globals.h"
#include "reports/chartbar.h"
#include "reports/chartcolumn.h"
#include "reports/chartline.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

STD_GRAPHIKWIN::STD_GRAPHIKWIN(TABDW_STANDARD* oOwner, QWidget* parent)
    : STDDTAWINDOW(oOwner, parent)
{
    NFONTGROESSE = 8;
    for (const QColor& c : chart::windowColours())
        ABRUSH << QBrush(c, Qt::SolidPattern);
    OFONT = QFont(QStringLiteral("Arial"));
    OFONT.setPointSizeF(8);
    OPENRAHMEN = QPen(chart::standardColour(0));
    OPENLINIE = QPen(chart::standardColour(1));
    OPENPUNKT = QPen(chart::standardColour(4));
    OPENPUNKT.setWidthF(2);
    AWERTE2.clear();
}

int STD_GRAPHIKWIN::SETBRUSHNR(const QString& cLabel) const
{
    return chart::quarterOfLabel(cLabel);
}

chart::Canvas STD_GRAPHIKWIN::canvas() const
{
    chart::Canvas c;
    c.size = QSizeF(width(), height());
    if (m_textWidth) {
        c.textWidth = m_textWidth;
    } else {
        const QFontMetricsF metrics(OFONT);
        // The metrics are captured by value, because the canvas is returned and outlives the local
        // object.
        c.textWidth = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    }
    // Goes through the virtual SETBRUSHNR, so a page's own rule for labels reaches the chart. The
    // lambda holds this, so a canvas must not outlive the window.
    c.quarter = [this](const QString& label) { return SETBRUSHNR(label); };
    c.fontSize = NFONTGROESSE;
    return c;
}

void STD_GRAPHIKWIN::take(chart::Drawing drawing)
{
    // A drawing without boxes leaves ABOXEN as it was.
    if (drawing.boxes)
        ABOXEN = *drawing.boxes;
    m_drawing = std::move(drawing);
    // Inside a paint the replay follows at once; otherwise paint it soon.
    if (!m_painting)
        update();
}

// Reuses the drawing if view, size, font and rows all match a kept entry, and calls draw only if
// none does. Either way the entry ends up at the front of m_recent.
template <typename Draw>
void STD_GRAPHIKWIN::drawOrRecall(const View& view, Draw draw)
{
    Recent key;
    key.view = view;
    key.size = QSizeF(width(), height());
    key.fontSize = NFONTGROESSE;
    key.font = OFONT;
    key.rows = AWERTE;
    key.rows2 = AWERTE2;
    auto same = [&key](const Recent& r) {
        // Rows are compared by storage address and length, which costs the same for ten rows as
        // for ten thousand. QList shares its storage until it is written to: as the kept entry
        // holds a reference, changing a row in place moves AWERTE to a new address and the lookup
        // misses. Equal rows built afresh miss as well.
        return r.view == key.view && r.size == key.size && r.fontSize == key.fontSize && r.font == key.font
            && r.rows.size() == key.rows.size() && r.rows.constData() == key.rows.constData()
            && r.rows2.size() == key.rows2.size() && r.rows2.constData() == key.rows2.constData();
    };
    const auto hit = std::find_if(m_recent.cbegin(), m_recent.cend(), same);
    if (hit != m_recent.cend()) {
        // Copied before the erase, which makes hit invalid.
        key.drawing = hit->drawing;
        m_recent.erase(hit);
    } else {
        key.drawing = draw(canvas());
    }
    take(key.drawing);
    m_recent.prepend(std::move(key));
    // The line and column views of two series.
    constexpr qsizetype Kept = 4;
    // With four entries kept, a fifth view pushes out the one unused longest.
    if (m_recent.size() > Kept)
        m_recent.resize(Kept);
}

STD_GRAPHIKWIN& STD_GRAPHIKWIN::DRAWCOLUMN(int nModus, bool lZwei, bool lDec)
{
    // The first number keeps the chart kinds apart: 1 column, 2 bar, 3 line. Each argument that
    // changes the drawing must be in the View, or a chart drawn with other settings would be
    // recalled.
    drawOrRecall(View{1, nModus, lZwei, lDec, {}}, [&](const chart::Canvas& c) {
        return chart::columnChart(c, AWERTE, AWERTE2, nModus, lZwei, lDec);
    });
    return *this;
}

STD_GRAPHIKWIN& STD_GRAPHIKWIN::DRAWBAR(int nModus, const QString& cRest, bool lZwei, bool lDec)
{
    drawOrRecall(View{2, nModus, lZwei, lDec, cRest},
                 [&](const chart::Canvas& c) { return chart::barChart(c, AWERTE, nModus, cRest, lZwei, lDec); });
    return *this;
}

STD_GRAPHIKWIN& STD_GRAPHIKWIN::DRAWLINE(int)
{
    // The mode is not passed to the chart, so it stays 0 in the key and calls with different modes
    // share one entry.
    drawOrRecall(View{3, 0, false, false, {}}, [&](const chart::Canvas& c) { return chart::lineChart(c, AWERTE); });
    return *this;
}

int STD_GRAPHIKWIN::rowAt(QPointF chartPoint) const
{
    return chart::rowAt(ABOXEN, AWERTE.size(), chartPoint);
}

QPointF STD_GRAPHIKWIN::toChartPoint(QPointF widgetPos) const
{
    // In a window 400 high, a position 100 below the top becomes chart height 300.
    return QPointF(widgetPos.x(), height() - widgetPos.y());
}

void STD_GRAPHIKWIN::setChartShown(bool shown)
{
    if (m_chartShown == shown)
        return;
    m_chartShown = shown;
    update();
}

void STD_GRAPHIKWIN::paintEvent(QPaintEvent* event)
{
    STDDTAWINDOW::paintEvent(event);
    if (!m_chartShown)
        return;
    // While this is set, take() does not call update(); otherwise each paint would request the
    // next one.
    m_painting = true;
    FILL_GRAPHIK();
    m_painting = false;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(OFONT);
    const double H = height();
    const double descent = QFontMetricsF(OFONT).descent();
    for (const chart::Item& item : m_drawing.items) {
        switch (item.kind) {
        case chart::Item::Rect: {
            // Origin at the bottom-left; mirror so y runs downward.
            const QRectF box(item.origin.x(), H - item.origin.y() - item.size.height(),
                             item.size.width(), item.size.height());
            painter.setPen(OPENRAHMEN);
            // Brush numbers from 1 up sit one lower in the list, so brush 3 is ABRUSH.at(2).
            // Numbers outside the list leave the box unfilled.
            if (item.brush == 0)
                painter.setBrush(goBrushHellgelb);
            else if (item.brush >= 1 && item.brush <= ABRUSH.size())
                painter.setBrush(ABRUSH.at(item.brush - 1));
            else
                painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.normalized());
            break;
        }
        case chart::Item::Text:
            painter.setPen(OPENRAHMEN);
            // The text's lower-left corner is its origin: the baseline lies
            // one descent above it.
            painter.drawText(QPointF(item.origin.x(), H - item.origin.y() - descent), item.text);
            break;
        case chart::Item::Line:
            switch (item.pen) {
            case chart::Pen::Frame: painter.setPen(OPENRAHMEN); break;
            case chart::Pen::Line: painter.setPen(OPENLINIE); break;
            case chart::Pen::Point: painter.setPen(OPENPUNKT); break;
            }
            painter.drawLine(QPointF(item.origin.x(), H - item.origin.y()),
                             QPointF(item.to.x(), H - item.to.y()));
            break;
        }
    }
}
