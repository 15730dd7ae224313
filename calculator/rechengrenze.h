#pragma once
// The bounds that keep the calculator's searches and reconciliations from
// running away: a number of steps and ten seconds of the clock seam.
#include "calculator/finanzmathe.h"
#include "platform/rt/clock.h"

namespace calc {

// Counts repetitions up to a number of them and ten seconds of the clock,
// read every `clockEvery` repetitions.
class RunGuard {
public:
    RunGuard(long max, long clockEvery)
        : m_start(rt::Clock::instance().ticks()), m_max(max), m_clockEvery(clockEvery) {}
    // Counts one more repetition; true when the count or the time is used up.
    bool exceeded()
    {
        ++m_steps;
        if (m_steps >= m_max)
            return true;
        return m_steps % m_clockEvery == 0 && rt::Clock::instance().ticks() - m_start > kTimeLimitMs;
    }
    long steps() const { return m_steps; }

private:
    qint64 m_start;
    long m_max;
    long m_clockEvery;
    long m_steps = 0;
};

// A search: the clock is read before every repetition.
struct SearchGuard : RunGuard {
    explicit SearchGuard(long maxSteps = kMaxSearchSteps) : RunGuard(maxSteps, 1) {}
};

// A reconciliation runs a whole schedule per pass; the clock is read every
// thousand passes, which is often enough for the time limit.
struct PassGuard : RunGuard {
    explicit PassGuard(long maxPasses = kMaxPasses) : RunGuard(maxPasses, 1000) {}
};

} // namespace calc
