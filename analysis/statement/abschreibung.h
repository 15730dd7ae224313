#pragma once
// Depreciation of one asset (an inventory object or a booked purchase with a
// useful life): the amount of a year, its spread over the months and the
// series of yearly amounts. Pure functions: they read no table and round
// nothing.
#include <QDate>
#include <QList>
#include <QString>
#include <array>

struct AfaAnlage {
    QDate datum;         // acquisition; its year and month drive every rule
    QDate ausBuchDat;    // disposal, may be empty
    double kosten = 0;   // positive, base currency
    int nd = 0;          // useful life in years, above 0
    QString art;         // "L" linear, anything else declining balance
    double satz = 0;     // percent per year (declining balance only)
    int wJahr = 0;       // switch to linear (declining balance only)
};

struct AfaJahr {
    double abschreibung = 0;
    double buchwert = 0; // at the end of the year
};

// The year `jahr`, from the acquisition year to acquisition year + ND; the
// callers leave disposed assets out themselves.
AfaJahr ABSCHREIBJAHR1(const AfaAnlage& a, int jahr);
// The depreciation of `jahr` spread over January to December; twelve zeros
// outside the useful life.
std::array<double, 12> ABSCHREIBMONATE(const AfaAnlage& a, int jahr);
// Element i is the depreciation of the acquisition year + i; nothing for the
// disposal year or later.
QList<double> ABSCHREIBJAHRE(const AfaAnlage& a);
