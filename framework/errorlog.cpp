/*
 * Turns exceptions that escape from event handling into a log entry and a message box, so that the
 * program can go on. The application's notify sends events through runGuarded, whose catch blocks
 * call reportUnhandled; that writes the log first and shows the box afterwards. The log goes to
 * the program folder or, if that fails, to the application data folder, and errorLogFile searches
 * in the same order.
 */
#include "framework/errorlog.h"

#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/ui/dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <exception>

namespace {

const QString kLogName = QStringLiteral("FrmError.log");

// "prog(_ZN3FooC1Ev+0x1a) [0x55...]" -> "prog(Foo::Foo()+0x1a) [0x55...]"
QString demangled(const char* line)
{
    QString text = QString::fromLocal8Bit(line);
    const int open = text.indexOf(QLatin1Char('('));
    const int plus = text.indexOf(QLatin1Char('+'), open + 1);
    // A frame without a symbol name, such as "prog(+0x1a)", has the plus right behind the
    // parenthesis and is returned unchanged, as is a line lacking either character.
    if (open < 0 || plus <= open + 1)
        return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    // A plain C name such as "main" is not a mangled one and gives a status other than 0; the line
    // then keeps it as it is.
    if (status == 0 && name)
        text = text.left(open + 1) + QString::fromLocal8Bit(name) + text.mid(plus);
    std::free(name);
    return text;
}

bool appendTo(const QString& file, const QString& entry)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out << entry;
    // The stream buffers its text, so a failed write, for instance on a full disk, shows in the
    // file's error state only after the flush.
    out.flush();
    return f.error() == QFile::NoError;
}

QString folderFile(const QString& folder)
{
    return os::resolve(os::withSlash(folder) + kLogName);
}

bool g_reporting = false;

} // namespace

QString errorLogFile()
{
    // Only looks: asking where the log is must not create an empty one.
    const QString inProgram = folderFile(os::programFolder());
    if (QFileInfo::exists(inProgram))
        return inProgram;
    const QString inAppData = folderFile(os::appDataFolder());
    // With no log in either folder the answer is the program folder, where appendErrorLog tries
    // first.
    return QFileInfo::exists(inAppData) ? inAppData : inProgram;
}

// Must not be inlined: the return address below would then belong to another function, and the
// stack would start at the wrong frame.
[[gnu::noinline]] QStringList currentStack()
{
    void* frames[64];
    const int n = backtrace(frames, 64);
    // Start at our caller: a sanitizer's wrapper around backtrace() adds frames of its own.
    void* const caller = __builtin_return_address(0);
    // If the caller's address is not among the frames, only frame 0, this function itself, is left
    // out.
    int first = 1;
    for (int i = 0; i < n; ++i)
        if (frames[i] == caller) {
            first = i;
            break;
        }
    QStringList stack;
    // Returns null when memory runs out; the loop then writes bare addresses. The strings lie in
    // the same block as the array, so one free releases them all.
    char** symbols = backtrace_symbols(frames, n);
    for (int i = first; i < n; ++i)
        stack << (symbols ? demangled(symbols[i]) : QString::asprintf("%p", frames[i]));
    std::free(symbols);
    return stack;
}

QString appendErrorLog(const QString& what, const QStringList& stack)
{
    QString entry = rt::Clock::instance().now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QLatin1Char('\n');
    entry += QStringLiteral("Fehler: ") + what + QLatin1Char('\n');
    entry += QStringLiteral("Aufrufstapel:\n");
    for (const QString& frame : stack)
        entry += QStringLiteral("    ") + frame + QLatin1Char('\n');
    entry += QLatin1Char('\n');

    const QString inProgram = folderFile(os::programFolder());
    if (appendTo(inProgram, entry))
        return inProgram;
    // Opening a file does not create its folder, and the data folder may not exist yet.
    os::makePath(os::appDataFolder());
    const QString inAppData = folderFile(os::appDataFolder());
    if (appendTo(inAppData, entry))
        return inAppData;
    // When neither file can be written, the entry goes to Qt's message output, and the empty
    // result makes reportUnhandled leave the file name out of its box.
    qWarning("%s", qPrintable(entry));
    return {};
}

void reportUnhandled(const QString& what, const QStringList& stack)
{
    const QString file = appendErrorLog(what, stack);
    qWarning("Unbehandelter Fehler: %s", qPrintable(what));
    // A failure inside the box's own event handling is logged, not shown again.
    if (g_reporting)
        return;
    // Events handled while the box is open come through notify as well, so this function can be
    // entered again before error() returns.
    g_reporting = true;
    QString text = QStringLiteral("Ein unerwarteter Fehler ist aufgetreten:\r\n") + what;
    if (!file.isEmpty())
        text += QStringLiteral("\r\n\r\nEr wurde in ") + file + QStringLiteral(" festgehalten.");
    ui::Dialogs::instance().error(nullptr, text);
    g_reporting = false;
}

bool runGuarded(const std::function<bool()>& call)
{
    try {
        return call();
    } catch (const std::exception& e) {
        reportUnhandled(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportUnhandled(QStringLiteral("unbekannte Ausnahme"));
    }
    // After a caught exception notify passes this false on to Qt, as for an event that was not
    // handled.
    return false;
}

VelkaroApplication::VelkaroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelkaroApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt does not support exceptions passing through its event loop, so they are caught around the
    // single delivery, and the loop carries on with the next event.
    return runGuarded([&] { return QApplication::notify(receiver, event); });
}
