/*
 * Reads one field of the server's current record through FIELDGET; trimmed() builds on field(),
 * and the caller positions the cursor beforehand.
 */
#include "data/recordfields.h"

#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"

namespace data {

QString field(table::DBSERVER& server, table::Field name)
{
    return server.FIELDGET(name).toString();
}

QString trimmed(table::DBSERVER& server, table::Field name)
{
    return rt::Trim(field(server, name));
}

double number(table::DBSERVER& server, table::Field name)
{
    return server.FIELDGET(name).toDouble();
}

} // namespace data
