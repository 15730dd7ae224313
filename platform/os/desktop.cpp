/*
 * Answers questions about the screen and keyboard through Qt and X11, and hands documents,
 * addresses and programs to the system. Programs run detached; for those started under a tag the
 * process id is kept, and isRunning later asks the system about that id. Callers reach all this
 * through instance(), which yields either an installed replacement or the built-in object.
 */
#include "platform/os/desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <X11/XKBlib.h>

#include <cerrno>
#include <csignal>

namespace os {

QSize Desktop::screenSize() const
{
    if (auto* s = QGuiApplication::primaryScreen())
        return s->size();
    return {1920, 1080};
}

QRect Desktop::availableArea() const
{
    if (auto* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return {QPoint(0, 0), screenSize()};
}

KeyboardState Desktop::keyboardState() const
{
    KeyboardState state;
    // The interface is null when the application does not run on X11; both lock keys are then
    // reported as off.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (Display* display = x11 ? x11->display() : nullptr) {
        unsigned int leds = 0;
        if (XkbGetIndicatorState(display, XkbUseCoreKbd, &leds) == Success) {
            state.capsLock = leds & 0x01;
            state.numLock = leds & 0x02;
        }
    }
    return state;
}

bool Desktop::openDocument(const QString& path)
{
    // xdg-open starts whether or not a program takes the file, and fails
    // later out of sight: ask first which program would.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Where xdg-mime is not installed, the question is skipped and the document goes straight to
    // the desktop.
    if (!query.isEmpty()) {
        QProcess ask;
        ask.start(query, {QStringLiteral("query"), QStringLiteral("default"),
                          QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name()});
        // Only a normal exit with blank output counts as "no program". A query that fails to
        // start, crashes or takes longer than three seconds proves nothing, so opening is still
        // tried.
        if (ask.waitForFinished(3000) && ask.exitStatus() == QProcess::NormalExit
            && ask.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString noViewerText(const QString& path)
{
    return QStringLiteral("Für das Dokument \r\n") + path
           + QStringLiteral("\r\nwurde kein Programm zum Anzeigen gefunden.\r\n"
                            "Bitte öffnen Sie die Datei mit einem PDF-Betrachter.");
}

bool Desktop::openUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

bool Desktop::startProgram(const QString& program, const QStringList& args)
{
    return QProcess::startDetached(program, args);
}

QString Desktop::findProgram(const QStringList& names) const
{
    for (const QString& n : names) {
        const QString found = QStandardPaths::findExecutable(n);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

bool Desktop::startTracked(const QString& tag, const QString& program, const QStringList& args)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(program, args, QString(), &pid) || pid <= 0)
        return false;
    // A second start under the same tag replaces the first id, and isRunning then tells only about
    // the newer program.
    m_started.insert(tag, pid);
    return true;
}

bool Desktop::isRunning(const QString& tag) const
{
    // An unknown tag yields 0. It must not reach kill(), where 0 and negative ids address process
    // groups instead of one process.
    const qint64 pid = m_started.value(tag);
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h)
        return false;
    // A wait of zero length times out exactly while the process has not ended.
    const bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return alive;
#else
    // a detached program is not our child, so it leaves no zombie behind
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

static Desktop g_real;
static Desktop* g_desktop = nullptr;

Desktop& Desktop::instance() { return g_desktop ? *g_desktop : g_real; }
void Desktop::setInstance(Desktop* desktop) { g_desktop = desktop; }

} // namespace os
