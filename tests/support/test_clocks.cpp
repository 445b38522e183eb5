#include "tests/support/test_clocks.h"

#include <thread>

namespace {
constexpr double kMsPerDay = 86400000.0;
}

ManualClock::ManualClock(double startDays) : startDays_(startDays) {}

double ManualClock::now()
{
    std::lock_guard lock(mutex_);
    return startDays_ + elapsedMs_ / kMsPerDay;
}

double ManualClock::monotonicMs()
{
    std::lock_guard lock(mutex_);
    return elapsedMs_;
}

void ManualClock::sleepMs(int ms)
{
    std::lock_guard lock(mutex_);
    if (ms > 0) {
        elapsedMs_ += ms;
        sleptMs_ += ms;
    }
}

void ManualClock::beep()
{
    ++beeps_;
}

void ManualClock::advanceMs(double ms)
{
    std::lock_guard lock(mutex_);
    elapsedMs_ += ms;
}

double ManualClock::sleptMs() const
{
    std::lock_guard lock(mutex_);
    return sleptMs_;
}

FastClock::FastClock(double speed, double startDays)
    : speed_(speed > 0 ? speed : 1.0), startDays_(startDays), start_(std::chrono::steady_clock::now())
{
}

double FastClock::monotonicMs()
{
    const auto real = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_);
    return real.count() * speed_;
}

double FastClock::now()
{
    return startDays_ + monotonicMs() / kMsPerDay;
}

void FastClock::sleepMs(int ms)
{
    if (ms <= 0)
        return;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / speed_));
}

void FastClock::beep()
{
    ++beeps_;
}
