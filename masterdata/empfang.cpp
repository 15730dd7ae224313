/*
 * Maintains the payees and senders of the bookings and their links to account groups and accounts.
 * Two lists carry the work: FILL_BBDATEN fills aDaten with the names that fit the level chosen in
 * entwurf, and FILL_BBZUORD fills aZuord with the links of the selected one. The button methods
 * check the entry, ask the user, write the tables and then bring the list up to date. Bookings,
 * budget rows and scheduled bookings hold copies of key and name, so renaming and deleting also go
 * through those tables in one joint commit. The tables are shared, and the methods set the order
 * they need before they search.
 */
#include "masterdata/zuordnung.h"

#include "core/recordreuse.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "framework/globals.h"
#include "framework/testerlaubt.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "framework/storefields.h"

using md::CRLF;
using data::field;
using md::fit;

namespace {

QString gruppenName(const QString& ba, const QString& hg)
{
    // Leaves goHGDB on the row found and in this order. A group that does not exist gives an empty
    // name, so its link is still listed.
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    return goHGDB->SEEK(ba + hg) ? field(*goHGDB, fld::HGDB::Benennung) : QString();
}

QString kontoName(const QString& ba, const QString& hg, const QString& ug)
{
    // Same lookup one level down, keyed by kind, group and account; a missing account likewise
    // gives an empty name.
    goUGDB->SETORDER(QStringLiteral("SaUG"));
    return goUGDB->SEEK(ba + hg + ug) ? field(*goUGDB, fld::UGDB::Benennung) : QString();
}

// Writes `value` into every row of the key; the write leaves the key alone.
// A refusal keeps none of the rows.
bool ersetzenImSchluessel(table::DBSERVER& server, const QString& order, const QString& key, int keyLength,
                          table::Field fieldName, const QString& value, std::initializer_list<table::Field> keyFields)
{
    // The order must sort by the fields in keyFields, so that matching rows lie side by side and
    // the walk can stop at the first row that differs.
    server.SETORDER(order);
    server.SEEK(key);
    while (!server.EoF()) {
        QString k;
        for (const table::Field f : keyFields)
            k += field(server, f);
        // The key must be exactly keyLength characters long, or no row matches. Kind "A" with EAK
        // "007" gives "A007" and length 4; a kind with a name filled to 20 characters gives 21. If
        // the first row already differs, nothing is written and the commit still runs.
        if (k.left(keyLength) != key)
            break;
        if (!storeFields(server, {{fieldName, value}}))
            return dropUncommitted(server);
        // Going on by SKIP works because the written field is not part of the key, so the row
        // keeps its place in the order.
        server.SKIP();
    }
    return commitWhole(server);
}

} // namespace

EmpfangService::EmpfangService(QWidget* owner) : ZuordnungService(owner)
{
    // The column order is shared with the rows that FILL_BBDATEN appends. The methods below read
    // it by position, counted from 1: datenWert(2) is the EAK, datenWert(3) the name. The last
    // column holds the record number of the payee.
    aKopfDaten = {{QStringLiteral("BA"), QStringLiteral("C"), 3, 0},
                  {QStringLiteral("EAK"), QStringLiteral("C"), 3, 0},
                  {QStringLiteral("Benennung"), QStringLiteral("C"), 24, 0},
                  {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
}

QString EmpfangService::nomen() const
{
    // Any kind other than "A" counts as a sender. The trailing blank lets the messages append a
    // name directly; PB_ANDERS trims it where a word ending follows.
    return entwurf.ba == QStringLiteral("A") ? QStringLiteral("Empfänger ") : QStringLiteral("Absender ");
}

QString EmpfangService::titel() const
{
    return entwurf.ba == QStringLiteral("A") ? QStringLiteral("Empfänger/Lieferant") : QStringLiteral("Absender/Kunde");
}

void EmpfangService::FILL_BBDATEN()
{
    // Read before aDaten is cleared, since it refers to the selected row. bindDaten gets it at the
    // end together with the new rows.
    const std::uint32_t remembered = datenSatz();
    const auto [ba, hg, ug] = schluessel();
    aDaten.clear();
    // Takes the row on which goEmpfangDB stands, so at the HG and UG levels findEmpf has to
    // succeed first.
    auto addEmpf = [&]() {
        aDaten.append(
            {ba, field(*goEmpfangDB, fld::Empf::EAK), field(*goEmpfangDB, fld::Empf::Benennung), goEmpfangDB->RECNO()});
    };
    // Switches the order of goEmpfangDB. That suits the HG and UG levels, which walk goEmpZuordDB,
    // but would upset the walk by name at the BA level.
    auto findEmpf = [&](const QString& eak) {
        goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
        return goEmpfangDB->SEEK(ba + eak);
    };
    switch (entwurf.ebene) {
    case Ebene::BA:
    case Ebene::Keine:
        // Without a group or account, every payee of the kind is listed in name order, whether
        // linked or not.
        goEmpfangDB->SETORDER(QStringLiteral("BABenenn"));
        for (goEmpfangDB->SEEK(ba); !goEmpfangDB->EoF() && field(*goEmpfangDB, fld::Empf::BA) == ba;
             goEmpfangDB->SKIP())
            addEmpf();
        break;
    case Ebene::HG:
        // This order puts the links of one payee within the group side by side, which the inner
        // loop needs to list the payee once.
        goEmpZuordDB->SETORDER(QStringLiteral("BAHGEAK"));
        goEmpZuordDB->SEEK(ba + hg);
        while (!goEmpZuordDB->EoF() && field(*goEmpZuordDB, fld::EmpZu::BA) == ba
               && field(*goEmpZuordDB, fld::EmpZu::HG) == hg) {
            const QString eak = field(*goEmpZuordDB, fld::EmpZu::EAK);
            if (findEmpf(eak))
                addEmpf();
            // Passes over the remaining links of the same payee. Links to accounts 10 and 20 for
            // "007" and to account 20 for "012" give two rows, "007" and "012", not three.
            while (!goEmpZuordDB->EoF() && field(*goEmpZuordDB, fld::EmpZu::BA) == ba
                   && field(*goEmpZuordDB, fld::EmpZu::HG) == hg && field(*goEmpZuordDB, fld::EmpZu::EAK) == eak)
                goEmpZuordDB->SKIP();
        }
        break;
    case Ebene::UG:
        goEmpZuordDB->SETORDER(QStringLiteral("BAHGUGEAK"));
        goEmpZuordDB->SEEK(ba + hg + ug);
        while (!goEmpZuordDB->EoF() && field(*goEmpZuordDB, fld::EmpZu::BA) == ba
               && field(*goEmpZuordDB, fld::EmpZu::HG) == hg && field(*goEmpZuordDB, fld::EmpZu::UG) == ug) {
            // A link whose payee is not found gives no row. At this level each link stands for
            // itself, so there is no grouping step.
            if (findEmpf(field(*goEmpZuordDB, fld::EmpZu::EAK)))
                addEmpf();
            goEmpZuordDB->SKIP();
        }
        break;
    }
    bindDaten(remembered);
}

void EmpfangService::FILL_BBZUORD()
{
    const auto [ba, hg, ug] = schluessel();
    aZuord.clear();
    // With no payee selected the list is bound empty, which also clears the links of an earlier
    // selection.
    if (datenZeile >= 0) {
        const QString eak = datenWert(2);
        QString order, key;
        // The level decides how far the links are narrowed: to the group, to the single account,
        // or by default to all links of the payee, sorted by group and account. Each key ends at
        // the last field that has to match, so the matches follow one another.
        switch (entwurf.ebene) {
        case Ebene::HG: order = QStringLiteral("BAHGEAK"); key = ba + hg + eak; break;
        case Ebene::UG: order = QStringLiteral("BAHGUGEAK"); key = ba + hg + ug + eak; break;
        default: order = QStringLiteral("BAEAKHGUG"); key = ba + eak; break;
        }
        goEmpZuordDB->SETORDER(order);
        goEmpZuordDB->SEEK(key);
        while (!goEmpZuordDB->EoF()) {
            const QString zba = field(*goEmpZuordDB, fld::EmpZu::BA);
            const QString zhg = field(*goEmpZuordDB, fld::EmpZu::HG);
            const QString zug = field(*goEmpZuordDB, fld::EmpZu::UG);
            const QString zeak = field(*goEmpZuordDB, fld::EmpZu::EAK);
            // Kind and EAK must match at every level; the group counts from HG on and the account
            // only at UG. The first row that fails ends the list.
            if (zba != ba || zeak != eak || (entwurf.ebene == Ebene::HG && zhg != hg) ||
                (entwurf.ebene == Ebene::UG && (zhg != hg || zug != ug)))
                break;
            const std::uint32_t rec = goEmpZuordDB->RECNO();
            aZuord.append({ba, zhg, zug, gruppenName(ba, zhg), kontoName(ba, zhg, zug), rec});
            // Returns to the link just listed, so that SKIP goes on from it whatever the name
            // lookups have moved.
            goEmpZuordDB->GOTO(rec);
            goEmpZuordDB->SKIP();
        }
    }
    bindZuord();
}

void EmpfangService::PB_FIND()
{
    const QString text = rt::AllTrim(entwurf.benennung);
    const QString ba = entwurf.ba;
    const QString hg = hg2();
    const QString ug = fit(entwurf.ug, 2);
    // Stays 0 when nothing is found, and SELECT_BBDATEN is called with that as well.
    std::uint32_t rec = 0;
    if (entwurf.ebene == Ebene::HG || entwurf.ebene == Ebene::UG) {
        const bool ugEbene = entwurf.ebene == Ebene::UG;
        // At the HG and UG levels only linked payees are searched. The links are sorted by EAK, so
        // the hit is the lowest key whose name starts with the text, not the first by alphabet.
        // The comparison respects case, and an empty text matches the first linked payee.
        goEmpZuordDB->SETORDER(ugEbene ? QStringLiteral("BAHGUGEAK") : QStringLiteral("BAHGEAK"));
        goEmpZuordDB->SEEK(ugEbene ? ba + hg + ug : ba + hg);
        while (!goEmpZuordDB->EoF() && field(*goEmpZuordDB, fld::EmpZu::BA) == ba
               && field(*goEmpZuordDB, fld::EmpZu::HG) == hg
               && (!ugEbene || field(*goEmpZuordDB, fld::EmpZu::UG) == ug)) {
            goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
            if (goEmpfangDB->SEEK(ba + field(*goEmpZuordDB, fld::EmpZu::EAK)) &&
                field(*goEmpfangDB, fld::Empf::Benennung).startsWith(text)) {
                rec = goEmpfangDB->RECNO();
                break;
            }
            goEmpZuordDB->SKIP();
        }
    } else {
        goEmpfangDB->SETORDER(QStringLiteral("BABenenn"));
        // The second argument asks for the next higher entry when there is no exact hit: "Mei"
        // lands on "Meyer" if no name begins with "Mei".
        goEmpfangDB->SEEK(ba + text, true);
        if (!goEmpfangDB->EoF())
            rec = goEmpfangDB->RECNO();
    }
    SELECT_BBDATEN(rec);
}

void EmpfangService::PB_NEU()
{
    const QString ba = entwurf.ba;
    // Leading blanks go and the name is brought to 20 characters, the width that the name keys
    // below expect.
    const QString name = fit(rt::LTrim(entwurf.benennung), 20);
    const QString n = nomen();
    // The checks run in order and the first refusal stands, so the table is searched only for a
    // permitted and usable name.
    QString refusal = TESTERLAUBT(ErlaubnisStammdaten);
    if (refusal.isEmpty() && rt::Empty(name))
        refusal = QStringLiteral("Es wurde kein ") + n + QStringLiteral(" erfasst.");
    if (refusal.isEmpty() && rt::Trim(name) == QStringLiteral("ohne Zuordnung"))
        refusal = QStringLiteral("Die Benennung ohne Zuordnung ist nicht zulässig!");
    if (refusal.isEmpty()) {
        goEmpfangDB->SETORDER(QStringLiteral("BABenenn"));
        // The kind is part of the key, so a payee and a sender may share a name.
        if (goEmpfangDB->SEEK(ba + name))
            refusal = QStringLiteral("Der ") + n + rt::Trim(name) + QStringLiteral(" existiert bereits!");
    }
    if (!refusal.isEmpty()) {
        warn(refusal + CRLF + CRLF + QStringLiteral("Hinzufügen ist nicht möglich!"));
        return;
    }
    if (!ask(n + rt::Trim(name) + CRLF + QStringLiteral("wirklich hinzufügen ?"), n + QStringLiteral("hinzufügen")))
        return;
    // The payee, its link and the bookings that take its key in one commit.
    table::CommitTogether zusammen({goEmpfangDB.get(), goEmpZuordDB.get(), goEADB.get()});

    // The key: a deleted payee of the kind comes back with its key (the one
    // that comes first by key), else the highest key of the kind + 1.
    QString eak;
    bool neu = true;
    const std::uint32_t frei = firstDeletedBy(
        *goEmpfangDB, [] { return field(*goEmpfangDB, fld::Empf::EAK); },
        [&] { return field(*goEmpfangDB, fld::Empf::BA) == ba; });
    // If the deleted row cannot be reached or recalled, the branch below assigns a new key
    // instead.
    if (frei != 0 && goEmpfangDB->GOTO(frei) && goEmpfangDB->RECALL()) {
        eak = field(*goEmpfangDB, fld::Empf::EAK);
        neu = false;
    } else {
        goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
        // The last argument asks for the last row of the kind, which in this order has the highest
        // key. "041" leads to "042", and a kind without rows starts at "001". Comparing the keys
        // as text works because they are filled with zeros to three digits.
        if (goEmpfangDB->SEEK(ba, false, true)) {
            const QString hoechster = field(*goEmpfangDB, fld::Empf::EAK);
            if (hoechster < QStringLiteral("999"))
                eak = rt::PadL(QString::number(hoechster.toInt() + 1), 3, QLatin1Char('0'));
        } else {
            eak = QStringLiteral("001");
        }
    }
    // An empty key means that "999" is already taken and no deleted row could be revived.
    if (eak.isEmpty()) {
        warn(QStringLiteral("Es können nur 999 ") + n + QStringLiteral(" erstellt werden") + CRLF + CRLF +
             QStringLiteral("Hinzufügen ist nicht möglich!"));
        return;
    }
    // A recalled row is reused in place, so only a new key needs a new row. The store below then
    // replaces the old name of a recalled row.
    if (neu && !goEmpfangDB->APPEND())
        return;
    const std::uint32_t rec = goEmpfangDB->RECNO();
    if (!storeFields(*goEmpfangDB, {{fld::Empf::BA, ba},
                                    {fld::Empf::EAK, eak},
                                    {fld::Empf::Benennung, name}})) {
        goEmpfangDB->discardChanges();
        return;
    }
    goEmpZuordDB->APPEND();
    if (!storeFields(*goEmpZuordDB, {{fld::EmpZu::BA, ba},
                                     {fld::EmpZu::EAK, eak},
                                     {fld::EmpZu::HG, entwurf.hg},
                                     {fld::EmpZu::UG, entwurf.ug}})
        || !commitWhole(*goEmpfangDB)) {
        // Payee and link are dropped together, so that neither is left pending without the other.
        goEmpfangDB->discardChanges();
        goEmpZuordDB->discardChanges();
        return;
    }
    if (!commitWhole(*goEmpZuordDB))
        return;

    // Bookings of the kind that carry exactly this name take the key.
    if (!ersetzenImSchluessel(*goEADB, QStringLiteral("BAEAName"), ba + name, 21, fld::EADB::EAK, eak,
                              {fld::EADB::BA, fld::EADB::EAName})
        || !commitWhole(zusammen))
        return;

    // The list is rebuilt first, because the new record can only be selected once it has a row
    // there.
    FILL_BBDATEN();
    SELECT_BBDATEN(rec);
}

bool EmpfangService::gewaehlt()
{
    // Shared gate of PB_ANDERS and PB_DELETE, which need both permission to proceed and a selected
    // row. A negative datenZeile means that no row is selected.
    if (refused())
        return false;
    if (datenZeile < 0) {
        warn(QStringLiteral("Es wurde kein ") + nomen() + QStringLiteral("ausgewählt!"));
        return false;
    }
    return true;
}

void EmpfangService::PB_ANDERS()
{
    if (!gewaehlt())
        return;
    const QString n = nomen();
    const QString ba = entwurf.ba;
    const QString name = fit(rt::LTrim(entwurf.benennung), 20);
    if (name == datenWert(3)) {
        warn(QStringLiteral("Es wurde keine Änderung erfasst!"));
        return;
    }
    goEmpfangDB->SETORDER(QStringLiteral("BABenenn"));
    // Refuses a name already held within the same kind, since PB_NEU and the search by name rely
    // on kind and name together.
    if (goEmpfangDB->SEEK(ba + name)) {
        warn(QStringLiteral("Der ") + n + name + CRLF + QStringLiteral("wurde bereits erfasst!"));
        return;
    }
    if (!ask(QStringLiteral("Benennung des ") + rt::Trim(n) + QStringLiteral("s wirklich ändern ?"),
             n + QStringLiteral("ändern")))
        return;
    // The record number is kept because the list is rebuilt after the change and the same payee is
    // selected again.
    const std::uint32_t rec = datenSatz();
    goEmpfangDB->GOTO(rec);
    const QString eak = field(*goEmpfangDB, fld::Empf::EAK);
    // The copies and the payee in one commit: after a refusal or a power
    // cut every table holds the old name, or every one the new.
    table::CommitTogether zusammen({goEADB.get(), goBudgetDB.get(), goTerminEADB.get(), goEmpfangDB.get()});
    // The copies are found by kind and EAK, not by the old name, so a copy whose text differs is
    // brought into line too. The chain stops at the first refusal, before the payee itself is
    // renamed.
    if (!ersetzenImSchluessel(*goEADB, QStringLiteral("EABAEAK"), ba + eak, 4, fld::EADB::EAName, name,
                              {fld::EADB::BA, fld::EADB::EAK})
        || !ersetzenImSchluessel(*goBudgetDB, QStringLiteral("BAEAK"), ba + eak, 4, fld::Budget::EAName, name,
                                 {fld::Budget::BA, fld::Budget::EAK})
        || !ersetzenImSchluessel(*goTerminEADB, QStringLiteral("BAEAK"), ba + eak, 4, fld::Termin::EAName, name,
                                 {fld::Termin::BA, fld::Termin::EAK}))
        return;
    goEmpfangDB->GOTO(rec);
    // The payee follows its copies, and the commit of the whole group comes last, after each table
    // has passed its own.
    if (!storeFields(*goEmpfangDB, {{fld::Empf::Benennung, name}}) || !commitWhole(*goEmpfangDB)
        || !commitWhole(zusammen))
        return;
    FILL_BBDATEN();
    SELECT_BBDATEN(rec);
}

void EmpfangService::PB_DELETE()
{
    if (!gewaehlt())
        return;
    const QString n = nomen();
    const QString ba = entwurf.ba;
    const std::uint32_t rec = datenSatz();
    const QString eak = datenWert(2);
    const QString name = fit(datenWert(3), 20);
    goEADB->SETORDER(QStringLiteral("EABAEAK"));
    // Existing bookings only change the wording of the question; the user can still delete. Budget
    // rows and scheduled bookings are not looked up for it.
    const QString text = goEADB->SEEK(ba + eak)
                             ? QStringLiteral("Der ") + n + name + CRLF + QStringLiteral("wurde bereits verwendet") +
                                   CRLF + QStringLiteral("soll er trotzdem gelöscht werden ?")
                             : n + name + CRLF + QStringLiteral("wirklich löschen?");
    if (!ask(text, n + QStringLiteral("löschen")))
        return;
    // The copies lose the key, so a payee that later revives it owns none of
    // them: bookings, budget rows and scheduled bookings alike. They, the
    // links and the payee go in one commit: after a refusal or a power cut
    // the payee is still listed with all of them, or gone with all of them.
    table::CommitTogether zusammen(
        {goEADB.get(), goBudgetDB.get(), goTerminEADB.get(), goEmpZuordDB.get(), goEmpfangDB.get()});
    // Three blanks, the full width of the key field.
    const QString ohne = QStringLiteral("   ");
    // Here the written field is part of the search key, so a row stops matching once it is
    // blanked. The walk of ersetzenImSchluessel does not allow that, hence storeWhileFound. The
    // names in the copies stay as they are.
    if (!storeWhileFound(*goEADB, QStringLiteral("EABAEAK"), ba + eak, fld::EADB::EAK, ohne)
        || !storeWhileFound(*goBudgetDB, QStringLiteral("BAEAK"), ba + eak, fld::Budget::EAK, ohne)
        || !storeWhileFound(*goTerminEADB, QStringLiteral("BAEAK"), ba + eak, fld::Termin::EAK, ohne))
        return;
    if (!md::deleteFound(*goEmpZuordDB, QStringLiteral("BAEAKHGUG"), ba + eak))
        return;
    goEmpfangDB->GOTO(rec);
    // The payee goes last, after its copies and links. PB_NEU can later recall the deleted row and
    // give its key to a new name.
    if (!commitWhole(*goEmpfangDB, goEmpfangDB->DELETE()) || !commitWhole(zusammen))
        return;
    // Reached only after the joint commit, so a refused deletion leaves the row in the list.
    // Removing the one row spares a rebuild.
    zeileEntfernen(aDaten, datenZeile);
}

void EmpfangService::PB_NEUZUORD()
{
    // Returns without a message when no payee is selected, unlike gewaehlt.
    if (refused() || datenZeile < 0)
        return;
    const QString ba = entwurf.ba;
    const QString eak = datenWert(2);
    // The key names the complete link, down to group and account, and is searched to detect one
    // that already exists. UG is filled to two characters, so a short entry still gives a key of
    // full width.
    zuordnungNeu(*goEmpZuordDB, QStringLiteral("BAEAKHGUG"), ba + eak + hg2() + fit(entwurf.ug, 2),
                 QStringLiteral("Die Zuordnung erfolgte bereits"), QStringLiteral("Neue Zuordnung wirklich hinzufügen ?"),
                 {{fld::EmpZu::BA, ba},
                  {fld::EmpZu::EAK, eak},
                  {fld::EmpZu::HG, entwurf.hg},
                  {fld::EmpZu::UG, entwurf.ug}});
}

void EmpfangService::PB_ANDERSZUORD()
{
    if (refused() || zuordZeile < 0)
        return;
    // The key describes the link as it would be after the change. Only the HG and UG fields are
    // handed over for writing; kind and payee of the link stay the same.
    zuordnungAendern(*goEmpZuordDB, QStringLiteral("BAEAKHGUG"),
                     entwurf.ba + datenWert(2) + hg2() + fit(entwurf.ug, 2), QStringLiteral("Die Zuordnung erfolgte bereits"),
                     fld::EmpZu::HG, fld::EmpZu::UG);
}

void EmpfangService::PB_DELETEZUORD()
{
    if (refused())
        return;
    if (zuordZeile < 0) {
        warn(QStringLiteral("Es wurde keine Zuordnung ausgewählt!"));
        return;
    }
    // Only the link table is handed over, so the payee and the bookings that carry its key are not
    // part of this deletion.
    zuordnungLoeschen(*goEmpZuordDB);
}
