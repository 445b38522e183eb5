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

SkipClock::SkipClock(double speed, double startDays) : speed_(speed > 0 ? speed : 1.0), startDays_(startDays) {}

double SkipClock::now()
{
    return startDays_ + monotonicMs() / kMsPerDay;
}

double SkipClock::monotonicMs()
{
    std::lock_guard lock(mutex_);
    const auto real = std::chrono::steady_clock::now();
    if (keptBack_ && lookedLast_ && elapsedMs_ < dueMs_) {
        const double passed = std::chrono::duration<double, std::milli>(real - lastLook_).count() * speed_;
        elapsedMs_ = std::min(elapsedMs_ + passed, dueMs_);
    }
    lastLook_ = real;
    lookedLast_ = keptBack_;
    if (keptBack_ && elapsedMs_ >= dueMs_) ++looksAtDue_;
    return elapsedMs_;
}

double SkipClock::NowMs()
{
    std::lock_guard lock(mutex_);
    return elapsedMs_;
}

void SkipClock::sleepMs(int ms)
{
    std::lock_guard lock(mutex_);
    lookedLast_ = false;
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
    if (speed > 0)
        speed_ = speed;
}

void SkipClock::KeepBack(double dueMs)
{
    std::lock_guard lock(mutex_);
    keptBack_ = true;
    dueMs_ = dueMs;
    looksAtDue_ = 0;
    lookedLast_ = false;
}

bool SkipClock::Reached(double dueMs)
{
    std::lock_guard lock(mutex_);
    // One look may only have timed the driver's next poll; the second is its loop's
    // comparison with the time-out.
    return keptBack_ && dueMs_ == dueMs && looksAtDue_ >= 2;
}

void SkipClock::Answered()
{
    std::lock_guard lock(mutex_);
    keptBack_ = false;
    lookedLast_ = false;
}
