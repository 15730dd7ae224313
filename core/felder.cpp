/*
 * Copies the current record of a table into a list by field number and writes such a list back;
 * list index 0 belongs to field 1.
 */
#include "core/felder.h"

#include "platform/table/dbserver.h"

QVariantList GETALLFIELDS(table::DBSERVER* server)
{
    QVariantList values;
    if (!server)
        return values;
    const int n = server->FCOUNT();
    for (int i = 1; i <= n; ++i)
        values.append(server->FIELDGET(i));
    return values;
}

bool PUTALLFIELDS(table::DBSERVER* server, const QVariantList& values)
{
    if (!server)
        return false;
    bool ok = true;
    // The write stands before `&& ok`, so one refused field turns the result false but the later
    // fields are still written.
    for (int i = 0; i < values.size(); ++i)
        ok = server->FIELDPUT(i + 1, values[i]) && ok;
    return ok;
}
