#include "framework/shellhost.h"

#include <QHash>

namespace {
QHash<QString, ShellHost::Handler>& registry()
{
    static QHash<QString, ShellHost::Handler> r;
    return r;
}
} // namespace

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
    auto it = registry().constFind(name);
    return it == registry().cend() ? nullptr : &it.value();
}
