#pragma once
// Opening a work area from a shell command: there is one window of each kind;
// a second command brings it to the front and changes its page.
#include "framework/shellhost.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TABDW_STANDARD;

using WorkAreaFactory = std::function<TABDW_STANDARD*(ShellHost* shell)>;

// The open window of the class key gets the focus and shows the page (and
// the extra value its SHOW takes); without one, a new window is created with
// the shell as owner, shown the same way, added to the shell's children, and
// the record navigation of the shell menu is enabled.
TABDW_STANDARD* OPENWORKAREA(ShellHost& shell, const QString& classKey, const WorkAreaFactory& create,
                             const QString& symPage, const QVariant& extra = {});

// The open window of the class key, or nullptr.
TABDW_STANDARD* findWorkArea(ShellHost& shell, const QString& classKey);

// The page symbol of a command's first argument; empty when it is no symbol.
QString pageSymbolArgument(const QVariantList& args);

// Registers `command`, which opens a work area through `open` on the page its
// first argument names (empty when none), and for each (operation, page)
// pair an operation that opens it on that page.
void registerPageCommands(const QString& command, const std::function<void(ShellHost&, const QString&)>& open,
                          const QList<QPair<QString, QString>>& pages);

// A blank page under each symbol that no page is registered for yet, so a tab
// whose page comes later shows an empty page instead of nothing.
void registerPlaceholderPages(const QStringList& symbols);
