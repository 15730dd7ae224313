/*
 * Stands in for a printer by recording drawing calls as Op entries on pages that tests can read
 * back. The preview and print calls log a Job, then drive the base class's render functions, whose
 * client callbacks lead back to the draw functions here. A page is opened by the first drawing on
 * it, and m_pageOpen tells whether the next drawing still belongs to it. Each pass must begin with
 * beginPass, which numbers it and closes the page before.
 */
#include "platform/print/fakeprinterdevice.h"

namespace print {

QStringList FakePrinterDevice::Page::texts() const
{
    QStringList out;
    for (const Op& op : ops)
        if (op.kind == Op::Text)
            out.append(op.text);
    return out;
}

QStringList FakePrinterDevice::Page::textsAtRow(double row) const
{
    QStringList out;
    // The tolerance is there because rows reached by different sums of doubles can differ in their
    // last bits.
    for (const Op& op : ops)
        if (op.kind == Op::Text && qAbs(op.box.top() - row) < 1e-9)
            out.append(op.text);
    return out;
}

FakePrinterDevice::FakePrinterDevice(PrintCallbacks* client) : PrinterDevice(client) {}

FontMetricsIn FakePrinterDevice::metricsFor(const FontSpec& font)
{
    // At 10 points this gives a height of 0.16 and an average width of 0.075 inches, whatever
    // fonts the machine has.
    FontMetricsIn m;
    m.height = font.points * 0.016;
    m.avgWidth = font.points * 0.0075;
    m.fixedPitch = font.face.contains(QLatin1String("Courier"), Qt::CaseInsensitive);
    return m;
}

double FakePrinterDevice::textWidth(const FontSpec& font, const QString& text) const
{
    return text.size() * font.points * 0.0075;
}

// The page takes its number at the first drawing, so the base class must have set the current page
// by then. A page on which nothing is drawn leaves no record. Use the reference at once: a later
// append to `pages` may move the entries.
FakePrinterDevice::Page& FakePrinterDevice::current()
{
    if (!m_pageOpen) {
        Page p;
        p.number = CURRENTPAGENUMBER();
        p.pass = passes;
        pages.append(p);
        m_pageOpen = true;
    }
    return pages.last();
}

void FakePrinterDevice::beginPass()
{
    ++passes;
    // renderSequence calls newPage only between its pages, and renderVisit not at all, so without
    // this a pass would draw on into the last page of the one before.
    m_pageOpen = false;
}

void FakePrinterDevice::drawTextBox(const QRectF& box, const QString& text, int alignment,
                                    const FontSpec& font, std::optional<QColor> background, bool)
{
    Op op{Op::Text, box, text, alignment, font, background, PenSpec{}};
    current().ops.append(op);
}

void FakePrinterDevice::drawRect(const QRectF& box, const PenSpec& pen, std::optional<QColor> fill)
{
    Op op{Op::Rect, box, QString(), 0, font(), fill, pen};
    current().ops.append(op);
}

void FakePrinterDevice::drawLine(const QPointF& from, const QPointF& to, const PenSpec& pen)
{
    // Not normalized: the corners keep the direction, so a line drawn upwards has a negative
    // height.
    Op op{Op::Line, QRectF(from, to), QString(), 0, font(), std::nullopt, pen};
    current().ops.append(op);
}

void FakePrinterDevice::newPage()
{
    m_pageOpen = false;
}

bool FakePrinterDevice::PRINTPREVIEW(const QString& job, const QString& file,
                                     const QString& caption, const QString& status, bool flag1,
                                     bool flag2, bool flag3, int viewCode, int flag4)
{
    // Logged before the validity test, so refused calls show up too.
    jobs.append({QStringLiteral("preview"),
                 {job, file, caption, status, QString::number(flag1), QString::number(flag2),
                  QString::number(flag3), QString::number(viewCode), QString::number(flag4)}});
    if (!valid)
        return false;
    startJob();
    for (int i = 0; i < previewPasses; ++i) {
        beginPass();
        renderSequence(1);
    }
    // Each visit is a pass of its own: with previewPasses 2 and one visit to page 3, passes 1 and
    // 2 are full and pass 3 holds that single page. One job spans them all.
    for (int page : previewVisits) {
        beginPass();
        renderVisit(page);
    }
    endJob();
    return true;
}

bool FakePrinterDevice::SHOWPRINTDLG()
{
    jobs.append({QStringLiteral("dialog"), {}});
    return valid && dialogAnswer;
}

bool FakePrinterDevice::PRINT(const QString& job, const QString& file, const QString& caption,
                              const QString& status, bool flag1, bool flag2)
{
    jobs.append({QStringLiteral("print"),
                 {job, file, caption, status, QString::number(flag1), QString::number(flag2)}});
    if (!valid)
        return false;
    startJob();
    beginPass();
    // printFrom 2 and printTo 3 draw pages 2 and 3; a printTo of 0 sets no upper limit.
    renderSequence(printFrom > 0 ? printFrom : 1, printTo);
    endJob();
    return true;
}

QList<FakePrinterDevice::Page> FakePrinterDevice::pagesOfPass(int pass) const
{
    QList<Page> out;
    for (const Page& p : pages)
        if (p.pass == pass)
            out.append(p);
    return out;
}

} // namespace print
