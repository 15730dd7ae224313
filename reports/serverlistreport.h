#pragma once
// A list report printed from a table server: the page protocol's data
// position is the server's record pointer, and the record the run began on
// comes back at its end.
#include "reports/rptstandard.h"

namespace table {
class DBSERVER;
}

class ServerListReport : public RPTSTANDARD {
public:
    ServerListReport(QWidget* owner, bool lPreview, bool lLandscape, table::DBSERVER* server);

    int PRINTEND(RPPRINTER* printer) override;

    table::DBSERVER* oServer = nullptr;
    qint32 nStartSatz = 0;

protected:
    void countStart() override;
    bool dataRemain() const override;
    void countEnd() override;
    void gotoPageStart(const QVariantList& entry) override;

private:
    qint32 m_countStart = 0;
};
