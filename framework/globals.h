#pragma once
// Program-wide values of Velkaro: empty, 0, false or absent at load; set at
// start-up and changed afterwards only by the options page, the login and the
// client switch (which write the INI file in the same step).
#include <QBrush>
#include <QString>

class INIFILESPEC;

extern QString gcVersion;
extern QString gcMaskeRechnen;
extern QString gcMaskeZahl;
extern QString gcAchtung;
extern QString gcBereitsVerwendet;
extern QString gcPictureBetrag;
extern QString gcNutzerSchluessel;

extern QBrush goBrushFokus;
extern QBrush goBrushNormal;
extern QBrush goBrushHellgelb;
extern QBrush goBrushGitter1;
extern QBrush goBrushGitter2;

extern INIFILESPEC* goIniDatei;

extern QString gcDatenPfad;
extern QString gcExportPfad;
extern QString gcSicherungPfad;
extern int gnTageSicherung;
extern QString gcMandant;
extern bool glShellToolbar;
extern int gnShellToolbarModus;
extern bool glFensterToolbar;
extern int gnFensterToolbarModus;
extern int gnWinWidth;
extern int gnWinHeight;
extern int gnFensterModus;
extern bool glFontAnpass;
extern int gnFontMax;
extern bool glFontBrowser;
extern int gnFontKonstant;

// Set by the client open, the login and the find dialog.
extern QString gcMandantPfad;
extern QString gcMandantName;
extern QString gcBasisWE;
extern QString gcNutzerNr;
extern QString gcErlaubnis;
extern int gnFindRecNo;

// Every value back to its load state (tests start from it).
void resetGlobals();
