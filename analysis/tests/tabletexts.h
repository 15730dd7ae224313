#pragma once
// Rows of an analysis table as the texts the grid shows.
#include "analysis/spalten.h"

namespace analysistest {

inline QList<QStringList> texts(const analysis::Tabelle& t) { return analysis::rowTexts(t.daten, t.spalten); }

} // namespace analysistest
