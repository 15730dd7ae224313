// What a commit's syncs cost: posting one booking with its COMMIT on a
// bookings table of 20,000 records with all its tags, 5,000 times, with
// the syncs and without them, beside a bare sync (4 KB written into a
// scratch file and fsync'ed) measured in the same run; and a CLOSE after
// 1,000 appends; the cost of a posting's syncs counted in bare syncs, also
// for a posting committed together with a second table.
// VELKARO_NO_SYNC=1 leaves the syncs out of every
// benchmark of the run (read once, here only).
#include "platform/os/filesync.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/table/tests/tabletestdata.h"
#include "tools/bench/timing.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <numeric>
#include <fcntl.h>
#include <unistd.h>

using namespace table;

namespace {

constexpr int TableRecords = 20000;
constexpr int Postings = 5000;

struct Folder {
    QTemporaryDir dir;
    QString root = dir.path() + QLatin1Char('/');
};

Folder& folder()
{
    static Folder f;
    return f;
}

bool putBooking(DBSERVER& db, int n)
{
    return db.FIELDPUT("Datum", QDate(2020, 1, 1).addDays(n % 900)) && db.FIELDPUT("BA", n % 3 ? "A" : "E")
        && db.FIELDPUT("KTO", QString::number(100 + n % 400))
        && db.FIELDPUT("Bemerkung", QStringLiteral("Buchung %1").arg(n))
        && db.FIELDPUT("Betrag", QVariant::fromValue(Money::fromCents(n * 125)));
}

// A fresh bookings table of `records` with all its tags; its path without extension.
QString freshTable(const QString& name, int records)
{
    const QString file = folder().root + name;
    DBCREATE(file, tabletest::bookingFields());
    {
        DBSERVER db(file);
        for (int n = 1; n <= records; ++n) {
            if (!db.APPEND() || !putBooking(db, n))
                return {};
        }
        db.COMMIT();
        for (const auto& [tag, expression] : tabletest::bookingTags)
            db.CREATEORDER(QString::fromLatin1(tag), file, QString::fromLatin1(expression));
    }
    return file;
}

// A scratch file for bare syncs: 4 KB written and fsync'ed, `count` times.
class ScratchFile {
public:
    explicit ScratchFile(const char* name)
        : m_fd(::open(QFile::encodeName(folder().root + QLatin1String(name)).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                      0600))
    {
    }
    ~ScratchFile() { ::close(m_fd); }
    // `count` bare syncs; a refusal ends the benchmark with an error.
    void syncs(benchmark::State& state, int count)
    {
        for (int k = 0; k < count; ++k) {
            m_page[0]++;
            if (::pwrite(m_fd, m_page, sizeof m_page, 0) != sizeof m_page || ::fsync(m_fd) != 0) {
                state.SkipWithError("scratch file refused");
                return;
            }
        }
    }
    // The mean time of `count` bare syncs.
    double meanSync(benchmark::State& state, int count)
    {
        return benchtiming::timeOf([&] { syncs(state, count); }) / count;
    }

private:
    int m_fd;
    char m_page[4096] = {};
};

// The mean time of `each` postings made by `posting`, with their syncs
// or without them.
double meanPosting(benchmark::State& state, bool withSyncs, int each, const std::function<bool()>& posting)
{
    os::setSyncsLeftOut(!withSyncs || benchtiming::noSyncRun());
    const double t = benchtiming::timeOf([&] {
        for (int k = 0; k < each; ++k)
            if (!posting())
                state.SkipWithError("posting refused");
    });
    os::setSyncsLeftOut(benchtiming::noSyncRun());
    return t / each;
}

// The file a bare sync writes into.
void BM_BareSync(benchmark::State& state)
{
    ScratchFile scratch("scratch");
    for (auto _ : state)
        scratch.syncs(state, 1);
}
BENCHMARK(BM_BareSync)->Unit(benchmark::kMicrosecond)->Iterations(500);

// One booking appended and committed, 5,000 times on one table; the mean
// of the first and the last thousand beside the whole.
void postings(benchmark::State& state, bool synced)
{
    os::setSyncsLeftOut(!synced || benchtiming::noSyncRun());
    const QString file = freshTable(synced ? "SYNCED" : "UNSYNCED", TableRecords);
    DBSERVER db(file);
    db.SETINDEX(file);
    int n = TableRecords;
    std::vector<double> seconds;
    seconds.reserve(Postings);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!db.APPEND() || !putBooking(db, ++n) || !db.COMMIT())
            state.SkipWithError("posting refused");
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    auto mean = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += seconds[i];
        return to > from ? sum / double(to - from) * 1e6 : 0.0;
    };
    const std::size_t k = std::min<std::size_t>(1000, seconds.size());
    state.counters["first1000_us"] = mean(0, k);
    state.counters["last1000_us"] = mean(seconds.size() - k, seconds.size());
    db.CLOSE();
    os::setSyncsLeftOut(benchtiming::noSyncRun());
}

void BM_PostingSynced(benchmark::State& state)
{
    postings(state, true);
}
BENCHMARK(BM_PostingSynced)->Unit(benchmark::kMicrosecond)->Iterations(Postings);

void BM_PostingUnsynced(benchmark::State& state)
{
    postings(state, false);
}
BENCHMARK(BM_PostingUnsynced)->Unit(benchmark::kMicrosecond)->Iterations(Postings);

// The same postings with and without their syncs and the bare sync,
// side by side in each of 9 repetitions of 200 each, so that all three meet
// the same load: "extra_syncs" is the median of the repetitions' cost of
// the syncs over the bare sync's (a bar of 3: a commit syncs no more than
// three times one after another).
void BM_PostingSyncCost(benchmark::State& state)
{
    const QString synced = freshTable("COSTSYN", TableRecords), unsynced = freshTable("COSTUNS", TableRecords);
    ScratchFile scratch("scratch2");
    DBSERVER a(synced), b(unsynced);
    a.SETINDEX(synced);
    b.SETINDEX(unsynced);
    int n = TableRecords;
    constexpr int Each = 200;
    auto post = [&](DBSERVER& db, bool withSyncs) {
        return meanPosting(state, withSyncs, Each, [&] { return db.APPEND() && putBooking(db, ++n) && db.COMMIT(); });
    };
    const benchtiming::Samples s = benchtiming::repeat(state, {}, [&](benchtiming::Samples& parts, int) {
        parts.keep("unsynced", post(b, false));
        parts.add("synced", post(a, true));
        parts.keep("bare", scratch.meanSync(state, Each));
        // Two bare syncs after each posting without its own: what two syncs
        // cost where they meet a posting's dirty pages and a CPU gone idle.
        os::setSyncsLeftOut(true);
        parts.keep("besideTwo", benchtiming::timeOf([&] {
                                     for (int k = 0; k < Each; ++k) {
                                         if (!b.APPEND() || !putBooking(b, ++n) || !b.COMMIT())
                                             state.SkipWithError("posting refused");
                                         scratch.syncs(state, 2);
                                     }
                                 }) / Each);
        os::setSyncsLeftOut(benchtiming::noSyncRun());
        const double bare = parts.of("bare").back(), unsynced = parts.of("unsynced").back();
        parts.keep("extra", (parts.of("synced").back() - unsynced) / bare);
        parts.keep("twoBeside", (parts.of("besideTwo").back() - unsynced) / bare);
    });
    state.counters["synced_us"] = s.median("synced") * 1e6;
    state.counters["unsynced_us"] = s.median("unsynced") * 1e6;
    state.counters["bare_us"] = s.median("bare") * 1e6;
    state.counters["extra_syncs"] = s.median("extra");
    // A commit syncs twice (journal, then table); this is what two bare
    // syncs in the same place cost, in bare syncs: the floor of extra_syncs.
    state.counters["two_bare_beside"] = s.median("twoBeside");
}
BENCHMARK(BM_PostingSyncCost)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(9);

// A posting that also changes a row of a second table (a voucher's
// totals), its two commits made as one, beside the same two commits made
// one after the other, and beside the bare sync, side by side in each of 9
// repetitions of 100: the cost of each way's syncs in bare syncs.
void BM_PostingWithVoucherSyncCost(benchmark::State& state)
{
    const QString bookings = freshTable("GRPBUCH", TableRecords), vouchers = freshTable("GRPBELEG", 2000);
    ScratchFile scratch("scratch3");
    DBSERVER a(bookings), b(vouchers);
    a.SETINDEX(bookings);
    b.SETINDEX(vouchers);
    int n = TableRecords;
    constexpr int Each = 100;
    auto post = [&](bool together, bool withSyncs) {
        return meanPosting(state, withSyncs, Each, [&] {
            ++n;
            if (together) {
                CommitTogether both({&a, &b});
                return a.APPEND() && putBooking(a, n) && b.GOTO(std::uint32_t(1 + n % 2000))
                       && b.FIELDPUT("Betrag", QVariant::fromValue(Money::fromCents(n))) && both.commit();
            }
            return a.APPEND() && putBooking(a, n) && a.COMMIT() && b.GOTO(std::uint32_t(1 + n % 2000))
                   && b.FIELDPUT("Betrag", QVariant::fromValue(Money::fromCents(n))) && b.COMMIT();
        });
    };
    const benchtiming::Samples s = benchtiming::repeat(state, {}, [&](benchtiming::Samples& parts, int) {
        parts.keep("togetherUnsynced", post(true, false));
        parts.add("together", post(true, true));
        parts.keep("apartUnsynced", post(false, false));
        parts.keep("apart", post(false, true));
        parts.keep("bare", scratch.meanSync(state, Each));
        const double bare = parts.of("bare").back();
        parts.keep("togetherSyncs", (parts.of("together").back() - parts.of("togetherUnsynced").back()) / bare);
        parts.keep("apartSyncs", (parts.of("apart").back() - parts.of("apartUnsynced").back()) / bare);
    });
    state.counters["together_us"] = s.median("together") * 1e6;
    state.counters["together_unsynced_us"] = s.median("togetherUnsynced") * 1e6;
    state.counters["apart_us"] = s.median("apart") * 1e6;
    state.counters["apart_unsynced_us"] = s.median("apartUnsynced") * 1e6;
    state.counters["bare_us"] = s.median("bare") * 1e6;
    state.counters["together_syncs"] = s.median("togetherSyncs");
    state.counters["apart_syncs"] = s.median("apartSyncs");
}
BENCHMARK(BM_PostingWithVoucherSyncCost)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(9);

// CLOSE of a table holding 1,000 appended bookings not yet committed.
// CPU time of every thread of the process so far, in ms.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// "ms": the median CLOSE, so that one slow moment of a busy machine
// decides nothing; "mean_ms" beside it; "cpu_all_ms": the CPU time of all
// threads during a CLOSE, which spreads its work over several.
void closeAfterAppends(benchmark::State& state, bool synced)
{
    os::setSyncsLeftOut(!synced || benchtiming::noSyncRun());
    const QString file = freshTable(synced ? "CLOSESYN" : "CLOSE", TableRecords);
    int n = TableRecords;
    const benchtiming::Samples s = benchtiming::repeat(state, {}, [&](benchtiming::Samples& parts, int) {
        auto db = std::make_unique<DBSERVER>(file);
        db->SETINDEX(file);
        for (int k = 0; k < 1000; ++k) {
            if (!db->APPEND() || !putBooking(*db, ++n))
                state.SkipWithError("append refused");
        }
        const double before = processCpuMs();
        parts.time("close", [&] { db->CLOSE(); });
        parts.keep("cpu", processCpuMs() - before);
        db.reset();
    });
    const std::vector<double>& all = s.of("close");
    state.counters["ms"] = s.median("close") * 1e3;
    state.counters["mean_ms"] = all.empty() ? 0.0 : std::accumulate(all.begin(), all.end(), 0.0) / double(all.size()) * 1e3;
    state.counters["cpu_all_ms"] = s.median("cpu");
    os::setSyncsLeftOut(benchtiming::noSyncRun());
}

void BM_CloseAfter1000AppendsUnsynced(benchmark::State& state)
{
    closeAfterAppends(state, false);
}
BENCHMARK(BM_CloseAfter1000AppendsUnsynced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_CloseAfter1000AppendsSynced(benchmark::State& state)
{
    closeAfterAppends(state, true);
}
BENCHMARK(BM_CloseAfter1000AppendsSynced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

BENCHMARK_MAIN();
