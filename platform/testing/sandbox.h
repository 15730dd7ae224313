#pragma once
// The program pointed at folders below a temporary root and at fake seams,
// for the tests and the benchmarks alike (header only: the benchmarks link
// no test library).
#include "platform/os/desktop.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/settings.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QString>

struct Sandbox {
    QString root;       // ends with "/"
    QString home;       // root + "home/"
    QString documents;  // home + "Documents/"
    QString dataRoot;   // root + "data/"
    QString programDir; // root + "program/"
};

// Makes the folders below `root` and points HOME, the documents, program
// and app-data folders, the settings and the clock, dialog and desktop
// seams at them and at the fakes.
inline Sandbox enterSandbox(const QString& root, rt::FakeClock& clock, ui::RecordingDialogs& dialogs,
                            os::FakeDesktop& desktop)
{
    Sandbox s;
    s.root = os::withSlash(root);
    s.home = s.root + QStringLiteral("home/");
    s.documents = s.home + QStringLiteral("Documents/");
    s.dataRoot = s.root + QStringLiteral("data/");
    s.programDir = s.root + QStringLiteral("program/");
    for (const QString& d : {s.home, s.documents, s.dataRoot, s.programDir})
        QDir().mkpath(d);
    qputenv("HOME", s.home.toLocal8Bit());
    os::setDocumentsFolder(s.documents);
    os::setProgramFolder(s.programDir);
    os::setProgramFile(s.programDir + QStringLiteral("Velkaro"));
    os::setAppDataFolder(s.home + QStringLiteral(".local/share/"));
    os::setRemovableOverride(0);
    rt::resetSettings();
    rt::Clock::setInstance(&clock);
    ui::Dialogs::setInstance(&dialogs);
    os::Desktop::setInstance(&desktop);
    return s;
}
