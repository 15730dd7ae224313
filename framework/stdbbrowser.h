#pragma once
// The program's grid: the grid pack's browser with the program's look (grid
// lines from the two grid brushes, "Microsoft Sans Serif" 8) and the column
// set-up, sort mark, right alignment, font zoom and stepping the pages use.
#include "platform/ui/bbrowser.h"

class STDBBROWSER : public BBROWSER {
    Q_OBJECT
public:
    // Owner, control id, position and size (pixels; empty: the form places it), style.
    explicit STDBBROWSER(QWidget* owner = nullptr, int id = 0, const QPoint& pos = {}, const QSize& size = {},
                         unsigned style = 0);

    // Widths and captions of the visible columns: a caption of at most nShort
    // characters makes its column 10 wider, one longer than nLong is written in
    // proper case; with the sort mark the caption becomes text and mark.
    void SETCOLUMN(unsigned nShort, unsigned nLong, bool lSortMark);
    // Marks the column of that name ascending and clears the other marks.
    void SETSORTZEICHEN(const QString& name);
    // Right-aligns the columns first..last (1-based; beyond the grid ignored).
    void SETCOLUMNALIGNRIGHT(unsigned first, unsigned last);
    // The new font, every width scaled by newSize / oldSize; nothing unless both are above 0.
    STDBBROWSER* ZOOMFONT(const QFont& font, double newSize, double oldSize);
    STDBBROWSER* SKIPNEXT();
    STDBBROWSER* SKIPPREVIOUS();
};

// Proper case: the first letter of each word upper case, the others lower case.
QString properCase(const QString& text);

// Grid rows of the form tables create STDBBROWSER from now on.
void installStandardGrid();
