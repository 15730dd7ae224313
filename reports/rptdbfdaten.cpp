/*
 * Prints the records of a table server as a list, from the first record in its current order to
 * the end. The constructor completes the field list; PRINTSTART then goes to the top, measures the
 * values to set column widths and font size, and has the pages counted. Header and body share
 * those widths and m_points. The server's current record is the row cursor, so the body moves it
 * on whether or not it draws.
 */
#include "reports/rptdbfdaten.h"

#include "reports/reportcells.h"

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/table/dbserver.h"

namespace colors = print::colors;

RPTDBFDATEN::RPTDBFDATEN(QWidget* owner, bool lPreview, table::DBSERVER* server,
                         const std::optional<QString>& title, const QList<QVariantList>& fields,
                         bool lLandscape)
    : ServerListReport(owner, lPreview, lLandscape, server)
{
    cTitel = title ? *title : (oServer ? oServer->NAME() : QString());
    aFelder = fields.isEmpty() ? QList<QVariantList>{{1, QString(), 0}} : fields;
    SETFELDER();
    setDocumentTitle(cTitel);
}

QString RPTDBFDATEN::fieldText(int position, bool* number) const
{
    if (number)
        *number = false;
    // Positions run from 1 to FCOUNT while fields() counts from 0. Anything outside gives an empty
    // text with number left false, so the cell stays blank.
    if (!oServer || !oServer->USED() || position < 1 || position > oServer->FCOUNT())
        return {};
    const QVariant value = oServer->FIELDGET(position);
    if (number)
        *number = reportcells::kindOf(value) == reportcells::CellKind::Number;
    return reportcells::plainText(value, &oServer->fields().at(position - 1));
}

void RPTDBFDATEN::SETFELDER()
{
    for (QVariantList& entry : aFelder) {
        // Pads short entries so that at(1) and at(2) below are valid: {3} becomes {3, "", 0},
        // which then gets its caption and width from the server.
        while (entry.size() < 3)
            entry.append(entry.size() == 1 ? QVariant(QString()) : QVariant(0));
        const int position = entry.at(0).toInt();
        if (entry.at(1).toString().isEmpty() && oServer)
            entry[1] = oServer->FIELDNAME(position);
        if (entry.at(2).toDouble() == 0) {
            // The record current now, not the widest value.
            entry[2] = int(std::max(entry.at(1).toString().size(), fieldText(position).size()));
        }
    }
}

int RPTDBFDATEN::PRINTSTART(RPPRINTER* p)
{
    if (!oServer)
        return -1;
    oServer->SUSPENDNOTIFICATION();
    // Has to be read before GOTOP, which moves the server off the record it stood on.
    nStartSatz = qint32(oServer->RECNO());
    oServer->GOTOP();
    fitToPage(p);
    COUNTPAGES(p);
    return -1;
}

void RPTDBFDATEN::fitToPage(RPPRINTER* p)
{
    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
    QList<double> widths, widest;
    QStringList captions;
    for (const QVariantList& entry : aFelder) {
        widths.append(entry.at(2).toDouble());
        captions.append(entry.at(1).toString());
        widest.append(0);
    }
    // The measuring loop runs to the end of the table, so the position is put back afterwards;
    // otherwise the page count would find no rows.
    const quint32 start = oServer->RECNO();
    for (; !oServer->EoF(); oServer->SKIP(1)) {
        for (int j = 0; j < aFelder.size(); ++j) {
            bool number = false;
            const QString text = fieldText(aFelder.at(j).at(0).toInt(), &number);
            // Numbers are measured with alignment 2, the same value the body passes when it draws
            // them, so measured and printed cells agree.
            widest[j] = std::max(widest.at(j), cellTextWidth(p, text, number ? 2 : 0));
        }
    }
    oServer->GOTO(start);
    m_points = fitColumns(p, widths, widest, captions, 10, false);
    // The widths stay character counts, not lengths: header and body each multiply them by the
    // unit of the font they have set.
    for (int j = 0; j < aFelder.size(); ++j)
        aFelder[j][2] = widths.at(j);
}

int RPTDBFDATEN::PRINTPAGEHEADER(RPPRINTER* p, bool draw)
{
    recordPageStart({oServer ? oServer->RECNO() : 0u});
    if (draw)
        p->TEXTOUT(0, 0, QStringLiteral(" "));
    p->PROW(0);
    const double width = p->PRINTAREAWIDTH();

    const auto& nameOf = reportEnvironment().clientName;
    const QString client = nameOf ? nameOf() : QString();
    p->SETFONT(QStringLiteral("Arial"), 10, true, false, false);
    if (draw)
        p->DRAWTEXT(0, 0, client, rowHeight(p));
    // Room for the client at the left and the date at the right; measured only.
    const double reserve = p->GETTEXTLENGTH(client + QStringLiteral("Reserve  Datum: 31.12.2005"));

    double titleWidth = 0;
    // Takes the first size at which the title fits beside the reserve. With a width of 7.5 and a
    // reserve of 3, a title measuring 5 at 14 points is tried again at 12, where 4.5 or less is
    // accepted. At 10 points the loop ends even if the title is still too wide.
    for (int points : {14, 12, 10}) {
        p->SETFONT(QStringLiteral("Arial"), points, true, true, false);
        titleWidth = p->GETTEXTLENGTH(cTitel);
        if (titleWidth <= width - reserve)
            break;
    }
    if (draw)
        p->DRAWTEXT(0, (width - titleWidth) / 2, cTitel, rowHeight(p));

    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
    const QString date = QStringLiteral("Datum: ") + rt::DTOC(rt::Today());
    if (draw)
        p->DRAWTEXT(0, width - p->GETTEXTLENGTH(date), date);
    // Measured in the regular 10 point font set above, so the column heads start at the same
    // height whichever title size was chosen.
    p->PROW(3 * p->AVGCHARHEIGHT());

    // Column heads: always framed grey boxes.
    const double unit = headingFont(p, m_points, false);
    const double bold = p->AVGCHARWIDTH();
    const double h = rowHeight(p);
    const double y = p->PROW();
    double x = 0;
    for (const QVariantList& entry : aFelder) {
        const double w = entry.at(2).toDouble() * unit;
        if (draw) {
            p->DRAWRECTANGLE(y, x, y + h, x + w + bold, 0, 0, colors::black(),
                             print::PrinterDevice::FILL_SOLID, colors::lightGrey());
            p->DRAWTEXT(y, x + bold / 2, entry.at(1).toString(), h, w, 1);
        }
        x += w + unit;
        // Tested after drawing, so the column that crosses the right edge is still drawn and the
        // ones after it are left out. The body breaks in the same way.
        if (x > width)
            break;
    }
    p->PROW(y + h);
    return -1;
}

int RPTDBFDATEN::PRINTPAGEBODY(RPPRINTER* p, bool draw)
{
    p->SETFONT(QStringLiteral("Arial"), m_points, false, false, false);
    const double h = rowHeight(p);
    const double cw = p->AVGCHARWIDTH();
    const double end = pageFooterTop(p);
    int k = 0;
    // A row is started only if its full height ends above the page footer.
    while (oServer && !oServer->EoF() && p->PROW() + h <= end) {
        double x = 0;
        const double y = p->PROW();
        for (int j = 1; j <= aFelder.size(); ++j) {
            const QVariantList& entry = aFelder.at(j - 1);
            bool number = false;
            const QString text = fieldText(entry.at(0).toInt(), &number);
            const double w = entry.at(2).toDouble() * cw;
            if (draw)
                drawBodyCell(p, y, x, x + w + cw, h, x + cw / 2, w, text, number ? 2 : 0, k, j);
            x += w + cw;
            if (x > p->PRINTAREAWIDTH())
                break;
        }
        p->PROW(y + h);
        ++k;
        oServer->SKIP(1);
    }
    // -2 reports that the records are used up, -1 that rows remain for another page. Testing after
    // the loop means a table ending exactly at the page bottom asks for no further page.
    return !oServer || oServer->EoF() ? -2 : -1;
}
