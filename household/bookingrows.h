#pragma once
// "Buchen", "Löschen" and "Buch alle" of the scheduled-bookings and the
// automatic-bookings pages without their widgets. The page fills the
// booking service's draft from its form; these operations book through the
// service and remove the page's rows (Termin, AutoEA) only after the journal
// records are written. Boxes go through the Dialogs seam.
#include "core/ledger.h"
#include "household/bookingservice.h"
#include "reports/rptdbforderdat.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace table {
class DBSERVER;
}

namespace bookingrows {

// The record numbers of a transfer pair, outgoing half first.
struct Pair {
    std::uint32_t outgoing = 0;
    std::uint32_t incoming = 0;
};

// The pair of the transfer half at record `recno` of `rows`: its neighbour
// (n + 1 after an outgoing half, n - 1 before an incoming one) when that is
// its partner (kind "U", the other direction, the same date, not deleted);
// none otherwise. The server's position changes.
std::optional<Pair> transferPair(table::DBSERVER& rows, std::uint32_t recno, const ledger::KeyFields& fields);

// Refusal of a transfer half whose neighbour is not its partner.
QString missingPartnerText();

// Whether the server (in its order and scope) shows no row; its position
// stays when it shows one.
bool isEmpty(table::DBSERVER& rows);

// Deletes the given records of `rows` and commits; on a refusal none of
// them goes, the box tells why, and the answer is false.
[[nodiscard]] bool deleteRows(table::DBSERVER& rows, std::initializer_list<std::uint32_t> records);

} // namespace bookingrows

// What a booking page hands to the booking-list report besides its owner,
// the preview choice and the grid's server.
struct BookingListReport {
    QString title;
    QList<RelatedTable> relations;
    QList<OrderedColumn> columns;
    bool landscape = true;
    quint32 sumField = 0;
    bool fromCurrent = true;
};

// The relations of a printed booking list: category group and sub-account
// by kind, and the finance account in field `ktoField`; the three tables
// are put in the orders these keys seek.
QList<RelatedTable> bookingListRelations(int ktoField);

// The scheduled-bookings page's operations on the page's own server on
// Termin (order "Datum"), standing on the selected row.
class ScheduledBookings {
public:
    ScheduledBookings(BookingService& service, QWidget* owner) : m_service(service), m_owner(owner) {}

    static QString noDataText();     // "Es sind keine Termin-Buchungsdaten vorhanden!"
    static QString noMoreDataText(); // "... mehr vorhanden!"
    // The printed list "Terminbuchungen"; sets the orders of the related global servers.
    static BookingListReport report();

    // "Buchen": books the selected scheduled booking from the service's
    // draft and removes its row(s); the server then stands on the next
    // scheduled booking, or the last one when none follows. Answers whether
    // the journal records were written.
    bool PB_BUCHEN(table::DBSERVER& rows);
    // "Löschen": deletes the selected scheduled booking after the question;
    // the server then stands on the first row. Answers whether it deleted.
    bool PB_ANDERS(table::DBSERVER& rows);

private:
    BookingService& m_service;
    QWidget* m_owner;
};

// The automatic-bookings page's operations on the page's own server on
// AutoEA (order "EADatum"), standing on the selected row.
class AutoBookings {
public:
    AutoBookings(BookingService& service, QWidget* owner) : m_service(service), m_owner(owner) {}

    static QString noDataText();     // "Es sind keine Auto-Buchungsdaten vorhanden!"
    static QString noMoreDataText(); // "... mehr vorhanden!"
    // The printed list "Autobuchungen"; sets the orders of the related global servers.
    static BookingListReport report();

    // Loads the row the server stands on into the form, which fills the
    // service's draft (the page's loading of a grid row).
    std::function<void()> loadRow;

    // "Buchen": books the service's draft as the kind of the draft; its row
    // (both rows of a transfer) leaves the list only when the booking was
    // written. The server then stands on its first row; a refused row stays
    // selected. Answers the kind booked, empty when nothing was booked.
    QString PB_BUCHEN(table::DBSERVER& rows);

    struct Run {
        bool started = false; // the question was answered Yes
        int total = 0;        // rows at the start
        int count = 0;        // rows tried when the loop ended
        int booked = 0;       // rows that left the list
        bool expenseOrIncome = false; // an expense or income was booked
    };
    // "Buch alle": after the question, every row is loaded and booked once,
    // in list order, under the progress dialog; a refused row stays and the
    // loop goes on with the next. A cancel stops after the booking in progress.
    Run PB_ANDERS(table::DBSERVER& rows);

private:
    // Books the current row; the rows it removed (0 when refused).
    int bookCurrent(table::DBSERVER& rows, QString* kind);
    bool checkFirst(table::DBSERVER& rows, bool warning);

    BookingService& m_service;
    QWidget* m_owner;
};
