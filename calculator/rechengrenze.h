#pragma once
// The bounds that keep the calculator's searches and reconciliations from
// running away: a number of steps and ten seconds of the clock seam.
#include "calculator/finanzmathe.h"
#include "platform/rt/clock.h"

namespace calc {

// A search: the clock is read before every repetition.
class SearchGuard {
public:
    explicit SearchGuard(long maxSteps = kMaxSearchSteps)
        : m_start(rt::Clock::instance().ticks()), m_max(maxSteps) {}
    // Counts one more step; true when the step count or the time is used up.
    bool exceeded()
    {
        ++m_steps;
        return m_steps >= m_max || rt::Clock::instance().ticks() - m_start > kTimeLimitMs;
    }
    long steps() const { return m_steps; }

private:
    qint64 m_start;
    long m_max;
    long m_steps = 0;
};

// A reconciliation runs a whole schedule per pass; the clock is read every
// thousand passes, which is often enough for the time limit.
class PassGuard {
public:
    explicit PassGuard(long maxPasses = kMaxPasses)
        : m_start(rt::Clock::instance().ticks()), m_max(maxPasses) {}
    bool exceeded()
    {
        ++m_passes;
        if (m_passes >= m_max)
            return true;
        return m_passes % 1000 == 0 && rt::Clock::instance().ticks() - m_start > kTimeLimitMs;
    }

private:
    qint64 m_start;
    long m_max;
    long m_passes = 0;
};

} // namespace calc
