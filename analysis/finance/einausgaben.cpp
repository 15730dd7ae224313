/*
 * Adds up the bookings per finance account, by month of one year or by year of a range, and turns
 * the result into grid tables. Both computations hand laufe() a callback that collects the amounts
 * of one account; laufe() walks groups and accounts, calls it and adds subtotals and totals. The
 * resulting AeListe is kept apart from its display, so the two FILL functions can filter and
 * format it again without reading bookings. The computations move the shared servers goEADB,
 * goFinHGDB and goFinUGDB and change their order without restoring either, so a caller must not
 * rely on their position afterwards.
 */
#include "analysis/finance/einausgaben.h"

#include "analysis/abbruch.h"
#include "analysis/buchungenjekonto.h"
#include "analysis/category/categorytables.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/dlgprogress.h"
#include "framework/hinweisbox.h"
#include "platform/rt/dates.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace analysis::finance {

namespace {

const QString kAusgaben = QStringLiteral("A");
const QString kEinnahmen = QStringLiteral("E");

// Field positions of the bookings, looked up once per computation.
struct BuchungsFelder {
    int ba, kto, datum, betragBW;
    explicit BuchungsFelder(table::DBSERVER& s)
        : ba(s.FIELDPOS(fld::EADB::BA)), kto(s.FIELDPOS(fld::EADB::KTO)),
          datum(s.FIELDPOS(fld::EADB::Datum)), betragBW(s.FIELDPOS(fld::EADB::Betrag_BW))
    {
    }
};

// The latest booking in date order; goEADB is left on it.
QDate letzteBuchung()
{
    // This leaves goEADB in date order. The divisor is therefore worked out before laufe(), which
    // sets the account order that the pass needs.
    goEADB->SETORDER(QStringLiteral("EADatum"));
    if (!goEADB->GOBOTTOM() || goEADB->EoF())
        return {};
    return goEADB->FIELDGET(fld::EADB::Datum).toDate();
}

// A booking of the computation over years: its date as stored, its
// base-currency amount, the year of the date and its record number.
struct JahresBuchung {
    std::uint64_t datum = 0;
    qint64 cent = 0;
    int jahr = 0;
    std::uint32_t satz = 0;
};

// "YYYYMMDD" of the current booking, straight from the record.
QByteArrayView dtos(table::DBSERVER& s, int pos) { return s.fieldBytes(pos); }

// Reads n characters from position from: "20240315" with 4 and 2 gives 3. The caller has to
// provide at least from + n bytes.
int zahl(QByteArrayView v, int from, int n)
{
    // Digits are read here; anything else as QByteArray::toInt reads it.
    const QByteArrayView z(v.data() + from, n);
    int wert = 0;
    for (const char c : z) {
        if (c < '0' || c > '9')
            return z.toByteArray().toInt();
        wert = wert * 10 + (c - '0');
    }
    return wert;
}

// Dates written as YYYYMMDD sort as bytes just as they do as dates, so no conversion is needed.
// The last day itself still counts, and a value of another length does not.
bool nichtNach(QByteArrayView datum, const QByteArray& bis)
{
    return datum.size() == bis.size() && std::memcmp(datum.data(), bis.data(), size_t(bis.size())) <= 0;
}

// One pass over both kinds, every group in number order and its accounts in
// number order. `konto` fills the amounts of one account row (answers
// false when the pass is to stop after this account); `mitKonten` tells
// whether a group without account rows still gets its subtotal.
struct Lauf {
    int n = 0;            // amounts per row
    double divisor = 1;
    // The yearly computation sets this, so a group without account rows still gets a subtotal of
    // zeros. The monthly one leaves it off and skips such a group.
    bool leereGruppen = false;
    // Appends the account's row when it has bookings; false stops the pass.
    std::function<bool(const QString& kind, const QString& kto, const QString& name, QList<AeZeile>& zeilen)> konto;
    // Set by laufe() once konto answers false. The group and the kind in progress still get their
    // sums, and the remaining groups and the other kind are left out.
    bool gestoppt = false;
};

// Starts the sum from zero, so it can run again on the same row. Both divisor functions return at
// least 1, which rules out a division by zero.
void mittel(AeZeile& z, double divisor)
{
    z.summe = Money();
    for (const Money m : z.werte)
        z.summe += m;
    z.mittel = z.summe.toDouble() / divisor;
}

// Adds column by column and leaves summe and mittel alone; mittel() has to follow once all rows
// are added.
void summiere(AeZeile& ziel, const AeZeile& quelle)
{
    for (int i = 0; i < ziel.werte.size() && i < quelle.werte.size(); ++i)
        ziel.werte[i] += quelle.werte.at(i);
}

// Produces, for expenses and then for income, the account rows of a group, its "S" row, and after
// the last group the "G" row of the kind. The callback may append one row or none, and signs, sums
// and averages are settled here for both computations.
QList<AeZeile> laufe(Lauf& lauf)
{
    QList<AeZeile> zeilen;
    if (!goFinHGDB || !goFinUGDB || !goEADB)
        return zeilen;
    goFinHGDB->SETORDER(QStringLiteral("FinHG"));
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    goEADB->SETORDER(QStringLiteral("EABAKTO"));
    if (goFinHGDB->GOTOP(), goFinHGDB->EoF())
        return zeilen; // no groups: no rows, not even the totals
    const int ghg = goFinHGDB->FIELDPOS(fld::FinHG::HG);
    const int gname = goFinHGDB->FIELDPOS(fld::FinHG::Benennung);
    const int uhg = goFinUGDB->FIELDPOS(fld::FinUG::HG);
    const int uug = goFinUGDB->FIELDPOS(fld::FinUG::UG);
    const int uname = goFinUGDB->FIELDPOS(fld::FinUG::Benennung);

    for (const QString& kind : {kAusgaben, kEinnahmen}) {
        QList<int> gruppenZeilen;
        for (goFinHGDB->GOTOP(); !goFinHGDB->EoF() && !lauf.gestoppt; goFinHGDB->SKIP()) {
            const QString hg = goFinHGDB->FIELDGET(ghg).toString();
            // Index of the group's first row; everything from here to the end of the list belongs
            // to this group until its subtotal is appended.
            const int erste = zeilen.size();
            const bool konten = goFinUGDB->SEEK(hg);
            for (; konten && !goFinUGDB->EoF() && goFinUGDB->FIELDGET(uhg).toString() == hg; goFinUGDB->SKIP()) {
                const QString kto = hg + goFinUGDB->FIELDGET(uug).toString();
                const bool weiter =
                    lauf.konto(kind, kto, rt::Trim(goFinUGDB->FIELDGET(uname).toString()), zeilen);
                // An account without bookings appends nothing, and the last row then belongs to an
                // earlier account. The comparison of the keys keeps that row from having its sign
                // turned a second time.
                if (zeilen.size() > erste && zeilen.last().key == kind + kto) {
                    AeZeile& z = zeilen.last();
                    // Expenses are shown with the opposite sign, so a booked -50 becomes 50. This
                    // comes before mittel(), so that the sum, the average and the later subtotals
                    // follow the turned amounts.
                    if (kind == kAusgaben)
                        for (Money& m : z.werte)
                            m = -m;
                    mittel(z, lauf.divisor);
                }
                // Tested after the row was finished, so the account at which the pass stops is
                // still complete in itself and goes into the subtotal.
                if (!weiter) {
                    lauf.gestoppt = true;
                    break;
                }
            }
            if (zeilen.size() == erste && !lauf.leereGruppen)
                continue;
            AeZeile s{QStringLiteral("S"), kind + hg,
                      QStringLiteral("Summe ") + rt::Trim(goFinHGDB->FIELDGET(gname).toString()), 0, {},
                      QList<Money>(lauf.n)};
            for (int i = erste; i < zeilen.size(); ++i)
                summiere(s, zeilen.at(i));
            mittel(s, lauf.divisor);
            // The size before appending is the index the subtotal is about to get. Indexes stay
            // valid while the list grows.
            gruppenZeilen << zeilen.size();
            zeilen << s;
        }
        AeZeile g{QStringLiteral("G"), kind,
                  kind == kAusgaben ? QStringLiteral("Summe Ausgaben") : QStringLiteral("Summe Einnahmen"), 0, {},
                  QList<Money>(lauf.n)};
        // Adds the subtotals alone; adding the account rows as well would count each amount twice.
        for (int i : gruppenZeilen)
            summiere(g, zeilen.at(i));
        mittel(g, lauf.divisor);
        zeilen << g;
        if (lauf.gestoppt)
            break;
    }
    return zeilen;
}

// Keeps the rows whose key starts with the kind letter and the chosen group. "A" with group "02"
// keeps "A02" and its accounts but drops the total, whose key is just "A"; without a group the
// total stays. Rows whose sum is zero are dropped, even if their single amounts are not zero.
Tabelle tabelle(const AeListe& liste, const FinanzWahl& wahl, Spalten spalten, int n)
{
    Tabelle t;
    t.spalten = std::move(spalten);
    const QString picture = zahlPicture(wahl.nachkomma);
    const QString prefix = wahl.listenart.left(1) + wahl.gruppe;
    for (const AeZeile& z : liste.zeilen) {
        if (z.summe.isZero() || !z.key.startsWith(prefix))
            continue;
        QStringList zeile{z.name};
        // Columns beyond the row's amounts are filled with zero, so that sum and average stay in
        // their own columns.
        for (int i = 0; i < n; ++i)
            zeile << zahlText(i < z.werte.size() ? z.werte.at(i) : Money(), picture);
        zeile << zahlText(z.summe, picture) << zahlText(z.mittel, picture);
        t.daten << textRow(zeile);
        t.konten << z.key;
        if (z.typ == QLatin1String("S")) {
            // The blank row sets off the next group. It gets an empty key because konten must have
            // one entry per row of daten.
            t.daten << blankRow(t.spalten.size());
            t.konten << QString();
        }
    }
    return t;
}

} // namespace

// Averages over completed months. A last booking on 15 May gives 4, one on 31 May gives 5, and one
// on 10 January gives 0, raised to 1. If the last booking lies in another year, or there is none,
// the year counts as 12 months.
int monatsDivisor(int jahr, const QDate& letzteBuchung)
{
    if (!letzteBuchung.isValid() || letzteBuchung.year() != jahr)
        return 12;
    const int voll = letzteBuchung.month() - 1 + (letzteBuchung.day() == letzteBuchung.daysInMonth() ? 1 : 0);
    return std::max(1, voll);
}

// Counts the last year by its months so far. From 2020 to 2024 with a last booking in June 2024
// the result is 4 + 6/12 = 4.5; from 2020 to 2023 it is 4 whole years. The limits are 1 and the 20
// year columns a row can have.
double jahresDivisor(int ab, int bis, const QDate& letzteBuchung)
{
    const int letztesJahr = letzteBuchung.isValid() ? letzteBuchung.year() : 0;
    const double d = bis < letztesJahr ? double(bis - ab + 1) : double(bis - ab) + letzteBuchung.month() / 12.0;
    return std::clamp(d, 1.0, 20.0);
}

AeListe BERECHNUNGAEMONAT(const FinanzWahl& wahl, QWidget* owner)
{
    HINWEISBOX box(owner);
    box.SHOW();
    box.TEXTZEILE(QStringLiteral("Berechnung Monatswerte..."));

    AeListe liste;
    liste.jahr = wahl.jahr;
    if (!goEADB) {
        box.ENDHINWEIS();
        return liste;
    }
    Lauf lauf;
    lauf.n = 12;
    lauf.divisor = monatsDivisor(wahl.jahr, letzteBuchung());
    const BuchungsFelder f(*goEADB);
    const QString von = rt::DTOS(QDate(wahl.jahr, 1, 1));
    const QByteArray bis = rt::DTOS(QDate(wahl.jahr, 12, 31)).toLatin1();
    lauf.konto = [&](const QString& kind, const QString& kto, const QString& name, QList<AeZeile>& zeilen) {
        const QByteArray ba = kind.toLatin1();
        const QByteArray konto = kto.toLatin1();
        // The key is kind, account and date, so the bookings of an account lie together in date
        // order from 1 January on. The record reached may belong to another account, which
        // gehoert() checks before anything is added.
        goEADB->SEEK(kind + kto + von, true);
        auto gehoert = [&] {
            return !goEADB->EoF() && goEADB->fieldBytes(f.ba) == ba && goEADB->fieldBytes(f.kto) == konto &&
                   nichtNach(dtos(*goEADB, f.datum), bis);
        };
        if (!gehoert())
            return true;
        AeZeile z{kind, kind + kto, name, 0, {}, QList<Money>(12)};
        // Characters 4 and 5 of the date are the month: "20240315" gives 3 and so index 2. The
        // walk ends at the first record of another account or after 31 December.
        for (; gehoert(); goEADB->SKIP())
            z.werte[zahl(dtos(*goEADB, f.datum), 4, 2) - 1] += goEADB->fieldMoney(f.betragBW);
        zeilen << z;
        return true;
    };
    liste.zeilen = laufe(lauf);
    box.ENDHINWEIS();
    return liste;
}

AeListe BERECHNUNGAEJAHR(const FinanzWahl& wahl, QWidget* owner)
{
    AeListe liste;
    liste.abJahr = wahl.abJahr;
    liste.bisJahr = wahl.bisJahr;
    if (!goEADB)
        return liste;
    Lauf lauf;
    // One column per year: 2020 to 2024 gives 5. A range that ends before it starts gives no
    // columns, and more than 20 years are cut to 20.
    lauf.n = std::clamp(wahl.bisJahr - wahl.abJahr + 1, 0, 20);
    lauf.divisor = jahresDivisor(wahl.abJahr, wahl.bisJahr, letzteBuchung());
    lauf.leereGruppen = true;

    DLGPROGRESS progress(owner);
    progress.CAPTION(QStringLiteral("Berechnung Jahreswerte..."));
    progress.CANCEL(true);
    progress.COUNT(goEADB->LASTREC());
    progress.SHOW(3);
    progress.UPDATETEXT(QStringLiteral("Bitte warten ..."));

    // The bookings by account as the order "EABAKTO" has them (none without
    // that index: a seek there finds no account).
    std::optional<BuchungenJeKonto<JahresBuchung>> buchungen;
    if (goEADB->SETORDER(QStringLiteral("EABAKTO"))) {
        const table::FieldDef datum = category::fieldDef(*goEADB, fld::EADB::Datum);
        const table::FieldDef betrag = category::fieldDef(*goEADB, fld::EADB::Betrag_BW);
        // Reads the bookings once and groups them by kind and account, so the pass looks each
        // account up in memory instead of seeking in the file.
        buchungen.emplace(*goEADB, std::initializer_list<table::Field>{fld::EADB::BA, fld::EADB::KTO}, nullptr,
                          [&](std::uint32_t satz, const char* p) {
                              const QByteArrayView d(p + datum.offset, datum.width);
                              return JahresBuchung{BuchungenJeKonto<JahresBuchung>::datumsSchluessel(d.data()),
                                                   table::decodeCents(betrag, p), zahl(d, 0, 4), satz};
                          },
                          [&] { progress.UPDATEBAR(0); });
    }
    qint64 gezaehlt = 0;
    lauf.konto = [&](const QString& kind, const QString& kto, const QString& name, QList<AeZeile>& zeilen) {
        // What SEEK(kind + kto) looks for: the account's stored bytes.
        const std::optional<QByteArray> gespeichert = rt::toCp1252(kind + kto);
        const std::vector<JahresBuchung>* gebucht =
            buchungen && gespeichert ? buchungen->inSatzfolge(*gespeichert) : nullptr;
        // No row is added for an account without bookings, but the answer is true so that the pass
        // goes on.
        if (!gebucht)
            return true;
        AeZeile z{kind, kind + kto, name, 0, {}, QList<Money>(lauf.n)};
        bool weiter = true;
        // The walk compared the stored bytes with the texts in Latin-1: a
        // character that has another byte there ("€") matched no booking.
        if (kind.toLatin1() + kto.toLatin1() == *gespeichert) {
            const std::size_t alle = gebucht->size();
            std::size_t genommen = 0;
            // Counts first and adds afterwards. If the dialog reports a cancel at the fourth of
            // ten bookings, genommen is 4 and the first four in index order are added below. A
            // cancel at the last booking leaves the account whole but still stops the pass.
            while (weiter && genommen < alle) {
                weiter = progress.UPDATEBAR(++gezaehlt);
                ++genommen;
            }
            // Whole cents add up the same in any order; only an account a
            // cancel stops partway keeps the bookings the walk met first.
            const std::vector<JahresBuchung>& folge =
                genommen < alle ? *buchungen->inIndexfolge(*gespeichert) : *gebucht;
            for (std::size_t k = 0; k < genommen; ++k) {
                // With 2020 as first year a booking of 2022 goes to index 2, and one of 2019 gives
                // -1 and is passed over. Such bookings still advance the progress bar.
                const int i = folge[k].jahr - wahl.abJahr;
                if (i >= 0 && i < lauf.n)
                    z.werte[i] += Money::fromCents(folge[k].cent);
            }
        }
        zeilen << z;
        return weiter;
    };
    liste.zeilen = laufe(lauf);
    // After a cancel the list keeps the rows gathered so far and is marked as incomplete; the
    // message follows once the progress dialog is closed.
    liste.abgebrochen = lauf.gestoppt;
    progress.ENDDIALOG();
    if (liste.abgebrochen)
        meldeBerechnungAbgebrochen(owner);
    return liste;
}

Tabelle FILL_BBDATENAEMONAT(const AeListe& liste, const FinanzWahl& wahl)
{
    Tabelle t = tabelle(liste, wahl, FILLCOLUMNMONAT(wahl.nachkomma, 1, QStringLiteral("Finanzkonto")), 12);
    // Name, 12 months, sum and average make 15 columns, so the range from 2 to 15 leaves out the
    // name.
    t.rechts = {{2, 15}};
    return t;
}

Tabelle FILL_BBDATENAEJAHR(const AeListe& liste, const FinanzWahl& wahl)
{
    // The years come from the list, not from the current choice, so that the columns match the
    // amounts that were computed.
    const int n = std::clamp(liste.bisJahr - liste.abJahr + 1, 0, 20);
    Tabelle t = tabelle(liste, wahl,
                        FILLCOLUMNJAHR(liste.abJahr, liste.bisJahr, wahl.nachkomma, QStringLiteral("Finanzkonto")), n);
    // With the most year columns possible the table has 1 + 20 + 2 = 23 columns, so the range
    // covers every number column whatever the number of years.
    t.rechts = {{2, 23}};
    return t;
}

} // namespace analysis::finance
