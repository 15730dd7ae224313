/*
 * Turns a report's calls, given in inches as row and column, into boxes and lines for a concrete
 * device, and runs the report page by page through its client's callbacks. A job is bracketed by
 * startJob and endJob; in between, renderSequence draws consecutive pages and renderVisit a single
 * one, both through drawPage. While m_export is set, text goes to the export target instead of the
 * device, and rectangles and lines are dropped. A replaceable factory decides which device is
 * created.
 */
#include "platform/print/printerdevice.h"

#include "platform/print/qtprinterdevice.h"

#include <QSizeF>
#include <algorithm>

namespace print {

// ---- text export ----

void TextExport::beginPage(int page) { m_page = page; }

void TextExport::text(const QRectF& box, const QString& text, int)
{
    m_cells.append({m_page, box.top(), box.left(), text});
}

// Sorts the cells into reading order, then joins those of one row with tabs: "Total" at column 1
// and "12" at column 3 of the same row become one line, whatever order they were drawn in.
QStringList TextExport::lines() const
{
    QList<Cell> cells = m_cells;
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (a.row != b.row)
            return a.row < b.row;
        return a.column < b.column;
    });
    QStringList out;
    // Start values that no rendered page has, so the first cell opens a line and out.last() always
    // has one to extend.
    int page = -1;
    double row = -1;
    for (const Cell& c : cells) {
        if (c.text.trimmed().isEmpty())
            continue; // the page-opening blanks
        if (c.page != page || qAbs(c.row - row) > 1e-9) {
            out.append(c.text);
            page = c.page;
            row = c.row;
        } else {
            out.last() += QLatin1Char('\t') + c.text;
        }
    }
    return out;
}

// ---- device ----

PrinterDevice::PrinterDevice(PrintCallbacks* client) : m_client(client) {}

PrinterDevice::~PrinterDevice() = default;

QSizeF PrinterDevice::paperSize() const
{
    // Inches; A4 is 210 x 297 mm.
    QSizeF s = m_paper == PAPER_LETTER ? QSizeF(8.5, 11.0) : QSizeF(210.0 / 25.4, 297.0 / 25.4);
    return m_landscape ? s.transposed() : s;
}

double PrinterDevice::PRINTAREAWIDTH() const
{
    // The margins apply to the sheet as turned: landscape A4 is about 11.69 wide, so margins of
    // 0.5 on both sides leave 10.69.
    return paperSize().width() - m_left - m_right;
}

double PrinterDevice::PRINTAREALENGTH() const
{
    return paperSize().height() - m_top - m_bottom;
}

void PrinterDevice::SETFONT(const QString& face, double points, bool bold, bool italic, bool underline)
{
    m_font = FontSpec{face, points, bold, italic, underline};
}

double PrinterDevice::AVGCHARHEIGHT() const
{
    return fontMetrics(m_font).height;
}

double PrinterDevice::AVGCHARWIDTH() const
{
    FontMetricsIn m = fontMetrics(m_font);
    // Proportional fonts count half as wide again: an average of 0.075 is reported as 0.1125.
    // GETTEXTLENGTH measures the given text and does not use this factor.
    return m.fixedPitch ? m.avgWidth : m.avgWidth * 1.5;
}

double PrinterDevice::GETTEXTLENGTH(const QString& text) const
{
    return textWidth(m_font, text);
}

void PrinterDevice::TEXTOUT(double row, double column, const QString& text)
{
    DRAWTEXT(row, column, text);
}

void PrinterDevice::DRAWTEXT(double row, double column, const QString& text, double height,
                             double width, int alignment, std::optional<QColor> background)
{
    // A negative height or width means "not given"; zero is taken as a real size.
    if (height < 0)
        height = AVGCHARHEIGHT();
    // A cell of a given width holds its text; without one the box is only an estimate.
    const bool clip = width >= 0;
    if (width < 0)
        width = AVGCHARWIDTH() * text.size();
    // QRectF takes x first, so column comes before row.
    QRectF box(column, row, width, height);
    if (m_export) {
        m_export->text(box, text, alignment);
        return;
    }
    drawTextBox(box, text, alignment, m_font, background, clip);
}

void PrinterDevice::DRAWRECTANGLE(double top, double left, double bottom, double right,
                                  double penWidth, int penStyle, const QColor& penColor, int fill,
                                  const QColor& fillColor)
{
    if (m_export)
        return;
    // The corners may come in any order; normalized() makes width and height positive.
    QRectF box = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    std::optional<QColor> f;
    if (fill == FILL_SOLID)
        f = fillColor;
    drawRect(box, PenSpec{penWidth, penStyle, penColor}, f);
}

void PrinterDevice::DRAWLINE(double row1, double column1, double row2, double column2,
                             double width, int style, const QColor& color)
{
    if (m_export)
        return;
    drawLine(QPointF(column1, row1), QPointF(column2, row2), PenSpec{width, style, color});
}

// ---- the engine ----

void PrinterDevice::startJob()
{
    // A call during a running job does nothing, so PRINTSTART is sent once per job however many
    // passes follow.
    if (m_jobRunning)
        return;
    m_jobRunning = true;
    m_currentPage = 0;
    m_prow = 0;
    if (m_client)
        m_client->PRINTSTART(this);
}

void PrinterDevice::endJob()
{
    if (!m_jobRunning)
        return;
    // Cleared before the callback, so a further endJob from within PRINTEND has no effect.
    m_jobRunning = false;
    if (m_client)
        m_client->PRINTEND(this);
}

// Callers must have checked m_client and set m_currentPage. The returned body value of -1 means
// that more pages follow.
int PrinterDevice::drawPage()
{
    if (m_export)
        m_export->beginPage(m_currentPage);
    m_prow = 0;
    m_client->PRINTPAGEHEADER(this, true);
    int body = m_client->PRINTPAGEBODY(this, true);
    m_client->PRINTPAGEFOOTER(this);
    return body;
}

// Draws from `from` until the report ends, `to` is reached or maxPages is passed, and returns the
// number drawn. From 2 to 3 draws page 2, calls newPage, draws page 3 and returns 2. A `to` of 0
// or less sets no limit.
int PrinterDevice::renderSequence(int from, int to)
{
    m_pagesRendered = 0;
    if (!m_client)
        return 0;
    from = std::max(from, 1);
    for (int page = from; page <= maxPages; ++page) {
        // The jump compares with the page being left, so the current page
        // number changes only after it.
        m_prow = 0;
        int at = m_client->PRINTSETPAGE(this, page);
        // An answer from 1 up to below the page asked for means the report ended earlier; zero or
        // less does not count as an end. Page 1 is exempt.
        if (page > 1 && at >= 1 && at < page)
            break; // the report has no such page
        // Called only once the jump has succeeded, so a missing page does not leave an empty sheet
        // at the end.
        if (m_pagesRendered > 0)
            newPage();
        m_currentPage = page;
        int body = drawPage();
        ++m_pagesRendered;
        if (body != -1 || (to > 0 && page >= to))
            break;
    }
    return m_pagesRendered;
}

void PrinterDevice::renderVisit(int page)
{
    if (!m_client)
        return;
    m_prow = 0;
    int at = m_client->PRINTSETPAGE(this, page);
    // The client's answer decides: if page 9 is asked for and it answers 4, page 4 is drawn.
    // Without a usable answer the request is kept within 1 and maxPages.
    m_currentPage = at >= 1 ? at : std::clamp(page, 1, maxPages);
    drawPage();
    m_pagesRendered = 1;
}

bool PrinterDevice::EXPORT(ExportTarget* target)
{
    if (!target || !ISVALID())
        return false;
    // Must be read before startJob sets the flag. An export from within a running job, such as a
    // preview, leaves that job open for its owner to end.
    bool ownJob = !m_jobRunning;
    startJob();
    m_export = target;
    renderSequence(1);
    // Reset so that later drawing reaches the device again and the caller's target is not used
    // after this call.
    m_export = nullptr;
    if (ownJob)
        endJob();
    return true;
}

// ---- factory ----

static PrinterDeviceFactory& factorySlot()
{
    // Built at first use, so a factory can be set even while other static objects are being
    // constructed.
    static PrinterDeviceFactory f;
    return f;
}

std::unique_ptr<PrinterDevice> createPrinterDevice(QWidget* owner, PrintCallbacks* client)
{
    if (factorySlot())
        return factorySlot()(owner, client);
    return std::make_unique<QtPrinterDevice>(owner, client);
}

void setPrinterDeviceFactory(PrinterDeviceFactory factory)
{
    // Setting an empty factory brings back QtPrinterDevice.
    factorySlot() = std::move(factory);
}

} // namespace print
