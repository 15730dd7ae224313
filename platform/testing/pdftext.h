#pragma once
// Reading a PDF back as text, as a person sees its pages.
#include <QString>

// The PDF's text laid out as on its pages (pdftotext -layout, pages parted
// by form feeds); a null string when poppler's reader is not installed.
QString pdfText(const QString& file);
// The document title a PDF carries (pdfinfo); null as above.
QString pdfTitle(const QString& file);
