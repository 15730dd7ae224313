#pragma once
// The ledger core: the rule of the running balance and of the voucher
// totals, the payee and remark assignments, and the conventions every writer
// of bookings keeps (kinds, signs, the transfer pair, the base amount).
// All work on the global servers of the open client.
#include "data/baseamount.h"
#include "framework/storefields.h"
#include "platform/rt/money.h"
#include "platform/table/dbserver.h"
#include "platform/table/fields.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

// Recomputes Saldo and Saldo_BW of booking nRecno and of every later
// booking of its finance account; goEADB is left in order EAKTO on nRecno.
// False when a balance was refused (the reason in goEADB->lastError()):
// callers check with ledger::derivedFieldsRefusal first.
[[nodiscard]] bool SALDO_BERECHNE(std::uint32_t nRecno);

// Rewrites, creates or frees the totals row of voucher cBeleg in Beleg.
// False when a total was refused (the reason in goBelegDB->lastError()).
[[nodiscard]] bool BELEGDATEN(const QString& cBeleg);

// Records that payee cEAK of kind cBA was used with category cBA+cHG+cUG.
void EMPABSZUORD(const QString& cEAK, const QString& cBA, const QString& cHG, const QString& cUG);
// Records a remark already known for kind cBA with category cBA+cHG+cUG.
void BEMERKUNGZUORD(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cBemerkung);

namespace ledger {

// Balance of a finance account in its currency and in the base currency.
struct AccountBalance {
    Money saldo;
    Money saldoBW;
    QDate datum; // date of the booking it was taken from; empty for the opening balance
    QString we;  // WE of that booking; empty for the opening balance
};

// The balance of account `kto` at the end of `date` (a null date: after its
// last booking): the balances of its last booking in order EAKTO dated on
// or before it, else its opening balances (0 for an unknown account).
// `eadb` is a bookings server to read through (its order and position
// change); without one a server of its own is used.
AccountBalance balanceAt(const QString& kto, const QDate& date = {}, table::DBSERVER* eadb = nullptr);
// The same look-up without the opening balance: none when the account has
// no booking on or before `date`. Reads only `eadb`, so a caller walking
// goFinUGDB keeps its place there.
std::optional<AccountBalance> bookedBalanceAt(const QString& kto, const QDate& date, table::DBSERVER& eadb);

// Opening balances of a finance account from goFinUGDB (0 when unknown).
AccountBalance openingBalance(const QString& kto);

// ---- booking conventions ----

// A booking that counts as outgoing in the voucher totals: kind "A", or
// kind "U" whose HG begins with "A".
bool isOutgoing(const QString& ba, const QString& hg);
// The halves of a transfer: kind "U", HG beginning with "A" (record n) or
// "E" (record n + 1).
bool isTransferOutgoing(const QString& ba, const QString& hg);
bool isTransferIncoming(const QString& ba, const QString& hg);

struct BookingKey {
    QString ba;
    QString hg;
    QDate datum;
};
// Whether records n and n + 1 form a transfer pair: both "U", the first HG
// beginning with "A", the second with "E", the same date.
bool areTransferPartners(const BookingKey& n, const BookingKey& next);
// The fields a key is read from: the journal's, or those of the same names
// in a table of bookings to come (scheduled, automatic).
struct KeyFields {
    table::Field ba, hg, datum;
};
// Reads the fields of one record of a bookings server.
BookingKey bookingKey(table::DBSERVER& rows, std::uint32_t recno, const KeyFields& fields);
// The same of the journal.
BookingKey bookingKey(table::DBSERVER& eadb, std::uint32_t recno);

// The other finance account of a transfer half: last character of HG
// followed by UG ("A3" + "01" gives "301").
QString counterAccount(const QString& hg, const QString& ug);
// HG and UG of a transfer half whose other account is `otherAccount`:
// ("A" or "E") + its group digit, and its two-digit sub-account.
QString transferHG(bool outgoing, const QString& otherAccount);
QString transferUG(const QString& otherAccount);

// A finance account's currency (WE of its FinUG row); empty when unknown.
QString accountCurrency(const QString& kto);

// The rate rows of the base currency and of `currency` as the conversion
// needs them: a base currency without a row counts as one unit; none when
// `currency` has no row.
data::CurrencyRate baseCurrencyRate();
std::optional<data::CurrencyRate> currencyRate(const QString& currency);

// Betrag_BW of an amount of an account currency, from the rows of goWaehrungDB
// and gcBasisWE; none when that currency has no rate row.
std::optional<Money> baseAmountOf(Money betrag, const QString& currency);

// ---- changing a booking ----

// Whether a change touches the key fields of a booking: its account, its
// date or its amount (compared in cents).
bool keyFieldsChange(const QString& oldKto, const QDate& oldDatum, Money oldBetrag, const QString& newKto,
                     const QDate& newDatum, Money newBetrag);

// Takes booking recno out of the balances of its old place when it moves to
// another account or to a later date: Betrag and Betrag_BW become 0 and the
// account is recomputed from there. Answers whether it did; goEADB is left
// in record-number order on the booking either way.
bool takeOutOfOldPlace(std::uint32_t recno, const QString& newKto, const QDate& newDatum);

// The writes of one posting or change to the bookings, to their vouchers'
// totals and to the list row it comes from (`along`) reach the disk in one
// commit over those tables, or nothing of them stays: a write refused
// midway, or a commit the disk refuses (told here), drops them all. A null
// server holds nothing.
class BookingCommit {
public:
    BookingCommit(table::DBSERVER* bookings, table::DBSERVER* vouchers, table::DBSERVER* along = nullptr)
        : m_together({bookings, vouchers, along})
    {
    }
    // `stored`: every write went through. Answers whether the work is kept.
    bool end(bool stored);

private:
    table::CommitTogether m_together;
};

// Recomputes the balances as SALDO_BERECHNE does; with `newPlace`, only up
// to where booking nRecno goes when it is moved to that later date.
[[nodiscard]] bool recomputeBalances(std::uint32_t nRecno, const std::optional<QDate>& newPlace);

// ---- refusals before a booking is written ----

// Whether an amount fits a numeric field of `width` with two decimals.
bool fitsAmountField(Money amount, int width);
// Text of the refusal for an amount that does not fit its field.
QString amountTooLargeText(Money amount);
// ---- what a write derives: running balances and voucher totals ----

// A booking as a planned write leaves it.
struct PlannedBooking {
    std::uint32_t recno = 0; // 0: a new booking
    QString kto;
    QDate datum;
    Money betrag;
    std::optional<Money> betragBW; // none: the stored one stays (0 for a new booking)
    QString beleg;                 // voucher, blank when none
    QString ba, hg;
};
// The refusal when the planned bookings would carry a running balance (of
// every account they leave or enter, from their earliest date on, in its
// currency and in the base currency) or a voucher total past its field;
// empty when everything fits. Reads through servers of its own.
QString derivedFieldsRefusal(const QList<PlannedBooking>& planned);
// The same for a new opening balance of account `kto`: every balance of the
// account moves with it.
QString openingBalanceRefusal(const QString& kto, const AccountBalance& opening);
// The largest amount a numeric field of `width` characters with two
// decimals holds (999.999.999,99 for 12).
Money largestAmount(int width);
// Text of the refusal for a running balance or total past its field.
QString derivedTooLargeText(const QString& what, Money value, int width);
// "101 Girokonto": number and name of a finance account.
QString accountLabel(const QString& kto);

// Text of the refusal for a currency without a rate row.
QString missingRateText(const QString& currency);
// Text of the refusal for a text with a character the tables cannot hold;
// empty when every text can be stored.
QString unstorableText(const QStringList& texts);
// The refusal for texts going into character fields of `server`'s table: a
// character the tables cannot hold first, then one wider than its field;
// empty when all can be stored.
QString textFieldsRefusal(const table::DBSERVER& server,
                          std::initializer_list<std::pair<table::Field, QString>> values);

} // namespace ledger
