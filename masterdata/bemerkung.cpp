/*
 * Lists remark texts together with the groups and sub-accounts they are assigned to, and lets the
 * user add, rename and delete both. A text has no record of its own: a record of goBemerkDB joins
 * it to a kind, group and sub-account, so one text may stand on several records. FILL_BBDATEN
 * folds these into one row per text in aDaten, and FILL_BBZUORD spreads the selected row out again
 * into aZuord. The changing actions check refused() first, take their input from entwurf and find
 * their target through the selected rows. PB_NEU, PB_ANDERS and PB_DELETE touch aDaten after the
 * commit has succeeded.
 */
#include "masterdata/zuordnung.h"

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

// Puts the remarks in the order of the level and answers the key of `rest`
// under the draft's kind, group and sub-account in it.
QString bemerkOrdnen(Ebene ebene, const ZuordnungSchluessel& k, const QString& rest)
{
    // Order and key belong together: SETORDER stays in force after the return, and the caller's
    // next SEEK reads the key under it. With BA "A", HG "12", UG "03" and rest "Miete" the key is
    // "A12Miete" for HG, "A1203Miete" for UG and "AMiete" otherwise. The parts are joined as they
    // come, so ba, hg and ug must have their field width.
    if (ebene == Ebene::HG) {
        goBemerkDB->SETORDER(QStringLiteral("BAHGBem"));
        return k.ba + k.hg + rest;
    }
    if (ebene == Ebene::UG) {
        goBemerkDB->SETORDER(QStringLiteral("BAHGUGBem"));
        return k.ba + k.hg + k.ug + rest;
    }
    goBemerkDB->SETORDER(QStringLiteral("BABemerk"));
    return k.ba + rest;
}

} // namespace

BemerkungService::BemerkungService(QWidget* owner) : ZuordnungService(owner)
{
    // The columns match the rows FILL_BBDATEN appends. datenWert counts them from 1: datenWert(2)
    // is the text that aDaten holds at index 1.
    aKopfDaten = {{QStringLiteral("BA"), QStringLiteral("C"), 3, 0},
                  {QStringLiteral("Benennung"), QStringLiteral("C"), 24, 0},
                  {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
}

// Answers pairs of name and sub-account number, in the order of the numbers. The loop tests HG
// itself, so a SEEK without a hit gives an empty list.
QList<std::pair<QString, QString>> BemerkungService::FILL_BEMFINUG(const QString& hg)
{
    QList<std::pair<QString, QString>> out;
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    const QString h = fit(hg, 1);
    for (goFinUGDB->SEEK(h); !goFinUGDB->EoF() && field(*goFinUGDB, fld::FinUG::HG) == h; goFinUGDB->SKIP())
        out.append({field(*goFinUGDB, fld::FinUG::Benennung), field(*goFinUGDB, fld::FinUG::UG)});
    return out;
}

void BemerkungService::FILL_BBDATEN()
{
    const std::uint32_t remembered = datenSatz();
    const auto [ba, hg, ug] = schluessel();
    aDaten.clear();
    if (goBemerkDB->SEEK(bemerkOrdnen(entwurf.ebene, {ba, hg, ug}, QString()))) {
        while (!goBemerkDB->EoF() && field(*goBemerkDB, fld::Bemerk::BA) == ba) {
            if (entwurf.ebene == Ebene::HG && field(*goBemerkDB, fld::Bemerk::HG) != hg)
                break;
            if (entwurf.ebene == Ebene::UG
                && (field(*goBemerkDB, fld::Bemerk::HG) != hg || field(*goBemerkDB, fld::Bemerk::UG) != ug))
                break;
            const QString text = field(*goBemerkDB, fld::Bemerk::Benennung);
            aDaten.append({ba, text, goBemerkDB->RECNO()});
            // Equal texts stand side by side in the order, so this passes over the further records
            // of the text just listed: "Miete", "Miete", "Strom" give two rows, the first with the
            // record number of the first "Miete". The skip may run into the next group if that
            // begins with the same text; the level tests above then end the walk.
            while (!goBemerkDB->EoF() && field(*goBemerkDB, fld::Bemerk::Benennung) == text
                   && field(*goBemerkDB, fld::Bemerk::BA) == ba)
                goBemerkDB->SKIP();
        }
    }
    bindDaten(remembered);
}

void BemerkungService::FILL_BBZUORD()
{
    const auto [ba, hg, ug] = schluessel();
    const bool umbuchung = ba == QStringLiteral("U");
    aZuord.clear();
    const QString text = datenZeile >= 0 ? fit(datenWert(2), 24) : QString();
    if (!text.isEmpty()) {
        // The result of SEEK is not needed, because the loop checks text and kind of the record it
        // stands on. Without a selected row the text is empty and the list is bound empty.
        goBemerkDB->SEEK(bemerkOrdnen(entwurf.ebene, {ba, hg, ug}, text));
        while (!goBemerkDB->EoF() && field(*goBemerkDB, fld::Bemerk::Benennung) == text
               && field(*goBemerkDB, fld::Bemerk::BA) == ba) {
            const QString zhg = field(*goBemerkDB, fld::Bemerk::HG);
            const QString zug = field(*goBemerkDB, fld::Bemerk::UG);
            if ((entwurf.ebene == Ebene::HG && zhg != hg) ||
                (entwurf.ebene == Ebene::UG && (zhg != hg || zug != ug)))
                break;
            QString gruppe, konto;
            // Kind "U" takes its names from the finance accounts, where the group is one character
            // and the kind is no part of the key: HG "3 " with UG "07" seeks "3" and "307". Other
            // kinds seek with the kind in front. A name that is not found stays blank, and the
            // assignment is listed all the same.
            if (umbuchung) {
                goFinHGDB->SETORDER(QStringLiteral("FinHG"));
                if (goFinHGDB->SEEK(zhg.left(1)))
                    gruppe = field(*goFinHGDB, fld::FinHG::Benennung);
                goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
                if (goFinUGDB->SEEK(zhg.left(1) + zug))
                    konto = field(*goFinUGDB, fld::FinUG::Benennung);
            } else {
                goHGDB->SETORDER(QStringLiteral("SaHG"));
                if (goHGDB->SEEK(ba + zhg))
                    gruppe = field(*goHGDB, fld::HGDB::Benennung);
                goUGDB->SETORDER(QStringLiteral("SaUG"));
                if (goUGDB->SEEK(ba + zhg + zug))
                    konto = field(*goUGDB, fld::UGDB::Benennung);
            }
            aZuord.append({ba, zhg, zug, gruppe, konto, goBemerkDB->RECNO()});
            goBemerkDB->SKIP();
        }
    }
    bindZuord();
}

void BemerkungService::PB_FIND()
{
    // The text is trimmed, not padded, so that the beginning of a remark is enough as a key. The
    // record the table then stands on is offered to the list, unless the end was reached.
    const QString text = rt::AllTrim(entwurf.benennung);
    goBemerkDB->SEEK(bemerkOrdnen(entwurf.ebene, schluessel(), text), true);
    if (!goBemerkDB->EoF())
        SELECT_BBDATEN(goBemerkDB->RECNO());
}

void BemerkungService::PB_NEU()
{
    if (refused())
        return;
    const QString ba = entwurf.ba;
    const QString text = fit(entwurf.benennung, 24);
    if (rt::Empty(text)) {
        warn(QStringLiteral("Es wurde keine Bemerkung im Eingabefeld eingetragen!"));
        return;
    }
    goBemerkDB->SETORDER(QStringLiteral("BABemerk"));
    // Checked by kind and text without group and sub-account: a text is created once per kind, and
    // further assignments come from PB_NEUZUORD.
    if (goBemerkDB->SEEK(ba + text)) {
        warn(QStringLiteral("Die Bemerkung ") + text + CRLF + QStringLiteral("wurde bereits erfasst!"));
        return;
    }
    if (!ask(QStringLiteral("Neue Bemerkung : ") + text + CRLF + QStringLiteral("wirklich hinzufügen ?"),
             QStringLiteral("Bemerkung hinzufügen")))
        return;
    if (!goBemerkDB->APPEND())
        return;
    const std::uint32_t rec = goBemerkDB->RECNO();
    if (!storeFields(*goBemerkDB, {{fld::Bemerk::Benennung, text},
                                   {fld::Bemerk::BA, ba},
                                   {fld::Bemerk::HG, entwurf.hg},
                                   {fld::Bemerk::UG, entwurf.ug}})) {
        goBemerkDB->discardChanges();
        return;
    }
    if (!commitWhole(*goBemerkDB))
        return;
    // The list is read again before the selection, since the new record has no row until then.
    FILL_BBDATEN();
    SELECT_BBDATEN(rec);
}

void BemerkungService::PB_ANDERS()
{
    if (refused())
        return;
    if (datenZeile < 0) {
        warn(QStringLiteral("Es wurde keine Bemerkung ausgewählt!"));
        return;
    }
    const QString ba = entwurf.ba;
    const QString alt = fit(datenWert(2), 24);
    const QString neu = fit(entwurf.benennung, 24);
    if (neu == alt) {
        warn(QStringLiteral("Es wurde keine Änderung vorgenommen!"));
        return;
    }
    // This order has the text before the kind, so the keys here are text + ba, while the bookings
    // and the budget below are sought with ba + text.
    goBemerkDB->SETORDER(QStringLiteral("BemerkBA"));
    if (goBemerkDB->SEEK(neu + ba)) {
        warn(QStringLiteral("Die Bemerkung ") + neu + CRLF + gcBereitsVerwendet);
        return;
    }
    if (rt::Empty(neu)) {
        warn(QStringLiteral("Es wurde keine Bemerkung erfasst!"));
        return;
    }
    goEADB->SETORDER(QStringLiteral("BABemerk"));
    const QString frage = goEADB->SEEK(ba + alt) ? QStringLiteral("Die Bemerkung ") + alt + CRLF +
                                                       QStringLiteral("wurde bereits verwendet") + CRLF +
                                                       QStringLiteral("soll die Bemerkung trotzdem geändert werden ?")
                                                 : QStringLiteral("Die Bemerkung wirklich ändern ?");
    if (!ask(frage, QStringLiteral("Bemerkung")))
        return;
    // The copies and the remark in one commit: after a refusal or a power
    // cut every table holds the old text, or every one the new.
    table::CommitTogether zusammen({goBudgetDB.get(), goEADB.get(), goBemerkDB.get()});
    // The chain stops at the first refusal, and the return then leaves the row on screen with the
    // old text.
    if (!storeWhileFound(*goBudgetDB, QStringLiteral("BABemerk"), ba + alt, fld::Budget::Bemerkung, neu)
        || !storeWhileFound(*goEADB, QStringLiteral("BABemerk"), ba + alt, fld::EADB::Bemerkung, neu)
        || !storeWhileFound(*goBemerkDB, QStringLiteral("BemerkBA"), alt + ba, fld::Bemerk::Benennung, neu)
        || !commitWhole(zusammen))
        return;
    aDaten[datenZeile][1] = neu;
}

void BemerkungService::PB_DELETE()
{
    if (refused() || datenZeile < 0)
        return;
    const QString ba = entwurf.ba;
    const QString text = fit(datenWert(2), 24);
    goEADB->SETORDER(QStringLiteral("BABemerk"));
    const QString frage = goEADB->SEEK(ba + text)
                              ? QStringLiteral("Die Bemerkung ") + text + CRLF + QStringLiteral("wurde bereits verwendet") +
                                    CRLF + QStringLiteral("soll sie trotzdem gelöscht werden ?")
                              : QStringLiteral("Die Bemerkung ") + text + CRLF + QStringLiteral("wirklich löschen?");
    if (!ask(frage, QStringLiteral("Bemerkung löschen")))
        return;
    goBemerkDB->SETORDER(QStringLiteral("BemerkBA"));
    bool ok = true;
    // One pass per assignment, as each has its own record with the text. A refused DELETE must end
    // the loop, or SEEK would find the same record again without end; commitWhole is then given
    // the failure. Bookings that use the text keep it.
    while (ok && goBemerkDB->SEEK(text + ba))
        ok = goBemerkDB->DELETE();
    if (!commitWhole(*goBemerkDB, ok))
        return;
    zeileEntfernen(aDaten, datenZeile);
}

void BemerkungService::PB_NEUZUORD()
{
    if (refused() || datenZeile < 0)
        return;
    const QString ba = entwurf.ba;
    const QString text = datenWert(2);
    // The key repeats the order's parts at fixed width, group and sub-account with 2 characters
    // and the text with 24, so that an existing assignment is recognised.
    zuordnungNeu(*goBemerkDB, QStringLiteral("BAHGUGBem"), ba + hg2() + fit(entwurf.ug, 2) + fit(text, 24),
                 QStringLiteral("Die Zuordnung erfolgte bereits!"),
                 QStringLiteral("Neue Zuordnung für die Bemerkung: ") + text + CRLF +
                     QStringLiteral("wirklich hinzufügen ?"),
                 {{fld::Bemerk::BA, ba},
                  {fld::Bemerk::HG, entwurf.hg},
                  {fld::Bemerk::UG, entwurf.ug},
                  {fld::Bemerk::Benennung, text}});
}

void BemerkungService::PB_ANDERSZUORD()
{
    if (refused() || zuordZeile < 0)
        return;
    zuordnungAendern(*goBemerkDB, QStringLiteral("BAHGUGBem"),
                     entwurf.ba + hg2() + fit(entwurf.ug, 2) + fit(datenWert(2), 24),
                     QStringLiteral("Die Zuordnung erfolgte bereits!"), fld::Bemerk::HG, fld::Bemerk::UG);
}

void BemerkungService::PB_DELETEZUORD()
{
    if (refused() || zuordZeile < 0)
        return;
    // A remark exists through its assignments alone, so removing the last one would remove the
    // remark itself.
    if (aZuord.size() < 2) {
        warn(QStringLiteral("Zum Löschen der letzten Zuordnung") + CRLF +
                QStringLiteral("wählen Sie bitte das Löschen der Bemerkung aus!"));
        return;
    }
    zuordnungLoeschen(*goBemerkDB);
}
