#pragma once
// "Today", "now" and waiting come from here, never from the system directly,
// so tests can fix the date and waits take no time.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <functional>

class QObject;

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
    // Runs `fn` once, `ms` milliseconds from now, from the event loop; not
    // at all once `context` is gone.
    virtual void singleShot(int ms, QObject* context, std::function<void()> fn);

    static Clock& instance();
    // Installs a clock; nullptr restores the system clock. Not owned.
    static void setInstance(Clock* clock);
};

// A clock that stands still until moved; sleep() advances it. Timers fire,
// in the order they fall due, when the clock is advanced past them.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    QDate today() const override { return m_now.date(); }
    QDateTime now() const override { return m_now; }
    qint64 ticks() const override { return m_ticks; }
    void sleep(int ms) override { advance(ms); }
    void singleShot(int ms, QObject* context, std::function<void()> fn) override;
    // Timers not yet fired.
    int pendingTimers() const;
    void advance(qint64 ms);
    void setNow(const QDateTime& now) { m_now = now; }
    void setToday(const QDate& d) { m_now = QDateTime(d, m_now.time()); }
    qint64 sleptMs() const { return m_slept; }

private:
    QDateTime m_now;
    qint64 m_ticks = 0;
    qint64 m_slept = 0;
    struct Timer {
        qint64 due;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    QList<Timer> m_timers;
};

inline QDate Today() { return Clock::instance().today(); }

} // namespace rt
