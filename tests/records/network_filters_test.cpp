#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/network_filters.h"
#include "tests/records/line_compare.h"

namespace {

using Lines = std::vector<std::string>;

// Settings line, known points (one of them looks like an H line), two blocks.
const Lines Text = {
    "1.0,2,2",
    "K1,1000.0000,2000.0000,50.0000",
    "K2,H,7",
    "",
    "STN",
    "P1,L,0.000000",
    "P1,S,850.25",
    "P1,H,-1.2346",
    "p2,h,0.5",
    "P2,S,100.0000",
    "P1,S,850.35",
    "Q,X,1",
    "K1",
    "STN,S,850.30",
    "STN,H,1.2350",
};

TEST(NetworkFilters, PlaneTextDropsHeightLinesOfTheBlocksOnly) {
    EXPECT_TRUE(SameLines({"1.0,2,2", "K1,1000.0000,2000.0000,50.0000", "K2,H,7", "", "STN", "P1,L,0.000000",
                           "P1,S,850.25", "P2,S,100.0000", "P1,S,850.35", "Q,X,1", "K1", "STN,S,850.30"},
                          ReadPlaneObservations(Text)));
}

TEST(NetworkFilters, HeightListPerBlockWithLaterValuesReplacingEarlier) {
    // P1's second S line replaces the first; p2 and P2 are one target named as
    // first written; a target without an H line has height difference 0.
    EXPECT_TRUE(SameLines({"STN,P1,-1.23460,0.850", "STN,p2,0.50000,0.100", "K1,STN,1.23500,0.850"},
                          ReadHeightObservations(Text)));
}

TEST(NetworkFilters, TextsWithoutAStationLine) {
    const Lines noStation = {"1.0,2,2", "A,L,0", "A,H,1.5"};
    EXPECT_TRUE(SameLines(noStation, ReadPlaneObservations(noStation)));
    EXPECT_TRUE(ReadHeightObservations(noStation).empty());
    EXPECT_TRUE(ReadHeightObservations({}).empty());
}

// The lines are comma lines, as the network parser reads them: a target or station
// named with a blank, or a line with a trailing blank, keeps its fields (the automatic
// separator took the blank for the separator, so "P 1,H,1.0" was no H line and
// "P1,H,1.0 " a station line).
TEST(NetworkFilters, NamesWithBlanksAndTrailingBlanksKeepTheirFields) {
    const Lines text = {"STN A", "P 1,H,1.0", "P 1,S,850.25", "P1,H,1.0 ", "P2,H,2.0"};
    EXPECT_TRUE(SameLines({"STN A", "P 1,S,850.25"}, ReadPlaneObservations(text)));
    EXPECT_TRUE(SameLines({"STN A,P 1,1.00000,0.850", "STN A,P1,1.00000,0.000", "STN A,P2,2.00000,0.000"},
                          ReadHeightObservations(text)));
}

}  // namespace
