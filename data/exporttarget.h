#pragma once
// Export targets: an export may write into a file the user names, but never
// over one of the program's own tables, where a "replace" would destroy the
// books.
#include <QString>

namespace data {

// Whether `path` is one of the program's own tables: a file in a client's
// folder below the data folder (the open client's included), a common table
// of the data folder, or any table this process has open. The export folder
// and every other place are not.
bool isOwnTable(const QString& path);

} // namespace data
