#pragma once
// Storing a new payee (payer) or remark on the spot from a booking form.
// Each checks the restore right, asks, writes and reports refusals itself.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

// Adds payee `cName` (padded to 20) of kind cBA with the next free key and
// assigns it to category cBA+cHG+cUG. Answers the key, or "000" when nothing
// was stored. `confirmed` runs once the question is answered yes, before
// anything is written.
QString EMPABSNEU(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cName,
                  const std::function<void()>& confirmed = {});

// Adds remark `cText` (padded to 24) of kind cBA for category cBA+cHG+cUG.
// Answers its record number, 0 when nothing was stored.
std::uint32_t BEMERKUNGNEU(const QString& cBA, const QString& cHG, const QString& cUG, const QString& cText);

// The payee a form's payee box names: the stored payee of kind cBA under the
// chosen entry's key `value` with its stored name, while that name is still
// the box's `text`; otherwise the key of a payee named exactly as the typed
// `text` (or blanks) and that text trimmed.
struct PayeeChoice {
    QString eak;
    QString name;
};
PayeeChoice payeeOfBox(const QString& cBA, const QString& value, const QString& text);

// Key of the payee (payer) of kind cBA whose name is `name` compared padded
// to 20; empty when none is stored under that name.
QString payeeKeyByName(const QString& cBA, const QString& name);

// "Neu" beside a unit box: needs right 4, a unit other than "ohne" that is
// not stored yet and a Yes; answers the stored unit padded to 8, none when
// nothing was stored (each refusal shows its own box).
std::optional<QString> storeNewUnit(QWidget* owner, const QString& text);
