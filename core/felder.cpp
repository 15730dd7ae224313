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

void PUTALLFIELDS(table::DBSERVER* server, const QVariantList& values)
{
    if (!server)
        return;
    for (int i = 0; i < values.size(); ++i)
        server->FIELDPUT(i + 1, values[i]);
}
