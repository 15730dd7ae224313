#pragma once
// The banks page: the banks and, for the selected bank, its exemption
// orders and certificates of non-assessment.
#include "framework/formpage.h"
#include "masterdata/bank.h"

class TAB_BANKDATEN_FRM : public FormPage {
    Q_OBJECT
public:
    explicit TAB_BANKDATEN_FRM(TABDW_STANDARD* oOwner);
    static const ui::FormSpec& formSpec();

    // The push buttons are found by name; their handlers bear the names.
    QGroupBox* GB_BANKDATEN;
    QGroupBox* GB_FREISTELLUNG;
    SLESTANDARD* SE_BLZ;
    SLESTANDARD* SE_BANKNAME;
    SLESTANDARD* SE_ANSCHRIFT;
    SLESTANDARD* SE_VERTRETER;
    SLESTANDARD* SE_TELEFON;
    SLESTANDARD* SE_BETRAG;
    QLabel* FT_BIS;
    QDateEdit* DP_AB;
    QDateEdit* DP_BIS;
    QDateEdit* DP_ERTEILT;
    STDBBROWSER* BB_BANKEN;
    STDBBROWSER* BB_FREISTELLUNG;
    CMBSTANDARD* CB_BELEGART;
    QCheckBox* CHB_BEFRISTET;
};

class TAB_BANKDATEN : public TAB_BANKDATEN_FRM, public PageRecordProtocol {
    Q_OBJECT
public:
    explicit TAB_BANKDATEN(TABDW_STANDARD* oOwner);
    ~TAB_BANKDATEN() override;

    void SHOW() override;
    void PB_DELETEBANK();
    void PB_NEUBANK();
    void PB_ANDERSBANK();
    void PB_DELETEFREISTELL();
    void PB_NEUFREISTELL();
    void PB_ANDERSFREISTELL();
    void ZOOMFONT() override;
    void GOBOTTOM() override;
    void GOTOP() override;
    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;
    void FILEREPORT(bool lPreview) override;
    void FILL_BBBANKEN();
    void FILL_BBFREISTELLUNG();
    void CELLSELECT(BBROWSER* grid) override;
    void SELECT_BBBANKEN(std::uint32_t n);
    void SELECT_BBFREISTELLUNG(std::uint32_t n);
    void LISTBOXSELECT(QComboBox* control) override;
    void BUTTONCLICK(QAbstractButton* control) override;

    const QList<QVariantList>& aBankListe() const { return m_bankListe; }
    const QList<QVariantList>& aFsaListe() const { return m_fsaListe; }

private:
    BankService service();
    // Certificate state (true) or order state of the document fields.
    void belegZustand(bool nvb);
    // A bank or an order the service saved: its grid is filled anew and stands on it.
    void showSaved(BBROWSER* grid, std::optional<std::uint32_t> rec);

    QList<BARRAYCOLUMN> m_bankStruktur;
    QList<BARRAYCOLUMN> m_fsaStruktur;
    QList<QVariantList> m_bankListe;
    QList<QVariantList> m_fsaListe;
    QPointer<BARRAYSERVER> m_banken;
    QPointer<BARRAYSERVER> m_fsa;
};
