#pragma once
// The automatic-bookings page: the entry form above the due occurrences of
// the automatic budget plans (work table AutoEA, rebuilt each time the tab
// is entered), booked one by one ("Buchen") or all at once ("Buch alle").
#include "household/autobuchung.h"
#include "household/bookingrows.h"
#include "household/tab_buchung.h"

#include <memory>

class TAB_AUTOBUCH : public TAB_BUCHUNG, public PageShow, public PageReport {
    Q_OBJECT
public:
    explicit TAB_AUTOBUCH(TABDW_STANDARD* oOwner, QWidget* parent = nullptr);
    ~TAB_AUTOBUCH() override;

    // Rebuilds the list unless the page is already the one on screen.
    void SHOW() override;
    // The printed list "Autobuchungen" from the current row on.
    void FILEREPORT(bool lPreview) override;
    // Books the selected row; answers the kind booked, empty when nothing was.
    QString PB_BUCHEN();
    // "Buch alle": every row once, under the progress dialog.
    AutoBookings::Run PB_ANDERS();
    // Rebuilds AutoEA while the grid's server on it is closed; a failure
    // is shown to the user.
    AutoBookingGenerator::Result FILLAUTOEADB();

private:
    void closeGrid();
    void resetForm();
    void openGrid();
    // The form and the service's draft from the grid's current row.
    void loadCurrentRow();
    // Buttons after an expense or income was booked.
    void markBooked();

    std::unique_ptr<table::DBSERVER> m_autoEA;
    std::unique_ptr<table::DBSERVER> m_finug;
    std::unique_ptr<table::DBSERVER> m_hgdb;
    std::unique_ptr<table::DBSERVER> m_ugdb;
    std::unique_ptr<table::DBSERVER> m_stug;
};
