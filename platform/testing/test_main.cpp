// GoogleTest main for every test program: Qt runs headless on the offscreen
// platform unless a display platform is asked for.
#include "platform/table/fields.h"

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
    // A field named that its table lacks is a fault of the code under test.
    table::setUnknownFieldHandler([](const QString& table, const QString& field) {
        ADD_FAILURE() << "field " << field.toStdString() << " is not in table " << table.toStdString();
    });
    return RUN_ALL_TESTS();
}
