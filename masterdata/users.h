#pragma once
// The user half of the client and user page: the users grid, the login name,
// the six rights and the buttons that add, change and delete users. The
// widgets hand their values in a draft; the grid follows rows() and
// current(). Everything reads and writes the shared goNutzerDB, which the
// login and the options page move too, so every read positions it first.
#include <QList>
#include <QString>
#include <array>

class QWidget;

namespace masterdata {

// Heading of the user group box; the questions of adding and changing are
// titled with it.
QString userGroupHeading();

// One row of the users grid: number and login name deciphered.
struct UserRow {
    QString nr;
    QString loginName;
    quint32 recNo = 0;
};

// The user half's input: SE_LOGINNAME and CHB_B1 to CHB_B6.
struct UserDraft {
    QString loginName;
    std::array<bool, 6> rights{};
};

class UserService {
public:
    explicit UserService(QWidget* owner = nullptr);

    // ANUTZER: rebuilt from the table (deleted users hidden), the current
    // row kept by its record number.
    void FILL_BBNUTZER();
    // Moves the current row to the record; 0 or an unknown record leaves it.
    void SELECT_BBNUTZER(quint32 recNo);
    // The six rights of the record; all ticked for 0 or less.
    std::array<bool, 6> FILL_NUTZERDAT(qint64 recNo);

    // Button handlers; true when the table changed or the list was read
    // again (a picked row no longer on its record). PB_NEUNUTZER ticks
    // right 6 in the draft where it forces it, as the check box shows it.
    bool PB_NEUNUTZER(UserDraft& draft);
    bool PB_ANDERSNUTZER(UserDraft& draft);
    bool PB_DELETENUTZER();

    const QList<UserRow>& rows() const { return ANUTZER; }
    // Index of the grid's current row; -1 without one.
    int current() const { return m_current; }
    void setCurrent(int row) { m_current = (row >= 0 && row < ANUTZER.size()) ? row : -1; }
    quint32 currentRecNo() const { return m_current >= 0 ? ANUTZER[m_current].recNo : 0; }

    // Rights text of six check boxes ("1" ticked, "0" not).
    static QString rightsText(const std::array<bool, 6>& rights);

private:
    int visibleUsers();
    // Whether a visible user other than record `recNo` may set up users.
    bool anotherMaySetUpUsers(quint32 recNo);
    // Whether the current row is still the user on its record; if not, says
    // so and reads the list again.
    bool pickedUserStands();
    // Whether a visible user's stored login name is `enciphered`.
    bool nameUsed(const QString& enciphered);

    QWidget* m_owner;
    QList<UserRow> ANUTZER;
    int m_current = -1;
    bool m_filled = false;
};

} // namespace masterdata
