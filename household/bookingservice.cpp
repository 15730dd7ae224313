/*
 * Checks a form's draft and turns it into records of the journal or, for a date after today, of
 * the scheduled bookings; it also rewrites stored bookings. The entry points normalise the typed
 * amounts, run TESTERLAUBNIS and checkWrite, and only then open a commit group in which BUCHENEADB
 * or BUCHENTERMINDB writes the records. A transfer is two neighbouring records, outgoing half
 * first, kept or dropped together. The global table servers are shared and move while checks run,
 * so code that depends on a position returns to its record first.
 */
#include "household/bookingservice.h"

#include "core/berechnesumme.h"
#include "core/ledger.h"
#include "core/neuanlage.h"
#include "core/recordreuse.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "platform/rt/clock.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

using namespace ledger;

namespace {

const QString kLockText = QStringLiteral("Konto wegen Salden-Abgleich gesperrt");
// Stands without an exclamation mark because TESTERLAUBNIS appends one when nothing is selected;
// an account that is selected but no longer found shows the text as it is here.
const QString kNoFinance = QStringLiteral("Es wurde kein Finanzkonto ausgewählt");
const QString kNoCategory = QStringLiteral("Es wurde kein Sachkonto ausgewählt");
const QString kTaxAccountGone = QStringLiteral("Das Steuerkonto gibt es nicht mehr!\r\nBitte neu auswählen.");
const QString kNoAmount = QStringLiteral("Der Betrag wurde nicht erfaßt");
const QString kSameAccounts = QStringLiteral("Finanzkonten müssen verschieden sein");
const QString kNoBooking = QStringLiteral("Keine Buchung vorhanden");
const QString kChangedElsewhere =
    QStringLiteral("Die Buchung wurde inzwischen an anderer Stelle geändert.\r\n"
                   "Die gespeicherten Daten werden angezeigt; bitte die Änderung erneut eingeben.");
// Shown for the kind "W", which PB_BUCHEN and PB_ANDERS both turn away before any other work.
const QString kChangeOver =
    QStringLiteral("Der Währungswechsel kann nur bei den Stammdaten im Register Finanzkonten erfolgen!");

// A draft field without a value means that nothing is selected in its box, which differs from a
// selected blank key. value() blurs the two into an empty string, so this test has to come first
// where the difference matters.
bool selected(const std::optional<QString>& v) { return v.has_value(); }
QString value(const std::optional<QString>& v) { return v.value_or(QString()); }
QString fieldText(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toString(); }
QDate fieldDate(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toDate(); }

// The width is that of the amount field to be written; checkWrite asks with 12 for the journal and
// 10 for scheduled bookings.
bool fits(Money m, int width) { return fitsAmountField(m, width); }

// The reconciliation date itself still counts as locked: with an account reconciled to 31 March a
// booking of 31 March is locked and one of 1 April is free. An account without a valid date locks
// nothing.
bool locks(const QDate& abgleich, const QDate& datum) { return abgleich.isValid() && !(abgleich < datum); }

// Whether `key` still names a row of `server` in order `tag`. The boxes keep
// the keys they were filled with while the master data may delete the rows.
bool live(table::DBSERVER* server, const QString& tag, const QString& key)
{
    // Without an open table nothing can be looked up, so the key passes instead of blocking the
    // booking.
    if (!server)
        return true;
    // Leaves the server in this order and on the row found; a caller that needs its old position
    // has to keep it.
    server->SETORDER(tag);
    return server->SEEK(key);
}

bool liveFinance(const QString& kto)
{
    // The order is sought with three characters, so a shorter key is filled with blanks first.
    return live(goFinUGDB.get(), QStringLiteral("FinHGUG"), rt::PadR(kto, 3));
}

// Nothing of the booking was kept.
BookingOutcome refused(BookingOutcome outcome)
{
    // The write step may already have set a record number and a status before the group failed to
    // commit. Both are replaced here, so that a caller does not go to a record that was dropped;
    // the amount texts stay for the form.
    outcome.recno = 0;
    outcome.status = BookingOutcome::Status::Refused;
    return outcome;
}

} // namespace

// ---- helpers ----

void BookingService::warn(const QString& text, const QString& title) const
{
    ui::Dialogs::instance().warning(m_owner, text, title);
}

// Text that gives no number counts as zero. The isZero() tests of the callers thus catch an empty
// field and an unreadable one alike.
Money BookingService::number(const QString& text) const
{
    const AmountResult r = evaluateAmount(rt::AllTrim(text));
    return r.isNumber() ? r.money() : Money();
}

// Replaces what was typed by the evaluated field text, in the draft and in the outcome for the
// form. An empty field passes here and is left to the later test for a zero amount. `withSumme` is
// false where the second amount plays no part; its text is then handed back as it stands.
bool BookingService::evaluateAmounts(bool withSumme, BookingOutcome& outcome)
{
    // The amount field may still hold what was typed: a menu command or a
    // shortcut moves no focus, so the evaluation of the focus loss runs here.
    auto evaluate = [](QString& text) {
        const QString trimmed = rt::AllTrim(text);
        if (trimmed.isEmpty())
            return true;
        const AmountResult r = BERECHNESUMME(trimmed);
        if (!r.isNumber())
            return false;
        text = r.fieldText();
        return true;
    };
    // The first field may already be rewritten in the draft when the second one fails; the
    // outcome's texts are filled only after both have passed.
    if (!evaluate(draft.betrag) || (withSumme && !evaluate(draft.summe))) {
        outcome.status = BookingOutcome::Status::Refused;
        return false;
    }
    outcome.betragText = draft.betrag;
    outcome.summeText = draft.summe;
    return true;
}

QString BookingService::amountTooLargeText(Money amount)
{
    return ledger::amountTooLargeText(amount);
}

QString BookingService::noAmountText() { return kNoAmount; }

QString BookingService::sameAccountsText() { return kSameAccounts; }

// Names the first selected key that no longer has a row: category, then accounts, then tax
// account. Blank keys are skipped, since nothing was selected there. An empty answer means that
// all are still found.
QString BookingService::goneText(const QString& category, const QStringList& accounts, const QString& taxAccount)
{
    if (!rt::Empty(category) && !live(goUGDB.get(), QStringLiteral("SaUG"), category))
        return kNoCategory;
    for (const QString& kto : accounts)
        if (!rt::Empty(kto) && !liveFinance(kto))
            return kNoFinance;
    // The key begins with the booking kind, so "A" followed by blanks means no tax account and
    // must not be sought; the test for blank therefore starts at the second character.
    if (!rt::Empty(taxAccount.mid(1)) && !live(goSteuerUGDB.get(), QStringLiteral("StUG"), taxAccount))
        return kTaxAccountGone;
    return {};
}

QString BookingService::missingRateText(const QString& currency)
{
    return ledger::missingRateText(currency);
}

// Works out what the writing would store without touching a record, and answers the first refusal
// or an empty text. The callers run it before they open their commit group, so the user hears of a
// text, amount or rate that cannot be stored while the tables are still unchanged.
QString BookingService::checkWrite(const QList<Planned>& records, bool journal) const
{
    if (const QString refusal = unstorableText({draft.bemerk, draft.empfangText, draft.menge, draft.me});
        !refusal.isEmpty())
        return refusal;
    QList<PlannedBooking> bookings;
    for (const Planned& p : records) {
        // The limit applies to the amount with its sign, as it will be stored. For scheduled
        // bookings the check of a record ends here: they store a currency but no base amount, and
        // no balances are computed from them.
        if (!fits(p.betrag, journal ? 12 : 10))
            return amountTooLargeText(p.betrag);
        if (!journal)
            continue;
        // "UA" is the outgoing and "UE" the incoming half of a transfer. Both are stored as "U",
        // and the group field, which names the other account, carries the direction.
        const bool out = p.ba == QLatin1String("UA"), half = out || p.ba == QLatin1String("UE");
        PlannedBooking b;
        b.recno = p.recno;
        b.kto = p.kto;
        b.datum = draft.datum;
        b.betrag = p.betrag;
        b.beleg = out ? voucher(draft.belegart2, draft.beleg2) : voucher(draft.belegart, draft.beleg);
        b.ba = p.ba.left(1);
        // Each half names its counter-account: the outgoing one the to-account in kontoUG, the
        // incoming one the from-account in ugruppe. BUCHENEADB builds the group the same way, and
        // the two must stay alike for the check to fit what is written.
        b.hg = half ? transferHG(out, out ? value(draft.kontoUG) : value(draft.ugruppe)) : value(draft.hgruppe);
        // A change that keeps account, date and amount keeps its base amount too, so it must not
        // fail because a rate is missing today.
        if (p.needsRate) {
            const QString currency = accountCurrency(p.kto);
            const auto base = baseAmountOf(p.betrag, currency);
            if (!base)
                return missingRateText(currency);
            if (!fits(*base, 12))
                return amountTooLargeText(*base);
            // BUCHENEADB keeps the base amount of a booking its account has reconciled.
            if (!locks(lockDate(p.kto), draft.datum))
                b.betragBW = *base;
        }
        bookings << b;
    }
    // The derived amounts are tested for the whole list at once, because the two halves of a
    // transfer are written together.
    return derivedFieldsRefusal(bookings);
}

// The type takes two places in front of the number: "K" and "17" give "K 17". Without a type there
// is no voucher, even if a number was typed.
QString BookingService::voucher(const QString& type, const QString& number) const
{
    if (rt::Empty(type))
        return {};
    return rt::PadR(type, 2).left(2) + number;
}

// The date up to which the account is reconciled, or an invalid date if the account is blank or
// not found, which locks() reads as unlocked. Changes the order and position of the finance
// accounts.
QDate BookingService::lockDate(const QString& kto) const
{
    if (!goFinUGDB || rt::Empty(kto))
        return {};
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    if (!goFinUGDB->SEEK(rt::PadR(kto, 3)))
        return {};
    return fieldDate(*goFinUGDB, fld::FinUG::Abgleich);
}

// A copy of the stored booking taken without disturbing the grid: the journal returns to the
// record it stood on. Record 0 and numbers past the end give a copy with `valid` false and blank
// fields.
BookingService::GridRecord BookingService::gridRecord(std::uint32_t recno)
{
    GridRecord g;
    if (!goEADB || recno == 0 || recno > goEADB->LASTREC())
        return g;
    const std::uint32_t keep = goEADB->RECNO();
    if (goEADB->GOTO(recno)) {
        g.valid = true;
        g.ba = rt::Trim(fieldText(*goEADB, fld::EADB::BA));
        g.hg = fieldText(*goEADB, fld::EADB::HG);
        g.ug = fieldText(*goEADB, fld::EADB::UG);
        g.kto = fieldText(*goEADB, fld::EADB::KTO);
        g.datum = fieldDate(*goEADB, fld::EADB::Datum);
        g.betrag = goEADB->fieldMoney(fld::EADB::Betrag);
    }
    goEADB->GOTO(keep);
    return g;
}

void BookingService::payee(const QString& cBA, QString& eak, QString& name)
{
    // The box may hold a chosen key or only typed text; both go in, and the key and the name to be
    // stored come out together.
    const PayeeChoice p = payeeOfBox(cBA, draft.empfangValue, draft.empfangText);
    eak = p.eak;
    name = p.name;
}

bool BookingService::questionScheduled()
{
    return ui::Dialogs::instance().question(m_owner,
                                            QStringLiteral("Ist das Datum ") + rt::DTOC(draft.datum)
                                                + QStringLiteral(" korrekt ?\r\ndann erfolgt Terminbuchung"),
                                            gcAchtung);
}

// The checks come before the question, so the user does not confirm a date for a booking that is
// then refused. Answering No sets the status Declined, which the caller can tell apart from a
// refusal.
bool BookingService::mayWrite(const QList<Planned>& records, bool scheduled, BookingOutcome& outcome)
{
    if (const QString refusal = checkWrite(records, !scheduled); !refusal.isEmpty()) {
        warn(refusal, gcAchtung);
        return false;
    }
    if (scheduled && !questionScheduled()) {
        outcome.status = BookingOutcome::Status::Declined;
        return false;
    }
    return true;
}

// ---- validation ----

bool BookingService::TESTERLAUBNIS(const QString& cBA, bool lNeu, bool lTermin)
{
    // The first failing test decides the message, so later tests can rely on the earlier ones. The
    // flags pick the date rule: a change (both false) and a due scheduled booking (both true) may
    // not lie after today, while a new booking (lNeu only) may, because it then goes to the
    // scheduled bookings. The zero test of the amount applies to new bookings only.
    const QDate today = rt::Today();
    QString msg;
    if (!selected(draft.hgruppe) || !selected(draft.ugruppe))
        msg = (cBA == QLatin1String("U") ? kNoFinance : kNoCategory) + QLatin1Char('!');
    else if (!selected(draft.kontoHG) || !selected(draft.kontoUG))
        msg = kNoFinance + QLatin1Char('!');
    else if (rt::Empty(cBA))
        msg = kNoBooking;
    else if (lNeu && number(draft.betrag).isZero())
        msg = kNoAmount;
    else if (!lNeu && !lTermin && draft.datum > today)
        msg = QStringLiteral("Das Buchungsdatum ist fehlerhaft");
    else if (lNeu && lTermin && draft.datum > today)
        msg = QStringLiteral("Das Buchungsdatum ist noch nicht fällig");
    else if (cBA == QLatin1String("U")) {
        // In a transfer ugruppe holds the from-account and kontoUG the to-account. Both are sought
        // again, since the boxes may still offer an account that has been deleted meanwhile. The
        // reconciliation test comes last because it needs two existing, different accounts.
        if (rt::Empty(value(draft.ugruppe)) || !liveFinance(value(draft.ugruppe)) || !liveFinance(value(draft.kontoUG)))
            msg = kNoFinance;
        else if (value(draft.kontoUG) == value(draft.ugruppe))
            msg = kSameAccounts;
        else if (lNeu && number(draft.summe).isZero())
            msg = kNoAmount;
        else
            msg = TESTABGLEICHUMBUCH(lNeu);
    } else {
        // A change is written as the form's kind, a new booking as cBA.
        const QString kind = rt::PadR(lNeu ? cBA : draft.kind, 1).left(1);
        // The key is the kind followed by two places each for group and sub-account: kind "A",
        // group "5" and sub-account "12" give "A5 12". Without the padding the parts would run
        // together and the seek would miss the row.
        const QString category = kind + rt::PadR(value(draft.hgruppe), 2) + rt::PadR(value(draft.ugruppe), 2);
        if (rt::Empty(value(draft.hgruppe)) || rt::Empty(value(draft.ugruppe))
            || !live(goUGDB.get(), QStringLiteral("SaUG"), category))
            msg = kNoCategory;
        else if (rt::Empty(value(draft.kontoUG)) || !liveFinance(value(draft.kontoUG)))
            msg = kNoFinance;
        else if (!rt::Empty(draft.steuerUG)
                 && !live(goSteuerUGDB.get(), QStringLiteral("StUG"), kind + rt::PadR(draft.steuerUG, 3)))
            msg = kTaxAccountGone;
        else
            msg = TESTABGLEICHEA(lNeu);
    }
    if (msg.isEmpty())
        return true;
    warn(msg, gcAchtung);
    return false;
}

// Answers the lock text if the booking falls into a reconciled period. For a change the old place
// counts as well as the new one, because moving a booking out of a reconciled period alters that
// account's balance just as moving one in does.
QString BookingService::TESTABGLEICHEA(bool lNeu)
{
    if (!goFinUGDB)
        return {};
    // lockDate seeks in the finance accounts, so their position is noted here and restored before
    // the result is returned.
    const std::uint32_t keep = goFinUGDB->RECNO();
    const GridRecord grid = lNeu ? GridRecord{} : gridRecord(draft.gridRecno);
    QString result;
    if (locks(lockDate(value(draft.kontoUG)), draft.datum))
        result = kLockText;
    else if (grid.valid && locks(lockDate(grid.kto), grid.datum))
        result = kLockText;
    // Expenses are stored negative, so a typed 25.00 has to be compared as -25.00 with the stored
    // amount. If account, date and amount are all the same, the lock is lifted and remarks or
    // quantities can still be corrected.
    if (!result.isEmpty() && grid.valid) {
        // A change that touches neither account, amount nor date may pass.
        const Money typed = draft.kind == QLatin1String("A") ? -number(draft.betrag) : number(draft.betrag);
        if (!keyFieldsChange(grid.kto, grid.datum, grid.betrag, value(draft.kontoUG), draft.datum, typed))
            result.clear();
    }
    goFinUGDB->GOTO(keep);
    return result;
}

// A transfer touches two accounts, so a lock on either one blocks it. A change is tested against
// the stored accounts and date as well, unless neither accounts, date nor amounts differ. The
// journal may stand on another record afterwards.
QString BookingService::TESTABGLEICHUMBUCH(bool lNeu)
{
    const QString to = value(draft.kontoUG), from = value(draft.ugruppe);
    QString result;
    if (locks(lockDate(to), draft.datum) || locks(lockDate(from), draft.datum))
        result = kLockText;
    if (result.isEmpty() && !lNeu && goEADB && draft.gridRecno != 0 && draft.gridRecno <= goEADB->LASTREC()) {
        goEADB->GOTO(draft.gridRecno);
        const QDate datum = fieldDate(*goEADB, fld::EADB::Datum);
        // The stored record names its own account directly and the other one through its group and
        // sub-account. Both are tested with the stored date, not with the date of the form.
        if (locks(lockDate(fieldText(*goEADB, fld::EADB::KTO)), datum))
            result = kLockText;
        else if (locks(lockDate(counterAccount(fieldText(*goEADB, fld::EADB::HG), fieldText(*goEADB, fld::EADB::UG))),
                       datum))
            result = kLockText;
    }
    if (!result.isEmpty() && !lNeu && goEADB && draft.gridRecno != 0) {
        // The outgoing half stands before the incoming one.
        std::uint32_t n = draft.gridRecno;
        goEADB->GOTO(n);
        // With the incoming half selected at record 8 the comparison starts at record 7; the
        // outgoing half then stands at n and its partner at n + 1.
        if (isTransferIncoming(fieldText(*goEADB, fld::EADB::BA), fieldText(*goEADB, fld::EADB::HG)) && n > 1)
            goEADB->GOTO(--n);
        // The outgoing amount is stored negative, hence the minus. The to-account has to be
        // compared separately, as keyFieldsChange looks only at this half's own account.
        const bool sameOut =
            !keyFieldsChange(fieldText(*goEADB, fld::EADB::KTO), fieldDate(*goEADB, fld::EADB::Datum),
                             goEADB->fieldMoney(fld::EADB::Betrag), from, draft.datum, -number(draft.betrag))
            && counterAccount(fieldText(*goEADB, fld::EADB::HG), fieldText(*goEADB, fld::EADB::UG)) == rt::PadR(to, 3);
        // The second amount is compared with the incoming record, since the two halves may carry
        // different amounts.
        if (sameOut && goEADB->GOTO(n + 1) && goEADB->fieldMoney(fld::EADB::Betrag) == number(draft.summe))
            result.clear();
        goEADB->GOTO(n);
    }
    return result;
}

// ---- checks of the form ----

Money BookingService::REST(const QString& cBA)
{
    // Starts from the split total and takes off the parts already stored. Expenses are stored
    // negative, so adding them lowers the rest: 100.00 with a stored -30.00 leaves 70.00. The
    // amount now in the form is not included; the callers subtract it themselves.
    Money rest = number(draft.summe);
    if (!goEADB)
        return rest;
    goEADB->SETORDER(0);
    // Every booking stored after split mode began, from the first record on
    // when the journal was empty then.
    const std::uint32_t last = goEADB->LASTREC();
    // Record numbers decide what belongs to the split, which is why the order is switched off
    // above: every undeleted record after nSplitLastRec counts, whatever its date or category.
    for (std::uint32_t r = nSplitLastRec + 1; r <= last; ++r) {
        if (!goEADB->GOTO(r) || goEADB->DELETED())
            continue;
        const Money betrag = goEADB->fieldMoney(fld::EADB::Betrag);
        if (cBA == QLatin1String("A"))
            rest += betrag;
        else
            rest -= betrag;
    }
    return rest;
}

// Answers what is missing if the expense category belongs to a vehicle, and an empty text
// otherwise. The odometer reading is expected as a number in the remark, so for a vehicle a remark
// that reads as 0 is refused.
QString BookingService::TESTFEHLERBENZIN(double nMenge)
{
    if (!goUGDB || !goKfzDB)
        return {};
    goUGDB->SETORDER(QStringLiteral("SaUG"));
    goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
    const QString category = QStringLiteral("A") + rt::PadR(value(draft.hgruppe), 2) + rt::PadR(value(draft.ugruppe), 2);
    // Without its category row no vehicle can be meant.
    if (!goUGDB->SEEK(category))
        return {};
    // The key is built from the fields of the category row just found, so the seek above has to
    // come first.
    if (!goKfzDB->SEEK(fieldText(*goUGDB, fld::UGDB::HG) + fieldText(*goUGDB, fld::UGDB::UG)))
        return {};
    if (rt::Val(draft.bemerk) == 0)
        return QStringLiteral("Es fehlt der Km-Stand");
    if (nMenge == 0)
        return QStringLiteral("Es fehlt die Mengenangabe");
    return {};
}

// `nRest` is what remains after the current part. With a total of 100.00, a rest of 40.00 gives
// summe2 = 60.00, the sum entered so far; a rest of 0 completes the split, and a negative rest
// means the parts exceed the total. Nothing is written here.
BookingService::SplitCheck BookingService::checkSplit(Money nSumme, Money nRest) const
{
    SplitCheck c;
    if (nSumme.isZero())
        c.message = QStringLiteral("Die Summe der Splittbuchung wurde nicht erfaßt");
    else if (nSumme.isNegative())
        c.message = QStringLiteral("Die Summe der Splittbuchung muß größer Null sein");
    else if (nRest.isNegative())
        c.message = QStringLiteral("Die Summe der Splittbuchung wurde überzogen");
    else if (nRest.isZero())
        c.completes = true;
    else
        c.summe2 = (nSumme - nRest).toString();
    return c;
}

QString BookingService::TESTFEHLERSPLITTBUCH(Money nSumme, Money nRest)
{
    return checkSplit(nSumme, nRest).message;
}

QString BookingService::TEST_EAK(const QString& cBA)
{
    return payeeKeyByName(cBA, draft.empfangText);
}

QString BookingService::TEST_EMPFANG(const QString& cBA)
{
    // The name is brought to exactly 20 characters, the length in which it is compared with the
    // stored names below.
    const QString name = rt::PadR(draft.empfangText, 20).left(20);
    const QString party = cBA == QLatin1String("A") ? QStringLiteral("Empfänger ") : QStringLiteral("Absender ");
    // The entry for no assignment is recognised with its blanks removed, so its spacing does not
    // matter; it needs no payee row.
    if (QString(name).remove(QLatin1Char(' ')) == QLatin1String("ohneZuordnung"))
        return {};
    QString found;
    bool exists = false;
    if (goEmpfangDB) {
        goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
        // Seeks the first payee of this kind and walks on while the kind stays the same, because a
        // name cannot be sought in this order. The first match ends the walk and supplies the key
        // for the comparison below.
        for (goEmpfangDB->SEEK(cBA.left(1));
             !goEmpfangDB->EoF() && fieldText(*goEmpfangDB, fld::Empf::BA) == cBA.left(1); goEmpfangDB->SKIP()) {
            if (fieldText(*goEmpfangDB, fld::Empf::Benennung) == name) {
                exists = true;
                found = fieldText(*goEmpfangDB, fld::Empf::EAK);
                break;
            }
        }
    }
    // The name exists, but the key selected in the box is another one or blank: the payee is
    // stored yet not offered in the current list. Hence the hint to show all instead of creating
    // it a second time.
    if (exists && rt::PadR(draft.empfangValue, 3) != found)
        return QStringLiteral("Der ") + party + name + QStringLiteral("\r\nist nicht in der Auswahlliste enthalten.")
               + QStringLiteral("\r\nWählen Sie erst Alle aus!");
    if (!exists && !rt::Empty(name))
        return QStringLiteral("Der ") + party + name + QStringLiteral("\r\nexistiert noch nicht.")
               + QStringLiteral("\r\nEr muß erst mit Neu erstellt werden!");
    return {};
}

// ---- posting ----

void BookingService::takeAlong(table::DBSERVER* rows, std::function<bool()> remove)
{
    // Hands over a server and a removal step that endPosting carries out in the same commit as the
    // booking. endPosting does not clear them, so they also apply to later postings until they are
    // replaced.
    m_alongRows = rows;
    m_alongRemove = std::move(remove);
}

bool BookingService::endPosting(table::DBSERVER* bookings, table::DBSERVER* vouchers,
                                const std::function<bool()>& write)
{
    // The group has to be open before the first write so that it covers everything after it. The
    // removal runs only once the booking is stored, and if it fails the booking is not kept
    // either; a row therefore cannot leave its list without its journal record.
    BookingCommit work(bookings, vouchers, m_alongRows);
    bool stored = write();
    if (stored && m_alongRemove)
        stored = m_alongRemove();
    return work.end(stored);
}

BookingOutcome BookingService::PB_BUCHEN()
{
    QString msg = TESTERLAUBT(ErlaubnisBuchung);
    if (msg.isEmpty() && draft.kind == QLatin1String("W"))
        msg = kChangeOver;
    // TESTERLAUBT answers an empty text when booking is allowed. On a refusal the caller gets an
    // untouched outcome.
    if (!msg.isEmpty()) {
        warn(msg, gcAchtung);
        return {};
    }
    return draft.kind == QLatin1String("U") ? BUCHENUMBUCH() : BUCHEN(draft.kind);
}

BookingOutcome BookingService::BUCHEN(const QString& cBA)
{
    BookingOutcome outcome;
    // The split total is evaluated only while splitting; otherwise its field is of no concern to
    // the booking.
    if (!evaluateAmounts(draft.splitting, outcome))
        return outcome;
    if (!TESTERLAUBNIS(cBA, true, false))
        return outcome;
    Money amount = number(draft.betrag);
    const double menge = rt::Val(draft.menge);
    Money total, rest;
    if (draft.splitting) {
        total = number(draft.summe);
        // Has to happen before the sign is turned for an expense below. With a total of 100.00,
        // 30.00 already stored and 20.00 typed, the rest is 50.00.
        rest = REST(cBA) - amount;
    }
    QString msg;
    if (cBA == QLatin1String("A")) {
        amount = -amount;
        msg = TESTFEHLERBENZIN(menge);
    }
    SplitCheck split;
    if (msg.isEmpty()) {
        if (draft.splitting) {
            split = checkSplit(total, rest);
            msg = split.message;
            // Handed back even if a later check refuses the booking, so the form can show the sum
            // entered so far.
            outcome.summe2 = split.summe2;
        } else if (rt::AllTrim(draft.belegart) == QLatin1String("SB")) {
            msg = QStringLiteral("Die Belegart Splittbuchung ist nur zulässig,\r\nwenn die Checkbox Splittbuchung aktiviert wurde.");
        }
    }
    if (!msg.isEmpty()) {
        warn(msg, QStringLiteral("Achtung"));
        return outcome;
    }
    // Only a date after today is scheduled; a booking dated today goes straight into the journal.
    const bool scheduled = draft.datum > rt::Today();
    const QString kto = value(draft.kontoUG);
    if (!mayWrite({{kto, amount, true, cBA}}, scheduled, outcome))
        return outcome;
    // The voucher table joins the group only for a journal booking, because a scheduled booking
    // does not touch it. The record number set inside belongs to the scheduled bookings or to the
    // journal, depending on the status set with it.
    const bool kept = endPosting(scheduled ? static_cast<table::DBSERVER*>(goTerminEADB.get()) : goEADB.get(),
                                 scheduled ? nullptr : goBelegDB.get(), [&] {
                                     if (scheduled) {
                                         outcome.recno = BUCHENTERMINDB(cBA, amount, true);
                                         outcome.status = BookingOutcome::Status::Scheduled;
                                     } else {
                                         outcome.recno = BUCHENEADB(cBA, amount, true);
                                         outcome.status = BookingOutcome::Status::Posted;
                                     }
                                     return outcome.recno != 0;
                                 });
    if (!kept)
        return refused(outcome);
    // Split mode ends once the completing part is stored.
    outcome.splitEnded = split.completes;
    return outcome;
}

BookingOutcome BookingService::BUCHENUMBUCH()
{
    BookingOutcome outcome;
    if (!evaluateAmounts(true, outcome))
        return outcome;
    if (!TESTERLAUBNIS(QStringLiteral("U"), true, false))
        return outcome;
    // `a` leaves the from-account and `b` arrives on the to-account. They are separate fields
    // because the two halves may be stored with different amounts.
    const Money a = number(draft.betrag), b = number(draft.summe);
    const bool scheduled = draft.datum > rt::Today();
    if (!mayWrite({{value(draft.ugruppe), -a, true, QStringLiteral("UA")},
                   {value(draft.kontoUG), b, true, QStringLiteral("UE")}},
                  scheduled, outcome))
        return outcome;
    if (scheduled) {
        // The outgoing half must be written first: it reserves the neighbouring row in which the
        // incoming half is then placed. The outcome carries the record number of the outgoing
        // half.
        if (!endPosting(goTerminEADB.get(), nullptr, [&] {
                outcome.recno = BUCHENTERMINDB(QStringLiteral("UA"), -a, true);
                return outcome.recno != 0 && BUCHENTERMINDB(QStringLiteral("UE"), b, true) != 0;
            }))
            return refused(outcome);
        outcome.status = BookingOutcome::Status::Scheduled;
        return outcome;
    }
    // Both halves share one group, so if the second one cannot be stored the first one goes as
    // well.
    if (!endPosting(goEADB.get(), goBelegDB.get(), [&] {
            outcome.recno = BUCHENEADB(QStringLiteral("UA"), -a, true);
            return outcome.recno != 0 && BUCHENEADB(QStringLiteral("UE"), b, true) != 0;
        }))
        return refused(outcome);
    outcome.status = BookingOutcome::Status::Posted;
    return outcome;
}

BookingOutcome BookingService::BUCHENTERMIN(const QString& cBA)
{
    BookingOutcome outcome;
    const bool transfer = cBA == QLatin1String("U");
    if (!evaluateAmounts(transfer, outcome))
        return outcome;
    // With both flags set a date after today is refused as not yet due. That is why no scheduled
    // branch is needed below: whatever passes is written to the journal.
    if (!TESTERLAUBNIS(cBA, true, true))
        return outcome;
    Money amount = number(draft.betrag);
    QString msg;
    if (cBA == QLatin1String("A")) {
        amount = -amount;
        msg = TESTFEHLERBENZIN(rt::Val(draft.menge));
    }
    if (goEADB)
        goEADB->SETORDER(0);
    if (!msg.isEmpty()) {
        warn(msg, QStringLiteral("Eingabefehler"));
        return outcome;
    }
    const Money summe = number(draft.summe);
    // The list mirrors the writes below, with the same accounts, signs and kinds. A change to one
    // must be made in the other, or the check no longer covers what is stored.
    const QList<Planned> planned = transfer
                                       ? QList<Planned>{{value(draft.ugruppe), -amount, true, QStringLiteral("UA")},
                                                        {value(draft.kontoUG), summe, true, QStringLiteral("UE")}}
                                       : QList<Planned>{{value(draft.kontoUG), amount, true, cBA}};
    if (const QString refusal = checkWrite(planned, true); !refusal.isEmpty()) {
        warn(refusal, gcAchtung);
        return outcome;
    }
    if (!endPosting(goEADB.get(), goBelegDB.get(), [&] {
            outcome.recno = BUCHENEADB(transfer ? QStringLiteral("UA") : cBA, transfer ? -amount : amount, true);
            return outcome.recno != 0 && (!transfer || BUCHENEADB(QStringLiteral("UE"), summe, true) != 0);
        }))
        return refused(outcome);
    outcome.status = BookingOutcome::Status::Posted;
    return outcome;
}

// Writes one journal record from the draft and answers its number, or 0 if it was not stored. cBA
// is the kind, or "UA"/"UE" for a transfer half, and nBetrag already carries its sign. With lNeu
// false the journal must stand on the record to be rewritten. It needs a caller that has run the
// checks and opened a commit group.
std::uint32_t BookingService::BUCHENEADB(const QString& cBA, Money nBetrag, bool lNeu)
{
    if (!goEADB)
        return 0;
    const bool out = cBA == QLatin1String("UA"), in = cBA == QLatin1String("UE");
    const bool half = out || in;
    const QString from = rt::PadR(value(draft.ugruppe), 3), to = rt::PadR(value(draft.kontoUG), 3);
    const QString kto = out ? from : to;
    const QString beleg = out ? voucher(draft.belegart2, draft.beleg2) : voucher(draft.belegart, draft.beleg);
    const QDate today = rt::Today();

    // For a new record these defaults hold: no old voucher to update, and account, date and amount
    // count as changed, so base amount and balances are computed.
    QString oldBeleg;
    bool keyChanged = true;
    if (lNeu) {
        if (!goEADB->APPEND())
            return 0;
    } else {
        if (goEADB->EoF())
            return 0;
        // Read before the fields are overwritten, since the data of the old voucher must be
        // brought up to date too when the number changes.
        oldBeleg = rt::AllTrim(fieldText(*goEADB, fld::EADB::Beleg));
        keyChanged = keyFieldsChange(fieldText(*goEADB, fld::EADB::KTO), fieldDate(*goEADB, fld::EADB::Datum),
                                     goEADB->fieldMoney(fld::EADB::Betrag), kto, draft.datum, nBetrag);
    }
    // A transfer half is always recomputed.
    const bool recompute = keyChanged || half;
    const std::uint32_t nRecno = goEADB->RECNO();

    table::FieldValues values{{fld::EADB::BA, cBA.left(1)}, {fld::EADB::Datum, draft.datum},
                              {fld::EADB::Beleg, beleg},    {fld::EADB::Betrag, QVariant::fromValue(nBetrag)},
                              {fld::EADB::ID, gcNutzerNr},  {fld::EADB::KTO, kto}};
    // The change date is stamped only from the day after the entry on; a correction made on the
    // day of entry leaves it alone.
    if (lNeu)
        values.append({fld::EADB::ErfDatum, today});
    else if (fieldDate(*goEADB, fld::EADB::ErfDatum) != today)
        values.append({fld::EADB::AndDatum, today});
    QString eak, name;
    if (half) {
        const QString other = out ? to : from;
        // The outgoing half takes the remark and the incoming one the text of the payee box, which
        // serves as the to-account's remark in a transfer. Group and sub-account name the other
        // account, which is how each half finds its counterpart.
        values << std::pair{fld::EADB::Bemerkung, QVariant(out ? rt::LTrim(draft.bemerk) : draft.empfangText)}
               << std::pair{fld::EADB::HG, QVariant(transferHG(out, other))}
               << std::pair{fld::EADB::UG, QVariant(transferUG(other))} << std::pair{fld::EADB::ND, QVariant(0)};
    } else {
        payee(cBA, eak, name);
        // The useful life counts only for an expense marked for depreciation. In other cases 0 is
        // written, so a change also clears a life stored earlier.
        const bool afa = cBA == QLatin1String("A") && draft.afa;
        values << std::pair{fld::EADB::Bemerkung, QVariant(draft.bemerk)}
               << std::pair{fld::EADB::Menge, QVariant(rt::LTrim(draft.menge))}
               << std::pair{fld::EADB::ME, QVariant(rt::LTrim(draft.me))}
               << std::pair{fld::EADB::STKZ, QVariant(draft.steuerUG)}
               << std::pair{fld::EADB::HG, QVariant(value(draft.hgruppe))}
               << std::pair{fld::EADB::UG, QVariant(value(draft.ugruppe))} << std::pair{fld::EADB::EAK, QVariant(eak)}
               << std::pair{fld::EADB::EAName, QVariant(name)}
               << std::pair{fld::EADB::ND, QVariant(afa ? rt::Val(draft.nd) : 0.0)};
    }
    // Base currency: a rewrite that keeps account, date and amount keeps its
    // base amount, and so does a booking its own account has reconciled.
    if (keyChanged && !locks(lockDate(kto), draft.datum)) {
        // Base amount, currency and base currency are written together, so that the stored amount
        // can be traced to its currencies. If no base amount can be formed, all three keep what
        // the record holds.
        const QString currency = accountCurrency(kto);
        if (const auto base = baseAmountOf(nBetrag, currency))
            values << std::pair{fld::EADB::Betrag_BW, QVariant::fromValue(*base)}
                   << std::pair{fld::EADB::WE, QVariant(currency)} << std::pair{fld::EADB::BWE, QVariant(gcBasisWE)};
    }
    // The order is switched off and the record selected again, because putFields writes where the
    // server stands.
    goEADB->SETORDER(0);
    goEADB->GOTO(nRecno);
    // Everything was checked before: a refusal here is a fault of its own,
    // told as it is; the caller's commit group drops the work and, on
    // success, commits it.
    if (!goEADB->putFields(values)) {
        reportRefusal(*goEADB);
        return 0;
    }
    // Payee and remark are recorded for the category only with an expense or income; in a transfer
    // the group fields hold an account, not a category.
    if (!half) {
        if (!rt::Empty(eak))
            EMPABSZUORD(eak, cBA.left(1), value(draft.hgruppe), value(draft.ugruppe));
        BEMERKUNGZUORD(cBA, value(draft.hgruppe), value(draft.ugruppe), rt::LTrim(draft.bemerk));
    }
    // A change of mere texts leaves the balances alone. The voucher step follows only if the
    // balances were not refused, and covers the old and the new number: changing "K 17" to "K 18"
    // updates both.
    if (recompute && !SALDO_BERECHNE(nRecno))
        reportRefusal(*goEADB);
    else if ((!oldBeleg.isEmpty() && !BELEGDATEN(oldBeleg)) || (!rt::Empty(beleg) && !BELEGDATEN(beleg)))
        reportRefusal(*goBelegDB);
    return nRecno;
}

std::uint32_t BookingService::BUCHENTERMINDB(const QString& cBA, Money nBetrag, bool lNeu)
{
    Q_UNUSED(lNeu); // every caller stores a new scheduled booking
    if (!goTerminEADB)
        return 0;
    const bool out = cBA == QLatin1String("UA"), in = cBA == QLatin1String("UE");
    // Stays 0 if no row can be had, which the callers take as a failure of the whole booking.
    std::uint32_t r = 0;
    if (out) {
        // Both halves in neighbouring rows, the outgoing one first.
        r = recallOrAppendPair(*goTerminEADB);
        // Remembers the reserved row for the incoming half: outgoing in 12 means incoming in 13. A
        // failed reservation clears it, so no number is left over from an earlier pair.
        m_pendingTerminPartner = r ? r + 1 : 0;
    } else if (in && m_pendingTerminPartner != 0) {
        r = goTerminEADB->GOTO(m_pendingTerminPartner) ? m_pendingTerminPartner : 0;
        // Used once and cleared, so that a later booking cannot land in the same row.
        m_pendingTerminPartner = 0;
    } else {
        r = recallOrAppend(*goTerminEADB);
    }
    if (r == 0)
        return 0;
    const QString from = rt::PadR(value(draft.ugruppe), 3), to = rt::PadR(value(draft.kontoUG), 3);
    const QString kto = out ? from : to;
    // Each half keeps its own account's voucher, as in the journal.
    const QString& type = out ? draft.belegart2 : draft.belegart;
    const QString& number = out ? draft.beleg2 : draft.beleg;
    // The type fills two places in front of the number even if it is blank, so the number starts
    // at the third character. The currency is stored along with the amount, but no base amount.
    table::FieldValues values{{fld::Termin::BA, cBA.left(1)},
                              {fld::Termin::Datum, draft.datum},
                              {fld::Termin::Beleg, rt::PadR(type, 2).left(2) + number},
                              {fld::Termin::Betrag, QVariant::fromValue(nBetrag)},
                              {fld::Termin::KTO, kto},
                              // The incoming half keeps the to-account's remark, as in the journal.
                              {fld::Termin::Bemerkung, in ? draft.empfangText : draft.bemerk},
                              {fld::Termin::ErfDatum, rt::Today()},
                              {fld::Termin::ID, gcNutzerNr},
                              {fld::Termin::WE, accountCurrency(kto)}};
    if (out || in) {
        const QString other = out ? to : from;
        // As in the journal, each half names the other account in its group and sub-account.
        values << std::pair{fld::Termin::HG, QVariant(transferHG(out, other))}
               << std::pair{fld::Termin::UG, QVariant(transferUG(other))};
    } else {
        QString eak, name;
        payee(cBA, eak, name);
        values << std::pair{fld::Termin::HG, QVariant(value(draft.hgruppe))}
               << std::pair{fld::Termin::UG, QVariant(value(draft.ugruppe))}
               << std::pair{fld::Termin::Menge, QVariant(rt::LTrim(draft.menge))}
               << std::pair{fld::Termin::ME, QVariant(rt::LTrim(draft.me))}
               << std::pair{fld::Termin::STKZ, QVariant(draft.steuerUG)} << std::pair{fld::Termin::EAK, QVariant(eak)}
               << std::pair{fld::Termin::EAName, QVariant(name)};
        // The useful life goes with the booking when it falls due.
        const bool afa = cBA == QLatin1String("A") && draft.afa;
        values << std::pair{fld::Termin::ND, QVariant(afa ? rt::Val(draft.nd) : 0.0)};
    }
    // Back to the reserved row, since putFields writes where the server stands.
    goTerminEADB->GOTO(r);
    // As above: the caller's commit group keeps or drops the record.
    if (!goTerminEADB->putFields(values)) {
        reportRefusal(*goTerminEADB);
        return 0;
    }
    return r;
}

// ---- changing ----

BookingOutcome BookingService::PB_ANDERS()
{
    QString msg = TESTERLAUBT(ErlaubnisBuchung);
    if (msg.isEmpty() && draft.kind == QLatin1String("W"))
        msg = kChangeOver;
    if (msg.isEmpty()) {
        // The stored kind is compared with the form's. It is blank if no record is selected; the
        // comparison is then skipped and the later checks decide.
        const QString stored = gridRecord(draft.gridRecno).ba;
        if (!rt::Empty(stored) && stored != draft.kind) {
            // Changing the kind needs the entry "JA" in the settings, in upper or lower case;
            // without a settings file it is refused. From or to a transfer it is refused in any
            // case, because a transfer consists of two records and the other kinds of one.
            const QString allowed = goIniDatei ? goIniDatei->GETSTRING(QStringLiteral("Runtime"), QStringLiteral("BAAnders"))
                                               : QString();
            if (allowed.toUpper() != QLatin1String("JA") || draft.kind == QLatin1String("U")
                || stored == QLatin1String("U"))
                msg = QStringLiteral("Die Buchungsart kann nicht geändert werden!");
        }
    }
    if (!msg.isEmpty()) {
        warn(msg, gcAchtung);
        return {};
    }
    return draft.kind == QLatin1String("U") ? ANDERSUMBUCH() : ANDERS();
}

QString BookingService::changedElsewhereText() { return kChangedElsewhere; }

// The values are compared as one list, so remember() and changedSinceLoaded() have to take them
// from the same fields in the same order, which this method ensures. The journal must be open.
QVariantList BookingService::storedFields(std::uint32_t recno) const
{
    // What a change writes, without the balances, the base amount, the
    // payee key (a new payee hands it to the bookings of its name) and
    // the stamps of the write.
    return storedValues(*goEADB, recno,
                        {fld::EADB::BA, fld::EADB::Datum, fld::EADB::Beleg, fld::EADB::HG, fld::EADB::UG, fld::EADB::KTO,
                         fld::EADB::STKZ, fld::EADB::EAName, fld::EADB::Bemerkung, fld::EADB::Menge, fld::EADB::ME,
                         fld::EADB::Betrag, fld::EADB::ND});
}

// Keeps what is stored when a booking is loaded into the form, as the basis for
// changedSinceLoaded(). For a transfer both halves are kept, since a change rewrites both. The
// journal returns to its position; an invalid number leaves nothing remembered.
void BookingService::remember(std::uint32_t recno)
{
    m_loadedRecno = 0;
    m_loaded.clear();
    if (!goEADB || recno == 0 || recno > goEADB->LASTREC())
        return;
    const std::uint32_t keep = goEADB->RECNO();
    QList<std::uint32_t> records{recno};
    if (goEADB->GOTO(recno) && rt::Trim(fieldText(*goEADB, fld::EADB::BA)) == QLatin1String("U")) {
        // An incoming half at record 8 has its partner at 7, an outgoing one at 7 has it at 8. The
        // range test below drops a neighbour before the first or after the last record.
        const std::uint32_t partner =
            isTransferIncoming(fieldText(*goEADB, fld::EADB::BA), fieldText(*goEADB, fld::EADB::HG)) ? recno - 1
                                                                                                      : recno + 1;
        if (partner >= 1 && partner <= goEADB->LASTREC())
            records << partner;
    }
    for (std::uint32_t r : records)
        m_loaded.append({r, storedFields(r)});
    m_loadedRecno = recno;
    goEADB->GOTO(keep);
}

// Guards against overwriting a change made elsewhere while the form was open. A difference in
// either half of a transfer is enough. The remembered values are not renewed here, so remember()
// has to run again before another attempt can pass.
bool BookingService::changedSinceLoaded(BookingOutcome& outcome)
{
    // Without a loaded form (or for another booking) there is nothing to compare.
    if (m_loadedRecno == 0 || m_loadedRecno != draft.gridRecno)
        return false;
    bool changed = false;
    for (const auto& [recno, values] : m_loaded)
        changed = changed || storedFields(recno) != values;
    // Reading the stored values may have left the journal on another record, so the selected one
    // is taken again.
    goEADB->GOTO(draft.gridRecno);
    if (!changed)
        return false;
    warn(kChangedElsewhere, gcAchtung);
    outcome.changedElsewhere = true;
    return true;
}

BookingOutcome BookingService::ANDERS()
{
    BookingOutcome outcome;
    // The comparison with the loaded state comes before the amounts are evaluated, so an outdated
    // form is turned away before its draft is altered.
    if (!goEADB || changedSinceLoaded(outcome) || !evaluateAmounts(draft.splitting, outcome))
        return outcome;
    Money amount = number(draft.betrag);
    const double menge = rt::Val(draft.menge);
    const std::uint32_t recno = draft.gridRecno;
    goEADB->SETORDER(0);
    QString oldKind;
    Money stored;
    // Without a record the old kind stays blank, and TESTERLAUBNIS then refuses because there is
    // no booking.
    if (recno != 0 && goEADB->GOTO(recno)) {
        oldKind = rt::Trim(fieldText(*goEADB, fld::EADB::BA));
        stored = goEADB->fieldMoney(fld::EADB::Betrag);
    }
    if (!TESTERLAUBNIS(oldKind, false, false))
        return outcome;
    Money total, rest;
    if (draft.splitting) {
        total = number(draft.summe);
        // The booking's own share is counted back in.
        rest = REST(oldKind) - amount;
        // The old share is already contained in REST and would count twice beside the new one. For
        // an expense split of 100.00 with stored parts of -30.00 and -20.00, changing the second
        // to 25.00 gives 50 - 25 + 20 = 45.00, which is 100 - 30 - 25.
        rest = oldKind == QLatin1String("A") ? rest - stored : rest + stored;
    }
    const QString newKind = draft.kind;
    QString msg;
    // From here on the new kind decides the sign, while the rest above follows the old kind under
    // which the parts were stored.
    if (newKind == QLatin1String("A")) {
        amount = -amount;
        msg = TESTFEHLERBENZIN(menge);
    }
    SplitCheck split;
    if (msg.isEmpty() && draft.splitting) {
        split = checkSplit(total, rest);
        msg = split.message;
        outcome.summe2 = split.summe2;
    }
    if (!msg.isEmpty()) {
        warn(msg, QStringLiteral("Eingabefehler"));
        return outcome;
    }
    const QString kto = value(draft.kontoUG);
    goEADB->GOTO(recno);
    // The journal was moved by the checks, so the record is selected again before its fields are
    // read. Turning an expense of 25.00 into an income changes the amount from -25.00 to 25.00 and
    // thus counts as a key change.
    const bool keyChange = keyFieldsChange(fieldText(*goEADB, fld::EADB::KTO), fieldDate(*goEADB, fld::EADB::Datum),
                                           stored, kto, draft.datum, amount);
    if (const QString refusal = checkWrite({{kto, amount, keyChange, newKind, recno}}, true); !refusal.isEmpty()) {
        warn(refusal, gcAchtung);
        return outcome;
    }
    // Asked only after all checks have passed, so that a Yes is not followed by a refusal of the
    // input.
    if (newKind != oldKind
        && !ui::Dialogs::instance().question(m_owner, QStringLiteral("Soll die Buchungsart wirklich geändert werden?"),
                                             QStringLiteral("Buchungsart ändern"))) {
        outcome.status = BookingOutcome::Status::Declined;
        return outcome;
    }
    // Out of the old place and into the new one: one commit.
    BookingCommit work(goEADB.get(), goBelegDB.get());
    // Must run before the rewrite, while the record still holds the account and date of its old
    // place.
    takeOutOfOldPlace(recno, kto, draft.datum);
    outcome.recno = BUCHENEADB(newKind, amount, false);
    if (!work.end(outcome.recno != 0))
        return refused(outcome);
    outcome.status = BookingOutcome::Status::Posted;
    outcome.splitEnded = outcome.recno && split.completes;
    // The stored values are now the user's own; without this the next change from the same form
    // would be reported as made elsewhere.
    remember(recno);
    return outcome;
}

BookingOutcome BookingService::ANDERSUMBUCH()
{
    BookingOutcome outcome;
    if (!goEADB || changedSinceLoaded(outcome) || !evaluateAmounts(true, outcome))
        return outcome;
    const Money a = number(draft.betrag), b = number(draft.summe);
    std::uint32_t n = draft.gridRecno;
    goEADB->SETORDER(0);
    // The grid may show either half. From here on n is the outgoing one and n + 1 the incoming
    // one.
    if (n != 0 && goEADB->GOTO(n)
        && isTransferIncoming(fieldText(*goEADB, fld::EADB::BA), fieldText(*goEADB, fld::EADB::HG)))
        --n;
    if (!TESTERLAUBNIS(QStringLiteral("U"), false, false))
        return outcome;

    // Both halves are checked before anything is written.
    const BookingKey outgoing = bookingKey(*goEADB, n);
    if (outgoing.ba != QLatin1String("U")) {
        warn(QStringLiteral("keine Umbuchung"), QStringLiteral("Achtung"));
        return outcome;
    }
    if (!isTransferOutgoing(outgoing.ba, outgoing.hg)) {
        warn(QStringLiteral("kein Abgang bei Umbuchung"), QStringLiteral("Achtung"));
        return outcome;
    }
    if (!areTransferPartners(outgoing, bookingKey(*goEADB, n + 1))) {
        warn(QStringLiteral("keine Zugangs Umbuchung"), QStringLiteral("Daten Fehler"));
        return outcome;
    }
    const QString from = value(draft.ugruppe), to = value(draft.kontoUG);
    goEADB->GOTO(n);
    const bool outChange = keyFieldsChange(fieldText(*goEADB, fld::EADB::KTO), outgoing.datum,
                                           goEADB->fieldMoney(fld::EADB::Betrag), from, draft.datum, -a);
    goEADB->GOTO(n + 1);
    // The date of the outgoing half serves for both, because partners carry the same date. Each
    // half is judged by itself: a new to-account alone needs no new rate for the outgoing amount.
    const bool inChange = keyFieldsChange(fieldText(*goEADB, fld::EADB::KTO), outgoing.datum,
                                          goEADB->fieldMoney(fld::EADB::Betrag), to, draft.datum, b);
    if (const QString refusal = checkWrite({{from, -a, outChange, QStringLiteral("UA"), n}, {to, b, inChange, QStringLiteral("UE"), n + 1}}, true); !refusal.isEmpty()) {
        warn(refusal, gcAchtung);
        return outcome;
    }

    // Out of the old places and into the new ones: one commit.
    BookingCommit pair(goEADB.get(), goBelegDB.get());
    // Each half is first taken out of its old place and then rewritten. BUCHENEADB rewrites the
    // record the journal stands on, so the position is set again before each call.
    takeOutOfOldPlace(n, from, draft.datum);
    goEADB->SETORDER(0);
    goEADB->GOTO(n);
    bool stored = BUCHENEADB(QStringLiteral("UA"), -a, false) != 0;
    if (stored) {
        takeOutOfOldPlace(n + 1, to, draft.datum);
        goEADB->SETORDER(0);
        goEADB->GOTO(n + 1);
        stored = BUCHENEADB(QStringLiteral("UE"), b, false) != 0;
    }
    if (!pair.end(stored))
        return refused(outcome);
    outcome.recno = n;
    outcome.status = BookingOutcome::Status::Posted;
    // The form stays as written and the grid goes to the outgoing half.
    remember(n);
    return outcome;
}

// ---- quick additions ----

std::optional<QString> BookingService::PB_NEUME()
{
    return storeNewUnit(m_owner, draft.me);
}

QString BookingService::PB_EMPNEU()
{
    // "000" stands for no new payee. Stored keys are compared with it as text, so a greater key
    // means that a payee was created.
    const QString none = QStringLiteral("000");
    if (const QString refusal = TESTERLAUBT(ErlaubnisBuchung); !refusal.isEmpty()) {
        warn(refusal, gcAchtung);
        return none;
    }
    if (draft.kind == QLatin1String("U")) {
        // In a transfer the payee box holds the to-account's remark, so a remark is stored instead
        // of a payee. It goes under the account's group and the last two characters of its key:
        // "105" gives "05".
        BEMERKUNGNEU(QStringLiteral("U"), value(draft.kontoHG), rt::Right(value(draft.kontoUG), 2),
                     rt::PadR(draft.empfangText, 24));
        return none;
    }
    const QString name = rt::PadR(draft.empfangText, 20).left(20);
    // The payee, its link and the bookings that take its key in one commit,
    // held once the user confirmed: a payee whose bookings kept no key would
    // not list them, nor rename them.
    std::optional<table::CommitTogether> together;
    // The group is opened by the callback and lives outside it, so that it still spans the changes
    // to the bookings further down. If the callback is not run, no group is held and nothing is
    // committed through it.
    const QString key = EMPABSNEU(draft.kind, value(draft.hgruppe), value(draft.ugruppe), name, [&] {
        together.emplace(std::vector<table::DBSERVER*>{goEmpfangDB.get(), goEmpZuordDB.get(), goEADB.get()});
    });
    if (key > none && goEADB) {
        // Bookings typed earlier with exactly this name take its key.
        const QString ba = draft.kind.left(1);
        goEADB->SETORDER(QStringLiteral("BAEAName"));
        if (goEADB->SEEK(ba + name)) {
            bool ok = true;
            // The order groups equal kinds and names, so the walk ends at the first row that
            // differs. A failed write stops it at once, and the method then answers "000".
            for (; ok && !goEADB->EoF() && fieldText(*goEADB, fld::EADB::BA) == ba
                   && fieldText(*goEADB, fld::EADB::EAName) == name;
                 goEADB->SKIP())
                ok = goEADB->FIELDPUT(fld::EADB::EAK, key);
            if (!commitWhole(*goEADB, ok))
                return none;
        }
    }
    if (key > none && together && !commitWhole(*together))
        return none;
    return key;
}

std::uint32_t BookingService::PB_BEMNEU()
{
    if (const QString refusal = TESTERLAUBT(ErlaubnisBuchung); !refusal.isEmpty()) {
        warn(refusal, gcAchtung);
        return 0;
    }
    // In a transfer the remark belongs under the from-account.
    const QString ug = draft.kind == QLatin1String("U") ? rt::Right(value(draft.ugruppe), 2) : value(draft.ugruppe);
    // The remark is brought to 24 characters, as PB_EMPNEU does for the to-account's remark.
    return BEMERKUNGNEU(draft.kind, value(draft.hgruppe), ug, rt::PadR(draft.bemerk, 24));
}
