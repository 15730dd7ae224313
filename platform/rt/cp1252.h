#pragma once
// Windows-1252, the code page of the tables and of old INI files.
#include <QByteArray>
#include <QString>
#include <optional>

namespace rt {

QString fromCp1252(const QByteArray& bytes);
QString fromCp1252(const char* data, int size);
// Empty when a character has no Windows-1252 byte.
std::optional<QByteArray> toCp1252(const QString& text);
// The first `width` bytes of `text` into `out`, filled with blanks; false
// (and `out` in part written) when any character of it has no byte.
bool toCp1252Into(const QString& text, char* out, int width);
bool isCp1252(QChar c);
// Byte of one character, or -1.
int cp1252Byte(QChar c);

} // namespace rt
