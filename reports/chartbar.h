#pragma once
// Bar charts: one horizontal bar per row from top to bottom, the rows that
// do not fit gathered in a rest bar, and in modes 1 and 5 a closing sum bar
// drawn broken when the sum lies beyond the scale. The window drawer computes
// a drawing list; the printed drawer draws on the printer device.
#include "reports/chartdrawing.h"

#include "platform/print/printerdevice.h"

namespace chart {

// Modes: 1 bars and a sum bar "Summe" over all rows; 5 the last row is the
// sum row, drawn as the sum bar; any other value plain bars. A bar chart
// leaves no hit boxes.
Drawing barChart(const Canvas& canvas, const QList<ChartRow>& rows, int mode,
                 const QString& restLabel, bool twoSeries, bool decimals);

// The printed bar chart below the device's current print row. Texts and bars
// only when draw is set; the zero line always. The rows that do not fit are
// folded into a copy of the rows, never into the caller's.
void printBarChart(print::PrinterDevice* printer, bool draw, const QList<ChartRow>& rows,
                   bool twoSeries, bool decimals, const QList<QColor>& colours, int mode,
                   const QString& restLabel, double rowFactor = 1.2);

} // namespace chart
