#include "platform/testing/testenv.h"

#include "platform/os/paths.h"
#include "platform/rt/settings.h"

#include <QDir>
#include <QFileInfo>

void VelkaroTest::SetUp()
{
    ASSERT_TRUE(tmp.isValid());
    root = os::withSlash(tmp.path());
    home = root + QStringLiteral("home/");
    documents = home + QStringLiteral("Documents/");
    dataRoot = root + QStringLiteral("data/");
    programDir = root + QStringLiteral("program/");
    for (const QString& d : {home, documents, dataRoot, programDir})
        QDir().mkpath(d);
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", home.toLocal8Bit());
    os::setDocumentsFolder(documents);
    os::setProgramFolder(programDir);
    os::setProgramFile(programDir + QStringLiteral("Velkaro"));
    os::setAppDataFolder(home + QStringLiteral(".local/share/"));
    os::setRemovableOverride(0);
    rt::resetSettings();
    rt::Clock::setInstance(&clock);
    ui::Dialogs::setInstance(&dialogs);
    os::Desktop::setInstance(&desktop);
}

void VelkaroTest::TearDown()
{
    os::Desktop::setInstance(nullptr);
    ui::Dialogs::setInstance(nullptr);
    rt::Clock::setInstance(nullptr);
    os::setDocumentsFolder({});
    os::setProgramFolder({});
    os::setProgramFile({});
    os::setAppDataFolder({});
    os::setRemovableOverride(-1);
    qputenv("HOME", m_oldHome);
}

QString VelkaroTest::path(const QString& relative) const
{
    return root + relative;
}

QString VelkaroTest::fixturesFolder()
{
    QByteArray env = qgetenv("VELKARO_FIXTURES");
    if (!env.isEmpty() && QFileInfo(QString::fromLocal8Bit(env)).isDir())
        return os::withSlash(QString::fromLocal8Bit(env));
    return {};
}
