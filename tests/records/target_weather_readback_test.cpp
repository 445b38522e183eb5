// A station file written while a weather box was blank or mistyped: its target lines carry
// a weather no air has (0 hPa, 99999 hPa, -273.16 °C). Read back by every path (the check
// window and 续测 through the views and the write-back, the record tables, the network
// lines of the rewritten result section, the backup restore), those distances stay as
// measured, as the distances of a set without weather do; the station's other targets are
// re-reduced as before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/field_split.h"
#include "records/observation_views.h"
#include "records/record_tables.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"
#include "records/station_results.h"
#include "tests/records/one_set_station.h"

namespace target_weather_readback {

using Lines = std::vector<std::string>;

using one_set_station::StationWithWeather;

// The instrument's weather 18.5 °C / 1008.25 hPa in the set line.
Lines StationWithP1Weather(const std::string& weather)
{
    return StationWithWeather("18.50,1008.25", weather);
}

struct ReadBack {
    TstnSurveydata data;
    Lines results;      // the result section the write-back gives
    Lines network;      // its network lines
    Lines table;        // the distance record table
    double restoredP1;  // P1's first reading as the backup restore reads it
    Lines continued;    // the result section after 续测 with one new set, as measured
};

// 续测 reads the file without corrections and the run adds its set; the save writes them all.
Lines ContinuedResults(Lines points, TstnSurveydata data, const TstnHeader& header)
{
    Lines newPoints;
    TstnSurveydata newSet;
    EXPECT_TRUE(LinesToStation(StationWithWeather("18.50,1008.25", "18.50,1008.25"), newPoints, newSet, false).ok);
    data.push_back(newSet.at(0));
    return ResultSectionLines(StationToLines(points, header, data));
}

ReadBack ReadBackOf(const Lines& lines)
{
    ReadBack r;
    Lines points;
    EXPECT_TRUE(LinesToStation(lines, points, r.data, false).ok);
    TstnHeader header;
    ReadLeadingStationHeader(header, lines);
    r.results = ResultSectionLines(StationToLines(points, header, r.data));
    r.network = ResultsToNetworkLines(r.results);
    r.table = DistanceRecordTable(lines, false, false);
    TstnSurveydata corrected;
    EXPECT_TRUE(LinesToStation(lines, points, corrected, true).ok);
    r.restoredP1 = corrected.at(0).targets.at(0).readings.at(2);
    r.continued = ContinuedResults(points, r.data, header);
    return r;
}

// The corrected slope distance of the record table's rows for a target, in row order.
Lines TableSlopes(const Lines& table)
{
    Lines slopes;
    for (const std::string& line : table) {
        const std::vector<std::string> cells = SplitToList(line, ',');
        if (cells.size() == 7 && cells[5] == "斜距:") slopes.push_back(cells[6]);
    }
    return slopes;
}

}  // namespace target_weather_readback

using namespace target_weather_readback;

TEST(TargetWeatherReadBack, WeatherNoAirHasLeavesTheDistanceAsMeasured)
{
    // The set's own weather at P1: nothing to re-reduce, the distance is the measured one.
    const ReadBack asMeasured = ReadBackOf(StationWithP1Weather("18.50,1008.25"));
    ASSERT_EQ(asMeasured.results.size(), 3u);
    ASSERT_EQ(TableSlopes(asMeasured.table).size(), 2u);
    EXPECT_EQ(TableSlopes(asMeasured.table)[0], "120.4387");

    for (const char* weather : {"12.00,0.00", "0.00,0.00", "12.00,99999.00", "12.00,299.99", "12.00,1600.01",
                                "-273.16,1013.00", "200.00,1013.00"}) {
        SCOPED_TRACE(weather);
        const ReadBack r = ReadBackOf(StationWithP1Weather(weather));
        // The check window's and 续测's view.
        const TZsvy1pnt p1 = DistancesOfTarget(1, true, true, r.data);
        ASSERT_EQ(p1.size(), 1u);
        EXPECT_EQ(p1[0].result, 120.4387);
        // The write-back's result section and the network lines made from it.
        EXPECT_EQ(r.results, asMeasured.results);
        EXPECT_EQ(r.network, asMeasured.network);
        // The record table, and the backup restore.
        EXPECT_EQ(TableSlopes(r.table), TableSlopes(asMeasured.table));
        EXPECT_EQ(r.restoredP1, 120.4387);
    }

    // P2's weather is air's: re-reduced from the set's, -7.6 ppm.
    const TZsvy1pnt p2 = DistancesOfTarget(2, true, true, asMeasured.data);
    ASSERT_EQ(p2.size(), 1u);
    EXPECT_NEAR((p2[0].result - 85.1070) / 85.1070 * 1e6, -7.61, 0.01);
}

// A set line written by another program or edited by hand, whose weather no air has: the
// set has no weather, and every read-back path leaves its distances as measured, as for a
// set of 0 hPa.
TEST(TargetWeatherReadBack, SetWeatherNoAirHasLeavesTheDistancesAsMeasured)
{
    const ReadBack noWeather = ReadBackOf(StationWithWeather("0.00,0.00", "12.00,1013.00"));
    ASSERT_EQ(noWeather.results.size(), 3u);
    ASSERT_EQ(noWeather.continued.size(), 3u);
    EXPECT_EQ(TableSlopes(noWeather.table), (Lines{"120.4387", "85.1070"}));
    EXPECT_EQ(noWeather.restoredP1, 120.4387);

    for (const char* weather : {"18.50,1700.00", "18.50,99999.00", "-273.16,1008.25", "18.50,299.99",
                                "70.01,1008.25"}) {
        SCOPED_TRACE(weather);
        const ReadBack r = ReadBackOf(StationWithWeather(weather, "12.00,1013.00"));
        // The check window's view; its grid and write-back, the network lines.
        for (const auto& [id, measured] : {std::pair{1, 120.4387}, std::pair{2, 85.1070}}) {
            const TZsvy1pnt d = DistancesOfTarget(id, true, true, r.data);
            ASSERT_EQ(d.size(), 1u);
            EXPECT_EQ(d[0].result, measured);
        }
        EXPECT_EQ(r.results, noWeather.results);
        EXPECT_EQ(r.network, noWeather.network);
        // The record table, the backup restore, and 续测: both sets' distances count.
        EXPECT_EQ(TableSlopes(r.table), TableSlopes(noWeather.table));
        EXPECT_EQ(r.restoredP1, 120.4387);
        EXPECT_EQ(r.continued, noWeather.continued);
    }
}
