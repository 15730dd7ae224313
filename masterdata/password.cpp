/*
 * Lets the current user set, change or drop the login password kept in the user table.
 * FILL_PASSWORT loads the record and decides which controls start enabled; the two input handlers
 * then move m_view between its states, and PB_SAVEPASSWORT acts on the state they leave, so the
 * fill must come first. Reads and writes of the record follow a fresh seekUser, which positions
 * the shared goNutzerDB.
 */
#include "masterdata/password.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/usercrypt.h"
#include "framework/globals.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "framework/storefields.h"

namespace masterdata {

namespace {

// What the edit lets through: letters upper case, at most the field width.
QString typed(const QString& text)
{
    // Current, new and repeated password all pass through here, so "abc" and "ABC" compare equal.
    return rt::Trim(text.left(kPasswordMaxLength).toUpper());
}

} // namespace

PasswordSection::PasswordSection(QWidget* owner) : m_owner(owner) {}

bool PasswordSection::seekUser()
{
    // An unopened table, an empty number and user "00" all count as no user.
    if (!goNutzerDB || gcNutzerNr.isEmpty() || gcNutzerNr == QLatin1String("00"))
        return false;
    goNutzerDB->SETORDER(QStringLiteral("NutzerNr"));
    // The key is enciphered to match the stored numbers; a hit leaves the table on the record that
    // callers read and write.
    return goNutzerDB->SEEK(data::encipher(gcNutzerNr));
}

void PasswordSection::FILL_PASSWORT()
{
    m_view = PasswordView{};
    const bool found = seekUser();
    if (found)
        m_view.loginName = data::decipher(goNutzerDB->FIELDGET(fld::Nutzer::LoginName).toString());
    // Testing found first keeps the field from being read when no record was hit.
    const bool noPassword = !found || data::isNoPasswordMarker(goNutzerDB->FIELDGET(fld::Nutzer::PassWort).toString());
    // Without users there is no record to write.
    m_view.sectionEnabled = found;
    m_view.checked = !noPassword;
    // An existing password keeps the box locked until currentPasswordChanged has seen the right
    // one.
    m_view.checkEnabled = found && noPassword;
    m_view.currentEnabled = found && !noPassword;
    m_view.newEnabled = false;
    showLocked(!noPassword);
}

void PasswordSection::currentPasswordChanged(const QString& text)
{
    if (!m_view.currentEnabled || rt::Empty(text) || !seekUser())
        return;
    const QString storedValue = goNutzerDB->FIELDGET(fld::Nutzer::PassWort).toString();
    if (data::isNoPasswordMarker(storedValue) || !data::verifyPassword(typed(text), storedValue)) {
        showLocked(true);
        return;
    }
    m_view.checkEnabled = true;
    showLocked(false);
    // Further edits now end at the first check above, so the section stays unlocked.
    m_view.currentEnabled = false;
    m_view.newEnabled = true;
    m_view.focusNew = true;
}

void PasswordSection::checkBoxClicked(bool ticked)
{
    if (!m_view.sectionEnabled || !m_view.checkEnabled)
        return;
    m_view.checked = ticked;
    m_view.newEnabled = ticked;
    m_view.focusNew = ticked;
    showLocked(ticked);
}

bool PasswordSection::PB_SAVEPASSWORT(const QString& current, const QString& newPassword, const QString& confirmation)
{
    if (!m_view.sectionEnabled || !seekUser())
        return false;
    const QString storedValue = goNutzerDB->FIELDGET(fld::Nutzer::PassWort).toString();
    const bool hasPassword = !data::isNoPasswordMarker(storedValue);

    // An unticked box means removal; with no password stored there is nothing to write.
    if (!m_view.checked) {
        if (!hasPassword)
            return false;
        if (!storeFields(*goNutzerDB, {{fld::Nutzer::PassWort, data::storedPassword(QString())}})
            || !commitWhole(*goNutzerDB))
            return {};
        return true;
    }

    QString message;
    if (hasPassword && !data::verifyPassword(typed(current), storedValue)) {
        // An empty current password ends the save without a message; only a wrong entry gets the
        // warning.
        if (rt::Empty(current))
            return false;
        message = QStringLiteral("Falsches Paßwort eingegeben!");
    }
    const QString neu = typed(newPassword);
    // Each later check needs an empty message, so the first failure is the one shown.
    if (message.isEmpty() && rt::Empty(neu))
        message = QStringLiteral("Neues Paßwort muß eingegeben werden!");
    if (message.isEmpty() && neu != typed(confirmation))
        message = QStringLiteral("Paßwörter stimmen nicht überein!");
    if (!message.isEmpty()) {
        ui::Dialogs::instance().info(m_owner, message, gcAchtung);
        return false;
    }
    // The commit runs only after the field was stored; the empty braces yield false.
    if (!storeFields(*goNutzerDB, {{fld::Nutzer::PassWort, data::storedPassword(neu)}}) || !commitWhole(*goNutzerDB))
        return {};
    return true;
}

} // namespace masterdata
