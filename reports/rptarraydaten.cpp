/*
 * Prints rows of ready-made texts as a table over as many pages as they need. PRINTSTART settles
 * the font size and column widths from all rows, and header and body then read them from m_points
 * and aSpalten. nZeile is the shared position, counted from 1: the body goes on from it on each
 * page, and the counting pass and a jump to a recorded page set it.
 */
#include "reports/rptarraydaten.h"

RPTARRAYDATEN::RPTARRAYDATEN(QWidget* owner, bool lPreview, const QList<QVariantList>& aSpalten_,
                             const QList<QStringList>& aDaten_, const QString& cTitel_,
                             bool lLandscape)
    : RPTSTANDARD(owner, lPreview, lLandscape), aSpalten(aSpalten_), aDaten(aDaten_),
      cTitel(cTitel_)
{
    setDocumentTitle(cTitel);
}

void RPTARRAYDATEN::fitToPage(RPPRINTER* p)
{
    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
    QList<double> widths, widest;
    QStringList captions;
    for (const QVariantList& column : aSpalten) {
        widths.append(column.value(1).toDouble());
        captions.append(column.value(0).toString());
        widest.append(0);
    }
    // A row shorter than the column list yields empty texts for its missing cells, and cells
    // beyond the list are not looked at.
    for (const QStringList& row : aDaten)
        for (int j = 0; j < aSpalten.size(); ++j)
            widest[j] = std::max(widest.at(j), cellTextWidth(p, row.value(j), aSpalten.at(j).value(2).toInt()));
    // The widths are read back after this call and written into aSpalten, where header and body
    // look them up.
    m_points = fitColumns(p, widths, widest, captions, 10, false);
    for (int j = 0; j < aSpalten.size(); ++j) {
        QVariantList& column = aSpalten[j];
        // A column given without a width is padded, so that index 1 exists before it is assigned.
        while (column.size() < 2)
            column.append(QVariant());
        column[1] = widths.at(j);
    }
}

int RPTARRAYDATEN::PRINTSTART(RPPRINTER* p)
{
    nZeile = 1;
    // Must come before the count, because the row height, and with it the number of rows on a
    // page, depends on the font size found here.
    fitToPage(p);
    COUNTPAGES(p);
    return -1;
}

int RPTARRAYDATEN::PRINTPAGEBODY(RPPRINTER* p, bool draw)
{
    p->SETFONT(QStringLiteral("Arial"), m_points, false, false, false);
    const double h = rowHeight(p);
    const double cw = p->AVGCHARWIDTH();
    // A row is begun only when it ends above the page number.
    const double end = pageFooterTop(p);
    int k = 0;
    for (; nZeile <= aDaten.size(); ++nZeile) {
        // Returns before nZeile moves on, so this row becomes the first of the next page. With the
        // limit at 700 and a row height of 20, a row at 685 would end at 705 and has to wait.
        if (p->PROW() + h > end)
            return -1;
        double x = 0;
        const double y = p->PROW();
        const QStringList& row = aDaten.at(nZeile - 1);
        for (int j = 1; j <= aSpalten.size(); ++j) {
            const QVariantList& column = aSpalten.at(j - 1);
            const double w = column.value(1).toDouble() * cw;
            if (draw)
                drawBodyCell(p, y, x, x + w + cw, h, x + cw / 2, w, row.value(j - 1),
                             column.value(2).toInt(), k, j);
            // A cell takes its width plus one character: 10 characters of 6 units each move x on
            // by 66. The column that crosses the right edge is still drawn, the ones after it are
            // skipped.
            x += w + cw;
            if (x > p->PRINTAREAWIDTH())
                break;
        }
        p->PROW(y + h);
        ++k;
    }
    return -2;
}

RPTARRAYDATEN& RPTARRAYDATEN::PRINTHEADERKOPFZEILE(RPPRINTER* p, bool draw)
{
    const double unit = headingFont(p, m_points, false);
    const double half = p->AVGCHARWIDTH() / 2;
    const double h = rowHeight(p);
    const double y = p->PROW();
    double x = 0;
    for (const QVariantList& column : aSpalten) {
        const double w = column.value(1).toDouble() * unit;
        if (draw)
            drawHeadingCell(p, y, x, x + w + unit, h, x + half, w, column.value(0).toString());
        x += w + unit;
        if (x > p->PRINTAREAWIDTH())
            break;
    }
    p->PROW(y + h);
    return *this;
}

int RPTARRAYDATEN::PRINTEND(RPPRINTER*)
{
    // Drops the data, so nothing that reads columns or rows may follow.
    aSpalten.clear();
    aDaten.clear();
    return -1;
}

int RPTKONTENPLAN::PRINTPAGEHEADER(RPPRINTER* p, bool draw)
{
    // Notes the first row of this page; gotoPageStart reads it back from entry 0.
    recordPageStart({nZeile});
    if (draw)
        p->TEXTOUT(0, 0, QStringLiteral(" "));
    // The title block gives exactly the chart's two head lines.
    DRAWLISTENKOPF(p, draw, QStringLiteral("Kontenplan"), cTitel);
    PRINTHEADERKOPFZEILE(p, draw);
    return -1;
}
