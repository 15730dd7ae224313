#pragma once
// Income and expenses of the finance accounts by month of one year or by
// year of a range, in base-currency amounts, and their tables.
#include "analysis/finance/finanzwahl.h"
#include "analysis/spalten.h"
#include "platform/rt/money.h"

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

namespace analysis::finance {

// A row: "A" expense or "E" income account, "S" group subtotal, "G" kind total.
struct AeZeile {
    QString typ;
    QString key;   // kind + HG + UG, kind + HG, or the kind alone
    QString name;
    double mittel = 0;
    Money summe;
    QList<Money> werte; // January to December, or one per year of the range
};

// A computed list and the period it covers: `jahr` for months, `abJahr` to
// `bisJahr` for years (at most 20 values per row).
struct AeListe {
    QList<AeZeile> zeilen;
    int jahr = 0;
    int abJahr = 0;
    int bisJahr = 0;
    bool abgebrochen = false;
};

// Months that the averages of `jahr` divide by, given the latest booking.
int monatsDivisor(int jahr, const QDate& letzteBuchung);
// Years that the averages of `ab` to `bis` divide by, 1 to 20.
double jahresDivisor(int ab, int bis, const QDate& letzteBuchung);

// The months of `wahl.jahr`, under a notice box.
AeListe BERECHNUNGAEMONAT(const FinanzWahl& wahl, QWidget* owner = nullptr);
// The years `wahl.abJahr` to `wahl.bisJahr`, under a progress dialog that
// can be cancelled; the rows computed before a cancel stay.
AeListe BERECHNUNGAEJAHR(const FinanzWahl& wahl, QWidget* owner = nullptr);

// The rows of the kind of `wahl.listenart` and of `wahl.gruppe` whose total
// is not 0, a blank row after each subtotal.
Tabelle FILL_BBDATENAEMONAT(const AeListe& liste, const FinanzWahl& wahl);
Tabelle FILL_BBDATENAEJAHR(const AeListe& liste, const FinanzWahl& wahl);

} // namespace analysis::finance
