// The simulated instrument on its own, without a port: what it answers and how its
// state follows the requests. The drivers' tests rely on this behaviour.

#include <gtest/gtest.h>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "tests/support/sim/sim_engine.h"

namespace {

using sim::Fault;
using sim::Family;
using sim::Scene;
using sim::SimEngine;
using sim::SimResponse;

// Builds a scene of the given family with targets A, B and C at indices 0, 1 and 2. AimAt,
// TargetHzReading and TargetInBeam below use these indices, so B is 1 and C, with zero distance,
// is 2.
Scene ThreeTargets(Family family) {
    Scene s;
    s.family = family;
    s.targets = {sim::TargetDms("A", 10.0000, 90.0000, 100.0),
                 sim::TargetDms("B", 120.3000, 85.0000, 250.5),
                 sim::TargetDms("C", 250.0000, 95.0000, 0.0)};  // no prism
    return s;
}

// The values of a GeoCOM reply after the return code.
std::vector<std::string> Values(const SimResponse& r) {
    // Takes the text after the first colon and splits it on commas, then drops the leading return
    // code. For example "%R1P,0,0:0,0.0000" gives {"0", "0.0000"}, and then {"0.0000"}.
    const std::string line = sim::Unframe(r.bytes);
    std::vector<std::string> items = SplitToList(line.substr(line.find(':') + 1), ',');
    items.erase(items.begin());
    return items;
}

// The return code is the leading integer after the colon, so "%R1P,0,0:1292" gives 1292.
int Code(const SimResponse& r) {
    const std::string line = sim::Unframe(r.bytes);
    return LeadingInt(line.substr(line.find(':') + 1));
}

TEST(SimEngine, GeoComPositioningFaceChangeAndFineAim) {
    SimEngine e(ThreeTargets(Family::Tps1200));
    // Position near B in face left, then fine aim snaps onto it.
    SimResponse r = e.Respond("\n%R1Q,9027:2.1030000000,1.4835298642,1,0,0\r\n", 0);
    EXPECT_EQ(r.kind, SimResponse::Kind::Reply);
    EXPECT_EQ(Code(r), 0);
    EXPECT_TRUE(e.scene().faceLeft);
    // With the telescope already near B, fine aim puts the Hz reading exactly on B's face-left
    // reading, and B is then the target in the beam.
    r = e.Respond("%R1Q,9037:0.010000,0.010000,0", 0);
    EXPECT_EQ(Code(r), 0);
    EXPECT_NEAR(e.HzReading(), e.TargetHzReading(1, true), 1e-12);
    EXPECT_EQ(e.TargetInBeam(), 1);

    // A face change turns the telescope to face right while keeping B in the beam. The face query
    // then reports 1.
    r = e.Respond("%R1Q,9028:0,0,0", 0);
    EXPECT_EQ(Code(r), 0);
    EXPECT_FALSE(e.scene().faceLeft);
    EXPECT_EQ(e.TargetInBeam(), 1);
    r = e.Respond("%R1Q,2026:", 0);
    EXPECT_EQ(Values(r), std::vector<std::string>{"1"});
    // Face-right readings are B's direction plus pi, normalized, and 2π minus the zenith angle. So
    // a zenith of 85 degrees reads back as 275 degrees.
    r = e.Respond("%R1Q,2107:1", 0);
    ASSERT_EQ(Values(r).size(), 2u);
    EXPECT_NEAR(StrToFloatSafe(Values(r)[0]), Normalize2Pi(DmsToRad(120.3) + Pi), 1e-9);
    EXPECT_NEAR(StrToFloatSafe(Values(r)[1]), TwoPi - DmsToRad(85.0), 1e-9);

    // Nothing within the window: no target, the telescope stays.
    e.PointAt(DmsToRad(300.0), DmsToRad(90.0));
    // Pointing at 300 degrees leaves no target within the 0.01 search window.
    r = e.Respond("%R1Q,9037:0.010000,0.010000,0", 0);
    EXPECT_EQ(Code(r), sim::kRcNoTarget);
    // ATR off: fine aiming finds nothing even on the target.
    e.AimAt(0, true);
    e.scene().atrOn = false;
    EXPECT_EQ(Code(e.Respond("%R1Q,9037:0.010000,0.010000,0", 0)), sim::kRcNoTarget);
}

TEST(SimEngine, GeoComDistanceNeedsAStartAndAPrism) {
    Scene s = ThreeTargets(Family::Tps1000);
    s.distanceTimeMs = 2000;
    SimEngine e(s);
    e.AimAt(0, true);
    // Not started: the angles with a zero distance.
    SimResponse r = e.Respond("%R1Q,2108:3000,1", 0);
    EXPECT_EQ(Code(r), 0);
    EXPECT_EQ(StrToFloatSafe(Values(r).at(2)), 0.0);

    // With distanceTimeMs 2000, a start at 1000 is ready at 3000. A 500 ms wait at 1000 therefore
    // times out after its full 500 ms with no distance.
    e.Respond("%R1Q,2008:1,1", 1000);
    r = e.Respond("%R1Q,2108:500,1", 1000);  // ready at 3000, waits only 500
    EXPECT_EQ(StrToFloatSafe(Values(r).at(2)), 0.0);
    EXPECT_EQ(r.delayMs, 500);
    // At 1500 with a 3000 ms allowance, the reply is delayed until the distance is ready: 3000 −
    // 1500 = 1500 ms.
    r = e.Respond("%R1Q,2108:3000,1", 1500);  // the instrument waits for it
    EXPECT_EQ(Code(r), 0);
    EXPECT_EQ(r.delayMs, 1500);
    EXPECT_DOUBLE_EQ(StrToFloatSafe(Values(r).at(2)), 100.0);

    // A 2008 with the first argument 3 clears the distance. After that, 2108 reports zero and 2082
    // answers kRcAnglesOnly.
    e.Respond("%R1Q,2008:3,1", 4000);  // cleared
    EXPECT_EQ(Values(e.Respond("%R1Q,2108:1000,1", 4000)).at(2), "0.000000");
    EXPECT_EQ(Code(e.Respond("%R1Q,2082:500,1", 4000)), sim::kRcAnglesOnly);

    // Even 4000 ms after the start, which is well past the 2000 ms measuring time, C gives no
    // distance because it has no prism.
    e.AimAt(2, true);  // no prism on C
    e.Respond("%R1Q,2008:1,1", 5000);
    EXPECT_EQ(Values(e.Respond("%R1Q,2108:1000,1", 9000)).at(2), "0.000000");
}

TEST(SimEngine, GeoComFamiliesAndSettings) {
    // 9019 and 18006 each work on only one family. The ATR switch also differs: 9018 on Tps1000
    // and 18005 on Tps1200.
    SimEngine a(ThreeTargets(Family::Tps1000));
    EXPECT_EQ(Values(a.Respond("%R1Q,9019:", 0)), std::vector<std::string>{"1"});
    EXPECT_EQ(Code(a.Respond("%R1Q,18006:", 0)), sim::kRcNotImplemented);
    a.Respond("%R1Q,9018:0", 0);
    EXPECT_FALSE(a.scene().atrOn);

    SimEngine b(ThreeTargets(Family::Tps1200));
    EXPECT_EQ(Code(b.Respond("%R1Q,9019:", 0)), sim::kRcNotImplemented);
    b.Respond("%R1Q,18005:0", 0);
    EXPECT_FALSE(b.scene().atrOn);
    EXPECT_EQ(Values(b.Respond("%R1Q,18006:", 0)), std::vector<std::string>{"0"});

    // 2010 takes east before north, so the first field lands in stationEast.
    b.Respond("%R1Q,2010:100.0000,200.0000,30.0000,1.5000", 0);
    EXPECT_EQ(b.scene().stationEast, 100.0);
    EXPECT_EQ(b.scene().stationNorth, 200.0);
    EXPECT_EQ(Values(b.Respond("%R1Q,2009:", 0)),
              (std::vector<std::string>{"100.0000", "200.0000", "30.0000", "1.5000"}));
    // Read back through 2029, the first value keeps its four decimals while 1000.500 and 12.50
    // return as 1000.5 and 12.5.
    b.Respond("%R1Q,2028:0.6580,1000.500,12.50,12.50", 0);
    EXPECT_EQ(Values(b.Respond("%R1Q,2029:", 0)), (std::vector<std::string>{"0.6580", "1000.5", "12.5", "12.5"}));

    b.AimAt(1, true);
    // Setting the Hz reading to 1 rad while aimed at B shifts every target's reading by the same
    // amount. A then reads 1.0 plus A's direction minus B's.
    b.Respond("%R1Q,2113:1.000000000", 0);
    EXPECT_NEAR(b.HzReading(), 1.0, 1e-12);
    EXPECT_NEAR(b.TargetHzReading(0, true), Normalize2Pi(1.0 + DmsToRad(10.0) - DmsToRad(120.3)), 1e-12);

    // The SET language gets no answer from a GeoCOM instrument.
    EXPECT_EQ(b.Respond("Ee", 0).kind, SimResponse::Kind::Silence);
}

TEST(SimEngine, SetQueriesAndSetters) {
    Scene s = ThreeTargets(Family::Set);
    s.instrumentHeight = 1.5;
    s.reflectorHeight = 1.6;
    SimEngine e(s);
    // Aimed at B in face right, Ee gives V 360 − 85 = 275 and Hz 120°30' + 180 = 300°30' in DMS.
    e.AimAt(1, false);
    EXPECT_EQ(sim::Unframe(e.Respond("Ee", 0).bytes), "Ee 0,0,0,0,275.0000,300.3000");
    // DC1 starts a distance measurement. The following Ea then carries B's 250.5 slope distance
    // ahead of the angles.
    e.Respond("\x11", 0);
    EXPECT_EQ(sim::Unframe(e.Respond("Ea", 0).bytes), "Ea 0,0,0,0,250.5000,275.0000,300.3000");
    EXPECT_EQ(sim::Unframe(e.Respond("De", 0).bytes), "De 1.5000,1.6000,20,1013.25");

    // A /De setter gets no reply, but its values still change the scene.
    EXPECT_EQ(e.Respond("/De 1.4000,1.6000,12.50,990.00,,,", 0).kind, SimResponse::Kind::Silence);
    EXPECT_EQ(e.scene().instrumentHeight, 1.4);
    EXPECT_EQ(e.scene().pressure, 990.0);
    e.Respond("/Da 100.0000,200.0000,30.0000", 0);
    EXPECT_EQ(sim::Unframe(e.Respond("Da", 0).bytes), "Da 100.0000,200.0000,30.0000");
    e.Respond("/Dc 45.000000,,", 0);
    EXPECT_NEAR(RadToDms(e.HzReading()), 45.0, 1e-9);
    EXPECT_EQ(sim::Unframe(e.Respond("A", 0).bytes), "A TS30,365021");

    // A measurement off every prism has no signal.
    e.PointAt(DmsToRad(200.0), DmsToRad(90.0));
    EXPECT_EQ(sim::Unframe(e.Respond("Ea", 0).bytes).substr(0, 5), "Ea 1,");
    // A GeoCOM request to a SET instrument is recorded in requests() even though it gets silence.
    EXPECT_EQ(e.Respond("%R1Q,2009:", 0).kind, SimResponse::Kind::Silence);
    EXPECT_EQ(e.requests().back(), "%R1Q,2009:");
}

TEST(SimEngine, FaultSwitches) {
    SimEngine e(ThreeTargets(Family::Tps1200));
    const std::string full = "%R1P,0,0:0,0.658,1013.25,20,20";

    struct Case {
        Fault fault;
        SimResponse::Kind kind;
        std::string bytes;
        int delay;
    } cases[] = {
        {sim::NoReplyTo("2029"), SimResponse::Kind::Silence, "", 0},
        {sim::LateReplyTo("2029", 7000), SimResponse::Kind::Reply, full + "\r\n", 7000},
        {sim::CutReplyTo("2029", 12), SimResponse::Kind::Reply, full.substr(0, 12), 0},
        {sim::CutReplyTo("2029", 16, true), SimResponse::Kind::Reply,
         full.substr(0, 16) + "\r\n", 0},
        {sim::GarbledReplyTo("2029", "x\x01y"), SimResponse::Kind::Reply,
         "x\x01y\r\n", 0},
        {sim::ErrorCodeFor("2029", 1292), SimResponse::Kind::Reply, "%R1P,0,0:1292\r\n", 0},
        {sim::ErrorCodeFor("2029", 1283, true), SimResponse::Kind::Reply,
         "%R1P,0,0:1283,0.658,1013.25,20,20\r\n", 0},
        {sim::CloseOn("%R1Q,2029"), SimResponse::Kind::Close, "", 0},
    };
    // Each fault is cleared and added again so that the cases cannot affect one another. The
    // second 2029 shows that each of these faults acts once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        e.ClearFaults();
        e.AddFault(c.fault);
        EXPECT_EQ(e.Respond("%R1Q,2011:", 0).bytes, "%R1P,0,0:0,0.0000\r\n");  // not matched
        const SimResponse r = e.Respond("%R1Q,2029:", 0);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.delayMs, c.delay);
        EXPECT_EQ(e.Respond("%R1Q,2029:", 0).bytes, full + "\r\n");  // used up
    }

    // skip and times: the second and third polls fail, then all is well again.
    e.ClearFaults();
    // The 2 limits the fault to two matches, and skip lets the first match pass untouched.
    Fault twice = sim::ErrorCodeFor("2107", 1283, false, 2);
    twice.skip = 1;
    e.AddFault(twice);
    EXPECT_EQ(Code(e.Respond("%R1Q,2107:1", 0)), 0);
    EXPECT_EQ(Code(e.Respond("%R1Q,2107:1", 0)), 1283);
    EXPECT_EQ(Code(e.Respond("%R1Q,2107:1", 0)), 1283);
    EXPECT_EQ(Code(e.Respond("%R1Q,2107:1", 0)), 0);

    // A failed request is not carried out; a lost reply is.
    e.AddFault(sim::ErrorCodeFor("9028", 1));
    e.Respond("%R1Q,9028:0,0,0", 0);
    // The scene starts in face left, so a refused face change leaves faceLeft true.
    EXPECT_TRUE(e.scene().faceLeft);
    e.AddFault(sim::NoReplyTo("9028"));
    e.Respond("%R1Q,9028:0,0,0", 0);
    EXPECT_FALSE(e.scene().faceLeft);
}

TEST(SimEngine, NoiseRepeatsWithItsSeed) {
    Scene s = ThreeTargets(Family::Tps1200);
    s.angleNoiseArcSec = 2.0;
    s.distanceNoiseMm = 1.0;
    s.seed = 77;
    // Two engines with the same seed must produce byte-identical replies. The loop checks three
    // rounds in step.
    SimEngine a(s), b(s);
    a.AimAt(0, true);
    b.AimAt(0, true);
    for (int i = 0; i < 3; ++i) {
        a.Respond("%R1Q,2008:1,1", 0);
        b.Respond("%R1Q,2008:1,1", 0);
        const SimResponse ra = a.Respond("%R1Q,2108:1000,1", 0);
        EXPECT_EQ(ra.bytes, b.Respond("%R1Q,2108:1000,1", 0).bytes);
        const std::vector<std::string> v = Values(ra);
        // Noise moves Hz off the exact 10 degrees but keeps it within 10.0 / Rho. The distance
        // stays within 0.005 of 100.
        EXPECT_NE(StrToFloatSafe(v[0]), DmsToRad(10.0));
        EXPECT_NEAR(StrToFloatSafe(v[0]), DmsToRad(10.0), 10.0 / Rho);
        EXPECT_NEAR(StrToFloatSafe(v[2]), 100.0, 0.005);
    }
}

}  // namespace
