/*
 * Checks the error log and the guard around top-level code. runGuarded passes the result of its
 * function through, but turns an exception into a log entry, an error box and the result false.
 * The log goes into the program folder, or into the application data folder when the first cannot
 * be written.
 */
#include "platform/os/paths.h"
#include "platform/testing/testenv.h"
#include "framework/errorlog.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

class ErrorLogTest : public VelkaroTest {
protected:
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ErrorLogTest, UncaughtExceptionIsLoggedWithStackShownAndSwallowed)
{
    const bool result = runGuarded([]() -> bool { throw std::runtime_error("Datensatz 7 fehlt"); });
    EXPECT_FALSE(result);
    const QByteArray log = read(programDir + "FrmError.log");
    EXPECT_TRUE(log.contains("Fehler: Datensatz 7 fehlt"));
    EXPECT_TRUE(log.contains("Aufrufstapel:"));
    EXPECT_TRUE(log.contains("15.06.2024 12:00:00")); // the clock seam's time
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Error);
    EXPECT_TRUE(dialogs.shown[0].text.contains("Datensatz 7 fehlt"));

    // Appended, never replaced; a foreign exception is caught too.
    EXPECT_FALSE(runGuarded([]() -> bool { throw 42; }));
    const QByteArray again = read(programDir + "FrmError.log");
    // The old contents must be the exact beginning of the new ones, which proves that the second
    // entry was appended.
    EXPECT_TRUE(again.startsWith(log));
    EXPECT_TRUE(again.contains("unbekannte Ausnahme"));
    EXPECT_TRUE(runGuarded([] { return true; }));
}

TEST_F(ErrorLogTest, AskingForTheLogCreatesNone)
{
    // Only the path is asked for; no file may appear in either folder.
    EXPECT_EQ(errorLogFile(), programDir + "FrmError.log");
    EXPECT_FALSE(QFileInfo::exists(programDir + "FrmError.log"));
    EXPECT_FALSE(QFileInfo::exists(os::appDataFolder() + "FrmError.log"));
}

TEST_F(ErrorLogTest, ProgramFolderNotWritableLogsInAppData)
{
    // A folder below a plain file cannot be written, not even by root.
    QFile blocker(root + "blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // This path leads through a plain file, so the folder can neither exist nor be created.
    os::setProgramFolder(root + "blocker/program/");
    const QString file = appendErrorLog("kaputt", {"frame 1"});
    const QString expected = os::appDataFolder() + "FrmError.log";
    EXPECT_EQ(file, expected);
    EXPECT_EQ(errorLogFile(), expected);
    EXPECT_TRUE(read(expected).contains("    frame 1"));
}

TEST_F(ErrorLogTest, LogHoldsTheStackOfTheReport)
{
    const QStringList stack = currentStack();
    // The first frame is skipped below, so the stack must be deep enough to leave frames to
    // compare.
    ASSERT_GT(stack.size(), 2);
    const QString file = appendErrorLog("kaputt");
    const QByteArray log = read(file);
    // Every frame of the caller's stack is in the entry (the frame of the
    // report itself differs).
    for (const QString& frame : stack.mid(1))
        EXPECT_TRUE(log.contains(frame.toUtf8())) << qPrintable(frame);
}

} // namespace
