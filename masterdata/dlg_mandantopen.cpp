/*
 * Lets the user pick a client and open its original data, a new training copy or the old one, or
 * take a copy back. The form class describes and builds the controls; the derived dialog passes
 * each list selection and option click to the logic object m_logic, which holds the state, and
 * then has showState write that whole state back into the controls. The two action buttons end the
 * dialog when the logic answers 1. Because showState itself moves the list selection, the flag
 * m_showing keeps that from coming back as a choice of the user.
 */
#include "masterdata/dlg_mandantopen.h"

#include "framework/shellhost.h"
#include "platform/rt/strings.h"

#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace ui;
using masterdata::OpenChoice;

namespace {
// The grey behind the current client's name.
const QColor kTextBackground(220, 220, 220);
}

// Describes the form once; the names are the keys by which the constructor finds the controls and
// setMethod binds the buttons, so renaming one means changing it in all these places. FT_MANDANT
// has no caption because showState fills it.
const FormSpec& DLG_MANDANTOPEN_FRM::formSpec()
{
    static const FormSpec spec{
        .name = QStringLiteral("DLG_MANDANTOPEN_FRM"),
        .caption = QStringLiteral("Mandant Öffnen"),
        .place = QRect(0, 0, 230, 125),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("FT_AKTMANDANT"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("aktueller Mandant"), .place = QRect(10, 11, 62, 10)},
            {.id = 101, .name = QStringLiteral("FT_MANDANT"), .kind = ControlKind::FixedText,
             .place = QRect(74, 9, 146, 12), .style = style::Border},
            {.id = 102, .name = QStringLiteral("FT_AUSWAHL"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Auswahl Mandant"), .place = QRect(10, 29, 80, 10)},
            {.id = 103, .name = QStringLiteral("PB_ABBRUCH"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Abbruch"), .place = QRect(182, 102, 38, 14),
             .style = style::Default | style::TabStop},
            {.id = 104, .name = QStringLiteral("PB_OK"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Öffnen"), .place = QRect(140, 102, 38, 14), .style = style::TabStop},
            {.id = 105, .name = QStringLiteral("PB_KOPIE"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Kopiedaten übernehmen"), .place = QRect(140, 80, 80, 18),
             .style = style::TabStop | style::WordWrap},
            {.id = 106, .name = QStringLiteral("RB_ORGINAL"), .kind = ControlKind::RadioButton,
             .caption = QStringLiteral("Orginal Datenbasis"), .place = QRect(140, 40, 82, 10),
             .style = style::Group | style::TabStop},
            {.id = 107, .name = QStringLiteral("RB_COPYNEU"), .kind = ControlKind::RadioButton,
             .caption = QStringLiteral("neue Trainingskopie"), .place = QRect(140, 53, 82, 10)},
            {.id = 108, .name = QStringLiteral("RB_COPYALT"), .kind = ControlKind::RadioButton,
             .caption = QStringLiteral("alte Trainingskopie"), .place = QRect(140, 66, 82, 10)},
            {.id = 109, .name = QStringLiteral("LB_MANDANT"), .kind = ControlKind::ListView,
             .place = QRect(10, 40, 120, 76), .style = style::TabStop | style::Border,
             .make = makeControl<QListWidget>},
        },
    };
    return spec;
}

// The control pointers can be looked up only after buildForm has created the controls, and
// everything that uses them comes later, so PREINIT, buildForm, the lookups and POSTINIT keep this
// order.
DLG_MANDANTOPEN_FRM::DLG_MANDANTOPEN_FRM(QWidget* owner, const QVariant& extra) : DIALOGWINDOW(owner, true)
{
    PREINIT(owner, extra);
    buildForm(formSpec());
    FT_AKTMANDANT = control<QLabel>(QStringLiteral("FT_AKTMANDANT"));
    FT_MANDANT = control<QLabel>(QStringLiteral("FT_MANDANT"));
    FT_AUSWAHL = control<QLabel>(QStringLiteral("FT_AUSWAHL"));
    PB_ABBRUCH_BUTTON = control<QPushButton>(QStringLiteral("PB_ABBRUCH"));
    PB_OK_BUTTON = control<QPushButton>(QStringLiteral("PB_OK"));
    PB_KOPIE_BUTTON = control<QPushButton>(QStringLiteral("PB_KOPIE"));
    RB_ORGINAL = control<QRadioButton>(QStringLiteral("RB_ORGINAL"));
    RB_COPYNEU = control<QRadioButton>(QStringLiteral("RB_COPYNEU"));
    RB_COPYALT = control<QRadioButton>(QStringLiteral("RB_COPYALT"));
    LB_MANDANT = control<QListWidget>(QStringLiteral("LB_MANDANT"));
    PB_KOPIE_BUTTON->setText(QStringLiteral("Kopiedaten\nübernehmen")); // a push button breaks no line itself
    // A label does not paint its background by itself; without this the Window colour set below
    // would not show.
    FT_MANDANT->setAutoFillBackground(true);
    QPalette pal = FT_MANDANT->palette();
    pal.setColor(QPalette::Window, kTextBackground);
    pal.setColor(QPalette::WindowText, Qt::black);
    FT_MANDANT->setPalette(pal);
    POSTINIT(owner, extra);
}

// Binds the controls to the logic. The base constructor has finished by then, so all control
// pointers are set.
DLG_MANDANTOPEN::DLG_MANDANTOPEN(ShellHost* shell, QWidget* owner)
    : DLG_MANDANTOPEN_FRM(owner), m_logic(shell, this)
{
    setMethod(QStringLiteral("PB_OK"), [this] { PB_OK(); });
    setMethod(QStringLiteral("PB_KOPIE"), [this] { PB_KOPIE(); });
    setMethod(QStringLiteral("PB_ABBRUCH"), [this] { PB_ABBRUCH(); });
    // clicked comes from the user and not from setChecked, so showState can set the options
    // without needing the m_showing guard here.
    for (QRadioButton* rb : {RB_ORGINAL, RB_COPYNEU, RB_COPYALT})
        connect(rb, &QRadioButton::clicked, this, [this, rb] { BUTTONCLICK(rb); });
    // currentRowChanged also fires when the program clears the list or sets its row, hence the
    // check of m_showing.
    connect(LB_MANDANT, &QListWidget::currentRowChanged, this, [this] {
        if (!m_showing)
            LISTBOXSELECT();
    });
    // Last, so that the bindings exist when the first state is shown.
    INIT();
}

void DLG_MANDANTOPEN::INIT()
{
    m_logic.INIT();
    showState();
}

// Like the other handlers: the logic changes only its own state, and the screen follows through
// showState.
void DLG_MANDANTOPEN::SETPB()
{
    m_logic.SETPB();
    showState();
}

void DLG_MANDANTOPEN::SETRB()
{
    m_logic.SETRB();
    showState();
}

void DLG_MANDANTOPEN::LISTBOXSELECT()
{
    // The client is identified by the id stored with the item, not by its row; with no current
    // item the logic gets an empty id.
    QListWidgetItem* item = LB_MANDANT->currentItem();
    m_logic.LISTBOXSELECT(item ? item->data(Qt::UserRole).toString() : QString());
    showState();
}

void DLG_MANDANTOPEN::BUTTONCLICK(QRadioButton* button)
{
    // Anything but the first two buttons counts as the old copy; the constructor connects only the
    // three options.
    const OpenChoice choice = button == RB_ORGINAL   ? OpenChoice::Original
                              : button == RB_COPYNEU ? OpenChoice::NewCopy
                                                     : OpenChoice::OldCopy;
    m_logic.BUTTONCLICK(choice);
    showState();
}

// Any answer other than 1 leaves the dialog open, with the controls as they were.
void DLG_MANDANTOPEN::PB_OK()
{
    if (m_logic.PB_OK() == 1)
        ENDDIALOG(1);
}

void DLG_MANDANTOPEN::PB_KOPIE()
{
    if (m_logic.PB_KOPIE() == 1)
        ENDDIALOG(1);
}

// Ends with 0 without asking the logic, so a selection made so far has no further effect here.
void DLG_MANDANTOPEN::PB_ABBRUCH()
{
    ENDDIALOG(0);
}

// Brings every control in line with the logic in one pass. There is no early return between
// setting and clearing m_showing; one added there would leave the list deaf to the user.
void DLG_MANDANTOPEN::showState()
{
    m_showing = true;
    FT_MANDANT->setText(rt::Trim(m_logic.currentName()));
    const auto& entries = m_logic.entries();
    // Rows are rebuilt only when their number differs from the entries. This also runs from within
    // the list's own selection signal, where the existing items should stay in place.
    if (LB_MANDANT->count() != entries.size()) {
        LB_MANDANT->clear();
        for (const auto& e : entries) {
            auto* item = new QListWidgetItem(rt::Trim(e.name), LB_MANDANT);
            // The id travels with the item, as LISTBOXSELECT reads it back from the same role.
            item->setData(Qt::UserRole, e.id);
        }
    }
    // With ids "1", "2", "3" and the value "2" the row becomes 1; an empty or unknown value leaves
    // -1, which clears the selection.
    int row = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (!m_logic.value().isEmpty() && entries[i].id == m_logic.value())
            row = i;
    LB_MANDANT->setCurrentRow(row);

    // no option chosen is a state of its own: exclusivity off while it is set
    const OpenChoice choice = m_logic.choice();
    QButtonGroup* group = RB_ORGINAL->group();
    if (group)
        group->setExclusive(false);
    RB_ORGINAL->setChecked(choice == OpenChoice::Original);
    RB_COPYNEU->setChecked(choice == OpenChoice::NewCopy);
    RB_COPYALT->setChecked(choice == OpenChoice::OldCopy);
    if (group)
        group->setExclusive(true);
    // As long as no client is chosen the old copy stays selectable; afterwards the logic decides.
    RB_COPYALT->setEnabled(m_logic.value().isEmpty() || m_logic.copyAltEnabled());
    PB_OK_BUTTON->setEnabled(m_logic.okEnabled());
    PB_KOPIE_BUTTON->setEnabled(m_logic.kopieEnabled());
    m_showing = false;
}

// The dialog lives on the stack of the handler, so each call starts with a fresh state that is
// gone once SHOW returns. If the host object is no widget, the cast gives null and the dialog has
// no owner.
void registerClientOpenDialog()
{
    ShellHost::registerOperation(QStringLiteral("DLG_MANDANTOPEN"), [](ShellHost& shell, const QVariantList&) {
        DLG_MANDANTOPEN dlg(&shell, qobject_cast<QWidget*>(shell.hostObject()));
        dlg.SHOW();
    });
}
