#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/field_split.h"
#include "records/record_tables.h"
#include "tests/records/line_compare.h"

namespace {

using Lines = std::vector<std::string>;

// Station S9: three sets of targets A, B, C. Set 1 has status 10 and is closed
// on A; C's direction there and B's distance are over the limit (254); B's
// zenith angle in set 2 too. A in set 2 has four distances per face and target
// weather unlike the set's; set 3 holds directions only.
Lines Fixture(const std::string& name) {
    return LoadListIfExists(std::string(RONDAVO_TEST_DATA) + "/records/record_tables/" + name);
}

// The expected table with one line replaced.
Lines Replaced(Lines lines, const std::string& from, const std::string& to) {
    for (std::string& l : lines) {
        if (l == from) l = to;
    }
    return lines;
}

TEST(RecordTables, DirectionTable) {
    const Lines station = Fixture("station.txt");
    const Lines expected = Fixture("direction.txt");
    EXPECT_TRUE(SameLines(expected, DirectionRecordTable(station, false, true)));
    // With flagged directions C's set-1 direction joins its station value.
    EXPECT_TRUE(SameLines(Replaced(expected, ",C,90.001000,(1),,,", ",C,90.000425,(2),,,"),
                          DirectionRecordTable(station, true, true)));
    // Without the title line the table starts at its header block.
    const Lines untitled = DirectionRecordTable(station, false, false);
    EXPECT_TRUE(SameLines(Lines(expected.begin() + 1, expected.end()), untitled));
}

TEST(RecordTables, ZenithTable) {
    const Lines station = Fixture("station.txt");
    const Lines expected = Fixture("zenith.txt");
    EXPECT_TRUE(SameLines(expected, ZenithRecordTable(station, false, false)));
    EXPECT_TRUE(SameLines(Replaced(expected, "B,91.000200,(1),,,,", "B,91.000600,(2),,,,"),
                          ZenithRecordTable(station, true, false)));
}

TEST(RecordTables, DistanceTable) {
    // The mean of a target leaves out its reading of 0 (B in set 1), which
    // was never taken; flagged distances never enter the summary.
    const Lines station = Fixture("station.txt");
    const Lines expected = Fixture("distance.txt");
    EXPECT_TRUE(SameLines(expected, DistanceRecordTable(station, false, false)));
    EXPECT_TRUE(SameLines(expected, DistanceRecordTable(station, true, false)));
}

TEST(RecordTables, TotalStationTable) {
    const Lines station = Fixture("station.txt");
    EXPECT_TRUE(SameLines(Fixture("total_station.txt"), TotalStationRecordTable(station, false, false)));
}

TEST(RecordTables, StationWithoutSetsHasEmptyDatesAndTimes) {
    const Lines station = {"*E", "CONTROL,Leica,TS30,1,0,0,0.00,0.00", "A,B", "阴", "1:P", "@E", "P,,,,,,"};
    const Lines table = DirectionRecordTable(station, false, false);
    ASSERT_GE(table.size(), 6u);
    EXPECT_EQ("2,1,1,2,日期:", table[2]);
    EXPECT_EQ("2,4,1,2,开始时间:", table[4]);
    EXPECT_EQ("2,6,1,2,结束时间:", table[5]);
    EXPECT_EQ("2,4,1,1,测回数]", table.back());
    // The total-station summaries still copy the result section.
    const Lines ts = TotalStationRecordTable(station, false, false);
    ASSERT_GE(ts.size(), 2u);
    EXPECT_EQ("P,,(),,(),,()", ts[ts.size() - 10]);
    EXPECT_EQ("P,,(),,,(),", ts.back());
}

TEST(RecordTables, UnreadableTextGivesNoTable) {
    Lines station = Fixture("station.txt");
    station[6] = "x" + station[6];  // set status of set 1 broken
    TstationReadResult read;
    EXPECT_TRUE(ZenithRecordTable(station, false, false, &read).empty());
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(TotalStationRecordTable({"no station here"}, false, false).empty());
}

}  // namespace
