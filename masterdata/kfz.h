#pragma once
// The vehicles page without its widgets: saving, adding (with a copy of the
// expense group another vehicle holds), changing and deleting a vehicle, the
// order of the two date pickers and the estimated current value.
#include "masterdata/stammhelfer.h"
#include "masterdata/zuordnung.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <optional>

class QWidget;

struct KfzEntwurf {
    QString benennung;  // SE_BENENNUNG
    QString hg;         // CB_HG
    QString ug;         // CB_UG (fuel)
    QString ug2;        // CB_ANSCHAFFUNG
    QString kfzNr;      // SE_KFZ_NR
    QString unBuchWert; // SE_UNBUCHWERT
    QString neuWert;    // SE_NEUWERT
    QString kmAnfang;   // SE_KMANFANG
    QString restWert;   // SE_RESTWERT
    QString kmEnde;     // SE_KMENDE
    QDate zulDatum;     // DP_ZULDATUM
    QDate verkDatum;    // DP_VERKDATUM (sale date, or the date of the estimate)
    bool verkauft = false; // CHB_VERKAUF
};

// The estimate of an unsold vehicle's current value.
struct Zeitwert {
    qint64 t = 1;     // days from registration to the estimate, at least 1
    qint64 km = 0;    // odometer reading used
    qint64 e = 0;     // yearly distance
    double f = 0.5;   // factor
    double wert = 0;  // value, rounded to cents
    QString restWert; // what SE_RESTWERT shows ("12499,03")
    QString kmEnde;   // what SE_KMENDE shows
};

// The time-value model of a vehicle: its factor from the yearly distance
// (0.5 without one, at most 0.55) and its value after that many days of use,
// never below 0, unrounded. Each caller decides the distance and the days.
struct ZeitwertModell {
    double f = 0.5;
    double wert = 0;
};
ZeitwertModell zeitwertModell(double neuWert, double kmJeJahr, double tage);
// The days of use the model counts from registration to the end date: at
// least 1, also without a registration date or with one after the end.
qint64 zeitwertTage(const QDate& zulassung, const QDate& ende);

class KfzService : public md::StammService {
public:
    explicit KfzService(QWidget* owner = nullptr) : StammService(owner) {}

    KfzEntwurf entwurf;
    std::uint32_t auswahl = 0; // record of the list's current row, 0 when empty

    // The vehicle list: nine columns, the record number last.
    QList<QVariantList> aDaten;
    void FILL_BBDATEN();
    // The vehicle list for the array list report: every column, landscape.
    ArrayDruck FILEREPORT() const;

    bool SAVEKFZDAT(std::uint32_t recno);
    std::optional<std::uint32_t> PB_NEUKFZ();
    std::optional<std::uint32_t> PB_ANDERSKFZ();
    bool PB_DELETEKFZ();
    // Empty, or why no copy of an expense group can be named `name`.
    QString HGNEUTEST(const QString& name);
    // Copies expense group `vorlage` for the vehicle `name`; answers the new
    // group number. Empty when refused: the caller holds the commits of the
    // groups and accounts and drops what was written.
    QString HGNEU(const QString& name, const QString& vorlage);

    // A date picker changed: puts the pickers one day apart when the sale
    // date lies before the registration and says so.
    void DATETIMESELECTIONCHANGED(bool zulassungGeaendert);

    // The value from the new price, the two dates and the odometer reading;
    // a reading of 0 takes the leading number of the remark of the latest
    // fuel booking of group hg/ug.
    static Zeitwert BERECHNEZEITWERT(double neuWert, const QDate& zulassung, const QDate& schaetzung, qint64 kmFeld,
                                     const QString& hg, const QString& ug);
    // The pure part: value from price, dates and reading.
    static Zeitwert zeitwert(double neuWert, const QDate& zulassung, const QDate& schaetzung, qint64 km);
    static qint64 kmAusTankbuchungen(const QString& hg, const QString& ug);

private:
    QString pruefeZahlen() const;
};
