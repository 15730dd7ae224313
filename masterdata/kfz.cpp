/*
 * Adds, changes, deletes and lists vehicle records and estimates what an unsold vehicle is still
 * worth. The page fills the draft `entwurf` and the record number `auswahl`; PB_NEUKFZ and
 * PB_ANDERSKFZ check them, write through SAVEKFZDAT and rebuild the list with FILL_BBDATEN. A new
 * vehicle whose expense group another vehicle holds gets a copy of that group in the same joint
 * commit. The global table servers are shared: walks and seeks change their order and current row,
 * so a write goes to its record first. The estimate runs from BERECHNEZEITWERT through zeitwert to
 * zeitwertModell.
 */
#include "masterdata/kfz.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "masterdata/konten.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

#include <cmath>

using md::CRLF;
using data::field;
using md::fit;

namespace {

QString zahlText(double x, int decimals)
{
    return rt::formatNumber(x, decimals, false);
}

// Walks the whole table and answers the name itself when a record holds it, else an empty string.
// The comparison is exact, so callers pass the name as fit() shaped it for the 20-character field.
// The walk moves goKfzDB off the caller's row.
QString namensKonflikt(const QString& name)
{
    goKfzDB->SETORDER(0);
    for (goKfzDB->GOTOP(); !goKfzDB->EoF(); goKfzDB->SKIP())
        if (field(*goKfzDB, fld::KFZDB::Benennung) == name)
            return name;
    return {};
}

} // namespace

// Reads the list anew from the table and looks up the group and sub-account names by number. It
// leaves other orders set on three global servers and goKfzDB behind its last row, so callers must
// go to a record again before they use it.
void KfzService::FILL_BBDATEN()
{
    const std::uint32_t remembered = auswahl;
    aDaten.clear();
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    goUGDB->SETORDER(QStringLiteral("SaUG"));
    goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
    for (goKfzDB->GOTOP(); !goKfzDB->EoF(); goKfzDB->SKIP()) {
        const QString hg = field(*goKfzDB, fld::KFZDB::HG);
        // The key is kind "A", group and sub-account in one string, as the tag SaUG sorts them. A
        // number that is not found shows as an empty name and the vehicle stays in the list.
        auto ugName = [&](table::Field f) {
            return goUGDB->SEEK(QStringLiteral("A") + hg + field(*goKfzDB, f)) ? field(*goUGDB, fld::UGDB::Benennung)
                                                                               : QString();
        };
        // The order of the values must match the columns in FILEREPORT, and the record number must
        // stay at index 8, where the selection and PB_DELETEKFZ read it.
        aDaten.append({field(*goKfzDB, fld::KFZDB::Benennung),
                       goHGDB->SEEK(QStringLiteral("A") + hg) ? field(*goHGDB, fld::HGDB::Benennung) : QString(),
                       ugName(fld::KFZDB::UG), ugName(fld::KFZDB::UG2), field(*goKfzDB, fld::KFZDB::KFZ_NR),
                       rt::DTOC(goKfzDB->FIELDGET(fld::KFZDB::ZulDatum).toDate()),
                       data::number(*goKfzDB, fld::KFZDB::NeuWert),
                       goKfzDB->FIELDGET(fld::KFZDB::VerkDatum).toDate().isValid()
                           ? rt::DTOC(goKfzDB->FIELDGET(fld::KFZDB::VerkDatum).toDate())
                           : QString(),
                       goKfzDB->RECNO()});
    }
    // The first row is the fallback; the earlier selection wins if it is still listed. With
    // records 7, 3, 5 and 3 remembered the selection stays 3; if 3 is gone it becomes 7.
    auswahl = aDaten.isEmpty() ? 0 : aDaten.first().value(8).toUInt();
    for (const auto& r : aDaten)
        if (remembered > 0 && r.value(8).toUInt() == remembered)
            auswahl = remembered;
}

ArrayDruck KfzService::FILEREPORT() const
{
    ArrayDruck d;
    d.columns = {{QStringLiteral("Benennung"), QStringLiteral("C"), 20, 0},
                 {QStringLiteral("Hauptgruppe_KFZ"), QStringLiteral("C"), 20, 0},
                 {QStringLiteral("UG_Tanken"), QStringLiteral("C"), 20, 0},
                 {QStringLiteral("UG_Anschaffung"), QStringLiteral("C"), 20, 0},
                 {QStringLiteral("KFZ_Nr"), QStringLiteral("C"), 10, 0},
                 {QStringLiteral("Zulassung"), QStringLiteral("C"), 10, 0},
                 {QStringLiteral("Neuwert"), QStringLiteral("N"), 10, 2},
                 {QStringLiteral("Verkauf"), QStringLiteral("C"), 10, 0},
                 {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
    // Prints the rows of the last FILL_BBDATEN, less a row deleted since; the table is not read
    // again.
    d.rows = aDaten;
    d.title = QStringLiteral("Datenliste");
    d.subtitle = QStringLiteral("KFZ-Daten");
    d.landscape = true;
    return d;
}

// Writes the draft into record `recno` and commits it. Name, dates and numbers are not checked
// here, so the buttons do that first. As soon as one group of fields is refused, the uncommitted
// changes are dropped and nothing of the draft is kept.
bool KfzService::SAVEKFZDAT(std::uint32_t recno)
{
    goKfzDB->GOTO(recno);
    if (!storeFields(*goKfzDB, {{fld::KFZDB::Benennung, rt::AllTrim(entwurf.benennung)},
                                {fld::KFZDB::HG, entwurf.hg},
                                {fld::KFZDB::UG, entwurf.ug},
                                {fld::KFZDB::UG2, entwurf.ug2},
                                {fld::KFZDB::KFZ_NR, entwurf.kfzNr},
                                {fld::KFZDB::UnBuchWert, md::readNumber(entwurf.unBuchWert)},
                                {fld::KFZDB::NeuWert, md::readNumber(entwurf.neuWert)},
                                {fld::KFZDB::KmAnfang, std::trunc(md::readNumber(entwurf.kmAnfang))},
                                {fld::KFZDB::ZulDatum, entwurf.zulDatum}}))
        return dropUncommitted(*goKfzDB);
    // The sale fields count for a sold vehicle alone. For an unsold one the draft may hold the
    // date and value of an estimate; these are not stored, and an earlier sale is cleared when the
    // box is no longer ticked.
    if (entwurf.verkauft) {
        if (!storeFields(*goKfzDB, {{fld::KFZDB::VerkDatum, entwurf.verkDatum},
                                    {fld::KFZDB::RestWert, md::readNumber(entwurf.restWert)},
                                    {fld::KFZDB::KmEnde, std::trunc(md::readNumber(entwurf.kmEnde))}}))
            return dropUncommitted(*goKfzDB);
    } else {
        if (!storeFields(*goKfzDB, {{fld::KFZDB::VerkDatum, QDate()},
                                    {fld::KFZDB::RestWert, 0},
                                    {fld::KFZDB::KmEnde, 0}}))
            return dropUncommitted(*goKfzDB);
    }
    return commitWhole(*goKfzDB);
}

// The number fields are refused before anything is written when a value
// does not fit its field (the table refuses it).
QString KfzService::pruefeZahlen() const
{
    const struct {
        const QString* text;
        int width;
        int decimals;
        bool nurVerkauft;
    } felder[] = {{&entwurf.unBuchWert, 10, 2, false},
                  {&entwurf.neuWert, 10, 2, false},
                  {&entwurf.kmAnfang, 8, 0, false},
                  {&entwurf.restWert, 10, 2, true},
                  {&entwurf.kmEnde, 8, 0, true}};
    // The sale fields of an unsold vehicle are skipped because SAVEKFZDAT writes zeros in their
    // place, whatever was typed.
    for (const auto& f : felder) {
        if (f.nurVerkauft && !entwurf.verkauft)
            continue;
        // Cut to whole kilometres as in SAVEKFZDAT, so that the value tested is the value written.
        const double x = f.decimals ? md::readNumber(*f.text) : std::trunc(md::readNumber(*f.text));
        // The width counts the decimal point and a sign too. A price of 9999999.99 has 10
        // characters and passes, 10000000.00 has 11 and is refused.
        if (rt::fixedText(x, f.decimals).size() > f.width)
            return QStringLiteral("Der Wert ") + rt::AllTrim(*f.text) + CRLF + QStringLiteral("ist zu groß!");
    }
    return {};
}

// Asked before the user confirms a copy, so that HGNEU does not test the name or the limit again.
// It checks the right, then the names of the groups of kind "A", then whether a number is left.
QString KfzService::HGNEUTEST(const QString& name)
{
    QString refusal = TESTERLAUBT(ErlaubnisStammdaten);
    if (!refusal.isEmpty())
        return refusal;
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    for (goHGDB->SEEK(QStringLiteral("A")); !goHGDB->EoF() && field(*goHGDB, fld::HGDB::BA) == QStringLiteral("A");
         goHGDB->SKIP()) {
        if (field(*goHGDB, fld::HGDB::Benennung) == name)
            return QStringLiteral("Die Benennung ") + name + CRLF +
                   QStringLiteral("wude bereits für eine Sachkonten Hauptgruppe verwendet!");
    }
    // ersteFreieHG answers 100 when the numbers 1 to 99 are all taken.
    if (SachkontoService::ersteFreieHG(QStringLiteral("A")) > 99)
        return QStringLiteral("Kopie nicht möglich") + CRLF + QStringLiteral("Es können nur 99 Hauptgruppen erstellt werden");
    return {};
}

QString KfzService::HGNEU(const QString& name, const QString& vorlage)
{
    const QString a = QStringLiteral("A");
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    // The copy takes over the kind of the template; a template that is not found leaves the kind
    // empty.
    const QString ka = goHGDB->SEEK(a + vorlage) ? field(*goHGDB, fld::HGDB::KA) : QString();
    // The number is fixed before a record is taken, so the new row cannot disturb the count. A
    // free 7 becomes "07", the form the keys use.
    const QString ng = rt::PadL(QString::number(SachkontoService::ersteFreieHG(a)), 2, QLatin1Char('0'));
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    if (md::takeRecord(*goHGDB, {fld::HGDB::BA, fld::HGDB::HG}) == 0)
        return {};
    if (!storeFields(*goHGDB, {{fld::HGDB::BA, a},
                               {fld::HGDB::HG, ng},
                               {fld::HGDB::KA, ka},
                               {fld::HGDB::Benennung, name}})) {
        goHGDB->discardChanges();
        return {};
    }
    // The group goes first, then its sub-accounts under the new number. An empty answer tells
    // PB_NEUKFZ to leave before its joint commit.
    if (!commitWhole(*goHGDB) || !SachkontoService::kopiereUntergruppen(a, vorlage, ng))
        return {};
    return ng;
}

// Checks run in order and stop at the first refusal, so the user sees one reason. Nothing is
// written before the question is answered with yes.
std::optional<std::uint32_t> KfzService::PB_NEUKFZ()
{
    const QString name = fit(entwurf.benennung, 20);
    QString refusal = TESTERLAUBT(ErlaubnisStammdaten);
    if (refusal.isEmpty() && !namensKonflikt(name).isEmpty())
        refusal = QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet;
    if (refusal.isEmpty() && entwurf.verkauft && entwurf.zulDatum >= entwurf.verkDatum)
        refusal = QStringLiteral("Das Datum der Zulassung muß vor dem Verkaufsdatum liegen!");
    bool kopie = false;
    if (refusal.isEmpty()) {
        goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
        // Another vehicle already uses the chosen group, so the new one gets a copy under its own
        // name. This adds the checks of HGNEUTEST and a line to the question. With an empty group,
        // or one no vehicle holds, no copy is made.
        if (!rt::Empty(entwurf.hg) && goKfzDB->SEEK(entwurf.hg)) {
            kopie = true;
            refusal = HGNEUTEST(name);
        }
    }
    if (refusal.isEmpty())
        refusal = pruefeZahlen();
    if (!refusal.isEmpty()) {
        warn(refusal);
        return {};
    }
    const QString zeile = kopie ? QStringLiteral("mit einer Kopie von der Sachkonten Hauptgruppe") + CRLF : QString();
    if (!ui::Dialogs::instance().question(m_owner,
                                          QStringLiteral("Neue KFZ-Daten für : ") + name + CRLF + zeile +
                                              QStringLiteral("wirklich hinzufügen ?"),
                                          QStringLiteral("Neue KFZ Daten")))
        return {};
    // The copied group, its accounts and the vehicle in one commit: after a
    // refusal or a power cut none of them is there, or all are.
    table::CommitTogether zusammen({goHGDB.get(), goUGDB.get(), goKfzDB.get()});
    // Remembered because the draft gets the copied group's number below; if the vehicle then
    // cannot be saved, the draft must point to the existing template again.
    const QString vorlage = entwurf.hg;
    if (kopie) {
        const QString copied = HGNEU(name, entwurf.hg);
        if (copied.isEmpty())
            return {};
        entwurf.hg = copied; // the sub groups keep their numbers in the copy
    }
    goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
    const std::uint32_t rec = md::takeRecord(*goKfzDB, {fld::KFZDB::HG, fld::KFZDB::UG});
    if (rec == 0 || !SAVEKFZDAT(rec) || !commitWhole(zusammen)) {
        entwurf.hg = vorlage;
        return {};
    }
    // Set before the refill, which keeps a remembered record that is in the list, so the grid
    // lands on the new vehicle.
    auswahl = rec;
    FILL_BBDATEN();
    return rec;
}

// Saves the draft into the selected record. A question is asked just when the name changes; other
// changes are saved at once.
std::optional<std::uint32_t> KfzService::PB_ANDERSKFZ()
{
    QString refusal = TESTERLAUBT(ErlaubnisStammdaten);
    if (refusal.isEmpty() && entwurf.verkauft && entwurf.zulDatum >= entwurf.verkDatum)
        refusal = QStringLiteral("Das Datum der Zulassung muß vor dem Verkaufsdatum liegen!");
    if (refusal.isEmpty() && auswahl != 0)
        refusal = pruefeZahlen();
    if (!refusal.isEmpty()) {
        warn(refusal);
        return {};
    }
    if (auswahl == 0)
        return {};
    const std::uint32_t rec = auswahl;
    goKfzDB->GOTO(rec);
    const QString name = fit(entwurf.benennung, 20);
    // The name is compared with the stored one first, or the vehicle would be in conflict with
    // itself. namensKonflikt moves the row, but SAVEKFZDAT goes back to `rec`.
    if (name != field(*goKfzDB, fld::KFZDB::Benennung)) {
        if (!namensKonflikt(name).isEmpty()) {
            warn(QStringLiteral("Die Bnennung ") + name + CRLF + gcBereitsVerwendet);
            return {};
        }
        if (!ui::Dialogs::instance().question(m_owner, QStringLiteral("Die Benennung wirklich ändern ?"),
                                              QStringLiteral("KFZ Daten ändern")))
            return {};
    }
    if (!SAVEKFZDAT(rec))
        return {};
    FILL_BBDATEN();
    auswahl = rec;
    return rec;
}

bool KfzService::PB_DELETEKFZ()
{
    if (!md::refusedRight(m_owner, ErlaubnisStammdaten).isEmpty() || auswahl == 0)
        return false;
    const QString name = fit(entwurf.benennung, 20);
    if (!ui::Dialogs::instance().question(m_owner,
                                          QStringLiteral("Möchten Sie die KFZ Daten ") + name + CRLF +
                                              QStringLiteral("wirklich löschen?"),
                                          QStringLiteral("KFZ Daten löschen")))
        return false;
    goKfzDB->GOTO(auswahl);
    if (!commitWhole(*goKfzDB, goKfzDB->DELETE()))
        return false;
    // The row is taken out of the list without reading the table again, and the selection moves to
    // the first row left, or to 0 when the list is empty.
    for (int i = 0; i < aDaten.size(); ++i) {
        if (aDaten[i].value(8).toUInt() == auswahl) {
            aDaten.removeAt(i);
            break;
        }
    }
    auswahl = aDaten.isEmpty() ? 0 : aDaten.first().value(8).toUInt();
    return true;
}

// Moves the picker that was just changed and leaves the other alone. With a sale on 3 May, a
// registration set to 10 May becomes 2 May; had the sale been changed instead, it would become 11
// May. Equal dates pass here, while saving a sold vehicle refuses them.
void KfzService::DATETIMESELECTIONCHANGED(bool zulassungGeaendert)
{
    if (!(entwurf.verkDatum < entwurf.zulDatum))
        return;
    QString text = QStringLiteral("Fehlerhafte Eingabe, ");
    if (zulassungGeaendert) {
        text += QStringLiteral("das Datum der Zulassung muß vor dem Verafsdatum liegen!");
        entwurf.zulDatum = entwurf.verkDatum.addDays(-1);
    } else {
        text += QStringLiteral("das Verkaufsdatum muß nach dem Datum der Zulassung liegen!");
        entwurf.verkDatum = entwurf.zulDatum.addDays(1);
    }
    ui::Dialogs::instance().warning(m_owner, text, QStringLiteral("Achtung"));
}

qint64 KfzService::kmAusTankbuchungen(const QString& hg, const QString& ug)
{
    qint64 km = 0;
    const QString a = QStringLiteral("A");
    goEADB->SETORDER(QStringLiteral("EABAHGUG"));
    // In date order: the latest fuel booking decides, even without a number.
    for (goEADB->SEEK(a + hg);
         !goEADB->EoF() && field(*goEADB, fld::EADB::BA) == a && field(*goEADB, fld::EADB::HG) == hg; goEADB->SKIP()) {
        // Each match overwrites the one before, so the last row of the walk counts. A remark
        // "45210 km" gives 45210; without a matching booking the answer is 0.
        if (field(*goEADB, fld::EADB::UG) == ug)
            km = qint64(std::trunc(rt::Val(field(*goEADB, fld::EADB::Bemerkung))));
    }
    return km;
}

// The factor is 0.5 times the sixteenth root of 12000 / yearly distance, so more driving lowers it
// and with it the value. 12000 km give 0.5, 24000 km about 0.479; below roughly 2612 km the cap of
// 0.55 applies.
ZeitwertModell zeitwertModell(double neuWert, double kmJeJahr, double tage)
{
    ZeitwertModell m;
    if (kmJeJahr > 0) {
        // The sixteenth root as four square roots.
        double q = 12000.0 / kmJeJahr;
        for (int i = 0; i < 4; ++i)
            q = std::sqrt(q);
        m.f = std::min(0.5 * q, 0.55);
    }
    const double d = tage + 60.0;
    // Example: price 20000, 730 days and factor 0.5 give d = 790 and 20000 * (1 - 790 / 2585),
    // about 13887.81. With that factor the value reaches 0 at d = 4380; later days would make it
    // negative, hence the lower limit.
    m.wert = std::max(neuWert * (1.0 - d / (2190.0 + d * m.f)), 0.0);
    return m;
}

qint64 zeitwertTage(const QDate& zulassung, const QDate& ende)
{
    // The 1 for missing or reversed dates also keeps zeitwert from dividing by zero.
    return ende.isValid() && zulassung.isValid() && ende > zulassung ? zulassung.daysTo(ende) : 1;
}

Zeitwert KfzService::zeitwert(double neuWert, const QDate& zulassung, const QDate& schaetzung, qint64 km)
{
    Zeitwert z;
    z.km = km;
    z.t = zeitwertTage(zulassung, schaetzung);
    // Whole-number division drops the rest: 10000 km in 300 days give 12166 km a year. The
    // multiplication comes first so that little is lost.
    z.e = km * 365 / z.t;
    const ZeitwertModell m = zeitwertModell(neuWert, double(z.e), double(z.t));
    z.f = m.f;
    z.wert = rt::Round(m.wert, 2);
    z.restWert = zahlText(z.wert, 2);
    z.kmEnde = zahlText(double(km), 0);
    return z;
}

Zeitwert KfzService::BERECHNEZEITWERT(double neuWert, const QDate& zulassung, const QDate& schaetzung, qint64 kmFeld,
                                      const QString& hg, const QString& ug)
{
    // A reading typed by the user wins; the bookings are searched just when the field is 0.
    return zeitwert(neuWert, zulassung, schaetzung, kmFeld != 0 ? kmFeld : kmAusTankbuchungen(hg, ug));
}
