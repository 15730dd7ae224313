/*
 * Prints a picture of a window, fitted to the page, through one QPrinter that is created on demand
 * and then reused. A requested orientation is only stored until apply() hands it to the printer,
 * so a change needs apply() before printWindow(). The fake follows the same order but records the
 * pictures instead of printing them.
 */
#include "platform/print/printingdevice.h"

#include "platform/ui/dialogs.h"

#include <QPageLayout>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace print {

PRINTINGDEVICE::~PRINTINGDEVICE() = default;

QtPrintingDevice::QtPrintingDevice(const QString& pdfFile) : m_pdfFile(pdfFile) {}

QtPrintingDevice::~QtPrintingDevice() = default;

QPrinter* QtPrintingDevice::printer() const
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!m_pdfFile.isEmpty()) {
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(m_pdfFile);
        }
        m_printer->setPageOrientation(QPageLayout::Portrait);
    }
    return m_printer.get();
}

bool QtPrintingDevice::ISVALID() const
{
    QPrinter* p = printer();
    // PDF output needs no installed printer; any other format needs the system to list at least
    // one.
    return p->isValid() && (p->outputFormat() == QPrinter::PdfFormat || !QPrinterInfo::availablePrinterNames().isEmpty());
}

bool QtPrintingDevice::apply()
{
    if (!ISVALID())
        return false;
    const auto wanted = m_orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Reading the layout back catches a setter that reports success without the orientation having
    // changed.
    return printer()->setPageOrientation(wanted) && printer()->pageLayout().orientation() == wanted;
}

void QtPrintingDevice::SETUP(QWidget* owner)
{
    QPageSetupDialog dialog(printer(), owner);
    // Accepting takes over the printer's orientation, so a later apply() does not undo the choice;
    // cancelling keeps the stored one.
    if (ui::Dialogs::instance().exec(&dialog) == QDialog::Accepted)
        m_orientation = printer()->pageLayout().orientation() == QPageLayout::Landscape ? Landscape : Portrait;
}

bool QtPrintingDevice::printWindow(QWidget* window)
{
    if (!window || !ISVALID())
        return false;
    const QPixmap picture = window->grab();
    QPainter p;
    if (!p.begin(printer()))
        return false;
    const QRect page = printer()->pageLayout().paintRectPixels(printer()->resolution());
    // An 800 x 600 picture on a 4000 x 6000 pixel page becomes 4000 x 3000.
    const QSize fitted = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.drawPixmap(QRect(QPoint(0, 0), fitted), picture);
    return p.end();
}

bool FakePrintingDevice::apply()
{
    if (!valid)
        return false;
    if ((m_orientation == Landscape && !acceptsLandscape) || (m_orientation != Landscape && !acceptsPortrait))
        return false;
    applied = m_orientation == Landscape ? Landscape : Portrait;
    return true;
}

bool FakePrintingDevice::printWindow(QWidget* window)
{
    if (!valid || !window)
        return false;
    // Records the applied orientation: on a new object, Landscape set without apply() is still
    // recorded as Portrait.
    printed.append({window->grab().toImage(), applied, window->objectName()});
    return true;
}

} // namespace print
