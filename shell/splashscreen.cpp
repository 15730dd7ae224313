#include "shell/splashscreen.h"

#include "platform/rt/clock.h"
#include "framework/globals.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

using namespace ui;

namespace {
const QColor kSplashBottom(120, 170, 210);
}

const FormSpec& SPLASHSCREEN::formSpec()
{
    static const FormSpec spec{
        .name = QStringLiteral("SplashScreen"),
        .place = QRect(0, 0, 258, 177),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("SPLASH_BMP"), .kind = ControlKind::FixedText,
             .place = QRect(0, 0, 258, 176)},
        },
    };
    return spec;
}

SPLASHSCREEN::SPLASHSCREEN(QObject* owner, const QVariant& extra) : DIALOGWINDOW(nullptr, false)
{
    // The application owns it only in name: a top-level window.
    Q_UNUSED(owner);
    Q_UNUSED(extra);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    buildForm(formSpec());
    if (auto* bmp = control<QLabel>(QStringLiteral("SPLASH_BMP")))
        bmp->setPixmap(picture(bmp->size()));
    // The picture is a line shorter than the window: that line in the
    // picture's last colour, not the window's grey.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kSplashBottom);
    setPalette(pal);
    setAutoFillBackground(true);
    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // The timer runs on the clock seam: a short real-time poll reads it.
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &SPLASHSCREEN::poll);
}

SPLASHSCREEN::~SPLASHSCREEN()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QPixmap SPLASHSCREEN::picture(const QSize& size)
{
    QPixmap pm(size.isEmpty() ? QSize(387, 288) : size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(22, 70, 120));
    g.setColorAt(1, kSplashBottom);
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont big(QStringLiteral("Times New Roman"), 30, QFont::Bold);
    p.setFont(big);
    const QRect top(0, pm.height() / 5, pm.width(), pm.height() / 3);
    p.drawText(top, Qt::AlignCenter, QStringLiteral("Velkaro"));
    QFont small(QStringLiteral("Arial"), 11);
    p.setFont(small);
    const QRect mid(0, top.bottom(), pm.width(), pm.height() / 6);
    p.drawText(mid, Qt::AlignCenter, QStringLiteral("Haushaltsbuchführung"));
    if (!gcVersion.isEmpty()) {
        QFont tiny(QStringLiteral("Arial"), 8);
        p.setFont(tiny);
        p.drawText(pm.rect().adjusted(0, 0, -8, -6), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Version ") + gcVersion);
    }
    return pm;
}

void SPLASHSCREEN::SHOW(int showState)
{
    Q_UNUSED(showState);
    qApp->installEventFilter(this);
    ui::showPainted(this);
    rt::Clock& clock = rt::Clock::instance();
    m_shownAt = clock.ticks();
    m_poll.start();
    // The hold keeps the splash painted (the window system may ask again)
    // while input waits.
    for (qint64 left = HoldMs; left > 0 && !m_gone; left = HoldMs - (clock.ticks() - m_shownAt)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        clock.sleep(int(std::min<qint64>(left, 20)));
    }
}

void SPLASHSCREEN::poll()
{
    if (m_shownAt >= 0 && rt::Clock::instance().ticks() - m_shownAt >= LifeMs)
        TIMER();
}

void SPLASHSCREEN::TIMER()
{
    if (m_gone)
        return;
    m_gone = true;
    m_poll.stop();
    qApp->removeEventFilter(this);
    close(); // deletes it
}

bool SPLASHSCREEN::eventFilter(QObject* watched, QEvent* event)
{
    // A dialog or box that appears goes first: the splash must not cover it.
    if (event->type() == QEvent::Show && watched != this) {
        auto* w = qobject_cast<QDialog*>(watched);
        if (w && w->isWindow())
            TIMER();
    }
    return false;
}
