/*
 * Adds payees, remarks and units of measure to their tables after asking the user, and finds the
 * key of a payee shown in an input box. Each of the three adding functions brings its text to the
 * fixed field width, collects the first reason to refuse, asks for confirmation, takes a record
 * and commits it. They work on the global servers and change their order and position, so a caller
 * cannot rely on its place there. Failure or a declined question comes back as "000", 0 or no
 * value.
 */
#include "core/neuanlage.h"

#include "core/recordreuse.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "framework/testerlaubt.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "framework/storefields.h"

namespace {

QString text(table::DBSERVER& s, table::Field f) { return s.FIELDGET(f).toString(); }

QString alreadyUsed()
{
    return gcBereitsVerwendet.isEmpty() ? QStringLiteral("wurde bereits verwendet") : gcBereitsVerwendet;
}

} // namespace

// Answers the payee's three-digit key, or "000" when it was refused, declined or not stored. The
// tests run in a chain in which the first refusal wins, and the servers are tested for null before
// the duplicate search uses them. The payee is committed before its assignment to HG and UG is
// written, so a failed assignment does not change the answer.
QString EMPABSNEU(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cName,
                  const std::function<void()>& confirmed)
{
    const QString none = QStringLiteral("000");
    const QString ba = rt::PadR(cBA, 1).left(1);
    const QString name = rt::PadR(cName, 20).left(20);
    const QString party = ba == QLatin1String("A") ? QStringLiteral("Empfänger ") : QStringLiteral("Absender ");
    const QString title = party + QStringLiteral("hinzufügen");

    QString refusal = TESTERLAUBT(ErlaubnisRuecksicherung);
    if (refusal.isEmpty() && rt::Empty(name))
        refusal = QStringLiteral("Es wurde kein ") + party + QStringLiteral(" erfasst.");
    // All spaces are removed first, so the reserved name is caught however it is spaced, padding
    // included.
    if (refusal.isEmpty() && QString(name).remove(QLatin1Char(' ')) == QLatin1String("ohneZuordnung"))
        refusal = QStringLiteral("Die Benennung ohne Zuordnung ist nicht zulässig!");
    if (refusal.isEmpty() && (!goEmpfangDB || !goEmpZuordDB))
        refusal = QStringLiteral("Hinzufügen nicht möglich!");
    if (refusal.isEmpty()) {
        goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
        // Names are compared within one kind only: the walk starts at the first payee of ba and
        // stops when BA changes. The same name may therefore exist once as a recipient and once as
        // a sender.
        for (goEmpfangDB->SEEK(ba); !goEmpfangDB->EoF() && text(*goEmpfangDB, fld::Empf::BA) == ba; goEmpfangDB->SKIP())
            if (text(*goEmpfangDB, fld::Empf::Benennung) == name) {
                refusal = QStringLiteral("Die Benennung ") + name + QStringLiteral("\r\n") + alreadyUsed();
                break;
            }
    }

    QString key = none;
    if (refusal.isEmpty()) {
        if (!ui::Dialogs::instance().question(nullptr, party + name + QStringLiteral("\r\nwirklich hinzufügen ?"), title))
            return none;
        // Runs after the user's yes and before anything is written; a refusal or a no never gets
        // here.
        if (confirmed)
            confirmed();
        // A deleted payee of the kind comes back with its key.
        const std::uint32_t free = firstDeletedBy(
            *goEmpfangDB, [] { return text(*goEmpfangDB, fld::Empf::EAK); },
            [&] { return text(*goEmpfangDB, fld::Empf::BA) == ba; });
        // A free of 0 means there is nothing to bring back. If the record cannot be reached or
        // recalled, the payee gets a new key below instead. A recalled record keeps its EAK, while
        // its name is overwritten.
        if (free != 0 && goEmpfangDB->GOTO(free) && goEmpfangDB->RECALL()) {
            key = text(*goEmpfangDB, fld::Empf::EAK);
        } else {
            goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
            QString next = QStringLiteral("001");
            // BAEAK sorts by key within a kind, so the last payee of ba holds the highest one:
            // "041" leads to "042", and a kind without payees starts at "001". After 999 next
            // becomes "000", nothing is appended and the refusal follows.
            if (goEmpfangDB->SEEK(ba, false, true)) {
                const int highest = text(*goEmpfangDB, fld::Empf::EAK).toInt();
                next = highest < 999 ? QString::number(highest + 1).rightJustified(3, QLatin1Char('0')) : none;
            }
            if (next != none && goEmpfangDB->APPEND())
                key = next;
        }
        if (key == none)
            refusal = QStringLiteral("Es können nur 999 ") + party + QStringLiteral(" erstellt werden");
    }
    if (!refusal.isEmpty()) {
        ui::Dialogs::instance().warning(nullptr, refusal + QStringLiteral("\r\n\r\nHinzufügen ist nicht möglich!"), gcAchtung);
        return none;
    }
    // Nothing may stay pending on the shared server when a field is refused, so the changes are
    // dropped before leaving.
    if (!storeFields(*goEmpfangDB, {{fld::Empf::BA, ba}, {fld::Empf::EAK, key}, {fld::Empf::Benennung, name}})) {
        goEmpfangDB->discardChanges();
        return none;
    }
    if (!commitWhole(*goEmpfangDB))
        return none;
    const QString hg = rt::PadR(cHG, 2).left(2), ug = rt::PadR(cUG, 2).left(2);
    goEmpZuordDB->SETORDER(QStringLiteral("BAEAKHGUG"));
    // A payee that comes back may still have its old assignment.
    if (!goEmpZuordDB->SEEK(ba + key + hg + ug) && goEmpZuordDB->APPEND()) {
        // A refused assignment is told and its blank row taken back; the payee itself is stored.
        if (!storeFields(*goEmpZuordDB,
                         {{fld::EmpZu::BA, ba}, {fld::EmpZu::EAK, key}, {fld::EmpZu::HG, hg}, {fld::EmpZu::UG, ug}}))
            (void)goEmpZuordDB->DELETE();
    }
    (void)commitWhole(*goEmpZuordDB);
    goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
    return key;
}

// Answers the record number of the stored remark, or 0. Remarks carry no key of their own, so a
// recalled record has all four fields overwritten and may come from any kind.
std::uint32_t BEMERKUNGNEU(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cText)
{
    const QString bemerkung = rt::PadR(cText, 24).left(24);
    const QString ba = rt::Trim(cBA).left(1);
    QString refusal = TESTERLAUBT(ErlaubnisRuecksicherung);
    if (refusal.isEmpty() && (ba.isEmpty() || !goBemerkDB))
        refusal = QStringLiteral("Hinzufügen nicht möglich!");
    if (refusal.isEmpty() && rt::Empty(bemerkung))
        refusal = QStringLiteral("Es wurde keine Bemerkung im Eingabefeld eingetragen!");
    if (refusal.isEmpty()) {
        goBemerkDB->SETORDER(QStringLiteral("BemerkBA"));
        // The search key is the 24 characters of text plus the kind. A remark already stored for
        // this kind is refused even under another HG and UG, but the same text may be added for
        // the other kind.
        if (goBemerkDB->SEEK(bemerkung + ba))
            refusal = QStringLiteral("Die Bemerkung ") + bemerkung + QStringLiteral("\r\nwurde bereits gespeichert!");
    }
    if (!refusal.isEmpty()) {
        ui::Dialogs::instance().warning(nullptr, refusal, gcAchtung);
        return 0;
    }
    std::uint32_t recno = 0;
    if (ui::Dialogs::instance().question(nullptr,
                                         QStringLiteral("Neue Bemerkung : ") + bemerkung
                                             + QStringLiteral("\r\nwirklich hinzufügen ?"),
                                         QStringLiteral("Bemerkung hinzufügen"))) {
        const std::uint32_t free = firstDeletedBy(*goBemerkDB, [] {
            return text(*goBemerkDB, fld::Bemerk::Benennung) + text(*goBemerkDB, fld::Bemerk::BA)
                   + text(*goBemerkDB, fld::Bemerk::HG) + text(*goBemerkDB, fld::Bemerk::UG);
        });
        if (free != 0 && goBemerkDB->GOTO(free) && goBemerkDB->RECALL())
            recno = free;
        else if (goBemerkDB->APPEND())
            recno = goBemerkDB->RECNO();
        if (recno != 0) {
            if (!storeFields(*goBemerkDB, {{fld::Bemerk::Benennung, bemerkung},
                                           {fld::Bemerk::BA, ba},
                                           {fld::Bemerk::HG, rt::PadR(cHG, 2).left(2)},
                                           {fld::Bemerk::UG, rt::PadR(cUG, 2).left(2)}})) {
                goBemerkDB->discardChanges();
                return 0;
            }
        }
    }
    // This also runs after a declined question, when recno is 0 already. A number is handed out
    // only once the commit has gone through.
    if (!commitWhole(*goBemerkDB))
        recno = 0;
    goBemerkDB->SETORDER(QStringLiteral("BemerkBA"));
    return recno;
}

// The name is padded to its full 20 characters so that a short name does not match a longer one
// beginning the same way. An empty answer means no server or no such payee.
QString payeeKeyByName(const QString& cBA, const QString& name)
{
    if (!goEmpfangDB)
        return {};
    goEmpfangDB->SETORDER(QStringLiteral("BABenenn"));
    if (goEmpfangDB->SEEK(cBA.left(1) + rt::PadR(name, 20).left(20)))
        return text(*goEmpfangDB, fld::Empf::EAK);
    return {};
}

PayeeChoice payeeOfBox(const QString& cBA, const QString& value, const QString& typed)
{
    const QString ba = cBA.left(1);
    const QString key = rt::AllTrim(value);
    if (goEmpfangDB && !key.isEmpty()) {
        goEmpfangDB->SETORDER(QStringLiteral("BAEAK"));
        // The key counts only while it still names the payee the box shows:
        // a payee deleted meanwhile may have passed its key on to another.
        if (goEmpfangDB->SEEK(ba + rt::PadR(key, 3))
            && text(*goEmpfangDB, fld::Empf::Benennung) == rt::PadR(typed, 20).left(20))
            return {rt::PadR(key, 3), text(*goEmpfangDB, fld::Empf::Benennung)};
    }
    // Falls back on the typed name: if the box holds "042" for a name that this key no longer
    // carries, the name is looked up afresh. The key stays empty when the name is unknown too.
    return {payeeKeyByName(ba, typed), rt::AllTrim(typed)};
}

// Answers the unit padded to eight characters, as it was stored, or no value when it was refused,
// declined or not written.
std::optional<QString> storeNewUnit(QWidget* owner, const QString& typed)
{
    auto& dialogs = ui::Dialogs::instance();
    // The fourth character of gcErlaubnis grants this right; a shorter string yields an empty text
    // here and is refused as well.
    if (gcErlaubnis.mid(3, 1) != QLatin1String("1")) {
        dialogs.warning(owner, QStringLiteral("Sie haben zum Hinzufügen von Mengeneinheiten\r\nkeine Berechtigung"),
                        QStringLiteral("Achtung"));
        return std::nullopt;
    }
    const QString unit = rt::PadR(rt::LTrim(typed), 8).left(8);
    QString refusal;
    // The comparison needs the padding made above: "ohne" counts as no entry, just like a blank
    // box.
    if (rt::Empty(unit) || unit == QLatin1String("ohne    "))
        refusal = QStringLiteral("Es wurde keine Mengeneinheit \r\nim Eingabefeld eingetragen");
    else if (!goMeDB)
        refusal = QStringLiteral("Hinzufügen nicht möglich!");
    else {
        goMeDB->SETORDER(QStringLiteral("ME"));
        if (goMeDB->SEEK(unit))
            refusal = QStringLiteral("Die Mengeneinheit ") + unit + QStringLiteral("\r\n wurde bereits gespeichert");
    }
    if (!refusal.isEmpty()) {
        dialogs.warning(owner, refusal, QStringLiteral("Mengeneinheit Neu"));
        return std::nullopt;
    }
    if (!dialogs.question(owner, QStringLiteral("Neue Mengeneinheit : ") + unit + QStringLiteral("\r\nwirklich hinzufügen ?"),
                          QStringLiteral("Mengeneinheit hinzufügen")))
        return std::nullopt;
    if (!goMeDB->APPEND())
        return std::nullopt;
    // The field is written while the arguments are evaluated, so commitWhole starts with the
    // result of that write.
    if (!commitWhole(*goMeDB, goMeDB->FIELDPUT(fld::MEDB::ME, unit)))
        return std::nullopt;
    return unit;
}
