#pragma once
// The printer device on QPrinter/QPainter: print preview, printer dialog,
// printing and PDF files. Every font metric comes from one reference
// resolution, so the preview, a PDF file and the paper break pages at the
// same rows whatever the printer's own resolution.
#include "platform/print/printerdevice.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <functional>

class QPainter;
class QPrinter;
class QPrintPreviewWidget;
class QLabel;
class QToolBar;
class QPen;

namespace print {

// Metrics are taken at this resolution (dots per inch).
constexpr int referenceDpi = 1200;

class QtPrinterDevice : public PrinterDevice {
public:
    // pdfFile not empty: every job writes that PDF file, without any window.
    QtPrinterDevice(QWidget* owner, PrintCallbacks* client, const QString& pdfFile = {});
    ~QtPrinterDevice() override;

    bool ISVALID() const override;
    bool PRINTPREVIEW(const QString& job, const QString& file, const QString& caption,
                      const QString& status, bool flag1 = true, bool flag2 = false,
                      bool flag3 = false, int viewCode = 1, int flag4 = 0) override;
    bool SHOWPRINTDLG() override;
    bool PRINT(const QString& job, const QString& file, const QString& caption,
               const QString& status, bool flag1 = false, bool flag2 = false) override;

    QPrinter* printer() const { return m_printer.get(); }
    // Draws the job's pages on a printer (the preview's, the real one or a
    // PDF printer): the printer's page range when one is chosen, else all.
    bool renderOn(QPrinter* printer);
    // Runs `render` (which prints on printer()); a PDF file it prints into
    // is put in place whole, or the old one stays. False when either fails.
    bool intoFile(const std::function<bool()>& render);

    static QFont qfont(const FontSpec& spec);

protected:
    FontMetricsIn fontMetrics(const FontSpec& font) const override;
    double textWidth(const FontSpec& font, const QString& text) const override;
    void drawTextBox(const QRectF& box, const QString& text, int alignment, const FontSpec& font,
                     std::optional<QColor> background, bool clip) override;
    void drawRect(const QRectF& box, const PenSpec& pen, std::optional<QColor> fill) override;
    void drawLine(const QPointF& from, const QPointF& to, const PenSpec& pen) override;
    void newPage() override;

private:
    void setUpPrinter(QPrinter* printer) const;
    QRectF toDevice(const QRectF& inches) const;
    QPointF toDevice(const QPointF& inches) const;
    QPen qpen(const PenSpec& pen) const;

    QWidget* m_owner;
    QString m_pdfFile;
    std::unique_ptr<QPrinter> m_printer;
    QImage m_reference; // measures fonts at referenceDpi
    mutable QHash<QString, FontMetricsIn> m_metricsCache;
    QPrinter* m_target = nullptr;
    QPainter* m_painter = nullptr;
    double m_dpiX = referenceDpi, m_dpiY = referenceDpi;
};

// The print preview: the pages, a toolbar to page, zoom and print, all in German.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // viewCode 3: fit the page width (landscape lists); otherwise a whole page.
    PreviewDialog(QWidget* owner, QtPrinterDevice* device, const QString& caption, int viewCode);

    QPrintPreviewWidget* preview() const { return m_preview; }
    // The preview's print command: printer dialog, then print.
    void printFromPreview();

private:
    void placeOnScreen(QToolBar* bar);
    void updatePageLabel();
    QtPrinterDevice* m_device;
    QPrintPreviewWidget* m_preview;
    QLabel* m_pageLabel;
    bool m_printing = false; // the pages go to the printer, not to the preview
    bool m_printed = true;   // the last print reached its printer or file
};

} // namespace print
