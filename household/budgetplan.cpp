/*
 * Adds, changes, deletes and lists budget plans held as rows of goBudgetDB, working from the form
 * values in `draft`. An addition or change passes the right, then FEHLERTEST(), then
 * checkedAmount(), before putPlan() fills the row and commitWhole() stores it. A new plan may also
 * end the one before it, in the same commit. remember() keeps the stored fields as the form loaded
 * them, and PB_ANDERS() writes nothing once they differ from the table. FILL_BBDATEN() walks the
 * same table in index order to build the rows of the plan list.
 */
#include "household/budgetplan.h"

#include "core/berechnesumme.h"
#include "core/haeufigkeit.h"
#include "core/ledger.h"
#include "core/neuanlage.h"
#include "data/fieldfit.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "household/bookingservice.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

namespace {

const QString kNoRow = QStringLiteral("Es wurde kein Datensatz ausgewählt!");
const QString kChangedElsewhere =
    QStringLiteral("Die Planung wurde inzwischen an anderer Stelle geändert.\r\n"
                   "Die gespeicherten Daten werden angezeigt; bitte die Änderung erneut eingeben.");

QString fieldText(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toString(); }
// A box without a selection reads as an empty text, which the emptiness tests catch and PadR turns
// into a blank field.
QString value(const std::optional<QString>& v) { return v.value_or(QString()); }

} // namespace

void BudgetPlanService::warn(const QString& text, const QString& title) const
{
    ui::Dialogs::instance().warning(m_owner, text, title);
}

// Answers the text of the first rule broken, or an empty text when the form may be stored. The
// order matters: the transfer branch returns before the category test, because in a transfer the
// group boxes hold the outgoing finance account and not a category.
QString BudgetPlanService::FEHLERTEST() const
{
    // The end date counts only while its box is ticked. An end on the day of the beginning passes,
    // so a plan of a single day is possible.
    if (draft.endeTicked && draft.ende < draft.beginn)
        return QStringLiteral("Das Datum für das Ende ist fehlerhaft,\r\nes darf nicht vor dem Beginn liegen!");
    if (draft.autoBuchung && rt::Empty(draft.hk))
        return QStringLiteral("Für die Autobuchung ist die Auswahl der Häufigkeit erforderlich!");
    // A transfer is only booked automatically, and only between two accounts.
    if (draft.kind == QLatin1String("U")) {
        if (rt::Empty(value(draft.kontoUG)))
            return noAccountForAutoText();
        if (!draft.autoBuchung)
            return transferOnlyAutoText();
        // The outgoing account: its main group's first character and its sub-group.
        const QString from = rt::PadR(value(draft.hgruppe), 1).left(1) + value(draft.ugruppe);
        // Both sides are finance-account keys without separators: main group "1" and sub-group
        // "02" give "102", which is then compared with the to-account as the box holds it.
        if (value(draft.kontoUG) == from)
            return BookingService::sameAccountsText();
        return BookingService::goneText({}, {from, value(draft.kontoUG)}, {});
    }
    // The boxes keep their keys while the master data may delete the rows.
    const QString kind = rt::PadR(draft.kind, 1).left(1);
    // The parts are padded so that each keeps its place in the key: kind "A", group "1" and
    // sub-account "02" give "A1 02". A blank tax account is passed as an empty text, since with
    // the kind in front it would no longer look blank and would be searched for.
    return BookingService::goneText(kind + rt::PadR(value(draft.hgruppe), 2) + rt::PadR(value(draft.ugruppe), 2),
                                    {value(draft.kontoUG)},
                                    rt::Empty(value(draft.steuerUG)) ? QString()
                                                                     : kind + rt::PadR(value(draft.steuerUG), 3));
}

QString BudgetPlanService::noAccountForAutoText()
{
    return QStringLiteral("Für die Autobuchung muß erst ein Finanzkonto ausgewählt werden!");
}

QString BudgetPlanService::transferOnlyAutoText()
{
    return QStringLiteral("Bei der Umbuchung ist nur die Autobuchung zulässig!");
}

QString BudgetPlanService::TEST_EAK(const QString& cBA) const { return payeeKeyByName(cBA, draft.empfangText); }

BudgetPlanService::CheckBoxes BudgetPlanService::SET_CHB(bool hasFinanceAccount, bool autoTicked)
{
    // The tick for automatic booking survives only with a finance account, the same condition
    // FEHLERTEST() sets for a transfer. Both values of the answer are equal.
    const bool ticked = hasFinanceAccount && autoTicked;
    return {ticked, ticked};
}

// Answers the evaluated amount, or none when the form must not be stored. Nothing is written here,
// so PB_HINZU() and SAVE_PLANDAT() can call it before they touch a row and simply stop when it
// answers none.
std::optional<Money> BudgetPlanService::checkedAmount() const
{
    // The amount is evaluated here as on leaving its field: a text that is
    // no expression must not be stored as whatever its beginning reads as.
    Money amount;
    // An empty amount box stays at zero, which is accepted for a plan without automatic booking
    // and refused just below for one with it.
    if (!rt::Empty(draft.planBetrag)) {
        const AmountResult r = BERECHNESUMME(rt::AllTrim(draft.planBetrag));
        if (!r.isNumber())
            return std::nullopt;
        amount = r.money();
    }
    // Automatic bookings of nothing could never be posted.
    if (draft.autoBuchung && amount.isZero()) {
        warn(BookingService::noAmountText(), gcAchtung);
        return std::nullopt;
    }
    if (!ledger::fitsAmountField(amount, 10)) {
        warn(ledger::amountTooLargeText(amount), gcAchtung);
        return std::nullopt;
    }
    if (const QString bad = ledger::unstorableText({draft.bemerkung, draft.menge, draft.me, draft.empfangText});
        !bad.isEmpty()) {
        warn(bad, gcAchtung);
        return std::nullopt;
    }
    // This test must come before the field widths are read from the table. The callers also rely
    // on it: once an amount is answered they use goBudgetDB without testing it again.
    if (!goBudgetDB) {
        warn(QStringLiteral("Die Budgetplanung ist nicht geöffnet."), gcAchtung);
        return std::nullopt;
    }
    const QString tooLong = data::firstTooLong(*goBudgetDB, {{fld::Budget::Bemerkung, draft.bemerkung},
                                                             {fld::Budget::Menge, draft.menge},
                                                             {fld::Budget::ME, draft.me},
                                                             {fld::Budget::EAName, rt::AllTrim(draft.empfangText)}});
    if (!tooLong.isEmpty()) {
        warn(tooLong, gcAchtung);
        return std::nullopt;
    }
    // A plan holds its amount without sign: a negative one books the other way.
    if (amount < Money()
        && !ui::Dialogs::instance().question(m_owner,
                                             QStringLiteral("Der Planbetrag ist negativ!\r\n"
                                                            "Die Autobuchung bucht ihn in die Gegenrichtung.\r\n"
                                                            "Soll der negative Planbetrag gespeichert werden?"),
                                             QStringLiteral("Planbetrag negativ")))
        return std::nullopt;
    return amount;
}

bool BudgetPlanService::SAVE_PLANDAT(std::uint32_t nRecNo)
{
    const std::optional<Money> amount = checkedAmount();
    if (!amount)
        return false;
    // putPlan() makes the same test but fails silently; here it is made first so that the user is
    // told the row is gone.
    if (!goBudgetDB->GOTO(nRecNo) || goBudgetDB->EoF()) {
        warn(kNoRow, gcAchtung);
        return false;
    }
    return commitWhole(*goBudgetDB, putPlan(nRecNo, *amount));
}

// Fills the row from the form without committing, so that the caller can join further writes to
// the same commit. The answer is false as soon as one field was refused, and the caller hands it
// to commitWhole().
bool BudgetPlanService::putPlan(std::uint32_t nRecNo, Money amount)
{
    table::DBSERVER& b = *goBudgetDB;
    if (!b.GOTO(nRecNo) || b.EoF())
        return false;
    // The kind comes from the stored row and not from the form, as a change leaves BA as it was
    // added. It decides below whether the payee, unit and tax fields are written.
    const QString cBA = fieldText(b, fld::Budget::BA);
    bool ok = true;
    // FIELDPUT stands before `ok` so that it still runs after an earlier failure; the other way
    // round, the first refusal would skip the remaining fields.
    auto put = [&](table::Field f, const QVariant& v) { ok = b.FIELDPUT(f, v) && ok; };
    put(fld::Budget::Beginn, draft.beginn);
    // Without the tick an invalid date is stored. That marks an open plan: succeed() may close it
    // later, and the list shows its end as "unklar".
    put(fld::Budget::Ende, draft.endeTicked ? draft.ende : QDate());
    ok = b.putMoney({{b.FIELDPOS(fld::Budget::PlanBetrag), amount}, {b.FIELDPOS(fld::Budget::BuchBetrag), amount}})
         && ok;
    put(fld::Budget::Auto, draft.autoBuchung);
    put(fld::Budget::ZP1, draft.pruefBetrag);
    put(fld::Budget::ZP2, draft.pruefBemerkung);
    put(fld::Budget::ZP3, draft.pruefEmpfang);
    put(fld::Budget::HK, rt::PadR(draft.hk, 2));
    put(fld::Budget::UG, rt::PadR(value(draft.ugruppe), 2));
    put(fld::Budget::Bemerkung, draft.bemerkung);
    put(fld::Budget::KTO, rt::PadR(value(draft.kontoUG), 3));
    // A transfer has no quantity, payee or tax account, so these fields of its row are left
    // untouched.
    if (cBA != QLatin1String("U")) {
        put(fld::Budget::Menge, draft.menge);
        put(fld::Budget::ME, draft.me);
        put(fld::Budget::STK, rt::PadR(value(draft.steuerUG), 3));
        const PayeeChoice p = payeeOfBox(cBA, draft.empfangValue, draft.empfangText);
        put(fld::Budget::EAK, rt::PadR(p.eak, 3));
        put(fld::Budget::EAName, p.name);
    }
    return ok;
}

// Answers the record number of the new plan, or 0 when a check refused, the user said no or the
// row could not be stored. All checks and the question come before APPEND, so a refusal there
// leaves no empty row behind.
std::uint32_t BudgetPlanService::PB_HINZU()
{
    QString msg = TESTERLAUBT(ErlaubnisBudget);
    if (msg.isEmpty())
        msg = FEHLERTEST();
    if (!msg.isEmpty()) {
        warn(msg, gcAchtung);
        return 0;
    }
    const std::optional<Money> amount = checkedAmount();
    if (!amount)
        return 0;
    if (!ui::Dialogs::instance().question(m_owner, QStringLiteral("Soll der neue Planwert hinzugefügt werden?"),
                                          QStringLiteral("Planung hinzufügen")))
        return 0;
    const QString cBA = draft.kind;
    const QString cHG = rt::PadR(value(draft.hgruppe), 2);
    const QString cUG = rt::PadR(value(draft.ugruppe), 2);
    // succeed() compares this with the stored remark without trimming, so it is brought to exactly
    // 24 characters: "Miete" gets 19 blanks.
    const QString cBem = rt::PadR(draft.bemerkung, 24).left(24);

    table::DBSERVER& b = *goBudgetDB;
    if (!b.APPEND()) {
        warn(b.lastError(), gcAchtung);
        return 0;
    }
    const std::uint32_t nRec = b.RECNO();
    // BA has to be in the row before putPlan() runs, because that reads it back to choose the
    // fields. HG is written only here.
    if (!b.FIELDPUT(fld::Budget::BA, cBA) || !b.FIELDPUT(fld::Budget::HG, cHG)) {
        warn(b.lastError(), gcAchtung);
        b.discardChanges();
        return 0;
    }
    // The new row and the end of the plan it follows in one commit: a
    // refusal takes both back, and no two plans stay open side by side.
    if (!commitWhole(b, putPlan(nRec, *amount) && succeed(nRec, cBA, cHG, cUG, cBem)))
        return 0;
    remember(nRec);
    return nRec;
}

// Ends the open plan that the new one replaces. It needs the row already filled by putPlan(),
// since the place in the index depends on those fields. True also means that there was nothing to
// end; false comes only from a refused write.
bool BudgetPlanService::succeed(std::uint32_t nRec, const QString& cBA, const QString& cHG, const QString& cUG,
                                const QString& cBem)
{
    table::DBSERVER& b = *goBudgetDB;
    if (b.LASTREC() <= 1)
        return true;
    b.SETORDER(QStringLiteral("BAHGUGBeg"));
    b.GOTO(nRec);
    // Only the direct neighbour in the index is looked at. When the new row is the first one there
    // is no neighbour, which the tests for BOF and for the unchanged record number catch.
    b.SKIP(-1);
    if (b.BOF() || b.EoF() || b.RECNO() == nRec)
        return true;
    const QDate begin = b.FIELDGET(fld::Budget::Beginn).toDate();
    // A plan that begins on the same day cannot end the day before it begins.
    if (fieldText(b, fld::Budget::BA) != cBA || fieldText(b, fld::Budget::HG) != cHG
        || fieldText(b, fld::Budget::UG) != cUG || fieldText(b, fld::Budget::Bemerkung) != cBem
        || b.FIELDGET(fld::Budget::Ende).toDate().isValid() || begin == draft.beginn)
        return true;
    // The old plan ends the day before the new one begins: with a new beginning on 1 July it ends
    // on 30 June, so no day belongs to both.
    return b.FIELDPUT(fld::Budget::Ende, draft.beginn.addDays(-1));
}

QString BudgetPlanService::changedElsewhereText() { return kChangedElsewhere; }

// The list must keep pace with putPlan(): a field written there but absent here could be changed
// elsewhere without changedSinceLoaded() noticing.
QVariantList BudgetPlanService::storedFields(std::uint32_t recno) const
{
    // What putPlan() writes; BA and HG stay as added.
    return storedValues(*goBudgetDB, recno,
                        {fld::Budget::Beginn, fld::Budget::Ende, fld::Budget::PlanBetrag, fld::Budget::BuchBetrag,
                         fld::Budget::Auto, fld::Budget::ZP1, fld::Budget::ZP2, fld::Budget::ZP3, fld::Budget::HK,
                         fld::Budget::UG, fld::Budget::Bemerkung, fld::Budget::KTO, fld::Budget::Menge, fld::Budget::ME,
                         fld::Budget::STK, fld::Budget::EAK, fld::Budget::EAName});
}

void BudgetPlanService::remember(std::uint32_t recno)
{
    // The old values are dropped first, so a record number of 0 or one past the end leaves nothing
    // to compare.
    m_loadedRecno = 0;
    m_loaded.clear();
    if (!goBudgetDB || recno == 0 || recno > goBudgetDB->LASTREC())
        return;
    // Reading the fields may move the table, so the current record is noted and restored for
    // whoever is using it.
    const std::uint32_t keep = goBudgetDB->RECNO();
    m_loaded = storedFields(recno);
    m_loadedRecno = recno;
    goBudgetDB->GOTO(keep);
}

// The kept values are not renewed here. A further change of the same plan is refused again until
// remember() has been called for it.
bool BudgetPlanService::changedSinceLoaded()
{
    // Without a loaded form (or for another plan) there is nothing to compare.
    if (!goBudgetDB || m_loadedRecno == 0 || m_loadedRecno != draft.gridRecno
        || storedFields(m_loadedRecno) == m_loaded)
        return false;
    warn(kChangedElsewhere, gcAchtung);
    m_changedElsewhere = true;
    return true;
}

bool BudgetPlanService::PB_ANDERS()
{
    m_changedElsewhere = false;
    QString msg = TESTERLAUBT(ErlaubnisBudget);
    if (msg.isEmpty())
        msg = FEHLERTEST();
    if (msg.isEmpty() && draft.gridRecno == 0)
        msg = kNoRow;
    if (!msg.isEmpty()) {
        warn(msg, gcAchtung);
        return false;
    }
    // The comparison comes first and stops the line, so after its box SAVE_PLANDAT() is not
    // reached and the other change is not overwritten.
    if (changedSinceLoaded() || !SAVE_PLANDAT(draft.gridRecno))
        return false;
    // Without renewing the kept values, the next change would take this one for a change made
    // elsewhere.
    remember(draft.gridRecno);
    return true;
}

bool BudgetPlanService::PB_DELETE()
{
    QString msg = TESTERLAUBT(ErlaubnisBudget);
    if (msg.isEmpty() && draft.gridRecno == 0)
        msg = kNoRow;
    if (!msg.isEmpty()) {
        warn(msg, QStringLiteral("Achtung Fehler"));
        return false;
    }
    if (!ui::Dialogs::instance().question(m_owner, QStringLiteral("Planung wirklich löschen ?"),
                                          QStringLiteral("Planung löschen")))
        return false;
    if (!goBudgetDB || !goBudgetDB->GOTO(draft.gridRecno) || !goBudgetDB->DELETE()) {
        warn(goBudgetDB ? goBudgetDB->lastError() : kNoRow, QStringLiteral("Achtung Fehler"));
        return false;
    }
    return commitWhole(*goBudgetDB);
}

std::optional<QString> BudgetPlanService::PB_NEUME() { return storeNewUnit(m_owner, draft.me); }

// ---- the plan list ----

int BudgetPlanService::recordColumn(const QString& cBA) { return cBA == QLatin1String("U") ? 9 : 11; }

// Seeks the first plan of the kind, group or sub-account asked for and reads on in index order
// until a row no longer belongs to it.
PlanList BudgetPlanService::FILL_BBDATEN(const QString& cBA, PlanLevel level, const QString& cHG,
                                         const QString& cUG, bool current)
{
    PlanList list;
    const bool transfer = cBA == QLatin1String("U");
    const QString party = cBA == QLatin1String("A") ? QStringLiteral("Empfänger") : QStringLiteral("Absender");
    if (transfer)
        list.columns = {{QStringLiteral("vom_Finanzkonto"), QStringLiteral("C"), 22, 0},
                        {QStringLiteral("Beginn"), QStringLiteral("C"), 10, 0},
                        {QStringLiteral("Ende"), QStringLiteral("C"), 10, 0},
                        {QStringLiteral("Häufigkeit"), QStringLiteral("C"), 12, 0},
                        {QStringLiteral("Betrag"), QStringLiteral("N"), 10, 2},
                        {QStringLiteral("zum_Finanzkonto"), QStringLiteral("C"), 22, 0},
                        {QStringLiteral("Bemerkung"), QStringLiteral("C"), 24, 0},
                        {QStringLiteral("Auto"), QStringLiteral("C"), 5, 0},
                        {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
    else
        list.columns = {{QStringLiteral("Sachkonto_UG"), QStringLiteral("C"), 20, 0},
                        {QStringLiteral("Beginn"), QStringLiteral("C"), 10, 0},
                        {QStringLiteral("Ende"), QStringLiteral("C"), 10, 0},
                        {QStringLiteral("Häufigkeit"), QStringLiteral("C"), 12, 0},
                        {QStringLiteral("Betrag"), QStringLiteral("N"), 10, 2},
                        {QStringLiteral("Finanzkonto"), QStringLiteral("C"), 18, 0},
                        {party, QStringLiteral("C"), 16, 0},
                        {QStringLiteral("Steuerkonto"), QStringLiteral("C"), 16, 0},
                        {QStringLiteral("Bemerkung"), QStringLiteral("C"), 16, 0},
                        {QStringLiteral("Auto"), QStringLiteral("C"), 5, 0},
                        {QStringLiteral("DBSatz"), QStringLiteral("N"), 6, 0}};
    // The columns are set before this test, so that even without the table the caller gets a list
    // with its headings and no rows.
    if (!goBudgetDB)
        return list;

    // Looks up a name by key in the given index. A closed table, a blank key and a key not found
    // all give an empty cell, so a plan whose account was deleted is still listed.
    auto nameIn = [](table::DBSERVER* s, const char* tag, table::Field name, const QString& key) {
        if (!s || rt::Empty(key))
            return QString();
        s->SETORDER(QString::fromLatin1(tag));
        return s->SEEK(key) ? rt::Trim(fieldText(*s, name)) : QString();
    };
    if (goEmpfangDB)
        goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));

    // The group is padded to two characters so that a sub-account appended to it lands in its
    // place: "A", "1" and "02" seek "A1 02".
    const QString hg = rt::PadR(cHG, 2);
    QString key = cBA;
    if (level == PlanLevel::HG)
        key += hg;
    else if (level == PlanLevel::UG)
        key += hg + cUG;
    const QDate today = rt::Clock::instance().today();
    table::DBSERVER& b = *goBudgetDB;
    b.SETORDER(QStringLiteral("BAHGUGBeg"));
    // The result of SEEK needs no test of its own: at the end of the table or on a row of another
    // kind the loop does not start.
    for (b.SEEK(key); !b.EoF() && fieldText(b, fld::Budget::BA) == cBA; b.SKIP()) {
        const QString planHG = fieldText(b, fld::Budget::HG);
        const QString planUG = fieldText(b, fld::Budget::UG);
        // Rows of one group stand together in this index, so the first foreign one ends the walk.
        // Both sides are trimmed because the stored value may carry blanks that the argument
        // lacks.
        if (level != PlanLevel::BA && rt::Trim(planHG) != rt::Trim(cHG))
            break;
        if (level == PlanLevel::UG && rt::Trim(planUG) != rt::Trim(cUG))
            break;
        const QDate ende = b.FIELDGET(fld::Budget::Ende).toDate();
        // A plan that ends today already counts as finished, while one ending tomorrow or without
        // an end is kept. The walk goes on, because a later plan of the same account may still
        // run.
        if (current && ende.isValid() && !(ende > today))
            continue;
        const QString kto = fieldText(b, fld::Budget::KTO);
        QVariantList row;
        row << (transfer ? nameIn(goFinUGDB.get(), "FinHGUG", fld::FinUG::Benennung, planHG.left(1) + planUG)
                         : nameIn(goUGDB.get(), "SaUG", fld::UGDB::Benennung, cBA + planHG + planUG))
            << b.FIELDGET(fld::Budget::Beginn).toDate() << (ende.isValid() ? rt::DTOC(ende) : QStringLiteral("unklar"))
            << LESE_HK(fieldText(b, fld::Budget::HK)) << b.fieldMoney(b.FIELDPOS(fld::Budget::PlanBetrag)).toDouble()
            << nameIn(goFinUGDB.get(), "FinHGUG", fld::FinUG::Benennung, kto);
        // These two cells exist only outside transfers, matching the columns above: six cells
        // before and three after make 9 for a transfer, and 11 with these two.
        if (!transfer)
        {
            const QString stk = fieldText(b, fld::Budget::STK);
            row << rt::Trim(fieldText(b, fld::Budget::EAName))
                << nameIn(goSteuerUGDB.get(), "StUG", fld::StUG::Benennung, rt::Empty(stk) ? QString() : cBA + stk);
        }
        // The record number goes last, at the position recordColumn() names counted from 1, so
        // that a chosen line leads back to its plan.
        row << rt::Trim(fieldText(b, fld::Budget::Bemerkung))
            << (b.FIELDGET(fld::Budget::Auto).toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein"))
            << double(b.RECNO());
        list.rows << row;
    }
    return list;
}
