#pragma once
// A shell with a real MDI area for the master-data window, its operations
// recorded, and a fixture that opens the window on a client with data.
#include "stammfixture.h"

#include "framework/tabdw_standard.h"
#include "framework/tests/recordingshell.h"
#include "framework/formpage.h"
#include "masterdata/tabdw_stammdat.h"
#include "platform/ui/bbrowser.h"

#include "../../reports/tests/listreport_support.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

using TestShell = RecordingShell;

// What a report drew, kept after the report and its device are gone.
struct Gedruckt {
    QList<print::FakePrinterDevice::Page> pages;
    QList<print::FakePrinterDevice::Job> jobs;
    bool landscape = false;
    int reports = 0;
    QStringList texts() const
    {
        QStringList out;
        for (const auto& p : pages)
            out << p.texts();
        return out;
    }
};

class KeepingDevice : public listreport::FixedMetricsDevice {
public:
    KeepingDevice(print::PrintCallbacks* client, Gedruckt* out) : FixedMetricsDevice(client), m_out(out) {}
    ~KeepingDevice() override
    {
        m_out->pages += pages;
        m_out->jobs += jobs;
        m_out->landscape = LANDSCAPE();
        ++m_out->reports;
    }

private:
    Gedruckt* m_out;
};

class SeitenTest : public listreport::ListReportFixture<StammTest> {
protected:
    void SetUp() override
    {
        ListReportFixture<StammTest>::SetUp();
        print::setPrinterDeviceFactory([this](QWidget*, print::PrintCallbacks* client) {
            return std::make_unique<KeepingDevice>(client, &gedruckt);
        });
        gnWinWidth = 800;
        gnWinHeight = 500;
        gnFensterModus = 1;
        gcBasisWE = QStringLiteral("EUR");
        registerMasterDataCommands();
        ui::installFontSubstitutions();
        shell = std::make_unique<TestShell>();
        shell->window.show();
    }
    void TearDown() override
    {
        shell.reset();
        ListReportFixture<StammTest>::TearDown();
    }
    // Runs a shell command and answers the master-data window.
    TABDW_STAMMDAT* command(const char* op)
    {
        const auto* h = ShellHost::registeredOperation(QString::fromLatin1(op));
        if (!h)
            return nullptr;
        (*h)(*shell, {});
        settle();
        return qobject_cast<TABDW_STAMMDAT*>(findWorkArea(*shell, QStringLiteral("TABDW_STAMMDAT")));
    }
    template <class Page>
    Page* page(TABDW_STANDARD* w, const char* sym)
    {
        return dynamic_cast<Page*>(w->TABCONTROL()->GETPAGESYM(QString::fromLatin1(sym)));
    }
    // Opens the window by `op` and answers its page `sym`.
    template <class Page>
    Page* open(const char* op, const char* sym)
    {
        w = command(op);
        return w ? page<Page>(w, sym) : nullptr;
    }
    // Picks `value` in a combo box as the user would.
    static void choose(QComboBox* box, const char* value)
    {
        ASSERT_TRUE(form::selectValue(box, QString::fromLatin1(value)));
        emit box->activated(box->currentIndex());
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    template <class T = QWidget>
    static T* ctl(QWidget* page, const char* name)
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    // The texts of a grid's column (1-based) from the first row on, trimmed.
    static QStringList column(BBROWSER* grid, int col)
    {
        QStringList out;
        for (int r = 1; r <= grid->ROWCOUNT(); ++r)
            out << grid->cellText(r, col).trimmed();
        return out;
    }

    // A picture of the shell for looking at, where VELKARO_SHOTS names a folder.
    void shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("VELKARO_SHOTS");
        if (dir.isEmpty())
            return;
        settle();
        shell->window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::unique_ptr<TestShell> shell;
    Gedruckt gedruckt;
    QPointer<TABDW_STAMMDAT> w; // the window the last open() opened
};
