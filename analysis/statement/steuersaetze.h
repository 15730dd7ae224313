#pragma once
// The tax groups and tax accounts of the open client, read once per
// computation: they are small, and a statement looks one up per booking.
#include "platform/rt/money.h"

#include <QHash>
#include <QString>
#include <optional>

class SteuerSaetze {
public:
    // Reads goSteuerHGDB and goSteuerUGDB (orders left as they were set).
    static SteuerSaetze lesen();

    // The VAT rate in percent of a booking of kind `ba` with tax account
    // `stkz` (group character + account): empty when its tax group is not a
    // VAT group ("M") or is missing; 0 when the group is one but the account
    // is missing.
    std::optional<double> umsatzsteuerSatz(const QString& ba, const QString& stkz) const;

    // The VAT contained in a gross amount at `satz` percent, rounded once,
    // half away from zero.
    static Money umsatzsteuer(Money brutto, double satz);

    void setzeGruppe(const QString& baHg, const QString& ka) { m_gruppen.insert(baHg, ka); }
    void setzeSatz(const QString& baHgUg, double satz) { m_saetze.insert(baHgUg, satz); }

private:
    QHash<QString, QString> m_gruppen; // BA+HG -> KA
    QHash<QString, double> m_saetze;   // BA+HG+UG -> StSatz
};
