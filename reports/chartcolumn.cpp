#include "reports/chartcolumn.h"

#include "platform/rt/numbers.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

struct Scale {
    double max = 0, min = 0, range = 0, s1 = 0, s2 = 0;
};

double secondValue(const QList<double>& second, int i)
{
    return i < second.size() ? second.at(i) : 0.0;
}

Scale scaleOf(const QList<ChartRow>& rows, const QList<double>& second, bool two)
{
    Scale s;
    for (int i = 0; i < rows.size(); ++i) {
        const double v1 = rows.at(i).value;
        s.max = std::max(s.max, v1);
        s.min = std::min(s.min, v1);
        s.s1 += v1;
        if (two) {
            const double v2 = secondValue(second, i);
            s.max = std::max(s.max, v2);
            s.min = std::min(s.min, v2);
            s.s2 += v2;
        }
    }
    s.range = std::abs(s.max - s.min);
    return s;
}

// With a sum column the scale holds the sums too: every column, the sums
// included, is drawn to one scale from one zero line.
void includeSums(Scale& s, bool two)
{
    s.max = std::max(s.max, s.s1);
    s.min = std::min(s.min, s.s1);
    if (two) {
        s.max = std::max(s.max, s.s2);
        s.min = std::min(s.min, s.s2);
    }
    s.range = std::abs(s.max - s.min);
}

// The scale of the rows; with a sum column (mode 1) of the sums too.
Scale chartScale(const QList<ChartRow>& rows, const QList<double>& second, bool two, int mode)
{
    Scale s = scaleOf(rows, second, two);
    if (mode == 1)
        includeSums(s, two);
    return s;
}

// The width of a column and the left edge of the first for n rows across
// W: a sum column (mode 1) takes a place of its own, mode 3 starts after
// the axis labels' `margin`.
std::pair<double, double> columnPlaces(int mode, double W, int n, bool two, double margin)
{
    double m = 0, x = 0;
    if (mode == 1) {
        m = std::min(W / (n + 1) / 3, W / 24);
        x = m / 2;
        if (two)
            m /= 2;
    } else if (mode == 3) {
        m = std::min((W - margin) / n / 3, (W - margin) / 24);
        x = margin;
    } else {
        m = std::min(W / n / 3, W / 24);
        x = m / 2;
    }
    return {m, x};
}

// Each row's column from the left edge x on, which moves by the place of
// a column (two for two values): `each(i, row, value, second value)`.
template <class Each>
void eachColumn(const QList<ChartRow>& rows, const QList<double>& second, bool two, double& x, double m, Each each)
{
    for (int i = 0; i < rows.size(); ++i) {
        const ChartRow& row = rows.at(i);
        each(i, row, row.value, two ? secondValue(second, i) : 0.0);
        x += two ? 6 * m : 3 * m;
    }
}

// The value-axis step: max / 10 rounded, times 10, else max / 5 to one
// decimal, times 5 (window); print uses fifths.
double windowStep(double max)
{
    double n = rt::Round(max / 10, 0) * 10;
    if (n == 0)
        n = rt::Round(max / 5, 1) * 5;
    return n;
}

double printStep(double max)
{
    double n = rt::Round(max / 5, 0) * 5;
    if (n == 0)
        n = rt::Round(max * 2 / 5, 1) / 2 * 5;
    return n;
}

// A value text of the printed chart: the row and column of its box in
// Arial 10.
struct ValueText {
    double row;
    double column;
    QString text;
};

// Draws the value texts in Arial 10, or in the largest smaller size (not
// below 6 points) in which none runs into another; each keeps the bottom
// of its 10-point box, so it stays on its column. Arial 10 is set again.
void drawValueTexts(print::PrinterDevice* p, const QList<ValueText>& texts)
{
    if (texts.isEmpty())
        return;
    const double full = p->AVGCHARHEIGHT();
    QList<double> widths(texts.size());
    auto collide = [&](double points) {
        p->SETFONT(QStringLiteral("Arial"), points, false, false, false);
        const double height = p->AVGCHARHEIGHT();
        const double gap = p->GETTEXTLENGTH(QStringLiteral(" "));
        for (int i = 0; i < texts.size(); ++i)
            widths[i] = p->GETTEXTLENGTH(texts.at(i).text);
        for (int i = 0; i < texts.size(); ++i) {
            for (int j = i + 1; j < texts.size(); ++j) {
                const ValueText& a = texts.at(i);
                const ValueText& b = texts.at(j);
                if (std::abs(a.row - b.row) < height && a.column < b.column + widths.at(j) + gap
                    && b.column < a.column + widths.at(i) + gap)
                    return true;
            }
        }
        return false;
    };
    double points = 10;
    while (points > 6 && collide(points))
        points -= 1;
    p->SETFONT(QStringLiteral("Arial"), points, false, false, false);
    const double lift = full - p->AVGCHARHEIGHT();
    for (const ValueText& t : texts)
        p->DRAWTEXT(t.row + lift, t.column, t.text);
    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
}

} // namespace

Drawing columnChart(const Canvas& c, const QList<ChartRow>& rows, const QList<double>& second,
                    int mode, bool two, bool decimals)
{
    Drawing d;
    d.items.reserve(4 * rows.size() + 64); // a column, its label and value texts
    drawFrame(d, c);
    if (rows.isEmpty())
        return d; // the boxes of the chart before stay

    const double W = c.size.width();
    const double g = c.size.height() - 100;
    const double P = g - 40;
    const int n = rows.size();

    auto [m, x] = columnPlaces(mode, W, n, two, 40);
    const Scale s = chartScale(rows, second, two, mode);
    const double R = s.range;
    const double Z = s.min < 0 ? 24 + P * std::abs(s.min) / R : 24;
    d.boxes = QList<QRectF>();
    d.boxes->reserve(n);

    auto heightOf = [&](double v) { return R > 0 ? P * v / R : 0.0; };
    double L = 0;
    eachColumn(rows, second, two, x, m, [&](int i, const ChartRow& row, double v1, double v2) {
        const double h1 = heightOf(v1);
        const double h2 = heightOf(v2);
        if (two) {
            d.rect(QPointF(x, Z), QSizeF(2 * m, h1), 1);
            d.rect(QPointF(x + 2.2 * m, Z), QSizeF(2 * m, h2), 2);
        } else {
            const int q = c.quarter ? c.quarter(row.label) : 0;
            d.rect(QPointF(x, Z), QSizeF(2 * m, h1), q > 0 ? q : brushByIndex(i + 1));
        }
        if (two) {
            d.text(QPointF(x, 7), row.label);
        } else if (x > L) {
            d.text(QPointF(x, 7), row.label);
            L = x + 10 + (c.textWidth ? c.textWidth(row.label) : 0.0);
        }
        if (mode < 3) {
            d.text(QPointF(x + 2, v1 >= 0 ? Z + h1 : Z + 2), valueText(v1, decimals));
            if (two)
                d.text(QPointF(x + 2 * m + 2, v2 >= 0 ? Z + h2 : Z + 2), valueText(v2, decimals));
        } else {
            d.boxes->append(QRectF(two ? x + 2 * m : x, Z, 2 * m, h1));
        }
    });

    if (mode == 1) {
        const double x0 = x;
        const double b1 = heightOf(s.s1);
        d.rect(QPointF(x0, Z), QSizeF(2 * m, b1), two ? 1 : brushByIndex(n + 1));
        d.text(QPointF(x0 + 2, s.s1 >= 0 ? Z + b1 : Z + 2), valueText(s.s1, decimals));
        if (two) {
            const double b2 = heightOf(s.s2);
            d.rect(QPointF(x0 + 2.2 * m, Z), QSizeF(2 * m, b2), 2);
            d.text(QPointF(x0 + 2 * m + 2, s.s2 >= 0 ? Z + b2 : Z + 2), valueText(s.s2, decimals));
        }
        d.text(QPointF(x0, 7), QStringLiteral("Summe"));
        x = x0 + (two ? 5 * m : 3 * m);
    }

    const double end = x - m + 4;
    if (mode == 3) {
        d.line(QPointF(30, Z), QPointF(end, Z));
        d.text(QPointF(10, Z - 6), QStringLiteral("0"));
        const double N = windowStep(s.max);
        const int dec = N < 5 ? 2 : 1;
        if (R != 0) {
            for (int k = 1; k <= 11; ++k) {
                const double a = P * (N / 10) * k / R;
                if (a < g - 28) {
                    d.line(QPointF(36, Z + a), QPointF(end, Z + a));
                    d.text(QPointF(10, Z + a - 6), tickText(N / 10 * k, dec));
                }
            }
        }
    } else {
        d.line(QPointF(4, Z), QPointF(end, Z));
    }
    return d;
}

void printColumnChart(print::PrinterDevice* p, const QList<ChartRow>& rows,
                      const std::optional<QList<double>>& second, bool decimals,
                      const QList<QColor>& colours, int mode, double rowFactor)
{
    using print::PrinterDevice;
    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
    const double r = p->AVGCHARHEIGHT() * rowFactor;
    const double e = p->GETTEXTLENGTH(QStringLiteral("M"));
    const double t = p->PROW() + r;
    const double Y = p->PRINTAREALENGTH() - t - r;
    const double P = Y - 4 * e;
    const double W = p->PRINTAREAWIDTH();
    const int n = rows.size();
    if (n == 0)
        return;
    const bool two = second.has_value();
    const QList<double> none;
    const QList<double>& values2 = two ? *second : none;

    auto [m, x] = columnPlaces(mode, W, n, two, 4 * e);
    const Scale s = chartScale(rows, values2, two, mode);
    const double R = s.range;
    const double bottom = p->PRINTAREALENGTH() - r;
    const double D = s.min < 0 ? bottom - P * std::abs(s.min) / R : bottom;
    const double labelRow = p->PRINTAREALENGTH() - r / 2;
    auto heightOf = [&](double v) { return R > 0 ? P * v / R : 0.0; };
    // A column from the zero line up by h (down for a negative h).
    auto column = [&](double left, double right, double from, double to, int colour) {
        p->DRAWRECTANGLE(from, left, to, right, 1, 0, print::colors::black(),
                         PrinterDevice::FILL_SOLID, colourOf(colours, colour));
    };

    QList<ValueText> values;
    double L = 0;
    eachColumn(rows, values2, two, x, m, [&](int i, const ChartRow& row, double v1, double v2) {
        const double h1 = heightOf(v1);
        const double h2 = heightOf(v2);
        if (two) {
            column(x, x + 2 * m, D, D - h1, 1);
            column(x + 2.2 * m, x + 4 * m, D, D - h2, 2);
            p->DRAWTEXT(labelRow, x, row.label);
        } else {
            // Months and dates by quarter, as on the screen.
            const int q = quarterOfLabel(row.label);
            column(x, x + 2 * m, D, D - h1, q > 0 ? q : brushByIndex(i + 1));
            if (x > L) {
                p->DRAWTEXT(labelRow, x, row.label);
                L = x + e + p->GETTEXTLENGTH(row.label);
            }
        }
        if (mode < 3) {
            values.append({v1 >= 0 ? D - h1 - r : D - r, two ? x - 0.5 * m : x,
                           valueText(v1, decimals)});
            if (two)
                values.append({v2 >= 0 ? D - h2 - r : D, x + 2 * m + e / 2, valueText(v2, decimals)});
        }
    });

    if (mode == 1) {
        const double x0 = x;
        const double b1 = heightOf(s.s1);
        column(x0, x0 + 2 * m, D, D - b1, two ? 1 : brushByIndex(n + 1));
        values.append({s.s1 >= 0 ? D - b1 - r : D - r, two ? x0 - 0.5 * m : x0,
                       valueText(s.s1, decimals)});
        if (two) {
            const double b2 = heightOf(s.s2);
            column(x0 + 2.2 * m, x0 + 4 * m, D, D - b2, 2);
            values.append({s.s2 >= 0 ? D - b2 - r : D, x0 + 2 * m + e / 2, valueText(s.s2, decimals)});
        }
        p->DRAWTEXT(labelRow, x0, QStringLiteral("Summe"));
    }
    drawValueTexts(p, values);

    p->DRAWLINE(D, 0, D, W);
    if (mode == 3) {
        p->DRAWTEXT(D - r, 0, QStringLiteral("0"));
        const double N = printStep(s.max);
        const int dec = N < 5 ? 2 : 1;
        if (R != 0) {
            for (int k = 1; k <= 8; ++k) {
                const double a = P * (N / 5) * k / R;
                if (a < Y - 2.8 * e) {
                    p->DRAWLINE(D - a, 2 * e, D - a, W);
                    p->DRAWTEXT(D - a - r, 0, tickText(N / 5 * k, dec));
                }
            }
        }
    }
}

} // namespace chart
