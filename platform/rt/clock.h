#pragma once
// "Today", "now" and waiting come from here, never from the system directly,
// so tests can fix the date and waits take no time.
#include <QDate>
#include <QDateTime>

namespace rt {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const;
    virtual QDateTime now() const;
    // Milliseconds since an arbitrary start; only differences matter.
    virtual qint64 ticks() const;
    // Holds the caller for `ms` milliseconds (the GUI is not serviced).
    virtual void sleep(int ms);

    static Clock& instance();
    // Installs a clock; nullptr restores the system clock. Not owned.
    static void setInstance(Clock* clock);
};

// A clock that stands still until moved; sleep() advances it.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    QDate today() const override { return m_now.date(); }
    QDateTime now() const override { return m_now; }
    qint64 ticks() const override { return m_ticks; }
    void sleep(int ms) override { advance(ms); }
    void advance(qint64 ms);
    void setNow(const QDateTime& now) { m_now = now; }
    void setToday(const QDate& d) { m_now = QDateTime(d, m_now.time()); }
    qint64 sleptMs() const { return m_slept; }

private:
    QDateTime m_now;
    qint64 m_ticks = 0;
    qint64 m_slept = 0;
};

inline QDate Today() { return Clock::instance().today(); }

} // namespace rt
