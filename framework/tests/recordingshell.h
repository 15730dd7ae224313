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
