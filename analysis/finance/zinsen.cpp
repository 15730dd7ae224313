/*
 * Computes the interest of accounts over a calendar year from their bookings and rate changes, and
 * builds the tables for it. ZINSENJEKTO cuts the year at the booking days and has spanneMit cut
 * those spans again at the rate changes. BERECHNUNGZINSEN runs this for the accounts, bank by
 * bank, and adds bank sums and exemption orders; BERECHNUNGZINSKONTO keeps the single parts of one
 * account instead. Interest is carried as double and turned into Money or text at the end, so
 * rounding does not pile up. The functions share global tables, whose order and position they
 * change.
 */
#include "analysis/finance/zinsen.h"

#include "core/monat.h"
#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"

#include <QSet>
#include <string_view>

namespace analysis::finance {

namespace {

const QString kJE = QStringLiteral("JE");

// The walks compare stored bytes (account, kind, "YYYYMMDD" dates) and turn
// a date into a QDate only where it is used: decoding every date of a year's
// bookings would cost more than the interest itself.
QByteArray feldBytes(const QString& text) { return rt::toCp1252(text).value_or(QByteArray()); }
// Expects the stored form "YYYYMMDD", whose characters are plain digits, so reading them as
// Latin-1 loses nothing.
QDate datumVon(QByteArrayView b) { return rt::STOD(QString::fromLatin1(b)); }
// Dates stored as "YYYYMMDD" sort as text in the same order as in the calendar, so they can be
// compared without conversion. The view owns nothing and must not outlive the bytes it was made
// from.
std::string_view ansicht(QByteArrayView b) { return {b.data(), size_t(b.size())}; }

struct ZinsFelder {
    int kto, art, datum, wert, zahlung, lzBeginn;
    explicit ZinsFelder(table::DBSERVER& s)
        : kto(s.FIELDPOS(fld::ZinsDB::KTO)), art(s.FIELDPOS(fld::ZinsDB::ZinsArt)),
          datum(s.FIELDPOS(fld::ZinsDB::ZinsDatum)), wert(s.FIELDPOS(fld::ZinsDB::ZinsWert)),
          zahlung(s.FIELDPOS(fld::ZinsDB::Zahlung)), lzBeginn(s.FIELDPOS(fld::ZinsDB::LZBeginn))
    {
    }
};

// The default state, amount 0 without a date, also stands for a bank that has no order in force.
struct Freistellung {
    Money betrag;
    bool nvb = false;
    QDate erteilt;
};

// The order of bank `blz` in force in `jahr`: the last one whose Ab_Datum
// lies in that year or before.
Freistellung freistellung(const QString& blz, int jahr)
{
    Freistellung f;
    table::DBSERVER& fsa = *goFsaDB;
    fsa.SETORDER(QStringLiteral("BLZ"));
    const int pBlz = fsa.FIELDPOS(fld::FSA::BLZ);
    const int pAb = fsa.FIELDPOS(fld::FSA::Ab_Datum);
    const int pBetrag = fsa.FIELDPOS(fld::FSA::Betrag);
    const int pNvb = fsa.FIELDPOS(fld::FSA::NVB);
    const int pErt = fsa.FIELDPOS(fld::FSA::Ert_Datum);
    // The loop compares the whole stored field with this key, so a shorter number has to be padded
    // for the seek and the comparison alike.
    const QString key = rt::PadR(blz, 8);
    if (!fsa.SEEK(key))
        return f;
    // Needs the orders of a bank in ascending date. With orders from 2009 and 2015 and the year
    // 2012, the first is taken and the second ends the loop. An order without a date has year 0
    // and counts as an early one.
    for (; !fsa.EoF() && fsa.FIELDGET(pBlz).toString() == key; fsa.SKIP()) {
        if (fsa.FIELDGET(pAb).toDate().year() > jahr)
            break;
        f.betrag = fsa.fieldMoney(pBetrag);
        f.nvb = fsa.FIELDGET(pNvb).toBool();
        f.erteilt = fsa.FIELDGET(pErt).toDate();
    }
    return f;
}

QString bankname(const QString& blz)
{
    goBankDB->SETORDER(QStringLiteral("BLZ"));
    return goBankDB->SEEK(rt::PadR(blz, 8)) ? rt::Trim(goBankDB->FIELDGET(fld::BankDB::Bankname).toString())
                                            : QString();
}

// Weights are balance times days / 360, so 30 of interest on a weight of 1000 is a mean rate of 3
// percent. A weight of 0 or below gives 0, which also avoids the division by zero.
double mittelSatz(double zinsen, double gewichtet) { return gewichtet > 0 ? zinsen / gewichtet * 100 : 0; }

const QString kPicture = QStringLiteral("999,999,999.99");

QString datumText(const QDate& d) { return d.isValid() ? rt::DTOC(d) : QString(); }

// A change of an account's rate of one kind, as ZinsDB holds it.
struct Zinssatz {
    // The rate holds from this day until the next entry of the same list.
    QDate ab;
    double satz = 0; // fraction
    QString zahlung;
    QDate lzBeginn;
};

// The rate changes of account `konto` (padded) and kind `art` in order
// KtoZADatum, read once: the spans of a year look them up without a seek each.
QList<Zinssatz> zinssaetze(const QString& konto, const QString& art)
{
    QList<Zinssatz> out;
    table::DBSERVER& zins = *goZinsDB;
    zins.SETORDER(QStringLiteral("KtoZADatum"));
    const ZinsFelder f(zins);
    const QByteArray kontoBytes = feldBytes(konto), artBytes = feldBytes(art);
    // The seek may stop on a later key when there is no match; the loop condition then fails at
    // once and the list stays empty. The order by date within account and kind is what spanneMit
    // relies on.
    for (zins.SEEK(konto + art, true);
         !zins.EoF() && zins.fieldBytes(f.kto) == kontoBytes && zins.fieldBytes(f.art) == artBytes; zins.SKIP())
        out.append({datumVon(zins.fieldBytes(f.datum)), zins.FIELDGET(f.wert).toDouble() / 100,
                    zins.FIELDGET(f.zahlung).toString(), datumVon(zins.fieldBytes(f.lzBeginn))});
    return out;
}

// The span from `start` to `ende` at `saldo` under the rate changes of the
// kind the balance asks for: the latest change on or before the start is in
// force, every later one up to and including the end splits the span.
ZinsSpanne spanneMit(const QList<Zinssatz>& saetze, double saldo, const QDate& start, const QDate& ende,
                     QList<ZinsTeil>* teile)
{
    // Without a rate in force the rate stays 0: the days then still add to the weight but bring no
    // interest.
    ZinsSpanne r;
    const auto nimm = [&](const Zinssatz& z) {
        r.satz = z.satz;
        r.zahlung = z.zahlung;
        r.lzBeginn = z.lzBeginn;
    };
    // Comparing with the day after the start lets a change dated on the start itself count as in
    // force, so it does not split the span.
    const QDate danach = start.addDays(1);
    qsizetype i = 0;
    while (i < saetze.size() && saetze.at(i).ab < danach)
        ++i;
    if (i > 0)
        nimm(saetze.at(i - 1));

    QDate von = start;
    // Adds the part from von to bis at the rate taken last. For 3600 over 180 days at 2 percent,
    // the weight is 3600 * 180 / 360 = 1800 and the interest 36. A negative balance makes both
    // negative. The product is a double before the division, so no fraction of a year is lost.
    const auto teil = [&](const QDate& bis) {
        const int tage = ZINSTAGE(von, bis);
        const double anteil = saldo * tage / 360;
        const double zinsen = anteil * r.satz;
        r.zinsen += zinsen;
        r.gewichtet += anteil;
        if (teile)
            teile->append({von, tage, r.satz, zinsen});
    };
    // The part up to the change must be booked before the new rate is taken, or the old days would
    // be charged at the new rate. A change dated on the end itself still passes through here, so
    // the returned rate is the one in force on that day, though the last part then starts and ends
    // on it.
    for (; i < saetze.size() && !(saetze.at(i).ab > ende); ++i) {
        teil(saetze.at(i).ab);
        nimm(saetze.at(i));
        von = saetze.at(i).ab;
    }
    teil(ende);
    return r;
}

// A balance of 0 counts as credit.
QString artVon(double saldo) { return saldo >= 0 ? QStringLiteral("H") : QStringLiteral("S"); }

} // namespace

ZinsSpanne ZINSENJEBUCHUNG1(const QString& kto, double saldo, const QDate& start, const QDate& ende,
                            QList<ZinsTeil>* teile)
{
    // The rates are read anew at each call. ZINSENJEKTO avoids that for its many spans by reading
    // both kinds once.
    return spanneMit(zinssaetze(rt::PadR(kto, 3), artVon(saldo)), saldo, start, ende, teile);
}

// Walks the bookings of the account in date order. For a balance of 1000 carried in and a booking
// on 1 April that raises it to 3000, there are two spans: 1000 from 1 January to 1 April, and 3000
// from there to 1 January of the next year.
ZinsJahr ZINSENJEKTO(const QString& kto, Money anfangBW, int jahr, QList<ZinsKontoTeil>* teile)
{
    ZinsJahr j;
    table::DBSERVER& ea = *goEADB;
    ea.SETORDER(QStringLiteral("EAKTO"));
    const int pKto = ea.FIELDPOS(fld::EADB::KTO);
    const int pDatum = ea.FIELDPOS(fld::EADB::Datum);
    const int pSaldo = ea.FIELDPOS(fld::EADB::Saldo_BW);
    const QString konto = rt::PadR(kto, 3);
    const QDate y0(jahr, 1, 1);
    const QDate y1(jahr + 1, 1, 1);
    const QByteArray kontoBytes = feldBytes(konto);
    // Tests that the booking table stands on a booking of this account. BOF matters for the step
    // back below: before the first record there is no earlier booking to take a balance from.
    const auto gehoert = [&] { return !ea.EoF() && !ea.BOF() && ea.fieldBytes(pKto) == kontoBytes; };

    // The balance carried in: the first booking of 1 January, else the
    // last one before the year, else the opening balance.
    j.saldo = anfangBW;
    ea.SEEK(konto + rt::DTOS(y0), true);
    if (ea.FOUND()) {
        j.saldo = ea.fieldMoney(pSaldo);
        j.saldoDatum = ea.FIELDGET(pDatum).toDate();
        // The booking just used is passed over. Further bookings of 1 January are met by the loop
        // below, where they replace the balance after a span that starts and ends on that day.
        ea.SKIP();
    } else {
        const bool amEnde = ea.EoF();
        // The seek stopped on the first booking after the wanted key, possibly of another account.
        // The place is noted because the look at the record before it moves the pointer, and the
        // loop below has to start from here.
        const std::uint32_t danach = ea.RECNO();
        if (amEnde)
            ea.GOBOTTOM();
        else
            ea.SKIP(-1);
        if (gehoert()) {
            j.saldo = ea.fieldMoney(pSaldo);
            j.saldoDatum = ea.FIELDGET(pDatum).toDate();
        }
        // Back to where the seek ended. There is no record number to return to at the end of the
        // table, so that state is made again by stepping past the last record.
        if (amEnde)
            ea.GOBOTTOM(), ea.SKIP();
        else
            ea.GOTO(danach);
    }

    // Both kinds are read up front, since the balance may change its sign from one booking to the
    // next.
    const QList<Zinssatz> haben = zinssaetze(konto, artVon(0)), soll = zinssaetze(konto, artVon(-1));
    QDate von = y0;
    // Charges the current balance from von to bis. Interest and weight add up, whereas rate,
    // payment and lzBeginn are overwritten, so the result shows those of the last span. The rate
    // leaves here in percent, while the parts keep it as a fraction.
    const auto spanne = [&](const QDate& bis) {
        QList<ZinsTeil> t;
        const double saldo = j.saldo.toDouble();
        const ZinsSpanne s = spanneMit(saldo >= 0 ? haben : soll, saldo, von, bis, teile ? &t : nullptr);
        j.zinsen += s.zinsen;
        j.gewichtet += s.gewichtet;
        j.satz = s.satz * 100;
        j.zahlung = s.zahlung;
        j.lzBeginn = s.lzBeginn;
        for (const ZinsTeil& x : t)
            teile->append({x, j.saldo});
    };
    const QByteArray y1Bytes = rt::DTOS(y1).toLatin1();
    while (gehoert()) {
        // A copy is needed, as the inner loop moves on through the table while still comparing
        // with this day.
        const QByteArray tag = ea.fieldBytes(pDatum).toByteArray();
        // A booking on 1 January of the next year still passes, so the reported balance includes
        // it. The closing span then starts and ends on that day.
        if (ansicht(tag) > ansicht(y1Bytes))
            break;
        const QDate d = datumVon(tag);
        // Must come before the balance is replaced: the old balance holds up to this day. After
        // several bookings on one day, the balance of the last one goes on.
        spanne(d);
        // Every booking of that day is one boundary.
        for (; gehoert() && ea.fieldBytes(pDatum) == tag; ea.SKIP())
            j.saldo = ea.fieldMoney(pSaldo);
        j.saldoDatum = d;
        von = d;
    }
    // Closes the year. For an account without bookings in it, this is the one span, over the whole
    // year at the balance carried in.
    spanne(y1);
    return j;
}

QList<ZinsZeile> BERECHNUNGZINSEN(const FinanzWahl& wahl)
{
    QList<ZinsZeile> liste;
    if (!goFinUGDB || !goEADB || !goZinsDB || !goFsaDB || !goBankDB)
        return liste;
    table::DBSERVER& fin = *goFinUGDB;
    // Bank sums are made when the bank number changes, so the accounts of a bank have to follow
    // one another.
    fin.SETORDER(QStringLiteral("FinBLZBen"));
    goBankDB->SETORDER(QStringLiteral("BLZ"));
    goFsaDB->SETORDER(QStringLiteral("BLZ"));
    const int pHg = fin.FIELDPOS(fld::FinUG::HG);
    const int pUg = fin.FIELDPOS(fld::FinUG::UG);
    const int pName = fin.FIELDPOS(fld::FinUG::Benennung);
    const int pBlz = fin.FIELDPOS(fld::FinUG::BLZ);
    const int pSperr = fin.FIELDPOS(fld::FinUG::SperrDatum);
    const int pAnf = fin.FIELDPOS(fld::FinUG::Anf_BetrBW);
    const int jahr = wahl.jahr;

    // Two sets of sums run side by side: those of the bank are cleared after each bank, those of
    // the whole list go on.
    Money bankSaldo, gesamtSaldo, gesamtFrei;
    double bankZinsen = 0, bankGewichtet = 0, gesamtZinsen = 0, gesamtGewichtet = 0;
    QSet<QString> banken;
    for (fin.GOTOP(); !fin.EoF();) {
        const QString blz = fin.FIELDGET(pBlz).toString();
        // Noted even if the account brings no interest, so that the walk over the banks at the end
        // skips banks that have an account.
        banken.insert(blz);
        const QString kto = fin.FIELDGET(pHg).toString() + fin.FIELDGET(pUg).toString();
        const ZinsJahr z = ZINSENJEKTO(kto, fin.fieldMoney(pAnf), jahr);
        // An account without interest gets no row, and its balance stays out of the bank sum and
        // the grand total. Debit interest is negative and is kept.
        if (z.zinsen != 0) {
            liste << ZinsZeile{rt::Trim(fin.FIELDGET(pName).toString()),
                               z.saldo,
                               Money::fromDouble(z.zinsen),
                               {},
                               {},
                               z.saldoDatum,
                               QStringLiteral("EK") + kto,
                               gcBasisWE,
                               z.satz,
                               z.zahlung,
                               z.lzBeginn,
                               fin.FIELDGET(pSperr).toDate()};
            bankSaldo += z.saldo;
            gesamtSaldo += z.saldo;
            bankZinsen += z.zinsen;
            gesamtZinsen += z.zinsen;
            bankGewichtet += z.gewichtet;
            gesamtGewichtet += z.gewichtet;
        }
        fin.SKIP();
        // The account table now stands on the next record, while blz still names the bank just
        // finished; the end of the table closes the last bank.
        if (fin.EoF() || fin.FIELDGET(pBlz).toString() != blz) {
            const Freistellung fs = freistellung(blz, jahr);
            // A bank whose interest is not positive gets a sum row just when it has an exemption
            // amount. Without the row its amount is not added to the total either.
            if (bankZinsen > 0 || fs.betrag > Money()) {
                // The fields are filled by position. The date is that of the order here and that
                // of the balance in an account row, and FILL_BBDATENZINSEN tells them apart by the
                // kind SK or EK.
                liste << ZinsZeile{QStringLiteral("Summe ") + bankname(blz),
                                   bankSaldo,
                                   Money::fromDouble(bankZinsen),
                                   fs.betrag,
                                   fs.nvb ? QStringLiteral("NV-Besch.") : zahlText(fs.betrag, kPicture),
                                   fs.erteilt,
                                   QStringLiteral("SK") + blz,
                                   gcBasisWE,
                                   mittelSatz(bankZinsen, bankGewichtet),
                                   {},
                                   {},
                                   {}};
                gesamtFrei += fs.betrag;
            }
            bankSaldo = Money();
            bankZinsen = bankGewichtet = 0;
        }
    }

    // Banks whose orders stand without an account.
    const int pBankBlz = goBankDB->FIELDPOS(fld::BankDB::BLZ);
    const int pBankName = goBankDB->FIELDPOS(fld::BankDB::Bankname);
    // The walk keeps its place because freistellung moves goFsaDB and leaves the bank table alone.
    for (goBankDB->GOTOP(); !goBankDB->EoF(); goBankDB->SKIP()) {
        const QString blz = goBankDB->FIELDGET(pBankBlz).toString();
        if (banken.contains(blz))
            continue;
        const Freistellung fs = freistellung(blz, jahr);
        if (fs.betrag > Money()) {
            // The kind SK without a bank number makes the table treat this row as a bank sum. The
            // text for the amount stays empty, so the table formats the number itself.
            liste << ZinsZeile{rt::Trim(goBankDB->FIELDGET(pBankName).toString()),
                               {},
                               {},
                               fs.betrag,
                               {},
                               fs.erteilt,
                               QStringLiteral("SK"),
                               QStringLiteral(" "),
                               0,
                               {},
                               {},
                               {}};
            gesamtFrei += fs.betrag;
        }
    }

    // Added even if no account bore interest. The mean rate comes from the total interest and
    // weight, not from the rates of the banks, so large balances count for more.
    liste << ZinsZeile{QStringLiteral("Summe Gesamt"),
                       gesamtSaldo,
                       Money::fromDouble(gesamtZinsen),
                       gesamtFrei,
                       {},
                       {},
                       QStringLiteral("SG"),
                       gcBasisWE,
                       mittelSatz(gesamtZinsen, gesamtGewichtet),
                       {},
                       {},
                       {}};
    return liste;
}

Spalten FILLCOLUMNZINSEN(bool nachkomma)
{
    const int d = nachkomma ? 2 : 0;
    const auto l = Ausrichtung::Links;
    const auto r = Ausrichtung::Rechts;
    // The order must match the cells z[0] to z[8] in FILL_BBDATENZINSEN. Decimals widen the amount
    // columns by two characters.
    return {{QStringLiteral("Finanzkonto"), 25, l}, {QStringLiteral("Kontostand"), 12 + d, r},
            {QStringLiteral("Datum"), 12, l},       {QStringLiteral("Zinssatz"), 10, l},
            {QStringLiteral("Zinsen je Jahr"), 15 + d, r}, {QStringLiteral("Zahlung"), 10, l},
            {QStringLiteral("gesperrt ab"), 12, l}, {QStringLiteral("Freistellung"), 12, r},
            {QStringLiteral("Erteilt am"), 12, l}};
}

Tabelle FILL_BBDATENZINSEN(const QList<ZinsZeile>& liste, const FinanzWahl& wahl)
{
    Tabelle t;
    t.spalten = FILLCOLUMNZINSEN(wahl.nachkomma);
    const QString picture = zahlPicture(wahl.nachkomma);
    for (int i = 0; i < liste.size(); ++i) {
        const ZinsZeile& r = liste.at(i);
        QStringList z(9);
        z[0] = r.name;
        z[1] = zahlText(r.saldo, picture);
        if (r.zinssatz > 0)
            z[3] = rt::formatNumber(r.zinssatz, 2, false).rightJustified(8) + QLatin1Char('%');
        z[4] = zahlText(r.zinsen, picture);
        const QString art = r.art.left(2);
        // Date and closing date appear for accounts with positive interest; a row of debit
        // interest leaves both cells empty.
        if (art == QLatin1String("EK") && r.zinsen > Money()) {
            z[2] = datumText(r.datum);
            z[6] = datumText(r.sperrDatum);
        } else if (art == QLatin1String("SK")) {
            z[2] = QStringLiteral("Mittelwert");
            z[8] = datumText(r.datum);
        } else if (art == QLatin1String("SG")) {
            z[2] = QStringLiteral("Mittelwert");
        }
        if (r.zahlung.startsWith(QLatin1String("JE")))
            z[5] = QStringLiteral("31.Dez");
        else if (r.zahlung.startsWith(QLatin1String("JU"))) {
            // Shown for an account whose balance dates from before the year.
            const QDate tag = r.lzBeginn.addDays(1);
            // A loan term starting on 14 March shows the 15th. An account without a booking has no
            // date, whose year is 0, and so passes the test as well.
            if (tag.isValid() && r.datum.year() < wahl.jahr)
                z[5] = QString::number(tag.day()) + QLatin1Char('.') + MONATKURZNAME(tag.month());
        } else if (r.zahlung.startsWith(QLatin1Char('Q')))
            z[5] = QStringLiteral("je Quartal");
        else if (r.zahlung.startsWith(QLatin1Char('M')))
            z[5] = QStringLiteral("je Monat");
        // A text set by the computation wins: the note "NV-Besch." or the amount with two
        // decimals, whatever the choice of decimals is. Other rows format the number here.
        if (art == QLatin1String("SK") || art == QLatin1String("SG"))
            z[7] = r.freistellungText.isEmpty() ? zahlText(r.freistellung, picture) : r.freistellungText;
        t.daten << textRow(z);
        t.konten << QString();
        // Sets the banks apart. The index test keeps a blank row from ending the table.
        if (art == QLatin1String("SK") && i + 1 < liste.size()) {
            t.daten << blankRow(9);
            t.konten << QString();
        }
    }
    // Counted from 1: balance, interest and exemption amount.
    t.rechts = {{2, 2}, {5, 5}, {8, 8}};
    return t;
}

Spalten FILLCOLUMNZINSKONTO(bool nachkomma)
{
    const int d = nachkomma ? 2 : 0;
    const auto l = Ausrichtung::Links;
    const auto r = Ausrichtung::Rechts;
    // The order and the types have to fit the values that FILL_BBDATENZINSKONTO puts into its
    // rows: a date first, numbers for days and rate.
    return {{QStringLiteral("Datum"), 12, l, QStringLiteral("D")},
            {QStringLiteral("Kontostand"), 12 + d, r},
            {QStringLiteral("WE"), 6, l},
            {QStringLiteral("Zinstage"), 10, l, QStringLiteral("N")},
            {QStringLiteral("Zins"), 10, l, QStringLiteral("N"), 3},
            {QStringLiteral("Zinsen"), 12 + d, r},
            {QStringLiteral("WE"), 6, l}};
}

QList<ZinsKontoTeil> BERECHNUNGZINSKONTO(const FinanzWahl& wahl)
{
    QList<ZinsKontoTeil> teile;
    if (!goFinUGDB || !goEADB || !goZinsDB)
        return teile;
    const QString kto = rt::PadR(wahl.konto, 3);
    Money anfang;
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    // If the account is not found the opening balance stays 0, and the bookings alone decide.
    if (goFinUGDB->SEEK(kto))
        anfang = goFinUGDB->fieldMoney(fld::FinUG::Anf_BetrBW);
    // The parts are the result here; the sums of the year are not needed, as the table adds up the
    // parts itself.
    ZINSENJEKTO(kto, anfang, wahl.jahr, &teile);
    return teile;
}

Tabelle FILL_BBDATENZINSKONTO(const QList<ZinsKontoTeil>& teile, const FinanzWahl& wahl)
{
    Tabelle t;
    t.spalten = FILLCOLUMNZINSKONTO(wahl.nachkomma);
    t.rechts = {{2, 2}, {6, 6}};
    const QString picture = zahlPicture(wahl.nachkomma);
    // FILL_DATEN: one row per sub-span, then the totals. Date, days and rate
    // stay values, so that an export fills their typed fields. The interest
    // is rounded once, by the picture: through cents first 24,495 would show 25.
    double zinsen = 0;
    int tage = 0;
    for (const ZinsKontoTeil& x : teile) {
        t.daten << QVariantList{x.teil.start,
                                zahlText(x.saldo, picture),
                                gcBasisWE,
                                x.teil.tage,
                                x.teil.satz * 100,
                                zahlText(x.teil.zinsen, picture),
                                gcBasisWE};
        // Adds the unrounded interest, so the total can differ by a cent from the sum of the
        // printed rows.
        zinsen += x.teil.zinsen;
        tage += x.teil.tage;
    }
    t.daten << QVariantList{QStringLiteral("Summe"), QString(), QString(), tage, QString(),
                            zahlText(zinsen, picture), gcBasisWE};
    // One empty key per row, the sum row included, so that konten stays as long as daten.
    t.konten = QStringList(t.daten.size());
    return t;
}

} // namespace analysis::finance
