/*
 * Reads the shared lookup tables and turns their rows into combo-box entries. The typical filler
 * sets an index order, seeks a key prefix padded to the stored field widths, walks on while the
 * rows still carry that prefix and collects the trimmed name with the stored code. Fixed entries
 * such as "alle" or a blank one are put in front after the walk, and bindCombo then loads the
 * finished list into the box. The shared servers are left in the order and at the row the filler
 * last used, so code that needs its own order or position there must set it again afterwards.
 */
#include "core/fillers.h"

#include "core/codetexte.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "platform/rt/clock.h"
#include "platform/rt/strings.h"

#include <QComboBox>
#include <functional>

namespace {

// Returns the field untrimmed: comparisons with padded keys need it that way, and the callers trim
// it themselves where it is shown.
QString text(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toString(); }

// Walks `s` from the first key with `prefix` on while `same` holds.
template <class Same, class Each>
void walk(table::DBSERVER& s, const QString& prefix, Same same, Each each)
{
    // A prefix without a match visits nothing, so the list just stays empty.
    if (!s.SEEK(prefix))
        return;
    // `same` reads the current row, which is why the end of the table is tested first. `each` may
    // seek in other tables but must not move `s` or change its order, because SKIP carries on from
    // the current row.
    for (; !s.EoF() && same(); s.SKIP())
        each();
}

// Works on its own copy of the list and prepends, so the extra entry stands first whatever order
// the walk used.
ComboList withTop(ComboList list, const QString& text, const QString& value)
{
    list.entries.prepend({text, value});
    return list;
}

} // namespace

void bindCombo(QComboBox* combo, const ComboList& list)
{
    if (!combo)
        return;
    combo->clear();
    for (const ComboEntry& e : list.entries)
        combo->addItem(e.text, e.value);
    // findData gives -1 for a value that is not in the list, which leaves the box without a
    // selection. An empty list needs -1 as well, since index 0 would not exist.
    if (list.selectValue)
        combo->setCurrentIndex(combo->findData(list.value));
    else
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

// Goes by the selected index alone; in an editable box a text typed over the entry goes unnoticed
// here, and chosenValue is the one to use.
QString comboValue(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return {};
    return combo->currentData().toString();
}

QString chosenValue(const QComboBox* combo)
{
    // With the entry "Miete" selected and edited to "Miete Mai", the index still points to "Miete"
    // but the two texts differ, so the result is empty.
    if (!combo || combo->currentIndex() < 0 || combo->itemText(combo->currentIndex()) != combo->currentText())
        return {};
    return combo->currentData().toString();
}

namespace fillers {

// Lists the main groups of one kind. With lKfz, groups that belong to a vehicle already sold are
// left out, except the group cHGKeep, so that an existing booking can still show its own group.
ComboList hGruppe(const QString& cBA, bool lAlle, bool lKfz, const QString& cHGKeep)
{
    ComboList list;
    if (goHGDB) {
        goHGDB->SETORDER(QStringLiteral("SaHG"));
        const QString ba = rt::PadR(cBA, 1);
        const QDate today = rt::Today();
        walk(*goHGDB, ba, [&] { return text(*goHGDB, fld::HGDB::BA) == ba; }, [&] {
            const QString hg = text(*goHGDB, fld::HGDB::HG);
            // A group without a row in the vehicle table is an ordinary one and stays in the list.
            if (lKfz && goKfzDB) {
                goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
                if (goKfzDB->SEEK(hg)) {
                    // No sale date means the vehicle is still there. On 10 May a sale dated 10 May
                    // drops the group, while one dated 11 May keeps it. The return below ends only
                    // the handling of this row; the walk goes on with the next group.
                    const QDate sold = goKfzDB->FIELDGET(fld::KFZDB::VerkDatum).toDate();
                    // Groups of vehicles sold by today only for a booking that already has them.
                    if (sold.isValid() && hg != cHGKeep && !(today < sold))
                        return;
                }
            }
            list.entries << ComboEntry{rt::Trim(text(*goHGDB, fld::HGDB::Benennung)), hg};
        });
    }
    return lAlle ? withTop(list, QStringLiteral("alle"), QString()) : list;
}

ComboList uGruppe(const QString& cBA, const QString& cHG, bool lAlle)
{
    ComboList list;
    if (goUGDB) {
        goUGDB->SETORDER(QStringLiteral("SaUG"));
        // The seek key and the comparison must use the same widths: kind "A" and group "5" give
        // "A5 ", which is what the two stored fields yield when joined.
        const QString key = rt::PadR(cBA, 1) + rt::PadR(cHG, 2);
        walk(*goUGDB, key, [&] { return text(*goUGDB, fld::UGDB::BA) + text(*goUGDB, fld::UGDB::HG) == key; },
             [&] {
                 list.entries << ComboEntry{rt::Trim(text(*goUGDB, fld::UGDB::Benennung)), text(*goUGDB, fld::UGDB::UG)};
             });
    }
    return lAlle ? withTop(list, QStringLiteral("alle"), QString()) : list;
}

ComboList bemerk(const QString& cBA, const QString& cHG, const QString& cUG)
{
    ComboList list;
    if (goBemerkDB) {
        goBemerkDB->SETORDER(QStringLiteral("BAHGUGBem"));
        const QString key = rt::PadR(cBA, 1) + rt::PadR(cHG, 2) + rt::PadR(cUG, 2);
        walk(*goBemerkDB, key,
             [&] {
                 return text(*goBemerkDB, fld::Bemerk::BA) + text(*goBemerkDB, fld::Bemerk::HG)
                            + text(*goBemerkDB, fld::Bemerk::UG)
                        == key;
             },
             [&] {
                 // The trimmed remark serves as text and value alike, so what the box returns is
                 // the remark itself and not a code.
                 const QString t = rt::Trim(text(*goBemerkDB, fld::Bemerk::Benennung));
                 list.entries << ComboEntry{t, t};
             });
    }
    list = withTop(list, QString(), QString());
    // Set after the blank entry is in place: the selection then looks for that entry by its value
    // instead of relying on its position.
    list.selectValue = true;
    return list;
}

// Sets no order itself, so the order active on the server has to sort by kind for the seek and the
// walk to find all rows together.
ComboList steuerHG(const QString& cBA)
{
    ComboList list;
    if (goSteuerHGDB) {
        const QString ba = rt::PadR(cBA, 1);
        walk(*goSteuerHGDB, ba, [&] { return text(*goSteuerHGDB, fld::StHG::BA) == ba; },
             [&] {
                 list.entries << ComboEntry{rt::Trim(text(*goSteuerHGDB, fld::StHG::Benennung)),
                                            text(*goSteuerHGDB, fld::StHG::HG)};
             });
    }
    // The value is three blanks, not an empty text, so a caller can tell this entry from a box
    // where nothing is selected.
    return withTop(list, QStringLiteral("ohne Zuordnung"), QStringLiteral("   "));
}

ComboList steuerUG(const QString& cBA, const QString& cHG, bool lAlle)
{
    ComboList list;
    if (goSteuerUGDB) {
        // The tax group takes one character in the key, unlike the two of a main group. As in
        // steuerHG, the active order must already fit this key.
        const QString key = rt::PadR(cBA, 1) + rt::PadR(cHG, 1);
        walk(*goSteuerUGDB, key,
             [&] { return text(*goSteuerUGDB, fld::StUG::BA) + text(*goSteuerUGDB, fld::StUG::HG) == key; },
             [&] {
                 // The value joins group and subgroup, whereas uGruppe stores the subgroup alone;
                 // a caller must not put the group in front again.
                 list.entries << ComboEntry{rt::Trim(text(*goSteuerUGDB, fld::StUG::Benennung)),
                                            text(*goSteuerUGDB, fld::StUG::HG) + text(*goSteuerUGDB, fld::StUG::UG)};
             });
    }
    return lAlle ? withTop(list, QStringLiteral("alle"), QString()) : list;
}

namespace {

// The payees of kind `cBA` by name that `takes` accepts by kind and key,
// below the blank entry.
ComboList payees(const QString& cBA, const std::function<bool(const QString& ba, const QString& eak)>& takes)
{
    ComboList list;
    if (goEmpfangDB) {
        goEmpfangDB->SETORDER(QStringLiteral("BABenenn"));
        const QString ba = rt::PadR(cBA, 1);
        // `takes` is asked once per payee during the walk. It may seek in the assignment table but
        // must leave goEmpfangDB where it stands.
        walk(*goEmpfangDB, ba, [&] { return text(*goEmpfangDB, fld::Empf::BA) == ba; }, [&] {
            const QString eak = text(*goEmpfangDB, fld::Empf::EAK);
            if (takes(ba, eak))
                list.entries << ComboEntry{rt::Trim(text(*goEmpfangDB, fld::Empf::Benennung)), eak};
        });
    }
    return withTop(list, QString(), QStringLiteral("   "));
}

} // namespace

// Offers the payees that have an assignment to the category, plus the payee cEAK, which stays
// selectable for its booking even if no assignment exists.
ComboList empfang(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cEAK)
{
    // Set once before the walk, because the test below seeks in this table for payee after payee.
    if (goEmpfangDB && goEmpZuordDB)
        goEmpZuordDB->SETORDER(QStringLiteral("BAEAKHGUG"));
    // An empty sub-account matches every assignment within the group.
    const QString category = rt::PadR(cHG, 2) + rt::Trim(cUG);
    return payees(cBA, [&](const QString& ba, const QString& eak) {
        // The code is padded to three characters to match the stored one. The blank check keeps an
        // unset cEAK from matching a payee row whose code is blank.
        const bool current = !rt::Empty(cEAK) && eak == rt::PadR(cEAK, 3);
        return current || (goEmpZuordDB && goEmpZuordDB->SEEK(ba + eak + category));
    });
}

ComboList empfangAll(const QString& cBA)
{
    return payees(cBA, [](const QString&, const QString&) { return true; });
}

// Lists each remark text of the kind once, although the table holds a row per category. This needs
// an order in which equal texts stand together.
ComboList bemerkAll(const QString& cBA)
{
    ComboList list;
    if (goBemerkDB) {
        goBemerkDB->SETORDER(QStringLiteral("BemerkBA"));
        const QString ba = rt::PadR(cBA, 1);
        goBemerkDB->GOTOP();
        while (!goBemerkDB->EoF()) {
            // Rows of another kind are passed one at a time, since the next row may hold the same
            // text for the wanted kind.
            if (text(*goBemerkDB, fld::Bemerk::BA) != ba) {
                goBemerkDB->SKIP();
                continue;
            }
            const QString stored = text(*goBemerkDB, fld::Bemerk::Benennung);
            const QString t = rt::Trim(stored);
            list.entries << ComboEntry{t, t};
            // Skips the remaining rows of this text, whatever their kind or category: "Miete"
            // stored for three categories gives one entry. The untrimmed text is compared, as it
            // was read.
            while (!goBemerkDB->EoF() && text(*goBemerkDB, fld::Bemerk::Benennung) == stored)
                goBemerkDB->SKIP();
        }
    }
    return withTop(list, QString(), QString());
}

ComboList finHG(bool lErster, const QString& cText)
{
    ComboList list;
    if (goFinHGDB)
        for (goFinHGDB->GOTOP(); !goFinHGDB->EoF(); goFinHGDB->SKIP())
            list.entries << ComboEntry{rt::Trim(text(*goFinHGDB, fld::FinHG::Benennung)),
                                       text(*goFinHGDB, fld::FinHG::HG)};
    // cText replaces only what is shown; the value stays one blank, the width of an account group.
    if (lErster)
        return withTop(list, cText.isEmpty() ? QStringLiteral("ohne Zuordnung") : cText, QStringLiteral(" "));
    return list;
}

ComboList finUG(const QString& cHG, const QString& cKTO)
{
    ComboList list;
    if (goFinUGDB) {
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        const QString hg = rt::PadR(cHG, 1);
        const QDate today = rt::Today();
        walk(*goFinUGDB, hg, [&] { return text(*goFinUGDB, fld::FinUG::HG) == hg; }, [&] {
            // Group and sub-account together form the three-character account number, which is
            // also the form cKTO must have to be recognised.
            const QString kto = text(*goFinUGDB, fld::FinUG::HG) + text(*goFinUGDB, fld::FinUG::UG);
            // Without a lock date the account is open. An account locked from 1 June is still
            // offered on 31 May and is left out from 1 June on.
            const QDate locked = goFinUGDB->FIELDGET(fld::FinUG::SperrDatum).toDate();
            // Closed accounts only for a booking that already uses them.
            if (!locked.isValid() || today < locked || kto == cKTO)
                list.entries << ComboEntry{rt::Trim(text(*goFinUGDB, fld::FinUG::Benennung)), kto};
        });
    }
    return list;
}

ComboList belegart(bool lAlle)
{
    ComboList list;
    list.entries << ComboEntry{lAlle ? QStringLiteral("alle Belege") : QStringLiteral("kein Beleg"), QStringLiteral(" ")};
    for (const CodeText& t : voucherTypes())
        list.entries << ComboEntry{t.text, t.code};
    return list;
}

} // namespace fillers

// The FILL_ functions from here to FILL_BELEGART only join a list builder with bindCombo; a change
// to what is offered belongs in the builder.
void FILL_HGRUPPE(QComboBox* c, const QString& cBA, bool lAlle, bool lKfz, const QString& cHGKeep)
{
    bindCombo(c, fillers::hGruppe(cBA, lAlle, lKfz, cHGKeep));
}
void FILL_UGRUPPE(QComboBox* c, const QString& cBA, const QString& cHG, bool lAlle)
{
    bindCombo(c, fillers::uGruppe(cBA, cHG, lAlle));
}
void FILL_BEMERK(QComboBox* c, const QString& cBA, const QString& cHG, const QString& cUG)
{
    bindCombo(c, fillers::bemerk(cBA, cHG, cUG));
}
void FILL_STEUERHG(QComboBox* c, const QString& cBA) { bindCombo(c, fillers::steuerHG(cBA)); }
void FILL_STEUERUG(QComboBox* c, const QString& cBA, const QString& cHG, bool lAlle)
{
    bindCombo(c, fillers::steuerUG(cBA, cHG, lAlle));
}
void FILL_EMPFANG(QComboBox* c, const QString& cBA, const QString& cHG, const QString& cUG, const QString& cEAK)
{
    bindCombo(c, fillers::empfang(cBA, cHG, cUG, cEAK));
}
void FILL_EMPFANGALL(QComboBox* c, const QString& cBA) { bindCombo(c, fillers::empfangAll(cBA)); }
void FILL_BEMERKALL(QComboBox* c, const QString& cBA) { bindCombo(c, fillers::bemerkAll(cBA)); }
void FILL_FINHG(QComboBox* c, bool lErster, const QString& cText) { bindCombo(c, fillers::finHG(lErster, cText)); }
void FILL_FINUG(QComboBox* c, const QString& cHG, const QString& cKTO) { bindCombo(c, fillers::finUG(cHG, cKTO)); }
void FILL_BELEGART(QComboBox* c, bool lAlle) { bindCombo(c, fillers::belegart(lAlle)); }

// Fills the box directly instead of through bindCombo, because a unit missing from the list must
// still appear as text. `combo` must not be null here.
void FILL_ME(QComboBox* combo, const std::optional<QString>& cME)
{
    combo->clear();
    if (goMeDB) {
        goMeDB->SETORDER(QStringLiteral("ME"));
        for (goMeDB->GOTOP(); !goMeDB->EoF(); goMeDB->SKIP()) {
            // Padded to eight characters as the value, so cME is found only when it comes padded
            // the same way; "kg" without its blanks would be treated as typed text.
            const QString me = rt::PadR(text(*goMeDB, fld::MEDB::ME), 8);
            combo->addItem(me, me);
        }
    }
    // Inserted after the units and before the selection is made, since the insertion shifts the
    // index of the other entries.
    combo->insertItem(0, QString(), QString());
    if (cME) {
        // Selecting -1 clears the edit line, so the text of an unknown unit has to be set after
        // the index, not before.
        const int i = combo->findData(*cME);
        combo->setCurrentIndex(i);
        if (i < 0)
            combo->setEditText(*cME);
    } else {
        combo->setCurrentIndex(0);
    }
}
