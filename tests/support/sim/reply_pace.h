#pragma once
// A test clock that keeps time with the instrument at the other end of the line. The line's
// peer tells it when a reply is kept back (silence, a reply cut before its end, the delay
// of a late reply or of the instrument's mechanics) and when that is over; the clock can
// then let time pass only while a reply is kept back, so a reply that comes is never
// overdue however slow the machine, and silence still runs into the driver's time-out.
// A clock no line paces cannot know when that is, and must not stand still for it.

#include <limits>

namespace sim {

class ReplyPace {
public:
    static constexpr double UntilTheNextRequest = std::numeric_limits<double>::infinity();

    virtual ~ReplyPace() = default;
    // A line keeps time with the clock from now on (told once it is set, before its first
    // request).
    virtual void LineAttached() = 0;
    // The clock's monotonic time in ms, looked at by the line (not by the clock's user).
    virtual double NowMs() = 0;
    // From now on the instrument keeps its reply back until the clock reaches dueMs.
    virtual void KeepBack(double dueMs) = 0;
    // The clock has reached dueMs and its user has looked at it there since: a reply sent
    // now comes after the driver compared that time with its time-out, whatever the
    // machine's speed.
    virtual bool Reached(double dueMs) = 0;
    // The reply is out, or the next request came: nothing is kept back any more.
    virtual void Answered() = 0;
};

}  // namespace sim
