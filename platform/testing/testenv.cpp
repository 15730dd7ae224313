/*
 * Puts each test into its own sandbox and afterwards clears the seams and folder overrides and
 * restores HOME. The fakes are members of the test object, so TearDown must unhook them before
 * that object dies.
 */
#include "platform/testing/testenv.h"

#include "platform/testing/sandbox.h"

#include "platform/os/paths.h"
#include "platform/rt/settings.h"

#include <QDir>
#include <QFileInfo>

void VelkaroTest::SetUp()
{
    ASSERT_TRUE(tmp.isValid());
    // Must be read before enterSandbox, which overwrites HOME.
    m_oldHome = qgetenv("HOME");
    const Sandbox s = enterSandbox(tmp.path(), clock, dialogs, desktop);
    root = s.root;
    home = s.home;
    documents = s.documents;
    dataRoot = s.dataRoot;
    programDir = s.programDir;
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
    // A variable that names no folder counts as unset.
    if (!env.isEmpty() && QFileInfo(QString::fromLocal8Bit(env)).isDir())
        return os::withSlash(QString::fromLocal8Bit(env));
    return {};
}
