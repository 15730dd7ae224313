/*
 * Turns a table of control rows into live Qt child widgets, measured in dialog units of the form's
 * font. The font is set first, since the units come from it; then each row is created, captioned,
 * styled and placed in that order, because size hints depend on text and font. Push buttons are
 * bound to the host by name, so a click looks up its method at that moment. The units stay on the
 * form as properties for later conversions. Both window classes are form and host in one; the
 * dialog adds its position and its result.
 */
#include "platform/ui/forms.h"

#include "platform/ui/bbrowser.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fonts.h"
#include "platform/ui/listview.h"

#include <QElapsedTimer>
#include <QWindow>
#include <QCoreApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOption>
#include <QDateEdit>
#include <algorithm>
#include "platform/ui/datefield.h"
#include <QFontMetrics>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cmath>
#include <memory>

namespace ui {

QFont resourceFont(const FontSpec& spec)
{
    // Start-up installs the mapping; a form built before (tests, tools) does it here once.
    static const bool mapped = (installFontSubstitutions(), true);
    Q_UNUSED(mapped);
    QFont f(spec.family);
    // A size of zero or less keeps Qt's default point size.
    if (spec.pointSize > 0)
        f.setPointSize(spec.pointSize);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    return f;
}

// ---- dialog units ----

DialogUnits::DialogUnits(const QFont& font)
{
    QFontMetrics fm(font);
    // The dialog manager's average: the width of the 52 letters, rounded.
    const int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Integer rounding of the average to the nearest pixel: a width of 364 gives 14, then 15 / 2 =
    // 7, while 390 gives 15, then 16 / 2 = 8.
    m_cx = (w / 26 + 1) / 2;
    m_cy = fm.height();
    // A floor of one pixel keeps a font without usable metrics from collapsing each control to
    // nothing.
    if (m_cx < 1)
        m_cx = 1;
    if (m_cy < 1)
        m_cy = 1;
}

// Computes a * b / c in double, so the product cannot overflow an int, and rounds halves away from
// zero: 50 units at a character width of 7 are 87.5, hence 88 pixels.
static int mulDiv(int a, int b, int c)
{
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

int DialogUnits::x(int du) const { return mulDiv(du, m_cx, 4); }
int DialogUnits::y(int du) const { return mulDiv(du, m_cy, 8); }

// Position and size are rounded separately, so a right edge can differ by a pixel from the
// converted sum: at width 6, x 1 and width 1 give 2 + 2 = 4, but x(2) is 3.
QRect DialogUnits::toPixels(const QRect& du) const
{
    return QRect(x(du.x()), y(du.y()), x(du.width()), y(du.height()));
}

QSize DialogUnits::toPixels(const QSize& du) const
{
    return QSize(x(du.width()), y(du.height()));
}

// ---- methods by name ----

void FormHost::setMethod(const QString& name, std::function<void()> method)
{
    // Upper-case keys make the lookup ignore case; setting a name again replaces its method.
    m_methods.insert(name.toUpper(), std::move(method));
}

bool FormHost::hasMethod(const QString& name) const
{
    return m_methods.contains(name.toUpper());
}

bool FormHost::callMethod(const QString& name)
{
    auto it = m_methods.find(name.toUpper());
    // An entry holding an empty function counts as no method.
    if (it == m_methods.end() || !it.value())
        return false;
    // Leaving or asking for help needs no date; everything else may read one.
    static const QStringList passing{QStringLiteral("ABBRUCH"), QStringLiteral("CANCEL"), QStringLiteral("ENDE"),
                                     QStringLiteral("CLOSE"),   QStringLiteral("HILFE"),  QStringLiteral("HELP")};
    const QString upper = name.toUpper();
    // Only names starting with PB_ are held back, and the exempt words match anywhere in the name,
    // so PB_ABBRUCH passes. If a date is refused the answer is still true: the method exists, it
    // just did not run. Once the form is destroyed its QPointer is null and the check drops out.
    if (m_dateForm && upper.startsWith(QLatin1String("PB_"))
        && std::none_of(passing.begin(), passing.end(), [&](const QString& p) { return upper.contains(p); })
        && !DateField::commitAll(m_dateForm))
        return true;
    auto method = it.value(); // the method may replace the table entry
    method();
    return true;
}

// ---- building ----

static ControlMaker& gridMakerSlot()
{
    // A function-local static is ready at its first use, even if a maker is installed during
    // static initialisation.
    static ControlMaker maker = nullptr;
    return maker;
}

void setDefaultGridMaker(ControlMaker maker)
{
    gridMakerSlot() = maker;
}

// Never answers null: installing nullptr brings back BBROWSER.
ControlMaker defaultGridMaker()
{
    return gridMakerSlot() ? gridMakerSlot() : makeControl<BBROWSER>;
}

static Qt::Alignment textAlignment(unsigned st)
{
    // Right wins when both flags are set.
    if (st & style::Right)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (st & style::Center)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

static QWidget* makeLibraryControl(const ControlRow& row, QWidget* form)
{
    switch (row.kind) {
    case ControlKind::FixedText: {
        auto* l = new QLabel(form);
        l->setTextFormat(Qt::PlainText);
        // "&" marks a mnemonic in resource texts.
        QString t = row.caption;
        // The doubled ampersand is parked as a control character while single ones are removed:
        // "Save && E&xit" becomes "Save & Exit".
        t.replace(QLatin1String("&&"), QStringLiteral("\x01"));
        t.remove(QLatin1Char('&'));
        t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        l->setText(t);
        // A framed value sits in the middle of its frame: a fixed-pitch font
        // runs taller than the one the layout was made for, and top-aligned
        // its foot would be cut.
        l->setAlignment((textAlignment(row.style) & Qt::AlignHorizontal_Mask)
                        | (row.style & style::Border ? Qt::AlignVCenter : Qt::AlignTop));
        if (row.style & style::Border)
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
        // Left-aligned static texts wrap; short right-aligned and centred ones stay on one line.
        l->setWordWrap(!(row.style & (style::Right | style::Center)) || (row.style & style::WordWrap));
        return l;
    }
    case ControlKind::Edit:
        return new QLineEdit(form);
    case ControlKind::MultiLineEdit:
        return new QPlainTextEdit(form);
    case ControlKind::Combo:
        return new QComboBox(form);
    case ControlKind::PushButton:
        return new QPushButton(form);
    case ControlKind::CheckBox:
        return new QCheckBox(form);
    case ControlKind::RadioButton:
        return new QRadioButton(form);
    case ControlKind::GroupBox:
        return new QGroupBox(form);
    case ControlKind::ListView:
        return new LISTVIEW(form);
    case ControlKind::Grid:
        // The default is read at creation, so a maker installed later affects only grids built
        // after it.
        return defaultGridMaker()(form);
    case ControlKind::Image:
        return new QWidget(form);
    case ControlKind::DatePicker: {
        return new DateField(form);
    }
    case ControlKind::ProgressBar:
        return new QProgressBar(form);
    case ControlKind::TabControl:
        return new QTabWidget(form);
    }
    // Reached only by a value outside the enumerators; the caller still gets a widget to place.
    return new QWidget(form);
}

// How far a control may grow to the right before it covers a neighbour
// beside it.
static int roomToTheRight(const QWidget* w)
{
    int limit = QWIDGETSIZE_MAX;
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return limit;
    const QRect own = w->geometry();
    // A control that starts beyond the parent's right edge keeps the unlimited value.
    if (parent->width() > own.left())
        limit = parent->width() - own.left();
    for (const QObject* o : parent->children()) {
        const auto* other = qobject_cast<const QWidget*>(o);
        // Group boxes surround other controls rather than stand beside them, so they set no limit.
        if (!other || other == w || other->isWindow() || qobject_cast<const QGroupBox*>(other))
            continue;
        const QRect r = other->geometry();
        // Only siblings that start further right and share its rows count. In a parent 400 wide, a
        // control at 100 with a neighbour at 250 may be min(300, 149) = 149 wide, which leaves one
        // free pixel column between them.
        if (r.left() > own.left() && r.top() < own.bottom() && r.bottom() > own.top())
            limit = std::min(limit, r.left() - own.left() - 1);
    }
    return limit;
}

// A combo box widens to hold its longest item whenever its items change: its
// resource width was made for narrower fonts, and a cut-off item text reads as
// another word. It stops short of a neighbour; its list always opens wide
// enough.
static void fitComboToItems(QComboBox* combo)
{
    // The widest text so far, so that an insert measures only the new rows
    // (lists filled an item at a time measured all items after each); any
    // other change, or another font, measures them all again.
    struct Widest {
        int text = 0;
        int rows = 0; // rows measured; -1 when they must all be measured again
        QFont font;
    };
    // Shared, because each lambda below holds its own copy of the pointer and all must see the
    // same record.
    auto widest = std::make_shared<Widest>();
    auto fit = [combo, widest](int first, int last) {
        const QFontMetrics fm(combo->font());
        // The shortcut holds only if the reported rows explain the whole growth: with 5 rows
        // measured and row 5 inserted, the count is 6 and 1 == 6 - 5, so one text is measured. Any
        // mismatch starts again from row 0.
        if (widest->rows < 0 || widest->font != combo->font() || last - first + 1 != combo->count() - widest->rows) {
            first = 0;
            last = combo->count() - 1;
            widest->text = 0;
            widest->font = combo->font();
        }
        for (int i = first; i <= last; ++i)
            widest->text = std::max(widest->text, fm.horizontalAdvance(combo->itemText(i)));
        widest->rows = combo->count();
        const int text = widest->text;
        // An empty list, or one of blank texts, leaves the widths alone.
        if (text == 0)
            return;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        const QSize need = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                                            QSize(text, fm.height()), combo);
        combo->view()->setMinimumWidth(need.width());
        // Never shrinks the box: at width 80, with room for 149 and a need of 200, it becomes 149;
        // with room for only 60 it stays at 80. The list above gets the full 200 either way.
        const int width = std::min(need.width(), std::max(combo->width(), roomToTheRight(combo)));
        if (combo->width() < width)
            combo->resize(width, combo->height());
    };
    QAbstractItemModel* model = combo->model();
    // Rows inserted under another parent are not items of this box, so their numbers cannot be
    // used and everything is measured again.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, combo,
                     [combo, fit, widest](const QModelIndex& parent, int first, int last) {
                         if (parent != combo->rootModelIndex())
                             widest->rows = -1;
                         fit(first, last);
                     });
    // A removal may take the widest text away. It only marks the record as stale; the box keeps
    // its width and the next insert measures afresh.
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, combo, [widest] { widest->rows = -1; });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, combo, [widest] { widest->rows = -1; });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, combo, [widest] { widest->rows = -1; });
    // The range 0 to -1 is a placeholder: with rows at -1, fit replaces it by the whole list.
    QObject::connect(model, &QAbstractItemModel::dataChanged, combo, [fit, widest] {
        widest->rows = -1;
        fit(0, -1);
    });
    QObject::connect(model, &QAbstractItemModel::modelReset, combo, [fit, widest] {
        widest->rows = -1;
        fit(0, -1);
    });
}

// The first matching type takes the caption. A label comes last and only while empty, since a
// library label already has its text with the mnemonic marks removed.
static void applyCaption(QWidget* w, const ControlRow& row)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(row.caption);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(row.caption);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(row.caption);
    else if (auto* l = qobject_cast<QLabel*>(w); l && l->text().isEmpty())
        l->setText(row.caption);
}

static void applyStyle(QWidget* w, const ControlRow& row)
{
    const unsigned st = row.style;
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    auto* combo = qobject_cast<QComboBox*>(w);
    // The edit part exists only once the box is editable, so this comes before lineEdit(). Without
    // one, edit stays null and the edit flags below are skipped.
    if (combo) {
        combo->setEditable(!(st & style::DropDownList));
        combo->setProperty("sorted", bool(st & style::Sorted));
        if (combo->isEditable())
            edit = combo->lineEdit();
    }
    if (edit) {
        if (st & style::Password)
            edit->setEchoMode(QLineEdit::Password);
        if (st & style::ReadOnly)
            edit->setReadOnly(true);
        if (st & (style::Right | style::Center))
            edit->setAlignment(textAlignment(st));
        if (!row.picture.isEmpty())
            applyPicture(edit, row.picture);
        // A picture "XXX" becomes "@! XXX"; without a picture the function "@!" stands alone.
        if (st & style::UpperCase)
            applyPicture(edit, row.picture.isEmpty() ? QStringLiteral("@!") : QStringLiteral("@! ") + row.picture);
    }
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w); pe && (st & style::ReadOnly))
        pe->setReadOnly(true);
    if (auto* pb = qobject_cast<QPushButton*>(w)) {
        // A dialog would otherwise make its first button the default when
        // shown, and Enter in any field would press it.
        const bool isDefault = st & style::Default;
        pb->setAutoDefault(isDefault);
        if (isDefault)
            pb->setDefault(true);
    }
    if (row.fieldSpec)
        applyFieldSpec(w, row.fieldSpec());
    // Without the flag the widget keeps the focus policy of its own class.
    if (st & style::TabStop)
        w->setFocusPolicy(Qt::StrongFocus);
    if (st & style::Disabled)
        w->setEnabled(false);
    if (!row.toolTip.isEmpty())
        w->setToolTip(row.toolTip);
    // Only stored here; showDescriptionsAsToolTips turns it into a tooltip on request.
    if (!row.description.isEmpty())
        w->setProperty("description", row.description);
    w->setProperty("controlId", row.id);
}

QList<QWidget*> buildForm(QWidget* form, FormHost* host, const FormSpec& spec)
{
    QList<QWidget*> built;
    if (!form)
        return built;
    // A name the form already carries is kept.
    if (!spec.name.isEmpty() && form->objectName().isEmpty())
        form->setObjectName(spec.name);
    if (host)
        host->setDateForm(form);
    if (!spec.font.isNull())
        form->setFont(resourceFont(spec.font));
    const DialogUnits du(form->font());
    // Recorded so that formUnits answers the units used for this layout even if the form's font
    // changes later.
    form->setProperty("duCx", du.avgCharWidth());
    form->setProperty("duCy", du.charHeight());
    if (!spec.caption.isEmpty())
        form->setWindowTitle(spec.caption);
    if (spec.place.width() > 0 && spec.place.height() > 0)
        form->resize(du.toPixels(spec.place.size()));

    QButtonGroup* radios = nullptr;
    bool lastWasRadio = false;
    for (const ControlRow& row : spec.controls) {
        // The row's own maker comes first, then the form's for edits, combo boxes and grids, then
        // the library's class.
        ControlMaker maker = row.make;
        if (!maker && row.kind == ControlKind::Edit)
            maker = spec.editMaker;
        if (!maker && row.kind == ControlKind::Combo)
            maker = spec.comboMaker;
        if (!maker && row.kind == ControlKind::Grid)
            maker = spec.gridMaker;
        QWidget* w = maker ? maker(form) : makeLibraryControl(row, form);
        // A maker may have placed its widget under another parent; the geometry below is meant
        // relative to the form.
        if (w->parentWidget() != form)
            w->setParent(form);
        w->setObjectName(row.name);
        if (!row.font.isNull())
            w->setFont(resourceFont(row.font));
        applyCaption(w, row);
        applyStyle(w, row);

        QRect px = du.toPixels(row.place);
        if (row.kind == ControlKind::Combo) {
            // The resource's height includes the drop-down list.
            QVariant eh = w->property("editHeight");
            // A control can state its closed height through "editHeight"; otherwise the size hint
            // applies, but at least 12 units, which is 24 pixels at a character height of 16.
            px.setHeight(eh.isValid() ? eh.toInt() : qMax(w->sizeHint().height(), du.y(12)));
        }
        if (row.kind == ControlKind::RadioButton || row.kind == ControlKind::CheckBox) {
            // Our fonts run wider than the ones the layouts were made for: a
            // button's text shows whole rather than cut off.
            px.setWidth(qMax(px.width(), w->sizeHint().width()));
        }
        w->setGeometry(px);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            fitComboToItems(combo);

        if (row.kind == ControlKind::RadioButton) {
            // A run of radio rows forms one exclusive group. Another kind of control in between,
            // or the Group flag, starts the next: radio, radio, edit, radio gives two groups.
            if (!lastWasRadio || (row.style & style::Group) || !radios) {
                radios = new QButtonGroup(form);
                radios->setObjectName(row.name + QStringLiteral("_GROUP"));
                radios->setExclusive(true);
            }
            // The cast is unchecked, so a maker used for a radio row must create a
            // QAbstractButton.
            radios->addButton(static_cast<QAbstractButton*>(w));
            lastWasRadio = true;
        } else {
            lastWasRadio = false;
        }

        if (row.kind == ControlKind::PushButton && host) {
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                const QString name = row.name;
                // The name is captured by value because the row may be gone by the time of a
                // click. The form is the connection's context, which ends it with the form; the
                // host must live as long.
                QObject::connect(b, &QAbstractButton::clicked, form, [host, name] { host->callMethod(name); });
            }
        }
        // Shown explicitly, because setParent hides a widget and a child added to a visible form
        // does not appear by itself.
        if (row.style & style::Hidden)
            w->hide();
        else
            w->show();
        built.append(w);
    }
    // A date box shows its whole date where its neighbours leave room: our
    // fonts run wider than the ones the layouts were made for.
    for (QWidget* w : std::as_const(built))
        if (auto* date = qobject_cast<QDateEdit*>(w); date && date->width() < date->sizeHint().width())
            date->resize(std::max(date->width(), std::min(date->sizeHint().width(), roomToTheRight(date))),
                         date->height());
    return built;
}

DialogUnits formUnits(const QWidget* form)
{
    if (form) {
        QVariant cx = form->property("duCx");
        QVariant cy = form->property("duCy");
        if (cx.isValid() && cy.isValid())
            return DialogUnits(cx.toInt(), cy.toInt());
        // A form that was never built has no recorded units, so its current font is measured.
        return DialogUnits(form->font());
    }
    return DialogUnits(QFont());
}

void showDescriptionsAsToolTips(QWidget* form)
{
    if (!form)
        return;
    // The search includes nested children, and a description replaces any tooltip set from the
    // row.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        QVariant d = w->property("description");
        if (d.isValid() && !d.toString().isEmpty())
            w->setToolTip(d.toString());
    }
}

static bool takesFocus(QWidget* w, QWidget* target)
{
    // Visibility is judged relative to target, so this also works before target is on screen.
    // Target itself never qualifies, as isAncestorOf excludes it.
    return w && w->isEnabled() && w->isVisibleTo(target) && (w->focusPolicy() & Qt::TabFocus)
           && !w->focusProxy() && target->isAncestorOf(w);
}

void nextDialogControl(QWidget* target, QWidget* from, bool previous)
{
    if (!target || !from)
        return;
    QWidget* w = from;
    // The focus chain is a ring through the whole window; coming back to the start means no
    // control qualifies and the focus stays put. The bound ends the walk even if the start is
    // never met again.
    for (int guard = 0; guard < 10000; ++guard) {
        w = previous ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == from)
            return;
        if (takesFocus(w, target)) {
            // The tab reasons make a line edit select its text, as the Tab key would.
            w->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace ui

// ---- DIALOGWINDOW ----

DIALOGWINDOW::DIALOGWINDOW(QWidget* owner, bool modal) : FormWindow(owner), m_modalForm(modal)
{
    setModal(modal);
}

void DIALOGWINDOW::buildForm(const ui::FormSpec& spec)
{
    ui::buildForm(this, this, spec);
    // Without a width the position is left alone. Otherwise it is an offset from the owner's
    // window: 20 and 10 units at characters of 7 by 16 are 35 and 20 pixels.
    if (spec.place.width() > 0) {
        const ui::DialogUnits du = ui::formUnits(this);
        QPoint at(du.x(spec.place.x()), du.y(spec.place.y()));
        if (QWidget* p = parentWidget())
            at = p->window()->mapToGlobal(at);
        move(at);
    }
}

namespace ui {

void showPainted(QWidget* window, int timeoutMs)
{
    window->show();
    window->raise();
    QElapsedTimer waited;
    waited.start();
    const auto exposed = [window] { return window->windowHandle() && window->windowHandle()->isExposed(); };
    // Handling events lets the exposure arrive. At the deadline the code goes on to paint
    // regardless, so a window that is never exposed cannot hang the caller.
    while (!exposed() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace ui

int DIALOGWINDOW::SHOW()
{
    if (!m_modalForm) {
        // A modeless dialog is still open here, so the answer is the result as it stands, not the
        // user's choice.
        show();
        return m_result;
    }
    // Cleared for each run; left over from an earlier one, it would make this run's exec answer be
    // ignored.
    m_ended = false;
    const int r = ui::Dialogs::instance().exec(this);
    // A result given through ENDDIALOG takes precedence; exec's answer counts only when the dialog
    // closed another way.
    if (!m_ended)
        m_result = r;
    return m_result;
}

void DIALOGWINDOW::ENDDIALOG(int result)
{
    // Stored before done(), whose signals may run code that reads RESULT.
    m_result = result;
    m_ended = true;
    done(result);
}

// ---- DATAWINDOW ----

DATAWINDOW::DATAWINDOW(QWidget* owner) : FormWindow(owner) {}

void DATAWINDOW::buildForm(const ui::FormSpec& spec)
{
    // Unlike the dialog, a data window is not moved: the position in the spec goes unused.
    ui::buildForm(this, this, spec);
}
