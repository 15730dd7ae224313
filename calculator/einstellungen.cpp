/*
 * Keeps each page's four numbers and its payment timing in an ini section of its own. One key
 * table per page drives both directions: leseSeite turns the entries into field texts and the
 * three public savers turn numbers into entries through save. The tables, the value lists and the
 * decimals are matched by position alone.
 */
#include "calculator/einstellungen.h"

#include "framework/inifilespec.h"

namespace calc {

namespace {

enum class Feld { Kapital, Zinssatz, Laufzeit, Rate, Rest };

// Row i belongs to werte[i] and stellen[i] in save, so reordering a table means reordering its
// saver's lists too. Each table needs exactly four rows, the count both loops run to.
struct Schluessel {
    const char* key;
    Feld feld;
    const char* vorgabe; // written as it stands: a whole number with a point reads alike everywhere
};

// Keys in reading and saving order.
const Schluessel kSparen[] = {
    {"Zins", Feld::Zinssatz, "5.00"},
    {"Dauer", Feld::Laufzeit, "10"},
    {"Rate", Feld::Rate, "100.00"},
    {"Anfang", Feld::Rest, "0.00"},
};
const Schluessel kBankrente[] = {
    {"Anfangskapital", Feld::Kapital, "50000.00"},
    {"Zins", Feld::Zinssatz, "5.00"},
    {"Dauer", Feld::Laufzeit, "10"},
    {"Rate", Feld::Rate, "0.00"},
};
const Schluessel kKredit[] = {
    {"Kredit", Feld::Kapital, "50000.00"},
    {"Zins", Feld::Zinssatz, "6.00"},
    {"Dauer", Feld::Laufzeit, "10"},
    {"Restschuld", Feld::Rest, "0.00"},
};

const Schluessel* schluessel(Seite seite)
{
    switch (seite) {
    case Seite::Sparen: return kSparen;
    case Seite::Bankrente: return kBankrente;
    case Seite::Kredit: return kKredit;
    }
    return kSparen;
}

// Returns a reference into t, so the caller assigns straight to the member. Rest leaves the switch
// and shares the final return.
QString& feldText(SeitenTexte& t, Feld feld)
{
    switch (feld) {
    case Feld::Kapital: return t.kapital;
    case Feld::Zinssatz: return t.zinssatz;
    case Feld::Laufzeit: return t.laufzeit;
    case Feld::Rate: return t.rate;
    case Feld::Rest: break;
    }
    return t.rest;
}

const QString kZahlung = QStringLiteral("Zahlung");

// The section's four numbers with their decimals, then the timing word.
void save(INIFILESPEC& ini, Seite seite, const double (&werte)[4], const int (&stellen)[4], Zahlung zahlung)
{
    const QString section = iniSection(seite);
    const Schluessel* keys = schluessel(seite);
    // One write: a crash never leaves values of two saves side by side.
    QList<QPair<QString, QString>> entries;
    for (int i = 0; i < 4; ++i)
        entries.append({QString::fromLatin1(keys[i].key), zahlText(werte[i], stellen[i])});
    entries.append({kZahlung, zahlungsWort(zahlung)});
    ini.WRITESTRINGS(section, entries);
}

} // namespace

// A missing or empty entry gets its default, which is also written back: without a Zins entry the
// loan page reads 6.00 and the file then holds it. The one member of t that has no key in the
// page's table is not set here.
SeitenTexte leseSeite(INIFILESPEC& ini, Seite seite)
{
    SeitenTexte t;
    const QString section = iniSection(seite);
    const Schluessel* keys = schluessel(seite);
    for (int i = 0; i < 4; ++i) {
        const QString key = QString::fromLatin1(keys[i].key);
        QString value = ini.GETSTRING(section, key);
        if (value.isEmpty()) {
            value = QString::fromLatin1(keys[i].vorgabe);
            ini.WRITESTRING(section, key, value);
        }
        feldText(t, keys[i].feld) = value;
    }
    return t;
}

QString leseZahlungsWort(INIFILESPEC& ini, Seite seite)
{
    return ini.GETSTRING(iniSection(seite), kZahlung);
}

void saveSparen(INIFILESPEC& ini, double zins, double dauer, double rate, double anfang, Zahlung zahlung)
{
    // The second list gives the decimals: the term is kept with three here, but with two in the
    // other savers.
    save(ini, Seite::Sparen, {zins, dauer, rate, anfang}, {3, 3, 2, 2}, zahlung);
}

void saveBankrente(INIFILESPEC& ini, double kapital, double zins, double dauer, double rate, Zahlung zahlung)
{
    save(ini, Seite::Bankrente, {kapital, zins, dauer, rate}, {2, 3, 2, 2}, zahlung);
}

void saveKredit(INIFILESPEC& ini, double kredit, double zins, double dauer, double rest, Zahlung zahlung)
{
    save(ini, Seite::Kredit, {kredit, zins, dauer, rest}, {2, 3, 2, 2}, zahlung);
}

} // namespace calc
