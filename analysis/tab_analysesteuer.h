#pragma once
// The tax-account page of the analysis window: the income-tax accounts of a
// year, booking by booking or compressed per text, and the VAT statement of
// a year, quarter or month; printed, exported and drilled down into the
// search window.
#include "analysis/tab_analyse.h"
#include "analysis/tax/steuer.h"

class TAB_ANALYSESTEUER : public TAB_ANALYSE, public PageShow, public PageReport {
    Q_OBJECT
public:
    explicit TAB_ANALYSESTEUER(TABDW_STANDARD* oOwner);

    void FILL_STEUERHG();
    void FILL_ZEITRAUM();
    void BERECHNUNG();
    void FILL_BBDATEN();
    void LISTBOXSELECT(QComboBox* control) override;
    void BUTTONCLICK(QAbstractButton* control) override;
    void FILEREPORT(bool lPreview) override;
    void SHOW() override;
    void PB_EXPORT();
    void CELLDOUBLECLICK(BBROWSER* grid) override;
    void SELECTBUCHDAT();

    // The choices as the computations read them.
    analysis::tax::SteuerWahl wahl() const;
    // The title and subtitle of the printed list.
    QString reportTitle() const;
    QString reportSubtitle() const;
    // How many computations ran (each reads the bookings).
    int computations() const { return m_computations; }

protected:
    void recompute() override;

private:
    QString listenart() const;

    QList<analysis::tax::EstZeile> m_est;
    QList<analysis::tax::MwstZeile> m_mwst;
    int m_computations = 0;
};
