// Each driver operation holds the driver from its first request to the last reading of a
// reply: a second caller that comes in at every end of an inner hold (SecondCaller) is kept
// out until the operation is done. So the operation reads its own replies and its requests
// reach the instrument in one piece; with its hold missing, the second caller's request
// comes in between and the operation reads that reply, or the instrument gets the second
// request in the middle of the first operation's.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/number_text.h"
#include "instrument/leica_geocom.h"
#include "instrument/sokkia_set.h"
#include "tests/instrument/second_caller.h"
#include "tests/instrument/sim_bench.h"

namespace driver_holds_test {

std::string Yes(bool b) { return b ? "yes" : "no"; }
std::string Num(double x) { return FloatToStrFmt(x, 12, 4); }

template <class Driver>
struct HoldCase {
    HoldCase(const char* n, std::function<std::string(Driver&)> r, std::string o, Requests s,
             std::function<bool(Driver&)> c = {})
        : name(n), run(std::move(r)), outcome(std::move(o)), sent(std::move(s)), second(std::move(c))
    {
    }
    const char* name;
    // The first caller's operation; what it read, from its results (not from the reply
    // fields, which the second caller may fill once the operation is done).
    std::function<std::string(Driver&)> run;
    std::string outcome;
    Requests sent;  // the operation's requests, as they reach the instrument
    // The second caller's operation, true when it got through; the table's default when empty.
    std::function<bool(Driver&)> second;
};

template <class Driver>
void ExpectHeldThrough(const sim::Scene& scene, std::uint8_t mode, std::function<bool(Driver&)> secondDefault,
                       const std::vector<HoldCase<Driver>>& cases)
{
    for (const HoldCase<Driver>& c : cases) {
        SCOPED_TRACE(c.name);
        SimBench<Driver> b(scene, 3, BenchClock::Manual, mode);
        b.station.AimAt(0, true);
        b.station.ClearRequests();
        Driver& d = *b.driver;
        const std::function<bool(Driver&)>& call = c.second ? c.second : secondDefault;
        SecondCaller second(d, [&] { return call(d); });
        const std::string outcome = c.run(d);
        second.Stop();

        EXPECT_EQ(outcome, c.outcome);
        // The second caller came in inside the operation and was kept out there; it got
        // through once the operation was done, so its requests follow the operation's.
        EXPECT_GT(second.Refused(), 0);
        EXPECT_GT(second.GotThrough(), 0);
        const Requests got = b.station.requests();
        ASSERT_GE(got.size(), c.sent.size());
        EXPECT_EQ(Requests(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(c.sent.size())), c.sent);
    }
}

// ---- GeoCOM

sim::Scene GeoScene(sim::Family family)
{
    sim::Scene s;
    s.family = family;
    s.model = family == sim::Family::Tps1000 ? "TCA2003" : "TS30";
    s.serialNumber = "439112";
    s.stationEast = 100.0;
    s.stationNorth = 200.0;
    s.stationHeight = 30.0;
    s.instrumentHeight = 1.25;
    s.reflectorHeight = 1.7;
    s.dryTemperature = s.wetTemperature = 18.5;
    s.pressure = 1008.25;
    s.edmMode = 2;  // fine aiming changes it and puts it back
    s.targets = {sim::TargetDms("P1", 10.2030, 89.3015, 120.4567), sim::TargetDms("P2", 130.0, 92.15, 85.1234)};
    return s;
}

std::string Turn(double hz, double v)
{
    return "%R1Q,9027:" + FloatToStrFmt(hz, 12, 9) + "," + FloatToStrFmt(v, 12, 9) + ",1,0,0";
}

TEST(DriverHolds, GeoComOperationsReadTheirOwnReplies)
{
    using D = TLeicaTPS1000;
    const sim::Scene scene = GeoScene(sim::Family::Tps1000);
    const double hz2 = scene.targets[1].hz;
    const double v2 = scene.targets[1].v;
    // The identity reply has one value where the others read several.
    const auto identity = [](D& d) { return d.ReadIdentity(false); };
    const auto weather = [](D& d) {
        coor_2 tp;
        return d.GetAtmosphere(tp);
    };
    ExpectHeldThrough<D>(scene, 2, identity, {
        {"weather read",
         [](D& d) {
             coor_2 tp{0.0, 0.0};
             const bool ok = d.GetAtmosphere(tp);
             return Yes(ok) + " " + Num(tp.x) + " " + Num(tp.y);
         },
         "yes 18.5000 1008.2500", {"%R1Q,2029:"}},
        {"weather set", [](D& d) { return Yes(d.SetAtmosphere(21.5, 990.5)); }, "yes",
         {"%R1Q,2029:", "%R1Q,2028:0.658,990.500,21.50,21.50"}},
        {"station read",
         [](D& d) {
             const coor_3 st = d.GetStation();
             return Num(st.x) + " " + Num(st.y) + " " + Num(st.z);
         },
         "200.0000 100.0000 30.0000", {"%R1Q,2009:"}},
        {"instrument height set", [](D& d) { return Yes(d.SetInstrumentHeight(1.62)); }, "yes",
         {"%R1Q,2009:", "%R1Q,2010:100.0000,200.0000,30.0000,1.6200"}},
        {"instrument height read", [](D& d) { return Num(d.GetInstrumentHeight()); }, "1.2500", {"%R1Q,2009:"}},
        {"reflector height read", [](D& d) { return Num(d.GetReflectorHeight()); }, "1.7000", {"%R1Q,2011:"}},
        {"orientation", [](D& d) { return Yes(d.SetOrientation(1.0)); }, "yes",
         {"%R1Q,2008:3,1", "%R1Q,2113:1.000000000"}},
        {"target recognition", [](D& d) { return Yes(d.GetAtrEnabled()); }, "yes", {"%R1Q,9019:"}},
        {"face", [](D& d) { return Yes(d.IsFaceLeft()); }, "yes", {"%R1Q,2026:"}},
        {"angles", [](D& d) { return Yes(d.MeasureAngles()); }, "yes",
         {"%R1Q,2008:3,1", "%R1Q,2003:1", "%R1Q,2108:1000,1"}},
        {"distance", [](D& d) { return Yes(d.MeasureDistance(1)); }, "yes",
         {"%R1Q,2008:3,1", "%R1Q,2008:1,1", "%R1Q,2108:3000,1"}},
        // A distance started, then polled; the second caller's request between the two is
        // not in either's hold.
        {"quick distance",
         [](D& d) {
             d.MeasureDistance(1);
             return Num(d.QuickSlopeDistance());
         },
         "120.4567",
         {"%R1Q,2008:3,1", "%R1Q,2008:1,1", "%R1Q,2108:3000,1", "%R1Q,5003:", "%R1Q,2108:3000,1"}},
        {"distance and angles", [](D& d) { return Yes(d.MeasureDistanceAndAngles(true, true, "1")); }, "yes",
         {"%R1Q,2008:3,1", "%R1Q,2008:1,1", "%R1Q,2108:3000,1", "%R1Q,2008:3,1", "%R1Q,2003:1",
          "%R1Q,2108:1000,1"}},
        {"coordinates",
         [](D& d) {
             d.MeasureDistance(1);
             return Yes(d.MeasureCoordinates());
         },
         "yes",
         {"%R1Q,2008:3,1", "%R1Q,2008:1,1", "%R1Q,2108:3000,1", "%R1Q,5003:", "%R1Q,17017:5", "%R1Q,2082:500,1"}},
        {"face set",
         [](D& d) {
             d.SetFace(false);
             return std::string("sent");
         },
         "sent", {"%R1Q,2026:", "%R1Q,9028:0,0,0"}},
        {"search", [](D& d) { return Yes(d.SearchTarget()); }, "yes",
         {"%R1Q,2008:3,1", "%R1Q,2003:1", "%R1Q,2108:1000,1", "%R1Q,9029:0.1000,0.1000,0"}},
        {"turn", [&](D& d) { return Yes(d.TurnTo(hz2, v2, +1)); }, "yes", {"%R1Q,2107:1", Turn(hz2, v2)}},
        {"fine aim", [](D& d) { return Yes(d.FineAim(0.01, 0.01)); }, "yes",
         {"%R1Q,2021:", "%R1Q,2020:1", "%R1Q,2107:1", "%R1Q,9037:0.010000,0.010000,0", "%R1Q,2107:1",
          "%R1Q,2020:2"}},
        {"identity",
         [](D& d) {
             d.SerialNumber = "configured";
             d.ReadIdentity(false);
             return d.SerialNumber;
         },
         "439112", {"%R1Q,5003:"}, weather},
    });
}

TEST(DriverHolds, Tps1200OperationsOfItsOwnReadTheirOwnReplies)
{
    using D = TLeicaTPS1200;
    ExpectHeldThrough<D>(GeoScene(sim::Family::Tps1200), 2, [](D& d) { return d.ReadIdentity(false); }, {
        {"target recognition", [](D& d) { return Yes(d.GetAtrEnabled()); }, "yes", {"%R1Q,18006:"}},
        // Mode 2 is the TPS1200's own fine-aiming mode: nothing to change or put back.
        {"fine aim", [](D& d) { return Yes(d.FineAim(0.01, 0.01)); }, "yes",
         {"%R1Q,2021:", "%R1Q,2107:1", "%R1Q,9037:0.010000,0.010000,0", "%R1Q,2107:1"}},
    });
}

// ---- SET

sim::Scene SetScene()
{
    sim::Scene s = Set2cStationScene();
    s.dryTemperature = s.wetTemperature = 18.5;
    s.pressure = 1008.25;
    s.targets = {sim::TargetDms("P1", 45.3000, 90.0000, 100.0)};
    return s;
}

TEST(DriverHolds, SetOperationsReadTheirOwnReplies)
{
    using D = TsokkiaSet;
    // The identity record has two fields and a kind of its own.
    const auto identity = [](D& d) { return d.ReadIdentity(false); };
    ExpectHeldThrough<D>(SetScene(), 1, identity, {
        {"weather read",
         [](D& d) {
             coor_2 tp{0.0, 0.0};
             const bool ok = d.GetAtmosphere(tp);
             return Yes(ok) + " " + Num(tp.x) + " " + Num(tp.y);
         },
         "yes 18.5000 1008.2500", {"De"}},
        {"weather set", [](D& d) { return Yes(d.SetAtmosphere(21.5, 990.5)); }, "yes",
         {"De", "/De 1.5000,1.6000,21.50,990.50,,,"}},
        {"reflector height set", [](D& d) { return Yes(d.SetReflectorHeight(1.75)); }, "no",
         {"De", "/De 1.5000,1.7500,18.5,1008.25,,"}},
        {"station set", [](D& d) { return Yes(d.SetStation(coor_3{100.0, 200.0, 30.0}, 1.55)); }, "no",
         {"/Da 100.0000,200.0000,30.0000", "De", "/De 1.5500,1.6000,18.5,1008.25,,"}},
        {"instrument height set", [](D& d) { return Yes(d.SetInstrumentHeight(1.45)); }, "no",
         {"De", "/De 1.4500,1.6000,18.5,1008.25,,"}},
        {"instrument height read", [](D& d) { return Num(d.GetInstrumentHeight()); }, "1.5000", {"De"}},
        {"reflector height read", [](D& d) { return Num(d.GetReflectorHeight()); }, "1.6000", {"De"}},
        {"station read",
         [](D& d) {
             const coor_3 st = d.GetStation();
             return Num(st.x) + " " + Num(st.y) + " " + Num(st.z);
         },
         "1000.0000 500.0000 50.0000", {"Da"}},
        {"angles", [](D& d) { return Yes(d.MeasureAngles()); }, "yes", {"Ee"}},
        {"distance", [](D& d) { return Yes(d.MeasureDistance(1)); }, "yes", {"\x11", "Ea"}},
        {"face", [](D& d) { return Yes(d.IsFaceLeft()); }, "yes", {"Ee"}},
        {"coordinates", [](D& d) { return Yes(d.MeasureCoordinates()); }, "yes", {"Ed"}},
        {"stake-out point",
         [](D& d) {
             d.SetStakeoutPoint("S7", coor_3{1.0, 2.0, 3.5});
             return std::string("sent");
         },
         "sent", {"/Dg 1.0000,2.0000,3.5000", "/Df 1.0000,2.0000,3.5000,S7"}},
        {"identity",
         [](D& d) {
             d.Model = d.SerialNumber = "configured";
             d.ReadIdentity(false);
             return d.Model + " " + d.SerialNumber;
         },
         "SET2C D20417", {"A"}, [](D& d) { return d.MeasureAngles(); }},
    });
}

}  // namespace driver_holds_test
