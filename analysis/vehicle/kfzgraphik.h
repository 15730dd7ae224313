#pragma once
// The vehicle charts: the series the chart view offers and the chart rows
// read back from the rows of the grid, so that a repaint reads no table.
#include "reports/chartdrawing.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct KfzReihe {
    QString text;
    QString code;
};

// The series of the list type "K" (costs) or "B" (fuel log); none else.
QList<KfzReihe> kfzReihen(const QString& listenArt);

// A cost overview cell read back through the picture "999,999,999.99";
// a cell without a number (" - ? -") is 0.
double kfzBetrag(const QString& zelle);

// The bars of a cost series ("KS", "KM", "KJ", "K100") from the cost
// overview's rows: the cost types with a positive yearly figure, largest
// amount first.
QList<ChartRow> DATABAR2(const QList<QStringList>& kosten, const QString& code);
// The points of a fuel series ("B1" to "B8", "BP") from the fuel log's rows,
// the summary row left out; empty when the log is too short for the series.
QList<ChartRow> DATACOLUMNBV(const QList<QVariantList>& benzin, const QString& code);
