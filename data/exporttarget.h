#pragma once
// Whether a file chosen as export target is one of the program's own
// tables: a file of a client folder, a common table of the data folder, or
// any table the program has open. Writing an export into one would corrupt
// the household's books, so an export refuses such a target.
#include <QString>

namespace data {

// `file` as the save dialog answered it (".DBF" is added to a bare name,
// letter case does not matter).
bool isProgramTable(const QString& file);
// The refusal shown for such a target.
QString programTableText(const QString& file);

} // namespace data
