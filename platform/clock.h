#pragma once

// Time base of the program: wall-clock date-time for stamps and file texts, a monotonic
// reading for waits, sleeping and the beep. Waits compare monotonicMs(), never now(): a
// clock change during a wait must not stretch or cut it.
class IClock {
public:
    virtual ~IClock() = default;

    // Local date and time as days since 1899-12-30 00:00 (the fraction is the time of day).
    virtual double now() = 0;

    // Milliseconds on a monotonic scale with sub-millisecond resolution; only differences
    // of two readings mean anything.
    virtual double monotonicMs() = 0;

    // Blocks the calling thread for about ms milliseconds of this clock's time.
    virtual void sleepMs(int ms) = 0;

    virtual void beep() = 0;
};

// The operating system's clocks.
class SystemClock : public IClock {
public:
    double now() override;
    double monotonicMs() override;
    void sleepMs(int ms) override;
    void beep() override;
};

// Days since 1899-12-30 of a Unix time (seconds since 1970-01-01 UTC) shifted by a local
// offset in seconds; shared by the real clock and the test clocks.
double UnixSecondsToDays(double unixSeconds, long utcOffsetSeconds);
