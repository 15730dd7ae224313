// Speed of a whole client with generated books: opening and closing it,
// posting one booking through goEADB, rebuilding every index file (through
// the real progress dialog, offscreen) and recomputing every balance.
// Clients with 10,000, 100,000 and 200,000 bookings (VELKARO_BENCH_RECORDS
// sets one other count) are generated once per run in a temporary data
// folder, with a few hundred rows in each other table. Beside the recompute
// and the re-index stands the limit: a plain pass that reads the bookings
// table in 64 KB blocks and writes a running sum into every record, taken
// in the same repetitions (timing.h).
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
// and each block written back. One pass, in seconds; the client must be
// closed.
double plainWritePass()
{
    const PlainTable t = plainTable();
    const FieldDef betrag = t.field(QStringLiteral("Betrag"));
    const FieldDef saldo = t.field(QStringLiteral("Saldo"));
    const int length = t.length;
    std::vector<char> block(t.perBlock() * std::size_t(length));
    return benchtiming::timeOf([&] {
        const int fd = ::open(QFile::encodeName(t.file).constData(), O_RDWR);
        std::int64_t sum = 0;
        t.eachBlock(fd, block, [&](std::size_t count, off_t at) {
            for (std::size_t i = 0; i < count; ++i) {
                char* r = block.data() + i * std::size_t(length);
                sum += centsAt(r + betrag.offset, betrag.width);
                // Right-aligned with two decimals, as the field stores it.
                char text[32];
                const int len = std::snprintf(text, sizeof text, "%*.2f", saldo.width, double(sum) / 100.0);
                std::memcpy(r + saldo.offset, text + (len - saldo.width), size_t(saldo.width));
            }
            if (::pwrite(fd, block.data(), count * std::size_t(length), at) != ssize_t(count * std::size_t(length)))
                qFatal("write failed");
        });
        ::close(fd);
    });
}

// What any open of the client's tables costs at least: each table and
// index file the client open uses opened, its header read, closed.
void bareOpens()
{
    char head[512];
    for (const data::TableDef* def : data::indexedTables())
        for (const char* ext : {".DBF", ".CDX"}) {
            const int fd = ::open(QFile::encodeName(data::tableBase(*def) + QLatin1String(ext)).constData(),
                                  O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            benchmark::DoNotOptimize(::pread(fd, head, sizeof head, 0));
            ::close(fd);
        }
}

// "ms": the median of the repetitions; "bare_ms" the bare opens' median,
// "beyond_bare_ms" the median of the repetitions' open and close over it.
void BM_OpenCloseClient(benchmark::State& state)
{
    client().use(int(state.range(0)));
    const auto s = benchtiming::repeat(state, {}, [](benchtiming::Samples& parts, int) {
        parts.time("work", [] {
            OPENDBGLOBAL();
            benchmark::DoNotOptimize(goEADB->LASTREC());
            CLOSEDBGLOBAL();
        });
        parts.keep("bare", benchtiming::timeOf(bareOpens));
        parts.keep("beyond", parts.of("work").back() - parts.of("bare").back());
    });
    state.counters["ms"] = s.median("work") * 1000;
    state.counters["bare_ms"] = s.median("bare") * 1000;
    state.counters["beyond_bare_ms"] = s.median("beyond") * 1000;
}
BENCHMARK(BM_OpenCloseClient)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(101);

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

// The counter "x_plain" is our time over the plain write pass's. The plain
// pass leaves a running sum over all bookings in every balance, so each
// recompute finds every balance to write, as after an import.
void BM_SaldoNeuRechnen(benchmark::State& state)
{
    client().use(int(state.range(0)));
    plainWritePass();
    benchtiming::measure(state, plainWritePass, [](int) { SALDO_NEURECHNEN(); }, [](int) { OPENDBGLOBAL(); },
                         [](int) { CLOSEDBGLOBAL(); });
}
BENCHMARK(BM_SaldoNeuRechnen)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// CPU time of all threads of the process, in seconds.
double processCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times `work` into `parts` as `name` (wall) and `name` + "_cpu".
template <class F>
void timeWithCpu(benchtiming::Samples& parts, const std::string& name, F&& work)
{
    const double cpu = processCpu();
    parts.time(name, std::forward<F>(work));
    parts.keep(name + "_cpu", processCpu() - cpu);
}

// The bare work of a forced re-index: for every table the index builder
// keeps, its index file erased, the table opened by a plain server and all
// its tags built at once without progress, then closed.
void bareIndexBuild()
{
    for (const data::TableDef* def : data::indexedTables()) {
        const QString base = data::tableBase(*def);
        table::eraseFile(base + QStringLiteral(".CDX"));
        table::DBSERVER db(base);
        if (!db.createOrders(base, data::tagList(*def)))
            qFatal("%s", qPrintable(db.lastError()));
        db.CLOSE();
    }
}

// Every index file of the client and of the common tables erased and built.
// Each repetition first does the bare build of the same tables and tags, so
// both meet the same load: "bare_ms" is its median, "x_bare" the median of
// the repetitions' index builder over it, "x_bare_cpu" the same for the CPU
// time of all threads; "ms" the index builder's median.
void BM_IndexNeuForced(benchmark::State& state)
{
    client().use(int(state.range(0)));
    double keys = 0;
    const benchtiming::Samples s = benchtiming::repeat(state, plainWritePass, [&](benchtiming::Samples& parts, int) {
        timeWithCpu(parts, "bare", bareIndexBuild);
        // The bare build is not part of the iteration's time.
        parts.takeRepetitionTime();
        timeWithCpu(parts, "work", [] { INDEX_NEU(true); });
        keys = double(data::lastIndexRun().total);
    });
    state.counters["keys"] = keys;
    state.counters["ms"] = s.median("work") * 1000;
    state.counters["x_plain"] = s.ratio("work", "plain");
    state.counters["bare_ms"] = s.median("bare") * 1000;
    state.counters["x_bare"] = s.ratio("work", "bare");
    state.counters["x_bare_cpu"] = s.ratio("work_cpu", "bare_cpu");
}
BENCHMARK(BM_IndexNeuForced)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        for (int n : sizes())
            client().use(n); // generated before any timing
    });
}
