/*
 * Maintains two lists, currencies with their rates and units of quantity. Selecting a record
 * copies it into the draft `entwurf`; the edit handlers keep its two rates in step, and the button
 * handlers check the draft, ask and store it. SETBASISWE has to run before a currency is selected
 * or a rate computed, because the rates are scaled by nMWBasis. The selection is held as a record
 * number, 0 for none, and the handlers go to it anew since checks may move the table cursors.
 */
#include "masterdata/waehrung.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

#include <algorithm>
#include <cmath>

using md::CRLF;
using data::field;
using md::fit;

namespace {

// Stands in a rate field when that rate cannot be computed from the other one.
const QString kFrage = QStringLiteral("?");

// Walks the whole table in record order until a record carries the code. The text must have the
// same width as the stored field, as the comparison is exact.
bool feldTraegtWaehrung(const QString& we)
{
    goFinUGDB->SETORDER(0);
    for (goFinUGDB->GOTOP(); !goFinUGDB->EoF(); goFinUGDB->SKIP())
        if (field(*goFinUGDB, fld::FinUG::WE) == we)
            return true;
    return false;
}

// An index lookup instead of a walk; it changes the order and the cursor of the bookings table.
bool gebuchtInWaehrung(const QString& we)
{
    goEADB->SETORDER(QStringLiteral("EAWE"));
    return goEADB->SEEK(we);
}

// Record `ausser` is left out of the comparison; 0 leaves out none. Moves the currency cursor, so
// callers must read what they need from the record before.
bool benennungVergeben(const QString& name, std::uint32_t ausser)
{
    goWaehrungDB->SETORDER(QStringLiteral("Benennung"));
    for (goWaehrungDB->GOTOP(); !goWaehrungDB->EoF(); goWaehrungDB->SKIP())
        if (goWaehrungDB->RECNO() != ausser && field(*goWaehrungDB, fld::WKurs::Benennung) == name)
            return true;
    return false;
}

// The same walk for the code. The order set only decides the sequence, not the result.
bool kuerzelVergeben(const QString& we, std::uint32_t ausser)
{
    goWaehrungDB->SETORDER(QStringLiteral("Benennung"));
    for (goWaehrungDB->GOTOP(); !goWaehrungDB->EoF(); goWaehrungDB->SKIP())
        if (goWaehrungDB->RECNO() != ausser && field(*goWaehrungDB, fld::WKurs::WE) == we)
            return true;
    return false;
}

} // namespace

WaehrungService::WaehrungService(QWidget* owner) : StammService(owner) {}

// Six decimals are formatted, then the text is cut to 7 characters above 1 and to 8 otherwise.
// With a point as separator 1.955830 becomes 1.95583, while 0.511292 stays whole. The position of
// the separator is the lower limit, so a number with eight integer digits keeps them all.
QString WaehrungService::kursText(double x)
{
    // Only decimals are cut: the rate is stored from this text.
    const QString t = rt::formatNumber(x, 6, false);
    const int ganzzahl = int(t.indexOf(rt::settings().decimalSep));
    return t.left(std::max(x > 1 ? 7 : 8, ganzzahl));
}

// True means stop: the refusal has already been shown and the caller just returns.
bool WaehrungService::refused(int right, const QString& title)
{
    const QString refusal = TESTERLAUBT(right);
    if (!refusal.isEmpty())
        warn(refusal, title);
    return !refusal.isEmpty();
}

// Caches name and unit amount of the base currency. nMWBasis goes into each rate computed here, so
// it has to be read again when the base currency or its amount changes.
void WaehrungService::SETBASISWE()
{
    goWaehrungDB->SETORDER(QStringLiteral("WaehrungWE"));
    goWaehrungDB->SEEK(gcBasisWE);
    basisName = field(*goWaehrungDB, fld::WKurs::Benennung);
    nMWBasis = data::number(*goWaehrungDB, fld::WKurs::MW);
}

// KursF is held for one unit of the base amount, hence the multiplication for the second rate. The
// two rates keep the rule nKurs1 * nKurs2 = mw * nMWBasis: with mw 100, KursF 50 and a base amount
// of 1 they are 2 and 50.
void WaehrungService::CELLSELECT_WE(std::uint32_t recno)
{
    auswahlWE = recno;
    goWaehrungDB->GOTO(recno);
    const double mw = data::number(*goWaehrungDB, fld::WKurs::MW);
    const double kursF = data::number(*goWaehrungDB, fld::WKurs::KursF);
    entwurf.benennung = field(*goWaehrungDB, fld::WKurs::Benennung);
    entwurf.we = field(*goWaehrungDB, fld::WKurs::WE);
    entwurf.mw = int(mw);
    entwurf.anz1 = QString::number(qint64(nMWBasis));
    // A stored rate of 0 is never divided by.
    nKurs1 = kursF != 0 ? mw / kursF : 0;
    entwurf.kurs1 = kursF != 0 ? kursText(nKurs1) : kFrage;
    entwurf.anz2 = QString::number(qint64(mw));
    nKurs2 = kursF * nMWBasis;
    entwurf.kurs2 = kursText(nKurs2);
    // The base currency's own rates are not open to editing. Both codes are trimmed because
    // padding would make equal codes differ.
    entwurf.kurseAktiv = rt::Trim(entwurf.we) != rt::Trim(gcBasisWE);
}

// Remembers the record number for the change and delete handlers, which work on it and not on the
// text shown.
void WaehrungService::CELLSELECT_ME(std::uint32_t recno)
{
    auswahlME = recno;
    goMeDB->GOTO(recno);
    entwurf.me = field(*goMeDB, fld::MEDB::ME);
}

// The first rate stays and the second follows the new amount: with nKurs1 4 and a base amount of
// 1, mw 100 gives 25 and mw 1 gives 0.25.
void WaehrungService::LISTBOXSELECT_MW(int mw)
{
    entwurf.mw = mw;
    entwurf.anz2 = QString::number(mw);
    // The text only tells whether a rate is entered; the calculation uses nKurs1, which has more
    // decimals than the text.
    if (md::readRate(entwurf.kurs1) > 0 && nKurs1 != 0 && nMWBasis != 0) {
        nKurs2 = double(mw) / nKurs1 * nMWBasis;
        entwurf.kurs2 = kursText(nKurs2);
    } else {
        entwurf.kurs2 = kFrage;
    }
}

// Leaving the first rate field computes the second. A text that gives no positive rate leaves
// nKurs1 untouched and only marks the other field.
void WaehrungService::EDITFOCUSCHANGE_KURS1()
{
    const double v = md::readRate(entwurf.kurs1);
    if (v <= 0) {
        entwurf.kurs2 = kFrage;
        return;
    }
    // A difference this small comes from the cut text, not from an edit. One third is shown as
    // 0.333333, and keeping the old value saves the lost decimals.
    if (std::fabs(nKurs1 - v) > 0.000001)
        nKurs1 = v;
    entwurf.kurs1 = kursText(nKurs1);
    // nKurs1 can still be 0 here: an entry of 0.0000005 against an old value of 0 is within the
    // tolerance and not taken over. The division below would fail on it.
    if (nKurs1 == 0 || nMWBasis == 0) {
        entwurf.kurs2 = kFrage;
        return;
    }
    // With mw 1, a first rate of 1.25 and a base amount of 1 the second is 0.8.
    nKurs2 = double(entwurf.mw) / nKurs1 * nMWBasis;
    entwurf.kurs2 = kursText(nKurs2);
}

// The mirror of EDITFOCUSCHANGE_KURS1: mw 100, a second rate of 80 and a base amount of 1 give
// 1.25. nKurs1 is set too, so a later change of the amount starts from this entry.
void WaehrungService::EDITFOCUSCHANGE_KURS2()
{
    const double v = md::readRate(entwurf.kurs2);
    if (v <= 0) {
        entwurf.kurs1 = kFrage;
        return;
    }
    if (std::fabs(nKurs2 - v) > 0.000001)
        nKurs2 = v;
    entwurf.kurs2 = kursText(nKurs2);
    if (nKurs2 == 0 || nMWBasis == 0) {
        entwurf.kurs1 = kFrage;
        return;
    }
    nKurs1 = double(entwurf.mw) / nKurs2 * nMWBasis;
    entwurf.kurs1 = kursText(nKurs1);
}

// List 1 holds the currencies, list 2 the units; any other number returns an empty report. The
// last column is the record number, the value CELLSELECT_WE and CELLSELECT_ME take. Cells must be
// appended in the order of the columns.
ArrayDruck WaehrungService::FILEREPORT(int liste)
{
    ArrayDruck d;
    if (liste == 1) {
        d.columns = {{QStringLiteral("WE"), QStringLiteral("C"), 4, 0},
                     {QStringLiteral("Benennung"), QStringLiteral("C"), 20, 0},
                     {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
        d.title = QStringLiteral("Währungsdaten");
        goWaehrungDB->SETORDER(QStringLiteral("Benennung"));
        for (goWaehrungDB->GOTOP(); !goWaehrungDB->EoF(); goWaehrungDB->SKIP())
            d.rows.append({field(*goWaehrungDB, fld::WKurs::WE), field(*goWaehrungDB, fld::WKurs::Benennung),
                           goWaehrungDB->RECNO()});
    } else if (liste == 2) {
        d.columns = {{QStringLiteral("Benennung"), QStringLiteral("C"), 12, 0},
                     {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
        d.title = QStringLiteral("Mengeneinheiten");
        goMeDB->SETORDER(QStringLiteral("ME"));
        for (goMeDB->GOTOP(); !goMeDB->EoF(); goMeDB->SKIP())
            d.rows.append({field(*goMeDB, fld::MEDB::ME), goMeDB->RECNO()});
    }
    return d;
}

// Returns the message to show, empty when the draft may be stored. It tests another right than
// refused does, so storing a currency needs both.
QString WaehrungService::WERTE_OK() const
{
    const QString refusal = TESTERLAUBT(ErlaubnisRuecksicherung);
    if (!refusal.isEmpty())
        return refusal;
    // A base unit amount of 0 gives no rate to store either.
    if (md::readRate(entwurf.kurs1) == 0 || md::readRate(entwurf.kurs2) == 0 || nMWBasis == 0)
        return QStringLiteral("Kurswert fehlt");
    return {};
}

// Writes the draft to the record and commits. The caller must have passed WERTE_OK, since nMWBasis
// is a divisor here. The rates come from the texts, not from nKurs1 and nKurs2.
bool WaehrungService::schreibe(std::uint32_t recno)
{
    goWaehrungDB->GOTO(recno);
    // The second rate is brought back to one base unit, the reverse of CELLSELECT_WE: 80 at a base
    // amount of 100 is stored as 0.8 and shown as 80 again. The date is set to today on each save.
    if (!storeFields(*goWaehrungDB, {{fld::WKurs::Benennung, entwurf.benennung},
                                     {fld::WKurs::WE, entwurf.we},
                                     {fld::WKurs::MW, entwurf.mw},
                                     {fld::WKurs::KursB, md::readRate(entwurf.kurs1)},
                                     {fld::WKurs::KursF, md::readRate(entwurf.kurs2) / nMWBasis},
                                     {fld::WKurs::Datum, rt::Today()}}))
        return dropUncommitted(*goWaehrungDB);
    return commitWhole(*goWaehrungDB);
}

bool WaehrungService::PB_NEUWE()
{
    if (refused(ErlaubnisStammdaten))
        return false;
    if (const QString r = WERTE_OK(); !r.isEmpty()) {
        warn(r);
        return false;
    }
    // Brought to the field width of 20, as the duplicate test compares it with stored names.
    const QString name = fit(entwurf.benennung, 20);
    if (benennungVergeben(name, 0)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
        return false;
    }
    const QString we = fit(entwurf.we, 3);
    if (kuerzelVergeben(we, 0)) {
        warn(QStringLiteral("Das Kurzzeichen ") + we + CRLF + gcBereitsVerwendet);
        return false;
    }
    if (!ask(QStringLiteral("Neue Währung : ") + name + CRLF + QStringLiteral("wirklich hinzufügen ?"),
             QStringLiteral("Währung hinzufügen")))
        return false;
    goWaehrungDB->SETORDER(QStringLiteral("Benennung"));
    const std::uint32_t rec = md::takeRecord(*goWaehrungDB, {fld::WKurs::Benennung});
    // Record number 0 means that no record could be taken.
    if (rec == 0 || !schreibe(rec))
        return false;
    // Selected only after the commit, so a failed save leaves the former selection.
    auswahlWE = rec;
    return true;
}

// Name and code are tested separately, each only when it differs from the stored one. A name in
// use may still be changed after a question; a code in use may not.
bool WaehrungService::PB_ANDERSWE()
{
    if (refused(ErlaubnisStammdaten))
        return false;
    if (const QString r = WERTE_OK(); !r.isEmpty()) {
        warn(r);
        return false;
    }
    if (auswahlWE == 0) {
        warn(QStringLiteral("Es wurde keine Währungseinheit ausgewählt!"));
        return false;
    }
    // The old values are read before the duplicate tests, which walk the same table and leave the
    // cursor elsewhere.
    goWaehrungDB->GOTO(auswahlWE);
    const QString altName = field(*goWaehrungDB, fld::WKurs::Benennung);
    const QString altWE = field(*goWaehrungDB, fld::WKurs::WE);
    const QString name = fit(entwurf.benennung, 20);
    const QString titel = QStringLiteral("Währung ändern");
    if (name != altName) {
        // 0 is enough as the exception: the new name differs from the record's own, so a match
        // must be another currency.
        if (benennungVergeben(name, 0)) {
            warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
            return false;
        }
        const QString frage = QStringLiteral("Benennung der Währung wirklich ändern ?");
        if (!ask(feldTraegtWaehrung(altWE)
                     ? QStringLiteral("Die Währung ") + name + CRLF + gcBereitsVerwendet + CRLF + CRLF + frage
                     : frage,
                 titel))
            return false;
    }
    const QString we = fit(entwurf.we, 3);
    if (we != altWE) {
        if (kuerzelVergeben(we, 0)) {
            warn(QStringLiteral("Das Kurzzeichen ") + we + CRLF + gcBereitsVerwendet);
            return false;
        }
        // Bookings name their currency by its code alone.
        if (feldTraegtWaehrung(altWE) || gebuchtInWaehrung(altWE) || altWE == fit(gcBasisWE, 3)) {
            warn(QStringLiteral("Die Währung ") + name + CRLF + gcBereitsVerwendet + CRLF +
                 QStringLiteral("und das Kurzzeichen ") + we + CRLF + QStringLiteral("darf nicht mehr geändert werden!"));
            return false;
        }
        if (!ask(QStringLiteral("Kurzzeichen der Währung wirklich ändern ?"), titel))
            return false;
    }
    // Reached without a question when only amount or rates changed. schreibe goes to the record
    // itself, so the moved cursor does no harm.
    return schreibe(auswahlWE);
}

// Three things block a deletion, tested in this order: the flag BW, the flag ZW, and use of the
// code in goFinUGDB or in the bookings. Only the first that applies is reported.
bool WaehrungService::PB_DELETEWE()
{
    if (refused(ErlaubnisStammdaten))
        return false;
    if (auswahlWE == 0) {
        warn(QStringLiteral("Es wurde keine Währungseinheit ausgewählt!"));
        return false;
    }
    goWaehrungDB->GOTO(auswahlWE);
    const QString name = field(*goWaehrungDB, fld::WKurs::Benennung);
    const QString we = field(*goWaehrungDB, fld::WKurs::WE);
    const bool bw = goWaehrungDB->FIELDGET(fld::WKurs::BW).toBool();
    const bool zw = goWaehrungDB->FIELDGET(fld::WKurs::ZW).toBool();
    const bool konto = feldTraegtWaehrung(we);
    const bool gebucht = gebuchtInWaehrung(we);
    const QString schluss = QStringLiteral("und kann deshalb nicht gelöscht werden!");
    if (bw) {
        warn(QStringLiteral("Die Währung ") + name + CRLF + QStringLiteral("ist die Basiswährung") + CRLF + schluss);
        return false;
    }
    if (zw) {
        warn(QStringLiteral("Die Währung ") + name + CRLF + QStringLiteral("ist die Zusatzährung") + CRLF + schluss);
        return false;
    }
    if (konto || gebucht) {
        warn(QStringLiteral("Die Währung ") + name + CRLF + gcBereitsVerwendet + CRLF + schluss);
        return false;
    }
    if (!ask(QStringLiteral("Soll die Währung ") + name + CRLF + QStringLiteral("wirklich gelöscht werden?"),
             QStringLiteral("Währung löschen")))
        return false;
    // DELETE acts on the record the cursor is on, so it is set again right before.
    goWaehrungDB->GOTO(auswahlWE);
    if (!commitWhole(*goWaehrungDB, goWaehrungDB->DELETE()))
        return false;
    // The number would point at a deleted record; with 0 the handlers ask for a new selection.
    auswahlWE = 0;
    return true;
}

// Expects the name already padded to 8 characters, as the comparison with "ohne" includes its four
// blanks. The lookup moves the cursor of the units table.
QString WaehrungService::TEST_ME(const QString& name) const
{
    const QString refusal = TESTERLAUBT(ErlaubnisRuecksicherung);
    if (!refusal.isEmpty())
        return refusal;
    if (rt::Empty(name) || name == QStringLiteral("ohne    "))
        return QStringLiteral("Es wurde keine Mengeneinheit ") + CRLF + QStringLiteral("im Eingabefeld eingetragen");
    goMeDB->SETORDER(QStringLiteral("ME"));
    if (goMeDB->SEEK(name))
        return QStringLiteral("Die Mengeneinheit ") + name + CRLF + QStringLiteral(" wurde bereits gespeichert");
    return {};
}

bool WaehrungService::PB_NEUME()
{
    const QString titel = QStringLiteral("Mengeneinheit Neu");
    if (refused(ErlaubnisStammdaten, titel))
        return false;
    // Leading blanks go before the width is set, so " kg" and "kg" become the same 8 characters
    // and count as duplicates.
    const QString name = fit(rt::LTrim(entwurf.me), 8);
    if (const QString r = TEST_ME(name); !r.isEmpty()) {
        warn(r, titel);
        return false;
    }
    if (!ask(QStringLiteral("Neue Mengeneinheit : ") + name + CRLF + QStringLiteral("wirklich hinzufügen ?"),
             QStringLiteral("Mengeneinheit hinzufügen")))
        return false;
    if (!goMeDB->APPEND())
        return false;
    auswahlME = goMeDB->RECNO();
    if (!storeFields(*goMeDB, {{fld::MEDB::ME, name}}))
        return dropUncommitted(*goMeDB);
    return commitWhole(*goMeDB);
}

// Renames a unit, on request in the bookings too. Yes changes both tables, No the unit alone, and
// Cancel leaves both as they are.
bool WaehrungService::PB_ANDERSME()
{
    if (refused(ErlaubnisStammdaten))
        return false;
    if (auswahlME == 0) {
        warn(QStringLiteral("Es wurde keine Mengeneinheit ausgewählt!"));
        return false;
    }
    const QString name = fit(rt::LTrim(entwurf.me), 8);
    if (const QString r = TEST_ME(name); !r.isEmpty()) {
        warn(r);
        return false;
    }
    // TEST_ME has moved the cursor. The old text is needed to find the bookings that carry it.
    goMeDB->GOTO(auswahlME);
    const QString alt = field(*goMeDB, fld::MEDB::ME);
    if (name == alt)
        return false;
    const ui::Answer a = ui::Dialogs::instance().questionCancel(
        m_owner, QStringLiteral("Soll die ME auch bei den Buchungsdaten geändert werden?"), QStringLiteral("ME ändern"));
    if (a == ui::Answer::Cancel)
        return false;
    // The bookings and the unit in one commit.
    table::CommitTogether zusammen({goEADB.get(), goMeDB.get()});
    if (a == ui::Answer::Yes) {
        // Record order stays fixed while the unit is rewritten; in an index order holding that
        // field, a changed record could shift during the walk.
        goEADB->SETORDER(0);
        for (goEADB->GOTOP(); !goEADB->EoF(); goEADB->SKIP())
            if (field(*goEADB, fld::EADB::ME) == alt && !storeFields(*goEADB, {{fld::EADB::ME, name}}))
                return dropUncommitted(*goEADB);
        if (!commitWhole(*goEADB))
            return false;
    }
    goMeDB->GOTO(auswahlME);
    // The joint commit comes last and runs only when the unit was stored and committed; a failure
    // in any step makes the result false.
    return storeFields(*goMeDB, {{fld::MEDB::ME, name}}) && commitWhole(*goMeDB) && commitWhole(zusammen);
}

// Bookings carry the unit as a text of their own, so deleting it here leaves them unchanged.
bool WaehrungService::PB_DELETEME()
{
    if (refused(ErlaubnisStammdaten))
        return false;
    if (auswahlME == 0) {
        warn(QStringLiteral("Es wurde keine Mengeneinheit ausgewählt!"));
        return false;
    }
    goMeDB->GOTO(auswahlME);
    if (!ask(QStringLiteral("Soll die ME ") + field(*goMeDB, fld::MEDB::ME) + CRLF
                 + QStringLiteral("wirklich gelöscht werden?"),
             QStringLiteral("ME löschen")))
        return false;
    goMeDB->GOTO(auswahlME);
    if (!commitWhole(*goMeDB, goMeDB->DELETE()))
        return false;
    auswahlME = 0;
    return true;
}
