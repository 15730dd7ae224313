/*
 * Checks the shell commands that start outside programs, open the manual and show the error log. A
 * test passes an operation name to runOperation and then reads what happened from two recorders:
 * desktop holds the started programs and opened documents, dialogs the message boxes. What the
 * machine offers is set through desktop.onPath, startResult and openResult. The steps within a
 * test build on each other, because a started program counts as running until desktop.finish is
 * called with the same operation name.
 */
#include "shelltestsupport.h"
#include "platform/os/paths.h"

#include <QDir>
#include <QFile>

class ToolCommandsTest : public ShellTestBase {
protected:
    // Creates missing folders first, since opening a file for writing does not. The QFile closes
    // when the function returns, so the file is complete for the caller.
    void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

TEST_F(ToolCommandsTest, OutsideProgramsStartOncePerCommand)
{
    STDSHELLWINDOW shell;
    desktop.onPath = {QStringLiteral("kcalc"), QStringLiteral("korganizer")};

    shell.runOperation(QStringLiteral("OPENTALVERONA"));
    shell.runOperation(QStringLiteral("OPENTALVERONA"));
    // Two calls but one entry: the second only led to the box checked below.
    EXPECT_EQ(desktop.started, QStringList{programDir + QStringLiteral("Talvero")}); // no arguments
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Der Talverona wurde bereits gestartet"));

    // the calculator and the calendar are other commands: they start anyway
    shell.runOperation(QStringLiteral("OPENWINRECHNER"));
    shell.runOperation(QStringLiteral("OPENKALENDER"));
    // mid(1) skips the Talvero entry from the first step.
    EXPECT_EQ(desktop.started.mid(1), (QStringList{QStringLiteral("/usr/bin/kcalc"), QStringLiteral("/usr/bin/korganizer")}));
    shell.runOperation(QStringLiteral("OPENWINRECHNER"));
    EXPECT_EQ(dialogs.shown.last().text, QStringLiteral("Der Rechner wurde bereits gestartet"));
    shell.runOperation(QStringLiteral("OPENKALENDER"));
    EXPECT_EQ(dialogs.shown.last().text, QStringLiteral("Der Kalender wurde bereits gestartet"));

    // once it has ended, the command starts it again
    desktop.finish(QStringLiteral("OPENTALVERONA"));
    dialogs.clear();
    shell.runOperation(QStringLiteral("OPENTALVERONA"));
    EXPECT_EQ(desktop.started.count(programDir + QStringLiteral("Talvero")), 2);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // a failed start says nothing and is not taken for a running program
    desktop.finish(QStringLiteral("OPENTALVERONA"));
    // The program has to be finished before this, or the first call would report it as running. If
    // a failed start were remembered, the second call would show that box.
    desktop.startResult = false;
    shell.runOperation(QStringLiteral("OPENTALVERONA"));
    shell.runOperation(QStringLiteral("OPENTALVERONA"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ToolCommandsTest, MissingCalendarProgramIsToldNotIgnored)
{
    STDSHELLWINDOW shell;
    // A program is on the path, but not one of the calendars searched for, so nothing may be
    // started in its place.
    desktop.onPath = {QStringLiteral("kcalc")};
    shell.runOperation(QStringLiteral("OPENKALENDER"));
    EXPECT_TRUE(desktop.started.isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Es wurde kein Kalenderprogramm gefunden.\r\n"
                                                    "Gesucht wurden: gnome-calendar, korganizer und evolution."));
}

TEST_F(ToolCommandsTest, ManualOpensInTheViewerOrIsReportedMissing)
{
    STDSHELLWINDOW shell;
    shell.runOperation(QStringLiteral("OPENHANDBUCH"));
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Das Dokument \r\n") + programDir + QStringLiteral("Velkaro.pdf\r\nwurde nicht gefunden"));

    // The same shell now finds the manual, so the file is looked for at each command and not once
    // at start-up.
    touch(programDir + QStringLiteral("Velkaro.pdf"));
    dialogs.clear();
    shell.runOperation(QStringLiteral("OPENHANDBUCH"));
    EXPECT_EQ(desktop.opened, QStringList{programDir + QStringLiteral("Velkaro.pdf")});
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // No viewer on the machine: said, with the file's place.
    desktop.openResult = false;
    // No finish() is needed in between: opening a document is not held back by an earlier opening,
    // as starting a program is.
    shell.runOperation(QStringLiteral("OPENHANDBUCH"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(dialogs.shown[0].text, os::noViewerText(programDir + QStringLiteral("Velkaro.pdf")));
    // The line above compares with the helper that supplies the text, so the path is checked
    // separately.
    EXPECT_TRUE(dialogs.shown[0].text.contains(programDir + QStringLiteral("Velkaro.pdf")));
}

TEST_F(ToolCommandsTest, ErrorLogOpensInAnEditorOnce)
{
    STDSHELLWINDOW shell;
    shell.runOperation(QStringLiteral("OPENFRMERROR"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    // This command titles its boxes "Achtung", not with the spaced capitals of the others.
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Achtung"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Die Datei FrmError.log wurde nicht gefunden!"));
    EXPECT_TRUE(desktop.started.isEmpty());

    // only in the application-data folder: that one is opened
    const QString log = os::appDataFolder() + QStringLiteral("FrmError.log");
    touch(log);
    // kate is chosen although mousepad comes first in this list, so the order of onPath does not
    // decide.
    desktop.onPath = {QStringLiteral("mousepad"), QStringLiteral("kate")};
    dialogs.clear();
    shell.runOperation(QStringLiteral("OPENFRMERROR"));
    EXPECT_EQ(desktop.started, QStringList{QStringLiteral("/usr/bin/kate ") + log});
    EXPECT_TRUE(dialogs.shown.isEmpty());
    shell.runOperation(QStringLiteral("OPENFRMERROR"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Der Editor wurde bereits gestartet"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Achtung"));

    // no editor on PATH: the desktop's default opens it
    desktop.finish(QStringLiteral("OPENFRMERROR"));
    desktop.onPath.clear();
    dialogs.clear();
    shell.runOperation(QStringLiteral("OPENFRMERROR"));
    EXPECT_EQ(desktop.opened, QStringList{log});
    EXPECT_TRUE(dialogs.shown.isEmpty());
}
