/*
 * Asks for a login name and password and checks them against the user table. The outcome travels
 * through globals: gcNutzerNr holds the user number, or is empty when nobody is logged in, and
 * gcErlaubnis holds the rights. LOGINRULE() reads gcNutzerNr after OPENLOGON() returns, so each
 * way out of the dialog has to leave it correct.
 */
#include "shell/dlg_logon.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/usercrypt.h"
#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"
#include "platform/ui/dialogs.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "shell/stdshellwindow.h"

#include <QLabel>
#include <QPushButton>

using namespace ui;

namespace {
// Factory for both edit fields of the form, so that the control<SLESTANDARD>() lookups in the
// constructor find widgets of that type.
QWidget* makeEdit(QWidget* parent)
{
    return new SLESTANDARD(parent);
}
} // namespace

const FormSpec& DLG_LOGON_FRM::formSpec()
{
    static const FormSpec spec{
        .name = QStringLiteral("DLG_LOGON_FRM"),
        .caption = QStringLiteral("Login - Dialog"),
        .place = QRect(133, 92, 216, 67),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("FT_LOGINNAME"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Login Name"), .place = QRect(10, 15, 44, 10)},
            {.id = 101, .name = QStringLiteral("FT_PASSWORT"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Paßwort"), .place = QRect(10, 40, 43, 9)},
            {.id = 102, .name = QStringLiteral("SE_LOGINNAME"), .kind = ControlKind::Edit,
             .place = QRect(58, 14, 86, 13), .style = style::UpperCase | style::AutoHScroll | style::TabStop,
             .picture = QString(20, QLatin1Char('X')), .make = makeEdit},
            {.id = 103, .name = QStringLiteral("SE_PASSWORT"), .kind = ControlKind::Edit,
             .place = QRect(58, 39, 86, 12),
             .style = style::Password | style::UpperCase | style::AutoHScroll | style::TabStop,
             .picture = QString(20, QLatin1Char('X')), .make = makeEdit},
            {.id = 104, .name = QStringLiteral("PB_OK"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Ok"), .place = QRect(157, 14, 47, 14), .style = style::Default | style::TabStop},
            {.id = 105, .name = QStringLiteral("PB_ABBRUCH"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Abbruch"), .place = QRect(157, 39, 47, 13), .style = style::TabStop},
        },
    };
    return spec;
}

DLG_LOGON_FRM::DLG_LOGON_FRM(QWidget* owner, const QVariant& extra) : DIALOGWINDOW(owner, true)
{
    PREINIT(owner, extra);
    buildForm(formSpec());
    FT_LOGINNAME = control<QLabel>(QStringLiteral("FT_LOGINNAME"));
    FT_PASSWORT = control<QLabel>(QStringLiteral("FT_PASSWORT"));
    SE_LOGINNAME = control<SLESTANDARD>(QStringLiteral("SE_LOGINNAME"));
    SE_PASSWORT = control<SLESTANDARD>(QStringLiteral("SE_PASSWORT"));
    // The suffix keeps these pointers apart from the methods PB_OK() and PB_ABBRUCH() of
    // DLG_LOGON.
    PB_OK_BUTTON = control<QPushButton>(QStringLiteral("PB_OK"));
    PB_ABBRUCH_BUTTON = control<QPushButton>(QStringLiteral("PB_ABBRUCH"));
    // The password never leaves the field: no copy, no drag.
    SE_PASSWORT->setContextMenuPolicy(Qt::NoContextMenu);
    SE_PASSWORT->setDragEnabled(false);
    POSTINIT(owner, extra);
}

// The table is borrowed, not owned, and must outlive the dialog. Without one passed in, the global
// user table is used; that may be null as well, which PB_OK() handles.
DLG_LOGON::DLG_LOGON(QWidget* owner, table::DBSERVER* users)
    : DLG_LOGON_FRM(owner), m_users(users ? users : goNutzerDB.get())
{
    setMethod(QStringLiteral("PB_OK"), [this] { PB_OK(); });
    setMethod(QStringLiteral("PB_ABBRUCH"), [this] { PB_ABBRUCH(); });
    SE_LOGINNAME->setFocus();
}

// Searches the table from top to bottom and compares enciphered names, so the typed name is
// enciphered once and no stored name has to be deciphered. The first record with a matching name
// decides; a later duplicate is not tried, even if its password would fit.
void DLG_LOGON::PB_OK()
{
    // Without a user table nobody can log in.
    if (!m_users) {
        gcNutzerNr.clear();
        ENDDIALOG(0);
        return;
    }
    table::DBSERVER& users = *m_users;
    // An earlier attempt leaves the table on its match or at the end, so each attempt starts again
    // from the top.
    users.GOTOP();
    const QString name = data::encipher(rt::Trim(SE_LOGINNAME->text()));
    const QString typed = rt::Trim(SE_PASSWORT->text());
    // Cleared before the check, so a number found in it afterwards can only come from this
    // attempt.
    gcNutzerNr.clear();

    QWidget* retry = nullptr;
    bool found = false;
    while (!users.EoF()) {
        if (rt::Trim(users.FIELDGET(fld::Nutzer::LoginName).toString()) == name) {
            // Leaving the loop here keeps the table on the matching record, from which password,
            // number and rights are read below.
            found = true;
            break;
        }
        users.SKIP(1);
    }

    if (!found) {
        // An unknown name empties the name field and keeps the password; a wrong password does the
        // reverse.
        SE_LOGINNAME->clear();
        retry = SE_LOGINNAME;
    } else if (data::verifyPassword(typed, users.FIELDGET(fld::Nutzer::PassWort).toString())) {
        // Nr is always two characters: deciphered as stored.
        gcNutzerNr = data::Crypt(users.FIELDGET(fld::Nutzer::Nr).toString(), data::userKey());
        // Written on success only and not cleared after a failure, so gcNutzerNr alone tells
        // whether somebody is logged in.
        gcErlaubnis = rt::Trim(data::decipher(users.FIELDGET(fld::Nutzer::Erlaubnis).toString()));
    } else {
        SE_PASSWORT->clear();
        retry = SE_PASSWORT;
    }
    if (retry)
        retry->setFocus();

    // The limit is tested before the counter goes up. Counting from 0, the first three failures
    // show messages 1 to 3 and leave the dialog open, and the fourth closes it with result 0 and
    // no message.
    if (!gcNutzerNr.isEmpty() || nVersuch >= 3) {
        ENDDIALOG(gcNutzerNr.isEmpty() ? 0 : 1);
        return;
    }
    ++nVersuch;
    Dialogs::instance().error(this, QString::number(nVersuch) + QStringLiteral(". Login - Versuch fehlgeschlagen !"));
    // The closing box hands the focus back to where it was when the click
    // came; the field to retype keeps it.
    if (retry)
        retry->setFocus();
}

void DLG_LOGON::PB_ABBRUCH()
{
    // The empty number is what makes LOGINRULE() report a failed login.
    gcNutzerNr.clear();
    ENDDIALOG(0);
}

// Dismissing the dialog takes the same path as the cancel button, so the user number is cleared
// here too.
void DLG_LOGON::reject()
{
    PB_ABBRUCH();
}

// Passes no table, so the dialog works on goNutzerDB, which LOGINRULE() has created by then. The
// dialog's result is not passed on; callers look at gcNutzerNr.
void OPENLOGON(STDSHELLWINDOW* shell)
{
    DLG_LOGON dlg(shell);
    dlg.SHOW();
}
