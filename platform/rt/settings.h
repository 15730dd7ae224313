#pragma once
// The run time's settings. Start-up fixes them once; the deleted and
// exclusive switches may change at any time and every cursor reads them at
// each move or open, so a change takes effect at once everywhere.
#include <QChar>
#include <QString>

namespace rt {

struct RuntimeSettings {
    bool deleted = true;        // deleted records hidden
    bool exclusive = false;     // tables opened exclusively by default
    QString dateFormat = QStringLiteral("DD.MM.YYYY");
    int dateCountry = 5;
    int epoch = 1950;           // two-digit years: epoch..epoch+99
    int decimals = 6;
    QChar decimalSep = QLatin1Char(',');
    QChar thousandSep = QLatin1Char('.');
    QString driver = QStringLiteral("DBFCDX");
    QString nationModule = QStringLiteral("GERMAN.DLL");
};

RuntimeSettings& settings();
// Back to the values above (tests start from them).
void resetSettings();

} // namespace rt
