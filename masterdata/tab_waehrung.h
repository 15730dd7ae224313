/*
 * The page comes in two layers: the form class holds the layout spec and the control pointers, and
 * the derived class adds the handlers and record moves, and owns the service. Currencies and units
 * run side by side, each with its own fill, select, new, change and delete methods, row list,
 * server and grid. The draft passes between the controls and the service through readDraft and
 * showDraft.
 */
#pragma once
// The currencies-and-units page: currencies with their rates against the
// base currency, and the units of quantity.
#include "framework/formpage.h"
#include "masterdata/waehrung.h"

class TAB_WAEHRUNG_FRM : public FormPage {
    Q_OBJECT
public:
    explicit TAB_WAEHRUNG_FRM(TABDW_STANDARD* oOwner);
    static const ui::FormSpec& formSpec();

    // The push buttons are found by name; their handlers bear the names.
    QGroupBox* GB_WE;
    SLESTANDARD* SE_BENENNUNG;
    SLESTANDARD* SE_WE;
    CMBSTANDARD* CB_MW;
    SLESTANDARD* SE_KURS1;
    SLESTANDARD* SE_KURS2;
    SLESTANDARD* SE_BASIS;
    QLabel* FT_WE1;
    QLabel* FT_BWE1;
    QLabel* FT_ANZ1;
    QLabel* FT_BWE2;
    QLabel* FT_WE2;
    QLabel* FT_ANZ2;
    QGroupBox* GB_ME;
    SLESTANDARD* SE_ME;
    STDBBROWSER* BB_ME;
    STDBBROWSER* BB_WE;
};

class TAB_WAEHRUNG : public TAB_WAEHRUNG_FRM, public PageRecordProtocol {
    Q_OBJECT
public:
    explicit TAB_WAEHRUNG(TABDW_STANDARD* oOwner);
    ~TAB_WAEHRUNG() override;

    void SHOW() override;
    void SETBASISWE();
    void FILL_BBWE();
    void FILL_BBME();
    void SELECT_BBWE(std::uint32_t n);
    void SELECT_BBME(std::uint32_t n);
    void CELLSELECT(BBROWSER* grid) override;
    void EDITCHANGE(QWidget* control);
    void EDITFOCUSCHANGE(QWidget* control);
    void LISTBOXSELECT(QComboBox* control) override;
    void PB_NEUWE();
    void PB_ANDERSWE();
    void PB_DELETEWE();
    void PB_NEUME();
    void PB_ANDERSME();
    void PB_DELETEME();
    void GOTOP() override;
    void GOBOTTOM() override;
    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;
    void FILEREPORT(bool lPreview) override;
    void ZOOMFONT() override;

    // A reference into the page itself, valid only as long as the page lives.
    WaehrungService& service() { return m_svc; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readDraft();
    void showDraft();

    WaehrungService m_svc;
    QString m_basisMandant;
    QString m_basisWE; // the base currency last read
    QList<QVariantList> m_zeilenWE;
    QList<QVariantList> m_zeilenME;
    // As QPointers, both servers read as null once the server object is destroyed, so test them
    // before use.
    QPointer<BARRAYSERVER> m_we;
    QPointer<BARRAYSERVER> m_me;
};
