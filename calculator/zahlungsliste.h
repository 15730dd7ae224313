#pragma once
// The payment lists of the three calculation pages as pure functions: the
// columns for a timing, and the rows of eight values a schedule gives,
// with the results the page writes into its fields. The page shows them in
// its list view; nothing here touches a widget or the INI file.
#include "calculator/anzeige.h"
#include "calculator/finanzmathe.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace calc {

// {name symbol, width in characters, caption, alignment 0 left / 1 right}.
struct ListenSpalte {
    QString name;
    int width = 0;
    QString caption;
    int alignment = 0;
};

// One row: the year, the month label (empty: no month cell) and six
// amounts in the order of the page's FILL_LVIZEILE arguments.
struct ListenZeile {
    int jahr = 0;
    QString monat;
    double werte[6] = {};
    bool ohneRate = false; // savings, one-off: the payment cell stays empty after year 1
};

struct Zahlungsliste {
    QList<ListenZeile> zeilen;
    // A term below 0 or above 100 years builds nothing; the page leaves its fields alone.
    bool gueltig = true;
    double ende = 0;        // bank: capital left; loan: rest debt; savings: end capital
    double zinsen = 0;      // total interest
    double zinseszins = 0;  // compound interest (bank, savings)
    double tilgung = 0;     // initial repayment in percent (loan)
};

QList<ListenSpalte> spaltenBankrente(Zahlung zahlung);
QList<ListenSpalte> spaltenKredit(Zahlung zahlung);
QList<ListenSpalte> spaltenSparen(Zahlung zahlung);
QList<ListenSpalte> spalten(Seite seite, Zahlung zahlung);

// The value names of a page's eight row values, for its columns.
QStringList zeilenSpalten(Seite seite);

// The cell texts of a row by column name: the year as a whole number, the
// month label, the amounts through the amount picture.
QList<QPair<QString, QString>> zellen(Seite seite, const ListenZeile& zeile);

// Withdrawal plan: start capital K, rate p, term D, payment R.
Zahlungsliste listeBankrente(Zahlung zahlung, double K, double p, double D, double R, bool nurJahr);
// Annuity loan: loan K, rate p, term D, instalment R.
Zahlungsliste listeKredit(Zahlung zahlung, double K, double p, double D, double R, bool nurJahr);
// Savings plan: start capital A, payment R, rate p, term D.
Zahlungsliste listeSparen(Zahlung zahlung, double A, double R, double p, double D, bool nurJahr);

// The savings schedule's end capital without rows (the reconciliations').
double sparEndkapital(Zahlung zahlung, double A, double R, double p, double D);

// Whether a list is built for this term.
bool laufzeitGueltig(double D);

} // namespace calc
