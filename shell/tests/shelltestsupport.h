/*
 * Sets up the common ground for tests that drive a real STDSHELLWINDOW with child windows but
 * without the real work areas. The fixture resets the globals, gives them known values and
 * registers spy pages for three tab symbols; openWindow() then builds a child whose tabs use those
 * symbols. Pages log the calls they get, and operations replaced through spy() end up in the
 * fixture's list of calls. Page registry, operations and hooks live outside the fixture, so its
 * teardown has to take them back before the next test. Globals that shape the shell must be
 * changed before the shell is built.
 */
#pragma once
// Shared pieces of the shell window tests: globals as the start-up leaves
// them, spies for the operations other parts provide, and spy pages.
#include "platform/testing/testenv.h"
#include "framework/globals.h"
#include "shell/stdshellwindow.h"
#include "framework/tabdw_standard.h"

#include <QApplication>
#include <QMap>
#include <QMenuBar>
#include <QToolBar>

// Records what the window asked of it.
class SpyPage : public STDDTAWINDOW, public PageReport, public PageZoomFont, public PageNavigation {
public:
    explicit SpyPage(TABDW_STANDARD* owner) : STDDTAWINDOW(owner) {}
    void FILEREPORT(bool lPreview) override { log << (lPreview ? QStringLiteral("FILEREPORT(true)") : QStringLiteral("FILEREPORT(false)")); }
    // Applies the font as well as logging, so the page also changes as a real one would.
    void ZOOMFONT() override { log << QStringLiteral("ZOOMFONT"); applyZoomFont(); }
    void GOTOP() override { log << QStringLiteral("GOTOP"); }
    void GOBOTTOM() override { log << QStringLiteral("GOBOTTOM"); }
    void SKIPNEXT() override { log << QStringLiteral("SKIPNEXT"); }
    void SKIPPREVIOUS() override { log << QStringLiteral("SKIPPREVIOUS"); }
    QStringList log;
};

// A page without any of the optional methods.
class PlainPage : public STDDTAWINDOW {
public:
    explicit PlainPage(TABDW_STANDARD* owner) : STDDTAWINDOW(owner) {}
};

class ShellTestBase : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        // Reset first, so the values below are the only ones that differ from the defaults.
        resetGlobals();
        gcAchtung = QStringLiteral("A C H T U N G");
        glShellToolbar = true;
        // With mode 2 the buttons show text under the icon; mode 1, set for the child windows,
        // shows icons only.
        gnShellToolbarModus = 2;
        glFensterToolbar = true;
        gnFensterToolbarModus = 1;
        gnWinWidth = 1260;
        gnWinHeight = 720;
        gnFensterModus = 0;
        gnTageSicherung = 30;
        gcMandant = QStringLiteral("M1");
        calls.clear();
        created.clear();
        for (const QString& sym : {QStringLiteral("TAB_A"), QStringLiteral("TAB_B"), QStringLiteral("TAB_C")})
            PageRegistry::registerPage(sym, [this, sym](TABDW_STANDARD* owner) -> QWidget* {
                // The page factory captures the fixture and counts each page it builds, which is
                // why TearDown must unregister it.
                ++created[sym];
                auto* page = new SpyPage(owner);
                page->setObjectName(sym);
                return page;
            });
    }
    void TearDown() override
    {
        for (const QString& op : spied)
            STDSHELLWINDOW::unregisterOperation(op);
        spied.clear();
        for (const QString& sym : {QStringLiteral("TAB_A"), QStringLiteral("TAB_B"), QStringLiteral("TAB_C")})
            PageRegistry::unregisterPage(sym);
        // The hooks are static and often capture locals of a test body, so they must not survive
        // it.
        STDSHELLWINDOW::bookingSpanHook = nullptr;
        STDSHELLWINDOW::lastBackupHook = nullptr;
        resetGlobals();
        VelkaroTest::TearDown();
    }

    // The operation, when run on the shell, is recorded in `calls`.
    void spy(const QString& op)
    {
        // Remembered so that TearDown can unregister the operation.
        spied << op;
        STDSHELLWINDOW::registerOperation(op, [this, op](STDSHELLWINDOW&, const QVariantList&) { calls << op; });
    }

    static QStringList titles(QMenuBar* bar)
    {
        QStringList t;
        for (QAction* a : bar->actions())
            t << a->text();
        return t;
    }
    static QStringList tooltips(QToolBar* bar)
    {
        QStringList t;
        for (QAction* a : bar->actions())
            if (!a->isSeparator())
                t << a->toolTip();
        return t;
    }
    static void settle()
    {
        // Several rounds, because handling one event may post the next.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    QStringList spied;
    QStringList calls;
    QMap<QString, int> created; // pages created, by tab symbol
};

// A work-area window with the tabs A, B, C and " Beenden ".
class TestWindow : public TABDW_STANDARD {
public:
    // The shell becomes the parent. Only the tabs A, B and C have a page registered by the
    // fixture; " Beenden " has none.
    explicit TestWindow(STDSHELLWINDOW* shell, bool selectFirst = false) : TABDW_STANDARD(shell)
    {
        m_tabControl = generatedTabControl();
        APPENDTAB(QStringLiteral("TAB_A"), QStringLiteral(" A "));
        APPENDTAB(QStringLiteral("TAB_B"), QStringLiteral(" B "));
        APPENDTAB(QStringLiteral("TAB_C"), QStringLiteral(" C "));
        APPENDTAB(QStringLiteral("TAB_BEENDEN"), QStringLiteral(" Beenden "));
        if (selectFirst)
            SELECTTAB(QStringLiteral("TAB_A"));
    }
};

// What an opener does: build, show, register.
inline TestWindow* openWindow(STDSHELLWINDOW& shell, bool selectFirst = true)
{
    auto* w = new TestWindow(&shell, selectFirst);
    w->SHOW();
    shell.REGISTERCHILD(w);
    // Comes after the registration and puts the navigation items into their enabled state.
    shell.CHILDMENUBROWSE();
    return w;
}
