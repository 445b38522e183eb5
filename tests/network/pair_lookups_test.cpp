/*
 * Checks the lookups over pair rows and direction sets. FindPair picks a row by point pair and
 * mode. PairHeightDiff and PairDistance read values from it, and FindDirectionSet and
 * DirectionAngle read a station's set. Sample gives one row measured once and one measured from
 * both ends, in the six-column merged layout.
 */
#include "network/pair_lookups.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/angles.h"
#include "foundation/value_types.h"

namespace {

// Row 0: pair (2, 5) measured once at 2; row 1: pair (1, 3) measured from both ends.
TDistanceData Sample() {
    TDistanceData d;
    d.merge = true;
    d.pairs = {{2, 5}, {1, 3}};
    // Row 0 was measured at 2, its p1, so the value sits in column 4 with minus its sigma in
    // column 5. Row 1 holds 50.004 measured at 3 in column 2 and 50.0 measured at 1 in column 4.
    d.values = {{1.25, 2.0, 0.0, 2.0, 1.25, -2.0}, {50.002, 1.4, 50.004, 2.0, 50.0, 2.0}};
    d.firstFrom = {2, 1};
    return d;
}

TEST(PairLookups, FindPairByMode) {
    const TDistanceData d = Sample();
    struct Case {
        std::int32_t p1, p2;
        std::uint8_t mode;
        std::int32_t row;
    };
    const Case cases[] = {
        {2, 5, 0, 0}, {2, 5, 1, 0},  {2, 5, 2, -1}, {2, 5, 3, -1}, {2, 5, 4, 0},
        {5, 2, 0, 0}, {5, 2, 1, -1}, {5, 2, 2, 0},  {5, 2, 3, 0},
        {1, 3, 3, 1}, {3, 1, 1, 1},  {3, 1, 2, 1},  {1, 4, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPair(d, c.p1, c.p2, c.mode), c.row)
            << c.p1 << "-" << c.p2 << " mode " << int(c.mode);
}

TEST(PairLookups, PairValues) {
    const TDistanceData d = Sample();
    EXPECT_EQ(PairHeightDiff(d, 2, 5, 0), 1.25);
    // Asking in the reverse order negates the stored difference.
    EXPECT_EQ(PairHeightDiff(d, 5, 2, 0), -1.25);
    EXPECT_EQ(PairHeightDiff(d, 5, 2, 3), -1.25);
    EXPECT_EQ(PairHeightDiff(d, 2, 5, 3), NoHeightDiff) << "refused as a single forward row";
    EXPECT_EQ(PairHeightDiff(d, 0, 4, 0), -200000.0);
    EXPECT_EQ(PairHeightDiff(d, 2, 5, 1), NoHeightDiff);

    EXPECT_EQ(PairDistance(d, 0, 4, 0, false), 0.0);
    // A missing pair gives 0, or the no-value mark when the last argument is true.
    EXPECT_TRUE(IsNoValue(PairDistance(d, 0, 4, 0, true)));
    EXPECT_EQ(PairDistance(d, 3, 1, 0, false), 50.002);
    EXPECT_EQ(PairDistance(d, 1, 3, 1, false), 50.004) << "measured at 3";
    EXPECT_EQ(PairDistance(d, 3, 1, 1, false), 50.0) << "measured at 1";
    EXPECT_EQ(PairDistance(d, 1, 3, 2, false), 50.0) << "measured at 1";
    EXPECT_EQ(PairDistance(d, 3, 1, 2, false), 50.004) << "measured at 3";
    EXPECT_EQ(PairDistance(d, 1, 3, 7, false), 0.0);

    // an unmerged row of two columns is read safely
    TDistanceData plain;
    plain.pairs = {{4, 2}};
    plain.values = {{12.5, 3.0}};
    EXPECT_EQ(PairDistance(plain, 2, 4, 0, false), 12.5);
    // Mode 1 on a two-column row gives 0 instead of reading past the row.
    EXPECT_EQ(PairDistance(plain, 4, 2, 1, false), 0.0);
}

TEST(PairLookups, DirectionSetsAndAngles) {
    TdirectionDatas sets(3);
    sets[0].station = 7;
    sets[0].targets = {1, 2};
    sets[0].directions = {DegToRad(350.0), DegToRad(10.0)};
    sets[1].station = 8;
    sets[2].station = 7;  // a second set of the same station is never read
    sets[2].targets = {1, 2, 3};
    sets[2].directions = {0.0, 1.0, 2.0};

    EXPECT_EQ(FindDirectionSet(7, sets), 0);
    EXPECT_EQ(FindDirectionSet(8, sets), 1);
    EXPECT_EQ(FindDirectionSet(9, sets), -1);
    // Turning from 350° to 10° wraps through 360: 20°, and the reverse gives 340°.
    EXPECT_NEAR(DirectionAngle(7, 1, 2, false, sets), DegToRad(20.0), 1e-12);
    EXPECT_NEAR(DirectionAngle(7, 2, 1, false, sets), DegToRad(340.0), 1e-12);
    // Target 3 exists only in the second set of station 7, and FindDirectionSet stops at the
    // first.
    EXPECT_EQ(DirectionAngle(7, 1, 3, false, sets), 0.0);
    EXPECT_TRUE(IsNoValue(DirectionAngle(7, 1, 3, true, sets)));
    EXPECT_TRUE(IsNoValue(DirectionAngle(9, 1, 2, true, sets)));
}

TEST(PairLookups, GradeAngleSigma) {
    const std::pair<std::uint8_t, double> table[] = {{2, 1.0}, {25, 1.3}, {3, 1.8},
                                                     {4, 2.5}, {5, 4.0},  {10, 10.0}};
    // Each grade code maps to one fixed angle sigma.
    for (const auto& [code, sigma] : table) EXPECT_EQ(GradeAngleSigma(code), sigma) << int(code);
}

}  // namespace
