// The shell's outside programs, the manual and the error log.
#include "framework/errorlog.h"
#include "platform/os/desktop.h"
#include "platform/os/paths.h"
#include "platform/ui/dialogs.h"
#include "shell/stdshellwindow.h"

#include <QFileInfo>

namespace {

// Title of the notes in this file, except in OPENFRMERROR, which uses its own spelling.
const QString kAchtung = QStringLiteral("A C H T U N G");

// Names tried on PATH, first found wins; the Windows names come last.
const QStringList kCalculators = {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                  QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"),
                                  QStringLiteral("xcalc"), QStringLiteral("calc.exe")};
const QStringList kCalendars = {QStringLiteral("gnome-calendar"), QStringLiteral("korganizer"),
                                QStringLiteral("evolution"), QStringLiteral("Kalender.exe")};
const QStringList kEditors = {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"),
                              QStringLiteral("kate"), QStringLiteral("kwrite"), QStringLiteral("mousepad"),
                              QStringLiteral("xed"), QStringLiteral("pluma"), QStringLiteral("notepad.exe")};

// One program per command at a time; a failed start is not reported.
void startOnce(const QString& tag, const QString& program, const QString& alreadyRunning)
{
    auto& desktop = os::Desktop::instance();
    // The tag identifies the started program, so the check and startTracked must use the same one.
    // The check comes before the test for an empty name, so a running program is reported even if
    // the search found nothing.
    if (desktop.isRunning(tag)) {
        ui::Dialogs::instance().info(nullptr, alreadyRunning, kAchtung);
        return;
    }
    // An empty name means that no candidate was found, and the command ends without a message.
    if (!program.isEmpty())
        desktop.startTracked(tag, program);
}

} // namespace

void STDSHELLWINDOW::OPENWINRECHNER()
{
    startOnce(QStringLiteral("OPENWINRECHNER"), os::Desktop::instance().findProgram(kCalculators),
              QStringLiteral("Der Rechner wurde bereits gestartet"));
}

void STDSHELLWINDOW::OPENKALENDER()
{
    // An empty result alone does not bring the note below: if a calendar is still running under
    // the tag, control goes on to startOnce, which reports that instead.
    const QString program = os::Desktop::instance().findProgram(kCalendars);
    // Without a calendar program the command would do nothing at all.
    if (program.isEmpty() && !os::Desktop::instance().isRunning(QStringLiteral("OPENKALENDER"))) {
        ui::Dialogs::instance().info(this,
                                     QStringLiteral("Es wurde kein Kalenderprogramm gefunden.\r\n"
                                                    "Gesucht wurden: gnome-calendar, korganizer und evolution."),
                                     kAchtung);
        return;
    }
    startOnce(QStringLiteral("OPENKALENDER"), program, QStringLiteral("Der Kalender wurde bereits gestartet"));
}

void STDSHELLWINDOW::OPENTALVERONA()
{
#ifdef Q_OS_WIN
    const QString program = os::programFolder() + QStringLiteral("Talvero.exe");
#else
    const QString program = os::programFolder() + QStringLiteral("Talvero");
#endif
    // The path is put together without a search and is never empty, so startOnce tries the start
    // whenever the tag is not running.
    startOnce(QStringLiteral("OPENTALVERONA"), program, QStringLiteral("Der Talverona wurde bereits gestartet"));
}

void STDSHELLWINDOW::OPENHANDBUCH()
{
    // A missing file and a missing viewer get different texts, so the file is tested before it is
    // handed to the desktop.
    const QString path = os::programFolder() + QStringLiteral("Velkaro.pdf");
    if (!QFileInfo(path).isFile())
        ui::Dialogs::instance().info(this, QStringLiteral("Das Dokument \r\n") + path + QStringLiteral("\r\nwurde nicht gefunden"),
                                     kAchtung);
    else if (!os::Desktop::instance().openDocument(path))
        ui::Dialogs::instance().info(this, os::noViewerText(path), kAchtung);
}

void STDSHELLWINDOW::OPENFRMERROR()
{
    // The branches below collect at most one message; an empty one at the end means that there is
    // nothing to tell the user.
    const QString tag = QStringLiteral("OPENFRMERROR");
    auto& desktop = os::Desktop::instance();
    QString message;
    if (desktop.isRunning(tag)) {
        message = QStringLiteral("Der Editor wurde bereits gestartet");
    } else {
        const QString log = errorLogFile();
        if (QFileInfo(log).isFile()) {
            // With an editor the log is opened under the tag, and a second call reports it as
            // running. Without one the desktop's viewer opens it untracked, so a second call opens
            // it again.
            const QString editor = desktop.findProgram(kEditors);
            if (editor.isEmpty())
                desktop.openDocument(log);
            else
                desktop.startTracked(tag, editor, {log});
        } else {
            message = QStringLiteral("Die Datei FrmError.log wurde nicht gefunden!");
        }
    }
    if (!message.isEmpty())
        ui::Dialogs::instance().info(nullptr, message, QStringLiteral("Achtung"));
}
