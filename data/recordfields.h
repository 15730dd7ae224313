#pragma once
// A field of a cursor's current record read by its name, as the pages and
// services show it.
#include "platform/table/fields.h"

#include <QString>

namespace table {
class DBSERVER;
}

namespace data {

// Text of a character field, trailing blanks kept.
QString field(table::DBSERVER& server, table::Field name);
// Text of a character field without trailing blanks.
QString trimmed(table::DBSERVER& server, table::Field name);
double number(table::DBSERVER& server, table::Field name);

} // namespace data
