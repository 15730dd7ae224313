#include "core/ledger.h"

#include "core/recordreuse.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "framework/hinweisbox.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"

namespace {

const QString kKTO = QStringLiteral("KTO");

QString text(table::DBSERVER& s, const QString& field) { return s.FIELDGET(field).toString(); }

void put(table::DBSERVER& s, const QString& field, Money m) { s.FIELDPUT(field, QVariant::fromValue(m)); }

} // namespace

namespace ledger {

Money moneyField(table::DBSERVER& server, const QString& field)
{
    return Money::fromDouble(server.FIELDGET(field).toDouble());
}

AccountBalance openingBalance(const QString& kto)
{
    AccountBalance b;
    if (!goFinUGDB || rt::Empty(kto))
        return b;
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    if (goFinUGDB->SEEK(rt::PadR(kto, 3))) {
        b.saldo = moneyField(*goFinUGDB, QStringLiteral("Anf_Betrag"));
        b.saldoBW = moneyField(*goFinUGDB, QStringLiteral("Anf_BetrBW"));
    }
    return b;
}

AccountBalance balanceAt(const QString& kto, const QDate& date, table::DBSERVER* eadb)
{
    std::unique_ptr<EADB> own;
    if (!eadb) {
        own = std::make_unique<EADB>();
        eadb = own.get();
    }
    const QString account = rt::PadR(kto, 3);
    if (eadb->USED())
        if (auto booked = bookedBalanceAt(account, date, *eadb))
            return *booked;
    return openingBalance(account);
}

std::optional<AccountBalance> bookedBalanceAt(const QString& kto, const QDate& date, table::DBSERVER& eadb)
{
    const QString account = rt::PadR(kto, 3);
    eadb.SETORDER(QStringLiteral("EAKTO"));
    // Just past the account's bookings of that day, then one back.
    const QString past = date.isValid() ? rt::DTOS(date.addDays(1)) : QStringLiteral("99999999");
    eadb.SEEK(account + past, true);
    if (eadb.EoF())
        eadb.GOBOTTOM();
    else
        eadb.SKIP(-1);
    if (eadb.EoF() || eadb.BOF())
        return std::nullopt;
    if (eadb.FIELDGET(eadb.FIELDPOS(kKTO)).toString() != account)
        return std::nullopt;
    const QDate d = eadb.FIELDGET(eadb.FIELDPOS(QStringLiteral("Datum"))).toDate();
    if (date.isValid() && d.isValid() && d > date)
        return std::nullopt;
    return AccountBalance{eadb.fieldMoney(eadb.FIELDPOS(QStringLiteral("Saldo"))),
                          eadb.fieldMoney(eadb.FIELDPOS(QStringLiteral("Saldo_BW"))), d,
                          eadb.FIELDGET(eadb.FIELDPOS(QStringLiteral("WE"))).toString()};
}

bool isOutgoing(const QString& ba, const QString& hg)
{
    return ba == QLatin1String("A") || isTransferOutgoing(ba, hg);
}

bool isTransferOutgoing(const QString& ba, const QString& hg)
{
    return ba == QLatin1String("U") && hg.startsWith(QLatin1Char('A'));
}

bool isTransferIncoming(const QString& ba, const QString& hg)
{
    return ba == QLatin1String("U") && hg.startsWith(QLatin1Char('E'));
}

bool areTransferPartners(const BookingKey& n, const BookingKey& next)
{
    return isTransferOutgoing(n.ba, n.hg) && isTransferIncoming(next.ba, next.hg) && n.datum == next.datum;
}

BookingKey bookingKey(table::DBSERVER& eadb, std::uint32_t recno)
{
    BookingKey k;
    if (recno < 1 || recno > eadb.LASTREC() || !eadb.GOTO(recno))
        return k;
    k.ba = text(eadb, QStringLiteral("BA"));
    k.hg = text(eadb, QStringLiteral("HG"));
    k.datum = eadb.FIELDGET(QStringLiteral("Datum")).toDate();
    return k;
}

QString counterAccount(const QString& hg, const QString& ug)
{
    return rt::Right(rt::PadR(hg, 2), 1) + rt::PadR(ug, 2);
}

QString transferHG(bool outgoing, const QString& otherAccount)
{
    return (outgoing ? QStringLiteral("A") : QStringLiteral("E")) + rt::Left(rt::PadR(otherAccount, 3), 1);
}

QString transferUG(const QString& otherAccount)
{
    return rt::Right(rt::PadR(otherAccount, 3), 2);
}

QString accountCurrency(const QString& kto)
{
    if (!goFinUGDB || rt::Empty(kto))
        return {};
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    if (!goFinUGDB->SEEK(rt::PadR(kto, 3)))
        return {};
    return rt::AllTrim(text(*goFinUGDB, QStringLiteral("WE")));
}

data::CurrencyRate baseCurrencyRate()
{
    if (goWaehrungDB)
        if (auto r = data::readCurrencyRate(*goWaehrungDB, gcBasisWE))
            return *r;
    return {};
}

std::optional<data::CurrencyRate> currencyRate(const QString& currency)
{
    if (!goWaehrungDB)
        return std::nullopt;
    return data::readCurrencyRate(*goWaehrungDB, currency);
}

std::optional<Money> baseAmountOf(Money betrag, const QString& currency)
{
    const data::CurrencyRate base = baseCurrencyRate();
    const auto rate = currencyRate(currency);
    if (!rate)
        return std::nullopt;
    return data::baseAmount(betrag, base, *rate);
}

bool keyFieldsChange(const QString& oldKto, const QDate& oldDatum, Money oldBetrag, const QString& newKto,
                     const QDate& newDatum, Money newBetrag)
{
    return rt::PadR(oldKto, 3) != rt::PadR(newKto, 3) || oldDatum != newDatum || oldBetrag != newBetrag;
}

bool fitsAmountField(Money amount, int width)
{
    return amount.toPlainString().size() <= width;
}

QString amountTooLargeText(Money amount)
{
    return QStringLiteral("Der Betrag ") + amount.toStringGrouped()
           + QStringLiteral(" ist zu groß und kann nicht gespeichert werden!");
}

QString missingRateText(const QString& currency)
{
    return QStringLiteral("Für die Währung ") + currency + QStringLiteral(" wurde kein Kurs gefunden!");
}

QString unstorableText(const QStringList& texts)
{
    for (const QString& t : texts)
        if (!rt::toCp1252(t))
            return QStringLiteral("Der Text ") + rt::AllTrim(t)
                   + QStringLiteral(" enthält ein Zeichen, das nicht gespeichert werden kann!");
    return {};
}

bool takeOutOfOldPlace(std::uint32_t recno, const QString& newKto, const QDate& newDatum)
{
    if (!goEADB)
        return false;
    goEADB->SETORDER(0);
    if (!goEADB->GOTO(recno))
        return false;
    const QString kto = text(*goEADB, kKTO);
    const QDate datum = goEADB->FIELDGET(QStringLiteral("Datum")).toDate();
    // Moving earlier in the same account: the recompute from the new place covers the old one.
    if (kto == rt::PadR(newKto, 3) && !(datum < newDatum))
        return false;
    put(*goEADB, QStringLiteral("Betrag"), Money());
    put(*goEADB, QStringLiteral("Betrag_BW"), Money());
    goEADB->COMMIT();
    SALDO_BERECHNE(recno);
    goEADB->SETORDER(0);
    goEADB->GOTO(recno);
    return true;
}

} // namespace ledger

using ledger::moneyField;

void SALDO_BERECHNE(std::uint32_t nRecno)
{
    if (!goEADB || !goFinUGDB)
        return;
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    if (!goEADB->GOTO(nRecno))
        return;
    const QString account = text(*goEADB, kKTO);
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));

    Money saldo, saldoBW;
    goEADB->SKIP(-1);
    if (!goEADB->BOF() && !goEADB->EoF() && text(*goEADB, kKTO) == account) {
        saldo = moneyField(*goEADB, QStringLiteral("Saldo"));
        saldoBW = moneyField(*goEADB, QStringLiteral("Saldo_BW"));
    } else {
        const ledger::AccountBalance opening = ledger::openingBalance(account);
        saldo = opening.saldo;
        saldoBW = opening.saldoBW;
    }

    goEADB->GOTO(nRecno);
    HINWEISBOX box;
    box.SHOW();
    box.TEXTZEILE(QStringLiteral("Saldo wird neu berechnet ..."));
    const QString saldoField = QStringLiteral("Saldo");
    const QString saldoBWField = QStringLiteral("Saldo_BW");
    while (!goEADB->EoF() && text(*goEADB, kKTO) == account) {
        saldo += moneyField(*goEADB, QStringLiteral("Betrag"));
        put(*goEADB, saldoField, saldo);
        saldoBW += moneyField(*goEADB, QStringLiteral("Betrag_BW"));
        put(*goEADB, saldoBWField, saldoBW);
        goEADB->SKIP();
    }
    goEADB->COMMIT();
    box.ENDHINWEIS();
    goEADB->GOTO(nRecno);
}

void BELEGDATEN(const QString& cBeleg)
{
    if (!goEADB || !goBelegDB || rt::Empty(cBeleg))
        return;
    const QString beleg = rt::PadR(cBeleg, 8).left(8);
    const QString belegField = QStringLiteral("Beleg");

    int count = 0;
    Money zugang, abgang;
    goEADB->SETORDER(QStringLiteral("BELEG"));
    goEADB->SEEK(beleg);
    while (!goEADB->EoF() && text(*goEADB, belegField) == beleg) {
        ++count;
        const Money betrag = moneyField(*goEADB, QStringLiteral("Betrag"));
        if (ledger::isOutgoing(text(*goEADB, QStringLiteral("BA")), text(*goEADB, QStringLiteral("HG"))))
            abgang += betrag;
        else
            zugang += betrag;
        goEADB->SKIP();
    }
    abgang = -abgang;

    goBelegDB->SETORDER(QStringLiteral("Beleg"));
    const bool exists = goBelegDB->SEEK(beleg);
    if (count > 0) {
        if (!exists && !goBelegDB->SEEK(QString(8, QLatin1Char(' '))) && !goBelegDB->APPEND())
            return;
        // The voucher's last booking in order BELEG (latest date, highest number).
        goEADB->SKIP(-1);
        for (const char* f : {"WE", "KTO", "EAK"})
            goBelegDB->FIELDPUT(QString::fromLatin1(f), goEADB->FIELDGET(QString::fromLatin1(f)));
        goBelegDB->FIELDPUT(QStringLiteral("Datum"), goEADB->FIELDGET(QStringLiteral("Datum")));
        put(*goBelegDB, QStringLiteral("Saldo"), moneyField(*goEADB, QStringLiteral("Saldo")));
    } else if (!exists) {
        return;
    }
    goBelegDB->FIELDPUT(belegField, count > 0 ? beleg : QString(8, QLatin1Char(' ')));
    // The field has three digits.
    goBelegDB->FIELDPUT(QStringLiteral("Pos"), std::min(count, 999));
    put(*goBelegDB, QStringLiteral("Zugang"), zugang);
    put(*goBelegDB, QStringLiteral("Abgang"), abgang);
    put(*goBelegDB, QStringLiteral("BelSumme"), zugang - abgang);
    goBelegDB->COMMIT();
}

void EMPABSZUORD(const QString& cEAK, const QString& cBA, const QString& cHG, const QString& cUG)
{
    if (!goEmpZuordDB || rt::Empty(cBA) || rt::Empty(cEAK))
        return;
    const QString ba = rt::PadR(cBA, 1).left(1), eak = rt::PadR(cEAK, 3).left(3);
    const QString hg = rt::PadR(cHG, 2).left(2), ug = rt::PadR(cUG, 2).left(2);
    goEmpZuordDB->SETORDER(QStringLiteral("BAEAKHGUG"));
    if (goEmpZuordDB->SEEK(ba + eak + hg + ug))
        return;
    if (!goEmpZuordDB->APPEND())
        return;
    goEmpZuordDB->FIELDPUT(QStringLiteral("BA"), ba);
    goEmpZuordDB->FIELDPUT(QStringLiteral("EAK"), eak);
    goEmpZuordDB->FIELDPUT(QStringLiteral("HG"), hg);
    goEmpZuordDB->FIELDPUT(QStringLiteral("UG"), ug);
    goEmpZuordDB->COMMIT();
}

void BEMERKUNGZUORD(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cBemerkung)
{
    if (!goBemerkDB || rt::Empty(cBA) || rt::Empty(cBemerkung))
        return;
    const QString bemerkung = rt::PadR(cBemerkung, 24).left(24);
    const QString ba = rt::PadR(cBA, 1).left(1);
    const QString hg = rt::PadR(cHG, 2).left(2), ug = rt::PadR(cUG, 2).left(2);
    goBemerkDB->SETORDER(QStringLiteral("BemerkBA"));
    // A remark never stored for the kind is not recorded.
    if (!goBemerkDB->SEEK(bemerkung + ba))
        return;
    if (goBemerkDB->SEEK(bemerkung + ba + hg + ug))
        return;
    // A free row is taken in the order BemerkBA, as a new remark takes one.
    auto key = [] {
        QString k;
        for (const char* f : {"Benennung", "BA", "HG", "UG"})
            k += goBemerkDB->FIELDGET(QString::fromLatin1(f)).toString();
        return k;
    };
    if (recallOrAppendBy(*goBemerkDB, key) == 0)
        return;
    goBemerkDB->FIELDPUT(QStringLiteral("Benennung"), bemerkung);
    goBemerkDB->FIELDPUT(QStringLiteral("BA"), ba);
    goBemerkDB->FIELDPUT(QStringLiteral("HG"), hg);
    goBemerkDB->FIELDPUT(QStringLiteral("UG"), ug);
    goBemerkDB->COMMIT();
}
