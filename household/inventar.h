#pragma once
// The logic of the inventory page without its widgets: objects, their
// numbers, rates and switch-over years, and the links of journal bookings
// to them. The page fills an ObjectDraft from its controls and calls the
// same operations. Boxes go through the Dialogs seam, "today" comes from the Clock.
#include "platform/rt/money.h"
#include "platform/table/fields.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

class QWidget;

// The form values the operations read (controls of the inventory page).
struct ObjectDraft {
    QString ka = QStringLiteral("H"); // CB_KA value
    QString invNr;                    // SE_INVNR text
    QDate datum;                      // DP_DATUM
    QString benennung;                // SE_BENENNUNG
    QString betrag;                   // SE_BETRAG text
    QString nd;                       // SE_ND text
    bool degressiv = false;           // RB_DEGRESSIV pressed
    QString afa;                      // SE_AFA text
    QString wjahr;                    // CB_WJAHR text
    QString hg;                       // CB_HG value
    QString ug;                       // CB_UG value
    bool ausbuch = false;             // CHB_AUSBUCH
    QDate ausbuchDat;                 // DP_AUSBUCHDAT
    std::uint32_t gridRecno = 0;      // record of the object grid's current row (0: none)
};

// The three views of the booking list.
enum class InventoryView { Zugeordnet, NichtZugeordnet, Ausgebucht };

// One row of the booking list.
struct InventoryBooking {
    QString invNr;       // assigned view
    QDate ausbuchDat;    // disposed view
    QDate datum;
    QString benennung;   // the remark, or the name of the category sub-account
    Money betrag;        // Betrag_BW with the sign turned
    QString bwe;         // the current base currency
    int nd = 0;
    std::uint32_t recno = 0; // DBSatz
};

// Years of the switch-over list and the item chosen (index into years, -1: none).
struct SwitchYears {
    QList<int> years;
    int selected = -1;
};

class InventoryService {
public:
    explicit InventoryService(QWidget* owner = nullptr) : m_owner(owner) {}

    ObjectDraft draft;

    // ---- numbers and rates ----
    // The proposal after `lastInvNr` (last in text order) in the year of
    // `today`; none when it would not fit six digits.
    static std::optional<int> nextNumber(const QString& lastInvNr, const QDate& today);
    // "Neu": the next number as six digits, from a server of its own; a
    // proposal beyond 999999 is refused with a box.
    std::optional<QString> PB_NEUINVNR();
    // The rate a method button proposes for useful life n (0 for n 0).
    static double proposedRate(bool declining, int n);
    // A number as the form shows it: `width` places, `decimals` after the comma.
    static QString numberText(double x, int width, int decimals);
    // An amount as the amount field shows it: ten places, never cut.
    static QString amountText(Money m);
    static SwitchYears FILLCBWJAHR(const QDate& start, int n, double rate);

    // ---- objects ----
    // Inventory number of the grid's current object; empty when none.
    QString LESE_INVNR() const;
    // Validates and writes the draft; answers the object's record number
    // (0 when refused or declined).
    std::uint32_t SAVE_AFADAT(bool lNeu);
    std::uint32_t PB_HINZU();
    std::uint32_t PB_ANDERS();
    bool PB_DELETE();

    // ---- bookings ----
    QList<InventoryBooking> bookings(InventoryView view) const;
    // Assigns booking recno (0: none selected) to the grid's object, or in
    // the assigned view takes it out of its object.
    bool PB_ZUORD(InventoryView view, std::uint32_t recno);
    // Sets the disposal date of booking recno, or clears it in the disposed view.
    bool PB_AUSBUCH(InventoryView view, std::uint32_t recno, const QDate& date);
    // Sum of the object's bookings, sign turned, as the amount field shows it.
    QString PB_SUMME() const;
    // Disposal date of booking recno.
    QDate disposalDate(std::uint32_t recno) const;
    // Category of booking recno for the form; none (after the box) without one.
    struct Category {
        QString hg;
        QString ug;
    };
    std::optional<Category> PB_BUCHDAT(std::uint32_t recno);

private:
    void warn(const QString& text, const QString& title) const;
    // Stands goAfaObj on the grid's object; false when there is none or it
    // was deleted meanwhile.
    bool gotoObject() const;
    // Writes one field of booking recno unless `error` is set already;
    // a refusal is shown under "Achtung".
    bool writeBooking(QString error, std::uint32_t recno, table::Field field, const QVariant& value);
    // Record numbers of the bookings carrying `invNr` (none for a blank number).
    QList<std::uint32_t> bookingsOf(const QString& invNr) const;

    QWidget* m_owner = nullptr;
};
