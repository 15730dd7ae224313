#pragma once
// The list report over rows of ready-made texts under a caller's column list,
// everything but the page header; its subclasses are the chart of accounts
// and the voucher report.
#include "reports/rptstandard.h"

#include <QList>
#include <QString>
#include <QVariantList>

class RPTARRAYDATEN : public RPTSTANDARD {
public:
    // A column: {caption, width in characters, alignment 0 left, 1 centred,
    // 2 right}. A row: one text per column; further cells are ignored.
    RPTARRAYDATEN(QWidget* owner, bool lPreview, const QList<QVariantList>& aSpalten,
                  const QList<QStringList>& aDaten,
                  const QString& cTitel = QStringLiteral("Datenliste"), bool lLandscape = false);

    int PRINTSTART(RPPRINTER* printer) override;
    int PRINTPAGEBODY(RPPRINTER* printer, bool draw) override;
    int PRINTEND(RPPRINTER* printer) override;
    // The line of column heads at PROW; PROW below it afterwards.
    RPTARRAYDATEN& PRINTHEADERKOPFZEILE(RPPRINTER* printer, bool draw);

    QList<QVariantList> aSpalten;
    QList<QStringList> aDaten;
    qint32 nZeile = 1;
    QString cTitel;

protected:
    // Columns as wide as their widest texts; the font that fits them.
    void fitToPage(RPPRINTER* printer);
    double m_points = 10;
    void countStart() override { nZeile = 1; }
    bool dataRemain() const override { return nZeile <= aDaten.size(); }
    void countEnd() override { nZeile = 1; }
    void gotoPageStart(const QVariantList& entry) override { nZeile = entry.value(0).toInt(); }
};

// The chart of accounts of the three account-plan pages.
class RPTKONTENPLAN : public RPTARRAYDATEN {
public:
    using RPTARRAYDATEN::RPTARRAYDATEN;
    int PRINTPAGEHEADER(RPPRINTER* printer, bool draw) override;

protected:
    QString fileTitle() const override { return QStringLiteral("Kontenplan"); }
};
