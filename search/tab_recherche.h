#pragma once
// The common search page: criteria combos, date range, sum and voucher
// displays above a grid of the client's bookings on a server of the page's
// own, whose order and scope the page's choice sets.
#include "core/fillers.h"
#include "framework/formpage.h"
#include "search/recherchelogik.h"

#include <memory>

class TAB_RECHERCHE_FRM : public FormPage {
    Q_OBJECT
public:
    explicit TAB_RECHERCHE_FRM(TABDW_STANDARD* oOwner);
    static const ui::FormSpec& formSpec();

protected:
    QPushButton* oDCPB_SUMME;
    QGroupBox* GB_AUSWAHL;
    QLabel* FT_BA;
    CMBSTANDARD* CB_BA;
    QLabel* FT_HGRUPPE;
    CMBSTANDARD* CB_HGRUPPE;
    QLabel* FT_UGRUPPE;
    CMBSTANDARD* CB_UGRUPPE;
    QGroupBox* GB_DATUM;
    QLabel* FT_VONDAT;
    QLabel* FT_BISDAT;
    QLabel* FT_SUMME;
    QDateEdit* DP_VONDAT;
    QDateEdit* DP_BISDAT;
    QPushButton* oDCPB_EXPORT;
    QLabel* FT_BELEGSUMME;
    QLabel* FT_BELEG;
    STDBBROWSER* BB_BUCHDAT;
    SLESTANDARD* SE_TEXTSUCHE;
    QPushButton* oDCPB_FIND;
    QGroupBox* GB_BELEG;
    QPushButton* oDCPB_BELEG;
};

class TAB_RECHERCHE : public TAB_RECHERCHE_FRM, public PageRecordProtocol {
    Q_OBJECT
public:
    TAB_RECHERCHE(TABDW_STANDARD* oOwner, recherche::PageKind kind);
    ~TAB_RECHERCHE() override;

    recherche::PageKind pageKind() const { return m_kind; }
    // The grid's server; nullptr when the bookings table did not open.
    table::DBSERVER* server() const { return m_eadb.get(); }

    void GOTOP() override;
    void GOBOTTOM() override;
    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;
    void ZOOMFONT() override;
    void SETCOLUMN();
    // Sets order and scope from the page's choice.
    virtual void NEUSCOPE() {}
    void DATETIMESELECTIONCHANGED();

    void PB_SUMME();
    void CELLSELECT(BBROWSER* grid) override;
    void FILLBUCHUNGSDATEN();
    void SETBELEGSUMME(std::uint32_t nRecno);
    void CELLDOUBLECLICK(BBROWSER* grid) override;
    void PB_BELEG();

    // Printing: the page's name and kind number for the criteria line.
    void FILEREPORT(bool lPreview) override;
    virtual void RPTAUSGABE(bool lPreview, const QString& cText, int nArt);
    QString LESE_LISTNAME(const QString& cText, int nArt) const;
    // Export: the proposed name from the page's prefix and texts.
    virtual void PB_EXPORT();
    void DBF_EXPORT(const QString& cName);

protected:
    // What FILEREPORT hands to RPTAUSGABE, and the export name's prefix.
    virtual QString reportText() const = 0;
    virtual int reportKind() const { return 0; }
    virtual QString exportPrefix() const { return {}; }
    // The window caption of the page, then the page shown.
    void showPage(const QString& caption);
    // Applies a scope with the grid's redrawing suspended; the sum display
    // is emptied and the last booking of the list becomes current.
    void scopeTo(const recherche::Scope& scope);
    // The choice's dates as the pickers show them.
    // The pickers set without each change re-scoping (an empty date: today).
    void setDates(const QDate& from, const QDate& to);
    QDate fromDate() const;
    QDate toDate() const;
    // Date of the booking the grid's server stood on after opening (the
    // earliest one); today when there is none.
    QDate earliestBooking() const { return m_earliest; }
    void rememberEarliest();
    // Entries sorted by text below the first `fixedTop` ones.
    static void bindSorted(QComboBox* combo, QList<ComboEntry> entries, int fixedTop);

private:
    recherche::PageKind m_kind;
    QDate m_earliest;
    std::unique_ptr<table::DBSERVER> m_eadb;
    std::unique_ptr<table::DBSERVER> m_finug;
    std::unique_ptr<table::DBSERVER> m_hgdb;
    std::unique_ptr<table::DBSERVER> m_ugdb;
    std::unique_ptr<table::DBSERVER> m_stug;
};

// The household book, opened or brought to the front, on its journal page at
// that booking (a transfer half, which the change dialog does not take).
void openJournalAt(TABDW_STANDARD* window, std::uint32_t nRecno);

// One row forward; past the last row back onto it, so the last stays current.
void skipNextStaying(BBROWSER* grid);
