#pragma once
// The assignment pages: names of one booking kind (payees and payers, or
// standard remarks) with their assignments to accounts, in two array grids.
#include "framework/formpage.h"
#include "masterdata/zuordnung.h"

#include <memory>

class TAB_ZUORDNUNG_FRM : public FormPage {
    Q_OBJECT
public:
    explicit TAB_ZUORDNUNG_FRM(TABDW_STANDARD* oOwner);
    static const ui::FormSpec& formSpec();

    // The push buttons are found by name; their handlers bear the names.
    QGroupBox* GB_DATEN;
    SLESTANDARD* SE_BENENNUNG;
    CMBSTANDARD* CB_BA;
    QGroupBox* GB_ZUORDNUNG;
    CMBSTANDARD* CB_SACHKONTOUG;
    CMBSTANDARD* CB_SACHKONTOHG;
    QLabel* FT_EAK;
    QLabel* FT_SACHKONTO;
    STDBBROWSER* BB_ZUORDNUNG;
    STDBBROWSER* BB_DATEN;
    QRadioButton* RB_UG;
    QRadioButton* RB_HG;
    QRadioButton* RB_BA;
    QLabel* FT_ZUORDNUNG;
    QLabel* FT_EAKNR;
};

class TAB_ZUORDNUNG : public TAB_ZUORDNUNG_FRM, public PageRecordProtocol {
    Q_OBJECT
public:
    TAB_ZUORDNUNG(TABDW_STANDARD* oOwner, std::unique_ptr<ZuordnungService> service);
    ~TAB_ZUORDNUNG() override;

    void BUTTONCLICK(QAbstractButton* control) override;
    void GOTOP() override;
    void GOBOTTOM() override;
    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;
    void ZOOMFONT() override;
    void SELECT_BBDATEN(std::uint32_t n);
    void SELECT_BBZUORD(std::uint32_t n);
    void FILEREPORT(bool lPreview) override;
    // Refills the names grid (and, through its selection, the assignments).
    void FILL_BBDATEN();
    void FILL_BBZUORD();
    void CELLSELECT(BBROWSER* grid) override;

    void PB_FIND();
    void PB_NEU();
    void PB_ANDERS();
    void PB_DELETE();
    void PB_NEUZUORD();
    void PB_ANDERSZUORD();
    void PB_DELETEZUORD();

    ZuordnungService& service() const { return *m_svc; }

protected:
    // The draft from the page's controls.
    void readDraft();
    // The names grid shows the service's rows at its current row; the row
    // found is then handled as a selection; without a row the assignment
    // grid is emptied.
    void bindDaten();
    void bindZuord();
    // A names row became the current one: fields, then its assignments.
    virtual void datenGewaehlt() = 0;
    // An assignment row became the current one: the account boxes follow.
    virtual void zuordGewaehlt() = 0;
    // Names of the data grid's visible columns.
    virtual QStringList datenSpalten() const = 0;
    void setLevelCaptions(const QString& text);
    void setLevel(QRadioButton* pressed);
    // Runs a service operation on the draft, then shows what it changed.
    void runDaten(void (ZuordnungService::*op)());
    void runZuord(void (ZuordnungService::*op)());
    // The sub-account box after the group box changed.
    virtual void fillSubs();
    // A group or sub-account chosen in its box: the boxes below and, where
    // the level shows it, the names grid follow.
    void kontoGewaehlt(QComboBox* control);
    // The chosen name in the name field and the assignment group's title.
    void zeigeName(const QString& name);
    // The account boxes' values as last chosen, to tell a real change.
    QString m_lastHG;
    QString m_lastUG;

    std::unique_ptr<ZuordnungService> m_svc;

private:
    void run(void (ZuordnungService::*op)(), const QList<QVariantList>& rows, const int& row,
             void (TAB_ZUORDNUNG::*bind)());

    QPointer<BARRAYSERVER> m_daten;
    QPointer<BARRAYSERVER> m_zuord;
};

class TAB_EMPFANG : public TAB_ZUORDNUNG {
    Q_OBJECT
public:
    explicit TAB_EMPFANG(TABDW_STANDARD* oOwner);

    void SHOW() override;
    void SETTEXTEMPABS();
    void LISTBOXSELECT(QComboBox* control) override;

protected:
    void datenGewaehlt() override;
    void zuordGewaehlt() override;
    QStringList datenSpalten() const override;
};

class TAB_BEMERKUNG : public TAB_ZUORDNUNG {
    Q_OBJECT
public:
    explicit TAB_BEMERKUNG(TABDW_STANDARD* oOwner);

    void SHOW() override;
    void LISTBOXSELECT(QComboBox* control) override;
    void FILL_BEMFINUG();

protected:
    void datenGewaehlt() override;
    void zuordGewaehlt() override;
    QStringList datenSpalten() const override;

    void fillSubs() override;

private:
    void fillGroups();
};
