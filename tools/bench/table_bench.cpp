// Speed of the table layer on a generated bookings table with all 26 tags:
// opening with its index, posting one booking, a seek, rebuilding every tag.
// The table is generated once per run in a temporary folder (200,000
// bookings; VELKARO_BENCH_RECORDS sets another count).
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/fileops.h"
#include "platform/table/tests/tabletestdata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

using namespace table;

namespace {


const char* const Accounts[] = {"101", "102", "103", "201", "202", "301", "302", "303", "401", "501"};
const char* const Remarks[] = {"Lebensmittel", "Miete", "Strom", "Tanken", "Gehalt", "Versicherung",
                               "Kleidung", "Arzt", "Geschenk", "Zinsen", "Gemüse", "Urlaub"};
const char* const Payees[] = {"Supermarkt", "Vermieter", "Stadtwerke", "Tankstelle", "Arbeitgeber",
                              "Versicherer", "Kaufhaus", "Praxis", "Bank", "Reisebüro"};

// Field values of one generated booking.
struct Booking {
    QDate datum;
    QString ba, beleg, hg, ug, bemerkung, kto, stkz, eak, eaName;
    double betrag = 0;
};

Booking makeBooking(std::mt19937& rng, int n)
{
    auto pick = [&](int count) { return int(rng() % unsigned(count)); };
    Booking b;
    b.datum = QDate(2000, 1, 1).addDays(pick(25 * 365));
    const int kind = pick(10); // mostly expenses, some income, few transfers and change-overs
    b.ba = QString(QLatin1Char("AEUW"[kind < 6 ? 0 : kind < 8 ? 1 : kind < 9 ? 2 : 3]));
    b.beleg = QStringLiteral("KB%1%2").arg(b.datum.year() % 100, 2, 10, QLatin1Char('0')).arg(n % 10000, 4, 10, QLatin1Char('0'));
    b.hg = QStringLiteral("%1").arg(1 + pick(30), 2, 10, QLatin1Char('0'));
    b.ug = QStringLiteral("%1").arg(1 + pick(20), 2, 10, QLatin1Char('0'));
    b.bemerkung = QString::fromUtf8(Remarks[pick(12)]) + QStringLiteral(" %1").arg(pick(1000));
    b.kto = QString::fromLatin1(Accounts[pick(10)]);
    b.stkz = pick(4) == 0 ? QStringLiteral("1%1").arg(pick(10), 2, 10, QLatin1Char('0')) : QString();
    const int payee = pick(10);
    b.eak = QStringLiteral("%1").arg(1 + payee, 3, 10, QLatin1Char('0'));
    b.eaName = QString::fromUtf8(Payees[payee]);
    b.betrag = (b.ba == QLatin1String("A") ? -1 : 1) * double(1 + pick(500000)) / 100.0;
    return b;
}

// Writes through a cursor: what posting a booking does.
void putBooking(DBSERVER& db, const Booking& b)
{
    db.FIELDPUT("Datum", b.datum);
    db.FIELDPUT("BA", b.ba);
    db.FIELDPUT("Beleg", b.beleg);
    db.FIELDPUT("HG", b.hg);
    db.FIELDPUT("UG", b.ug);
    db.FIELDPUT("Bemerkung", b.bemerkung);
    db.FIELDPUT("Betrag", b.betrag);
    db.FIELDPUT("Saldo", b.betrag);
    db.FIELDPUT("WE", "EUR");
    db.FIELDPUT("KTO", b.kto);
    db.FIELDPUT("STKZ", b.stkz);
    db.FIELDPUT("EAK", b.eak);
    db.FIELDPUT("EAName", b.eaName);
    db.FIELDPUT("Betrag_BW", b.betrag);
    db.FIELDPUT("Saldo_BW", b.betrag);
    db.FIELDPUT("BWE", "EUR");
    db.FIELDPUT("ErfDatum", b.datum);
    db.FIELDPUT("ID", "01");
}

void buildTags(const QString& file)
{
    DBSERVER db(file);
    for (const auto& [name, expression] : tabletest::bookingTags)
        if (!db.CREATEORDER(QString::fromLatin1(name), file, QString::fromLatin1(expression)))
            qFatal("%s", qPrintable(db.lastError()));
    db.CLOSE();
}

// The generated books: written once, record by record, then indexed.
struct Books {
    QTemporaryDir dir;
    QString file; // without extension
    int records = 200000;

    Books()
    {
        if (qEnvironmentVariableIsSet("VELKARO_BENCH_RECORDS"))
            records = qEnvironmentVariableIntValue("VELKARO_BENCH_RECORDS");
        file = dir.path() + QStringLiteral("/M0EADB");
        if (!DBCREATE(file, tabletest::bookingFields()))
            qFatal("%s", qPrintable(lastTableError()));
        DbfFile dbf;
        QString error;
        if (!dbf.open(file + QStringLiteral(".DBF"), true, true, &error))
            qFatal("%s", qPrintable(error));
        const auto& f = dbf.fields();
        auto at = [&](const char* name) { return f[findField(f, QString::fromLatin1(name))]; };
        const FieldDef datum = at("Datum"), ba = at("BA"), beleg = at("Beleg"), hg = at("HG"), ug = at("UG"),
                       bem = at("Bemerkung"), betrag = at("Betrag"), we = at("WE"), kto = at("KTO"),
                       stkz = at("STKZ"), eak = at("EAK"), name = at("EAName"), bw = at("Betrag_BW"),
                       erf = at("ErfDatum"), id = at("ID");
        std::mt19937 rng(20240615);
        for (int n = 1; n <= records; ++n) {
            const Booking b = makeBooking(rng, n);
            QByteArray rec = dbf.blankRecord();
            char* r = rec.data();
            encodeField(datum, b.datum, r, nullptr);
            encodeField(ba, b.ba, r, nullptr);
            encodeField(beleg, b.beleg, r, nullptr);
            encodeField(hg, b.hg, r, nullptr);
            encodeField(ug, b.ug, r, nullptr);
            encodeField(bem, b.bemerkung, r, nullptr);
            encodeField(betrag, b.betrag, r, nullptr);
            encodeField(we, QStringLiteral("EUR"), r, nullptr);
            encodeField(kto, b.kto, r, nullptr);
            encodeField(stkz, b.stkz, r, nullptr);
            encodeField(eak, b.eak, r, nullptr);
            encodeField(name, b.eaName, r, nullptr);
            encodeField(bw, b.betrag, r, nullptr);
            encodeField(erf, b.datum, r, nullptr);
            encodeField(id, QStringLiteral("01"), r, nullptr);
            if (!dbf.appendRecord(r))
                qFatal("append failed");
        }
        dbf.close();
        buildTags(file);
    }

    // A copy the posting benchmark may grow.
    QString copy(const QString& name) const
    {
        const QString to = dir.path() + QLatin1Char('/') + name;
        for (const char* ext : {".DBF", ".CDX"}) {
            QFile::remove(to + QLatin1String(ext));
            QFile::copy(file + QLatin1String(ext), to + QLatin1String(ext));
        }
        return to;
    }
};

Books& books()
{
    static Books b;
    return b;
}

void BM_OpenWithIndex(benchmark::State& state)
{
    const QString file = books().file;
    for (auto _ : state) {
        DBSERVER db(file);
        if (!db.SETINDEX(file))
            state.SkipWithError(qPrintable(db.lastError()));
        benchmark::DoNotOptimize(db.RECNO());
        db.CLOSE();
    }
    state.counters["records"] = books().records;
}
BENCHMARK(BM_OpenWithIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

// APPEND, the fields of a booking, COMMIT: what the household book does.
void BM_PostBooking(benchmark::State& state)
{
    const QString file = books().copy(QStringLiteral("M0POST"));
    DBSERVER db(file);
    db.SETINDEX(file);
    std::mt19937 rng(7);
    int n = 0;
    for (auto _ : state) {
        db.APPEND();
        putBooking(db, makeBooking(rng, ++n));
        if (!db.COMMIT())
            state.SkipWithError(qPrintable(db.lastError()));
    }
}
BENCHMARK(BM_PostBooking)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same without COMMIT: the in-memory part (record write, 26 keys).
void BM_PostBookingWithoutCommit(benchmark::State& state)
{
    const QString file = books().copy(QStringLiteral("M0POST2"));
    DBSERVER db(file);
    db.SETINDEX(file);
    std::mt19937 rng(8);
    int n = 0;
    for (auto _ : state) {
        db.APPEND();
        putBooking(db, makeBooking(rng, ++n));
        db.SKIP(0);
    }
}
BENCHMARK(BM_PostBookingWithoutCommit)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// An exact seek of account + date in EAKTO, then reading one field.
void BM_Seek(benchmark::State& state)
{
    const QString file = books().file;
    DBSERVER db(file);
    db.SETINDEX(file);
    db.SETORDER(QStringLiteral("EAKTO"));
    std::mt19937 rng(9);
    std::int64_t found = 0;
    for (auto _ : state) {
        const QString key = QString::fromLatin1(Accounts[rng() % 10])
                            + QDate(2000, 1, 1).addDays(int(rng() % (25 * 365))).toString(QStringLiteral("yyyyMMdd"));
        found += db.SEEK(key) ? 1 : 0;
        benchmark::DoNotOptimize(db.FIELDGET(QStringLiteral("Betrag")));
    }
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Seek)->Unit(benchmark::kMicrosecond);

// Every tag built anew and the index file written, as a forced re-index does.
void BM_RebuildAllTags(benchmark::State& state)
{
    const QString file = books().copy(QStringLiteral("M0REIDX"));
    for (auto _ : state) {
        eraseFile(file + QStringLiteral(".CDX"));
        buildTags(file);
    }
}
BENCHMARK(BM_RebuildAllTags)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    books(); // generated before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
