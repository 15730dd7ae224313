/*
 * Paints two folders and a sheet that flies from the left one into the right one in a loop. A
 * timer advances the frame number and asks for a repaint; paintEvent works out the whole picture
 * from that number and draws nothing before OPEN.
 */
#include "platform/ui/animation.h"

#include <QPainter>
#include <QTimer>

static const int kFrames = 16;

ANIMATIONCONTROL::ANIMATIONCONTROL(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(90);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 16 frames of 90 ms make a loop of 1.44 s; frame 15 is followed by 0.
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
    setAttribute(Qt::WA_TranslucentBackground);
}

bool ANIMATIONCONTROL::OPEN()
{
    m_open = true;
    m_frame = 0;
    PLAY();
    return true;
}

void ANIMATIONCONTROL::PLAY()
{
    if (m_open)
        m_timer->start();
}

void ANIMATIONCONTROL::STOP()
{
    m_timer->stop();
}

bool ANIMATIONCONTROL::isPlaying() const
{
    return m_timer->isActive();
}

static void drawFolder(QPainter& p, const QRectF& r)
{
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(255, 204, 64));
    QRectF tab(r.left(), r.top(), r.width() * 0.4, r.height() * 0.2);
    p.drawRect(tab);
    p.drawRect(QRectF(r.left(), r.top() + tab.height(), r.width(), r.height() - tab.height()));
}

void ANIMATIONCONTROL::paintEvent(QPaintEvent*)
{
    if (!m_open)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height() * 0.6;
    const qreal w = h * 1.2;
    const qreal top = (height() - h) / 2;
    // At 400 by 100, w is 72 and the gap max(72, 128) = 128, so left is 64.
    const qreal gap = qMax<qreal>(w, width() / 2.0 - w);
    const qreal left = (width() - (2 * w + gap)) / 2;
    const QRectF from(left, top, w, h);
    const QRectF to(left + w + gap, top, w, h);
    drawFolder(p, from);
    drawFolder(p, to);
    // The sheet flies along an arc from the left folder into the right one.
    const qreal t = qreal(m_frame) / (kFrames - 1);
    const qreal sx = from.center().x() + t * (to.center().x() - from.center().x());
    // 4t(1-t) is 0 at both ends and 1 halfway, where the sheet is lifted by 0.6h.
    const qreal sy = top + h * 0.3 - 4 * t * (1 - t) * h * 0.6;
    const qreal sw = w * 0.35, sh = h * 0.45;
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(sx - sw / 2, sy - sh / 2, sw, sh));
}
