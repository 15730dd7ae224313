#pragma once
// What a list view shows as a paged list: its columns with their captions,
// widths and alignments and its items in the control's order. Shared with
// Talvero, so it includes nothing of Velkaro but the report base.
#include "reports/rptstandard.h"

#include <QList>
#include <QString>
#include <QVariant>

class LISTVIEW;

// A printed column: caption ("" the control's), width in average characters
// of Arial 10 (0 the control's; a column the control shows 0 wide is left
// out), alignment 0 left, 1 centred, 2 right (0 the control's), and the list
// view's column by number (from 1) or name; construction puts its name here.
struct ListViewColumn {
    QString caption;
    double width = 0;
    int alignment = 0;
    QVariant column;
};

class RPTLISTVIEW : public RPTSTANDARD {
public:
    // An empty column list prints every column of the list view.
    RPTLISTVIEW(QWidget* owner, bool lPreview, const QList<ListViewColumn>& aSpalten,
                LISTVIEW* oListView, const QString& cTitel = QStringLiteral("Datenliste"),
                const QString& cUntertitel = {}, bool lLandscape = false);

    int PRINTSTART(RPPRINTER* printer) override;
    int PRINTPAGEHEADER(RPPRINTER* printer, bool draw) override;
    int PRINTPAGEBODY(RPPRINTER* printer, bool draw) override;
    int PRINTEND(RPPRINTER* printer) override;

    QList<ListViewColumn> aSpalten;
    LISTVIEW* oListView = nullptr;
    quint32 nEintrag = 1;
    QString cTitel;
    QString cUntertitel;

protected:
    void countStart() override { nEintrag = 1; }
    bool dataRemain() const override;
    void countEnd() override { nEintrag = 1; }
    void gotoPageStart(const QVariantList& entry) override { nEintrag = entry.value(0).toUInt(); }

private:
    int itemCount() const;
    // Columns as wide as their widest items; the font that fits them.
    void fitToPage(RPPRINTER* printer);
    double m_points = 10;
};
