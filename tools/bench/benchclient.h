#pragma once
// One generated client for the benchmarks of the search and the analyses:
// 200,000 bookings over 20 years (VELKARO_BENCH_RECORDS sets another count;
// client_bench also uses 10,000 and 100,000) on 50 finance accounts in five
// groups and two currencies (EUR, CHF), with remarks, payees, vouchers (and
// their table), tax accounts of income tax and VAT, interest terms, banks and
// exemption orders, their running balances computed, and a few hundred rows
// in each other table; generated once per run in a temporary data folder.
#include "framework/inifilespec.h"
#include "platform/os/desktop.h"
#include "platform/rt/clock.h"
#include "platform/table/fields.h"
#include "platform/ui/dialogs.h"
#include "tools/bench/timing.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>
#include <unistd.h>

namespace benchclient {

// Three of the finance accounts.
extern const char* const Accounts[3];

// The finance accounts the bookings lie on: groups "1" to "5", the last in CHF.
struct FinanceAccount {
    QString hg;
    QString ug;
    QString name;
    QString we;
    QString blz; // empty for the cash accounts
};
const QList<FinanceAccount>& financeAccounts();
// The bank codes of the accounts, and one bank without accounts.
QStringList bankCodes();

// The open client's file of a table.
QString fileOf(const QString& stem);
// VELKARO_BENCH_RECORDS, else 200,000.
int recordCount();
// The field values of the n-th generated booking, by field name.
QVariantMap booking(std::mt19937& rng, int n);
// A plausible value of any field for generated rows of the other tables.
QVariant filler(const table::FieldDef& f, int n);
// Appends rows straight to a closed table file; the index files are built afterwards.
void appendRows(const QString& file, int count, const std::function<QVariantMap(int)>& values);

// The program's surroundings in a temporary folder, with recorded dialogs
// and a fixed clock so nothing waits for an answer.
struct Client {
    QTemporaryDir dir;
    rt::FakeClock clock;
    ui::RecordingDialogs dialogs;
    os::FakeDesktop desktop;
    std::unique_ptr<INIFILESPEC> ini;
    std::map<int, QString> made; // bookings -> client code

    Client();

    // Makes `records` the open client's size: generated the first time.
    void use(int records);
};

// The one client of the run.
Client& client();
// The sizes a benchmark runs with.
std::vector<int> sizes();
void withSizes(benchmark::internal::Benchmark* b);
// The limit of the read-only passes (x_plain): the open client's bookings
// table read in 64 KB blocks, each amount summed. One pass, in seconds; the
// benchmarks run it beside their work in every repetition (timing.h).
double plainReadPass();

// The bookings table as the plain passes see it: read in blocks of 64 KB
// with plain file reads, beside the table layer.
struct PlainTable {
    QString file;
    QList<table::FieldDef> fields;
    int header = 0;
    int length = 0;
    std::uint32_t records = 0;

    table::FieldDef field(const QString& name) const { return fields[table::findField(fields, name)]; }
    std::size_t perBlock() const { return std::size_t(65536 / length); }
    // Reads every block through `fd` into `block`; `each(count, at)` after
    // each, with its records and its offset in the file.
    template <class Each>
    void eachBlock(int fd, std::vector<char>& block, Each each) const
    {
        const std::size_t per = perBlock();
        for (std::uint32_t first = 0; first < records; first += std::uint32_t(per)) {
            const std::size_t count = std::min<std::size_t>(per, records - first);
            const off_t at = off_t(header) + off_t(first) * length;
            if (::pread(fd, block.data(), count * std::size_t(length), at) != ssize_t(count * std::size_t(length)))
                qFatal("read failed");
            each(count, at);
        }
    }
};
// The closed bookings table's layout.
PlainTable plainTable();

// The amount in cents that a numeric field of `width` characters at `p` holds.
inline std::int64_t centsAt(const char* p, int width)
{
    std::int64_t v = 0;
    bool neg = false;
    for (const char* e = p + width; p < e; ++p) {
        if (*p == '-')
            neg = true;
        else if (*p >= '0' && *p <= '9')
            v = v * 10 + (*p - '0');
    }
    return neg ? -v : v;
}
// The year with the most bookings of the open client (its tables open),
// counted once per client.
int busiestYear();

// A benchmark program's main: an offscreen application, the benchmark
// flags, `prepare` (generating the client) before any timing, the run, then
// `finish` and the program's globals cleared. 1 for unknown flags.
int runBenchmarks(int argc, char** argv, const std::function<void()>& prepare,
                  const std::function<void()>& finish = {});
// A `prepare` of runBenchmarks: the client of recordCount() bookings
// generated, `registerCommands` run and the client's tables opened.
void openGeneratedClient(const std::function<void()>& registerCommands);

} // namespace benchclient
