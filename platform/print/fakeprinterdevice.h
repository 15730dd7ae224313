#pragma once
// A printer device for tests: fixed font metrics, no window, and a record of
// every page it draws. Its preview renders the pages as often as asked and
// then visits the pages a test scripts, as a user paging through would.
#include "platform/print/printerdevice.h"

#include <QList>
#include <QStringList>

namespace print {

class FakePrinterDevice : public PrinterDevice {
public:
    struct Op {
        enum Kind { Text, Rect, Line } kind;
        QRectF box;            // text box, rectangle, or the line from top-left to bottom-right
        QString text;
        int alignment = 0;
        FontSpec font;
        std::optional<QColor> fill; // background of a text, fill of a rectangle
        PenSpec pen;
    };
    struct Page {
        int number = 0;   // CURRENTPAGENUMBER while it was drawn
        int pass = 0;     // which render pass drew it (from 1)
        QList<Op> ops;
        QStringList texts() const;
        // Texts whose box starts at this row (within a hair).
        QStringList textsAtRow(double row) const;
        bool hasText(const QString& text) const { return texts().contains(text); }
    };
    struct Job {
        QString kind; // "preview", "dialog", "print", "export"
        QStringList args;
    };

    explicit FakePrinterDevice(PrintCallbacks* client);

    // Metrics: character height points x 0.016 in; text length characters x
    // points x 0.0075 in; average width the same per character (x 1.5 for
    // proportional fonts). Faces with "Courier" are fixed pitch.
    static FontMetricsIn metricsFor(const FontSpec& font);

    bool valid = true;
    bool dialogAnswer = true;   // what the printer dialog answers
    int previewPasses = 1;      // full render passes of the preview
    QList<int> previewVisits;   // pages shown after the passes, in order
    int printFrom = 0, printTo = 0; // page range of a print job (0: all)

    QList<Page> pages;          // every page drawn, in drawing order
    QList<Job> jobs;
    int passes = 0;

    bool ISVALID() const override { return valid; }
    bool PRINTPREVIEW(const QString& job, const QString& file, const QString& caption,
                      const QString& status, bool flag1 = true, bool flag2 = false,
                      bool flag3 = false, int viewCode = 1, int flag4 = 0) override;
    bool SHOWPRINTDLG() override;
    bool PRINT(const QString& job, const QString& file, const QString& caption,
               const QString& status, bool flag1 = false, bool flag2 = false) override;

    // Pages of one render pass.
    QList<Page> pagesOfPass(int pass) const;

protected:
    FontMetricsIn fontMetrics(const FontSpec& font) const override { return metricsFor(font); }
    double textWidth(const FontSpec& font, const QString& text) const override;
    void drawTextBox(const QRectF& box, const QString& text, int alignment, const FontSpec& font,
                     std::optional<QColor> background, bool clip) override;
    void drawRect(const QRectF& box, const PenSpec& pen, std::optional<QColor> fill) override;
    void drawLine(const QPointF& from, const QPointF& to, const PenSpec& pen) override;
    void newPage() override;

private:
    Page& current();
    void beginPass();
    bool m_pageOpen = false;
};

} // namespace print
