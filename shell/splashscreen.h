#pragma once
// The splash screen of the program start: a picture without caption bar,
// centred and on top of every window, at least one second before the start
// goes on, gone three seconds after it appeared. It steps aside at once when
// a dialog or message box appears, so it never hides one.
#include "platform/ui/forms.h"

#include <QTimer>

class SPLASHSCREEN : public DIALOGWINDOW {
    Q_OBJECT
public:
    static constexpr int HoldMs = 1000;
    static constexpr int LifeMs = 3000;

    // The owner is the application: the splash is a window of its own.
    explicit SPLASHSCREEN(QObject* owner = nullptr, const QVariant& extra = {});
    ~SPLASHSCREEN() override;
    static const ui::FormSpec& formSpec();

    // Shows it on top, starts its timer, paints it and holds the caller for
    // one second (on the clock seam).
    void SHOW(int showState = 0);
    // The timer's event: the splash goes away for good.
    void TIMER();

    // The picture (the splash's bitmap).
    static QPixmap picture(const QSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();

    QTimer m_poll;
    qint64 m_shownAt = -1;
    bool m_gone = false;
};
