/*
 * Checks how a station's block is cut from a text, and how its observation lines become points
 * placed around a known station. Each observation line holds a target, a kind letter and a value.
 * In the expected codes, 77 marks the station and any target with both plane position and height,
 * 70 plane position only, 7 height only, and 0 neither.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "records/station_blocks.h"
#include "tests/records/line_compare.h"

namespace {

using Lines = std::vector<std::string>;

TEST(StationBlocks, ExtractFindsTheTrimmedStationLineAndStopsAtALineWithoutComma) {
    const Lines text = {"1.0,2,2", "K1,100,200", "  STN1 ", "A,L,0.0000", "A,S,100", "end of STN1",
                        "stn2", "B,L,1.0000", "STN2", "C,L,2.0000"};
    // The matched line comes back untrimmed, and "end of STN1" ends the block because it holds no
    // comma.
    EXPECT_TRUE(SameLines({"  STN1 ", "A,L,0.0000", "A,S,100"}, ExtractStationBlock(text, "STN1")));
    // The earlier "stn2" does not match, so the block starts at the later, exact "STN2".
    EXPECT_TRUE(SameLines({"STN2", "C,L,2.0000"}, ExtractStationBlock(text, "STN2")));  // letter case counts
    EXPECT_TRUE(ExtractStationBlock(text, "STN3").empty());
}

struct Expected {
    const char* name;
    double x, y, z;
    int code;
};

void ExpectPoints(const std::vector<Expected>& expected, const TKorviPoints& points) {
    ASSERT_EQ(expected.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(expected[i].name, points[i].name.str());
        EXPECT_NEAR(expected[i].x, points[i].X, 1e-9);
        EXPECT_NEAR(expected[i].y, points[i].Y, 1e-9);
        EXPECT_NEAR(expected[i].z, points[i].Z, 1e-9);
        EXPECT_EQ(expected[i].code, points[i].code);
    }
}

// The blank line does not end the parse: C's height after it is still read.
const Lines Block = {"STN", "A,L,0.0000", "A,S,100", "B,L,90.0000", "B,S,100", "B,H,1.5", "", "C,H,2.0"};
const coor_3 Station{1000.0, 2000.0, 50.0};

// With orientation 0, A at direction 0 and distance 100 lands at X 1000+100 = 1100. B at 90
// degrees lands at Y 2000+100 = 2100, and its Z is 50+1.5.
TEST(StationBlocks, CoordinatesOfTheTargets) {
    const std::vector<Expected> plain = {{"STN", 1000, 2000, 50, 77},
                                         {"A", 1100, 2000, 0, 70},
                                         {"B", 1000, 2100, 51.5, 77},
                                         {"C", 0, 0, 52, 7}};
    ExpectPoints(plain, ParseNetworkObservations(Block, Station, 0.0));
    ExpectPoints(plain, ParseNetworkObservations(Block, Station, -1.0));  // directions taken as azimuths

    // Azimuth 0.2 for A turns every target by 0.2 rad about the station.
    const double c = std::cos(0.2), s = std::sin(0.2);
    // Each direction gains 0.2 rad, so B at 90 degrees moves to X 1000-100·sin 0.2 and Y
    // 2000+100·cos 0.2.
    ExpectPoints({{"STN", 1000, 2000, 50, 77},
                  {"A", 1000 + 100 * c, 2000 + 100 * s, 0, 70},
                  {"B", 1000 - 100 * s, 2000 + 100 * c, 51.5, 77},
                  {"C", 0, 0, 52, 7}},
                 ParseNetworkObservations(Block, Station, 0.2));
}

TEST(StationBlocks, NamesKindsAndRepeats) {
    const Lines block = {
        " STN ",
        "LONGTARGETNAME12345,L,0.0000",   // cut to 16 bytes
        "ABCDEFGHIJKLMN点X,H,1.0",         // a cut inside a character ends before it
        "a,L,10.0000", "A,S,50", "A,S,60", // one target whatever its case; the later S counts
        "D,l,0.0000", "D,S,10",            // a lower-case kind letter is not read
    };
    const TKorviPoints p = ParseNetworkObservations(block, Station, -1.0);
    // Five points, not six, since a and A merge into one target.
    ASSERT_EQ(5u, p.size());
    EXPECT_EQ("STN", p[0].name.str());
    EXPECT_EQ("LONGTARGETNAME12", p[1].name.str());
    EXPECT_EQ(0, p[1].code);  // a direction alone gives no coordinates
    EXPECT_EQ("ABCDEFGHIJKLMN", p[2].name.str());
    EXPECT_EQ(7, p[2].code);
    EXPECT_EQ("a", p[3].name.str());
    EXPECT_EQ(70, p[3].code);
    EXPECT_NEAR(1000 + 60 * std::cos(10 * M_PI / 180), p[3].X, 1e-6);
    EXPECT_EQ("D", p[4].name.str());
    EXPECT_EQ(0, p[4].code);

    const TKorviPoints alone = ParseNetworkObservations({"STN"}, Station, 0.0);
    ASSERT_EQ(1u, alone.size());
    EXPECT_EQ(77, alone[0].code);
}

}  // namespace
