/*
 * Builds small plane networks as text, lets TplaneNetAdjustment prepare and adjust them, and
 * checks the status, counts, messages, coordinates, residuals and m0 it reports. The small network
 * is also solved without the store by SolveOnePoint, so the adjusted point, residuals and m0 have
 * an independent reference. Prepare alone gives approximate coordinates and counts; AdjustNetwork
 * runs the whole adjustment. Questions go through ScriptedDialogs, which answers them in the order
 * scripted and records what was asked. The datum and coincidence cases check that no solve ran.
 */
#include "network/plane_net_adjust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "foundation/plane_geometry.h"
#include "tests/network/plane_net_sample.h"
#include "tests/support/scripted_dialogs.h"

namespace {

using netsample::NetText;
using netsample::Reading;
using netsample::XY;

// Parses the network text into a new adjustment store.
std::unique_ptr<TplaneNetAdjustment> Store(const NetText& text) {
    return TNetAdjust::CreateFromLines<TplaneNetAdjustment>(text.Lines());
}

// X is a column with two rows per point, x at 2p and y at 2p+1; an unknown name fails the
// expectation and returns NoValue for both.
XY Coord(const TplaneNetAdjustment& net, const std::string& name) {
    const std::int32_t p = net.IndexOfPoint(name);
    EXPECT_GE(p, 0) << name;
    if (p < 0) return {NoValue(), NoValue()};
    return {net.X[2 * static_cast<std::size_t>(p)][0], net.X[2 * static_cast<std::size_t>(p) + 1][0]};
}

double Apart(XY a, XY b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Two known points and one new point N, each a station seeing the other two, the
// distances measured at N. The blocks do not start at direction 0, and the direction
// from K2 to N carries a planted error of 20".
NetText SmallNetwork(double plantedSec = 20.0) {
    // The second argument of Station is the block's direction offset; the second argument of L is
    // the planted error in arcseconds.
    NetText t;
    t.Point("K1", 3000.0, 5000.0).Point("K2", 3150.0, 5620.0).Point("N", 3480.0, 5210.0);
    t.Known("K1").Known("K2");
    t.Station("K1", 37.5).L("K2").L("N");
    t.Station("K2", 211.25).L("N", plantedSec).L("K1");
    t.Station("N", 123.4).L("K1").L("K2").S("K1").S("K2");
    return t;
}

// The least-squares solution for the single new point of a network, found without the
// store: each set's orientation is the mean of azimuth minus direction (equal weights),
// the sum of squared normalised residuals is minimised over (x, y) by Newton steps on
// finite differences.
struct Reference {
    XY point;
    double sumSquares = 0.0;   // sum of (v / sigma)^2
    std::vector<double> dirResiduals;   // arcseconds, computed minus observed, text order
    std::vector<double> distResiduals;  // millimetres
};

// Directions are grouped into sets of consecutive L readings at one station; f is the sum of
// squared residuals over 1.8" for directions and over sqrt(4 + (2 s/1000)^2) mm for distances,
// e.g. 2.83 mm for s=1000 m.
Reference SolveOnePoint(const NetText& text, const std::string& unknown, XY start) {
    const std::vector<Reading>& rs = text.Readings();
    auto position = [&](const std::string& name, XY n) {
        return name == unknown ? n : text.At(name);
    };
    auto evaluate = [&](XY n, std::vector<double>* dirV, std::vector<double>* distV) {
        double f = 0.0;
        for (std::size_t i = 0; i < rs.size();) {
            if (rs[i].kind != 'L') {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < rs.size() && rs[end].kind == 'L' && rs[end].station == rs[i].station) ++end;
            std::vector<double> diff;
            for (std::size_t k = i; k < end; ++k) {
                const XY p = position(rs[k].station, n), q = position(rs[k].target, n);
                diff.push_back(AzimuthOf(q.x - p.x, q.y - p.y) - rs[k].value);
            }
            // Differences are averaged relative to the first through AngleDiff and added back to
            // it, not averaged raw.
            double mean = 0.0;
            for (double d : diff) mean += AngleDiff(d, diff[0]);
            mean = diff[0] + mean / static_cast<double>(diff.size());
            for (double d : diff) {
                const double v = AngleDiff(d, mean) * Rho;
                f += (v / 1.8) * (v / 1.8);
                if (dirV) dirV->push_back(v);
            }
            i = end;
        }
        for (const Reading& r : rs) {
            if (r.kind != 'S') continue;
            const XY p = position(r.station, n), q = position(r.target, n);
            const double v = (std::hypot(q.x - p.x, q.y - p.y) - r.value) * 1000.0;
            const double sigma = std::sqrt(4.0 + std::pow(2.0 * r.value / 1000.0, 2));
            f += (v / sigma) * (v / sigma);
            if (distV) distV->push_back(v);
        }
        return f;
    };
    XY n = start;
    const double h = 1e-3;
    // Eight Newton steps with central differences of step h=1 mm; the step solves the 2x2 system
    // through the inverse of the Hessian, with det its determinant.
    for (int it = 0; it < 8; ++it) {
        auto f = [&](double dx, double dy) { return evaluate({n.x + dx, n.y + dy}, nullptr, nullptr); };
        const double f0 = f(0, 0);
        const double gx = (f(h, 0) - f(-h, 0)) / (2 * h), gy = (f(0, h) - f(0, -h)) / (2 * h);
        const double hxx = (f(h, 0) - 2 * f0 + f(-h, 0)) / (h * h);
        const double hyy = (f(0, h) - 2 * f0 + f(0, -h)) / (h * h);
        const double hxy = (f(h, h) - f(h, -h) - f(-h, h) + f(-h, -h)) / (4 * h * h);
        const double det = hxx * hyy - hxy * hxy;
        n.x -= (hyy * gx - hxy * gy) / det;
        n.y -= (hxx * gy - hxy * gx) / det;
    }
    Reference ref;
    ref.point = n;
    // The final evaluation fills the residual lists in text order: directions set by set, then
    // distances.
    ref.sumSquares = evaluate(n, &ref.dirResiduals, &ref.distResiduals);
    return ref;
}

// ---- the small network ---------------------------------------------------------------

TEST(PlaneNetAdjust, SmallNetworkApproximateAndAdjustedCoordinatesM0AndResiduals) {
    const NetText text = SmallNetwork();
    auto net = Store(text);
    ScriptedDialogs dialogs;
    net->Dialogs = &dialogs;

    net->Prepare();
    ASSERT_EQ(net->Status, 0);
    ASSERT_TRUE(net->Prepared);
    EXPECT_TRUE(net->Messages.empty());
    // K1's set, free of the planted error, is the first one oriented (by K2): N lies
    // where its direction and the distance put it.
    EXPECT_LT(Apart(Coord(*net, "N"), text.At("N")), 0.0005);
    // Six directions (two per station), two distances; the unknowns are N's two coordinates plus
    // one orientation per set, so 8 observations leave a redundancy of 3.
    EXPECT_EQ(net->DirectionCount, 6);
    EXPECT_EQ(net->WeightedDistanceCount, 2);
    EXPECT_EQ(net->UnknownCount, 2 + 3);
    EXPECT_EQ(net->Redundancy, 8 - 5);
    EXPECT_EQ(net->Sigma0, 1.8);
    EXPECT_EQ(net->Sigma0Unit, "\"");

    net->AdjustNetwork();
    ASSERT_EQ(net->Status, 1);
    EXPECT_TRUE(dialogs.asked().empty());

    const Reference ref = SolveOnePoint(text, "N", text.At("N"));
    const XY adjusted = Coord(*net, "N");
    EXPECT_NEAR(adjusted.x, ref.point.x, 1e-4);
    EXPECT_NEAR(adjusted.y, ref.point.y, 1e-4);
    // The planted error pulls N off its true place by millimetres, not more.
    EXPECT_GT(Apart(adjusted, text.At("N")), 0.001);
    EXPECT_LT(Apart(adjusted, text.At("N")), 0.05);
    // Only the new point's coordinates move.
    EXPECT_EQ(Coord(*net, "K1").x, 3000.0);
    EXPECT_EQ(Coord(*net, "K1").y, 5000.0);
    EXPECT_EQ(Coord(*net, "K2").x, 3150.0);
    EXPECT_EQ(Coord(*net, "K2").y, 5620.0);

    // sumSquares is normalised by 1.8, so m0 = 1.8 * sqrt(sumSquares / redundancy 3).
    EXPECT_NEAR(net->M0, 1.8 * std::sqrt(ref.sumSquares / 3.0), 1e-3);
    ASSERT_EQ(net->V.size(), 8u);
    // The store's V lists the six directions first, then the two distances, in the reference's
    // order.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(net->V[i][0], ref.dirResiduals[i], 0.01) << "direction " << i;
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(net->V[6 + i][0], ref.distResiduals[i], 0.01) << "distance " << i;
    // The planted error shows in K2's set.
    EXPECT_GT(std::fabs(net->V[2][0]), 5.0);
    EXPECT_GT(std::fabs(net->V[3][0]), 5.0);
}

TEST(PlaneNetAdjust, ErrorFreeNetworkReturnsTheTrueCoordinates) {
    const NetText text = SmallNetwork(0.0);
    auto net = Store(text);
    net->AdjustNetwork();
    ASSERT_EQ(net->Status, 1);
    EXPECT_LT(Apart(Coord(*net, "N"), text.At("N")), 0.0002);
    // Without a planted error only small residuals remain, so m0 stays near zero.
    EXPECT_LT(net->M0, 0.05);
}

// ---- the datum -----------------------------------------------------------------------

TEST(PlaneNetAdjust, InsufficientDatumGivesItsMessage) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* message;
    };
    // Each case lacks enough datum: no known point, or one known point without an azimuth; both
    // stop with status -3 and no question asked.
    const std::vector<Case> cases = {
        {"no known point",
         {"1.8,2,2", "A", "B,L,0", "C,L,45", "B,S,100", "B", "A,L,0", "C,L,300"},
         "没有已知点坐标，起算数据不足。"},
        {"one known point, no azimuth",
         {"1.8,2,2", "K1,1000,2000", "K1", "B,L,0", "C,L,45", "B,S,100", "C,S,120"},
         "只有一个已知坐标，没有已知方位，起算数据不足。"},
    };
    for (const Case& c : cases) {
        auto net = TNetAdjust::CreateFromLines<TplaneNetAdjustment>(c.lines);
        ScriptedDialogs dialogs;
        net->Dialogs = &dialogs;
        net->AdjustNetwork();
        EXPECT_EQ(net->Status, -3) << c.what;
        EXPECT_FALSE(net->Prepared) << c.what;
        ASSERT_FALSE(net->Messages.empty()) << c.what;
        EXPECT_EQ(net->Messages[0], c.message) << c.what;
        EXPECT_TRUE(net->DX.empty()) << c.what << ": nothing was solved";
        EXPECT_TRUE(dialogs.asked().empty()) << c.what;
    }
}

TEST(PlaneNetAdjust, SingleKnownPointTakesItsWeightedAzimuthAsFixed) {
    NetText t;
    t.Point("K1", 1000.0, 1000.0).Point("N1", 1300.0, 1100.0).Point("N2", 1150.0, 1450.0);
    t.Known("K1");
    t.Station("K1", 15.0).L("N1").L("N2").S("N1", 1.0).S("N2", -2.0).A("N1", 1.0, 5.0);
    t.Station("N1", 200.0).L("N2").L("K1", 1.5).S("N2");
    t.Station("N2", 80.0).L("K1").L("N1", -1.0);
    auto net = Store(t);

    net->Prepare();
    ASSERT_EQ(net->Status, 0);
    // Still fixed after the closing parse of the approximate coordinates.
    ASSERT_EQ(net->Azimuths.values.size(), 1u);
    // Column 1 of the azimuth row is its error; zero after Prepare means the weighted azimuth of 5
    // was turned into a fixed one.
    EXPECT_EQ(net->Azimuths.values[0][1], 0.0);
    EXPECT_EQ(net->FixedAzimuthCount, 1);
    EXPECT_EQ(net->WeightedAzimuthCount, 0);
    EXPECT_EQ(net->ConditionCount, 1);
    ASSERT_EQ(net->C.size(), 1u);
    EXPECT_TRUE(net->AziA.empty());

    net->AdjustNetwork();
    EXPECT_EQ(net->Status, 1);
    EXPECT_EQ(net->ConditionCount, 1) << "every build keeps the condition";
}

TEST(PlaneNetAdjust, CoincidentPointsAreRefusedBeforeTheSolve) {
    NetText t;
    t.Point("K1", 1000.0, 1000.0).Point("K2", 1000.0, 1600.0).Point("K3", 1000.0, 1000.0);
    t.Point("N", 1400.0, 1300.0);
    t.Known("K1").Known("K2").Known("K3");
    t.Station("K1", 10.0).L("K2").L("N").L("K3").S("N");
    t.Station("N", 50.0).L("K1").L("K2");
    auto net = Store(t);

    net->AdjustNetwork();
    // Status -1 is reached before any solve: nothing in DX or V and no solve time, while the
    // approximate coordinates stay.
    EXPECT_EQ(net->Status, -1);
    EXPECT_FALSE(net->Prepared);
    EXPECT_TRUE(net->DX.empty());
    EXPECT_TRUE(net->V.empty());
    EXPECT_EQ(net->SolveSeconds, 0.0) << "no solve ran";
    EXPECT_LT(Apart(Coord(*net, "N"), t.At("N")), 0.001) << "the approximation stays";
}

TEST(PlaneNetAdjust, PointsCloserThanAMicrometreCoincide) {
    // A known point K3 a hair east of K1 and observed from it.
    struct Case {
        double apart;
        std::int32_t status;
    };
    // The refusal threshold lies between 9e-7 and 5e-6 m apart.
    const Case cases[] = {{0.0, -1}, {1e-9, -1}, {9e-7, -1}, {5e-6, 1}};
    for (const Case& c : cases) {
        NetText t;
        t.Point("K1", 3000.0, 1000.0).Point("K2", 3000.0, 1600.0);
        t.Point("K3", 3000.0, 1000.0 + c.apart).Point("N", 3400.0, 1300.0);
        t.Known("K1").Known("K2");
        t.Station("K1", 10.0).L("K2").L("N").L("K3").S("N");
        t.Station("N", 50.0).L("K1").L("K2");
        std::vector<std::string> lines = t.Lines();
        // K3's known line with all the digits the offset needs
        lines.insert(lines.begin() + 3, "K3,3000," + FloatToStrFmt(1000.0 + c.apart, 15));
        auto net = TNetAdjust::CreateFromLines<TplaneNetAdjustment>(lines);
        net->AdjustNetwork();
        EXPECT_EQ(net->Status, c.status) << c.apart;
    }
}

// ---- approximate coordinates ---------------------------------------------------------

TEST(PlaneNetAdjust, ApproximateCoordinatesByEveryConstruction) {
    struct Case {
        const char* what;
        std::function<NetText()> make;
        std::vector<std::string> unknown;
    };
    auto base = [] {
        NetText t;
        t.Point("K1", 1000.0, 1000.0).Point("K2", 1000.0, 1600.0).Point("K3", 1550.0, 1700.0);
        t.Point("N", 1400.0, 1300.0);
        return t;
    };
    const std::vector<Case> cases = {
        {"polar points: every target with a distance in the first pass",
         [&] {
             NetText t = base();
             t.Point("M", 900.0, 1250.0);
             t.Known("K1").Known("K2");
             t.Station("K1", 300.0).L("N").L("K2").L("M").S("N").S("M");
             return t;
         },
         {"N", "M"}},
        {"orientation transfer along a traverse between two known points",
         [] {
             NetText t;
             t.Point("A", 1000.0, 1000.0).Point("B", 1050.0, 2200.0);
             t.Point("S1", 1300.0, 1250.0).Point("S2", 1200.0, 1600.0).Point("S3", 1350.0, 1950.0);
             t.Known("A").Known("B");
             t.Station("S1", 40.0).L("A").L("S2").S("A").S("S2");
             t.Station("S2", 170.0).L("S1").L("S3").S("S3");
             t.Station("S3", 290.0).L("S2").L("B").S("B");
             return t;
         },
         {"S1", "S2", "S3"}},
        {"azimuth intersection, one azimuth observed at the new point",
         [&] {
             NetText t = base();
             t.Known("K1").Known("K2");
             t.Station("K1").A("N", 1.0);
             t.Station("N").A("K2", 1.0);
             return t;
         },
         {"N"}},
        {"trilateration",
         [&] {
             NetText t = base();
             t.Known("K1").Known("K2").Known("K3");
             t.Station("N").S("K1").S("K2").S("K3");
             return t;
         },
         {"N"}},
        {"side and angle, the second point left of the first",
         [&] {
             NetText t = base();
             t.Known("K1").Known("K2");
             t.Station("N", 75.0).L("K1").L("K2").S("K1");
             return t;
         },
         {"N"}},
        {"side and angle, the second point right of the first",
         [&] {
             NetText t = base();
             t.Known("K1").Known("K2");
             t.Station("N", 75.0).L("K2").L("K1").S("K2");
             return t;
         },
         {"N"}},
        {"resection",
         [&] {
             NetText t = base();
             t.Known("K1").Known("K2").Known("K3");
             t.Station("N", 333.0).L("K1").L("K2").L("K3");
             return t;
         },
         {"N"}},
    };
    for (const Case& c : cases) {
        const NetText text = c.make();
        auto net = Store(text);
        net->Prepare();
        EXPECT_EQ(net->Status, 0) << c.what;
        EXPECT_TRUE(net->Messages.empty()) << c.what;
        for (const std::string& name : c.unknown)
            EXPECT_LT(Apart(Coord(*net, name), text.At(name)), 0.001) << c.what << ": " << name;
        // The constructions' own directions are gone again.
        std::size_t directions = 0;
        // Directions counted in the store must equal the L readings written, so any direction a
        // construction added is removed again.
        for (const TDirectiondata& set : net->Directions) directions += set.targets.size();
        std::size_t written = 0;
        for (const Reading& r : text.Readings()) written += r.kind == 'L' ? 1 : 0;
        EXPECT_EQ(directions, written) << c.what;
    }
}

TEST(PlaneNetAdjust, PointsWithoutApproximateCoordinatesAreListed) {
    NetText t;
    t.Point("K1", 1000.0, 1000.0).Point("K2", 1000.0, 1600.0);
    t.Point("N", 1400.0, 1300.0).Point("Q", 800.0, 1200.0);
    t.Known("K1").Known("K2");
    // Q is seen only by a direction from K1 without a distance, so nothing places it, while N is
    // placed by its direction and distance.
    t.Station("K1").L("K2").L("N").L("Q").S("N");
    auto net = Store(t);

    net->AdjustNetwork();
    EXPECT_EQ(net->Status, -3);
    // The message list is a header line followed by the name of each point without approximate
    // coordinates.
    EXPECT_EQ(net->Messages, (std::vector<std::string>{"有不能计算出近似坐标的点:", "Q"}));
    EXPECT_LT(Apart(Coord(*net, "N"), t.At("N")), 0.001);
    EXPECT_TRUE(IsNoValue(Coord(*net, "Q").x));
}

// ---- the grid network ----------------------------------------------------------------

TEST(PlaneNetAdjust, GridWithKnownCornersOnlyIsAdjusted) {
    const netsample::Grid grid = netsample::MakeGrid(3, 4, 200.0, 1.5, 2.0, 1000, 7u);
    auto net = TNetAdjust::CreateFromLines<TplaneNetAdjustment>(grid.text.Lines());
    net->AdjustNetwork();
    ASSERT_EQ(net->Status, 1);
    for (const std::string& name : grid.names)
        EXPECT_LT(Apart(Coord(*net, name), grid.text.At(name)), 0.01) << name;
    EXPECT_GT(net->M0, 0.1);
    EXPECT_LT(net->M0, 1.8);
}

TEST(PlaneNetAdjust, UnitWeightByItsSetting) {
    struct Case {
        double setting;
        bool matching;
        double sigma0;
        const char* unit;
    };
    // For setting -1 without weight balancing, sigma0 is sqrt(8) * 0.206265 ≈ 0.583 with unit mm.
    const double fromDistances = std::sqrt(2.0 * 2.0 + 2.0 * 2.0) * 0.206265;
    // Setting 0 takes the 1.8" of the header line; a positive setting is used as given; weight
    // balancing keeps 1.8 for setting -1 but with unit mm.
    const std::vector<Case> cases = {
        {0.0, false, 1.8, "\""},
        {-1.0, false, fromDistances, "mm"},
        {3.0, false, 3.0, "(秒)\""},
        {-1.0, true, 1.8, "mm"},
        {3.0, true, 3.0, "(秒)\""},
    };
    for (const Case& c : cases) {
        auto net = Store(SmallNetwork());
        net->UnitWeightSigma = c.setting;
        net->WeightMatching = c.matching;
        net->Prepare();
        EXPECT_NEAR(net->Sigma0, c.sigma0, 1e-12) << c.setting << " " << c.matching;
        EXPECT_EQ(net->Sigma0Unit, c.unit) << c.setting << " " << c.matching;
    }
}

// ---- the questions -------------------------------------------------------------------

TEST(PlaneNetAdjust, IterationLimitQuestionGoesOnOnYesAndEndsOnNo) {
    auto net = Store(SmallNetwork());
    ScriptedDialogs dialogs;
    net->Dialogs = &dialogs;
    // One iteration allowed and a negative tolerance, so the limit is reached each time; the first
    // Yes continues and the No ends with the last result.
    net->MaxCoordIterations = 1;
    net->CoordTolerance = -1.0;  // never converged
    dialogs.answer(DlgYes).answer(DlgNo);

    net->AdjustNetwork();
    EXPECT_EQ(net->Status, 1) << "No ends the iterations with the last solve's result";
    const std::vector<AskedQuestion> asked = dialogs.asked();
    ASSERT_EQ(asked.size(), 2u);
    const std::string head = "坐标迭代次数已超过1次，坐标差达到：";
    const std::string tail = "mm。\r是否继续迭代？";
    for (const AskedQuestion& q : asked) {
        EXPECT_EQ(q.type, DlgType::Confirmation);
        EXPECT_EQ(q.buttons, DlgYesNo);
        ASSERT_GT(q.text.size(), head.size() + tail.size());
        EXPECT_EQ(q.text.substr(0, head.size()), head);
        EXPECT_EQ(q.text.substr(q.text.size() - tail.size()), tail);
        // The number between the fixed head and tail must carry exactly four decimals.
        const std::string number = q.text.substr(head.size(), q.text.size() - head.size() - tail.size());
        EXPECT_TRUE(IsNumberText(number)) << number;
        ASSERT_NE(number.find('.'), std::string::npos);
        EXPECT_EQ(number.size() - number.find('.') - 1, 4u) << number;
    }
}

TEST(PlaneNetAdjust, LargeCorrectionQuestionStopsOnNo) {
    auto net = Store(SmallNetwork());
    ScriptedDialogs dialogs;
    net->Dialogs = &dialogs;
    net->Prepare();
    ASSERT_EQ(net->Status, 0);
    // N 500 km away from where the observations put it.
    const auto n = static_cast<std::size_t>(net->IndexOfPoint("N"));
    // N is moved 500 km after Prepare and the equations rebuilt, so the first correction exceeds
    // the 100000 m the question names; No then ends with status -2.
    net->X[2 * n][0] += 500000.0;
    ASSERT_TRUE(net->BuildEquations(true));
    dialogs.answer(DlgNo, std::nullopt, std::string("坐标迭代差值超过100000m,是否继续迭代？"));

    net->AdjustNetwork();
    EXPECT_EQ(net->Status, -2);
    EXPECT_EQ(dialogs.askedCount(), 1u);
}

TEST(PlaneNetAdjust, WeightBalancingMatchesTheVarianceComponents) {
    // Distances five times noisier than their a-priori accuracy.
    const netsample::Grid grid = netsample::MakeGrid(4, 4, 200.0, 1.0, 10.0, 1000, 11u);
    auto net = TNetAdjust::CreateFromLines<TplaneNetAdjustment>(grid.text.Lines());
    ScriptedDialogs dialogs;
    net->Dialogs = &dialogs;
    net->WeightMatching = true;

    net->AdjustNetwork();
    ASSERT_EQ(net->Status, 1);
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_GT(net->VarDirections, 0.0);
    // Balancing is judged done once the two variance components agree within 0.1%.
    EXPECT_LE(std::fabs(net->VarDirections - net->VarDistances) / net->VarDirections, 0.001);
    EXPECT_LT(net->DistanceWeightFactor, 0.5) << "the noisy distances lose weight";
}

TEST(PlaneNetAdjust, WeightPassLimitQuestion) {
    const netsample::Grid grid = netsample::MakeGrid(4, 4, 200.0, 1.0, 10.0, 1000, 11u);
    auto net = TNetAdjust::CreateFromLines<TplaneNetAdjustment>(grid.text.Lines());
    ScriptedDialogs dialogs;
    net->Dialogs = &dialogs;
    net->WeightMatching = true;
    // One pass and a negative tolerance force the pass-limit question; the No answer ends the
    // balancing, yet the adjustment still finishes with status 1.
    net->MaxWeightPasses = 1;
    net->VarianceRatioTolerance = -1.0;  // never balanced
    dialogs.answer(DlgNo, std::nullopt, std::string("边角权匹配次数已超过2次，是否继续迭代？"));

    net->AdjustNetwork();
    EXPECT_EQ(net->Status, 1);
    EXPECT_EQ(dialogs.askedCount(), 1u);
}

}  // namespace
