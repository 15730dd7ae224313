#pragma once
// The logic of the budget plan page without its widgets: validation, saving,
// the succession of plans and new units. The page fills a PlanDraft from its
// controls and calls the same operations. Boxes go through the Dialogs seam.
#include "platform/rt/money.h"
#include "reports/arrayprint.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <optional>

class QWidget;

// The form values the operations read (controls of the budget plan page).
struct PlanDraft {
    QString kind = QStringLiteral("A"); // BUCHART: "A", "E" or "U"
    QDate beginn;                       // DP_BEGINN
    QDate ende;                         // DP_ENDE
    bool endeTicked = false;            // CHB_ENDE
    QString planBetrag;                 // SE_PLANBETRAG text (an amount expression)
    QString hk = QStringLiteral("M1");  // CB_HK value; two blanks: "keine Angabe"
    bool autoBuchung = false;           // CHB_AUTO
    bool pruefBetrag = false;           // CHB_BETRAG
    bool pruefBemerkung = false;        // CHB_BEMERKUNG
    bool pruefEmpfang = false;          // CHB_EMPABS
    // Values of the account boxes; none when no entry is selected.
    std::optional<QString> hgruppe;     // CB_HGRUPPE: main group, or the source account's group
    std::optional<QString> ugruppe;     // CB_UGRUPPE: sub group, or the source account's number
    std::optional<QString> kontoUG;     // CB_KONTOUG: finance account, or the target account
    std::optional<QString> steuerUG;    // CB_STEUERUG
    QString bemerkung;                  // CB_BEMERKUNG edit text
    QString menge;                      // SE_MENGE text
    QString me;                         // CB_ME edit text
    QString empfangValue;               // CB_EMPFANG value (key of the chosen entry)
    QString empfangText;                // CB_EMPFANG edit text
    std::uint32_t gridRecno = 0;        // "DBSatz" of the grid's current row (0: no row)

    bool operator==(const PlanDraft&) const = default;
};

// The level of the plan list: every plan of the kind, of the main group or
// of the sub group (RB_BA, RB_HG, RB_UG).
enum class PlanLevel { BA, HG, UG };

// The plan list: columns (the last is "DBSatz") and rows, as grid and
// printout take them.
struct PlanList {
    QList<ArraySpalte> columns;
    QList<QVariantList> rows;
};

class BudgetPlanService {
public:
    explicit BudgetPlanService(QWidget* owner = nullptr) : m_owner(owner) {}

    PlanDraft draft;

    // The first validation message, or "".
    QString FEHLERTEST() const;
    // Writes the draft into Budget record nRecNo and commits; false when the
    // amount was refused (its box was shown) and nothing was written.
    bool SAVE_PLANDAT(std::uint32_t nRecNo);
    // Key of the payee of kind cBA named as the payee box's edit text, or "".
    QString TEST_EAK(const QString& cBA) const;

    // "Hinzufügen": answers the new plan's record number, 0 when nothing was added.
    std::uint32_t PB_HINZU();
    // "Ändern": true when the grid's plan was rewritten.
    bool PB_ANDERS();
    // Keeps the stored fields "Ändern" writes of plan `recno` as the form
    // loads it; 0 forgets them. "Ändern" of that plan writes nothing once
    // they differ from the file.
    void remember(std::uint32_t recno);
    // The last "Ändern" wrote nothing for that reason: the form is to show the plan as stored.
    bool changedElsewhere() const { return m_changedElsewhere; }
    static QString changedElsewhereText();
    // "Löschen": true when the grid's plan was deleted.
    bool PB_DELETE();
    // "Neu" beside the unit box: the stored unit padded to 8, none when nothing was stored.
    std::optional<QString> PB_NEUME();

    // The rule between "Autobuchung" and the three "Prüfung" boxes.
    struct CheckBoxes {
        bool autoTicked = false;   // CHB_AUTO stays ticked
        bool checksEnabled = false; // CHB_BETRAG, CHB_BEMERKUNG, CHB_EMPABS enabled
    };
    static CheckBoxes SET_CHB(bool hasFinanceAccount, bool autoTicked);
    // "Autobuchung" without a finance account; cleared on a transfer.
    static QString noAccountForAutoText();
    static QString transferOnlyAutoText();

    // The plans of kind cBA at `level` below cHG and cUG in key order;
    // `current` leaves out the plans that ended on or before today.
    static PlanList FILL_BBDATEN(const QString& cBA, PlanLevel level, const QString& cHG, const QString& cUG,
                                 bool current);
    // Position (1-based) of "DBSatz" in a row of kind cBA.
    static int recordColumn(const QString& cBA);

private:
    // The amount as it will be stored; none after the box of a refusal, or
    // when a negative amount is not confirmed.
    std::optional<Money> checkedAmount() const;
    // The draft into record nRecNo, not committed; false when a field was refused.
    bool putPlan(std::uint32_t nRecNo, Money amount);
    // Ends the open plan just before record nRec in key order when it is
    // the same plan under an earlier begin date, not committed; false when
    // the end was refused.
    bool succeed(std::uint32_t nRec, const QString& cBA, const QString& cHG, const QString& cUG,
                 const QString& cBem);
    void warn(const QString& text, const QString& title) const;
    // The fields "Ändern" writes of Budget record `recno` (and its deletion mark).
    QVariantList storedFields(std::uint32_t recno) const;
    // True after its box when the plan the form loaded is no longer stored as it was then.
    bool changedSinceLoaded();

    QWidget* m_owner = nullptr;
    // What remember() took.
    std::uint32_t m_loadedRecno = 0;
    QVariantList m_loaded;
    bool m_changedElsewhere = false;
};
