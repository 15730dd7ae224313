#pragma once
// The password section of the options page: the logged-in user sets, changes
// or removes the own password. The section's controls follow the state
// kept here; the page hands in the typed texts. Only the PassWort field of
// the logged-in user's record is written, always as a salted hash or the
// no-password marker.
#include <QString>

class QWidget;

namespace masterdata {

// The edits take at most as many characters as the field holds.
constexpr int kPasswordMaxLength = 20;

// What the section's controls show.
struct PasswordView {
    QString loginName;          // FT_LOGINNAME
    bool checked = false;       // CHB_PASSWORT ticked
    bool checkEnabled = false;  // CHB_PASSWORT usable
    bool currentEnabled = false; // SE_AKTPWORT
    bool newEnabled = false;    // SE_NEUPWORT and SE_BESTPWORT
    bool lockedShown = false;   // LOCKEDBMP shown (else UNLOCKEDBMP)
    bool focusNew = false;      // the focus went to SE_NEUPWORT
    bool sectionEnabled = true; // false without users: nothing to write
};

class PasswordSection {
public:
    explicit PasswordSection(QWidget* owner = nullptr);

    void FILL_PASSWORT();
    // EDITCHANGE on SE_AKTPWORT with the field's new text.
    void currentPasswordChanged(const QString& text);
    // BUTTONCLICK on CHB_PASSWORT with its new state.
    void checkBoxClicked(bool ticked);
    // "Speichern": the three fields' texts. True when the field was written.
    bool PB_SAVEPASSWORT(const QString& current, const QString& newPassword, const QString& confirmation);

    const PasswordView& view() const { return m_view; }

private:
    // Positions goNutzerDB on the logged-in user; false without one.
    bool seekUser();
    void showLocked(bool locked) { m_view.lockedShown = locked; }

    QWidget* m_owner;
    PasswordView m_view;
};

} // namespace masterdata
