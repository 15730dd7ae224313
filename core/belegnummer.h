#pragma once
// Voucher numbers: type (two letters) + year digits of the booking date +
// four-digit sequence. The proposal of the next number is shared by the
// entry form and the change dialog.
#include "platform/rt/money.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

// The six characters yy + sequence proposed for `type` and a booking on
// `datum`, from the journal (goEADB, order BELEG); none for an empty type or
// when sequence 9999 of the type and year is taken (`exhausted` says so).
std::optional<QString> nextVoucherNumber(const QString& type, const QDate& datum, bool* exhausted = nullptr);

// Notice for a type and year whose numbers are used up.
QString voucherNumbersUsedUpText(const QString& type, const QDate& datum);

// Net sum of the signed amounts of every journal booking with the voucher of
// booking nRecno; none when that voucher has no booking (or is empty).
std::optional<Money> voucherSum(std::uint32_t nRecno);

// What SE_SUMME2 and FT_SUMME2 show for booking nRecno outside split mode.
struct VoucherSumDisplay {
    bool show = false;
    QString caption; // "Beleg Summe"
    QString text;    // the sum with the decimal comma
};
VoucherSumDisplay SETBELEGSUMME(std::uint32_t nRecno);
