/*
 * Shows a modal one-line notice for work that blocks the event loop. The form comes from a static
 * table; HINWEISBOX adds the wait cursor, the caption and the text. Callers run SHOW, then
 * TEXTZEILE or keepPainted during the work, then ENDHINWEIS.
 */
#include "framework/hinweisbox.h"

#include <QCoreApplication>
#include <QLabel>

using namespace ui;

const FormSpec& HINWEISBOX_FRM::formSpec()
{
    static const FormSpec spec{
        .name = QStringLiteral("HINWEISBOX_FRM"),
        .caption = QStringLiteral("Bitte Warten !"),
        .place = QRect(115, 86, 194, 46),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("FT_TEXTZEILE"), .kind = ControlKind::FixedText,
             .place = QRect(12, 15, 170, 21), .style = style::Center,
             .font = {QStringLiteral("MS Sans Serif"), 10, true}},
        },
    };
    return spec;
}

HINWEISBOX_FRM::HINWEISBOX_FRM(QWidget* parent, const QVariant& extra) : DIALOGWINDOW(parent, false)
{
    PREINIT(parent, extra);
    buildForm(formSpec());
    // Looked up by name, so the name must match the table's and the lookup must follow buildForm.
    FT_TEXTZEILE = control<QLabel>(QStringLiteral("FT_TEXTZEILE"));
    POSTINIT(parent, extra);
}

HINWEISBOX::HINWEISBOX(QWidget* owner, const QString& cCaption) : HINWEISBOX_FRM(owner)
{
    setCursor(Qt::WaitCursor);
    if (!cCaption.isEmpty())
        CAPTION(cCaption);
}

void HINWEISBOX::ENDHINWEIS()
{
    ENDDIALOG(0);
}

void HINWEISBOX::TEXTZEILE(const QString& cText)
{
    if (cText.isEmpty())
        return;
    FT_TEXTZEILE->setText(cText);
    // No event loop runs under the box: paint now.
    repaint();
    keepPainted();
}

void HINWEISBOX::SHOW()
{
    // Qt takes up a change of modality only at the next show, so this comes first.
    setWindowModality(Qt::ApplicationModal);
    // A busy machine's window manager may take seconds to map the box.
    ui::showPainted(this, 5000);
    m_painted.start();
}

void HINWEISBOX::keepPainted()
{
    if (!isVisible() || (m_painted.isValid() && m_painted.elapsed() < 100))
        return;
    // User input stays queued, but timers and other events do run here, inside the caller's loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_painted.start();
}
