#pragma once
// The page " KFZ-Kosten " of the analysis window: the cost overview or the
// fuel log of one vehicle, as a grid or as a chart read back from the grid.
// A change of vehicle or list type recomputes; a change of series or chart
// kind only redraws.
#include "analysis/tab_analyse.h"
#include "analysis/vehicle/kfzkosten.h"

#include <QHash>
#include <functional>

class TAB_ANALYSEKFZ : public TAB_ANALYSE, public PageShow, public PageReport {
public:
    explicit TAB_ANALYSEKFZ(TABDW_STANDARD* oOwner);

    KfzKosten KOSTEN;                  // of the last cost computation
    QList<QVariantList> BENZIN;        // the fuel log's rows, summary last

    void SHOW() override;
    virtual TAB_ANALYSEKFZ& BERECHNUNG();
    TAB_ANALYSEKFZ& FILL_BBDATEN();
    void LISTBOXSELECT(QComboBox* control) override;
    void BUTTONCLICK(QAbstractButton* control) override;
    void FILEREPORT(bool lPreview) override;
    // The export button's handler (the button itself is TAB_ANALYSE_FRM::PB_EXPORT).
    void PB_EXPORT();

    TAB_ANALYSEKFZ& FILL_GRAPHIK() override;
    // Builds and draws the chart of the selected series; answers its type
    // code: 1 bars, 13 columns, 20 a line, 0 none.
    int FILL_DATA();
    TAB_ANALYSEKFZ& DATABAR2();
    TAB_ANALYSEKFZ& DATACOLUMNBV();
    TAB_ANALYSEKFZ& SETGRAPHIK();
    TAB_ANALYSEKFZ& FILL_KONTOUG();

    // The selected list type ("K", "B"), vehicle key (HG + UG) and series code.
    QString listenArt() const;
    QString fahrzeug() const;
    QString reihe() const;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void recompute() override { BERECHNUNG().FILL_BBDATEN(); }

private:
    // The series whose rows AWERTE holds, and the chart rows of each series
    // drawn since the grid's rows last changed: a chart-kind change and a
    // repaint draw AWERTE again as it is, a change back to a series its
    // rows kept.
    QString m_rowsOfSeries;
    QHash<QString, QList<ChartRow>> m_rowsBySeries;
    // Puts the rows of `series` into AWERTE: those it holds or kept, else
    // `build`'s.
    void takeRows(const QString& series, const std::function<QList<ChartRow>()>& build);
};
