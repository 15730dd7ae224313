#pragma once
// The voucher search page: the vouchers of the client, by date or of one
// type by number, and for the current one its bookings, sums and the
// balance of its finance account before and after it.
#include "framework/formpage.h"

#include <memory>

class TAB_RECHERCHE_BELEG_FRM : public FormPage {
    Q_OBJECT
public:
    explicit TAB_RECHERCHE_BELEG_FRM(TABDW_STANDARD* oOwner);
    static const ui::FormSpec& formSpec();

protected:
    CMBSTANDARD* CB_BELEGART;
    SLESTANDARD* SE_BELEGNR;
    QLabel* FT_BELEGART;
    QPushButton* oDCPB_FIND;
    QLabel* FT_KONTOALTWERT;
    QLabel* FT_KONTONEUWERT;
    QLabel* FT_ABGANGWERT;
    QLabel* FT_ZUGANGWERT;
    QLabel* FT_BELSUMMEWERT;
    QLabel* FT_HINWEIS;
    STDBBROWSER* BB_BELEG;
    STDBBROWSER* BB_BELEGDAT;
};

class TAB_RECHERCHE_BELEG : public TAB_RECHERCHE_BELEG_FRM,
                            public PageRecordProtocol,
                            public PageFindBeleg {
    Q_OBJECT
public:
    explicit TAB_RECHERCHE_BELEG(TABDW_STANDARD* oOwner);
    ~TAB_RECHERCHE_BELEG() override;

    void LISTBOXSELECT(QComboBox* control) override;
    void PB_FIND();
    void FINDBELEG(const QString& cBeleg) override;
    void FILL_BELEGDATEN();
    void CELLSELECT(BBROWSER* grid) override;
    void CELLDOUBLECLICK(BBROWSER* grid) override;
    void GOTOP() override;
    void GOBOTTOM() override;
    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;
    void ZOOMFONT() override;
    void SHOW() override;
    void FILEREPORT(bool lPreview) override;

    // The rows of the current voucher's bookings, ten texts each, as printed.
    const QList<QStringList>& aBelegBuchungen() const { return m_rows; }
    table::DBSERVER* voucherServer() const { return m_beleg.get(); }
    table::DBSERVER* bookingServer() const { return m_eadb.get(); }

private:
    QList<QStringList> m_rows;
    std::unique_ptr<table::DBSERVER> m_eadb;
    std::unique_ptr<table::DBSERVER> m_finug;
    std::unique_ptr<table::DBSERVER> m_hgdb;
    std::unique_ptr<table::DBSERVER> m_ugdb;
    std::unique_ptr<table::DBSERVER> m_stug;
    std::unique_ptr<table::DBSERVER> m_beleg;
    std::unique_ptr<table::DBSERVER> m_belegFinug;
};
