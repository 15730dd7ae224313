/*
 * Supplies date, time and waiting through one replaceable clock: the system's own, unless another
 * is installed. The fake clock keeps its timers in a list, and advance() moves time from one due
 * timer to the next before it covers the rest.
 */
#include "platform/rt/clock.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace rt {

QDate Clock::today() const { return QDate::currentDate(); }
QDateTime Clock::now() const { return QDateTime::currentDateTime(); }

qint64 Clock::ticks() const
{
    // Starts with the first call, which therefore returns about 0.
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
}

void Clock::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

void Clock::singleShot(int ms, QObject* context, std::function<void()> fn)
{
    QTimer::singleShot(std::max(ms, 0), context, std::move(fn));
}

static Clock g_systemClock;
static Clock* g_clock = nullptr;

Clock& Clock::instance() { return g_clock ? *g_clock : g_systemClock; }
void Clock::setInstance(Clock* clock) { g_clock = clock; }

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start)) {}

void FakeClock::advance(qint64 ms)
{
    const qint64 end = m_ticks + ms;
    // A timer that falls due on the way sees the clock at its own time; one
    // it starts fires too when it falls due before the end.
    for (;;) {
        // min_element returns the first of equals, so timers due together fire in the order they
        // were set.
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (next == m_timers.end() || next->due > end)
            break;
        Timer t = *next;
        // Copied and removed before it runs, because `fn` may add timers and so invalidate the
        // iterator.
        m_timers.erase(next);
        const qint64 step = std::max<qint64>(t.due - m_ticks, 0);
        m_now = m_now.addMSecs(step);
        m_ticks += step;
        m_slept += step;
        if (t.context)
            t.fn();
    }
    const qint64 rest = end - m_ticks;
    m_now = m_now.addMSecs(rest);
    m_ticks += rest;
    m_slept += rest;
}

void FakeClock::singleShot(int ms, QObject* context, std::function<void()> fn)
{
    // Stored as an absolute tick: 50 ms set at tick 100 falls due at 150.
    m_timers.append({m_ticks + std::max(ms, 0), context, std::move(fn)});
}

int FakeClock::pendingTimers() const
{
    return int(m_timers.size());
}

} // namespace rt
