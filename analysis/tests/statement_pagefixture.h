#pragma once
// An analysis window on a client and a printer that records what each report
// printed; for the tests of the statement and vehicle pages.
#include "analysis/tabdw_analyse.h"
#include "analysis/tests/analysiswindow.h"
#include "analysis/tests/comboboxes.h"

#include "core/tests/ledgerfixture.h"
#include "framework/globals.h"
#include "framework/tests/recordingshell.h"
#include "platform/print/fakeprinterdevice.h"
#include "platform/print/qtprinterdevice.h"
#include "platform/ui/bbrowser.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>

using analysistest::items;

// What one printed report left behind.
struct PrintedReport {
    bool landscape = false;
    QStringList texts; // of the first page
};

// A page that counts its computations.
template <class Page>
class Counting : public Page {
public:
    using Page::Page;
    Page& BERECHNUNG() override
    {
        ++berechnet;
        return Page::BERECHNUNG();
    }
    int berechnet = 0;
};

class AnalysisPageTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        registerAnalysisCommands();
        shell = std::make_unique<RecordingShell>();
        window = analysistest::openAnalysisWindow(*shell);
        gcExportPfad = root + "export/";
        QDir().mkpath(gcExportPfad);
        print::setPrinterDeviceFactory([this](QWidget*, print::PrintCallbacks* client) {
            return std::make_unique<Device>(client, &printed);
        });
    }
    // The client books in EUR, today is `today`, and it has finance account 101.
    void euroClientOn(const QDate& today)
    {
        gcBasisWE = QStringLiteral("EUR");
        clock.setToday(today);
        account("101");
    }
    void TearDown() override
    {
        print::setPrinterDeviceFactory({});
        shell.reset();
        LedgerTest::TearDown();
    }
    // Picks an item as the user does: the box's selection event follows.
    static void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // The grid's rows, cells joined by "|".
    static QStringList gridRows(BBROWSER* grid)
    {
        QStringList out;
        if (BARRAYSERVER* s = grid->ARRAYSERVER())
            for (const QVariantList& r : s->rows()) {
                QStringList cells;
                for (const QVariant& v : r)
                    cells << v.toString();
                while (!cells.isEmpty() && cells.last().isEmpty())
                    cells.removeLast();
                out << cells.join(QLatin1Char('|'));
            }
        return out;
    }
    // Reports from now on are written as PDF files into `folder`, named
    // after `name` and a running number.
    static void printToPdf(const QString& folder, const QString& name)
    {
        print::setPrinterDeviceFactory([folder, name, n = 0](QWidget* owner, print::PrintCallbacks* client) mutable {
            return std::make_unique<print::QtPrinterDevice>(
                owner, client, QDir(folder).filePath(name + QString::number(++n) + QStringLiteral(".pdf")));
        });
    }
    static QList<BARRAYCOLUMN> gridColumns(BBROWSER* grid)
    {
        return grid->ARRAYSERVER() ? grid->ARRAYSERVER()->columns() : QList<BARRAYCOLUMN>{};
    }

    std::unique_ptr<RecordingShell> shell;
    TABDW_ANALYSE* window = nullptr;
    QList<PrintedReport> printed;

private:
    class Device : public print::FakePrinterDevice {
    public:
        Device(print::PrintCallbacks* client, QList<PrintedReport>* out) : FakePrinterDevice(client), m_out(out) {}
        ~Device() override { m_out->append({LANDSCAPE(), pages.isEmpty() ? QStringList() : pages[0].texts()}); }

    private:
        QList<PrintedReport>* m_out;
    };
};
