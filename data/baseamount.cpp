/*
 * Converts cent amounts between an account's currency and the base currency, with the rates held
 * as scaled whole numbers in a CurrencyRate. Each conversion builds its numerator and a positive
 * denominator in 128 bits and rounds only at the final division. When that exact path yields
 * nothing, the same formula runs in long double instead.
 */
#include "data/baseamount.h"

#include "data/fields.h"
#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"

#include <cmath>

namespace data {

namespace {

using i128 = __int128;

std::int64_t scaled(double x, double scale)
{
    // An infinite or NaN product becomes 0; for KursF that makes the conversions dividing by it
    // return none.
    const double v = x * scale;
    return std::isfinite(v) ? std::llround(v) : 0;
}

// num / den rounded half away from zero (den > 0).
std::optional<std::int64_t> divideRounded(i128 num, i128 den)
{
    if (den <= 0)
        return std::nullopt;
    const bool negative = num < 0;
    const i128 a = negative ? -num : num;
    i128 q = a / den;
    const i128 r = a % den;
    // The division truncates, so the remainder decides: 5 / 2 gives q = 2 and r = 1, and 2 * 1 >=
    // 2 lifts q to 3. The sign was taken off before, so -5 / 2 gives -3.
    if (2 * r >= den)
        ++q;
    if (q > i128(INT64_MAX))
        return std::nullopt;
    return negative ? -std::int64_t(q) : std::int64_t(q);
}

// a * b * c without overflow, or none.
std::optional<i128> product(i128 a, i128 b, i128 c)
{
    i128 ab = 0, abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc))
        return std::nullopt;
    return abc;
}

Money viaLongDouble(long double value)
{
    return Money::fromCents(std::int64_t(std::llroundl(value)));
}

} // namespace

CurrencyRate CurrencyRate::fromFields(double mw, double kursF)
{
    CurrencyRate r;
    r.mwMicros = scaled(mw, 1e6);
    r.kursFUnits = scaled(kursF, 1e7);
    return r;
}

Money baseAmount(Money betrag, const CurrencyRate& base, const CurrencyRate& account)
{
    // The factor 10000000 cancels the scale of KursF. With both MW at 1 and KursF 0.5, 10000 cents
    // give 10000 * 1000000 * 5000000 / (1000000 * 10000000) = 5000 cents.
    const i128 den = i128(account.effectiveMwMicros()) * 10000000;
    if (auto num = product(betrag.cents(), base.effectiveMwMicros(), account.kursFUnits))
        if (auto cents = divideRounded(*num, den))
            return Money::fromCents(*cents);
    // Beyond 128 bits no field could hold the result anyway.
    return viaLongDouble((long double)betrag.cents() * base.effectiveMwMicros() * account.kursFUnits / (long double)den);
}

std::optional<Money> amountFromBase(Money baseValue, const CurrencyRate& base, const CurrencyRate& account)
{
    if (account.kursFUnits == 0)
        return std::nullopt;
    // divideRounded accepts only a positive denominator, so a negative KursF hands its sign to the
    // numerator.
    const bool negativeRate = account.kursFUnits < 0;
    const i128 den = i128(base.effectiveMwMicros()) * (negativeRate ? -account.kursFUnits : account.kursFUnits);
    i128 num = 0;
    if (auto n = product(baseValue.cents(), account.effectiveMwMicros(), 10000000)) {
        num = negativeRate ? -*n : *n;
        if (auto cents = divideRounded(num, den))
            return Money::fromCents(*cents);
    }
    return viaLongDouble((long double)baseValue.cents() * account.effectiveMwMicros() * 10000000
                         / ((long double)base.effectiveMwMicros() * account.kursFUnits));
}

std::optional<Money> convertAmount(Money betrag, const CurrencyRate& from, const CurrencyRate& to)
{
    // The base currency's MW multiplies in on the way in and divides out on
    // the way back, so it cancels.
    if (to.kursFUnits == 0)
        return std::nullopt;
    // Both KursF carry the same scale, so no extra factor is needed here. With KursF 0.4 on both
    // sides and MW 1, 1 cent stays 1 cent; rounding in between would turn 0.4 into 0.
    const bool negativeRate = to.kursFUnits < 0;
    const i128 den = i128(from.effectiveMwMicros()) * (negativeRate ? -to.kursFUnits : to.kursFUnits);
    if (auto n = product(betrag.cents(), from.kursFUnits, to.effectiveMwMicros()))
        if (auto cents = divideRounded(negativeRate ? -*n : *n, den))
            return Money::fromCents(*cents);
    return viaLongDouble((long double)betrag.cents() * from.kursFUnits * to.effectiveMwMicros()
                         / ((long double)from.effectiveMwMicros() * to.kursFUnits));
}

std::optional<CurrencyRate> readCurrencyRate(table::DBSERVER& wkurs, const QString& code)
{
    const QString c = rt::AllTrim(code);
    if (c.isEmpty() || !wkurs.USED())
        return std::nullopt;
    // SEEK searches in the order set here, which stays set on the caller's server afterwards.
    wkurs.SETORDER(QStringLiteral("WaehrungWE"));
    if (!wkurs.SEEK(rt::PadR(c, 3)))
        return std::nullopt;
    return CurrencyRate::fromFields(wkurs.FIELDGET(fld::WKurs::MW).toDouble(),
                                    wkurs.FIELDGET(fld::WKurs::KursF).toDouble());
}

} // namespace data
