// A second thread that calls the driver while a request is on the line is refused: it
// neither changes the request being sent nor the way its reply is read.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "instrument/leica_geocom.h"
#include "instrument/sokkia_set.h"
#include "tests/instrument/sim_bench.h"

namespace {

sim::Scene Scene(sim::Family family)
{
    sim::Scene s;
    s.family = family;
    s.targets = {sim::TargetDms("P1", 10.2030, 89.3015, 120.4567), sim::TargetDms("P2", 130.0000, 92.1500, 85.1234)};
    s.dryTemperature = 18.5;
    s.pressure = 1008.25;
    return s;
}

// Runs first on a thread of its own, waits until its request is on the line, its answer
// held back by the simulator, and the driver held, then runs second here; returns second's
// result. The answer goes only after second ran, however slow the machine.
template <class Driver, class First, class Second>
auto WhileInFlight(SimBench<Driver>& b, First first, Second second)
{
    b.station.HoldReplies();
    std::future<void> running = std::async(std::launch::async, first);
    EXPECT_TRUE(b.station.WaitForRequests(1, 2000));
    for (int i = 0; i < 2000 && !b.station.ReplyHeld(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(b.station.ReplyHeld());
    EXPECT_TRUE(b.driver->InUse());
    const auto result = second();
    b.station.ReleaseReplies();
    running.get();
    return result;
}

}  // namespace

TEST(DriverThreads, Tps1200AnglesRefusedWhileTheAtmosphereIsRead)
{
    SimBench<TLeicaTPS1200> b(Scene(sim::Family::Tps1200));
    auto& d = *b.driver;
    coor_2 tp{0.0, 0.0};
    bool read = false;
    // The TPS1200 angle measurement is one bare request, so its refusal is the request
    // helper's own: it must not have written a field before it was refused.
    const bool angles = WhileInFlight(b, [&] { read = d.GetAtmosphere(tp); }, [&] { return d.MeasureAngles(); });
    EXPECT_FALSE(angles);
    EXPECT_TRUE(read);
    EXPECT_EQ(b.station.requests(), (Requests{"%R1Q,2029:"}));
    EXPECT_DOUBLE_EQ(tp.x, 18.5);
    EXPECT_DOUBLE_EQ(tp.y, 1008.25);
    // The line looks the same either way; the fields tell.
    EXPECT_EQ(d.Command, "%R1Q,2029:");
    EXPECT_EQ(d.ResultCode, 0);
    EXPECT_EQ(d.Reply.rfind("%R1P,0,0:0,", 0), 0u);
    EXPECT_EQ(d.ReplyValues.size(), 4u);
    // The driver is free again afterwards.
    EXPECT_TRUE(d.MeasureAngles());
}

TEST(DriverThreads, SetSetterRefusedWhileAnglesAreMeasured)
{
    SimBench<TsokkiaSet> b(Scene(sim::Family::Set), 3, BenchClock::Manual, 1);
    b.station.AimAt(1, true);
    auto& d = *b.driver;
    bool angles = false;
    WhileInFlight(b, [&] { angles = d.MeasureAngles(); }, [&] { return d.SetOrientation(1.0); });
    // The setter would have told the reader to expect no reply.
    EXPECT_TRUE(angles);
    EXPECT_EQ(b.station.requests(), (Requests{"Ee"}));
    ASSERT_GE(d.ReplyValues.size(), 2u);
    EXPECT_NEAR(std::stod(d.ReplyValues[0]), b.station.TargetHzReading(1, true), 1e-6);
}

TEST(DriverThreads, AMeasureThenReadPairHeldByItsCallerKeepsItsValues)
{
    SimBench<TLeicaTPS1200> b(Scene(sim::Family::Tps1200), 3, BenchClock::Manual, 1);
    b.station.AimAt(0, true);
    auto& d = *b.driver;
    coor_2 tp{0.0, 0.0};
    bool other = true;
    {
        // What the measuring run does around each measurement and its reading.
        TTheodoliteServer::TDriverOperation pair(d);
        ASSERT_TRUE(pair);
        ASSERT_TRUE(d.MeasureAnglesOrAsk());  // nested on the owning thread: passes
        ASSERT_TRUE(d.MeasureDistanceOrAsk());
        b.station.ClearRequests();
        // A request of the measuring thread between the measurement and its reading.
        std::async(std::launch::async, [&] { other = d.GetAtmosphere(tp); }).get();
        EXPECT_FALSE(other);
        EXPECT_TRUE(b.station.requests().empty());
        EXPECT_NEAR(d.GetHz(), 10.2030, 1e-6);
        EXPECT_NEAR(d.GetV(), 89.3015, 1e-6);
        EXPECT_EQ(d.GetSlopeDistanceText(false), "120.4567");
    }
    EXPECT_FALSE(d.InUse());
    EXPECT_TRUE(d.GetAtmosphere(tp));
    EXPECT_DOUBLE_EQ(tp.x, 18.5);
}
