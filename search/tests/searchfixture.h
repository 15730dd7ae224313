/*
 * Lets tests work the search window through its commands and controls. SetUp registers the search
 * commands and creates a recording shell; command() runs one of them on that shell and returns the
 * search window found there. Pages and controls are then looked up by name, choices are made
 * through the page's own handler, and the remaining helpers read lists and scopes back for
 * comparison.
 */
#pragma once
// A client with accounts, groups and bookings, and the search window opened
// by the shell's commands.
#include "core/tests/ledgerfixture.h"

#include "framework/cmbstandard.h"
#include "framework/stdbbrowser.h"
#include "framework/tests/recordingshell.h"
#include "framework/workarea.h"
#include "search/tab_recherche.h"
#include "search/tabdw_recherche.h"

#include <QDateEdit>
#include <QLabel>

class SearchWindowTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        registerSearchCommands();
        shell = std::make_unique<RecordingShell>();
    }
    void TearDown() override
    {
        // The shell goes first, so that its windows are gone before the base class clears up the
        // ledger.
        shell.reset();
        LedgerTest::TearDown();
    }
    // Gives nullptr for a command that isn't registered as well as when no search window is found.
    TABDW_RECHERCHE* command(const char* op, const QVariantList& args = {})
    {
        const ShellHost::Handler* h = ShellHost::registeredOperation(QString::fromLatin1(op));
        if (!h)
            return nullptr;
        (*h)(*shell, args);
        return qobject_cast<TABDW_RECHERCHE*>(findWorkArea(*shell, QStringLiteral("TABDW_RECHERCHE")));
    }
    template <class Page = TAB_RECHERCHE>
    static Page* page(TABDW_STANDARD* w, const char* sym)
    {
        return dynamic_cast<Page*>(w->TABCONTROL()->GETPAGESYM(QString::fromLatin1(sym)));
    }
    template <class T>
    static T* ctl(QWidget* page, const char* name)
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    static CMBSTANDARD* combo(QWidget* p, const char* name) { return ctl<CMBSTANDARD>(p, name); }
    // Chooses the entry of that value as the user does.
    static void choose(TAB_RECHERCHE* p, const char* name, const QString& value)
    {
        CMBSTANDARD* c = combo(p, name);
        // A failure leaves only this helper; the calling test runs on.
        ASSERT_GE(c->findData(value), 0) << name << " " << value.toStdString();
        // The index is set before the handler is called, because the handler works from the new
        // choice.
        c->setCurrentIndex(c->findData(value));
        p->LISTBOXSELECT(c);
    }
    static QStringList texts(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    static QString scopeText(table::DBSERVER* s, int kind)
    {
        return s->ORDERINFO(kind == table::TOPSCOPE ? table::DBOI_SCOPETOP : table::DBOI_SCOPEBOTTOM).toString();
    }
    // The dates of the listed bookings, in list order.
    static QList<QDate> listedDates(table::DBSERVER* s)
    {
        // The walk moves the page's own server, so its record is remembered and restored
        // afterwards.
        const std::uint32_t at = s->RECNO();
        QList<QDate> out;
        for (s->GOTOP(); !s->EoF(); s->SKIP())
            out << s->FIELDGET(QStringLiteral("Datum")).toDate();
        s->GOTO(at);
        return out;
    }

    std::unique_ptr<RecordingShell> shell;
};
