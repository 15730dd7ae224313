/*
 * Prints the columns and items of a list view as a paged table. The constructor fills gaps in the
 * column list from the control and turns pixel widths into character counts. PRINTSTART then
 * widens or narrows the columns to suit the item texts, picks the font size and counts the pages.
 * The item number nEintrag, counted from 1, is the cursor that header, body and page counting
 * share. A column of width 0 stays in the list but is passed over in measuring and drawing.
 */
#include "reports/rptlistview.h"

#include "platform/ui/listview.h"

#include <QFontMetrics>

namespace {

// The control's alignment as the report's: right 2, centred 1, else left.
int reportAlignment(int listViewAlignment)
{
    // The two low bits hold the alignment in the list view's format value; the mask drops other
    // format flags that would otherwise match no case.
    switch (listViewAlignment & 0x3) {
    case LVCFMT_RIGHT: return 2;
    case LVCFMT_CENTER: return 1;
    default: return 0;
    }
}

} // namespace

RPTLISTVIEW::RPTLISTVIEW(QWidget* owner, bool lPreview, const QList<ListViewColumn>& columns,
                         LISTVIEW* listView, const QString& title, const QString& subtitle,
                         bool lLandscape)
    : RPTSTANDARD(owner, lPreview, lLandscape), aSpalten(columns), oListView(listView),
      cTitel(title), cUntertitel(subtitle)
{
    setDocumentTitle(cTitel);
    // Without a control the column list is emptied and itemCount gives 0, so the body ends at once
    // and the later code never reaches the null pointer.
    if (!oListView) {
        aSpalten.clear();
        return;
    }
    if (aSpalten.isEmpty())
        for (int n = 1; n <= oListView->COLUMNCOUNT(); ++n)
            aSpalten.append({QString(), 0, 0, n});
    // The control's widths are pixels of its font; the report counts average characters.
    const double charWidth = std::max(1, QFontMetrics(oListView->font()).averageCharWidth());
    for (ListViewColumn& entry : aSpalten) {
        LISTVIEWCOLUMN* column = entry.column.typeId() == QMetaType::QString
            ? oListView->GETCOLUMN(entry.column.toString())
            : oListView->GETCOLUMN(entry.column.toInt());
        if (!column) {
            // A column the control does not have prints nothing and takes no room.
            entry.width = 0;
            continue;
        }
        if (entry.caption.isEmpty())
            entry.caption = column->CAPTION();
        // A column 140 pixels wide in a font averaging 7 pixels per character becomes 20
        // characters.
        if (entry.width == 0)
            entry.width = column->WIDTH() / charWidth;
        // 0 means both left and not given, so a column passed as left still takes over a right or
        // centred alignment from the control.
        if (entry.alignment == 0)
            entry.alignment = reportAlignment(column->ALIGNMENT());
        // Stored last, after the column was found by number or name, because measuring and drawing
        // ask the items for their text by this name.
        entry.column = column->NAMESYM();
    }
}

int RPTLISTVIEW::itemCount() const
{
    return oListView ? oListView->ITEMCOUNT() : 0;
}

bool RPTLISTVIEW::dataRemain() const
{
    return nEintrag <= quint32(itemCount());
}

int RPTLISTVIEW::PRINTSTART(RPPRINTER* p)
{
    nEintrag = 1;
    fitToPage(p);
    COUNTPAGES(p);
    return -1;
}

void RPTLISTVIEW::fitToPage(RPPRINTER* p)
{
    // Columns left out take no part.
    QList<int> shown;
    // Holds indexes into aSpalten, so the fitted widths, which exist for shown columns only, can
    // be written back to the right entries.
    for (int j = 0; j < aSpalten.size(); ++j)
        if (aSpalten.at(j).width > 0)
            shown.append(j);
    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
    QList<double> widths, widest;
    QStringList captions;
    for (int j : shown) {
        widths.append(aSpalten.at(j).width);
        captions.append(aSpalten.at(j).caption);
        widest.append(0);
    }
    for (int i = 1; i <= itemCount(); ++i) {
        LISTVIEWITEM* item = oListView->GETITEMATTRIBUTES(i);
        if (!item)
            continue;
        for (int k = 0; k < shown.size(); ++k) {
            const ListViewColumn& entry = aSpalten.at(shown.at(k));
            widest[k] = std::max(widest.at(k),
                                 cellTextWidth(p, item->GETTEXT(entry.column.toString()), entry.alignment));
        }
    }
    m_points = fitColumns(p, widths, widest, captions, 10, true);
    for (int k = 0; k < shown.size(); ++k)
        aSpalten[shown.at(k)].width = widths.at(k);
}

int RPTLISTVIEW::PRINTEND(RPPRINTER*)
{
    aSpalten.clear();
    return -1;
}

int RPTLISTVIEW::PRINTPAGEHEADER(RPPRINTER* p, bool draw)
{
    // Notes the first item of the page; gotoPageStart reads the same value back to print from
    // there.
    recordPageStart({nEintrag});
    if (draw && !calculatorStyle())
        p->TEXTOUT(0, 0, QStringLiteral(" "));
    DRAWLISTENKOPF(p, draw, cTitel, cUntertitel);
    const double w = headingFont(p, m_points, true);
    const double h = rowHeight(p);
    const double r = p->PROW();
    if (draw) {
        const double bold = p->AVGCHARWIDTH();
        double x = 0;
        for (const ListViewColumn& entry : aSpalten) {
            // Left-out columns are skipped before x moves, so they leave no gap. The body does the
            // same, which keeps headings above their cells.
            if (entry.width <= 0)
                continue;
            const double c = entry.width * w;
            // Talvero's boxes reach the bold font's character width past the text.
            const double right = calculatorStyle() ? x + c + bold : x + c + w;
            drawHeadingCell(p, r, x, right, h, x + bold / 2, c, entry.caption);
            x += c + w;
            if (x > p->PRINTAREAWIDTH())
                break;
        }
    }
    p->PROW(r + h);
    return -1;
}

int RPTLISTVIEW::PRINTPAGEBODY(RPPRINTER* p, bool draw)
{
    p->SETFONT(QStringLiteral("Arial"), m_points, false, false, false);
    const double h = rowHeight(p);
    const double w = p->AVGCHARWIDTH();
    const quint32 n = quint32(itemCount());
    int k = 0;
    while (true) {
        // Tested before the room on the page, so a list whose last item fills the page ends with
        // -2 and causes no empty extra page.
        if (nEintrag > n)
            return -2;
        // Keeps room for a second row height below the row. With a print length of 10 and rows of
        // 0.2, a row is placed only while PROW is below 9.6.
        if (p->PROW() + 2 * h >= p->PRINTAREALENGTH())
            return -1;
        const double v = p->PROW();
        if (draw) {
            // An index without an item leaves an empty row.
            if (LISTVIEWITEM* item = oListView->GETITEMATTRIBUTES(int(nEintrag))) {
                double x = 0;
                // j counts left-out columns too, so it is the column's place in aSpalten, while k
                // starts at 0 on each page.
                for (int j = 1; j <= aSpalten.size(); ++j) {
                    const ListViewColumn& entry = aSpalten.at(j - 1);
                    if (entry.width <= 0)
                        continue;
                    const double c = entry.width * w;
                    drawBodyCell(p, v, x, x + c + w, h, x + w / 2, c,
                                 item->GETTEXT(entry.column.toString()), entry.alignment, k, j);
                    x += c + w;
                    if (x > p->PRINTAREAWIDTH())
                        break;
                }
            }
        }
        p->PROW(v + h);
        ++k;
        // Position and item number advance without drawing as well, which gives the dry run the
        // same page breaks as the printout.
        ++nEintrag;
    }
}
