#pragma once
// The budget plan page: the entry form of one plan above the list of the
// existing plans of the chosen booking kind, group or sub group.
#include "framework/formpage.h"
#include "household/budgetplan.h"

#include <QPointer>
#include <optional>

class TAB_BUDGETPLAN_FRM : public FormPage {
    Q_OBJECT
public:
    explicit TAB_BUDGETPLAN_FRM(TABDW_STANDARD* oOwner);
    static const ui::FormSpec& formSpec();

    QRadioButton* RB_AUSGABEN;
    QRadioButton* RB_EINNAHMEN;
    QRadioButton* RB_UMBUCHUNG;
    CMBSTANDARD* CB_HGRUPPE;
    CMBSTANDARD* CB_UGRUPPE;
    CMBSTANDARD* CB_BEMERKUNG;
    CMBSTANDARD* CB_STEUERHG;
    CMBSTANDARD* CB_STEUERUG;
    CMBSTANDARD* CB_KONTOHG;
    CMBSTANDARD* CB_KONTOUG;
    CMBSTANDARD* CB_EMPFANG;
    SLESTANDARD* SE_PLANBETRAG;
    SLESTANDARD* SE_MENGE;
    CMBSTANDARD* CB_ME;
    CMBSTANDARD* CB_HK;
    QCheckBox* CHB_AUTO;
    QCheckBox* CHB_BETRAG;
    QCheckBox* CHB_BEMERKUNG;
    QGroupBox* RBG_HGUG;
    QRadioButton* RB_HG;
    QRadioButton* RB_UG;
    QPushButton* PB_EMPALL;
    QPushButton* PB_EMPNEU;
    QLabel* FT_SACHKONTO;
    QLabel* FT_STEUERKONTO;
    QLabel* FT_ZUM;
    QLabel* FT_EMPFANG;
    QLabel* FT_MENGE;
    QLabel* FT_ME;
    QPushButton* PB_NEUME;
    QLabel* FT_VOM;
    QDateEdit* DP_BEGINN;
    QDateEdit* DP_ENDE;
    QCheckBox* CHB_ENDE;
    QLabel* FT_BUCHART;
    STDBBROWSER* BB_DATEN;
    QRadioButton* RB_BA;
    QCheckBox* CHB_AKTUELL;
    QCheckBox* CHB_EMPABS;
};

class TAB_BUDGETPLAN : public TAB_BUDGETPLAN_FRM, public PageRecordProtocol {
    Q_OBJECT
public:
    explicit TAB_BUDGETPLAN(TABDW_STANDARD* oOwner);
    ~TAB_BUDGETPLAN() override;

    void SHOW() override;
    void ZOOMFONT() override;
    QString BUCHART() const;
    void SETAUSEIN(const QString& cBA);
    void FILL_ME(const std::optional<QString>& cME = std::nullopt);
    void FILLFINUG(const QString& cHG);
    void FILLCBUG();
    void FILLBUDGETDATEN();
    void SET_CHB();

    void BUTTONCLICK(QAbstractButton* control) override;
    void LISTBOXSELECT(QComboBox* control) override;
    // The amount field leaving the focus shows its evaluated amount.
    void EDITFOCUSCHANGE(QWidget* control);
    void CELLSELECT(BBROWSER* grid) override;

    void PB_EMPALL();
    void PB_EMPNEU();
    void PB_ANDERS();
    void PB_HINZU();
    void PB_DELETE();
    void PB_BEMALL();
    void PB_BEMNEU();
    void PB_NEUME();

    // ---- the plan list ----
    void FILL_BBDATEN();
    void SELECT_BBDATEN(std::uint32_t nRecNo);
    void GOTOP() override;
    void GOBOTTOM() override;
    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;
    void FILEREPORT(bool lPreview) override;

    // The grid's columns and rows of the last fill.
    const PlanList& plans() const { return m_list; }
    BudgetPlanService& service() { return m_svc; }
    std::uint32_t nUGSatz = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The form's values as the service reads them.
    PlanDraft draft() const;
    // "DBSatz" of the grid's current row; 0 when the grid shows none.
    std::uint32_t currentPlan() const;
    PlanLevel level() const;
    // After a change of category or kind: that category's plan, or the
    // defaults when it has none, so a save never mixes two plans.
    void showCategoryPlan();
    void clearToDefaults();
    // After a refill that dropped the plan `shown` in the form: the plan of
    // the highlighted row, for the same reason.
    void followRow(std::uint32_t shown);
    // Loads the list and the plan again when the form is still as loaded,
    // so it shows the plan as stored now; what was typed stays.
    void reloadUntouchedForm();

    BudgetPlanService m_svc;
    PlanList m_list;
    QPointer<BARRAYSERVER> m_rows;
    bool m_filling = false;
    // The form as FILLBUDGETDATEN left it; none while it shows no plan.
    std::optional<PlanDraft> m_formAsLoaded;
};
