// A one-set TS30 station (set 18.50 °C / 1008.25 hPa; P1 measured 120.4387, stored
// 120.4378 re-reduced to its target weather 12 °C / 1013 hPa) whose number fields were
// broken by an older build, another program or a hand edit. Read as 0 they re-reduced
// the station silently (set temperature "abc", blank or "nan": P1 120.4400, P2 85.1079
// for 85.1064; 仪高 "1.5a": P1's height difference -0.4566 for 1.0434; P1's target
// temperature "abc": 120.4363; P1's prism height "1.5a": 2.5434). Every read-back path
// now stops on them as on a broken integer, naming the file and the line, and changes
// nothing; "nan" in a weather field is no weather, the distances as measured.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/field_split.h"
#include "records/backup_restore.h"
#include "records/observation_records.h"
#include "records/record_tables.h"
#include "records/station_check_session.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"
#include "tests/records/check_fixture.h"
#include "tests/records/one_set_station.h"
#include "tests/records/scratch_folder.h"
#include "tests/support/scripted_dialogs.h"

namespace station_number_readback {

using Lines = std::vector<std::string>;

constexpr std::size_t SetLine = 6;   // 0-based: line 7 of the file
constexpr std::size_t P1Line = 7;    // line 8

// The station as written: the instrument's weather in the set line, P1's own at P1.
Lines OneSetStation() { return one_set_station::StationWithWeather("18.50,1008.25", "12.00,1013.00"); }

Lines With(std::size_t line, const std::string& text)
{
    Lines l = OneSetStation();
    l[line] = text;
    return l;
}

// The result section the station's write-back gives (the check window, 续测's save).
Lines Results(const Lines& lines)
{
    Lines points;
    TstnSurveydata data;
    const TstationReadResult r = LinesToStation(lines, points, data, false);
    EXPECT_TRUE(r.ok) << r.message;
    TstnHeader header;
    ReadLeadingStationHeader(header, lines);
    return ResultSectionLines(StationToLines(points, header, data));
}

// Field `field` of the result line of target i (1-based).
std::string ResultField(const Lines& results, std::size_t i, std::size_t field)
{
    return SplitToList(results.at(i), ',', 10).at(field);
}

const std::string SetTail = ",2024-03-05 12:00:00,12:10:00";

}  // namespace station_number_readback

using namespace station_number_readback;

TEST(StationNumberReadBack, TheStationAsWritten)
{
    const Lines results = Results(OneSetStation());
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(ResultField(results, 1, 5), "120.4378");
    EXPECT_EQ(ResultField(results, 1, 8), "1.0434");
    EXPECT_EQ(ResultField(results, 2, 5), "85.1064");
}

// Each broken field stops every path that reads a station text: the reader (the check
// window's memo, 续测 and the data page through the file), the record tables and the
// backup restore. The message names the file and the line; nothing is changed.
TEST(StationNumberReadBack, ANumberFieldThatHoldsNoNumberStopsEveryPath)
{
    const struct {
        const char* what;
        std::size_t line;
        std::string text;
        const char* message;
    } cases[] = {
        {"set temperature abc", SetLine, "0,1.5000,abc,1008.25" + SetTail,
         "\"abc\" is not a valid number for the set temperature"},
        {"set temperature blank", SetLine, "0,1.5000,,1008.25" + SetTail,
         "\"\" is not a valid number for the set temperature"},
        {"set 仪高 1.5a", SetLine, "0,1.5a,18.50,1008.25" + SetTail,
         "\"1.5a\" is not a valid number for the instrument height"},
        {"P1 target temperature abc", P1Line, "+1,1,1,1,1.5000,1,abc,1013.00,0.00,0.00,0.00",
         "\"abc\" is not a valid number for the target temperature"},
        {"P1 prism height 1.5a", P1Line, "+1,1,1,1,1.5a,1,12.00,1013.00,0.00,0.00,0.00",
         "\"1.5a\" is not a valid number for the target height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines text = With(c.line, c.text);
        const std::string at = ", line " + std::to_string(c.line + 1) + ": " + c.message;

        // The station file: 续测 and the data page read it so. It lies in the run folder
        // of the restore below, which takes no file without an extension.
        ScratchFolder dir("1_S");
        dir.Write("S", text);
        Lines points{"OLD"};
        TstnHeader header;
        header[12] = "OLD";
        TstnSurveydata data(2);
        TstationReadResult r = ReadStationFile(dir.File("S"), points, header, data, false);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, dir.File("S") + at);
        EXPECT_EQ(points, Lines{"OLD"});
        EXPECT_EQ(header[12], "OLD");
        EXPECT_EQ(data.size(), 2u);

        // The check window: the reader's message, and no station to check or write back.
        TStationCheckState state;
        TStationCheckSession session(state);
        session.Limits = CheckFixtureLimits();
        session.StationFile = dir.File("S");
        ScriptedDialogs dialogs;
        dialogs.acknowledge(dir.File("S") + at);
        session.RunCheck(text, dialogs);
        EXPECT_TRUE(state.CheckStationData.empty());
        EXPECT_TRUE(session.PointNames.empty());

        // The record tables.
        r = TstationReadResult{};
        EXPECT_TRUE(DistanceRecordTable(text, false, false, &r).empty());
        EXPECT_EQ(r.line, static_cast<int>(c.line + 1));
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;

        // 备复: the set backup holds the set block from its third line on.
        const ScratchFolder& run = dir;
        run.Write(BackupStationFileName, Lines(text.begin() + 1, text.begin() + 4));
        Lines backup{"S", text[4]};
        backup.insert(backup.end(), text.begin() + 5, text.end());
        run.Write("S.B1", backup);
        r = TstationReadResult{};
        EXPECT_TRUE(RestoreStationFromBackup(run.Path(), &r).empty());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, run.File("S.B1") + ", line " + std::to_string(c.line - 2) + ": " + c.message);
    }
}

// A weather field of "nan" is no weather, as a weather no air has: both targets keep
// their distances as measured, in the write-back, the record table and the restore.
TEST(StationNumberReadBack, NanWeatherIsNoWeather)
{
    const Lines results = Results(With(SetLine, "0,1.5000,nan,1008.25" + SetTail));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(ResultField(results, 1, 5), "120.4387");
    EXPECT_EQ(ResultField(results, 2, 5), "85.1070");
    // Its height difference is untouched by the weather.
    EXPECT_EQ(ResultField(results, 1, 8), "1.0434");

    Lines points;
    TstnSurveydata corrected;
    ASSERT_TRUE(LinesToStation(With(P1Line, "+1,1,1,1,1.5000,1,Nan,Nan,0.00,0.00,0.00"), points, corrected, true).ok);
    EXPECT_EQ(corrected.at(0).targets.at(0).readings.at(2), 120.4387);
}
