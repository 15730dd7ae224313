// GoogleTest main for every test program: Qt runs headless on the offscreen
// platform unless a display platform is asked for.
#include <QApplication>
#include <gtest/gtest.h>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkaro"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
