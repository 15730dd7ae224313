#pragma once
// The inventory page: the form of one depreciable object with its grid of
// objects on the left, the journal bookings of the objects in three views
// on the right.
#include "framework/formpage.h"
#include "household/inventar.h"

#include <QDate>
#include <QPointer>
#include <memory>

class TAB_ABSCHREIBOBJEKT_FRM : public FormPage {
    Q_OBJECT
public:
    // Without a server the page opens one of its own on the client's objects.
    explicit TAB_ABSCHREIBOBJEKT_FRM(TABDW_STANDARD* oOwner, table::DBSERVER* oServer = nullptr);
    ~TAB_ABSCHREIBOBJEKT_FRM() override;
    static const ui::FormSpec& formSpec();

    // The server of the object grid.
    table::DBSERVER* server() const { return m_server; }

    SLESTANDARD* SE_INVNR;
    SLESTANDARD* SE_BETRAG;
    QDateEdit* DP_DATUM;
    QCheckBox* CHB_AUSBUCH;
    QDateEdit* DP_AUSBUCHDAT;
    QGroupBox* RBG_AFAART;
    QRadioButton* RB_LINEAR;
    QRadioButton* RB_DEGRESSIV;
    SLESTANDARD* SE_AFA;
    SLESTANDARD* SE_ND;
    CMBSTANDARD* CB_WJAHR;
    CMBSTANDARD* CB_KA;
    CMBSTANDARD* CB_HG;
    CMBSTANDARD* CB_UG;
    SLESTANDARD* SE_BENENNUNG;
    QGroupBox* RBG_BUCHDAT;
    QRadioButton* RB_ZUORD;
    QRadioButton* RB_NICHTZUORD;
    QRadioButton* RB_AUSBUCH;
    QPushButton* oCCPB_ZUORD;
    QLabel* FT_BETRAG;
    QPushButton* oCCPB_SUMME;
    QLineEdit* SE_BUCHDAT;
    QPushButton* oCCPB_AUSBUCH;
    QDateEdit* DP_AUSBUCHDAT2;
    STDBBROWSER* BB_AFAOBJEKT;
    STDBBROWSER* BB_BUCHDAT;

private:
    std::unique_ptr<table::DBSERVER> m_own;
    table::DBSERVER* m_server = nullptr;
};

class TAB_ABSCHREIBOBJEKT : public TAB_ABSCHREIBOBJEKT_FRM, public PageRecordProtocol {
    Q_OBJECT
public:
    explicit TAB_ABSCHREIBOBJEKT(TABDW_STANDARD* oOwner);
    ~TAB_ABSCHREIBOBJEKT() override;

    void SHOW() override;
    void ZOOMFONT() override;
    void FILEREPORT(bool lPreview) override;
    // The printed columns: {field position, heading, width, decimals}.
    static const QList<QVariantList>& reportColumns();
    void GOTOP() override;
    void GOBOTTOM() override;
    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;

    void BUTTONCLICK(QAbstractButton* control) override;
    void LISTBOXSELECT(QComboBox* control) override;
    void CELLSELECT(BBROWSER* grid) override;
    void EDITFOCUSCHANGE(QWidget* control);
    void DATETIMESELECTIONCHANGED();

    void FILL_HGRUPPE(const QString& cKA);
    void FILLAFADAT();
    void FILLCBWJAHR();
    QString LESE_INVNR() const;
    void PB_NEUINVNR();
    void PB_HINZU();
    void PB_ANDERS();
    void PB_DELETE();

    // ---- bookings ----
    void FILL_BBBUCHDAT();
    void PB_ZUORD();
    void PB_AUSBUCH();
    void PB_SUMME();
    void PB_BUCHDAT();

    InventoryService& service() { return m_svc; }
    const QList<InventoryBooking>& bookingRows() const { return m_rows; }
    QString cKA = QStringLiteral("H");
    QDate dBeginn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ObjectDraft draft() const;
    InventoryView view() const;
    // Record of the object grid's current row; 0 when none.
    std::uint32_t currentObject() const;
    std::uint32_t currentBooking() const;
    void scopeObjects();
    void setViewControls();
    void applyMethod(bool declining);
    void fillSubGroups();

    InventoryService m_svc;
    QList<InventoryBooking> m_rows;
    QPointer<BARRAYSERVER> m_bookings;
    bool m_loading = false;
};
