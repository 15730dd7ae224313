// Velkaro's first start on a real X server (Xvfb with a window manager): what
// the offscreen tests cannot see, whether the splash and the notice that the
// tables are being made are painted while the program works.
#include "platform/testing/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Stops a started process at the end of the test, whatever happens.
struct Running {
    QProcess process;
    ~Running()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

bool uniform(const QImage& img)
{
    if (img.isNull())
        return true;
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            if (img.pixel(x, y) != first)
                return false;
    return true;
}

// The splash picture (centred on the screen) in a grab of the screen's
// centre: a blue gradient.
bool showsSplash(const QImage& centre)
{
    if (centre.isNull())
        return false;
    int blue = 0, samples = 0;
    for (int y = 0; y < centre.height(); y += 8)
        for (int x = 0; x < centre.width(); x += 8) {
            const QColor p = centre.pixelColor(x, y);
            ++samples;
            if (p.blue() > p.red() + 60 && p.blue() > 100)
                ++blue;
        }
    return blue * 10 >= samples * 7;
}

bool black(const QImage& img)
{
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            if (qGray(img.pixel(x, y)) > 12)
                return false;
    return true;
}

// A painted notice: light background with dark text on it.
bool showsText(const QImage& window)
{
    if (window.isNull())
        return false;
    int dark = 0, light = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x) {
            const int g = qGray(window.pixel(x, y));
            if (g < 80)
                ++dark;
            else if (g > 200)
                ++light;
        }
    const int all = window.width() * window.height();
    return dark > 30 && light * 2 > all;
}

class FirstStartOnScreen : public ::testing::Test {
protected:
    QString tool(const char* name)
    {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (path.isEmpty())
            missing << QString::fromLatin1(name);
        return path;
    }
    QImage grab(const QString& file, const QString& windowId = {})
    {
        QProcess p;
        p.setProcessEnvironment(env);
        QStringList args{file};
        if (!windowId.isEmpty())
            args << windowId;
        p.start(QStringLiteral(XGRAB_BINARY), args);
        if (!p.waitForFinished(5000) || p.exitCode() != 0)
            return {};
        return QImage(file);
    }
    QString noticeWindow()
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Bitte Warten !$")});
        p.waitForFinished(3000);
        return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
    }

    QStringList missing;
    QString xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_F(FirstStartOnScreen, SplashAndNoticeArePainted)
{
    const QString xvfb = tool("Xvfb");
    const QString wm = tool("openbox");
    xdotool = tool("xdotool");
    if (!missing.isEmpty())
        GTEST_SKIP() << "missing: " << qPrintable(missing.join(QStringLiteral(", ")));

    int display = 0;
    for (int n = 140 + int(QCoreApplication::applicationPid() % 50); n < 400; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
            display = n;
            break;
        }
    ASSERT_NE(display, 0);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.path() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));

    Running server;
    server.process.start(xvfb, {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) && wait.elapsed() < 10000)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) << "Xvfb did not start";
    Running manager;
    manager.process.setProcessEnvironment(env);
    manager.process.start(wm);
    QThread::msleep(700);

    // The screen's centre, every 50 ms for the first seconds, from a grabber
    // that runs beside the program.
    const QString series = root.path() + QStringLiteral("/series");
    Running grabber;
    grabber.process.setProcessEnvironment(env);
    grabber.process.start(QStringLiteral(XGRAB_BINARY),
                          {QStringLiteral("--series"), series, QStringLiteral("240"), QStringLiteral("50")});

    // The grabber is at work (its first frame is there) before the program starts.
    QElapsedTimer ready;
    ready.start();
    while (QDir(series).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty() && ready.elapsed() < 30000)
        QThread::msleep(20);

    Running velkaro;
    velkaro.process.setProcessEnvironment(env);
    velkaro.process.setWorkingDirectory(home);
    velkaro.process.start(QStringLiteral(VELKARO_BINARY));
    ASSERT_TRUE(velkaro.process.waitForStarted(5000));

    QElapsedTimer clock;
    clock.start();
    QImage noticeShot;
    bool noticeFound = false;
    while (clock.elapsed() < 20000 && noticeShot.isNull()) {
        const QString id = noticeWindow();
        if (id.isEmpty()) {
            QThread::msleep(100);
            continue;
        }
        noticeFound = true;
        // The notice stays three seconds: a moment for the window manager to
        // place it, then it must show its text.
        QThread::msleep(400);
        noticeShot = grab(root.path() + QStringLiteral("/notice.png"), id);
    }
    grabber.process.waitForFinished(30000);

    // The first frame in which anything shows must be the painted splash.
    qint64 firstContent = -1, splashSeen = -1;
    QImage splashShot;
    const QStringList frames = QDir(series).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& f : frames) {
        const QImage frame(series + QLatin1Char('/') + f);
        const qint64 at = QFileInfo(f).baseName().toLongLong();
        if (firstContent < 0 && !frame.isNull() && !black(frame))
            firstContent = at;
        if (showsSplash(frame)) {
            splashSeen = at;
            splashShot = frame;
            break;
        }
    }

    if (const QString keep = qEnvironmentVariable("VELKARO_SCREENSHOT"); !keep.isEmpty()) {
        QDir().mkpath(keep);
        splashShot.save(keep + QStringLiteral("/firststart-splash.png"));
        noticeShot.save(keep + QStringLiteral("/firststart-notice.png"));
    }
    ASSERT_FALSE(frames.isEmpty()) << "no grabs of the screen";
    ASSERT_GE(firstContent, 0) << "nothing ever appeared on the screen";
    ASSERT_GE(splashSeen, 0) << "the splash was never seen painted";
    // The splash is the first thing on the screen, painted at once.
    EXPECT_LE(splashSeen - firstContent, 1000);
    ASSERT_TRUE(noticeFound) << "no notice window appeared";
    EXPECT_FALSE(uniform(noticeShot));
    EXPECT_TRUE(showsText(noticeShot)) << "the notice shows no text";
}

} // namespace
