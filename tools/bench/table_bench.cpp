// Speed of the table layer on generated bookings tables with all 26 tags:
// opening with its index, posting, seeks and skips, full passes summing the
// amounts, rebuilding every tag, memory after the open. Each table
// (10,000, 100,000 and 200,000 bookings; VELKARO_BENCH_RECORDS sets one other
// count) is generated once per run in a temporary folder. Beside our
// figures stands the limit: a plain pass reading the table file in 64 KB
// blocks and summing the amounts, taken in the same repetitions (timing.h).
#include "platform/os/filesync.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/fileops.h"
#include "platform/table/indexorder.h"
#include "platform/table/tests/tabletestdata.h"
#include "tools/bench/timing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <unistd.h>

using namespace table;
using benchtiming::Samples;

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

// The fields of a generated booking, by name.
std::vector<std::pair<const char*, QVariant>> fieldsOf(const Booking& b)
{
    return {{"Datum", b.datum}, {"BA", b.ba},         {"Beleg", b.beleg},   {"HG", b.hg},
            {"UG", b.ug},       {"Bemerkung", b.bemerkung}, {"Betrag", b.betrag}, {"WE", QStringLiteral("EUR")},
            {"KTO", b.kto},     {"STKZ", b.stkz},     {"EAK", b.eak},       {"EAName", b.eaName},
            {"Betrag_BW", b.betrag}, {"ErfDatum", b.datum}, {"ID", QStringLiteral("01")}};
}

// Writes through a cursor: what posting a booking does.
[[nodiscard]] bool putBooking(DBSERVER& db, const Booking& b)
{
    bool ok = true;
    for (const auto& [name, value] : fieldsOf(b))
        ok = db.FIELDPUT(QString::fromLatin1(name), value) && ok;
    // Posting keeps the running balances and the currency of the base amount too.
    ok = db.FIELDPUT("Saldo", b.betrag) && ok;
    ok = db.FIELDPUT("Saldo_BW", b.betrag) && ok;
    ok = db.FIELDPUT("BWE", "EUR") && ok;
    return ok;
}

// Returns the seconds the closing write took.
double buildTags(const QString& file)
{
    DBSERVER db(file);
    for (const auto& [name, expression] : tabletest::bookingTags)
        if (!db.CREATEORDER(QString::fromLatin1(name), file, QString::fromLatin1(expression)))
            qFatal("%s", qPrintable(db.lastError()));
    const auto t0 = std::chrono::steady_clock::now();
    db.CLOSE();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The generated books: written once, record by record, then indexed.
struct Books {
    QTemporaryDir dir;
    QString file; // without extension
    int records = 0;

    explicit Books(int count) : records(count)
    {
        file = dir.path() + QStringLiteral("/M0EADB");
        std::mt19937 rng(20240615);
        const QString failed = tabletest::writeBookingRows(file, records, [&](int n, auto set) {
            for (const auto& [name, value] : fieldsOf(makeBooking(rng, n)))
                set(name, value);
        });
        if (!failed.isEmpty())
            qFatal("%s", qPrintable(failed));
        buildTags(file);
    }

    // A copy the posting benchmark may grow.
    QString copy(const QString& name) const
    {
        const QString to = dir.path() + QLatin1Char('/') + name;
        for (const char* ext : {".DBF", ".CDX"}) {
            QFile::remove(to + QLatin1String(ext));
            QFile::copy(file + QLatin1String(ext), to + QLatin1String(ext));
            // On the disk, as a household's books are: else the first sync
            // of a measured commit writes the whole copy.
            os::syncFile(to + QLatin1String(ext));
        }
        return to;
    }
};

Books& books(int count)
{
    static std::map<int, std::unique_ptr<Books>> all;
    auto& b = all[count];
    if (!b)
        b = std::make_unique<Books>(count);
    return *b;
}

std::vector<int> sizes()
{
    if (qEnvironmentVariableIsSet("VELKARO_BENCH_RECORDS"))
        return {qEnvironmentVariableIntValue("VELKARO_BENCH_RECORDS")};
    return {10000, 100000, 200000};
}

void withSizes(benchmark::internal::Benchmark* b)
{
    for (int n : sizes())
        b->Arg(n);
}

// The limit: the table file read in 64 KB blocks, each amount parsed to
// cents and summed, as a plain C loop would. One pass, in seconds.
double plainPass(int count, std::int64_t* sum = nullptr)
{
    const QString file = books(count).file + QStringLiteral(".DBF");
    DbfFile probe;
    QString error;
    if (!probe.open(file, false, false, &error))
        qFatal("%s", qPrintable(error));
    const FieldDef betrag = probe.fields()[findField(probe.fields(), QStringLiteral("Betrag"))];
    const int header = probe.headerLength(), length = probe.recordLength();
    const std::uint32_t n = probe.recordCount();
    probe.close();
    std::int64_t total = 0;
    std::vector<char> block(65536 + std::size_t(length));
    const double took = benchtiming::timeOf([&] {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        total = 0;
        std::size_t have = 0;
        std::uint32_t done = 0;
        off_t at = header;
        while (done < n) {
            const ssize_t got = ::pread(fd, block.data() + have, 65536, at);
            if (got <= 0)
                break;
            at += got;
            have += std::size_t(got);
            std::size_t pos = 0;
            for (; pos + std::size_t(length) <= have && done < n; pos += std::size_t(length), ++done) {
                const char* p = block.data() + pos + betrag.offset;
                const char* e = p + betrag.width;
                std::int64_t v = 0;
                bool neg = false;
                for (; p < e; ++p) {
                    if (*p == '-')
                        neg = true;
                    else if (*p >= '0' && *p <= '9')
                        v = v * 10 + (*p - '0');
                }
                total += neg ? -v : v;
            }
            std::memmove(block.data(), block.data() + pos, have - pos);
            have -= pos;
        }
        ::close(fd);
    });
    if (sum)
        *sum = total;
    return took;
}

void BM_PlainPass(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::int64_t sum = 0;
        state.SetIterationTime(plainPass(n, &sum));
        benchmark::DoNotOptimize(sum);
    }
    state.counters["records"] = n;
}
BENCHMARK(BM_PlainPass)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Every amount summed through a cursor, in record order or in EAKTO order;
// the counter "x_plain" is our time over the plain pass's.
void sumThrough(benchmark::State& state, const char* order)
{
    const int n = int(state.range(0));
    const QString file = books(n).file;
    std::int64_t want = 0;
    plainPass(n, &want);
    DBSERVER db(file);
    db.SETINDEX(file);
    db.SETORDER(QString::fromLatin1(order));
    const int betrag = db.FIELDPOS(QStringLiteral("Betrag"));
    benchtiming::measure(state, [n] { return plainPass(n); }, [&](int) {
        std::int64_t sum = 0;
        for (db.GOTOP(); !db.EoF(); db.SKIP())
            sum += db.fieldMoney(betrag).cents();
        if (sum != want)
            state.SkipWithError("wrong sum");
    });
}

void BM_SumRecordOrder(benchmark::State& state)
{
    sumThrough(state, "0");
}
BENCHMARK(BM_SumRecordOrder)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_SumEaktoOrder(benchmark::State& state)
{
    sumThrough(state, "EAKTO");
}
BENCHMARK(BM_SumEaktoOrder)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The record-order sum with the amount named in the loop, against the
// same sum by position in the same repetition, the two in turn first:
// "x_positions" is names over positions.
void BM_SumByName(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString file = books(n).file;
    std::int64_t want = 0;
    plainPass(n, &want);
    DBSERVER db(file);
    const int betrag = db.FIELDPOS(QStringLiteral("Betrag"));
    auto sumBy = [&](bool byName) {
        std::int64_t sum = 0;
        if (byName)
            for (db.GOTOP(); !db.EoF(); db.SKIP())
                sum += db.fieldMoney("Betrag").cents();
        else
            for (db.GOTOP(); !db.EoF(); db.SKIP())
                sum += db.fieldMoney(betrag).cents();
        if (sum != want)
            state.SkipWithError("wrong sum");
    };
    const Samples s = benchtiming::repeat(state, {}, [&](Samples& parts, int run) {
        for (int way = 0; way < 2; ++way) {
            const bool byName = (way + run) % 2 == 0;
            parts.time(byName ? "names" : "positions", [&] { sumBy(byName); });
        }
    });
    state.counters["names_ms"] = s.median("names") * 1000;
    state.counters["positions_ms"] = s.median("positions") * 1000;
    state.counters["x_positions"] = s.ratio("names", "positions");
}
BENCHMARK(BM_SumByName)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// Soft seek + ten skips on the first pass after an open, then the same
// keys again: "first_us", "second_us" per seek, over reopens within the
// session; "cold_first_us": the first pass of the session's first open.
// One pass of soft seeks and skips; apart per pass, so an instruction count can tell them apart.
template <int Pass>
[[gnu::noinline]] void softSeekPass(DBSERVER& db, const std::vector<QString>& keys)
{
    int pass = Pass; // keeps the two passes' code apart
    benchmark::DoNotOptimize(pass);
    for (const QString& key : keys) {
        db.SEEK(key, true);
        for (int i = 0; i < 10; ++i)
            db.SKIP();
        benchmark::DoNotOptimize(db.fieldMoney(db.FIELDPOS(QStringLiteral("Betrag"))));
    }
}

// An account and a day of the generated books: a key of EAKTO.
QString accountDateKey(std::mt19937& rng)
{
    return QString::fromLatin1(Accounts[rng() % 10])
           + QDate(2000, 1, 1).addDays(int(rng() % (25 * 365))).toString(QStringLiteral("yyyyMMdd"));
}

// The books' index opened, in the order of account and date.
void byAccount(DBSERVER& db, const QString& file)
{
    db.SETINDEX(file);
    db.SETORDER(QStringLiteral("EAKTO"));
}

void BM_SoftSeekFirstPass(benchmark::State& state)
{
    const QString file = books(int(state.range(0))).file;
    std::mt19937 rng(11);
    std::vector<QString> keys;
    for (int i = 0; i < 500; ++i)
        keys.push_back(accountDateKey(rng));
    // The session's first open is kept apart as "cold".
    const Samples s = benchtiming::repeat(state, {}, [&](Samples& parts, int run) {
        DBSERVER db(file);
        byAccount(db, file);
        parts.time(run == 0 ? "cold" : "first", [&] { softSeekPass<0>(db, keys); });
        parts.time(run == 0 ? "cold_second" : "second", [&] { softSeekPass<1>(db, keys); });
    });
    const double seeks = double(keys.size());
    state.counters["cold_first_us"] = s.median("cold") / seeks * 1e6;
    state.counters["first_us"] = s.median("first") / seeks * 1e6;
    state.counters["second_us"] = s.median("second") / seeks * 1e6;
    state.counters["first_x_second"] = s.ratio("first", "second");
}
BENCHMARK(BM_SoftSeekFirstPass)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

// CLOSE of a table with its index after 1,000 appends without COMMIT,
// with the syncs left out (durability_bench counts what they cost): "ms"
// the median; "first_ms": the first of them, which pays for the heap the
// appends left.
void BM_CloseAfterAppends(benchmark::State& state)
{
    os::setSyncsLeftOut(true);
    const QString file = books(int(state.range(0))).copy(QStringLiteral("M0CLOSE"));
    std::mt19937 rng(12);
    int n = 0;
    double first = -1;
    const Samples s = benchtiming::repeat(state, {}, [&](Samples& parts, int) {
        DBSERVER db(file);
        db.SETINDEX(file);
        for (int i = 0; i < 1000; ++i) {
            db.APPEND();
            if (!putBooking(db, makeBooking(rng, ++n)))
                state.SkipWithError("a booking was refused");
        }
        db.SKIP(0);
        const double t = parts.time("close", [&] { db.CLOSE(); });
        if (first < 0)
            first = t;
    });
    os::setSyncsLeftOut(benchtiming::noSyncRun());
    state.counters["ms"] = s.median("close") * 1000;
    state.counters["first_ms"] = first * 1000;
}
BENCHMARK(BM_CloseAfterAppends)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenWithIndex(benchmark::State& state)
{
    const QString file = books(int(state.range(0))).file;
    // Buffers of tables closed before, freed meanwhile, would contend for the heap.
    IndexOrder::waitForReleasedPages();
    const Samples s = benchtiming::repeat(state, {}, [&](Samples& parts, int) {
        std::optional<DBSERVER> db;
        parts.time("open", [&] {
            db.emplace(file);
            if (!db->SETINDEX(file))
                state.SkipWithError(qPrintable(db->lastError()));
            benchmark::DoNotOptimize(db->RECNO());
        });
        db->CLOSE();
    });
    state.counters["us"] = s.median("open") * 1e6;
}
BENCHMARK(BM_OpenWithIndex)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(51);

// Heap in use while the bookings table is open with its 26 tags.
void BM_MemoryAfterOpen(benchmark::State& state)
{
    const QString file = books(int(state.range(0))).file;
    for (auto _ : state) {
        // Buffers of tables closed before, freed meanwhile, would count against the open.
        IndexOrder::waitForReleasedPages();
        malloc_trim(0);
        const auto before = mallinfo2().uordblks;
        auto db = std::make_unique<DBSERVER>(file);
        db->SETINDEX(file);
        const auto after = mallinfo2().uordblks;
        state.counters["heap_kb"] = double(after - before) / 1024.0;
        db.reset();
    }
}
BENCHMARK(BM_MemoryAfterOpen)->Apply(withSizes)->Unit(benchmark::kMicrosecond)->Iterations(1);

// APPEND, the fields of a booking, COMMIT, one session each: 5,000
// postings without the syncs (what a posting costs the program) and with
// them ("synced_..."), which durability_bench prices in bare syncs.
// "last100_ms": the mean of postings 4,901-5,000. "first100_ms": the mean
// of postings 1-100, the median over that session and several sessions of
// 100 on fresh copies, so that one slow moment of a busy machine does not
// decide it; "last_x_first" divides by it.
void BM_PostingSession(benchmark::State& state)
{
    // Postings 1-`count` on a fresh copy; `first` gets the time of 1-100,
    // `last` of the last 100 past the 100th.
    auto session = [&](const QString& name, bool synced, int count, double& first, double& last) {
        const QString file = books(int(state.range(0))).copy(name);
        os::setSyncsLeftOut(!synced || benchtiming::noSyncRun());
        DBSERVER db(file);
        db.SETINDEX(file);
        std::mt19937 rng(7);
        first = last = 0;
        for (int n = 1; n <= count; ++n) {
            const Booking b = makeBooking(rng, n);
            const auto t0 = std::chrono::steady_clock::now();
            db.APPEND();
            if (!putBooking(db, b) || !db.COMMIT())
                state.SkipWithError(qPrintable(db.lastError()));
            const double t = benchtiming::secondsSince(t0);
            if (n <= 100)
                first += t;
            else if (n > count - 100)
                last += t;
        }
        os::setSyncsLeftOut(benchtiming::noSyncRun());
    };
    constexpr int ShortSessions = 6;
    for (auto _ : state) {
        double first, last, syncedFirst, syncedLast;
        session(QStringLiteral("M0POST"), false, 5000, first, last);
        std::vector<double> firsts{first};
        for (int k = 0; k < ShortSessions; ++k) {
            double shortFirst, unused;
            session(QStringLiteral("M0POST"), false, 100, shortFirst, unused);
            firsts.push_back(shortFirst);
        }
        first = benchtiming::median(firsts);
        session(QStringLiteral("M0POSTS"), true, 5000, syncedFirst, syncedLast);
        state.counters["first100_ms"] = first / 100 * 1000;
        state.counters["last100_ms"] = last / 100 * 1000;
        state.counters["last_x_first"] = last / first;
        state.counters["synced_first100_ms"] = syncedFirst / 100 * 1000;
        state.counters["synced_last100_ms"] = syncedLast / 100 * 1000;
        state.counters["synced_last_x_first"] = syncedLast / syncedFirst;
    }
}
BENCHMARK(BM_PostingSession)->Apply(withSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same without COMMIT: the in-memory part (record write, 26 keys).
void BM_PostBookingWithoutCommit(benchmark::State& state)
{
    const QString file = books(int(state.range(0))).copy(QStringLiteral("M0POST2"));
    DBSERVER db(file);
    db.SETINDEX(file);
    std::mt19937 rng(8);
    int n = 0;
    for (auto _ : state) {
        db.APPEND();
        if (!putBooking(db, makeBooking(rng, ++n)))
            state.SkipWithError(qPrintable(db.lastError()));
        db.SKIP(0);
    }
}
BENCHMARK(BM_PostBookingWithoutCommit)
    ->Apply(withSizes)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// An exact seek of account + date in EAKTO, then reading one field.
void BM_Seek(benchmark::State& state)
{
    const QString file = books(int(state.range(0))).file;
    DBSERVER db(file);
    byAccount(db, file);
    std::mt19937 rng(9);
    std::int64_t found = 0;
    for (auto _ : state) {
        const QString key = accountDateKey(rng);
        found += db.SEEK(key) ? 1 : 0;
        benchmark::DoNotOptimize(db.FIELDGET(QStringLiteral("Betrag")));
    }
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Seek)->Apply(withSizes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A soft seek in EAKTO, then ten skips.
void BM_SoftSeekTenSkips(benchmark::State& state)
{
    const QString file = books(int(state.range(0))).file;
    DBSERVER db(file);
    byAccount(db, file);
    std::mt19937 rng(10);
    std::vector<QString> keys;
    for (int i = 0; i < 4096; ++i)
        keys.push_back(accountDateKey(rng));
    std::size_t k = 0;
    for (auto _ : state) {
        db.SEEK(keys[k++ % keys.size()], true);
        for (int i = 0; i < 10; ++i)
            db.SKIP();
        benchmark::DoNotOptimize(db.RECNO());
    }
}
BENCHMARK(BM_SoftSeekTenSkips)
    ->Apply(withSizes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The tags built at once by the builder of all tags: one pass over the
// records, each tree written from its sorted entries.
void buildTagsAtOnce(const QString& file)
{
    QList<QPair<QString, QString>> tags;
    for (const auto& [name, expression] : tabletest::bookingTags)
        tags.append({QString::fromLatin1(name), QString::fromLatin1(expression)});
    DBSERVER db(file);
    if (!db.createOrders(file, tags))
        qFatal("%s", qPrintable(db.lastError()));
    db.CLOSE();
}

// Every tag built anew one after the other and the index file written;
// the counter "x_at_once" is this time over the builder of all tags at
// once, timed in the same repetitions; "close_ms" is the closing write.
void BM_RebuildAllTags(benchmark::State& state)
{
    const QString file = books(int(state.range(0))).copy(QStringLiteral("M0REIDX"));
    const Samples s = benchtiming::repeat(state, {}, [&](Samples& parts, int) {
        eraseFile(file + QStringLiteral(".CDX"));
        double closing = 0;
        parts.time("one_by_one", [&] { closing = buildTags(file); });
        parts.keep("close", closing);
        eraseFile(file + QStringLiteral(".CDX"));
        // Kept beside, not part of the iteration's time.
        parts.keep("at_once", benchtiming::timeOf([&] { buildTagsAtOnce(file); }));
    });
    state.counters["ms"] = s.median("one_by_one") * 1000;
    state.counters["at_once_ms"] = s.median("at_once") * 1000;
    state.counters["x_at_once"] = s.ratio("one_by_one", "at_once");
    state.counters["close_ms"] = s.median("close") * 1000;
}
BENCHMARK(BM_RebuildAllTags)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// "ms": the median of the repetitions.
void BM_RebuildAllTagsAtOnce(benchmark::State& state)
{
    const QString file = books(int(state.range(0))).copy(QStringLiteral("M0REIDX"));
    const Samples s = benchtiming::repeat(state, {}, [&](Samples& parts, int) {
        eraseFile(file + QStringLiteral(".CDX"));
        parts.time("work", [&] { buildTagsAtOnce(file); });
    });
    state.counters["ms"] = s.median("work") * 1000;
}
BENCHMARK(BM_RebuildAllTagsAtOnce)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    os::setSyncsLeftOut(benchtiming::noSyncRun());
    for (int n : sizes())
        books(n); // generated before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
