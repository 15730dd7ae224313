/*
 * Stands in for the main window when client switching is tested, without real child windows. Each
 * registered operation writes its name to log, so a test can check which ones ran and in what
 * order. A test sets children to pretend that windows are open; the two closing operations set it
 * back to 0, as ANZAHLCHILD then reports.
 */
#pragma once
// The shell as the client switch sees it: its operations recorded, the
// client opened by the data store, a child-window count the test sets.
#include "data/opendbglobal.h"
#include "framework/shellhost.h"

#include <QStringList>
#include <QWidget>

class FakeShell : public ShellHost {
public:
    FakeShell()
    {
        addOperation(QStringLiteral("OPENDBGLOBAL"), [this] {
            log << QStringLiteral("OPENDBGLOBAL");
            ::OPENDBGLOBAL();
        });
        addOperation(QStringLiteral("CLOSEALL"), [this] {
            log << QStringLiteral("CLOSEALL");
            children = 0;
        });
        addOperation(QStringLiteral("MANDANTOPENNEU"), [this] {
            log << QStringLiteral("MANDANTOPENNEU");
            children = 0;
        });
    }
    QObject* hostObject() override { return &window; }
    QMdiArea* mdiArea() const override { return nullptr; }
    QSize canvasSize() const override { return {}; }
    int ANZAHLCHILD() const override { return children; }
    int FINDCHILD(const QString&) const override { return 0; }
    QWidget* childAt(int) const override { return nullptr; }
    void CHILDMENUBROWSE() override {}
    void REGISTERCHILD(QWidget*) override {}
    void REMOVECHILD(QWidget*) override {}
    void postCommand(const QString&, TABDW_STANDARD*) override {}
    std::unique_ptr<ChildMenu> createChildMenu(std::function<void(const QString&)>) override { return nullptr; }

    QStringList log;
    int children = 0;
    // A QWidget member means that a QApplication must exist before a FakeShell is built.
    QWidget window;
};
