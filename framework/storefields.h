#pragma once
// Writing fields of a record where the table may still refuse a value the
// checks before could not see: the refusal is told in a box, never dropped.
#include "platform/table/dbserver.h"

#include <QVariantList>
#include <initializer_list>

// The text that tells the table refused a write, with its reason.
QString refusalText(const table::DBSERVER& server);
// Tells the user that the table refused a write (its reason), under gcAchtung.
void reportRefusal(const table::DBSERVER& server);

// Writes the fields of the current record in one change; on a refusal
// nothing of them is written, the box tells why, and the answer is false.
[[nodiscard]] bool storeFields(table::DBSERVER& server, const table::FieldValues& values);

// Commits the changes the table holds. When a write before was refused
// (`written` false) or the disk refuses the commit, nothing of them stays,
// in the file or in memory for a later commit; the box tells why.
[[nodiscard]] bool commitWhole(table::DBSERVER& server, bool written = true);

// Commits what `together` gathered as one. When a table refuses, the box
// tells why and nothing of it stays, in any of the tables.
[[nodiscard]] bool commitWhole(table::CommitTogether& together);

// After a refusal the box has told: drops the changes the table holds, so
// no later commit writes them; the answer is false, to be passed on.
bool dropUncommitted(table::DBSERVER& server);

// Writes `value` into `fieldName` of every row `key` finds in `order`, each
// row sought afresh (the write may move it out of the key), and commits; a
// refused write ends the loop, which would else find that row for ever, and
// keeps none of the rows; the answer is whether all of them were committed.
bool storeWhileFound(table::DBSERVER& server, const QString& order, const QString& key, table::Field fieldName,
                     const QString& value);

// Whether record `recno` is deleted, then the values of `fields`: what a
// form loaded, to tell later whether another window changed them since.
// Empty when there is no such record. Moves the server to the record.
QVariantList storedValues(table::DBSERVER& server, std::uint32_t recno, std::initializer_list<table::Field> fields);
