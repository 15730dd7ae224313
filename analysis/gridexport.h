#pragma once
// Writing an analysis grid into a dBASE table: one character field per grid
// column, one record per grid row that is not a blank separator row.
#include "platform/ui/bbrowser.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Valid dBASE field names for column captions: upper case, every character
// but A-Z, 0-9 and "_" (umlauts included) becomes "_", a leading digit gets
// an "F" before it, cut to ten characters, a repeated name numbered.
QStringList exportFieldNames(const QStringList& captions);

// Creates `path` (replacing a file of that name) with a field per column and
// appends the rows whose second cell is not blank; a cell goes into its
// field only when its value has the field's type. A text field is as wide as
// its column or its longest text, at most 254. False with the reason when
// the file cannot be made whole; nothing is left behind then.
bool writeGridExport(const QString& path, const QList<BARRAYCOLUMN>& columns, const QList<QVariantList>& rows,
                     QString* error);
