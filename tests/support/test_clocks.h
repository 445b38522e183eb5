#pragma once
// Clocks for tests. Use one clock per test: the pseudo-terminal peer's delays are real
// time unless it is paced, so tests that wait on an unpaced peer run the driver on
// SystemClock or on a FastClock whose speed the delays allow for; tests of a simulated
// instrument that must let time-outs pass pace it with a SkipClock.

#include "platform/clock.h"
#include "tests/support/sim/reply_pace.h"

#include <atomic>
#include <chrono>
#include <mutex>

// Time stands still until the test advances it; sleepMs advances it at once. For logic
// that waits only through the clock (no port).
class ManualClock : public IClock {
public:
    // startDays: the date-time now() gives before any advance.
    explicit ManualClock(double startDays = 45000.5);
    double now() override;
    double monotonicMs() override;
    void sleepMs(int ms) override;
    void beep() override;

    void advanceMs(double ms);
    int beeps() const { return beeps_.load(); }
    // Total of all sleepMs calls.
    double sleptMs() const;

private:
    mutable std::mutex mutex_;
    double startDays_;
    double elapsedMs_ = 0.0;
    double sleptMs_ = 0.0;
    std::atomic<int> beeps_{0};
};

// Real time running `speed` times faster: monotonicMs() and now() advance speed ms per real
// ms, sleepMs(n) sleeps n/speed real ms. Waits of seconds pass in milliseconds while real
// poll and thread hand-overs still work.
class FastClock : public IClock {
public:
    explicit FastClock(double speed = 100.0, double startDays = 45000.5);
    double now() override;
    double monotonicMs() override;
    void sleepMs(int ms) override;
    void beep() override;

    int beeps() const { return beeps_.load(); }
    double speed() const { return speed_; }

private:
    double speed_;
    double startDays_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<int> beeps_{0};
};

// Sleeping costs no real time, and real time counts only while the instrument at the other
// end keeps a reply back, then `speed` times faster (up to the time the reply is due): the
// fixed waits pass at once, a reply that comes is never overdue however slow the machine,
// and one that never comes still times out, in time-out / speed of real time. A late reply
// is sent only once the driver has seen the clock at its due time: a time-out before that
// is always reached first, one after it never. Pace the simulator or the line's peer with
// it; between sleeps it otherwise stands still.
class SkipClock : public IClock, public sim::ReplyPace {
public:
    explicit SkipClock(double speed = 20.0, double startDays = 45000.5);
    double now() override;
    double monotonicMs() override;
    void sleepMs(int ms) override;
    void beep() override;

    double NowMs() override;
    void KeepBack(double dueMs) override;
    bool Reached(double dueMs) override;
    void Answered() override;

    int beeps() const { return beeps_.load(); }
    // From now on a reply kept back lets time pass this many times faster than real time.
    void SetSpeed(double speed);

private:
    // Under the lock: brings the clock up to now.
    void Settle();

    double speed_;
    const double startDays_;
    std::mutex mutex_;
    double elapsedMs_ = 0.0;
    double seenMs_ = 0.0;  // the latest time the clock's user was given
    bool keptBack_ = false;
    double dueMs_ = 0.0;
    std::chrono::steady_clock::time_point settled_;
    std::atomic<int> beeps_{0};
};
