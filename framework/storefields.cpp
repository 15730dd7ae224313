/*
 * Pairs each refused write or commit with a message to the user and a false answer. storeFields
 * only writes, so a caller still has to finish with commitWhole, or with dropUncommitted after a
 * refusal; storeWhileFound runs that whole sequence itself.
 */
#include "framework/storefields.h"

#include "framework/globals.h"
#include "platform/ui/dialogs.h"

QString refusalText(const table::DBSERVER& server)
{
    return QStringLiteral("Die Daten konnten nicht gespeichert werden:\r\n") + server.lastError();
}

void reportRefusal(const table::DBSERVER& server)
{
    ui::Dialogs::instance().warning(nullptr, refusalText(server), gcAchtung);
}

bool storeFields(table::DBSERVER& server, const table::FieldValues& values)
{
    if (server.putFields(values))
        return true;
    reportRefusal(server);
    return false;
}

bool commitWhole(table::DBSERVER& server, bool written)
{
    // After a refused write COMMIT is not even tried. The box comes before discardChanges because
    // it reads the server's lastError.
    if (written && server.COMMIT())
        return true;
    reportRefusal(server);
    server.discardChanges();
    return false;
}

bool commitWhole(table::CommitTogether& together)
{
    if (together.commit())
        return true;
    if (const table::DBSERVER* server = together.refused())
        reportRefusal(*server);
    together.discard();
    return false;
}

bool dropUncommitted(table::DBSERVER& server)
{
    server.discardChanges();
    return false;
}

bool storeWhileFound(table::DBSERVER& server, const QString& order, const QString& key, table::Field fieldName,
                     const QString& value)
{
    server.SETORDER(order);
    // Ends once no row matches the key, so the write must take each row out of it. With no match
    // at all, the commit still runs.
    while (server.SEEK(key))
        if (!storeFields(server, {{fieldName, value}}))
            return dropUncommitted(server);
    return commitWhole(server);
}

QVariantList storedValues(table::DBSERVER& server, std::uint32_t recno, std::initializer_list<table::Field> fields)
{
    QVariantList values;
    if (!server.GOTO(recno))
        return values;
    // The deleted flag takes index 0, so the first field is at index 1.
    values << server.DELETED();
    for (table::Field f : fields)
        values << server.FIELDGET(f);
    return values;
}
