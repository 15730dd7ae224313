#pragma once
// The printed chart: one page with the title block and below it a bar,
// column or line chart of the rows an analysis page hands over. Like every
// report it is constructed with its data and then run().
#include "reports/chartdrawing.h"
#include "reports/rptstandard.h"

#include <optional>

class RPTGRAPHIK : public RPTSTANDARD {
public:
    // nTyp: below 10 a bar chart, 10 to 19 a column chart, 20 and above a
    // line chart; the remainder is the chart's mode. A second series makes
    // the chart a two-series one.
    RPTGRAPHIK(QWidget* oOwner, bool lPreview, const std::optional<QString>& cTitel,
               const QString& cText, const QString& cRest, int nTyp, bool lLandscape,
               bool lDec, const QList<ChartRow>& aWerte,
               const std::optional<QList<double>>& aWerte2 = std::nullopt);

    QList<ChartRow> AWERTE;
    QList<double> AWERTE2;
    bool LZWEI = false;
    bool LDEC = false;
    QList<QColor> AFARBEN;
    int NTYP = 0;
    QString CTITEL;
    QString CTEXT;
    QString CREST;
    int nZeile = 1;

    int PRINTSTART(RPPRINTER* printer) override;
    int PRINTPAGEHEADER(RPPRINTER* printer, bool draw) override;
    int PRINTPAGEBODY(RPPRINTER* printer, bool draw) override;
    // A chart page carries no page number.
    int PRINTPAGEFOOTER(RPPRINTER* printer) override;

    RPTGRAPHIK& DRAWBAR(RPPRINTER* printer, bool draw, int nModus);
    RPTGRAPHIK& DRAWCOLUMN(RPPRINTER* printer, bool draw, int nModus);
    RPTGRAPHIK& DRAWLINE(RPPRINTER* printer, bool draw, int nModus);
};
