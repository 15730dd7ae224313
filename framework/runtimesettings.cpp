/*
 * Overwrites fields of the object that rt::settings() returns by reference; fields not named here
 * keep their values.
 */
#include "framework/runtimesettings.h"

#include "platform/rt/settings.h"

void setRuntimeSettings()
{
    rt::RuntimeSettings& s = rt::settings();
    s.deleted = true;
    s.exclusive = false;
    s.nationModule = QStringLiteral("GERMAN.DLL");
    s.dateFormat = QStringLiteral("DD.MM.YYYY");
    s.dateCountry = 5;
    s.epoch = 1950;
    s.decimals = 6;
    s.driver = QStringLiteral("DBFCDX");
    s.decimalSep = QLatin1Char(',');
    s.thousandSep = QLatin1Char('.');
}
