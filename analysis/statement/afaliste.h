#pragma once
// The list of depreciable purchases and inventory objects still held at the
// end of a year: bookings with a useful life but no inventory object and the
// inventory objects, with sums per sub-group, per main group and overall,
// shown as the list "Abschreibung" (what is depreciated in the year) or
// "Inventarliste" (everything still held).
#include "analysis/spalten.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

class QWidget;

struct AfaZeile {
    enum class Art { Buchung, Objekt, SummeUG, SummeHG, Gesamt };
    Art art = Art::Buchung;
    double gesamtKosten = 0; // sum rows: cost of every listed purchase
    QString name;
    QDate datum;
    int nd = 0;
    double kosten = 0;       // sum rows: only the purchases in their period
    double abschreibung = 0; // of the year
    double restwert = 0;     // at the end of the year
    QString konto;           // "A" + main group + sub-group, as far as known
    QString ka;              // account kind of the row
    quint32 recno = 0;       // booking rows
    QString invNr;           // object rows
    int nr = 0;              // order of creation, from 1
    QString sortKey;

    bool istSumme() const { return art != Art::Buchung && art != Art::Objekt; }
};

struct AfaAuswahl {
    int jahr = 0;
    QString ka;        // "F" or "H"
};

// Walks the expense groups of the kind by name, their sub-groups, bookings
// and objects under a cancellable progress dialog owned by `owner`; a cancel
// keeps what was computed and says so in a box.
QList<AfaZeile> BERECHNE_AFAJ1(QWidget* owner, const AfaAuswahl& auswahl);

// The grid's columns; `jahrText` is the year as the year box shows it.
analysis::Spalten FILLCOLUMNSAFA(const QString& jahrText, bool nachkomma);

struct AfaAnzeige {
    QString listenArt;    // "A" or "I"
    QString ka;
    bool mitUG = false;   // "mit UG" rather than "nur HG"
    QString picture;      // the grid's number picture
};

// The grid rows of a computed list.
QList<QVariantList> FILLBBDATENAFA(const QList<AfaZeile>& liste, const AfaAnzeige& anzeige);
