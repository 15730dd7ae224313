#pragma once
// The vehicles page: the vehicle list, the fields of one vehicle with its
// category accounts, the sold switch and the estimated current value.
#include "framework/formpage.h"
#include "masterdata/kfz.h"

class TAB_KFZDATEN_FRM : public FormPage {
    Q_OBJECT
public:
    explicit TAB_KFZDATEN_FRM(TABDW_STANDARD* oOwner);
    static const ui::FormSpec& formSpec();

    // The push buttons are found by name; their handlers bear the names.
    QGroupBox* GB_KFZ;
    SLESTANDARD* SE_BENENNUNG;
    QGroupBox* GB_ZUORD;
    CMBSTANDARD* CB_HG;
    CMBSTANDARD* CB_UG;
    CMBSTANDARD* CB_ANSCHAFFUNG;
    SLESTANDARD* SE_KFZ_NR;
    SLESTANDARD* SE_NEUWERT;
    SLESTANDARD* SE_KMANFANG;
    SLESTANDARD* SE_UNBUCHWERT;
    SLESTANDARD* SE_RESTWERT;
    SLESTANDARD* SE_KMENDE;
    QLabel* FT_RESTWERT;
    QLabel* FT_WE1;
    QLabel* FT_WE2;
    QLabel* FT_WE3;
    QDateEdit* DP_VERKDATUM;
    QCheckBox* CHB_VERKAUF;
    QDateEdit* DP_ZULDATUM;
    STDBBROWSER* BB_DATEN;
};

class TAB_KFZDATEN : public TAB_KFZDATEN_FRM, public PageShow, public PageZoomFont, public PageReport {
    Q_OBJECT
public:
    explicit TAB_KFZDATEN(TABDW_STANDARD* oOwner);
    ~TAB_KFZDATEN() override;

    void SHOW() override;
    void FILL_BBDATEN();
    void SELECT_BBDATEN(std::uint32_t n);
    void CELLSELECT(BBROWSER* grid) override;
    void FILL_KFZDATEN();
    void FILLCB();
    void LISTBOXSELECT(QComboBox* control) override;
    void PB_NEUKFZ();
    void PB_ANDERSKFZ();
    void PB_DELETEKFZ();
    void BUTTONCLICK(QAbstractButton* control) override;
    void DATETIMESELECTIONCHANGED(QDateEdit* picker);
    void EDITFOCUSCHANGE(QWidget* edit);
    void BERECHNEZEITWERT();
    void FILEREPORT(bool lPreview) override;
    void ZOOMFONT() override;

    KfzService& service() { return m_svc; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readDraft();
    // The grid shows the service's rows, standing on its chosen vehicle.
    void bindRows();
    // The grid on a fresh array server of the service's rows (loading); answers
    // the old server, to be let go once the grid is placed.
    QPointer<BARRAYSERVER> newRows();
    std::uint32_t currentVehicle() const;

    KfzService m_svc;
    QPointer<BARRAYSERVER> m_rows;
    bool m_loading = false;
};
