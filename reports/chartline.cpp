/*
 * Computes the line chart twice over, as a drawing list for the window and directly on the
 * printer. Both take the value range from rangeOf, place a zero line by the share of the range
 * below zero, and scale each value by plot height / range. The window measures upward from the
 * bottom, while on paper rows grow downward, so heights are subtracted there. Axis ticks come from
 * a rounded step, with finerStep as the fallback for small maxima.
 */
#include "reports/chartline.h"

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// Both limits start at 0, so the zero line always lies within the range: values 5 to 20 give min
// 0, max 20, range 20. The range is 0 only when there are no rows or all values are 0.
struct Range {
    double max = 0, min = 0, range = 0;
};

Range rangeOf(const QList<ChartRow>& rows)
{
    Range r;
    for (const ChartRow& row : rows) {
        r.max = std::max(r.max, row.value);
        r.min = std::min(r.min, row.value);
    }
    r.range = std::abs(r.max - r.min);
    return r;
}

// The finer step when max rounds to 0: (max / 5 x 2 to one decimal) / 2 x 5.
double finerStep(double max)
{
    return rt::Round(max / 5 * 2, 1) / 2 * 5;
}

} // namespace

Drawing lineChart(const Canvas& c, const QList<ChartRow>& rows)
{
    Drawing d;
    d.items.reserve(6 * rows.size() + 64); // a point's square and its line
    drawFrame(d, c);
    // Returning here leaves the boxes unset, so the window keeps its list, and avoids dividing by
    // n = 0 below.
    if (rows.isEmpty())
        return d;
    const double W = c.size.width();
    const double g = c.size.height() - 100;
    const int n = rows.size();
    // Divided by n, not n - 1, so the last point stays one step short of the right edge: W = 640
    // and 12 rows give points from 40 to 590.
    const double step = (W - 40) / n;
    const Range s = rangeOf(rows);
    // With H = 500 the plot is 360 high; min -50 and max 150 put the zero line at 24 + 90 = 114
    // and the highest point at 384. A negative min implies a range above 0, so the division holds.
    const double zeroY = 24 + (s.min < 0 ? (g - 40) * std::abs(s.min) / s.range : 0.0);
    // Takes the row number from 1, not the list index.
    auto point = [&](int j) {
        const double h = s.range > 0 ? (g - 40) * rows.at(j - 1).value / s.range : 0.0;
        return QPointF(40 + (j - 1) * step, zeroY + h);
    };

    for (int j = 2; j <= n; ++j)
        d.line(point(j - 1), point(j), Pen::Line);

    const double right = point(n).x() + 4;
    d.line(QPointF(36, zeroY), QPointF(right, zeroY));
    d.text(QPointF(10, zeroY - 6), QStringLiteral("0"));

    // N is max to the nearest ten and a tick is a tenth of it: 87 gives N = 90 and ticks of 9.
    // Small maxima round to 0 and take the finer step.
    double N = rt::Round(s.max / 10, 0) * 10;
    if (N == 0)
        N = finerStep(s.max);
    const int D = N < 5 ? 2 : 1;
    if (s.range > 0) {
        // Rounding down can leave N well below max, hence more than ten ticks: max 14 gives N =
        // 10, and its top is tick 14.
        for (int k = 1; k <= 14; ++k) {
            const double tick = (g - 40) * N / 10 * k / s.range;
            if (tick < g - 28) {
                d.line(QPointF(36, zeroY + tick), QPointF(right, zeroY + tick));
                d.text(QPointF(10, zeroY + tick - 6), tickText(N / 10 * k, D));
            }
        }
    }

    // One box per point in row order, so the index that rowAt finds matches the row.
    d.boxes = QList<QRectF>();
    d.boxes->reserve(n);
    double R = 0;
    for (int j = 1; j <= n; ++j) {
        const QPointF p = point(j);
        const double x = p.x(), y = p.y();
        d.line(QPointF(x - 3, y - 3), QPointF(x + 3, y - 3), Pen::Point);
        d.line(QPointF(x + 3, y - 3), QPointF(x + 3, y + 3), Pen::Point);
        d.line(QPointF(x + 3, y + 3), QPointF(x - 3, y + 3), Pen::Point);
        d.line(QPointF(x - 3, y + 3), QPointF(x - 3, y - 3), Pen::Point);
        // R is the end of the last label written plus 10 pixels. It starts at 0 and the first
        // point at 40, so the first label is always written.
        if (x > R) {
            d.line(QPointF(x, y - 3), QPointF(x, zeroY - 3));
            const QString& label = rows.at(j - 1).label;
            d.text(QPointF(x, 7), label);
            R = x + 10 + (c.textWidth ? c.textWidth(label) : 0.0);
        }
        d.boxes->append(QRectF(x - 3, y - 3, 7, 7));
    }
    return d;
}

void printLineChart(print::PrinterDevice* p, const QList<ChartRow>& rows, int mode,
                    double rowFactor)
{
    // Set before anything is measured, as the row height and letter width below depend on the
    // font.
    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
    const double rh = p->AVGCHARHEIGHT() * rowFactor;
    const double top = p->PROW() + rh;
    const double m = p->GETTEXTLENGTH(QStringLiteral("M"));
    const double P = p->PRINTAREALENGTH() - top - rh;
    const double K = p->PRINTAREAWIDTH();
    const double x0 = 3 * m;
    const int n = rows.size();
    if (n == 0)
        return;
    const Range s = rangeOf(rows);

    // The step after each point. Where the spacing would divide by zero (a
    // single row, one date span of 0 days, all values 0 in mode 1) the
    // points stay at x0.
    QList<double> steps(n, 0.0);
    if (mode == 0 && n > 1) {
        // Here n - 1 gaps are shared out, so the last point lands on the right edge.
        std::fill(steps.begin(), steps.end(), (K - x0) / (n - 1));
    } else if (mode == 1 && s.range > 0) {
        QList<QDate> dates;
        for (const ChartRow& r : rows)
            dates.append(rt::CTOD(r.label));
        const bool spanKnown = dates.first().isValid() && dates.last().isValid();
        const double span = spanKnown ? double(dates.first().daysTo(dates.last())) : 0.0;
        // Each gap gets its share of the days: 1, 11 and 31 January span 30 days and split the
        // width 1/3 to 2/3. Descending dates work too, as both signs cancel. A gap next to an
        // unreadable date stays 0.
        if (span != 0) {
            for (int j = 0; j + 1 < n; ++j)
                if (dates.at(j).isValid() && dates.at(j + 1).isValid())
                    steps[j] = (K - x0) / span * double(dates.at(j).daysTo(dates.at(j + 1)));
        }
    }

    const double b = p->PRINTAREALENGTH() - rh - (s.min < 0 ? P * std::abs(s.min) / s.range : 0.0);
    auto heightOf = [&](double v) { return s.range > 0 ? P * v / s.range : 0.0; };

    p->DRAWLINE(b, x0, b - P, x0, 2);
    // A label that would run past the right edge ends at it.
    auto labelAt = [&](double at, double width) { return std::max(0.0, std::min(at, K - width)); };
    // The last point's label, moved so, goes before a middle one it would
    // meet: the end of the period is named, as its start is.
    double lastAt = K;
    if (n > 1) {
        double xLast = x0;
        // The same sum the loop below builds up in x, needed beforehand so that middle labels can
        // keep clear of the last.
        for (int j = 0; j + 1 < n; ++j)
            xLast += steps.at(j);
        lastAt = labelAt(xLast, p->GETTEXTLENGTH(rows.last().label));
    }
    double x = x0;
    double U = 0;
    for (int j = 0; j < n; ++j) {
        const double h = heightOf(rows.at(j).value);
        if (j + 1 < n)
            p->DRAWLINE(b - h, x, b - heightOf(rows.at(j + 1).value), x + steps.at(j), 2, 0,
                        standardColour(1));
        p->DRAWLINE(b - h, x, b, x, 0);
        // Crowded labels are left out, the first one never.
        const QString& label = rows.at(j).label;
        const double width = p->GETTEXTLENGTH(label);
        const double at = labelAt(x, width);
        const bool middle = j > 0 && j + 1 < n;
        // A middle label must clear both the label before it (U) and the last one, by half a
        // letter width each. The last label can therefore be crowded out only by the first.
        if (j == 0 || (at > U && (!middle || at + width + m / 2 < lastAt))) {
            p->DRAWTEXT(b, at, label);
            U = at + m / 2 + width;
        }
        x += steps.at(j);
    }

    p->DRAWLINE(b, 2 * m, b, K, 2);
    p->DRAWTEXT(b - rh, 0, QStringLiteral("0"));
    // N is a multiple of 5, which makes the ticks of N / 5 whole numbers: max 87 gives 17 / 2 x 10
    // = 85 and ticks of 17.
    double N = rt::Round(s.max / 10 * 2, 0) / 2 * 10;
    if (N == 0)
        N = finerStep(s.max);
    const int D = N < 5 ? 2 : 1;
    if (s.range > 0) {
        for (int k = 1; k <= 8; ++k) {
            const double a = P * N / 5 * k / s.range;
            // Ticks stop 2.8 letter widths short of the plot height, so the topmost may be
            // dropped.
            if (a < P - 2.8 * m) {
                p->DRAWLINE(b - a, 2 * m, b - a, K, 0);
                p->DRAWTEXT(b - a - rh, 0, tickText(N / 5 * k, D));
            }
        }
    }
}

} // namespace chart
