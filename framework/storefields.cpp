#include "framework/storefields.h"

#include "framework/globals.h"
#include "platform/ui/dialogs.h"

void reportRefusal(const table::DBSERVER& server)
{
    ui::Dialogs::instance().warning(
        nullptr, QStringLiteral("Die Daten konnten nicht gespeichert werden:\r\n") + server.lastError(), gcAchtung);
}

bool storeFields(table::DBSERVER& server, const table::FieldValues& values)
{
    if (server.putFields(values))
        return true;
    reportRefusal(server);
    return false;
}
