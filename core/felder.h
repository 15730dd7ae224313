#pragma once
// Copying a whole record into an array and back.
#include <QVariantList>

namespace table {
class DBSERVER;
}

// The values of all fields of the server's current record, in field order.
QVariantList GETALLFIELDS(table::DBSERVER* server);
// Writes element i into field i of the current record; a write the table
// refuses (too many elements, a wrong type) is left to the table's error.
[[nodiscard]] bool PUTALLFIELDS(table::DBSERVER* server, const QVariantList& values);
