/*
 * Builds a page's controls from a form table, keeps each one's built rectangle and scales from it
 * on resize, and passes combo, check-box and radio-button events to the page's virtual handlers.
 * The grid helpers work on a table server or an array server, whichever the grid has. bindArray
 * and gotoQuietly raise m_binding around their moves, so that handlers can tell these from the
 * user's. zoomPage and takeZoomSize share m_zoomSize, the size applied last. The functions in
 * namespace form keep no state.
 */
#include "framework/formpage.h"

#include "framework/cmbstandard.h"
#include "framework/formrows.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"

#include "framework/globals.h"
#include "framework/tabdw_standard.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QRadioButton>
#include <QResizeEvent>
#include <algorithm>

FormPage::FormPage(TABDW_STANDARD* oOwner) : STDDTAWINDOW(oOwner) {}

// The signals connected here stay silent when code calls setCurrentIndex or setChecked, so filling
// a page does not run its handlers.
void FormPage::buildPage(const ui::FormSpec& spec, const QColor& background)
{
    const QList<QWidget*> built = ui::buildForm(this, this, spec);
    const ui::DialogUnits du = ui::formUnits(this);
    m_designSize = du.toPixels(spec.place.size());
    form::setBackground(this, background);
    for (int i = 0; i < built.size() && i < spec.controls.size(); ++i) {
        QWidget* w = built[i];
        m_placed.append({w, w->geometry()});
        if (auto* box = qobject_cast<QComboBox*>(w))
            connect(box, &QComboBox::activated, this, [this, box] { LISTBOXSELECT(box); });
        else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            connect(b, &QAbstractButton::clicked, this, [this, b] { BUTTONCLICK(b); });
        }
    }
    // m_designSize and m_placed are set by now, so the resize event this causes scales by 1 and
    // leaves the controls where they were built.
    resize(m_designSize);
}

// Answers a new size once: with 8 applied and NEFONT 10, the first call stores and returns 10, the
// next returns 0. Without a window, or with a window size of 0 or less, nothing changes.
double FormPage::takeZoomSize()
{
    TABDW_STANDARD* window = owner();
    if (!window || window->NEFONT <= 0 || window->NEFONT == m_zoomSize)
        return 0;
    m_zoomSize = window->NEFONT;
    return m_zoomSize;
}

void FormPage::resizeEvent(QResizeEvent* e)
{
    STDDTAWINDOW::resizeEvent(e);
    // Before buildPage there is no design size, and the divisions below would be by zero.
    if (m_designSize.isEmpty())
        return;
    // Every control keeps its share of the page.
    const double fx = double(width()) / m_designSize.width();
    const double fy = double(height()) / m_designSize.height();
    // Scaling starts from the built rectangle, not the current one, so rounding does not add up
    // over many resizes. On a page built 400 wide, a control at x 10 and 100 wide goes to x 15 and
    // 150 wide at page width 600.
    for (const Placed& p : m_placed) {
        const QRect& d = p.design;
        const int h = qobject_cast<QComboBox*>(p.control) ? p.control->height() : qRound(d.height() * fy);
        p.control->setGeometry(qRound(d.x() * fx), qRound(d.y() * fy), qRound(d.width() * fx), h);
    }
}

std::uint32_t FormPage::currentRecord(BBROWSER* grid)
{
    // The cursor stays on a record deleted under it; the grid shows no row for it.
    if (table::DBSERVER* s = grid->SERVER())
        return grid->HASROWS() && !s->EoF() && !s->isHidden(s->RECNO()) ? s->RECNO() : 0;
    if (BARRAYSERVER* a = grid->ARRAYSERVER())
        return a->LASTREC() > 0 && !a->EoF() ? a->RECNO() : 0;
    return 0;
}

void FormPage::moveTo(BBROWSER* grid, std::uint32_t recno)
{
    grid->REFRESH();
    if (table::DBSERVER* s = grid->SERVER())
        s->GOTO(recno);
    else if (BARRAYSERVER* a = grid->ARRAYSERVER())
        a->GOTO(recno);
}

void FormPage::oneUp(BBROWSER* grid)
{
    grid->REFRESH();
    grid->SKIP(-1);
    if (grid->SERVER() ? (grid->SERVER()->BOF() || grid->SERVER()->EoF())
                       : (grid->ARRAYSERVER() && (grid->ARRAYSERVER()->BOF() || grid->ARRAYSERVER()->EoF())))
        grid->GOTOP();
}

void FormPage::skipWithin(BBROWSER* grid, int step)
{
    grid->SKIP(step);
    // A null server counts as inside, and only the end that `step` runs towards is tested.
    const auto outside = [step](const auto* s) { return s && (step > 0 ? s->EoF() : s->BOF()); };
    if (outside(grid->ARRAYSERVER()) || outside(grid->SERVER())) {
        if (step > 0)
            grid->GOBOTTOM();
        else
            grid->GOTOP();
    }
}

void FormPage::bindArray(BBROWSER* grid, QPointer<BARRAYSERVER>& server, const QList<BARRAYCOLUMN>& columns,
                         const QList<QVariantList>& rows, const QStringList& shown, std::optional<unsigned> captions,
                         std::uint32_t row)
{
    // `server` is overwritten below. The QPointer turns null if the old server dies during the
    // rebinding, so deleteLater is not called on a dead object.
    QPointer<BARRAYSERVER> old = server;
    m_binding = true;
    server = new BARRAYSERVER(columns, rows, this);
    grid->USE(server.data(), shown);
    // The cast is unchecked: with `captions` given, `grid` must be an STDBBROWSER; for other grids
    // pass std::nullopt.
    if (captions)
        static_cast<STDBBROWSER*>(grid)->SETCOLUMN(*captions, *captions, false);
    if (row > 0)
        server->GOTO(row);
    m_binding = false;
    if (old)
        old->deleteLater();
}

void FormPage::bindWithoutRow(BBROWSER* grid, QPointer<BARRAYSERVER>& server, const QList<BARRAYCOLUMN>& columns,
                              QList<QVariantList>& rows, const QStringList& shown, int row)
{
    // `row` must lie in 1..rows.size(). Of 3 rows, deleting row 3 gives now = min(3, 2) = 2 and
    // deleting row 1 gives 1; deleting the only row gives 0, and no CELLSELECT follows.
    rows.removeAt(row - 1);
    const int now = std::min<int>(row, int(rows.size()));
    bindArray(grid, server, columns, rows, shown, 3u, std::uint32_t(now));
    // Told here: the grid reports nothing when the row number stays the same.
    if (now > 0)
        CELLSELECT(grid);
}

void FormPage::gotoQuietly(BARRAYSERVER* server, std::uint32_t row)
{
    m_binding = true;
    server->GOTO(row);
    m_binding = false;
}

void FormPage::showSortMark(BBROWSER* grid, const QString& field, bool descending)
{
    for (BDATACOLUMN* c : grid->COLUMNLIST()) {
        BCOMPOUNDVALUE* cv = c->compoundCaption();
        if (!cv || cv->VALUELIST.size() < 2)
            continue;
        cv->VALUELIST[1].VALUE = c->NAME().compare(field, Qt::CaseInsensitive) == 0
                                     ? (descending ? QStringLiteral("6") : QStringLiteral("5"))
                                     : QString();
    }
    grid->REDRAW();
}

QList<QWidget*> FormPage::controlsNamed(const QStringList& names) const
{
    // An unknown name is skipped, so the result can be shorter than `names` and must not be
    // matched to it by index.
    QList<QWidget*> out;
    for (const QString& n : names)
        if (QWidget* w = findChild<QWidget*>(n))
            out.append(w);
    return out;
}

QList<QWidget*> FormPage::controlsBesides(const QList<QWidget*>& besides) const
{
    QList<QWidget*> out;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!besides.contains(w) && !qobject_cast<BBROWSER*>(w))
            out.append(w);
    return out;
}

void FormPage::zoomPage(const PageZoom& zoom)
{
    // Read before takeZoomSize overwrites it: the grids need both the old and the new size.
    const double alt = zoomedSize();
    const double neu = takeZoomSize();
    if (neu <= 0)
        return;
    const QFont font = form::pageFont(neu);
    if (!glFontBrowser)
        for (STDBBROWSER* g : zoom.grids)
            g->ZOOMFONT(font, neu, alt);
    for (QWidget* w : zoom.controls)
        w->setFont(font);
    const QFont bold = form::pageFont(neu, true);
    for (QWidget* w : zoom.boldBoxes)
        w->setFont(bold);
}

namespace form {

void setBackground(QWidget* control, const QColor& colour)
{
    QPalette pal = control->palette();
    pal.setColor(QPalette::Window, colour);
    control->setPalette(pal);
    // Without this a child widget does not fill itself with its Window colour, and the parent
    // shows through.
    control->setAutoFillBackground(true);
}

void addEntry(QComboBox* box, const QString& text, const QString& value)
{
    box->addItem(text, value);
}

// The first match wins; without one the selection stays as it was.
bool selectValue(QComboBox* box, const QString& value)
{
    const QString v = rt::Trim(value);
    for (int i = 0; i < box->count(); ++i) {
        if (rt::Trim(box->itemData(i).toString()) == v) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QString valueOf(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

QFont pageFont(double size, bool bold)
{
    QFont f(QStringLiteral("Microsoft Sans Serif"));
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

QString numberText(double x, int decimals)
{
    return rt::formatNumber(x, decimals, false);
}

QWidget* makeEdit(QWidget* parent) { return new SLESTANDARD(parent); }
QWidget* makeCombo(QWidget* parent) { return new CMBSTANDARD(parent); }

} // namespace form
