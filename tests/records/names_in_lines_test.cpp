// Names as the user typed them, in the comma lines made from a station file: a target
// named with a blank ("B 2") and a station with a comma ("S,1", from another program or a
// hand edit; the run repairs its own). Each line reads back with its fields where the
// writer put them: the blank is no separator, and the station's comma, which would make
// a network text's station line an observation line, becomes '_' as it does in a
// target's name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/field_split.h"
#include "records/network_filters.h"
#include "records/record_tables.h"
#include "records/station_blocks.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"
#include "records/station_results.h"
#include "records/target_lookup.h"
#include "tests/records/hand_station.h"
#include "tests/records/line_compare.h"

namespace names_in_lines {

using Lines = std::vector<std::string>;

Lines NamedStation()
{
    HandStationData h = HandStation();
    h.points = {"S,1", "A", "B 2", "C"};
    return StationToLines(h.points, h.header, h.data);
}

}  // namespace names_in_lines

using namespace names_in_lines;

TEST(NamesInLines, ATargetNamedWithABlankKeepsItsFields)
{
    const Lines lines = NamedStation();
    const Lines section = ResultSectionLines(lines);
    ASSERT_EQ(section.size(), 4u);
    ASSERT_EQ(section[2], "B 2,45.294061,2,90.100050,2,149.9709,2,149.9703,-0.2348,2");

    // The target lookup of the data page and the there-and-back check.
    const TtargetResult r = FindTargetInResults("b 2", section);
    EXPECT_EQ(r.found, 0);
    EXPECT_DOUBLE_EQ(r.horizDistance, 149.9703);
    EXPECT_DOUBLE_EQ(r.heightDiff, -0.2348);

    // The total-station table's summary rows.
    const Lines table = TotalStationRecordTable(lines, false, false);
    EXPECT_NE(std::find(table.begin(), table.end(), "B 2,45.294061,(2),90.100050,(2),149.9709,(2)"), table.end());
    EXPECT_NE(std::find(table.begin(), table.end(), "B 2,45.294061,(2),149.9703,-0.2348,(2),"), table.end());

    // The station's coordinates (the library group, the comparison, the network window).
    const Lines network = ResultsToNetworkLines(section);
    const TKorviPoints points = ParseNetworkObservations(network, coor_3{0.0, 0.0, 0.0}, 0.0);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[2].name, "B 2");
    EXPECT_EQ(points[2].code, 77);
    EXPECT_NEAR(points[2].Z, -0.2348, 1e-12);

    // The network text's plane and height filters.
    const Lines plane = ReadPlaneObservations(network);
    EXPECT_EQ(std::count(plane.begin(), plane.end(), "B 2,H,-0.2348"), 0);
    EXPECT_NE(std::find(plane.begin(), plane.end(), "B 2,S,149.9703"), plane.end());
    const Lines heights = ReadHeightObservations(network);
    EXPECT_NE(std::find(heights.begin(), heights.end(), "S_1,B 2,-0.23480,0.150"), heights.end());
}

TEST(NamesInLines, AStationNamedWithACommaGivesOneStationLine)
{
    const Lines section = ResultSectionLines(NamedStation());
    ASSERT_EQ(section.at(0), "@S,1");

    const Lines network = ResultsToNetworkLines(section);
    ASSERT_EQ(network.size(), 10u);
    EXPECT_EQ(network[0], "S_1");
    EXPECT_TRUE(SameLines(network, ExtractStationBlock(network, "S_1")));
    EXPECT_EQ(ParseNetworkObservations(network, coor_3{0.0, 0.0, 0.0}, 0.0).at(0).name, "S_1");

    // Kept in two files, the station is merged into one block under that line.
    const Lines merged = StationsToNetworkText({section, section});
    ASSERT_FALSE(merged.empty());
    EXPECT_EQ(merged[0], "S_1");
    for (std::size_t i = 1; i < merged.size(); ++i) EXPECT_EQ(SplitToList(merged[i], ',').size(), 3u) << merged[i];
}
