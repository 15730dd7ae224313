#pragma once
// The base currency of a client: its change-over, which re-bases the rates
// and converts every amount held in the base currency, and the lookups of
// the base and the additional currency.
#include <QString>
#include <QStringList>

// Changes the open client's base currency from cAlt to cNeu. False, with a
// warning and nothing written, when the new code is missing or a factor
// cannot be formed; a write that fails part-way puts every table back. The
// caller sets gcBasisWE only after true.
bool SET_BASISWAEHRUNG(const QString& cNeu, const QString& cAlt);

// WE of the first row flagged BW (ZW) in the currency table of client
// cID ("0" to "9"; the open client's own code, training copy included, when
// cID is its id); " " when there is none or no table.
QString GET_BASISWE(const QString& cID);
QString GET_ZUSATZWE(const QString& cID);
// The currency codes (trimmed) of the currency table of client cID, found as
// GET_BASISWE finds it; empty when there is no table.
QStringList clientCurrencies(const QString& cID);
// The additional currency of the open client (moves goWaehrungDB).
QString GET_ZUSATZWAEHRUNG();
