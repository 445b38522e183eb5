// A run started at a station other than the one the set records belong to: the user is
// asked whether the new station starts empty. Yes clears the records as "清空测站数据" does;
// No lets the sets go on under the new name; the same station, or no sets, asks nothing.

#include <gtest/gtest.h>

#include "measuring/continue_station.h"
#include "measuring/station_records.h"
#include "records/station_file_reader.h"
#include "tests/measuring/run_fixture.h"

using namespace runtest;
using namespace rondavo;

namespace {

const TTaskSet Set111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

void RunToTheEnd(RunBench& b)
{
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
}

// The station the user types next, as the station page takes it.
void TypeStation(RunBench& b, const std::string& name)
{
    b.ui.texts["cmb_stnname"] = name;
    b.state.StationName = Trim(name);
}

std::size_t SetsInFile(const RunBench& b, const std::string& name)
{
    std::vector<std::string> points;
    TstnHeader header{};
    TstnSurveydata data;
    EXPECT_TRUE(ReadStationFile(b.Path("SURVEY/" + name), points, header, data, false).ok) << name;
    return data.size();
}

}  // namespace

TEST(NewStation, AskedWhenTheRecordsBelongToAnotherStation)
{
    enum class Before { Run, RunThenCleared, Continued };
    const struct {
        const char* what;
        Before before;
        const char* next;   // the station typed for the second run
        int answer;         // 0: no question
        std::size_t sets;   // in the second run's file
        std::size_t points; // StationPoints after it
    } cases[] = {
        {"another station, Yes", Before::Run, "ST2", DlgYes, 1, 4},
        {"another station, No", Before::Run, "ST2", DlgNo, 2, 4},
        {"the same station, other case and blanks", Before::Run, " st1 ", 0, 2, 4},
        {"no sets", Before::RunThenCleared, "ST2", 0, 1, 4},
        {"continued from the file, Yes", Before::Continued, "ST2", DlgYes, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunBench b;
        b.Automatic({Set111});
        b.Plan({Set111}, "ST1");
        RunToTheEnd(b);
        ASSERT_EQ(b.state.SetRecords.size(), 1u);
        EXPECT_EQ(b.state.SetRecordsStation, "ST1");
        if (c.before == Before::RunThenCleared) {
            ClearSetRecords(b.state);
            EXPECT_EQ(b.state.SetRecordsStation, "");
        }
        if (c.before == Before::Continued) {
            ClearSetRecords(b.state);
            b.state.StationPoints.clear();
            ASSERT_TRUE(ContinueStation(b.state, b.instrument.CurrentDriver.get(), b.Path("SURVEY/ST1")).loaded);
            EXPECT_EQ(b.state.SetRecordsStation, "ST1");
            ASSERT_EQ(b.state.SetRecords.size(), 1u);
        }

        TypeStation(b, c.next);
        // A task loaded for the new station renames item 0 as well.
        SetStationPoint0(b.state.StationPoints, Trim(c.next));
        if (c.answer) b.dialogs.answer(c.answer, "", NewStationQuestion("ST1", Trim(c.next), 1));
        RunToTheEnd(b);

        const std::string station = Trim(c.next);
        EXPECT_EQ(b.state.SetRecords.size(), c.sets);
        EXPECT_EQ(SetsInFile(b, station), c.sets);
        EXPECT_EQ(b.state.SetRecordsStation, station);
        ASSERT_EQ(b.state.StationPoints.size(), c.points);
        EXPECT_TRUE(SameTextAscii(b.state.StationPoints[0], station)) << b.state.StationPoints[0];
        // The second run's backups carry the new station's name.
        EXPECT_TRUE(std::filesystem::exists(b.RunFolder("2_" + station) + "/" + station + ".B1"));
    }
}

TEST(NewStation, TheQuestionNamesBothStationsAndTheSets)
{
    EXPECT_EQ(NewStationQuestion("ST1", "ST2", 3),
              "测站数据中有3个测回是测站 ST1 的，现在测量的是测站 ST2。\r\n新测站从空数据开始吗?\r\n"
              "是: 清空这些测回再测量;  否: 这些测回一起归入测站 ST2");
    TRondavoState s;
    s.SetRecords.resize(2);
    s.SetRecordsStation = "ST1";
    EXPECT_TRUE(RecordsOfOtherStation(s, "ST2"));
    EXPECT_FALSE(RecordsOfOtherStation(s, " st1"));
    s.SetRecordsStation.clear();  // records of no known station
    EXPECT_FALSE(RecordsOfOtherStation(s, "ST2"));
    StartStationEmpty(s, "ST2");
    EXPECT_TRUE(s.SetRecords.empty());
    EXPECT_EQ(s.StationPoints, (std::vector<std::string>{"ST2"}));
}
