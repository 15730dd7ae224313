#pragma once
// The analysis window and its pages as the tests open and work them.
#include "analysis/tabdw_analyse.h"
#include "framework/workarea.h"
#include "analysis/tests/comboboxes.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace analysistest {

// Runs the shell command `command` and answers the analysis window it opened.
inline TABDW_ANALYSE* openAnalysisWindow(ShellHost& shell, const QString& command = QStringLiteral("OPENANALYSE"))
{
    (*ShellHost::registeredOperation(command))(shell, {});
    return qobject_cast<TABDW_ANALYSE*>(findWorkArea(shell, QStringLiteral("TABDW_ANALYSE")));
}

// The window's page under the tab symbol `symbol` as `Page`; nullptr without a window.
template <class Page>
Page* pageOf(TABDW_ANALYSE* window, const QString& symbol)
{
    return window ? dynamic_cast<Page*>(window->TABCONTROL()->GETPAGESYM(symbol)) : nullptr;
}

// Picks the item of that value, else of that text, and tells the page as the user's choice does.
template <class Page>
void choose(Page* page, QComboBox* box, const QString& valueOrText)
{
    const int i = itemIndex(box, valueOrText);
    ASSERT_GE(i, 0) << valueOrText.toStdString();
    box->setCurrentIndex(i);
    page->LISTBOXSELECT(box);
}

} // namespace analysistest
