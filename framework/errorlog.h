#pragma once
// Failures no routine handles: appended with their call stack to the error
// log "FrmError.log" and shown once; the program goes on.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <functional>

// The error log that exists: in the program folder, or in the user's
// application-data folder where the program folder was not writable; the
// program folder's path when there is none yet. Creates nothing.
QString errorLogFile();

// The calling thread's stack, innermost first, without this function.
QStringList currentStack();

// Appends time, text and stack to the error log; answers the file written
// (empty when no folder took it).
QString appendErrorLog(const QString& what, const QStringList& stack = currentStack());

// Logs the failure and shows it in an error box.
void reportUnhandled(const QString& what, const QStringList& stack = currentStack());

// Runs `call`; an exception escaping it is reported, never passed on.
// Answers the call's result, false after an exception.
bool runGuarded(const std::function<bool()>& call);

// The application object of Velkaro: every event handler runs guarded, so
// an exception in a handler is logged and the event loop goes on.
class VelkaroApplication : public QApplication {
    Q_OBJECT
public:
    VelkaroApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
