#pragma once
// Line charts: the first series as points joined by a line over a zero line
// and a scale, with a drop line and a label where the labels do not crowd.
// The window drawer computes a drawing list with one hit box per point; the
// printed drawer draws on the printer device and can space the points by the
// dates in their labels.
#include "reports/chartdrawing.h"

#include "platform/print/printerdevice.h"

namespace chart {

Drawing lineChart(const Canvas& canvas, const QList<ChartRow>& rows);

// Mode 0: points evenly spaced from 3 letter widths to the right edge;
// mode 1: spaced by the days between the dates of their labels; any other
// mode puts every point on the axis. A label stays inside the right edge.
void printLineChart(print::PrinterDevice* printer, const QList<ChartRow>& rows, int mode,
                    double rowFactor = 1.2);

} // namespace chart
