#include "platform/os/desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QUrl>

#include <X11/XKBlib.h>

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
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool Desktop::openUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

bool Desktop::startProgram(const QString& program, const QStringList& args)
{
    return QProcess::startDetached(program, args);
}

static Desktop g_real;
static Desktop* g_desktop = nullptr;

Desktop& Desktop::instance() { return g_desktop ? *g_desktop : g_real; }
void Desktop::setInstance(Desktop* desktop) { g_desktop = desktop; }

} // namespace os
