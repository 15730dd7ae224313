/*
 * Works out a vehicle's costs and fuel use from the expense bookings and lays them out for the
 * grid. BERECHNUNGKOST walks the bookings once and fills a KfzKosten, which FILL_BBDATENKOST turns
 * into the rows of the cost overview; BERECHNUNGBENZIN walks the fuel bookings alone and returns
 * its rows directly. Both work on shared global tables, changing their order and record position,
 * and must set the index before seeking, because their loops rely on matching bookings lying next
 * to each other. The column functions have to keep the same column order as the rows.
 */
#include "analysis/vehicle/kfzkosten.h"

#include "core/benzin.h"
#include "core/haeufigkeit.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "framework/hinweisbox.h"
#include "masterdata/kfz.h"
#include "platform/rt/clock.h"
#include "platform/rt/storeddate.h"
#include "platform/rt/storednumber.h"
#include "platform/rt/numbers.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kA = QStringLiteral("A");
const QString kBetragPicture = QStringLiteral("999,999,999.99");
const QString kGanzPicture = QStringLiteral("999,999,999");

// The vehicle's master data, copied out of the table so that it no longer depends on the record
// position. In the cost pass, bookings under ug are the fuel and those under ug2 the purchase.
struct Fahrzeug {
    QString hg, ug, ug2;
    QByteArray hgBytes, ugBytes; // as stored, for comparing booking fields
    Money unBuchWert;
    double neuWert = 0, restWert = 0, kmAnfang = 0, kmEnde = 0;
    QDate zulDatum, verkDatum;
    // Stays false for a blank key, a key not found or a record with a blank HG. Both passes test
    // it before comparing bookings, since empty key bytes could otherwise match bookings that have
    // none.
    bool gefunden = false;
};

// Leaves goKfzDB in the order "KFZHGUG" and, after a successful search, on the vehicle's record.
Fahrzeug fahrzeugLesen(const QString& key)
{
    Fahrzeug f;
    table::DBSERVER& k = *goKfzDB;
    k.SETORDER(QStringLiteral("KFZHGUG"));
    // The blank test comes first, so a blank key never reaches SEEK.
    if (key.trimmed().isEmpty() || !k.SEEK(key) || k.EoF())
        return f;
    auto text = [&](table::Field name) { return k.FIELDGET(name).toString(); };
    auto zahl = [&](table::Field name) { return k.FIELDGET(name).toDouble(); };
    f.hg = text(fld::KFZDB::HG);
    f.ug = text(fld::KFZDB::UG);
    f.ug2 = text(fld::KFZDB::UG2);
    const QByteArrayView hgStored = k.fieldBytes(fld::KFZDB::HG);
    const QByteArrayView ugStored = k.fieldBytes(fld::KFZDB::UG);
    // fieldBytes gives only a view; the deep copy keeps the bytes valid for the whole pass over
    // the bookings.
    f.hgBytes = QByteArray(hgStored.data(), hgStored.size());
    f.ugBytes = QByteArray(ugStored.data(), ugStored.size());
    f.unBuchWert = k.fieldMoney(fld::KFZDB::UnBuchWert);
    f.neuWert = zahl(fld::KFZDB::NeuWert);
    f.restWert = zahl(fld::KFZDB::RestWert);
    f.kmAnfang = zahl(fld::KFZDB::KmAnfang);
    f.kmEnde = zahl(fld::KFZDB::KmEnde);
    f.zulDatum = k.FIELDGET(fld::KFZDB::ZulDatum).toDate();
    f.verkDatum = k.FIELDGET(fld::KFZDB::VerkDatum).toDate();
    f.gefunden = !f.hg.trimmed().isEmpty();
    return f;
}

// The booking fields the two passes read, looked up once.
struct Buchungsfelder {
    explicit Buchungsfelder(table::DBSERVER& ea)
        : ba(ea.FIELDPOS(fld::EADB::BA)), hg(ea.FIELDPOS(fld::EADB::HG)),
          ug(ea.FIELDPOS(fld::EADB::UG)), datum(ea.FIELDPOS(fld::EADB::Datum)),
          betrag(ea.FIELDPOS(fld::EADB::Betrag_BW)), menge(ea.FIELDPOS(fld::EADB::Menge)),
          bemerkung(ea.FIELDPOS(fld::EADB::Bemerkung))
    {
    }
    int ba, hg, ug, datum, betrag, menge, bemerkung;

    // Thousands of bookings per vehicle: fields compared and dates read as stored bytes.
    bool ausgabeIn(table::DBSERVER& ea, const Fahrzeug& v) const
    {
        // Static, so the comparison value is built once and not for each booking.
        static const QByteArray ausgabe("A");
        return !ea.EoF() && ea.fieldBytes(ba) == ausgabe && ea.fieldBytes(hg) == v.hgBytes;
    }
    QDate tag(table::DBSERVER& ea) const { return rt::storedDate(ea.fieldBytes(datum)); }
};

// Quantity and odometer texts count as the number they begin with.
double zahlIn(table::DBSERVER& ea, int position) { return rt::storedVal(ea.fieldBytes(position)); }

QString t(double x) { return rt::pictureText(x, kBetragPicture); }
QString ganz(double x) { return rt::pictureText(x, kGanzPicture); }
QString str(double x, int decimals) { return rt::formatNumber(x, decimals, false); }

struct Tankung {
    double liter = 0;
    QDate datum;
    double km = 0;
};

} // namespace

// Reads the bookings group by group: the outer loop runs once per UG, the inner one over the
// bookings of that UG. Each group becomes one cost type, fuel included, except the purchase, which
// goes into the loss of value instead. Without a vehicle or bookings the figures are still filled,
// from zeros and today's date.
KfzKosten BERECHNUNGKOST(QWidget* owner, const QString& fahrzeug)
{
    KfzKosten k;
    HINWEISBOX box(owner);
    box.TEXTZEILE(QStringLiteral("Autokosten werden berechnet..."));
    box.SHOW();

    // The order needed by the search for the cost type's name further down.
    goUGDB->SETORDER(QStringLiteral("SaUG"));
    table::DBSERVER& ea = *goEADB;
    ea.SETORDER(QStringLiteral("EABAHGUG"));
    const Fahrzeug v = fahrzeugLesen(fahrzeug);
    const QDate heute = rt::Today();

    // Both start on today's date, so without fill-ups the days between them are 0 and the
    // divisions by tankTage are bypassed.
    Tankung erste{0, heute, 0}, letzte{0, heute, 0};
    int tankungen = 0;
    double literGesamt = 0, literBisErster = 0;
    Money benzinBetrag, kaufBetrag;

    const Buchungsfelder f(ea);
    // Checked anew after each SKIP; it also covers the end of the table, so both loops stop there.
    auto inGruppe = [&] { return v.gefunden && f.ausgabeIn(ea, v); };
    if (v.gefunden && ea.SEEK(kA + v.hg) && inGruppe()) {
        k.dErsteBuchung = k.dLetzteBuchung = f.tag(ea);
        while (inGruppe()) {
            const QDate erstes = f.tag(ea);
            // Only the first booking of a group is tested for the earliest date, which counts on
            // the index running by date within a group. The latest date is tested on every
            // booking.
            if (erstes < k.dErsteBuchung)
                k.dErsteBuchung = erstes;
            const QString ug = ea.FIELDGET(f.ug).toString();
            // Taken before the inner loop moves on; afterwards the record already belongs to the
            // next group, while ug is still needed for the name.
            const QByteArray ugBytes = ea.fieldBytes(f.ug).toByteArray();
            const bool benzin = ug == v.ug;
            Money summe;
            while (inGruppe() && ea.fieldBytes(f.ug) == ugBytes) {
                const QDate datum = f.tag(ea);
                if (datum > k.dLetzteBuchung)
                    k.dLetzteBuchung = datum;
                summe += ea.fieldMoney(f.betrag);
                if (benzin) {
                    // The quantity field holds the litres and the remark field the odometer
                    // reading, cut to whole km. A remark that does not begin with a number counts
                    // as no reading.
                    const Tankung jetzt{zahlIn(ea, f.menge), datum, std::trunc(zahlIn(ea, f.bemerkung))};
                    ++tankungen;
                    literGesamt += jetzt.liter;
                    // The distance counts from the first fill-up with a reading;
                    // the fuel bought up to it was used before.
                    if (tankungen == 1 || (erste.km <= 0 && jetzt.km > 0)) {
                        erste = jetzt;
                        literBisErster = literGesamt;
                    }
                    letzte = jetzt;
                    // The running sum still has its booked sign here, because the reversal comes
                    // only after the group; the average price below therefore multiplies by -1.
                    benzinBetrag = summe;
                }
                ea.SKIP();
            }
            QString name;
            if (goUGDB->SEEK(kA + v.hg + ug))
                name = goUGDB->FIELDGET(fld::UGDB::Benennung).toString();
            if (name.trimmed().isEmpty())
                name = QStringLiteral("Sonstiges");
            // Expenses are booked as negative amounts; from here on costs are positive, and
            // refunds that outweigh them show as negative.
            summe = -summe;
            if (ug == v.ug2)
                kaufBetrag = summe;
            else
                k.aWerte << KfzKostenart{name, summe, ug};
        }
    }

    // A last fill-up without an odometer reading (or a lower one) gives no
    // distance: not known, as in the cost grid, rather than a negative one.
    const double strecke = std::max(0.0, letzte.km - erste.km);
    // Example: 40 l without a reading, 35 l at 10,000 km, 30 l at 10,500 km. The second fill-up
    // becomes erste, so literBisErster is 75 and 105 - 75 = 30 l remain for 500 km, which is 6 l
    // per 100 km.
    const double literNachErster = literGesamt - literBisErster;
    const QDate ende = v.verkDatum.isValid() ? v.verkDatum : heute;
    const qint64 tage = v.zulDatum.isValid() ? v.zulDatum.daysTo(ende) : 0;

    double zeitwert = 0;
    // A residual value entered for the vehicle takes precedence over the model.
    if (v.restWert != 0) {
        zeitwert = v.restWert;
    } else {
        // Counted as on the vehicles page: a car registered today (or without
        // a date) is worth its price less a day's loss, not nothing.
        const qint64 modellTage = zeitwertTage(v.zulDatum, ende);
        // Yearly mileage for the model, from the final reading if there is one, else from the last
        // fill-up. The latter is a whole-number division: 30,000 km in 700 days gives 15,642,
        // without the fraction. It needs modellTage to be other than 0.
        const double e = v.kmEnde == 0 ? double(qint64(letzte.km) * 365 / modellTage)
                                       : v.kmEnde * 365.0 / double(modellTage);
        zeitwert = zeitwertModell(v.neuWert, e, double(modellTage)).wert;
    }
    k.zeitwert = Money::fromDouble(zeitwert);
    const Money anschaffung = kaufBetrag + v.unBuchWert;
    // A car worth more than it cost shows no loss rather than a negative one.
    k.nWertverlust = std::max(anschaffung - k.zeitwert, Money());
    // Without a registration date, or with less than a day of use, both figures stay unset and the
    // grid shows kKeinWert. Example: a loss of 6,000 over 730 days is 3,000 a year and 250 a
    // month.
    if (tage > 0) {
        k.nWertverlustJahr = k.nWertverlust.toDouble() * 365.0 / double(tage);
        k.nWertverlustMonat = *k.nWertverlustJahr / 12.0;
    }
    k.kmAnfang = v.kmAnfang;
    k.zulDatum = v.zulDatum;
    k.verkDatum = v.verkDatum;

    const qint64 tankTage = erste.datum.daysTo(letzte.datum);
    const QString we = gcBasisWE;
    QString preis, preisEinheit;
    // With a single fill-up literNachErster is 0, so the average is given per fill-up instead of
    // per litre. Without fill-ups price and unit stay empty.
    if (literNachErster != 0 && literGesamt != 0) {
        preis = str(benzinBetrag.toDouble() / literGesamt * -1, 2);
        preisEinheit = we + QStringLiteral(" je Ltr");
    } else if (tankungen > 0) {
        preis = str(benzinBetrag.toDouble() / tankungen * -1, 2);
        preisEinheit = QStringLiteral("je Tankfüllung");
    }
    // The order is fixed: FILL_BBDATENKOST reads entry 4 (last reading) and entry 5 (distance) by
    // index. With no days between the fill-ups the distance itself stands in for the yearly and
    // daily figures, and without a distance the consumption line shows plain litres, which avoids
    // dividing by 0.
    k.aKennzahlen = {{
        {QStringLiteral("km-Stand bei Anschaffung"), str(v.kmAnfang, 0), QStringLiteral("km")},
        {QStringLiteral("erste Tankfüllung"), str(erste.liter, 1), QStringLiteral("Ltr am ") + rt::DTOC(erste.datum)},
        {QStringLiteral("bei km-Stand"), str(erste.km, 0), QStringLiteral("Km")},
        {QStringLiteral("letzte Tankfüllung"), str(letzte.liter, 1), QStringLiteral("Ltr am ") + rt::DTOC(letzte.datum)},
        {QStringLiteral("bei km-Stand"), str(letzte.km, 0), QStringLiteral("Km")},
        {QStringLiteral("gebuchte Fahrstrecke"), str(strecke, 0), QStringLiteral("Km")},
        {QStringLiteral("Fahrstrecke je Jahr"), str(tankTage == 0 ? strecke : strecke * 365.0 / double(tankTage), 0),
         QStringLiteral("Km")},
        {QStringLiteral("Fahrstrecke je Tag"), str(tankTage == 0 ? strecke : strecke / double(tankTage), 2),
         QStringLiteral("Km")},
        {QStringLiteral("Benzinverbrauch"), str(literGesamt, 1), QStringLiteral("Ltr")},
        strecke == 0 ? KfzKennzahl{QStringLiteral("Durchschnittsverbrauch"), str(literNachErster, 2),
                                   QStringLiteral("Ltr verbraucht")}
                     : KfzKennzahl{QStringLiteral("Durchschnittsverbrauch"),
                                   str(literNachErster * 100.0 / strecke, 2), QStringLiteral("Ltr  je 100 Km")},
        {QStringLiteral("Durchschnittspreis"), preis, preisEinheit},
        {QStringLiteral("Anschaffungskosten"), ganz(anschaffung.toDouble()), we},
        {QStringLiteral("Neuwert des KFZ"), ganz(v.neuWert), we + QStringLiteral(" am ") + rt::DTOC(v.zulDatum)},
        // The unrounded value: rounded once by the picture, not through cents.
        {v.verkDatum.isValid() ? QStringLiteral("Verkaufswert des KFZ") : QStringLiteral("Zeitwert des KFZ"),
         ganz(zeitwert), we + QStringLiteral(" per ") + rt::DTOC(ende)},
        {QStringLiteral("bei Km-Stand"), str(v.kmEnde != 0 ? v.kmEnde : letzte.km, 0), QStringLiteral("Km")},
    }};
    box.ENDHINWEIS();
    return k;
}

// Returns one row per fill-up in index order and a summary row at the end, which is there even
// without bookings; DATACOLUMNBV relies on it being last.
QList<QVariantList> BERECHNUNGBENZIN(const QString& fahrzeug)
{
    QList<QVariantList> daten;
    table::DBSERVER& ea = *goEADB;
    ea.SETORDER(QStringLiteral("EABAHGUG"));
    const Fahrzeug v = fahrzeugLesen(fahrzeug);
    const Buchungsfelder f(ea);
    auto tankung = [&] {
        return v.gefunden && f.ausgabeIn(ea, v) && ea.fieldBytes(f.ug) == v.ugBytes;
    };

    // This table hides the formatting function t inside this function. As used here, t[0][0] is
    // the current reading, t[0][1] to t[0][3] the ones before it, and t[4][0] the reading the
    // distances start from.
    BenzinTabelle t{};
    const bool gesucht = v.gefunden && ea.SEEK(kA + v.hg + v.ug);
    QDate erstes;
    if (gesucht && tankung()) {
        // Only prepares the table. There is no SKIP, so the loop below passes the same first
        // booking to BENZIN_FILL_ABV again.
        BENZIN_INIT_ABV(t, zahlIn(ea, f.bemerkung), zahlIn(ea, f.menge), ea.fieldMoney(f.betrag).toDouble());
        erstes = f.tag(ea);
    } else {
        BENZIN_INIT_ABV(t, 0, 0, 0);
    }

    // Declared outside the loop, so rows too early for a figure show 0.
    double tage = 0, kmTag2 = 0, kmTag3 = 0, kmTag4 = 0, kmTagAlle = 0;
    QDate vorher, zweiZurueck, dreiZurueck, datum, start;
    int anzahl = 0;
    // Fill-ups from the start on (the first with a reading): the distances
    // reach back no further than that.
    int seitStart = 0;
    while (gesucht && tankung()) {
        ++anzahl;
        BENZIN_FILL_ABV(t, zahlIn(ea, f.bemerkung), zahlIn(ea, f.menge), ea.fieldMoney(f.betrag).toDouble());
        datum = f.tag(ea);
        // The increment runs only once a starting reading exists, so start is set a single time,
        // at that fill-up.
        if (t[4][0] > 0 && ++seitStart == 1)
            start = datum;
        // Counts both end days: the 1st to the 11th is 11 days, and two fill-ups on one day give
        // 1, not a division by 0.
        auto inklusiv = [&](const QDate& von) { return double(von.daysTo(datum) + 1); };
        // Four fill-ups span three stretches. With 10,000, 10,400, 10,900 and 11,300 km on days 1,
        // 8, 15 and 21, the fourth gives 1,300 km / 21 days = 61.9 km per day.
        if (seitStart >= 4)
            kmTag4 = (t[0][0] - t[0][3]) / inklusiv(dreiZurueck);
        if (seitStart >= 3)
            kmTag3 = (t[0][0] - t[0][2]) / inklusiv(zweiZurueck);
        // Must come before the next block, which divides by tage.
        if (vorher.isValid())
            tage = inklusiv(vorher);
        if (seitStart >= 2) {
            kmTag2 = (t[0][0] - t[0][1]) / tage;
            kmTagAlle = (t[0][0] - t[4][0]) / inklusiv(start);
        }
        const double strecke = seitStart >= 2 ? t[0][0] - t[0][1] : 0.0;
        // Shifted only after the figures are worked out, and oldest first; in another order a date
        // would be overwritten before it is passed on.
        dreiZurueck = zweiZurueck;
        zweiZurueck = vorher;
        vorher = datum;
        // The cells follow the columns of FILLCOLUMNBENZIN, and DATACOLUMNBV picks them by
        // position, so a change of order has to be made in all three places.
        daten << QVariantList{rt::DTOC(datum), t[1][1], t[2][1], t[2][2], t[0][0],  strecke,  tage, kmTag2,
                              kmTag3,          kmTag4,  kmTagAlle, t[3][1], t[3][2], t[3][3], t[3][0]};
        ea.SKIP();
    }

    const double alleTage = anzahl > 0 ? double(erstes.daysTo(datum) + 1) : 1.0;
    // Spread over the days since the first reading, as the distance starts there; without a
    // reading the distance is measured against the whole log.
    const double kmJeTag = (t[0][0] - t[4][0]) / (start.isValid() ? double(start.daysTo(datum) + 1) : alleTage);
    const double preis = t[1][0] > 0 ? t[2][0] / t[1][0] : 0.0;
    // Whole days only: 31 days and 4 fill-ups give 7.
    const double mittelTage = anzahl > 0 ? double(qint64(alleTage) / anzahl) : alleTage;
    const QString leer;
    daten << QVariantList{QStringLiteral("Summe/Mittel"), t[1][0], t[2][0], preis, leer, t[0][0] - t[4][0],
                          mittelTage, leer, leer, leer, kmJeTag, leer, leer, leer, t[3][0]};
    // Leaves the shared booking table in date order for whoever uses it next.
    ea.SETORDER(QStringLiteral("EADatum"));
    return daten;
}

// The third column has no caption because it holds mixed text: currency, periods and the units of
// the key figures.
analysis::Spalten FILLCOLUMNKOST()
{
    using analysis::Ausrichtung;
    return {
        {QStringLiteral("Kostenart"), 24},
        {QStringLiteral("Betrag"), 12, Ausrichtung::Rechts},
        {QString(), 26},
        {QStringLiteral("je Monat"), 10, Ausrichtung::Rechts},
        {QStringLiteral("je Jahr"), 10, Ausrichtung::Rechts},
        {QStringLiteral("je 100 km"), 10, Ausrichtung::Rechts},
    };
}

// The date comes first, followed by 14 numeric columns, matching the 15 cells of each row from
// BERECHNUNGBENZIN.
analysis::Spalten FILLCOLUMNBENZIN()
{
    struct S {
        const char* caption;
        int width, decimals;
    } const spalten[] = {{"Menge", 8, 1},         {"Betrag", 10, 2},       {"je Liter", 9, 2},
                         {"km-Stand", 10, 0},     {"Strecke", 8, 0},       {"Tage", 9, 0},
                         {"km/Tag-2x", 9, 2},     {"km/Tag-3x", 9, 2},     {"km/Tag-4x", 9, 2},
                         {"km/Tag-alle", 12, 2},  {"Ltr/100km-2x", 12, 2}, {"Ltr/100km-3x", 12, 2},
                         {"Ltr/100km-4x", 12, 2}, {"Ltr/100-alle", 12, 3}};
    analysis::Spalten out{{QStringLiteral("Datum"), 12}};
    for (const S& s : spalten)
        out << analysis::Spalte{QString::fromUtf8(s.caption), s.width, analysis::Ausrichtung::Keine,
                                QStringLiteral("N"), s.decimals};
    return out;
}

// Builds the rows from top to bottom: cost types, their sum, loss of value, grand total, then the
// key figures. DATABAR2 recognises sum and loss rows by "Summe" and "Wertverlust" in the first
// cell, so these labels are more than display text.
QList<QVariantList> FILL_BBDATENKOST(const KfzKosten& k)
{
    QList<QVariantList> daten;
    const QString we = gcBasisWE;
    const QString leer;
    // Read back from the formatted key figures, so the distance here is the rounded one that the
    // grid shows.
    const double km = rt::Val(k.aKennzahlen[5].wert);
    const double kmLetzter = rt::Val(k.aKennzahlen[4].wert);
    // Without bookings 1 is used, which keeps the divisions by monate defined.
    const int monate = k.dErsteBuchung.isValid() ? ANZAHLMONAT(k.dErsteBuchung, k.dLetzteBuchung) : 1;
    auto je100 = [&](double x) { return km > 0 ? t(x * 100.0 / km) : kKeinWert; };
    auto strich = [&] {
        daten << QVariantList{QString(43, QLatin1Char('-')), QString(23, QLatin1Char('-')),
                              QString(43, QLatin1Char('-')), QString(20, QLatin1Char('-')),
                              QString(20, QLatin1Char('-')), QString(20, QLatin1Char('-'))};
    };

    double summe = 0;
    for (const KfzKostenart& a : k.aWerte) {
        const double x = a.summe.toDouble();
        summe += x;
        // Example: 600 in 6 months over 500 km gives 100 a month, 1,200 a year and 120 per 100 km.
        daten << QVariantList{a.name, t(x), we, t(x / monate), t(x * 12 / monate), je100(x)};
    }
    strich();
    daten << QVariantList{QStringLiteral("Summe der Kosten"), t(summe), we, t(summe / monate),
                          t(summe * 12 / monate), je100(summe)};
    daten << QVariantList{QStringLiteral("Zeitraum Buchungen"), leer,
                          rt::DTOC(k.dErsteBuchung) + QStringLiteral(" bis ") + rt::DTOC(k.dLetzteBuchung), leer,
                          leer, leer};

    const double verlust = k.nWertverlust.toDouble();
    const double strecke = kmLetzter - k.kmAnfang;
    // A plain value beside its flag: g++ 12 takes a local std::optional
    // read under its own check for a read of an unset value. A last reading
    // not above the one at purchase gives no distance to spread the loss on.
    const bool mitVerlust100 = km > 0 && kmLetzter != 0 && strecke > 0;
    // Spread over the km since purchase, not over the distance between fill-ups: a loss of 6,000
    // from 10,000 to 40,000 km is 20 per 100 km.
    const double verlust100 = mitVerlust100 ? verlust * 100.0 / strecke : 0;
    auto oder = [](const std::optional<double>& x) { return x ? t(*x) : kKeinWert; };
    daten << QVariantList{QStringLiteral("Wertverlust"), t(verlust), we, oder(k.nWertverlustMonat),
                          oder(k.nWertverlustJahr), mitVerlust100 ? t(verlust100) : kKeinWert};
    daten << QVariantList{QStringLiteral("Nutzungsdauer Fahrzeug"), leer,
                          rt::DTOC(k.zulDatum) + QStringLiteral(" bis ") +
                              rt::DTOC(k.verkDatum.isValid() ? k.verkDatum : k.dLetzteBuchung),
                          leer, leer, leer};
    strich();
    // Figures missing for the loss count as 0, so the total then holds the running costs alone.
    daten << QVariantList{QStringLiteral("Gesamt Summe"),
                          t(summe + verlust),
                          leer,
                          t(summe / monate + k.nWertverlustMonat.value_or(0)),
                          t(summe * 12 / monate + k.nWertverlustJahr.value_or(0)),
                          km > 0 ? t(summe * 100.0 / km + verlust100) : kKeinWert};
    strich();
    daten << QVariantList{leer, leer, leer, leer, leer, leer};
    // The key figures use the first three columns; their yearly cell stays empty, which keeps them
    // out of the cost charts.
    for (const KfzKennzahl& z : k.aKennzahlen)
        daten << QVariantList{z.label, z.wert, z.einheit, leer, leer, leer};
    return daten;
}
