// The SET driver: reply parsing by header, the queries and setters it sends to
// the simulated instrument, and the face test at 180 degrees.

#include <gtest/gtest.h>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "instrument/sokkia_set.h"
#include "tests/instrument/sim_bench.h"

namespace {

// Builds the SET station scene with targets P1, P2 and Z at indices 0, 1 and 2. Z lies at a zenith
// angle of exactly 180 degrees.
sim::Scene SetScene()
{
    sim::Scene s = Set2cStationScene();
    s.targets = {sim::TargetDms("P1", 45.3000, 90.0000, 100.0),
                 sim::TargetDms("P2", 200.1234, 85.4321, 250.5432),
                 sim::TargetDms("Z", 10.0000, 180.0000, 10.0)};
    return s;
}

// Angle records put Hz and V, converted to radians, in slots 0 and 1 and the distance in slot 2,
// with "0" when there is none. From slot 3 on, the received items follow. Ed puts its coordinates
// in slots 0 to 2.
TEST(SetParse, FieldsRearrangedByTheReplyHeader)
{
    ManualClock clock;
    ScriptedDialogs dialogs;
    TsokkiaSet d("SET2C", false, 3, TDriverServices{&clock, &dialogs});
    const std::string hz = "0.7941248097";  // 45 30 00
    const std::string v = "1.5707963268";   // 90 00 00
    struct Case {
        std::string reply;
        std::string kind;
        int code;
        Requests values;
    } cases[] = {
        {"Ee 0,0,0,0,90.0000,45.3000", "Ee", 0, {hz, v, "0", "0", "90.0000", "45.3000"}},
        {"Ee 12,x,y,z,90.0000,45.3000", "Ee", 12, {hz, v, "0", "z", "90.0000", "45.3000"}},
        {"Ea 0,0,0,0,123.4560,90.0000,45.3000", "Ea", 0, {hz, v, "123.4560", "0", "123.4560", "90.0000", "45.3000"}},
        {"Ed 0,1,2,3,100.1000,200.2000,30.3000", "Ed", 0,
         {"100.1000", "200.2000", "30.3000", "3", "100.1000", "200.2000", "30.3000"}},
        // DLE and DC1 records: angles at items 1 and 2; DC1 moves item 0 (the distance) to 2.
        {"\x10 7,90.0000,45.3000", "\x10", 7, {hz, v, "45.3000"}},
        {"\x11 123.4560,90.0000,45.3000", "\x11", 123, {hz, v, "123.4560"}},
        // Other headers keep their fields; the code still comes from item 0.
        {"De 1.5000,1.6000,20,1013.25", "De", 1, {"1.5000", "1.6000", "20", "1013.25"}},
        {"A SET2C,D20417", "A", 0, {"SET2C", "D20417"}},
        {"42E", "4", 42, {"42E"}},  // no blank: the kind is the first character
        // Too short for its kind: a failure, fields as received.
        {"Ee 0,0,0,0,90.0000", "Ee", 65535, {"0", "0", "0", "0", "90.0000"}},
        {"Ea 0,0,0,0,123.4560,90.0000", "Ea", 65535, {"0", "0", "0", "0", "123.4560", "90.0000"}},
        {"\x11 123.4560,90.0000", "\x11", 65535, {"123.4560", "90.0000"}},
    };
    // ExpectReply is set each time because ParseReply leaves everything untouched when it is off,
    // as the end of this test shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        d.ExpectReply = true;
        d.Reply = c.reply;
        d.ParseReply();
        EXPECT_EQ(d.LastKind, c.kind);
        EXPECT_EQ(d.ResultCode, c.code);
        EXPECT_EQ(d.ReplyValues, c.values);
    }

    // An empty reply fails and keeps the values; a setter's turn parses nothing.
    d.ReplyValues = {"a", "b"};
    d.LastKind = "De";
    d.Reply.clear();
    d.ParseReply();
    EXPECT_EQ(d.ResultCode, 65535);
    EXPECT_EQ(d.ReplyValues, (Requests{"a", "b"}));
    // A code of 3 is set beforehand to show that a setter's turn leaves ResultCode unchanged as
    // well.
    d.ResultCode = 3;
    d.ExpectReply = false;
    d.Reply = "Ee 0,0,0,0,90.0000,45.3000";
    d.ParseReply();
    EXPECT_EQ(d.ResultCode, 3);
    EXPECT_EQ(d.ReplyValues, (Requests{"a", "b"}));
}

TEST(SetRequests, QueriesReadRepliesSettersDoNot)
{
    SimBench<TsokkiaSet> b(SetScene(), 3, BenchClock::Manual, 1);
    auto& d = *b.driver;

    b.station.AimAt(1, true);
    // The manual clock records the driver's sleeps, so the fixed wait of one angle request is
    // measured here and reused below.
    double slept = b.manual.sleptMs();
    EXPECT_TRUE(d.MeasureAngles());
    const double anglesMs = b.manual.sleptMs() - slept;
    EXPECT_SENT(b, Requests{"Ee"});
    EXPECT_NEAR(d.GetHz(), 200.1234, 1e-8);
    EXPECT_NEAR(d.GetV(), 85.4321, 1e-8);
    EXPECT_EQ(d.ReplyValues[2], "0");

    slept = b.manual.sleptMs();
    EXPECT_TRUE(d.MeasureDistance(7));
    // MeasureDistance sends DC1 and then Ea. Its wait is two angle-request waits plus 700 ms.
    EXPECT_EQ(b.manual.sleptMs() - slept - 2 * anglesMs, 700.0);  // the distance request waits 1200 ms
    EXPECT_SENT(b, Requests{"\x11", "Ea"});
    EXPECT_EQ(d.GetSlopeDistanceText(false), "250.5432");
    EXPECT_EQ(d.LastKind, "Ea");
    EXPECT_TRUE(d.MeasureDistanceAndAngles(false, false, "x"));  // measures a distance all the same
    EXPECT_SENT(b, Requests{"\x11", "Ea"});

    EXPECT_TRUE(d.MeasureCoordinates());
    EXPECT_SENT(b, Requests{"Ed"});
    ASSERT_GE(d.ReplyValues.size(), 3u);
    // The horizontal distance is the slope distance times the sine of the zenith. North and east
    // add its cosine and sine of Hz to the station at 1000 and 500.
    const double hd = 250.5432 * std::sin(DmsToRad(85.4321));
    EXPECT_NEAR(StrToFloatSafe(d.ReplyValues[0]), 1000.0 + hd * std::cos(DmsToRad(200.1234)), 2e-4);
    EXPECT_NEAR(StrToFloatSafe(d.ReplyValues[1]), 500.0 + hd * std::sin(DmsToRad(200.1234)), 2e-4);

    // Setters: no reply is read, ExpectReply stays off until the next query.
    EXPECT_FALSE(d.SetOrientation(DmsToRad(45.3)));
    EXPECT_FALSE(d.ExpectReply);
    EXPECT_SENT(b, Requests{"/Dc 45.300000,,"});
    EXPECT_NEAR(RadToDms(b.station.scene().orientation + DmsToRad(200.1234)), 45.3, 1e-9);

    // SetStation writes /Da and then reads De. It writes De back with only the instrument height
    // changed, keeping reflector 1.6, temperature 20 and pressure 1013.25.
    EXPECT_FALSE(d.SetStation(coor_3{100.0, 200.0, 30.0}, 1.55));
    EXPECT_SENT(b, Requests{"/Da 100.0000,200.0000,30.0000", "De", "/De 1.5500,1.6000,20,1013.25,,"});
    const coor_3 st = d.GetStation();
    EXPECT_TRUE(d.ExpectReply);
    EXPECT_EQ(st.x, 100.0);
    EXPECT_EQ(st.y, 200.0);
    EXPECT_EQ(st.z, 30.0);
    EXPECT_EQ(d.GetInstrumentHeight(), 1.55);
    EXPECT_SENT(b, Requests{"Da", "De"});

    // Each height setter reads De before writing it. The second write therefore keeps the 1.75
    // reflector height from the first.
    EXPECT_FALSE(d.SetReflectorHeight(1.75));
    EXPECT_FALSE(d.SetInstrumentHeight(1.45));
    EXPECT_SENT(b, Requests{"De", "/De 1.5500,1.7500,20,1013.25,,", "De", "/De 1.4500,1.7500,20,1013.25,,"});
    EXPECT_EQ(d.GetReflectorHeight(), 1.75);
    EXPECT_SENT(b, {"De"});

    // Temperature and pressure are written with two decimals, so −2.346 becomes −2.35 and 990.006
    // becomes 990.01. This line ends in three commas, where the height setters use two.
    d.SetAtmosphere(20.0, 1013.25);  // pressure with 2 decimals
    d.SetAtmosphere(-2.346, 990.006);
    EXPECT_SENT(b, Requests{"De", "/De 1.4500,1.7500,20.00,1013.25,,,", "De",
                                  "/De 1.4500,1.7500,-2.35,990.01,,,"});
    coor_2 tp{0.0, 0.0};
    // GetAtmosphere returns temperature in x and pressure in y. The following Take discards its
    // request.
    d.GetAtmosphere(tp);
    EXPECT_DOUBLE_EQ(tp.x, -2.35);
    EXPECT_DOUBLE_EQ(tp.y, 990.01);
    b.Take();

    // The stakeout point goes out twice: first as /Dg, then as /Df with its name.
    d.SetStakeoutPoint("S7", coor_3{1.0, 2.0, 3.5});
    EXPECT_SENT(b, Requests{"/Dg 1.0000,2.0000,3.5000", "/Df 1.0000,2.0000,3.5000,S7"});
    EXPECT_EQ(b.station.scene().stakeoutName, "S7");

    // ReadIdentity replaces the configured model and serial number with the ones in the A reply.
    d.Model = "set1x";
    d.SerialNumber = "configured";
    d.ReadIdentity(false);
    EXPECT_SENT(b, Requests{"A"});
    EXPECT_EQ(d.Model, "SET2C");
    EXPECT_EQ(d.SerialNumber, "D20417");

    // No motor: nothing is sent.
    EXPECT_FALSE(d.TurnTo(1.0, 1.5, 1));
    EXPECT_FALSE(d.FineAim(0.01, 0.01));
    EXPECT_FALSE(d.SearchTarget());
    EXPECT_FALSE(d.ChangeFace());
    EXPECT_FALSE(d.GetAtrEnabled());
    EXPECT_FALSE(d.SwitchPower(true));
    d.SetAtrEnabled(true);
    d.SetFace(false);
    // The empty Take confirms that none of these nine calls reached the instrument.
    EXPECT_EQ(d.QuickSlopeDistance(), 0.0);
    EXPECT_TRUE(b.Take().empty());
}

TEST(SetRequests, FaceLeftUpToExactly180Degrees)
{
    SimBench<TsokkiaSet> b(SetScene(), 3, BenchClock::Manual, 1);
    struct Case {
        double vDms;
        bool faceLeft;
    } cases[] = {{90.0, true}, {180.0, true}, {180.0001, false}, {179.5959, true}, {270.0, false}};
    // Each case points the telescope and asks again. 180 degrees and 179°59'59" still count as
    // face left, while 180.0001 does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vDms);
        b.station.PointAt(DmsToRad(10.0), DmsToRad(c.vDms));
        EXPECT_EQ(b.driver->IsFaceLeft(), c.faceLeft);
    }
    // A reply that is no angle record says nothing about the face.
    b.station.AddFault(sim::GarbledReplyTo("Ee", {}, 2));
    EXPECT_FALSE(b.driver->IsFaceLeft());
    EXPECT_FALSE(b.driver->MeasureAngles());
}

}  // namespace
