/*
 * Holds the one definition of each program-wide value, with its load state, and sets them all back
 * to it in resetGlobals. A new value needs its declaration in the header, its definition here and
 * a line in resetGlobals, or it keeps its old content over a reset.
 */
#include "framework/globals.h"

QString gcVersion;
QString gcMaskeRechnen;
QString gcMaskeZahl;
QString gcAchtung;
QString gcBereitsVerwendet;
QString gcPictureBetrag;
QString gcNutzerSchluessel;

// A default QBrush has the style Qt::NoBrush and fills nothing until another brush is assigned.
QBrush goBrushFokus;
QBrush goBrushNormal;
QBrush goBrushHellgelb;
QBrush goBrushGitter1;
QBrush goBrushGitter2;

INIFILESPEC* goIniDatei = nullptr;

QString gcDatenPfad;
QString gcExportPfad;
QString gcSicherungPfad;
int gnTageSicherung = 0;
QString gcMandant;
bool glShellToolbar = false;
int gnShellToolbarModus = 0;
bool glFensterToolbar = false;
int gnFensterToolbarModus = 0;
int gnWinWidth = 0;
int gnWinHeight = 0;
int gnFensterModus = 0;
bool glFontAnpass = false;
int gnFontMax = 0;
// While true, FormPage::zoomPage leaves the grids' font alone.
bool glFontBrowser = false;
int gnFontKonstant = 0;

QString gcMandantPfad;
QString gcMandantName;
QString gcBasisWE;
QString gcNutzerNr;
QString gcErlaubnis;
int gnFindRecNo = 0;

void resetGlobals()
{
    gcVersion.clear();
    gcMaskeRechnen.clear();
    gcMaskeZahl.clear();
    gcAchtung.clear();
    gcBereitsVerwendet.clear();
    gcPictureBetrag.clear();
    gcNutzerSchluessel.clear();
    goBrushFokus = goBrushNormal = goBrushHellgelb = goBrushGitter1 = goBrushGitter2 = QBrush();
    goIniDatei = nullptr; // owned by whoever set it up
    gcDatenPfad.clear();
    gcExportPfad.clear();
    gcSicherungPfad.clear();
    gnTageSicherung = 0;
    gcMandant.clear();
    glShellToolbar = false;
    gnShellToolbarModus = 0;
    glFensterToolbar = false;
    gnFensterToolbarModus = 0;
    gnWinWidth = gnWinHeight = gnFensterModus = 0;
    glFontAnpass = false;
    gnFontMax = 0;
    glFontBrowser = false;
    gnFontKonstant = 0;
    gcMandantPfad.clear();
    gcMandantName.clear();
    gcBasisWE.clear();
    gcNutzerNr.clear();
    gcErlaubnis.clear();
    gnFindRecNo = 0;
}
