#pragma once
// The records of an open table server as a paged list, from its first record
// in the current order to the end, one column per entry of a field list.
#include "reports/serverlistreport.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace table {
class DBSERVER;
}

class RPTDBFDATEN : public ServerListReport {
public:
    // A field entry: {position in the table (from 1), caption ("" the field's
    // name), width in characters (0: from the data), further elements ignored}.
    // title unset: the server's name; an empty field list: {1, "", 0}.
    RPTDBFDATEN(QWidget* owner, bool lPreview, table::DBSERVER* server,
                const std::optional<QString>& cTitel = std::nullopt,
                const QList<QVariantList>& aFelder = {}, bool lLandscape = false);

    // Completes empty captions and zero widths from the server's current record.
    void SETFELDER();

    int PRINTSTART(RPPRINTER* printer) override;
    int PRINTPAGEHEADER(RPPRINTER* printer, bool draw) override;
    int PRINTPAGEBODY(RPPRINTER* printer, bool draw) override;

    QString cTitel;
    QList<QVariantList> aFelder;

private:
    // The value of field `position` of the current record without a picture;
    // `number` tells whether it is numeric.
    QString fieldText(int position, bool* number = nullptr) const;
    // Columns as wide as their widest values from the current record to the
    // end; the font that fits them.
    void fitToPage(RPPRINTER* printer);
    double m_points = 10;
};
