#pragma once
// Talvero's start: the program-wide values, the INI folder and file, the
// data folder, then the modal tabbed dialog, whose end ends the program.
#include <QString>

class TABDLG_TALVERONA;

// The number settings of the run time from the user's locale; the program
// calls it once before START (tests pin their own).
void talveroNumberSettings();

class APP {
public:
    // Runs the start-up and the dialog; returns when the dialog has ended.
    int START();

    // The steps before the dialog (1 to 5), also for tests.
    void startUp();
    // The INI folder chosen by startUp.
    QString iniFolder() const { return m_iniFolder; }

private:
    QString m_iniFolder;
};
