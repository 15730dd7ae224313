#pragma once
// Balances of the finance accounts at a date, at the month ends of a year
// and at the year ends of a range, read from the running balances stored on
// the bookings (one index seek per account and date), and their tables.
#include "analysis/finance/finanzwahl.h"
#include "analysis/spalten.h"
#include "platform/rt/money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace analysis::finance {

// A row of the balance-at-date list: an account, a group sum line ("Summe "
// + group, further currencies "und"), a grand total line ("Summe Gesamt",
// "und") or the base-currency total ("Summe Gesamt in " + base currency).
struct SaldoDatumZeile {
    QString name;
    Money saldo;     // in `we`
    QDate datum;     // of the booking the balance was taken from, else the chosen date
    QString konto;   // account key, group key, or one blank for the totals
    QString we;
    QDate abgleich;  // accounts only
    QDate sperrDatum; // accounts only
    Money saldoBW;
};

// A row of the month or year balance lists: base-currency balances numbered
// from 1 (month m, or the k-th year of the range).
struct SaldoReihe {
    QString name;
    QString konto;
    QList<Money> werte;
};

struct SaldoListen {
    QList<SaldoReihe> konten;
    QList<SaldoReihe> gruppen;
    SaldoReihe gesamt;
};

// The accounts of `gruppe` (all with an empty group) at `datum`, with group
// sums per currency and, for all accounts, the grand totals. Accounts whose
// balance is exactly 0 get no row.
QList<SaldoDatumZeile> BERECHNUNGSALDODATUM(const FinanzWahl& wahl);
// Every account (closed ones too) at the twelve month ends of `jahr`.
SaldoListen BERECHNUNGSALDOMONAT(const FinanzWahl& wahl);
// Every account at 31 December of each year from `abJahr` to `bisJahr` (at most 20).
SaldoListen BERECHNUNGSALDOJAHR(const FinanzWahl& wahl);

// The grid column of the balance-at-date list that carries the account key:
// the drill-down reads it back.
inline const QString kKontoSpalte = QStringLiteral("Konto");
Spalten FILLCOLUMNSALDO(bool nachkomma);
Tabelle FILL_BBDATENSALDODATUM(const QList<SaldoDatumZeile>& liste, const FinanzWahl& wahl);
// The accounts of the chosen group and a sum row "Summe " + its text.
Tabelle FILL_BBDATENSALDOMONAT(const SaldoListen& listen, const FinanzWahl& wahl);
Tabelle FILL_BBDATENSALDOJAHR(const SaldoListen& listen, const FinanzWahl& wahl);

} // namespace analysis::finance
