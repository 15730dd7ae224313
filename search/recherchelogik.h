#pragma once
// What the search pages compute, without their widgets: the order and scope
// of a choice, the sum of a list, the voucher display of a booking, the
// details of a voucher and the free-text marking pass.
#include "platform/rt/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace table {
class DBSERVER;
}

namespace recherche {

enum class PageKind { Finanzkonto, Sachkonto, Steuerkonto, EmpAbs, Bemerkung };

// A page's choice. `kind` is the value of the kind combo (blanks: all kinds),
// `group` and `account` are empty for "alle"; `special` is the value of the
// payee or remark combo on those two pages.
struct ScopeChoice {
    PageKind page = PageKind::Finanzkonto;
    QString kind;
    QString group;
    QString account;
    QString special;
    QDate from;
    QDate to;
};

struct Scope {
    QString tag;
    QString top;
    QString bottom;
    bool datesEnabled = true;
    bool operator==(const Scope&) const = default;
};

// The order and scope of a choice; none when the tax page keeps its scope
// (a date is empty).
std::optional<Scope> scopeFor(const ScopeChoice& choice);

// Sets order and scope on `server` and stands it on the last booking.
void applyScope(table::DBSERVER& server, const Scope& scope);

// Sum of `Betrag_BW` over the server's order and scope, negated for kind
// "A"; the server stands on its record again afterwards.
Money listSum(table::DBSERVER& server, const QString& kind);
// A sum as shown: "99,999,999.99" without leading blanks.
QString sumText(Money sum);

// The voucher display of a booking: its number (or "kein Beleg") and the
// signed sum of its voucher (a single blank without voucher). Leaves the
// shared bookings server in order "Beleg".
struct VoucherDisplay {
    QString beleg;
    QString summe;
};
VoucherDisplay voucherDisplay(std::uint32_t nRecno);

// One row of the vouchers table.
struct VoucherRow {
    QString beleg;
    Money zugang;
    Money abgang;
    Money belSumme;
};

// The figures of a voucher: its sums, the balance of the finance account of
// its first booking before and after it, and the printed rows (ten texts
// each), which end with the first booking on another finance account.
struct VoucherDetails {
    Money zugang;
    Money abgang;
    Money belSumme;
    Money oldBalance;
    Money newBalance;
    bool otherAccounts = false;
    QList<QStringList> rows;
    // The number the bookings are looked up by ("XXXXXXXX" for an empty one).
    QString lookup;
};
// Reads the bookings through the shared servers, whose orders it leaves set.
VoucherDetails voucherDetails(const VoucherRow& voucher);

// The record of the vouchers table the number leads to by a soft seek in
// order "Beleg" (the next higher number on a miss); 0 past the last one.
std::uint32_t findVoucher(const QString& number);

// The free-text marking pass of the payee page (field EAName, mark "B") or
// the remark page (field Bemerkung, mark "A").
enum class MarkField { Payee, Remark };
struct MarkRequest {
    MarkField field = MarkField::Payee;
    QString kind;  // the chosen booking kind
    QString text;  // upper case, without outer blanks
    QString label; // "Empfänger" or "Absender" in the payee page's caption
};
struct MarkResult {
    int marked = 0;  // marks written
    int cleared = 0; // stale marks taken back
    QString error;   // a write that failed; empty when all went well
};
MarkResult markBookings(const MarkRequest& request);
// The mark a page's pass writes ("B " or "A ").
QString markOf(MarkField field);

} // namespace recherche
