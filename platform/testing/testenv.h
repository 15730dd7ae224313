#pragma once
// Each test gets its own home, documents, data and program folders, a fixed
// clock, recorded dialogs and a fake desktop.
#include "platform/os/desktop.h"
#include "platform/rt/clock.h"
#include "platform/ui/dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class VelkaroTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of a file below the temporary root.
    QString path(const QString& relative) const;
    static QString fixturesFolder(); // ../shared/fixtures, empty when absent

    QTemporaryDir tmp;
    QString root;        // ends with "/"
    QString home;        // root + "home/"
    QString documents;   // home + "Documents/"
    QString dataRoot;    // root + "data/"
    QString programDir;  // root + "program/"
    rt::FakeClock clock;
    ui::RecordingDialogs dialogs;
    os::FakeDesktop desktop;

private:
    QByteArray m_oldHome;
};
