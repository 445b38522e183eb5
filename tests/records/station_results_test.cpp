#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "records/station_results.h"
#include "tests/records/line_compare.h"

namespace {

using Lines = std::vector<std::string>;

TEST(StationResultsToNetworkLines, CopiesFilledFieldsAsWritten) {
    const Lines section = {
        "@Stn_a",
        "A,0.000000,3,89.595950,3,120.3456,3,120.3400,-1.2345,3",
        "b,45.301025,2,91.000200,2,,",  // no slope distance, no horizontal values
        "C,,,,,,",                       // nothing at all
        "D,10.000000,1",                 // short line: missing fields read as empty
        "E,,,90.000000,1,55.0000,1,54.9990,0.0000,1",
    };
    EXPECT_TRUE(SameLines({"Stn_a", "A,L,0.000000", "A,S,120.3400", "A,H,-1.2345", "b,L,45.301025", "D,L,10.000000",
                           "E,S,54.9990", "E,H,0.0000"},
                          ResultsToNetworkLines(section)));
    EXPECT_TRUE(ResultsToNetworkLines({}).empty());
}

TEST(StationResultsToNetworkText, GroupsSectionsOfOneStationWhateverTheirCase) {
    const TstnResults sections = {
        {"@a", "P,0.000000,1,,,,", "Q,10.000000,1,,,,"},
        {"@Bx", "P,5.000000,2,,,,"},
        {},
        {"@A", "P,0.000000,1,,,,", "Q,10.002000,1,,,,", "R,20.001000,1,90.000000,1,30.0000,1,30.0000,0.5000,1"},
    };
    // A and a merge into one upper-cased block at the place of the first; Bx,
    // kept in one section, is copied as it stands.
    EXPECT_TRUE(SameLines({"A", "P,L,0.000000", "Q,L,10.001000", "R,L,20.001000", "R,S,30.0000", "R,H,0.5000", "Bx", "P,L,5.000000"},
                          StationsToNetworkText(sections)));
}

TEST(StationResultsMerge, ReducesToTheMostFrequentTargetAndWeightsBySets) {
    // Run 1 was reduced to A, run 2 to B; B occurs in both and becomes the zero.
    const TstnShapes sections = {
        {"@STN", "A,0.000000,2,,,,", "B,90.001000,2,,,,", "C,180.002000,2,,,,"},
        {"@stn", "b,0.000000,3,,,,", "C,90.003000,1,,,,", "D,45.301500,1,,,,"},
    };
    // C: 90 00 10 with weight 2 (harmonic mean of 2 and 2) and 90 00 30 with
    // weight 1 give 90 00 16.667.
    EXPECT_TRUE(SameLines({"STN", "A,L,269.595000", "B,L,0.000000", "C,L,90.001667", "D,L,45.301500"},
                          MergeStationResults(sections)));
}

TEST(StationResultsMerge, DirectionsEitherSideOfZeroAverageAcrossIt) {
    const TstnShapes sections = {
        {"@S", "A,0.000000,1,,,,", "P,359.595800,1,,,,"},
        {"@S", "A,0.000000,1,,,,", "P,0.000400,1,,,,"},
    };
    // 359 59 58 and 0 00 04 average to 0 00 01, not to about 180.
    EXPECT_TRUE(SameLines({"S", "A,L,0.000000", "P,L,0.000100"}, MergeStationResults(sections)));
}

TEST(StationResultsMerge, AveragesOnlyLinesThatHoldAHorizontalDistance) {
    const TstnShapes sections = {
        {"@S", "T,10.000000,1,90.000000,3,100.0000,2,100.0000,1.0000,2",
         "U,,,90.000000,2,50.0000,2"},  // U: slope distance but no horizontal values
        {"@S", "T,10.000000,1,90.000000,1,100.0100,2,100.0100,1.0100,2",
         "U,,,90.000000,2,50.0100,2,49.9900,0.5000,2"},
        {"@OTHER", "T,10.000000,1,90.000000,5,200.0000,5,200.0000,9.0000,5"},  // another station: ignored
    };
    // T: hd weighted by the distance counts (2, 2), dh by the zenith counts (3, 1).
    // One direction per section: no zero point, no L lines.
    EXPECT_TRUE(SameLines({"S", "T,S,100.0050", "T,H,1.0025", "U,S,49.9900", "U,H,0.5000"},
                          MergeStationResults(sections)));
}

TEST(StationResultsMerge, SectionWithoutTheZeroTargetGivesDistancesButNoDirections) {
    const TstnShapes sections = {
        {"@S", "Z,0.000000,2,,,,", "B,30.001000,2,,,,"},
        {"@S", "Z,0.000000,2,,,,", "C,60.002000,2,,,,"},
        {"@S", "B,0.000000,2,,,,", "C,50.000000,2,90.000000,2,80.0000,2,80.0000,0.2000,2"},
    };
    EXPECT_TRUE(SameLines({"S", "Z,L,0.000000", "B,L,30.001000", "C,L,60.002000", "C,S,80.0000", "C,H,0.2000"},
                          MergeStationResults(sections)));
}

TEST(StationResultsReorient, Cases) {
    const TmergeDirections list = {{1, 2.0, 0.5}, {2, 6.0, 1.0}, {3, 3.0, 0.2}};
    struct Case {
        const char* what;
        std::int32_t zero;
        TmergeDirections in;
        TmergeDirections out;
    };
    const Case cases[] = {
        {"zero not in the list", 7, list, {}},
        {"zero opening at exactly 0: unchanged", 1, {{1, 2.0, 0.0}, {2, 4.0, 1.0}}, {{1, 2.0, 0.0}, {2, 4.0, 1.0}}},
        {"zero inside: rotated, harmonic weights",
         2,
         list,
         {{2, 6.0, 0.0}, {3, 4.0, TwoPi - 0.8}, {1, 3.0, TwoPi - 0.5}}},
        {"zero first but not at 0", 1, {{1, 2.0, 0.1}, {2, 2.0, 0.3}}, {{1, 2.0, 0.0}, {2, 2.0, 0.2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TmergeDirections r = ReorientDirections(c.zero, c.in);
        ASSERT_EQ(c.out.size(), r.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(c.out[i].point, r[i].point) << i;
            EXPECT_DOUBLE_EQ(c.out[i].weight, r[i].weight) << i;
            EXPECT_NEAR(c.out[i].direction, r[i].direction, 1e-12) << i;
        }
    }
}

TEST(StationResultsCollect, PointsUpperCasedAndOtherStationsIgnored) {
    Lines points;
    TmergeDirections dirs;
    TmergeDistances acc;
    CollectResultObservations({"@st1", "a,10.000000,2,,,,", "", "B,,,90.000000,1,10.0000,1,10.0000,0.1000,1"}, points,
                              dirs, acc);
    EXPECT_EQ((Lines{"ST1", "A", "B"}), points);
    ASSERT_EQ(1u, dirs.size());
    EXPECT_EQ(1, dirs[0].point);
    EXPECT_DOUBLE_EQ(2.0, dirs[0].weight);
    EXPECT_NEAR(DmsToRad(10.0), dirs[0].direction, 1e-15);
    ASSERT_EQ(3u, acc.size());
    EXPECT_DOUBLE_EQ(10.0, acc[2].horizDistance);

    CollectResultObservations({"@ST2", "C,10.000000,2,,,,"}, points, dirs, acc);
    EXPECT_TRUE(dirs.empty());
    EXPECT_EQ(3u, points.size());
}

}  // namespace
