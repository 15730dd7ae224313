/*
 * Works out the next free number for a voucher type and year, and adds up the bookings that share
 * a voucher. Both jobs read the journal through the shared goEADB, switch it to order BELEG and
 * move its record pointer without putting either back. Without an open journal the numbering
 * starts at 0010, while the sum stays empty.
 */
#include "core/belegnummer.h"

#include "core/ledger.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "platform/rt/strings.h"

namespace {

QString twoDigits(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

} // namespace

std::optional<QString> nextVoucherNumber(const QString& type, const QDate& datum, bool* exhausted)
{
    if (exhausted)
        *exhausted = false;
    const QString code = rt::AllTrim(type);
    if (code.isEmpty() || !datum.isValid())
        return std::nullopt;
    const int yy = datum.year() % 100;
    const QString prefix = rt::PadR(code, 2).left(2) + twoDigits(yy);
    int n = 0;
    int step = 10;
    if (goEADB) {
        goEADB->SETORDER(QStringLiteral("BELEG"));
        // The last number of this type and year, also for year digits 99.
        if (goEADB->SEEK(prefix, false, true)) {
            const QString last = goEADB->FIELDGET(fld::EADB::Beleg).toString();
            // Round numbers go on in tens and hand-typed ones by one: 0040 proposes 0050, 0043
            // proposes 0044, and no earlier voucher gives 0010.
            n = rt::Right(last, 4).toInt();
            step = last.endsWith(QLatin1Char('0')) ? 10 : 1;
        }
    }
    int next = n + step;
    // After 9990 the step of ten would give 10000, so 9991 is tried before the year counts as used
    // up.
    if (next > 9999)
        next = n + 1; // numbers after a hand-typed 99x0 still fit
    if (next > 9999) {
        if (exhausted)
            *exhausted = true;
        return std::nullopt;
    }
    return twoDigits(yy) + QString::number(next).rightJustified(4, QLatin1Char('0'));
}

QString voucherNumbersUsedUpText(const QString& type, const QDate& datum)
{
    return QStringLiteral("Für die Belegart ") + rt::AllTrim(type) + QStringLiteral(" sind im Jahr ")
           + QString::number(datum.year()) + QStringLiteral(" alle Belegnummern vergeben!");
}

std::optional<Money> voucherSum(std::uint32_t nRecno)
{
    if (!goEADB || !goEADB->GOTO(nRecno))
        return std::nullopt;
    const QString beleg = goEADB->FIELDGET(fld::EADB::Beleg).toString();
    if (rt::Empty(beleg))
        return std::nullopt;
    goEADB->SETORDER(QStringLiteral("BELEG"));
    Money sum;
    int count = 0;
    // Order BELEG puts equal vouchers next to each other, so the loop can stop at the first
    // different number.
    if (goEADB->SEEK(beleg))
        for (; !goEADB->EoF() && goEADB->FIELDGET(fld::EADB::Beleg).toString() == beleg; goEADB->SKIP()) {
            sum += goEADB->fieldMoney(fld::EADB::Betrag);
            ++count;
        }
    if (count == 0)
        return std::nullopt;
    return sum;
}

VoucherSumDisplay SETBELEGSUMME(std::uint32_t nRecno)
{
    VoucherSumDisplay d;
    if (const auto sum = voucherSum(nRecno)) {
        d.show = true;
        d.caption = QStringLiteral("Beleg Summe");
        d.text = sum->toString();
    }
    return d;
}
