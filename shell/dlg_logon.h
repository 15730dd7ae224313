#pragma once
// The login dialog of the program start: login name and password, four
// tries. On success gcNutzerNr and gcErlaubnis hold the user's number and
// rights; on failure or cancel gcNutzerNr stays empty.
#include "framework/controlsfwd.h"
#include "platform/ui/forms.h"

class STDSHELLWINDOW;
namespace table {
class DBSERVER;
}

class DLG_LOGON_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_LOGON_FRM(QWidget* owner = nullptr, const QVariant& extra = {});
    static const ui::FormSpec& formSpec();

protected:
    QLabel* FT_LOGINNAME;
    QLabel* FT_PASSWORT;
    SLESTANDARD* SE_LOGINNAME;
    SLESTANDARD* SE_PASSWORT;
    QPushButton* PB_OK_BUTTON;
    QPushButton* PB_ABBRUCH_BUTTON;
};

class DLG_LOGON : public DLG_LOGON_FRM {
    Q_OBJECT
public:
    // Checks against `users`, by default goNutzerDB, which the start opened.
    explicit DLG_LOGON(QWidget* owner = nullptr, table::DBSERVER* users = nullptr);

    void PB_OK();
    void PB_ABBRUCH();
    int nVersuch = 0;

protected:
    // Escape and the system menu's close leave like PB_ABBRUCH.
    void reject() override;

private:
    table::DBSERVER* m_users;
};

// The shell's login command: the modal login dialog with the shell as owner;
// returns after it has closed. The caller has emptied gcNutzerNr.
void OPENLOGON(STDSHELLWINDOW* shell);
