// Screen grabs of the X display for the first-start test, on the xcb
// platform of DISPLAY:
//   xgrab OUT.png [WINDOW_ID]              the screen, or one window
//   xgrab --series DIR COUNT INTERVAL_MS   the screen's centre, again and
//                                          again, as DIR/<ms since start>.png
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (argc < 2 || !screen)
        return 2;
    const QStringList args = app.arguments();
    if (args.at(1) == QLatin1String("--series")) {
        if (args.size() < 5)
            return 2;
        const QString dir = args.at(2);
        const int count = args.at(3).toInt();
        const int interval = args.at(4).toInt();
        QDir().mkpath(dir);
        QRect centre(QPoint(), QSize(240, 200));
        centre.moveCenter(screen->geometry().center());
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i) {
            const qint64 at = clock.elapsed();
            screen->grabWindow(0, centre.x(), centre.y(), centre.width(), centre.height())
                .save(dir + QStringLiteral("/%1.png").arg(at, 8, 10, QLatin1Char('0')), "PNG");
            const qint64 next = (i + 1) * qint64(interval) - clock.elapsed();
            if (next > 0)
                QThread::msleep(next);
        }
        return 0;
    }
    const WId id = args.size() > 2 ? WId(args.at(2).toULongLong(nullptr, 0)) : 0;
    const QPixmap shot = screen->grabWindow(id);
    return !shot.isNull() && shot.save(args.at(1), "PNG") ? 0 : 4;
}
