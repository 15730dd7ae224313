#include "platform/print/qtprinterdevice.h"

#include "platform/os/desktop.h"
#include "platform/os/filesync.h"
#include "platform/ui/dialogs.h"

#include <QAction>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPageLayout>
#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryFile>
#include <QToolBar>
#include <QVBoxLayout>

namespace print {

QtPrinterDevice::QtPrinterDevice(QWidget* owner, PrintCallbacks* client, const QString& pdfFile)
    : PrinterDevice(client), m_owner(owner), m_pdfFile(pdfFile),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_reference(1, 1, QImage::Format_ARGB32)
{
    const int dpm = qRound(referenceDpi / 0.0254);
    m_reference.setDotsPerMeterX(dpm);
    m_reference.setDotsPerMeterY(dpm);
    if (!m_pdfFile.isEmpty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_pdfFile);
    }
}

QtPrinterDevice::~QtPrinterDevice() = default;

bool QtPrinterDevice::ISVALID() const
{
    return m_printer && m_printer->isValid();
}

QFont QtPrinterDevice::qfont(const FontSpec& spec)
{
    QFont f(spec.face);
    f.setPointSizeF(spec.points);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // Outlines as designed at every resolution: the same widths everywhere.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

static QString fontKey(const FontSpec& s)
{
    return QStringLiteral("%1|%2|%3%4%5")
        .arg(s.face)
        .arg(s.points)
        .arg(int(s.bold))
        .arg(int(s.italic))
        .arg(int(s.underline));
}

// The average character width as fonts stated it before OpenType 1.3 (and as
// the Windows metrics of Arial still do): lower-case letters and the blank,
// weighted by their frequency. Newer fonts state an average over all glyphs,
// which would make columns of the metric-compatible fonts a third wider.
static double weightedAverageWidth(const QFontMetricsF& fm)
{
    static const int weights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                    56, 56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2};
    double sum = 166 * fm.horizontalAdvance(QLatin1Char(' '));
    for (int i = 0; i < 26; ++i)
        sum += weights[i] * fm.horizontalAdvance(QChar(u'a' + i));
    return sum / 1000.0;
}

FontMetricsIn QtPrinterDevice::fontMetrics(const FontSpec& font) const
{
    const QString key = fontKey(font);
    auto it = m_metricsCache.constFind(key);
    if (it != m_metricsCache.constEnd())
        return *it;
    QFont f = qfont(font);
    QFontMetricsF fm(f, &m_reference);
    FontMetricsIn m;
    m.height = (fm.height() + qMax<qreal>(0, fm.leading())) / referenceDpi;
    m.avgWidth = weightedAverageWidth(fm) / referenceDpi;
    m.fixedPitch = QFontInfo(f).fixedPitch();
    m_metricsCache.insert(key, m);
    return m;
}

double QtPrinterDevice::textWidth(const FontSpec& font, const QString& text) const
{
    QFontMetricsF fm(qfont(font), &m_reference);
    return fm.horizontalAdvance(text) / referenceDpi;
}

QRectF QtPrinterDevice::toDevice(const QRectF& r) const
{
    return QRectF((r.left() + LEFTMARGIN()) * m_dpiX, (r.top() + TOPMARGIN()) * m_dpiY,
                  r.width() * m_dpiX, r.height() * m_dpiY);
}

QPointF QtPrinterDevice::toDevice(const QPointF& p) const
{
    return QPointF((p.x() + LEFTMARGIN()) * m_dpiX, (p.y() + TOPMARGIN()) * m_dpiY);
}

QPen QtPrinterDevice::qpen(const PenSpec& spec) const
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                          Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    Qt::PenStyle style = (spec.style >= 0 && spec.style <= 5) ? styles[spec.style] : Qt::SolidLine;
    // The thinnest line is a fixed 1/300 inch, so it shows on every device.
    double width = spec.width > 0 ? spec.width / 72.0 * m_dpiX : m_dpiX / 300.0;
    QPen pen(spec.color, width, style);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

namespace {

// What a box of `width` shows of `text` when it clips at its sides, in
// whole characters from the side the alignment holds (both ends give way
// for a centred text): no glyph lands in the neighbouring cell, and a text
// read back from the PDF holds only what is visible.
QString clippedText(const QFontMetricsF& fm, const QString& text, double width, Qt::Alignment h)
{
    // A column sized to its text at another font size differs by rounding only.
    width += 0.5;
    if (fm.horizontalAdvance(text) <= width)
        return text;
    QString t = text;
    bool fromRight = h == Qt::AlignLeft;
    while (!t.isEmpty() && fm.horizontalAdvance(t) > width) {
        if (fromRight)
            t.chop(1);
        else
            t.remove(0, 1);
        if (h == Qt::AlignHCenter)
            fromRight = !fromRight;
    }
    return t;
}

} // namespace

void QtPrinterDevice::drawTextBox(const QRectF& box, const QString& text, int alignment,
                                  const FontSpec& font, std::optional<QColor> background, bool clip)
{
    if (!m_painter)
        return;
    QRectF r = toDevice(box);
    if (background)
        m_painter->fillRect(r, *background);
    Qt::Alignment h = alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
    m_painter->setFont(qfont(font));
    m_painter->setPen(Qt::black);
    // Measured as GETTEXTLENGTH measures, so a column sized to its widest
    // text keeps it whole; the device's rounded advances differ by a hair.
    const QString shown = clip ? clippedText(QFontMetricsF(qfont(font), &m_reference), text,
                                             box.width() * referenceDpi, h)
                               : text;
    // Vertically a line may reach past a low box, as it always did.
    m_painter->drawText(r, int(h | Qt::AlignVCenter) | Qt::TextDontClip | Qt::TextSingleLine, shown);
}

void QtPrinterDevice::drawRect(const QRectF& box, const PenSpec& pen, std::optional<QColor> fill)
{
    if (!m_painter)
        return;
    QRectF r = toDevice(box);
    if (fill)
        m_painter->fillRect(r, *fill);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setPen(qpen(pen));
    m_painter->drawRect(r);
}

void QtPrinterDevice::drawLine(const QPointF& from, const QPointF& to, const PenSpec& pen)
{
    if (!m_painter)
        return;
    m_painter->setPen(qpen(pen));
    m_painter->drawLine(toDevice(from), toDevice(to));
}

void QtPrinterDevice::newPage()
{
    if (m_target)
        m_target->newPage();
}

void QtPrinterDevice::setUpPrinter(QPrinter* printer) const
{
    // We place everything ourselves from the paper's corner, so the
    // printer's own minimum margins cannot shift the rows.
    printer->setFullPage(true);
    printer->setPageSize(QPageSize(PAPERSIZE() == PAPER_LETTER ? QPageSize::Letter : QPageSize::A4));
    printer->setPageOrientation(LANDSCAPE() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(LEFTMARGIN(), TOPMARGIN(), RIGHTMARGIN(), BOTTOMMARGIN()),
                            QPageLayout::Inch);
}

bool QtPrinterDevice::renderOn(QPrinter* printer)
{
    setUpPrinter(printer);
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_target = printer;
    m_painter = &painter;
    m_dpiX = printer->logicalDpiX();
    m_dpiY = printer->logicalDpiY();
    int from = 1, to = 0;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = printer->fromPage();
        to = printer->toPage();
    }
    renderSequence(from, to);
    m_painter = nullptr;
    m_target = nullptr;
    return painter.end();
}

bool QtPrinterDevice::intoFile(const std::function<bool()>& render)
{
    const QString target = m_printer->outputFileName();
    const QPrinter::OutputFormat format = m_printer->outputFormat();
    if (target.isEmpty() || format != QPrinter::PdfFormat)
        return render();
    // The pages go to a file of the temporary folder first, and the whole
    // file then takes the target's place synced: a stop partway leaves the
    // file the user had, never a torn one in its place.
    QTemporaryFile part(QDir::tempPath() + QStringLiteral("/Ausdruck-XXXXXX.pdf"));
    if (!part.open())
        return false;
    part.close();
    m_printer->setOutputFileName(part.fileName());
    m_printer->setOutputFormat(format);
    const bool rendered = render();
    m_printer->setOutputFileName(target);
    m_printer->setOutputFormat(format);
    return rendered && os::replaceFileSynced(target, 0666, os::copiedFrom(part.fileName()), nullptr);
}

bool QtPrinterDevice::PRINTPREVIEW(const QString& job, const QString&, const QString& caption,
                                   const QString&, bool, bool, bool, int viewCode, int)
{
    if (!ISVALID())
        return false;
    m_printer->setDocName(documentTitle().isEmpty() ? job : documentTitle());
    startJob();
    bool ok = true;
    if (!m_pdfFile.isEmpty()) {
        ok = intoFile([this] { return renderOn(m_printer.get()); });
    } else {
        setUpPrinter(m_printer.get());
        m_printer->setPrintRange(QPrinter::AllPages);
        PreviewDialog dialog(m_owner, this, caption, viewCode);
        ui::Dialogs::instance().exec(&dialog);
    }
    endJob();
    return ok;
}

bool QtPrinterDevice::SHOWPRINTDLG()
{
    if (!ISVALID())
        return false;
    if (!m_pdfFile.isEmpty())
        return true;
    setUpPrinter(m_printer.get());
    // Without a file of its own the dialog would offer one in the home folder,
    // named after the document with its last dot-part cut off (a date's year).
    // The printer chosen stays the same: only the format's file is set.
    const bool propose = m_printer->outputFileName().isEmpty() && !proposedFile().isEmpty();
    const QPrinter::OutputFormat format = m_printer->outputFormat();
    if (propose) {
        m_printer->setOutputFileName(proposedFile());
        m_printer->setOutputFormat(format);
    }
    QPrintDialog dialog(m_printer.get(), m_owner);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    const bool accepted = ui::Dialogs::instance().exec(&dialog) == QDialog::Accepted;
    if (!accepted && propose) {
        m_printer->setOutputFileName(QString());
        m_printer->setOutputFormat(format);
    }
    return accepted;
}

bool QtPrinterDevice::PRINT(const QString& job, const QString&, const QString&, const QString&,
                            bool, bool)
{
    if (!ISVALID())
        return false;
    m_printer->setDocName(documentTitle().isEmpty() ? job : documentTitle());
    startJob();
    const bool ok = intoFile([this] { return renderOn(m_printer.get()); });
    endJob();
    return ok;
}

// ---- preview ----

PreviewDialog::PreviewDialog(QWidget* owner, QtPrinterDevice* device, const QString& caption,
                             int viewCode)
    : QDialog(owner), m_device(device)
{
    setWindowTitle(caption);
    setObjectName(QStringLiteral("Seitenansicht"));
    setSizeGripEnabled(true);

    m_preview = new QPrintPreviewWidget(device->printer(), this);
    m_preview->setObjectName(QStringLiteral("preview"));
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) {
                const bool ok = m_device->renderOn(printer);
                if (m_printing && !ok)
                    m_printed = false;
            });
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &PreviewDialog::updatePageLabel);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const QString& text, const QString& name, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("Drucken..."), QStringLiteral("print"), [this] { printFromPreview(); });
    bar->addSeparator();
    add(QStringLiteral("Erste Seite"), QStringLiteral("first"), [this] { m_preview->setCurrentPage(1); updatePageLabel(); });
    add(QStringLiteral("Vorherige Seite"), QStringLiteral("previous"), [this] {
        m_preview->setCurrentPage(m_preview->currentPage() - 1);
        updatePageLabel();
    });
    add(QStringLiteral("Nächste Seite"), QStringLiteral("next"), [this] {
        m_preview->setCurrentPage(m_preview->currentPage() + 1);
        updatePageLabel();
    });
    add(QStringLiteral("Letzte Seite"), QStringLiteral("last"), [this] {
        m_preview->setCurrentPage(m_preview->pageCount());
        updatePageLabel();
    });
    bar->addSeparator();
    add(QStringLiteral("Vergrößern"), QStringLiteral("zoomIn"), [this] { m_preview->zoomIn(); });
    add(QStringLiteral("Verkleinern"), QStringLiteral("zoomOut"), [this] { m_preview->zoomOut(); });
    add(QStringLiteral("Ganze Seite"), QStringLiteral("fitPage"), [this] { m_preview->fitInView(); });
    add(QStringLiteral("Seitenbreite"), QStringLiteral("fitWidth"), [this] { m_preview->fitToWidth(); });
    bar->addSeparator();
    m_pageLabel = new QLabel(this);
    // Room for long lists, so the toolbar's width is known before the pages are.
    m_pageLabel->setMinimumWidth(m_pageLabel->fontMetrics().horizontalAdvance(QStringLiteral(" Seite 9999 von 9999 ")));
    bar->addWidget(m_pageLabel);
    bar->addSeparator();
    add(QStringLiteral("Schließen"), QStringLiteral("close"), [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);

    placeOnScreen(bar);

    if (viewCode == 3)
        m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    else
        m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
}

void PreviewDialog::placeOnScreen(QToolBar* bar)
{
    // A page tall, wide enough for every button, and never past the screen's
    // free area (the window frame included).
    // The frame is not known before the window is shown: allow a generous one.
    const QSize frame(16, 48);
    const QRect area = os::Desktop::instance().availableArea();
    const QSize wanted(std::max(900, bar->sizeHint().width()), 1000);
    const QSize size = wanted.boundedTo(area.size() - frame);
    resize(size);
    QRect outer(QPoint(), size + frame);
    outer.moveCenter(area.center());
    move(outer.topLeft()); // a window's position is its frame's
}

void PreviewDialog::updatePageLabel()
{
    m_pageLabel->setText(QStringLiteral(" Seite %1 von %2 ")
                             .arg(m_preview->currentPage())
                             .arg(m_preview->pageCount()));
}

void PreviewDialog::printFromPreview()
{
    if (!m_device->SHOWPRINTDLG())
        return;
    m_printing = true;
    m_printed = true;
    m_printed = m_device->intoFile([this] {
        m_preview->print();
        return m_printed;
    });
    m_printing = false;
    // The preview itself always shows every page.
    m_device->printer()->setPrintRange(QPrinter::AllPages);
    // A file that cannot be written (a missing or read-only folder) gives no
    // page at all: without a word the user would take it as printed.
    if (!m_printed) {
        const QString file = m_device->printer()->outputFileName();
        ui::Dialogs::instance().warning(this, file.isEmpty()
                                                  ? QStringLiteral("Der Ausdruck konnte nicht erstellt werden!")
                                                  : QStringLiteral("Die Datei %1 konnte nicht geschrieben werden!")
                                                        .arg(QDir::toNativeSeparators(file)));
    }
}

} // namespace print
