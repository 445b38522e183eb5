// Moving a target of the simulated instrument between two sets: from a test through the
// simulator, and from the standalone program's "move" lines.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/angles.h"
#include "tests/support/sim/instrument_simulator.h"
#include "tests/support/sim/target_move.h"

namespace {

TEST(SimTargetMove, MovesEveryLaterReadingOfTheTarget)
{
    sim::Scene scene;
    scene.targets = {sim::TargetDms("P1", 10.0, 90.0, 100.0), sim::TargetDms("P2", 359.595, 88.0, 50.0)};
    sim::InstrumentSimulator station(scene);
    ASSERT_TRUE(station.ok());
    const double left = station.TargetHzReading(1, true);
    const double right = station.TargetHzReading(1, false);
    const double zenith = station.TargetVReading(1, true);

    // AngleDiff takes the difference across the wrap at zero, so P2, starting just below a full
    // turn, still shows the 30 arc-second shift in both the left and the right reading.
    ASSERT_TRUE(sim::MoveTarget(station, "P2", 30.0, -5.0));  // across 0
    EXPECT_NEAR(AngleDiff(station.TargetHzReading(1, true), left) * Rho, 30.0, 1e-6);
    EXPECT_NEAR(AngleDiff(station.TargetHzReading(1, false), right) * Rho, 30.0, 1e-6);
    EXPECT_NEAR((station.TargetVReading(1, true) - zenith) * Rho, -5.0, 1e-6);
    // The stored hz is brought back into one turn after the move rather than left just above it.
    EXPECT_LT(station.scene().targets[1].hz, 0.001);  // kept within one turn
    EXPECT_EQ(station.scene().targets[0].hz, scene.targets[0].hz);

    EXPECT_FALSE(sim::MoveTarget(station, "p2", 30.0));  // names are exact
    EXPECT_FALSE(sim::MoveTarget(station, "P9", 30.0));
    EXPECT_NEAR(AngleDiff(station.TargetHzReading(1, true), left) * Rho, 30.0, 1e-6);
}

TEST(SimTargetMove, StandardInputLines)
{
    // A move line takes a name and one or two numbers; the second, v, is 0 when left out. Extra
    // spaces are allowed, but trailing letters or a third number are not.
    const struct {
        const char* line;
        bool ok;
        const char* name;
        double hz, v;
    } cases[] = {
        {"move P2 30", true, "P2", 30.0, 0.0},
        {"  move  P2 -12.5 4 ", true, "P2", -12.5, 4.0},
        {"move P2", false, "", 0, 0},
        {"move P2 30x", false, "", 0, 0},
        {"move P2 30 4 5", false, "", 0, 0},
        {"aim P2 right", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        sim::MoveCommand m;
        ASSERT_EQ(sim::ParseMoveCommand(c.line, m), c.ok);
        // After a rejected line the fields of m are not checked.
        if (!c.ok) continue;
        EXPECT_EQ(m.name, c.name);
        EXPECT_EQ(m.hzArcSec, c.hz);
        EXPECT_EQ(m.vArcSec, c.v);
    }
}

}  // namespace
