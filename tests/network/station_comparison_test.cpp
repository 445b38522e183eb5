/*
 * Tests the comparison of two stations' point lists. PairCommonPoints picks the points both lists
 * hold with plane coordinates. CompareInputLines writes the fit's text.
 * TStationComparison::CompareStations pairs the points, fits station B onto A with the scale held,
 * fills each pair's dx and dy, and returns a memo: an m0 line followed by any flagged coordinates.
 * GridRows then formats Pairs for display. Fitted differences are checked against ClosedFormFit, a
 * rigid fit computed directly.
 */
#include "network/station_comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "comparison_sample.h"
#include "foundation/number_text.h"

namespace {

using comparison_sample::Point;
using comparison_sample::StationA;
using comparison_sample::StationB;

// Names in the order the pairs were returned.
std::vector<std::string> Names(const TcompairPoints& pairs) {
    std::vector<std::string> names;
    for (const TcompairPoint& p : pairs) names.push_back(p.name);
    return names;
}

// The rigid fit (rotation and shift, scale 1) in closed form: both point sets about their
// centroids, the rotation that best turns B's onto A's, and the differences that remain.
struct RigidFit {
    std::vector<coor_2> differences;  // transformed B minus A
    double m0 = 0.0;
};

// Rotates B's centred points by θ = atan2(Σ(bx·ay − by·ax), Σ(bx·ax + by·ay)), the angle that best
// lines them up with A's centred points, and keeps the remaining differences.
RigidFit ClosedFormFit(const TcompairPoints& pairs) {
    const double n = static_cast<double>(pairs.size());
    coor_2 ca, cb;
    for (const TcompairPoint& p : pairs) {
        ca.x += p.xA / n;
        ca.y += p.yA / n;
        cb.x += p.xB / n;
        cb.y += p.yB / n;
    }
    double sinSum = 0.0, cosSum = 0.0;
    for (const TcompairPoint& p : pairs) {
        const double ax = p.xA - ca.x, ay = p.yA - ca.y, bx = p.xB - cb.x, by = p.yB - cb.y;
        sinSum += bx * ay - by * ax;
        cosSum += bx * ax + by * ay;
    }
    const double theta = std::atan2(sinSum, cosSum);
    RigidFit fit;
    double vv = 0.0;
    for (const TcompairPoint& p : pairs) {
        const double bx = p.xB - cb.x, by = p.yB - cb.y;
        const coor_2 d{std::cos(theta) * bx - std::sin(theta) * by - (p.xA - ca.x),
                       std::sin(theta) * bx + std::cos(theta) * by - (p.yA - ca.y)};
        fit.differences.push_back(d);
        vv += d.x * d.x + d.y * d.y;
    }
    // Each coordinate difference carries the variance of two coordinates (weight 2 in
    // units of the expected sigma); 2n observations, 4 unknowns, 1 constraint.
    fit.m0 = std::sqrt(2.0 * vv / (2.0 * n - 3.0));
    return fit;
}

TEST(StationComparisonPairs, OnlyPointsWithPlaneCoordinatesInBothStationsArePaired) {
    struct Case {
        const char* what;
        TKorviPoints a;
        TKorviPoints b;
        std::vector<std::string> paired;
    };
    // Points with codes 70, 77 and 0 can pair. Code 7 cannot, and neither can K2, which has code 0
    // at (0,0). Name matching is case-sensitive, and only B's first occurrence of a name is used.
    const std::vector<Case> cases = {
        {"the sample: stations stay, N (direction only in A, height only in B) is left out",
         StationA(), StationB(), {"A", "B", "P1", "P2"}},
        {"letter case counts",
         {Point("P1", 1, 2, 70), Point("P2", 3, 4, 70)},
         {Point("p1", 1, 2, 70), Point("P2", 3, 4, 70)},
         {"P2"}},
        {"a name twice in B pairs with its first occurrence; a point only in B is ignored",
         {Point("P1", 1, 2, 70)},
         {Point("Q", 5, 5, 70), Point("P1", 7, 8, 70), Point("P1", 9, 9, 70)},
         {"P1"}},
        {"hand-made coordinates without a code count as plane coordinates",
         {Point("K1", 10, 20, 0), Point("K2", 0, 0, 0)},
         {Point("K1", 11, 21, 0), Point("K2", 5, 5, 70)},
         {"K1"}},
        {"a height-only point (code 7) in one station is left out",
         {Point("H", 0, 0, 7), Point("S", 0, 0, 77)},
         {Point("H", 3, 3, 77), Point("S", 0, 0, 77)},
         {"S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Names(PairCommonPoints(c.a, c.b)), c.paired);
    }

    const TcompairPoints pairs = PairCommonPoints(StationA(), StationB());
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_DOUBLE_EQ(pairs[1].xA, 120.0);  // B is at the origin of its own station
    EXPECT_DOUBLE_EQ(pairs[1].xB, 0.0);
    // The sample plants 1 mm in the B-station y of P1, which is pairs[2].
    EXPECT_DOUBLE_EQ(pairs[2].yB, 60.0 - 0.001);
}

TEST(StationComparisonInput, HeaderAndPointLines) {
    const TcompairPoints pairs = PairCommonPoints(StationA(), StationB());
    // Sigma text "1" becomes 0.001 in the header, so the text is read in millimetres and written
    // in metres.
    const float sigma = CompareSigmaFromText("1");
    const std::vector<std::string> on = CompareInputLines(pairs, sigma, true);
    ASSERT_EQ(on.size(), 5u);
    // Header: scale held (0), robust function 2 with removal on and 0 without, critical value 2.
    // Point lines put A's coordinates first and B's second, each to four decimals.
    EXPECT_EQ(on[0], "0.001,0,2,2");
    EXPECT_EQ(on[3], "P1,60.0000,140.0000,105.0000,59.9990");
    EXPECT_EQ(CompareInputLines(pairs, sigma, false)[0], "0.001,0,0,2");
    EXPECT_EQ(CompareInputLines(pairs, CompareSigmaFromText("2"), true)[0], "0.002,0,2,2");
}

TEST(StationComparisonFit, MatchesTheClosedFormRigidFit) {
    TStationComparison cmp;
    cmp.PointsA = StationA();
    cmp.PointsB = StationB();
    const std::vector<std::string> memo = cmp.CompareStations(CompareSigmaFromText("1"), true);

    const RigidFit expected = ClosedFormFit(cmp.Pairs);
    ASSERT_EQ(cmp.Pairs.size(), 4u);
    for (std::size_t i = 0; i < cmp.Pairs.size(); ++i) {
        SCOPED_TRACE(cmp.Pairs[i].name);
        EXPECT_NEAR(cmp.Pairs[i].dx, expected.differences[i].x, 1e-7);
        EXPECT_NEAR(cmp.Pairs[i].dy, expected.differences[i].y, 1e-7);
    }
    ASSERT_EQ(memo.size(), 1u) << "small misfits flag nothing";
    // The memo has a single line: m0 in millimetres to two decimals.
    EXPECT_EQ(memo[0], "中误差:" + FloatToStrFmt(expected.m0 * 1000.0, 12, 2) + "mm");

    const auto rows = cmp.GridRows();
    ASSERT_EQ(rows.size(), 4u);
    // Each row holds the name, dx and dy in millimetres to one decimal, and an empty fourth column
    // for an unflagged pair.
    EXPECT_EQ(rows[0][0], "A");
    EXPECT_EQ(rows[0][1], FloatToStrFmt(expected.differences[0].x * 1000.0, 12, 1));
    EXPECT_EQ(rows[0][2], FloatToStrFmt(expected.differences[0].y * 1000.0, 12, 1));
    EXPECT_EQ(rows[0][3], "");
}

// The fit's input lines are comma lines: a point named with a blank keeps its line and
// takes part as any other (split at the blank, it fell out of the fit without a word).
TEST(StationComparisonFit, APointNamedWithABlankTakesPartInTheFit) {
    TStationComparison plain;
    plain.PointsA = StationA();
    plain.PointsB = StationB();
    const std::vector<std::string> expected = plain.CompareStations(CompareSigmaFromText("1"), true);

    TStationComparison named;
    named.PointsA = StationA();
    named.PointsB = StationB();
    for (TKorviPoints* points : {&named.PointsA, &named.PointsB})
        for (TKorviPoint& p : *points)
            if (p.name.str() == "P1") p.name = "P 1";
    EXPECT_EQ(named.CompareStations(CompareSigmaFromText("1"), true), expected);
    ASSERT_EQ(named.Pairs.size(), plain.Pairs.size());
    for (std::size_t i = 0; i < plain.Pairs.size(); ++i) {
        EXPECT_EQ(named.Pairs[i].dx, plain.Pairs[i].dx);
        EXPECT_EQ(named.Pairs[i].dy, plain.Pairs[i].dy);
    }
    // Row 2 is P1 under its new name.
    EXPECT_EQ(named.GridRows()[2][0], "P 1");
}

TEST(StationComparisonFit, PlantedGrossErrorIsFlaggedOnlyWithRemoval) {
    TStationComparison cmp;
    cmp.PointsA = StationA();
    cmp.PointsB = StationB(0.030);

    const std::vector<std::string> on = cmp.CompareStations(CompareSigmaFromText("1"), true);
    // The memo holds the m0 line, the gross-error header, and one flagged coordinate.
    ASSERT_EQ(on.size(), 3u) << "only the planted coordinate is flagged";
    EXPECT_EQ(on[0].rfind("中误差:", 0), 0u);
    EXPECT_EQ(on[1], "有粗差:");
    // B's x axis lies along A's -y axis: the error shows in A's y.
    EXPECT_EQ(on[2], "P2的Y坐标");
    // The error stays with P2 instead of being spread over the others.
    EXPECT_NEAR(cmp.Pairs[3].dy, 0.030, 0.004);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_LT(std::fabs(cmp.Pairs[i].dy), 0.004);

    const std::vector<std::string> off = cmp.CompareStations(CompareSigmaFromText("1"), false);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].rfind("中误差:", 0), 0u);
    // Without removal, the fit is a plain least-squares fit, so P2's dy equals the closed-form
    // value, in which the error is spread.
    const RigidFit spread = ClosedFormFit(cmp.Pairs);
    EXPECT_NEAR(cmp.Pairs[3].dy, spread.differences[3].y, 1e-7);
}

TEST(StationComparisonFit, RefusedComparisonsLeaveANoticeAndNoPairs) {
    struct Case {
        const char* what;
        TKorviPoints a;
        TKorviPoints b;
        std::string sigmaText;
        std::string notice;
    };
    // In "one common point", Z (code 0 at 0,0) is not paired. A text of "0.4" is written as 0.000.
    // In the last case, A's two points coincide, so no fit is possible.
    const std::vector<Case> cases = {
        {"no common point", {Point("X", 1, 1, 70)}, {Point("Y", 1, 1, 70)}, "1",
         CompareTooFewPointsText},
        {"one common point", {Point("X", 1, 1, 70), Point("Z", 0, 0, 0)},
         {Point("X", 1, 1, 70), Point("Z", 0, 0, 0)}, "1", CompareTooFewPointsText},
        {"sigma written as 0.000", StationA(), StationB(), "0.4", CompareZeroSigmaText},
        {"unreadable sigma", StationA(), StationB(), "mm", CompareZeroSigmaText},
        {"negative sigma", StationA(), StationB(), "-1", CompareZeroSigmaText},
        {"two points at one place", {Point("X", 5, 5, 70), Point("Y", 5, 5, 70)},
         {Point("X", 1, 1, 70), Point("Y", 2, 2, 70)}, "1", CompareNoFitText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStationComparison cmp;
        cmp.PointsA = c.a;
        cmp.PointsB = c.b;
        EXPECT_EQ(cmp.CompareStations(CompareSigmaFromText(c.sigmaText), true),
                  std::vector<std::string>{c.notice});
        // A refused comparison leaves only the notice, with no pairs and no grid rows.
        EXPECT_TRUE(cmp.Pairs.empty());
        EXPECT_TRUE(cmp.GridRows().empty());
    }
}

}  // namespace
