/*
 * Asks how the booking export is to be written and answers with a number through ENDDIALOG; the
 * writing itself is left to the caller. The base class builds the form and shows the target file
 * from the globals, and the derived class ties each button to its result.
 */
#include "framework/dlg_export.h"

#include "framework/globals.h"

#include <QLabel>
#include <QPushButton>

using namespace ui;

const FormSpec& DLG_EXPORT_FRM::formSpec()
{
    static const FormSpec spec{
        .name = QStringLiteral("DLG_EXPORT_FRM"),
        .caption = QStringLiteral("Export"),
        .place = QRect(10, 25, 263, 59),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("PB_HINZU"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("neue Daten anfügen"), .place = QRect(110, 31, 80, 12), .style = style::TabStop},
            {.id = 101, .name = QStringLiteral("PB_ABBRUCH"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Abbrechen"), .place = QRect(196, 31, 54, 12), .style = style::TabStop},
            {.id = 102, .name = QStringLiteral("PB_NEU"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("alte Daten überschreiben"), .place = QRect(10, 31, 94, 12),
             .style = style::TabStop},
            {.id = 103, .name = QStringLiteral("FT_DNAME"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Dateiname"), .place = QRect(10, 11, 240, 9)},
        },
    };
    return spec;
}

DLG_EXPORT_FRM::DLG_EXPORT_FRM(QWidget* owner, const QVariant& extra) : DIALOGWINDOW(owner, true)
{
    PREINIT(owner, extra);
    buildForm(formSpec());
    FT_DNAME = control<QLabel>(QStringLiteral("FT_DNAME"));
    // With a default button, Enter could set off a choice unintended, and PB_NEU stands for
    // replacing the existing data.
    for (auto* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    POSTINIT(owner, extra);
}

void DLG_EXPORT_FRM::POSTINIT(QWidget*, const QVariant&)
{
    // Runs at the end of the base constructor, once FT_DNAME is fetched, and reads the globals
    // just then. The parts are joined as they stand, so the folder has to bring its own trailing
    // separator: "/x/" and "001" give "/x/001BuchDat.dbf".
    FT_DNAME->setText(gcExportPfad + gcMandant + QStringLiteral("BuchDat.dbf"));
}

DLG_EXPORT::DLG_EXPORT(QWidget* owner) : DLG_EXPORT_FRM(owner)
{
    setMethod(QStringLiteral("PB_HINZU"), [this] { PB_HINZU(); });
    setMethod(QStringLiteral("PB_NEU"), [this] { PB_NEU(); });
    setMethod(QStringLiteral("PB_ABBRUCH"), [this] { PB_ABBRUCH(); });
}

void DLG_EXPORT::PB_HINZU()
{
    ENDDIALOG(5);
}

void DLG_EXPORT::PB_NEU()
{
    ENDDIALOG(10);
}

void DLG_EXPORT::PB_ABBRUCH()
{
    ENDDIALOG(0);
}
