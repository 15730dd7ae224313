// Speed of a whole client with generated books: opening and closing it,
// posting one booking through goEADB, rebuilding every index file (through
// the real progress dialog, offscreen) and recomputing every balance.
// Clients with 10,000, 100,000 and 200,000 bookings (VELKARO_BENCH_RECORDS
// sets one other count) are generated once per run in a temporary data
// folder, with a few hundred rows in each other table. Beside the recompute
// and the re-index stands the limit: a plain pass that reads the bookings
// table in 64 KB blocks and writes a running sum into every record.
#include "tools/bench/benchclient.h"

#include "data/index_neu.h"
#include "data/opendbglobal.h"
#include "data/saldo_neurechnen.h"
#include "data/schema.h"
#include "data/store.h"
#include "platform/os/desktop.h"
#include "platform/rt/clock.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/fileops.h"
#include "platform/ui/dialogs.h"
#include "framework/globals.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

using namespace benchclient;
using table::DbfFile;
using table::FieldDef;

namespace {

// The limit of a recompute: the closed bookings table read in 64 KB blocks,
// a running sum of the amounts written into every record's balance field
// and each block written back. Best of three, in seconds.
double plainWritePass()
{
    const QString file = fileOf(QStringLiteral("EADB"));
    DbfFile probe;
    QString error;
    if (!probe.open(file, false, false, &error))
        qFatal("%s", qPrintable(error));
    const auto& f = probe.fields();
    const FieldDef betrag = f[table::findField(f, QStringLiteral("Betrag"))];
    const FieldDef saldo = f[table::findField(f, QStringLiteral("Saldo"))];
    const int header = probe.headerLength(), length = probe.recordLength();
    const std::uint32_t n = probe.recordCount();
    probe.close();
    const std::size_t perBlock = std::size_t(65536 / length);
    std::vector<char> block(perBlock * std::size_t(length));
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
        std::int64_t sum = 0;
        for (std::uint32_t first = 0; first < n; first += std::uint32_t(perBlock)) {
            const std::size_t count = std::min<std::size_t>(perBlock, n - first);
            const off_t at = off_t(header) + off_t(first) * length;
            if (::pread(fd, block.data(), count * std::size_t(length), at) != ssize_t(count * std::size_t(length)))
                qFatal("read failed");
            for (std::size_t i = 0; i < count; ++i) {
                char* r = block.data() + i * std::size_t(length);
                std::int64_t v = 0;
                bool neg = false;
                for (const char* p = r + betrag.offset; p < r + betrag.offset + betrag.width; ++p) {
                    if (*p == '-')
                        neg = true;
                    else if (*p >= '0' && *p <= '9')
                        v = v * 10 + (*p - '0');
                }
                sum += neg ? -v : v;
                // Right-aligned with two decimals, as the field stores it.
                char text[32];
                const int len = std::snprintf(text, sizeof text, "%*.2f", saldo.width, double(sum) / 100.0);
                std::memcpy(r + saldo.offset, text + (len - saldo.width), size_t(saldo.width));
            }
            if (::pwrite(fd, block.data(), count * std::size_t(length), at) != ssize_t(count * std::size_t(length)))
                qFatal("write failed");
        }
        ::close(fd);
        best = std::min(best, seconds(t0));
    }
    return best;
}

void BM_OpenCloseClient(benchmark::State& state)
{
    client().use(int(state.range(0)));
    for (auto _ : state) {
        OPENDBGLOBAL();
        benchmark::DoNotOptimize(goEADB->LASTREC());
        CLOSEDBGLOBAL();
    }
}
BENCHMARK(BM_OpenCloseClient)->Apply(withSizes)->Unit(benchmark::kMillisecond)->Iterations(10);

// APPEND, the fields of a booking, COMMIT through the global server.
void BM_PostBooking(benchmark::State& state)
{
    client().use(int(state.range(0)));
    OPENDBGLOBAL();
    std::mt19937 rng(7);
    int n = 0;
    for (auto _ : state) {
        const QVariantMap row = booking(rng, ++n);
        goEADB->APPEND();
        bool ok = true;
        for (auto it = row.begin(); it != row.end(); ++it)
            ok = goEADB->FIELDPUT(it.key(), it.value()) && ok;
        if (!ok || !goEADB->COMMIT())
            state.SkipWithError(qPrintable(goEADB->lastError()));
    }
    CLOSEDBGLOBAL();
}
BENCHMARK(BM_PostBooking)->Apply(withSizes)->Unit(benchmark::kMillisecond)->Iterations(20);

// The counter "x_plain" is our time over the plain write pass's.
void BM_SaldoNeuRechnen(benchmark::State& state)
{
    client().use(int(state.range(0)));
    const double limit = plainWritePass();
    OPENDBGLOBAL();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SALDO_NEURECHNEN();
        total += seconds(t0);
        ++runs;
    }
    CLOSEDBGLOBAL();
    state.counters["plain_ms"] = limit * 1000;
    state.counters["x_plain"] = total / runs / limit;
}
BENCHMARK(BM_SaldoNeuRechnen)->Apply(withSizes)->Unit(benchmark::kMillisecond)->Iterations(2);

// Time on the wall and CPU time of all threads of the process since a
// start, in seconds.
struct Took {
    double wall = 1e9;
    double cpu = 1e9;
};
class Stopwatch {
public:
    Stopwatch() : m_wall(std::chrono::steady_clock::now()), m_cpu(processCpu()) {}
    Took took() const { return {seconds(m_wall), processCpu() - m_cpu}; }

private:
    static double processCpu()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};
void keepBest(Took& best, const Took& t)
{
    best.wall = std::min(best.wall, t.wall);
    best.cpu = std::min(best.cpu, t.cpu);
}

// The bare work of a forced re-index: for every table the index builder
// keeps, its index file erased, the table opened by a plain server and all
// its tags built at once without progress, then closed.
Took bareIndexBuild()
{
    const Stopwatch watch;
    for (const data::TableDef* def : data::indexedTables()) {
        const QString base = data::tableBase(*def);
        table::eraseFile(base + QStringLiteral(".CDX"));
        table::DBSERVER db(base);
        if (!db.createOrders(base, data::tagList(*def)))
            qFatal("%s", qPrintable(db.lastError()));
        db.CLOSE();
    }
    return watch.took();
}

// Every index file of the client and of the common tables erased and built.
// Each round first does the bare build of the same tables and tags (not
// timed), so both meet the same load: "bare_ms" is its best round,
// "x_bare" the best round of the index builder over it, "x_bare_cpu" the
// same for the CPU time of all threads.
void BM_IndexNeuForced(benchmark::State& state)
{
    client().use(int(state.range(0)));
    const double limit = plainWritePass();
    double keys = 0;
    double total = 0;
    Took bare, best;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        keepBest(bare, bareIndexBuild());
        state.ResumeTiming();
        const Stopwatch watch;
        INDEX_NEU(true);
        const Took t = watch.took();
        keepBest(best, t);
        total += t.wall;
        ++runs;
        keys = double(data::lastIndexRun().total);
    }
    state.counters["keys"] = keys;
    state.counters["plain_ms"] = limit * 1000;
    state.counters["x_plain"] = total / runs / limit;
    state.counters["bare_ms"] = bare.wall * 1000;
    state.counters["x_bare"] = best.wall / bare.wall;
    state.counters["x_bare_cpu"] = best.cpu / bare.cpu;
}
BENCHMARK(BM_IndexNeuForced)->Apply(withSizes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        for (int n : sizes())
            client().use(n); // generated before any timing
    });
}
