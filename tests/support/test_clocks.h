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
#include <thread>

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
// and one that never comes still times out, in time-out / speed of real time. Only the real
// time between two looks at the clock with no sleep between them counts: the driver's poll
// for the reply, not the way to it. A late reply is sent once the clock's user has looked
// at it twice at the due time, so the driver has compared that time with its time-out
// before the reply comes: a time-out before it is always reached first, one after it
// never.
//
// A reply that never comes (silence, a reply cut short) is kept back until the line takes
// the next request, which a slow machine may do long after the driver sent it. So that
// time does not count against the next reply, the silence also ends once the thread that
// polled for it sleeps: a driver polls for a reply without sleeping, and sleeps only in its
// fixed waits, after it has sent its next request. Three looks or more by one thread with
// no sleep between are a poll; a driver's fixed wait looks once before each step it
// sleeps, and always sleeps its first, however far a silence moved the clock.
//
// Pace the simulator or the line's peer with it. A clock no line paces counts real time
// in every poll, as if every reply were kept back, so a bench that forgot to pace it still
// runs into its time-outs instead of waiting for ever.
class SkipClock : public IClock, public sim::ReplyPace {
public:
    explicit SkipClock(double speed = 20.0, double startDays = 45000.5);
    double now() override;
    double monotonicMs() override;
    void sleepMs(int ms) override;
    void beep() override;

    void LineAttached() override;
    double NowMs() override;
    void KeepBack(double dueMs) override;
    bool Reached(double dueMs) override;
    void Answered() override;

    int beeps() const { return beeps_.load(); }
    // From now on a reply kept back lets time pass this many times faster than real time.
    void SetSpeed(double speed);
    // The part of monotonicMs() that real time made: the time polled, without the sleeps.
    double RealTimeMs();

private:
    // Under the lock: a reply that never comes is kept back.
    bool Silent() const;

    double speed_;
    const double startDays_;
    std::mutex mutex_;
    bool paced_ = false;
    double elapsedMs_ = 0.0;
    double realMs_ = 0.0;  // of elapsedMs_
    bool keptBack_ = false;
    double dueMs_ = 0.0;
    int looksAtDue_ = 0;  // since the reply was kept back
    bool lookedLast_ = false;  // the clock's last use was a look, since a reply was last kept back
    std::chrono::steady_clock::time_point lastLook_;
    std::thread::id looker_;  // of the last look
    int runLooks_ = 0;        // the looker's looks in a row, with no sleep between
    bool polled_ = false;     // the silence kept back was polled for, by poller_
    std::thread::id poller_;
    std::atomic<int> beeps_{0};
};
