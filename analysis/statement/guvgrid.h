#pragma once
// The three grids of the income-surplus statement: the one-year statement
// with its sums, the statement by months and the statement over years. They
// turn a computed statement into display texts and compute nothing.
#include "analysis/spalten.h"
#include "analysis/statement/guv.h"

// The one-year statement's columns; `basisWE` is the base currency code.
analysis::Spalten FILLCOLUMNSJ1(const QString& basisWE);

// Every grid leaves out rows whose sum is exactly 0 and puts a blank row
// after each shown sum and total row ("S", "G"); amounts carry two
// decimals with `nachkomma`.
analysis::Tabelle FILLBBDATENGUVJ1(const GuvTabelle& ergebnis, const QString& basisWE, bool nachkomma);
analysis::Tabelle FILLBBDATENGUVMONAT(const GuvTabelle& ergebnis, bool nachkomma);
// Years `abJahr` to `bisJahr` (at most 20 columns).
analysis::Tabelle FILLBBDATENGUVJAHR(const GuvTabelle& ergebnis, int abJahr, int bisJahr, bool nachkomma);
