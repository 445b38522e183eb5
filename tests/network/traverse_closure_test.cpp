#include "network/traverse_closure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "network/plane_net_store.h"

namespace {

std::unique_ptr<TplaneNetAdjust> ParsedFixture(const std::string& name) {
    const std::vector<std::string> lines =
        LoadListIfExists(std::string(RONDAVO_TEST_DATA) + "/network/" + name);
    EXPECT_FALSE(lines.empty()) << name;
    auto net = TNetAdjust::CreateFromLines<TplaneNetAdjust>(lines);
    net->ParseObservations();
    return net;
}

oneArrayInt ListOf(const TplaneNetAdjust& net, const std::vector<std::string>& names) {
    oneArrayInt list;
    for (const std::string& name : names) list.push_back(net.IndexOfPoint(name));
    return list;
}

// Four points L1..L4, every angle observed, 8" planted at L3 and 4 mm in the height
// difference L2 -> L3. The legs L1-L2, L2-L3 and L3-L4 are measured only from their
// lower-index end, the way the walk runs.
TEST(TraverseClosure, ClosedLoopOfFourPoints) {
    auto net = ParsedFixture("loop4.txt");
    const oneArrayInt list = ListOf(*net, {"L1", "L2", "L3", "L4", "L1", "L2"});
    const auto closure = net->LoopClosure(list);
    ASSERT_TRUE(closure.has_value());
    EXPECT_NEAR(RadToSeconds(closure->fa), 7.99, 0.005);
    // in the loop's own frame: L1 at the origin, L2 on the x axis
    EXPECT_NEAR(closure->fx, 0.0064213, 1e-6);
    EXPECT_NEAR(closure->fy, -0.0079464, 1e-6);
    EXPECT_NEAR(closure->fh, 0.004, 1e-9);

    const int stations = static_cast<int>(list.size()) - 2;
    EXPECT_EQ(stations, 4);
    EXPECT_NEAR(AngleClosureLimit(3, stations), 7.2, 1e-12);
    EXPECT_FALSE(AngleClosureWithin(RadToSeconds(closure->fa), AngleClosureLimit(3, stations)));
    EXPECT_TRUE(AngleClosureWithin(RadToSeconds(closure->fa), AngleClosureLimit(4, stations)));
}

TEST(TraverseClosure, LoopListedWithoutItsSecondPointIsAConnectingTraverse) {
    auto net = ParsedFixture("loop4.txt");
    const auto loop = net->LoopClosure(ListOf(*net, {"L1", "L2", "L3", "L4", "L1", "L2"}));
    const auto open = net->LoopClosure(ListOf(*net, {"L1", "L2", "L3", "L4", "L1"}));
    ASSERT_TRUE(loop && open);
    EXPECT_GT(std::fabs(open->fx - loop->fx) + std::fabs(open->fy - loop->fy), 1.0);
}

// A, B, T1, T2, C, D with known A, B, C, D: -5" planted at T2, 6 mm in the height
// difference T2 -> C (whose there-and-back mean with C -> T2 halves it). The legs T1-T2 and
// T2-C are measured from one end only.
TEST(TraverseClosure, ConnectingTraverseBetweenKnownPoints) {
    auto net = ParsedFixture("connecting.txt");
    EXPECT_EQ(net->KnownCount, 4);
    const oneArrayInt list = ListOf(*net, {"A", "B", "T1", "T2", "C", "D"});
    const auto closure = net->LoopClosure(list);
    ASSERT_TRUE(closure.has_value());
    EXPECT_NEAR(RadToSeconds(closure->fa), -5.0042, 0.0005);
    EXPECT_NEAR(closure->fx, 0.0048415, 1e-6);
    EXPECT_NEAR(closure->fy, 0.0012507, 1e-6);
    // the sum from A to D less the known difference H(D) - H(A) = 0.4
    EXPECT_NEAR(closure->fh, 0.003, 1e-9);

    const double limit = AngleClosureLimit(2, 4);
    EXPECT_NEAR(limit, 4.0, 1e-12);
    EXPECT_FALSE(AngleClosureWithin(RadToSeconds(closure->fa), limit));
    EXPECT_TRUE(AngleClosureWithin(RadToSeconds(closure->fa), AngleClosureLimit(3, 4)));
}

TEST(TraverseClosure, GradeLimitsOfTheWindow) {
    // seven names: five angles
    EXPECT_NEAR(AngleClosureLimit(3, 5), 8.05, 0.005);
    EXPECT_NEAR(AngleClosureLimit(5, 5), 17.89, 0.005);
    EXPECT_FALSE(AngleClosureWithin(7.2, 7.2)) << "the limit itself fails";
    EXPECT_TRUE(AngleClosureWithin(-7.19, 7.2));
}

TEST(TraverseClosure, ListsThatCannotBeWalkedGiveNoClosure) {
    auto net = ParsedFixture("loop4.txt");
    EXPECT_FALSE(net->LoopClosure({}).has_value());
    EXPECT_FALSE(net->LoopClosure(ListOf(*net, {"L1", "L2"})).has_value());
    EXPECT_FALSE(net->LoopClosure(ListOf(*net, {"L1", "L2", "NOPE", "L4", "L1", "L2"})).has_value());
    EXPECT_FALSE(net->LoopClosure({0, 1, 2, 99}).has_value());
    EXPECT_FALSE(net->TraverseMisclosure({}, {}, 0.0, {0, -1, 2}).has_value());

    TplaneNetAdjust unparsed;
    EXPECT_FALSE(unparsed.LoopClosure({0, 1, 2}).has_value());
}

TEST(TraverseClosure, AngularMisclosureLiesInHalfOpenTurn) {
    // A walk that ends 10" short of a full turn from the end azimuth gives -10".
    TplaneNetAdjust net;
    net.TextLines = {"B", "A,L,0", "C,L,180", "A", "C"};
    net.ParseObservations();
    const oneArrayInt list = {net.IndexOfPoint("A"), net.IndexOfPoint("B"), net.IndexOfPoint("C")};
    const double tenSeconds = 10.0 / Rho;
    const coor_3 start{0.0, 0.0, 0.0};
    const coor_3 end{0.0, 0.0, Pi + tenSeconds};
    const auto closure = net.TraverseMisclosure(start, end, 0.0, list);
    ASSERT_TRUE(closure.has_value());
    EXPECT_NEAR(RadToSeconds(closure->fa), -10.0, 1e-6);
}

}  // namespace
