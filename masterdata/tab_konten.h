#pragma once
// The account-plan pages: the base with groups and sub-accounts of one
// booking kind in two grids, and the category-account and tax-account pages.
#include "framework/formpage.h"
#include "masterdata/konten.h"

#include <memory>

namespace table {
class DBSERVER;
}

class TAB_KONTEN_FRM : public FormPage {
    Q_OBJECT
public:
    explicit TAB_KONTEN_FRM(TABDW_STANDARD* oOwner);
    static const ui::FormSpec& formSpec();

    // The push buttons are found by name; their handlers bear the names.
    QGroupBox* GB_HG;
    SLESTANDARD* SE_BENENNUNGHG;
    CMBSTANDARD* CB_BA;
    QRadioButton* RB_ART1;
    QRadioButton* RB_ART2;
    QGroupBox* GB_UG;
    SLESTANDARD* SE_BENENNUNGUG;
    SLESTANDARD* SE_STSATZ;
    QLabel* FT_HGNR;
    QLabel* FT_UGNR;
    QLabel* FT_STEUERSATZ;
    QLabel* FT_ME;
    QLabel* FT_HINWEIS;
    STDBBROWSER* BB_KONTOHG;
    STDBBROWSER* BB_KONTOUG;
};

class TAB_KONTEN : public TAB_KONTEN_FRM, public PageRecordProtocol {
    Q_OBJECT
public:
    explicit TAB_KONTEN(TABDW_STANDARD* oOwner);
    ~TAB_KONTEN() override;

    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;
    void GOBOTTOM() override;
    void GOTOP() override;
    void ZOOMFONT() override;
    void SETSCOPEHG();
    void SETSCOPEUG();
    void FILLHGDAT();
    void LISTBOXSELECT(QComboBox* control) override;
    void FILLUGDAT();
    void CELLSELECT(BBROWSER* grid) override;
    // Only the category plan copies a group.
    virtual void PB_KOPIEHG() {}

    QString symSortHG() const { return m_sortHG; }
    QString symSortUG() const { return m_sortUG; }

protected:
    virtual std::unique_ptr<KontenService> service() = 0;
    // Binds a grid to its own server on the client's table: order, columns,
    // column set-up with sort marks, the mark on `sortField`.
    void bindGrid(STDBBROWSER* grid, std::unique_ptr<table::DBSERVER>& server, std::unique_ptr<table::DBSERVER> opened,
                  const QString& order, const QStringList& fields, const QString& sortField);
    // Sorting by a column caption: refused columns give the notice; the
    // field's order is `keyOrder` for `keyField`, `nameOrder` for the others.
    void sortByCaption(BBROWSER* grid, BDATACOLUMN* column, const QStringList& refusedHG,
                       const QStringList& refusedUG, const QString& hgKeyOrder, const QString& ugKeyOrder,
                       const QString& nameOrder);
    // Runs a button of a fresh service, given the draft and the grids'
    // current records: the grid moves to the record it answers, or one row
    // up after a deletion.
    template <class Service, class Result>
    void runButton(Result (Service::*button)(), STDBBROWSER* grid);
    // What both plans set up alike: the kinds, the grids on their tables, the
    // page's buttons.
    void setUp(std::unique_ptr<table::DBSERVER> ug, const QString& ugOrder, const QStringList& ugFields,
               std::unique_ptr<table::DBSERVER> hg, const QString& hgOrder, const QStringList& hgFields);
    void endSetup() { m_setup = false; }

    std::unique_ptr<table::DBSERVER> m_hgServer;
    std::unique_ptr<table::DBSERVER> m_ugServer;
    QString m_sortHG;
    QString m_sortUG;

private:
    bool m_setup = true;
};

class TAB_SACHKONTO : public TAB_KONTEN {
    Q_OBJECT
public:
    explicit TAB_SACHKONTO(TABDW_STANDARD* oOwner);

    void SHOW() override;
    void PB_KOPIEHG() override;
    void CAPTIONCLICK(BBROWSER* grid, BDATACOLUMN* column) override;
    void FILEREPORT(bool lPreview) override;

protected:
    std::unique_ptr<KontenService> service() override;
};

class TAB_STEUERKONTO : public TAB_KONTEN {
    Q_OBJECT
public:
    explicit TAB_STEUERKONTO(TABDW_STANDARD* oOwner);

    void SHOW() override;
    void BUTTONCLICK(QAbstractButton* control) override;
    void CAPTIONCLICK(BBROWSER* grid, BDATACOLUMN* column) override;
    void FILEREPORT(bool lPreview) override;

protected:
    std::unique_ptr<KontenService> service() override;
};
