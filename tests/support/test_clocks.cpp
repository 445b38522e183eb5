#include "tests/support/test_clocks.h"

#include <algorithm>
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

SkipClock::SkipClock(double speed, double startDays)
    : speed_(speed > 0 ? speed : 1.0), startDays_(startDays), settled_(std::chrono::steady_clock::now())
{
}

void SkipClock::Settle()
{
    const auto real = std::chrono::steady_clock::now();
    if (keptBack_ && elapsedMs_ < dueMs_) {
        const double passed = std::chrono::duration<double, std::milli>(real - settled_).count() * speed_;
        elapsedMs_ = std::min(elapsedMs_ + passed, dueMs_);
    }
    settled_ = real;
}

double SkipClock::now()
{
    return startDays_ + monotonicMs() / kMsPerDay;
}

double SkipClock::monotonicMs()
{
    std::lock_guard lock(mutex_);
    Settle();
    seenMs_ = elapsedMs_;
    return elapsedMs_;
}

double SkipClock::NowMs()
{
    std::lock_guard lock(mutex_);
    Settle();
    return elapsedMs_;
}

void SkipClock::sleepMs(int ms)
{
    std::lock_guard lock(mutex_);
    Settle();
    if (ms > 0)
        elapsedMs_ += ms;
}

void SkipClock::beep()
{
    ++beeps_;
}

void SkipClock::SetSpeed(double speed)
{
    std::lock_guard lock(mutex_);
    Settle();
    if (speed > 0)
        speed_ = speed;
}

void SkipClock::KeepBack(double dueMs)
{
    std::lock_guard lock(mutex_);
    Settle();
    keptBack_ = true;
    dueMs_ = dueMs;
}

bool SkipClock::Reached(double dueMs)
{
    std::lock_guard lock(mutex_);
    Settle();
    return seenMs_ >= dueMs;
}

void SkipClock::Answered()
{
    std::lock_guard lock(mutex_);
    Settle();
    keptBack_ = false;
}
