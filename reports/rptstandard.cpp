/*
 * Carries one report through a preview or print job: run() sets up a printer device with the
 * report as its callback client, and the device then calls back page by page. COUNTPAGES plays the
 * header and body code without drawing and fills aSeiten with page starts, which PRINTSETPAGE
 * later uses to put the data at the page asked for. That works only if headers and bodies move the
 * print row alike with and without drawing. Style and program values come from one shared
 * environment, which must be set before a report is constructed, as the constructor copies the
 * style.
 */
#include "reports/rptstandard.h"

#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

using print::PrinterDevice;
namespace colors = print::colors;

// A local static is built at the first call, so code running during start-up gets a constructed
// environment whatever the order of static initialisation.
static ReportEnvironment& environmentSlot()
{
    static ReportEnvironment env;
    return env;
}

void setReportEnvironment(ReportEnvironment environment)
{
    // Replaces the whole environment: a function left unset in the new one does not fall back to
    // the old. Reports already constructed keep their style but call the new functions.
    environmentSlot() = std::move(environment);
}

const ReportEnvironment& reportEnvironment()
{
    return environmentSlot();
}

namespace {

// The wait cursor while a report sets itself up or prints without a window.
class WaitCursor {
public:
    WaitCursor()
    {
        // Override cursors need a GUI application. Under a plain QCoreApplication, or none, m_on
        // stays false and release() leaves the cursor alone.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_on = true;
        }
    }
    ~WaitCursor() { release(); }
    void release()
    {
        // Override cursors stack, so one set needs exactly one restore; m_on lets an early
        // release() be followed by the destructor.
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = false;
};

QString dateText()
{
    return QStringLiteral("Datum: ") + rt::DTOC(rt::Today());
}

void setFooterFont(RPPRINTER* p)
{
    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
}

// The top of the page-number footer, with the footer's font set.
double footerTop(const RPPRINTER* p)
{
    // The text starts a third of a character height above the end of the print area and hangs into
    // the bottom margin with the rest, which leaves the body more room.
    return p->PRINTAREALENGTH() - p->AVGCHARHEIGHT() / 3;
}

} // namespace

QString pdfFileFor(const QString& folder, const QString& title, const QDate& date)
{
    // "Konten: Miete" reads "Konten Miete", not "Konten_ Miete".
    QString name = rt::Trim(title);
    name.remove(QLatin1Char(':'));
    name = os::fileNameSafe(name).simplified();
    // Strict file systems refuse a name that ends in a dot or blank.
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Ausdruck");
    return os::withSlash(folder) + name + QLatin1Char(' ') + date.toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".pdf");
}

// The font shrinks only when the needs alone overflow the row. Needs of 30 characters on a page of
// 24 at 10 points: 9 points hold 26.7, 8 points hold 30, so it stops at 8. A column missing from
// needed counts as 0. If the needs overflow even the last size tried, the row stays too wide.
ColumnFit fitColumnWidths(const QList<double>& given, const QList<double>& needed, double page,
                          double points, double smallest)
{
    ColumnFit fit;
    fit.points = points;
    double neededRow = 0;
    for (int j = 0; j < given.size(); ++j) {
        const double need = needed.value(j);
        fit.widths.append(std::max(given.at(j), need));
        neededRow += need + 1;
    }
    // Characters scale with the font, so a smaller font holds more of them.
    while (neededRow > page * points / fit.points && fit.points - 1 >= smallest)
        fit.points -= 1;
    const double room = page * points / fit.points;
    double row = 0, spare = 0;
    for (int j = 0; j < fit.widths.size(); ++j) {
        row += fit.widths.at(j) + 1;
        spare += fit.widths.at(j) - needed.value(j);
    }
    if (row > room && spare > 0) {
        // Given 10 and 20, needed 8 and 12, room 25: the row takes 32 and the spare is 10, so the
        // share is 0.7. The columns give up 1.4 and 5.6 and end at 8.6 and 14.4, with their two
        // blanks 25. The cap at 1 keeps a column from falling below its need.
        const double share = std::min(1.0, (row - room) / spare);
        for (int j = 0; j < fit.widths.size(); ++j)
            fit.widths[j] -= (fit.widths.at(j) - needed.value(j)) * share;
    }
    return fit;
}

RPTSTANDARD::RPTSTANDARD(QWidget* owner, bool lPreview, bool lLandscape, const QString& cTitle,
                         bool lPrintDialog)
    : m_owner(owner), m_preview(lPreview), m_landscape(lLandscape), m_title(cTitle),
      m_printDialog(lPrintDialog), m_calculator(reportEnvironment().calculator)
{
}

RPTSTANDARD::~RPTSTANDARD() = default;

void RPTSTANDARD::readSwitches()
{
    // Missing keys: grid off, row shading on, column shading off.
    const auto& value = reportEnvironment().runtimeValue;
    auto read = [&](const char* key) {
        return value ? rt::Upper(value(QString::fromLatin1(key))) : QString();
    };
    lGitter = read("Gitter") == QLatin1String("JA");
    // Compared the other way round from its neighbours: any value but NEIN, in upper or lower
    // case, leaves the row shading on.
    lZeileGrau = read("ZeileGrau") != QLatin1String("NEIN");
    lSpalteGrau = read("SpalteGrau") == QLatin1String("JA");
}

void RPTSTANDARD::setMargins()
{
    // Tenths of a millimetre: top, bottom, left, right.
    struct Margins { double top, bottom, left, right; };
    Margins m;
    if (m_calculator)
        m = m_landscape ? Margins{200, 120, 150, 100} : Margins{100, 100, 150, 100};
    else
        m = m_landscape ? Margins{140, 120, 100, 100} : Margins{100, 120, 140, 100};
    // 254 tenths of a millimetre make an inch, so a margin of 140 becomes about 0.55 inch.
    m_device->TOPMARGIN(m.top / nEinheit);
    m_device->BOTTOMMARGIN(m.bottom / nEinheit);
    m_device->LEFTMARGIN(m.left / nEinheit);
    m_device->RIGHTMARGIN(m.right / nEinheit);
}

RPTSTANDARD& RPTSTANDARD::run()
{
    if (m_ran)
        return *this;
    // Set before anything can fail, so a run that found no usable printer is not repeated by a
    // second call.
    m_ran = true;
    WaitCursor wait;
    if (!m_calculator)
        readSwitches();
    nZeilenFaktor = 1.2;
    nEinheit = 254.0;
    // Only the page starts are dropped. nSeite and nSeiten stay, so a report that fixes its page
    // count in its constructor keeps it.
    aSeiten.clear();

    m_device = print::createPrinterDevice(m_owner, this);
    if (!m_device || !m_device->ISVALID())
        return *this; // no usable printer: nothing shown, nothing said

    QString folder = reportEnvironment().exportFolder ? reportEnvironment().exportFolder() : QString();
    if (folder.isEmpty() || !os::dirExists(folder))
        folder = os::documentsFolder();
    // fileTitle() is virtual: asked here and not in the constructor, it reaches the derived
    // report's override.
    m_device->setProposedFile(pdfFileFor(folder, fileTitle(), rt::Today()));
    m_device->UNITOFMEASURE(1);
    m_device->PAPERSIZE(PrinterDevice::PAPER_A4);
    m_device->LANDSCAPE(m_landscape);
    setMargins();

    // The user works in the preview and in the print dialog, so the wait cursor goes before either
    // opens. Printing without a dialog keeps it until run() returns.
    if (m_preview) {
        wait.release();
        runJob();
    } else if (!m_printDialog) {
        runJob();
    } else {
        wait.release();
        if (m_device->SHOWPRINTDLG()) {
            WaitCursor printing;
            runJob();
        }
    }
    return *this;
}

void RPTSTANDARD::runJob()
{
    const QString status = QStringLiteral("Printing...");
    m_device->setDocumentTitle(m_documentTitle);
    if (m_preview) {
        if (m_calculator)
            m_device->PRINTPREVIEW(m_title, QStringLiteral("PRINT.PRN"),
                                   QStringLiteral("Seitenansicht"), status, true, false, false);
        else
            m_device->PRINTPREVIEW(m_title, m_title + QStringLiteral(".PRN"),
                                   QStringLiteral("Seitenansicht"), status, true, false, false,
                                   m_landscape ? 3 : 1, 0);
    } else {
        m_device->PRINT(m_title, QStringLiteral("PRINT.PRN"), QStringLiteral("Ausdruck"), status,
                        false, false);
    }
}

namespace {

// The criteria line in 10 pt, or smaller until it fits the print area's
// width: cut at the page's edge, its end (the period) would be lost.
void drawFitted(RPPRINTER* p, double y, const QString& text, double width, double height)
{
    // The caller must have set plain Arial 10, since the first measurement uses the font in force.
    // At 5 points the text is drawn even if it is still too wide.
    int size = 10;
    while (size > 5 && p->GETTEXTLENGTH(text) > width)
        p->SETFONT(QStringLiteral("Arial"), --size, false, false, false);
    p->DRAWTEXT(y, 0, text, height);
    // The caller goes on measuring with this font. Left smaller, it would put the body higher on a
    // drawn page than in the dry run, which never comes here.
    if (size != 10)
        p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
}

} // namespace

// Fonts and print row are set whether or not it draws, so the body starts at the same row in both
// passes.
RPTSTANDARD& RPTSTANDARD::DRAWLISTENKOPF(RPPRINTER* p, bool draw, const QString& title,
                                         const QString& secondLine)
{
    const double f = nZeilenFaktor;
    const double width = p->PRINTAREAWIDTH();
    double y = 0;
    if (m_calculator) {
        p->SETFONT(QStringLiteral("Arial"), 12, true, false, false);
        if (draw)
            p->DRAWTEXT(0, 0, title, p->AVGCHARHEIGHT() * f);
        p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
        const QString date = dateText();
        if (draw)
            p->DRAWTEXT(0, width - p->GETTEXTLENGTH(date), date, p->AVGCHARHEIGHT() * f);
        y = p->AVGCHARHEIGHT() * f;
        if (draw)
            drawFitted(p, y, secondLine, width, p->AVGCHARHEIGHT() * f);
        p->PROW(y + 2 * p->AVGCHARHEIGHT());
        return *this;
    }

    // These titles get the date at the top right, where the others name the client, and therefore
    // none beside the second line.
    const bool talverona = title.startsWith(QLatin1String("Talverona"));
    p->SETFONT(QStringLiteral("Arial"), 12, true, false, false);
    if (draw)
        p->DRAWTEXT(0, 0, QStringLiteral("Velkaro ") + title, p->AVGCHARHEIGHT() * f);
    QString right;
    if (talverona) {
        p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
        right = dateText();
    } else {
        const auto& name = reportEnvironment().clientName;
        right = QStringLiteral("Mandant: ") + rt::Trim(name ? name() : QString());
    }
    if (draw)
        p->DRAWTEXT(0, width - p->GETTEXTLENGTH(right), right, p->AVGCHARHEIGHT() * f);
    // Measured in the font still in force: bold 12 points after the client's name, plain 10 points
    // after the date.
    y = p->AVGCHARHEIGHT() * f;
    p->SETFONT(QStringLiteral("Arial"), 10, false, false, false);
    double last = y;
    if (draw)
        drawFitted(p, y, secondLine, width, p->AVGCHARHEIGHT() * f);
    if (!talverona) {
        // Beside a long criteria line the date takes the line below:
        // printed over each other neither could be read.
        const QString date = dateText();
        // Measured at 10 points even if the line was drawn smaller, so both passes decide alike.
        // With a width of 7 inches, a date of 1.2 and blanks of 0.1, a line longer than 5.7 inches
        // sends the date one row down.
        const double room = width - p->GETTEXTLENGTH(date) - p->GETTEXTLENGTH(QStringLiteral("  "));
        if (p->GETTEXTLENGTH(secondLine) > room)
            last = y + p->AVGCHARHEIGHT() * f;
        if (draw)
            p->DRAWTEXT(last, width - p->GETTEXTLENGTH(date), date, p->AVGCHARHEIGHT() * f);
    }
    p->PROW(last + 2 * p->AVGCHARHEIGHT());
    return *this;
}

int RPTSTANDARD::PRINTSTART(RPPRINTER*)
{
    return -1;
}

int RPTSTANDARD::PRINTEND(RPPRINTER*)
{
    return -1;
}

int RPTSTANDARD::PRINTPAGEFOOTER(RPPRINTER* p)
{
    setFooterFont(p);
    // A list without data counts no page but still shows one.
    const qint64 total = nSeiten > 0 ? qint64(nSeiten) : qint64(p->CURRENTPAGENUMBER());
    const QString text = QStringLiteral("Seite: ") + QString::number(p->CURRENTPAGENUMBER())
        + QStringLiteral(" von ") + QString::number(total);
    p->DRAWTEXT(footerTop(p), p->PRINTAREAWIDTH() - p->GETTEXTLENGTH(text), text);
    return -1;
}

double RPTSTANDARD::pageFooterTop(RPPRINTER* p)
{
    // footerTop() measures the font in force, so the footer's font has to be set for the moment.
    const print::FontSpec body = p->font();
    setFooterFont(p);
    const double top = footerTop(p);
    p->SETFONT(body.face, body.points, body.bold, body.italic, body.underline);
    return top;
}

void RPTSTANDARD::gotoEntry(qint64 k)
{
    // Pages count from 1, entries from 0. A page without an entry leaves the data where they are.
    if (k >= 1 && k <= aSeiten.size())
        gotoPageStart(aSeiten.at(k - 1));
}

int RPTSTANDARD::PRINTSETPAGE(RPPRINTER* p, int nPage)
{
    const qint64 len = aSeiten.size();
    const qint64 current = p->CURRENTPAGENUMBER(); // the page being left
    qint64 page = nPage;
    // Without recorded starts there is nowhere to jump, and the report's own page number stands.
    if (len == 0)
        return int(nSeite);
    // The first page and LAST_PAGE are handled before the comparisons with the page being left. A
    // request for that same page otherwise changes neither nSeite nor the data.
    if (page == 1) {
        nSeite = 1;
        gotoEntry(1);
    } else if (page == PrinterDevice::LAST_PAGE) {
        nSeite = quint32(len);
        gotoEntry(len);
    } else if (page < current) {
        page = std::max<qint64>(page, 1);
        // From page 5 back to 3, nSeite steps down to 3 and the data go to the third entry.
        while (page < qint64(nSeite) && nSeite > 1)
            --nSeite;
        if (nSeite < 1)
            nSeite = 1;
        gotoEntry(nSeite);
    } else if (page > current) {
        page = std::min<qint64>(page, nSeiten);
        // After the last recorded page no start is known for the next one. The data stay where
        // that page ended, and the header then records the new start. Otherwise the jump goes to a
        // recorded page: from 2 to 9 with five pages counted lands on 5.
        if (current == len) {
            ++nSeite;
        } else if (page <= len && page >= 1) {
            nSeite = quint32(page);
            gotoEntry(page);
        }
    }
    return int(nSeite);
}

RPTSTANDARD& RPTSTANDARD::COUNTPAGES(RPPRINTER* p)
{
    // Starting at 0 makes the first page 1, for which recordPageStart() appends an entry. Entries
    // already in aSeiten are kept, as only run() clears them.
    nSeite = 0;
    nSeiten = 0;
    countStart();
    while (dataRemain() && nSeiten < quint32(PrinterDevice::maxPages)) {
        ++nSeite;
        ++nSeiten;
        // No sheet is ejected in the dry run, so the print row is put back to the top by hand.
        p->PROW(0);
        PRINTPAGEHEADER(p, false);
        // A page that begins where the one before began makes no progress.
        if (nSeite >= 2 && qint64(nSeite) <= aSeiten.size()
            && aSeiten.at(nSeite - 1) == aSeiten.at(nSeite - 2))
            break;
        // A body answers -1 when another page is to follow; any other value, such as -2, ends the
        // count with this page included.
        if (PRINTPAGEBODY(p, false) != -1)
            break;
    }
    // Reached after a break too, so the data go back however the count ended.
    countEnd();
    return *this;
}

double RPTSTANDARD::cellTextWidth(const RPPRINTER* p, const QString& text, int alignment)
{
    // A right-aligned "  12,50" is measured as "12,50", and a left-aligned text loses its trailing
    // blanks instead.
    if (alignment == 0)
        return p->GETTEXTLENGTH(rt::RTrim(text));
    if (alignment == 2)
        return p->GETTEXTLENGTH(rt::LTrim(text));
    return p->GETTEXTLENGTH(text);
}

double RPTSTANDARD::rowHeight(const RPPRINTER* p) const
{
    return p->AVGCHARHEIGHT() * nZeilenFaktor;
}

double RPTSTANDARD::headingFont(RPPRINTER* p, double points, bool italic)
{
    p->SETFONT(QStringLiteral("Arial"), points, false, false, false);
    // Must be measured before the bold font is set, which stays in force on return.
    const double width = p->AVGCHARWIDTH();
    p->SETFONT(QStringLiteral("Arial"), points, true, italic, false);
    return width;
}

double RPTSTANDARD::fitColumns(RPPRINTER* p, QList<double>& widths, const QList<double>& widest,
                               const QStringList& captions, double points, bool italicHeading) const
{
    const print::FontSpec before = p->font();
    const double unit = headingFont(p, points, italicHeading);
    QList<double> needed;
    // The heading font is in force here, so captions are measured bold. With a unit of 0.08 inch,
    // a widest text of 1.2 inches and a caption of 1.6 give 15 and 20 characters, and the column
    // needs 20.
    for (int j = 0; j < widths.size(); ++j)
        needed.append(std::max(widest.value(j), p->GETTEXTLENGTH(captions.value(j))) / unit);
    p->SETFONT(before.face, before.points, before.bold, before.italic, before.underline);
    const ColumnFit fit = fitColumnWidths(widths, needed, p->PRINTAREAWIDTH() / unit, points, smallestPoints);
    widths = fit.widths;
    return fit.points;
}

void RPTSTANDARD::recordPageStart(const QVariantList& entry)
{
    // Drawing page 2 again with three entries recorded adds nothing; page 4 appends. Entry and
    // page number match only if pages are first reached in order.
    if (qint64(nSeite) > aSeiten.size())
        aSeiten.append(entry);
}

bool RPTSTANDARD::cellShaded(int rowOnPage, int column) const
{
    if (m_calculator)
        return false;
    // Rows count from 0 and columns from 1, so shading falls on the second and fourth row but on
    // the first and third column.
    return (lZeileGrau && rowOnPage % 2 == 1) || (lSpalteGrau && column % 2 == 1);
}

void RPTSTANDARD::drawHeadingCell(RPPRINTER* p, double y, double x, double right, double h,
                                  double textX, double width, const QString& caption)
{
    if (m_calculator || lGitter) {
        // The filled box goes first, because it would cover the caption if drawn after it.
        p->DRAWRECTANGLE(y, x, y + h, right, 0, 0, colors::black(), PrinterDevice::FILL_SOLID,
                         colors::lightGrey());
        p->DRAWTEXT(y, textX, caption, h, width, 1);
    } else {
        p->DRAWTEXT(y, textX, caption, h, width, 1, colors::lightGrey());
    }
}

void RPTSTANDARD::drawBodyCell(RPPRINTER* p, double y, double x, double right, double h,
                               double textX, double width, const QString& text, int alignment,
                               int rowOnPage, int column)
{
    if (m_calculator) {
        p->DRAWRECTANGLE(y, x, y + h, right, 0, 0, colors::black(), PrinterDevice::FILL_SOLID,
                         colors::white());
        p->DRAWTEXT(y, textX, text, h, width, alignment);
        return;
    }
    std::optional<QColor> background;
    if (cellShaded(rowOnPage, column))
        background = colors::lightGrey();
    p->DRAWTEXT(y, textX, text, h, width, alignment, background);
    // Drawn after the text, whose shaded background could cover the lines, and unfilled so that
    // the text stays visible.
    if (lGitter)
        p->DRAWRECTANGLE(y, x, y + h, right, 0, 0, colors::black(), PrinterDevice::FILL_NONE);
}
