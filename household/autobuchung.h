#pragma once
// Generation of the automatic bookings: the work table AutoEA is rebuilt
// from the budget plans flagged Auto, one row per due occurrence not yet
// covered by a journal booking (two rows for a transfer). Nothing is posted
// here; the automatic-bookings page books the rows.
#include "platform/rt/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace table {
class DBSERVER;
}

class AutoBookingGenerator {
public:
    struct Result {
        bool ok = false;
        int rows = 0;
        QString error; // why the table could not be rebuilt (ok false)
        QStringList leftOut; // plans whose rows' amount does not fit the table: no rows
    };

    // Erases and recreates AutoEA and fills it. When the old files cannot be
    // removed or the table cannot be created, no old row is left visible and
    // the result says why.
    Result FILLAUTOEADB();

    // Writes the row(s) of one occurrence of the plan that is the current
    // record of goBudgetDB; nothing when dDatum lies before dErste.
    // nBetrag is the plan amount signed for its kind, in the base currency.
    int FILLAUTODATEN(table::DBSERVER& server, const QDate& dDatum, const QString& cBA, Money nBetrag,
                      const QDate& dErste);

    // The text the page shows when the rebuild failed.
    static QString failureText(const QString& reason);
    // The text the page shows for the plans left out.
    static QString leftOutText(const QStringList& plans);

private:
    QStringList m_leftOut;
    QString m_writeError;
    int rowsOfPlan(table::DBSERVER& autoEA, table::DBSERVER& eadb, const QDate& earliest);
};
