#pragma once
// The category page of the analysis window: actual values, plan values and
// plan against actual per category account, by month or by year, as a grid
// or a chart; printed, exported and drilled down into the search window.
// Year, range and period changes recompute the tables; every other choice
// only refills the grid or redraws the chart from the tables in memory.
#include "analysis/category/categorycharts.h"
#include "analysis/category/categoryview.h"
#include "analysis/spalten.h"
#include "analysis/tab_analyse.h"

#include <QDate>

class TAB_ANALYSESACHKONTO : public TAB_ANALYSE, public PageShow, public PageReport {
    Q_OBJECT
public:
    explicit TAB_ANALYSESACHKONTO(TABDW_STANDARD* oOwner);

    void SHOW() override;
    void BUTTONCLICK(QAbstractButton* control) override;
    void LISTBOXSELECT(QComboBox* control) override;

    void FILLZEITRAUM();
    void FILLHGDB();
    void SETANZEIGE();
    void BERECHNUNGMONAT();
    void BERECHNUNGJAHR();
    void FILL_BBDATEN();
    STD_GRAPHIKWIN& FILL_GRAPHIK() override;

    void FILEREPORT(bool lPreview) override;
    void CELLDOUBLECLICK(BBROWSER* grid) override;
    void SELECTBUCHDAT();
    void PB_EXPORT();

    // The proposed export name and the drill-down's date range of the view.
    QString exportName() const;
    std::pair<QDate, QDate> buchungsZeitraum() const;

    // Year memories of the two-year, all-years and year-sums views.
    QString cJahr1, cJahr2, cAbJahrMJ, cBisJahrMJ, cAbJahrJC, cBisJahrJC;

    const analysis::category::CategoryTables& tables() const { return m_t; }

    // How often each computation ran (each reads the tables).
    struct Rechnungen {
        int monat = 0;      // month tables
        int jahr = 0;       // yearly tables
        int budgetplan = 0; // budget plan list alone
    };
    const Rechnungen& rechnungen() const { return m_rechnungen; }

    analysis::category::GridChoices gridChoices() const;

protected:
    void recompute() override;

private:
    QString listenart() const;
    QString zeitraum() const;
    QString kindLetter() const;
    analysis::category::CategoryChoices choices() const;
    analysis::category::ChartChoices chartChoices() const;

    // The table-mode rule: forces the table where no chart is possible.
    bool tableForced(const QString& period) const;
    void applyTableRule(const QString& period);
    void chartNotice(const QString& period);
    void refusal(const QString& first, const QString& second);
    void selectCode(QComboBox* box, const QString& code);
    void selectYears(const QString& ab, const QString& bis);
    // The chart rows of the view, drawn on the page.
    analysis::category::CategoryChart drawChart();
    // "Summen eines Jahres" and the months read the month tables; they are
    // recomputed when they belong to another year than the one shown.
    bool monthTablesCurrent() const;

    analysis::category::CategoryTables m_t;
    Rechnungen m_rechnungen;
    QString m_jahr;       // the CB_JAHR item last acted on
    QString m_monatJahr;  // the year item the month tables were computed for
};
