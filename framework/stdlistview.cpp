/*
 * Both list views keep a sort column, a direction and a list of widths, and share the helpers
 * below that work on ListColumns. A column click goes through NEUSORT, which updates name,
 * direction and header mark before anything is sorted. STDLISTVIEW then sorts its own items
 * through MYSORT, which reads that state at each comparison; STDDATALISTVIEW stops at the mark and
 * leaves the order of the rows to its owner.
 */
#include "framework/stdlistview.h"

#include "framework/dlgprogress.h"
#include "platform/rt/numerictype.h"

#include <QDate>
#include <QHeaderView>
#include <limits>

namespace {

// The widths go by position, entry 0 for column 1, which holds as long as the list had no columns
// before.
void fillColumns(ListColumns& lv, QList<int>& widths, const QList<LVCOLUMNDESC>& columns)
{
    widths.clear();
    for (const LVCOLUMNDESC& d : columns) {
        lv.ADDCOLUMN(d.width, d.name, d.caption, d.alignment);
        widths.append(d.width);
    }
}

void storeWidths(const ListColumns& lv, QList<int>& widths)
{
    widths.clear();
    for (int i = 1; i <= lv.COLUMNCOUNT(); ++i)
        widths.append(lv.GETCOLUMN(i)->WIDTH());
}

void restoreWidths(ListColumns& lv, QList<int>& widths)
{
    // With nothing stored yet, the present widths become the reference and this first call changes
    // nothing.
    if (widths.isEmpty())
        storeWidths(lv, widths);
    for (int i = 1; i <= lv.COLUMNCOUNT() && i <= widths.size(); ++i) {
        LISTVIEWCOLUMN* c = lv.GETCOLUMN(i);
        // A column of width 0 is hidden and stays so, whatever width is stored for it.
        if (c->WIDTH() > 0)
            c->WIDTH(widths[i - 1]);
    }
}

int bareAlignment(int alignment)
{
    return alignment == LVCFMT_RIGHT || alignment == LVCFMT_CENTER ? alignment : LVCFMT_LEFT;
}

// The mark of the sort column; answers the column's caption ("" when no column bears the name).
QString setMark(ListColumns& lv, const QString& sortName, bool ascending)
{
    const int n = lv.columnNumber(sortName);
    if (sortName.isEmpty() || n == 0)
        return {};
    LISTVIEWCOLUMN* c = lv.GETCOLUMN(n);
    lv.SETCOLUMNFORMAT(n, bareAlignment(c->ALIGNMENT()) | LVCFMT_BITMAP_ON_RIGHT, ascending ? 4 : 5);
    return c->CAPTION();
}

void clearMark(ListColumns& lv, const QString& sortName)
{
    const int n = lv.columnNumber(sortName);
    if (sortName.isEmpty() || n == 0)
        return;
    lv.SETCOLUMNFORMAT(n, bareAlignment(lv.GETCOLUMN(n)->ALIGNMENT()));
}

// Step 1 of NEUSORT; answers the caption of the marked column.
QString chooseSort(ListColumns& lv, QString& sortName, bool& ascending, const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    if (upper == sortName && !sortName.isEmpty()) {
        ascending = !ascending;
    } else {
        // The old mark must go while sortName still holds the old name. From "NAME" ascending, a
        // click on "NAME" gives descending, one on "ORT" moves the mark there, ascending; an empty
        // name leaves no column marked.
        clearMark(lv, sortName);
        sortName = upper;
        ascending = true;
    }
    return setMark(lv, sortName, ascending);
}

} // namespace

// Values compare by type only when both have the same kind; a mixed pair compares as text, so the
// number 10 comes before the string "9". Text is case-sensitive, "Z" before "a". The result is
// exactly -1, 0 or 1, so MYSORT can negate it.
int compareListValues(const QVariant& a, const QVariant& b)
{
    if (rt::isNumber(a) && rt::isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        // The empty date comes first.
        const qint64 x = a.toDate().isValid() ? a.toDate().toJulianDay() : std::numeric_limits<qint64>::min();
        const qint64 y = b.toDate().isValid() ? b.toDate().toJulianDay() : std::numeric_limits<qint64>::min();
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool() ? 0 : (a.toBool() ? 1 : -1);
    const int c = a.toString().compare(b.toString());
    return c == 0 ? 0 : (c < 0 ? -1 : 1);
}

// ---- STDLISTVIEW -----------------------------------------------------------------

STDLISTVIEW::STDLISTVIEW(QWidget* owner) : LISTVIEW(owner)
{
    setSortComparison([this](LISTVIEWITEM* a, LISTVIEWITEM* b) { return MYSORT(a, b); });
}

STDLISTVIEW::~STDLISTVIEW() = default;

void STDLISTVIEW::FILLCOLUMN(const QList<LVCOLUMNDESC>& columns)
{
    fillColumns(*this, m_widths, columns);
}

void STDLISTVIEW::FILLARRAYCOLUMN()
{
    storeWidths(*this, m_widths);
}

void STDLISTVIEW::RESIZECOLUMN()
{
    restoreWidths(*this, m_widths);
}

// The stored widths stay as they were, so RESIZECOLUMN undoes this unless FILLARRAYCOLUMN is
// called afterwards.
void STDLISTVIEW::AUTOSIZE()
{
    for (int i = 1; i <= COLUMNCOUNT(); ++i)
        if (GETCOLUMN(i)->WIDTH() > 0)
            autoSizeColumn(i);
}

// Does not clear the mark of an earlier column: COLUMNSORTDEL has to run first, while m_sortName
// still names it.
QString STDLISTVIEW::COLUMNSORTSET(const std::optional<QString>& name)
{
    if (name) {
        m_sortName = name->trimmed().toUpper();
        m_ascending = true;
    }
    return setMark(*this, m_sortName, m_ascending);
}

// Removes only the mark; name and direction stay, so COLUMNSORTSET without a name brings it back.
void STDLISTVIEW::COLUMNSORTDEL()
{
    clearMark(*this, m_sortName);
}

void STDLISTVIEW::NEUSORT(const std::optional<QString>& name)
{
    QString caption;
    if (name)
        caption = chooseSort(*this, m_sortName, m_ascending, *name);
    // Left at the last sort's highest index, this would keep the bar still until that index was
    // passed.
    m_highest = 0;
    if (ITEMCOUNT() < 100) {
        SORTITEMS();
        return;
    }
    auto* progress = new DLGPROGRESS(nullptr);
    // MYSORT reaches the dialog through this member, so it must be set before SORTITEMS.
    m_progress = progress;
    progress->CAPTION(QStringLiteral("Bitte warten ..."));
    progress->COUNT(ITEMCOUNT());
    progress->CANCEL(false);
    progress->SHOW(3);
    progress->UPDATETEXT(QStringLiteral("Die Spalte <") + caption + QStringLiteral("> wird ")
                         + (m_ascending ? QStringLiteral("aufsteigend") : QStringLiteral("fallend"))
                         + QStringLiteral(" sortiert!"));
    SORTITEMS();
    progress->ENDDIALOG();
    m_progress = nullptr;
    delete progress;
}

int STDLISTVIEW::MYSORT(LISTVIEWITEM* item1, LISTVIEWITEM* item2)
{
    // Clamped before the conversion: -1 would become 4294967295, and as m_highest it would block
    // every later step of the bar.
    const auto n = quint32(std::max(0, item1->ITEMINDEX()));
    // An item is compared many times and in no fixed order, so only a new highest index moves the
    // bar: 120, 90, 115, 130 moves it at 120 and 130.
    if (n >= 100 && n > m_highest) {
        m_highest = n;
        // Only the bar moves: no event may reach the list while it is half sorted.
        if (m_progress)
            m_progress->moveBarWithoutEvents(n);
    }
    int r = compareListValues(item1->GETVALUE(m_sortName), item2->GETVALUE(m_sortName));
    if (!m_ascending)
        r = -r;
    return r;
}

void STDLISTVIEW::GOTOP()
{
    SELECTITEM(1, true);
    ENSUREVISIBLE(1, true);
    SETFOCUS();
}

void STDLISTVIEW::GOBOTTOM()
{
    SELECTITEM(ITEMCOUNT(), true);
    ENSUREVISIBLE(ITEMCOUNT(), true);
    SETFOCUS();
}

void STDLISTVIEW::SKIPNEXT()
{
    SELECTNEXTITEM();
    SETFOCUS();
}

void STDLISTVIEW::SKIPPREVIOUS()
{
    LISTVIEWITEM* item = GETSELECTEDITEM();
    if (!item)
        return;
    // Item numbers start at 1, so on the first item this selects it again.
    const int n = std::max(item->ITEMINDEX() - 1, 1);
    SELECTITEM(n, true);
    ENSUREVISIBLE(n, true);
    SETFOCUS();
}

int STDLISTVIEW::CURRENTITEMNO() const
{
    LISTVIEWITEM* item = GETSELECTEDITEM();
    return item ? item->ITEMINDEX() : 0;
}

// ---- STDDATALISTVIEW -----------------------------------------------------------

STDDATALISTVIEW::STDDATALISTVIEW(QWidget* owner) : DATALISTVIEW(owner) {}

void STDDATALISTVIEW::FILLCOLUMN(const QList<LVCOLUMNDESC>& columns)
{
    fillColumns(*this, m_widths, columns);
}

void STDDATALISTVIEW::FILLARRAYCOLUMN()
{
    storeWidths(*this, m_widths);
}

void STDDATALISTVIEW::RESIZECOLUMN()
{
    restoreWidths(*this, m_widths);
}

void STDDATALISTVIEW::COLUMNSORTSET(const std::optional<QString>& name)
{
    if (name) {
        m_sortName = name->trimmed().toUpper();
        m_ascending = true;
    }
    setMark(*this, m_sortName, m_ascending);
}

void STDDATALISTVIEW::COLUMNSORTDEL()
{
    clearMark(*this, m_sortName);
}

// Without a name this does nothing, unlike STDLISTVIEW, which then sorts again by the same column.
void STDDATALISTVIEW::NEUSORT(const std::optional<QString>& name)
{
    if (name)
        chooseSort(*this, m_sortName, m_ascending, *name);
}
