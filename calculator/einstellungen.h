#pragma once
// The calculation pages' sections of "Talvero.INI": "Sparen", "Bankrente"
// and "Kredit", each with four numbers and the payment timing "Zahlung".
// Numbers are written with the run time's decimal separator and no
// thousands separator.
#include "calculator/anzeige.h"

#include <QString>

class INIFILESPEC;

namespace calc {

// The field texts of a page as the INI file gives them; the field a page
// does not store stays empty.
struct SeitenTexte {
    QString kapital;   // SE_KAPITAL
    QString zinssatz;  // SE_ZINSSATZ
    QString laufzeit;  // SE_LAUFZEIT
    QString rate;      // SE_RATE
    QString rest;      // SE_RESTSCHULD
};

// Reads the page's four keys in the page's order; an empty or missing key
// gets its default written back and used. The texts stay as they stand.
SeitenTexte leseSeite(INIFILESPEC& ini, Seite seite);

// The stored timing word of the page's section.
QString leseZahlungsWort(INIFILESPEC& ini, Seite seite);

// The save methods: four numbers in their key order, then "Zahlung".
void saveSparen(INIFILESPEC& ini, double zins, double dauer, double rate, double anfang, Zahlung zahlung);
void saveBankrente(INIFILESPEC& ini, double kapital, double zins, double dauer, double rate, Zahlung zahlung);
void saveKredit(INIFILESPEC& ini, double kredit, double zins, double dauer, double rest, Zahlung zahlung);

} // namespace calc
