#pragma once
// The scheduled-bookings page: the entry form above the scheduled bookings
// in date order; a due one is loaded, booked into the journal or deleted.
#include "household/bookingrows.h"
#include "household/tab_buchung.h"

#include <memory>

class TAB_TERMINBUCH : public TAB_BUCHUNG, public PageShow, public PageReport {
    Q_OBJECT
public:
    explicit TAB_TERMINBUCH(TABDW_STANDARD* oOwner, QWidget* parent = nullptr);
    ~TAB_TERMINBUCH() override;

    void SHOW() override;
    void FILEREPORT(bool lPreview) override;
    void PB_BUCHEN();
    // Deletes the selected scheduled booking ("Löschen").
    void PB_ANDERS();

private:
    // Runs a button of the scheduled bookings on the page's rows under the
    // busy cursor and refills the form when it booked or deleted or moved
    // to another row; without rows a box says there are none (a warning
    // when `noDataWarns`, else a notice).
    void run(bool (ScheduledBookings::*button)(table::DBSERVER&), bool noDataWarns);

    std::unique_ptr<table::DBSERVER> m_termin;
    std::unique_ptr<table::DBSERVER> m_finug;
    std::unique_ptr<table::DBSERVER> m_hgdb;
    std::unique_ptr<table::DBSERVER> m_ugdb;
    std::unique_ptr<table::DBSERVER> m_stug;
};
