#include "platform/os/desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QUrl>

namespace os {

QSize Desktop::screenSize() const
{
    if (auto* s = QGuiApplication::primaryScreen())
        return s->size();
    return {1920, 1080};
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
