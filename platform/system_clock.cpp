/*
 * Supplies wall-clock time as local days counted from 1899-12-30, a monotonic millisecond counter,
 * sleeping and a terminal bell.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace {
constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 counted from 1899-12-30
constexpr double kSecondsPerDay = 86400.0;
}  // namespace

double UnixSecondsToDays(double unixSeconds, long utcOffsetSeconds)
{
    // Unix time 0 at a UTC offset of 3600 s gives 25569 + 3600/86400, about 25569.0417 days.
    return kUnixEpochDays + (unixSeconds + static_cast<double>(utcOffsetSeconds)) / kSecondsPerDay;
}

double SystemClock::now()
{
    const auto t = std::chrono::system_clock::now();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(us / 1000000);
    std::tm local{};
    // The offset is the one local time has at the current second, so the result follows
    // daylight-saving changes.
    localtime_r(&secs, &local);
    return UnixSecondsToDays(static_cast<double>(us) / 1e6, local.tm_gmtoff);
}

double SystemClock::monotonicMs()
{
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(t).count();
}

void SystemClock::sleepMs(int ms)
{
    // Zero or negative waits return at once.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemClock::beep()
{
    // Without a window system the terminal bell is the only sound there is.
    if (isatty(STDERR_FILENO)) {
        const char bel = '\a';
        [[maybe_unused]] auto n = write(STDERR_FILENO, &bel, 1);
    }
}
