/*
 * Ties the page protocol to a server's record pointer; without a server no data remain and nothing
 * moves. The count returns to its own saved record, PRINTEND to nStartSatz.
 */
#include "reports/serverlistreport.h"

#include "platform/table/dbserver.h"

ServerListReport::ServerListReport(QWidget* owner, bool lPreview, bool lLandscape, table::DBSERVER* server)
    : RPTSTANDARD(owner, lPreview, lLandscape), oServer(server)
{
}

int ServerListReport::PRINTEND(RPPRINTER*)
{
    if (!oServer)
        return -1;
    oServer->GOTO(quint32(nStartSatz));
    oServer->RESETNOTIFICATION();
    return -1;
}

void ServerListReport::countStart()
{
    if (oServer)
        m_countStart = qint32(oServer->RECNO());
}

bool ServerListReport::dataRemain() const
{
    return oServer && !oServer->EoF();
}

void ServerListReport::countEnd()
{
    if (oServer)
        oServer->GOTO(quint32(m_countStart));
}

void ServerListReport::gotoPageStart(const QVariantList& entry)
{
    // The record number must come first in the entry; further values are ignored here.
    if (oServer)
        oServer->GOTO(entry.value(0).toUInt());
}
