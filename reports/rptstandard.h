#pragma once
// The root of every printed list and of the printed chart. A report is
// constructed with its data and then run: run() sets up the printer device
// and performs the whole preview or print job, calling the report back page
// by page. Talvero links this file too, so it includes nothing of Velkaro
// but the platform; the program tells it what it needs through
// setReportEnvironment().
#include "platform/print/printerdevice.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

class QWidget;

using RPPRINTER = print::PrinterDevice;

// What the report base takes from the program that prints.
struct ReportEnvironment {
    // Talvero's reports: own margins and title block, no print switches,
    // framed cells.
    bool calculator = false;
    // A value of section "Runtime" of the program's INI file; empty when the
    // key is missing. Unset: every key is missing.
    std::function<QString(const QString& key)> runtimeValue;
    // The open client's name. Unset: empty.
    std::function<QString()> clientName;
    // The folder a printout to a PDF file goes to. Unset or missing: the
    // documents folder.
    std::function<QString()> exportFolder;
};

void setReportEnvironment(ReportEnvironment environment);
const ReportEnvironment& reportEnvironment();

// The file a printout to PDF is proposed under: `folder` + the title and the
// date (year first, so the year stays and the files sort), without the
// characters file systems refuse.
QString pdfFileFor(const QString& folder, const QString& title, const QDate& date);

// Printed columns that hold their texts. given: each column's width in
// characters of the body font; needed: the characters its widest value or
// caption takes; page: the characters a row holds at `points`, one between
// two columns included. Every column gets at least what it needs; a row too
// wide for the page first gives up what its columns have beyond their needs,
// then its font shrinks a point at a time, down to `smallest`.
struct ColumnFit {
    QList<double> widths;
    double points = 0;
};
ColumnFit fitColumnWidths(const QList<double>& given, const QList<double>& needed, double page,
                          double points, double smallest);

class RPTSTANDARD : public print::PrintCallbacks {
public:
    RPTSTANDARD(QWidget* owner, bool lPreview = true, bool lLandscape = false,
                const QString& cTitle = QStringLiteral("Report"), bool lPrintDialog = true);
    ~RPTSTANDARD() override;
    RPTSTANDARD(const RPTSTANDARD&) = delete;
    RPTSTANDARD& operator=(const RPTSTANDARD&) = delete;

    // Runs the preview or print job once; PRINTEND has run when it returns.
    // Nothing happens (and nothing is said) without a usable printer.
    RPTSTANDARD& run();

    RPTSTANDARD& DRAWLISTENKOPF(RPPRINTER* printer, bool draw, const QString& title,
                                const QString& secondLine);

    int PRINTSTART(RPPRINTER* printer) override;
    int PRINTEND(RPPRINTER* printer) override;
    int PRINTPAGEFOOTER(RPPRINTER* printer) override;
    // The page jump of the preview and before every drawn page.
    int PRINTSETPAGE(RPPRINTER* printer, int page) override;
    // The dry run that counts the pages and records where each begins.
    virtual RPTSTANDARD& COUNTPAGES(RPPRINTER* printer);

    quint32 nSeite = 0;
    quint32 nSeiten = 0;
    QList<QVariantList> aSeiten;
    double nEinheit = 254.0;
    double nZeilenFaktor = 1.2;
    bool lGitter = false;
    bool lZeileGrau = true;
    bool lSpalteGrau = false;
    bool lExport = false;

    bool calculatorStyle() const { return m_calculator; }
    // Before run(): Talvero's style or Velkaro's (default: the environment's).
    void setCalculatorStyle(bool on) { m_calculator = on; }
    RPPRINTER* printer() const { return m_device.get(); }
    QWidget* owner() const { return m_owner; }
    const QString& title() const { return m_title; }
    bool preview() const { return m_preview; }
    bool landscape() const { return m_landscape; }

protected:
    // The report's title as the document's title (a PDF's), set by the
    // report classes that know it.
    void setDocumentTitle(const QString& title) { m_documentTitle = title; }
    // The title a PDF file of the printout is named after.
    virtual QString fileTitle() const { return m_documentTitle; }
    // The height of a list row in the printer's current font.
    double rowHeight(const RPPRINTER* p) const;
    // The top of the page-number footer: a body row must end above it. The
    // printer keeps its font.
    static double pageFooterTop(RPPRINTER* p);
    // Sets a list's heading font (Arial of `points`, bold, italic as asked)
    // and answers the character width of the plain font of that size, which
    // spaces the columns.
    static double headingFont(RPPRINTER* p, double points, bool italic);
    // The smallest font a list shrinks to so that its columns fit the page.
    static constexpr double smallestPoints = 5;
    // What a cell's text takes in the current font: the blanks at the side
    // where a box cuts first take nothing.
    static double cellTextWidth(const RPPRINTER* p, const QString& text, int alignment);
    // Widens the printed columns to their widest texts and fits the row to
    // the page (fitColumnWidths). widths: characters of the body font (Arial,
    // plain, `points`), changed in place; widest: each column's widest body
    // text in inches in that font; captions are measured in the heading font
    // (bold, italic as asked). Answers the body font's size.
    double fitColumns(RPPRINTER* p, QList<double>& widths, const QList<double>& widest,
                      const QStringList& captions, double points, bool italicHeading) const;
    // The page protocol's hooks for the data position of a list report.
    // Put the data at the start of the run (and remember where they stood).
    virtual void countStart() {}
    // Data remain to be printed.
    virtual bool dataRemain() const { return false; }
    // Put the data back where countStart() found them.
    virtual void countEnd() {}
    // Put the data at a recorded page start (entry of aSeiten).
    virtual void gotoPageStart(const QVariantList& entry) { (void)entry; }

    // A page header records its page start before it draws anything.
    void recordPageStart(const QVariantList& entry);

    // Row or column shading of a body cell (rowOnPage from 0, column from 1).
    bool cellShaded(int rowOnPage, int column) const;
    // A caption cell: box from (y, x) to (y + h, right), the caption centred
    // in the text box at (y, textX) of the given width. Framed grey box with
    // the grid on (always in the calculator's style), else a grey text box.
    void drawHeadingCell(RPPRINTER* p, double y, double x, double right, double h, double textX,
                         double width, const QString& caption);
    // A body cell: shading behind the text and a frame after it with the grid
    // on; in the calculator's style a framed white box before the text.
    void drawBodyCell(RPPRINTER* p, double y, double x, double right, double h, double textX,
                      double width, const QString& text, int alignment, int rowOnPage, int column);

private:
    void readSwitches();
    void setMargins();
    void runJob();
    void gotoEntry(qint64 k);

    QWidget* m_owner;
    bool m_preview;
    bool m_landscape;
    QString m_title;
    QString m_documentTitle;
    bool m_printDialog;
    bool m_calculator;
    bool m_ran = false;
    std::unique_ptr<RPPRINTER> m_device;
};
