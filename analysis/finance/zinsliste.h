#pragma once
// A row of the interest and exemption list of the finance accounts.
#include "platform/rt/money.h"

#include <QDate>
#include <QString>

namespace analysis::finance {

struct ZinsZeile {
    QString name;             // account, "Summe " + bank, bank, "Summe Gesamt"
    Money saldo;              // closing balance, or its sum
    Money zinsen;             // interest of the year, or its sum
    Money freistellung;       // exemption amount (0 on account rows)
    QString freistellungText; // bank rows: "NV-Besch." or the amount as text
    QDate datum;              // balance date, or the order's date of issue
    QString art;              // "EK" + account key, "SK" + bank code, "SK", "SG"
    QString we;
    double zinssatz = 0;      // percent
    QString zahlung;
    QDate lzBeginn;
    QDate sperrDatum;
};

} // namespace analysis::finance
