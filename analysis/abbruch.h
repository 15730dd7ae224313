#pragma once
// The box after a cancelled computation of an analysis: the page shows what
// was computed so far.
class QWidget;

void meldeBerechnungAbgebrochen(QWidget* owner);
