/*
 * Prints an array of typed values as a table, choosing each cell's format by the kind of its value
 * and not by the type its column declares. PRINTSTART settles the font size in nFont and the
 * column widths in aBreite, then has the pages counted; header and body only read these results,
 * so they must not run before it. A column lists name, type, width in characters and decimals,
 * with an optional text alignment at index 5. The body goes on from nZeile on each page.
 */
#include "reports/rptbarray.h"

#include "reports/reportcells.h"

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"

namespace colors = print::colors;
using reportcells::CellKind;

RPTBARRAY::RPTBARRAY(QWidget* owner, bool lPreview, const QList<QVariantList>& aSpalten_,
                     const QList<QVariantList>& aDaten_, const QString& cTitel_,
                     const QString& cText_, bool lLandscape, bool lNachkomma_)
    : RPTSTANDARD(owner, lPreview, lLandscape),
      aSpalten(aSpalten_), aDaten(aDaten_), nFont(9), cTitel(cTitel_), cText(cText_),
      lNachkomma(lNachkomma_)
{
    setDocumentTitle(cTitel);
}

// Gives the size to start from; PRINTSTART may go lower. 20 columns start at 8 points, or at 6
// with nachkomma, while up to 14 columns start at 9 either way.
int RPTBARRAY::fontSizeFor(int n, bool nachkomma)
{
    if (n >= 22)
        return nachkomma ? 5 : 7;
    if (n >= 20)
        return nachkomma ? 6 : 8;
    if (n >= 17)
        return nachkomma ? 7 : 9;
    if (n >= 15)
        return nachkomma ? 8 : 9;
    return 9;
}

QString RPTBARRAY::cellText(const QVariant& value, int decimals)
{
    switch (reportcells::kindOf(value)) {
    case CellKind::Number: {
        QString picture = QStringLiteral("999,999,999");
        // Two decimals give the picture "999,999,999.99"; zero or a negative count leaves out the
        // decimal point.
        if (decimals > 0)
            picture += QLatin1Char('.') + QString(decimals, QLatin1Char('9'));
        return rt::pictureText(reportcells::numberOf(value), picture);
    }
    case CellKind::Date:
        return rt::DTOC(value.toDate());
    case CellKind::Text:
        return value.toString();
    // Logicals and invalid values print as an empty cell, unlike in reportcells::plainText, which
    // writes ".T." or ".F.".
    case CellKind::Other:
        break;
    }
    return {};
}

QVariant RPTBARRAY::cell(int row, int column) const
{
    // Row and column count from 1. A row outside the data, or a cell missing from a short row,
    // gives an invalid value.
    if (row < 1 || row > aDaten.size())
        return {};
    return aDaten.at(row - 1).value(column - 1);
}

int RPTBARRAY::decimalsOf(int column) const
{
    // A column without a fourth entry has 0 decimals. The column number itself must be valid, as
    // at() requires an existing index.
    return aSpalten.at(column - 1).value(3).toInt();
}

void RPTBARRAY::gotoPageStart(const QVariantList& entry)
{
    // Sets the body back to the first row of a page, as PRINTPAGEHEADER recorded it.
    nZeile = entry.value(0).toUInt();
}

int RPTBARRAY::PRINTSTART(RPPRINTER* p)
{
    nZeile = 1;
    nFont = quint32(fontSizeFor(aSpalten.size(), lNachkomma));
    // Every column holds its widest text; a row still too wide for the page
    // after the narrowing is printed a point smaller, and so on.
    while (true) {
        // Measured anew in each round, because the text widths change with nFont.
        const QList<double> minimum = columnMinimum(p);
        p->SETFONT(QStringLiteral("Arial"), nFont, false, false, false);
        const double w = p->AVGCHARWIDTH();
        aBreite.clear();
        // Turns the declared characters into device units: 12 characters of 5 units give 60,
        // raised to 75 if the widest text needs 75.
        for (int j = 0; j < aSpalten.size(); ++j)
            aBreite.append(std::max(aSpalten.at(j).value(2).toDouble() * w, minimum.at(j)));
        if (TESTANPASSEN(p))
            SPALTEANPASSENMIN(p);
        // Stops once the row fits or the smallest size is reached. At that size a table may still
        // be too wide, and header and body then leave out the columns past the right edge.
        if (!TESTANPASSEN(p) || nFont <= smallestPoints)
            break;
        --nFont;
    }
    // The dry run counts rows of the font chosen.
    COUNTPAGES(p);
    return -1;
}

// The least width of a column is the larger of its caption and its widest cell text. All rows are
// measured, so each call costs rows times columns. The font is left at nFont without the style
// flags used for the captions.
QList<double> RPTBARRAY::columnMinimum(RPPRINTER* p) const
{
    QList<double> minimum;
    p->SETFONT(QStringLiteral("Arial"), nFont, true, true, false);
    for (const QVariantList& column : aSpalten)
        minimum.append(p->GETTEXTLENGTH(column.value(0).toString()));
    p->SETFONT(QStringLiteral("Arial"), nFont, false, false, false);
    for (int j = 1; j <= aSpalten.size(); ++j) {
        const QVariantList& column = aSpalten.at(j - 1);
        for (int r = 1; r <= aDaten.size(); ++r) {
            const QVariant v = cell(r, j);
            // Blanks a character field keeps at its end take no room on the left.
            int alignment = column.size() > 5 ? std::clamp(column.at(5).toInt(), 0, 2) : 0;
            // The value's kind overrides the column's alignment, as in PRINTPAGEBODY. Both places
            // must agree, or a text would be measured for one alignment and printed with another.
            if (reportcells::kindOf(v) == CellKind::Number)
                alignment = 2;
            else if (reportcells::kindOf(v) == CellKind::Date)
                alignment = 1;
            minimum[j - 1] = std::max(minimum.at(j - 1), cellTextWidth(p, cellText(v, decimalsOf(j)), alignment));
        }
    }
    return minimum;
}

// Returns true when the columns do not fit, so true means narrowing is needed. A gap of one
// character is added to each column: widths 100 and 150 with 5 units a character need 260. The
// character width comes from the font now set, so callers set nFont's font first.
bool RPTBARRAY::TESTANPASSEN(RPPRINTER* p) const
{
    const double w = p->AVGCHARWIDTH();
    double sum = 0;
    for (double c : aBreite) {
        sum += c + w;
        if (sum > p->PRINTAREAWIDTH())
            return true;
    }
    return false;
}

// Takes half a character from each wide column in turn until the row fits or no column is more
// than one character above its minimum. With 6 units a character and a minimum of 40, a width of
// 50 goes to 47 and then 44, where it stops because 44 is not above 46. No column ends below its
// minimum this way.
RPTBARRAY& RPTBARRAY::SPALTEANPASSENMIN(RPPRINTER* p)
{
    const QList<double> minimum = columnMinimum(p);
    p->SETFONT(QStringLiteral("Arial"), nFont, false, false, false);
    const double w = p->AVGCHARWIDTH();
    const double h = w / 2;
    bool done = false;
    while (!done) {
        // A pass that narrows nothing leaves this true, which ends the loop even if the row is
        // still too wide.
        done = true;
        for (int j = 0; j < aBreite.size(); ++j) {
            if (aBreite[j] > minimum[j] + w) {
                aBreite[j] -= h;
                done = false;
            }
            if (!TESTANPASSEN(p)) {
                done = true;
                break;
            }
        }
    }
    return *this;
}

int RPTBARRAY::PRINTPAGEHEADER(RPPRINTER* p, bool draw)
{
    // Kept for the body, which places right-aligned texts differently when there is an export
    // object.
    lExport = p->OEXPORT() != nullptr;
    recordPageStart({nZeile});
    if (draw)
        p->TEXTOUT(0, 0, QStringLiteral(" "));
    DRAWLISTENKOPF(p, draw, cTitel, cText);
    PRINTHEADERKOPFZEILE(p, draw);
    return -1;
}

RPTBARRAY& RPTBARRAY::PRINTHEADERKOPFZEILE(RPPRINTER* p, bool draw)
{
    // aBreite already holds device units, so this unit serves only as the gap between columns.
    const double w = headingFont(p, nFont, true);
    const double rh = rowHeight(p);
    const double y = p->PROW();
    double x = 0;
    for (int j = 0; j < aBreite.size(); ++j) {
        const double c = aBreite.at(j);
        if (draw)
            drawHeadingCell(p, y, x, x + c + w, rh, x, c, aSpalten.at(j).value(0).toString());
        x += c + w;
        if (x > p->PRINTAREAWIDTH())
            break;
    }
    p->PROW(y + rh);
    return *this;
}

int RPTBARRAY::PRINTPAGEBODY(RPPRINTER* p, bool draw)
{
    p->SETFONT(QStringLiteral("Arial"), nFont, false, false, false);
    const double rh = rowHeight(p);
    const double w = p->AVGCHARWIDTH();
    const double end = pageFooterTop(p);
    int k = 0;
    while (nZeile <= quint32(aDaten.size())) {
        // The row that no longer fits is left for the next page, as nZeile has not moved yet.
        if (p->PROW() + rh > end)
            return -1;
        double x = 0;
        const double y = p->PROW();
        for (int j = 1; j <= aBreite.size(); ++j) {
            const double c = aBreite.at(j - 1);
            const QVariant v = cell(int(nZeile), j);
            const QVariantList& column = aSpalten.at(j - 1);
            QString text;
            int alignment = 0;
            double inset = w / 2;
            switch (reportcells::kindOf(v)) {
            case CellKind::Number:
                text = cellText(v, decimalsOf(j));
                alignment = 2;
                break;
            case CellKind::Date:
                text = cellText(v, 0);
                alignment = 1;
                inset = 0;
                break;
            case CellKind::Text:
                text = v.toString();
                if (column.size() > 5) {
                    // Left- and right-aligned texts keep off the cell edge, centred
                    // ones need not; never the inset of the cell before.
                    alignment = std::clamp(column.at(5).toInt(), 0, 2);
                    inset = alignment == 1 ? 0 : w / 2;
                }
                break;
            case CellKind::Other:
                break; // printed empty
            }
            // Without draw the rows are stepped through in the same way, so a dry run breaks pages
            // where the printing does.
            if (draw) {
                // k counts the rows of this page from 0, so the shading starts afresh on each
                // page. It is painted before the text, which it would otherwise cover.
                if (cellShaded(k, j))
                    p->DRAWTEXT(y, x, QString(), rh, c, 0, colors::lightGrey());
                // An export receives the alignment itself. Elsewhere the starting point is worked
                // out from the text length: with x 100, c 60, inset 3 and a text 40 long, it
                // starts at 117 and ends at 157, one inset before the column width ends.
                if (alignment == 2 && lExport)
                    p->DRAWTEXT(y, x + inset, text, rh, c, 2);
                else if (alignment == 2)
                    p->DRAWTEXT(y, x + c - inset - p->GETTEXTLENGTH(text), text, rh, c, 0);
                else
                    p->DRAWTEXT(y, x + inset, text, rh, c, alignment);
                // The frame includes the gap of one character, so it ends exactly where the next
                // cell begins.
                if (lGitter)
                    p->DRAWRECTANGLE(y, x, y + rh, x + c + w, 0, 0, colors::black(),
                                     print::PrinterDevice::FILL_NONE);
            }
            x += c + w;
            if (x > p->PRINTAREAWIDTH())
                break;
        }
        p->PROW(y + rh);
        ++k;
        ++nZeile;
    }
    return -2;
}

int RPTBARRAY::PRINTEND(RPPRINTER*)
{
    // Both lists are emptied, so cell() yields only invalid values from here on.
    aSpalten.clear();
    aDaten.clear();
    return -1;
}
