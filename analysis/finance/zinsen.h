#pragma once
// Interest of the finance accounts: simple interest on the running
// base-currency balance with the account's terms (ZinsDB) and 30E/360 days;
// per bank against its tax-exemption order, and span by span for one account.
#include "analysis/finance/finanzwahl.h"
#include "analysis/finance/zinsliste.h"
#include "analysis/spalten.h"
#include "platform/rt/money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace analysis::finance {

// One span at a constant balance, split at every rate change.
struct ZinsSpanne {
    double zinsen = 0;
    double satz = 0;      // fraction in force at the end
    double gewichtet = 0; // balance × days / 360, summed
    QString zahlung = QStringLiteral("JE");
    QDate lzBeginn;
};

// A sub-span of a span: its start, days and the rate (fraction) it ran at.
struct ZinsTeil {
    QDate start;
    int tage = 0;
    double satz = 0;
    double zinsen = 0;
};

// The interest of account `kto` at `saldo` from `start` to `ende`; with
// `teile` every sub-span is also listed, zero-day ones included.
ZinsSpanne ZINSENJEBUCHUNG1(const QString& kto, double saldo, const QDate& start, const QDate& ende,
                            QList<ZinsTeil>* teile = nullptr);

// A year of one account.
struct ZinsJahr {
    Money saldo;          // after the last booking up to 1 January of the next year
    double zinsen = 0;
    double satz = 0;      // percent at year end
    QDate saldoDatum;     // empty when the account has no booking up to then
    double gewichtet = 0;
    QString zahlung = QStringLiteral("JE");
    QDate lzBeginn;
};

// The year `jahr` of account `kto` whose opening balance in the base
// currency is `anfangBW`; with `teile` the spans are listed as
// ZINSENJEBUCHUNG1 lists them, each with the balance it ran at.
struct ZinsKontoTeil {
    ZinsTeil teil;
    Money saldo;
};
ZinsJahr ZINSENJEKTO(const QString& kto, Money anfangBW, int jahr, QList<ZinsKontoTeil>* teile = nullptr);

// The interest and exemption list of `wahl.jahr`: account rows, bank rows,
// banks without accounts that hold an order, and "Summe Gesamt".
QList<ZinsZeile> BERECHNUNGZINSEN(const FinanzWahl& wahl);
Spalten FILLCOLUMNZINSEN(bool nachkomma);
Tabelle FILL_BBDATENZINSEN(const QList<ZinsZeile>& liste, const FinanzWahl& wahl);

// "Zinsen je Konto": the spans of account `wahl.konto` through `wahl.jahr`,
// each with the balance it ran at; every call starts from empty spans.
Spalten FILLCOLUMNZINSKONTO(bool nachkomma);
QList<ZinsKontoTeil> BERECHNUNGZINSKONTO(const FinanzWahl& wahl);
// Its grid: a row per span and a "Summe" row, the amounts in the picture
// `wahl.nachkomma` asks for.
Tabelle FILL_BBDATENZINSKONTO(const QList<ZinsKontoTeil>& teile, const FinanzWahl& wahl);

} // namespace analysis::finance
