/*
 * Keeps a process-wide table of shell commands by name, and stores each window's class key as a
 * dynamic property on the window itself.
 */
#include "framework/shellhost.h"

#include <QHash>
#include <QObject>
#include <QVariant>

namespace {
QHash<QString, ShellHost::Handler>& registry()
{
    // Built on first use, so static initializers elsewhere can register in any order.
    static QHash<QString, ShellHost::Handler> r;
    return r;
}
} // namespace

namespace {
const char* const kClassKey = "velkaroClassKey";
}

QString windowClassKey(const QObject* window)
{
    if (!window)
        return {};
    const QVariant key = window->property(kClassKey);
    return key.isValid() ? key.toString() : QString::fromLatin1(window->metaObject()->className());
}

void setWindowClassKey(QObject* window, const QString& key)
{
    window->setProperty(kClassKey, key);
}

void ShellHost::registerOperation(const QString& name, Handler handler)
{
    registry().insert(name, std::move(handler));
}

void ShellHost::unregisterOperation(const QString& name)
{
    registry().remove(name);
}

const ShellHost::Handler* ShellHost::registeredOperation(const QString& name)
{
    // The pointer leads into the table: copy the handler before running it if it may register or
    // unregister operations.
    auto it = registry().constFind(name);
    return it == registry().cend() ? nullptr : &it.value();
}

QString shellTitleText()
{
    return QStringLiteral("Velkaro - Das Haushaltsbuch -  für ");
}
