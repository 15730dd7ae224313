#pragma once
// The change-booking dialog: changes one income or expense of the journal in
// place (category, tax and finance account, payee, remark, quantity, voucher,
// date, amount, depreciation) and writes it back with the running balances,
// the voucher totals and the payee and remark assignments. The search
// window opens it; transfers and currency change-overs never come here.
#include "framework/controlsfwd.h"
#include "platform/table/fields.h"
#include "platform/ui/forms.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <cstdint>

class DLG_EADATENANDERS_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_EADATENANDERS_FRM(QWidget* owner = nullptr, const QVariant& extra = {});
    static const ui::FormSpec& formSpec();

    CMBSTANDARD* CB_HGRUPPE;
    CMBSTANDARD* CB_UGRUPPE;
    CMBSTANDARD* CB_BEMERK;
    CMBSTANDARD* CB_STEUERHG;
    CMBSTANDARD* CB_STEUERUG;
    QLabel* FT_HAUPTGRUPPE;
    QLabel* FT_UNTERGRUPPE;
    CMBSTANDARD* CB_KONTOHG;
    CMBSTANDARD* CB_KONTOUG;
    CMBSTANDARD* CB_EMPFANG;
    QCheckBox* CHB_AFA;
    SLESTANDARD* SE_ND;
    QCheckBox* CHB_AUSBUCH;
    QDateEdit* DP_AUSBUCHDAT;
    QDateEdit* DP_DATUM;
    SLESTANDARD* SE_BETRAG;
    CMBSTANDARD* CB_BELEGART;
    SLESTANDARD* SE_BELEG;
    SLESTANDARD* SE_BELEGART;
    SLESTANDARD* SE_MENGE;
    CMBSTANDARD* CB_ME;
    QLabel* FT_SACHKONTO;
    QLabel* FT_STEUERKONTO;
    QLabel* FT_FINANZKONTO;
    QLabel* FT_BEMERKUNG;
    QLabel* FT_EMPFANG;
    QLabel* FT_MENGE;
    QLabel* FT_BETRAG;
    QLabel* FT_DATUM;
    QPushButton* PB_NEUBELEG_BUTTON;
    QPushButton* PB_ABBRUCH_BUTTON;
    QPushButton* PB_ANDERS_BUTTON;
    QLabel* FT_ND;
    QLabel* FT_BELEGART;
    QLabel* FT_BELEGNR;
    QLabel* FT_ME;
    QPushButton* PB_BEMALLE_BUTTON;
    QPushButton* PB_EMPFALLE_BUTTON;
};

class DLG_EADATENANDERS : public DLG_EADATENANDERS_FRM {
    Q_OBJECT
public:
    explicit DLG_EADATENANDERS(QWidget* owner = nullptr);

    // Loads booking nRecno of the journal into the controls.
    DLG_EADATENANDERS& SETUP(std::uint32_t nRecno);
    void KFZZUSATZ();
    void FILL_ME(const QString& cME);
    void PB_ABBRUCH();
    void PB_ANDERS();

    // ---- events ----
    // A combo box entry was chosen; `changed`: its value differs from the one before.
    void LISTBOXSELECT(QComboBox* oControl, bool changed);
    void EDITFOCUSCHANGE(QWidget* oControl, bool gotFocus);
    void BUTTONCLICK(QAbstractButton* oControl);
    void DATETIMESELECTIONCHANGED() {}
    void PB_NEUBELEG();
    void PB_EMPFALLE();
    void PB_BEMALLE();
    QString TEST_EAK(const QString& cBA);

    QString bookingKind() const { return m_ba; }
    std::uint32_t recordNumber() const { return m_recno; }

    // The value of a combo box as the dialog reads it: the chosen entry's
    // value, empty when nothing is chosen or a text was typed instead.
    QString value(const QComboBox* combo) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectValue(QComboBox* combo, const QString& value);
    // Remembers the values the combo boxes hold now (before the next selection).
    void rememberValues();
    void warn(const QString& text);
    // Fields of the booking being changed, read by its record number.
    QString storedText(table::Field field);
    QDate storedDate(table::Field field);
    // Shows the write-off box, ticked and its date taken when one is stored.
    void showWriteOff(const QDate& stored);

    QString m_ba;
    std::uint32_t m_recno = 0;
    QHash<const QComboBox*, QString> m_before;
    QHash<const QComboBox*, bool> m_typed;
};

// What opening the change dialog for a journal booking came to.
enum class ChangeBookingResult {
    NoBooking,  // record number 0: "Es wurde keine Buchung ausgewählt!" was shown
    ChangeOver, // a currency change-over, which cannot be changed (its box was shown)
    Transfer,   // a transfer half: the caller opens the household book on it
    Cancelled,  // the dialog ended without a change
    Saved,      // the booking was changed: the caller refreshes its list
};

// The callers' order around the dialog: no dialog for record 0, change-overs
// refused with a notice titled "Hinweis", transfers handed back.
ChangeBookingResult changeBooking(QWidget* owner, std::uint32_t nRecno);
