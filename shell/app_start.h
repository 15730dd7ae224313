#pragma once
// The start of Velkaro: run-time settings, splash, program-wide values, the
// shell window, the common tables on the first run, the login, the client of
// the INI file, the household book on "AutoRun", the message loop, and the
// closing of the tables after the loop or a failed start.
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class STDSHELLWINDOW;
class SPLASHSCREEN;

// What the start calls of the client open, the client close and the
// household book: by default the shell's operation of the name when it has
// one, else OPENDBGLOBAL with the shell's caption, CLOSEDBGLOBAL, and
// nothing for the household book. Tests put spies here.
struct StartHooks {
    std::function<void(STDSHELLWINDOW&)> openDbGlobal;  // OPENDBGLOBAL of the shell
    std::function<void()> closeDbGlobal;                // CLOSEDBGLOBAL
    std::function<void(STDSHELLWINDOW&)> openHBuch;     // OPENHBUCH of the shell
};
StartHooks& startHooks();
// Back to the defaults (tests).
void resetStartHooks();

// The login of the start-up against goNutzerDB (opened when not open): no
// visible user gives user "00" with every right, the only user without a
// password is logged in at once, otherwise the login dialog asks. Answers
// the failure text, empty when somebody is logged in.
QString LOGINRULE(STDSHELLWINDOW* shell);

// The failure line every refused start ends with.
QString startAbortLine();

class APP {
public:
    APP();
    ~APP();

    // The whole start: startUp(), the message loop when it succeeded, then
    // finish(). Answers the program's exit code (0 after a good run).
    int START();

    // Everything up to the message loop; false when the start failed
    // (failure() says why). Never throws.
    bool startUp();
    // The closing steps: the tables are closed, the brushes freed after a
    // good start, the failure shown after a failed one. Runs once.
    void finish();

    QString failure() const { return m_failure; }
    STDSHELLWINDOW* shellWindow() const { return m_shell.get(); }
    SPLASHSCREEN* splash() const;

private:
    void run();
    void checkTables();
    void login();
    void openClient();

    QString m_failure;
    std::unique_ptr<STDSHELLWINDOW> m_shell;
    QPointer<SPLASHSCREEN> m_splash;
    bool m_finished = false;
};
