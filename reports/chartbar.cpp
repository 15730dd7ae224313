/*
 * Lays out one horizontal bar chart from a list of rows in two ways: as a Drawing for a canvas and
 * straight onto a printer device. Both first settle the sum bar, then work out how many bars fit,
 * gather the surplus rows into one rest bar and derive a common scale, and only then place bars
 * and texts. Each bar has a slot of four units `u`; lengths run from a zero line `zx` and share
 * the width `A` over the range of values. The small helpers at the top keep sums, shares and slot
 * counts the same for both. The scale has to be complete before the first bar is placed, since
 * every length depends on it.
 */
#include "reports/chartbar.h"

#include "platform/rt/strings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace chart {

namespace {

// A missing second value counts as 0, so it adds nothing to a sum and gives a bar of no length.
double second(const ChartRow& row)
{
    return row.value2.value_or(0.0);
}

// The sum bar of a chart: the sums of every row (mode 1, "Summe"), or the
// last row itself (mode 5), which then is no bar of the rows; `rows` the
// rows drawn as bars.
struct Sums {
    // Sum of the first series, or the last row's value in mode 5.
    double s1 = 0;
    // The same for the second series; stays 0 when only one is drawn.
    double s2 = 0;
    QString label;
    int rows = 0;
};

// Mode 5 reads the last row, so `rows` must not be empty; both callers return earlier in that
// case. In other modes than 1 and 5 the sums stay 0 and every row is a bar.
Sums sumsOf(const QList<ChartRow>& rows, int mode, bool two)
{
    Sums s;
    s.rows = rows.size();
    if (mode == 1) {
        for (const ChartRow& r : rows) {
            s.s1 += r.value;
            s.s2 += two ? second(r) : 0.0;
        }
        s.label = QStringLiteral("Summe");
    } else if (mode == 5) {
        const ChartRow& last = rows.last();
        s.s1 = last.value;
        s.s2 = two ? second(last) : 0.0;
        s.label = last.label;
        s.rows -= 1;
    }
    return s;
}

// Ratio of a sum to the larger one; a zero divisor gives 0.
double ratio(double sum, double divisor)
{
    return divisor != 0 ? sum / divisor : 0.0;
}

// The shares of two sums' bars: the smaller sum's ratio to the larger, 1 for the larger.
std::pair<double, double> sumShares(double s1, double s2)
{
    return s1 < s2 ? std::pair{ratio(s1, s2), 1.0} : std::pair{1.0, ratio(s2, s1)};
}

// The whole number of slots, cut; halved for two series.
int capacityOf(double length, double slot, bool two)
{
    // 400 over slots of 16 gives 25 bars, or 12 pairs. The upper bound keeps the cast to int
    // defined when the quotient is huge or infinite, and a negative length gives 0.
    const double whole = std::floor(length / slot);
    int capacity = whole > 0 ? int(std::min(whole, 1e9)) : 0;
    return two ? capacity / 2 : capacity;
}

} // namespace

// Builds the chart for a canvas. Bars are placed from `J` near `g` towards smaller values, one
// slot each: the rows, then the rest bar, then the sum bar. An empty list, or a canvas too low for
// one bar, returns the frame alone.
Drawing barChart(const Canvas& c, const QList<ChartRow>& rows, int mode,
                 const QString& restLabel, bool two, bool decimals)
{
    Drawing d;
    drawFrame(d, c);
    // A click on a bar chart must not name a row of the chart before.
    d.boxes = QList<QRectF>();
    if (rows.isEmpty())
        return d;
    const double W = c.size.width();
    const double g = c.size.height() - 100;
    const int capacity = capacityOf(g, 16, two);
    if (capacity <= 0)
        return d; // no room for one bar
    // Without a text measure all widths count as 0, so labels and values get no room of their own.
    auto width = [&](const QString& t) { return c.textWidth ? c.textWidth(t) : 0.0; };

    const bool sumMode = mode == 1 || mode == 5;
    const Sums sums = sumsOf(rows, mode, two);
    int n = sums.rows;
    const double s1 = sums.s1, s2 = sums.s2;
    const QString sumLabel = sums.label;

    // The rest starts with the row at `capacity` itself, because the rest bar takes that row's
    // slot. With room for 25 and 30 rows, rows 1 to 24 keep their bars and rows 25 to 30 are
    // summed.
    double r1 = 0, r2 = 0;
    if (n > capacity) {
        for (int i = capacity; i <= n; ++i) {
            r1 += rows.at(i - 1).value;
            if (two)
                r2 += second(rows.at(i - 1));
        }
    }

    // Starting both limits at 0 keeps the zero line inside the scale, even when all values have
    // the same sign.
    double max = 0, min = 0, labelWidth = 0;
    for (int i = 0; i < n; ++i) {
        const ChartRow& r = rows.at(i);
        max = std::max(max, r.value);
        min = std::min(min, r.value);
        if (two) {
            max = std::max(max, second(r));
            min = std::min(min, second(r));
        }
        labelWidth = std::max(labelWidth, width(rt::AllTrim(r.label)) * c.fontSize / 8);
    }
    // A rest sum can exceed every single row: six folded rows of 10 make 60. The scale must reach
    // it, or its bar would be longer than the space `A`.
    for (double rest : {r1, r2}) {
        if (rest > 0)
            max = std::max(max, rest);
        else
            min = std::min(min, rest);
    }
    labelWidth = std::max(labelWidth, width(restLabel));
    const double range = std::abs(max - min);
    const double valueWidth = width(valueText(rows.first().value, decimals));
    int count = std::min(capacity, n);
    const int S = sumMode ? 1 : 0;
    // A bar never gets more than a tenth of the height. With `g` = 400, five bars and a sum would
    // give 16.7, so 10 is used; 25 bars and a sum give about 3.8. The rest bar is still in `count`
    // here, so its slot is included.
    const double u = std::min(g / (count + S) / 4, g / 40);
    const bool restBar = r1 != 0 || r2 != 0;
    if (restBar)
        count -= 1;

    const double A = W - labelWidth - valueWidth - 50;
    // Negative bars need room to the left of the zero line. With `A` = 400 and values from -25 to
    // 75 the line moves right by 100, and the longest bar then takes the other 300. `min` below 0
    // implies a range above 0, so the division holds.
    const double zx = labelWidth + 20 + (min < 0 ? A * std::abs(min) / range : 0.0);
    // Either start makes the first bar end at `g` + 0.5 `u`: a single bar is 3 `u` high, the first
    // of a pair 1.5 `u`.
    double J = two ? g - u : g - 2.5 * u;
    auto lengthOf = [&](double v) { return range != 0 ? A * v / range : 0.0; };

    // Draws at the current `J` and then moves it one slot on, so the order of calls is the order
    // of the bars. A pair uses the fixed brushes 1 and 2 to tell the series apart and ignores
    // `brush`.
    auto bar = [&](const QString& label, double v1, double v2, int brush) {
        const double L1 = lengthOf(v1);
        const double L2 = lengthOf(v2);
        d.text(QPointF(10, J - 0.5 * u), label);
        if (two) {
            d.rect(QPointF(zx, J), QSizeF(L1, 1.5 * u), 1);
            d.rect(QPointF(zx, J - 1.7 * u), QSizeF(L2, 1.5 * u), 2);
        } else {
            d.rect(QPointF(zx, J), QSizeF(L1, 3 * u), brush);
        }
        // A negative bar runs left from the zero line, so its value stands just right of the line
        // instead of after the bar's end.
        d.text(QPointF(v1 >= 0 ? zx + 5 + L1 : zx + 5, J - 0.4 * u), valueText(v1, decimals));
        if (two)
            d.text(QPointF(v2 >= 0 ? zx + 5 + L2 : zx + 5, J - 2 * u), valueText(v2, decimals));
        J -= 4 * u;
    };

    for (int j = 1; j <= count; ++j) {
        const ChartRow& r = rows.at(j - 1);
        bar(r.label, r.value, two ? second(r) : 0.0, brushByIndex(j));
    }
    if (restBar)
        bar(restLabel, r1, r2, brushByIndex(count + 1));

    if (sumMode) {
        d.text(QPointF(10, J), sumLabel);
        const int b = brushByIndex(count + 1);
        double t1 = 0, t2 = 0;
        // A sum that reaches the top of the scale is drawn as a broken bar of about the length of
        // `max`; only its text tells the real amount.
        if (s1 >= max || s2 >= max) {
            if (range > 0) {
                if (two) {
                    // Here the pair is scaled to the larger sum, not to the rows. With sums 300
                    // and 150 the second bar is half as long as the first.
                    const auto [rho1, rho2] = sumShares(s1, s2);
                    const double P1 = 0.8 * A * max * rho1 / range;
                    d.rect(QPointF(zx, J), QSizeF(P1, 1.5 * u), 1);
                    d.rect(QPointF(zx + 2 + P1, J),
                           QSizeF((A + 2) * max * rho1 / (5 * range), 1.5 * u), 1);
                    const double P2 = 0.8 * A * max * rho2 / range;
                    d.rect(QPointF(zx, J - 1.7 * u), QSizeF(P2, 1.5 * u), 2);
                    d.rect(QPointF(zx + 2 + P2, J - 1.7 * u),
                           QSizeF((A + 2) * max * rho2 / (5 * range), 1.5 * u), 2);
                    t1 = (A + 2) * max * rho1 / range;
                    t2 = (A + 2) * max * rho2 / range;
                } else {
                    // With `A` = 400, `max` = 80 and a range of 100 the first part is 256 long,
                    // then comes a gap of 2 and a part of about 64. The text is placed from 321.6,
                    // close to the end of the second part.
                    const double P = 0.8 * A * max / range;
                    d.rect(QPointF(zx, J), QSizeF(P, 3 * u), b);
                    d.rect(QPointF(zx + 2 + P, J), QSizeF((A + 2) * max / (5 * range), 3 * u), b);
                    t1 = (A + 2) * max / range;
                }
            }
        } else if (s1 <= min) {
            if (range != 0) {
                // The broken bar mirrored to the left: `min` is not positive here, so the lengths
                // and the offset `P` are not either, and the gap is subtracted.
                const double P = 0.8 * A * min / range;
                d.rect(QPointF(zx, J), QSizeF(P, 3 * u), b);
                d.rect(QPointF(zx - 2 + P, J), QSizeF((A - 2) * min / (5 * range), 3 * u), b);
                t1 = (A + 2) * min / range;
                t2 = P;
            }
        } else if (range != 0) {
            // A sum inside the scale gets an ordinary bar comparable with the rows. Rows 50 and
            // -30 give 20, which is a quarter of `A` for a range of 80.
            t1 = A * s1 / range;
            if (two) {
                d.rect(QPointF(zx, J), QSizeF(t1, 1.5 * u), 1);
                t2 = A * s2 / range;
                d.rect(QPointF(zx, J - 1.7 * u), QSizeF(t2, 1.5 * u), 2);
            } else {
                d.rect(QPointF(zx, J), QSizeF(t1, 3 * u), b);
            }
        }
        d.text(QPointF(zx + 5 + (s1 >= 0 ? t1 : 0.0), J - 0.5 * u), valueText(s1, decimals));
        if (two)
            d.text(QPointF(zx + 5 + (s2 >= 0 ? t2 : 0.0), J - 2 * u), valueText(s2, decimals));
    } else {
        // `J` already points to the slot after the last bar; stepping back lets the zero line end
        // at that bar. With a sum bar, `J` is still at its slot.
        J += 4 * u;
    }
    d.line(QPointF(zx, J - 4), QPointF(zx, g + 8));
    return d;
}

// Prints the chart below the current print row. Everything is measured first, and `draw` decides
// whether bars and texts are put out. The measuring order matters: sums, fold, scale, widths of
// the texts, and then `A` and `zx`, which use them all.
void printBarChart(print::PrinterDevice* p, bool draw, const QList<ChartRow>& rowsIn, bool two,
                   bool decimals, const QList<QColor>& colours, int mode,
                   const QString& restLabel, double rowFactor)
{
    using print::PrinterDevice;
    // Set before anything is measured, as the row height and the text lengths below depend on the
    // font. It is set even when there are no rows.
    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
    const double rh = p->AVGCHARHEIGHT() * rowFactor;
    const double prow = p->PROW();
    const double top = prow + rh;
    const double Lp = p->PRINTAREALENGTH() - top - rh;
    const double m = p->GETTEXTLENGTH(QStringLiteral("M"));
    if (rowsIn.isEmpty())
        return;
    // The fold below writes into a copy: the preview may render the page again.
    QList<ChartRow> rows = rowsIn;
    const int capacity = capacityOf(Lp, rh, two);

    const bool sumMode = mode == 1 || mode == 5;
    const int total = rows.size();
    // Taken before the fold: the folded rows stay in the list as well as in the row that gathers
    // them, so a later sum in mode 1 would count them twice.
    const Sums sums = sumsOf(rows, mode, two);
    int n = sums.rows;
    const double s1 = sums.s1, s2 = sums.s2;
    const QString sumLabel = sums.label;

    // The scale covers every row: the sum row and the rows folded below too.
    double max = 0, min = 0, labelWidth = 0;
    for (const ChartRow& r : rows) {
        max = std::max(max, r.value);
        min = std::min(min, r.value);
        if (two) {
            max = std::max(max, second(r));
            min = std::min(min, second(r));
        }
        labelWidth = std::max(labelWidth, p->GETTEXTLENGTH(rt::AllTrim(r.label) + QStringLiteral("M")));
    }
    // The last row that fits becomes the rest bar: with room for 25 and 30 rows, row 25 takes in
    // rows 26 to 30. In mode 5 the last row lies beyond `n` and is not folded in. A capacity of 0
    // must stay out, as the index would be -1.
    if (n > capacity && capacity >= 1) {
        ChartRow& into = rows[capacity - 1];
        into.label = restLabel;
        labelWidth = std::max(labelWidth, p->GETTEXTLENGTH(restLabel + QStringLiteral("M")));
        for (int i = capacity + 1; i <= n; ++i) {
            into.value += rows.at(i - 1).value;
            if (two)
                into.value2 = second(into) + second(rows.at(i - 1));
        }
        // The folded row is drawn on the same scale as the others, so the
        // scale reaches its totals, as the window's reaches its rest sums;
        // otherwise the bar and its value would run off the page.
        max = std::max(max, into.value);
        min = std::min(min, into.value);
        if (two) {
            max = std::max(max, second(into));
            min = std::min(min, second(into));
        }
    }
    const double range = std::abs(max - min);
    const int bars = std::max(0, std::min(n, capacity));
    // The label column holds every label printed, "Summe" too.
    if (mode == 1)
        labelWidth = std::max(labelWidth, p->GETTEXTLENGTH(sumLabel + QStringLiteral("M")));
    // Right of the bars, room for the widest value text printed: a text stands
    // m after its bar's end, that of a broken sum bar m / 2 x max / range more.
    const bool brokenSum = sumMode && !two && (s1 >= max || s2 >= max) && range > 0;
    double valueWidth = 0;
    auto reserve = [&](double v, double further) {
        valueWidth = std::max(valueWidth,
                              p->GETTEXTLENGTH(valueText(v, decimals) + QStringLiteral("M")) + further);
    };
    for (int k = 0; k < bars; ++k) {
        reserve(rows.at(k).value, 0);
        if (two)
            reserve(second(rows.at(k)), 0);
    }
    if (sumMode) {
        // With `m` = 12, `max` = 80 and a range of 100 the text of a broken sum bar stands 4.8
        // further right, exactly what `t1` adds below.
        reserve(s1, brokenSum ? m / 2 * max / range : 0.0);
        if (two)
            reserve(s2, 0);
    }
    const int S = sumMode ? 1 : 0;
    const int c0 = std::min(capacity, total);
    // With no room for a bar and no sum there is no slot to divide by, so the upper limit of a
    // fortieth of the length is used.
    const double u = c0 + S > 0 ? std::min(Lp / (c0 + S) / 4, Lp / 40) : Lp / 40;
    const double A = p->PRINTAREAWIDTH() - labelWidth - valueWidth;
    const double zx = labelWidth + (min < 0 ? A * std::abs(min) / range : 0.0);

    auto lengthOf = [&](double v) { return range > 0 ? A * v / range : 0.0; };
    // Takes the vertical limits first and then the horizontal ones; the device wants them as
    // corner pairs.
    auto box = [&](double from, double to, double left, double right, int colour) {
        p->DRAWRECTANGLE(from, left, to, right, 1, 0, print::colors::black(),
                         PrinterDevice::FILL_SOLID, colourOf(colours, colour));
    };

    if (draw) {
        for (int k = 1; k <= bars; ++k) {
            const double slot = top + 4 * u * (k - 1);
            const ChartRow& r = rows.at(k - 1);
            const double v2 = two ? second(r) : 0.0;
            const double L1 = lengthOf(r.value);
            const double L2 = lengthOf(v2);
            p->DRAWTEXT(slot + 0.5 * u, 0, r.label, rh);
            if (two) {
                box(slot, slot + 1.5 * u, zx, zx + L1, 1);
                // The second bar ends at 3 `u` like a single bar, so a pair fills the same slot
                // and leaves 1 `u` free before the next.
                box(slot + 1.7 * u, slot + 3 * u, zx, zx + L2, 2);
            } else {
                box(slot, slot + 3 * u, zx, zx + L1, brushByIndex(k));
            }
            p->DRAWTEXT(slot + 0.2 * u, zx + m + (r.value >= 0 ? L1 : 0.0),
                        valueText(r.value, decimals), rh);
            if (two)
                p->DRAWTEXT(slot + 1.8 * u, zx + m + (v2 >= 0 ? L2 : 0.0), valueText(v2, decimals),
                            rh);
        }
        if (sumMode) {
            const double slot = top + 4 * u * bars;
            p->DRAWTEXT(slot + 0.4 * u, 0, sumLabel, rh);
            const int b = brushByIndex(bars + 1);
            double t1 = 0, t2 = 0;
            if (s1 >= max || s2 >= max) {
                if (range > 0) {
                    if (two) {
                        const auto [rho1, rho2] = sumShares(s1, s2);
                        // The gap of `m` / 2 is cut out of the second part, so the bar ends
                        // exactly at `t1` or `t2`. That is why a pair of sums reserves no further
                        // width above.
                        auto piece = [&](double from, double to, double rho, int colour) {
                            const double P = 0.8 * A * max * rho / range;
                            box(from, to, zx, zx + P, colour);
                            box(from, to, zx + P + m / 2, zx + P + 0.2 * A * max * rho / range,
                                colour);
                        };
                        piece(slot, slot + 1.5 * u, rho1, 1);
                        piece(slot + 1.7 * u, slot + 3 * u, rho2, 2);
                        t1 = A * max * rho1 / range;
                        t2 = A * max * rho2 / range;
                    } else {
                        const double P = 0.8 * A * max / range;
                        box(slot, slot + 3 * u, zx, zx + P, b);
                        box(slot, slot + 3 * u, zx + P + m / 2,
                            zx + P + m / 2 + (A + m / 2) * max / (5 * range), b);
                        t1 = (A + m / 2) * max / range;
                    }
                }
            } else if (s1 <= min) {
                // No bar for a sum at or below the smallest value; its texts only.
                if (range != 0) {
                    t1 = A * min / range;
                    t2 = 0.8 * A * min / range;
                }
            } else if (range != 0) {
                t1 = A * s1 / range;
                if (two) {
                    box(slot, slot + 1.5 * u, zx, zx + t1, 1);
                    t2 = A * s2 / range;
                    box(slot + 1.7 * u, slot + 3 * u, zx, zx + t2, 2);
                } else {
                    box(slot, slot + 3 * u, zx, zx + t1, b);
                }
            }
            p->DRAWTEXT(slot + 0.2 * u, zx + m + (s1 >= 0 ? t1 : 0.0), valueText(s1, decimals), rh);
            if (two)
                p->DRAWTEXT(slot + 1.8 * u, zx + m + (s2 >= 0 ? t2 : 0.0), valueText(s2, decimals),
                            rh);
        }
    }
    // Runs one slot beyond the bars, which covers the sum bar where there is one. It lies outside
    // the test of `draw`, so the zero line is drawn with either value.
    p->DRAWLINE(top + 4 * u * (bars + 1), zx, prow, zx);
}

} // namespace chart
