#pragma once
// Frequency codes of budget plans (field HK): blank, "T1", "W1", "W2", "M1",
// "M2", "M3", "M4", "M6", "J1".
#include <QDate>
#include <QList>
#include <QString>

struct FrequencyCode {
    QString code;
    QString text;
};
// The nine stored codes with their texts, in the order of the choice list
// (the blank code, "keine Angabe", is not among them).
const QList<FrequencyCode>& frequencyCodes();

// Display text of a code; "keine Angabe" for any code not in the list.
QString LESE_HK(const QString& code);

// Number of due dates of the code from a to b: daily counts both ends, weekly
// and monthly steps leave out a due date on b itself, "J1" is 1 per call.
// Unknown codes, steps of zero and empty dates count 0.
int ANZAHLPLAN(const QString& code, const QDate& a, const QDate& b);

// Number of monthly steps from a (each from the previous result) not after b.
int ANZAHLMONAT(const QDate& a, const QDate& b);
