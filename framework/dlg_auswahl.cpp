/*
 * Offers up to three lists as radio buttons and folds the chosen list and the button used into one
 * result number for ENDDIALOG. The base class lays the controls out from the form specification
 * and fetches the radio buttons; the derived class ties the three push buttons to its methods.
 * SETUP has to run before the dialog is shown, because it supplies the real captions and the first
 * selection.
 */
#include "framework/dlg_auswahl.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace ui;

const FormSpec& DLG_AUSWAHL_FRM::formSpec()
{
    // Built on the first call and shared by all instances. The constructors look controls up by
    // the names given here, so a renamed entry has to be renamed there too.
    static const FormSpec spec{
        .name = QStringLiteral("DLG_AUSWAHL_FRM"),
        .caption = QStringLiteral("Listenauswahl"),
        .place = QRect(9, 20, 263, 92),
        .font = {QStringLiteral("MS Sans Serif"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("PB_DRUCKEN"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Drucken"), .place = QRect(167, 48, 53, 12), .style = style::TabStop},
            {.id = 101, .name = QStringLiteral("PB_ABBRUCH"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Abbrechen"), .place = QRect(167, 65, 53, 12), .style = style::TabStop},
            {.id = 102, .name = QStringLiteral("RB_1"), .kind = ControlKind::RadioButton,
             .caption = QStringLiteral("Liste 1"), .place = QRect(35, 32, 80, 11), .style = style::Group | style::TabStop},
            {.id = 103, .name = QStringLiteral("RB_2"), .kind = ControlKind::RadioButton,
             .caption = QStringLiteral("Liste 2"), .place = QRect(35, 49, 80, 11)},
            {.id = 104, .name = QStringLiteral("RB_3"), .kind = ControlKind::RadioButton,
             .caption = QStringLiteral("Liste 3"), .place = QRect(35, 65, 80, 11)},
            {.id = 105, .name = QStringLiteral("PB_ANSICHT"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Ansicht"), .place = QRect(167, 30, 53, 13), .style = style::TabStop},
            {.id = 106, .name = QStringLiteral("FIXEDTEXT1"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Wählen Sie bitte die Liste aus!"), .place = QRect(35, 11, 187, 10)},
        },
    };
    return spec;
}

DLG_AUSWAHL_FRM::DLG_AUSWAHL_FRM(QWidget* owner, const QVariant& extra) : DIALOGWINDOW(owner, true)
{
    PREINIT(owner, extra);
    buildForm(formSpec());
    RB_1 = control<QRadioButton>(QStringLiteral("RB_1"));
    RB_2 = control<QRadioButton>(QStringLiteral("RB_2"));
    RB_3 = control<QRadioButton>(QStringLiteral("RB_3"));
    // The GUI library's colour 1 for the prompt.
    auto* prompt = control<QLabel>(QStringLiteral("FIXEDTEXT1"));
    QPalette pal = prompt->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    prompt->setPalette(pal);
    // No default button: Enter does not choose.
    for (auto* b : findChildren<QPushButton*>()) {
        // Qt switches auto-default on for push buttons in a QDialog, and such a button becomes the
        // default once it has the focus. Clearing the default flag alone would not be enough.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    POSTINIT(owner, extra);
}

DLG_AUSWAHL::DLG_AUSWAHL(QWidget* owner) : DLG_AUSWAHL_FRM(owner)
{
    setMethod(QStringLiteral("PB_ANSICHT"), [this] { PB_ANSICHT(); });
    setMethod(QStringLiteral("PB_DRUCKEN"), [this] { PB_DRUCKEN(); });
    setMethod(QStringLiteral("PB_ABBRUCH"), [this] { PB_ABBRUCH(); });
}

void DLG_AUSWAHL::SETUP(const QString& c1, const QString& c2, const QString& c3)
{
    RB_1->setText(c1);
    RB_2->setText(c2);
    RB_3->setText(c3);
    // The first choice is not hidden even with an empty caption, so the preselected button is one
    // the user can see.
    RB_1->setChecked(true);
    if (c2.isEmpty())
        RB_2->hide();
    if (c3.isEmpty())
        RB_3->hide();
}

int DLG_AUSWAHL::pressed() const
{
    if (RB_1->isChecked())
        return 1;
    if (RB_2->isChecked())
        return 2;
    if (RB_3->isChecked())
        return 3;
    return 0;
}

void DLG_AUSWAHL::PB_ANSICHT()
{
    ENDDIALOG(pressed());
}

void DLG_AUSWAHL::PB_DRUCKEN()
{
    // Printing shifts the list number by three: list 2 ends with 5 here and with 2 in PB_ANSICHT.
    // With nothing checked the result stays 0, as for a cancel, instead of becoming 3, which means
    // showing list 3.
    const int n = pressed();
    ENDDIALOG(n ? n + 3 : 0);
}

void DLG_AUSWAHL::PB_ABBRUCH()
{
    ENDDIALOG(0);
}
