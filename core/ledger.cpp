#include "core/ledger.h"

#include "core/recordreuse.h"
#include "data/fieldfit.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/hinweisbox.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

const QString kKTO = QStringLiteral("KTO");

QString text(table::DBSERVER& s, const QString& field) { return s.FIELDGET(field).toString(); }

const QString kNothingPosted = QStringLiteral(" Es wurde nichts gebucht.");

// A booking as the running balance and the voucher totals see it.
struct Entry {
    std::uint32_t recno = 0;
    QDate datum;
    Money betrag, betragBW;
    QString ba, hg;
};

// The stored state of a booking that a planned write replaces.
struct Stored {
    QString kto, beleg;
    QDate datum;
    Money betragBW;
};

Entry entryOf(table::DBSERVER& ea)
{
    return {ea.RECNO(), ea.FIELDGET(QStringLiteral("Datum")).toDate(), ea.fieldMoney(QStringLiteral("Betrag")),
            ea.fieldMoney(QStringLiteral("Betrag_BW")), text(ea, QStringLiteral("BA")),
            text(ea, QStringLiteral("HG"))};
}

// The planned bookings with record numbers: new ones get the numbers
// appending would give them, in their order.
struct Plan {
    QList<ledger::PlannedBooking> bookings;
    QHash<std::uint32_t, Stored> stored; // by record number, for changed bookings

    Plan(table::DBSERVER& ea, const QList<ledger::PlannedBooking>& planned) : bookings(planned)
    {
        ea.SETORDER(0);
        std::uint32_t next = ea.LASTREC();
        for (ledger::PlannedBooking& p : bookings) {
            p.kto = rt::PadR(p.kto, 3);
            p.beleg = rt::PadR(p.beleg, 8).left(8);
            if (p.recno == 0) {
                p.recno = ++next;
                continue;
            }
            if (!ea.GOTO(p.recno))
                continue;
            stored.insert(p.recno, {text(ea, kKTO), text(ea, QStringLiteral("Beleg")),
                                    ea.FIELDGET(QStringLiteral("Datum")).toDate(),
                                    ea.fieldMoney(QStringLiteral("Betrag_BW"))});
        }
    }
    bool replaces(std::uint32_t recno) const
    {
        return std::any_of(bookings.begin(), bookings.end(), [&](const auto& p) { return p.recno == recno; });
    }
    Entry entry(const ledger::PlannedBooking& p) const
    {
        Money bw;
        if (p.betragBW)
            bw = *p.betragBW;
        else if (const auto it = stored.find(p.recno); it != stored.end())
            bw = it->betragBW;
        return {p.recno, p.datum, p.betrag, bw, p.ba, p.hg};
    }
};

// The refusal for the balances of `account` from the first booking dated
// `from` on (a null date: from its first booking, starting at `opening`
// when given, else at its opening balance).
QString accountRefusal(table::DBSERVER& ea, const QString& account, const QDate& from, const Plan& plan,
                       const std::optional<ledger::AccountBalance>& opening, const QString& tail)
{
    const table::FieldDef* saldoField = data::numericField(ea, QStringLiteral("Saldo"));
    const table::FieldDef* saldoBWField = data::numericField(ea, QStringLiteral("Saldo_BW"));
    if (!saldoField || !saldoBWField)
        return {};
    ea.SETORDER(QStringLiteral("EAKTO"));
    ledger::AccountBalance start = opening ? *opening : ledger::openingBalance(account);
    const QString first = account + (from.isValid() ? rt::DTOS(from) : QString());
    if (from.isValid() && !opening) {
        // The balance the recompute starts from: the booking before the first one touched.
        ea.SEEK(first, true);
        if (ea.EoF())
            ea.GOBOTTOM();
        else
            ea.SKIP(-1);
        if (!ea.EoF() && !ea.BOF() && text(ea, kKTO) == account)
            start = {ea.fieldMoney(QStringLiteral("Saldo")), ea.fieldMoney(QStringLiteral("Saldo_BW")), {}, {}};
    }
    std::vector<Entry> entries;
    for (ea.SEEK(first, true); !ea.EoF() && text(ea, kKTO) == account; ea.SKIP())
        if (!plan.replaces(ea.RECNO()))
            entries.push_back(entryOf(ea));
    for (const ledger::PlannedBooking& p : plan.bookings)
        if (p.kto == account)
            entries.push_back(plan.entry(p));
    // The order EAKTO: date, then record number.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.datum != b.datum ? a.datum < b.datum : a.recno < b.recno;
    });
    Money saldo = start.saldo, saldoBW = start.saldoBW;
    for (const Entry& e : entries) {
        saldo += e.betrag;
        saldoBW += e.betragBW;
        if (!data::fitsField(saldoField, saldo))
            return data::tooLargeText(QStringLiteral("Der Kontostand von ") + ledger::accountLabel(account), saldo,
                                      *saldoField)
                   + tail;
        if (!data::fitsField(saldoBWField, saldoBW))
            return data::tooLargeText(QStringLiteral("Der Kontostand in Basiswährung von ")
                                          + ledger::accountLabel(account),
                                      saldoBW, *saldoBWField)
                   + tail;
    }
    return {};
}

// The refusal for the totals of voucher `beleg` (eight characters).
QString voucherRefusal(table::DBSERVER& ea, const QString& beleg, const Plan& plan)
{
    if (!goBelegDB || rt::Empty(beleg))
        return {};
    std::vector<Entry> entries;
    ea.SETORDER(QStringLiteral("BELEG"));
    for (ea.SEEK(beleg); !ea.EoF() && text(ea, QStringLiteral("Beleg")) == beleg; ea.SKIP())
        if (!plan.replaces(ea.RECNO()))
            entries.push_back(entryOf(ea));
    for (const ledger::PlannedBooking& p : plan.bookings)
        if (p.beleg == beleg)
            entries.push_back(plan.entry(p));
    Money zugang, abgang;
    for (const Entry& e : entries)
        (ledger::isOutgoing(e.ba, e.hg) ? abgang : zugang) += e.betrag;
    abgang = -abgang;
    const QString name = rt::AllTrim(beleg);
    const struct {
        const char* field;
        QString what;
        Money value;
    } totals[] = {{"Zugang", QStringLiteral("Die Summe der Zugänge von Beleg ") + name, zugang},
                  {"Abgang", QStringLiteral("Die Summe der Abgänge von Beleg ") + name, abgang},
                  {"BelSumme", QStringLiteral("Die Belegsumme von ") + name, zugang - abgang}};
    for (const auto& t : totals) {
        const table::FieldDef* f = data::numericField(*goBelegDB, QString::fromLatin1(t.field));
        if (f && !data::fitsField(f, t.value))
            return data::tooLargeText(t.what, t.value, *f) + kNothingPosted;
    }
    return {};
}

} // namespace

namespace ledger {

AccountBalance openingBalance(const QString& kto)
{
    AccountBalance b;
    if (!goFinUGDB || rt::Empty(kto))
        return b;
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    if (goFinUGDB->SEEK(rt::PadR(kto, 3))) {
        b.saldo = goFinUGDB->fieldMoney(QStringLiteral("Anf_Betrag"));
        b.saldoBW = goFinUGDB->fieldMoney(QStringLiteral("Anf_BetrBW"));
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

QString accountLabel(const QString& kto)
{
    const QString account = rt::PadR(kto, 3);
    if (goFinUGDB) {
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        if (goFinUGDB->SEEK(account))
            return rt::AllTrim(account) + QLatin1Char(' ') + rt::AllTrim(text(*goFinUGDB, QStringLiteral("Benennung")));
    }
    return rt::AllTrim(account);
}

QString derivedFieldsRefusal(const QList<PlannedBooking>& planned)
{
    if (!goEADB || planned.isEmpty())
        return {};
    EADB ea;
    if (!ea.USED())
        return {};
    const Plan plan(ea, planned);
    // Each account a booking leaves or enters, from its earliest date on.
    QHash<QString, QDate> accounts;
    QSet<QString> vouchers;
    auto touch = [&](const QString& kto, const QDate& datum) {
        auto it = accounts.find(kto);
        if (it == accounts.end())
            accounts.insert(kto, datum);
        else if (datum < *it)
            *it = datum;
    };
    for (const PlannedBooking& p : plan.bookings) {
        touch(p.kto, p.datum);
        vouchers.insert(p.beleg);
        if (const auto it = plan.stored.find(p.recno); it != plan.stored.end()) {
            touch(it->kto, it->datum);
            vouchers.insert(it->beleg);
        }
    }
    QStringList order = accounts.keys();
    order.sort();
    for (const QString& kto : order)
        if (const QString r = accountRefusal(ea, kto, accounts.value(kto), plan, std::nullopt, kNothingPosted);
            !r.isEmpty())
            return r;
    QStringList belege(vouchers.begin(), vouchers.end());
    belege.sort();
    for (const QString& beleg : belege)
        if (const QString r = voucherRefusal(ea, beleg, plan); !r.isEmpty())
            return r;
    return {};
}

QString openingBalanceRefusal(const QString& kto, const AccountBalance& opening)
{
    if (!goEADB)
        return {};
    EADB ea;
    if (!ea.USED())
        return {};
    const Plan plan(ea, {});
    return accountRefusal(ea, rt::PadR(kto, 3), {}, plan, opening, QStringLiteral(" Es wurde nichts geändert."));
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
    const bool sameAccount = kto == rt::PadR(newKto, 3);
    if (sameAccount && !(datum < newDatum))
        return false;
    if (!goEADB->putMoney({{goEADB->FIELDPOS(QStringLiteral("Betrag")), Money()},
                           {goEADB->FIELDPOS(QStringLiteral("Betrag_BW")), Money()}})) {
        reportRefusal(*goEADB);
        return false;
    }
    goEADB->COMMIT();
    // Within the account only up to the new place: the recompute from there
    // follows once the booking is written, and until then the later balances
    // would lack its amount.
    if (!recomputeBalances(recno, sameAccount ? std::optional<QDate>(newDatum) : std::nullopt))
        reportRefusal(*goEADB);
    goEADB->SETORDER(0);
    goEADB->GOTO(recno);
    return true;
}


} // namespace ledger


bool SALDO_BERECHNE(std::uint32_t nRecno)
{
    return ledger::recomputeBalances(nRecno, std::nullopt);
}

bool ledger::recomputeBalances(std::uint32_t nRecno, const std::optional<QDate>& newPlace)
{
    if (!goEADB || !goFinUGDB)
        return true;
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    if (!goEADB->GOTO(nRecno))
        return true;
    const QString account = text(*goEADB, kKTO);
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));

    Money saldo, saldoBW;
    goEADB->SKIP(-1);
    if (!goEADB->BOF() && !goEADB->EoF() && text(*goEADB, kKTO) == account) {
        saldo = goEADB->fieldMoney(QStringLiteral("Saldo"));
        saldoBW = goEADB->fieldMoney(QStringLiteral("Saldo_BW"));
    } else {
        const ledger::AccountBalance opening = ledger::openingBalance(account);
        saldo = opening.saldo;
        saldoBW = opening.saldoBW;
    }

    goEADB->GOTO(nRecno);
    HINWEISBOX box;
    box.SHOW();
    box.TEXTZEILE(QStringLiteral("Saldo wird neu berechnet ..."));
    table::DBSERVER& ea = *goEADB;
    const int fBetrag = ea.FIELDPOS(QStringLiteral("Betrag")), fBetragBW = ea.FIELDPOS(QStringLiteral("Betrag_BW")),
              fSaldo = ea.FIELDPOS(QStringLiteral("Saldo")), fSaldoBW = ea.FIELDPOS(QStringLiteral("Saldo_BW")),
              fDatum = ea.FIELDPOS(QStringLiteral("Datum"));
    bool ok = true;
    while (!ea.EoF() && text(ea, kKTO) == account) {
        if (newPlace && ea.RECNO() != nRecno) {
            const QDate d = ea.fieldDate(fDatum);
            if (d > *newPlace || (d == *newPlace && ea.RECNO() > nRecno))
                break;
        }
        saldo += ea.fieldMoney(fBetrag);
        saldoBW += ea.fieldMoney(fBetragBW);
        if (!ea.putMoney({{fSaldo, saldo}, {fSaldoBW, saldoBW}})) {
            ok = false;
            break;
        }
        ea.SKIP();
        box.keepPainted();
    }
    ea.COMMIT();
    box.ENDHINWEIS();
    ea.GOTO(nRecno);
    return ok;
}

bool BELEGDATEN(const QString& cBeleg)
{
    if (!goEADB || !goBelegDB || rt::Empty(cBeleg))
        return true;
    const QString beleg = rt::PadR(cBeleg, 8).left(8);
    const QString belegField = QStringLiteral("Beleg");

    int count = 0;
    Money zugang, abgang;
    goEADB->SETORDER(QStringLiteral("BELEG"));
    goEADB->SEEK(beleg);
    while (!goEADB->EoF() && text(*goEADB, belegField) == beleg) {
        ++count;
        const Money betrag = goEADB->fieldMoney(QStringLiteral("Betrag"));
        if (ledger::isOutgoing(text(*goEADB, QStringLiteral("BA")), text(*goEADB, QStringLiteral("HG"))))
            abgang += betrag;
        else
            zugang += betrag;
        goEADB->SKIP();
    }
    abgang = -abgang;

    goBelegDB->SETORDER(QStringLiteral("Beleg"));
    const bool exists = goBelegDB->SEEK(beleg);
    bool ok = true;
    if (count > 0) {
        if (!exists && !goBelegDB->SEEK(QString(8, QLatin1Char(' '))) && !goBelegDB->APPEND())
            return false;
        // The voucher's last booking in order BELEG (latest date, highest number).
        goEADB->SKIP(-1);
        ok = goBelegDB->putFields({{QStringLiteral("WE"), goEADB->FIELDGET(QStringLiteral("WE"))},
                                   {QStringLiteral("KTO"), goEADB->FIELDGET(QStringLiteral("KTO"))},
                                   {QStringLiteral("EAK"), goEADB->FIELDGET(QStringLiteral("EAK"))},
                                   {QStringLiteral("Datum"), goEADB->FIELDGET(QStringLiteral("Datum"))},
                                   {QStringLiteral("Saldo"), QVariant::fromValue(goEADB->fieldMoney(QStringLiteral("Saldo")))}});
    } else if (!exists) {
        return true;
    }
    // Pos has three digits.
    ok = ok
         && goBelegDB->putFields({{belegField, count > 0 ? beleg : QString(8, QLatin1Char(' '))},
                                  {QStringLiteral("Pos"), std::min(count, 999)},
                                  {QStringLiteral("Zugang"), QVariant::fromValue(zugang)},
                                  {QStringLiteral("Abgang"), QVariant::fromValue(abgang)},
                                  {QStringLiteral("BelSumme"), QVariant::fromValue(zugang - abgang)}});
    goBelegDB->COMMIT();
    return ok;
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
    // Padded and cut to their widths above: the row cannot be refused.
    if (!goEmpZuordDB->putFields({{QStringLiteral("BA"), ba},
                                  {QStringLiteral("EAK"), eak},
                                  {QStringLiteral("HG"), hg},
                                  {QStringLiteral("UG"), ug}}))
        reportRefusal(*goEmpZuordDB);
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
    if (!goBemerkDB->putFields({{QStringLiteral("Benennung"), bemerkung},
                                {QStringLiteral("BA"), ba},
                                {QStringLiteral("HG"), hg},
                                {QStringLiteral("UG"), ug}}))
        reportRefusal(*goBemerkDB);
    goBemerkDB->COMMIT();
}
