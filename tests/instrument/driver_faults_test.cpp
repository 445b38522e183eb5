// Every driver operation against an instrument that stays silent, answers late,
// answers with an error code or a broken line, or closes the line: the operation
// asks what the request cycle and the operation ask, then fails without using
// stale values, and never hangs. Runs on the skip clock so that time-outs pass.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/angles.h"
#include "instrument/leica_geocom.h"
#include "instrument/sokkia_set.h"
#include "instrument/weather_range.h"
#include "tests/instrument/sim_bench.h"

namespace {

// Reply time-out in seconds for every bench here; the skip clock lets these waits run out without
// real time passing.
constexpr int kTimeoutS = 2;
// 12000 ms against the 2 s time-out, so a late reply arrives only after the wait for it has
// already given up.
constexpr int kLateMs = 12000;  // far past the time-out

// Caption paired with each scripted answer for the reply wait's dialog; the other captions in the
// tables come from the operations' own dialogs.
const std::string kReceive = "接收数据";

// Reply values left behind by an earlier request, seeded into each driver before it runs; cases
// check that a failed operation never reports them, such as 999.0000 as a slope distance.
const Requests kStale = {"0.1", "1.5", "999.0000", "7"};

// One scenario: faults injected into the simulated station, the dialog answers the operation must
// ask for, in order, and the call with its checks.
template <class Driver>
struct FaultCase {
    const char* name;
    std::vector<sim::Fault> faults;
    std::vector<std::pair<int, std::string>> answers;  // code, caption
    // Gets the driver and its bench, so a case can read the requests sent or change the station
    // while it runs.
    std::function<void(Driver&, SimBench<Driver>&)> run;
};

// Builds a fresh bench for each case, so no fault, request log or dialog script carries over from
// one case to the next; mode is passed through to the bench unchanged.
template <class Driver>
void RunCases(const sim::Scene& scene, const std::vector<FaultCase<Driver>>& cases, std::uint8_t mode)
{
    for (const FaultCase<Driver>& c : cases) {
        SCOPED_TRACE(c.name);
        SimBench<Driver> b(scene, kTimeoutS, BenchClock::Skip, mode);
        // Sights the scene's target at index 0 before any fault is set, so this step runs without
        // faults.
        b.station.AimAt(0, true);
        // Stale values plus "configured" identity fields let each check tell a failure that kept
        // them from one that overwrote them.
        b.driver->ReplyValues = kStale;
        b.driver->SerialNumber = "configured";
        b.driver->Model = "configured";
        // Faults and answers are in place before the operation runs, so its first request can
        // already meet them.
        for (const sim::Fault& f : c.faults)
            b.station.AddFault(f);
        for (const auto& [code, caption] : c.answers)
            b.dialogs.answer(code, caption);
        c.run(*b.driver, b);
        // Zero left means the operation asked exactly as often as the case scripted; an extra ask
        // would have had no answer, and a missing one would leave an answer here.
        EXPECT_EQ(b.dialogs.remaining(), 0u);
        // Drops any answers that are left, after the count check has already reported them.
        b.dialogs.discardScript();
    }
}

// Sets times to -1, for faults that must hit every repeat of a request instead of the count the
// fault was made with.
sim::Fault Forever(sim::Fault f)
{
    f.times = -1;
    return f;
}

// Lets the first skip matching requests through untouched; After(1, ...) on "2107" answers the
// first poll and faults the second.
sim::Fault After(int skip, sim::Fault f)
{
    f.skip = skip;
    return f;
}

// The pair starts at 12.5 and 1000.0, values the scenes never hold, so any write by a failed read
// shows as a changed value.
void ExpectStaleAtmosphere(TTheodoliteServer& d)
{
    coor_2 tp{12.5, 1000.0};
    d.GetAtmosphere(tp);
    EXPECT_EQ(tp.x, 12.5);
    EXPECT_EQ(tp.y, 1000.0);
}

// ---- GeoCOM

sim::Scene GeoScene()
{
    // TPS1200 station at east 100, north 200; P1's slope distance of 120.4567 is the value a
    // successful distance measurement must report.
    sim::Scene s;
    s.family = sim::Family::Tps1200;
    s.stationEast = 100.0;
    s.stationNorth = 200.0;
    s.targets = {sim::TargetDms("P1", 10.0, 90.0, 120.4567), sim::TargetDms("P2", 200.0, 95.0, 80.0)};
    return s;
}

using GeoCase = FaultCase<TLeicaTPS1200>;
using GeoBench = SimBench<TLeicaTPS1200>;

// Each case answers the expected dialogs No (or Yes where shown) and checks that the operation
// fails without reusing values from an earlier reply.
TEST(DriverFaults, GeoComSilenceLateRepliesAndErrorCodes)
{
    const std::vector<GeoCase> cases = {
        // Silence: the request cycle asks, No gives up, the operation fails.
        {"atr silent", {sim::NoReplyTo("18006")}, {{DlgNo, kReceive}},
         [](auto& d, auto&) { EXPECT_FALSE(d.GetAtrEnabled()); }},
        {"face silent", {sim::NoReplyTo("2026")}, {{DlgNo, kReceive}},
         [](auto& d, auto&) { EXPECT_FALSE(d.IsFaceLeft()); }},
        {"set face on an unknown face", {sim::NoReplyTo("2026")}, {{DlgNo, kReceive}},
         [](auto& d, GeoBench& b) {
             // With the current face unknown, no face change may go out: the 9028 request is
             // counted and must be absent.
             d.SetFace(false);
             EXPECT_EQ(b.Count("%R1Q,9028:0,0,0"), 0u);
         }},
        {"atmosphere silent", {sim::NoReplyTo("2029")}, {{DlgNo, kReceive}},
         [](auto& d, auto&) { ExpectStaleAtmosphere(d); }},
        {"wavelength silent", {sim::NoReplyTo("2029")}, {{DlgNo, kReceive}},
         [](auto& d, GeoBench& b) {
             // The wavelength read fails, so the weather is never written: the 2029 query is the
             // only request sent.
             d.SetAtmosphere(20.0, 1013.25);
             EXPECT_EQ(b.Take(), (Requests{"%R1Q,2029:"}));
         }},
        {"identity silent", {sim::NoReplyTo("5003")}, {{DlgNo, kReceive}},
         [](auto& d, auto&) {
             d.ReadIdentity(false);
             EXPECT_EQ(d.SerialNumber, "configured");
         }},
        {"station silent", {sim::NoReplyTo("2009", 3)}, {{DlgNo, kReceive}, {DlgNo, kReceive}, {DlgNo, kReceive}},
         [](auto& d, GeoBench& b) {
             // Three silent 2009 replies and three No answers: the setter, GetStation and
             // GetInstrumentHeight each send one query, which makes three requests, and no 2010
             // write follows.
             EXPECT_FALSE(d.SetInstrumentHeight(1.5));
             const coor_3 st = d.GetStation();
             EXPECT_EQ(st.x, 0.0);
             EXPECT_EQ(st.y, 0.0);
             EXPECT_EQ(d.GetInstrumentHeight(), 0.0);
             EXPECT_EQ(b.Count("%R1Q,2010:100.0000,200.0000,0.0000,1.5000"), 0u);
             EXPECT_EQ(b.Take().size(), 3u);
         }},
        {"distance poll silent", {sim::NoReplyTo("2108")}, {{DlgNo, kReceive}, {DlgYes, "测距"}},
         [](auto& d, auto&) {
             // The lost poll must not count the earlier 999 m; the next poll measures.
             EXPECT_TRUE(d.MeasureDistance(1));
             // The No ends the lost poll, the Yes on the measuring dialog goes on, and the next
             // poll reads P1's 120.4567, not the stale 999.0000.
             EXPECT_EQ(d.GetSlopeDistanceText(false), "120.4567");
         }},
        {"angles silent", {sim::NoReplyTo("2108")}, {{DlgNo, kReceive}},
         [](auto& d, auto&) { EXPECT_FALSE(d.MeasureAngles()); }},
        {"orientation silent", {sim::NoReplyTo("2113")}, {{DlgNo, kReceive}},
         [](auto& d, auto&) { EXPECT_FALSE(d.SetOrientation(1.0)); }},
        {"station setter silent", {sim::NoReplyTo("2010")}, {{DlgNo, kReceive}},
         [](auto& d, auto&) { EXPECT_FALSE(d.SetStation(coor_3{1, 2, 3}, 1.5)); }},
        {"fine-aim poll silent", {After(1, sim::NoReplyTo("2107"))}, {{DlgNo, kReceive}},
         [](auto& d, GeoBench& b) {
             // Only the second 2107 poll is silent; declining that wait still leaves FineAim true,
             // and the last request sent is the 2020:1 one.
             EXPECT_TRUE(d.FineAim(0.01, 0.01));
             EXPECT_EQ(b.station.requests().back(), "%R1Q,2020:1");
         }},
        {"search never sent", {}, {{DlgNo, "搜索目标"}},
         [](auto& d, GeoBench& b) {
             // The line is closed before the search is sent; the search dialog is answered No and
             // SearchTarget still returns true.
             b.station.CloseLine();
             EXPECT_TRUE(d.SearchTarget());
         }},

        // Late replies: read mode 0 asks; turning and face changes wait silently and take them.
        {"atmosphere late", {sim::LateReplyTo("2029", kLateMs)}, {{DlgNo, kReceive}},
         [](auto& d, auto&) { ExpectStaleAtmosphere(d); }},
        {"turn late", {sim::LateReplyTo("9027", kLateMs, 2)}, {},
         [](auto& d, GeoBench& b) {
             // Two late 9027 replies and no dialog script: the turn waits without asking, and the
             // sight ends on P2's horizontal angle.
             EXPECT_TRUE(d.TurnTo(DmsToRad(200.0), DmsToRad(95.0), -1));
             EXPECT_NEAR(b.station.scene().sightHz, DmsToRad(200.0), 1e-9);
         }},
        {"face change late", {sim::LateReplyTo("9028", kLateMs)}, {},
         [](auto& d, GeoBench& b) {
             // The late 9028 reply is waited for and taken, so the scene's face ends up changed.
             EXPECT_TRUE(d.ChangeFace());
             EXPECT_FALSE(b.station.scene().faceLeft);
         }},

        // Error codes.
        {"no target on turning", {sim::ErrorCodeFor("9027", 8710)}, {},
         [](auto& d, auto&) { EXPECT_FALSE(d.TurnTo(1.0, 1.5, 0)); }},
        {"face change refused", {sim::ErrorCodeFor("9028", 1)}, {},
         [](auto& d, GeoBench& b) {
             // The refused face change leaves the scene on face left.
             EXPECT_FALSE(d.ChangeFace());
             EXPECT_TRUE(b.station.scene().faceLeft);
         }},
        {"distance error", {Forever(sim::ErrorCodeFor("2108", 1292))}, {{DlgNo, "测距"}},
         [](auto& d, auto&) {
             // Error 1292 on every 2108 poll, and a No on the measuring dialog, leave the distance
             // text empty.
             EXPECT_FALSE(d.MeasureDistance(1));
             EXPECT_EQ(d.GetSlopeDistanceText(false), "");  // not the earlier 999 m
         }},
        {"angles only", {sim::ErrorCodeFor("2108", 1285, true)}, {},
         [](auto& d, auto&) {
             // Error 1285 arrives together with its values: the call reports failure but stores
             // the three values.
             EXPECT_FALSE(d.MeasureAngles());
             EXPECT_EQ(d.ReplyValues.size(), 3u);  // the values still came
         }},
        {"atmosphere error", {sim::ErrorCodeFor("2029", 1)}, {},
         [](auto& d, auto&) { ExpectStaleAtmosphere(d); }},
        {"atr error", {sim::ErrorCodeFor("18006", 1)}, {}, [](auto& d, auto&) { EXPECT_FALSE(d.GetAtrEnabled()); }},
        {"identity error", {sim::ErrorCodeFor("5003", 1)}, {},
         [](auto& d, auto&) {
             d.ReadIdentity(false);
             EXPECT_EQ(d.SerialNumber, "configured");
         }},
        {"fine aiming never settles", {After(1, Forever(sim::ErrorCodeFor("2107", 1283)))}, {{DlgNo, "精确照准"}},
         [](auto& d, GeoBench& b) {
             // The 2107 poll after the first one keeps answering 1283; the No ends fine aiming,
             // and AimDeclined records that the user gave up.
             EXPECT_FALSE(d.FineAim(0.01, 0.01));  // the user gave up: not aimed
             EXPECT_TRUE(d.AimDeclined);
             EXPECT_EQ(b.station.requests().back(), "%R1Q,2020:1");
         }},
        {"no prism for fine aiming", {sim::ErrorCodeFor("9037", 8710)}, {},
         [](auto& d, GeoBench& b) {
             // Error 8710 on 9037 fails at once without any dialog, so AimDeclined stays false.
             EXPECT_FALSE(d.FineAim(0.01, 0.01));
             EXPECT_FALSE(d.AimDeclined);
             EXPECT_EQ(b.station.requests().back(), "%R1Q,2020:1");
         }},

        // Broken lines.
        {"garbled face", {sim::GarbledReplyTo("2026")}, {}, [](auto& d, auto&) { EXPECT_FALSE(d.IsFaceLeft()); }},
        {"short station reply", {sim::CutReplyTo("2009", 17, true)}, {},
         [](auto& d, GeoBench& b) {
             // Cut at 17 characters: one query, no second try and no 2010 write, so the bench logs
             // exactly one request.
             EXPECT_FALSE(d.SetInstrumentHeight(1.5));  // "%R1P,0,0:0,100.00": one value
             EXPECT_EQ(b.Count("%R1Q,2009:"), 1u);
             EXPECT_EQ(b.Take().size(), 1u);
         }},
        {"cut wavelength reply", {sim::CutReplyTo("2029", 12)}, {{DlgNo, kReceive}},
         [](auto& d, GeoBench& b) {
             // The cut 2029 reply ends the weather set after its wavelength query, just as the
             // silent one does.
             d.SetAtmosphere(20.0, 1013.25);
             EXPECT_EQ(b.Take(), (Requests{"%R1Q,2029:"}));
         }},
    };
    // Mode 2 for the GeoCOM bench.
    RunCases<TLeicaTPS1200>(GeoScene(), cases, 2);
}

// A closed line must end each reply wait at once, so no scripted answer is used except where
// shown.
TEST(DriverFaults, GeoComClosedLineEndsEveryWait)
{
    const std::vector<GeoCase> cases = {
        {"turn", {sim::CloseOn("9027")}, {}, [](auto& d, auto&) { EXPECT_FALSE(d.TurnTo(1.0, 1.5, 1)); }},
        {"face change", {sim::CloseOn("9028")}, {}, [](auto& d, auto&) { EXPECT_FALSE(d.ChangeFace()); }},
        {"atmosphere", {sim::CloseOn("2029")}, {}, [](auto& d, auto&) { ExpectStaleAtmosphere(d); }},
        // After a good reply the line goes: nothing can be sent, and the code of that
        // earlier reply must not pass for a success.
        {"dead line", {}, {{DlgNo, "测距"}, {DlgNo, "测距"}},
         [](auto& d, GeoBench& b) {
             // A good SetOrientation leaves ResultCode at 0; after the line is closed every later
             // call must fail instead of reading that 0 as success.
             EXPECT_TRUE(d.SetOrientation(0.5));
             b.station.CloseLine();
             EXPECT_EQ(d.ResultCode, 0);
             EXPECT_FALSE(d.SetOrientation(0.5));
             EXPECT_FALSE(d.ChangeFace());
             EXPECT_FALSE(d.SwitchPower(true));
             EXPECT_FALSE(d.SetStation(coor_3{1, 2, 3}, 1.5));
             EXPECT_FALSE(d.SetReflectorHeight(1.5));
             EXPECT_FALSE(d.TurnTo(1.0, 1.5, 1));
             EXPECT_FALSE(d.MeasureAngles());
             EXPECT_FALSE(d.GetAtrEnabled());
             EXPECT_FALSE(d.IsFaceLeft());
             EXPECT_FALSE(d.MeasureCoordinates());
             // The stale values are seeded again just before the distance call, so the empty text
             // shows the 999.0000 left over was not used.
             d.ReplyValues = kStale;
             EXPECT_FALSE(d.MeasureDistance(1));
             EXPECT_EQ(d.GetSlopeDistanceText(false), "");
             ExpectStaleAtmosphere(d);
         }},
    };
    RunCases<TLeicaTPS1200>(GeoScene(), cases, 2);
}

// ---- SET

sim::Scene SetScene()
{
    // SET scene with instrument and reflector heights 1.5 and 1.6; these become the first two
    // fields of its "De" record, as in "De 1.5000,1.6000".
    sim::Scene s;
    s.family = sim::Family::Set;
    s.model = "SET1X";
    s.serialNumber = "D77001";
    s.atrOn = false;
    s.instrumentHeight = 1.5;
    s.reflectorHeight = 1.6;
    s.targets = {sim::TargetDms("P1", 45.3000, 90.0000, 100.0)};
    return s;
}

using SetCase = FaultCase<TsokkiaSet>;
using SetBench = SimBench<TsokkiaSet>;

// SET cases with the same aim as the GeoCOM ones: lost, late, refused, cut and garbled records,
// and a closed line.
TEST(DriverFaults, SetLostAndBrokenReplies)
{
    const std::vector<SetCase> cases = {
        // After an angle record, a lost "De" must not turn its fields into weather.
        {"atmosphere lost", {sim::NoReplyTo("De")}, {{DlgNo, kReceive}},
         [](auto& d, SetBench& b) {
             // RunCases set the De fault; clearing it lets the angle record come in, and the fault
             // then returns for the weather read, whose No uses the scripted answer.
             b.station.ClearFaults();
             EXPECT_TRUE(d.MeasureAngles());
             b.station.AddFault(sim::NoReplyTo("De"));
             ExpectStaleAtmosphere(d);
         }},
        {"atmosphere setter after a lost De", {sim::NoReplyTo("De")}, {{DlgNo, kReceive}},
         [](auto& d, SetBench& b) {
             // With the De read lost, the setter sends no "/De" write: the lone "De" query is the
             // whole log.
             d.SetAtmosphere(20.0, 1013.25);
             EXPECT_EQ(b.Take(), (Requests{"De"}));
         }},
        {"station after a lost De", {sim::NoReplyTo("De")}, {{DlgNo, kReceive}},
         [](auto& d, SetBench& b) {
             // The station write goes first, then the De read; Take(2) checks those two requests,
             // and the lost De makes the call fail.
             EXPECT_FALSE(d.SetStation(coor_3{1, 2, 3}, 1.5));
             EXPECT_EQ(b.Take(2), (Requests{"/Da 1.0000,2.0000,3.0000", "De"}));
         }},
        {"heights after a lost De", {sim::NoReplyTo("De", 4)},
         {{DlgNo, kReceive}, {DlgNo, kReceive}, {DlgNo, kReceive}, {DlgNo, kReceive}},
         [](auto& d, SetBench& b) {
             // Four lost De reads: each setter and each getter sends one De query, and the failed
             // getters return 0.0, not the scene's 1.5 or 1.6.
             EXPECT_FALSE(d.SetInstrumentHeight(1.4));
             EXPECT_FALSE(d.SetReflectorHeight(1.4));
             EXPECT_EQ(d.GetInstrumentHeight(), 0.0);
             EXPECT_EQ(d.GetReflectorHeight(), 0.0);
             EXPECT_EQ(b.Take(), (Requests{"De", "De", "De", "De"}));
         }},
        {"identity silent", {sim::NoReplyTo("A")}, {{DlgNo, kReceive}},
         [](auto& d, auto&) {
             // A silent "A" query leaves both identity fields as configured.
             d.ReadIdentity(false);
             EXPECT_EQ(d.Model, "configured");
             EXPECT_EQ(d.SerialNumber, "configured");
         }},
        {"angles silent", {sim::NoReplyTo("Ee", 2)}, {{DlgNo, kReceive}, {DlgNo, kReceive}},
         [](auto& d, auto&) {
             // Two silent Ee queries, one from MeasureAngles and one from IsFaceLeft, each
             // answered No.
             EXPECT_FALSE(d.MeasureAngles());
             EXPECT_FALSE(d.IsFaceLeft());
         }},
        {"distance silent", {sim::NoReplyTo("Ea")}, {{DlgNo, kReceive}},
         [](auto& d, auto&) {
             EXPECT_FALSE(d.MeasureDistance(1));
             EXPECT_EQ(d.GetSlopeDistanceText(false), "");  // not the earlier 999 m
         }},
        {"distance late", {sim::LateReplyTo("Ea", kLateMs)}, {{DlgNo, kReceive}},
         [](auto& d, auto&) { EXPECT_FALSE(d.MeasureDistance(1)); }},
        {"distance error", {sim::ErrorCodeFor("Ea", 1292, true)}, {},
         [](auto& d, auto&) {
             // The refusal's code 1292 stays in ResultCode after the failed measurement.
             EXPECT_FALSE(d.MeasureDistance(1));
             EXPECT_EQ(d.ResultCode, 1292);
         }},
        {"no prism", {}, {},
         [](auto& d, SetBench& b) {
             // Sighting Hz 200 at V 90 hits no target in the SET scene, so there is no prism to
             // measure and the slope distance stays 0.0.
             b.station.PointAt(DmsToRad(200.0), DmsToRad(90.0));
             EXPECT_FALSE(d.MeasureDistance(1));
             EXPECT_EQ(d.GetSlopeDistance(false), 0.0);
         }},
        {"short De", {sim::CutReplyTo("De", 16, true, 2)}, {},
         [](auto& d, auto&) {
             // Both De replies are cut to 16 characters, which leaves just the two height fields:
             // too few for the weather but enough for the reflector height.
             ExpectStaleAtmosphere(d);               // "De 1.5000,1.6000": two fields
             EXPECT_EQ(d.GetReflectorHeight(), 1.6);  // enough for this one
         }},
        {"garbled angles", {sim::GarbledReplyTo("Ee")}, {}, [](auto& d, auto&) { EXPECT_FALSE(d.MeasureAngles()); }},
        {"short angle record", {sim::CutReplyTo("Ee", 12, true)}, {},
         [](auto& d, auto&) {
             // A cut angle record fails with ResultCode 65535.
             EXPECT_FALSE(d.MeasureAngles());
             EXPECT_EQ(d.ResultCode, 65535);
         }},
        {"closed line", {sim::CloseOn("Ee")}, {},
         [](auto& d, auto&) {
             // Once Ee closes the line, later distance, station, weather and identity calls fail
             // too and leave their values alone.
             EXPECT_FALSE(d.MeasureAngles());
             EXPECT_FALSE(d.MeasureDistance(1));
             const coor_3 st = d.GetStation();
             EXPECT_EQ(st.x, 0.0);
             ExpectStaleAtmosphere(d);
             d.ReadIdentity(false);
             EXPECT_EQ(d.SerialNumber, "configured");
         }},
    };
    // Mode 1 for the SET bench.
    RunCases<TsokkiaSet>(SetScene(), cases, 1);
}

// ---- the weather read, every driver

struct AtmosphereFault {
    const char* name;
    sim::Fault fault;
    bool asks;       // the reply wait asks, and is answered No
    bool readsAfter; // a good read works at once afterwards (the line lives, no reply is still due)
};

// Every broken reply says no and leaves the pair as it was; the earlier request's values
// (four numbers) must not pass for the weather either. Then the same driver reads the
// instrument's weather, so the failure came from the fault alone.
template <class Driver>
void ExpectAtmosphereKept(sim::Scene scene, const std::vector<AtmosphereFault>& faults)
{
    // Scene weather of 18.5 and 1008.25 differs from the 12.5 and 1000.0 seed, so a read after the
    // fault is gone shows its values did come through.
    scene.dryTemperature = scene.wetTemperature = 18.5;
    scene.pressure = 1008.25;
    for (const AtmosphereFault& f : faults) {
        SCOPED_TRACE(f.name);
        SimBench<Driver> b(scene, kTimeoutS, BenchClock::Skip, 1);
        b.driver->ReplyValues = kStale;
        b.station.AddFault(f.fault);
        // Only faults that make the reply wait ask get a No answer; any other ask would leave
        // remaining() above 0 or find no answer.
        if (f.asks)
            b.dialogs.answer(DlgNo, kReceive);
        coor_2 tp{12.5, 1000.0};
        EXPECT_FALSE(b.driver->GetAtmosphere(tp));
        EXPECT_EQ(tp.x, 12.5);
        EXPECT_EQ(tp.y, 1000.0);
        EXPECT_EQ(b.dialogs.remaining(), 0u);
        // Late and closed-line cases stop here: a reply is still due or the line is gone.
        if (!f.readsAfter)
            continue;
        b.station.ClearFaults();
        EXPECT_TRUE(b.driver->GetAtmosphere(tp));
        EXPECT_DOUBLE_EQ(tp.x, 18.5);
        EXPECT_DOUBLE_EQ(tp.y, 1008.25);
    }
}

TEST(DriverFaults, GeoComAtmosphereSaysNoOnEveryBrokenReply)
{
    // Value order follows the 2028 write below: wavelength, pressure, then two temperatures; a
    // full reply carries four values after the code.
    const std::vector<AtmosphereFault> faults = {
        {"refused", sim::ErrorCodeFor("2029", 1), false, true},
        {"refused with its values", sim::ErrorCodeFor("2029", 1, true), false, true},
        {"short", sim::GarbledReplyTo("2029", "%R1P,0,0:0,0.658,1008.25,18.5"), false, true},
        {"garbled", sim::GarbledReplyTo("2029"), false, true},
        {"pressure not a number", sim::GarbledReplyTo("2029", "%R1P,0,0:0,0.658,l008.25,18.5,18.5"), false, true},
        {"temperature empty", sim::GarbledReplyTo("2029", "%R1P,0,0:0,0.658,1008.25,,18.5"), false, true},
        // A GeoCOM reply does not say what it answers: only values no air has tell a late
        // angle reply (code 0, four values) from the weather.
        {"an angle reply", sim::GarbledReplyTo("2029", "%R1P,0,0:0,1.2,1.5,120.4,0.0"), false, true},
        {"pressure 0", sim::GarbledReplyTo("2029", "%R1P,0,0:0,0.658,0,18.5,18.5"), false, true},
        {"colder than air", sim::GarbledReplyTo("2029", "%R1P,0,0:0,0.658,1008.25,-60.01,-60.01"), false, true},
        {"pressure above air", sim::GarbledReplyTo("2029", "%R1P,0,0:0,0.658,1600.01,18.5,18.5"), false, true},
        {"cut", sim::CutReplyTo("2029"), true, true},
        {"late", sim::LateReplyTo("2029", kLateMs), true, false},
        {"silent", sim::NoReplyTo("2029"), true, true},
        {"line closed", sim::CloseOn("2029"), false, false},
    };
    // Same scene and faults run through the TPS1000 driver, changing only the family.
    sim::Scene tps1000 = GeoScene();
    tps1000.family = sim::Family::Tps1000;
    {
        SCOPED_TRACE("TPS1000");
        ExpectAtmosphereKept<TLeicaTPS1000>(tps1000, faults);
    }
    {
        SCOPED_TRACE("TPS1200");
        ExpectAtmosphereKept<TLeicaTPS1200>(GeoScene(), faults);
    }
}

TEST(DriverFaults, SetAtmosphereSaysNoOnEveryBrokenReply)
{
    // SET records give the two heights first and then temperature and pressure, so a weather
    // record needs four fields.
    ExpectAtmosphereKept<TsokkiaSet>(SetScene(), {
        {"refused", sim::ErrorCodeFor("De", 1), false, true},
        {"short", sim::GarbledReplyTo("De", "De 1.5000,1.6000,18.5"), false, true},
        {"garbled", sim::GarbledReplyTo("De"), false, true},
        {"temperature not a number", sim::GarbledReplyTo("De", "De 1.5000,1.6000,18.5C,1008.25"), false, true},
        {"pressure empty", sim::GarbledReplyTo("De", "De 1.5000,1.6000,18.5,"), false, true},
        // Records of another kind, late replies of earlier queries: only "De" is the weather,
        // whatever its fields would read as.
        {"an angle record", sim::GarbledReplyTo("De", "Ee 0,0,0,0,90.0000,10.0000"), false, true},
        {"an angle record with air-like fields", sim::GarbledReplyTo("De", "Ee 0,0,0,1010,90.0000,10.0000"), false,
         true},
        {"a distance record", sim::GarbledReplyTo("De", "Ea 0,0,0,0,120.4000,90.0000,10.0000"), false, true},
        {"a station record", sim::GarbledReplyTo("De", "Da 1000.0000,500.0000,50.0000,1010.0000"), false, true},
        {"pressure 0", sim::GarbledReplyTo("De", "De 1.5,1.6,0,0"), false, true},
        {"hotter than air", sim::GarbledReplyTo("De", "De 1.5000,1.6000,70.01,1008.25"), false, true},
        {"pressure below air", sim::GarbledReplyTo("De", "De 1.5000,1.6000,18.5,299.99"), false, true},
        {"cut", sim::CutReplyTo("De"), true, true},
        {"late", sim::LateReplyTo("De", kLateMs), true, false},
        {"silent", sim::NoReplyTo("De"), true, true},
        {"line closed", sim::CloseOn("De"), false, false},
    });
}

// The air's range holds its bounds: the coldest and hottest, lowest and highest weather a
// station can be set up in is read as it is, and so is a deep mine's.
TEST(DriverFaults, WeatherAtTheBoundsOfTheAirIsRead)
{
    // The two weather_range bounds, then 35 °C at 1450 hPa for a deep mine.
    const struct {
        double temperature;
        double pressure;
    } bounds[] = {{LowestAirTemperatureC, LowestAirPressureHpa},
                  {HighestAirTemperatureC, HighestAirPressureHpa},
                  {35.0, 1450.0}};
    for (const auto& w : bounds) {
        SCOPED_TRACE(w.temperature);
        sim::Scene geo = GeoScene();
        sim::Scene set = SetScene();
        for (sim::Scene* s : {&geo, &set}) {
            s->dryTemperature = s->wetTemperature = w.temperature;
            s->pressure = w.pressure;
        }
        // Both drivers read the same weather, through the same bench time-out and skip clock.
        SimBench<TLeicaTPS1200> g(geo, kTimeoutS, BenchClock::Skip, 1);
        SimBench<TsokkiaSet> k(set, kTimeoutS, BenchClock::Skip, 1);
        // The cast makes both drivers read through TTheodoliteServer::GetAtmosphere, and the exact
        // comparisons check that each bound is read as given.
        for (TTheodoliteServer* d : {static_cast<TTheodoliteServer*>(g.driver.get()),
                                     static_cast<TTheodoliteServer*>(k.driver.get())}) {
            coor_2 tp{12.5, 1000.0};
            EXPECT_TRUE(d->GetAtmosphere(tp));
            EXPECT_EQ(tp.x, w.temperature);
            EXPECT_EQ(tp.y, w.pressure);
        }
    }
}

// ---- the weather written into the instrument

struct WeatherSetFault {
    const char* name;
    std::vector<sim::Fault> faults;
    Requests sent;  // what reaches the instrument
    // Whether SetAtmosphere must report success, and the instrument must hold 990.5 hPa
    // afterwards.
    bool taken;
};

template <class Driver>
void ExpectWeatherSet(sim::Scene scene, const std::vector<WeatherSetFault>& cases)
{
    // The instrument starts at 1008.25 hPa, so the pressure check tells a kept weather from the
    // new 990.5.
    scene.dryTemperature = scene.wetTemperature = 18.5;
    scene.pressure = 1008.25;
    for (const WeatherSetFault& c : cases) {
        SCOPED_TRACE(c.name);
        SimBench<Driver> b(scene, kTimeoutS, BenchClock::Skip, 1);
        for (const sim::Fault& f : c.faults)
            b.station.AddFault(f);
        EXPECT_EQ(b.driver->SetAtmosphere(21.5, 990.5), c.taken);
        // The bench's request log must match sent.
        EXPECT_SENT(b, c.sent);
        // The instrument keeps its weather unless it took the new one.
        EXPECT_EQ(b.station.scene().pressure, c.taken ? 990.5 : 1008.25);
        // None of these cases scripts an answer, so a dialog would leave one unmet.
        EXPECT_EQ(b.dialogs.remaining(), 0u);
    }
}

TEST(DriverFaults, GeoComWeatherIsSetOnlyWithTheInstrumentsOwnWavelength)
{
    // 0.658 is the wavelength from the instrument's 2029 reply, written back with the new 990.5
    // hPa and 21.5 °C for both temperatures.
    const std::string set = "%R1Q,2028:0.658,990.500,21.50,21.50";
    ExpectWeatherSet<TLeicaTPS1200>(GeoScene(), {
        {"taken", {}, {"%R1Q,2029:", set}, true},
        // A reply with an error code may still carry values; none of them is a wavelength.
        {"refused", {sim::ErrorCodeFor("2029", 1)}, {"%R1Q,2029:"}, false},
        {"refused with its values", {sim::ErrorCodeFor("2029", 1283, true)}, {"%R1Q,2029:"}, false},
        {"wavelength not a number", {sim::GarbledReplyTo("2029", "%R1P,0,0:0,x,1008.25,18.5,18.5")},
         {"%R1Q,2029:"}, false},
        {"wavelength empty", {sim::GarbledReplyTo("2029", "%R1P,0,0:0,,1008.25,18.5,18.5")}, {"%R1Q,2029:"}, false},
        {"no values", {sim::GarbledReplyTo("2029", "%R1P,0,0:0")}, {"%R1Q,2029:"}, false},
        {"setting refused", {sim::ErrorCodeFor("2028", 1)}, {"%R1Q,2029:", set}, false},
    });
}

// The write is sent only when De came back as a weather record; a refused, garbled or foreign
// record stops after the read.
TEST(DriverFaults, SetWeatherIsSetOnlyOverTheInstrumentsOwnHeights)
{
    // "/De" writes the heights back as it read them: from a record of another kind it
    // would set them to that record's fields.
    ExpectWeatherSet<TsokkiaSet>(SetScene(), {
        {"taken", {}, {"De", "/De 1.5000,1.6000,21.50,990.50,,,"}, true},
        {"refused", {sim::ErrorCodeFor("De", 1)}, {"De"}, false},
        {"an angle record", {sim::GarbledReplyTo("De", "Ee 0,0,0,0,90.0000,10.0000")}, {"De"}, false},
        {"garbled", {sim::GarbledReplyTo("De")}, {"De"}, false},
    });
}

}  // namespace
