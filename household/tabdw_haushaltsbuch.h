#pragma once
// The household-book window: journal, scheduled and automatic bookings,
// budget plan and inventory objects, one tab each.
#include "framework/tabdw_standard.h"

#include <QDate>

class TABDW_HAUSHALTSBUCH : public TABDW_STANDARD {
    Q_OBJECT
public:
    explicit TABDW_HAUSHALTSBUCH(ShellHost* oWindow);

    using TABDW_STANDARD::SHOW;
    // Selects the page's tab when a symbol is given, then goes to the journal
    // record when a number is given.
    void SHOW(const QString& symPage, const QVariant& nRecno) override;
    // A number above 0 selects the journal and moves it to that record.
    void SELECTBUCHUNG(int nRecno);
    bool ISHAUSHALTSBUCH() const override { return true; }
    // The shell's navigation commands: off on the budget tab, on elsewhere.
    void ACTIVATE();
    // "Ändern" of the journal (tab 0) or the scheduled bookings (tab 1);
    // nothing on the other tabs.
    void KONTOAENDERN();
    // Date of the last data backup from the client's backup log.
    QDate DATUMSICHERUNG() const;
};

// The pages of the household book in the page registry.
void registerHouseholdPages();

// The shell commands of the household book (OPENHBUCH and its pages).
void registerHouseholdCommands();

// The due test of the journal command without a page: the scheduled
// bookings' earliest date, in their order "Datum"; the journal when there is
// none or it lies after today, else the scheduled bookings.
QString householdDefaultPage();
