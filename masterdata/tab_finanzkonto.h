#pragma once
// The finance-account page: groups, their accounts and the accounts'
// interest terms in three grids with their fields and buttons.
#include "framework/formpage.h"
#include "masterdata/finanzkonto.h"

#include <memory>

namespace table {
class DBSERVER;
}

class TAB_FINANZKONTO_FRM : public FormPage {
    Q_OBJECT
public:
    explicit TAB_FINANZKONTO_FRM(TABDW_STANDARD* oOwner);
    static const ui::FormSpec& formSpec();

    // The push buttons are found by name; their handlers bear the names.

    QGroupBox* GB_HG;
    QLabel* FT_HG;
    QLabel* FT_HGNR;
    QLabel* FT_BENENNUNG;
    SLESTANDARD* SE_BENENNUNGHG;
    STDBBROWSER* BB_FINKONTOHG;
    QGroupBox* GB_UG;
    QLabel* FT_BENENNUNG1;
    SLESTANDARD* SE_BENENNUNGUG;
    QLabel* FT_UGNR;
    QLabel* FT_KTO;
    CMBSTANDARD* CB_WAEHRUNG;
    QLabel* FT_BANK;
    CMBSTANDARD* CB_BANK;
    QLabel* FT_KONTONR;
    SLESTANDARD* SE_KONTONR;
    QLabel* FT_BLZ;
    QLabel* FT_BETRAG;
    SLESTANDARD* SE_BETRAG;
    QLabel* FT_WE;
    QLabel* FT_SPERRDATUM;
    QDateEdit* DP_SPERRDATUM;
    QCheckBox* CHB_SPERRDATUM;
    STDBBROWSER* BB_FINKONTOUG;
    QGroupBox* GB_ZINSEN;
    QLabel* FT_ZAHLUNG;
    CMBSTANDARD* CB_ZAHLUNG;
    QLabel* FT_LZBEGINN;
    QDateEdit* DP_LZBEGINN;
    QLabel* FT_ZINSWERT;
    SLESTANDARD* SE_ZINSWERT;
    QLabel* FT_ZS;
    QLabel* FT_ZINSDATUM;
    QDateEdit* DP_ZINSDATUM;
    QLabel* FT_ZINSART;
    QRadioButton* RB_HABEN;
    QRadioButton* RB_SOLL;
    STDBBROWSER* BB_ZINSEN;
};

class TAB_FINANZKONTO : public TAB_FINANZKONTO_FRM, public PageRecordProtocol {
    Q_OBJECT
public:
    explicit TAB_FINANZKONTO(TABDW_STANDARD* oOwner);
    ~TAB_FINANZKONTO() override;

    void SHOW() override;
    void LISTBOXSELECT(QComboBox* control) override;
    void BUTTONCLICK(QAbstractButton* control) override;
    void PB_DELETEHG();
    void PB_DELETEUG();
    void PB_NEUHG();
    void PB_ANDERSHG();
    void PB_NEUUG();
    void PB_ANDERSUG();
    void PB_DELETEZINS();
    void PB_NEUZINS();
    void PB_ANDERSZINS();
    void ZOOMFONT() override;
    void FILLCB_BANK();
    void FILLCB_WAEHRUNG();
    void FILL_FINUGDAT();
    void GOBOTTOM() override;
    void GOTOP() override;
    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;
    void CELLSELECT(BBROWSER* grid) override;
    void CAPTIONCLICK(BBROWSER* grid, BDATACOLUMN* column) override;
    void SETCOLUMNHG();
    void SETCOLUMNUG();
    void SETSCOPEUG(const QString& hg);
    void SETSCOPEZINS(const QString& kto);
    void FILEREPORT(bool lPreview) override;

    QString symSortHG() const { return m_sortHG; }
    QString symSortUG() const { return m_sortUG; }

private:
    // Runs a button of the service that writes a record; `grid` moves to it.
    void save(std::optional<std::uint32_t> (FinanzkontoService::*button)(), BBROWSER* grid);
    // Runs a button of the service that deletes; `grid` moves one row up.
    void remove(bool (FinanzkontoService::*button)(), BBROWSER* grid);
    // The service with the fields and the grids' current records.
    FinanzkontoService service();

    std::unique_ptr<table::DBSERVER> m_hgServer;
    std::unique_ptr<table::DBSERVER> m_ugServer;
    std::unique_ptr<table::DBSERVER> m_zinsServer;
    QString m_sortHG;
    QString m_sortUG;
    bool m_setup = true;
};
