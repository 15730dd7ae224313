#pragma once
// Free rows of master-data and scheduled-booking tables are reused before a
// table grows. Deleted rows are found by record number through the one
// cursor that looks for them: the program-wide deleted setting is never
// switched, so no other cursor ever sees deleted rows, whatever happens
// during the walk.
#include <QString>
#include <cstdint>
#include <functional>

namespace table {
class DBSERVER;
}

// Visits every record of `server` in record-number order, deleted ones
// included, from record `from` on; `visit` answers false to stop there.
// The server is left on the record where the walk stopped (or at the end).
void walkWithDeleted(table::DBSERVER& server, const std::function<bool()>& visit, std::uint32_t from = 1);

// Record number of the first deleted record (0 when there is none).
std::uint32_t firstDeletedRecord(table::DBSERVER& server);

// The deleted record that comes first by `key` (ties by record number)
// among those `accept` takes; 0 when there is none.
std::uint32_t firstDeletedBy(table::DBSERVER& server, const std::function<QString()>& key,
                             const std::function<bool()>& accept = {});

// Positions `server` on a row for a new record: the first deleted row,
// recalled with every field blank, or else a new row appended. Answers its record number, 0 when
// the table refused both.
std::uint32_t recallOrAppend(table::DBSERVER& server);

// The same, taking the deleted row that comes first by `key` (an index's
// key formed from the raw field values).
std::uint32_t recallOrAppendBy(table::DBSERVER& server, const std::function<QString()>& key);

// Two adjacent rows for a record pair (n, n + 1): the first two deleted rows
// that follow each other, recalled, or else two rows appended. Answers n
// with the server on it, 0 on failure.
std::uint32_t recallOrAppendPair(table::DBSERVER& server);
