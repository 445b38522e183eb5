/*
 * Checks how network text becomes a TplaneNetAdjust store: CreateFromLines takes the lines, then
 * ParseObservations fills points, direction sets, distance, height and azimuth rows and side
 * points. Switches such as MergePairs must be set between those two calls. Merged distance rows
 * hold the combined value and sigma in columns 0 and 1, the value and sigma measured at p2 in
 * columns 2 and 3, and those measured at p1 in columns 4 and 5. NetworkTextRefusal is checked
 * separately: it names the first line whose number is not a number.
 */
#include "network/network_text_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "network/pair_lookups.h"
#include "network/plane_net_store.h"

namespace {

// A missing or empty fixture fails the current test, but its empty list is still returned.
std::vector<std::string> Fixture(const std::string& name) {
    const std::vector<std::string> lines =
        LoadListIfExists(std::string(RONDAVO_TEST_DATA) + "/network/" + name);
    EXPECT_FALSE(lines.empty()) << name;
    return lines;
}

std::unique_ptr<TplaneNetAdjust> Parsed(const std::vector<std::string>& lines) {
    auto net = TNetAdjust::CreateFromLines<TplaneNetAdjust>(lines);
    net->ParseObservations();
    return net;
}

// Inverse-variance mean, e.g. Weighted(100, 1, 103, 2) = (100 + 103/4) / (1 + 1/4) = 100.6.
double Weighted(double a, double sa, double b, double sb) {
    return (a / (sa * sa) + b / (sb * sb)) / (1.0 / (sa * sa) + 1.0 / (sb * sb));
}

// Stations K1, P1, P2, K2 and N5 with known points K1 and K2; see the fixture for the
// order of the measurements.
class ThreeStations : public ::testing::Test {
protected:
    // Each test gets a freshly parsed copy of the fixture, so no test sees another's changes.
    void SetUp() override { net = Parsed(Fixture("three_stations.txt")); }
    std::unique_ptr<TplaneNetAdjust> net;
    // indices: unknown points sorted, then known points sorted
    static constexpr std::int32_t N5 = 0, P1 = 1, P2 = 2, K1 = 3, K2 = 4;
};

TEST_F(ThreeStations, PointOrderHeaderAndKnownPoints) {
    EXPECT_EQ(net->NetPointNames, (std::vector<std::string>{"N5", "P1", "P2", "K1", "K2"}));
    EXPECT_EQ(net->PointCount, 5);
    // A known point counts only if some station block uses it.
    EXPECT_EQ(net->KnownCount, 2) << "K9 is used by no station block";
    EXPECT_EQ(net->UnknownPointCount, 3);
    // Two unknowns, x and y, per unknown point: 2 × 3 = 6.
    EXPECT_EQ(net->UnknownCount, 6);
    EXPECT_EQ(net->IndexOfPoint("p1"), P1);
    EXPECT_EQ(net->IndexOfPoint("K9"), -1);

    EXPECT_EQ(net->DirSigma, 1.5);
    EXPECT_EQ(net->DistConstA, 3.0);
    EXPECT_EQ(net->DistPpmB, 2.0);

    // X has two rows per point, so point k sits at rows 2k and 2k+1; K1 = 3 gives rows 6 and 7.
    // Unknown points start at 0.
    ASSERT_EQ(net->X.size(), 10u);
    EXPECT_EQ(net->X[2 * K1][0], 1000.0);
    EXPECT_EQ(net->X[2 * K1 + 1][0], 2000.0);
    EXPECT_EQ(net->X[2 * K2][0], 1100.0);
    EXPECT_EQ(net->X[2 * P1][0], 0.0);
    ASSERT_EQ(net->Heights.size(), 5u);
    EXPECT_EQ(net->Heights[K1][0], 50.0);
    EXPECT_EQ(net->Heights[K2][0], 51.0);

    // the text is cleaned in place: trimmed, upper-cased, no empty lines
    EXPECT_EQ(net->TextLines[3], "K2,1100.000,2000.000,51.000");
    EXPECT_EQ(net->TextLines[4], "K1");
    EXPECT_EQ(net->TextLines[11], "K1,L,0.000000");
    // Index in the cleaned TextLines of the first station line, K1.
    EXPECT_EQ(net->FirstStationLine(), 4);
}

TEST_F(ThreeStations, DirectionSets) {
    const TdirectionDatas& d = net->Directions;
    // Four sets for five stations, because P2 is left without a set.
    ASSERT_EQ(d.size(), 4u) << "P2's single direction gives its set to K2's block";
    EXPECT_EQ(d[0].station, K1);
    EXPECT_EQ(d[0].targets, (oneArrayInt{K2, P1}));
    EXPECT_DOUBLE_EQ(d[0].directions[1], DmsToRad(45.0));
    EXPECT_EQ(d[0].sigmas, (onearray{1.5, 1.5}));

    EXPECT_EQ(d[1].station, P1);
    EXPECT_EQ(d[1].targets, (oneArrayInt{K1, K2}));

    EXPECT_EQ(d[2].station, K2);
    EXPECT_EQ(d[2].targets, (oneArrayInt{P1, K1})) << "N5 of P2's block is gone";
    // K2's block measured P1 twice, and the later reading replaced the first instead of adding a
    // target.
    EXPECT_DOUBLE_EQ(d[2].directions[0], DmsToRad(0.0001)) << "a repeated target replaces";
    EXPECT_DOUBLE_EQ(d[2].directions[1], DmsToRad(270.0));
    // 0.8 comes from the line's own sigma field; 1.5 is the header default.
    EXPECT_EQ(d[2].sigmas, (onearray{1.5, 0.8}));

    EXPECT_EQ(d[3].station, N5);
    EXPECT_EQ(d[3].targets, (oneArrayInt{P2, P1}));

    EXPECT_EQ(net->DirectionSetOf(P2), -1);
    EXPECT_EQ(net->DirectionIndex(K2, K1), 1);
    // -2 means the station has a set that lacks the target; -1 (next line) means the station has
    // no set at all.
    EXPECT_EQ(net->DirectionIndex(K2, N5), -2);
    EXPECT_EQ(net->DirectionIndex(P2, N5), -1);
    // At K1, K2 lies at 0° and P1 at 45°, so turning from K2 to P1 gives 45°.
    EXPECT_NEAR(net->TurnedAngle(K1, K2, P1, false), DmsToRad(45.0), 1e-15);
}

TEST_F(ThreeStations, MergedDistanceRows) {
    const TDistanceData& s = net->Distances;
    EXPECT_TRUE(s.merge);
    ASSERT_EQ(s.values.size(), 6u);
    // Default sigma sqrt(a² + (b·D/1000)²) with header a = 3, b = 2; for D = 1000 this is sqrt(13)
    // ≈ 3.606.
    const auto sigmaOf = [](double D) { return std::sqrt(9.0 + (2.0 * D / 1000.0) * (2.0 * D / 1000.0)); };

    // K1 -> P1 (backward, default sigma) first, then P1 -> K1 (forward, sigma 2): one row,
    // each value weighted by its own sigma.
    EXPECT_EQ(s.pairs[0].p1, P1);
    // Pairs are stored with the smaller index first, so P1 (1) comes before K1 (3) whichever end
    // measured first.
    EXPECT_EQ(s.pairs[0].p2, K1);
    const double back = sigmaOf(141.421);
    EXPECT_DOUBLE_EQ(s.values[0][2], 141.421);
    EXPECT_DOUBLE_EQ(s.values[0][4], 141.423);
    EXPECT_DOUBLE_EQ(s.values[0][3], back);
    EXPECT_DOUBLE_EQ(s.values[0][5], 2.0);
    EXPECT_NEAR(s.values[0][0], Weighted(141.423, 2.0, 141.421, back), 1e-12);
    // Combined sigma is sqrt(1 / (1/σ1² + 1/σ2²)).
    EXPECT_NEAR(s.values[0][1], std::sqrt(1.0 / (1.0 / 4.0 + 1.0 / (back * back))), 1e-12);
    EXPECT_GT(s.values[0][0], 141.422) << "the value with the smaller sigma counts more";

    // K1 -> K2 (forward, 1.5) then K2 -> K1 (backward, 1.5).
    EXPECT_EQ(s.pairs[1].p1, K1);
    EXPECT_EQ(s.pairs[1].p2, K2);
    EXPECT_DOUBLE_EQ(s.values[1][4], 100.0);
    EXPECT_DOUBLE_EQ(s.values[1][2], 99.996);
    EXPECT_GT(s.values[1][5], 0.0);
    EXPECT_NEAR(s.values[1][0], 99.998, 1e-12);
    // Two equal sigmas give the plain mean and sigma 1.5/√2 ≈ 1.061.
    EXPECT_NEAR(s.values[1][1], 1.5 / std::sqrt(2.0), 1e-12);

    // P1 -> N5 twice from the same end: two rows of one measurement each, not an average.
    for (std::size_t k : {2u, 3u}) {
        EXPECT_EQ(s.pairs[k].p1, N5);
        EXPECT_EQ(s.pairs[k].p2, P1);
        // A row holding one measurement stores minus its sigma in column 5, and column 4 is 0, so
        // the sign marks it.
        EXPECT_TRUE(std::signbit(s.values[k][5]));
        EXPECT_EQ(s.values[k][4], 0.0);
        EXPECT_DOUBLE_EQ(s.values[k][3], sigmaOf(s.values[k][0]));
    }
    EXPECT_DOUBLE_EQ(s.values[2][0], 50.0);
    EXPECT_DOUBLE_EQ(s.values[3][0], 50.002);

    // K2 -> P1 measured once, N5 -> P2 measured once
    EXPECT_EQ(s.pairs[4].p1, P1);
    EXPECT_EQ(s.pairs[4].p2, K2);
    EXPECT_DOUBLE_EQ(s.values[4][2], 100.008);
    EXPECT_DOUBLE_EQ(s.values[4][5], -s.values[4][3]);
    // N5 (0) is p1 of this pair, so its single reading lands in column 4.
    EXPECT_DOUBLE_EQ(s.values[5][4], 30.0);

    EXPECT_NEAR(net->Distance(K1, P1, 0, false), s.values[0][0], 0.0);
    // Mode 1 returns the value measured at the second argument; mode 2 (next line) returns the one
    // measured at the first.
    EXPECT_NEAR(net->Distance(K2, K1, 1, false), 100.0, 0.0) << "measured at K1";
    EXPECT_NEAR(net->Distance(K2, K1, 2, false), 99.996, 0.0) << "measured at K2";
}

TEST_F(ThreeStations, MergedHeightRows) {
    const TDistanceData& h = net->HeightDiffs;
    ASSERT_EQ(h.values.size(), 2u);
    // K1 -> P1 +1.500 (sigma 10) first, then P1 -> K1 -1.504 (sigma 5).
    EXPECT_EQ(h.pairs[0].p1, P1);
    EXPECT_EQ(h.pairs[0].p2, K1);
    // Column 2 holds the first reading turned to run P1 → K1 (+1.500 becomes -1.5). Column 4 holds
    // the second reading turned to run K1 → P1 (-1.504 becomes 1.504).
    EXPECT_DOUBLE_EQ(h.values[0][2], -1.5);
    EXPECT_DOUBLE_EQ(h.values[0][3], 10.0);
    EXPECT_DOUBLE_EQ(h.values[0][4], 1.504);
    EXPECT_DOUBLE_EQ(h.values[0][5], 5.0);
    EXPECT_NEAR(h.values[0][0], Weighted(-1.5, 10.0, -1.504, 5.0), 1e-12);
    // Sigmas 10 and 5 give 1/σ² of 0.01 and 0.04.
    EXPECT_NEAR(h.values[0][1], std::sqrt(1.0 / (0.01 + 0.04)), 1e-12);
    // The row runs P1 → K1, so asking for K1 → P1 negates column 0.
    EXPECT_NEAR(net->HeightDiff(K1, P1, 0), -h.values[0][0], 0.0);

    // K2 -> P1 -0.998 once: as P1 -> K2 +0.998
    EXPECT_EQ(h.pairs[1].p1, P1);
    EXPECT_EQ(h.pairs[1].p2, K2);
    EXPECT_DOUBLE_EQ(h.values[1][0], 0.998);
    EXPECT_DOUBLE_EQ(h.values[1][2], 0.998);
    EXPECT_DOUBLE_EQ(h.values[1][5], -10.0);
    // No height was measured between N5 and P2.
    EXPECT_EQ(net->HeightDiff(N5, P2, 0), NoHeightDiff);
}

TEST(NetworkTextParser, ThereAndBackInEitherOrderMergeIntoOneRow) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        double c0, c2, c4;
    };
    const Case cases[] = {
        {"heights, forward first", {"P1", "P2,H,0.500", "P2", "P1,H,-0.502"}, 0.501, 0.5, -0.502},
        {"heights, backward first", {"P2", "P1,H,-0.502", "P1", "P2,H,0.500"}, 0.501, 0.502, -0.5},
        {"distances, forward first", {"P1", "P2,S,100.000", "P2", "P1,S,100.004"}, 100.002, 100.004,
         100.0},
        {"distances, backward first", {"P2", "P1,S,100.004", "P1", "P2,S,100.000"}, 100.002,
         100.004, 100.0},
    };
    for (const Case& c : cases) {
        // Names sort to P1 = 0 and P2 = 1 in every case, so the pair is always (0, 1).
        auto net = Parsed(c.lines);
        const bool height = std::string(c.what).starts_with("heights");
        const TDistanceData& data = height ? net->HeightDiffs : net->Distances;
        ASSERT_EQ(data.values.size(), 1u) << c.what;
        EXPECT_EQ(data.pairs[0].p1, 0) << c.what;
        EXPECT_EQ(data.pairs[0].p2, 1) << c.what;
        EXPECT_NEAR(data.values[0][0], c.c0, 1e-6) << c.what;
        EXPECT_DOUBLE_EQ(data.values[0][2], c.c2) << c.what;
        // Distances put the value measured at P2 in column 2 in either order. Heights put the
        // first reading there, turned to P1 → P2, and the second in column 4, turned to P2 → P1.
        EXPECT_DOUBLE_EQ(data.values[0][4], c.c4) << c.what;
        EXPECT_GT(data.values[0][5], 0.0) << c.what;
        // Both ends carry defaults: heights get 10 each, and distances differ only by the 0.004 m
        // in D, hence the tolerance.
        EXPECT_NEAR(data.values[0][3], data.values[0][5], 1e-6) << c.what;
    }
}

TEST(NetworkTextParser, ExactMeasurementsMergeWithoutNaN) {
    struct Case {
        std::vector<std::string> lines;
        double combined;
    };
    // Sigma 0 marks an exact reading. When one reading is exact its value is taken; when both are
    // exact they are averaged, 100.002. The combined sigma stays 0, never NaN.
    const Case cases[] = {
        {{"A", "B,S,100.000,0", "B", "A,S,100.004,2"}, 100.000},
        {{"A", "B,S,100.000,2", "B", "A,S,100.004,0"}, 100.004},
        {{"A", "B,S,100.000,0", "B", "A,S,100.004,0"}, 100.002},
    };
    for (const Case& c : cases) {
        auto net = Parsed(c.lines);
        ASSERT_EQ(net->Distances.values.size(), 1u);
        const onearray& row = net->Distances.values[0];
        EXPECT_NEAR(row[0], c.combined, 1e-12);
        EXPECT_EQ(row[1], 0.0);
    }
    // an exact single measurement still reads as one measurement
    auto one = Parsed({"A", "B,H,1.25,0"});
    ASSERT_EQ(one->HeightDiffs.values.size(), 1u);
    EXPECT_TRUE(HoldsOneMeasurement(one->HeightDiffs, 0));
    // Mode 3 finds no row for a pair measured once from its first point.
    EXPECT_EQ(FindPair(one->HeightDiffs, 0, 1, 3), -1);
}

TEST(NetworkTextParser, LinesAndFields) {
    // Header only on line 0; known points need it; the kind field is not trimmed.
    auto net = Parsed({"A,100,200", "STN", "p1,l,12.3000", "P2, L,12.3000", "  P3,L,1.0000",
                       "P4,A,45.0000", "P5,A,46.0000,1.2", "P1,B,P3", "P1,B,NOWHERE", "P6,L"});
    EXPECT_EQ(net->DirSigma, 0.0);
    EXPECT_EQ(net->DistConstA, 100.0);
    EXPECT_EQ(net->DistPpmB, 200.0);
    EXPECT_EQ(net->KnownCount, 0);
    EXPECT_EQ(net->NetPointNames,
              (std::vector<std::string>{"P1", "P2", "P3", "P4", "P5", "P6", "STN"}));
    ASSERT_EQ(net->Directions.size(), 1u);
    // Targets 0 and 2 are P1 and P3. P2 and P6 still become points, though neither is a direction.
    EXPECT_EQ(net->Directions[0].targets, (oneArrayInt{0, 2})) << "P2, L is no direction";
    EXPECT_EQ(net->Directions[0].sigmas, (onearray{0.0, 0.0}));

    ASSERT_EQ(net->Azimuths.values.size(), 2u);
    EXPECT_FALSE(net->Azimuths.merge);
    // Unmerged azimuth rows keep the station first (STN = 6, P4 = 3) instead of ordering by index.
    EXPECT_EQ(net->Azimuths.pairs[0].p1, 6);
    EXPECT_EQ(net->Azimuths.pairs[0].p2, 3);
    EXPECT_DOUBLE_EQ(net->Azimuths.values[0][0], DmsToRad(45.0));
    EXPECT_EQ(net->Azimuths.values[0][1], 0.0) << "fixed by default";
    EXPECT_EQ(net->Azimuths.values[1][1], 1.2);

    ASSERT_EQ(net->SidePoints.size(), 2u);
    EXPECT_EQ(net->SidePoints[0].station, 6);
    EXPECT_EQ(net->SidePoints[0].target, 0);
    EXPECT_EQ(net->SidePoints[0].side, 2);
    // A side name that is no point gives side -1.
    EXPECT_EQ(net->SidePoints[1].side, -1);

    // Header 2,3,2 without fourth fields: direction error 2, a 1000 m distance 3.606 mm.
    auto defaults = Parsed({"2,3,2", "STN", "P1,L,0", "P1,S,1000", "P1,H,1"});
    EXPECT_EQ(defaults->Directions[0].sigmas[0], 2.0);
    EXPECT_NEAR(defaults->Distances.values[0][1], std::sqrt(13.0), 1e-12);
    EXPECT_NEAR(defaults->DefaultDistanceSigma(1000.0), 3.606, 5e-4);
    EXPECT_EQ(defaults->HeightDiffs.values[0][1], 10.0);

    // A header with fewer fields keeps the defaults it lacks.
    auto shortHeader = Parsed({"1.0", "STN", "P1,L,0"});
    // A single value without a comma is no header, so the default 1.8 stays.
    EXPECT_EQ(shortHeader->DirSigma, 1.8) << "no comma: no header";
    auto twoFields = Parsed({"1.0,4", "STN", "P1,L,0"});
    EXPECT_EQ(twoFields->DirSigma, 1.0);
    EXPECT_EQ(twoFields->DistConstA, 4.0);
    EXPECT_EQ(twoFields->DistPpmB, 2.0);
}

TEST(NetworkTextParser, KnownPointsComeLastAndUnmergedDistancesStayApart) {
    // K1 is a known point and moves behind the unknown A9 and B1, so its x is X[2·2] = X[4].
    auto net = Parsed({"1.8,2,2", "K1,10,20,", "B1", "A9,L,0", "K1,L,90", "A9,S,10", "B1,X,0"});
    EXPECT_EQ(net->NetPointNames, (std::vector<std::string>{"A9", "B1", "K1"}));
    EXPECT_EQ(net->IndexOfPoint("K1"), 2);
    EXPECT_EQ(net->X[4][0], 10.0);
    EXPECT_EQ(net->Heights[2][0], 0.0) << "an empty height field gives none";

    auto separate = TNetAdjust::CreateFromLines<TplaneNetAdjust>(
        {"A", "B,S,100.000", "B", "A,S,100.004"});
    // MergePairs must be changed after CreateFromLines and before ParseObservations to take
    // effect.
    separate->MergePairs = false;
    separate->ParseObservations();
    EXPECT_FALSE(separate->Distances.merge);
    ASSERT_EQ(separate->Distances.values.size(), 2u);
    EXPECT_EQ(separate->Distances.pairs[1].p1, 1);
    EXPECT_EQ(separate->Distances.pairs[1].p2, 0);
    // An unmerged row keeps the measured direction, B (1) → A (0), and has only two columns: the
    // value and its default sigma.
    EXPECT_EQ(separate->Distances.values[1], (onearray{100.004, separate->DefaultDistanceSigma(100.004)}));
}

TEST(NetworkTextParser, TextWithoutStationsHasNoPoints) {
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{}, std::vector<std::string>{"1.8,2,2", "K1,1,2"},
          std::vector<std::string>{"   ", ""}}) {
        auto net = Parsed(lines);
        EXPECT_EQ(net->PointCount, 0);
        EXPECT_TRUE(net->NetPointNames.empty());
        EXPECT_TRUE(net->Directions.empty());
        EXPECT_TRUE(net->X.empty());
        EXPECT_EQ(net->FirstStationLine(), -1);
    }
}

TEST(NetworkTextParser, DefaultsOfANewStore) {
    TplaneNetAdjust net;
    EXPECT_EQ(net.DirSigma, 1.8);
    EXPECT_EQ(net.DistConstA, 2.0);
    EXPECT_EQ(net.DistPpmB, 2.0);
    EXPECT_TRUE(net.MergePairs);
    EXPECT_EQ(net.CriticalValue, 1.5);
    EXPECT_EQ(net.Sigma0, 1.8);
    EXPECT_EQ(net.Tolerance, 0.2);
    EXPECT_EQ(net.NetIndex1, -1);
    EXPECT_EQ(net.MaxCoordIterations, 40);
}

TEST(NetworkTextParser, ListNetworkStations) {
    std::vector<std::string> stations;
    // p1 repeats P1 once upper-cased, so the call returns false and the repeat is not added.
    EXPECT_FALSE(ListNetworkStations({"P1", "P2,L,0", "p1"}, stations));
    EXPECT_EQ(stations, (std::vector<std::string>{"P1"}));
    EXPECT_TRUE(ListNetworkStations({"a", "", "b,S,1", "B"}, stations));
    // The list is replaced, not extended. An empty line stays as an empty entry, and the
    // observation line b,S,1 is skipped.
    EXPECT_EQ(stations, (std::vector<std::string>{"A", "", "B"}));
}

}  // namespace

// The head's numbers are refused by line when they are not numbers; the line number counts
// the text's own lines (empty ones too), and fields the parser leaves alone are not looked at.
TEST(NetworkTextParser, RefusalNamesTheHeadLineWhoseNumberIsNone) {
    struct Case {
        const char* what;
        std::vector<std::string> text;
        std::string notice;
    };
    const std::vector<std::string> stations = {"K1", "P1,L,0.0000", "P1", "K1,L,0.0000"};
    // Each head is followed by the same stations, because known points are only checked when a
    // station line follows.
    const auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), stations.begin(), stations.end());
        return head;
    };
    // Head line notices give the 1-based line number, counting empty and blank lines, then a \r
    // and the quoted line. A known-point line and the header line each have their own wording.
    const std::vector<Case> cases = {
        {"a clean head", with({"1.8,2,2", "K1,100.0,200.0,10.5"}), ""},
        {"letters in x", with({"1.8,2,2", "K1,1OO.0,200.0"}), "第2行已知点坐标必须是数字!\r\"K1,1OO.0,200.0\""},
        {"letters in y after an empty line", with({"1.8,2,2", "", "K2,1,2", "K1,100.0,200.0a"}),
         "第4行已知点坐标必须是数字!\r\"K1,100.0,200.0a\""},
        {"letters in the height", with({"1.8,2,2", "K1,100.0,200.0,1.5m"}), "第2行已知点坐标必须是数字!\r\"K1,100.0,200.0,1.5m\""},
        {"a blank inside a number", with({"1.8,2,2", "K1,100.0,200 5"}), "第2行已知点坐标必须是数字!\r\"K1,100.0,200 5\""},
        {"letters in the direction error", with({"1.8s,2,2"}), "第1行中误差和测距常数必须是数字!\r\"1.8s,2,2\""},
        {"letters in b, after blank lines", with({"", "  ", "1.8,2,2ppm"}), "第3行中误差和测距常数必须是数字!\r\"1.8,2,2ppm\""},
        {"empty fields keep their meaning", with({"1.8,,2", "K1,,", "K2,1,2,"}), ""},
        {"exponents and blanks around a number", with({" 1.8 ,2e0,2", "k1,1e2, 200.0 "}), ""},
        {"a header's fourth field is not read", with({"1.8,2,2,x"}), ""},
        {"a first line with a comma is the header, whatever it holds", with({"K1,abc,200"}), "第1行中误差和测距常数必须是数字!\r\"K1,abc,200\""},
        {"a station first: the head is empty", {"P1", "K1,abc,200"}, ""},
        {"no station line: no known point is read", {"1.8,2,2", "K1,abc,200"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NetworkTextRefusal(c.text), c.notice);
    }
}


// An observation's value or standard error of letters (a hand edit of a saved text) would
// be read as 0: the line is named as a head line is. Other kinds and the side point's name
// are no numbers.
TEST(NetworkTextParser, RefusalNamesTheObservationWhoseNumberIsNone) {
    struct Case {
        const char* what;
        std::vector<std::string> text;
        std::string notice;
    };
    // Unknown kinds such as X and side-point names after B are not read as numbers, so they pass.
    // Empty distance fields are refused. A head error is reported before any observation error.
    const std::vector<Case> cases = {
        {"clean observations", {"1.8,2,2", "P1", "K1,L,0.0000", "k1,s,100.5,3", "K1,H,-1.2,", "K1,A,12.3000,0",
                                "K1,B,K2", "K1,X,what"}, ""},
        {"a direction of letters", {"P1", "K1,L,0.0000", "K2,L,12.3O00"}, "第3行观测值必须是数字!\r\"K2,L,12.3O00\""},
        {"an empty distance", {"P1", "K1,L,0.0000", "", "K1,S,"}, "第4行观测值必须是数字!\r\"K1,S,\""},
        {"a distance of two numbers", {"1.8,2,2", "P1", "K1,S,100 5"}, "第3行观测值必须是数字!\r\"K1,S,100 5\""},
        {"letters in a standard error", {"P1", "k1,h,1.2,2mm"}, "第2行观测值必须是数字!\r\"k1,h,1.2,2mm\""},
        {"in a later block", {"P1", "K1,L,0", "P2", "K1,A,1.0a"}, "第4行观测值必须是数字!\r\"K1,A,1.0a\""},
        {"a kind field with a blank is no kind", {"P1", "K1, L,abc"}, ""},
        {"the head first", {"1.8x,2,2", "P1", "K1,L,abc"}, "第1行中误差和测距常数必须是数字!\r\"1.8x,2,2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NetworkTextRefusal(c.text), c.notice);
    }
}
