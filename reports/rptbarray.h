#pragma once
// The list report over the two arrays behind a grid page: one printed row per
// data row, one column per column definition, typed cells, the font size
// chosen by the number of columns and the columns narrowed to the page width.
#include "reports/rptstandard.h"

#include <QList>
#include <QString>
#include <QVariantList>

class RPTBARRAY : public RPTSTANDARD {
public:
    // A column definition: {heading, type letter, width in characters,
    // decimals, (unused), [alignment of text cells: 0 left, 1 centred, 2 right]}.
    // A row: one cell per column (number, QDate or text).
    RPTBARRAY(QWidget* owner, bool lPreview, const QList<QVariantList>& aSpalten,
              const QList<QVariantList>& aDaten,
              const QString& cTitel = QStringLiteral("Datenliste"), const QString& cText = {},
              bool lLandscape = false, bool lNachkomma = false);

    int PRINTSTART(RPPRINTER* printer) override;
    int PRINTPAGEHEADER(RPPRINTER* printer, bool draw) override;
    int PRINTPAGEBODY(RPPRINTER* printer, bool draw) override;
    int PRINTEND(RPPRINTER* printer) override;

    RPTBARRAY& PRINTHEADERKOPFZEILE(RPPRINTER* printer, bool draw);
    // True when the columns do not fit the printable width.
    bool TESTANPASSEN(RPPRINTER* printer) const;
    // Narrows columns half a character at a time until the row fits or no
    // column can shrink any more; none below its widest text.
    RPTBARRAY& SPALTEANPASSENMIN(RPPRINTER* printer);

    // The list font's size for n columns.
    static int fontSizeFor(int columns, bool lNachkomma);
    // The printed text of a cell in a column with that many decimals; a
    // number beyond the picture whole.
    static QString cellText(const QVariant& value, int decimals);

    QList<QVariantList> aSpalten;
    QList<QVariantList> aDaten;
    QList<double> aBreite; // printed width of each column, inches
    quint32 nZeile = 1;
    quint32 nFont = 9;
    QString cTitel;
    QString cText;
    bool lNachkomma = false;

protected:
    void countStart() override { nZeile = 1; }
    bool dataRemain() const override { return nZeile <= quint32(aDaten.size()); }
    void countEnd() override { nZeile = 1; }
    void gotoPageStart(const QVariantList& entry) override;

private:
    // What each column's widest text takes at nFont: its cells in the body
    // font, its heading in the heading font.
    QList<double> columnMinimum(RPPRINTER* printer) const;
    QVariant cell(int row, int column) const;
    int decimalsOf(int column) const;
};
