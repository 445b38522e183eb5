/*
 * Implements three IClock variants whose now() is startDays plus elapsed milliseconds divided by
 * milliseconds per day. ManualClock keeps a mutex-guarded elapsed count that only sleepMs and
 * advanceMs move. FastClock scales the steady_clock time since its construction by speed.
 * SkipClock adds sleeps to its elapsed count at once. It also adds the scaled real time between
 * consecutive looks, but only while a reply is kept back or no line paces it, and never past the
 * cap. KeepBack, Reached and Answered, called by the paced side, set and clear that kept-back
 * state.
 */
#include "tests/support/test_clocks.h"

#include <algorithm>
#include <thread>

namespace {
// With 43,200,000 ms elapsed, now() gives startDays plus 0.5.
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
        // Zero or negative sleeps leave both totals unchanged.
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

// A speed of zero or less falls back to 1.0, so time never stands still or runs backwards.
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
    // At speed 100, sleepMs(500) sleeps 5 real ms.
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
    const std::thread::id me = std::this_thread::get_id();
    // Real time counts only if the previous use was also a look, so time spent in a sleep, or
    // before a KeepBack, never counts.
    if ((keptBack_ || !paced_) && lookedLast_) {
        const double until = keptBack_ ? dueMs_ : UntilTheNextRequest;
        const double passed = std::chrono::duration<double, std::milli>(real - lastLook_).count() * speed_;
        if (elapsedMs_ < until) {
            const double was = elapsedMs_;
            // For example, elapsed 1000, due 1500, 20 real ms at speed 20 gives 1400; a look 20 ms
            // later is capped at 1500.
            elapsedMs_ = std::min(elapsedMs_ + passed, until);
            realMs_ += elapsedMs_ - was;
        }
    }
    // A look from another thread starts a new run at 1.
    runLooks_ = lookedLast_ && looker_ == me ? runLooks_ + 1 : 1;
    looker_ = me;
    lastLook_ = real;
    lookedLast_ = true;
    // The third look in a row by one thread during a silence marks that thread as the poller.
    if (Silent() && !polled_ && runLooks_ >= 3) {
        polled_ = true;
        poller_ = me;
    }
    if (keptBack_ && elapsedMs_ >= dueMs_) ++looksAtDue_;
    return elapsedMs_;
}

double SkipClock::RealTimeMs()
{
    std::lock_guard lock(mutex_);
    return realMs_;
}

double SkipClock::NowMs()
{
    std::lock_guard lock(mutex_);
    return elapsedMs_;
}

void SkipClock::sleepMs(int ms)
{
    std::lock_guard lock(mutex_);
    // The driver has stopped polling for what never comes: it is on to its next request,
    // however late the line takes it.
    if (Silent() && polled_ && poller_ == std::this_thread::get_id()) {
        keptBack_ = false;
        polled_ = false;
    }
    // A sleep ends the run of looks, so the next look does not count the sleep's real time.
    lookedLast_ = false;
    runLooks_ = 0;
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

void SkipClock::LineAttached()
{
    std::lock_guard lock(mutex_);
    paced_ = true;
}

bool SkipClock::Silent() const
{
    return keptBack_ && dueMs_ == UntilTheNextRequest;
}

void SkipClock::KeepBack(double dueMs)
{
    std::lock_guard lock(mutex_);
    keptBack_ = true;
    dueMs_ = dueMs;
    looksAtDue_ = 0;
    lookedLast_ = false;
    runLooks_ = 0;
    polled_ = false;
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
    polled_ = false;
}
