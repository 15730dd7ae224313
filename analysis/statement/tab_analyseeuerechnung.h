#pragma once
// The page " EÜ-Rechnung " of the analysis window: the income-surplus
// statement of the business or the household accounts for one year (sums or
// months) or over years, the depreciation list and the inventory list of a
// year. A change of list type, account kind, period or year recomputes; the
// decimals and "nur HG"/"mit UG" only refill the grid.
#include "analysis/spalten.h"
#include "analysis/statement/afaliste.h"
#include "analysis/statement/guv.h"
#include "analysis/tab_analyse.h"

#include <QHash>

class TAB_ANALYSEEÜRECHNUNG : public TAB_ANALYSE, public PageShow, public PageReport {
public:
    explicit TAB_ANALYSEEÜRECHNUNG(TABDW_STANDARD* oOwner);

    QList<AfaZeile> AAFALISTE;
    GuvTabelle AERGEBNIS;       // by month of one year
    GuvTabelle AERGEBNISJAHRE;  // over the years of the range

    void SHOW() override;
    TAB_ANALYSEEÜRECHNUNG& SETLISTENART();
    // The year boxes of the period: one year, or a range for "Jahre".
    using TAB_ANALYSE::SETJAHRESWERTE;
    TAB_ANALYSEEÜRECHNUNG& SETJAHRESWERTE();
    virtual TAB_ANALYSEEÜRECHNUNG& BERECHNUNG();
    TAB_ANALYSEEÜRECHNUNG& FILL_BBDATEN();
    void LISTBOXSELECT(QComboBox* control) override;
    void BUTTONCLICK(QAbstractButton* control) override;
    void FILEREPORT(bool lPreview) override;
    // The export button's handler (the button itself is TAB_ANALYSE_FRM::PB_EXPORT).
    void PB_EXPORT();

    // The codes of the selected list type ("EÜ", "A", "I"), account kind and period.
    QString listenArt() const;
    QString kontenArt() const;
    QString zeitraum() const;

protected:
    void recompute() override { BERECHNUNG().FILL_BBDATEN(); }

private:
    // True when the box's value differs from the one seen last.
    bool wertGeaendert(const QComboBox* box) const;
    void jahreMerken();

    QHash<const QComboBox*, QString> m_jahre;
};
