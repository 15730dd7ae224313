#include "reports/rptvelkaro.h"

#include "reports/rptstandard.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"

void installVelkaroReportEnvironment()
{
    ReportEnvironment env;
    env.calculator = false;
    // Read at every report, so a changed option counts for the next printout.
    env.runtimeValue = [](const QString& key) {
        return goIniDatei ? goIniDatei->GETSTRING(QStringLiteral("Runtime"), key) : QString();
    };
    env.clientName = [] { return gcMandantName; };
    env.exportFolder = [] { return gcExportPfad; };
    setReportEnvironment(std::move(env));
}
