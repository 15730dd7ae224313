#pragma once
// A shell with a real MDI area for the tests of work-area windows: the menu
// calls and operations the windows make are recorded in `log`.
#include "framework/shellhost.h"
#include "framework/tabdw_standard.h"
#include "framework/workarea.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>

class RecordingShell : public ShellHost {
public:
    RecordingShell()
    {
        window.setCentralWidget(area);
        window.resize(1400, 900);
        addOperation(QStringLiteral("CHILDMENULISTVIEW"), [this] { log << QStringLiteral("CHILDMENULISTVIEW"); });
    }
    ~RecordingShell() override
    {
        // The windows go before the shell they point to.
        for (QWidget* c : children)
            if (auto* w = qobject_cast<TABDW_STANDARD*>(c))
                w->DESTROY();
        area->closeAllSubWindows();
    }
    QObject* hostObject() override { return &window; }
    QMdiArea* mdiArea() const override { return area; }
    QSize canvasSize() const override { return area->viewport()->size(); }
    int ANZAHLCHILD() const override { return int(children.size()); }
    int FINDCHILD(const QString& key) const override
    {
        for (int i = 0; i < children.size(); ++i)
            if (children[i] && windowClassKey(children[i]) == key)
                return i + 1;
        return 0;
    }
    QWidget* childAt(int position) const override { return children.value(position - 1); }
    void REGISTERCHILD(QWidget* child) override { children.append(child); }
    void REMOVECHILD(QWidget* child) override { children.removeAll(child); }
    void CHILDMENUBROWSE() override { log << QStringLiteral("CHILDMENUBROWSE"); }
    void postCommand(const QString& op, TABDW_STANDARD* from) override
    {
        if (from && from->runOperation(op))
            return;
        runOperation(op);
    }
    std::unique_ptr<ChildMenu> createChildMenu(std::function<void(const QString&)>) override { return nullptr; }

    QMainWindow window;
    QMdiArea* area = new QMdiArea;
    QList<QPointer<QWidget>> children;
    QStringList log;
};

// Selecting each tab of `cases` (tab symbol, command) and activating the
// window runs that tab's command on the shell; so does the MDI area
// activating the window's frame while tab `frameTab` is selected.
template <class Window>
void expectCommandsByTab(RecordingShell& shell, Window* window, const QList<QPair<const char*, const char*>>& cases,
                         const char* frameTab, const char* frameCommand)
{
    for (const auto& [tab, command] : cases) {
        SCOPED_TRACE(tab);
        window->SELECTTAB(QString::fromUtf8(tab));
        shell.log.clear();
        window->ACTIVATE();
        EXPECT_EQ(shell.log, QStringList{QString::fromLatin1(command)});
    }
    shell.window.show();
    window->SELECTTAB(QString::fromUtf8(frameTab));
    shell.area->setActiveSubWindow(nullptr);
    shell.log.clear();
    shell.area->setActiveSubWindow(window->frame());
    EXPECT_EQ(shell.log, QStringList{QString::fromLatin1(frameCommand)});
}
