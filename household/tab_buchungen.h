#pragma once
// The journal page: the entry form above every booking of the client in
// date order, with the running balance of its finance account.
#include "household/tab_buchung.h"
#include "reports/rptdbforderdat.h"

#include <memory>
#include <optional>

// What the printed journal is made of; the household book hands it to the
// booking list report through JournalReportPrinter.
struct JournalReportRequest {
    QWidget* owner = nullptr;
    bool preview = true;
    table::DBSERVER* server = nullptr;
    QList<RelatedTable> relations;
    QString title;
    QList<OrderedColumn> columns;
    bool landscape = false;
    quint32 sumField = 0;
    bool fromCurrent = false;
};

class JournalReportPrinter {
public:
    virtual ~JournalReportPrinter() = default;
    virtual void RPTRECHERCHE(const JournalReportRequest& request) = 0;

    // The printer the pages use; tests install a recording one (nullptr: the real one).
    static JournalReportPrinter& instance();
    static void setInstance(JournalReportPrinter* printer);
};

struct BookingListReport;

// Hands a page's list of bookings (its grid's server) to the printer.
void printBookingList(QWidget* owner, table::DBSERVER* server, const BookingListReport& list, bool preview);

class TAB_BUCHUNGEN : public TAB_BUCHUNG, public PageShow, public PageReport {
    Q_OBJECT
public:
    explicit TAB_BUCHUNGEN(TABDW_STANDARD* oOwner, QWidget* parent = nullptr);
    ~TAB_BUCHUNGEN() override;

    void SHOW() override;
    void FILEREPORT(bool lPreview) override;
    void PB_BUCHEN();
    void PB_ANDERS();

    // The report title by the list filter and the chosen kind.
    QString reportTitle() const;

private:
    // Shows the evaluated amounts and ends split mode as the outcome says.
    void applyOutcome(const BookingOutcome& outcome);
    // Runs a button of the booking service: the grid shows the record it
    // wrote (with `postedOnly`, a posted one only), the form follows. True
    // when it wrote a booking that is no transfer.
    bool book(BookingOutcome (BookingService::*button)(), bool postedOnly);

    std::unique_ptr<table::DBSERVER> m_eadb;
    std::unique_ptr<table::DBSERVER> m_finug;
    std::unique_ptr<table::DBSERVER> m_hgdb;
    std::unique_ptr<table::DBSERVER> m_ugdb;
    std::unique_ptr<table::DBSERVER> m_stug;
};
