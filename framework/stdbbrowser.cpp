/*
 * Gives the grid its brushes and font at creation, then adjusts whatever columns it holds when a
 * method is called. SETCOLUMN with the sort mark turns the visible captions into two parts, text
 * and mark, and SETSORTZEICHEN later writes only into the second part, so SETCOLUMN has to run
 * first. Methods that change widths or alignment finish with RECALCULATE.
 */
#include "framework/stdbbrowser.h"

#include "framework/globals.h"
#include "platform/ui/forms.h"

STDBBROWSER::STDBBROWSER(QWidget* owner, int id, const QPoint& pos, const QSize& size, unsigned style)
    : BBROWSER(owner)
{
    Q_UNUSED(style);
    if (id)
        setProperty("controlId", id);
    if (size.isValid() && !size.isEmpty())
        setGeometry(QRect(pos, size));
    BGRID grid;
    grid.style = 1;
    grid.ADDBRUSH(goBrushGitter1);
    grid.ADDBRUSH(goBrushGitter2);
    GRID(grid);
    FONT(ui::resourceFont({QStringLiteral("Microsoft Sans Serif"), 8}));
}

QString properCase(const QString& text)
{
    QString out = text;
    bool wordStart = true;
    for (QChar& ch : out) {
        // A character that is neither letter nor digit ends the word, and a leading digit uses up
        // the capital: "KTO-NR 2ND" becomes "Kto-Nr 2nd".
        if (ch.isLetterOrNumber()) {
            ch = wordStart ? ch.toUpper() : ch.toLower();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out;
}

void STDBBROWSER::SETCOLUMN(unsigned nShort, unsigned nLong, bool lSortMark)
{
    QFont mark(QStringLiteral("Marlett"));
    mark.setPixelSize(9);
    for (BDATACOLUMN* c : COLUMNLIST()) {
        if (c->WIDTH() <= 0)
            continue;
        QString caption = c->CAPTION();
        const auto n = unsigned(caption.size());
        // Adds to the present width, so a second call widens the column again.
        if (n <= nShort)
            c->WIDTH(c->WIDTH() + 10);
        if (n > nLong) {
            caption = properCase(caption);
            c->CAPTION(caption);
        }
        if (lSortMark) {
            // The caption's part holds the whole caption.
            const double w = std::max(c->WIDTH(), minimumColumnWidth(c));
            // With w = 80, an "N" column has its mark from 2 to 15 and its text from 20 to 94; the
            // others have the text from 0 to 74 and the mark from 80 to 93. Both fit the final
            // width of 100.
            BCOMPOUNDVALUE cv;
            if (c->VALTYPE() == QLatin1String("N")) {
                cv.ADDVALUE(caption, QPoint(20, 0), QSize(int(w - 6), -1));
                cv.ADDVALUE(QString(), QPoint(2, -1), QSize(13, -1), mark);
            } else {
                cv.ADDVALUE(caption, QPoint(0, 0), QSize(int(w - 6), -1));
                cv.ADDVALUE(QString(), QPoint(int(w), -1), QSize(13, -1), mark);
            }
            c->CAPTION(cv);
            c->WIDTH(w + 20);
        }
    }
    RECALCULATE();
}

void STDBBROWSER::SETSORTZEICHEN(const QString& name)
{
    const QString upper = name.toUpper();
    for (BDATACOLUMN* c : COLUMNLIST()) {
        BCOMPOUNDVALUE* cv = c->compoundCaption();
        if (!cv || cv->VALUELIST.size() < 2)
            continue; // a plain caption has no place for the mark
        cv->VALUELIST[1].VALUE = c->NAME() == upper ? QStringLiteral("5") : QString();
    }
}

void STDBBROWSER::SETCOLUMNALIGNRIGHT(unsigned first, unsigned last)
{
    const auto count = unsigned(COLUMNLIST().size());
    for (unsigned i = std::max(first, 1u); i <= count && i <= last; ++i)
        COLUMNLIST()[int(i) - 1]->ALIGNMENT(BALIGN_RIGHT);
    RECALCULATE();
}

STDBBROWSER* STDBBROWSER::ZOOMFONT(const QFont& font, double newSize, double oldSize)
{
    if (newSize > 0 && oldSize > 0) {
        const double f = newSize / oldSize;
        FONT(font);
        // The factor applies to the present widths, so oldSize must be the size they were last
        // scaled to: 8 to 11 takes 80 to 110.
        if (!COLUMNLIST().isEmpty() && f > 0)
            for (BDATACOLUMN* c : COLUMNLIST())
                c->WIDTH(c->WIDTH() * f);
        RECALCULATE();
        REDRAW();
    }
    return this;
}

STDBBROWSER* STDBBROWSER::SKIPNEXT()
{
    SKIP(1);
    return this;
}

STDBBROWSER* STDBBROWSER::SKIPPREVIOUS()
{
    SKIP(-1);
    return this;
}

void installStandardGrid()
{
    ui::setDefaultGridMaker(ui::makeControl<STDBBROWSER>);
}
