#pragma once
// Storing a new payee (payer) or remark on the spot from a booking form.
// Each checks the restore right, asks, writes and reports refusals itself.
#include <QString>
#include <cstdint>

// Adds payee `cName` (padded to 20) of kind cBA with the next free key and
// assigns it to category cBA+cHG+cUG. Answers the key, or "000" when nothing
// was stored.
QString EMPABSNEU(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cName);

// Adds remark `cText` (padded to 24) of kind cBA for category cBA+cHG+cUG.
// Answers its record number, 0 when nothing was stored.
std::uint32_t BEMERKUNGNEU(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cText);
