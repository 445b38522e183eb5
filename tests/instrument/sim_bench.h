#pragma once
// A driver connected to the simulated total station, with scripted dialogs and a
// test clock (BenchClock).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "instrument/theodolite_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/instrument_simulator.h"
#include "tests/support/test_clocks.h"

// A SET2C on a known station, heights set, target recognition off; the test adds its targets.
inline sim::Scene Set2cStationScene()
{
    sim::Scene s;
    s.family = sim::Family::Set;
    s.model = "SET2C";
    s.serialNumber = "D20417";
    s.atrOn = false;
    s.instrumentHeight = 1.5;
    s.reflectorHeight = 1.6;
    s.stationNorth = 1000.0;
    s.stationEast = 500.0;
    s.stationHeight = 50.0;
    return s;
}

enum class BenchClock {
    // For instruments that always answer: every wait passes at once, so the request
    // sequence is exact and no time-out can fire.
    Manual,
    // For faults that need a reply time-out to pass: the skip clock, paced by the simulator,
    // so only a reply kept back runs into the time-out.
    Skip,
    // Real time 20 times faster, for a test that acts while the driver polls: the
    // fixed waits then take real time.
    Fast,
};

template <class Driver>
struct SimBench {
    explicit SimBench(sim::Scene scene, int replyTimeoutS = 3, BenchClock kind = BenchClock::Manual,
                      std::uint8_t mode = 2)
        : station(std::move(scene)), clock(ClockOf(kind))
    {
        EXPECT_TRUE(station.ok());
        if (kind == BenchClock::Skip) station.PaceWith(&skip);
        driver = std::make_unique<Driver>("TS30", true, replyTimeoutS, TDriverServices{clock, &dialogs});
        std::string error = "unset";
        driver->OpenPort(error, station.devicePath(), 9600, 8, 0, 0);
        EXPECT_EQ(error, "");
        driver->Connected = error.empty();
        driver->MeasureMode = mode;
    }

    // Requests received since the last call; waits for at least atLeast of them
    // (setters get no reply, so they may still be on the way).
    std::vector<std::string> Take(std::size_t atLeast = 0)
    {
        station.WaitForRequests(atLeast, 2000);
        std::vector<std::string> r = station.requests();
        station.ClearRequests();
        return r;
    }

    std::size_t Count(const std::string& request) const
    {
        const std::vector<std::string> r = station.requests();
        return static_cast<std::size_t>(std::count(r.begin(), r.end(), request));
    }

    IClock* ClockOf(BenchClock kind)
    {
        switch (kind) {
        case BenchClock::Skip: return &skip;
        case BenchClock::Fast: return &fast;
        default: return &manual;
        }
    }

    // The clocks outlive the simulator that is paced by one of them.
    ManualClock manual;
    SkipClock skip{20.0};
    FastClock fast{20.0};
    sim::InstrumentSimulator station;
    IClock* clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Driver> driver;
};

using Requests = std::vector<std::string>;

// The requests the instrument received since the last check are exactly these.
#define EXPECT_SENT(bench, ...)                                  \
    do {                                                         \
        const Requests expected_ = __VA_ARGS__;                  \
        EXPECT_EQ((bench).Take(expected_.size()), expected_);    \
    } while (0)
