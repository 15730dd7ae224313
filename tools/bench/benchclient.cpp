/*
 * Generates a client with a chosen number of bookings in a sandbox and runs the benchmarks on it.
 * runBenchmarks creates the application and calls the caller's prepare step, which through
 * openGeneratedClient has the client made, or selected if its size exists already, and its tables
 * opened. The rows are written straight into closed table files; the indexes and running balances
 * are made afterwards, so that order must be kept. The globals gcMandant and gcMandantPfad say
 * which client the helpers work on. A fixed random seed gives the same bookings on each run, and
 * plainReadPass supplies the raw reading time that the measurements are compared with.
 */
#include "tools/bench/benchclient.h"

#include "data/creators.h"
#include "data/index_neu.h"
#include "data/opendbglobal.h"
#include "data/saldo_neurechnen.h"
#include "core/codetexte.h"
#include "data/schema.h"
#include "platform/os/filesync.h"
#include "platform/os/paths.h"
#include "platform/rt/settings.h"
#include "platform/rt/strings.h"
#include "platform/table/dbffile.h"
#include "framework/globals.h"
#include "platform/table/dbserver.h"
#include "platform/testing/sandbox.h"
#include "tools/bench/timing.h"

#include <QApplication>
#include <algorithm>
#include <map>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

using table::DbfFile;
using table::FieldDef;
using table::FieldType;

namespace benchclient {


// Group digit plus two-digit account, as in KTO: "102" is the second account of group 1. All three
// exist in the list made by financeAccounts.
const char* const Accounts[3] = {"101", "102", "201"};

namespace {

// The finance-account groups: name, number of accounts, currency.
struct GroupDef {
    const char* name;
    int accounts;
    const char* we;
};
// The position is the group number less one, and other code relies on it: index 2 is the cash
// group without banks, and the interest benchmark takes the first 12 accounts as one group. The
// counts add up to 50.
const GroupDef Groups[] = {{"Girokonten", 12, "EUR"},
                           {"Sparkonten", 12, "EUR"},
                           {"Bargeld", 6, "EUR"},
                           {"Depots", 10, "EUR"},
                           {"Konten Schweiz", 10, "CHF"}};
// Used in rotation for the bank table, with the row number added to keep the names apart.
const char* const Banks[] = {"Sparkasse Nord", "Volksbank Mitte", "Postbank", "Direktbank", "Kantonalbank"};

} // namespace

// Built on the first call and kept, so the reference stays valid for the rest of the run. The
// order is by group, then account: index 0 is "101", index 12 is "201".
const QList<FinanceAccount>& financeAccounts()
{
    static const QList<FinanceAccount> accounts = [] {
        QList<FinanceAccount> out;
        for (int g = 0; g < int(std::size(Groups)); ++g)
            for (int u = 1; u <= Groups[g].accounts; ++u) {
                // The bank code depends on the group and on whether the account number is odd:
                // accounts 1 and 3 of the first group get 10000001, account 2 gets 10000000, and
                // account 1 of the fourth group gets 10003001.
                FinanceAccount a;
                a.hg = QString::number(g + 1);
                a.ug = QStringLiteral("%1").arg(u, 2, 10, QLatin1Char('0'));
                a.name = QStringLiteral("%1 %2").arg(QString::fromUtf8(Groups[g].name)).arg(u);
                a.we = QString::fromLatin1(Groups[g].we);
                // Two banks per group, the cash accounts at none.
                a.blz = g == 2 ? QString() : QStringLiteral("%1").arg(10000000 + 1000 * g + u % 2);
                out << a;
            }
        return out;
    }();
    return accounts;
}

// Codes in the order of their first appearance: two for each of the four groups with banks, then
// the extra one, nine in all. The bank and exemption tables are both built from this list, so
// their codes agree.
QStringList bankCodes()
{
    QStringList out;
    for (const FinanceAccount& a : financeAccounts())
        if (!a.blz.isEmpty() && !out.contains(a.blz))
            out << a.blz;
    // One bank without accounts, which holds an exemption order all the same.
    out << QStringLiteral("19999999");
    return out;
}
// booking draws from this list with a fixed 14, so the number there must change along with the
// entries.
const char* const Remarks[] = {"Lebensmittel", "Miete", "Strom", "Tanken", "Gehalt", "Versicherung", "Kleidung",
                               "Arzt", "Geschenk", "Zinsen", "Gemüse vom Bäcker", "Urlaub in Österreich",
                               "Gebühren", "Müllabfuhr"};
// Ten entries, matched by a fixed 10 in booking. The index also gives the EAK, so a name and its
// code belong together: "Supermarkt" is 001, "Reisebüro" 010.
const char* const Payees[] = {"Supermarkt", "Vermieter", "Stadtwerke", "Tankstelle", "Arbeitgeber",
                              "Versicherer", "Kaufhaus", "Praxis Dr. Müller", "Bank", "Reisebüro"};

// For client M1 and stem EADB this gives M1EADB.DBF in the client's folder. Both globals must name
// the same client.
QString fileOf(const QString& stem) { return gcMandantPfad + gcMandant + stem + QStringLiteral(".DBF"); }

// A variable that is set but is not a number counts as 0, because the Qt call returns 0 for it.
int recordCount()
{
    return qEnvironmentVariableIsSet("VELKARO_BENCH_RECORDS") ? qEnvironmentVariableIntValue("VELKARO_BENCH_RECORDS")
                                                                : 200000;
}

// The field values of one booking, by field name: mostly expenses, some
// income, a few transfer halves; seven in ten with a voucher shared by about
// two bookings. Betrag_BW and the balances are computed when the client is
// made.
QVariantMap booking(std::mt19937& rng, int n)
{
    // Every call uses up one random number, so adding, dropping or moving a draw changes all later
    // bookings and makes timings incomparable with earlier ones.
    auto pick = [&](int count) { return int(rng() % unsigned(count)); };
    const QList<FinanceAccount>& accounts = financeAccounts();
    // Twenty times 365 leaves out the leap days: the largest offset, 7299, falls on 26 December
    // 2023, so no booking reaches 2024.
    const QDate datum = QDate(2004, 1, 1).addDays(pick(20 * 365));
    const int kind = pick(10);
    // The letter's position sets the share: kinds 0 to 5 are "A", 6 and 7 "E", 8 and 9 "U", that
    // is 60, 20 and 20 percent.
    const QString ba = QString(QLatin1Char("AAAAAAEEUU"[kind]));
    const int payee = pick(10);
    const FinanceAccount& account = accounts[pick(int(accounts.size()))];
    QString hg = QStringLiteral("%1").arg(1 + pick(30), 2, 10, QLatin1Char('0'));
    QString ug = QStringLiteral("%1").arg(1 + pick(20), 2, 10, QLatin1Char('0'));
    bool outgoing = ba == QLatin1String("A");
    if (ba == QLatin1String("U")) {
        // A transfer half names the other account: "A" + its group when the
        // money leaves this one, "E" when it comes in.
        const FinanceAccount& other = accounts[pick(int(accounts.size()))];
        outgoing = pick(2) == 0;
        // If the other account is "102" and the money leaves, HG becomes "A1" and UG "02". This
        // replaces the category drawn above.
        hg = (outgoing ? QStringLiteral("A") : QStringLiteral("E")) + other.hg;
        ug = other.ug;
    }
    // Drawn as whole cents from 1 to 300000, giving 0.01 to 3000.00, negative when the money goes
    // out.
    const double betrag = (outgoing ? -1 : 1) * double(1 + pick(300000)) / 100.0;
    // After the type code come two digits of the year and four of a number up to 600: the 42nd of
    // 2015 ends in "150042". The range is fixed, so more records mean more bookings per voucher.
    const QString beleg = pick(10) < 7 ? voucherTypes()[pick(int(voucherTypes().size()))].code
                                             + QStringLiteral("%1%2")
                                                   .arg(datum.year() % 100, 2, 10, QLatin1Char('0'))
                                                   .arg(1 + pick(600), 4, 10, QLatin1Char('0'))
                                       : QString();
    // Tax accounts: groups 1 and 2 income tax, 3 and 4 VAT, five accounts each.
    const QString stkz = pick(4) == 0 ? QStringLiteral("%1%2").arg(1 + pick(4)).arg(1 + pick(5), 2, 10, QLatin1Char('0'))
                                      : QString();
    // The tax account is drawn for transfers too and then left blank, which keeps the sequence of
    // draws independent of the kind. The remark is cut to 24 characters.
    return {
        {QStringLiteral("Datum"), datum},
        {QStringLiteral("BA"), ba},
        {QStringLiteral("Beleg"), beleg},
        {QStringLiteral("HG"), hg},
        {QStringLiteral("UG"), ug},
        {QStringLiteral("Bemerkung"), rt::Left(QString::fromUtf8(Remarks[pick(14)]) + QStringLiteral(" %1").arg(pick(1000)), 24)},
        {QStringLiteral("Betrag"), betrag},
        {QStringLiteral("WE"), account.we},
        {QStringLiteral("KTO"), account.hg + account.ug},
        {QStringLiteral("STKZ"), ba == QLatin1String("U") ? QString() : stkz},
        {QStringLiteral("EAK"), QStringLiteral("%1").arg(1 + payee, 3, 10, QLatin1Char('0'))},
        {QStringLiteral("EAName"), QString::fromUtf8(Payees[payee])},
        {QStringLiteral("BWE"), QStringLiteral("EUR")},
        {QStringLiteral("ErfDatum"), datum.addDays(pick(5))},
        {QStringLiteral("ID"), QStringLiteral("01")},
    };
}

// A plausible value of any field for generated rows of the other tables.
QVariant filler(const FieldDef& f, int n)
{
    switch (f.type) {
    case FieldType::Date:
        return QDate(2010, 1, 1).addDays(n * 7);
    case FieldType::Logical:
        return n % 5 == 0;
    case FieldType::Numeric: {
        // Room is taken off for the decimals with their point and for a sign: width 10 with 2
        // decimals leaves 6 digits, so values stay below 1000000. A field of width 1 leaves none,
        // the limit stays 1 and the value is 0.
        const int digits = std::min(6, f.width - (f.decimals > 0 ? f.decimals + 1 : 0) - 1);
        int limit = 1;
        for (int i = 0; i < digits; ++i)
            limit *= 10;
        return double(n % std::max(limit, 1));
    }
    case FieldType::Character:
        break;
    }
    // Wide fields get text with umlauts, narrow ones the bare number, cut to fit: row 123 in a
    // field of width 2 gives "12", so short values can repeat.
    const QString text = f.width >= 10 ? QStringLiteral("Größe %1").arg(n) : QString::number(n);
    return rt::Left(text, f.width);
}

// Appends rows straight to a closed table file; the index files are built
// afterwards.
void appendRows(const QString& file, int count, const std::function<QVariantMap(int)>& values)
{
    DbfFile dbf;
    QString error;
    if (!dbf.open(file, true, true, &error))
        qFatal("%s", qPrintable(error));
    // Rows are numbered from 1; callers that index a list with n subtract 1.
    for (int n = 1; n <= count; ++n) {
        // Fields that the row does not name keep the content of the blank record.
        QByteArray rec = dbf.blankRecord();
        const QVariantMap row = values(n);
        for (auto it = row.begin(); it != row.end(); ++it) {
            // A field name the table lacks, or a value that cannot be encoded, ends the program,
            // so a mistake in a generator does not pass as slightly different data.
            const int i = table::findField(dbf.fields(), it.key());
            if (i < 0 || !table::encodeField(dbf.fields()[i], it.value(), rec.data(), &error))
                qFatal("%s: %s", qPrintable(it.key()), qPrintable(error));
        }
        if (!dbf.appendRecord(rec.constData()))
            qFatal("append failed");
    }
    dbf.close();
}

Client::Client()
{
    // The sandbox supplies the data and documents folders, so it has to come before the globals
    // that point there.
    const Sandbox s = enterSandbox(dir.path(), clock, dialogs, desktop);
    QDir().mkpath(s.documents + QStringLiteral("Drumel/"));

    resetGlobals();
    gcDatenPfad = s.dataRoot;
    gcVersion = QStringLiteral("2.8-3.7.1");
    ini = std::make_unique<INIFILESPEC>(s.documents + QStringLiteral("Drumel/Velkaro.INI"));
    // A plain pointer into the object that this client owns; runBenchmarks sets it back to null at
    // the end.
    goIniDatei = ini.get();
    MANDANTDB_NEU();
    NUTZERDB_NEU();
}

void Client::use(int records)
{
    // One client per number of records: asking for a size again just switches the globals to it.
    // The tables are not opened here, that is left to the caller.
    auto it = made.find(records);
    if (it != made.end()) {
        gcMandant = it->second;
        gcMandantPfad = gcDatenPfad + QStringLiteral("Mandant_") + gcMandant + QLatin1Char('/');
        return;
    }
    // The code is taken before the entry is added, so the first size becomes M1 and the second M2.
    const QString code = QStringLiteral("M%1").arg(made.size() + 1);
    made[records] = code;
    // The client's empty tables, then its books.
    gcMandant = code;
    // Opening creates the empty table files; closing is needed because appendRows writes to closed
    // ones.
    OPENDBGLOBAL();
    CLOSEDBGLOBAL();
    // The constant seed makes the bookings repeatable for a given record count.
    std::mt19937 rng(20240615);
    // The vouchers table is made from the bookings as posting makes it.
    struct Voucher {
        QDate datum;
        int pos = 0;
        // Whole cents add up without rounding errors, however many bookings share a voucher; they
        // are turned back into amounts when the row is written.
        qint64 zugang = 0, abgang = 0; // cents
        QString we, kto, eak;
    };
    std::map<QString, Voucher> vouchers;
    // The callback does two jobs: it returns the booking to be written and adds it to its voucher,
    // so the vouchers are complete when this call returns.
    appendRows(fileOf(QStringLiteral("EADB")), records, [&](int n) {
        QVariantMap row = booking(rng, n);
        const QString beleg = row.value(QStringLiteral("Beleg")).toString();
        if (!beleg.isEmpty()) {
            Voucher& v = vouchers[beleg];
            const QDate datum = row.value(QStringLiteral("Datum")).toDate();
            // Rounded, not cut off, since an amount times 100 can come out just below the whole
            // number.
            const qint64 cents = qRound64(row.value(QStringLiteral("Betrag")).toDouble() * 100);
            (cents < 0 ? v.abgang : v.zugang) += cents < 0 ? -cents : cents;
            ++v.pos;
            // The voucher takes date, currency, account and EAK from its latest booking; on equal
            // dates the one generated later wins.
            if (!v.datum.isValid() || datum >= v.datum) {
                v.datum = datum;
                v.we = row.value(QStringLiteral("WE")).toString();
                v.kto = row.value(QStringLiteral("KTO")).toString();
                v.eak = row.value(QStringLiteral("EAK")).toString();
            }
        }
        return row;
    });
    // The map cannot be indexed by row number, so it is copied to a vector, which keeps the order
    // by voucher code.
    std::vector<std::pair<QString, Voucher>> belege(vouchers.begin(), vouchers.end());
    appendRows(fileOf(QStringLiteral("Beleg")), int(belege.size()), [&](int n) {
        const auto& [beleg, v] = belege[size_t(n - 1)];
        // The number of positions is capped at 999. Zugang and Abgang are both positive sums,
        // BelSumme is their signed difference.
        return QVariantMap{{QStringLiteral("Datum"), v.datum},
                           {QStringLiteral("Beleg"), beleg},
                           {QStringLiteral("Pos"), std::min(v.pos, 999)},
                           {QStringLiteral("Zugang"), double(v.zugang) / 100},
                           {QStringLiteral("Abgang"), double(v.abgang) / 100},
                           {QStringLiteral("BelSumme"), double(v.zugang - v.abgang) / 100},
                           {QStringLiteral("WE"), v.we},
                           {QStringLiteral("KTO"), v.kto},
                           {QStringLiteral("EAK"), v.eak}};
    });
    const QList<FinanceAccount>& accounts = financeAccounts();
    appendRows(fileOf(QStringLiteral("FinHG")), int(std::size(Groups)), [](int n) {
        return QVariantMap{{QStringLiteral("HG"), QString::number(n)},
                           {QStringLiteral("Benennung"), QString::fromUtf8(Groups[n - 1].name)}};
    });
    appendRows(fileOf(QStringLiteral("FinUG")), int(accounts.size()), [&](int n) {
        const FinanceAccount& a = accounts[n - 1];
        return QVariantMap{{QStringLiteral("HG"), a.hg},
                           {QStringLiteral("UG"), a.ug},
                           {QStringLiteral("Benennung"), a.name},
                           {QStringLiteral("BLZ"), a.blz},
                           {QStringLiteral("KontoNr"), QStringLiteral("%1").arg(4711000 + n)},
                           {QStringLiteral("WE"), a.we},
                           {QStringLiteral("Anf_Betrag"), 100.0 * n},
                           // Every fifth account closed in 2020.
                           {QStringLiteral("SperrDatum"), n % 5 == 0 ? QDate(2020, 6, 30) : QDate()}};
    });
    const QStringList blz = bankCodes();
    appendRows(fileOf(QStringLiteral("BankDB")), int(blz.size()), [&](int n) {
        return QVariantMap{{QStringLiteral("BLZ"), blz[n - 1]},
                           {QStringLiteral("Bankname"), QString::fromUtf8(Banks[(n - 1) % int(std::size(Banks))])
                                                            + QStringLiteral(" %1").arg(n)}};
    });
    // Exemption orders: three per bank, the middle one a certificate at every third bank.
    appendRows(fileOf(QStringLiteral("FSA")), 3 * int(blz.size()), [&](int n) {
        // Row 2 is bank 0 with k 1: a certificate of 400 from 2011. Row 5 is bank 1 with k 1, the
        // same amount and date but no certificate. The three dates of a bank are 2004, 2011 and
        // 2018.
        const int bank = (n - 1) / 3, k = (n - 1) % 3;
        return QVariantMap{{QStringLiteral("BLZ"), blz[bank]},
                           {QStringLiteral("NVB"), k == 1 && bank % 3 == 0},
                           {QStringLiteral("Betrag"), double(200 * (k + 1))},
                           {QStringLiteral("Ab_Datum"), QDate(2004 + 7 * k, 1, 1)}};
    });
    // Interest terms: a credit rate changed every four years, a debit rate.
    appendRows(fileOf(QStringLiteral("ZinsDB")), 6 * int(accounts.size()), [&](int n) {
        const FinanceAccount& a = accounts[(n - 1) / 6];
        // Of six rows per account, k 0 to 4 are credit rates starting in 2004, 2008 and so on to
        // 2020, between 0.25 and 3.0, and k 5 is the debit rate of 9.5. The payment interval
        // changes with the account, not with the row.
        const int k = (n - 1) % 6;
        const char* const payments[] = {"JE", "QU", "MO"};
        return QVariantMap{{QStringLiteral("KTO"), a.hg + a.ug},
                           {QStringLiteral("ZinsArt"), k == 5 ? QStringLiteral("S") : QStringLiteral("H")},
                           {QStringLiteral("ZinsWert"), k == 5 ? 9.5 : 0.25 * (1 + (n + k) % 12)},
                           {QStringLiteral("ZinsDatum"), k == 5 ? QDate(2004, 1, 1) : QDate(2004 + 4 * k, 1 + k, 1)},
                           {QStringLiteral("Zahlung"), QString::fromLatin1(payments[(n - 1) / 6 % 3])},
                           {QStringLiteral("LZBeginn"), QDate(2004, 1, 1)}};
    });
    // Tax groups of both sides: 1 and 2 income tax ("E"), 3 and 4 VAT ("M").
    appendRows(fileOf(QStringLiteral("StHG")), 8, [](int n) {
        const QString ba = n <= 4 ? QStringLiteral("A") : QStringLiteral("E");
        // Rows 1 to 4 are side "A", 5 to 8 side "E", each with groups 1 to 4: row 7 is "E", group
        // 3, and so VAT.
        const int hg = (n - 1) % 4 + 1;
        return QVariantMap{{QStringLiteral("BA"), ba},
                           {QStringLiteral("HG"), QString::number(hg)},
                           {QStringLiteral("KA"), hg <= 2 ? QStringLiteral("E") : QStringLiteral("M")},
                           {QStringLiteral("Benennung"), QStringLiteral("Steuergruppe %1%2").arg(ba).arg(hg)}};
    });
    appendRows(fileOf(QStringLiteral("StUG")), 40, [](int n) {
        const QString ba = n <= 20 ? QStringLiteral("A") : QStringLiteral("E");
        // Twenty accounts per side, five per group: row 8 gives group 2, account 03 on side "A",
        // and row 28 gives the same pair on side "E". These match the tax accounts that booking
        // draws.
        const int hg = (n - 1) % 20 / 5 + 1, ug = (n - 1) % 5 + 1;
        const double rates[] = {19, 7, 0, 19, 16};
        return QVariantMap{{QStringLiteral("BA"), ba},
                           {QStringLiteral("HG"), QString::number(hg)},
                           {QStringLiteral("UG"), QStringLiteral("%1").arg(ug, 2, 10, QLatin1Char('0'))},
                           {QStringLiteral("Benennung"), QStringLiteral("Steuerkonto %1%2%3").arg(ba).arg(hg).arg(ug)},
                           {QStringLiteral("StSatz"), hg >= 3 ? rates[ug - 1] : 0.0}};
    });
    // Tables that the loop below must leave alone: those filled above, which would otherwise get
    // 300 filler rows on top, and WKurs, which gets no rows here.
    const QStringList own = {QStringLiteral("EADB"),  QStringLiteral("Beleg"), QStringLiteral("FinUG"),
                             QStringLiteral("FinHG"), QStringLiteral("BankDB"), QStringLiteral("FSA"),
                             QStringLiteral("ZinsDB"), QStringLiteral("StHG"), QStringLiteral("StUG"),
                             QStringLiteral("WKurs")};
    for (const data::TableDef* t : data::clientTables()) {
        if (own.contains(t->stem))
            continue;
        appendRows(fileOf(t->stem), 300, [&](int n) {
            QVariantMap row;
            for (const FieldDef& f : t->fields)
                row[f.name] = filler(f, n);
            return row;
        });
    }
    // The rows went into the files without touching the indexes, so these are built now, after the
    // last append and before the tables are opened.
    INDEX_NEU(true);
    // The first open adds the transfer categories of the accounts; then the
    // base-currency amounts and the running balances as posting leaves them.
    OPENDBGLOBAL();
    SALDO_NEURECHNEN();
    CLOSEDBGLOBAL();
    // Dialogs are recorded instead of shown, so a message raised during generation would go
    // unnoticed without this warning. Just the first one is printed.
    if (!dialogs.shown.isEmpty())
        qWarning("generating the client showed: %s", qPrintable(dialogs.shown.first().text));
}

Client& client()
{
    // Created on the first call, which the benchmarks make after the QApplication exists, and
    // destroyed at program exit.
    static Client c;
    return c;
}

std::vector<int> sizes()
{
    if (qEnvironmentVariableIsSet("VELKARO_BENCH_RECORDS"))
        return {recordCount()};
    return {10000, 100000, 200000};
}

int busiestYear()
{
    static std::map<QString, int> years;
    // Kept per client code, so the full scan is done once for each client, however often the
    // benchmarks ask.
    if (auto it = years.find(gcMandant); it != years.end())
        return it->second;
    std::map<int, int> count;
    table::DBSERVER& ea = *goEADB;
    const int datum = ea.FIELDPOS(QStringLiteral("Datum"));
    // Needs the bookings table open. Without an index order the rows come in file order, which
    // suits a count of all of them. The server is left in that order and at the end of the table.
    ea.SETORDER(0);
    for (ea.GOTOP(); !ea.EoF(); ea.SKIP())
        ++count[ea.FIELDGET(datum).toDate().year()];
    // Needs at least one booking, as an empty count has no largest element. If two years tie, the
    // earlier one is taken, because the map is sorted by year.
    const int year =
        std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    return years[gcMandant] = year;
}

void withSizes(benchmark::internal::Benchmark* b)
{
    for (int n : sizes())
        b->Arg(n);
}

// The limit of the read-only passes: the closed bookings table read in 64 KB
// blocks, each amount parsed to cents and summed. One pass, in seconds.
PlainTable plainTable()
{
    PlainTable t;
    t.file = fileOf(QStringLiteral("EADB"));
    // Opened just to copy the layout from the header, then closed, so that the pass can read the
    // file by itself.
    DbfFile probe;
    QString error;
    if (!probe.open(t.file, false, false, &error))
        qFatal("%s", qPrintable(error));
    t.fields = probe.fields();
    t.header = probe.headerLength();
    t.length = probe.recordLength();
    t.records = probe.recordCount();
    probe.close();
    return t;
}

double plainReadPass()
{
    // Layout and buffer are prepared before the clock starts; opening, reading, adding up and
    // closing the file are timed.
    const PlainTable t = plainTable();
    const table::FieldDef betrag = t.field(QStringLiteral("Betrag"));
    std::vector<char> block(t.perBlock() * std::size_t(t.length));
    std::int64_t sum = 0;
    const double took = benchtiming::timeOf([&] {
        const int fd = ::open(QFile::encodeName(t.file).constData(), O_RDONLY);
        t.eachBlock(fd, block, [&](std::size_t count, off_t) {
            for (std::size_t i = 0; i < count; ++i)
                sum += centsAt(block.data() + i * std::size_t(t.length) + betrag.offset, betrag.width);
        });
        ::close(fd);
    });
    // Uses the sum, so that the compiler cannot drop the loop that computes it.
    benchmark::DoNotOptimize(sum);
    return took;
}

void openGeneratedClient(const std::function<void()>& registerCommands)
{
    client().use(recordCount()); // generated before any timing
    // Registered before the tables are opened and outside the timed part; a benchmark can then
    // look up its command by name.
    registerCommands();
    OPENDBGLOBAL();
}

int runBenchmarks(int argc, char** argv, const std::function<void()>& prepare, const std::function<void()>& finish)
{
    // Set before the QApplication is made, which reads it in its constructor. A platform chosen by
    // the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkaro"));
    // Takes the library's own options out of argv; what is left over is reported next. This stands
    // before prepare, so a mistyped option ends the run before a client is generated.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // VELKARO_NO_SYNC=1 holds for every benchmark of the run, as it says.
    os::setSyncsLeftOut(benchtiming::noSyncRun());
    // Comes before the run, so that prepare can still add context entries to the report's header.
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finish)
        finish();
    // The tables are closed while the INI object, dialogs and clock are still installed. Then the
    // global pointers are cleared, because the client that set them up lives on until program
    // exit, after the application object is gone.
    CLOSEDBGLOBAL();
    goIniDatei = nullptr;
    ui::Dialogs::setInstance(nullptr);
    rt::Clock::setInstance(nullptr);
    os::Desktop::setInstance(nullptr);
    return 0;
}

} // namespace benchclient
