#pragma once
// The class library's animation control: a small looping animation (a sheet
// flying from one folder into another) that plays by itself once opened.
#include <QWidget>

class QTimer;

class ANIMATIONCONTROL : public QWidget {
    Q_OBJECT
public:
    explicit ANIMATIONCONTROL(QWidget* parent = nullptr);

    // Opens the animation and, as with auto-play, starts it.
    bool OPEN();
    void PLAY();
    void STOP();
    bool isPlaying() const;
    int frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTimer* m_timer;
    int m_frame = 0;
    bool m_open = false;
};
