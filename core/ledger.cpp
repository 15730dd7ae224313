/*
 * Keeps the values that are derived from journal bookings: the running balance of each account,
 * the totals of each voucher and the payee and remark assignments. Before anything is written,
 * derivedFieldsRefusal plays the planned bookings through in memory and returns a message if a
 * balance or total would not fit its field; an empty text means no objection. When a booking
 * changes its place, takeOutOfOldPlace comes first, then the write of the booking, then
 * SALDO_BERECHNE and BELEGDATEN. The writing functions use the shared servers and change their
 * order and position.
 */
#include "core/ledger.h"

#include "core/recordreuse.h"
#include "data/fieldfit.h"
#include "data/fields.h"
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

QString text(table::DBSERVER& s, table::Field field) { return s.FIELDGET(field).toString(); }

// Starts with a blank because it is appended to a finished sentence.
const QString kNothingPosted = QStringLiteral(" Es wurde nichts gebucht.");

// A booking as the running balance and the voucher totals see it.
struct Entry {
    // Decides the order among bookings of the same day, so planned bookings need a number too.
    std::uint32_t recno = 0;
    QDate datum;
    // Signed amounts in account currency and base currency; a balance is their plain sum.
    Money betrag, betragBW;
    QString ba, hg;
};

// The stored state of a booking that a planned write replaces.
struct Stored {
    // The old account and voucher are kept because they lose the booking and have to be checked
    // just like the new ones.
    QString kto, beleg;
    QDate datum;
    Money betragBW;
};

// Positions of the fields an entry takes, found once before a walk.
struct EntryFields {
    int datum, betrag, betragBW, ba, hg;
    explicit EntryFields(const table::DBSERVER& ea)
        : datum(ea.FIELDPOS(fld::EADB::Datum)), betrag(ea.FIELDPOS(fld::EADB::Betrag)),
          betragBW(ea.FIELDPOS(fld::EADB::Betrag_BW)), ba(ea.FIELDPOS(fld::EADB::BA)), hg(ea.FIELDPOS(fld::EADB::HG))
    {
    }
};

Entry entryOf(table::DBSERVER& ea, const EntryFields& f)
{
    return {ea.RECNO(),
            ea.FIELDGET(f.datum).toDate(),
            ea.fieldMoney(f.betrag),
            ea.fieldMoney(f.betragBW),
            ea.FIELDGET(f.ba).toString(),
            ea.FIELDGET(f.hg).toString()};
}

// The planned bookings with record numbers: new ones get the numbers
// appending would give them, in their order.
struct Plan {
    QList<ledger::PlannedBooking> bookings;
    QHash<std::uint32_t, Stored> stored; // by record number, for changed bookings

    // Brings account and voucher numbers to their stored widths, so that they compare equal to the
    // journal fields, and remembers the old state of every existing booking it finds.
    Plan(table::DBSERVER& ea, const QList<ledger::PlannedBooking>& planned) : bookings(planned)
    {
        ea.SETORDER(0);
        // With 120 records in the journal, two new bookings get 121 and 122 and therefore sort
        // behind the existing bookings of their day.
        std::uint32_t next = ea.LASTREC();
        for (ledger::PlannedBooking& p : bookings) {
            p.kto = rt::PadR(p.kto, 3);
            p.beleg = rt::PadR(p.beleg, 8).left(8);
            if (p.recno == 0) {
                p.recno = ++next;
                continue;
            }
            // A number that cannot be reached has no old state; the booking itself stays in the
            // plan.
            if (!ea.GOTO(p.recno))
                continue;
            stored.insert(p.recno, {text(ea, fld::EADB::KTO), text(ea, fld::EADB::Beleg),
                                    ea.FIELDGET(fld::EADB::Datum).toDate(), ea.fieldMoney(fld::EADB::Betrag_BW)});
        }
    }
    // Rows for which this is true must be left out when the journal is read, otherwise the old and
    // the new amount would both count.
    bool replaces(std::uint32_t recno) const
    {
        return std::any_of(bookings.begin(), bookings.end(), [&](const auto& p) { return p.recno == recno; });
    }
    Entry entry(const ledger::PlannedBooking& p) const
    {
        // A planned base amount goes first, then the stored one of the changed booking; a new
        // booking without either counts as zero.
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
    // Without a numeric definition for both balances there is no limit to check against, so
    // nothing is refused.
    const table::FieldDef* saldoField = data::numericField(ea, fld::EADB::Saldo);
    const table::FieldDef* saldoBWField = data::numericField(ea, fld::EADB::Saldo_BW);
    if (!saldoField || !saldoBWField)
        return {};
    ea.SETORDER(QStringLiteral("EAKTO"));
    ledger::AccountBalance start = opening ? *opening : ledger::openingBalance(account);
    // The key is the account followed by the date as text. Without a date the account alone finds
    // its first booking.
    const QString first = account + (from.isValid() ? rt::DTOS(from) : QString());
    if (from.isValid() && !opening) {
        // The balance the recompute starts from: the booking before the first one touched.
        ea.SEEK(first, true);
        // The seek stops at the first key not below the wanted one. At the end of the table the
        // last row is the predecessor, otherwise the row before.
        if (ea.EoF())
            ea.GOBOTTOM();
        else
            ea.SKIP(-1);
        // The predecessor can belong to another account. In that case nothing was booked earlier
        // and the opening balance stays the start.
        if (!ea.EoF() && !ea.BOF() && text(ea, fld::EADB::KTO) == account)
            start = {ea.fieldMoney(fld::EADB::Saldo), ea.fieldMoney(fld::EADB::Saldo_BW), {}, {}};
    }
    // Gathers the account as it will look: the journal rows from the start date on without those
    // the plan replaces, then the planned bookings that belong to this account.
    std::vector<Entry> entries;
    const EntryFields fields(ea);
    const int fKto = ea.FIELDPOS(fld::EADB::KTO);
    for (ea.SEEK(first, true); !ea.EoF() && ea.FIELDGET(fKto).toString() == account; ea.SKIP())
        if (!plan.replaces(ea.RECNO()))
            entries.push_back(entryOf(ea, fields));
    for (const ledger::PlannedBooking& p : plan.bookings)
        if (p.kto == account)
            entries.push_back(plan.entry(p));
    // The order EAKTO: date, then record number.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.datum != b.datum ? a.datum < b.datum : a.recno < b.recno;
    });
    Money saldo = start.saldo, saldoBW = start.saldoBW;
    // Tests after every booking, because each row stores its own balance. Starting at 900,
    // bookings of +200 and -300 end at 800, but the 1100 in between must fit as well.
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
    // Bookings without a voucher number have no totals to check.
    if (!goBelegDB || rt::Empty(beleg))
        return {};
    std::vector<Entry> entries;
    ea.SETORDER(QStringLiteral("BELEG"));
    const EntryFields fields(ea);
    const int fBeleg = ea.FIELDPOS(fld::EADB::Beleg);
    // As for the accounts, rows replaced by the plan are left out here and come back below with
    // their new values, provided they still name this voucher.
    for (ea.SEEK(beleg); !ea.EoF() && ea.FIELDGET(fBeleg).toString() == beleg; ea.SKIP())
        if (!plan.replaces(ea.RECNO()))
            entries.push_back(entryOf(ea, fields));
    for (const ledger::PlannedBooking& p : plan.bookings)
        if (p.beleg == beleg)
            entries.push_back(plan.entry(p));
    Money zugang, abgang;
    for (const Entry& e : entries)
        (ledger::isOutgoing(e.ba, e.hg) ? abgang : zugang) += e.betrag;
    // Outgoing amounts are stored negative and the total is kept positive: incoming 100 with
    // outgoing -50 and -20 gives 100, 70 and a voucher sum of 30.
    abgang = -abgang;
    const QString name = rt::AllTrim(beleg);
    const struct {
        table::Field field;
        QString what;
        Money value;
    } totals[] = {{fld::Beleg::Zugang, QStringLiteral("Die Summe der Zugänge von Beleg ") + name, zugang},
                  {fld::Beleg::Abgang, QStringLiteral("Die Summe der Abgänge von Beleg ") + name, abgang},
                  {fld::Beleg::BelSumme, QStringLiteral("Die Belegsumme von ") + name, zugang - abgang}};
    for (const auto& t : totals) {
        // A total whose field has no numeric definition is passed over; the others are still
        // tested.
        const table::FieldDef* f = data::numericField(*goBelegDB, t.field);
        if (f && !data::fitsField(f, t.value))
            return data::tooLargeText(t.what, t.value, *f) + kNothingPosted;
    }
    return {};
}

} // namespace

namespace ledger {

// An unknown or blank account gives zero balances instead of an error. The lookup moves the shared
// account table, so callers must not rely on its position afterwards.
AccountBalance openingBalance(const QString& kto)
{
    AccountBalance b;
    if (!goFinUGDB || rt::Empty(kto))
        return b;
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    if (goFinUGDB->SEEK(rt::PadR(kto, 3))) {
        b.saldo = goFinUGDB->fieldMoney(fld::FinUG::Anf_Betrag);
        b.saldoBW = goFinUGDB->fieldMoney(fld::FinUG::Anf_BetrBW);
    }
    return b;
}

// Takes the balance from the last booking up to the date and falls back to the opening balance
// when there is none. A null date means the latest balance.
AccountBalance balanceAt(const QString& kto, const QDate& date, table::DBSERVER* eadb)
{
    std::unique_ptr<EADB> own;
    // Without a server from the caller a separate one is opened, which leaves order and position
    // of the shared journal alone. `own` has to live until the balance is read.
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
    // An empty table or a step past the first row means that no booking lies before the searched
    // place.
    if (eadb.EoF() || eadb.BOF())
        return std::nullopt;
    // The row before may be the last one of the preceding account, which says nothing about this
    // one.
    if (eadb.FIELDGET(eadb.FIELDPOS(fld::EADB::KTO)).toString() != account)
        return std::nullopt;
    const QDate d = eadb.FIELDGET(eadb.FIELDPOS(fld::EADB::Datum)).toDate();
    if (date.isValid() && d.isValid() && d > date)
        return std::nullopt;
    return AccountBalance{eadb.fieldMoney(eadb.FIELDPOS(fld::EADB::Saldo)),
                          eadb.fieldMoney(eadb.FIELDPOS(fld::EADB::Saldo_BW)), d,
                          eadb.FIELDGET(eadb.FIELDPOS(fld::EADB::WE)).toString()};
}

// Expenses and the outgoing halves of transfers count as outgoing; everything else, the incoming
// halves included, counts as incoming.
bool isOutgoing(const QString& ba, const QString& hg)
{
    return ba == QLatin1String("A") || isTransferOutgoing(ba, hg);
}

// In a transfer (kind "U") the first character of the group tells the direction, "A" for out and
// "E" for in; the rest of the group belongs to the other account.
bool isTransferOutgoing(const QString& ba, const QString& hg)
{
    return ba == QLatin1String("U") && hg.startsWith(QLatin1Char('A'));
}

bool isTransferIncoming(const QString& ba, const QString& hg)
{
    return ba == QLatin1String("U") && hg.startsWith(QLatin1Char('E'));
}

// The order of the arguments matters: the outgoing half comes first, the incoming one second, both
// on the same day.
bool areTransferPartners(const BookingKey& n, const BookingKey& next)
{
    return isTransferOutgoing(n.ba, n.hg) && isTransferIncoming(next.ba, next.hg) && n.datum == next.datum;
}

BookingKey bookingKey(table::DBSERVER& rows, std::uint32_t recno, const KeyFields& fields)
{
    BookingKey k;
    // A number outside the table yields an empty key, which passes neither transfer test, so a
    // neighbour beyond the first or last row is never taken for a partner.
    if (recno < 1 || recno > rows.LASTREC() || !rows.GOTO(recno))
        return k;
    k.ba = text(rows, fields.ba);
    k.hg = text(rows, fields.hg);
    k.datum = rows.FIELDGET(fields.datum).toDate();
    return k;
}

BookingKey bookingKey(table::DBSERVER& eadb, std::uint32_t recno)
{
    return bookingKey(eadb, recno, {fld::EADB::BA, fld::EADB::HG, fld::EADB::Datum});
}

// Undoes transferHG and transferUG: group "A1" with subgroup "05" gives account "105", and
// transferHG(true, "105") gives "A1" again, transferUG "05".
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
    return rt::AllTrim(text(*goFinUGDB, fld::FinUG::WE));
}

// Falls back to a default CurrencyRate when the currency table or the row for the base currency is
// missing.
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

// Without a rate for the booking's currency there is no result, and the caller has to decide what
// to do, for example show missingRateText.
std::optional<Money> baseAmountOf(Money betrag, const QString& currency)
{
    const data::CurrencyRate base = baseCurrencyRate();
    const auto rate = currencyRate(currency);
    if (!rate)
        return std::nullopt;
    return data::baseAmount(betrag, base, *rate);
}

// These are the values the running balances depend on; the account is padded first, so a
// difference in trailing blanks does not count as a change.
bool keyFieldsChange(const QString& oldKto, const QDate& oldDatum, Money oldBetrag, const QString& newKto,
                     const QDate& newDatum, Money newBetrag)
{
    return rt::PadR(oldKto, 3) != rt::PadR(newKto, 3) || oldDatum != newDatum || oldBetrag != newBetrag;
}

// Gives number and name, or the bare number when the account is not found, so a message can still
// name it.
QString accountLabel(const QString& kto)
{
    const QString account = rt::PadR(kto, 3);
    if (goFinUGDB) {
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        if (goFinUGDB->SEEK(account))
            return rt::AllTrim(account) + QLatin1Char(' ') + rt::AllTrim(text(*goFinUGDB, fld::FinUG::Benennung));
    }
    return rt::AllTrim(account);
}

// Only reads and simulates. It must run before the first write, because its messages say that
// nothing was posted.
QString derivedFieldsRefusal(const QList<PlannedBooking>& planned)
{
    if (!goEADB || planned.isEmpty())
        return {};
    // Uses a journal server of its own, so the walks do not disturb the record on which the shared
    // one stands.
    EADB ea;
    if (!ea.USED())
        return {};
    const Plan plan(ea, planned);
    // Each account a booking leaves or enters, from its earliest date on.
    QHash<QString, QDate> accounts;
    QSet<QString> vouchers;
    // Keeps the earliest date per account. A booking moved from 3 May to 20 April has its account
    // checked from 20 April, which covers both places.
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
        // A changed booking also touches the account, date and voucher it had before, since their
        // later balances and totals change when it leaves.
        if (const auto it = plan.stored.find(p.recno); it != plan.stored.end()) {
            touch(it->kto, it->datum);
            vouchers.insert(it->beleg);
        }
    }
    // The hash has no fixed order; sorting makes the same plan report the same account first each
    // time.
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

// Checks a new opening balance against the whole account: without a start date every booking of it
// is added up again from the given value.
QString openingBalanceRefusal(const QString& kto, const AccountBalance& opening)
{
    if (!goEADB)
        return {};
    EADB ea;
    if (!ea.USED())
        return {};
    // No bookings are planned, so the journal counts exactly as it is stored.
    const Plan plan(ea, {});
    return accountRefusal(ea, rt::PadR(kto, 3), {}, plan, opening, QStringLiteral(" Es wurde nichts geändert."));
}

// Measures the written form, so every character of the text takes up room and not just the digits.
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

// Returns the message for the first text with a character outside code page 1252, or an empty text
// when all can be stored.
QString unstorableText(const QStringList& texts)
{
    for (const QString& t : texts)
        if (!rt::toCp1252(t))
            return QStringLiteral("Der Text ") + rt::AllTrim(t)
                   + QStringLiteral(" enthält ein Zeichen, das nicht gespeichert werden kann!");
    return {};
}

QString textFieldsRefusal(const table::DBSERVER& server,
                          std::initializer_list<std::pair<table::Field, QString>> values)
{
    QStringList texts;
    for (const auto& [field, text] : values)
        texts << text;
    // The characters are checked before the lengths, so a text with both problems is reported for
    // its character.
    if (QString refusal = unstorableText(texts); !refusal.isEmpty())
        return refusal;
    return data::firstTooLong(server, values);
}

// With `stored` false the changes collected in m_together are thrown away and the result is false;
// otherwise the result tells whether the common commit went through.
bool BookingCommit::end(bool stored)
{
    if (stored)
        return commitWhole(m_together);
    m_together.discard();
    return false;
}

// Clears the amounts of a booking that is about to leave its place and corrects the balances
// behind it. True means the amounts are now zero in the journal, so the caller must write the
// booking again and recompute from its new place. False means the stored amounts were left, either
// because no step was needed or because it failed.
bool takeOutOfOldPlace(std::uint32_t recno, const QString& newKto, const QDate& newDatum)
{
    if (!goEADB)
        return false;
    goEADB->SETORDER(0);
    if (!goEADB->GOTO(recno))
        return false;
    const QString kto = text(*goEADB, fld::EADB::KTO);
    const QDate datum = goEADB->FIELDGET(fld::EADB::Datum).toDate();
    // Moving earlier in the same account: the recompute from the new place covers the old one.
    const bool sameAccount = kto == rt::PadR(newKto, 3);
    // From 3 May to 20 May in one account, the rows between would keep the amount if the recompute
    // began only on 20 May, so the step is needed. From 20 May to 3 May, or on an unchanged date,
    // it is not.
    if (sameAccount && !(datum < newDatum))
        return false;
    // With zero amounts the row can stay where it is, and adding up from it leaves its former
    // amount out of the later balances.
    if (!goEADB->putMoney(
            {{goEADB->FIELDPOS(fld::EADB::Betrag), Money()}, {goEADB->FIELDPOS(fld::EADB::Betrag_BW), Money()}})) {
        reportRefusal(*goEADB);
        return false;
    }
    // Committed separately before the recompute, which may discard pending changes and would then
    // drop the cleared amounts along with the balances.
    if (!commitWhole(*goEADB))
        return false;
    // Within the account only up to the new place: the recompute from there
    // follows once the booking is written, and until then the later balances
    // would lack its amount.
    if (!recomputeBalances(recno, sameAccount ? std::optional<QDate>(newDatum) : std::nullopt))
        reportRefusal(*goEADB);
    // Returns to the booking in record order, as the caller goes on to write it. Failed balances
    // were only reported, since the amounts are already out and the result must say so.
    goEADB->SETORDER(0);
    goEADB->GOTO(recno);
    return true;
}


} // namespace ledger


// Recomputes from the given booking to the end of its account. Call it once the booking is stored
// with its final account, date and amount.
bool SALDO_BERECHNE(std::uint32_t nRecno)
{
    return ledger::recomputeBalances(nRecno, std::nullopt);
}

// Walks the account in order of date and record number and writes the running sums into each row.
// Without newPlace it runs to the end of the account, with it only to the place the booking will
// take.
bool ledger::recomputeBalances(std::uint32_t nRecno, const std::optional<QDate>& newPlace)
{
    if (!goEADB || !goFinUGDB)
        return true;
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    // A booking that does not exist leaves nothing to recompute, which counts as success.
    if (!goEADB->GOTO(nRecno))
        return true;
    const QString account = text(*goEADB, fld::EADB::KTO);
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));

    Money saldo, saldoBW;
    // The row before supplies the starting balance and must therefore be right already; everything
    // from nRecno on is rebuilt from it.
    goEADB->SKIP(-1);
    if (!goEADB->BOF() && !goEADB->EoF() && text(*goEADB, fld::EADB::KTO) == account) {
        saldo = goEADB->fieldMoney(fld::EADB::Saldo);
        saldoBW = goEADB->fieldMoney(fld::EADB::Saldo_BW);
    } else {
        // The booking is the first of its account, so the sum starts from the opening balance.
        const ledger::AccountBalance opening = ledger::openingBalance(account);
        saldo = opening.saldo;
        saldoBW = opening.saldoBW;
    }

    // The look at the preceding row moved the position, so the walk has to be set back to the
    // booking.
    goEADB->GOTO(nRecno);
    HINWEISBOX box;
    box.SHOW();
    box.TEXTZEILE(QStringLiteral("Saldo wird neu berechnet ..."));
    table::DBSERVER& ea = *goEADB;
    const int fBetrag = ea.FIELDPOS(fld::EADB::Betrag), fBetragBW = ea.FIELDPOS(fld::EADB::Betrag_BW),
              fSaldo = ea.FIELDPOS(fld::EADB::Saldo), fSaldoBW = ea.FIELDPOS(fld::EADB::Saldo_BW),
              fDatum = ea.FIELDPOS(fld::EADB::Datum), fKto = ea.FIELDPOS(fld::EADB::KTO);
    bool ok = true;
    while (!ea.EoF() && ea.FIELDGET(fKto).toString() == account) {
        // Stops at the first row that sorts behind the new place. For booking 50 moving to 20 May,
        // row 40 of that day is still recomputed, row 60 is not. The booking itself still stands
        // at its old place and is exempt from the test.
        if (newPlace && ea.RECNO() != nRecno) {
            const QDate d = ea.fieldDate(fDatum);
            if (d > *newPlace || (d == *newPlace && ea.RECNO() > nRecno))
                break;
        }
        saldo += ea.fieldMoney(fBetrag);
        saldoBW += ea.fieldMoney(fBetragBW);
        // A refused balance ends the walk, because every later one builds on it. The rows already
        // done still go to the commit below.
        if (!ea.putMoney({{fSaldo, saldo}, {fSaldoBW, saldoBW}})) {
            ok = false;
            break;
        }
        ea.SKIP();
        box.keepPainted();
    }
    // A refused commit keeps no balance for a later one to write.
    if (!ea.COMMIT()) {
        ea.discardChanges();
        ok = false;
    }
    box.ENDHINWEIS();
    // Leaves the journal on the booking from which the walk began, not at the end of the account.
    ea.GOTO(nRecno);
    return ok;
}

// Counts and adds up the voucher afresh from the journal instead of applying a difference, so
// repeated calls give the same result. A blank number has no voucher record and counts as success.
bool BELEGDATEN(const QString& cBeleg)
{
    if (!goEADB || !goBelegDB || rt::Empty(cBeleg))
        return true;
    // Eight characters, the width of the stored number; the comparison in the loop needs the exact
    // form.
    const QString beleg = rt::PadR(cBeleg, 8).left(8);

    int count = 0;
    Money zugang, abgang;
    goEADB->SETORDER(QStringLiteral("BELEG"));
    goEADB->SEEK(beleg);
    while (!goEADB->EoF() && text(*goEADB, fld::EADB::Beleg) == beleg) {
        ++count;
        const Money betrag = goEADB->fieldMoney(fld::EADB::Betrag);
        if (ledger::isOutgoing(text(*goEADB, fld::EADB::BA), text(*goEADB, fld::EADB::HG)))
            abgang += betrag;
        else
            zugang += betrag;
        goEADB->SKIP();
    }
    // Outgoing amounts are negative in the journal and positive in the voucher record.
    abgang = -abgang;

    goBelegDB->SETORDER(QStringLiteral("Beleg"));
    const bool exists = goBelegDB->SEEK(beleg);
    bool ok = true;
    // A voucher with bookings is updated or created. One that has lost its last booking gets a
    // blank number and zero totals, and its row becomes free; one without bookings or a record
    // needs nothing.
    if (count > 0) {
        // A row freed earlier, recognisable by its blank number, is used again before a new one is
        // appended.
        if (!exists && !goBelegDB->SEEK(QString(8, QLatin1Char(' '))) && !goBelegDB->APPEND())
            return false;
        // The voucher's last booking in order BELEG (latest date, highest number).
        goEADB->SKIP(-1);
        ok = goBelegDB->putFields({{fld::Beleg::WE, goEADB->FIELDGET(fld::EADB::WE)},
                                   {fld::Beleg::KTO, goEADB->FIELDGET(fld::EADB::KTO)},
                                   {fld::Beleg::EAK, goEADB->FIELDGET(fld::EADB::EAK)},
                                   {fld::Beleg::Datum, goEADB->FIELDGET(fld::EADB::Datum)},
                                   {fld::Beleg::Saldo, QVariant::fromValue(goEADB->fieldMoney(fld::EADB::Saldo))}});
    } else if (!exists) {
        return true;
    }
    // Pos has three digits.
    ok = ok
         && goBelegDB->putFields({{fld::Beleg::Beleg, count > 0 ? beleg : QString(8, QLatin1Char(' '))},
                                  {fld::Beleg::Pos, std::min(count, 999)},
                                  {fld::Beleg::Zugang, QVariant::fromValue(zugang)},
                                  {fld::Beleg::Abgang, QVariant::fromValue(abgang)},
                                  {fld::Beleg::BelSumme, QVariant::fromValue(zugang - abgang)}});
    // A failed commit drops the pending values so that a later commit of the shared table cannot
    // write them after all.
    if (!goBelegDB->COMMIT()) {
        goBelegDB->discardChanges();
        return false;
    }
    return ok;
}

// Records that a payee is used with a category, which is what fillers::empfang looks up later when
// it offers payees. Kind and payee must be filled; otherwise nothing happens.
void EMPABSZUORD(const QString& cEAK, const QString& cBA, const QString& cHG, const QString& cUG)
{
    if (!goEmpZuordDB || rt::Empty(cBA) || rt::Empty(cEAK))
        return;
    const QString ba = rt::PadR(cBA, 1).left(1), eak = rt::PadR(cEAK, 3).left(3);
    const QString hg = rt::PadR(cHG, 2).left(2), ug = rt::PadR(cUG, 2).left(2);
    goEmpZuordDB->SETORDER(QStringLiteral("BAEAKHGUG"));
    // An assignment that exists already is not stored a second time.
    if (goEmpZuordDB->SEEK(ba + eak + hg + ug))
        return;
    if (!goEmpZuordDB->APPEND())
        return;
    // Padded and cut to their widths above: the row cannot be refused.
    (void)commitWhole(*goEmpZuordDB,
                      goEmpZuordDB->putFields(
                          {{fld::EmpZu::BA, ba}, {fld::EmpZu::EAK, eak}, {fld::EmpZu::HG, hg}, {fld::EmpZu::UG, ug}}));
}

// Adds the category to a remark already known for the kind, so that fillers::bemerk offers it
// there as well. Without a kind or a remark text nothing is done.
void BEMERKUNGZUORD(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cBemerkung)
{
    if (!goBemerkDB || rt::Empty(cBA) || rt::Empty(cBemerkung))
        return;
    // The parts are brought to 24, 1, 2 and 2 characters, because the two searches below join them
    // into one key.
    const QString bemerkung = rt::PadR(cBemerkung, 24).left(24);
    const QString ba = rt::PadR(cBA, 1).left(1);
    const QString hg = rt::PadR(cHG, 2).left(2), ug = rt::PadR(cUG, 2).left(2);
    goBemerkDB->SETORDER(QStringLiteral("BemerkBA"));
    // A remark never stored for the kind is not recorded.
    if (!goBemerkDB->SEEK(bemerkung + ba))
        return;
    // The longer key asks for this very category; if it is found, the assignment is already there.
    if (goBemerkDB->SEEK(bemerkung + ba + hg + ug))
        return;
    // A free row is taken in the order BemerkBA, as a new remark takes one.
    auto key = [] {
        // Joins the fields in the same sequence as the search keys above, text first, then kind,
        // group and subgroup.
        QString k;
        for (table::Field f : {fld::Bemerk::Benennung, fld::Bemerk::BA, fld::Bemerk::HG, fld::Bemerk::UG})
            k += goBemerkDB->FIELDGET(f).toString();
        return k;
    };
    // Zero means that no row could be had, and the remark stays without the new category.
    if (recallOrAppendBy(*goBemerkDB, key) == 0)
        return;
    (void)commitWhole(*goBemerkDB, goBemerkDB->putFields({{fld::Bemerk::Benennung, bemerkung},
                                                          {fld::Bemerk::BA, ba},
                                                          {fld::Bemerk::HG, hg},
                                                          {fld::Bemerk::UG, ug}}));
}
