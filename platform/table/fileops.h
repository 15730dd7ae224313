#pragma once
// File operations on table files, through the case-insensitive resolver. A
// table file that a cursor of this process holds open is never erased,
// renamed or overwritten.
#include <QString>

namespace table {

bool fileExists(const QString& path);
bool eraseFile(const QString& path);
bool renameFile(const QString& from, const QString& to);
// Copies, replacing an existing target.
bool copyFile(const QString& from, const QString& to);
bool makeFolder(const QString& folder);

} // namespace table
