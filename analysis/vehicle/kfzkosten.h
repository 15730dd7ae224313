#pragma once
// The costs of one vehicle from the bookings of its expense group: cost
// types, booking period, value loss by the time-value model and the key
// figures; the fuel log with its consumption windows; the two grids.
#include "analysis/spalten.h"
#include "platform/rt/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <optional>

class QWidget;

struct KfzKostenart {
    QString name;
    Money summe; // costs positive
    QString ug;
};

struct KfzKennzahl {
    QString label;
    QString wert;
    QString einheit;
};

struct KfzKosten {
    QList<KfzKostenart> aWerte;
    QDate dErsteBuchung;
    QDate dLetzteBuchung;
    Money nWertverlust;
    // Empty when the vehicle has no days of use to divide by.
    std::optional<double> nWertverlustJahr;
    std::optional<double> nWertverlustMonat;
    Money zeitwert;
    std::array<KfzKennzahl, 15> aKennzahlen;
    // Of the vehicle record, for the grid.
    double kmAnfang = 0;
    QDate zulDatum;
    QDate verkDatum;
};

// `fahrzeug` is the vehicle's HG + UG (the value of the vehicle box); an
// unknown or empty key finds no bookings.
KfzKosten BERECHNUNGKOST(QWidget* owner, const QString& fahrzeug);
// The fuel log: one row per fill-up of the vehicle's fuel sub-account and
// the summary row "Summe/Mittel".
QList<QVariantList> BERECHNUNGBENZIN(const QString& fahrzeug);

analysis::Spalten FILLCOLUMNKOST();
analysis::Spalten FILLCOLUMNBENZIN();
// The rows of the cost overview.
QList<QVariantList> FILL_BBDATENKOST(const KfzKosten& k);

// A cell of a figure that cannot be computed.
inline const QString kKeinWert = QStringLiteral(" - ? -");
