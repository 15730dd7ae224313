#pragma once
// The table-server classes: one per table, each a DBSERVER whose defaults
// find the file of the current client at the moment of creation, so a server
// created after a client switch opens the new client's file and one created
// before keeps the old one.
#include "platform/table/dbserver.h"

#include <memory>
#include <optional>

namespace data {

// Opens `server` as the classes do: the file name defaults to the stem's file
// under the current globals, the share flag to the run time's setting; the
// index file of the same base name is opened when present and `withIndex`.
void openTableServer(table::DBSERVER& server, const QString& stem, const std::optional<QString>& file,
                     std::optional<bool> share, bool readOnly, bool withIndex);

// A new server of the named class ("EADB", "WAEHRUNGDB", ...), default
// arguments; nullptr for an unknown class.
std::unique_ptr<table::DBSERVER> newServer(const QString& serverClass);

} // namespace data

#define VELKARO_TABLE_SERVER(CLASS)                                                                            \
    class CLASS : public table::DBSERVER {                                                                     \
    public:                                                                                                    \
        explicit CLASS(std::optional<QString> file = std::nullopt, std::optional<bool> share = std::nullopt, \
                       bool readOnly = false, std::optional<QString> driver = std::nullopt);                  \
    };

VELKARO_TABLE_SERVER(EADB)
VELKARO_TABLE_SERVER(BELEGDB)
VELKARO_TABLE_SERVER(TERMINEADB)
VELKARO_TABLE_SERVER(AUTOEADB)
VELKARO_TABLE_SERVER(FINHGDB)
VELKARO_TABLE_SERVER(FINUGDB)
VELKARO_TABLE_SERVER(ZINSDB)
VELKARO_TABLE_SERVER(BANKDB)
VELKARO_TABLE_SERVER(FSADB)
VELKARO_TABLE_SERVER(WAEHRUNGDB)
VELKARO_TABLE_SERVER(HGDB)
VELKARO_TABLE_SERVER(UGDB)
VELKARO_TABLE_SERVER(BUDGETDB)
VELKARO_TABLE_SERVER(BEMERKDB)
VELKARO_TABLE_SERVER(STEUERHGDB)
VELKARO_TABLE_SERVER(STEUERUGDB)
VELKARO_TABLE_SERVER(KFZDB)
VELKARO_TABLE_SERVER(EMPFANGDB)
VELKARO_TABLE_SERVER(EMPZUORDDB)
VELKARO_TABLE_SERVER(AFAOBJ)
VELKARO_TABLE_SERVER(MEDB)
VELKARO_TABLE_SERVER(MANDANTDB)
VELKARO_TABLE_SERVER(NUTZERDB)
// The booking export: opens no index file.
VELKARO_TABLE_SERVER(DBEXPORTBD)
// The category exports: no default file; without a name it opens nothing.
VELKARO_TABLE_SERVER(DBEXPORTSK)

#undef VELKARO_TABLE_SERVER
