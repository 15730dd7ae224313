#pragma once
// The income-surplus statement of the business or the household accounts:
// income against expenses by month of one year or by year over a range,
// with VAT split off tax-keyed bookings, depreciable purchases replaced by
// their depreciation and the inventory objects' depreciation added.
#include <QList>
#include <QString>

class QWidget;

// A row: a sub-account (kind "A" or "E" of its group), a group, the
// depreciation or a VAT row ("S"), a total or the profit ("G"). Expenses,
// paid VAT and depreciation are positive.
struct GuvZeile {
    QString art;
    QString key;
    QString name;
    double mittel = 0;
    double summe = 0;
    QList<double> werte; // January to December, or the years from "ab Jahr" on
    QString ka;
};
using GuvTabelle = QList<GuvZeile>;

struct GuvAuswahl {
    QString ka;      // "F" or "H"
    int jahr = 0;    // the monthly statement's year
    int abJahr = 0;  // the range of the statement over years
    int bisJahr = 0;
};

// Under a cancellable progress dialog owned by `owner`; a cancel keeps the
// rows computed so far and says so in a box.
GuvTabelle BERECHNE_GUVMONAT(QWidget* owner, const GuvAuswahl& auswahl);
GuvTabelle BERECHNE_GUVJAHRE(QWidget* owner, const GuvAuswahl& auswahl);

// Years of the statement over years: at most 20 from "ab Jahr" on.
constexpr int kGuvJahre = 20;
