// A short round on the simulated instrument: three targets in face left, then in
// face right, the way a measuring run drives each family. The readings that come
// back are the scene's, converted as the drivers convert them.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "instrument/driver_catalog.h"
#include "instrument/leica_geocom.h"
#include "instrument/sokkia_set.h"
#include "tests/instrument/sim_bench.h"

namespace {

// Only the Set scene has ATR off, because that family is aimed by hand through AimAt. The
// collimation of 4" on each face gives the 8" difference that GeoComRound checks at its end.
sim::Scene RoundScene(sim::Family family)
{
    sim::Scene s;
    s.family = family;
    s.atrOn = family != sim::Family::Set;
    s.collimationArcSec = 4.0;  // a 2C of 8"
    s.indexErrorArcSec = -3.0;
    s.targets = {sim::TargetDms("P1", 0.1530, 89.5512, 152.3471),
                 sim::TargetDms("P2", 95.2714, 91.0247, 318.0562),
                 sim::TargetDms("P3", 221.4805, 88.3039, 87.9134)};
    return s;
}

// Angles are d.mmss doubles, while the distance is text, because the drivers' distance is compared
// as the string GetSlopeDistanceText returns.
struct Reading {
    double hz, v;  // d.mmss
    std::string distance;
};

// Expected readings of target k in a face, in d.mmss.
Reading Expected(const sim::InstrumentSimulator& station, std::size_t k, bool faceLeft)
{
    const sim::Scene s = station.scene();
    // The simulator's face-dependent readings in radians go through RadToDms, so the expected
    // angles already include the scene's collimation and index errors. The distance is formatted
    // with four decimals, so P1's 152.3471 must come back as "152.3471".
    return Reading{RadToDms(station.TargetHzReading(k, faceLeft)), RadToDms(station.TargetVReading(k, faceLeft)),
                   FloatToStrFmt(s.targets[k].slopeDistance, 12, 4)};
}

// Automatic mode: turn to the learned direction (off by 40"), fine aim, distance, angles.
template <class Driver>
void GeoComRound(sim::Family family)
{
    SimBench<Driver> b(RoundScene(family));
    auto& d = *b.driver;
    // The aim starts 40" off in both Hz (added, then wrapped by Normalize2Pi so a reading near 2π
    // stays in range) and V (subtracted), so FineAim has a real gap to close before the angles are
    // read.
    const double off = 40.0 / Rho;
    // Face right visits the targets in reverse, 2, 1, 0, so the round comes back on itself.
    const std::vector<std::size_t> left = {0, 1, 2}, right = {2, 1, 0};
    for (bool faceLeft : {true, false}) {
        if (!faceLeft) {
            // The face is changed once, between the two passes, and the driver must then report
            // face right.
            EXPECT_TRUE(d.ChangeFace());
            EXPECT_FALSE(d.IsFaceLeft());
        }
        for (std::size_t k : faceLeft ? left : right) {
            SCOPED_TRACE(std::string(faceLeft ? "left " : "right ") + b.station.scene().targets[k].name);
            // The turn sense is 1 in face left and -1 in face right.
            EXPECT_TRUE(d.TurnTo(Normalize2Pi(b.station.TargetHzReading(k, faceLeft) + off),
                                 b.station.TargetVReading(k, faceLeft) - off, faceLeft ? 1 : -1));
            // FineAim's result is not checked here; the 1e-8 d.mmss angle checks below show
            // whether the aim reached the target.
            d.FineAim(0.0029, 0.0029);
            EXPECT_TRUE(d.MeasureDistance(1));
            // The distance text is taken before MeasureAngles, because the angle step refills the
            // reply values the distance is read from.
            const std::string distance = d.GetSlopeDistanceText(false);
            d.MeasureAngles();
            const Reading e = Expected(b.station, k, faceLeft);
            EXPECT_EQ(distance, e.distance);
            EXPECT_NEAR(d.GetHz(), e.hz, 1e-8);
            EXPECT_NEAR(d.GetV(), e.v, 1e-8);
        }
    }
    // Face right reads the direction plus 180 less the 2C, the zenith angle 360 less it.
    EXPECT_NEAR(RadToSeconds(AngleDiff(b.station.TargetHzReading(0, true), b.station.TargetHzReading(0, false) - Pi)),
                8.0, 1e-6);
    // No question box came up anywhere in the round.
    EXPECT_EQ(b.dialogs.askedCount(), 0u);
}

TEST(DriverScene, Tps1000ThreeTargetsBothFaces) { GeoComRound<TLeicaTPS1000>(sim::Family::Tps1000); }

// This is the same round as for the TPS1000, driven through the TPS1200 driver.
TEST(DriverScene, Tps1200ThreeTargetsBothFaces) { GeoComRound<TLeicaTPS1200>(sim::Family::Tps1200); }

TEST(DriverScene, SetThreeTargetsBothFacesAimedByHand)
{
    sim::Scene scene = RoundScene(sim::Family::Set);
    scene.collimationArcSec = 0.0;  // whole seconds on the line: readings come back exactly
    scene.indexErrorArcSec = 0.0;
    // The bench runs on the manual clock, so the driver's waits do not take real time.
    SimBench<TsokkiaSet> b(scene, 3, BenchClock::Manual, 1);
    auto& d = *b.driver;
    for (bool faceLeft : {true, false}) {
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(faceLeft ? "left " : "right ") + scene.targets[k].name);
            // AimAt points the simulated instrument at target k in the given face; the Set driver
            // never turns it.
            b.station.AimAt(k, faceLeft);
            EXPECT_TRUE(d.MeasureDistanceOrAsk());
            const std::string distance = d.GetSlopeDistanceText(false);
            EXPECT_TRUE(d.MeasureAnglesOrAsk());
            // The face comes from what the instrument reports, since the driver never changed it.
            EXPECT_EQ(d.IsFaceLeft(), faceLeft);
            const Reading e = Expected(b.station, k, faceLeft);
            EXPECT_EQ(distance, e.distance);
            EXPECT_NEAR(d.GetHz(), e.hz, 1e-8);
            EXPECT_NEAR(d.GetV(), e.v, 1e-8);
        }
    }
}

TEST(DriverScene, FactoryMakesTheConfiguredFamily)
{
    // Each case gives the configured model and the family the factory must build. It also gives
    // MeasureMode after connecting, the requests the instrument receives, and the serial and model
    // the driver ends up with.
    struct Case {
        sim::Family family;
        std::string model;
        std::string madeFamily;
        std::uint8_t mode;  // after connecting
        Requests requests;
        std::string serial, modelAfter;
    } cases[] = {
        {sim::Family::Tps1000, " tca2003 ", "TPS1000", 2, {"%R1Q,5003:"}, "365021", " tca2003 "},
        {sim::Family::Tps1200, "TS30", "TPS1200", 2, {"%R1Q,5003:"}, "365021", "TS30"},
        {sim::Family::Set, "set1x", "SET", 1, {"A"}, "D20417", "SET1X"},  // the instrument names itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        sim::Scene scene;
        scene.family = c.family;
        // Only the Set scene gets its own model and serial. The configured "set1x" turns into
        // "SET1X" from the instrument, while the Leica cases keep " tca2003 " with its spaces as
        // configured.
        if (c.family == sim::Family::Set) {
            scene.model = "SET1X";
            scene.serialNumber = "D20417";
        }
        sim::InstrumentSimulator station(scene);
        ManualClock clock;
        ScriptedDialogs dialogs;
        std::unique_ptr<TTheodoliteServer> driver;
        TInstrumentSettings settings{"Leica", c.model, "configured", -30.0, 2.0, 2};
        TPortSettings port{station.devicePath(), 9600, 8, 0, 0, 3};
        // Starting from "unset" lets the check below prove that CreateInstrumentDriver cleared the
        // error text.
        std::string error = "unset";
        CreateInstrumentDriver(error, driver, settings, port, TDriverServices{&clock, &dialogs},
                               InstrumentDriverCatalog());
        EXPECT_EQ(error, "");
        ASSERT_TRUE(driver);
        const bool set = dynamic_cast<TsokkiaSet*>(driver.get()) != nullptr;
        const bool tps1200 = dynamic_cast<TLeicaTPS1200*>(driver.get()) != nullptr;
        // TPS1200 is tested first, and TPS1000 only when the driver is not a TPS1200, because a
        // TLeicaTPS1200 can also be bound as a TLeicaTPS1000 (the GeoCOM tests do so).
        const bool tps1000 = !tps1200 && dynamic_cast<TLeicaTPS1000*>(driver.get()) != nullptr;
        EXPECT_EQ(set ? "SET" : tps1200 ? "TPS1200" : tps1000 ? "TPS1000" : "?", c.madeFamily);
        EXPECT_TRUE(driver->Connected);
        EXPECT_EQ(driver->MeasureMode, c.mode);
        EXPECT_EQ(driver->SerialNumber, c.serial);
        EXPECT_EQ(driver->Model, c.modelAfter);
        EXPECT_EQ(driver->PrismConstantMm, -30.0);
        EXPECT_EQ(driver->DistanceWaitMs, set ? 0 : 3000);
        EXPECT_EQ(driver->AtmosB, set ? 3871.0 : 3891.0);
        // Requests reach the simulator asynchronously, so the test waits up to 2000 for the
        // expected count before comparing.
        station.WaitForRequests(c.requests.size(), 2000);
        EXPECT_EQ(station.requests(), c.requests);
        // The driver disconnects before this case's station and clock go out of scope.
        driver->Disconnect();
    }
}

}  // namespace
