// The GeoCOM drivers against the simulated total station: reply parsing, the
// request sequences of each operation as the instrument receives them, the waits
// and questions of turning, fine aiming and distance polling.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "instrument/leica_geocom.h"
#include "tests/instrument/sim_bench.h"

namespace {

using sim::Family;

// The serial "439112" is what ReadIdentity must bring back later in place of a configured one.
// edmMode 1 is the default that the fine-aim cases vary.
sim::Scene GeoScene(Family family, int edmMode = 1)
{
    sim::Scene s;
    s.family = family;
    s.edmMode = edmMode;
    s.serialNumber = "439112";
    s.targets = {sim::TargetDms("P1", 10.2030, 89.3015, 120.4567),
                 sim::TargetDms("P2", 130.0000, 92.1500, 85.1234),
                 sim::TargetDms("P3", 250.4500, 88.0000, 310.0)};
    return s;
}

// ---- parsing

TEST(GeoComParse, ReplyTable)
{
    ManualClock clock;
    ScriptedDialogs dialogs;
    // The driver is built with no port, so ParseReply can be fed Reply text directly.
    TLeicaTPS1000 d("TCA2003", true, 3, TDriverServices{&clock, &dialogs});
    struct Case {
        std::string reply;
        int code;
        Requests values;
    } cases[] = {
        {"%R1P,0,0:0", 0, {}},
        {"%R1P,0,0:0,1.25,1.5,123.456", 0, {"1.25", "1.5", "123.456"}},
        {"%R1P,0,0:1283,1.2,1.3", 1283, {"1.2", "1.3"}},  // a warning still carries values
        {"%R1P,0,0:1285,0.5,1.5,0", 1285, {"0.5", "1.5", "0"}},
        {"echo%R1P,0,0:0,7", 0, {"7"}},                   // text before the reply dropped
        {"x:0,5", 0, {"5"}},                              // no reply head: after the colon
        {"12,3", 12, {"3"}},                              // no colon: the whole reply
        {"%R1P,0,0:.5,7", 0, {"7"}},                      // ".5" reads as code 0
        {"%R1P,0,0:,5", 65535, {"", "5"}},                // empty first item: all kept
        {"%R1P,0,0:A1,5", 65535, {"A1", "5"}},            // not a number: all kept
        {"%R1P,0,0:0,,2", 0, {"", "2"}},
        {"%R1P,0,0:70000", 70000 & 0xFFFF, {}},           // kept to 16 bits
    };
    // Items after the colon are split on commas, and the first item is taken as the result code
    // only when it reads as a number. For example, "%R1P,0,0:1283,1.2,1.3" gives code 1283 and
    // {"1.2","1.3"}, while "A1,5" gives 65535 and keeps both items. 70000 is kept to 16 bits as
    // 4464.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Seeding "old" for every case proves that an expected empty list really replaced the
        // earlier values.
        d.ReplyValues = {"old"};
        d.Reply = c.reply;
        d.ParseReply();
        EXPECT_EQ(d.ResultCode, c.code);
        EXPECT_EQ(d.ReplyValues, c.values);
    }
    // An empty reply (the wait was given up) leaves the previous values.
    d.ReplyValues = {"1", "2"};
    d.Reply.clear();
    // An empty Reply sets code 65535 but leaves ReplyValues untouched.
    d.ParseReply();
    EXPECT_EQ(d.ResultCode, 65535);
    EXPECT_EQ(d.ReplyValues, (Requests{"1", "2"}));
}

// ---- turning

TEST(GeoComTurn, IntermediateTurnAndScaledWait)
{
    struct Case {
        double from, to;
        int sense;
        Requests requests;
        // From 0.1 to 6.0 the clockwise fraction is 5.9/2π = 0.939, so 939 ms; from 0.1 to 1.0 it
        // is 0.9/2π = 0.143, so 143 ms. Sense 0 adds no scaled wait.
        double scaledMs;  // FullTurnTimeMs 1000 times the clockwise fraction, rounded
    } cases[] = {
        // Clockwise the long way round: half way first.
        {0.1, 6.0, +1,
         {"%R1Q,2107:1", "%R1Q,9027:3.050000000,1.500000000,1,0,0", "%R1Q,9027:6.000000000,1.500000000,1,0,0"},
         939},
        {0.1, 6.0, -1, {"%R1Q,2107:1", "%R1Q,9027:6.000000000,1.500000000,1,0,0"}, 939},
        {0.1, 1.0, +1, {"%R1Q,2107:1", "%R1Q,9027:1.000000000,1.500000000,1,0,0"}, 143},
        // Anticlockwise the long way round.
        {0.1, 1.0, -1,
         {"%R1Q,2107:1", "%R1Q,9027:3.691592654,1.500000000,1,0,0", "%R1Q,9027:1.000000000,1.500000000,1,0,0"},
         143},
        {0.1, 1.0, 0, {"%R1Q,9027:1.000000000,1.500000000,1,0,0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FloatToStrFmt(c.to, 0, 0) + " sense " + FloatToStrFmt(c.sense, 0, 0));
        SimBench<TLeicaTPS1200> b(GeoScene(Family::Tps1200));
        double slept[2];
        // Each case turns twice, with FullTurnTimeMs 0 and 1000, so the difference in slept time
        // isolates the scaled wait from any fixed sleeps.
        for (int full : {0, 1000}) {
            b.station.PointAt(c.from, Pi / 2);
            // The instrument is pointed back to "from" and the earlier requests are drained, so
            // each pass compares only its own turn.
            b.Take();
            b.driver->FullTurnTimeMs = full;
            const double before = b.manual.sleptMs();
            EXPECT_TRUE(b.driver->TurnTo(c.to, 1.5, static_cast<std::int8_t>(c.sense)));
            slept[full ? 1 : 0] = b.manual.sleptMs() - before;
            EXPECT_EQ(b.Take(), c.requests);
            EXPECT_NEAR(b.station.scene().sightHz, c.to, 1e-9);
        }
        EXPECT_EQ(slept[1] - slept[0], c.scaledMs);
    }
}

TEST(GeoComTurn, OnlyInTheAutomaticMode)
{
    SimBench<TLeicaTPS1000> b(GeoScene(Family::Tps1000), 3, BenchClock::Manual, 1);
    // Under this bench TurnTo fails before anything is written to the line.
    EXPECT_FALSE(b.driver->TurnTo(1.0, 1.5, 1));
    EXPECT_TRUE(b.station.requests().empty());
}

// ---- fine aiming

TEST(GeoComFineAim, EdmModeSavedAndRestoredForEachFamily)
{
    // The fine-aim windows of 0.01 go out with six decimals.
    const std::string adjust = "%R1Q,9037:0.010000,0.010000,0";
    struct Case {
        Family family;
        int edmBefore;
        Requests requests;
    } cases[] = {
        {Family::Tps1000, 2,
         {"%R1Q,2021:", "%R1Q,2020:1", "%R1Q,2107:1", adjust, "%R1Q,2107:1", "%R1Q,2020:2"}},
        {Family::Tps1000, 1, {"%R1Q,2021:", "%R1Q,2107:1", adjust, "%R1Q,2107:1"}},
        {Family::Tps1200, 1,
         {"%R1Q,2021:", "%R1Q,2020:2", "%R1Q,2107:1", adjust, "%R1Q,2107:1", "%R1Q,2020:1"}},
        {Family::Tps1200, 2, {"%R1Q,2021:", "%R1Q,2107:1", adjust, "%R1Q,2107:1"}},
    };
    // When the scene's EDM mode differs from the one a family aims in (1 for TPS1000, 2 for
    // TPS1200), the driver sets that mode and restores the old one at the end. When the mode
    // already matches, it only reads it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requests.size());
        std::unique_ptr<TTheodoliteServer> keep;
        // Both benches are built and the one matching the family is used; the TPS1200 driver is
        // reached through a TLeicaTPS1000 reference.
        SimBench<TLeicaTPS1000> b1(GeoScene(c.family, c.edmBefore));
        SimBench<TLeicaTPS1200> b2(GeoScene(c.family, c.edmBefore));
        TLeicaTPS1000& d = c.family == Family::Tps1000 ? *b1.driver : static_cast<TLeicaTPS1000&>(*b2.driver);
        sim::InstrumentSimulator& station = c.family == Family::Tps1000 ? b1.station : b2.station;
        // Near P2, off by 15 arcminutes.
        station.PointAt(station.TargetHzReading(1, true) + 0.0044, station.TargetVReading(1, true) - 0.003);
        EXPECT_TRUE(d.FineAim(0.01, 0.01));
        EXPECT_EQ(station.requests(), c.requests);
        // The EDM mode is back to its starting value and the sight is on P2 exactly.
        EXPECT_EQ(station.scene().edmMode, c.edmBefore);
        EXPECT_NEAR(station.scene().sightHz, station.scene().targets[1].hz, 1e-12);
    }
}

TEST(GeoComFineAim, QuestionsWidenTheWindowsOrStartAgain)
{
    // Every poll after the first angle reading fails, so the wait runs out again and again.
    SimBench<TLeicaTPS1200> b(GeoScene(Family::Tps1200), 1);
    sim::Fault busy = sim::ErrorCodeFor("2107", 1283, false, -1);
    busy.skip = 1;
    b.station.AddFault(busy);
    const std::string question = TTheodoliteServer::WaitQuestionText(6);  // reply time-out + 5
    // Each answer is tied to its caption and question text and used in order. The counts below
    // show one fresh start (2021 and the 0.01 window twice) and one widening to 0.02.
    b.dialogs.answer(DlgYes, "精确照准", question)
        .answer(DlgRetry, "精确照准", question)
        .answer(DlgHelp, "精确照准", question)  // any other answer: from the start
        .answer(DlgNo, "精确照准", question);
    // The nested start ended on the No, so FineAim fails as a whole.
    EXPECT_FALSE(b.driver->FineAim(0.01, 0.01));  // the nested start ended on the No
    for (const AskedQuestion& q : b.dialogs.asked())
        EXPECT_EQ(q.buttons, DlgYesNoRetryHelp);
    EXPECT_EQ(b.Count("%R1Q,2021:"), 2u);
    EXPECT_EQ(b.Count("%R1Q,2020:2"), 1u);  // the nested start finds mode 2 already set
    EXPECT_EQ(b.Count("%R1Q,9037:0.010000,0.010000,0"), 2u);
    EXPECT_EQ(b.Count("%R1Q,9037:0.020000,0.020000,0"), 1u);
    const Requests r = b.station.requests();
    ASSERT_FALSE(r.empty());
    // The old EDM mode is restored even though aiming failed.
    EXPECT_EQ(r.back(), "%R1Q,2020:1");
    // Retry turned back to where aiming started before widening.
    const auto widened = std::find(r.begin(), r.end(), "%R1Q,9037:0.020000,0.020000,0");
    ASSERT_NE(widened, r.end());
    // The request just before the widened adjustment is a turn back to the starting direction.
    EXPECT_EQ((widened - 1)->substr(0, 10), "%R1Q,9027:");
}

// ---- distance

TEST(GeoComDistance, PollsTheRawDistanceOfItsOwnReplies)
{
    SimBench<TLeicaTPS1000> b(GeoScene(Family::Tps1000));
    b.station.AimAt(0, true);
    // The three polls in the expected list reflect the garbled replies being polled past until one
    // reads.
    b.station.AddFault(sim::GarbledReplyTo("2108", {}, 2));
    // Values of an earlier target must not pass for this one.
    b.driver->ReplyValues = {"0.1", "1.5", "999.0000"};
    // With corrections applied, 120.4567 − 0.030 = 120.4267.
    b.driver->PrismConstantMm = -30.0;
    EXPECT_TRUE(b.driver->MeasureDistance(1));
    EXPECT_SENT(b, Requests{"%R1Q,2008:3,1", "%R1Q,2008:1,1", "%R1Q,2108:3000,1", "%R1Q,2108:3000,1",
                                  "%R1Q,2108:3000,1"});
    EXPECT_EQ(b.driver->GetSlopeDistanceText(false), "120.4567");
    EXPECT_NEAR(b.driver->GetSlopeDistance(true), 120.4267, 1e-9);

    // In the manual mode nothing is started; the polls still run.
    b.driver->MeasureMode = 0;
    b.station.Update([](sim::Scene& s) { s.faults.clear(); });
    // The engine answers the start request with 0, and the requests so far are drained, so only
    // what the manual-mode measurement sends is compared.
    b.station.WithEngine([](sim::SimEngine& e) { e.Respond("%R1Q,2008:1,1", 0); });
    b.Take();
    EXPECT_TRUE(b.driver->MeasureDistance(1));
    // In the manual mode only a single poll goes out.
    EXPECT_SENT(b, Requests{"%R1Q,2108:3000,1"});
}

TEST(GeoComDistance, ADistanceAfterTheDeadlineAsksAndFails)
{
    struct Case {
        std::vector<int> answers;
        // The count of starts shows how many times the measurement began again after the
        // questions.
        std::size_t starts;  // "%R1Q,2008:1,1" sent
    } cases[] = {
        {{DlgYes}, 1},
        {{DlgNo}, 1},
        {{DlgRetry, DlgNo}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front());
        // No time at all: the first poll already comes after the deadline.
        SimBench<TLeicaTPS1200> b(GeoScene(Family::Tps1200), 0);
        // The instrument is aimed at P3 in face right.
        b.station.AimAt(2, false);
        for (int a : c.answers)
            b.dialogs.answer(a, "测距", TTheodoliteServer::WaitQuestionText(0));
        EXPECT_FALSE(b.driver->MeasureDistance(1));
        EXPECT_EQ(b.Count("%R1Q,2008:1,1"), c.starts);
        // A Retry sends one extra "%R1Q,2008:3,1" on top of its new start: {Retry, No} gives 2
        // starts and 3 of those requests.
        EXPECT_EQ(b.Count("%R1Q,2008:3,1"), c.starts + (c.answers.front() == DlgRetry ? 1u : 0u));
        for (const AskedQuestion& q : b.dialogs.asked())
            EXPECT_EQ(q.buttons, DlgYesNoRetry);
        // AbortWait is set only when the last answer is No; a Yes fails without it.
        EXPECT_EQ(b.driver->AbortWait, c.answers.back() == DlgNo);
    }
}

TEST(GeoComDistance, NoPrismAsksUntilTheUserGivesUp)
{
    SimBench<TLeicaTPS1000> b(GeoScene(Family::Tps1000), 2);
    b.station.PointAt(DmsToRad(300.0), DmsToRad(90.0));  // nothing there
    b.driver->ReplyValues = {"0.1", "1.5", "999.0000"};
    // A Yes keeps the polls going, so at least four are sent before the No ends the measurement.
    b.dialogs.answer(DlgYes, "测距").answer(DlgNo, "测距");
    EXPECT_FALSE(b.driver->MeasureDistance(1));
    // The polls' own replies stay: a zero distance, never the earlier one.
    EXPECT_EQ(b.driver->GetSlopeDistance(false), 0.0);
    EXPECT_GE(b.Count("%R1Q,2108:3000,1"), 4u);
}

TEST(GeoComDistance, DistanceAndAnglesKeepTheMeasuredDistance)
{
    SimBench<TLeicaTPS1000> b(GeoScene(Family::Tps1000));
    b.station.AimAt(1, true);
    // P2 is measured in face left with distance and angles in one call.
    EXPECT_TRUE(b.driver->MeasureDistanceAndAngles(true, true, "1"));
    // The angle step clears the distance on the instrument; the list keeps it.
    EXPECT_SENT(b, Requests{"%R1Q,2008:3,1", "%R1Q,2008:1,1", "%R1Q,2108:3000,1", "%R1Q,2008:3,1",
                                  "%R1Q,2003:1", "%R1Q,2108:1000,1"});
    ASSERT_EQ(b.driver->ReplyValues.size(), 3u);
    // The distance text is P2's 85.1234 even though the angle step came after the distance was
    // measured.
    EXPECT_EQ(b.driver->GetSlopeDistanceText(false), "85.1234");
    EXPECT_NEAR(b.driver->GetHz(), 130.0, 1e-7);
}

// ---- settings, station, atmosphere, identity

TEST(GeoComRequests, SettingsStationAtmosphereIdentity)
{
    SimBench<TLeicaTPS1000> b(GeoScene(Family::Tps1000));
    auto& d = *b.driver;
    b.station.Update([](sim::Scene& s) {
        s.stationEast = 100.0;
        s.stationNorth = 200.0;
        s.stationHeight = 30.0;
        s.instrumentHeight = 1.25;
        s.wavelength = "0.658";
    });

    // GetStation returns north in x and east in y, so east 100 lands in st.y.
    const coor_3 st = d.GetStation();
    EXPECT_SENT(b, Requests{"%R1Q,2009:"});
    EXPECT_EQ(st.x, 200.0);
    EXPECT_EQ(st.y, 100.0);
    EXPECT_EQ(st.z, 30.0);
    EXPECT_EQ(d.GetInstrumentHeight(), 1.25);

    // {200, 100, 30} with north in x goes out as 100.0000,200.0000,30.0000, followed by the height
    // 1.5 as 1.5000.
    EXPECT_TRUE(d.SetStation(coor_3{200.0, 100.0, 30.0}, 1.5));  // east first
    EXPECT_SENT(b, Requests{"%R1Q,2009:", "%R1Q,2010:100.0000,200.0000,30.0000,1.5000"});
    EXPECT_TRUE(d.SetInstrumentHeight(1.62));
    // SetInstrumentHeight reads the station first and writes it back with only the height changed.
    EXPECT_SENT(b, Requests{"%R1Q,2009:", "%R1Q,2010:100.0000,200.0000,30.0000,1.6200"});
    EXPECT_EQ(b.station.scene().instrumentHeight, 1.62);

    d.SetAtmosphere(20.0, 1013.25);
    // SetAtmosphere reads first and sends back the wavelength text as read. The pressure goes out
    // with three decimals (1013.250) and the temperature twice with two (20.00).
    EXPECT_SENT(b, Requests{"%R1Q,2029:", "%R1Q,2028:0.658,1013.250,20.00,20.00"});
    b.station.Update([](sim::Scene& s) { s.wavelength = "0.6580000"; });
    d.SetAtmosphere(-3.456, 987.6543);  // the wavelength goes back as it came
    // -3.456 becomes -3.46 and 987.6543 becomes 987.654.
    EXPECT_SENT(b, Requests{"%R1Q,2029:", "%R1Q,2028:0.6580000,987.654,-3.46,-3.46"});
    coor_2 tp{99.0, 99.0};
    d.GetAtmosphere(tp);
    // GetAtmosphere returns the values as rounded when sent: temperature in x, pressure in y.
    EXPECT_NEAR(tp.x, -3.46, 1e-12);
    EXPECT_NEAR(tp.y, 987.654, 1e-12);

    EXPECT_TRUE(d.SetReflectorHeight(1.7));
    EXPECT_EQ(d.GetReflectorHeight(), 1.7);
    // The requests of the reflector height calls are drained unchecked.
    b.Take();

    b.station.AimAt(0, true);
    EXPECT_TRUE(d.SetOrientation(1.0));
    // The orientation of 1.0 goes out with nine decimals, and the next angle reading returns Hz
    // 1.0.
    EXPECT_SENT(b, Requests{"%R1Q,2008:3,1", "%R1Q,2113:1.000000000"});
    EXPECT_TRUE(d.MeasureAngles());
    EXPECT_NEAR(StrToFloatSafe(d.ReplyValues[0]), 1.0, 1e-9);
    b.Take();

    d.SerialNumber = "configured";
    // The identity read replaces the configured serial with the instrument's own.
    d.ReadIdentity(false);
    EXPECT_SENT(b, Requests{"%R1Q,5003:"});
    EXPECT_EQ(d.SerialNumber, "439112");

    EXPECT_TRUE(d.SwitchPower(true));
    EXPECT_TRUE(d.SwitchPower(false));
    EXPECT_SENT(b, Requests{"%R1Q,111:1", "%R1Q,112:0"});
    // Each result code maps to its own text.
    EXPECT_EQ(d.ResultText(0), "process successful");
    EXPECT_EQ(d.ResultText(8710), "process failed!");
}

TEST(GeoComRequests, FaceAndTargetRecognition)
{
    for (Family f : {Family::Tps1000, Family::Tps1200}) {
        SCOPED_TRACE(f == Family::Tps1000 ? "TPS1000" : "TPS1200");
        SimBench<TLeicaTPS1000> b1(GeoScene(f));
        SimBench<TLeicaTPS1200> b2(GeoScene(f));
        auto& b = f == Family::Tps1000 ? b1.station : b2.station;
        TLeicaTPS1000& d = f == Family::Tps1000 ? *b1.driver : static_cast<TLeicaTPS1000&>(*b2.driver);
        // The ATR requests differ by family; the getter sends the bare request, and the setter
        // appends 0 or 1.
        const std::string get = f == Family::Tps1000 ? "%R1Q,9019:" : "%R1Q,18006:";
        const std::string set = f == Family::Tps1000 ? "%R1Q,9018:" : "%R1Q,18005:";

        EXPECT_TRUE(d.GetAtrEnabled());
        d.SetAtrEnabled(false);
        EXPECT_FALSE(d.GetAtrEnabled());
        d.SetAtrEnabled(true);
        EXPECT_EQ(b.requests(), (Requests{get, set + "0", get, set + "1"}));
        b.ClearRequests();

        EXPECT_TRUE(d.IsFaceLeft());
        EXPECT_TRUE(d.ChangeFace());
        EXPECT_FALSE(d.IsFaceLeft());
        d.SetFace(false);  // already there
        d.SetFace(true);
        EXPECT_TRUE(b.scene().faceLeft);
        // IsFaceLeft reads the face, and ChangeFace sends the change. SetFace reads the face first
        // and sends a change only when it is not already in the requested face.
        EXPECT_EQ(b.requests(), (Requests{"%R1Q,2026:", "%R1Q,9028:0,0,0", "%R1Q,2026:", "%R1Q,2026:",
                                          "%R1Q,2026:", "%R1Q,9028:0,0,0"}));
    }
}

TEST(GeoComRequests, SearchAndCoordinates)
{
    SimBench<TLeicaTPS1200> b(GeoScene(Family::Tps1200));
    // The sight starts 0.05 rad off P1 in Hz.
    b.station.PointAt(b.station.TargetHzReading(0, true) + 0.05, b.station.TargetVReading(0, true));
    EXPECT_TRUE(b.driver->SearchTarget());
    EXPECT_SENT(b, Requests{"%R1Q,2108:1000,1", "%R1Q,9029:0.1000,0.1000,0"});
    // After the search the sight is on P1 exactly.
    EXPECT_EQ(b.station.scene().sightHz, b.station.scene().targets[0].hz);

    // Coordinates need a distance: the first reading fails, then one is measured.
    EXPECT_TRUE(b.driver->MeasureCoordinates());
    // The first coordinate reading fails without a distance. A distance is then started and
    // polled, and the second coordinate reading succeeds.
    EXPECT_SENT(b, Requests{"%R1Q,17017:5", "%R1Q,2082:500,1", "%R1Q,2008:3,1", "%R1Q,2008:1,1",
                                  "%R1Q,2108:3000,1", "%R1Q,2108:1000,1", "%R1Q,2082:500,1"});
    ASSERT_GE(b.driver->ReplyValues.size(), 3u);
    // The expected east is hd·sin(Hz) and the expected north hd·cos(Hz), where hd = slope
    // distance·sin(zenith) and the station is at the scene's default position.
    const double hd = 120.4567 * std::sin(DmsToRad(89.3015));
    EXPECT_NEAR(StrToFloatSafe(b.driver->ReplyValues[0]), hd * std::sin(DmsToRad(10.2030)), 1e-4);
    EXPECT_NEAR(StrToFloatSafe(b.driver->ReplyValues[1]), hd * std::cos(DmsToRad(10.2030)), 1e-4);
}

}  // namespace
