#pragma once
// Test support of the list reports: a recording printer device with fixed
// metrics (every font 0.25 in high, 0.1 in per character, fixed pitch) and a
// fixture that installs it with a client name, print switches and today.
#include "reports/rptstandard.h"

#include "data/opendbglobal.h"
#include "platform/print/fakeprinterdevice.h"
#include "platform/print/qtprinterdevice.h"
#include "platform/testing/pdftext.h"
#include "platform/testing/testenv.h"
#include "platform/ui/fonts.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace listreport {

using print::FakePrinterDevice;
using Op = FakePrinterDevice::Op;
using Page = FakePrinterDevice::Page;

class FixedMetricsDevice : public FakePrinterDevice {
public:
    using FakePrinterDevice::FakePrinterDevice;

    static constexpr double charHeight = 0.25;
    static constexpr double charWidth = 0.1;

    // Set: the preview runs one export into this target instead of pages.
    print::ExportTarget* exportDuringPreview = nullptr;

    bool PRINTPREVIEW(const QString& job, const QString& file, const QString& caption,
                      const QString& status, bool flag1 = true, bool flag2 = false,
                      bool flag3 = false, int viewCode = 1, int flag4 = 0) override
    {
        if (!exportDuringPreview)
            return FakePrinterDevice::PRINTPREVIEW(job, file, caption, status, flag1, flag2, flag3,
                                                   viewCode, flag4);
        jobs.append({QStringLiteral("preview"), {job}});
        startJob();
        EXPORT(exportDuringPreview);
        endJob();
        return true;
    }

protected:
    print::FontMetricsIn fontMetrics(const print::FontSpec&) const override
    {
        return {charHeight, charWidth, true};
    }
    double textWidth(const print::FontSpec&, const QString& text) const override
    {
        return text.size() * charWidth;
    }
};

// With these metrics a list's heading row is 0.3 in high and its body rows
// follow every 0.3 in from 1.1 in, below the title block.
constexpr double firstRow = 1.1;
constexpr double rowHeight = 0.3;

// The open client's account tables in the orders a booking list's
// relations seek in.
inline void orderAccountTables()
{
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    goUGDB->SETORDER(QStringLiteral("SaUG"));
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
}

// A report of no rows counts no page, yet prints one.
template <class Report>
void expectNoPageCounted(const Report& report, const print::FakePrinterDevice& device)
{
    EXPECT_EQ(report.nSeiten, 0u);
    EXPECT_TRUE(report.aSeiten.isEmpty());
    ASSERT_EQ(device.pages.size(), 1);
}

// Printable area of A4 with the report base's margins, inches.
constexpr double portraitWidth = 210.0 / 25.4 - 240.0 / 254.0;
constexpr double portraitLength = 297.0 / 25.4 - 220.0 / 254.0;
constexpr double landscapeWidth = 297.0 / 25.4 - 200.0 / 254.0;
constexpr double landscapeLength = 210.0 / 25.4 - 260.0 / 254.0;

inline const Op* findText(const Page& page, const QString& text)
{
    for (const Op& op : page.ops)
        if (op.kind == Op::Text && op.text == text)
            return &op;
    return nullptr;
}

// The same for texts drawn with trailing blanks (character fields as stored).
inline const Op* findTrimmed(const Page& page, const QString& text)
{
    for (const Op& op : page.ops)
        if (op.kind == Op::Text && op.text.trimmed() == text && !op.text.isEmpty())
            return &op;
    return nullptr;
}

inline QList<const Op*> opsAtRow(const Page& page, double row)
{
    QList<const Op*> out;
    for (const Op& op : page.ops)
        if (qAbs(op.box.top() - row) < 1e-9)
            out.append(&op);
    return out;
}

// Everything on a page ends at or above the top of its page number.
inline void expectAboveFooter(const Page& page)
{
    const Op* footer = nullptr;
    for (const Op& op : page.ops)
        if (op.kind == Op::Text && op.text.startsWith(QLatin1String("Seite: ")))
            footer = &op;
    ASSERT_NE(footer, nullptr) << "page " << page.number;
    for (const Op& op : page.ops) {
        if (&op != footer) {
            EXPECT_LE(std::max(op.box.top(), op.box.bottom()), footer->box.top() + 1e-9)
                << "page " << page.number << ": " << op.text.toStdString();
        }
    }
}

// Texts of a page that match a pattern, in drawing order.
inline QStringList textsMatching(const Page& page, const QString& pattern)
{
    return page.texts().filter(QRegularExpression(pattern));
}

// Rows of a page that carry a grey empty text (the array-grid report's shading).
inline bool shadedAtRow(const Page& page, double row)
{
    for (const Op* op : opsAtRow(page, row))
        if (op->kind == Op::Text && op->fill == print::colors::lightGrey())
            return true;
    return false;
}

// Takes back what a report test installs: the printer device factory and the
// report environment.
template <class Base>
class ReportEnvironmentFixture : public Base {
protected:
    void TearDown() override
    {
        print::setPrinterDeviceFactory({});
        setReportEnvironment({});
        Base::TearDown();
    }
};

// Recording devices that play the test's preview and print choices.
template <class Base>
class RecordingDeviceFixture : public ReportEnvironmentFixture<Base> {
protected:
    // Gives `d` the choices and keeps it as the test's device.
    std::unique_ptr<FakePrinterDevice> scripted(std::unique_ptr<FakePrinterDevice> d)
    {
        d->previewPasses = previewPasses;
        d->previewVisits = visits;
        d->printFrom = printFrom;
        d->printTo = printTo;
        device = d.get();
        return d;
    }

    QHash<QString, QString> ini;
    int previewPasses = 1;
    QList<int> visits;
    int printFrom = 0, printTo = 0;
    FakePrinterDevice* device = nullptr;
};

// Installs the recording device and the report environment over a fixture
// derived from VelkaroTest (ClientTest for reports that read tables).
template <class Base>
class ListReportFixture : public RecordingDeviceFixture<Base> {
protected:
    void SetUp() override
    {
        Base::SetUp();
        this->clock.setToday(QDate(2024, 6, 15));
        ReportEnvironment env;
        env.clientName = [this] { return clientName; };
        env.runtimeValue = [this](const QString& key) { return this->ini.value(key); };
        setReportEnvironment(env);
        print::setPrinterDeviceFactory([this](QWidget*, print::PrintCallbacks* client) {
            std::unique_ptr<FakePrinterDevice> d;
            if (fixedMetrics) {
                auto fixed = std::make_unique<FixedMetricsDevice>(client);
                fixed->exportDuringPreview = exportTarget;
                d = std::move(fixed);
            } else {
                d = std::make_unique<FakePrinterDevice>(client);
            }
            return this->scripted(std::move(d));
        });
    }

    // Renders the next report into a PDF file through the Qt device.
    void usePdf(const QString& file)
    {
        ui::installFontSubstitutions();
        print::setPrinterDeviceFactory([file](QWidget* owner, print::PrintCallbacks* client) {
            return std::make_unique<print::QtPrinterDevice>(owner, client, file);
        });
    }
    // Pages in the PDF file; keeps a copy where VELKARO_KEEP_PDF names one
    // (suffix added for each report: NAME-suffix.pdf).
    int pdfPages(const QString& file, const QString& suffix)
    {
        QFile pdf(file);
        if (!pdf.open(QIODevice::ReadOnly))
            return -1;
        const QString bytes = QString::fromLatin1(pdf.readAll());
        const QString keep = qEnvironmentVariable("VELKARO_KEEP_PDF");
        if (!keep.isEmpty()) {
            QString target = keep;
            target.replace(QRegularExpression(QStringLiteral("\\.pdf$")), QString());
            target += QLatin1Char('-') + suffix + QStringLiteral(".pdf");
            QFile::remove(target);
            QFile::copy(file, target);
        }
        return int(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }

    QString clientName = QStringLiteral("Familie Berger      ");
    bool fixedMetrics = true;
    print::ExportTarget* exportTarget = nullptr;
};

using ListReportTest = ListReportFixture<VelkaroTest>;

// Renders the next reports into a PDF read back as text, as a person reads
// the paper; skipped where poppler's reader is not installed (a derived
// SetUp checks IsSkipped()).
template <class Base>
class PdfReportFixture : public ListReportFixture<Base> {
protected:
    void SetUp() override
    {
        ListReportFixture<Base>::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        file = this->path(QStringLiteral("liste.pdf"));
        this->usePdf(file);
    }
    // The PDF's text, a copy kept under VELKARO_KEEP_PDF.
    QString printed(const QString& suffix)
    {
        EXPECT_GE(this->pdfPages(file, suffix), 1);
        return pdfText(file);
    }
    // Every text must stand whole in the PDF's text.
    static void expectWhole(const QString& pdf, const QStringList& texts)
    {
        for (const QString& t : texts)
            EXPECT_TRUE(pdf.contains(t)) << "missing: " << t.toStdString() << "\n" << pdf.toStdString();
    }
    QString file;
};

} // namespace listreport
