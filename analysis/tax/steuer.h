#pragma once
// Tax-account analysis: the income-tax accounts of a year, booking by
// booking or compressed per text, and the VAT statement of a year, quarter
// or month; computed once into result lists, tables built from them.
#include "analysis/spalten.h"
#include "platform/rt/money.h"

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

namespace analysis::tax {

struct SteuerWahl {
    int jahr = 0;
    QString zeitraum = QStringLiteral("J"); // "J", "Q1" to "Q4", "M01" to "M12"
    QString art;            // "A" expenses, "E" income, empty when neither is pressed
    QString gruppe;         // income tax: the group; VAT: the income-side filter
    QString gruppeAusgaben; // VAT: the expense-side filter
    bool verdichtet = false;
};

// The first and the last day of a VAT period of `jahr`.
struct Zeitraum {
    QDate von;
    QDate bis;
};
Zeitraum zeitraumVon(int jahr, const QString& code);

// Income tax: a booking row (type "A"/"E"), an account sum "S", a group
// sum "SG" or a kind total "G".
struct EstZeile {
    QString typ;
    QString key;
    QString text;
    Money betrag; // expenses counted positive
    QDate datum;  // booking rows only
};

QList<EstZeile> BERECHNUNGEST(const SteuerWahl& wahl, QWidget* owner = nullptr);
Spalten FILLCOLUMNEST(const SteuerWahl& wahl);
Tabelle FILL_BBDATENEST(const QList<EstZeile>& liste, const SteuerWahl& wahl);

// VAT: an account row (type "A"/"E"), a group sum "S" or a kind total "G".
struct MwstZeile {
    QString typ;
    QString key;
    QString text;
    Money brutto;
    QString steuerArt; // "M"
    Money netto;       // the unrounded sum of the per-booking net amounts, rounded once
};

QList<MwstZeile> BERECHNUNGMWST(const SteuerWahl& wahl, QWidget* owner = nullptr);
Spalten FILLCOLUMNMWST();
Tabelle FILL_BBDATENMWST(const QList<MwstZeile>& liste);

} // namespace analysis::tax
