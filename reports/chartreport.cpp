/*
 * Prints one page with a title block and a chart. The constructor stores the rows, texts and type
 * number; the header then writes the title block, and the body picks the bar, column or line
 * routine by the range of the type number. The body reports its end at once, so no second page is
 * begun.
 */
#include "reports/chartreport.h"

#include "reports/chartbar.h"
#include "reports/chartcolumn.h"
#include "reports/chartline.h"

RPTGRAPHIK::RPTGRAPHIK(QWidget* oOwner, bool lPreview, const std::optional<QString>& cTitel,
                       const QString& cText, const QString& cRest, int nTyp, bool lLandscape,
                       bool lDec, const QList<ChartRow>& aWerte,
                       const std::optional<QList<double>>& aWerte2)
    : RPTSTANDARD(oOwner, lPreview, lLandscape)
{
    CTITEL = cTitel.value_or(QStringLiteral("Datenliste"));
    CTEXT = cText;
    CREST = cRest;
    NTYP = nTyp;
    LDEC = lDec;
    AWERTE = aWerte;
    // LZWEI and not the length of AWERTE2 marks a two-series chart: a second list that is given
    // but empty still counts.
    if (aWerte2) {
        AWERTE2 = *aWerte2;
        LZWEI = true;
    }
    // A chart is always one page; no page count is run.
    nSeite = 1;
    nSeiten = 1;
    AFARBEN = chart::reportColours();
    setDocumentTitle(CTITEL);
}

int RPTGRAPHIK::PRINTSTART(RPPRINTER*)
{
    nZeile = 1;
    return -1;
}

int RPTGRAPHIK::PRINTPAGEHEADER(RPPRINTER* p, bool draw)
{
    recordPageStart({nZeile});
    if (draw)
        p->TEXTOUT(0, 0, QStringLiteral(" "));
    DRAWLISTENKOPF(p, draw, CTITEL, CTEXT);
    return -1;
}

int RPTGRAPHIK::PRINTPAGEBODY(RPPRINTER* p, bool draw)
{
    // 3 draws a bar chart in mode 3, 13 a column chart in mode 3 and 23 a line chart in mode 3.
    if (NTYP < 10)
        DRAWBAR(p, draw, NTYP);
    else if (NTYP < 20)
        DRAWCOLUMN(p, draw, NTYP - 10);
    else
        DRAWLINE(p, draw, NTYP - 20);
    // -2 says that nothing is left to print; the list reports return -1 here to ask for another
    // page.
    return -2;
}

int RPTGRAPHIK::PRINTPAGEFOOTER(RPPRINTER*)
{
    return -1;
}

RPTGRAPHIK& RPTGRAPHIK::DRAWBAR(RPPRINTER* p, bool draw, int nModus)
{
    chart::printBarChart(p, draw, AWERTE, LZWEI, LDEC, AFARBEN, nModus, CREST, nZeilenFaktor);
    return *this;
}

RPTGRAPHIK& RPTGRAPHIK::DRAWCOLUMN(RPPRINTER* p, bool, int nModus)
{
    chart::printColumnChart(p, AWERTE, LZWEI ? std::optional<QList<double>>(AWERTE2) : std::nullopt,
                            LDEC, AFARBEN, nModus, nZeilenFaktor);
    return *this;
}

RPTGRAPHIK& RPTGRAPHIK::DRAWLINE(RPPRINTER* p, bool, int nModus)
{
    chart::printLineChart(p, AWERTE, nModus, nZeilenFaktor);
    return *this;
}
