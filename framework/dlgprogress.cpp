/*
 * Shows how far a loop in the caller's code has come and lets the user ask for its end. The caller
 * sets COUNT, calls SHOW, reports its progress through the update methods and finishes with
 * ENDDIALOG. The numeric updates go through step, which lets place move the bar and then lets
 * waiting events through, as the loop gives Qt no other chance to handle them. The cancel button,
 * Esc and the close box merely set m_cancelled; the loop has to heed the false it gets back and
 * stop by itself.
 */
#include "framework/dlgprogress.h"

#include "platform/ui/animation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace ui;

const FormSpec& DLG_PROGRESS_FRM::formSpec()
{
    static const FormSpec spec{
        .name = QStringLiteral("DLG_PROGRESS_FRM"),
        .caption = QStringLiteral("Bitte warten..."),
        .place = QRect(8, 23, 202, 79),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("TXTAVI"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Fixed Text"), .place = QRect(8, 2, 186, 34), .style = style::Border},
            {.id = 101, .name = QStringLiteral("TXTFEEDBACK"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("..."), .place = QRect(8, 41, 132, 17)},
            {.id = 102, .name = QStringLiteral("TXTPERCENT"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("1 %"), .place = QRect(166, 41, 22, 10), .style = style::Right},
            {.id = 103, .name = QStringLiteral("BARFEEDBACK"), .kind = ControlKind::ProgressBar,
             .place = QRect(8, 62, 131, 8), .toolTip = QStringLiteral("Laufbalken 1-100%")},
            {.id = 104, .name = QStringLiteral("PSHCANCEL"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("&Abbruch"), .place = QRect(152, 60, 42, 13), .style = style::TabStop,
             .toolTip = QStringLiteral("Abbruch des Prozesses [Esc]")},
        },
    };
    return spec;
}

DLG_PROGRESS_FRM::DLG_PROGRESS_FRM(QWidget* parent, const QVariant& extra) : DIALOGWINDOW(parent, false)
{
    PREINIT(parent, extra);
    buildForm(formSpec());
    TXTAVI = control<QLabel>(QStringLiteral("TXTAVI"));
    TXTFEEDBACK = control<QLabel>(QStringLiteral("TXTFEEDBACK"));
    TXTPERCENT = control<QLabel>(QStringLiteral("TXTPERCENT"));
    BARFEEDBACK = control<QProgressBar>(QStringLiteral("BARFEEDBACK"));
    PSHCANCEL = control<QPushButton>(QStringLiteral("PSHCANCEL"));
    POSTINIT(parent, extra);
}

DLGPROGRESS::DLGPROGRESS(QWidget* owner) : DLG_PROGRESS_FRM(owner)
{
    m_percent = true;
    m_cancelled = false;
    m_cancel = true;
    m_libraryHeld = true;
    BARFEEDBACK->setRange(1, 100);
    BARFEEDBACK->setTextVisible(false);
    m_avi = new ANIMATIONCONTROL(this);
    // The label only marks the spot in the form: the animation takes over its rectangle, and the
    // label disappears.
    m_avi->setGeometry(TXTAVI->geometry());
    TXTAVI->hide();
    m_avi->OPEN();
    m_avi->show();
    setMethod(QStringLiteral("PSHCANCEL"), [this] { PSHCANCEL(); });
}

DLGPROGRESS::~DLGPROGRESS() = default;

void DLGPROGRESS::CANCEL(bool allowed)
{
    m_cancel = allowed;
    // The class name is needed because the method PSHCANCEL of this class hides the button pointer
    // of the same name in the base class.
    if (!allowed)
        DLG_PROGRESS_FRM::PSHCANCEL->setEnabled(false);
}

void DLGPROGRESS::ENDDIALOG()
{
    // Result 99 marks a dialog that has already ended, so a second call changes nothing.
    if (RESULT() == 99)
        return;
    if (m_libraryHeld) {
        m_avi->STOP();
        m_libraryHeld = false;
    }
    DIALOGWINDOW::ENDDIALOG(99);
}

void DLGPROGRESS::SHOW(int)
{
    // Has to come before showing, since Qt ignores a change of modality on a visible window. It
    // blocks the other windows although SHOW returns at once.
    setWindowModality(Qt::ApplicationModal);
    ui::showPainted(this);
    processPending();
}

void DLGPROGRESS::processPending()
{
    // Handlers run inside this call, so m_cancelled can change here. The timer restarts
    // afterwards, so the time spent on events does not count towards the next interval.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_sinceEvents.start();
}

bool DLGPROGRESS::step(qint64 nDone, const QString* cText)
{
    // A loop calls this hundreds of thousands of times: events (painting,
    // the cancel button) go through when the bar moves and otherwise every
    // 50 ms, which keeps the cancel prompt without slowing the loop.
    const quint32 before = m_last;
    place(nDone, cText);
    if (m_last != before || !m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= EventInterval)
        processPending();
    // Read after the events were handled, so a click on the cancel button is reported by the same
    // update that let it through.
    return !m_cancelled;
}

void DLGPROGRESS::moveBarWithoutEvents(qint64 nDone)
{
    place(nDone, nullptr);
    // Paints at once; update() would only queue an event, which nobody handles during such a loop.
    if (isVisible())
        repaint();
}

void DLGPROGRESS::place(qint64 nDone, const QString* cText)
{
    // A count of 0 is taken as 1 to avoid dividing by zero, so the first step already shows 100 %.
    const qint64 count = qMax<qint64>(m_count, 1);
    // The bar keeps its position within 1..100; the raw share saturates
    // instead of wrapping round in 16 bits.
    const qint64 share = qBound(qint64(0), nDone * 100 / count, qint64(0xFFFF));
    // With a count of 200, step 50 gives 25 and step 300 gives 150, shown as 100. Step 1 of 1000
    // gives 0, shown as 1.
    BARFEEDBACK->setValue(static_cast<int>(qBound(qint64(1), share, qint64(100))));
    const quint32 pos = static_cast<quint32>(BARFEEDBACK->value());
    // The texts are touched only when the percentage changes, so a text passed with an unchanged
    // percentage is not shown. The first call gets through, because m_last starts at 0 and the bar
    // at 1.
    if (pos != m_last) {
        m_last = qMin<quint32>(pos, 100);
        if (cText)
            TXTFEEDBACK->setText(*cText);
        if (m_percent)
            TXTPERCENT->setText(QString::number(m_last) + QStringLiteral(" %"));
    }
}

bool DLGPROGRESS::UPDATE(qint64 nDone)
{
    return step(nDone, nullptr);
}

bool DLGPROGRESS::UPDATE(qint64 nDone, const QString& cText)
{
    return step(nDone, &cText);
}

bool DLGPROGRESS::UPDATEBAR(qint64 nDone)
{
    return step(nDone, nullptr);
}

bool DLGPROGRESS::UPDATETEXT(const QString& cText)
{
    processPending();
    TXTFEEDBACK->setText(cText);
    return !m_cancelled;
}

void DLGPROGRESS::PSHCANCEL()
{
    m_cancelled = true;
}

void DLGPROGRESS::reject()
{
    // The base method is not called, as it would close the dialog while the loop still uses it.
    m_cancelled = true;
}

void DLGPROGRESS::closeEvent(QCloseEvent* e)
{
    // As long as the dialog is visible and not ended, closing counts as a wish to cancel and the
    // window stays. After ENDDIALOG the result is 99 and the close goes through.
    if (RESULT() != 99 && isVisible()) {
        m_cancelled = true;
        e->ignore();
        return;
    }
    DIALOGWINDOW::closeEvent(e);
}
