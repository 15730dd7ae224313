#include "calculator/seiten.h"
#include "calculator/tabdlg_talverona.h"
#include "calculator/talvero_app.h"

#include "framework/slestandard.h"
#include "platform/os/paths.h"
#include "platform/print/fakeprinterdevice.h"
#include "platform/print/qtprinterdevice.h"
#include "platform/testing/pdftext.h"
#include "platform/testing/testenv.h"
#include "qstringprint.h"
#include "reports/rptlistview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

namespace {

using print::FakePrinterDevice;

// What a fake device drew, kept after the report (and its device) are gone.
struct Printed {
    QList<FakePrinterDevice::Page> pages;
    QList<FakePrinterDevice::Job> jobs;
};

class KeptFake : public FakePrinterDevice {
public:
    KeptFake(print::PrintCallbacks* client, Printed* out) : FakePrinterDevice(client), m_out(out) {}
    ~KeptFake() override
    {
        m_out->pages = pages;
        m_out->jobs = jobs;
    }
    // The bold italic face a little wider than the rest.
    double wideBoldItalic = 1.0;

protected:
    print::FontMetricsIn fontMetrics(const print::FontSpec& font) const override
    {
        print::FontMetricsIn m = FakePrinterDevice::metricsFor(font);
        if (font.bold && font.italic)
            m.avgWidth *= wideBoldItalic;
        return m;
    }

private:
    Printed* m_out;
};

class DruckTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        calc::applyNumberSettings(QLocale(QLocale::German, QLocale::Germany));
        os::setProgramFile(programDir + QStringLiteral("Talvero"));
        app.startUp();
        dlg = std::make_unique<TABDLG_TALVERONA>();
        print::setPrinterDeviceFactory([this](QWidget*, print::PrintCallbacks* client) {
            auto d = std::make_unique<KeptFake>(client, &printed);
            d->wideBoldItalic = wideBoldItalic;
            d->previewVisits = visits;
            return d;
        });
    }
    void TearDown() override
    {
        print::setPrinterDeviceFactory({});
        dlg.reset();
        VelkaroTest::TearDown();
    }
    QByteArray iniBytes() const
    {
        QFile f(documents + QStringLiteral("Drumel/Talvero.INI"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    APP app;
    std::unique_ptr<TABDLG_TALVERONA> dlg;
    Printed printed;
    double wideBoldItalic = 1.0;
    QList<int> visits;
};

// The fake's metrics: height points x 0.016 in, average width points x 0.0075 x 1.5.
constexpr double kRowArial10 = 1.2 * 10 * 0.016;
constexpr double kUnitArial10 = 10 * 0.0075 * 1.5;

TEST_F(DruckTest, TitleAndSummaryNameTheCalculation)
{
    DLG_TABBANKRENTE* b = dlg->bankrente();
    b->oDCSE_KAPITAL->setText("25000");
    b->oDCSE_RATE->setText("400");
    b->oDCSE_LAUFZEIT->setText("5");
    b->oDCSE_ZINSSATZ->setText("3,5");
    EXPECT_EQ(b->printTitle(), "Talverona Bankrente");
    EXPECT_EQ(b->printSummary(),
              "Anfangskapital: 25.000,00 €, Zahlung: 400,00 €, monatlich, Laufzeit: 5 Jahre, Zinssatz: 3,5 %");

    DLG_TABSPAREN* s = dlg->sparen();
    EXPECT_EQ(s->printTitle(), "Talverona Sparen");
    EXPECT_TRUE(s->printSummary().startsWith(" Zahlung: 100,00 €, monatlich, Laufzeit: 10 Jahre, Zinssatz: 5 %"))
        << s->printSummary().toStdString();
    s->oDCSE_RESTSCHULD->setText("1234,5");
    s->oDCSE_LAUFZEIT->setText("10,5");
    s->oDCSE_ZINSSATZ->setText("3,25");
    EXPECT_EQ(s->printSummary(),
              "Anfangskapital: 1.234,50 €, Zahlung: 100,00 €, monatlich, Laufzeit: 10,5 Jahre, Zinssatz: 3,25 %");

    DLG_TABKREDIT* k = dlg->kredit();
    EXPECT_TRUE(k->printSummary().startsWith("Kreditsumme: 50.000,00 €, Zahlung: 555,10 €, monatlich"));
    // One-off wins over yearly; with neither pressed the summary says monthly.
    k->findChild<QButtonGroup*>("RB_MONAT_GROUP")->setExclusive(false);
    k->oDCRB_MONAT->setChecked(false);
    k->oDCRB_JAHR->setChecked(true);
    k->oDCRB_EINMALIG->setChecked(true);
    EXPECT_TRUE(k->printSummary().contains(" €, einmalig, Laufzeit"));
    k->oDCRB_EINMALIG->setChecked(false);
    EXPECT_TRUE(k->printSummary().contains(" €, jährlich, Laufzeit"));
    k->oDCRB_JAHR->setChecked(false);
    EXPECT_TRUE(k->printSummary().contains(" €, monatlich, Laufzeit"));
}

// A loan beyond the picture's eight places: the summary and the rest debt
// printed whole, each amount in a cell that holds it.
TEST_F(DruckTest, ALoanBeyondThePicturePrintsWhole)
{
    DLG_TABKREDIT* k = dlg->kredit();
    k->oDCRB_JAHR->click();
    k->oDCSE_KAPITAL->setText("150000000");
    k->oDCSE_RATE->setText("20000000");
    k->oDCSE_ZINSSATZ->setText("5");
    k->oDCSE_LAUFZEIT->setText("10");
    const QString summary = k->printSummary();
    EXPECT_TRUE(summary.startsWith("Kreditsumme: 150.000.000,00 €, Zahlung: 20.000.000,00 €, jährlich")) << summary.toStdString();
    k->FILEPRINT();
    ASSERT_FALSE(printed.pages.isEmpty());
    const auto& page = printed.pages.first();
    EXPECT_TRUE(page.hasText(summary));
    EXPECT_TRUE(page.hasText("137.500.000,00"));
    const QRegularExpression amount(QStringLiteral("^-?[0-9.]+,[0-9]{2}$"));
    int amounts = 0;
    for (const auto& op : page.ops) {
        if (op.kind != FakePrinterDevice::Op::Text || !amount.match(op.text).hasMatch())
            continue;
        ++amounts;
        EXPECT_GE(op.box.width() + 1e-9, op.text.size() * op.font.points * 0.0075) << op.text.toStdString();
    }
    EXPECT_GE(amounts, 50);
}

TEST_F(DruckTest, PagesHoldAsManyRowsAsTheRuleAllowsAndCountThemselves)
{
    DLG_TABKREDIT* k = dlg->kredit();
    ASSERT_EQ(k->oDCLV_DATEN->ITEMCOUNT(), 130);
    // A4 portrait less 10 mm top and bottom; the body starts below the title
    // block (1.2 x 12 pt title row, then 2 rows of Arial 10) and the heading row.
    const double length = 297.0 / 25.4 - 200.0 / 254.0;
    const double bodyTop = 1.2 * 10 * 0.016 + 2 * 10 * 0.016 + kRowArial10;
    int perPage = 0;
    while (bodyTop + perPage * kRowArial10 + 2 * kRowArial10 < length)
        ++perPage;
    const int pageCount = (130 + perPage - 1) / perPage;
    ASSERT_EQ(pageCount, 3);

    const QStringList before = [&] {
        QStringList s;
        for (auto* e : k->findChildren<SLESTANDARD*>())
            s << e->text();
        return s;
    }();
    const QByteArray ini = iniBytes();
    // The preview jumps back to the first page and on to the last.
    visits = {1, print::PrinterDevice::LAST_PAGE};
    k->oDCPB_DRUCKEN->click();

    ASSERT_EQ(printed.jobs.size(), 1);
    EXPECT_EQ(printed.jobs[0].kind, "preview");
    EXPECT_EQ(printed.jobs[0].args.value(0), "Report");
    EXPECT_EQ(printed.jobs[0].args.value(1), "PRINT.PRN");
    EXPECT_EQ(printed.jobs[0].args.value(2), "Seitenansicht");

    QList<FakePrinterDevice::Page> sequence;
    QList<FakePrinterDevice::Page> visited;
    for (const auto& p : printed.pages)
        (p.pass == 1 ? sequence : visited).append(p);
    ASSERT_EQ(visited.size(), 2);
    ASSERT_EQ(sequence.size(), pageCount);
    for (int i = 0; i < pageCount; ++i) {
        SCOPED_TRACE(i);
        const auto& page = sequence[i];
        EXPECT_TRUE(page.hasText(QStringLiteral("Seite: %1 von %2").arg(i + 1).arg(pageCount)));
        EXPECT_TRUE(page.hasText("Talverona Kredit"));
        EXPECT_TRUE(page.hasText("Datum: 15.06.2024"));
        EXPECT_TRUE(page.hasText(k->printSummary()));
        // Rows on the page: the texts of the year column (after the heading).
        int rows = 0;
        for (const auto& op : page.ops)
            if (op.kind == FakePrinterDevice::Op::Text && op.font == print::FontSpec{"Arial", 10}
                && op.box.top() >= bodyTop - 1e-9 && op.box.left() < kUnitArial10)
                ++rows;
        EXPECT_EQ(rows, i + 1 < pageCount ? perPage : 130 - perPage * (pageCount - 1));
    }
    // The jumps draw what the sequence drew on those pages.
    EXPECT_EQ(visited[0].texts(), sequence.first().texts());
    EXPECT_EQ(visited[1].texts(), sequence.last().texts());
    // First rows of the pages: items 1, perPage + 1, 2 perPage + 1.
    EXPECT_TRUE(sequence[1].hasText(k->oDCLV_DATEN->GETITEMATTRIBUTES(perPage + 1)->GETTEXT("RESTSCHULD")));

    // Printing changed nothing.
    QStringList after;
    for (auto* e : k->findChildren<SLESTANDARD*>())
        after << e->text();
    EXPECT_EQ(after, before);
    EXPECT_EQ(k->oDCLV_DATEN->ITEMCOUNT(), 130);
    EXPECT_EQ(iniBytes(), ini);
}

TEST_F(DruckTest, CellsTouchAndHeadingBoxesReachABoldCharacterFurther)
{
    wideBoldItalic = 1.5;
    DLG_TABBANKRENTE* b = dlg->bankrente();
    b->oDCRB_JAHR->click();
    b->oDCSE_RATE->setText("3000");
    b->PB_KAPITAL();
    // Hide the payment column: it takes no room.
    b->oDCLV_DATEN->GETCOLUMN("RATE")->WIDTH(0);
    b->FILEPRINT();
    ASSERT_FALSE(printed.pages.isEmpty());
    const auto& page = printed.pages.first();
    QList<QRectF> heads;
    QList<QRectF> firstRow;
    double firstRowTop = -1;
    for (const auto& op : page.ops) {
        if (op.kind != FakePrinterDevice::Op::Rect)
            continue;
        if (op.fill == QColor(230, 230, 230)) {
            heads << op.box;
        } else if (op.fill == QColor(255, 255, 255)) {
            if (firstRowTop < 0)
                firstRowTop = op.box.top();
            if (std::abs(op.box.top() - firstRowTop) < 1e-9)
                firstRow << op.box;
        }
    }
    // Columns of the yearly bank list without the payment: 6 of 7.
    ASSERT_EQ(heads.size(), 6);
    ASSERT_EQ(firstRow.size(), 6);
    const int widths[] = {4, 10, 7, 9, 12, 9}; // JAHR, ZAHLBETRAG, ZINSEN, GZINSEN, ZINSESZINS, RESTKAPITAL
    double x = 0;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const double w = widths[i] * kUnitArial10;
        EXPECT_NEAR(firstRow[i].left(), x, 1e-9);
        EXPECT_NEAR(firstRow[i].right(), x + w + kUnitArial10, 1e-9);
        // The heading box: w plus the bold italic font's average width.
        EXPECT_NEAR(heads[i].left(), x, 1e-9);
        EXPECT_NEAR(heads[i].right(), x + w + kUnitArial10 * 1.5, 1e-9);
        if (i + 1 < 6) {
            EXPECT_GT(heads[i].right(), x + w + kUnitArial10); // overlaps its neighbour
        }
        x += w + kUnitArial10;
    }
    // Amounts right-aligned, the year left.
    for (const auto& op : page.ops)
        if (op.kind == FakePrinterDevice::Op::Text && op.text == "1" && op.box.top() > firstRowTop - 1e-9) {
            EXPECT_EQ(op.alignment, 0);
        }
}

TEST_F(DruckTest, ColumnsTooWideForThePageGiveUpTheirSpareRoom)
{
    DLG_TABKREDIT* k = dlg->kredit();
    const QList<ListViewColumn> wide = {{QString(), 40, 0, 1}, {QString(), 40, 0, 2}, {QString(), 40, 0, 3}};
    {
        RPTLISTVIEW report(k, true, wide, k->oDCLV_DATEN, "Breit", "", false);
        EXPECT_EQ(report.aSpalten.value(1).caption, "Jahr");
        EXPECT_EQ(report.aSpalten.value(1).width, 40);
        report.setCalculatorStyle(true);
        report.run();
        EXPECT_TRUE(report.aSpalten.isEmpty()); // released at the end
    }
    ASSERT_FALSE(printed.pages.isEmpty());
    int heads = 0;
    double right = 0;
    for (const auto& op : printed.pages.first().ops)
        if (op.kind == FakePrinterDevice::Op::Rect && op.fill == QColor(230, 230, 230)) {
            ++heads;
            right = std::max(right, op.box.right());
        }
    // 40 characters are 4.5 in, three of them more than the 7.28 in print
    // area; their texts need far less, so all three columns narrow to fit.
    EXPECT_EQ(heads, 3);
    EXPECT_LE(right, 7.28 + kUnitArial10);
}

TEST_F(DruckTest, ColumnsComeFromTheListView)
{
    DLG_TABKREDIT* k = dlg->kredit();
    RPTLISTVIEW report(k, true, k->printColumns(), k->oDCLV_DATEN, "T", "S", false);
    const auto& cols = report.aSpalten;
    ASSERT_EQ(cols.size(), 8);
    EXPECT_EQ(cols[0].caption, "Monat");
    EXPECT_EQ(cols[0].width, 7);
    EXPECT_EQ(cols[0].alignment, 0);
    EXPECT_EQ(cols[0].column.toString(), "MONAT");
    EXPECT_EQ(cols[2].caption, "Monatsrate");
    EXPECT_EQ(cols[2].width, 8);
    EXPECT_EQ(cols[2].alignment, 2);
    EXPECT_EQ(cols[7].column.toString(), "RESTSCHULD");
    // A column hidden in the list stays out of the printout.
    k->oDCLV_DATEN->GETCOLUMN(4)->WIDTH(0);
    RPTLISTVIEW hidden(k, true, k->printColumns(), k->oDCLV_DATEN, "T", "S", false);
    EXPECT_LE(hidden.aSpalten[3].width, 0);
}

TEST_F(DruckTest, HeaderAndRowsComeFromTheSameValues)
{
    auto texts = [this] {
        QStringList out;
        for (const auto& page : printed.pages)
            for (const auto& op : page.ops)
                if (op.kind == FakePrinterDevice::Op::Text)
                    out << op.text;
        return out;
    };
    DLG_TABKREDIT* k = dlg->kredit();
    // Edited after the last computation, then printed at once.
    k->oDCSE_KAPITAL->setText("20000");
    k->FILEPRINT();
    const QStringList edited = texts();
    ASSERT_TRUE(edited.join(QLatin1Char('|')).contains(QStringLiteral("Kreditsumme: 20.000,00 €")));
    // The same values listed first: the printout is the same.
    k->FILL_LVILISTE();
    k->FILEPRINT();
    EXPECT_EQ(texts(), edited);
}

// The printout lists the fields as they stand but writes none of them, nor
// the list or the INI file: a typed initial repayment and a typed end
// capital stay as typed.
TEST_F(DruckTest, PrintingChangesNothingOnThePage)
{
    auto state = [this](DLG_TABFINANZDAT* page) {
        QStringList s;
        for (auto* e : page->findChildren<SLESTANDARD*>())
            s << e->objectName() + QLatin1Char('=') + e->text();
        for (int i = 1; i <= page->oDCLV_DATEN->ITEMCOUNT(); ++i)
            s << page->oDCLV_DATEN->GETITEMATTRIBUTES(i)->GETTEXT("JAHR");
        s << QString::fromUtf8(iniBytes());
        return s;
    };
    DLG_TABKREDIT* k = dlg->kredit();
    k->oDCCHB_TILGUNG->click();
    DLG_TABSPAREN* s = dlg->sparen();
    const struct {
        DLG_TABFINANZDAT* page;
        SLESTANDARD* field;
        const char* typed;
    } cases[] = {{k, k->oDCSE_ZINSESZINS, "2"}, {s, s->oDCSE_KAPITAL, "20000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        c.field->setText(QString::fromLatin1(c.typed));
        const QStringList before = state(c.page);
        printed = {};
        c.page->FILEPRINT();
        EXPECT_FALSE(printed.pages.isEmpty());
        EXPECT_EQ(state(c.page), before);
    }
    // The payment solve reads the preset as typed: 50000 at 6 % + 2 % a year.
    k->oDCPB_RATE->click();
    EXPECT_EQ(k->oDCSE_RATE->text(), "333,33");
}

TEST_F(DruckTest, LoanListToPdf)
{
    const QString pdf = path(QStringLiteral("kredit.pdf"));
    print::setPrinterDeviceFactory([pdf](QWidget* owner, print::PrintCallbacks* client) {
        return std::make_unique<print::QtPrinterDevice>(owner, client, pdf);
    });
    DLG_TABKREDIT* k = dlg->kredit();
    k->FILEPRINT();
    ASSERT_TRUE(QFile::exists(pdf));
    if (const QString dir = qEnvironmentVariable("TALVERO_SCREENSHOTS"); !dir.isEmpty())
        QFile::copy(pdf, dir + QStringLiteral("/kredit.pdf"));
    const QString text = pdfText(pdf);
    if (text.isNull())
        GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains("Talverona Kredit"));
    EXPECT_TRUE(text.contains("Kreditsumme: 50.000,00 €, Zahlung: 555,10 €, monatlich, Laufzeit: 10 Jahre, Zinssatz: 6 %"));
    EXPECT_TRUE(text.contains("Seite: 1 von 3"));
    EXPECT_TRUE(text.contains("Seite: 3 von 3"));
    EXPECT_TRUE(text.contains("49.694,90"));
}

} // namespace
