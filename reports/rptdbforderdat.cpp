/*
 * Supplies the data side of a list over a prepared table server: cell values, column widths, font
 * size and the heading row. A column reads either the printed server's current record or a related
 * server, which is searched with a key joined from fields of that record. PRINTSTART positions the
 * server before measuring, because both measuring and page counting begin at the current record.
 * Measuring goes through the virtual cellText, so a subclass that changes a cell's text also
 * changes the column's width.
 */
#include "reports/rptdbforderdat.h"

#include "reports/reportcells.h"

#include "platform/table/dbserver.h"

RPTDBFORDERDAT::RPTDBFORDERDAT(QWidget* owner, bool lPreview, table::DBSERVER* server,
                               const QList<RelatedTable>& relations,
                               const std::optional<QString>& title,
                               const QList<OrderedColumn>& columns, bool lLandscape,
                               quint32 sumField, bool startAtCurrent)
    : ServerListReport(owner, lPreview, lLandscape, server), aRelationen(relations),
      nSummenFeld(sumField), lAbAktuell(startAtCurrent)
{
    // Copies at most four servers into the named members; slots without a relation stay null, and
    // their columns print blank.
    table::DBSERVER** relationSlots[] = {&oRelation1, &oRelation2, &oRelation3, &oRelation4};
    for (int i = 0; i < 4 && i < aRelationen.size(); ++i)
        *relationSlots[i] = aRelationen.at(i).server;
    cTitel = title ? *title : (oServer ? oServer->NAME() : QString());
    aSpalten = columns.isEmpty()
        ? QList<OrderedColumn>{{1, QStringLiteral("Feld1"), 20, 0}}
        : columns;
    setDocumentTitle(cTitel);
}

table::DBSERVER* RPTDBFORDERDAT::relation(int source) const
{
    switch (source) {
    case 1: return oRelation1;
    case 2: return oRelation2;
    case 3: return oRelation3;
    case 4: return oRelation4;
    default: return nullptr;
    }
}

RPTDBFORDERDAT::CellValue RPTDBFORDERDAT::fieldOf(table::DBSERVER* server, const QVariant& field)
{
    CellValue out;
    if (!server || !server->USED())
        return out;
    // A string is looked up as a field name, anything else is taken as a position from 1. A result
    // outside 1 to FCOUNT gives an empty value without a field definition.
    int position = field.typeId() == QMetaType::QString ? server->FIELDPOS(field.toString())
                                                        : field.toInt();
    if (position < 1 || position > server->FCOUNT())
        return out;
    out.value = server->FIELDGET(position);
    out.field = &server->fields().at(position - 1);
    return out;
}

QString RPTDBFORDERDAT::keyText(const QVariant& field)
{
    const CellValue v = fieldOf(oServer, field);
    return reportcells::plainText(v.value, v.field);
}

RPTDBFORDERDAT::CellValue RPTDBFORDERDAT::cellValue(const OrderedColumn& column)
{
    if (column.source == 0)
        return fieldOf(oServer, column.field);
    table::DBSERVER* related = relation(column.source);
    if (!related)
        return {};
    QString key;
    // The texts are joined without a separator in the order of keyFields, so they must match the
    // related server's current order: fields reading "A" and "12" seek "A12".
    for (const QVariant& f : aRelationen.at(column.source - 1).keyFields)
        key += keyText(f);
    related->SEEK(key);
    // A missing key leaves the server after its last record: blank values.
    return fieldOf(related, column.field);
}

int RPTDBFORDERDAT::PRINTSTART(RPPRINTER* p)
{
    if (!oServer)
        return -1; // nothing to print
    oServer->SUSPENDNOTIFICATION();
    nStartSatz = qint32(oServer->RECNO());
    // Without this move the list begins at the record the caller left current; the rows before it
    // are neither measured nor printed.
    if (!lAbAktuell)
        oServer->GOTOP();
    fitToPage(p);
    COUNTPAGES(p);
    return -1;
}

QString RPTDBFORDERDAT::cellText(const OrderedColumn& column, bool* number)
{
    const CellValue cell = cellValue(column);
    *number = reportcells::kindOf(cell.value) == reportcells::CellKind::Number;
    return reportcells::plainText(cell.value, cell.field);
}

void RPTDBFORDERDAT::fitToPage(RPPRINTER* p)
{
    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
    QList<double> widths, widest;
    QStringList captions;
    for (const OrderedColumn& column : aSpalten) {
        widths.append(column.width);
        captions.append(column.caption);
        widest.append(0);
    }
    // Remembered because measuring runs to the end. Returning here, not to the top, keeps a list
    // that starts at the current record on its first row.
    const quint32 start = oServer->RECNO();
    for (; !oServer->EoF(); oServer->SKIP(1)) {
        for (int j = 0; j < aSpalten.size(); ++j) {
            bool number = false;
            const QString text = cellText(aSpalten.at(j), &number);
            // Cells of related servers are searched here as well, so measuring costs one seek per
            // related column and row.
            widest[j] = std::max(widest.at(j), cellTextWidth(p, text, number ? 2 : 0));
        }
    }
    oServer->GOTO(start);
    m_points = fitColumns(p, widths, widest, captions, 10, true);
    for (int j = 0; j < aSpalten.size(); ++j)
        aSpalten[j].width = widths.at(j);
}

RPTDBFORDERDAT& RPTDBFORDERDAT::PRINTHEADERKOPFZEILE(RPPRINTER* p, bool draw)
{
    const double w = headingFont(p, m_points, true);
    const double h = rowHeight(p);
    const double r = p->PROW();
    if (draw) {
        const double d = p->AVGCHARWIDTH() / 2;
        double x = 0;
        for (const OrderedColumn& column : aSpalten) {
            const double c = column.width * w;
            drawHeadingCell(p, r, x, x + c + w, h, x + d, c, column.caption);
            x += c + w;
            if (x > p->PRINTAREAWIDTH())
                break;
        }
    }
    // Moves on in the dry run too, so the rows below start at the same height as in the printout.
    p->PROW(r + h);
    return *this;
}
