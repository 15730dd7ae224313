#pragma once
// Progress dialog of long loops: title, text line, bar with percentage, a
// playing animation and a cancel button. Updates let pending events through
// (painting, its own cancel) when the shown percentage changes and otherwise
// at most every 50 ms, while input to all other windows of the program stays
// blocked, so nothing can close a table under the loop.
#include "framework/controlsfwd.h"
#include "platform/ui/forms.h"

#include <QElapsedTimer>

class ANIMATIONCONTROL;

class DLG_PROGRESS_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_PROGRESS_FRM(QWidget* parent = nullptr, const QVariant& extra = {});

    static const ui::FormSpec& formSpec();

protected:
    QLabel* TXTAVI;
    QLabel* TXTFEEDBACK;
    QLabel* TXTPERCENT;
    QProgressBar* BARFEEDBACK;
    QPushButton* PSHCANCEL;
};

class DLGPROGRESS : public DLG_PROGRESS_FRM {
    Q_OBJECT
public:
    explicit DLGPROGRESS(QWidget* owner = nullptr);
    ~DLGPROGRESS() override;

    void CANCEL(bool allowed);
    quint32 COUNT() const { return m_count; }
    void COUNT(qint64 count) { m_count = static_cast<quint32>(count); }
    // Ends the dialog once, with result 99.
    void ENDDIALOG();
    bool PERCENT() const { return m_percent; }
    void PERCENT(bool on) { m_percent = on; }
    // Bar, percent text and (with a text) the text line; false once cancelled.
    bool UPDATE(qint64 nDone);
    bool UPDATE(qint64 nDone, const QString& cText);
    bool UPDATEBAR(qint64 nDone);
    bool UPDATETEXT(const QString& cText);
    // Moves the bar and repaints the dialog without letting any event
    // through: for loops (a sort) during which nothing else may run.
    void moveBarWithoutEvents(qint64 nDone);
    void PSHCANCEL();
    void ABBRUCH(bool cancelled) { m_cancelled = cancelled; }

    // Shows the dialog without waiting (show state 3 of the callers).
    void SHOW(int showState = 0);

    bool isCancelled() const { return m_cancelled; }
    ANIMATIONCONTROL* animation() const { return m_avi; }

protected:
    // Esc and the close box ask for the cancel; the caller ends the dialog.
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void processPending();
    bool step(qint64 nDone, const QString* cText);
    void place(qint64 nDone, const QString* cText);

    quint32 m_count = 0;
    quint32 m_last = 0;
    QElapsedTimer m_sinceEvents; // since pending events were last let through
    static constexpr qint64 EventInterval = 50; // ms
    bool m_cancelled = false;
    bool m_percent = true;
    bool m_cancel = true;
    bool m_libraryHeld = false; // the animation's resources
    ANIMATIONCONTROL* m_avi = nullptr;
};
