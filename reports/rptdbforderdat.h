#pragma once
// The list report over an open table server as its owner prepared it (order,
// scope, filter), from the first or from the current record, with columns
// from the server itself or from up to four related servers searched afresh
// for every cell. Subclasses draw the page header and body.
#include "reports/serverlistreport.h"

#include "platform/rt/money.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace table {
class DBSERVER;
struct FieldDef;
} // namespace table

// A related server and the one to three fields of the printed server (by
// position or name) whose texts, joined, are sought in its current order.
struct RelatedTable {
    table::DBSERVER* server = nullptr;
    QVariantList keyFields;
};

// A printed column: the field (position or name) in its source, the caption,
// the width in average characters of Arial 10 and the source: 0 the printed
// server, 1 to 4 the related servers.
struct OrderedColumn {
    QVariant field;
    QString caption;
    double width = 0;
    int source = 0;
};

class RPTDBFORDERDAT : public ServerListReport {
public:
    // title: unset gives the printed server's name; columns: empty gives the
    // one column {1, "Feld1", 20, 0}.
    RPTDBFORDERDAT(QWidget* owner, bool lPreview, table::DBSERVER* server,
                   const QList<RelatedTable>& aRelationen = {},
                   const std::optional<QString>& cTitel = std::nullopt,
                   const QList<OrderedColumn>& aSpalten = {}, bool lLandscape = false,
                   quint32 nSummenFeld = 0, bool lAbAktuell = false);

    int PRINTSTART(RPPRINTER* printer) override;
    RPTDBFORDERDAT& PRINTHEADERKOPFZEILE(RPPRINTER* printer, bool draw);

    table::DBSERVER* oRelation1 = nullptr;
    table::DBSERVER* oRelation2 = nullptr;
    table::DBSERVER* oRelation3 = nullptr;
    table::DBSERVER* oRelation4 = nullptr;
    QString cTitel;
    QList<OrderedColumn> aSpalten;
    QList<RelatedTable> aRelationen;
    Money nSumme;
    quint32 nSummenFeld = 0;
    bool lAbAktuell = false;

protected:
    // A cell's value and the field it came from (null when none).
    struct CellValue {
        QVariant value;
        const table::FieldDef* field = nullptr;
    };
    // The value of a column for the current row: the printed server's field,
    // or the related server's field found under the row's key.
    CellValue cellValue(const OrderedColumn& column);
    // The related server of source 1 to 4; null when there is none.
    table::DBSERVER* relation(int source) const;
    // Text of a field of the printed server, by position or name.
    QString keyText(const QVariant& field);
    static CellValue fieldOf(table::DBSERVER* server, const QVariant& field);
    // The printed text of a column for the current row; `number` tells
    // whether it is numeric.
    virtual QString cellText(const OrderedColumn& column, bool* number);
    // The size of the columns' font: 10 points unless the columns need a
    // smaller one to fit the page.
    double m_points = 10;


private:
    // Columns as wide as their widest texts from the first printed row to
    // the end; the font that fits them.
    void fitToPage(RPPRINTER* printer);
};
