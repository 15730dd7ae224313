/*
 * Maintains finance account groups, their accounts and the interest terms on them, and builds the
 * printed account list. The handlers take the selected record numbers from auswahl, where 0 means
 * nothing is selected, and the form's values from entwurf; they check and ask first and write
 * afterwards. All of them work on shared global tables whose order and position move with each
 * search, so a record is fetched again with GOTO before it is written. An account key is the group
 * digit followed by two account digits, such as 302. Where accounts and their transfer categories
 * change together, CommitTogether holds the tables until one final commit.
 */
#include "masterdata/finanzkonto.h"

#include "core/ledger.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "masterdata/dlg_waehrungswechsel.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

using md::CRLF;
using data::field;
using md::fit;
using data::trimmed;

namespace {
const QString kHGHinzu = QStringLiteral("Finanzkonten Hauptgruppe hinzufügen");
const QString kHGAendern = QStringLiteral("Finanzkonten Hauptgruppe ändern");
const QString kHGLoeschen = QStringLiteral("Finanzkonten Hauptgruppe löschen");
const QString kUGHinzu = QStringLiteral("Finanzkonten Untergruppe hinzufügen");
const QString kUGLoeschen = QStringLiteral("Finanzkonten Untergruppe löschen");
const QString kKeinDatensatz = QStringLiteral("Es wurde kein Datensatz ausgewählt!");

// Whether a booking's account key begins with `key` (a group or an account).
bool gebucht(const QString& key)
{
    // The EAKTO key is the account followed by the booking date, so "3" finds a booking on any
    // account of group 3 and "302" only those of that account. The call leaves goEADB in this
    // order and at another record.
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    return goEADB->SEEK(key);
}

// Whether anything refers to the finance account or group `key` (account
// key or group digit): a booking, or a scheduled booking, an automatic
// booking or a budget plan on it or with it as a transfer's other side.
// Its number is given to the next new account, which would take them over.
bool verwendet(const QString& key)
{
    // For a transfer with HG "A3" and UG "02" the last character "3" and "02" give "302", which
    // matches the account key "302" as well as the group key "3". The trim comes first so that
    // Right takes the digit and not a padding blank.
    return gebucht(key) || md::geplant([&](const md::KontoBezug& z) {
               // A transfer names its other account after "A" or "E" in HG,
               // a transfer plan by the group digit alone.
               return z.kto.startsWith(key)
                      || (z.ba == QLatin1String("U") && (rt::Right(rt::AllTrim(z.hg), 1) + z.ug).startsWith(key));
           });
}

// Takes away the interest terms a deleted account left under `kto`: they
// are no terms of the new account that gets the number.
bool termineFrei(const QString& kto)
{
    // False means the terms could not be removed; the callers then give up before they create the
    // account.
    return md::deleteFound(*goZinsDB, QStringLiteral("KtoDatum"), kto);
}

bool passt(double x, int width, int decimals)
{
    // Measures the formatted text, so the decimal point and a minus sign take up places too: with
    // width 12 and two decimals 999999999.99 just fits, while the same amount below zero needs 13.
    return rt::fixedText(x, decimals).size() <= width;
}

} // namespace

// Creates a group under the lowest free digit together with its first account 01, and returns the
// group's record number. The result is empty after a refusal, a "no" or a failed write.
std::optional<std::uint32_t> FinanzkontoService::PB_NEUHG()
{
    if (refused())
        return {};
    goFinHGDB->SETORDER(QStringLiteral("FinHG"));
    goFinHGDB->GOTOP();
    int n = 1;
    // Counts along as long as the groups follow each other without a gap: with 1, 2 and 4 it stops
    // at 4 with n = 3, so the digit of a deleted group is given out again. With 1 to 9 all taken n
    // ends at 10.
    while (!goFinHGDB->EoF() && int(rt::Val(field(*goFinHGDB, fld::FinHG::HG))) == n) {
        ++n;
        goFinHGDB->SKIP();
    }
    // The group has a single place in the account key; a tenth one would shift the two account
    // digits behind it.
    if (n > 9) {
        warn(QStringLiteral("Hinzufügen nicht möglich") + CRLF +
             QStringLiteral("Es können nur 9 Hauptgruppen erstellt werden"));
        return {};
    }
    // The fitted name is both compared and stored, so the duplicate check sees exactly what the
    // record will get.
    const QString name = fit(entwurf.benennungHG, 20);
    for (goFinHGDB->GOTOP(); !goFinHGDB->EoF(); goFinHGDB->SKIP()) {
        if (field(*goFinHGDB, fld::FinHG::Benennung) == name) {
            warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
            return {};
        }
    }
    if (!ask(QStringLiteral("Neue Hauptgruppe : ") + name + CRLF + QStringLiteral("wirklich hinzufügen ?"), kHGHinzu))
        return {};

    const QString hg = QString::number(n);
    // A new group starts with account 01 only, so for group 3 just the terms under "301" have to
    // go. This comes before the first write to the group's tables.
    if (!termineFrei(hg + QStringLiteral("01")))
        return {};
    // The group, its account "Sonstiges" and their transfer categories in
    // one commit: transfers on a group without them would find no category.
    table::CommitTogether zusammen({goFinHGDB.get(), goFinUGDB.get(), goHGDB.get(), goUGDB.get()});
    const std::uint32_t recHG = md::takeRecord(*goFinHGDB, {fld::FinHG::HG});
    if (recHG == 0)
        return {};
    if (!storeFields(*goFinHGDB, {{fld::FinHG::HG, hg},
                                  {fld::FinHG::Benennung, name}})
        || !commitWhole(*goFinHGDB)) {
        goFinHGDB->discardChanges();
        return {};
    }

    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    bool whole = true;
    if (md::takeRecord(*goFinUGDB, {fld::FinUG::HG, fld::FinUG::UG}) != 0)
        whole = storeFields(*goFinUGDB, {{fld::FinUG::HG, hg},
                                         {fld::FinUG::UG, QStringLiteral("01")},
                                         {fld::FinUG::Benennung, QStringLiteral("Sonstiges")},
                                         {fld::FinUG::WE, gcBasisWE}})
                    ? commitWhole(*goFinUGDB)
                    : dropUncommitted(*goFinUGDB);
    // FINKONTOHGNEU ends in FINKONTOUG, which takes the category's name from the record goFinUGDB
    // stands on. That table must therefore not be moved between storing the account and this call.
    // Returning here without the joint commit drops the group as well.
    if (!whole || !FINKONTOHGNEU(hg) || !commitWhole(zusammen))
        return {};
    return recHG;
}

// Changes the name only. Bookings refer to the group by its digit, so they stay valid and merely
// add a notice to the question.
std::optional<std::uint32_t> FinanzkontoService::PB_ANDERSHG()
{
    if (refused())
        return {};
    if (auswahl.hg == 0) {
        warn(kKeinDatensatz);
        return {};
    }
    const QString name = fit(entwurf.benennungHG, 20);
    goFinHGDB->GOTO(auswahl.hg);
    // The old name and the digit are read now because the duplicate search below moves the table.
    const QString alt = field(*goFinHGDB, fld::FinHG::Benennung);
    const QString hg = field(*goFinHGDB, fld::FinHG::HG);
    if (name == alt) {
        warn(QStringLiteral("Es erfolgte keine Änderung der Benennung!"));
        return {};
    }
    goFinHGDB->SETORDER(QStringLiteral("FinBen"));
    if (goFinHGDB->SEEK(name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + QStringLiteral("existiert bereits!"));
        return {};
    }
    const QString frage = QStringLiteral("Benennung der Hauptgruppe wirklich ändern ?");
    const QString text = gebucht(hg) ? QStringLiteral("Die Hauptgruppe ") + alt + CRLF + gcBereitsVerwendet + CRLF +
                                           CRLF + frage
                                     : frage;
    if (!ask(text, kHGAendern))
        return {};
    // The search for the name has left the selected record; without this step the new name would
    // not be written to it.
    goFinHGDB->GOTO(auswahl.hg);
    if (!storeFields(*goFinHGDB, {{fld::FinHG::Benennung, name}}) || !commitWhole(*goFinHGDB))
        return {};
    return auswahl.hg;
}

// Deletes a group with all its accounts, provided that nothing refers to any of them. The group
// digit alone is enough for that check, as verwendet compares the beginning of the key.
bool FinanzkontoService::PB_DELETEHG()
{
    if (refused())
        return false;
    if (auswahl.hg == 0) {
        warn(kKeinDatensatz);
        return false;
    }
    goFinHGDB->GOTO(auswahl.hg);
    const QString hg = field(*goFinHGDB, fld::FinHG::HG);
    const QString text = QStringLiteral("Die Hauptgruppe ") + field(*goFinHGDB, fld::FinHG::Benennung);
    if (verwendet(hg)) {
        warn(text + CRLF + gcBereitsVerwendet + CRLF + QStringLiteral("und darf deshalb nicht gelöscht werden !"),
             kHGLoeschen);
        return false;
    }
    if (!ask(text + CRLF + QStringLiteral("mit Untergruppen wirklich löschen?"), kHGLoeschen))
        return false;
    // The accounts go in the commit of their group: after a refusal or a
    // power cut the group is listed with them, or gone with them.
    table::CommitTogether zusammen({goFinUGDB.get(), goFinHGDB.get()});
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    bool ok = true;
    // Searches afresh after each deletion instead of skipping, so it does not matter where DELETE
    // leaves the position. The loop ends when the group has no account left or a deletion fails.
    while (ok && goFinUGDB->SEEK(hg))
        ok = goFinUGDB->DELETE();
    if (!commitWhole(*goFinUGDB, ok))
        return false;
    goFinHGDB->GOTO(auswahl.hg);
    // The joint commit is reached only when the group's own deletion went through; otherwise the
    // accounts deleted above are kept too.
    return commitWhole(*goFinHGDB, goFinHGDB->DELETE()) && commitWhole(zusammen);
}

// Creates an account under the lowest free number of the selected group and returns its record
// number, or nothing when it was refused, declined or could not be written.
std::optional<std::uint32_t> FinanzkontoService::PB_NEUUG()
{
    if (refused())
        return {};
    if (auswahl.hg == 0) {
        warn(QStringLiteral("Es wurde keine Hauptgruppe ausgewählt!"));
        return {};
    }
    goFinHGDB->GOTO(auswahl.hg);
    const QString hg = field(*goFinHGDB, fld::FinHG::HG);
    const QString name = fit(entwurf.benennungUG, 20);
    goFinUGDB->SETORDER(QStringLiteral("FinHGBen"));
    // The search key begins with the group, so a new name has to be unique within its group only;
    // PB_ANDERSUG is stricter and compares with the accounts of all groups.
    if (goFinUGDB->SEEK(hg + name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
        return {};
    }
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    goFinUGDB->SEEK(hg);
    int n = 1;
    // The same search for a gap as in PB_NEUHG, here bounded by the group: accounts 01, 02 and 04
    // give n = 3. In a group without a gap the loop ends at the next group or at the end of the
    // table.
    while (!goFinUGDB->EoF() && field(*goFinUGDB, fld::FinUG::HG) == hg
           && int(rt::Val(field(*goFinUGDB, fld::FinUG::UG))) == n) {
        ++n;
        goFinUGDB->SKIP();
    }
    if (n > 99) {
        warn(QStringLiteral("Hinzufügen nicht möglich") + CRLF +
             QStringLiteral("Es können nur 99 Untergruppen erstellt werden"));
        return {};
    }
    // A balance the fields cannot hold is refused before anything is written.
    const Money betrag = Money::fromDouble(md::readNumber(entwurf.betrag));
    // Empty when the currency has no rate; the account is then refused, as its opening amount in
    // the base currency could not be stored.
    const auto betragBW = md::baseAmountOf(betrag, entwurf.waehrung);
    if (!betragBW) {
        warn(ledger::missingRateText(rt::AllTrim(entwurf.waehrung)));
        return {};
    }
    // Both amounts are tested, because one that fits in the account's currency can become too long
    // once it is converted to the base currency.
    if (!passt(betrag.toDouble(), 12, 2) || !passt(betragBW->toDouble(), 12, 2)) {
        warn(QStringLiteral("Der Anfangssaldo ") + rt::AllTrim(entwurf.betrag) + CRLF +
             QStringLiteral("ist zu groß!"));
        return {};
    }
    if (!ask(QStringLiteral("Neue Untergruppe : ") + name + CRLF + QStringLiteral("wirklich hinzufügen ?"), kUGHinzu))
        return {};

    // Account numbers are text of fixed width: n = 7 becomes "07", which makes the key "307" in
    // group 3. Without the zero, "37" would break the order and the prefix searches.
    const QString ug = rt::PadL(QString::number(n), 2, QLatin1Char('0'));
    if (!termineFrei(hg + ug))
        return {};
    // The account and its transfer categories in one commit.
    table::CommitTogether zusammen({goFinUGDB.get(), goUGDB.get()});
    const std::uint32_t rec = md::takeRecord(*goFinUGDB, {fld::FinUG::HG, fld::FinUG::UG});
    if (rec == 0)
        return {};
    // A blocking date left in the form counts only while the account is marked as blocked;
    // otherwise an empty date is stored.
    if (!storeFields(*goFinUGDB, {{fld::FinUG::HG, hg},
                                  {fld::FinUG::UG, ug},
                                  {fld::FinUG::Benennung, name},
                                  {fld::FinUG::Anf_Betrag, QVariant::fromValue(betrag)},
                                  {fld::FinUG::BLZ, entwurf.bank},
                                  {fld::FinUG::KontoNr, entwurf.kontoNr},
                                  {fld::FinUG::WE, entwurf.waehrung},
                                  {fld::FinUG::SperrDatum, entwurf.gesperrt ? entwurf.sperrDatum : QDate()},
                                  {fld::FinUG::Anf_BetrBW, QVariant::fromValue(*betragBW)}})) {
        goFinUGDB->discardChanges();
        return {};
    }
    // goFinUGDB still stands on the new account here, which FINKONTOUG needs for the category's
    // name.
    if (!commitWhole(*goFinUGDB) || !FINKONTOUG(hg, ug) || !commitWhole(zusammen))
        return {};
    return rec;
}

// Deletes one account, but never the last one of its group: PB_NEUHG gives each group an account
// from the start, and only PB_DELETEHG takes the last one away, together with the group.
bool FinanzkontoService::PB_DELETEUG()
{
    if (refused())
        return false;
    if (auswahl.hg == 0 || auswahl.ug == 0) {
        warn(kKeinDatensatz);
        return false;
    }
    goFinUGDB->GOTO(auswahl.ug);
    const QString hg = field(*goFinUGDB, fld::FinUG::HG);
    const QString ug = field(*goFinUGDB, fld::FinUG::UG);
    const QString text = QStringLiteral("Die Untergruppe ") + field(*goFinUGDB, fld::FinUG::Benennung);
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    // Goes to the group's first account and one further. If group 3 has only 301, the step lands
    // on another group or at the end of the table, and the deletion is refused.
    goFinUGDB->SEEK(hg);
    goFinUGDB->SKIP();
    if (goFinUGDB->EoF() || field(*goFinUGDB, fld::FinUG::HG) != hg) {
        warn(text + CRLF + QStringLiteral("ist das einzige Finanzkonto einer Hauptgruppe,") + CRLF +
                 QStringLiteral("und darf deshalb nicht gelöscht werden !"),
             kUGLoeschen);
        return false;
    }
    if (verwendet(hg + ug)) {
        warn(text + CRLF + gcBereitsVerwendet + CRLF + QStringLiteral("und darf deshalb nicht gelöscht werden !"),
             kUGLoeschen);
        return false;
    }
    if (!ask(text + CRLF + QStringLiteral("wirklich löschen?"), kUGLoeschen))
        return false;
    // The count above has moved the table away from the selected account; without going back a
    // different one would be deleted.
    goFinUGDB->GOTO(auswahl.ug);
    // Interest terms and transfer categories are not touched here. When the number is given out
    // again, termineFrei clears the terms, and FINKONTOUG renames the categories it finds under
    // it.
    return commitWhole(*goFinUGDB, goFinUGDB->DELETE());
}

// Changes an account in steps: name, currency, opening amount, remaining fields, categories,
// commit. gespeichert is set only at the very end, so an earlier return reports the change as not
// saved. waehrungZurueck and betragZurueck come with the old value, for the form to show again.
KontoAenderung FinanzkontoService::PB_ANDERSUG()
{
    KontoAenderung r;
    if (refused())
        return r;
    if (auswahl.hg == 0 || auswahl.ug == 0) {
        warn(kKeinDatensatz);
        return r;
    }
    goEADB->SETORDER(QStringLiteral("EAKTO"));
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    const std::uint32_t rec = auswahl.ug;
    goFinUGDB->GOTO(rec);
    const QString hg = field(*goFinUGDB, fld::FinUG::HG);
    const QString ug = field(*goFinUGDB, fld::FinUG::UG);
    const QString kto = hg + ug;
    const QString name = fit(entwurf.benennungUG, 24);
    const Money betrag = Money::fromDouble(md::readNumber(entwurf.betrag));
    const QString titel = QStringLiteral("Finanzkonten Untergruppe ändern");
    // The account's own fields are written last, after a new currency has
    // booked its change-over or a new opening amount its running balances:
    // one the table would refuse stops the change before anything is written.
    if (const QString refusal = ledger::textFieldsRefusal(*goFinUGDB, {{fld::FinUG::Benennung, name},
                                                                      {fld::FinUG::BLZ, entwurf.bank},
                                                                      {fld::FinUG::KontoNr, entwurf.kontoNr}});
        !refusal.isEmpty()) {
        warn(refusal);
        return r;
    }

    // An unchanged name skips the search, which would otherwise find the account itself and refuse
    // it. The search runs through the whole table, hence the GOTO before the currency is read.
    if (name != field(*goFinUGDB, fld::FinUG::Benennung)) {
        for (goFinUGDB->GOTOP(); !goFinUGDB->EoF(); goFinUGDB->SKIP()) {
            if (field(*goFinUGDB, fld::FinUG::Benennung) == name) {
                warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
                return r;
            }
        }
        const QString frage = QStringLiteral("Benennung der Untergruppe wirklich ändern ?");
        if (!ask(gebucht(kto) ? QStringLiteral("Das Finanzkonto ") + name + CRLF + gcBereitsVerwendet + CRLF + CRLF +
                                    frage
                              : frage,
                 titel))
            return r;
    }

    // The change-over bookings, new running balances and the transfer
    // categories named after the account reach the disk in one commit with
    // the account: a refusal or a power cut leaves all as they were, or all
    // changed. What is not committed is dropped when it ends, so it never
    // waits for a later commit.
    table::CommitTogether zusammen({goFinUGDB.get(), goEADB.get(), goUGDB.get()});
    goFinUGDB->GOTO(rec);
    bool wechselGebucht = false;
    const QString altWE = field(*goFinUGDB, fld::FinUG::WE);
    // Kept from before any write: it decides whether the opening amount changes, stands in as
    // balance when there are no bookings, and goes back to the form on a refusal.
    const Money altBetrag = Money::fromDouble(data::number(*goFinUGDB, fld::FinUG::Anf_Betrag));
    const QString neuWE = fit(entwurf.waehrung, 3);
    if (neuWE != altWE) {
        // Every refusal of a new currency ends here, so the caller gets the old one back with the
        // result.
        auto zurueck = [&] {
            r.waehrungZurueck = true;
            r.waehrung = altWE;
            return r;
        };
        // The change-over is dated today at the latest: a later booking would
        // stay in the old currency on an account in the new one.
        goEADB->SETORDER(QStringLiteral("EAKTO"));
        // With true as second argument the search stops at the next higher key if there is no
        // exact match. For account 302 it looks for "302" plus tomorrow's date and lands on the
        // first later booking of 302, on a following account, or at the end. Only the first case
        // is a refusal, so the account has to be compared.
        goEADB->SEEK(kto + rt::DTOS(rt::Today().addDays(1)), true);
        if (!goEADB->EoF() && field(*goEADB, fld::EADB::KTO) == kto) {
            warn(QStringLiteral("Die Währung des Finanzkontos") + CRLF + QStringLiteral("darf nicht geändert werden,") +
                 CRLF + QStringLiteral("da Buchungen nach dem heutigen Datum vorliegen!"));
            return zurueck();
        }
        // The old balance goes out at the old currency's rate.
        const auto altBW = md::baseAmountOf(altBetrag, rt::AllTrim(altWE));
        if (!altBW) {
            warn(ledger::missingRateText(rt::AllTrim(altWE)));
            return zurueck();
        }
        // The last booking dated today or earlier.
        goEADB->SKIP(-1);
        Money saldo, saldoBW;
        if (!goEADB->BOF() && !goEADB->EoF() && field(*goEADB, fld::EADB::KTO) == kto) {
            const QDate abgleich = goFinUGDB->FIELDGET(fld::FinUG::Abgleich).toDate();
            // The reconciliation has to reach the last booking: the same day is enough, an earlier
            // day or no date at all is not.
            if (!abgleich.isValid() || abgleich < goEADB->FIELDGET(fld::EADB::Datum).toDate()) {
                warn(QStringLiteral("Die Währung des Finanzkontos") + CRLF +
                     QStringLiteral("darf erst nach einen Salden-Abgleich") + CRLF + QStringLiteral("geändert werden"));
                return zurueck();
            }
            saldo = goEADB->fieldMoney(fld::EADB::Saldo);
            saldoBW = goEADB->fieldMoney(fld::EADB::Saldo_BW);
        } else {
            // Without bookings the opening amount is the balance, converted at the old currency's
            // rate.
            saldo = altBetrag;
            saldoBW = *altBW;
        }
        // The balance to be changed over rests on the old opening amount, so a new one is not
        // accepted in the same step.
        if (betrag != altBetrag) {
            warn(QStringLiteral("Die gleichzeitige Änderung der Währung") + CRLF +
                 QStringLiteral("und des Anfangsbetrages des Finanzkontos") + CRLF + QStringLiteral("ist nicht zulässig!"));
            return zurueck();
        }
        DLG_WAEHRUNGSWECHSEL dlg(m_owner);
        dlg.SETUP(kto, saldo, saldoBW, rt::AllTrim(altWE), rt::AllTrim(neuWE));
        dlg.SHOW();
        if (dlg.RESULT() == 0)
            return zurueck();
        wechselGebucht = dlg.wechselGebucht();
        // The table is set to the account again after the dialog, before the new currency is
        // written.
        goFinUGDB->GOTO(rec);
        if (!storeFields(*goFinUGDB, {{fld::FinUG::WE, neuWE}}))
            return r;
    }

    goFinUGDB->GOTO(rec);
    // Not entered after a change of currency, since that required an unchanged amount. So neuWE
    // equals altWE in here, and the conversion below uses the currency the account already had.
    if (betrag != altBetrag) {
        // Once the account has a reconciliation date its opening amount is fixed, and the form
        // gets the old one back.
        if (goFinUGDB->FIELDGET(fld::FinUG::Abgleich).toDate().isValid()) {
            warn(QStringLiteral("Der Anfangsbetrag des Finanzkontos") + CRLF +
                 QStringLiteral("darf nicht mehr geändert werden,") + CRLF +
                 QStringLiteral("da bereits ein Kontenabgleich erfolgte!"));
            r.betragZurueck = true;
            r.betrag = altBetrag.toString();
            return r;
        }
        const auto basis = md::baseAmountOf(betrag, rt::AllTrim(neuWE));
        if (!basis) {
            warn(ledger::missingRateText(rt::AllTrim(neuWE)));
            return r;
        }
        const Money betragBW = *basis;
        if (!passt(betrag.toDouble(), 12, 2) || !passt(betragBW.toDouble(), 12, 2)) {
            warn(QStringLiteral("Der Anfangssaldo ") + rt::AllTrim(entwurf.betrag) + CRLF + QStringLiteral("ist zu groß!"));
            return r;
        }
        // Asked before the amount is stored, like the rate and width checks above, so a refusal
        // leaves nothing half written.
        if (const QString refusal = ledger::openingBalanceRefusal(kto, {betrag, betragBW, {}, {}}); !refusal.isEmpty()) {
            warn(refusal);
            return r;
        }
        // A "no" only leaves the opening amount as it was; the other fields are still saved below.
        // A "no" to the new name, by contrast, ends the whole change.
        if (ask(QStringLiteral("Anfangsbetrag der Finanzkonten Untergruppe wirklich ändern ?"), titel)) {
            goFinUGDB->GOTO(rec);
            if (!storeFields(*goFinUGDB, {{fld::FinUG::Anf_Betrag, QVariant::fromValue(betrag)},
                                          {fld::FinUG::Anf_BetrBW, QVariant::fromValue(betragBW)}}))
                return r;
            goEADB->SETORDER(QStringLiteral("EAKTO"));
            // The search finds the account's first booking, and the recalculation is started from
            // that record. An account without bookings has no running balances to renew, so a
            // failed search is no error.
            if (goEADB->SEEK(kto) && !SALDO_BERECHNE(goEADB->RECNO())) {
                reportRefusal(*goEADB);
                return r;
            }
        }
    }

    goFinUGDB->GOTO(rec);
    if (!storeFields(*goFinUGDB, {{fld::FinUG::Benennung, name},
                                  {fld::FinUG::BLZ, entwurf.bank},
                                  {fld::FinUG::KontoNr, entwurf.kontoNr},
                                  {fld::FinUG::SperrDatum, entwurf.gesperrt ? entwurf.sperrDatum : QDate()}}))
        return r;
    // The name was stored just before and the table has not moved since, so the categories get the
    // new name. Only the joint commit after that makes all the changes final.
    if (!FINKONTOUG(hg, ug) || !commitWhole(zusammen))
        return r;
    // Reported only after the commit, because until then the change-over bookings could still be
    // dropped.
    if (wechselGebucht)
        warn(QStringLiteral("Der WährungsWechsel wurde gebucht"));
    r.gespeichert = true;
    return r;
}

// Sets up the two transfer groups of a finance group: for "3" these are "A3" (zum Finanzkonto) and
// "E3" (vom Finanzkonto), both under BA "U". It then has FINKONTOUG add the categories of account
// 01.
bool FinanzkontoService::FINKONTOHGNEU(const QString& h)
{
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    const struct {
        const char* art;
        const char* name;
    } gruppen[] = {{"A", "zum Finanzkonto"}, {"E", "vom Finanzkonto"}};
    for (const auto& g : gruppen) {
        const QString hg = QString::fromLatin1(g.art) + h;
        // An entry that already exists under the key, such as one left by a deleted group with the
        // same digit, is overwritten; only a missing one is appended. Repeated calls thus create
        // no duplicates.
        if (!goHGDB->SEEK(QStringLiteral("U") + hg))
            goHGDB->APPEND();
        if (!storeFields(*goHGDB, {{fld::HGDB::BA, QStringLiteral("U")},
                                   {fld::HGDB::HG, hg},
                                   {fld::HGDB::Benennung, QString::fromUtf8(g.name)}}))
            return dropUncommitted(*goHGDB);
    }
    return commitWhole(*goHGDB) && FINKONTOUG(h, QStringLiteral("01"));
}

// Writes the name of an account into its two transfer categories. The caller must have goFinUGDB
// standing on the account that h and u denote, because the name is read from the current record
// and not looked up.
bool FinanzkontoService::FINKONTOUG(const QString& h, const QString& u)
{
    // Cut to 20 characters here, though PB_ANDERSUG accepts account names of up to 24.
    const QString name = fit(field(*goFinUGDB, fld::FinUG::Benennung), 20);
    goUGDB->SETORDER(QStringLiteral("SaUG"));
    for (const char* art : {"A", "E"}) {
        const QString hg = QString::fromLatin1(art) + h;
        // For account 307 the keys are "UA307" and "UE307". A category found there is renamed in
        // place, which is how a changed account name reaches it.
        if (!goUGDB->SEEK(QStringLiteral("U") + hg + u))
            goUGDB->APPEND();
        if (!storeFields(*goUGDB, {{fld::UGDB::BA, QStringLiteral("U")},
                                   {fld::UGDB::HG, hg},
                                   {fld::UGDB::UG, u},
                                   {fld::UGDB::Benennung, name}}))
            return dropUncommitted(*goUGDB);
    }
    return commitWhole(*goUGDB);
}

// Reads the rate from the form, or returns nothing after a message. With the point counted,
// 999.999 fills the seven places and 1000.000 would need eight.
std::optional<double> FinanzkontoService::zinsWert()
{
    const double x = md::readRate(entwurf.zinsWert);
    // ZinsWert holds seven places with three decimals; the table refuses more.
    if (!passt(x, 7, 3)) {
        warn(QStringLiteral("Der Zinssatz ") + rt::AllTrim(entwurf.zinsWert) + CRLF + QStringLiteral("ist zu groß!"));
        return {};
    }
    return x;
}

// Adds an interest term to the selected account and returns its record number. Without a selected
// group it returns silently; without an account it says so.
std::optional<std::uint32_t> FinanzkontoService::PB_NEUZINS()
{
    if (refused() || auswahl.hg == 0)
        return {};
    QString kto;
    if (auswahl.ug != 0) {
        goFinUGDB->GOTO(auswahl.ug);
        kto = rt::AllTrim(field(*goFinUGDB, fld::FinUG::HG) + field(*goFinUGDB, fld::FinUG::UG));
    }
    if (kto.isEmpty()) {
        warn(QStringLiteral("Kein Konto ausgewählt!"));
        return {};
    }
    // Checked before the record is appended, so a rate that is too large leaves no empty term
    // behind. SAVEZINS reads the value again when it stores it.
    if (!zinsWert())
        return {};
    if (!goZinsDB->APPEND())
        return {};
    const std::uint32_t rec = goZinsDB->RECNO();
    if (!SAVEZINS(rec, kto))
        return {};
    return rec;
}

std::optional<std::uint32_t> FinanzkontoService::PB_ANDERSZINS()
{
    if (refused() || auswahl.zins == 0)
        return {};
    goZinsDB->GOTO(auswahl.zins);
    // The account is taken from the term itself, so editing never moves a term to the account
    // selected at the moment.
    if (!SAVEZINS(auswahl.zins, field(*goZinsDB, fld::ZinsDB::KTO)))
        return {};
    return auswahl.zins;
}

bool FinanzkontoService::PB_DELETEZINS()
{
    if (refused() || auswahl.zins == 0)
        return false;
    goZinsDB->GOTO(auswahl.zins);
    return commitWhole(*goZinsDB, goZinsDB->DELETE());
}

// Writes the form's values into record recno, for new and changed terms alike. The account comes
// as a parameter, as a new record does not have one yet.
bool FinanzkontoService::SAVEZINS(std::uint32_t recno, const QString& kto)
{
    if (rt::Empty(kto)) {
        warn(QStringLiteral("Kein Konto ausgewählt!"));
        return false;
    }
    const auto wert = zinsWert();
    if (!wert)
        return false;
    goZinsDB->GOTO(recno);
    if (!storeFields(*goZinsDB, {{fld::ZinsDB::KTO, kto},
                                 {fld::ZinsDB::ZinsArt, entwurf.haben ? QStringLiteral("H") : QStringLiteral("S")},
                                 {fld::ZinsDB::ZinsWert, *wert},
                                 {fld::ZinsDB::ZinsDatum, entwurf.zinsDatum},
                                 {fld::ZinsDB::Zahlung, entwurf.zahlung}}))
        return dropUncommitted(*goZinsDB);
    // The start date belongs to payment "JU" only; for any other payment it is emptied, so that a
    // date from an earlier setting does not stay in the term.
    const bool ju = rt::AllTrim(entwurf.zahlung) == QStringLiteral("JU");
    if (!storeFields(*goZinsDB, {{fld::ZinsDB::LZBeginn, ju ? entwurf.lzBeginn : QDate()}}))
        return dropUncommitted(*goZinsDB);
    return commitWhole(*goZinsDB);
}

// Collects the account list as rows of text, sorted as the two grids are. The tables keep the
// order chosen here and the position reached, so a caller has to set its own again.
KontenplanDruck FinanzkontoService::FILEREPORT(const QString& symSortHG, const QString& symSortUG)
{
    KontenplanDruck d;
    d.columns = {{QStringLiteral("Hauptgruppe"), 15}, {QStringLiteral("Untergruppe"), 15}, {QStringLiteral("Konto"), 5},
                 {QStringLiteral("BLZ"), 8},          {QStringLiteral("Konto-Nr."), 9},    {QStringLiteral("WE"), 4},
                 {QStringLiteral("Abgleich"), 7},     {QStringLiteral("Gesperrt"), 8}};
    d.title = QStringLiteral("Finanzkonten");
    d.landscape = false;
    // Only the name column selects the order by name; any other column falls back to the order by
    // number.
    const bool nachNameHG = symSortHG.compare(fld::FinHG::Benennung, Qt::CaseInsensitive) == 0;
    const bool nachNameUG = symSortUG.compare(fld::FinUG::Benennung, Qt::CaseInsensitive) == 0;
    goFinHGDB->SETORDER(nachNameHG ? QStringLiteral("FinBen") : QStringLiteral("FinHG"));
    // Both orders begin with the group, so the search for hg and the loop over its accounts work
    // whichever one is chosen.
    goFinUGDB->SETORDER(nachNameUG ? QStringLiteral("FinHGBen") : QStringLiteral("FinHGUG"));
    // The list runs ascending, whatever direction a grid shows.
    goFinHGDB->ORDERDESCEND(false);
    goFinUGDB->ORDERDESCEND(false);
    for (goFinHGDB->GOTOP(); !goFinHGDB->EoF(); goFinHGDB->SKIP()) {
        const QString hg = field(*goFinHGDB, fld::FinHG::HG);
        bool erste = true;
        for (goFinUGDB->SEEK(hg); !goFinUGDB->EoF() && field(*goFinUGDB, fld::FinUG::HG) == hg; goFinUGDB->SKIP()) {
            // The cells follow the order of d.columns. The group's name stands in its first row
            // only: accounts 301 and 302 give one row with it and one with an empty cell. A group
            // without accounts would give no row.
            d.rows.append({erste ? trimmed(*goFinHGDB, fld::FinHG::Benennung) : QString(),
                           trimmed(*goFinUGDB, fld::FinUG::Benennung), hg + field(*goFinUGDB, fld::FinUG::UG),
                           trimmed(*goFinUGDB, fld::FinUG::BLZ), trimmed(*goFinUGDB, fld::FinUG::KontoNr),
                           trimmed(*goFinUGDB, fld::FinUG::WE),
                           rt::DTOC(goFinUGDB->FIELDGET(fld::FinUG::Abgleich).toDate()),
                           rt::DTOC(goFinUGDB->FIELDGET(fld::FinUG::SperrDatum).toDate())});
            erste = false;
        }
    }
    return d;
}
