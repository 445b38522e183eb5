#pragma once
// Clocks for tests. Use one clock per test: the pseudo-terminal peer's delays are real
// time, so tests that wait on it run the driver on SystemClock or on a FastClock whose
// speed the delays allow for.

#include "platform/clock.h"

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
