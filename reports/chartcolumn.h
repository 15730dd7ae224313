#pragma once
// Column charts: one column per row from a common zero line, value texts or
// a value axis, and in mode 1 a closing sum column drawn broken when the sum
// lies beyond the scale. The window drawer computes a drawing list; the
// printed drawer draws on the printer device (inches, rows downward).
#include "reports/chartdrawing.h"

#include "platform/print/printerdevice.h"

namespace chart {

// Modes: 1 columns and a sum column; 3 a value axis instead of value texts,
// with hit boxes; above 3 neither value texts nor axis, with hit boxes; any
// other value plain columns with value texts.
Drawing columnChart(const Canvas& canvas, const QList<ChartRow>& rows,
                    const QList<double>& second, int mode, bool twoSeries, bool decimals);

// The printed column chart below the device's current print row. Two series
// when second is set; colours is the report's table of twelve. Value texts
// that would run into each other are all set smaller, in one size.
void printColumnChart(print::PrinterDevice* printer, const QList<ChartRow>& rows,
                      const std::optional<QList<double>>& second, bool decimals,
                      const QList<QColor>& colours, int mode, double rowFactor = 1.2);

} // namespace chart
