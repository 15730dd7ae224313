#pragma once
// The choices of the finance-account page as its computations read them.
#include <QDate>
#include <QString>

namespace analysis::finance {

struct FinanzWahl {
    QString listenart;   // "KS", "ZF", "ZK", "AK", "EK"
    QString zeitraum;    // "DB", "MC", "JC", "JB"
    QString gruppe;      // group digit; empty for "alle Konten"
    QString gruppenText; // the text the group chooser shows
    QString konto;       // value of the account chooser
    QDate datum;         // "per Datum"
    int jahr = 0;        // "Monate" and the interest lists
    int abJahr = 0;      // "Jahre"
    int bisJahr = 0;
    bool nachkomma = false; // "mit Nachkomma Stellen "
};

} // namespace analysis::finance
