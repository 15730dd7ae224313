/*
 * Maintains the banks in goBankDB, their exemption orders in goFsaDB and the bank code that ties
 * both to the finance accounts in goFinUGDB. The changing methods share one path: stop if
 * refused() or nothing is selected, check the draft in entwurf, ask the user, then write and
 * commit. They return the record number or true on success, and an empty value or false when
 * nothing was done. The tables are shared globals with one current record and one active order
 * each, so an order is set before a SEEK, and the selected record is fetched again with GOTO
 * before it is written.
 */
#include "masterdata/bank.h"

#include "core/ledger.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

using md::CRLF;
using data::field;
using md::fit;

namespace {

// The bank row's fields from the form, at the current record.
bool storeBank(const QString& blz, const QString& name, const BankEntwurf& entwurf)
{
    // Writes to whichever record goBankDB stands on and does not commit. The callers position the
    // table first, by takeRecord or GOTO, and commit afterwards.
    return storeFields(*goBankDB, {{fld::BankDB::BLZ, blz},
                                   {fld::BankDB::Bankname, name},
                                   {fld::BankDB::Anschrift, entwurf.anschrift},
                                   {fld::BankDB::Vertreter, entwurf.vertreter},
                                   {fld::BankDB::Telefon, entwurf.telefon}});
}

// Whether finance accounts are kept at the bank of code `blz`. Accounts
// without a bank hold a blank code: they belong to no bank, not even to one
// whose code was left empty.
bool kontenDerBank(const QString& blz)
{
    if (rt::Empty(blz))
        return false;
    // Changes the active order of goFinUGDB and moves its current record; a caller must not count
    // on either being as before.
    goFinUGDB->SETORDER(QStringLiteral("FinBLZ"));
    return goFinUGDB->SEEK(blz);
}

} // namespace

// Walks the whole table by bank name and leaves goBankDB at its end. The record number goes last
// in each row, so that a row can be traced back to its record whatever the sort order.
QList<QVariantList> BankService::FILL_BBBANKEN()
{
    QList<QVariantList> out;
    goBankDB->SETORDER(QStringLiteral("BankName"));
    for (goBankDB->GOTOP(); !goBankDB->EoF(); goBankDB->SKIP())
        out.append({field(*goBankDB, fld::BankDB::BLZ), field(*goBankDB, fld::BankDB::Bankname),
                    field(*goBankDB, fld::BankDB::Vertreter), field(*goBankDB, fld::BankDB::Telefon),
                    goBankDB->RECNO()});
    return out;
}

ArrayDruck BankService::FILEREPORT()
{
    ArrayDruck d;
    // These five columns must keep the order and number of the values that FILL_BBBANKEN puts in a
    // row; DBSatz takes the record number.
    d.columns = {{QStringLiteral("BLZ"), QStringLiteral("C"), 9, 0},
                 {QStringLiteral("Bankname"), QStringLiteral("C"), 24, 0},
                 {QStringLiteral("Vertreter"), QStringLiteral("C"), 20, 0},
                 {QStringLiteral("Telefon"), QStringLiteral("C"), 16, 0},
                 {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
    d.rows = FILL_BBBANKEN();
    d.title = QStringLiteral("Bankdaten");
    return d;
}

std::optional<std::uint32_t> BankService::PB_NEUBANK()
{
    if (refused())
        return {};
    // Leading blanks are removed before the value is fitted, so they do not use up any of the 8
    // places of the code or the 27 of the name.
    const QString blz = fit(rt::LTrim(entwurf.blz), 8);
    const QString name = fit(rt::LTrim(entwurf.bankname), 27);
    goBankDB->SETORDER(QStringLiteral("BLZ"));
    // Code and name must each be unique. Every SEEK works on the active order, so the order is
    // switched between the two checks.
    if (goBankDB->SEEK(blz)) {
        warn(QStringLiteral("Die Bankleitzahl ") + blz + CRLF + QStringLiteral("existiert bereits!"));
        return {};
    }
    goBankDB->SETORDER(QStringLiteral("BankName"));
    if (goBankDB->SEEK(name)) {
        warn(QStringLiteral("Der Bankname ") + name + CRLF + QStringLiteral("existiert bereits!"));
        return {};
    }
    if (!ask(QStringLiteral("Neue Bank : ") + name + CRLF + QStringLiteral("wirklich hinzufügen ?"),
             QStringLiteral("Banken hinzufügen")))
        return {};
    goBankDB->SETORDER(QStringLiteral("BankName"));
    // A result of 0 means that no record could be had, and nothing has been stored yet.
    const std::uint32_t rec = md::takeRecord(*goBankDB, {fld::BankDB::Bankname});
    if (rec == 0)
        return {};
    // The new record is already taken at this point, so a refused field must discard it, or a
    // half-filled bank would remain pending.
    if (!storeBank(blz, name, entwurf)) {
        goBankDB->discardChanges();
        return {};
    }
    if (!commitWhole(*goBankDB))
        return {};
    return rec;
}

// Code and name may not change in the same step, while address, agent and telephone may change
// along with either. A new name must be free; a new code must be free too and is carried over to
// the exemption orders and accounts of the bank. The branches only choose the question or refuse;
// nothing is written until the user has agreed.
std::optional<std::uint32_t> BankService::PB_ANDERSBANK()
{
    if (refused() || auswahl.bank == 0)
        return {};
    goBankDB->GOTO(auswahl.bank);
    // The old values are copied now, because the SEEK calls below move goBankDB away from the
    // selected bank.
    const QString altBlz = field(*goBankDB, fld::BankDB::BLZ);
    const QString altName = field(*goBankDB, fld::BankDB::Bankname);
    const QString blz = fit(entwurf.blz, 8);
    const QString name = fit(entwurf.bankname, 27);
    QString frage;
    if (blz == altBlz) {
        if (name != altName) {
            goBankDB->SETORDER(QStringLiteral("BankName"));
            if (goBankDB->SEEK(name)) {
                warn(QStringLiteral("Der Bankname ") + name + CRLF + QStringLiteral("existiert bereits!"));
                return {};
            }
            frage = QStringLiteral("Soll die Benennung der Bank geändert werden?");
        } else {
            frage = QStringLiteral("Sollen die Bankdaten geändert werden?");
        }
    } else {
        goBankDB->SETORDER(QStringLiteral("BLZ"));
        if (goBankDB->SEEK(blz)) {
            warn(QStringLiteral("Die Bankleitzahl ") + blz + CRLF + QStringLiteral("existiert bereits!"));
            return {};
        }
        if (name != altName) {
            warn(QStringLiteral("Die gleichzeitige Änderung der Bankleitzahl") + CRLF +
                 QStringLiteral("und der Bankbenennung ist nicht zulässig !") + CRLF + CRLF +
                 QStringLiteral("Wählen Sie stattdessen ' Hinzufügen ' ,") + CRLF +
                 QStringLiteral("wenn Sie eine neue Bank einrichten wollen."));
            return {};
        }
        // Accounts refer to the bank by its code, so the user is told that the old one is in use
        // before it is replaced everywhere.
        if (kontenDerBank(altBlz)) {
            // A blank code on an account means "ohne Zuordnung", not this bank.
            if (rt::Empty(blz)) {
                warn(QStringLiteral("Die Bankleitzahl ") + altBlz + CRLF + gcBereitsVerwendet + CRLF +
                     QStringLiteral("und darf deshalb nicht entfernt werden!"));
                return {};
            }
            frage = QStringLiteral("Die alte Bankleitzahl ") + altBlz + CRLF + gcBereitsVerwendet + CRLF +
                    QStringLiteral("soll die neue Bankleitzahl ") + blz + CRLF +
                    QStringLiteral("wirklich übernommen werden ?");
        } else {
            frage = QStringLiteral("Soll die Bankleitzahl geändert werden?");
        }
    }
    // Checked before anything moves: a bank row refused after its accounts
    // took the new code would leave them under a code no bank has.
    if (const QString refusal = ledger::textFieldsRefusal(*goBankDB, {{fld::BankDB::BLZ, blz},
                                                                     {fld::BankDB::Bankname, name},
                                                                     {fld::BankDB::Anschrift, entwurf.anschrift},
                                                                     {fld::BankDB::Vertreter, entwurf.vertreter},
                                                                     {fld::BankDB::Telefon, entwurf.telefon}});
        !refusal.isEmpty()) {
        warn(refusal);
        return {};
    }
    if (!ask(frage, QStringLiteral("Bankdaten ändern")))
        return {};
    // The rows under the old number move to the new one in the commit of
    // the bank: after a refusal or a power cut all of them keep the old
    // number, or all have the new.
    table::CommitTogether zusammen({goFsaDB.get(), goFinUGDB.get(), goBankDB.get()});
    // Exemption orders first, then accounts, each searched under the old code until no row has it.
    // The second kontenDerBank call matters when the old code is blank: it returns false, so
    // accounts without a bank keep their blank code. Without it, giving such a bank the code
    // 12345678 would assign all those accounts to it.
    if (blz != altBlz
        && (!storeWhileFound(*goFsaDB, QStringLiteral("BLZ"), altBlz, fld::FSA::BLZ, blz)
            || (kontenDerBank(altBlz)
                && !storeWhileFound(*goFinUGDB, QStringLiteral("FinBLZ"), altBlz, fld::FinUG::BLZ, blz))))
        return {};
    // The uniqueness checks have moved the table, so the selected bank is fetched again before
    // storeBank writes to the current record.
    goBankDB->GOTO(auswahl.bank);
    // Evaluated from left to right: the group is committed last, and only after the bank row has
    // been stored and committed.
    if (!storeBank(blz, name, entwurf) || !commitWhole(*goBankDB) || !commitWhole(zusammen))
        return {};
    return auswahl.bank;
}

bool BankService::PB_DELETEBANK()
{
    if (refused() || auswahl.bank == 0)
        return false;
    goBankDB->GOTO(auswahl.bank);
    const QString blz = field(*goBankDB, fld::BankDB::BLZ);
    const QString name = field(*goBankDB, fld::BankDB::Bankname);
    const QString titel = QStringLiteral("Bank löschen");
    // A bank with accounts is never deleted. For a blank code the check finds no accounts, so a
    // bank without a code can go even while accounts without a bank exist.
    if (kontenDerBank(blz)) {
        warn(QStringLiteral("Die Bank ") + name + CRLF + gcBereitsVerwendet + CRLF +
                 QStringLiteral("und darf deshalb nicht gelöscht werden!"),
             titel);
        return false;
    }
    if (!ask(QStringLiteral("Die Bank ") + name + CRLF + QStringLiteral("wirklich löschen?"), titel))
        return false;
    // Its exemption orders go in the commit of the bank: after a refusal or
    // a power cut the bank is listed with them, or gone with them.
    table::CommitTogether zusammen({goFsaDB.get(), goBankDB.get()});
    goFsaDB->SETORDER(QStringLiteral("BLZ"));
    bool ok = true;
    // Searches afresh after each deletion instead of skipping on, and so relies on a deleted row
    // no longer being found. The comparison makes sure that the row found carries this very code.
    // A failed DELETE ends the loop with ok false, which commitWhole receives below.
    while (ok && goFsaDB->SEEK(blz) && field(*goFsaDB, fld::FSA::BLZ) == blz)
        ok = goFsaDB->DELETE();
    if (!commitWhole(*goFsaDB, ok))
        return false;
    goBankDB->GOTO(auswahl.bank);
    return commitWhole(*goBankDB, goBankDB->DELETE()) && commitWhole(zusammen);
}

// Betrag holds whole units of the base currency in eight places.
bool BankService::betragPasst()
{
    // For this type schreibeBeleg stores 0 whatever was typed, so the size of the amount does not
    // matter.
    if (entwurf.belegart == QStringLiteral("NVB"))
        return true;
    // Rounded before it is measured, as it is when stored: 99999999,5 becomes 100000000, nine
    // characters, and is refused, while 12345678,4 becomes 12345678 and fits. A minus sign takes
    // up one of the eight places.
    const double x = rt::Round(md::readNumber(entwurf.betrag), 0);
    if (rt::fixedText(x, 0).size() <= 8)
        return true;
    warn(QStringLiteral("Der Betrag ") + rt::AllTrim(entwurf.betrag) + CRLF + QStringLiteral("ist zu groß!"));
    return false;
}

bool BankService::schreibeBeleg()
{
    // Writes to the current record of goFsaDB, which the caller must have positioned. The two
    // stores share the one commit at the end. In PB_NEUFREISTELL the bank code has been stored
    // just before and is still uncommitted, so it depends on this commit as well.
    const bool nvb = entwurf.belegart == QStringLiteral("NVB");
    if (!storeFields(*goFsaDB, {{fld::FSA::NVB, nvb}}))
        return dropUncommitted(*goFsaDB);
    // A typed amount with decimals is rounded to whole units.
    if (!storeFields(*goFsaDB, {{fld::FSA::Betrag, nvb ? 0.0 : rt::Round(md::readNumber(entwurf.betrag), 0)},
                                {fld::FSA::Ert_Datum, entwurf.ertDatum},
                                {fld::FSA::Ab_Datum, entwurf.abDatum},
                                {fld::FSA::Bis_Datum, nvb || entwurf.befristet ? entwurf.bisDatum : QDate()}}))
        return dropUncommitted(*goFsaDB);
    return commitWhole(*goFsaDB);
}

std::optional<std::uint32_t> BankService::PB_NEUFREISTELL()
{
    if (refused() || auswahl.bank == 0)
        return {};
    goBankDB->GOTO(auswahl.bank);
    // The order is tied to the bank by this code alone, so it is read from the stored record and
    // not from the draft, which may hold an edited one.
    const QString blz = field(*goBankDB, fld::BankDB::BLZ);
    if (!betragPasst())
        return {};
    if (!ask(QStringLiteral("Neue Freistellungswerte wirklich hinzufügen ?"), QStringLiteral("FSA-Werte hinzufügen")))
        return {};
    goFsaDB->SETORDER(QStringLiteral("BLZ"));
    const std::uint32_t rec = md::takeRecord(*goFsaDB, {fld::FSA::BLZ, fld::FSA::Ab_Datum});
    if (rec == 0)
        return {};
    // The code goes in before the rest, because schreibeBeleg does not write it. If it is refused,
    // the record just taken is discarded.
    if (!storeFields(*goFsaDB, {{fld::FSA::BLZ, blz}})) {
        goFsaDB->discardChanges();
        return {};
    }
    if (!schreibeBeleg())
        return {};
    return rec;
}

std::optional<std::uint32_t> BankService::PB_ANDERSFREISTELL()
{
    if (refused() || auswahl.fsa == 0)
        return {};
    if (!betragPasst())
        return {};
    if (!ask(QStringLiteral("Soll der Freistellungsauftrag geändert werden?"), QStringLiteral("FSA änadern")))
        return {};
    // The bank code of the order is left alone, so a change here cannot move it to another bank.
    goFsaDB->GOTO(auswahl.fsa);
    if (!schreibeBeleg())
        return {};
    return auswahl.fsa;
}

bool BankService::PB_DELETEFREISTELL()
{
    if (refused() || auswahl.fsa == 0)
        return false;
    if (!ask(QStringLiteral("Soll der Freistellungsauftrag wirklich gelöscht werden?"), QStringLiteral("FSA Löschen")))
        return false;
    goFsaDB->GOTO(auswahl.fsa);
    // The result of DELETE is handed to commitWhole, so a refused deletion is reported as false.
    // Only the order goes; the bank stays.
    return commitWhole(*goFsaDB, goFsaDB->DELETE());
}
