#pragma once
// The printer device that every printed list draws on. Positions and sizes
// are in inches, (row, column) from the top-left corner of the printable
// area, rows growing downward. The device drives a report through its page
// callbacks; one engine loop serves the preview, the printer, PDF files and
// the export, so every target breaks pages at the same rows.
#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace print {

class PrinterDevice;

// What a report supplies; the device calls it while it previews or prints.
// Return values: -1 as a rule; the body -1 while another page follows and -2
// at the end; PRINTSETPAGE the page it positioned to.
class PrintCallbacks {
public:
    virtual ~PrintCallbacks() = default;
    virtual int PRINTSTART(PrinterDevice* printer) = 0;
    virtual int PRINTSETPAGE(PrinterDevice* printer, int page) = 0;
    virtual int PRINTPAGEHEADER(PrinterDevice* printer, bool draw) = 0;
    virtual int PRINTPAGEBODY(PrinterDevice* printer, bool draw) = 0;
    virtual int PRINTPAGEFOOTER(PrinterDevice* printer) = 0;
    virtual int PRINTEND(PrinterDevice* printer) = 0;
};

// Where an export run sends the texts of the pages instead of drawing them.
class ExportTarget {
public:
    virtual ~ExportTarget() = default;
    virtual void beginPage(int page) { (void)page; }
    // A text box of a page, in inches.
    virtual void text(const QRectF& box, const QString& text, int alignment) = 0;
};

// Collects the texts of an export run as lines: one line per text row of a
// page, cells in column order, separated by tabs.
class TextExport : public ExportTarget {
public:
    void beginPage(int page) override;
    void text(const QRectF& box, const QString& text, int alignment) override;
    QStringList lines() const;

private:
    struct Cell {
        int page;
        double row;
        double column;
        QString text;
    };
    QList<Cell> m_cells;
    int m_page = 0;
};

struct FontSpec {
    QString face = QStringLiteral("Arial");
    double points = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

// Metrics of a font in inches.
struct FontMetricsIn {
    double height = 0;       // character height plus external leading
    double avgWidth = 0;     // average character width as the font states it
    bool fixedPitch = false;
};

// Pen and fill of rectangles and lines.
struct PenSpec {
    double width = 0;        // points; 0 = the thinnest line
    int style = 0;           // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
    QColor color = Qt::black;
};

namespace colors {
inline QColor black() { return QColor(0, 0, 0); }
inline QColor white() { return QColor(255, 255, 255); } // colour 7
inline QColor lightGrey() { return QColor(230, 230, 230); }
} // namespace colors

class PrinterDevice {
public:
    enum { PAPER_A4 = 9, PAPER_LETTER = 1 };
    enum { FILL_SOLID = -1, FILL_NONE = -2 };
    enum { LAST_PAGE = 32000 };
    // A page run that never ends is stopped here.
    static constexpr int maxPages = 10000;

    explicit PrinterDevice(PrintCallbacks* client);
    virtual ~PrinterDevice();
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    // ---- page set-up, before the job ----
    int UNITOFMEASURE() const { return m_unit; }
    void UNITOFMEASURE(int unit) { m_unit = unit; } // 1 = inches, the only unit drawn in
    int PAPERSIZE() const { return m_paper; }
    void PAPERSIZE(int code) { m_paper = code; }
    bool LANDSCAPE() const { return m_landscape; }
    void LANDSCAPE(bool on) { m_landscape = on; }
    double TOPMARGIN() const { return m_top; }
    void TOPMARGIN(double v) { m_top = v; }
    double BOTTOMMARGIN() const { return m_bottom; }
    void BOTTOMMARGIN(double v) { m_bottom = v; }
    double LEFTMARGIN() const { return m_left; }
    void LEFTMARGIN(double v) { m_left = v; }
    double RIGHTMARGIN() const { return m_right; }
    void RIGHTMARGIN(double v) { m_right = v; }

    // Paper size in the current orientation, inches.
    QSizeF paperSize() const;
    double PRINTAREAWIDTH() const;
    double PRINTAREALENGTH() const;

    // A usable printer (or PDF output) exists.
    virtual bool ISVALID() const = 0;
    // The page now printed or shown; 0 before the first page of a job.
    int CURRENTPAGENUMBER() const { return m_currentPage; }

    double PROW() const { return m_prow; }
    void PROW(double row) { m_prow = row; }

    // The export object; empty while pages are rendered.
    ExportTarget* OEXPORT() const { return m_export; }

    // ---- jobs ----
    // Shows the pages in a preview; the callbacks run while it is open.
    virtual bool PRINTPREVIEW(const QString& job, const QString& file, const QString& caption,
                              const QString& status, bool flag1 = true, bool flag2 = false,
                              bool flag3 = false, int viewCode = 1, int flag4 = 0) = 0;
    // The printer dialog; true = print.
    virtual bool SHOWPRINTDLG() = 0;
    // Prints all pages (or the range chosen in the printer dialog).
    virtual bool PRINT(const QString& job, const QString& file, const QString& caption,
                       const QString& status, bool flag1 = false, bool flag2 = false) = 0;
    // Renders every page into an export object instead of pages.
    bool EXPORT(ExportTarget* target);

    // ---- fonts and drawing ----
    void SETFONT(const QString& face, double points, bool bold = false, bool italic = false,
                 bool underline = false);
    const FontSpec& font() const { return m_font; }
    double AVGCHARHEIGHT() const;
    // Average character width, times 1.5 for a proportional font.
    double AVGCHARWIDTH() const;
    double GETTEXTLENGTH(const QString& text) const;

    void TEXTOUT(double row, double column, const QString& text);
    // height/width < 0: the defaults (AVGCHARHEIGHT; AVGCHARWIDTH x length).
    // alignment 0 left, 1 centred, 2 right; a background fills the box first.
    void DRAWTEXT(double row, double column, const QString& text, double height = -1,
                  double width = -1, int alignment = 0,
                  std::optional<QColor> background = std::nullopt);
    // fill FILL_SOLID fills in fillColor, FILL_NONE leaves the box empty;
    // corners in either order.
    void DRAWRECTANGLE(double top, double left, double bottom, double right, double penWidth = 0,
                       int penStyle = 0, const QColor& penColor = colors::black(),
                       int fill = FILL_NONE, const QColor& fillColor = colors::white());
    void DRAWLINE(double row1, double column1, double row2, double column2, double width = 0,
                  int style = 0, const QColor& color = colors::black());

    PrintCallbacks* client() const { return m_client; }
    // The document's own title (a PDF's title, the spooler's job name); the
    // job name when none is set.
    void setDocumentTitle(const QString& title) { m_documentTitle = title; }
    const QString& documentTitle() const { return m_documentTitle; }
    // The file the printer dialog offers for printing to a PDF file.
    void setProposedFile(const QString& file) { m_proposedFile = file; }
    const QString& proposedFile() const { return m_proposedFile; }
    // Pages drawn by the last render pass.
    int pagesRendered() const { return m_pagesRendered; }
    bool jobRunning() const { return m_jobRunning; }

protected:
    // The back end's font measurement and drawing, all in inches.
    virtual FontMetricsIn fontMetrics(const FontSpec& font) const = 0;
    virtual double textWidth(const FontSpec& font, const QString& text) const = 0;
    // `clip`: the box's width was given, and the text stays inside it.
    virtual void drawTextBox(const QRectF& box, const QString& text, int alignment,
                             const FontSpec& font, std::optional<QColor> background, bool clip) = 0;
    virtual void drawRect(const QRectF& box, const PenSpec& pen, std::optional<QColor> fill) = 0;
    virtual void drawLine(const QPointF& from, const QPointF& to, const PenSpec& pen) = 0;
    // Called between two pages of one render pass.
    virtual void newPage() = 0;

    // The engine: PRINTSTART once per job, PRINTEND once at its end.
    void startJob();
    void endJob();
    // Pages from..to in sequence (to <= 0: until the body ends the report).
    // A page the report cannot go to ends the pass. Answers the pages drawn.
    int renderSequence(int from, int to = 0);
    // One page as the preview shows it after a jump: the page the report
    // positions to is drawn.
    void renderVisit(int page);

private:
    int drawPage();

    PrintCallbacks* m_client;
    int m_unit = 1;
    int m_paper = PAPER_A4;
    bool m_landscape = false;
    double m_top = 0, m_bottom = 0, m_left = 0, m_right = 0;
    int m_currentPage = 0;
    double m_prow = 0;
    ExportTarget* m_export = nullptr;
    FontSpec m_font;
    QString m_documentTitle;
    QString m_proposedFile;
    int m_pagesRendered = 0;
    bool m_jobRunning = false;
};

// Creates the device for a report: the Qt printer in the program, a fake in tests.
using PrinterDeviceFactory =
    std::function<std::unique_ptr<PrinterDevice>(QWidget* owner, PrintCallbacks* client)>;
std::unique_ptr<PrinterDevice> createPrinterDevice(QWidget* owner, PrintCallbacks* client);
// Installs a factory; an empty one restores the Qt printer.
void setPrinterDeviceFactory(PrinterDeviceFactory factory);

} // namespace print
