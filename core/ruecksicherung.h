#pragma once
// Unpacking an archive into the folder of the open client.
#include <QString>

// Unpacks the client's table files of the ZIP archive cArchive into the
// client folder gcMandantPfad after the warning box "Rücksicherung" (the path
// and the entry count). The client's tables are closed first and opened again
// afterwards when they were open; the live files are replaced only when every
// entry is one of the client's files and unpacks whole, else none is and the
// reason is shown. True when the files were replaced.
bool RUECKSICHERUNG(const QString& cArchive);
