/*
 * Finds or creates the work area window of a class key, and turns page commands into shell
 * operations that open one. Each such operation ends in the caller's open function with a page
 * symbol. OPENWORKAREA reuses the window findWorkArea returns and calls the factory only when
 * there is none.
 */
#include "framework/workarea.h"

#include "framework/tabdw_standard.h"

#include <QMdiArea>
#include <QMdiSubWindow>

TABDW_STANDARD* findWorkArea(ShellHost& shell, const QString& classKey)
{
    const int position = shell.FINDCHILD(classKey);
    // Positions start at 1 here, so 0 means no match; a child of another type also gives nullptr.
    return position > 0 ? qobject_cast<TABDW_STANDARD*>(shell.childAt(position)) : nullptr;
}

TABDW_STANDARD* OPENWORKAREA(ShellHost& shell, const QString& classKey, const WorkAreaFactory& create,
                             const QString& symPage, const QVariant& extra)
{
    if (TABDW_STANDARD* open = findWorkArea(shell, classKey)) {
        if (QMdiSubWindow* frame = open->frame())
            shell.mdiArea()->setActiveSubWindow(frame);
        open->setFocus();
        open->SHOW(symPage, extra);
        return open;
    }
    TABDW_STANDARD* window = create(&shell);
    window->SHOW(symPage, extra);
    shell.REGISTERCHILD(window);
    shell.CHILDMENUBROWSE();
    return window;
}

QString pageSymbolArgument(const QVariantList& args)
{
    // The type is compared, not converted: a number 3 gives an empty symbol, not "3".
    if (args.isEmpty() || args.first().typeId() != QMetaType::QString)
        return {};
    return args.first().toString();
}

void registerPageCommands(const QString& command, const std::function<void(ShellHost&, const QString&)>& open,
                          const QList<QPair<QString, QString>>& pages)
{
    // open is captured by copy, since the operation can run after this call's references have
    // ended.
    ShellHost::registerOperation(command, [open](ShellHost& shell, const QVariantList& args) {
        open(shell, pageSymbolArgument(args));
    });
    for (const auto& [op, page] : pages)
        ShellHost::registerOperation(op, [open, page](ShellHost& shell, const QVariantList&) { open(shell, page); });
}

void registerPlaceholderPages(const QStringList& symbols)
{
    for (const QString& sym : symbols)
        if (!PageRegistry::hasPage(sym))
            PageRegistry::registerPage(sym, [sym](TABDW_STANDARD* owner) -> QWidget* {
                auto* page = new STDDTAWINDOW(owner);
                page->setObjectName(sym);
                return page;
            });
}
