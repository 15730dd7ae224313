/*
 * Keeps an in-memory list of users in step with the shared user table and adds, changes or deletes
 * records on request. A handler tests the caller's right and the input, puts a question, writes
 * and commits; adding and changing then rebuild the list from the table, while deleting takes out
 * just the one row. Number, login name and rights are stored enciphered, so a comparison either
 * enciphers the wanted value or deciphers the stored one. The helpers that walk the table move its
 * one cursor, so a caller has to go back to its record before reading or writing it.
 */
#include "masterdata/users.h"

#include "core/recordreuse.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/usercrypt.h"
#include "framework/globals.h"
#include "framework/testerlaubt.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"
#include "platform/ui/dialogs.h"
#include "framework/storefields.h"

namespace masterdata {

namespace {

// Index order for SEEK by user number; the key sought must be enciphered like the stored number.
const QString kOrder = QStringLiteral("NutzerNr");

ui::Dialogs& boxes() { return ui::Dialogs::instance(); }

// Trimmed but still enciphered, so the result compares directly with a freshly enciphered name.
QString stored(table::DBSERVER& users, table::Field field)
{
    return rt::Trim(users.FIELDGET(field).toString());
}

} // namespace

QString userGroupHeading()
{
    return QStringLiteral("Nutzerdaten");
}

UserService::UserService(QWidget* owner) : m_owner(owner) {}

// The position is the right: first and last ticked gives "100001". storedRights reads the text
// back by the same positions, so the order must not change.
QString UserService::rightsText(const std::array<bool, 6>& rights)
{
    QString out;
    for (bool r : rights)
        out += r ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

void UserService::FILL_BBNUTZER()
{
    // Taken before the list is cleared, because currentRecNo looks the number up in ANUTZER.
    const quint32 noted = m_filled ? currentRecNo() : 0;
    ANUTZER.clear();
    // With -1 here, a record that is no longer found below leaves the index negative, and the last
    // step then picks row 0.
    m_current = -1;
    m_filled = true;
    if (goNutzerDB) {
        table::DBSERVER& users = *goNutzerDB;
        // Record order: ascending user number.
        users.SETORDER(0);
        users.GOTOP();
        while (!users.EoF()) {
            ANUTZER.append({data::decipher(users.FIELDGET(fld::Nutzer::Nr).toString()),
                            data::decipher(users.FIELDGET(fld::Nutzer::LoginName).toString()), users.RECNO()});
            users.SKIP(1);
        }
        // The walk needed record order; the table is handed back in user order.
        users.SETORDER(kOrder);
    }
    if (noted != 0)
        SELECT_BBNUTZER(noted);
    if (m_current < 0 && !ANUTZER.isEmpty())
        m_current = 0;
}

void UserService::SELECT_BBNUTZER(quint32 recNo)
{
    if (const int i = md::rowOfRecord(ANUTZER, recNo); i >= 0)
        m_current = i;
}

namespace {

// The six rights of the user record the server stands on.
std::array<bool, 6> storedRights(table::DBSERVER& users)
{
    // A text shorter than six characters leaves the remaining rights off: "101" gives the first
    // and third right and no other.
    const QString rights = rt::Trim(data::decipher(users.FIELDGET(fld::Nutzer::Erlaubnis).toString()));
    std::array<bool, 6> out;
    for (int i = 0; i < 6; ++i)
        out[i] = i < rights.size() && rights[i] == QLatin1Char('1');
    return out;
}

} // namespace

// Without an open table the result is all ticked too, as for a new user. Otherwise the cursor
// stays on the record read.
std::array<bool, 6> UserService::FILL_NUTZERDAT(qint64 recNo)
{
    std::array<bool, 6> out;
    out.fill(true);
    if (recNo <= 0 || !goNutzerDB)
        return out;
    table::DBSERVER& users = *goNutzerDB;
    users.GOTO(quint32(recNo));
    return storedRights(users);
}

// Counts by walking, since LASTREC also covers records the walk hides. The table must be open, and
// the cursor ends behind the last record.
int UserService::visibleUsers()
{
    table::DBSERVER& users = *goNutzerDB;
    int n = 0;
    users.GOTOP();
    while (!users.EoF()) {
        ++n;
        users.SKIP(1);
    }
    return n;
}

// Index 5 is the right to set up users. The walk stops on the first match, so the cursor is left
// there or at the end, not on recNo.
bool UserService::anotherMaySetUpUsers(quint32 recNo)
{
    table::DBSERVER& users = *goNutzerDB;
    for (users.GOTOP(); !users.EoF(); users.SKIP(1))
        if (users.RECNO() != recNo && storedRights(users)[5])
            return true;
    return false;
}

// Compares enciphered texts, so no record needs deciphering. It does not leave out a user's own
// record; a caller that changes a user must ask only when the name differs.
bool UserService::nameUsed(const QString& enciphered)
{
    table::DBSERVER& users = *goNutzerDB;
    users.GOTOP();
    while (!users.EoF()) {
        if (stored(users, fld::Nutzer::LoginName) == enciphered)
            return true;
        users.SKIP(1);
    }
    return false;
}

// Needs a valid current row; the handlers make sure of that by testing currentRecNo for 0 first.
// On false the list is already rebuilt, which is why they then return true without writing.
bool UserService::pickedUserStands()
{
    const UserRow row = ANUTZER[m_current];
    table::DBSERVER& users = *goNutzerDB;
    if (md::recordStillShows(users, row.recNo, [&] {
            return data::decipher(users.FIELDGET(fld::Nutzer::Nr).toString()) == row.nr
                   && data::decipher(users.FIELDGET(fld::Nutzer::LoginName).toString()) == row.loginName;
        }))
        return true;
    boxes().warning(m_owner,
                    QStringLiteral("Die Nutzerliste war nicht mehr aktuell und wurde neu eingelesen!\r\n"
                                   "Bitte den Nutzer erneut auswählen."),
                    gcAchtung);
    // Drops the stale choice first. Otherwise the refill would note its record number and select
    // whoever stands on that record now.
    m_current = -1;
    FILL_BBNUTZER();
    return false;
}

// Tests run from cheap to final: right, name, table, free place, duplicate name, question. The
// draft's sixth right may already be set when a later step refuses.
bool UserService::PB_NEUNUTZER(UserDraft& draft)
{
    QString message = TESTERLAUBT(ErlaubnisNutzer);
    const QString name = rt::AllTrim(draft.loginName);
    if (message.isEmpty() && name.isEmpty())
        message = QStringLiteral("Es wurde kein Name erfasst!");
    if (message.isEmpty() && !goNutzerDB)
        return false;
    if (!message.isEmpty()) {
        boxes().warning(m_owner, message, gcAchtung);
        return false;
    }
    table::DBSERVER& users = *goNutzerDB;
    users.SETORDER(kOrder);
    // The limit is on records, not on visible users, because the user number is the record number
    // in two places.
    if (users.LASTREC() >= 99) {
        boxes().warning(m_owner,
                        QStringLiteral("Hinzufügen nicht möglich\r\nEs können nur 99 Nutzer eingetellt werden"),
                        gcAchtung);
        return false;
    }
    // The first user always gets the right to set up users; a table of
    // deleted records only has no user either, and a first user without
    // this right could never add another.
    if (visibleUsers() == 0)
        draft.rights[5] = true;
    const QString encName = data::encipher(name);
    const QString encRights = data::encipher(rightsText(draft.rights));
    if (nameUsed(encName)) {
        boxes().warning(m_owner, QStringLiteral("Der Login Name ") + name + QStringLiteral("\r\n") + gcBereitsVerwendet,
                        gcAchtung);
        return false;
    }
    // The very first record is added without a question.
    if (users.LASTREC() > 0
        && !boxes().question(m_owner,
                             QStringLiteral("Neuen Nutzer : ") + name + QStringLiteral("\r\nwirklich hinzufügen ?"),
                             userGroupHeading() + QStringLiteral(" hinzufügen")))
        return false;

    // A free row is taken in the user order, found by the one cursor.
    if (recallOrAppendBy(users, [&users] { return users.FIELDGET(fld::Nutzer::Nr).toString(); }) == 0) {
        boxes().warning(m_owner, QStringLiteral("Der Nutzer konnte nicht gespeichert werden!\r\n") + users.lastError(),
                        gcAchtung);
        return false;
    }
    const quint32 recNo = users.RECNO();
    // Record 7 gets the number "07". As it comes from the record number, no two records share one,
    // and record order is number order.
    const QString nr = data::encipher(rt::PadL(QString::number(recNo), 2, QLatin1Char('0')));
    // A new user starts with the stored form of an empty password; the draft carries none.
    if (!storeFields(users, {{fld::Nutzer::Nr, nr},
                             {fld::Nutzer::LoginName, encName},
                             {fld::Nutzer::PassWort, data::storedPassword(QString())},
                             {fld::Nutzer::Erlaubnis, encRights}})) {
        users.discardChanges();
        return false;
    }
    if (!commitWhole(users))
        return false;
    // The refill must come first: it keeps the former row, and the new record can be selected only
    // once it is in the list.
    FILL_BBNUTZER();
    SELECT_BBNUTZER(recNo);
    return true;
}

bool UserService::PB_ANDERSNUTZER(UserDraft& draft)
{
    QString message = TESTERLAUBT(ErlaubnisNutzer);
    const QString name = rt::AllTrim(draft.loginName);
    if (message.isEmpty() && name.isEmpty())
        message = QStringLiteral("Es wurde kein Name erfasst!");
    if (!message.isEmpty()) {
        boxes().warning(m_owner, message, gcAchtung);
        return false;
    }
    const quint32 recNo = currentRecNo();
    if (recNo == 0 || !goNutzerDB)
        return false;
    if (!pickedUserStands())
        return true;
    table::DBSERVER& users = *goNutzerDB;
    const QString encName = data::encipher(name);
    users.GOTO(recNo);
    QString subject = QStringLiteral("Daten");
    // Only a changed name is looked up, as nameUsed would otherwise find this very record. " Meier
    // " typed for "Meier" is no change, the blanks being trimmed.
    if (stored(users, fld::Nutzer::LoginName) != encName) {
        if (nameUsed(encName)) {
            boxes().warning(m_owner,
                            QStringLiteral("Der Login Name ") + name + QStringLiteral("\r\n") + gcBereitsVerwendet,
                            gcAchtung);
            return false;
        }
        subject = QStringLiteral("Login Name");
    }
    if (!boxes().question(m_owner, subject + QStringLiteral(" des Nutzers wirklich ändern ?"),
                          userGroupHeading() + QStringLiteral(" ändern")))
        return false;
    // The last user who may set up users keeps that right: without it
    // nobody could ever change the users again.
    if (!anotherMaySetUpUsers(recNo))
        draft.rights[5] = true;
    const QString rights = rightsText(draft.rights);
    // nameUsed and anotherMaySetUpUsers have moved the cursor; without this the fields would go to
    // another record.
    users.GOTO(recNo);
    if (!storeFields(users, {{fld::Nutzer::LoginName, encName},
                             {fld::Nutzer::Erlaubnis, data::encipher(rights)}})
        || !commitWhole(users))
        return false;
    // When users change their own record, the rights held for the running session follow at once.
    if (data::decipher(users.FIELDGET(fld::Nutzer::Nr).toString()) == gcNutzerNr)
        gcErlaubnis = rights;
    FILL_BBNUTZER();
    SELECT_BBNUTZER(recNo);
    return true;
}

bool UserService::PB_DELETENUTZER()
{
    const QString refusal = TESTERLAUBT(ErlaubnisNutzer);
    if (!refusal.isEmpty()) {
        boxes().warning(m_owner, refusal, gcAchtung);
        return false;
    }
    const QString title = QStringLiteral("Nutzer löschen");
    const quint32 recNo = currentRecNo();
    if (recNo == 0 || !goNutzerDB) {
        boxes().warning(m_owner, QStringLiteral("Es wurde kein Nutzer ausgewählt!"), title);
        return false;
    }
    if (!pickedUserStands())
        return true;
    table::DBSERVER& users = *goNutzerDB;
    // Both guards protect users who would remain. A single last user may be deleted; the next one
    // added gets the sixth right again.
    if (visibleUsers() >= 2) {
        users.SETORDER(kOrder);
        // SEEK works in the order set just before and leaves the cursor on the signed-in user,
        // hence the GOTO after it.
        if (users.SEEK(data::encipher(gcNutzerNr)) && users.RECNO() == recNo) {
            boxes().warning(m_owner, QStringLiteral("Der angemeldete Nutzer kann nicht gelöscht werden!"), title);
            return false;
        }
        // As with a change: without this user the others could never be
        // set up again.
        users.GOTO(recNo);
        // The record's own right has to be read first, since anotherMaySetUpUsers moves the cursor
        // away.
        if (storedRights(users)[5] && !anotherMaySetUpUsers(recNo)) {
            boxes().warning(m_owner,
                            QStringLiteral("Der letzte Nutzer mit der Berechtigung\r\n"
                                           "zum Einrichten der Nutzer kann nicht gelöscht werden!"),
                            title);
            return false;
        }
    }
    const UserRow row = ANUTZER[m_current];
    if (!boxes().question(m_owner,
                          QStringLiteral("Soll der Nutzer ") + row.loginName + QStringLiteral("\r\nwirklich gelöscht werden?"),
                          title))
        return false;
    users.GOTO(recNo);
    if (!commitWhole(users, users.DELETE()))
        return false;
    // The index now points at the following user. Deleting the last of three rows moves it from 2
    // to 1, deleting the only row to -1.
    ANUTZER.removeAt(m_current);
    if (m_current >= ANUTZER.size())
        m_current = ANUTZER.size() - 1;
    return true;
}

} // namespace masterdata
