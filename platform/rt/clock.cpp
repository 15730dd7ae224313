#include "platform/rt/clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace rt {

QDate Clock::today() const { return QDate::currentDate(); }
QDateTime Clock::now() const { return QDateTime::currentDateTime(); }

qint64 Clock::ticks() const
{
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
}

void Clock::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

static Clock g_systemClock;
static Clock* g_clock = nullptr;

Clock& Clock::instance() { return g_clock ? *g_clock : g_systemClock; }
void Clock::setInstance(Clock* clock) { g_clock = clock; }

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start)) {}

void FakeClock::advance(qint64 ms)
{
    m_now = m_now.addMSecs(ms);
    m_ticks += ms;
    m_slept += ms;
}

} // namespace rt
