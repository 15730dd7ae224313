#pragma once
// Conversion of an amount of an account's currency into the base currency
// and back. Both work on the stored decimals of the fields (cents, MW with
// six, KursF with seven decimals) as whole numbers and round once, half away
// from zero, so a posting and a full recompute always agree to the cent.
#include "platform/rt/money.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace table {
class DBSERVER;
}

namespace data {

// One row of the currency table as the conversions need it.
struct CurrencyRate {
    std::int64_t mwMicros = 1000000;     // MW, N12,6, in millionths
    std::int64_t kursFUnits = 10000000;  // KursF, N16,7, in ten-millionths

    static CurrencyRate fromFields(double mw, double kursF);
    // MW below one counts as one unit, as in every conversion of the program.
    std::int64_t effectiveMwMicros() const { return mwMicros < 1000000 ? 1000000 : mwMicros; }
    double kursF() const { return double(kursFUnits) / 1e7; }
};

// Betrag x max(1, MW of the base) x KursF of the account currency
// / max(1, MW of the account currency).
Money baseAmount(Money betrag, const CurrencyRate& base, const CurrencyRate& account);

// The inverse: the amount of the account currency whose base amount is
// `baseValue`; none when the account currency's KursF is 0.
std::optional<Money> amountFromBase(Money baseValue, const CurrencyRate& base, const CurrencyRate& account);

// The amount of currency `to` worth `betrag` of currency `from`, through the
// base currency but rounded only once; none when `to`'s KursF is 0.
std::optional<Money> convertAmount(Money betrag, const CurrencyRate& from, const CurrencyRate& to);

// The row of `code` in a currency table server (order WaehrungWE is set);
// none for an empty code or a currency without a row. Whole codes only: a
// shorter key would match the start of another code.
std::optional<CurrencyRate> readCurrencyRate(table::DBSERVER& wkurs, const QString& code);

} // namespace data
