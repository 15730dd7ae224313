#pragma once
// Conversion of clients written by older program versions: each table of an
// old layout is copied into a new file of the current layout, which takes
// its place; the old file stays as <code><stem>2835.DBF.
#include <QString>
#include <functional>

// Tests the budget table's layout at client open and converts an old client;
// a failed step switches to the sample client "M0".
void UPDATETEST2835();
// True when a step failed.
bool UPDATE2835();

// The steps: "" = already current, "ok" = converted, else the error text.
QString UPDATE_ZINSDB();
QString UPDATE_FSADB();
QString UPDATE_UGDB2830();
// The group rows expanded; false when refused (nothing of it kept).
bool UPDATE_EMPZUORDDB2830();
bool UPDATE_BEMERKDB2830();
QString UPDATE_EADB2835();
QString UPDATE_TERMINDB2835();
QString UPDATE_BUDGETDB2835();
// Puts the converted copy of the stem's table in place of the old one.
QString UPDATE_RENAME(const QString& cDatei);

namespace data {

// Finishes a conversion that stopped between its two renames (the table
// missing, its converted copy present). False when a table is missing and
// only its old copy is left: the client must not be opened with an empty
// table then. `finished` tells whether a table was put in place now.
bool finishInterruptedMigration(bool* finished = nullptr);
// Index rebuild and balance recompute that follow a conversion.
void rebuildAfterConversion();
// Client code "M0", the INI key "Mandant" and the warning, in this order.
void fallBackToSampleClient();

// File renames of the conversion go through here (tests make one fail).
extern std::function<bool(const QString& from, const QString& to)> migrationRename;

} // namespace data
