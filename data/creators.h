#pragma once
// Creating the tables from the schema. Client tables, the common tables and
// the work table are created only when their file is missing; the export
// tables always anew.
#include <QString>

namespace data {
// Creates the named table of the current client (or of the data folder)
// when its file is missing, with its seed rows; true when the file exists or
// was created. The `_NEU` functions below all come here.
bool createIfMissing(const QString& stem);
} // namespace data

// Client tables: true when the file exists or was created.
bool EADB_NEU();
bool BELEGDB_NEU();
bool TERMINEADB_NEU();
bool FINHGDB_NEU();
bool FINUGDB_NEU();
bool ZINSDB_NEU();
bool BANKDB_NEU();
bool FSADB_NEU();
bool WAEHRUNGDB_NEU();
bool HGDB_NEU();
bool UGDB_NEU();
bool BUDGETDB_NEU();
bool BEMERKDB_NEU();
bool STEUERHGDB_NEU();
bool STEUERUGDB_NEU();
bool KFZDB_NEU();
bool EMPFANGDB_NEU();
bool EMPZUORDDB_NEU();
bool AFAOBJ_NEU();
bool MEDB_NEU();

// Common tables with their tag, shown in a notice for three seconds; true
// only when this call created them, false when they existed or a step
// failed (then a "Dateifehler" box).
bool MANDANTDB_NEU();
bool NUTZERDB_NEU();

// Work, export and catalogue tables.
bool AUTOEADB_NEU();
bool BUCHDATEN_NEU();
bool BUCHDATEXPORT_NEU(const QString& chosenFile);
bool DBFDATEN_NEU();
bool SACHKONTOMONAT_NEU(const QString& name);
bool SACHKONTOJAHR_NEU(const QString& name, int firstYear, int lastYear);
