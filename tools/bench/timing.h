#pragma once
// The timing loop of every benchmark program. Each repetition (an iteration
// of the benchmark's state) times its work and, right after it, the plain
// pass the work is divided by, so both meet the same moment of a busy
// machine. Figures are medians over the repetitions, and a ratio is the
// median of the ratios within each repetition: one slow moment of the
// machine decides none of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchtiming {

// VELKARO_NO_SYNC=1: the run leaves every sync out, to compare with a
// build that made none.
inline bool noSyncRun()
{
    static const bool set = [] {
        const char* v = std::getenv("VELKARO_NO_SYNC");
        return v && std::string(v) == "1";
    }();
    return set;
}

inline double secondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds `f` takes.
template <class F>
double timeOf(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::forward<F>(f)();
    return secondsSince(t0);
}

// The middle value; the mean of the two middle ones for an even count; 0
// for none.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    if (v.size() % 2 != 0)
        return *mid;
    return (*mid + *std::max_element(v.begin(), mid)) / 2;
}

// The times of named parts, one sample of each part per repetition.
class Samples {
public:
    // A timed part of the repetition.
    void add(const std::string& part, double seconds)
    {
        keep(part, seconds);
        m_timedThisRepetition += seconds;
    }
    // A figure kept beside the timed parts (CPU time, say).
    void keep(const std::string& part, double value) { m_parts[part].push_back(value); }
    template <class F>
    double time(const std::string& part, F&& f)
    {
        const double s = timeOf(std::forward<F>(f));
        add(part, s);
        return s;
    }
    const std::vector<double>& of(const std::string& part) const
    {
        static const std::vector<double> none;
        const auto it = m_parts.find(part);
        return it == m_parts.end() ? none : it->second;
    }
    double median(const std::string& part) const { return benchtiming::median(of(part)); }
    // The median over the repetitions of `part`'s time over `base`'s time
    // of the same repetition.
    double ratio(const std::string& part, const std::string& base) const
    {
        const std::vector<double>& a = of(part);
        const std::vector<double>& b = of(base);
        std::vector<double> r;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (b[i] > 0)
                r.push_back(a[i] / b[i]);
        return benchtiming::median(std::move(r));
    }
    // The time the parts of the running repetition took so far; restarts at 0.
    double takeRepetitionTime() { return std::exchange(m_timedThisRepetition, 0.0); }

private:
    std::map<std::string, std::vector<double>> m_parts;
    double m_timedThisRepetition = 0;
};

// A plain pass over the benchmark's own file: one pass, its seconds.
using PlainPass = std::function<double()>;

// Runs `repetition` once per iteration of `state`; it times its parts into
// the samples (untimed steps may sit between them). Then the plain pass,
// if any, follows as the part "plain". The benchmark's iteration time (with
// UseManualTime) is the repetition's timed parts; "plain_ms" is the plain
// pass's median.
inline Samples repeat(benchmark::State& state, const PlainPass& plain,
                      const std::function<void(Samples&, int run)>& repetition)
{
    Samples samples;
    int run = 0;
    for (auto _ : state) {
        samples.takeRepetitionTime();
        repetition(samples, run++);
        state.SetIterationTime(std::max(samples.takeRepetitionTime(), 1e-9));
        if (plain)
            samples.keep("plain", plain());
    }
    if (plain)
        state.counters["plain_ms"] = samples.median("plain") * 1000;
    return samples;
}

// The common case: per repetition `before` untimed, `work` timed as the
// part "work", `after` untimed, then the plain pass. Counters: "ms" the
// work's median, "plain_ms" the plain pass's, "x_plain" the median of the
// repetitions' work over plain pass.
inline Samples measure(benchmark::State& state, const PlainPass& plain, const std::function<void(int run)>& work,
                       const std::function<void(int run)>& before = {},
                       const std::function<void(int run)>& after = {})
{
    Samples samples = repeat(state, plain, [&](Samples& s, int run) {
        if (before)
            before(run);
        s.time("work", [&] { work(run); });
        if (after)
            after(run);
    });
    state.counters["ms"] = samples.median("work") * 1000;
    state.counters["x_plain"] = samples.ratio("work", "plain");
    return samples;
}

} // namespace benchtiming
