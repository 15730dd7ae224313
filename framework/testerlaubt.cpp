/*
 * Reads right n as the n-th character of gcErlaubnis and puts a missing right into words.
 */
#include "framework/testerlaubt.h"

#include "framework/globals.h"

QString TESTERLAUBT(int n)
{
    // With "101", right 2 reads index 1, finds "0" and is refused. The range test comes first
    // because at() needs a valid index.
    if (n >= 1 && n <= gcErlaubnis.size() && gcErlaubnis.at(n - 1) == QLatin1Char('1'))
        return {};
    QString phrase;
    switch (n) {
    case 1:
        phrase = QStringLiteral("zum Erfassen der Buchungsdaten");
        break;
    case 2:
        phrase = QStringLiteral("zum Erfassen der Budgetplanung");
        break;
    case 3:
        phrase = QStringLiteral("zum Erfassen der Stammdaten");
        break;
    case 4:
        phrase = QStringLiteral("zur Datenrücksicherung");
        break;
    case 5:
        phrase = QStringLiteral("zum Einrichten eines Mandanten");
        break;
    case 6:
        phrase = QStringLiteral("zum Einrichten der Nutzer");
        break;
    default:
        break;
    }
    return QStringLiteral("Sie haben ") + phrase + QStringLiteral("\r\nkeine Berechtigung");
}
