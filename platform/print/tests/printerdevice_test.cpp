/*
 * Tests the printer device through a fake that records drawing calls, and through the Qt device
 * with PDF files and its dialogs. RowList plays the client: PRINTSTART works out the first row of
 * each page, PRINTSETPAGE moves to one of them, and the body prints on from there, so the same job
 * can be rendered repeatedly. Where windows open, `dialogs.onExec` plays the user, and the value
 * it returns answers the dialog. The counters in RowList then show that a job starts and ends
 * once, however many passes lie between.
 */
#include "platform/print/fakeprinterdevice.h"
#include "platform/print/qtprinterdevice.h"
#include "platform/testing/testenv.h"
#include "platform/ui/fonts.h"
#include "platform/ui/translations.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QRegularExpression>
#include <QDir>
#include <sys/wait.h>
#include <unistd.h>

using namespace print;

namespace {

// A list of numbered rows, a fixed number per page; records what the device asks.
class RowList : public PrintCallbacks {
public:
    int rows;
    int perPage;
    // Next row to print, counted from 1. The body moves it on, PRINTSETPAGE puts it back, and rows
    // + 1 means the list is finished.
    int next = 1;
    // First row of each page, stored at index page - 1: 25 rows at 10 per page give 1, 11, 21.
    QList<int> pageStarts;
    QStringList calls;
    int starts = 0, ends = 0;
    QList<double> prowAtHeader;

    RowList(int rows, int perPage) : rows(rows), perPage(perPage) {}

    int PRINTSTART(PrinterDevice*) override
    {
        ++starts;
        // A second job on the same list would otherwise add its pages behind those of the first.
        pageStarts.clear();
        for (int r = 1; r <= rows; r += perPage)
            pageStarts.append(r);
        return -1;
    }
    // Answers with the page really reached, so the caller can compare it with the one it asked
    // for: of three pages, a request for 5 goes to page 3 and returns 3. An empty list has no page
    // and returns 0.
    int PRINTSETPAGE(PrinterDevice*, int page) override
    {
        calls << QStringLiteral("jump %1").arg(page);
        if (pageStarts.isEmpty())
            return 0;
        int p = page == PrinterDevice::LAST_PAGE ? int(pageStarts.size())
                                                 : std::clamp(page, 1, int(pageStarts.size()));
        next = pageStarts.at(p - 1);
        return p;
    }
    int PRINTPAGEHEADER(PrinterDevice* d, bool draw) override
    {
        // Taken before the header moves the row, so it holds the position the device handed over.
        prowAtHeader << d->PROW();
        calls << QStringLiteral("header %1").arg(d->CURRENTPAGENUMBER());
        if (draw)
            d->DRAWTEXT(0, 0, QStringLiteral("Kopf"));
        // Moved whether or not the header is drawn, so the body starts at the same row in both
        // modes.
        d->PROW(1);
        return -1;
    }
    // Returns -1 while rows remain and -2 after the last one: 25 rows at 10 per page give -1, -1,
    // -2. A list that ends exactly at the foot of a page also gives -2 there, so no empty page
    // follows.
    int PRINTPAGEBODY(PrinterDevice* d, bool draw) override
    {
        for (int k = 0; k < perPage && next <= rows; ++k, ++next) {
            if (draw)
                d->DRAWTEXT(d->PROW(), 0, QStringLiteral("Zeile %1").arg(next));
            // Outside the `if`, because a pass that only measures must use up as much of the page
            // as one that draws.
            d->PROW(d->PROW() + 0.2);
        }
        return next <= rows ? -1 : -2;
    }
    int PRINTPAGEFOOTER(PrinterDevice* d) override
    {
        d->DRAWTEXT(10, 0, QStringLiteral("Seite %1").arg(d->CURRENTPAGENUMBER()));
        return -1;
    }
    int PRINTEND(PrinterDevice*) override
    {
        ++ends;
        return -1;
    }
};

// Keeps the list rows only; the header's "Kopf" and the footer's "Seite" texts do not match.
QStringList bodyTexts(const FakePrinterDevice::Page& page)
{
    return page.texts().filter(QStringLiteral("Zeile"));
}

// Returns -1 for a file that cannot be opened, which keeps it apart from a PDF in which no page is
// found.
int pdfPageCount(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    // Latin-1 turns each byte into one character, so binary parts do no harm. The `[^s]` leaves
    // out the "/Type /Pages" nodes of the page tree, which would be counted as pages too.
    return int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

} // namespace

class PrinterDeviceTest : public VelkaroTest {};

TEST_F(PrinterDeviceTest, PrintAreaFollowsPaperOrientationAndMargins)
{
    FakePrinterDevice d(nullptr);
    d.PAPERSIZE(PrinterDevice::PAPER_A4);
    d.TOPMARGIN(1.0);
    d.BOTTOMMARGIN(0.5);
    d.LEFTMARGIN(0.25);
    d.RIGHTMARGIN(0.75);
    EXPECT_NEAR(d.PRINTAREAWIDTH(), 210 / 25.4 - 1.0, 1e-9);
    EXPECT_NEAR(d.PRINTAREALENGTH(), 297 / 25.4 - 1.5, 1e-9);
    d.LANDSCAPE(true);
    // Landscape swaps the paper's sides but not the margins: left and right, 0.25 + 0.75, still
    // come off the width, and top and bottom, 1.0 + 0.5, off the length.
    EXPECT_NEAR(d.PRINTAREAWIDTH(), 297 / 25.4 - 1.0, 1e-9);
    EXPECT_NEAR(d.PRINTAREALENGTH(), 210 / 25.4 - 1.5, 1e-9);
}

TEST_F(PrinterDeviceTest, TextAndRectangleDefaults)
{
    RowList list(0, 1);
    FakePrinterDevice d(&list);
    d.SETFONT(QStringLiteral("Arial"), 10);
    EXPECT_NEAR(d.AVGCHARHEIGHT(), 0.16, 1e-12);
    EXPECT_NEAR(d.AVGCHARWIDTH(), 0.075 * 1.5, 1e-12); // proportional
    d.SETFONT(QStringLiteral("Courier New"), 10);
    EXPECT_NEAR(d.AVGCHARWIDTH(), 0.075, 1e-12);       // fixed pitch
    EXPECT_NEAR(d.GETTEXTLENGTH(QStringLiteral("abcd")), 0.3, 1e-12);

    d.DRAWTEXT(1, 2, QStringLiteral("abcd"));
    // The calls take row before column, QRectF takes x before y. Corners at row 3, column 4 and
    // row 1, column 2 thus make a box at x 2, y 1, two wide and two high.
    d.DRAWRECTANGLE(3, 4, 1, 2, 0, 0, colors::black(), PrinterDevice::FILL_SOLID,
                    colors::lightGrey());
    d.DRAWRECTANGLE(1, 2, 3, 4);
    ASSERT_EQ(d.pages.size(), 1);
    const auto& ops = d.pages[0].ops;
    ASSERT_EQ(ops.size(), 3);
    EXPECT_EQ(ops[0].box, QRectF(2, 1, 0.3, 0.16));     // width: character width x length
    EXPECT_EQ(ops[1].box, QRectF(2, 1, 2, 2));          // corners in either order
    EXPECT_EQ(ops[1].fill, colors::lightGrey());
    EXPECT_FALSE(ops[2].fill.has_value());
}

TEST_F(PrinterDeviceTest, PreviewRendersRepeatablyAndEndsOnce)
{
    RowList list(25, 10);
    FakePrinterDevice d(&list);
    // Two passes within one preview: PRINTSTART and PRINTEND must enclose both, not run for each.
    d.previewPasses = 2;
    ASSERT_TRUE(d.PRINTPREVIEW("Job", "Job.PRN", "Seitenansicht", "Printing..."));
    EXPECT_EQ(list.starts, 1);
    EXPECT_EQ(list.ends, 1);
    ASSERT_EQ(d.passes, 2);
    for (int pass = 1; pass <= 2; ++pass) {
        auto pages = d.pagesOfPass(pass);
        ASSERT_EQ(pages.size(), 3);
        EXPECT_EQ(bodyTexts(pages[0]).first(), QStringLiteral("Zeile 1"));
        EXPECT_EQ(bodyTexts(pages[2]), (QStringList{"Zeile 21", "Zeile 22", "Zeile 23", "Zeile 24", "Zeile 25"}));
        EXPECT_TRUE(pages[2].hasText(QStringLiteral("Seite 3")));
    }
    // The jump comes before each page, and the header sees the new page number.
    EXPECT_EQ(list.calls.mid(0, 4), (QStringList{"jump 1", "header 1", "jump 2", "header 2"}));
    // A full body leaves the row at 1 + 10 x 0.2 = 3, so a zero at every header shows that the
    // device resets it between pages and between passes.
    for (double prow : list.prowAtHeader)
        EXPECT_EQ(prow, 0.0);
}

TEST_F(PrinterDeviceTest, PrintRangeAndMissingPages)
{
    struct Case { int from, to; QStringList firstRows; };
    // An upper page of 0 leaves the range open: 2 to 0 prints pages 2 and 3, which begin with rows
    // 11 and 21.
    const QList<Case> cases = {
        {2, 2, {"Zeile 11"}},
        {2, 0, {"Zeile 11", "Zeile 21"}},
        {5, 6, {}}, // beyond the end: nothing drawn
    };
    for (const Case& c : cases) {
        RowList list(25, 10);
        FakePrinterDevice d(&list);
        d.printFrom = c.from;
        d.printTo = c.to;
        ASSERT_TRUE(d.PRINT("Job", "PRINT.PRN", "Ausdruck", "Printing..."));
        QStringList first;
        for (const auto& p : d.pages)
            first << bodyTexts(p).first();
        // One entry per page drawn, so this checks the number of pages as well as their order. The
        // empty range still counts as a successful job with one PRINTEND.
        EXPECT_EQ(first, c.firstRows) << c.from << "-" << c.to;
        EXPECT_EQ(list.ends, 1);
    }
}

TEST_F(PrinterDeviceTest, InvalidDeviceRunsNoCallback)
{
    RowList list(5, 10);
    FakePrinterDevice d(&list);
    d.valid = false;
    EXPECT_FALSE(d.PRINTPREVIEW("Job", "Job.PRN", "Seitenansicht", "Printing..."));
    EXPECT_FALSE(d.SHOWPRINTDLG());
    EXPECT_EQ(list.starts + list.ends, 0);
    EXPECT_TRUE(d.pages.isEmpty());
}

TEST_F(PrinterDeviceTest, ExportCollectsTextsInsteadOfDrawing)
{
    RowList list(12, 10);
    FakePrinterDevice d(&list);
    TextExport out;
    ASSERT_TRUE(d.EXPORT(&out));
    EXPECT_TRUE(d.pages.isEmpty());
    // `out` belongs to this test, so the device must not hold on to it after EXPORT returns.
    EXPECT_EQ(d.OEXPORT(), nullptr);
    const QStringList lines = out.lines();
    // Twelve rows at ten per page make two pages, hence two headers.
    EXPECT_EQ(lines.count(QStringLiteral("Kopf")), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("Zeile 12")));
    EXPECT_EQ(list.starts, 1);
    EXPECT_EQ(list.ends, 1);
}

TEST_F(PrinterDeviceTest, QtMetricsComeFromTheReferenceResolution)
{
    // Must come before the first metric is taken, or Arial could resolve to a font with other
    // widths.
    ASSERT_TRUE(ui::installFontSubstitutions().isEmpty());
    QtPrinterDevice d(nullptr, nullptr, path("m.pdf"));
    d.SETFONT(QStringLiteral("Arial"), 10);
    // Liberation Sans has Arial's metrics: 10 points are about 0.16 in high.
    EXPECT_NEAR(d.AVGCHARHEIGHT(), 0.16, 0.01);
    EXPECT_GT(d.AVGCHARWIDTH(), 0.07);
    EXPECT_LT(d.AVGCHARWIDTH(), 0.12);
    const double w = d.GETTEXTLENGTH(QStringLiteral("Seite: 1 von 2"));
    d.SETFONT(QStringLiteral("Arial"), 20);
    // Twice the point size gives twice the width; the tolerance of 0.01 inch leaves room for
    // rounding to whole dots at the reference resolution.
    EXPECT_NEAR(d.GETTEXTLENGTH(QStringLiteral("Seite: 1 von 2")), 2 * w, 0.01);
}

TEST_F(PrinterDeviceTest, QtDeviceWritesEveryPageToPdf)
{
    const QString file = path("list.pdf");
    RowList list(25, 10);
    QtPrinterDevice d(nullptr, &list, file);
    d.TOPMARGIN(0.4);
    d.LEFTMARGIN(0.55);
    ASSERT_TRUE(d.ISVALID());
    ASSERT_TRUE(d.PRINTPREVIEW("Liste", "Liste.PRN", "Seitenansicht", "Printing..."));
    EXPECT_EQ(d.pagesRendered(), 3);
    EXPECT_EQ(pdfPageCount(file), 3);
    EXPECT_EQ(list.ends, 1);
}

TEST_F(PrinterDeviceTest, PreviewGoesThroughTheDialogSeamAndRendersAgain)
{
    RowList list(25, 10);
    QtPrinterDevice d(nullptr, &list);
    QList<int> pageCounts;
    // Stays at -1 if the dialog hook never runs, which the check for 0 below would then report.
    int ends = -1;
    dialogs.onExec = [&](QDialog* dlg) {
        auto* preview = dlg->findChild<QPrintPreviewWidget*>();
        // EXPECT with an explicit return, because the ASSERT macros return no value and cannot be
        // used in a lambda that returns an int.
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return 0;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Seitenansicht"));
        preview->updatePreview();
        pageCounts << preview->pageCount();
        // The second update must again yield three pages, which needs the list to go back to row 1
        // after the first has run it to its end.
        preview->updatePreview();
        pageCounts << preview->pageCount();
        ends = list.ends;
        return 0;
    };
    ASSERT_TRUE(d.PRINTPREVIEW("Liste", "Liste.PRN", "Seitenansicht", "Printing..."));
    EXPECT_EQ(dialogs.executed.size(), 1);
    EXPECT_EQ(pageCounts, (QList<int>{3, 3}));
    EXPECT_EQ(ends, 0);        // not while the preview is open
    EXPECT_EQ(list.ends, 1);   // once when it closes
    EXPECT_EQ(list.starts, 1);
}

TEST_F(PrinterDeviceTest, PreviewFitsTheScreenWithEveryButtonVisible)
{
    desktop.screen = QSize(1280, 1024);
    RowList list(25, 10);
    QtPrinterDevice d(nullptr, &list);
    dialogs.onExec = [&](QDialog* dlg) {
        // Shown for real, because isVisible() is false for the buttons as long as their window is
        // hidden.
        dlg->show();
        // pos() includes the window frame but size() does not, so 16 by 48 pixels are added for
        // it.
        const QRect frame(dlg->pos(), dlg->size() + QSize(16, 48));
        EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(frame)) << frame.x() << "," << frame.y() << " "
                                                             << frame.width() << "x" << frame.height();
        // A tiny dialog would fit the screen as well; the lower bound makes it use the height
        // there is.
        EXPECT_GE(dlg->height(), 900);
        auto* bar = dlg->findChild<QToolBar*>();
        EXPECT_NE(bar, nullptr);
        if (!bar)
            return 0;
        // A toolbar that is too narrow hides the actions that do not fit behind its extension
        // button, so each one is checked for a visible widget.
        for (QAction* a : bar->actions())
            if (!a->isSeparator()) {
                EXPECT_TRUE(bar->widgetForAction(a) && bar->widgetForAction(a)->isVisible()) << qPrintable(a->text());
            }
        return 0;
    };
    ASSERT_TRUE(d.PRINTPREVIEW("Liste", "Liste.PRN", "Seitenansicht", "Printing..."));
    EXPECT_EQ(dialogs.executed.size(), 1);
}

TEST_F(PrinterDeviceTest, APrintToAFileThatCannotBeWrittenIsTold)
{
    RowList list(5, 10);
    // The first path lies in a folder this test does not create, the second directly in the test's
    // own folder.
    const struct {
        QString file;
        bool written;
    } cases[] = {{root + QStringLiteral("gibtsnicht/Liste.pdf"), false}, {root + QStringLiteral("Liste.pdf"), true}};
    for (const auto& c : cases) {
        QtPrinterDevice d(nullptr, &list);
        dialogs.clear();
        // One hook answers both dialogs: the preview arrives first, and its print command opens
        // the printer dialog, which re-enters the hook while the first call is still running.
        dialogs.onExec = [&](QDialog* dlg) {
            if (auto* preview = qobject_cast<PreviewDialog*>(dlg)) {
                preview->printFromPreview();
                return 0;
            }
            // The printer dialog: print into the file.
            d.printer()->setOutputFormat(QPrinter::PdfFormat);
            d.printer()->setOutputFileName(c.file);
            return int(QDialog::Accepted);
        };
        d.PRINTPREVIEW("Liste", "Liste.PRN", "Seitenansicht", "Printing...");
        EXPECT_EQ(QFile::exists(c.file), c.written) << qPrintable(c.file);
        EXPECT_EQ(dialogs.texts(ui::BoxKind::Warning).size(), c.written ? 0 : 1) << qPrintable(c.file);
        if (!c.written) {
            EXPECT_TRUE(dialogs.texts(ui::BoxKind::Warning).value(0).contains(QStringLiteral("gibtsnicht")));
        }
    }
    // The hook holds references to `d` and `c` of the loop, which are gone here, so it must not be
    // called again.
    dialogs.onExec = {};
}

TEST_F(PrinterDeviceTest, PreviewPrintCommandAsksThePrinterDialog)
{
    RowList list(5, 10);
    QtPrinterDevice d(nullptr, &list);
    int dialogsSeen = 0;
    dialogs.onExec = [&](QDialog* dlg) {
        ++dialogsSeen;
        if (auto* preview = qobject_cast<PreviewDialog*>(dlg))
            preview->printFromPreview(); // the printer dialog answers 0: cancelled
        return 0;
    };
    d.PRINTPREVIEW("Liste", "Liste.PRN", "Seitenansicht", "Printing...");
    // The preview and the printer dialog it opens; after the cancel no further dialog may follow.
    EXPECT_EQ(dialogsSeen, 2);
}

TEST_F(PrinterDeviceTest, WindowsFontNamesMapToLiberation)
{
    EXPECT_TRUE(ui::installFontSubstitutions().isEmpty());
    for (const ui::FontMapping& m : ui::fontMappings()) {
        // QFontInfo names the font really found, where QFont would just repeat the name asked for.
        // A machine that has the Windows font itself passes too.
        const QString family = QFontInfo(QFont(m.windowsName)).family();
        EXPECT_TRUE(family == m.family || family == m.windowsName) << m.windowsName.toStdString()
                                                                   << " -> " << family.toStdString();
    }
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family(), QStringLiteral("Liberation Sans"));
}

TEST_F(PrinterDeviceTest, QtDialogsSpeakGerman)
{
    if (!QFile::exists(QStringLiteral("/usr/share/qt6/translations/qtbase_de.qm")))
        GTEST_SKIP() << "qt6-translations-l10n not installed";
    ASSERT_TRUE(ui::installGermanTranslations());
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print"), QStringLiteral("Drucken"));
}

TEST_F(PrinterDeviceTest, PrinterDialogOffersTheProposedPdfFile)
{
    RowList list(5, 10);
    QtPrinterDevice d(nullptr, &list);
    const QString proposed = path(QStringLiteral("export/Buchungsdaten 2024-12-14.pdf"));
    d.setProposedFile(proposed);
    // Compared with its earlier value and not with a constant, since the default format can depend
    // on the printers the system has.
    const QPrinter::OutputFormat format = d.printer()->outputFormat();
    // Stays empty when the field is not found, and the comparison with the proposed name then
    // fails.
    QString offered;
    dialogs.onExec = [&](QDialog* dlg) {
        // The dialog's field for printing to a file.
        if (auto* field = dlg->findChild<QLineEdit*>(QStringLiteral("filename")))
            offered = field->text();
        return 0; // cancelled
    };
    EXPECT_FALSE(d.SHOWPRINTDLG());
    EXPECT_EQ(offered, proposed);
    // Cancelled: the printer is as it was, without a file.
    EXPECT_TRUE(d.printer()->outputFileName().isEmpty());
    EXPECT_EQ(d.printer()->outputFormat(), format);
}

// A print into a PDF file the user already has, stopped partway (a kill,
// a power cut): the file stays the one the user had, and nothing written
// for the new one is left beside it. Done, the new file stands whole.
TEST_F(PrinterDeviceTest, APrintStoppedPartwayLeavesTheFileThatWasThere)
{
    const QString file = path("Liste.pdf");
    {
        // The inner block destroys this device before its file is read and before the fork.
        RowList list(25, 10);
        QtPrinterDevice d(nullptr, &list, file);
        ASSERT_TRUE(d.PRINTPREVIEW("Liste", "Liste.PRN", "Seitenansicht", "Printing..."));
    }
    QFile had(file);
    ASSERT_TRUE(had.open(QIODevice::ReadOnly));
    const QByteArray before = had.readAll();
    had.close();
    ASSERT_EQ(pdfPageCount(file), 3);
    // The first page written, the process stops in the second.
    class Stopping : public RowList {
    public:
        using RowList::RowList;
        int PRINTPAGEBODY(PrinterDevice* d, bool draw) override
        {
            // Page 1 is complete by now. _exit runs no destructors and flushes no stdio buffers,
            // so no tidying up in the program can help, just as with a kill.
            if (d->CURRENTPAGENUMBER() == 2)
                ::_exit(0);
            return RowList::PRINTPAGEBODY(d, draw);
        }
    };
    // The job runs in a child process, because stopping it partway ends the whole process.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Stopping list(60, 10);
        QtPrinterDevice d(nullptr, &list, file);
        // A job that came through without stopping would reach exit code 3, so the 0 expected
        // below proves that it stopped in page 2.
        d.PRINTPREVIEW("Liste", "Liste.PRN", "Seitenansicht", "Printing...");
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(had.open(QIODevice::ReadOnly));
    EXPECT_EQ(had.readAll(), before);
    had.close();
    // Hidden files are listed and the pattern is open at both ends, so a temporary file named
    // after the target shows up even with a leading dot or an added suffix.
    EXPECT_EQ(QDir(root).entryList({QStringLiteral("*Liste*")}, QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Liste.pdf")});
    // Sixty rows make six pages, so the count tells the new file from the old one with three.
    RowList list(60, 10);
    QtPrinterDevice d(nullptr, &list, file);
    ASSERT_TRUE(d.PRINTPREVIEW("Liste", "Liste.PRN", "Seitenansicht", "Printing..."));
    EXPECT_EQ(pdfPageCount(file), 6);
    EXPECT_EQ(QDir(root).entryList({QStringLiteral("*Liste*")}, QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Liste.pdf")});
}
