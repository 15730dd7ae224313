#pragma once
// The one description of every table of the program: where its file lies,
// its fields in order, its index tags in creation order and its seed rows.
// The creators, the index builder and the tests all read it.
#include "platform/table/fields.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace data {

enum class FolderKind {
    Client, // client folder, file name prefixed with the client code
    Data,   // data folder, no prefix
    Export, // export folder
};

struct TagDef {
    QString name;
    QString expression; // stored in the index file exactly as written
};

struct SeedValue {
    QString field;
    QVariant value;
};
using SeedRow = QList<SeedValue>;

struct TableDef {
    QString stem;        // file stem, e.g. "EADB"
    QString serverClass; // table-server class that opens it
    FolderKind folder = FolderKind::Client;
    bool prefixed = true;     // client code in front of the stem
    bool callerNamed = false; // the caller gives the file name (the stem only names the layout)
    QList<table::FieldDef> fields;
    QList<TagDef> tags;
    QList<SeedRow> seeds;
};

// Every table: first the 22 indexed tables in the index builder's order
// (Mandant, Nutzer, then the 20 client tables), then the work, export and
// catalogue tables.
const QList<TableDef>& tables();
// The 22 tables whose index files the index builder keeps.
QList<const TableDef*> indexedTables();
// The tags of a table as (name, expression) in creation order, as one build
// of all of them takes them.
QList<QPair<QString, QString>> tagList(const TableDef& def);
// The 20 tables of a client's books, in the index builder's order.
QList<const TableDef*> clientTables();
// By stem, any letter case; nullptr when unknown.
const TableDef* tableDef(const QString& stem);
// The table a server class opens by default; nullptr for none (DBEXPORTSK).
const TableDef* tableOfServer(const QString& serverClass);

// Field list of the category export by year: Konto, SachKonto, one column
// "J" + year for at most 12 years from `firstYear`, Summe, Mittel.
QList<table::FieldDef> sachKontoJahrFields(int firstYear, int lastYear);

int tagCount(); // all tags of the indexed tables

} // namespace data
